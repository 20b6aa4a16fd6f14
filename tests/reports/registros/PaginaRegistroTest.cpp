#include <gtest/gtest.h>

#include <QRect>
#include <QRegularExpression>
#include <climits>
#include <optional>

#include "BlocosRegistro.h"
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
    return Vermelhos();
  }

  // The bounds of the red pixels of the current page image.
  QRect Vermelhos() const {
    const QImage* p = relatorio->PaginasImagem.Atual();
    QRect vermelhos;
    for (int y = 0; y < p->height(); ++y) {
      const QRgb* l = reinterpret_cast<const QRgb*>(p->constScanLine(y));
      for (int x = 0; x < p->width(); ++x)
        if (qRed(l[x]) > 200 && qGreen(l[x]) < 60 && qBlue(l[x]) < 60) vermelhos |= QRect(x, y, 1, 1);
    }
    return vermelhos;
  }

  // Prints one record on a blank first page of one page form kept for every call (and
  // with it the page's memory), the leads named as printed.
  void ImprimeNaPagina(LayoutRegistro layout, const RegistroImpressao& r, const OpcoesRegistro& o) {
    if (!relatorio) {
      relatorio = std::make_unique<TpFrmRelatorio>();
      CriaBlocosRegistros(*relatorio, nullptr);
      relatorio->Cabecalho1 = nullptr;
    }
    const bool paisagem = DefinicaoDoLayout(layout).Dados == LinhaDados::Paisagem;
    if ((relatorio->LarguraFolhaMm > relatorio->AlturaFolhaMm) != paisagem)
      std::swap(relatorio->LarguraFolhaMm, relatorio->AlturaFolhaMm);
    relatorio->NumeroDePaginasImagem = 0;
    relatorio->IniciaPaginaImagem()->fill(Qt::white);
    relatorio->IniciaDocumento("Registros");
    ComposicaoRelatorio c(*relatorio);
    const char* nomes[] = {"DI", "DII", "DIII", "aVR", "aVL", "aVF", "V1",
                           "V2", "V3",  "V4",   "V5",  "V6",  "CM5"};
    for (std::size_t k = 0; k < CanaisImpressao; ++k) c.Nomes[k] = NomeCanalImpressao(nomes[k]);
    ASSERT_TRUE(ImprimeRegistro(layout, r, o, s, m, c));
  }

  // No painted text of the block comes within a blank (a sixth of its height) of another
  // or meets a line of a frame.
  static void RotulosSeparados(const TBloco& bloco, TCanvas& canvas) {
    std::vector<std::pair<QString, QRect>> textos;
    std::vector<QRect> molduras;
    for (const auto& controle : bloco.Controles) {
      if (!controle->Visible) continue;
      if (const auto* f = dynamic_cast<const TFormaBloco*>(controle.get()))
        molduras.push_back(QRect(f->Left, f->Top, f->Width, f->Height));
      const auto* rotulo = dynamic_cast<const TRotuloBloco*>(controle.get());
      if (!rotulo || rotulo->Texto().isEmpty()) continue;
      const int fonte = rotulo->AlturaQueCabe(canvas, rotulo->Texto());
      canvas.Font = rotulo->Font;
      canvas.Font.Height = fonte;
      const int largura = canvas.TextWidth(rotulo->Texto());
      const int x = rotulo->Alinhamento == taEsquerda  ? rotulo->Left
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
            if (q.left() <= x && x <= q.right() && q.bottom() >= m.top() && q.top() <= m.bottom())
              return true;
          return false;
        }();
        const bool linhaHorizontal = [&] {
          for (const int y : {m.top(), m.top() + m.height()})
            if (q.top() <= y && y <= q.bottom() && q.right() >= m.left() && q.left() <= m.right())
              return true;
          return false;
        }();
        EXPECT_FALSE(linhaVertical || linhaHorizontal) << texto.toStdString() << " crosses a frame";
      }
    }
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

