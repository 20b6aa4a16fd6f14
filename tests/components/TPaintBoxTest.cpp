#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "Canvas.h"
#include "TPaintBox.h"
#include "dvlGraph.h"

// A paint box laid over a graph leaves the graph visible; only what its OnPaint draws shows.
TEST(TPaintBox, DrawsNothingOfItsOwnOverAGraph) {
  QWidget janela;
  auto* grafico = new TdvlGraph(&janela);
  grafico->SetPlotBackGroundColor(clBlack);
  grafico->SetMinorGrid(false);
  grafico->SetMajorGrid(false);
  auto* caixa = new TPaintBox(&janela);
  caixa->Color = clWhite;
  const QRect area = grafico->PlotArea();
  caixa->setGeometry(area.translated(grafico->pos()));
  bool desenha = false;
  caixa->OnPaint = [&] {
    if (!desenha) return;
    TCanvas* c = caixa->Canvas();
    c->Pen = TPen{clRed, 1, psSolid, pmCopy};
    c->MoveTo(5, 0);
    c->LineTo(5, caixa->height());
  };
  janela.resize(grafico->size());
  janela.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
  const QPoint meio = caixa->geometry().center();
  QImage tela = janela.grab().toImage();
  EXPECT_EQ(QColor(tela.pixel(meio)), QColor(Qt::black));

  desenha = true;
  caixa->Repinta();
  tela = janela.grab().toImage();
  EXPECT_EQ(QColor(tela.pixel(meio)), QColor(Qt::black));
  EXPECT_EQ(QColor(tela.pixel(caixa->x() + 5, meio.y())), QColor(Qt::red));
}
