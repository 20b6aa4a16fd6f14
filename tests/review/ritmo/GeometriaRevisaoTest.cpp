/*
 * Checks where a review window goes relative to the main window. A table drives the pure
 * calculation, which shifts the main window's corner by the frame margins, takes the margins off
 * the screen size and caps the result at the limit. A second test shows real windows and compares
 * the placed one with that same calculation, so it needs a running QApplication.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QScreen>

#include "GeometriaRevisao.h"
#include "frmNota.h"

namespace {

TEST(GeometriaRevisao, MolduraDaPrincipalComOTamanhoDaTela) {
  struct Caso {
    const char* nome;
    QRect principal;
    QMargins moldura;
    QSize tela, limite;
    QRect esperado;
  };
  // With frame {4, 24, 4, 4} a 1280x1000 screen leaves 1280 - 8 = 1272 by 1000 - 28 = 972. A
  // default limit caps nothing, and a screen smaller than the frame gives size 0, not a negative
  // one.
  const Caso casos[] = {
      {"sem moldura", {0, 0, 1280, 1024}, {}, {1280, 1024}, {}, {0, 0, 1280, 1024}},
      {"moldura e barra de título", {0, 0, 1280, 1024}, {4, 24, 4, 4}, {1280, 1000}, {}, {4, 24, 1272, 972}},
      {"principal deslocada", {100, 50, 800, 600}, {4, 24, 4, 4}, {1280, 1000}, {}, {104, 74, 1272, 972}},
      {"limite do ritmo", {0, 0, 1280, 1024}, {4, 24, 4, 4}, {1280, 1000}, {1036, 744}, {4, 24, 1036, 744}},
      {"tela menor que o limite", {0, 0, 800, 600}, {0, 0, 0, 0}, {800, 600}, {1036, 744}, {0, 0, 800, 600}},
      {"tela menor que a moldura", {0, 0, 10, 10}, {4, 24, 4, 4}, {6, 20}, {}, {4, 24, 0, 0}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(GeometriaJanelaRevisao(c.principal, c.moldura, c.tela, c.limite), c.esperado);
  }
}

TEST(GeometriaRevisao, JanelaSobreAPrincipalMostrada) {
  QWidget janela;
  const QRect antes(7, 9, 300, 200);
  janela.setGeometry(antes);
  PosicionaJanelaRevisao(&janela, QSize(1036, 744));
  EXPECT_EQ(janela.geometry(), antes);  // no main window shown: stays
  QMainWindow principal;
  principal.setGeometry(40, 30, 500, 400);
  principal.show();
  QApplication::processEvents();
  PosicionaJanelaRevisao(&janela, QSize(1036, 744));
  const QRect m = principal.frameGeometry(), g = principal.geometry();
  // QRect's right and bottom are inclusive, but the off-by-one cancels in these differences.
  const QMargins margens(g.left() - m.left(), g.top() - m.top(), m.right() - g.right(), m.bottom() - g.bottom());
  EXPECT_EQ(janela.geometry(),
            GeometriaJanelaRevisao(m, margens, principal.screen()->availableGeometry().size(), QSize(1036, 744)));
  EXPECT_EQ(janela.geometry().topLeft(), m.topLeft() + QPoint(margens.left(), margens.top()));
  // Their dialogs centre on the main window, not on the review window that owns them.
  TpFrmNota nota(&janela);
  nota.show();
  QApplication::processEvents();
  // One pixel of slack absorbs the rounding of integer centres.
  EXPECT_LE((nota.frameGeometry().center() - principal.geometry().center()).manhattanLength(), 1);
}

}  // namespace
