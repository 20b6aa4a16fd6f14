// libFuzzer target of the first USB module's frame parser and the processing
// behind it. Input: an options byte (rate, mains frequency, filter switches,
// baseline mode, a gain code, the 1 mV pulse), a turn-size byte, then the
// byte stream, fed to the parser in turns of that size.
#include <cstddef>
#include <cstdint>

#include "TEletroUSB.h"
#include "TransporteMemoriaEletro.h"

namespace {
// Parses on the calling thread; the acquisition thread sleeps after its first empty turn.
class EletroFuzz : public TEletroUSB {
 public:
  explicit EletroFuzz(const TConfiguracaoEletro& c)
      : TEletroUSB(c, std::make_unique<TransporteMemoriaEletro>()) {}
  void Turno(const std::uint8_t* dados, int n) {
    std::lock_guard<std::recursive_mutex> trava(turno_);
    fifo_.Escreve(dados, n);
    ProcessaPacotes();
    ProduzAmostrasTela();
  }
};

// One object per rate and mains frequency, kept across inputs (stopping one
// takes 100 ms); each input starts it afresh with command 10.
EletroFuzz& Eletro(int taxa, int rede) {
  static std::unique_ptr<EletroFuzz> objetos[2][2];
  std::unique_ptr<EletroFuzz>& e = objetos[taxa == 300][rede == 50];
  if (!e) {
    TConfiguracaoEletro cfg;
    cfg.Taxa = taxa;
    cfg.FrequenciaRede = rede;
    cfg.IntervaloLeitura = 1 << 30;
    e = std::make_unique<EletroFuzz>(cfg);
  }
  return *e;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  if (n < 2) return 0;
  const int opcoes = dados[0];
  const int turno = dados[1] + 1;
  dados += 2;
  n -= 2;
  EletroFuzz& e = Eletro(opcoes & 1 ? 300 : 600, opcoes & 2 ? 50 : 60);
  e.SetFiltroMuscular(opcoes & 4);
  e.SetFiltroRede(opcoes & 8);
  for (int c = 0; c < TSinalEletro::NCanais; ++c) e.SetGanho(c, 10);
  e.SetGanho(opcoes >> 5, (opcoes & 16) ? 20 : 5);
  e.Comando((opcoes & 96) == 96 ? ComandoBaseLigada : ComandoBaseDesligada);
  e.PedeReinicioMedias();
  e.Comando(ComandoIniciar);
  if (opcoes & 128) e.DisparaPulsoCalibracao();
  const std::int64_t antes = e.AmostrasProcessadas();
  TSinalEletro::AmostraTela tela;
  for (std::size_t p = 0; p < n; p += static_cast<std::size_t>(turno)) {
    e.Turno(dados + p, static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(turno), n - p)));
    while (e.PegaAmostraTela(tela)) {
    }
  }
  // The shortest frame is a header and one V6 word.
  if (e.AmostrasProcessadas() - antes > static_cast<std::int64_t>(n / 4)) __builtin_trap();
  return 0;
}
