/*
 * Drives the two chart-colour dialogs through their own buttons. Colour answers are queued in a
 * responder before the click that asks for them, edits are read from the sample graph, and the
 * target graph is checked after the dialog closes.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QButtonGroup>

#include "Dialogs.h"
#include "dvlGraph.h"
#include "frmConfigGraficos.h"
#include "frmCorDoTracado.h"

namespace {

TEST(FrmConfigGraficosTest, AmostraEAlvo) {
  TdvlGraph alvo;
  alvo.SetTitle("FC");
  alvo.SetPlotBackGroundColor(clNavy);
  alvo.SetMajorGridColor(clSilver);
  alvo.SetMinorGridColor(clGray);
  alvo.SetPlotColor(clYellow);
  alvo.SetPenWidth(2);
  RespondedorFila respostas;
  // Cancel runs first because both passes share alvo: it must leave yellow and width 2 for the
  // second pass to open on.
  for (bool ok : {false, true}) {
    TpFrmConfigGraficos j;
    j.GraficoAlvo = &alvo;
    j.show();
    EXPECT_EQ(j.windowTitle(), QStringLiteral("Configurando Gráfico FC"));
    // The sample graph whole inside the dialog, at its full height.
    const QRect amostra(j.pGraficoEx->mapTo(&j, QPoint(0, 0)), j.pGraficoEx->size());
    EXPECT_TRUE(j.rect().contains(amostra)) << amostra.y() << "+" << amostra.height() << " in " << j.height();
    EXPECT_GE(j.pGraficoEx->height(), j.pGraficoEx->minimumHeight());
    // Index 1 is width 2: the list starts at width 1.
    EXPECT_EQ(j.pComboBoxEspessura->currentIndex(), 1);
    RespostaTeste cor;
    cor.cor = clRed;
    respostas.Responde(cor);
    j.pBotaoTracado->click();
    EXPECT_EQ(respostas.Perguntas().last().cor, clYellow);  // preset with the current colour
    EXPECT_EQ(j.pGraficoEx->PenColor(), clRed);
    RespostaTeste cancelada;
    // A refused colour dialog must leave the sample's navy background as it was.
    cancelada.aceito = false;
    respostas.Responde(cancelada);
    j.pBotaoCorDoFundo->click();
    EXPECT_EQ(j.pGraficoEx->PlotAreaColor(), clNavy);
    // Index 3 gives width 3 + 1 = 4.
    emit j.pComboBoxEspessura->activated(3);
    EXPECT_EQ(j.pGraficoEx->PenWidth(), 4);
    QStringList comandos;
    j.pGraficoEx->getComandos(comandos);
    EXPECT_EQ(comandos.count(), 4);  // colour and the sample polyline
    (ok ? j.pBotaoOk : j.pBotaoCancelar)->click();
    EXPECT_EQ(alvo.PenColor(), ok ? clRed : clYellow);
    EXPECT_EQ(alvo.PenWidth(), ok ? 4 : 2);
    EXPECT_EQ(alvo.PlotAreaColor(), clNavy);
  }
}

TEST(FrmConfigGraficosTest, CorDoTracado) {
  TpFrmCorDoTracado j;
  EXPECT_EQ(j.OndeAplicar, 0);
  j.show();
  j.pRadioGroupOndeAplicar->button(2)->click();
  j.pBotaoCancelar->click();
  // Cancel keeps the chosen button's id instead of resetting it to 0.
  EXPECT_EQ(j.OndeAplicar, 2);
  EXPECT_EQ(j.result(), 2);
}

}  // namespace
