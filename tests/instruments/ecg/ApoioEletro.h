#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <utility>
#include <vector>

#include "SimEcgSintetico.h"
#include "TRitmo.h"
#include "TSinalEletro.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "TransporteMemoriaEletro.h"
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

// Waits, delivering posted events, until pronto() or the time is up.
template <typename F>
bool Aguarda(F pronto, int ms) {
  QElapsedTimer t;
  t.start();
  while (!pronto()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(2);
  }
  return true;
}

inline constexpr int CanaisRecebidos[9] = {0, 1, 6, 7, 8, 9, 10, 11, 12};

// Feeds n samples; valor(canal, amostra) gives each received channel.
template <typename F>
void Alimenta(TSinalEletro& s, long long n, F valor) {
  for (long long k = 0; k < n; ++k) {
    alignas(32) std::int16_t v[TFiltro::Pistas] = {};
    std::uint32_t canais = 0;
    for (int c : CanaisRecebidos) {
      v[c] = static_cast<std::int16_t>(valor(c, k));
      canais |= 1u << c;
    }
    s.ArmazenaQuadro(v, canais);
    s.ProcessaAmostra();
  }
}

inline void AlimentaEcg(TSinalEletro& s, SimEcgSintetico& ecg, long long n) {
  for (long long k = 0; k < n; ++k) {
    const auto amostra = ecg.Proxima();
    alignas(32) std::int16_t v[TFiltro::Pistas] = {};
    std::uint32_t canais = 0;
    for (int i = 0; i < SimEcgSintetico::NCanais; ++i) {
      const int c = SimEcgSintetico::CanaisEletro[static_cast<std::size_t>(i)];
      v[c] = static_cast<std::int16_t>(amostra[static_cast<std::size_t>(i)]);
      canais |= 1u << c;
    }
    s.ArmazenaQuadro(v, canais);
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
