/*
 * Works on the current row of the patients table and keeps no patient data of its own. Edita or
 * Novo opens the row for writing, the setters fill it, and Grava or Cancela ends the change.
 */
#include "TPaciente.h"

#include "DataModuleTolvex.h"
#include "EDatabaseError.h"
#include "ServicosConsole.h"

// Must be set before an exam is created, since TErgometria takes the patient's number through it.
TPaciente* pPaciente = nullptr;

namespace {

const QString UnidadePaciente = "TPaciente";

TClientDataSet& Tabela() { return pDataModuleTolvex->pTablePacientes; }

bool PacienteEmEdicao() {
  const TDataSetState estado = Tabela().State();
  return estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert;
}

// Runs a table operation; a database failure is logged, a refusal of the rules ends it.
template <class F>
void ProtegidoPaciente(F&& operacao, int linha) {
  // Other exceptions pass on to the caller. The line comes in as a parameter because __LINE__
  // written here would name this helper, not the operation that failed.
  try {
    operacao();
  } catch (const EAbort&) {
  } catch (const EDatabaseError& erro) {
    pDataModuleTolvex->MostraErroBD(erro, &Tabela(), UnidadePaciente, linha);
  }
}

}  // namespace

// Edita and Novo report no result, so this state shows whether the row really opened.
TDataSetState TPaciente::GetEstado() const { return Tabela().State(); }

int TPaciente::GetNumero() const { return Tabela().FieldByName("NUMERO").AsInteger(); }

QString TPaciente::GetNome() const { return Tabela().FieldByName("NOME").AsString(); }

void TPaciente::SetNome(const QString& nome) { Tabela().FieldByName("NOME").SetAsString(nome); }

TDateTime TPaciente::GetDataNascimento() const { return Tabela().FieldByName("DATANASCIMENTO").AsDateTime(); }

void TPaciente::SetDataNascimento(TDateTime data) {
  Tabela().FieldByName("DATANASCIMENTO").SetAsDateTime(data);
}

QString TPaciente::GetRegistroClinico() const { return Tabela().FieldByName("REGISTROCLINICO").AsString(); }

void TPaciente::SetRegistroClinico(const QString& registro) {
  Tabela().FieldByName("REGISTROCLINICO").SetAsString(registro);
}

QString TPaciente::GetSexo() const { return Tabela().FieldByName("SEXO").AsString(); }

void TPaciente::SetSexo(const QString& sexo) { Tabela().FieldByName("SEXO").SetAsString(sexo); }

void TPaciente::Edita() {
  ProtegidoPaciente([] { Tabela().Edit(); }, __LINE__);
}

void TPaciente::Novo() {
  // The open exam is closed before the append moves the table away from its patient.
  if (pServicosConsole) pServicosConsole->FechaExame();
  ProtegidoPaciente([] { Tabela().Append(); }, __LINE__);
}

void TPaciente::Cancela() {
  if (PacienteEmEdicao()) ProtegidoPaciente([] { Tabela().Cancel(); }, __LINE__);
}

void TPaciente::Apaga() {
  ProtegidoPaciente([] { Tabela().Delete(); }, __LINE__);
}

void TPaciente::Grava() {
  // Not wrapped like the other operations: a refusal or database failure reaches the caller, who
  // learns that nothing was saved.
  if (PacienteEmEdicao()) Tabela().Post();
}

bool TPaciente::Localiza(const QString& nome, const QString& dataNascimento) {
  return pDataModuleTolvex->LocalizaPaciente(nome, dataNascimento);
}
