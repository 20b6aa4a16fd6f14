#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QScreen>

#include "CentraJanela.h"

// A dialog goes to the centre of the main window, and no further than its screen's edges.
TEST(CentraJanela, NoCentroDaJanelaPrincipalEDentroDaTela) {
  const QRect tela = QGuiApplication::primaryScreen()->availableGeometry();
  const struct {
    QRect principal;
    QSize dialogo;
    QPoint esperado;
  } casos[] = {
      {{tela.left() + 100, tela.top() + 100, 400, 300}, {200, 100}, {tela.left() + 200, tela.top() + 200}},
      {{tela.left(), tela.top(), 300, 200}, {500, 400}, tela.topLeft()},
      {{tela.right() - 299, tela.bottom() - 199, 300, 200}, {500, 400},
       {tela.right() + 1 - 500, tela.bottom() + 1 - 400}},
  };
  for (const auto& c : casos) {
    QMainWindow principal;
    principal.setGeometry(c.principal);
    principal.show();
    QDialog dialogo;
    dialogo.resize(c.dialogo);
    CentraNaJanelaPrincipal(&dialogo);
    EXPECT_EQ(dialogo.pos(), c.esperado) << c.principal.x() << "," << c.principal.y();
  }
}
