#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <memory>
#include <vector>

#include "TCanalMedidasRitmo.h"
#include "TPaintBox.h"
#include "TPanel.h"

namespace {

// 6 samples per pixel at 25 mm/s, 5 units per pixel at 10 mm/mV.
const TEscalasTracado EscalasMedidas{600, 40, 5, 2047};

void Mouse(QWidget* w, QEvent::Type tipo, Qt::MouseButton botao, int x, int y = 50) {
  const Qt::MouseButtons seguros =
      tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(botao);
  QMouseEvent e(tipo, QPointF(x, y), w->mapToGlobal(QPointF(x, y)),
                tipo == QEvent::MouseMove ? Qt::NoButton : botao, seguros, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
void Move(QWidget* w, int x, int y = 50) { Mouse(w, QEvent::MouseMove, Qt::NoButton, x, y); }
void Clica(QWidget* w, int x, int y = 50) {
  Mouse(w, QEvent::MouseButtonPress, Qt::LeftButton, x, y);
  Mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, x, y);
}
void Arrasta(QWidget* w, QPoint de, QPoint ate, int passos) {
  Mouse(w, QEvent::MouseButtonPress, Qt::LeftButton, de.x(), de.y());
  for (int i = 1; i <= passos; ++i) {
    const QPoint p = de + (ate - de) * i / passos;
    Mouse(w, QEvent::MouseMove, Qt::LeftButton, p.x(), p.y());
  }
  Mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, ate.x(), ate.y());
}

struct Vista {
  QWidget janela;
  TPaintBox* caixa;
  std::vector<std::int16_t> amostras;
  std::unique_ptr<TCanalMedidas> medidas;
  int fins = 0, medicoes = 0, zooms = 0;

  explicit Vista(int total = 2200, int largura = 733, int altura = 401)
      : amostras(static_cast<std::size_t>(total)) {
    for (int i = 0; i < total; ++i)
      amostras[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i % 400);
    caixa = new TPaintBox(&janela);
    caixa->Color = clBlack;
    caixa->resize(largura, altura);
    medidas = std::make_unique<TCanalMedidas>(caixa, amostras.data(), total, EscalasMedidas);
    medidas->OnFimMedida = [this](QObject* s) {
      EXPECT_EQ(s, nullptr);
      ++fins;
    };
    medidas->OnMedida = [this](QObject*) { ++medicoes; };
    medidas->OnZoom = [this](QObject*) { ++zooms; };
  }
  void Tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(medidas->CaixaTeclas(), k, m);
  }
};

}  // namespace

TEST(TCanalMedidas, ScalesFillTheViewAtLevelZero) {
  Vista v;
  EXPECT_EQ(v.medidas->LarguraTotal(), 366);
  EXPECT_NEAR(v.medidas->EscalaHorizontal(), 6.0 * 2200 * 366 / (2200.0 * 733), 1e-4);
  ASSERT_EQ(v.medidas->NumPontos(), 733);
  EXPECT_EQ(v.medidas->Ponto(0).y(), 200);  // amplitude 0 in the middle of 401 rows
  EXPECT_EQ(v.medidas->Ponto(10).y(), 200 - 29 / 5);
  EXPECT_EQ(v.medidas->TopoVisivel, 4000);
  EXPECT_FLOAT_EQ(v.medidas->TempoFinal, 2200 * 1000.0f / 600);
  EXPECT_EQ(v.caixa->Cursor(), -1);
  EXPECT_EQ(v.medidas->CaixaTeclas()->width(), 0);
}

TEST(TCanalMedidas, ClickMoveClickFinishesOnceAndEscapeOrRightClickCancel) {
  struct Caso {
    const char* nome;
    int cancelamento;  // 0 none, 1 Escape, 2 right click
    int fins;
  };
  for (const Caso c :
       {Caso{"click move click", 0, 1}, Caso{"Escape between", 1, 0}, Caso{"right click", 2, 0}}) {
    SCOPED_TRACE(c.nome);
    Vista v;
    Clica(v.caixa, 100);
    EXPECT_TRUE(v.medidas->Armado());
    Move(v.caixa, 100);
    EXPECT_TRUE(v.medidas->Medindo());
    Move(v.caixa, 250);
    EXPECT_EQ(v.medicoes, 1);
    if (c.cancelamento == 1) v.Tecla(Qt::Key_Escape);
    if (c.cancelamento == 2) {
      Mouse(v.caixa, QEvent::MouseButtonPress, Qt::RightButton, 250);
      Mouse(v.caixa, QEvent::MouseButtonRelease, Qt::RightButton, 250);
    }
    Clica(v.caixa, 250);
    EXPECT_EQ(v.fins, c.fins);
    if (c.fins) {
      EXPECT_EQ(v.medidas->InicioLinha().x(), 100);
      EXPECT_EQ(v.medidas->FimLinha().x(), 250);
      EXPECT_EQ(v.medidas->PrimeiraAmostra, static_cast<int>(100 * v.medidas->EscalaHorizontal()));
      EXPECT_EQ(v.medidas->SegundoValor, v.amostras[static_cast<std::size_t>(v.medidas->SegundaAmostra)]);
    }
  }
}

