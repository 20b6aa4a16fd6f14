#include <gtest/gtest.h>

#include <random>

#include "ApoioEletro.h"
#include "SimModuloUSB.h"
#include "TEletroUSB.h"

namespace {
// The parser run on the calling thread, one turn per call, with chosen calibration values.
class EletroPorTurnos : public TEletroUSB {
 public:
  explicit EletroPorTurnos(const TConfiguracaoEletro& c)
      : TEletroUSB(c, std::make_unique<TransporteMemoriaEletro>()) {
    for (int c = 0; c < NCanais; ++c) {
      offsets_[static_cast<std::size_t>(c)] = static_cast<std::int16_t>(37 * c - 200);
      ganhos_[static_cast<std::size_t>(c)] =
          static_cast<std::int32_t>(std::int64_t{200} * (1 << 20) / (101 + 23 * c));
    }
    ganhos_[9] = 0x7FFFFFFF;  // saturates
    ganhos_[10] = -(1 << 20);
  }
  void Turno(const char* dados, int n) {
    std::lock_guard<std::recursive_mutex> trava(turno_);
    fifo_.Escreve(dados, n);
    ProcessaPacotes();
  }
};

QByteArray Palavra(int codigo, int valor) {
  const int p = (codigo << 12) | (valor & 0xFFF);
  return QByteArray(1, static_cast<char>(p & 0xFF)) + QByteArray(1, static_cast<char>(p >> 8));
}

// Clean frames mixed with lead-off words, frames whose codes are out of order,
// repeat or miss a channel, stray bytes and frames cut short.
QByteArray Fluxo() {
  std::mt19937 g(2024);
  TParametrosEcg p;
  p.RuidoMv = 0.05;
  SimEcgSintetico ecg(p);
  QByteArray q;
  for (int k = 0; k < 6000; ++k) {
    std::array<int, 9> brutos = ecg.Proxima();
    for (int& b : brutos) b = std::clamp(2048 + b, 1, 4094);
    const unsigned sorteio = g() % 100;
    if (sorteio == 0) brutos[g() % 9] = 0xFFF;
    if (sorteio == 1) brutos[g() % 9] = 0;
    if (sorteio < 90) {
      q += SimModuloUSB::Quadro(brutos);
      continue;
    }
    QByteArray quadro("\x55\xAA", 2);
    std::array<int, 9> codigos = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    if (sorteio < 93) std::swap(codigos[g() % 8], codigos[g() % 8]);
    if (sorteio >= 93 && sorteio < 96) codigos[g() % 8] = 9 + static_cast<int>(g() % 7);
    for (int w = 0; w < 9; ++w) {
      if (sorteio == 96 && w == 4) continue;
      quadro += Palavra(codigos[static_cast<std::size_t>(w)], brutos[static_cast<std::size_t>(w)]);
    }
    if (sorteio == 97) quadro.chop(static_cast<int>(1 + g() % 17));
    if (sorteio == 98) quadro.insert(static_cast<int>(g() % 20), static_cast<char>(g()));
    q += quadro;
  }
  // A turn parses only with 20 bytes waiting: filler lets the last frame through.
  return q + QByteArray(40, '\x11');
}
}  // namespace

// Whole frames are taken at once when a turn holds them; fed one byte, or a
// few, at a time the parser goes word by word. Both must store the same.
TEST(ParserQuadros, QuadrosInteirosEPalavraAPalavraGuardamOMesmo) {
  const QByteArray fluxo = Fluxo();
  struct Caso {
    int taxa, bytesPorTurno;
    bool base;
  };
  for (const Caso& caso :
       {Caso{600, 1, false}, Caso{600, 19, false}, Caso{300, 7, false}, Caso{600, 3, true}}) {
    SCOPED_TRACE(std::to_string(caso.taxa) + " " + std::to_string(caso.bytesPorTurno));
    TConfiguracaoEletro cfg = ConfigEletro(caso.taxa);
    cfg.IntervaloLeitura = 1 << 30;
    EletroPorTurnos inteiro(cfg), picado(cfg);
    ColetorEventos eventosInteiro, eventosPicado;
    inteiro.SetJanelaNotificada(&eventosInteiro);
    picado.SetJanelaNotificada(&eventosPicado);
    for (EletroPorTurnos* e : {&inteiro, &picado}) {
      e->Comando(ComandoIniciar);
      if (caso.base) e->Comando(ComandoBaseLigada);
    }
    for (qsizetype p = 0; p < fluxo.size(); p += 4096)
      inteiro.Turno(fluxo.constData() + p, static_cast<int>(std::min<qsizetype>(4096, fluxo.size() - p)));
    for (qsizetype p = 0; p < fluxo.size(); p += caso.bytesPorTurno) {
      const int n = static_cast<int>(std::min<qsizetype>(caso.bytesPorTurno, fluxo.size() - p));
      picado.Turno(fluxo.constData() + p, n);
    }
    ASSERT_GT(inteiro.AmostrasProcessadas(), 5800);
    EXPECT_EQ(inteiro.AmostrasProcessadas(), picado.AmostrasProcessadas());
    for (int c = 0; c < TSinalEletro::NCanais; ++c) {
      SCOPED_TRACE(c);
      const auto S = static_cast<std::size_t>(cfg.AmostrasRegistro());
      EXPECT_EQ(std::vector<std::int16_t>(inteiro.Anel(c), inteiro.Anel(c) + S),
                std::vector<std::int16_t>(picado.Anel(c), picado.Anel(c) + S));
      EXPECT_EQ(inteiro.AmostraAtual(c), picado.AmostraAtual(c));
    }
    EXPECT_EQ(eventosInteiro.Valores(EventoEletrodos), eventosPicado.Valores(EventoEletrodos));
    EXPECT_EQ(eventosInteiro.Valores(EventoEletrodos).empty(), caso.base);
    for (EletroPorTurnos* e : {&inteiro, &picado}) e->Comando(ComandoParar);
  }
}
