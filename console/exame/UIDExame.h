#pragma once

#include <QDateTime>
#include <QString>

// Root of the organisation's UIDs (the installation's registered root).
extern const char* const RaizUIDVoran;

// Accession number of a new exam: its start as "YYYYMMDD_hhmmss".
QString NumeroDeAcesso(const QDateTime& inicio);
// UID prefix: root, component (4 exercise test, 1 resting ECG) and the
// module's serial number digits without leading zeros ("0" when none).
QString PrefixoUID(const QString& raiz, int componente, const QString& numeroDeSerie);
// Study UID that marks an exam still to be associated with a worklist entry.
extern const char* const ExameSemWorklist;

// Rhythm size in bytes for n strips of s samples and averaged beats of m samples.
qint64 TamanhoRitmo(int s, int m, int estrips);
// Kilobytes shown before a save (rounded up).
qint64 KbytesRitmo(qint64 bytes);
