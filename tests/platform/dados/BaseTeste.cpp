#include "BaseTeste.h"

#include "TestEnv.h"

std::unique_ptr<TSQLConnection> ConectaBase(const QString& caminho) {
  auto conexao = std::make_unique<TSQLConnection>();
  conexao->Params = {"Database=" + caminho, "User_Name=SYSDBA", "Password="};
  conexao->Open();
  return conexao;
}

std::unique_ptr<TSQLConnection> NovaBaseTeste(const QStringList& ddl, QString* caminho) {
  const QString arquivo = TestEnv::NovaPasta() + "/teste.fdb";
  CriaBaseDeDados(arquivo, "SYSDBA", {});
  auto conexao = ConectaBase(arquivo);
  for (const QString& sql : ddl) conexao->ExecSQL(sql);
  if (caminho) *caminho = arquivo;
  return conexao;
}
