/*
 * Drives the fiducial point dialog through its buttons, mouse events and direct calls, on a
 * synthetic beat whose R peak is known. The ISP and PTJ positions are offsets in samples from the
 * R peak and PTY is an offset from J, while Pontos holds the resulting indices into the beat. The
 * fixture sets the sampling rate before each test, since the default positions and the millisecond
 * texts depend on it.
 */
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "../../storage/AmbienteBase.h"
#include "TCanalPanel.h"
#include "TCursorCanal.h"
#include "TPanel.h"
#include "frmAjusteFiduciais.h"

namespace {

// A beat at 600/s with its R peak at 190.
std::vector<int16_t> BatimentoFiducial() {
  std::vector<int16_t> m(480, 0);
  // A triangle: 800 at sample 190, losing 20 per sample on each side, so the peak has no tie.
  for (int i = 150; i < 230; ++i) m[static_cast<std::size_t>(i)] = static_cast<int16_t>(800 - 20 * std::abs(i - 190));
  return m;
}

class FiduciaisTest : public ::testing::Test {
 protected:
  void SetUp() override { UsaTaxa(600); }
  void Abre(int isp, int ptj, int pty, int modo, int fc) {
    dialogo = std::make_unique<TpFrmAjusteFiduciais>();
    dialogo->PosicaoISP = isp;
    dialogo->PosicaoPTJ = ptj;
    dialogo->PosicaoPTY = pty;
    dialogo->FrequenciaCardiaca = fc;
    const std::vector<int16_t> m = BatimentoFiducial();
    dialogo->CarregaMedia(m.data(), static_cast<int>(m.size()));
    // The J-to-Y rule comes after the heart rate and the beat, because modes 0 and 1 replace the
    // caller's PosicaoPTY with a distance worked out from the rate.
    dialogo->SetDistanciaJY(modo);
    dialogo->show();
    QApplication::processEvents();
  }
  QPoint Centro(int cursor) {
    const TCursorCanal* c = dialogo->Tracado->Cursores().PegaCursor(cursor);
    return {c->PixelX, c->PixelY};
  }
  std::unique_ptr<TpFrmAjusteFiduciais> dialogo;
};

TEST_F(FiduciaisTest, PadraoERegrasJY) {
  Abre(-20, 30, 99, 2, 100);
  EXPECT_EQ(dialogo->PicoR, 190);
  EXPECT_EQ(dialogo->PosicaoPTY, 99);  // mode 2 keeps the caller's distance
  dialogo->pBotaoDefault->click();
  EXPECT_EQ(dialogo->PosicaoISP, -34);
  EXPECT_EQ(dialogo->PosicaoPTJ, 36);
  EXPECT_TRUE(dialogo->pPanelPosicaoISP->text().contains("-56,67"));
  EXPECT_TRUE(dialogo->pPanelPosicaoPTJ->text().contains("60,00"));
  EXPECT_EQ(dialogo->Pontos[TpFrmAjusteFiduciais::CursorISP], 190 - 34);
  dialogo->pRadioGroupPosPTY->button(0)->click();
  EXPECT_EQ(dialogo->PosicaoPTY, 22);
  EXPECT_TRUE(dialogo->pPanelPosicaoPTY->text().contains("36,67"));
  EXPECT_EQ(dialogo->GetDistanciaJY(), 0);
  dialogo->pRadioGroupPosPTY->button(1)->click();
  EXPECT_EQ(dialogo->PosicaoPTY, 45);
  dialogo->pRadioGroupPosPTY->button(2)->click();
  EXPECT_EQ(dialogo->PosicaoPTY, 48);
  EXPECT_TRUE(dialogo->pPanelPosicaoPTY->text().contains("80,00"));
  EXPECT_EQ(dialogo->Pontos[TpFrmAjusteFiduciais::CursorY], 190 + 36 + 48);
  dialogo->pBotaoCancelar->click();
  EXPECT_EQ(dialogo->result(), 2);
}

TEST_F(FiduciaisTest, AberturaComRegraDeRRRecalcula) {
  Abre(-20, 30, 99, 0, 100);
  EXPECT_EQ(dialogo->PosicaoPTY, 22);
  // Destroys the first dialog before the next is built; the assignment in Abre alone would
  // construct the new one while the old still exists.
  dialogo.reset();
  Abre(-20, 30, 99, 1, 0);
  EXPECT_EQ(dialogo->PosicaoPTY, 0);
  // 3 is not one of the modes 0 to 2, so the rule in force stays.
  dialogo->SetDistanciaJY(3);
  EXPECT_EQ(dialogo->GetDistanciaJY(), 1);
}

TEST_F(FiduciaisTest, ArrastoSoMoveIsoeletricoEJ) {
  Abre(-20, 30, 48, 2, 100);
  TPanel* p = dialogo->pPanelFiduciais;
  // R and Y do not move.
  const QPoint r = Centro(TpFrmAjusteFiduciais::CursorR);
  QTest::mousePress(p, Qt::LeftButton, {}, r);
  EXPECT_EQ(dialogo->CursorAtual, TpFrmAjusteFiduciais::CursorR);
  QTest::mouseMove(p, r + QPoint(30, 0));
  QTest::mouseRelease(p, Qt::LeftButton, {}, r + QPoint(30, 0));
  EXPECT_EQ(dialogo->PosicaoISP, -20);
  EXPECT_EQ(dialogo->PosicaoPTJ, 30);
  EXPECT_EQ(dialogo->Pontos[TpFrmAjusteFiduciais::CursorR], 190);
  // J follows the mouse and Y follows J.
  const QPoint j = Centro(TpFrmAjusteFiduciais::CursorJ);
  // The argument is a pixel column, not a sample, so the test asks only that J moved to the right
  // and then derives Y from the new offset.
  dialogo->MoveCursor(TpFrmAjusteFiduciais::CursorJ, j.x() + 5);
  EXPECT_GT(dialogo->PosicaoPTJ, 30);
  EXPECT_EQ(dialogo->Pontos[TpFrmAjusteFiduciais::CursorY],
            190 + dialogo->PosicaoPTJ + 48);
  // A tie keeps the earlier cursor: the isoelectric point on the R peak.
  dialogo.reset();
  Abre(0, 30, 48, 2, 100);
  EXPECT_EQ(dialogo->CursorMaisPerto(Centro(0).x(), Centro(0).y()), TpFrmAjusteFiduciais::CursorISP);
}

TEST_F(FiduciaisTest, PontosForaDoBatimentoFicamNele) {
  // 190 - 5000 and 190 + 9000 fall outside the 480 samples, so the points stop at the first and
  // last index.
  Abre(-5000, 9000, 9000, 2, 100);
  EXPECT_EQ(dialogo->Pontos[TpFrmAjusteFiduciais::CursorISP], 0);
  EXPECT_EQ(dialogo->Pontos[TpFrmAjusteFiduciais::CursorJ], 479);
  dialogo->pBotaoOk->click();
  EXPECT_EQ(dialogo->result(), 1);
}

}  // namespace
