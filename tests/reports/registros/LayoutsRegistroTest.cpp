/*
 * Runs the record layouts against the recording composer and checks what would be printed: texts,
 * trace samples, colours, gains, grid sizes and call order. The test records are built so that
 * values reveal their origin: a sample tells its block and a colour its channel. A test calls
 * Imprime, which passes the fixture's options and composer to ImprimeRegistro, and then reads the
 * recorded maps and lists. These accumulate across calls, so traces are cleared before a later
 * print is examined by position or count.
 */
#include <gtest/gtest.h>

#include <QTime>
#include <cstring>

#include "ComposicaoGravada.h"
#include "Numbers.h"

namespace {

constexpr int S = 4400, M = 480;

// Block b is filled with 100 × b + 1, so the first sample of a trace names its source: 201 comes
// from block 2.
QByteArray Blocos(int blocos, int tamanho) {
  std::vector<std::int16_t> v(static_cast<std::size_t>(blocos * tamanho));
  for (int b = 0; b < blocos; ++b)
    for (int i = 0; i < tamanho; ++i)
      v[static_cast<std::size_t>(b * tamanho + i)] = static_cast<std::int16_t>(100 * b + 1);
  return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size() * 2));
}

// The result is 13 floats, 52 bytes, with zeros after the given ones; the list may hold at most
// 13, the size of the array.
QByteArray Floats(std::initializer_list<float> v) {
  std::array<float, 13> a{};
  std::copy(v.begin(), v.end(), a.begin());
  return QByteArray(reinterpret_cast<const char*>(a.data()), 52);
}

RegistroImpressao Registro(int derivacoes, int canalRitmo = 4) {
  RegistroImpressao r;
  r.NumeroDerivacoes = derivacoes;
  r.Velocidade = 25;
  r.CanalRitmo = canalRitmo;
  r.Fase = 30;
  r.FC = 120;
  r.ComprimentoMedias = M;
  QByteArray sens(13, 10);
  // Entry 6 differs from the rest, so tests can tell the stored sensitivity from the gain drawn.
  sens[6] = 20;
  r.Sensibilidade = sens;
  std::array<std::uint32_t, 13> cores;
  for (std::uint32_t c = 0; c < 13; ++c) cores[c] = 0x100 + c;
  r.Cores = QByteArray(reinterpret_cast<const char*>(cores.data()), 52);
  const int blocos = derivacoes == 13 ? 13 : derivacoes;
  r.Amostras = Blocos(blocos, S);
  // A 12-lead record gets 13 beat blocks, the last holding 1201; the rhythm row must still take
  // its beat from the stored rhythm channel.
  r.Medias = Blocos(derivacoes == 12 ? 13 : blocos, M);
  // Indexed by measurement and then by lead: 1 is STY and 3 the slope InclST, whose entry 6 (2.0)
  // serves the third lead of the three-lead layout.
  r.Medidas = {Floats({1.5f, 2.5f}), Floats({0.1f, -0.2f}), Floats({0.3f}),
               Floats({1.25f, 0, 0, 0, 0, 0, 2.0f})};
  r.MedidasRitmo = {9.0f, 0.7f, 0.8f, 3.5f};
  return r;
}

class LayoutsRegistroTest : public ::testing::Test {
 protected:
  void SetUp() override { DefineFormato(FormatoLocal{}); }
  ComposicaoGravada c;
  OpcoesRegistro o;
  bool Imprime(LayoutRegistro l, const RegistroImpressao& r) { return ImprimeRegistro(l, r, o, S, M, c); }
  // The trace drawn in a frame (by its scaled left edge), in call order.
  std::vector<TracadoGravado> Em(const QString& quadro) {
    // Only the top left corner is compared, since a trace may be narrower than its frame.
    // Retangulo answers for the last block printed, so call this before printing another layout.
    std::vector<TracadoGravado> t;
    const QRect q = c.Retangulo(quadro);
    for (const auto& x : c.Tracados)
      if (x.Quadro.x() == q.x() && x.Quadro.y() == q.y()) t.push_back(x);
    return t;
  }
};