// Every record page draws a record at the speed the review window draws it: 50 mm/s when
// stored as 50, else 25 (a speed never stored or out of use, as converted and imported records
// carry, included); and the page's speed label names the speed drawn. Measured on the page
// from a 1 mV pulse every 0.2 s in channel 0.
TEST_F(PaginaRegistroTest, TracadoNaVelocidadeDaTela) {
  const struct {
    LayoutRegistro layout;
    int derivacoes;
    const char* quadro;
  } layouts[] = {{LayoutRegistro::Longo, 12, "pShapeCanais0a5"},
                 {LayoutRegistro::LongoSemMedias, 12, "pShapeCanais0a5SM"},
                 {LayoutRegistro::LongoPaisagem, 13, "pShapeCanais0a5Paisagem"},
                 {LayoutRegistro::Curto, 12, "pShapeCurto"},
                 {LayoutRegistro::CurtoSemMedias, 13, "pPaintBoxCanais0a2CurtoSM"},
                 {LayoutRegistro::Repouso, 12, "pShape1rep"},
                 {LayoutRegistro::TresDerivacoes, 3, "pShape3DCM5"},
                 {LayoutRegistro::TresDerivacoesSemMedias, 3, "pShape3DCM5SM"},
                 {LayoutRegistro::UmaDerivacao, 1, "pShapeCM51Der"},
                 {LayoutRegistro::UmaDerivacaoSemMedias, 1, "pShapeCM5SM1Der"}};
  const struct {
    int gravada, desenhada;
  } velocidades[] = {{25, 25}, {50, 50}, {0, 25}, {100, 25}, {12, 25}};
  OpcoesRegistro opcoes;
  opcoes.CanaisCurto = {0, 5, 8};  // channel 0 among the short layout's strips
  std::vector<std::int16_t> pulsos(static_cast<std::size_t>(s), 0);
  for (std::size_t i = 0; i < pulsos.size(); ++i) pulsos[i] = i % 120 < 24 ? 384 : 0;
  const QRegularExpression formato("^(\\d+) mm/s$");
  for (const auto& l : layouts)
    for (const auto& v : velocidades) {
      SCOPED_TRACE(QString("%1, %2 mm/s stored").arg(l.quadro).arg(v.gravada).toStdString());
      RegistroImpressao r = Registro(l.derivacoes, pulsos, v.gravada);
      r.CanalRitmo = 4;
      ASSERT_NO_FATAL_FAILURE(ImprimeNaPagina(l.layout, r, opcoes));
      const DefinicaoLayout& d = DefinicaoDoLayout(l.layout);
      const QString sufixo = d.Dados == LinhaDados::Paisagem ? "Paisagem" : "";
      const auto* rotulo = dynamic_cast<const TRotuloBloco*>(
          d.Dados == LinhaDados::Repouso
              ? relatorio->Bloco("pPanelCabecalhoRepouso")->Controle("pLabelVelRep")
              : relatorio->Bloco("pPanelDadosRegistro" + sufixo)->Controle("pLabelVelocidade" + sufixo));
      ASSERT_NE(rotulo, nullptr);
      const QRegularExpressionMatch lido = formato.match(rotulo->Texto());
      const int nomeada = lido.hasMatch() ? lido.captured(1).toInt() : -1;
      EXPECT_EQ(nomeada, v.desenhada) << rotulo->Texto().toStdString();

      const QRect vermelhos = Vermelhos();
      ASSERT_FALSE(vermelhos.isEmpty());
      const TControleBloco* q = relatorio->Bloco(d.Bloco)->Controle(l.quadro);
      const QImage* p = relatorio->PaginasImagem.Atual();
      // The columns of the frame that reach a pulse's top; a pulse starts where one follows a low column.
      std::vector<int> inicios;
      bool antes = false;
      for (int x = q->Left; x <= q->Left + q->Width; ++x) {
        bool alto = false;
        for (int y = vermelhos.top(); y <= vermelhos.top() + 20 && !alto; ++y) {
          const QRgb c = p->pixel(x, y);
          alto = qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
        }
        if (alto && !antes) inicios.push_back(x);
        antes = alto;
      }
      ASSERT_GE(inicios.size(), 3u);
      const double pixelsPorMm = relatorio->PixelsPorCmY / 10.0;
      const double mm = static_cast<double>(inicios.back() - inicios.front()) /
                        static_cast<double>(inicios.size() - 1) / pixelsPorMm;
      EXPECT_NEAR(mm / 0.2, nomeada, 0.5);
    }
}

