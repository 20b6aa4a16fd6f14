#pragma once

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

#include "DvlDcm.h"

// Display and selection rules of the worklist window.

// DICOM person name (family^given^middle^prefix^suffix) as
// "prefix given middle family suffix", empty components left out; of the component groups
// apart by "=" only the first that is not empty.
QString ConverteNomeDicom(const QString& nome);
// YYYYMMDD -> DD/MM/YYYY and HHMMSS -> HH:MM:SS; shorter texts come back as received.
QString ConverteDataDicom(const QString& data);
QString ConverteHoraDicom(const QString& hora);

// Upper case of the letters a to z only.
QString MaiusculaAZ(const QString& texto);

// The search edits of the window; an empty text and an unchecked date do not filter.
struct TFiltrosWorklist {
  QString Nome, RegistroClinico, StudyInstanceUID, Modalidade, AccessionNumber;
  bool UsaData = false;
  QDate Data;
};
// Key of an item: its display name in upper case.
QString ChaveWorklist(const TItemWorklist& item);
bool PassaFiltrosWorklist(const TItemWorklist& item, const TFiltrosWorklist& filtros);
// Filters, then orders by key, scheduled date and time, comparing Latin-1
// bytes as signed values (accented capitals first); equal items keep their order.
QList<TItemWorklist> SelecionaItensWorklist(const QList<TItemWorklist>& itens, const TFiltrosWorklist& filtros);

// State of an item (hidden column 14): empty for an exam in progress, "0" when
// no exam carries its UID, else the number of the exam that was done.
QString EstadoItemWorklist(bool emAndamento, int numeroExame);
QColor CorEstadoWorklist(const QString& estado);
extern const QColor CorWorklistEmAndamento, CorWorklistPendente, CorWorklistRealizado;

// A Study Instance UID that may name files and rows: digits and dots, 1 to 64 characters.
bool StudyInstanceUIDValido(const QString& uid);
