#include "DataModuleFirebird.h"

#include <QDialog>

#include "DataModuleTolvex.h"
#include "EDatabaseError.h"
#include "frmConfigurarBaseDeDados.h"

TpDataModuleFirebird* pDataModuleFirebird = nullptr;

TpDataModuleFirebird::TpDataModuleFirebird() : pDatabaseFirebird(std::make_unique<TSQLConnection>()) {}

int TpDataModuleFirebird::ConectarFirebird() {
  try {
    ConectaPeloDBC(*pDatabaseFirebird);
    return 1;
  } catch (const EMotorSemResposta&) {
    throw;
  } catch (const std::exception& erro) {
    MostraBaseNaoAberta(erro);
    TpFrmConfigurarBaseDeDados dialogo;
    dialogo.DefinirNaoConfigurado(true);
    dialogo.DefinirTituloSucessoTeste("Atenção");
    return dialogo.exec() == QDialog::Accepted ? 10 : 2;
  }
}

void TpDataModuleFirebird::DesconectarFirebird() { pDatabaseFirebird->Close(); }

bool TpDataModuleFirebird::BaseFirebirdVazia() {
  const int pacientes = pDatabaseFirebird->Consulta("SELECT COUNT(*) FROM PACIENTES").value(0).value(0).toInt();
  const int exames =
      pDatabaseFirebird->Consulta("SELECT COUNT(*) FROM EXAMES WHERE TIPOEXAME = 'ERGOMETRIA'").value(0).value(0).toInt();
  return pacientes == 0 && exames == 0;
}

namespace {
const QString MarcaTransporte = "ConversorDBVoran: transporte em andamento";
}

bool TpDataModuleFirebird::TransporteInacabado() {
  return pDatabaseFirebird->Consulta("SELECT RDB$DESCRIPTION FROM RDB$DATABASE").value(0).value(0).toString() ==
         MarcaTransporte;
}

void TpDataModuleFirebird::MarcaTransporteInacabado(bool inacabado) {
  pDatabaseFirebird->ExecSQL(inacabado ? "COMMENT ON DATABASE IS '" + MarcaTransporte + "'"
                                       : QString("COMMENT ON DATABASE IS NULL"));
}

int TpDataModuleFirebird::Sequencia(const QString& sql) {
  return pDatabaseFirebird->Consulta(sql).value(0).value(0).toInt();
}

int TpDataModuleFirebird::ProximoNumeroProtocolo() {
  return Sequencia("SELECT NEXT VALUE FOR NUMERO_PROXIMO_PROTOCOLO AS PROXIMO_PROTOCOLO_NRO FROM RDB$DATABASE");
}

int TpDataModuleFirebird::ProximoNumeroPaciente() {
  return Sequencia("SELECT NEXT VALUE FOR NUMERO_PROXIMO_PACIENTE AS PROXIMO_PACIENTE_NRO FROM RDB$DATABASE");
}

int TpDataModuleFirebird::ProximoIdResponsavel() {
  return Sequencia("SELECT NEXT VALUE FOR GEN_RESPONSAVEIS_ID AS PROXIMO_ID_NRO FROM RDB$DATABASE");
}

int TpDataModuleFirebird::IncluirResponsavel(const QString& nome, const QString& crm) {
  if (nome.isEmpty()) return ResponsavelPadrao();
  const int id = ProximoIdResponsavel();
  pDatabaseFirebird->ExecSQL("INSERT INTO RESPONSAVEIS (NOME, CRM, ID) VALUES (?, ?, ?)",
                             {nome, crm.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(crm), id});
  return id;
}

int TpDataModuleFirebird::ResponsavelPadrao() {
  const QList<QVariantList> linhas = pDatabaseFirebird->Consulta("SELECT NOME,ID FROM RESPONSAVEIS WHERE NOME = '-'");
  if (!linhas.isEmpty()) return linhas.first().value(1).toInt();
  return IncluirResponsavel("-", "-");
}

void TpDataModuleFirebird::AjustarSequenciaExames() {
  const int maior = pDatabaseFirebird->Consulta("SELECT MAX(NUMEROEXAME) FROM EXAMES").value(0).value(0).toInt();
  pDatabaseFirebird->ExecSQL(QString("ALTER SEQUENCE NUMERO_PROXIMO_EXAME RESTART WITH %1").arg(maior));
}
