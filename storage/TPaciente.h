#pragma once

#include <QString>

#include "TClientDataSet.h"
#include "Types.h"

// The current row of PACIENTES (the data module's pTablePacientes) with the
// edit operations of the patient window. GUI thread only.
class TPaciente {
 public:
  TDataSetState GetEstado() const;
  int GetNumero() const;
  QString GetNome() const;
  void SetNome(const QString& nome);
  TDateTime GetDataNascimento() const;
  void SetDataNascimento(TDateTime data);
  QString GetRegistroClinico() const;
  void SetRegistroClinico(const QString& registro);
  QString GetSexo() const;
  void SetSexo(const QString& sexo);  // "Masculino" or "Feminino"

  // Database failures of these four are logged and end the operation; so does
  // a refusal of the table rules.
  void Edita();
  // Closes the console's exam first, then appends a patient row.
  void Novo();
  void Cancela();  // only in edit or insert state
  void Apaga();

  // Posts in edit or insert state; a failure the table rule does not absorb is raised.
  void Grava();
  // Finds the patient by name (any letter case) and birth date text (dd/mm/yyyy);
  // false leaves the position unchanged. Raises on a birth date that is not a date.
  bool Localiza(const QString& nome, const QString& dataNascimento);
};

extern TPaciente* pPaciente;
