/*
 * Starts Qt, installs its translation, then runs EntradaVoran for the exit code.
 */
#include <QApplication>

#include "Dialogs.h"
#include "EntradaVoran.h"
#include "TSQLConnection.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  InstalaTraducaoQt();
  return SaidaDoPrograma(EntradaVoran());
}
