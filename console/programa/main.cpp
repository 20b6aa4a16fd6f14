#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "EntradaVoran.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Qt's own dialogs (files, colours, printing) in the system's language, when Qt's translations are installed.
  QTranslator traducaoQt;
  if (traducaoQt.load(QLocale::system(), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&traducaoQt);
  return EntradaVoran();
}