TEST(LayoutsRegistro, EscolhaPelasDerivacoesTipoEConfiguracao) {
  struct Caso {
    int n, tipo, longo;
    bool medias;
    LayoutRegistro esperado;
  };
  // For 12 or 13 leads the type chooses long (1), short (0) or rest (2). The longo flag turns type
  // 1 to landscape but does not affect the short layout. Three leads get their own layouts
  // whatever the type, and one lead of type 1 gets the long one; the one-lead layouts come from
  // LayoutUmaDerivacao.
  const Caso casos[] = {{13, 1, 0, true, LayoutRegistro::Longo},
                        {12, 1, 0, false, LayoutRegistro::LongoSemMedias},
                        {12, 1, 1, true, LayoutRegistro::LongoPaisagem},
                        {13, 0, 0, true, LayoutRegistro::Curto},
                        {13, 0, 1, false, LayoutRegistro::CurtoSemMedias},
                        {12, 2, 0, true, LayoutRegistro::Repouso},
                        {1, 1, 0, true, LayoutRegistro::Longo},
                        {3, 2, 1, true, LayoutRegistro::TresDerivacoes},
                        {3, 1, 0, false, LayoutRegistro::TresDerivacoesSemMedias}};
  for (const Caso& k : casos)
    EXPECT_EQ(EscolheLayout(k.n, k.tipo, k.longo, k.medias), k.esperado) << k.n << " " << k.tipo;
  EXPECT_EQ(LayoutUmaDerivacao(true), LayoutRegistro::UmaDerivacao);
  EXPECT_EQ(LayoutUmaDerivacao(false), LayoutRegistro::UmaDerivacaoSemMedias);
}

// Every frame, label and trace a layout names is an element of its block.
TEST(LayoutsRegistro, TabelasNomeiamElementosDosSeusBlocos) {
  for (int l = 0; l < 10; ++l) {
    const DefinicaoLayout& d = DefinicaoDoLayout(static_cast<LayoutRegistro>(l));
    // The definitions are fetched by enum value, so their order must follow LayoutRegistro.
    EXPECT_EQ(static_cast<int>(d.Layout), l);
    const BlocoRegistro& b = BlocoDeRegistro(d.Bloco);
    QStringList nomes = QStringList(d.Grade.begin(), d.Grade.end());
    for (const auto& r : d.Rotulos) nomes << r.Nome;
    for (const auto& t : d.Tracados) nomes << t.Quadro;
    for (const QString* t : {&d.TituloA, &d.TituloB, &d.GradeAmpliada, &d.AvisoSemAmostras})
      if (!t->isEmpty()) nomes << *t;
    for (const auto& n : nomes)
      EXPECT_NE(b.Elemento(n), nullptr) << d.Bloco.toStdString() << " " << n.toStdString();
    for (const auto& e : b.Elementos) EXPECT_LE(e.X + e.W, b.Largura) << e.Nome.toStdString();
  }
}

TEST_F(LayoutsRegistroTest, LongoRotulosSeparadorDuploEUnidades) {
  o.UnidadeAmplitude = 1;
  o.Medida0 = 3;
  o.Medida1 = 1;
  ASSERT_TRUE(Imprime(LayoutRegistro::Longo, Registro(12)));
  EXPECT_EQ(c.Textos["pLabelDI"], "DI    10mm/mV");
  EXPECT_EQ(c.Textos["pLabelV1"], "V1    10mm/mV");  // stored 20, drawn at 10
  EXPECT_EQ(c.Textos["pLabelCM5"], "aVL  10mm/mV");
  EXPECT_EQ(c.Textos["pLabelUnidades"], "mm  mV/s  mm/mV");
  EXPECT_TRUE(c.Visiveis["pLabelLabelUnidades"]);
  EXPECT_EQ(c.Textos["pLabelTituloSTY"], "InclST");
  EXPECT_EQ(c.Textos["pLabelTituloAmpR"], "STY");
  // The slope is printed as stored, the level in mm; entry 12 is the rhythm column.
  EXPECT_EQ(c.Textos["pLabelST0"], "1,25");
  EXPECT_EQ(c.Textos["pLabelAmplR1"], "-2,00");
  EXPECT_EQ(c.Textos["pLabelST12"], "3,50");
  EXPECT_EQ(c.Textos["pLabelAmplR12"], "7,00");
  EXPECT_EQ(c.Textos["pLabelFase"], "Esf.");
  EXPECT_EQ(c.Chamadas.filter("painel").join("|"),
            "painel pPanelDadosRegistro|painel pPanelRegistroLongo|painel pPanelCopyright");
  // The page is forced before the last progress call, so 100 is reported only after the drawing is
  // done.
  EXPECT_EQ(c.Chamadas.last(), "progresso 100");
  EXPECT_TRUE(c.Chamadas.contains("pagina"));
}

