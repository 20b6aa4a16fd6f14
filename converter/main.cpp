#include <QApplication>

#include "EntradaConversor.h"
#include "TSQLConnection.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tolvex Voran - Conversor Paradox > Firebird");
  return SaidaDoPrograma(EntradaConversor());
}
