#pragma once

#include <QChar>

class QKeyEvent;
class QLineEdit;

// A key typed in a treadmill number entry: '.' and ',' become the decimal separator,
// '-' is dropped (null result); any other key passes unchanged.
QChar TeclaEntradaEsteira(QChar tecla, QChar separadorDecimal);
// Applies that rule to a key press in the entry; true when the key was taken.
bool FiltraTeclaEntradaEsteira(QLineEdit* edit, const QKeyEvent* tecla);
