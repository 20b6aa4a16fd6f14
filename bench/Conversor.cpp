// The converter's transport of a large legacy database: rows per second and
// peak memory. 100 exams of 20-minute rhythms make about 2 GB of legacy
// files; the number of exams is VORAN_CONVERSOR_EXAMES (default 100).
// Goal: peak memory under 300 MB, whatever the number of exams.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <fstream>

#include <QDate>
#include <QDir>
#include <QFile>

#include "BaseLegada.h"
#include "CommonFolders.h"
#include "CriacaoBaseDeDados.h"
#include "DataModuleFirebird.h"
#include "DataModuleParadox.h"
#include "IniFile.h"
#include "TransporteTabelas.h"

namespace {

constexpr int TirasPorExame = 20 * 6;            // one strip every 10 s
constexpr int BytesPorTira = 13 * 10 * 600 * 2;  // 13 leads, 10 s at 600 Hz

int ExamesDoAmbiente() {
  bool ok = false;
  const int exames = qEnvironmentVariableIntValue("VORAN_CONVERSOR_EXAMES", &ok);
  return ok && exames > 0 ? exames : 100;
}

double PicoDeMemoriaMB() {
  QFile status("/proc/self/status");
  status.open(QIODevice::ReadOnly);
  for (const QByteArray& linha : status.readAll().split('\n'))
    if (linha.startsWith("VmHWM:")) return linha.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

// Legacy tables with one patient per exam; the rhythm table is written strip by strip.
QString BaseLegadaGrande(int exames) {
  const QString pasta = PastaDadosVoran() + "/legado";
  QDir().mkpath(pasta);
  QHash<QString, QList<QVariantMap>> linhas;
  QByteArray tira(BytesPorTira, '\0');
  for (int i = 0; i < tira.size(); ++i) tira[i] = static_cast<char>(i * 31);
  for (int e = 1; e <= exames; ++e) {
    linhas["pacientes.db"].append({{"Nome", QString("Paciente %1").arg(e)}, {"DataNascimento", QDate(1960, 1, 1)},
                                   {"Numero", e}});
    linhas["Exames.DB"].append({{"NumeroExame", e}, {"TipoExame", "ERGOMETRIA"}, {"NumeroPaciente", e},
                                {"Responsavel", "Dr. Lima"}, {"CRM", "1"}});
    linhas["Ergometrias.DB"].append({{"NumeroExame", e}, {"Peso", 70.0}});
    for (int t = 1; t <= TirasPorExame; ++t)
      linhas["Ritmo.DB"].append({{"NumeroExame", e}, {"NumeroAmostra", t}, {"Ritmo_1", tira}});
  }
  return GravaBaseLegada(pasta, linhas);
}

void BM_TransporteDeBaseGrande(benchmark::State& state) {
  const int exames = static_cast<int>(state.range(0));
  BaseLegadaGrande(exames);
  std::int64_t linhas = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QString banco = PastaDadosVoran() + "/alvo.fdb";
    QFile::remove(banco);
    CriaBaseVoran(banco, "SYSDBA", {});
    TIniFile dbc(PastaDadosVoran() + "/DBC.INI");
    dbc.WriteString("DataBase", "Tipo", "Local");
    dbc.WriteString("DataBase", "Local", banco);
    TpDataModuleFirebird firebird;
    TpDataModuleParadox paradox;
    paradox.LocalizaAlias();
    paradox.ConectarParadox();
    firebird.ConectarFirebird();
    // The peak is measured from here: what writing the legacy files held is given back.
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    state.ResumeTiming();
    TTransporteTabelas transporte(paradox, firebird, [](int, const QString&) {});
    transporte.Transportar();
    linhas += transporte.Contador;
    state.PauseTiming();
    firebird.DesconectarFirebird();
    state.ResumeTiming();
  }
  state.counters["linhas_por_s"] = benchmark::Counter(static_cast<double>(linhas), benchmark::Counter::kIsRate);
  state.counters["pico_MB"] = PicoDeMemoriaMB();
}

BENCHMARK(BM_TransporteDeBaseGrande)->ArgName("exames")->Arg(ExamesDoAmbiente())->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
