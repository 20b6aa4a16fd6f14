// A 30-minute exam at 600 samples/s: every strip appended to the temporary
// rhythm file, copied into RITMO of an embedded database and written there,
// then read back from the table. Reports seconds and peak memory per phase.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <chrono>

#include "BaseLocalBench.h"
#include "DataModuleTolvex.h"
#include "PicoDeMemoria.h"
#include "TRitmo.h"
#include "TValoresProporcionaisAAmostragem.h"

namespace {

constexpr int Taxa = 600;
// 246 strips of 7.33 s make 1804 s, the first whole count past 30 minutes.
constexpr int Faixas = 246;  // 30 min of strips of 4400 / 600 s

double Segundos(std::chrono::steady_clock::time_point desde) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
}

void PreparaBase() { CriaBaseLocalBench(PastaDadosVoran() + "/DB/TOLVEXVORAN.FDB"); }

// The acquisition thread's part for strip k, then the GUI thread's write.
void GravaFaixas(TRitmoOnLine& ritmo, int s) {
  std::array<int16_t, CanaisRitmo> amostra{};
  std::array<const int16_t*, CanaisRitmo> canais{};
  // The pointers are set once; refilling amostra in place is enough to present the next sample on
  // every channel.
  for (int c = 0; c < CanaisRitmo; ++c) canais[c] = &amostra[c];
  for (int k = 0; k < Faixas; ++k) {
    for (int i = 0; i < s; ++i) {
      // A ramp that differs by strip and channel and stays within -2000 to 1999: k = 1, c = 2, i =
      // 3 gives 48 - 2000 = -1952.
      for (int c = 0; c < CanaisRitmo; ++c)
        amostra[c] = static_cast<int16_t>((k * 31 + c * 7 + i) % 4000 - 2000);
      // A true result marks a completed strip; only then are its rate, minute, phase and averages
      // filled in, before PublicaFaixa and GravaRegistro pass it on.
      if (!ritmo.AdicionaAmostra(canais.data(), 0)) continue;
      ritmo.FC = 60 + k % 120;
      // A strip lasts 22/3 s, or 22/180 of a minute, so the last one, k = 245, starts in minute
      // 29.
      ritmo.Minutos = k * 22 / 180;
      ritmo.Fase = 30;
      for (int c = 0; c < CanaisRitmo; ++c) std::fill(ritmo.Medias[c].begin(), ritmo.Medias[c].end(), k);
      ritmo.PublicaFaixa();
      if (!ritmo.GravaRegistro()) throw std::runtime_error("falha ao gravar o arquivo de ritmo");
    }
  }
}

void BM_Ritmo30Minutos(benchmark::State& state) {
  // The instance must exist before PegaInstancia asks it for the strip length.
  TValoresProporcionaisAAmostragem::CriaInstancia(Taxa);
  const int s = TValoresProporcionaisAAmostragem::PegaInstancia()->PegaAmostrasRegistro();
  // The database file is made before the data module opens it.
  PreparaBase();
  TpDataModuleTolvex dm;
  if (!dm.IniciaBaseDeDados()) return state.SkipWithError("sem base de dados");
  dm.pTablePacientes.Append();
  dm.pTablePacientes.FieldByName("NOME").SetAsString("Paciente Ritmo");
  dm.pTablePacientes.FieldByName("DATANASCIMENTO").SetValue(QDate(1970, 6, 15));
  dm.pTablePacientes.Post();

  double tArquivo = 0, tSalva = 0, tAplica = 0, tLeitura = 0;
  double picoSalva = 0, picoLeitura = 0, tamanho = 0;
  int exame = 0;
  for (auto _ : state) {
    // Each pass stores its rhythm under a new exam number, starting at 1.
    ++exame;
    dm.pTableExames.Append();
    dm.pTableExames.FieldByName("NUMEROEXAME").SetAsInteger(exame);
    dm.pTableExames.FieldByName("TIPOEXAME").SetAsString("ERGOMETRIA");
    dm.pTableExames.Post();
    dm.pTableExames.ApplyUpdates(0);
    dm.pTableRitmo.Open();

    TRitmoOnLine ritmo(QDir::tempPath() + "/");
    ritmo.GravaCabecalho(exame);
    ritmo.IniciaGravacao();
    auto inicio = std::chrono::steady_clock::now();
    GravaFaixas(ritmo, s);
    tArquivo += Segundos(inicio);
    // A strip missing from the file would make the later times and ratios describe a smaller exam,
    // so the run stops here.
    if (ritmo.NumeroRegistros != Faixas) return state.SkipWithError("faixas perdidas");
    tamanho = static_cast<double>(Faixas) * ritmo.TamanhoRegistro();

    {
      // The block ends the life of the reader and the meter before the reading phase, which takes
      // its own memory baseline.
      PicoDeMemoria pico;
      inicio = std::chrono::steady_clock::now();
      TRitmoOffLine leitor(ritmo.GetHandle(), ritmo.NumeroRegistros);
      leitor.SalvaRitmo();
      tSalva += Segundos(inicio);
      inicio = std::chrono::steady_clock::now();
      // Timed apart from SalvaRitmo: this part is the database write with its commit, while the
      // peak spans both.
      dm.pDatabaseTolvex->StartTransaction();
      dm.pTableRitmo.ApplyUpdates(0);
      dm.pDatabaseTolvex->Commit();
      tAplica += Segundos(inicio);
      picoSalva = std::max(picoSalva, pico.Bytes());
    }
    // Closing the table and deleting the file make the next phase load the strips from the
    // database.
    dm.pTableRitmo.Close();
    ritmo.ApagaArquivo();

    {
      PicoDeMemoria pico;
      inicio = std::chrono::steady_clock::now();
      dm.pTableRitmo.Open();
      // Built from a record count alone, without a file handle, this reader takes its strips from
      // the open table.
      TRitmoOffLine tabela(dm.pTableRitmo.RecordCount());
      int lidas = 0;
      for (int k = 0; k < tabela.NumeroRegistros; ++k) lidas += tabela.LeRegistro(k) ? 1 : 0;
      tLeitura += Segundos(inicio);
      picoLeitura = std::max(picoLeitura, pico.Bytes());
      // Unreadable strips are not counted in lidas, so a partial read ends the run instead of
      // passing for a fast one.
      if (lidas != Faixas) return state.SkipWithError("faixas não lidas da tabela");
    }
    dm.pTableRitmo.Close();
  }
  // Times are averaged over the passes, while the peaks are the highest of any pass.
  const double n = static_cast<double>(state.iterations());
  state.counters["ritmo_MB"] = tamanho / 1e6;
  state.counters["arquivo_s"] = tArquivo / n;
  state.counters["salva_s"] = tSalva / n;
  state.counters["aplica_s"] = tAplica / n;
  state.counters["salvar_total_s"] = (tSalva + tAplica) / n;
  state.counters["leitura_s"] = tLeitura / n;
  state.counters["pico_salvar_MB"] = picoSalva / 1e6;
  state.counters["pico_salvar/ritmo"] = picoSalva / tamanho;
  state.counters["pico_leitura_MB"] = picoLeitura / 1e6;
  state.counters["pico_leitura/ritmo"] = picoLeitura / tamanho;
}
BENCHMARK(BM_Ritmo30Minutos)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