TEST_F(LayoutsRegistroTest, OutrosLayoutsUmBrancoNoRotulo) {
  ASSERT_TRUE(Imprime(LayoutRegistro::LongoSemMedias, Registro(13)));
  EXPECT_EQ(c.Textos["pLabelDISM"], "DI   10mm/mV");
  EXPECT_EQ(c.Textos["pLabelUnidades"], "mm/mV");
  ASSERT_TRUE(Imprime(LayoutRegistro::CurtoSemMedias, Registro(13)));
  EXPECT_EQ(c.Textos["pLabelDICurtoSM"], "DI   10mm/mV");
  ASSERT_TRUE(Imprime(LayoutRegistro::LongoPaisagem, Registro(13)));
  EXPECT_EQ(c.Textos["pLabelDIPaisagem"], "DI   10mm/mV");
  EXPECT_EQ(c.Textos["pLabelFasePaisagem"], "Esf.");
  // Calls accumulate, and the first five panels belong to the two layouts printed above.
  EXPECT_EQ(
      c.Chamadas.filter("painel").mid(5).join("|"),
      "painel pPanelDadosRegistroPaisagem|painel pPanelRegistroLongoPaisagem|painel pPanelCopyrightPaisagem");
}

// The rhythm row shows CANALRITMO with 12 leads and channel 12 with 13, in channel 12's colour.
TEST_F(LayoutsRegistroTest, LinhaDeRitmo) {
  struct Caso {
    int derivacoes, canal, bloco;
  };
  // With 12 leads the stored channel is clamped to 0 to 11, so 40 gives 11 and -3 gives 0; with 13
  // leads it is ignored.
  for (const Caso& k : {Caso{12, 4, 4}, Caso{13, 4, 12}, Caso{12, 40, 11}, Caso{12, -3, 0}}) {
    c.Tracados.clear();
    ASSERT_TRUE(Imprime(LayoutRegistro::Longo, Registro(k.derivacoes, k.canal)));
    const auto faixa = Em("pShapeCM5"), media = Em("pShapeSTY");
    ASSERT_EQ(faixa.size(), 1u);
    ASSERT_EQ(media.size(), 1u);
    EXPECT_EQ(faixa[0].Amostras[0], 100 * k.bloco + 1) << k.derivacoes << " " << k.canal;
    EXPECT_EQ(media[0].Amostras[0], 100 * k.bloco + 1);
    EXPECT_EQ(faixa[0].Cor, 0x10Cu);
    EXPECT_EQ(media[0].Cor, 0x10Cu);
  }
}