// Every layout, at each lead count it serves, stored sensitivity and speed: each
// gain a label prints is the one its trace measures on the 300-dpi page (a 1 mV
// square wave in every block, each trace in its own colour); no painted text comes
// within a blank (a sixth of its height) of another or meets a frame line; no lead
// label is printed smaller than the page's other lead labels.
TEST_F(PaginaRegistroTest, RotulosDizemOGanhoMedidoLegiveisESeparados) {
  std::array<std::uint32_t, CanaisImpressao> cores{};
  for (std::uint32_t c = 0; c < CanaisImpressao; ++c)
    cores[c] = (20 + 17 * c) | (230 - 15 * c) << 8 | 150u << 16;
  struct Caso {
    LayoutRegistro layout;
    std::vector<int> derivacoes;
  };
  const Caso casos[] = {
      {LayoutRegistro::Longo, {12, 13}},          {LayoutRegistro::LongoSemMedias, {12, 13}},
      {LayoutRegistro::LongoPaisagem, {12, 13}},  {LayoutRegistro::Curto, {12, 13}},
      {LayoutRegistro::CurtoSemMedias, {12, 13}}, {LayoutRegistro::Repouso, {12, 13}},
      {LayoutRegistro::TresDerivacoes, {3}},      {LayoutRegistro::TresDerivacoesSemMedias, {3}},
      {LayoutRegistro::UmaDerivacao, {1}},        {LayoutRegistro::UmaDerivacaoSemMedias, {1}}};
  // Every block a 1 mV square wave of 0.4 s.
  const auto onda = [](int n, int blocos) {
    std::vector<std::int16_t> a(static_cast<std::size_t>(n * blocos));
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = (i % static_cast<std::size_t>(n)) % 240 < 120 ? 0 : 384;
    return QByteArray(reinterpret_cast<const char*>(a.data()), static_cast<qsizetype>(a.size() * 2));
  };
  const OpcoesRegistro opcoes = [] {
    OpcoesRegistro o;
    o.ComGrade = false;
    return o;
  }();
  for (const Caso& caso : casos) {
    const DefinicaoLayout& d = DefinicaoDoLayout(caso.layout);
    const bool paisagem = d.Dados == LinhaDados::Paisagem;
    for (const int derivacoes : caso.derivacoes)
      for (const int sensibilidade : {5, 10, 20})
        for (const int velocidade : {25, 50}) {
          SCOPED_TRACE(QString("layout %1, %2 leads, %3 mm/mV, %4 mm/s")
                           .arg(static_cast<int>(caso.layout))
                           .arg(derivacoes)
                           .arg(sensibilidade)
                           .arg(velocidade)
                           .toStdString());
          RegistroImpressao r;
          r.NumeroDerivacoes = derivacoes;
          r.Velocidade = velocidade;
          r.CanalRitmo = 4;
          r.ComprimentoMedias = m;
          r.Sensibilidade = QByteArray(13, static_cast<char>(sensibilidade));
          r.Cores = QByteArray(reinterpret_cast<const char*>(cores.data()), 52);
          r.Amostras = onda(s, 13);
          r.Medias = onda(m, 13);
          ASSERT_NO_FATAL_FAILURE(ImprimeNaPagina(caso.layout, r, opcoes));
          const TBloco* bloco = relatorio->Bloco(d.Bloco);
          const QImage& pagina = *relatorio->PaginasImagem.Atual();
          TCanvas& canvas = *relatorio->CanvasPagina();

          // The block sits right below its data line at the page's first body line.
          const QString linha = d.Dados == LinhaDados::Repouso
                                    ? QString("pPanelCabecalhoRepouso")
                                    : "pPanelDadosRegistro" + QString(paisagem ? "Paisagem" : "");
          const int topoBloco = 59 + relatorio->Bloco(linha)->Height;
          // The trace pixels of each colour, from one pass over the page.
          std::array<std::vector<QPoint>, CanaisImpressao> tinta;
          for (int y = 0; y < pagina.height(); ++y) {
            const QRgb* l = reinterpret_cast<const QRgb*>(pagina.constScanLine(y));
            for (int x = 0; x < pagina.width(); ++x) {
              const QRgb p = l[x] & 0xFFFFFF;
              if (p == 0xFFFFFF || p == 0) continue;
              for (std::size_t k = 0; k < CanaisImpressao; ++k)
                if (p == qRgb(static_cast<int>(cores[k] & 0xFF), static_cast<int>(cores[k] >> 8 & 0xFF),
                              static_cast<int>(cores[k] >> 16 & 0xFF)) -
                             0xFF000000u)
                  tinta[k].emplace_back(x, y);
            }
          }
          // mm/mV of the trace of a colour in a frame, from the top and bottom of its wave; none without it.
          const auto ganhoMedido = [&](const TFormaBloco& f, int cor) -> std::optional<double> {
            const QRect q(f.Left, topoBloco + f.Top, f.Width, f.Height);
            int topo = INT_MAX, base = -1;
            for (const QPoint& p : tinta[static_cast<std::size_t>(cor)])
              if (q.contains(p)) {
                topo = std::min(topo, p.y());
                base = std::max(base, p.y());
              }
            if (base < 0) return std::nullopt;
            return (base - topo + 1 - 2) / (relatorio->PixelsPorCmY / 10);  // less the 2-pixel pen
          };
          const auto indiceCor = [&](int canal) {
            switch (canal) {
              case CanalDoRitmo:
              case CanalRitmoGravado:
                return 12;
              case CanalCurto0:
              case CanalCurto1:
              case CanalCurto2:
                return opcoes.CanaisCurto[static_cast<std::size_t>(CanalCurto0 - canal)];
              default:
                return derivacoes == 3 && canal == 6 ? 2 : canal;
            }
          };
          std::vector<const TFormaBloco*> formas;
          for (const auto& controle : bloco->Controles)
            if (const auto* f = dynamic_cast<const TFormaBloco*>(controle.get())) formas.push_back(f);

          int menorProjeto = INT_MAX;
          std::vector<std::pair<QString, int>> alturas;
          for (const RotuloLayout& l : d.Rotulos) {
            if (l.Texto == TextoRotulo::ValorA || l.Texto == TextoRotulo::ValorB ||
                l.Texto == TextoRotulo::ValorAUnidade || l.Texto == TextoRotulo::ValorBUnidade)
              continue;
            const auto* rotulo = dynamic_cast<const TRotuloBloco*>(bloco->Controle(l.Nome));
            ASSERT_NE(rotulo, nullptr);
            menorProjeto = std::min(menorProjeto, rotulo->Font.Height);
            alturas.emplace_back(rotulo->Texto(), rotulo->AlturaQueCabe(canvas, rotulo->Texto()));
            const QRegularExpressionMatch g = QRegularExpression("(\\d+)mm/mV$").match(rotulo->Texto());
            if (!g.hasMatch()) continue;
            // Its trace is in the smallest frame around the label, else in the frames of its row.
            const int cor = indiceCor(l.Canal);
            const TFormaBloco* dentro = nullptr;
            for (const TFormaBloco* f : formas)
              if (QRect(f->Left, f->Top, f->Width, f->Height).contains(rotulo->Left, rotulo->Top) &&
                  (!dentro || f->Width * f->Height < dentro->Width * dentro->Height))
                dentro = f;
            std::vector<double> medidos;
            if (dentro)
              if (const auto g = ganhoMedido(*dentro, cor)) medidos.push_back(*g);
            if (medidos.empty())
              for (const TFormaBloco* f : formas)
                if (f->Top <= rotulo->Top && rotulo->Top < f->Top + f->Height)
                  if (const auto g = ganhoMedido(*f, cor)) medidos.push_back(*g);
            EXPECT_FALSE(medidos.empty()) << rotulo->Texto().toStdString();
            for (const double medido : medidos)
              EXPECT_NEAR(medido, g.captured(1).toDouble(), 0.5) << rotulo->Texto().toStdString();
          }
          // The short layout's 2-cm beat columns shrink their labels by up to a sixth.
          for (const auto& [texto, altura] : alturas)
            EXPECT_GE(6 * altura, 5 * menorProjeto)
                << texto.toStdString() << " printed smaller than the other lead labels";

          RotulosSeparados(*bloco, canvas);
        }
  }
}

