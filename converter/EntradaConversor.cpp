/*
 * Builds the data modules and the window, runs the event loop and returns its exit code. The
 * global module pointers refer to local objects, so they serve only while the lambda runs.
 */
#include "EntradaConversor.h"

#include <QApplication>
#include <QTimer>

#include "DataModuleFirebird.h"
#include "DataModuleParadox.h"
#include "EntradaPrograma.h"
#include "Main.h"
#include "SinaisTermino.h"

int EntradaConversor(const std::function<void(Conversor::TpFrmPrincipal&)>& aoIniciar) {
  return ExecutaEntrada(QApplication::applicationName(), [&aoIniciar] {
    TpDataModuleFirebird firebird;
    pDataModuleFirebird = &firebird;
    TpDataModuleParadox paradox;
    pDataModuleParadox = &paradox;
    Conversor::TpFrmPrincipal janela(paradox, firebird);
    // Without the legacy alias there is nothing to convert: end at once, silently.
    if (!paradox.LocalizaAlias()) return 0;
    TSinaisTermino sinais([&janela] { janela.Interrompe(); });
    janela.show();
    janela.Centra();
    // The zero timer fires once the event loop is running, so the callback gets a window that
    // already handles events.
    if (aoIniciar) QTimer::singleShot(0, &janela, [&] { aoIniciar(janela); });
    const int codigo = QApplication::exec();
    firebird.DesconectarFirebird();
    return codigo;
  });
}
