// The converter's transport of a large legacy database: rows per second,
// seconds per exam and peak memory. 100 exams of 20-minute rhythms make a
// 1.9 GB blob file, 200 exams 3.8 GB (past 2 GiB); the numbers of exams are
// VORAN_CONVERSOR_EXAMES (default 100 and 200, e.g. "100,200"). Every row and
// rhythm blob is read back from the target and compared byte for byte.
// Goals: peak memory under 300 MB and the same time per exam, whatever the
// number of exams. The time per exam of each slice of 25 exams is a counter
// (fatia_N); stderr has it with each step's share (the legacy table being
// copied) and the system's dirty file cache when the slice began: once that
// passes the kernel's write-back threshold (about 2 GB here) the disk is
// written during the transport and each file write costs more, so later slices
// of a large target are slower with no more work of the converter's.
// The legacy files are written, and flushed to the disk, before the timed part;
// VORAN_CONVERSOR_LEGADO names a folder that keeps them between runs (written
// there when missing or of another size).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlQuery>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "BaseLegada.h"
#include "BaseLocalBench.h"
#include "CommonFolders.h"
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
qint64 BaseLegadaGrande(const QString& pasta, int exames) {
  QDir(pasta).removeRecursively();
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

// The legacy database of that many exams in the folder: the one kept there, or a new one.
qint64 BaseLegada(const QString& pasta, int exames) {
  QFile marca(pasta + "/exames.txt");
  if (marca.open(QIODevice::ReadOnly) && marca.readAll().toInt() == exames) {
    TIniFile bde(PastaDadosVoran() + "/BDE.INI");
    bde.WriteString("Aliases", "DadosTolvex", pasta);
    return QFileInfo(pasta + "/Ritmo.MB").size();
  }
  marca.close();
  const qint64 blobs = BaseLegadaGrande(pasta, exames);
  if (marca.open(QIODevice::WriteOnly)) marca.write(QByteArray::number(exames));
  return blobs;
}

// Dirty pages of the system's file cache (Dirty: of /proc/meminfo), in MB.
double PaginasSujasMB() {
  std::ifstream meminfo("/proc/meminfo");
  std::string linha;
  while (std::getline(meminfo, linha))
    if (linha.rfind("Dirty:", 0) == 0) return std::stod(linha.substr(6)) / 1024;
  return 0;
}

// Time of the transport by slices of exams and by step (the step text shown last).
class TemposDoTransporte {
 public:
  static constexpr int ExamesPorFatia = 25;
  using Relogio = std::chrono::steady_clock;

  void Inicia() { ultimo_ = inicio_ = Relogio::now(); }
  void Progresso(const QString& texto) {
    if (texto.isEmpty()) return;
    Marca();
    passo_ = texto;
    if (texto == "Transportando Exame...") {
      if (exames_ % ExamesPorFatia == 0) fatias_.push_back({ultimo_, PaginasSujasMB(), {}});
      ++exames_;
    }
  }
  void Termina() {
    Marca();
    fim_ = ultimo_;
  }
  double Segundos() const { return std::chrono::duration<double>(fim_ - inicio_).count(); }

  // Seconds per exam of each slice (the last may be shorter); before the first exam apart.
  QList<double> SegundosPorExame() const {
    QList<double> porExame;
    for (int i = 0; i < fatias_.size(); ++i) {
      const auto fim = i + 1 < fatias_.size() ? fatias_[i + 1].inicio : fim_;
      porExame << std::chrono::duration<double>(fim - fatias_[i].inicio).count() / ExamesNaFatia(i);
    }
    return porExame;
  }
  double AntesDosExames() const {
    return fatias_.isEmpty() ? 0 : std::chrono::duration<double>(fatias_.first().inicio - inicio_).count();
  }
  void Escreve(FILE* saida) const {
    const QList<double> porExame = SegundosPorExame();
    std::fprintf(saida, "antes dos exames: %.3f s\n", AntesDosExames());
    for (int i = 0; i < fatias_.size(); ++i) {
      std::fprintf(saida, "exames %3d-%3d: %.4f s/exame (páginas sujas %4.0f MB)", i * ExamesPorFatia + 1,
                   std::min(exames_, (i + 1) * ExamesPorFatia), porExame[i], fatias_[i].sujasMB);
      for (auto passo = fatias_[i].porPasso.cbegin(); passo != fatias_[i].porPasso.cend(); ++passo)
        std::fprintf(saida, " | %s %.4f", qPrintable(passo.key().mid(14)), passo.value() / ExamesNaFatia(i));
      std::fprintf(saida, "\n");
    }
  }

 private:
  struct Fatia {
    Relogio::time_point inicio;
    double sujasMB;                  // the system's dirty page cache when the slice began
    QMap<QString, double> porPasso;  // seconds of each step
  };
  int ExamesNaFatia(int i) const { return std::min(ExamesPorFatia, exames_ - i * ExamesPorFatia); }
  void Marca() {
    const auto agora = Relogio::now();
    if (!fatias_.isEmpty() && !passo_.isEmpty())
      fatias_.last().porPasso[passo_] += std::chrono::duration<double>(agora - ultimo_).count();
    ultimo_ = agora;
  }
  Relogio::time_point inicio_, ultimo_, fim_;
  QString passo_;
  int exames_ = 0;
  QList<Fatia> fatias_;
};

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

// Writes the folder's files to the disk, so that flushing them does not fall in the timed part.
void GravaNoDisco(const QString& pasta) {
  for (const QFileInfo& arquivo : QDir(pasta).entryInfoList(QDir::Files)) {
    QFile f(arquivo.filePath());
    if (f.open(QIODevice::ReadOnly)) ::fsync(f.handle());
  }
}

void BM_TransporteDeBaseGrande(benchmark::State& state) {
  const int exames = static_cast<int>(state.range(0));
  const QString guardada = qEnvironmentVariable("VORAN_CONVERSOR_LEGADO");
  const QString pasta = guardada.isEmpty() ? PastaDadosVoran() + "/legado" : guardada;
  qint64 blobs = 0;
  try {
    blobs = guardada.isEmpty() ? BaseLegadaGrande(pasta, exames) : BaseLegada(pasta, exames);
  } catch (const std::exception& erro) {
    return state.SkipWithError(erro.what());
  }
  GravaNoDisco(pasta);
  std::int64_t linhas = 0;
  double segundos = 0, pico = 0, picoProcesso = 0;
  TemposDoTransporte tempos;
  for (auto _ : state) {
    state.PauseTiming();
    const QString banco = PastaDadosVoran() + "/alvo.fdb";
    CriaBaseLocalBench(banco);
    TpDataModuleFirebird firebird;
    TpDataModuleParadox paradox;
    paradox.LocalizaAlias();
    paradox.ConectarParadox();
    firebird.ConectarFirebird();
    // The peak is measured from here: what writing the legacy files held is given back.
    PicoDeMemoria medida;
    state.ResumeTiming();
    tempos = {};
    tempos.Inicia();
    TTransporteTabelas transporte(paradox, firebird,
                                  [&tempos](int, const QString& texto) { tempos.Progresso(texto); });
    transporte.Transportar();
    tempos.Termina();
    segundos += tempos.Segundos();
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
  // The last run's slices: seconds per exam of each.
  const QList<double> fatias = tempos.SegundosPorExame();
  for (int i = 0; i < fatias.size(); ++i)
    state.counters[QString("fatia_%1").arg(i + 1).toStdString()] = fatias[i];
  std::fprintf(stderr, "%d exames:\n", exames);
  tempos.Escreve(stderr);
  if (guardada.isEmpty()) QDir(pasta).removeRecursively();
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
