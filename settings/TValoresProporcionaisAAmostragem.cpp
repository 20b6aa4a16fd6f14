#include "TValoresProporcionaisAAmostragem.h"

#include <cmath>
#include <mutex>

std::atomic<TValoresProporcionaisAAmostragem*> TValoresProporcionaisAAmostragem::instancia_{nullptr};

TImpossivelCriarDuplicata::TImpossivelCriarDuplicata()
    : std::runtime_error("Impossível criar uma segunda instância de TValoresProporcionaisAAmostragem.") {}

TObjetoNaoInstanciado::TObjetoNaoInstanciado()
    : std::runtime_error("Não há instância de TValoresProporcionaisAAmostragem \t\t\tpara ser retornada.") {}

int TaxaDeAmostragemBase() { return 300; }

TValoresAmostragem TValoresProporcionaisAAmostragem::CalculaValores(int taxa) {
  if (taxa < TaxaDeAmostragemBase()) throw std::invalid_argument("taxa de amostragem abaixo de 300");
  TValoresAmostragem v{};
  v.TaxaDeAmostragem = taxa;
  v.FatorProporcional = taxa / 300;
  v.AmostrasRegistro = 2200 * v.FatorProporcional;
  v.AmostrasMedia = 240 * v.FatorProporcional;
  v.FatorDecaimento =
      static_cast<int>(std::trunc(std::pow(0.99334716796875, 1.0 / v.FatorProporcional) * 131072.0));
  v.TamanhoBufferAmostras = 60000 * v.FatorProporcional;
  v.TamanhoBufferMedias = 7000 * v.FatorProporcional;
  return v;
}

TValoresProporcionaisAAmostragem::TValoresProporcionaisAAmostragem(int taxa) { AlteraTaxaDeAmostragem(taxa); }

TValoresProporcionaisAAmostragem* TValoresProporcionaisAAmostragem::CriaInstancia(int taxa) {
  static std::mutex criacao;
  std::lock_guard trava(criacao);
  if (instancia_.load(std::memory_order_acquire)) throw TImpossivelCriarDuplicata();
  auto* nova = new TValoresProporcionaisAAmostragem(taxa);  // lives until the process ends
  instancia_.store(nova, std::memory_order_release);
  return nova;
}

TValoresProporcionaisAAmostragem* TValoresProporcionaisAAmostragem::PegaInstancia() {
  auto* instancia = instancia_.load(std::memory_order_acquire);
  if (!instancia) throw TObjetoNaoInstanciado();
  return instancia;
}

bool TValoresProporcionaisAAmostragem::Existe() {
  return instancia_.load(std::memory_order_acquire) != nullptr;
}

void TValoresProporcionaisAAmostragem::AlteraTaxaDeAmostragem(int taxa) {
  auto it = porTaxa_.find(taxa);
  if (it == porTaxa_.end())
    it = porTaxa_.emplace(taxa, std::make_unique<const TValoresAmostragem>(CalculaValores(taxa))).first;
  atual_.store(it->second.get(), std::memory_order_release);
}
