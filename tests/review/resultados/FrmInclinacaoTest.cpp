/*
 * Checks the VE x VCO2 slope window against samples built to lie on a known straight line, so the
 * expected slope, offset and correlation are exact. Each test stores an exam with marker
 * positions, opens the window, then moves markers or closes it, and compares the edits with the
 * exam's row. Marker positions are sample numbers, which the helpers turn into pixels on the time
 * graph for the drags. Saving and rereading the exam separates what was stored from what the
 * window merely held.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "BaseResultados.h"
#include "TGrafico.h"
#include "dvlGraph.h"
#include "frmInclinacaoVExVCO2.h"

namespace {

class FrmInclinacaoTest : public BaseResultados {
 protected:
  // Stores n samples half a minute apart, with VE = 30 * VCO2 + 2. Sample 20, for example, has
  // VCO2 0.5 + 2.0 = 2.5, VE 77 and time 10:00. The default markers put the start at sample 10,
  // the end at 20 and the limit at 25.
  void CriaAmostras(int n, const QVariantMap& ergo = {{"POSICAOMARCADOR4", 10}, {"POSICAOMARCADOR5", 20},
                                                        {"POSICAOMARCADOR6", 25}}) {
    CriaExame(ergo);
    for (int r = 1; r <= n; ++r) {
      const double vco2 = 0.5 + 0.1 * r;
      Insere("AMOSTRASGAS", {{"NUMEROEXAME", 1}, {"NUMEROAMOSTRA", r}},
             {{"VCO2", vco2}, {"VE", 30.0 * vco2 + 2.0}, {"TEMPO", 0.5 * r}, {"TEMPOMINUTOS", QTime(0, r / 2, (r % 2) * 30)}});
    }
    Abre();
  }
  // FormActivate is called directly, so the window's contents do not depend on an activation event
  // arriving. The tests use mode 20 for an exam whose slope is computed and mode 10 for a live
  // one.
  std::unique_ptr<TpFrmInclinacaoVExVCO2> Janela(int modo) {
    auto j = std::make_unique<TpFrmInclinacaoVExVCO2>(dm, modo);
    j->show();
    j->FormActivate();
    return j;
  }
  // Indexes 3, 4 and 8 are the start, end and limit markers, stored in POSICAOMARCADOR4, 5 and 6.
  int Registro(TpFrmInclinacaoVExVCO2& j, int m) { return j.GraficoTempo->RegistroMarcador[m]; }
  // The column where the plot object draws the marker of record registro.
  int Pixel(TpFrmInclinacaoVExVCO2& j, int registro) {
    TdvlGraph& g = *j.pDvlGraphVEeVCO2xTempo;
    const TAxis& x = *g.XAxis();
    // A record is 0.5 minute on the axis, so on an axis from 0 to 15 minutes record 10 (minute 5)
    // falls a third of the way across the plot. The cast drops the fraction of a pixel.
    return g.Xorigin() + static_cast<int>((0.5 * registro - x.OriginValue()) * (g.Xend() - g.Xorigin()) /
                                          (x.NumberOfDivisions() * x.ScalePerDivision()));
  }
  // A point of the plot area over record registro.
  QPoint Ponto(TpFrmInclinacaoVExVCO2& j, int registro) {
    return {Pixel(j, registro), j.pDvlGraphVEeVCO2xTempo->PlotArea().center().y()};
  }
  TField& Ergo(const char* campo) { return dm.pTableErgometrias.FieldByName(campo); }
};

TEST_F(FrmInclinacaoTest, MarcadoresArmazenadosEInclinacao) {
  CriaAmostras(30);
  auto j = Janela(20);
  EXPECT_EQ(j->windowTitle(), QStringLiteral("Inclinação VE x VCO2"));
  EXPECT_EQ(Registro(*j, 3), 10);
  EXPECT_EQ(Registro(*j, 4), 20);
  EXPECT_EQ(Registro(*j, 8), 25);
  EXPECT_EQ(j->pEditIncVExVCO2->text(), "30,00");
  EXPECT_EQ(j->pEditCorrelacao->text(), "1,00");
  EXPECT_EQ(j->pEditInicialTempo->text(), "05:00");
  EXPECT_EQ(j->pEditFinalVCO2->text(), "2,5");
  // The limit is sample 25: VCO2 3.0, so VE is 30 * 3.0 + 2 = 92.
  EXPECT_EQ(j->pEditLimiteVE->text(), "92,0");
  EXPECT_NEAR(Ergo("INCLINACAOVEXVCO2").AsFloat(), 30.0, 1e-2);
  // Opening already put the slope in the row, yet that does not count as a change by the user.
  EXPECT_FALSE(j->InclinacaoAlterada);
}

// The time graph spans the samples (15 minutes here), not the graph's default 30 minutes.
TEST_F(FrmInclinacaoTest, EixoDoTempoAbrangeAsAmostras) {
  CriaAmostras(30);
  auto j = Janela(20);
  const double maximo = j->pDvlGraphVEeVCO2xTempo->XAxis()->Maximo();
  EXPECT_GE(maximo, 15.0);
  EXPECT_LT(maximo, 20.0);
}

TEST_F(FrmInclinacaoTest, ArrastoEOK) {
  CriaAmostras(30);
  auto j = Janela(20);
  int habilitado = 0;
  // Counts calls over the drags and the OK together; the total must be one.
  j->HabilitaGravar = [&] { ++habilitado; };
  // The start onto the end is refused and snaps back.
  EXPECT_FALSE(j->ArrastaMarcador(Ponto(*j, 10), Ponto(*j, 20)));
  EXPECT_EQ(Registro(*j, 3), 10);
  // Checked before the accepted drag below, which sets the flag for good.
  EXPECT_FALSE(j->InclinacaoAlterada);
  // The limit left of the end is refused.
  EXPECT_FALSE(j->ArrastaMarcador(Ponto(*j, 25), Ponto(*j, 18)));
  EXPECT_EQ(Registro(*j, 8), 25);
  // The start moved to record 12: accepted, the slope posted at once.
  EXPECT_TRUE(j->ArrastaMarcador(Ponto(*j, 10), Ponto(*j, 12)));
  EXPECT_EQ(Registro(*j, 3), 12);
  EXPECT_TRUE(j->InclinacaoAlterada);
  EXPECT_EQ(j->pEditInicialTempo->text(), "06:00");
  j->btnOK->click();
  EXPECT_EQ(habilitado, 1);
  GravaERele();
  EXPECT_EQ(Ergo("POSICAOMARCADOR4").AsInteger(), 12);
  EXPECT_EQ(Ergo("POSICAOMARCADOR5").AsInteger(), 20);
  EXPECT_EQ(Ergo("POSICAOMARCADOR6").AsInteger(), 25);
  // Moving the start to 12 leaves the slope at 30, since any stretch of these samples lies on the
  // same line.
  EXPECT_NEAR(Ergo("INCLINACAOVEXVCO2").AsFloat(), 30.0, 1e-2);
}

TEST_F(FrmInclinacaoTest, ArrastoComOMouse) {
  CriaAmostras(30);
  auto j = Janela(20);
  QWidget* grafico = j->pDvlGraphVEeVCO2xTempo;
  // Goes through real mouse events instead of ArrastaMarcador. The end travels from sample 20 to
  // 23, and 23 * 0.5 = 11.5 minutes reads 11:30.
  QTest::mousePress(grafico, Qt::LeftButton, {}, Ponto(*j, 20));
  QTest::mouseMove(grafico, Ponto(*j, 21));
  QTest::mouseMove(grafico, Ponto(*j, 23));
  QTest::mouseRelease(grafico, Qt::LeftButton, {}, Ponto(*j, 23));
  EXPECT_EQ(Registro(*j, 4), 23);
  EXPECT_EQ(j->pEditFinalTempo->text(), "11:30");
  EXPECT_TRUE(j->InclinacaoAlterada);
}

TEST_F(FrmInclinacaoTest, CancelaMantemMarcadoresGravados) {
  CriaAmostras(30);
  auto j = Janela(20);
  // Must succeed, or the position 20 expected after Cancel would prove nothing.
  ASSERT_TRUE(j->ArrastaMarcador(Ponto(*j, 20), Ponto(*j, 22)));
  j->btnCancelar->click();
  EXPECT_EQ(Ergo("POSICAOMARCADOR5").AsInteger(), 20);
  // Cancel also has to end the edit, leaving the row in browse state.
  EXPECT_EQ(dm.pTableErgometrias.State(), TDataSetState::dsBrowse);
}

TEST_F(FrmInclinacaoTest, SemAmostras) {
  CriaExame({{"POSICAOMARCADOR4", 3}});
  auto j = Janela(20);
  j->btnOK->click();
  // With no samples there is no record to point at: OK writes -1 to the three positions, replacing
  // even the stored 3.
  for (const char* campo : {"POSICAOMARCADOR4", "POSICAOMARCADOR5", "POSICAOMARCADOR6"})
    EXPECT_EQ(Ergo(campo).AsInteger(), -1) << campo;
  EXPECT_EQ(FormatDateTime("hh:nn:ss", Ergo("TEMPOMARCADOR5").AsDateTime()), "00:00:00");
  EXPECT_EQ(Ergo("VEMARCADOR6").AsFloat(), 0.0);
}

// Sample 20 (the end marker's) with one value not measured, the other off the line that the other
// samples lie on (VE = 30 * VCO2 + 2).
struct AmostraEsvaziada {
  const char* coluna;  // "" for none
  QVariant ve, vco2;   // the sample's values
  const char* feVE;    // the end row's edits
  const char* feVCO2;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the struct's namespace.
// It names the case by its column in failure messages.
void PrintTo(const AmostraEsvaziada& c, std::ostream* os) { *os << (*c.coluna ? c.coluna : "none"); }

class AmostraNaoMedidaNaReta : public FrmInclinacaoTest,
                               public ::testing::WithParamInterface<AmostraEsvaziada> {};

// The line is that of the samples measured, shown and stored; the end row and its stored marker leave the
// value not measured empty.
TEST_P(AmostraNaoMedidaNaReta, FicaForaDaRetaEVaziaNoMarcador) {
  const AmostraEsvaziada& c = GetParam();
  CriaExame({{"POSICAOMARCADOR4", 10}, {"POSICAOMARCADOR5", 20}, {"POSICAOMARCADOR6", 25}});
  // Same samples as CriaAmostras, except that number 20 takes its values from the case.
  for (int r = 1; r <= 30; ++r) {
    const double vco2 = 0.5 + 0.1 * r;
    Insere("AMOSTRASGAS", {{"NUMEROEXAME", 1}, {"NUMEROAMOSTRA", r}},
           {{"VCO2", r == 20 ? c.vco2 : vco2},
            {"VE", r == 20 ? c.ve : 30.0 * vco2 + 2.0},
            {"TEMPO", 0.5 * r},
            {"TEMPOMINUTOS", QTime(0, r / 2, (r % 2) * 30)}});
  }
  Abre();
  auto j = Janela(20);
  // Sample 20 closes the fitted stretch from 10 to 20, so counting its missing value as 0 would
  // pull the slope away from 30.
  EXPECT_EQ(j->pEditIncVExVCO2->text(), "30,00");
  EXPECT_EQ(j->pEditCorrelacao->text(), "1,00");
  EXPECT_EQ(j->pEditFinalVE->text().toStdString(), c.feVE);
  EXPECT_EQ(j->pEditFinalVCO2->text().toStdString(), c.feVCO2);
  j->btnOK->click();
  GravaERele();
  EXPECT_NEAR(Ergo("INCLINACAOVEXVCO2").AsFloat(), 30.0, 1e-2);
  EXPECT_NEAR(Ergo("OFFSETVEXVCO2").AsFloat(), 2.0, 2e-2);
  EXPECT_NEAR(Ergo("CORRELACAOVEXVCO2").AsFloat(), 1.0, 1e-5);
  // The comparison demands a null in the emptied column and a value in the other; in the control
  // case both must hold values.
  EXPECT_EQ(Ergo("VEMARCADOR5").IsNull(), QString(c.coluna) == "VE");
  EXPECT_EQ(Ergo("VCO2MARCADOR5").IsNull(), QString(c.coluna) == "VCO2");
}

// The first case is the control, on the line: 30 * 2.5 + 2 = 77. In the others the remaining value
// is far off it: VE 602 against 77, and VCO2 7.0, which would need VE 212.
INSTANTIATE_TEST_SUITE_P(Esvaziada, AmostraNaoMedidaNaReta,
                         ::testing::Values(AmostraEsvaziada{"", 77.0, 2.5, "77,0", "2,5"},
                                           AmostraEsvaziada{"VCO2", 602.0, QVariant(), "602,0", ""},
                                           AmostraEsvaziada{"VE", QVariant(), 7.0, "", "7,0"}),
                         [](const auto& info) {
                           // A test name suffix may not be empty, so the control's "" becomes
                           // "Nenhuma".
                           return QString(info.param.coluna).isEmpty() ? std::string("Nenhuma")
                                                                       : std::string(info.param.coluna);
                         });

// The same samples and markers give 30,00 in mode 20; in mode 10 the slope stays null in the row
// and blank in the edit.
TEST_F(FrmInclinacaoTest, ExameAoVivoNaoCalcula) {
  CriaAmostras(30);
  auto j = Janela(10);
  EXPECT_TRUE(Ergo("INCLINACAOVEXVCO2").IsNull());
  EXPECT_TRUE(j->pEditIncVExVCO2->text().isEmpty());
}

}  // namespace
