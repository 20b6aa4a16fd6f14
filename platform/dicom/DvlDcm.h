#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// DICOM services of the workstation on DCMTK. Every call returns 0 on
// success and any other value on failure.

// A new DICOM UID under the prefix (digits and dots), at most 64 characters;
// empty when the prefix leaves no room for a unique part.
QString dvlDcmMakeUID(const QByteArray& prefixo);

// Network time-outs in seconds: TCP connect, association (ACSE) and each
// DIMSE message. Every association ends within them.
struct TTemposDcm {
  int conexao = 10;
  int associacao = 30;
  int dimse = 30;
};
void dvlDcmDefineTempos(const TTemposDcm& tempos);
TTemposDcm dvlDcmTempos();

// C-ECHO.
int dvlDcmEchoServer(const QString& servidor, int porta, const QString& aeLocal, const QString& aeChamado);

// One scheduled procedure of the modality worklist, fields in this order.
enum TCampoWorklist {
  cwNome,              // patient name, DICOM person name
  cwSexo,
  cwDataNascimento,    // YYYYMMDD
  cwStudyInstanceUID,
  cwRegistroClinico,   // patient ID
  cwModalidade,
  cwDataInicio,        // scheduled start date, YYYYMMDD
  cwHoraInicio,        // scheduled start time, HHMMSS
  cwAccessionNumber,
  cwEstatura,          // metres
  cwPeso,              // kilograms
  cwSolicitante,       // requesting physician
  cwProcedimento,      // requested procedure
  NumeroCamposWorklist
};
using TItemWorklist = std::array<QString, NumeroCamposWorklist>;

// Modality worklist C-FIND. Empty modality, date (YYYYMMDD) or accession
// number match anything. Texts are decoded by each answer's Specific
// Character Set (Latin-1 when it names none); an answer whose set cannot be
// converted is left out and its accession number goes to recusados. On
// failure the list is empty.
int dvlDcmWorklist(QList<TItemWorklist>& itens, const QString& servidor, int porta, const QString& aeLocal,
                   const QString& aeChamado, const QString& modalidade, const QString& data,
                   const QString& accessionNumber, QStringList* recusados = nullptr);

// Values written into the objects made from the report.
struct TValoresDcm {
  QString accessionNumber;
  QString nomePaciente;    // DICOM person name
  QString idPaciente;
  QString dataNascimento;  // YYYYMMDD
  QString sexo;
  QString estatura;        // DS, metres
  QString peso;            // DS, kilograms
  QString studyInstanceUID;
  QString modalidade;
  QString dataExame;       // YYYYMMDD
  QString horaExame;       // HHMMSS
  QString solicitante;     // Referring Physician's Name
  QString procedimento;    // Study Description
};

// Secondary Capture object of a JPEG page (kept as JPEG Baseline) written
// beside it with the extension ".dcm". The first page of an exam passes
// continuacao 0 and no previous file; the next pages pass 1 and the object
// of the previous page, whose series they join.
int dvlDcmJpg2Dcm(const QString& jpg, const TValoresDcm& valores, const QString& pagina, int continuacao,
                  const QString& dcmAnterior);

// Encapsulated PDF object written beside the PDF with the extension ".dcm".
int dvlDcmPdf2Dcm(const QString& pdf, const TValoresDcm& valores);

// C-STORE of every file on one association; 0 only when all were stored.
int dvlDcmSendFile(const QStringList& arquivos, const QString& servidor, int porta, const QString& aeLocal,
                   const QString& aeChamado);
