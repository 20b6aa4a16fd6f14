/*
 * Checks, against fixed tables, which colour a label takes on a given window colour and which
 * label names belong to a lead layout. Colours and lead counts go in as plain values, so no window
 * is built. The lists of value labels and name labels are also compared with one another, because
 * they must not share a label.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "CoresRotulosCanais.h"

namespace {
constexpr TColor RotulosVermelho = 0x0000FF;
constexpr TColor RotulosCinza = 0x808080;
}  // namespace

// A white window gives blue even for a black font that would be readable. Elsewhere the font is
// kept unless it equals the window's colour; then a yellow window gives black and the others give
// yellow.
TEST(CoresRotulosCanais, ValorDeMedidaLegivelNoFundo) {
  const struct {
    TColor fonte, janela, esperada;
  } casos[] = {
      {clYellow, clBlack, clYellow},          // designed yellow on the usual black window
      {clYellow, clWhite, clBlue},            // any font on white turns blue
      {clBlue, clWhite, clBlue},
      {clBlack, clWhite, clBlue},
      {clYellow, clYellow, clBlack},          // font of the window's colour on yellow
      {clBlack, clYellow, clBlack},           // readable on yellow: kept
      {clBlack, clBlack, clYellow},           // font of the window's colour elsewhere
      {RotulosVermelho, RotulosVermelho, clYellow},
      {clWhite, RotulosVermelho, clWhite},    // readable: kept
      {clBlue, RotulosCinza, clBlue},
  };
  for (const auto& c : casos)
    EXPECT_EQ(CorValorMedida(c.fonte, c.janela), c.esperada) << std::hex << c.fonte << " on " << c.janela;
}

TEST(CoresRotulosCanais, ContrasteDosGanhosENomes) {
  EXPECT_EQ(CorContrasteRotulos(clWhite), clBlack);
  // 0xFFFFFE is one step off white and still gets white, so black is kept for exact white, not for
  // light windows in general.
  for (TColor janela : {clBlack, clYellow, RotulosCinza, TColor(0xFFFFFE)}) EXPECT_EQ(CorContrasteRotulos(janela), clWhite);
}

TEST(CoresRotulosCanais, ValoresDeMedidaPorLayout) {
  // With 12 or 13 leads the list is the same size: thirteen labels, DI to CM5, on two screens make
  // 26.
  const struct {
    int derivacoes;
    int quantos;
    const char* primeiro;
    const char* ultimo;
  } casos[] = {{1, 2, "pLabelMedidaTela1Graficos", "pLabelMedidaTela2Graficos"},
               {3, 6, "pLabelMedida1Canal1", "pLabelMedida2Canal3"},
               {12, 26, "pLabelMedidaTela1DI", "pLabelMedidaTela2CM5"},
               {13, 26, "pLabelMedidaTela1DI", "pLabelMedidaTela2CM5"}};
  const QStringList nomes = RotulosNomesCanais();
  for (const auto& c : casos) {
    const QStringList valores = RotulosValoresMedidas(c.derivacoes);
    // A wrong count ends the test here, since first() and last() need a list that is not empty.
    ASSERT_EQ(valores.size(), c.quantos) << c.derivacoes;
    EXPECT_EQ(valores.first(), c.primeiro);
    EXPECT_EQ(valores.last(), c.ultimo);
    EXPECT_EQ(QSet<QString>(valores.begin(), valores.end()).size(), c.quantos);
    // A value is never repainted as a name.
    for (const QString& v : valores) EXPECT_FALSE(nomes.contains(v)) << v.toStdString();
  }
  EXPECT_TRUE(RotulosValoresMedidas(12).contains("pLabelMedidaTela1aVR"));
  for (const char* nome : {"pStaticTextDI", "pStaticTextAVF", "pStaticTextV6", "pStaticTextCM5", "pLabelNomeCM5",
                           "pLabelMedidaDI", "pLabelMedidaAVR", "pLabelMedidaV6", "pLabelNomeMedidaTela1aVF",
                           "pLabelNomeMedidaTela2CM5", "pLabelNomeMedidaTela1Graficos", "pLabelMedida2Media3",
                           "pStaticTextNomeCanal3"})
    EXPECT_TRUE(nomes.contains(nome)) << nome;
}
