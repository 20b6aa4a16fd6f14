#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <optional>

#include "../AmbienteConsole.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "Espera.h"
#include "JanelasX.h"
#include "SettingsStore.h"
#include "main.h"

// A start without an ECG module and without the analyzer's port, under a window manager: each message
// of the start is the top window and the mouse answers it; then the main window is on top and its
// menu opens at a click.
TEST(MensagensPartida, CadaMensagemNoTopoERespondidaPeloMouse) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  GerenteDeJanelas gerente;
  ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
  PastasNovas pastas;
  // A serial analyzer on a port with nothing behind it (the treadmill's COM1 has nothing either).
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  registro.WriteInteger("Geral", "Tipo Analisador", 0);
  registro.WriteInteger("Geral", "Porta Analisador", 9);
  QFile::link(pastas.raiz + "/nada", pastas.raiz + "/xdg_config_home/Dravolen/Voran FB/portas/COM9");
  RespostaPeloMouse mouse;
  std::optional<RespondedorFila> saida;
  bool habilitada = false, principalNoTopo = false, menuAberto = false;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    mouse.Para();
    habilitada = janela.isEnabled();
    principalNoTopo = EsperaAte([&] { return NoTopoDaPilha(&janela); }, 10000);
    QMenuBar* barra = janela.menuBar();
    CliqueDoMouse(barra->mapToGlobal(barra->actionGeometry(barra->actions().value(0)).center()));
    menuAberto = EsperaAte([] { return QApplication::activePopupWidget() != nullptr; }, 10000);
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    saida.emplace();
    saida->Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  QStringList vistas;
  for (const MensagemNaTela& m : mouse.Mensagens) {
    const std::string mensagem = (m.Titulo + ": " + m.Texto).toStdString();
    vistas << m.Titulo + ": " + m.Texto.left(m.Texto.indexOf('\n'));
    EXPECT_TRUE(m.NoTopo) << mensagem << "\nis under another window";
    EXPECT_TRUE(m.Respondida) << mensagem << "\nwas not reached by the mouse";
  }
  // The treadmill's port, the ECG module, the analyzer's port.
  EXPECT_EQ(vistas.join(" | "),
            "Atenção!: A porta serial de comunicação com a esteira ( COM1 ) não pode ser aberta. | "
            "Atenção!: Erro na inicialização do eletrocardiógrafo | "
            "Analisador: Porta Serial não disponível!");
  EXPECT_TRUE(habilitada);
  EXPECT_TRUE(principalNoTopo);
  EXPECT_TRUE(menuAberto);
}
