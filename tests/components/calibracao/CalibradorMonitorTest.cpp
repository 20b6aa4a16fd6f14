#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "DVLCalibradorMonitor.h"
#include "Dialogs.h"

namespace {
class TelaFixa : public TTelaMonitor {
 public:
  TelaFixa(int larguraPx, int alturaPx, double larguraMm, double alturaMm) {
    medidas.LarguraPx = larguraPx;
    medidas.AlturaPx = alturaPx;
    medidas.LarguraMm = larguraMm;
    medidas.AlturaMm = alturaMm;
    medidas.AreaDeTrabalho = QRect(0, 0, larguraPx, alturaPx - 40);
  }
  TMedidasTela Medidas() const override { return medidas; }
  TMedidasTela medidas;
};

std::unique_ptr<TDVLCalibradorMonitor> Calibrador(int larguraPx = 1920, int alturaPx = 1080,
                                                  double larguraMm = 510, double alturaMm = 287) {
  auto calibrador = std::make_unique<TDVLCalibradorMonitor>(
      nullptr, std::make_shared<TelaFixa>(larguraPx, alturaPx, larguraMm, alturaMm));
  calibrador->AlteraTaxaDeAmostragem(600);
  calibrador->AlteraAmplitude1mV(200);
  return calibrador;
}

// Types the two measurements in the shown dialog as a user would and presses "Aplicar".
void MedeManual(TDVLCalibradorMonitor& calibrador, const QString& largura, const QString& altura) {
  TpFrmCalibracaoMonitor* dialogo = calibrador.pFrmCalibracaoMonitor();
  dialogo->show();
  dialogo->pComboBoxTipoCalibracao->setCurrentIndex(Manual);
  for (QLineEdit* edit : {dialogo->pEditLargura, dialogo->pEditAltura}) edit->clear();
  QTest::keyClicks(dialogo->pEditLargura, largura);
  QTest::keyClicks(dialogo->pEditAltura, altura);
  QTest::mouseClick(dialogo->pBotaoAplicar, Qt::LeftButton);
}

struct Escalas {
  float largura, altura, descarte, amplitude, base;
};
Escalas EscalasDe(const TDVLCalibradorMonitor& c) {
  return {c.PegaPxPorCm_Largura(), c.PegaPxPorCm_Altura(), c.PegaEscalaDeDescarte(),
          c.PegaTaxaAmplitudeVideo_Amostra(), c.PegaLinhaDeBase()};
}
void EsperaIguais(const Escalas& a, const Escalas& b) {
  EXPECT_FLOAT_EQ(a.largura, b.largura);
  EXPECT_FLOAT_EQ(a.altura, b.altura);
  EXPECT_FLOAT_EQ(a.descarte, b.descarte);
  EXPECT_FLOAT_EQ(a.amplitude, b.amplitude);
  EXPECT_FLOAT_EQ(a.base, b.base);
}
}  // namespace

TEST(CalibradorMonitor, AutomaticFromTheReportedPhysicalSize) {
  auto c = Calibrador();
  EXPECT_NEAR(c->PegaPxPorCm_Largura(), 37.65, 0.005);
  EXPECT_NEAR(c->PegaPxPorCm_Altura(), 37.63, 0.005);
  EXPECT_NEAR(c->PegaEscalaDeDescarte(), 6.375, 0.001);
  EXPECT_NEAR(c->PegaTaxaAmplitudeVideo_Amostra(), 5.31, 0.01);
  EXPECT_FLOAT_EQ(c->PegaLinhaDeBase(), c->PegaPxPorCm_Altura());
  EXPECT_EQ(c->PegaTipoCalibracao(), Automatica);
  EXPECT_EQ(c->PegaAmplitude1mV(), 200);
}