TEST(TCanalMedidas, KeysAndLongDragMeasure) {
  Vista v;
  Move(v.caixa, 0);
  EXPECT_EQ(v.medidas->Cursor().x(), 1);
  Move(v.caixa, 732);
  EXPECT_EQ(v.medidas->Cursor().x(), 731);
  v.Tecla(Qt::Key_Left);
  v.Tecla(Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(v.medidas->Cursor().x(), 725);
  EXPECT_EQ(v.medidas->Cursor().y(), v.medidas->Ponto(725).y());
  v.Tecla(Qt::Key_Return);  // anchors at once
  EXPECT_TRUE(v.medidas->Medindo());
  v.Tecla(Qt::Key_Right, Qt::ControlModifier);
  v.Tecla(Qt::Key_Return);
  EXPECT_EQ(v.fins, 1);
  EXPECT_EQ(v.medidas->FimLinha().x(), 730);

  Arrasta(v.caixa, {100, 50}, {300, 50}, 30);
  EXPECT_EQ(v.fins, 2);
  EXPECT_EQ(v.medidas->InicioLinha().x(), 107);  // the first drag move anchors the line
  Arrasta(v.caixa, {100, 50}, {300, 50}, 10);    // short drag: measuring goes on
  EXPECT_EQ(v.fins, 2);
  EXPECT_TRUE(v.medidas->Medindo());
}

TEST(TCanalMedidas, ThirdPointFollowsTheOffsetAndStaysInsideTheBlock) {
  Vista v;
  v.medidas->Deslocamento = 48;  // 80 ms at 600 samples/s
  v.Tecla(Qt::Key_Return);
  Move(v.caixa, 200);
  EXPECT_EQ(v.medidas->TerceiraAmostra, v.medidas->SegundaAmostra + 48);
  EXPECT_EQ(v.medidas->TerceiroValor, v.amostras[static_cast<std::size_t>(v.medidas->TerceiraAmostra)]);
  EXPECT_EQ(v.medidas->FimLinha().x(),
            static_cast<int>((v.medidas->TerceiraAmostra) / v.medidas->EscalaHorizontal()));
  Move(v.caixa, 731);
  EXPECT_EQ(v.medidas->TerceiraAmostra, 2199);
  EXPECT_LE(v.medidas->FimLinha().x(), 732);
  EXPECT_EQ(v.medidas->TerceiroValor, v.amostras[2199]);
}

TEST(TCanalMedidas, CursorKindsAndExclusiveOrDrawing) {
  Vista v;
  Move(v.caixa, 300);
  EXPECT_EQ(v.medidas->AlteraTipoMedida(6), 0);
  EXPECT_EQ(v.medidas->AlteraTipoMedida(-1), 0);
  const QImage sem = [&] {
    v.medidas->AlteraTipoMedida(0);
    return v.caixa->Imagem();
  }();
  for (int tipo = 1; tipo <= 5; ++tipo) {
    SCOPED_TRACE(tipo);
    EXPECT_EQ(v.medidas->AlteraTipoMedida(tipo), tipo);
    EXPECT_EQ(v.medidas->PegaTipoMedida(), tipo);
    EXPECT_NE(v.caixa->Imagem(), sem);
  }
  v.medidas->AlteraTipoMedida(0);
  EXPECT_EQ(v.caixa->Imagem(), sem);  // every shape removed itself
}

TEST(TCanalMedidas, ZoomLevels) {
  Vista v;
  v.medidas->IniciaZoom();
  EXPECT_EQ(v.caixa->Cursor(), 0);
  Arrasta(v.caixa, {100, 50}, {103, 300}, 5);  // 3 px: about 9 samples
  EXPECT_EQ(v.medidas->Nivel(), 0);
  EXPECT_TRUE(v.medidas->ModoZoom());
  Arrasta(v.caixa, {100, 150}, {200, 150}, 5);  // no height
  EXPECT_EQ(v.medidas->Nivel(), 0);
  EXPECT_EQ(v.zooms, 0);

  Arrasta(v.caixa, {100, 100}, {300, 300}, 5);
  ASSERT_EQ(v.medidas->Nivel(), 1);
  EXPECT_EQ(v.zooms, 1);
  EXPECT_FALSE(v.medidas->ModoZoom());
  EXPECT_EQ(v.caixa->Cursor(), -1);
  // The first drag move, (140, 140), anchors the rectangle; 400 rows span 8000 units.
  const float spp0 = v.medidas->EscalaHorizontal() > 0 ? 6.0f * 2200 * 366 / (2200.0f * 733) : 0;
  const int inicio = static_cast<int>(140 * spp0), fim = static_cast<int>(300 * spp0);
  EXPECT_EQ(v.medidas->InicioNivel(1), inicio);
  EXPECT_EQ(v.medidas->FimNivel(1), fim);
  EXPECT_EQ(v.medidas->TopoNivel(1), 4000 - 140 * 20);
  EXPECT_EQ(v.medidas->BaseNivel(1), 4000 - 300 * 20);
  EXPECT_NEAR(v.medidas->EscalaHorizontal(), 6.0 * (fim - inicio) * 366 / (2200.0 * 733), 1e-4);
  // Row of 0 = 1200 x 400 / 3200; sample 419 (19) magnified 8000 / 3200 times.
  EXPECT_EQ(v.medidas->Ponto(0).y(), 150 - static_cast<int>(19 * 2.5f / 5));

  for (int n = 2; n <= 12; ++n) {
    v.medidas->IniciaZoom();
    Arrasta(v.caixa, {0, 0}, {732, 400}, 3);
  }
  EXPECT_EQ(v.medidas->Nivel(), 10);
  v.medidas->IniciaZoom();
  EXPECT_FALSE(v.medidas->ModoZoom());
  for (int n = 0; n < 12; ++n) v.medidas->DesfazZoom();
  EXPECT_EQ(v.medidas->Nivel(), 0);
  EXPECT_EQ(v.medidas->TopoVisivel, 4000);
}

TEST(TCanalMedidas, EmptyBlocksAndMissingScalesDrawNothing) {
  Vista v;
  v.medidas->AlteraAmostras(nullptr, 0);
  EXPECT_EQ(v.medidas->NumPontos(), 0);
  v.Tecla(Qt::Key_Return);
  Move(v.caixa, 300);
  v.Tecla(Qt::Key_Return);
  v.medidas->IniciaZoom();
  Arrasta(v.caixa, {10, 10}, {300, 300}, 3);
  EXPECT_EQ(v.medidas->Nivel(), 0);

  std::vector<std::int16_t> a(2200, 100);
  v.medidas->AlteraAmostras(a.data(), 2200);
  v.medidas->AlteraEscalas({600, 0, 5, 2047});
  EXPECT_EQ(v.medidas->NumPontos(), 0);
  EXPECT_EQ(v.medidas->EscalaHorizontal(), 0);
}

TEST(TCanalMedidas, WiderPaintBoxGetsMorePoints) {
  Vista v(2200, 300, 200);
  v.caixa->resize(1200, 200);
  v.medidas->AlteraAmostras(v.amostras.data(), 2200);
  EXPECT_EQ(v.medidas->NumPontos(), 1200);
  Move(v.caixa, 1150);
  EXPECT_EQ(v.medidas->Cursor().x(), 1150);
}

TEST(TCanalMedidasRitmo, StripTraceAndMeasuringViewOfOneBlock) {
  QWidget janela;
  auto* caixa = new TPaintBox(&janela);
  caixa->resize(400, 200);
  TPanel painel;
  painel.resize(400, 100);
  std::vector<std::int16_t> a(2400, 0);
  TCanalMedidasRitmo r(caixa, a.data(), 2400, &painel, {0, 0, 400, 100}, 50, EscalasMedidas);
  r.Desenha(a.data(), 2400, true, r.Destacado, r.InicioDestaque, r.TamanhoDestaque, false);
  EXPECT_EQ(r.TCanal::NumPontos(), 400);
  EXPECT_EQ(r.TCanalMedidas::NumPontos(), 400);
  EXPECT_EQ(r.Fase, 30);
  EXPECT_EQ(r.PegaTipoMedida(), 0);
}
