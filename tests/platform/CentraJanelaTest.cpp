#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QScreen>

#include "CentraJanela.h"

// A dialog asked to centre before it has its size goes, once shown, to the centre of the main window
// (of its owner when no main window is shown) with the size it has then, and no further than its
// screen's edges, frame included.
TEST(CentraJanela, CentradaComOTamanhoQueTemAoAparecerEDentroDaTela) {
  const QRect tela = QGuiApplication::primaryScreen()->availableGeometry();
  enum class Lugar { Centro, CantoSuperiorEsquerdo, CantoInferiorDireito };
  const struct {
    bool principal;  // a main window, else an owner dialog, in that place
    QRect sobre;
    QSize dialogo;
    Lugar lugar;
  } casos[] = {
      {true, {tela.left() + 100, tela.top() + 100, 400, 300}, {200, 100}, Lugar::Centro},
      {true, {tela.left(), tela.top(), 300, 200}, {500, 400}, Lugar::CantoSuperiorEsquerdo},
      {true, {tela.right() - 299, tela.bottom() - 199, 300, 200}, {500, 400}, Lugar::CantoInferiorDireito},
      {false, {tela.left() + 100, tela.top() + 100, 400, 300}, {200, 100}, Lugar::Centro},
      {false, {tela.right() - 299, tela.bottom() - 199, 300, 200}, {500, 400}, Lugar::CantoInferiorDireito},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.principal) + " " + std::to_string(c.sobre.x()));
    QMainWindow principal;
    QDialog dono;
    QWidget& sobre = c.principal ? static_cast<QWidget&>(principal) : dono;
    sobre.setGeometry(c.sobre);
    sobre.show();
    QDialog dialogo;
    if (c.principal)
      CentraNaJanelaPrincipal(&dialogo);
    else
      CentraNaJanela(&dialogo, &dono);
    dialogo.resize(c.dialogo);
    dialogo.show();
    QApplication::processEvents();
    const QRect moldura = dialogo.frameGeometry();
    EXPECT_TRUE(tela.contains(moldura)) << moldura.x() << "," << moldura.y();
    const QPoint centro = c.principal ? principal.geometry().center() : dono.frameGeometry().center();
    switch (c.lugar) {
      case Lugar::Centro:
        EXPECT_LE((moldura.center() - centro).manhattanLength(), 1) << moldura.x() << "," << moldura.y();
        break;
      case Lugar::CantoSuperiorEsquerdo:
        EXPECT_EQ(moldura.topLeft(), tela.topLeft());
        break;
      case Lugar::CantoInferiorDireito:
        EXPECT_EQ(moldura.bottomRight(), tela.bottomRight());
        break;
    }
  }
}

// Without a main window shown, a dialog centred on it stays where it is.
TEST(CentraJanela, SemJanelaPrincipalFicaOndeEsta) {
  QDialog dialogo;
  dialogo.setGeometry(30, 40, 200, 100);
  CentraNaJanelaPrincipal(&dialogo);
  dialogo.show();
  QApplication::processEvents();
  EXPECT_EQ(dialogo.geometry(), QRect(30, 40, 200, 100));
}
