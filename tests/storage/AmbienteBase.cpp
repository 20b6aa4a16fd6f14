/*
 * Prepares what a database test needs, namely a database file, the sampling rate, DBC.INI and an
 * open connection, and supplies the clicks that answer the dialogs of a failed opening.
 */
#include "AmbienteBase.h"

#include <QFile>
#include <QMessageBox>
#include <QPushButton>

#include "CommonFolders.h"
#include "CriacaoBaseDeDados.h"
#include "DataModuleTolvex.h"
#include "IniFile.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "TestEnv.h"
#include "frmConfigurarBaseDeDados.h"

QString NovaBaseVoran() {
  // The static initializer runs the creation script on the first call; each call then copies that
  // model into a new folder, so one test's changes do not reach another.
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
  // Removing the old file first keeps keys left by an earlier test from surviving.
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

// The box must be a QMessageBox with a default button.
void RespondeMensagem(QWidget* caixa) { qobject_cast<QMessageBox*>(caixa)->defaultButton()->click(); }

void CancelaLocalizacao(QWidget* dialogo) {
  dynamic_cast<TpFrmConfigurarBaseDeDados*>(dialogo)->pBotaoCancelar->click();
}

void EscolheArquivoNaLocalizacao(QWidget* dialogo) {
  dynamic_cast<TpFrmConfigurarBaseDeDados*>(dialogo)->pBotaoEscolherCaminho->click();
}