TEST(CalibradorMonitor, UnusablePhysicalSizeFallsBackTo96Dpi) {
  struct Caso {
    double larguraMm, alturaMm;
    bool larguraPadrao, alturaPadrao;
  };
  const Caso casos[] = {{0, 0, true, true},
                        {510, 0, false, true},
                        {-3, 287, true, false},
                        {1, 1, true, true},
                        {1e6, 287, true, false}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(testing::Message() << caso.larguraMm << " x " << caso.alturaMm);
    auto c = Calibrador(1920, 1080, caso.larguraMm, caso.alturaMm);
    const float padrao = static_cast<float>(96.0 / 2.54);
    if (caso.larguraPadrao) {
      EXPECT_FLOAT_EQ(c->PegaPxPorCm_Largura(), padrao);
    }
    if (caso.alturaPadrao) {
      EXPECT_FLOAT_EQ(c->PegaPxPorCm_Altura(), padrao);
    }
    for (float v : {c->PegaEscalaDeDescarte(), c->PegaTaxaAmplitudeVideo_Amostra()}) {
      EXPECT_TRUE(std::isfinite(v));
      EXPECT_GT(v, 0.0f);
    }
  }
}

TEST(CalibradorMonitor, ManualMeasurementWithTheRuler) {
  auto c = Calibrador();
  MedeManual(*c, "270", "160");
  TpFrmCalibracaoMonitor* dialogo = c->pFrmCalibracaoMonitor();
  EXPECT_EQ(dialogo->pImagemFigura->size(), QSize(1152, 648));
  EXPECT_EQ(dialogo->LarguraRetanguloPx, 1082);
  EXPECT_EQ(dialogo->AlturaRetanguloPx, 609);
  EXPECT_NEAR(c->PegaPxPorCm_Largura(), 40.07, 0.005);
  EXPECT_NEAR(c->PegaPxPorCm_Altura(), 609 / 16.0, 0.005);
  EXPECT_NEAR(c->PegaEscalaDeDescarte(), 600 / (40.074 * 2.5), 0.001);
  EXPECT_FLOAT_EQ(c->PegaLinhaDeBase(), c->PegaPxPorCm_Largura());
  EXPECT_EQ(c->PegaTipoCalibracao(), Manual);
  EXPECT_EQ(c->PegaCalibracaoLargura(), 270);
  EXPECT_EQ(c->PegaCalibracaoAltura(), 160);
}

TEST(CalibradorMonitor, IncorrectManualValuesShowTheMessageAndKeepTheScales) {
  const std::pair<QString, QString> casos[] = {
      {"", "160"}, {"270", ""}, {"0", "160"}, {"270", "0"}, {"3", "160"}};
  for (const auto& [largura, altura] : casos) {
    SCOPED_TRACE((largura + " x " + altura).toStdString());
    auto c = Calibrador();
    const Escalas antes = EscalasDe(*c);
    RespondedorFila respostas;
    MedeManual(*c, largura, altura);
    ASSERT_EQ(respostas.Perguntas().size(), 1);
    EXPECT_EQ(respostas.Perguntas()[0].texto, "Valores incorretos.");
    EXPECT_EQ(respostas.Perguntas()[0].titulo, "Calibração Monitor");
    EXPECT_EQ(respostas.Perguntas()[0].botoes, MB_OK);
    EsperaIguais(EscalasDe(*c), antes);
  }
}

TEST(CalibradorMonitor, SizeEditsTakeAtMostFourDigits) {
  auto c = Calibrador();
  TpFrmCalibracaoMonitor* dialogo = c->pFrmCalibracaoMonitor();
  dialogo->show();
  dialogo->pComboBoxTipoCalibracao->setCurrentIndex(Manual);
  QTest::keyClicks(dialogo->pEditLargura, "1a2-3.45");
  EXPECT_EQ(dialogo->pEditLargura->text(), "1234");
  EXPECT_EQ(c->PegaCalibracaoLargura(), 1234);
  dialogo->pEditAltura->setText("x");
  EXPECT_EQ(c->PegaCalibracaoAltura(), 0);
}