TEST_F(LayoutsRegistroTest, TracadosEmpilhadosCoresEGanho) {
  ASSERT_TRUE(Imprime(LayoutRegistro::Longo, Registro(13)));
  const auto canais = Em("pShapeCanais6a11");
  ASSERT_EQ(canais.size(), 6u);
  const int h = c.Retangulo("pShapeCanais6a11").height();
  for (int i = 0; i < 6; ++i) {
    // Each trace sits in the middle of one of six equal bands: h / 12 for the first, 11 × h / 12
    // for the last.
    EXPECT_EQ(canais[static_cast<std::size_t>(i)].Base, ((2 * i + 1) * h) / 12);
    EXPECT_EQ(canais[static_cast<std::size_t>(i)].Cor, 0x106u + static_cast<unsigned>(i));
    EXPECT_EQ(canais[static_cast<std::size_t>(i)].Ganho, 10);
    EXPECT_EQ(canais[static_cast<std::size_t>(i)].Amostras.size(), static_cast<std::size_t>(S));
  }
  EXPECT_EQ(c.Caneta, 2);
  // With colour off the traces use colour 0. Outside image mode the pen takes EspessuraTracado;
  // image mode gave 2 above.
  o.Colorido = false;
  c.Imagem = false;
  o.EspessuraTracado = 3;
  c.Tracados.clear();
  ASSERT_TRUE(Imprime(LayoutRegistro::Longo, Registro(13)));
  for (const auto& t : c.Tracados) EXPECT_EQ(t.Cor, 0u);
  EXPECT_EQ(c.Caneta, 3);
}

TEST_F(LayoutsRegistroTest, CurtoGradeDobradaEDepoisRestaurada) {
  o.CanaisCurto = {2, 99, 7};
  ASSERT_TRUE(Imprime(LayoutRegistro::Curto, Registro(12, 3)));
  // The last grid belongs to the enlarged lead: its tile doubles from 236 to 472 to match the
  // doubled speed and gain. The tile is composer state shared by later drawing, so it must be back
  // at 236 afterwards.
  const QStringList grades = c.Chamadas.filter("grade");
  ASSERT_EQ(grades.size(), 3);
  EXPECT_TRUE(grades[0].endsWith(" 236"));
  EXPECT_TRUE(grades[1].endsWith(" 236"));
  EXPECT_TRUE(grades[2].endsWith(" 472"));
  EXPECT_EQ(c.Tile, QSize(236, 236));
  // Chosen strips (an out-of-range channel clamped to 11) and the rhythm lead.
  const auto faixas = Em("pShapeCurto");
  ASSERT_EQ(faixas.size(), 4u);
  EXPECT_EQ(faixas[0].Amostras[0], 201);
  EXPECT_EQ(faixas[1].Amostras[0], 1101);
  EXPECT_EQ(faixas[2].Amostras[0], 701);
  EXPECT_EQ(faixas[3].Amostras[0], 301);
  EXPECT_EQ(faixas[3].Cor, 0x10Cu);
  const int h = c.Retangulo("pShapeCurto").height();
  // The rhythm lead takes the lowest of four equal bands, centred at 7/8 of the height.
  EXPECT_EQ(faixas[3].Base, 7 * h / 8);
  const auto ampliado = Em("pShapeCM5Curto");
  ASSERT_EQ(ampliado.size(), 1u);
  EXPECT_EQ(ampliado[0].Velocidade, 50.0f);
  EXPECT_EQ(ampliado[0].Ganho, 20);
  EXPECT_EQ(c.Textos["pLabelCM5CurtoMed"], "aVR  20mm/mV");
  // The label carries the chosen channel, here 2 (DIII), not the lead in its own name.
  EXPECT_EQ(c.Textos["pLabelDIICurto"], "DIII 10mm/mV");
  EXPECT_EQ(c.Textos["pLabelDICurtoMedida"], "DI  ");
  EXPECT_EQ(c.Textos["pLabel4Medida2Curto"], "STY");
  EXPECT_EQ(c.Textos["pLabelSTYCM5Med"], "9,00");
  // Beat columns: thirds of the frame, the middle one up to half of what remains.
  const QRect q = c.Retangulo("pShapeMediasCurto");
  const auto medias = Em("pShapeMediasCurto");
  ASSERT_EQ(medias.size(), 4u);
  // The first column takes w / 3, truncated, and the second half of the rest: w = 101 gives 33 and
  // then 68 / 2 = 34.
  const int w = q.width();
  int larguraColuna2 = 0;
  for (const auto& t : c.Tracados)
    if (t.Quadro.x() == q.x() + w / 3) larguraColuna2 = t.Quadro.width();
  EXPECT_EQ(larguraColuna2, (q.x() + w - (q.x() + w / 3)) / 2);
}

