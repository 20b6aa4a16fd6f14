// Opening the main tables of a large database and applying a batch of
// pending rows with blobs in one transaction.
#include <benchmark/benchmark.h>

#include <QSqlQuery>

#include "CommonFolders.h"
#include "CriacaoBaseDeDados.h"
#include "DataModuleTolvex.h"
#include "IniFile.h"

namespace {

constexpr int Pacientes = 50000;
constexpr int Protocolos = 200;
constexpr int LinhasAplicadas = 1000;

QString Base() {
  static const QString caminho = [] {
    const QString arquivo = PastaDadosVoran() + "/DB/TOLVEXVORAN.FDB";
    CriaBaseVoran(arquivo, "SYSDBA", {});
    TSQLConnection conexao;
    conexao.Params = {"Database=" + arquivo, "User_Name=SYSDBA"};
    conexao.Open();
    conexao.StartTransaction();
    QSqlQuery paciente(conexao.Banco());
    paciente.prepare("INSERT INTO PACIENTES (NOME, DATANASCIMENTO, NUMERO, CIDADE) VALUES (?, ?, ?, ?)");
    for (int i = 1; i <= Pacientes; ++i) {
      paciente.addBindValue(QString("Paciente %1").arg(i));
      paciente.addBindValue(QDate(1930, 1, 1).addDays(i % 25000));
      paciente.addBindValue(i);
      paciente.addBindValue("São Paulo");
      paciente.exec();
    }
    QSqlQuery protocolo(conexao.Banco());
    protocolo.prepare(
        "INSERT INTO PROTOCOLOS (NOME, NUMERO, ERGOMETRO, TIPO) VALUES (?, ?, 'Esteira', 'Estágios')");
    for (int i = 1; i <= Protocolos; ++i) {
      protocolo.addBindValue(QString("Protocolo %1").arg(i));
      protocolo.addBindValue(i);
      protocolo.exec();
    }
    conexao.Commit();
    TIniFile dbc(PastaDadosVoran() + "/DBC.INI");
    dbc.WriteString("DataBase", "Tipo", "Local");
    dbc.WriteString("DataBase", "Local", arquivo);
    return arquivo;
  }();
  return caminho;
}

void BM_AbreTabelasPrincipais(benchmark::State& state) {
  Base();
  TpDataModuleTolvex dm;
  std::int64_t linhas = 0;
  for (auto _ : state) {
    dm.IniciaBaseDeDados();
    linhas += dm.pTablePacientes.RecordCount() + dm.pTableProtocolos.RecordCount() +
              dm.pTableProtocolosDefault.RecordCount() + dm.pTableNutricao.RecordCount() +
              dm.pTableMascaras.RecordCount();
    dm.FechaBaseDeDados();
  }
  state.counters["linhas/s"] = benchmark::Counter(static_cast<double>(linhas), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AbreTabelasPrincipais)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Aplica1000LinhasComBlob(benchmark::State& state) {
  Base();
  TSQLConnection conexao;
  conexao.Params = {"Database=" + Base(), "User_Name=SYSDBA"};
  conexao.Open();
  TClientDataSet registros("pTableRegistros");
  registros.Connection = &conexao;
  registros.CommandText = "REGISTROS";
  registros.Open();
  const QByteArray blob(8192, '\x5a');
  int exame = 0;
  std::int64_t linhas = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++exame;
    for (int i = 1; i <= LinhasAplicadas; ++i) {
      registros.Append();
      registros.FieldByName("NUMEROEXAME").SetAsInteger(exame);
      registros.FieldByName("NUMEROREGISTRO").SetAsInteger(i);
      registros.FieldByName("TIPOREGISTRO").SetAsInteger(0);
      registros.FieldByName("AMOSTRAS").SetAsBytes(blob);
      registros.Post();
    }
    state.ResumeTiming();
    conexao.StartTransaction();
    registros.ApplyUpdates(0);
    conexao.Commit();
    linhas += LinhasAplicadas;
  }
  state.counters["linhas/s"] = benchmark::Counter(static_cast<double>(linhas), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Aplica1000LinhasComBlob)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
