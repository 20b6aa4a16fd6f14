/*
 * Checks in the running main window how the channel labels take their names and colours. The
 * script in AoIniciar first moves the heart-rate channel through the channel dialog, then walks a
 * table of lead counts and window colours, applying each to the settings and the window and
 * storing a snapshot. The snapshots are compared with the table only after EntradaVoran has
 * returned. The steps build on each other, because a label keeps its colour as long as it stays
 * readable, so their order is part of the test.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "Canvas.h"
#include "CoresRotulosCanais.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimModuloUSB.h"
#include "TEletro.h"
#include "frmDialogoConfigCanal.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"

namespace {
// The order counts: the script checks the parents of the first two by index, the left bar and then
// the top bar.
constexpr const char* RotulosCanaisFC[] = {"pLabelCanalFCMediaBarraEsq", "pLabelNomeCanalFCMediaBarraSup",
                                           "pLabelNomeCanalFCMediaGraficos"};

// A missing label gives a value that equals none of the expected colours, so it fails the
// comparison instead of crashing the script.
TColor RotulosCanaisCor(TpJanelaMonitorECG& j, const QString& nome) {
  auto* l = j.findChild<QLabel*>(nome);
  return l ? DeQColor(l->palette().color(QPalette::WindowText)) : TColor(0xFFFFFFFF);
}

QString RotulosCanaisTexto(TpJanelaMonitorECG& j, const QString& nome) {
  auto* l = j.findChild<QLabel*>(nome);
  return l ? l->text() : QString("<ausente>");
}

// The value labels of the layout that do not have the colour.
QStringList RotulosCanaisValoresFora(TpJanelaMonitorECG& j, int derivacoes, TColor cor) {
  // Returns names rather than a yes or no, so a failure lists the labels that are wrong; a missing
  // label counts as one of them.
  QStringList fora;
  for (const QString& nome : RotulosValoresMedidas(derivacoes))
    if (RotulosCanaisCor(j, nome) != cor) fora << nome;
  return fora;
}
}  // namespace

// The window at 12 leads on a running module: the heart-rate channel's name beside the three
// heart-rate displays follows the channel dialog and the layouts; gain labels, names and measure
// values follow the window colour by layout, each step from the colours the previous one left.
TEST(RotulosCanaisConsole, NomesDoCanalDeFCECoresPorFundoELayout) {
  PastasNovas pastas;
  GravaDBCLocal(NovaBaseVoran());
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  registro.WriteInteger("Geral", "Tipo Analisador", 0);
  registro.WriteBool("Ergometro", "ControleAutomatico", false);
  registro.WriteInteger("Geral", "NumeroDerivacoes", 12);
  // Channels count from 0 here: 1 is DII, the name expected at the start.
  registro.WriteInteger("Geral", "NumeroCanalFCMedia", 1);
  registro.WriteInteger("Registro", "NumeroCanalRitmo", 1);
  registro.WriteBool("Geral", "TelaGraficosVisivel", false);
  SimModuloUSB modulo;
  RespondedorFila respostas;

  struct Passo {
    int derivacoes;
    TColor janela;
    TColor valores, ganho, nomes;
    const char* canalFC;  // name beside the heart-rate displays
    const char* nomeCM5;  // name of the doubled beat (the rhythm strip's lead)
  };
  // On yellow, a colour stays unless it is yellow itself: the blue values of step 2 remain in step
  // 3, while the yellow ones of step 5 turn black in step 6. Gain labels are black on the white
  // window and white on the others. The 3-lead values start yellow in step 5 because the earlier
  // steps did not touch them.
  const Passo passos[] = {
      {12, clBlack, clYellow, clWhite, clWhite, "DII", "DII"},  // as started
      {12, clWhite, clBlue, clBlack, clBlack, "DII", "DII"},
      {12, clYellow, clBlue, clWhite, clBlack, "DII", "DII"},   // blue and black stay readable on yellow
      {13, clBlack, clBlue, clWhite, clWhite, "CM5", "CM5"},    // black names on black turn white
      {3, clBlack, clYellow, clWhite, clWhite, "CM5", "CM5"},   // the 3-lead values, untouched so far
      {3, clYellow, clBlack, clWhite, clWhite, "CM5", "CM5"},
      {1, clWhite, clBlue, clBlack, clBlack, "CM5", "CM5"},
  };
  // What one step left on the screen, copied because the labels are gone by the time the
  // assertions run.
  struct Visto {
    QStringList valoresFora;
    TColor ganho = 0, nomeDI = 0, nomeCM5Cor = 0, medidaDI = 0;
    QStringList canalFC;
    QString nomeCM5;
  };
  QList<Visto> vistos;
  QStringList fcAntes, fcAposDialogo, nomes3;
  bool noLugar = false;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    noLugar = janela.findChild<QLabel*>(RotulosCanaisFC[0])->parentWidget()->objectName() == "pPanelBarraDeDetalhes" &&
              janela.findChild<QLabel*>(RotulosCanaisFC[1])->parentWidget()->objectName() == "pPanelBarraSuperior";
    for (const char* nome : RotulosCanaisFC) fcAntes << RotulosCanaisTexto(janela, nome);
    {
      // Has to exist before the click, which opens a modal dialog and returns once it is closed.
      RoteiroModal ok({[](QWidget* w) {
        auto* d = qobject_cast<TpFrmDialogoConfigCanal*>(w);
        // The button belongs to the channel with index 2, DIII, so ticking the box moves the heart
        // rate from DII to it and all three labels follow.
        d->pCheckBoxFCMedia->setChecked(true);
        d->pBotaoOK->click();
      }});
      janela.findChild<QPushButton*>("pBotaoConfiguraCanal2")->click();
    }
    for (const char* nome : RotulosCanaisFC) fcAposDialogo << RotulosCanaisTexto(janela, nome);
    // Puts the heart-rate channel back to DII, which the first steps of the table expect; the
    // labels change only with the call that follows.
    pFrmDialogoConfigGerais->NumeroCanalFCMedia = 1;
    janela.AtualizaRotulosCanais();

    for (const Passo& p : passos) {
      // Colour and lead count go into the settings first, then the layout is changed, and the
      // names and labels are refreshed last, on the layout they belong to.
      pFrmDialogoConfigGerais->CorDoFundoDoEletro = static_cast<int>(p.janela);
      pFrmDialogoConfigGerais->NumeroDerivacoes = p.derivacoes;
      janela.AlteraNumeroDerivacoes(p.derivacoes);
      janela.AtualizaNomesCanais();
      janela.AtualizaRotulosCanais();
      Visto v;
      v.valoresFora = RotulosCanaisValoresFora(janela, p.derivacoes, p.valores);
      v.ganho = RotulosCanaisCor(janela, "pLabelSensibilidadeDI");
      v.nomeDI = RotulosCanaisCor(janela, "pStaticTextDI");
      v.nomeCM5Cor = RotulosCanaisCor(janela, "pLabelNomeCM5");
      v.medidaDI = RotulosCanaisCor(janela, "pLabelMedidaDI");
      for (const char* nome : RotulosCanaisFC) v.canalFC << RotulosCanaisTexto(janela, nome);
      v.nomeCM5 = RotulosCanaisTexto(janela, "pLabelNomeCM5");
      vistos << v;
      // Two steps of the table have 3 leads, so the list ends with six names, the same three
      // twice.
      if (p.derivacoes == 3)
        for (int k = 1; k <= 3; ++k) nomes3 << RotulosCanaisTexto(janela, QString("pStaticTextNomeCanal%1").arg(k));
    }
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_TRUE(noLugar);
  EXPECT_EQ(fcAntes, (QStringList{"DII", "DII", "DII"}));
  EXPECT_EQ(fcAposDialogo, (QStringList{"DIII", "DIII", "DIII"}));
  EXPECT_EQ(nomes3, (QStringList{"CM5", "D2M", "V2M", "CM5", "D2M", "V2M"}));
  // Stops here if the script did not get through every step, as the loop below indexes vistos by
  // the table's positions.
  ASSERT_EQ(vistos.size(), static_cast<qsizetype>(std::size(passos)));
  for (std::size_t i = 0; i < std::size(passos); ++i) {
    const Passo& p = passos[i];
    const Visto& v = vistos[static_cast<qsizetype>(i)];
    SCOPED_TRACE(testing::Message() << "passo " << i << ": " << p.derivacoes << " derivações, janela " << std::hex
                                    << p.janela);
    EXPECT_TRUE(v.valoresFora.isEmpty()) << v.valoresFora.join(" ").toStdString();
    EXPECT_EQ(v.ganho, p.ganho);
    EXPECT_EQ(v.nomeDI, p.nomes);
    EXPECT_EQ(v.nomeCM5Cor, p.nomes);
    // The DI measure label is held to the colour of the names, not to that of the values.
    EXPECT_EQ(v.medidaDI, p.nomes);
    EXPECT_EQ(v.canalFC, (QStringList{p.canalFC, p.canalFC, p.canalFC}));
    EXPECT_EQ(v.nomeCM5, p.nomeCM5);
  }
}
