#include "EntradaLimitada.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "main.h"

int EntradaVoranLimitada(OpcoesEntradaVoran opcoes) {
  opcoes.AoIniciar = [passos = std::move(opcoes.AoIniciar)](TpJanelaMonitorECG& janela) {
    if (passos) passos(janela);
    if (!janela.isVisible()) return;
    ADD_FAILURE() << "the test's steps left the main window open";
    // exit, not quit: quitting asks the window to close, and its question may refuse.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
  };
  return EntradaVoran(opcoes);
}
