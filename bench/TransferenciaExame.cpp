// Export and import of an exam of 30 or 90 minutes at 600 samples per second
// with its rhythm (8.2 RITMO rows of 127 kB of blobs a minute) on an
// embedded database. Reports the file size and the largest peak memory of one
// call above what was resident before it, also as a ratio to the file.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <algorithm>

#include "CommonFolders.h"
#include "CriacaoBaseDeDados.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "IniFile.h"
#include "PicoDeMemoria.h"
#include "TSerializacaoDeExame.h"

namespace {

constexpr int RegistrosBench = 40;

int RitmosDosMinutos(int minutos) { return minutos * 246 / 30; }

// A fresh database holding one exam of the given length.
void BaseComExame(int minutos) {
  const QString arquivo = PastaDadosVoran() + "/DB/TOLVEXVORAN.FDB";
  QFile::remove(arquivo);
  CriaBaseVoran(arquivo, "SYSDBA", {});
  TSQLConnection c;
  c.Params = {"Database=" + arquivo, "User_Name=SYSDBA"};
  c.Open();
  c.StartTransaction();
  c.ExecSQL(
      "INSERT INTO PACIENTES (NOME, DATANASCIMENTO, NUMERO) VALUES ('Paciente Bench', '1960-02-01', 1)");
  c.ExecSQL("INSERT INTO EXAMES (NUMEROEXAME, TIPOEXAME, NUMEROPACIENTE) VALUES (1, 'ERGOMETRIA', 1)");
  c.ExecSQL("INSERT INTO ERGOMETRIAS (NUMEROEXAME, PESO) VALUES (1, 72.5)");
  c.ExecSQL("INSERT INTO DICOMDATA (NUMEROEXAME) VALUES (1)");
  QSqlQuery registro(c.Banco());
  registro.prepare(
      "INSERT INTO REGISTROS (NUMEROEXAME, NUMEROREGISTRO, TIPOREGISTRO, AMOSTRAS, MEDIAS) VALUES (1, ?, 0, "
      "?, ?)");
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
  for (int i = 1; i <= RitmosDosMinutos(minutos); ++i) {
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
}

void ContaMemoria(benchmark::State& state, const QString& arquivo, double pico) {
  const double tamanho = static_cast<double>(QFileInfo(arquivo).size());
  state.counters["arquivo_MB"] = tamanho / 1048576.0;
  state.counters["pico_MB"] = pico / 1048576.0;
  state.counters["pico/arquivo"] = pico / tamanho;
}

void AbreExameBench(TpDataModuleTolvex& dm) {
  dm.pTablePacientes.Locate("NUMERO", 1);
  dm.pTableExames.Locate("NUMEROEXAME", 1);
  dm.AbreTabelasDoExame();
}

void BM_ExportaExame(benchmark::State& state) {
  BaseComExame(static_cast<int>(state.range(0)));
  RespondedorFila respostas;
  TpDataModuleTolvex dm;
  dm.IniciaBaseDeDados();
  AbreExameBench(dm);
  const QString arquivo = PastaDadosVoran() + "/bench.tcp";
  double pico = 0;
  for (auto _ : state) {
    respostas.Responde(IDYES);
    PicoDeMemoria medida;
    TSerializacaoDeExame(0, dm).Executa(arquivo);
    pico = std::max(pico, medida.Bytes());
  }
  ContaMemoria(state, arquivo, pico);
}
BENCHMARK(BM_ExportaExame)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(30)->Arg(90);

void BM_ImportaExame(benchmark::State& state) {
  BaseComExame(static_cast<int>(state.range(0)));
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
  double pico = 0;
  for (auto _ : state) {
    PicoDeMemoria medida;
    TSerializacaoDeExame(1, dm).Executa(arquivo);
    pico = std::max(pico, medida.Bytes());
    state.PauseTiming();
    // The next import must not meet the same patient.
    dm.pDatabaseTolvex->ExecSQL("UPDATE PACIENTES SET NOME = ? WHERE NOME = 'Paciente Bench' AND NUMERO <> 1",
                                {QString("Importado %1").arg(++vez)});
    dm.pTablePacientes.Close();
    dm.pTablePacientes.Open();
    state.ResumeTiming();
  }
  ContaMemoria(state, arquivo, pico);
}
BENCHMARK(BM_ImportaExame)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(30)->Arg(90);

}  // namespace
