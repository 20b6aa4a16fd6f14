#include "EntradaDecimal.h"

QChar TeclaEntradaEsteira(QChar tecla, QChar separadorDecimal) {
  if (tecla == '-') return {};
  if (tecla == '.' || tecla == ',') return separadorDecimal;
  return tecla;
}