// A record whose samples blob is empty prints "Registro sem amostras" in its block,
// apart from every other text, over no trace and no value.
TEST_F(PaginaRegistroTest, RegistroSemAmostrasImprimeOAvisoSemTracado) {
  for (int l = 0; l < 10; ++l) {
    const auto layout = static_cast<LayoutRegistro>(l);
    const DefinicaoLayout& d = DefinicaoDoLayout(layout);
    SCOPED_TRACE(d.Bloco.toStdString());
    RegistroImpressao r = Registro(d.Derivacoes, {});
    r.Amostras.clear();
    r.Cores = QByteArray();
    for (int k = 0; k < 13; ++k) r.Cores += QByteArray("\xFF\x00\x00\x00", 4);  // every trace red
    r.ComprimentoMedias = m;
    r.Medias = QByteArray(13 * m * 2, '\x01');
    ASSERT_NO_FATAL_FAILURE(ImprimeNaPagina(layout, r, OpcoesRegistro{}));
    const TBloco* bloco = relatorio->Bloco(d.Bloco);
    const auto* aviso = dynamic_cast<const TRotuloBloco*>(bloco->Controle(d.AvisoSemAmostras));
    ASSERT_NE(aviso, nullptr);
    EXPECT_TRUE(aviso->Visible);
    EXPECT_EQ(aviso->Texto(), "Registro sem amostras");
    TCanvas& canvas = *relatorio->CanvasPagina();
    EXPECT_EQ(aviso->AlturaQueCabe(canvas, aviso->Texto()), aviso->Font.Height);
    for (const auto& controle : bloco->Controles) {
      if (const auto* rotulo = dynamic_cast<const TRotuloBloco*>(controle.get())) {
        EXPECT_FALSE(rotulo->Texto().contains("0,")) << rotulo->Nome.toStdString();
      }
    }
    RotulosSeparados(*bloco, canvas);
    const QImage* p = relatorio->PaginasImagem.Atual();
    int vermelhos = 0;
    for (int y = 0; y < p->height(); ++y) {
      const QRgb* linha = reinterpret_cast<const QRgb*>(p->constScanLine(y));
      for (int x = 0; x < p->width(); ++x) vermelhos += qRed(linha[x]) > 200 && qGreen(linha[x]) < 60;
    }
    EXPECT_EQ(vermelhos, 0);
  }
}

