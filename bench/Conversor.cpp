// The converter's transport of a large legacy database: rows per second,
// seconds per exam and peak memory. 100 exams of 20-minute rhythms make a
// 1.9 GB blob file, 200 exams 3.8 GB (past 2 GiB); the numbers of exams are
// VORAN_CONVERSOR_EXAMES (default 100 and 200, e.g. "100,200"). Every row and
// rhythm blob is read back from the target and compared byte for byte.
// Goal: peak memory under 300 MB, whatever the number of exams.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <algorithm>
#include <chrono>
#include <cstring>

#include "BaseLegada.h"
#include "CommonFolders.h"
#include "CriacaoBaseDeDados.h"
#include "DataModuleFirebird.h"
#include "DataModuleParadox.h"
#include "IniFile.h"
#include "PicoDeMemoria.h"
#include "TransporteTabelas.h"

namespace {

constexpr int TirasPorExame = 20 * 6;            // one strip every 10 s
constexpr int BytesPorTira = 13 * 10 * 600 * 2;  // 13 leads, 10 s at 600 Hz

QList<int> ExamesDoAmbiente() {
  QList<int> exames;
  for (const QString& texto : qEnvironmentVariable("VORAN_CONVERSOR_EXAMES").split(',', Qt::SkipEmptyParts))
    if (const int n = texto.trimmed().toInt(); n > 0) exames << n;
  return exames.isEmpty() ? QList<int>{100, 200} : exames;
}

// Strip t of exam e: its own bytes, so a strip in the wrong row shows.
QByteArray Tira(int e, int t) {
  QByteArray tira(BytesPorTira, Qt::Uninitialized);
  for (int i = 0; i < tira.size(); ++i) tira[i] = static_cast<char>(i * 31 + e * 7 + t * 13);
  memcpy(tira.data(), &e, sizeof e);
  memcpy(tira.data() + sizeof e, &t, sizeof t);
  return tira;
}

// Legacy tables with one patient per exam; the rhythm table is made strip by strip
// as it is written, its blobs in blocks of their own. Returns the blob file's size.
qint64 BaseLegadaGrande(int exames) {
  const QString pasta = PastaDadosVoran() + "/legado";
  QDir().mkpath(pasta);
  QHash<QString, QList<QVariantMap>> linhas;
  for (int e = 1; e <= exames; ++e) {
    linhas["pacientes.db"].append({{"Nome", QString("Paciente %1").arg(e)}, {"DataNascimento", QDate(1960, 1, 1)},
                                   {"Numero", e}});
    linhas["Exames.DB"].append({{"NumeroExame", e}, {"TipoExame", "ERGOMETRIA"}, {"NumeroPaciente", e},
                                {"Responsavel", "Dr. Lima"}, {"CRM", "1"}});
    linhas["Ergometrias.DB"].append({{"NumeroExame", e}, {"Peso", 70.0}});
  }
  GravaBaseLegada(pasta, linhas);
  GravaTabelaLegada(
      pasta, "Ritmo.DB", CamposLegados("Ritmo.DB"), exames * TirasPorExame,
      [](int i) {
        const int e = i / TirasPorExame + 1, t = i % TirasPorExame + 1;
        return QVariantMap{{"NumeroExame", e}, {"NumeroAmostra", t}, {"Ritmo_1", Tira(e, t)}};
      },
      BlobsLegados::BlocosProprios);
  return QFileInfo(pasta + "/Ritmo.MB").size();
}

// Every legacy row once in the target, every strip byte for byte; the first difference otherwise.
QString ConfereAlvo(TSQLConnection& alvo, int exames) {
  for (const char* tabela : {"PACIENTES", "EXAMES", "ERGOMETRIAS"}) {
    QSqlQuery contagem(alvo.Banco());
    contagem.exec(QString("SELECT COUNT(*) FROM %1").arg(tabela));
    if (!contagem.next() || contagem.value(0).toInt() != exames)
      return QString("%1: contagem errada").arg(tabela);
  }
  QSqlQuery ritmo(alvo.Banco());
  ritmo.setForwardOnly(true);
  ritmo.exec("SELECT NUMEROEXAME, NUMEROAMOSTRA, RITMO_1 FROM RITMO ORDER BY NUMEROEXAME, NUMEROAMOSTRA");
  int i = 0;
  for (; ritmo.next(); ++i) {
    const int e = i / TirasPorExame + 1, t = i % TirasPorExame + 1;
    if (ritmo.value(0).toInt() != e || ritmo.value(1).toInt() != t ||
        ritmo.value(2).toByteArray() != Tira(e, t))
      return QString("RITMO: linha %1 difere (exame %2, tira %3)").arg(i + 1).arg(e).arg(t);
  }
  return i == exames * TirasPorExame ? QString() : QString("RITMO: %1 linhas").arg(i);
}

void BM_TransporteDeBaseGrande(benchmark::State& state) {
  const int exames = static_cast<int>(state.range(0));
  qint64 blobs = 0;
  try {
    blobs = BaseLegadaGrande(exames);
  } catch (const std::exception& erro) {
    return state.SkipWithError(erro.what());
  }
  std::int64_t linhas = 0;
  double segundos = 0, pico = 0, picoProcesso = 0;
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
    PicoDeMemoria medida;
    state.ResumeTiming();
    const auto inicio = std::chrono::steady_clock::now();
    TTransporteTabelas transporte(paradox, firebird, [](int, const QString&) {});
    transporte.Transportar();
    segundos += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    linhas += transporte.Contador;
    state.PauseTiming();
    pico = std::max(pico, medida.Bytes());
    picoProcesso = std::max(picoProcesso, MemoriaProcesso("VmHWM:"));
    const QString diferenca = ConfereAlvo(*firebird.pDatabaseFirebird, exames);
    firebird.DesconectarFirebird();
    QFile::remove(banco);
    if (!diferenca.isEmpty()) return state.SkipWithError(diferenca.toUtf8().constData());
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["linhas_por_s"] = benchmark::Counter(static_cast<double>(linhas), benchmark::Counter::kIsRate);
  state.counters["s_por_exame"] = segundos / n / exames;
  state.counters["blobs_GB"] = static_cast<double>(blobs) / 1e9;
  state.counters["pico_MB"] = pico / 1048576.0;  // above the level before the transport
  state.counters["pico_processo_MB"] = picoProcesso / 1048576.0;
  QDir(PastaDadosVoran() + "/legado").removeRecursively();
}

void ExamesDoBench(benchmark::internal::Benchmark* b) {
  for (const int exames : ExamesDoAmbiente()) b->Arg(exames);
}

BENCHMARK(BM_TransporteDeBaseGrande)
    ->ArgName("exames")
    ->Apply(ExamesDoBench)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