TEST_F(LayoutsRegistroTest, TresDerivacoesTerceiraComEntradasDoisESeis) {
  o.UnidadeAmplitude = 1;
  o.Medida0 = 3;
  ASSERT_TRUE(Imprime(LayoutRegistro::TresDerivacoes, Registro(3)));
  // The third lead mixes two entries: samples and colour come from entry 2, but the name V1 and
  // the measurement from entry 6. Its 2,00 mV/s is Medidas[3][6], while the first lead's 1,00 mm
  // is 0.1 mV × 10.
  const auto terceira = Em("pShape3DV2M");
  ASSERT_EQ(terceira.size(), 1u);
  EXPECT_EQ(terceira[0].Cor, 0x102u);
  EXPECT_EQ(terceira[0].Amostras[0], 201);
  EXPECT_EQ(c.Textos["pLabelSensV2M"], "10mm/mV");
  EXPECT_EQ(c.Textos["pLabel2_3Der"], "V1  ");
  EXPECT_EQ(c.Textos["pLabel3DMedida1V2M"], "2,00 mV/s");
  EXPECT_EQ(c.Textos["pLabel3DMedida2CM5"], "1,00 mm");
  EXPECT_EQ(c.Textos["pLabel3D3Medida1"], "InclST");
  // In this layout each value carries its own unit, so the shared unit label is hidden and
  // emptied; the variant without beats shows it again.
  EXPECT_FALSE(c.Visiveis["pLabelLabelUnidades"]);
  EXPECT_EQ(c.Textos["pLabelUnidades"], "");
  ASSERT_TRUE(Imprime(LayoutRegistro::TresDerivacoesSemMedias, Registro(3)));
  EXPECT_EQ(c.Textos["pLabel3DV2MSM"], "V1   10mm/mV");
  EXPECT_TRUE(c.Visiveis["pLabelLabelUnidades"]);
  EXPECT_EQ(c.Textos["pLabelUnidades"], "mm/mV");
}

TEST_F(LayoutsRegistroTest, RepousoMostraCanalRitmoGravado) {
  ASSERT_TRUE(Imprime(LayoutRegistro::Repouso, Registro(13, 2)));
  // Unlike the long layout, 13 leads do not force channel 12 here: the stored channel 2 is shown.
  EXPECT_EQ(c.Textos["pLabelRitmoRep"], "DIII 10mm/mV");
  EXPECT_EQ(Em("pShape13rep").at(0).Amostras[0], 201);
  EXPECT_EQ(c.Chamadas.filter("painel").first(), "painel pPanelCabecalhoRepouso");
  EXPECT_EQ(c.Chamadas.filter("grade").size(), 13);
  EXPECT_EQ(c.Textos["pLabelFiltrosRep"], "");
}

TEST_F(LayoutsRegistroTest, CancelarParaSemGradeNemPagina) {
  // The poll at 40 comes after two panels but before the grid, so cancelling there leaves no
  // footer, trace or page break.
  c.CancelaEm = 40;
  EXPECT_FALSE(Imprime(LayoutRegistro::Longo, Registro(13)));
  EXPECT_TRUE(c.Chamadas.filter("grade").isEmpty());
  EXPECT_FALSE(c.Chamadas.contains("pagina"));
  EXPECT_TRUE(c.Tracados.empty());
  EXPECT_EQ(c.Chamadas.filter("painel").size(), 2);
}

