/*
 * Builds the identifiers of an exam and works out the size of its rhythm recording.
 */
#include "UIDExame.h"

#include "TRitmo.h"

const char* const RaizUIDVoran = "1.2.826.0.1.3680043.10.1473";
const char* const ExameSemWorklist = "Exame sem Worklist";

QString NumeroDeAcesso(const QDateTime& inicio) { return inicio.toString("yyyyMMdd_hhmmss"); }

// "A00-120" gives the digits "00120" and ends in ".120"; stripping stops at one digit, so "000"
// ends in ".0".
QString PrefixoUID(const QString& raiz, int componente, const QString& numeroDeSerie) {
  QString digitos;
  for (const QChar c : numeroDeSerie)
    if (c >= '0' && c <= '9') digitos += c;
  while (digitos.size() > 1 && digitos.front() == '0') digitos.remove(0, 1);
  if (digitos.isEmpty()) digitos = "0";
  return raiz + "." + QString::number(componente) + "." + digitos;
}

qint64 TamanhoRitmo(int s, int m, int estrips) { return qint64(TamanhoRegistroRitmo(s, m)) * estrips; }

// 1024 bytes give 1, 1025 give 2.
qint64 KbytesRitmo(qint64 bytes) { return (bytes + 1023) / 1024; }
