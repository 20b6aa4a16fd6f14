#include <QApplication>

#include "Dialogs.h"
#include "EntradaVoran.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  InstalaTraducaoQt();
  return EntradaVoran();
}
