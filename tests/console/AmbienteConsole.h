#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Fresh data, settings and temporary folders for one start of the program,
// with the treadmill's COM1 linked to nothing; the previous ones come back at the end.
struct PastasNovas {
  PastasNovas();
  ~PastasNovas();
  QString raiz;
  QList<QByteArray> antigos;
};
