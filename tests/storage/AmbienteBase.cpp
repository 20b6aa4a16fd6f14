#include "AmbienteBase.h"

#include <QFile>

#include "CommonFolders.h"
#include "CriacaoBaseDeDados.h"
#include "DataModuleTolvex.h"
#include "IniFile.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "TestEnv.h"

QString NovaBaseVoran() {
  static const QString modelo = [] {
    const QString caminho = TestEnv::NovaPasta() + "/modelo.fdb";
    CriaBaseVoran(caminho, "SYSDBA", {});
    return caminho;
  }();
  const QString copia = TestEnv::NovaPasta() + "/TOLVEXVORAN.FDB";
  QFile::copy(modelo, copia);
  QFile::setPermissions(copia, QFile::ReadOwner | QFile::WriteOwner);
  return copia;
}

void UsaTaxa(int taxa) {
  if (TValoresProporcionaisAAmostragem::Existe())
    TValoresProporcionaisAAmostragem::PegaInstancia()->AlteraTaxaDeAmostragem(taxa);
  else
    TValoresProporcionaisAAmostragem::CriaInstancia(taxa);
}

void GravaDBCLocal(const QString& caminho, const QString& tipo) {
  const QString arquivo = PastaDadosVoran() + "/DBC.INI";
  QFile::remove(arquivo);
  TIniFile dbc(arquivo);
  dbc.WriteString("DataBase", "Tipo", tipo);
  dbc.WriteString("DataBase", "Ip", "127.0.0.1:3050");
  dbc.WriteString("DataBase", "Local", caminho);
}

ConexaoBase::ConexaoBase(const QString& caminho) {
  Params = ParametrosConexao(caminho, {});
  Open();
}
