/*
 * Gives named access to the columns of the current exam's EXAMES row and its DICOMDATA row. It
 * keeps no copy: each call finds the field by name in the data module's dataset, so the result
 * follows whichever row is current. Callers such as TErgometria put the row into edit or insert,
 * call the setters and then post.
 */
#include "TExame.h"

#include "DataModuleTolvex.h"

namespace {

TField& Exame(const char* coluna) { return pDataModuleTolvex->pTableExames.FieldByName(coluna); }
TField& Dicom(const char* coluna) { return pDataModuleTolvex->pTableDICOMData.FieldByName(coluna); }

}  // namespace

int TExame::GetNumeroExame() const { return Exame("NUMEROEXAME").AsInteger(); }
// Changes the EXAMES row alone. Renumbering an existing exam goes through
// TErgometria::AlteraNumeroExame, which also moves the ERGOMETRIAS and detail rows.
void TExame::SetNumeroExame(int numero) { Exame("NUMEROEXAME").SetAsInteger(numero); }
void TExame::SetTipoExame(const QString& tipo) { Exame("TIPOEXAME").SetAsString(tipo); }
void TExame::SetNumeroPaciente(int numero) { Exame("NUMEROPACIENTE").SetAsInteger(numero); }
TDateTime TExame::GetData() const { return Exame("DATA").AsDateTime(); }
void TExame::SetData(TDateTime data) { Exame("DATA").SetAsDateTime(data); }
TDateTime TExame::GetHora() const { return Exame("HORA").AsDateTime(); }
void TExame::SetHora(TDateTime hora) { Exame("HORA").SetAsDateTime(hora); }
QString TExame::GetSolicitante() const { return Exame("SOLICITANTE").AsString(); }
void TExame::SetSolicitante(const QString& solicitante) { Exame("SOLICITANTE").SetAsString(solicitante); }

bool TExame::TemDadosDICOM() const {
  const TClientDataSet& dicom = pDataModuleTolvex->pTableDICOMData;
  // Active is tested first, so a closed table simply counts as having no data.
  return dicom.Active() && !dicom.IsEmpty();
}

// NovoExame appends no DICOMDATA row, so ask TemDadosDICOM before relying on these getters.
QString TExame::GetAccessionNumber() const { return Dicom("DCM_ACCESSIONNUMBER").AsString(); }
void TExame::SetAccessionNumber(const QString& valor) { Dicom("DCM_ACCESSIONNUMBER").SetAsString(valor); }
QString TExame::GetStudyInstanceUID() const { return Dicom("DCM_STUDYINSTANCEUID").AsString(); }
void TExame::SetStudyInstanceUID(const QString& valor) { Dicom("DCM_STUDYINSTANCEUID").SetAsString(valor); }
int TExame::GetStatusExame() const { return Dicom("DCM_STATUSEXAME").AsInteger(); }
void TExame::SetStatusExame(int status) { Dicom("DCM_STATUSEXAME").SetAsInteger(status); }
QString TExame::GetPatientName() const { return Dicom("DCM_PATIENTNAME").AsString(); }
void TExame::SetPatientName(const QString& valor) { Dicom("DCM_PATIENTNAME").SetAsString(valor); }
// Free text from the worklist; the height used as a number is in ESTATURA of ERGOMETRIAS.
QString TExame::GetPatientSize() const { return Dicom("DCM_PATIENTSIZE").AsString(); }
void TExame::SetPatientSize(const QString& valor) { Dicom("DCM_PATIENTSIZE").SetAsString(valor); }
QString TExame::GetPatientWeight() const { return Dicom("DCM_PATIENTWEIGHT").AsString(); }
void TExame::SetPatientWeight(const QString& valor) { Dicom("DCM_PATIENTWEIGHT").SetAsString(valor); }
QString TExame::GetProcedimento() const { return Dicom("DCM_PROCEDIMENTO").AsString(); }
void TExame::SetProcedimento(const QString& valor) { Dicom("DCM_PROCEDIMENTO").SetAsString(valor); }