TEST(CalibradorMonitor, ManualControlsFollowTheTypeList) {
  auto c = Calibrador();
  TpFrmCalibracaoMonitor* dialogo = c->pFrmCalibracaoMonitor();
  dialogo->show();
  EXPECT_FALSE(dialogo->pEditLargura->isEnabled());
  dialogo->pComboBoxTipoCalibracao->setCurrentIndex(Manual);
  EXPECT_TRUE(dialogo->pEditLargura->isEnabled());
  EXPECT_TRUE(dialogo->pEditAltura->isEnabled());
  EXPECT_EQ(c->PegaTipoCalibracao(), Manual);
}

TEST(CalibradorMonitor, RateChangeReplacesManualScalesUntilTheAmplitudeReappliesThem) {
  auto c = Calibrador();
  MedeManual(*c, "270", "160");
  const Escalas manual = EscalasDe(*c);
  c->AlteraTaxaDeAmostragem(600);
  EXPECT_NEAR(c->PegaPxPorCm_Largura(), 37.65, 0.005);
  c->AlteraAmplitude1mV(200);
  EsperaIguais(EscalasDe(*c), manual);
}

TEST(CalibradorMonitor, AutomaticApplyClearsTheEdits) {
  auto c = Calibrador();
  MedeManual(*c, "270", "160");
  TpFrmCalibracaoMonitor* dialogo = c->pFrmCalibracaoMonitor();
  dialogo->pComboBoxTipoCalibracao->setCurrentIndex(Automatica);
  QTest::mouseClick(dialogo->pBotaoAplicar, Qt::LeftButton);
  EXPECT_TRUE(dialogo->pEditLargura->text().isEmpty());
  EXPECT_NEAR(c->PegaPxPorCm_Largura(), 37.65, 0.005);
  EXPECT_FLOAT_EQ(c->PegaLinhaDeBase(), c->PegaPxPorCm_Altura());
}

TEST(CalibradorMonitor, FigureShowsTheYellowMeasuringRectangle) {
  auto c = Calibrador();
  c->pFrmCalibracaoMonitor()->show();
  const QImage figura = c->pFrmCalibracaoMonitor()->pImagemFigura->pixmap().toImage();
  ASSERT_EQ(figura.size(), QSize(1152, 648));
  EXPECT_EQ(figura.pixelColor(0, 0), QColor(156, 90, 60));
  EXPECT_EQ(figura.pixelColor(35, 19), QColor(Qt::yellow));     // round(0.03 W), round(0.03 H)
  // 1082 x 609 pixels: the rectangle the manual calibration divides by.
  EXPECT_EQ(figura.pixelColor(35 + 1082 - 1, 19 + 609 - 1), QColor(Qt::yellow));
  EXPECT_EQ(figura.pixelColor(35 + 1082 - 1, 300), QColor(Qt::yellow));
  EXPECT_EQ(figura.pixelColor(35 + 1082, 300), QColor(156, 90, 60));
  EXPECT_EQ(figura.pixelColor(600, 19 + 609), QColor(156, 90, 60));
  EXPECT_EQ(figura.pixelColor(600, 300), QColor(156, 90, 60));
}

TEST(CalibradorMonitor, SmallScreenDialogFillsTheWorkArea) {
  auto c = Calibrador(800, 600, 300, 225);
  TpFrmCalibracaoMonitor* dialogo = c->pFrmCalibracaoMonitor();
  dialogo->show();
  EXPECT_EQ(dialogo->size(), QSize(800, 560));
  EXPECT_EQ(dialogo->pImagemFigura->size(), QSize(544, 560));
  EXPECT_EQ(dialogo->pPanelPrincipal->width(), 256);
}

TEST(CalibradorMonitor, ChosenTypeStaysAfterCancel) {
  auto c = Calibrador();
  QTimer::singleShot(0, [&] {
    TpFrmCalibracaoMonitor* dialogo = c->pFrmCalibracaoMonitor();
    dialogo->pComboBoxTipoCalibracao->setCurrentIndex(Manual);
    QTest::mouseClick(dialogo->pBotaoCancelar, Qt::LeftButton);
  });
  EXPECT_EQ(c->IniciaCalibracao(), QDialog::Rejected);
  EXPECT_EQ(c->PegaTipoCalibracao(), Manual);
}
