#include <gtest/gtest.h>

#include <QRect>

#include "Canvas.h"
#include "ComposicaoRelatorio.h"
#include "Numbers.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "frmRelatorio.h"

namespace {

constexpr TColor Vermelho = 0x0000FF;

// Records drawn on 300-dpi page images by the report page form; a trace is
// probed by the pixels of channel 0's colour (red), every other trace is black.
class PaginaRegistroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DefineFormato(FormatoLocal{});
    if (!TValoresProporcionaisAAmostragem::Existe()) TValoresProporcionaisAAmostragem::CriaInstancia(600);
    TValoresProporcionaisAAmostragem::PegaInstancia()->AlteraTaxaDeAmostragem(600);
    s = TValoresProporcionaisAAmostragem::PegaInstancia()->PegaAmostrasRegistro();
    m = TValoresProporcionaisAAmostragem::PegaInstancia()->PegaAmostrasMedia();
  }

  RegistroImpressao Registro(int derivacoes, std::vector<std::int16_t> canal0, int velocidade = 25) {
    RegistroImpressao r;
    r.NumeroDerivacoes = derivacoes;
    r.Velocidade = velocidade;
    r.Sensibilidade = QByteArray(13, 10);
    std::array<std::uint32_t, 13> cores{};
    cores[0] = Vermelho;
    r.Cores = QByteArray(reinterpret_cast<const char*>(cores.data()), 52);
    canal0.resize(static_cast<std::size_t>(s), 0);
    r.Amostras = QByteArray(reinterpret_cast<const char*>(canal0.data()), s * 2);
    return r;
  }

  // Prints one record on a fresh page image; the bounds of its red pixels.
  QRect Imprime(LayoutRegistro layout, const RegistroImpressao& r, const QString& quadro) {
    relatorio = std::make_unique<TpFrmRelatorio>();
    CriaBlocosRegistros(*relatorio, nullptr);
    relatorio->Cabecalho1 = nullptr;
    relatorio->IniciaPaginaImagem();
    relatorio->IniciaDocumento("Registros");
    ComposicaoRelatorio c(*relatorio);
    for (QString& n : c.Nomes) n = "DI  ";
    EXPECT_TRUE(ImprimeRegistro(layout, r, OpcoesRegistro{}, s, m, c));
    TBloco* bloco = relatorio->Bloco(DefinicaoDoLayout(layout).Bloco);
    const TControleBloco* q = bloco->Controle(quadro);
    // The block sits right above the data line's bottom at the page's first body line.
    const int topoBloco = 59 + relatorio->Bloco("pPanelDadosRegistro")->Height;
    frame = QRect(q->Left, topoBloco + q->Top, q->Width, q->Height);
    const QImage* p = relatorio->PaginasImagem.Atual();
    QRect vermelhos;
    for (int y = 0; y < p->height(); ++y) {
      const QRgb* l = reinterpret_cast<const QRgb*>(p->constScanLine(y));
      for (int x = 0; x < p->width(); ++x)
        if (qRed(l[x]) > 200 && qGreen(l[x]) < 60 && qBlue(l[x]) < 60) vermelhos |= QRect(x, y, 1, 1);
    }
    return vermelhos;
  }

  std::unique_ptr<TpFrmRelatorio> relatorio;
  QRect frame;
  int s = 0, m = 0;
};

// At 600/s and 25 mm/s a pixel holds 2.032 samples: the long layout's 168-pixel
// frame shows exactly the last 1660 samples (830 at 50 mm/s).
TEST_F(PaginaRegistroTest, QuadroLongoMostraAsUltimasAmostras) {
  for (const auto& [velocidade, mostradas] : {std::pair{25, 1660}, std::pair{50, 830}}) {
    SCOPED_TRACE(velocidade);
    std::vector<std::int16_t> a(static_cast<std::size_t>(s), 0);
    for (int i = s - mostradas; i < s; ++i) a[static_cast<std::size_t>(i)] = 384;
    QRect r = Imprime(LayoutRegistro::Longo, Registro(13, a, velocidade), "pShapeCanais0a5");
    EXPECT_LE(r.height(), 3);  // all shown samples are high: one flat line
    EXPECT_GE(r.left(), frame.left());
    EXPECT_LE(r.right(), frame.right());
    a[static_cast<std::size_t>(s - mostradas)] = 0;
    r = Imprime(LayoutRegistro::Longo, Registro(13, a, velocidade), "pShapeCanais0a5");
    EXPECT_GE(r.height(), 115);  // the first shown sample is the low one
  }
}

TEST_F(PaginaRegistroTest, PulsoDeUmMilivoltDuzentosMs) {
  std::vector<std::int16_t> a(static_cast<std::size_t>(s), 0);
  for (int i = s - 1000; i < s - 880; ++i) a[static_cast<std::size_t>(i)] = 384;
  const QRect todos = Imprime(LayoutRegistro::UmaDerivacaoSemMedias, Registro(1, a), "pShapeCM5SM1Der");
  const QImage* p = relatorio->PaginasImagem.Atual();
  auto vermelho = [p](int x, int y) { return qRed(p->pixel(x, y)) > 200 && qGreen(p->pixel(x, y)) < 60; };
  // The baseline's top row, away from the pulse, and the pulse's top row.
  int base = todos.top();
  while (!vermelho(todos.left() + 5, base)) ++base;
  int esquerda = todos.right(), direita = todos.left();
  for (int x = todos.left(); x <= todos.right(); ++x)
    if (vermelho(x, todos.top())) {
      esquerda = std::min(esquerda, x);
      direita = std::max(direita, x);
    }
  EXPECT_NEAR(base - todos.top(), 118, 1);
  EXPECT_NEAR(direita - esquerda, 59, 1);
}

