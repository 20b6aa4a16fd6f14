#pragma once

#include <QCoreApplication>
#include <QObject>
#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "SimEcgSintetico.h"
#include "TCommEletro.h"
#include "TRitmo.h"
#include "TSinalEletro.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "WindowMessages.h"

// Main-window stand-in: records every acquisition message it receives.
class ColetorEventos : public QObject {
 public:
  std::vector<std::pair<int, int>> Eventos;
  bool event(QEvent* e) override {
    if (e->type() != MensagemJanela::TipoEvento()) return QObject::event(e);
    auto* m = static_cast<MensagemJanela*>(e);
    if (m->Msg == WM_EVENTO_ELETRO)
      Eventos.emplace_back(static_cast<int>(m->WParam), static_cast<int>(m->LParam));
    return true;
  }
  void Processa() { QCoreApplication::sendPostedEvents(this); }
  void Limpa() {
    Processa();
    Eventos.clear();
  }
  std::vector<int> Valores(int codigo) {
    Processa();
    std::vector<int> v;
    for (auto& [c, x] : Eventos)
      if (c == codigo) v.push_back(x);
    return v;
  }
  int Conta(int codigo) { return static_cast<int>(Valores(codigo).size()); }
};

inline constexpr int CanaisRecebidos[9] = {0, 1, 6, 7, 8, 9, 10, 11, 12};

// Feeds n samples; valor(canal, amostra) gives each received channel.
template <typename F>
void Alimenta(TSinalEletro& s, long long n, F valor) {
  for (long long k = 0; k < n; ++k) {
    for (int c : CanaisRecebidos) s.ArmazenaCanal(c, static_cast<std::int16_t>(valor(c, k)));
    s.ProcessaAmostra();
  }
}

inline void AlimentaEcg(TSinalEletro& s, SimEcgSintetico& ecg, long long n) {
  for (long long k = 0; k < n; ++k) {
    const auto v = ecg.Proxima();
    for (int i = 0; i < SimEcgSintetico::NCanais; ++i)
      s.ArmazenaCanal(SimEcgSintetico::CanaisEletro[static_cast<std::size_t>(i)],
                      static_cast<std::int16_t>(v[static_cast<std::size_t>(i)]));
    s.ProcessaAmostra();
  }
}

// The sampling rate the rhythm recorder sizes its strips by.
inline void UsaTaxa(int taxa) {
  if (TValoresProporcionaisAAmostragem::Existe())
    TValoresProporcionaisAAmostragem::PegaInstancia()->AlteraTaxaDeAmostragem(taxa);
  else
    TValoresProporcionaisAAmostragem::CriaInstancia(taxa);
}

// Strip records the recorder wrote to its file so far, in file order.
inline std::vector<TFaixaRitmo> FaixasGravadas(TRitmoOnLine& r) {
  r.GravaRegistro();
  TRitmoOffLine leitor(r.GetHandle(), r.NumeroRegistros);
  std::vector<TFaixaRitmo> faixas;
  for (int k = 0; k < r.NumeroRegistros && leitor.LeRegistro(k); ++k) {
    TFaixaRitmo f;
    f.Amostras = leitor.AmostrasCompletas;
    f.CanalRitmo = leitor.CanalRitmo;
    f.FC = leitor.FC;
    faixas.push_back(std::move(f));
  }
  return faixas;
}

inline TConfiguracaoEletro ConfigEletro(int taxa) {
  TConfiguracaoEletro c;
  c.Taxa = taxa;
  return c;
}

// In-memory link: the test pushes bytes, the acquisition thread reads them.
class TransporteFila : public TCommEletro {
 public:
  void Empurra(const QByteArray& b) {
    std::lock_guard<std::mutex> t(m_);
    fila_.insert(fila_.end(), b.begin(), b.end());
  }
  std::size_t Pendentes() {
    std::lock_guard<std::mutex> t(m_);
    return fila_.size();
  }
  int Abre() override { return 0; }
  void Fecha() override {}
  int Descarrega(bool, bool) override { return 0; }
  int Purga() override { return 0; }
  int Le(void* buffer, unsigned n, unsigned& lidos) override {
    std::lock_guard<std::mutex> t(m_);
    lidos = static_cast<unsigned>(std::min<std::size_t>(n, fila_.size()));
    std::copy(fila_.begin(), fila_.begin() + lidos, static_cast<char*>(buffer));
    fila_.erase(fila_.begin(), fila_.begin() + lidos);
    return 0;
  }
  int Escreve(const void*, unsigned n, unsigned& escritos) override {
    escritos = n;
    return 0;
  }
  int EscreveByte(std::uint8_t) override { return 0; }
  int Reconecta() override { return 0; }
  int BytesDisponiveis(unsigned& n, unsigned& status) override {
    n = static_cast<unsigned>(Pendentes());
    status = 0;
    return 0;
  }

 private:
  std::mutex m_;
  std::deque<char> fila_;
};
