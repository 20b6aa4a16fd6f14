#include "DvlDcm.h"

#include <dcmtk/dcmdata/dcuid.h>

#include <QRandomGenerator>

namespace {
constexpr int TamanhoMaximoUID = 64;
}

QString dvlDcmMakeUID(const QByteArray& prefixo) {
  const int livre = TamanhoMaximoUID - static_cast<int>(prefixo.size()) - 1;
  if (livre < 16) return {};
  char uid[100];
  dcmGenerateUniqueIdentifier(uid, prefixo.constData());
  const QString texto = QString::fromLatin1(uid);
  // The generator cuts what does not fit in 64 characters, counter first, so a
  // long prefix would repeat UIDs; then the unique part is random digits.
  if (texto.size() < TamanhoMaximoUID) return texto;
  QString digitos = QString::number(QRandomGenerator::system()->bounded(1, 10));
  while (digitos.size() < livre) digitos += QString::number(QRandomGenerator::system()->bounded(10));
  return QString::fromLatin1(prefixo) + "." + digitos;
}