TEST_F(PaginaRegistroTest, BlocoCurtoCentradoEAmostraSemDadosTerminaOTracado) {
  const QRect r = Imprime(LayoutRegistro::TresDerivacoesSemMedias, Registro(3, {}), "pShape3DCM5SM");
  // 4400 samples need 2165 pixels of the 2180 inside the frame.
  EXPECT_NEAR(r.width(), 2165, 2);
  EXPECT_NEAR(r.left() + r.width() / 2, frame.left() + frame.width() / 2, 2);
  std::vector<std::int16_t> a(static_cast<std::size_t>(s), 0);
  a[static_cast<std::size_t>(s - 500)] = 32767;
  const QRect cortado = Imprime(LayoutRegistro::UmaDerivacaoSemMedias, Registro(1, a), "pShapeCM5SM1Der");
  EXPECT_NEAR(frame.right() - cortado.right(), 500 / 2.032, 4);
}

// Every layout, at each lead count and gain, prints its labels apart: no painted text
// comes within a blank (a sixth of its height) of another or meets a line of a frame.
TEST_F(PaginaRegistroTest, RotulosNaoSeTocamNemCruzamMolduras) {
  const std::array<QString, CanaisImpressao> nomes = {"DI", "DII", "DIII", "aVR", "aVL", "aVF", "V1",
                                                      "V2", "V3",  "V4",   "V5",  "V6",  "CM5"};
  struct Caso {
    LayoutRegistro layout;
    std::vector<int> derivacoes;
  };
  const Caso casos[] = {{LayoutRegistro::Longo, {12, 13}},          {LayoutRegistro::LongoSemMedias, {12, 13}},
                        {LayoutRegistro::LongoPaisagem, {12, 13}},  {LayoutRegistro::Curto, {12, 13}},
                        {LayoutRegistro::CurtoSemMedias, {12, 13}}, {LayoutRegistro::Repouso, {12, 13}},
                        {LayoutRegistro::TresDerivacoes, {3}},      {LayoutRegistro::TresDerivacoesSemMedias, {3}},
                        {LayoutRegistro::UmaDerivacao, {1}},        {LayoutRegistro::UmaDerivacaoSemMedias, {1}}};
  for (const Caso& caso : casos)
    for (const int derivacoes : caso.derivacoes)
      for (const int ganho : {5, 10, 20}) {
        SCOPED_TRACE(QString("layout %1, %2 leads, %3 mm/mV")
                         .arg(static_cast<int>(caso.layout))
                         .arg(derivacoes)
                         .arg(ganho)
                         .toStdString());
        RegistroImpressao r = Registro(derivacoes, {});
        r.Sensibilidade = QByteArray(13, static_cast<char>(ganho));
        relatorio = std::make_unique<TpFrmRelatorio>();
        CriaBlocosRegistros(*relatorio, nullptr);
        relatorio->Cabecalho1 = nullptr;
        relatorio->IniciaPaginaImagem();
        relatorio->IniciaDocumento("Registros");
        ComposicaoRelatorio c(*relatorio);
        c.Nomes = nomes;
        ASSERT_TRUE(ImprimeRegistro(caso.layout, r, OpcoesRegistro{}, s, m, c));
        const TBloco* bloco = relatorio->Bloco(DefinicaoDoLayout(caso.layout).Bloco);
        TCanvas& canvas = *relatorio->CanvasPagina();
        std::vector<std::pair<QString, QRect>> textos;
        std::vector<QRect> molduras;
        for (const auto& controle : bloco->Controles) {
          if (!controle->Visible) continue;
          if (const auto* f = dynamic_cast<const TFormaBloco*>(controle.get()))
            molduras.push_back(QRect(f->Left, f->Top, f->Width, f->Height));
          const auto* rotulo = dynamic_cast<const TRotuloBloco*>(controle.get());
          if (!rotulo || rotulo->Texto().isEmpty()) continue;
          const int fonte = rotulo->AlturaQueCabe(canvas, rotulo->Texto());
          canvas.Font = rotulo->Font;
          canvas.Font.Height = fonte;
          const int largura = canvas.TextWidth(rotulo->Texto());
          const int x = rotulo->Alinhamento == taEsquerda ? rotulo->Left
                        : rotulo->Alinhamento == taDireita ? rotulo->Left + rotulo->Width - largura
                                                           : rotulo->Left + (rotulo->Width - largura) / 2;
          textos.emplace_back(rotulo->Texto(), QRect(x, rotulo->Top, largura + fonte / 6, fonte));
        }
        for (std::size_t i = 0; i < textos.size(); ++i) {
          const auto& [texto, q] = textos[i];
          for (std::size_t j = i + 1; j < textos.size(); ++j)
            EXPECT_FALSE(q.intersects(textos[j].second))
                << texto.toStdString() << " meets " << textos[j].first.toStdString();
          for (const QRect& m : molduras) {
            const bool linhaVertical = [&] {
              for (const int x : {m.left(), m.left() + m.width()})
                if (q.left() <= x && x <= q.right() && q.bottom() >= m.top() && q.top() <= m.bottom()) return true;
              return false;
            }();
            const bool linhaHorizontal = [&] {
              for (const int y : {m.top(), m.top() + m.height()})
                if (q.top() <= y && y <= q.bottom() && q.right() >= m.left() && q.left() <= m.right()) return true;
              return false;
            }();
            EXPECT_FALSE(linhaVertical || linhaHorizontal) << texto.toStdString() << " crosses a frame";
          }
        }
      }
}

}  // namespace
