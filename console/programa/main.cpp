#include <QApplication>

#include "EntradaVoran.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return EntradaVoran();
}
