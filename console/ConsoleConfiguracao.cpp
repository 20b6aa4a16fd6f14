/*
 * Forwards the dialog's requests to the main window, held by reference and so required to outlive
 * this object, or to callbacks registered from outside.
 */
#include "ConsoleConfiguracao.h"

#include <QAction>

#include "TEsteira.h"
#include "main.h"

QRect TConsoleConfiguracao::GeometriaJanelaPrincipal() { return janela_.geometry(); }

int TConsoleConfiguracao::ModeloEsteira() {
  const TEsteira* esteira = janela_.Esteira();
  // -1 means there is no treadmill object to ask.
  return esteira ? esteira->ModeloConfigurado() : -1;
}

void TConsoleConfiguracao::MostraMenuKelvanor300(bool visivel) {
  if (QAction* item = janela_.Acao("pMenuItemKelvanor300")) item->setVisible(visivel);
}

void TConsoleConfiguracao::EnviaAnalisador(char byte) { janela_.EnviaTeclaVO2000(byte); }

void TConsoleConfiguracao::OpcoesPadraoImpressao() {
  // Calling an empty std::function throws, so an unregistered callback does nothing.
  if (ImpressaoPadrao) ImpressaoPadrao();
}

void TConsoleConfiguracao::ConfiguraRecuperacao() {
  if (Recuperacao) Recuperacao();
}

void TConsoleConfiguracao::AjustaControlesDialogo() { janela_.AplicaHabilitacaoConfiguracao(); }
