#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QTest>

#include "../AmbienteConsole.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "Espera.h"
#include "main.h"

// Runs under an X server (xvfb-run, xcb platform): the console as the program starts it, seen on the screen.
TEST(TelaReal, AJanelaPrincipalApareceNaTela) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  PastasNovas pastas;
  RespondedorFila respostas;
  int modo = -1, cores = 0;
  QRect area;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    modo = janela.ModoDoExame();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&janela));
    // The X server shows the window's paint some turns after it is exposed: the screen is read until
    // it holds the window drawn.
    EsperaAte(
        [&] {
          const QImage tela = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
          area = janela.frameGeometry().intersected(tela.rect());
          QSet<QRgb> vistas;
          for (int y = area.top(); y <= area.bottom(); y += 4)
            for (int x = area.left(); x <= area.right(); x += 4) vistas.insert(tela.pixel(x, y));
          cores = vistas.size();
          return cores > 3;
        },
        20000);
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  EXPECT_EQ(modo, 0);
  EXPECT_GT(area.width(), 600);
  // Menus, toolbar and panels drawn: far more than a blank screen's single colour.
  EXPECT_GT(cores, 3);
}
