#include <QApplication>

#include "DataModuleFirebird.h"
#include "DataModuleParadox.h"
#include "Dialogs.h"
#include "Main.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tolvex Voran - Conversor Paradox > Firebird");
  try {
    TpDataModuleFirebird firebird;
    pDataModuleFirebird = &firebird;
    TpDataModuleParadox paradox;
    pDataModuleParadox = &paradox;
    Conversor::TpFrmPrincipal janela(paradox, firebird);
    // Without the legacy alias there is nothing to convert: end at once, silently.
    if (!paradox.LocalizaAlias()) return 0;
    janela.show();
    return QApplication::exec();
  } catch (const std::exception& erro) {
    MostraMensagem(QString::fromUtf8(erro.what()), QApplication::applicationName(), MB_OK, IconeDialogo::Erro);
    return 1;
  }
}