// A short or missing BLOB leaves no-data samples; the beat count is kept within M.
TEST_F(LayoutsRegistroTest, BlobCurtoEComprimentoForaDaFaixa) {
  RegistroImpressao r = Registro(1);
  r.ComprimentoMedias = 5000;
  r.Medias.clear();
  ASSERT_TRUE(Imprime(LayoutRegistro::UmaDerivacao, r));
  ASSERT_EQ(c.Tracados.size(), 2u);
  // The length 5000 is cut to M = 480, and the missing beat blob reads as 32767, the no-data
  // value.
  EXPECT_EQ(c.Tracados[1].Amostras.size(), static_cast<std::size_t>(M));
  EXPECT_EQ(c.Tracados[1].Amostras[0], 32767);
  c.Tracados.clear();
  // A 1-lead record through the long layout: channels past the first have no data.
  ASSERT_TRUE(Imprime(LayoutRegistro::LongoSemMedias, Registro(1)));
  EXPECT_EQ(c.Tracados[0].Amostras[0], 1);
  EXPECT_EQ(c.Tracados[1].Amostras[0], 32767);
  // A speed never stored draws every strip and beat at 25 mm/s, as the review window does.
  RegistroImpressao semVelocidade = Registro(13);
  semVelocidade.Velocidade = 0;
  c.Tracados.clear();
  ASSERT_TRUE(Imprime(LayoutRegistro::Longo, semVelocidade));
  ASSERT_FALSE(c.Tracados.empty());
  for (const TracadoGravado& t : c.Tracados) EXPECT_EQ(t.Velocidade, 25.0f);
}

// A record whose samples blob is empty says so in its block and draws no trace, not
// even its beats, nor its values; the next record with samples clears the words.
TEST_F(LayoutsRegistroTest, RegistroSemAmostrasDizENaoTraca) {
  for (int l = 0; l < 10; ++l) {
    const auto layout = static_cast<LayoutRegistro>(l);
    const DefinicaoLayout& d = DefinicaoDoLayout(layout);
    SCOPED_TRACE(d.Bloco.toStdString());
    RegistroImpressao r = Registro(d.Derivacoes == 13 ? 13 : d.Derivacoes);
    // Beats and measurements stay filled, so their absence below results from the empty samples
    // alone.
    r.Amostras.clear();
    c.Tracados.clear();
    ASSERT_TRUE(Imprime(layout, r));
    EXPECT_EQ(c.Textos[d.AvisoSemAmostras], "Registro sem amostras");
    EXPECT_TRUE(c.Tracados.empty());
    for (const RotuloLayout& rotulo : d.Rotulos)
      EXPECT_FALSE(c.Textos[rotulo.Nome].contains("0,")) << rotulo.Nome.toStdString();
    EXPECT_TRUE(c.Chamadas.contains("painel " + d.Bloco));
    // The composer still holds the warning, so this print must overwrite it with an empty text.
    ASSERT_TRUE(Imprime(layout, Registro(d.Derivacoes == 13 ? 13 : d.Derivacoes)));
    EXPECT_EQ(c.Textos[d.AvisoSemAmostras], "");
    EXPECT_FALSE(c.Tracados.empty());
  }
}

TEST_F(LayoutsRegistroTest, LinhaDeDadosComPressao) {
  RegistroImpressao r = Registro(13);
  r.Estagio = 2;
  r.Tempo = QTime(0, 5, 0);
  r.Filtro60Hz = true;
  r.FiltroMuscular = true;
  // Both readings share phase and time, so the stage decides: 2 picks 160/85.
  c.Pressao = {{30, 1, QTime(0, 5, 0), 150, 80}, {30, 2, QTime(0, 5, 0), 160, 85}};
  ASSERT_TRUE(Imprime(LayoutRegistro::UmaDerivacaoSemMedias, r));
  EXPECT_EQ(c.Textos["pLabelPASPAD"], "160/85");
  EXPECT_EQ(c.Textos["pLabelUnidadePASPAD"], "mmHg");
  EXPECT_EQ(c.Textos["pLabelVelocidade"], "25 mm/s");
  EXPECT_EQ(c.Textos["pLabelFiltros"], "Base Rede  32Hz");
  EXPECT_EQ(c.Textos["pLabelFcPasPad"], "120");
  // The composer still holds 160/85 from the first print, so switching pressure off must clear the
  // label and its unit, not just skip them.
  o.ImprimePressao = false;
  ASSERT_TRUE(Imprime(LayoutRegistro::UmaDerivacaoSemMedias, r));
  EXPECT_EQ(c.Textos["pLabelPASPAD"], "");
  EXPECT_EQ(c.Textos["pLabelUnidadePASPAD"], "");
}

}  // namespace
