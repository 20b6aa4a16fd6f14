/*
 * Rewrites or swallows single typed characters before a number entry handles them.
 */
#include "EntradaDecimal.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "Numbers.h"

QChar TeclaEntradaEsteira(QChar tecla, QChar separadorDecimal) {
  if (tecla == '-') return {};
  if (tecla == '.' || tecla == ',') return separadorDecimal;
  return tecla;
}

bool FiltraTeclaEntradaEsteira(QLineEdit* edit, const QKeyEvent* tecla) {
  if (tecla->text().size() != 1) return false;
  const QChar digitado = tecla->text()[0];
  const QChar aceito = TeclaEntradaEsteira(digitado, Formato().SeparadorDecimal);
  // A comma typed where the comma is the separator counts as unchanged: nothing is inserted here.
  if (aceito == digitado) return false;
  if (!aceito.isNull()) edit->insert(aceito);
  return true;
}
