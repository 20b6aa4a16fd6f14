/*
 * Wraps one Firebird connection with the queries a transfer needs: opening the database, checking
 * whether it is empty, drawing numbers from sequences and adding physicians. Progress is kept in
 * the database's own comment, which MarcaTransporte writes, LeMarcaTransporte parses and
 * DesmarcaTransporte clears. The methods other than ConectarFirebird let database errors reach the
 * caller.
 */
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
    // An engine that does not answer goes on to the caller, while other failures open the settings
    // dialog. Accepting it does not connect: 10 tells the caller to call again.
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

bool TpDataModuleFirebird::TransporteInacabado() { return ConversaoInterrompida(*pDatabaseFirebird); }

void TpDataModuleFirebird::MarcaTransporte(const MarcaDoTransporte& marca) {
  // The order of words and numbers must match LeMarcaTransporte, which reads the second and third
  // lines, so the leading marker has to stay on one line. Patients 11 to 15 with 8 exams and 40
  // rows give "pacientes 10 15" and "gravados 5 8 40".
  pDatabaseFirebird->ExecSQL(QString("COMMENT ON DATABASE IS '%1\npacientes %2 %3\ngravados %4 %5 %6'")
                                 .arg(MarcaTransporteConversor)
                                 .arg(marca.inicial)
                                 .arg(marca.ultimo)
                                 .arg(marca.pacientes)
                                 .arg(marca.exames)
                                 .arg(marca.linhas));
}

void TpDataModuleFirebird::DesmarcaTransporte() { pDatabaseFirebird->ExecSQL("COMMENT ON DATABASE IS NULL"); }

std::optional<MarcaDoTransporte> TpDataModuleFirebird::LeMarcaTransporte() {
  const QString texto =
      pDatabaseFirebird->Consulta("SELECT RDB$DESCRIPTION FROM RDB$DATABASE").value(0).value(0).toString();
  // "pacientes inicial ultimo" and "gravados pacientes exames linhas", one line each.
  const QStringList partes = (texto.section('\n', 1, 1) + ' ' + texto.section('\n', 2, 2)).split(' ');
  // Two labels and five numbers make seven parts. A database without a comment gives only two
  // empty parts and so no mark.
  if (partes.size() != 7 || partes[0] != "pacientes" || partes[3] != "gravados") return std::nullopt;
  int numeros[5];
  for (int i = 0; i < 5; ++i) {
    bool lido = false;
    // Skips the labels at 0 and 3: i = 0 and 1 read parts 1 and 2, while i = 2 to 4 read parts 4
    // to 6.
    numeros[i] = partes[i < 2 ? i + 1 : i + 2].toInt(&lido);
    if (!lido) return std::nullopt;
  }
  return MarcaDoTransporte{numeros[0], numeros[1], numeros[2], numeros[3], numeros[4]};
}

// A step of 0 reads the sequence without advancing it.
int TpDataModuleFirebird::NumeroAtualPaciente() {
  return Sequencia("SELECT GEN_ID(NUMERO_PROXIMO_PACIENTE, 0) FROM RDB$DATABASE");
}

int TpDataModuleFirebird::Sequencia(const QString& sql) {
  return pDatabaseFirebird->Consulta(sql).value(0).value(0).toInt();
}

// Each call uses up a number. Firebird sequences stand outside transactions, so a rollback does
// not give it back and leaves a gap.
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
  // An empty CRM is stored as NULL, typed as text so that the driver still knows the parameter's
  // type.
  pDatabaseFirebird->ExecSQL("INSERT INTO RESPONSAVEIS (NOME, CRM, ID) VALUES (?, ?, ?)",
                             {nome, crm.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(crm), id});
  return id;
}

int TpDataModuleFirebird::ResponsavelPadrao() {
  const QList<QVariantList> linhas = pDatabaseFirebird->Consulta("SELECT NOME,ID FROM RESPONSAVEIS WHERE NOME = '-'");
  if (!linhas.isEmpty()) return linhas.first().value(1).toInt();
  // The name "-" is not empty, so this call inserts the row and does not come back here.
  return IncluirResponsavel("-", "-");
}

void TpDataModuleFirebird::AjustarSequenciaExames() {
  // MAX over no rows is NULL, which toInt turns into 0.
  const int maior = pDatabaseFirebird->Consulta("SELECT MAX(NUMEROEXAME) FROM EXAMES").value(0).value(0).toInt();
  pDatabaseFirebird->ExecSQL(QString("ALTER SEQUENCE NUMERO_PROXIMO_EXAME RESTART WITH %1").arg(maior));
}
