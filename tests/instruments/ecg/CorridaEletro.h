#pragma once

#include <functional>
#include <vector>

#include "ApoioEletro.h"
#include "TEletro.h"
#include "TestEnv.h"

// An acquisition run as the console makes it, with the rhythm recorder writing every strip.
class CorridaEletro {
 public:
  CorridaEletro() : ritmo_((UsaTaxa(600), TestEnv::NovaPasta() + "/")) { ritmo_.GravaCabecalho(1); }

  // The console's connect steps.
  static void Conecta(TEletro& e) {
    e.Sincroniza();
    e.Comando(ComandoAposSincronia);
    e.LeInformacoes();
    e.Calibra();
    e.Comando(ComandoSinalNormal);
  }

  // Starts e and lets it run until n samples were processed (false on time-out), calling
  // durante(samples so far) on the way; the display is drained and the strips written meanwhile.
  bool Roda(TEletro& e, long long n, int ms, const std::function<void(long long)>& durante = {}) {
    e.SetJanelaNotificada(&Janela);
    e.SetRitmoOnLine(&ritmo_);
    ritmo_.IniciaGravacao();
    e.Comando(ComandoIniciar);
    TSinalEletro::AmostraTela a;
    return Aguarda(
        [&] {
          while (e.PegaAmostraTela(a)) {
          }
          ritmo_.GravaRegistro();
          if (durante) durante(e.AmostrasProcessadas());
          return e.AmostrasProcessadas() >= n;
        },
        ms);
  }

  // The strips written so far; the object must be stopped and detached (SetRitmoOnLine(nullptr)).
  std::vector<TFaixaRitmo> Faixas() { return FaixasGravadas(ritmo_); }

  // The strips of a channel put together.
  std::vector<std::int16_t> Canal(int c) {
    std::vector<std::int16_t> v;
    for (const TFaixaRitmo& f : Faixas())
      v.insert(v.end(), f.Amostras[static_cast<std::size_t>(c)].begin(),
               f.Amostras[static_cast<std::size_t>(c)].end());
    return v;
  }

  // Index of the first break of the simulators' ramp ((n mod 2000) - 1000) from desde on; -1 when none.
  static long long QuebraDaRampa(const std::vector<std::int16_t>& v, std::size_t desde) {
    for (std::size_t i = desde + 1; i < v.size(); ++i) {
      const int passo = v[i] - v[i - 1];
      if (passo != 1 && passo != -1999) return static_cast<long long>(i);
    }
    return -1;
  }

  TRitmoOnLine& Ritmo() { return ritmo_; }
  ColetorEventos Janela;

 private:
  TRitmoOnLine ritmo_;
};