// A record whose samples were cut short in a block says "Registro incompleto no canal N" on every
// layout, readable, apart from every other text and frame line, with no ink of the traces it still
// has (each a 2 mV square wave, all red) under it.
TEST_F(PaginaRegistroTest, RegistroIncompletoDitoForaDosTracados) {
  for (int l = 0; l < 10; ++l) {
    const auto layout = static_cast<LayoutRegistro>(l);
    const DefinicaoLayout& d = DefinicaoDoLayout(layout);
    SCOPED_TRACE(d.Bloco.toStdString());
    RegistroImpressao r = Registro(d.Derivacoes, {});
    r.CanalRitmo = 4;
    std::vector<std::int16_t> onda(static_cast<std::size_t>(13 * s));
    for (std::size_t i = 0; i < onda.size(); ++i) onda[i] = (i % 240) < 120 ? -768 : 768;
    // A block and a half of samples; a 1-lead record half of its only block.
    const int blocos = d.Derivacoes == 1 ? 0 : 1;
    r.Amostras = QByteArray(reinterpret_cast<const char*>(onda.data()), (blocos * s + s / 2) * 2);
    r.Cores.clear();
    for (int k = 0; k < 13; ++k) r.Cores += QByteArray("\xFF\x00\x00\x00", 4);
    r.ComprimentoMedias = m;
    r.Medias = QByteArray(reinterpret_cast<const char*>(onda.data()), 13 * m * 2);
    ASSERT_NO_FATAL_FAILURE(ImprimeNaPagina(layout, r, OpcoesRegistro{}));
    const TBloco* bloco = relatorio->Bloco(d.Bloco);
    const auto* aviso = dynamic_cast<const TRotuloBloco*>(bloco->Controle(d.AvisoIncompleto));
    ASSERT_NE(aviso, nullptr);
    const int canal = BlocosDoRegistro(r.NumeroDerivacoes, r.CanalRitmo).Amostras[static_cast<std::size_t>(blocos)];
    EXPECT_EQ(aviso->Texto(), TextoRegistroIncompleto(canal));
    TCanvas& canvas = *relatorio->CanvasPagina();
    EXPECT_EQ(aviso->AlturaQueCabe(canvas, aviso->Texto()), aviso->Font.Height);
    RotulosSeparados(*bloco, canvas);
    const QString linha = d.Dados == LinhaDados::Repouso
                              ? QString("pPanelCabecalhoRepouso")
                              : "pPanelDadosRegistro" + QString(d.Dados == LinhaDados::Paisagem ? "Paisagem" : "");
    const int topoBloco = 59 + relatorio->Bloco(linha)->Height;
    const QImage* p = relatorio->PaginasImagem.Atual();
    int vermelhos = 0, sob = 0;
    const QRect caixa(aviso->Left, topoBloco + aviso->Top, aviso->Width, aviso->Height);
    for (int y = 0; y < p->height(); ++y) {
      const QRgb* l = reinterpret_cast<const QRgb*>(p->constScanLine(y));
      for (int x = 0; x < p->width(); ++x)
        if (qRed(l[x]) > 200 && qGreen(l[x]) < 60) {
          ++vermelhos;
          sob += caixa.contains(x, y);
        }
    }
    EXPECT_GT(vermelhos, 0);
    EXPECT_EQ(sob, 0);
  }
}

}  // namespace
