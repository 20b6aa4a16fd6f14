#pragma once

#include <QChar>

// A key typed in a treadmill number entry: '.' and ',' become the decimal separator,
// '-' is dropped (null result); any other key passes unchanged.
QChar TeclaEntradaEsteira(QChar tecla, QChar separadorDecimal);
