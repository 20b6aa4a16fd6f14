#pragma once

#include <QString>

#include "Types.h"

// The current exam's row of EXAMES and its DICOMDATA row (the data module's
// pTableExames and pTableDICOMData). A write needs its row in edit or insert
// state, which the caller arranges; failures reach the caller. GUI thread only.
class TExame {
 public:
  int GetNumeroExame() const;
  void SetNumeroExame(int numero);
  void SetTipoExame(const QString& tipo);
  void SetNumeroPaciente(int numero);
  TDateTime GetData() const;
  void SetData(TDateTime data);
  TDateTime GetHora() const;
  void SetHora(TDateTime hora);
  QString GetSolicitante() const;
  void SetSolicitante(const QString& solicitante);

  // True when the current exam has a DICOMDATA row (the exam tables are open).
  bool TemDadosDICOM() const;
  QString GetAccessionNumber() const;
  void SetAccessionNumber(const QString& valor);
  QString GetStudyInstanceUID() const;
  void SetStudyInstanceUID(const QString& valor);
  int GetStatusExame() const;
  void SetStatusExame(int status);
  QString GetPatientName() const;
  void SetPatientName(const QString& valor);
  QString GetPatientSize() const;
  void SetPatientSize(const QString& valor);
  QString GetPatientWeight() const;
  void SetPatientWeight(const QString& valor);
  QString GetProcedimento() const;
  void SetProcedimento(const QString& valor);
};
