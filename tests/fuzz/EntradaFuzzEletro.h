#pragma once

// One fuzz input through the parser of the second USB module or of the wireless modules and the
// processing behind it, on the calling thread. Input: an options byte (rate, mains frequency, filter
// switches, baseline or simulator mode, lead count), a turn-size byte, an idle-turns byte (wireless:
// empty turns after each turn, so polls, pause answers and resend requests run), then the module's bytes.
// Objects are kept across inputs (stopping one takes 100 ms) and started afresh by command 10 for each.
// False when an input gave more samples than it has whole samples' bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "TEletroBluetooth.h"
#include "TEletroUSBR2.h"
#include "TransporteMemoriaEletro.h"

namespace FuzzEletro {

inline TConfiguracaoEletro Config(int opcoes) {
  TConfiguracaoEletro c;
  c.Taxa = opcoes & 1 ? 300 : 600;
  c.FrequenciaRede = opcoes & 2 ? 50 : 60;
  c.IntervaloLeitura = 1 << 30;
  return c;
}

template <typename Base>
class Sincrono : public Base {
 public:
  explicit Sincrono(const TConfiguracaoEletro& c) : Base(c, std::make_unique<TransporteMemoriaEletro>()) {}
  // An earlier input may have ended in an error (code 7 after polls): the next starts clean.
  void Prepara(int opcoes) {
    this->codigoErro_ = 0;
    this->SetFiltroMuscular(opcoes & 4);
    this->SetFiltroRede(opcoes & 8);
    static constexpr int Derivacoes[4] = {13, 12, 3, 1};
    this->NumeroDeCanais = Derivacoes[(opcoes >> 6) & 3];
    this->Comando(ComandoSinalNormal);
    if (opcoes & 16) this->Comando(ComandoBaseLigada);
    if (opcoes & 32) this->Comando(ComandoSimulador);
    this->PedeReinicioMedias();
    this->Comando(ComandoIniciar);
  }
  void Turno(const std::uint8_t* dados, int n) {
    std::lock_guard<std::recursive_mutex> trava(this->turno_);
    this->fifo_.Escreve(dados, n);
    this->ProcessaPacotes();
    this->ProduzAmostrasTela();
  }
};

template <typename Base>
Sincrono<Base>& Objeto(int opcoes) {
  static std::unique_ptr<Sincrono<Base>> objetos[2][2];
  auto& e = objetos[opcoes & 1][(opcoes >> 1) & 1];
  if (!e) e = std::make_unique<Sincrono<Base>>(Config(opcoes));
  return *e;
}

template <typename Base>
bool Executa(const std::uint8_t* dados, std::size_t n, int bytesPorAmostra, int turnosOciosos) {
  const int opcoes = dados[0];
  const int turno = dados[1] + 1;
  const int ociosos = dados[2] % (turnosOciosos + 1);
  dados += 3;
  n -= 3;
  Sincrono<Base>& e = Objeto<Base>(opcoes);
  e.Prepara(opcoes);
  const std::int64_t antes = e.AmostrasProcessadas();
  TSinalEletro::AmostraTela tela;
  for (std::size_t p = 0; p < n; p += static_cast<std::size_t>(turno)) {
    e.Turno(dados + p, static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(turno), n - p)));
    for (int t = 0; t < ociosos; ++t) e.Turno(dados, 0);
    while (e.PegaAmostraTela(tela)) {
    }
  }
  return e.AmostrasProcessadas() - antes <=
         static_cast<std::int64_t>(n / static_cast<std::size_t>(bytesPorAmostra));
}

// The second USB module: 22-byte frames (the status evaluation runs every 300 frames across inputs).
inline bool ExecutaR2(const std::uint8_t* dados, std::size_t n) {
  if (n < 3) return true;
  Objeto<TEletroUSBR2>(dados[0]).SetTempos(0, 0);
  return Executa<TEletroUSBR2>(dados, n, 22, 0);
}

// The wireless modules: at least 18 bytes per sample; up to 31 idle turns after each turn.
inline bool ExecutaSemFio(const std::uint8_t* dados, std::size_t n) {
  if (n < 3) return true;
  return Executa<TEletroBluetooth>(dados, n, 18, 31);
}

}  // namespace FuzzEletro
