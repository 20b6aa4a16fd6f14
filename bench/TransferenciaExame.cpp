// Export and import of a 30-minute exam at 600 samples per second with its
// rhythm (246 RITMO rows, about 31 MB of blobs) on an embedded database.
// Reports the file size and the peak resident memory over it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QFileInfo>
#include <QSqlQuery>

#include "CommonFolders.h"
#include "CriacaoBaseDeDados.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "IniFile.h"
#include "TSerializacaoDeExame.h"

namespace {

constexpr int RitmosBench = 246;
constexpr int RegistrosBench = 40;

QString BaseComExame() {
  static const QString caminho = [] {
    const QString arquivo = PastaDadosVoran() + "/DB/TOLVEXVORAN.FDB";
    CriaBaseVoran(arquivo, "SYSDBA", {});
    TSQLConnection c;
    c.Params = {"Database=" + arquivo, "User_Name=SYSDBA"};
    c.Open();
    c.StartTransaction();
    c.ExecSQL("INSERT INTO PACIENTES (NOME, DATANASCIMENTO, NUMERO) VALUES ('Paciente Bench', '1960-02-01', 1)");
    c.ExecSQL("INSERT INTO EXAMES (NUMEROEXAME, TIPOEXAME, NUMEROPACIENTE) VALUES (1, 'ERGOMETRIA', 1)");
    c.ExecSQL("INSERT INTO ERGOMETRIAS (NUMEROEXAME, PESO) VALUES (1, 72.5)");
    c.ExecSQL("INSERT INTO DICOMDATA (NUMEROEXAME) VALUES (1)");
    QSqlQuery registro(c.Banco());
    registro.prepare(
        "INSERT INTO REGISTROS (NUMEROEXAME, NUMEROREGISTRO, TIPOREGISTRO, AMOSTRAS, MEDIAS) VALUES (1, ?, 0, ?, ?)");
    for (int i = 1; i <= RegistrosBench; ++i) {
      registro.addBindValue(i);
      registro.addBindValue(QByteArray(12 * 8800, char(i)));
      registro.addBindValue(QByteArray(13 * 960, char(i)));
      registro.exec();
    }
    QString colunas, marcas;
    for (int canal = 1; canal <= 13; ++canal) {
      colunas += QString(", RITMO_%1, MEDIA_%1").arg(canal);
      marcas += ", ?, ?";
    }
    QSqlQuery ritmo(c.Banco());
    ritmo.prepare("INSERT INTO RITMO (NUMEROEXAME, NUMEROAMOSTRA" + colunas + ") VALUES (1, ?" + marcas + ")");
    for (int i = 1; i <= RitmosBench; ++i) {
      ritmo.addBindValue(i);
      for (int canal = 1; canal <= 13; ++canal) {
        ritmo.addBindValue(QByteArray(8800, char(canal)));
        ritmo.addBindValue(QByteArray(960, char(canal)));
      }
      ritmo.exec();
    }
    c.Commit();
    c.ExecSQL("ALTER SEQUENCE NUMERO_PROXIMO_PACIENTE RESTART WITH 1");
    TIniFile dbc(PastaDadosVoran() + "/DBC.INI");
    dbc.WriteString("DataBase", "Tipo", "Local");
    dbc.WriteString("DataBase", "Local", arquivo);
    return arquivo;
  }();
  return caminho;
}

double PicoMemoriaMB() {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  return uso.ru_maxrss / 1024.0;
}

void AbreExameBench(TpDataModuleTolvex& dm) {
  dm.pTablePacientes.Locate("NUMERO", 1);
  dm.pTableExames.Locate("NUMEROEXAME", 1);
  dm.AbreTabelasDoExame();
}

void BM_ExportaExame(benchmark::State& state) {
  BaseComExame();
  RespondedorFila respostas;
  TpDataModuleTolvex dm;
  dm.IniciaBaseDeDados();
  AbreExameBench(dm);
  const QString arquivo = PastaDadosVoran() + "/bench.tcp";
  for (auto _ : state) {
    respostas.Responde(IDYES);
    TSerializacaoDeExame(0, dm).Executa(arquivo);
  }
  state.counters["arquivo_MB"] = QFileInfo(arquivo).size() / 1048576.0;
  state.counters["pico_MB"] = PicoMemoriaMB();
}
BENCHMARK(BM_ExportaExame)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportaExame(benchmark::State& state) {
  BaseComExame();
  RespondedorFila respostas;
  TpDataModuleTolvex dm;
  dm.IniciaBaseDeDados();
  AbreExameBench(dm);
  const QString arquivo = PastaDadosVoran() + "/bench.tcp";
  respostas.Responde(IDYES);
  TSerializacaoDeExame(0, dm).Executa(arquivo);
  dm.FechaTabelasDoExame();
  dm.pDatabaseTolvex->ExecSQL("UPDATE PACIENTES SET NOME = 'Origem' WHERE NUMERO = 1");
  dm.pTablePacientes.Close();
  dm.pTablePacientes.Open();
  int vez = 0;
  for (auto _ : state) {
    TSerializacaoDeExame(1, dm).Executa(arquivo);
    state.PauseTiming();
    // The next import must not meet the same patient.
    dm.pDatabaseTolvex->ExecSQL("UPDATE PACIENTES SET NOME = ? WHERE NOME = 'Paciente Bench' AND NUMERO <> 1",
                                {QString("Importado %1").arg(++vez)});
    dm.pTablePacientes.Close();
    dm.pTablePacientes.Open();
    state.ResumeTiming();
  }
  state.counters["arquivo_MB"] = QFileInfo(arquivo).size() / 1048576.0;
  state.counters["pico_MB"] = PicoMemoriaMB();
}
BENCHMARK(BM_ImportaExame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
