/*
 * Checks the helpers that turn stored record and rhythm data into printable values: fixed-width
 * names, baselines, range checks, blob decoding, measurements and rhythm labels. Most cases work
 * on literals. The PaginasRitmoTest cases first set the shared sampling rate, and one of them
 * reads a real file through ArquivoRitmoTeste, where the read position and the last phase and
 * channel printed carry over from one call to the next.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ArquivoRitmoTeste.h"
#include "DadosRegistro.h"
#include "PaginasRitmo.h"
#include "TValoresProporcionaisAAmostragem.h"

namespace {

TEST(AuxiliaresRegistro, FaseTempoENomes) {
  EXPECT_EQ(FormataTempo(5, 7), "05:07");
  EXPECT_EQ(FormataTempo(12, 30), "12:30");
  EXPECT_EQ(NomeDaFase(10), QString::fromUtf8("Pré-Esf."));
  EXPECT_EQ(NomeDaFase(40), "Rec.");
  EXPECT_EQ(NomeDaFase(7), "");
  // Names are cut or padded to exactly four characters; an empty one becomes four blanks.
  EXPECT_EQ(NomeCanalImpressao("CM5"), "CM5 ");
  EXPECT_EQ(NomeCanalImpressao("V5R-longo"), "V5R-");
  EXPECT_EQ(NomeCanalImpressao(""), "    ");
  QStringList n13;
  for (int c = 0; c < 13; ++c) n13 << "C" + QString::number(c);
  const auto tres = NomesCanaisImpressao(3, n13, "X", {"A1", "A2", "A3"});
  // With three leads the third name goes to entry 6, while entry 2 keeps its general name.
  EXPECT_EQ(tres[6], "A3  ");
  EXPECT_EQ(tres[2], "C2  ");
  EXPECT_EQ(NomesCanaisImpressao(1, n13, "Um", {})[0], "Um  ");
}

TEST(AuxiliaresRegistro, LinhaDeBase) {
  // The result counts from the top of the band, so a band from 100 to 300 centres at 100, not 200.
  // With 384 and 0 all 118 px lie above the baseline, which moves down by 59 to centre the
  // drawing. 1536 and -384 need 472 + 118 px, more than the 300 available, so the smaller side
  // decides which edge is kept.
  const EscalaTracado e{118.11, 384.0, 32767, 32767};
  struct Caso {
    std::vector<std::int16_t> a;
    int ganho, topo, base, esperado;
  };
  // 384 units = 1 mV = 118 px at 10 mm/mV.
  const Caso casos[] = {
      {{0, 0, 0}, 10, 100, 300, 100},         // flat 0: half the band
      {{}, 10, 100, 300, 100},                // no data: centred
      {{32767, 32767}, 10, 100, 300, 100},    // only no-data samples: centred
      {{384, -384, 32767}, 10, 0, 300, 150},  // range centred, no-data left out
      {{384, 0}, 10, 0, 300, 150 + 59},       // d 118, e 0
      {{384, 0}, 5, 0, 300, 150},             // 5 mm/mV: k = 0, centred
      {{1536, -384},
       10,
       0,
       300,
       300 - 118},                      // too tall, lower excursion smaller: bottom on the band's bottom
      {{384, -1536}, 10, 0, 300, 118},  // upper smaller: top on the band's top
  };
  for (const Caso& k : casos)
    EXPECT_EQ(
        CalculaLinhaDeBase(k.a.data(), static_cast<int>(k.a.size()), k.ganho, 0, k.topo, 100, k.base, e),
        k.esperado)
        << k.a.size() << " " << k.esperado;
}

TEST(AuxiliaresRegistro, ValoresDoRegistroVerificados) {
  // The last valid channel is the lead count minus one, so 12 becomes 11 with 12 leads but stays
  // with 13.
  EXPECT_EQ(CanalRitmoValido(12, 12), 11);
  EXPECT_EQ(CanalRitmoValido(12, 13), 12);
  EXPECT_EQ(CanalRitmoValido(-1, 13), 0);
  EXPECT_EQ(ComprimentoMediasValido(900, 480), 480);
  EXPECT_EQ(ComprimentoMediasValido(-5, 480), 0);
  EXPECT_EQ(DerivacaoDoRitmo(13, 3), 12);
  EXPECT_EQ(DerivacaoDoRitmo(12, 3), 3);
  const std::int16_t amostras[] = {7, 8, 9};
  QByteArray blob(reinterpret_cast<const char*>(amostras), 5);  // a torn last sample is not used
  const auto b = LeBlocos(blob, 2, 2, 32767);
  EXPECT_EQ(b, (std::vector<std::int16_t>{7, 8, 32767, 32767}));
  EXPECT_EQ(LeSensibilidades(QByteArray("\x0a\xfb", 2))[1], -5);
  EXPECT_EQ(LeSensibilidades(QByteArray("\x0a", 1))[1], 0);
  EXPECT_EQ(TextoUnidades(1, 3, 1), "mm  mV/s  mm/mV");
  EXPECT_EQ(TextoUnidades(0, 0, 1), "mV  mm/mV");
  EXPECT_FALSE(MontaMedida(4, QByteArray(52, 1), 1, 12, 1).Titulo);
  const float v[2] = {0.5f, 1.0f};
  const ArrayMedida a = MontaMedida(2, QByteArray(reinterpret_cast<const char*>(v), 8), 0.25f, 12, 1);
  EXPECT_EQ(*a.Titulo, "STJ");
  // Unit 1 scales mV by 10, so 0.5 gives 5.0. With 12 leads entry 12 takes the separate rhythm
  // value, 0.25 × 10; with 13 it comes from the blob, and an empty blob leaves it NaN.
  EXPECT_FLOAT_EQ(a.Valores[0], 5.0f);
  EXPECT_TRUE(std::isnan(a.Valores[2]));  // past the blob: not measured
  EXPECT_FLOAT_EQ(a.Valores[12], 2.5f);
  EXPECT_TRUE(std::isnan(MontaMedida(2, {}, 0.25f, 13, 0).Valores[12]));
  EXPECT_EQ(FormataMedida(a.Valores[2]), "");
}

class PaginasRitmoTest : public ::testing::Test {
 protected:
  static constexpr int S = 4400, M = 480;
  void SetUp() override {
    // The instance outlives each test, so it is created once but its rate is set again every time.
    if (!TValoresProporcionaisAAmostragem::Existe()) TValoresProporcionaisAAmostragem::CriaInstancia(600);
    TValoresProporcionaisAAmostragem::PegaInstancia()->AlteraTaxaDeAmostragem(600);
  }
  TRitmoOffLine& Arquivo(int faixas) {
    arquivo_ = std::make_unique<ArquivoRitmoTeste>(faixas, S, M);
    return *arquivo_->Ritmo;
  }
  std::unique_ptr<ArquivoRitmoTeste> arquivo_;
};

TEST_F(PaginasRitmoTest, VinteECincoFaixasDaoTrezeLinhasEmDuasPaginas) {
  // Each line holds two strips: 25 strips fill 12 lines and half of a thirteenth.
  const int linhas = LinhasRitmoComprimido(25 * S, S);
  EXPECT_EQ(linhas, 13);
  int paginas = 0, rodapes = 0;
  for (int i = 0; i < linhas; ++i) {
    const PlanoLinhaRitmo p = PlanoLinha(i, linhas);
    paginas += p.NovaPagina;
    rodapes += p.Rodape;
    // Index 11 ends the first page of 12 lines and so closes with a separator; index 5, in mid
    // page, has none.
    if (i == 11) {
      EXPECT_TRUE(p.SeparadorBase);
    }
    if (i == 5) {
      EXPECT_FALSE(p.SeparadorTopo || p.SeparadorBase || p.Rodape);
    }
  }
  EXPECT_EQ(paginas, 2);
  EXPECT_EQ(rodapes, 2);
  const PlanoLinhaRitmo unica = PlanoLinha(0, 1);
  EXPECT_TRUE(unica.SeparadorTopo && unica.SeparadorBase && unica.NovaPagina && unica.Rodape);
  EXPECT_EQ(LinhasRitmoComprimido(0, S), 0);
  EXPECT_EQ(BlocosTrechoNormal(100, 100 + S + 1, S), 2);
  EXPECT_EQ(BlocosTrechoNormal(200, 100, S), 0);
}

TEST_F(PaginasRitmoTest, BandeirasPresasAoRitmo) {
  EXPECT_EQ(TrechoDasBandeiras(500, 99999999, 10 * S).Fim, 10 * S);
  // A negative start voids the interval: the end becomes 0 although 800 lies within the rhythm.
  EXPECT_EQ(TrechoDasBandeiras(-1, 800, 10 * S).Fim, 0);
  EXPECT_EQ(TrechoDasBandeiras(20 * S, 30 * S, 10 * S).Inicio, 10 * S);
}

TEST_F(PaginasRitmoTest, LinhaNoMeioDaFaixaTemTresRotulosNaFronteiraDois) {
  const auto leitor = LeitorDeRitmo(Arquivo(5));
  std::array<QString, CanaisImpressao> nomes;
  for (int c = 0; c < CanaisImpressao; ++c)
    nomes[static_cast<std::size_t>(c)] = NomeCanalImpressao("C" + QString::number(c));
  std::vector<std::int16_t> buffer;
  PosicaoRotulosRitmo pos{200, 2200, 300, 600,
                          [](const QString& t) { return 10 * static_cast<int>(t.size()); }};
  // No strip carries these values, so the first line prints both phase and channel; later labels
  // print only what changed.
  int fase = -300, canal = -300;

  // Starting half a strip in, two strips' worth of samples touch three: 2200 from strip 0, all
  // 4400 of strip 1 and 2200 from strip 2. The boundaries, 2200 and 6600, are offsets in the
  // buffer, not in the rhythm.
  int p = S / 2;
  TrechoRitmoLido t = LeTrechoRitmo(leitor, S, p, 5 * S, 2 * S, buffer, 32767);
  ASSERT_EQ(t.Faixas.size(), 3u);
  EXPECT_EQ(t.Lidas, 2 * S);
  EXPECT_EQ(p, S / 2 + 2 * S);
  EXPECT_EQ(buffer[0], S / 2);
  EXPECT_EQ(buffer[static_cast<std::size_t>(2 * S - 1)], (S / 2 + 2 * S - 1) % 30000);
  EXPECT_EQ(t.InicioFaixa2, S / 2);
  EXPECT_EQ(t.InicioFaixa3, S / 2 + S);
  RotulosLinhaRitmo r = MontaRotulosLinha(t, fase, canal, nomes, pos);
  EXPECT_EQ(r.Texto[0], "Esf. 00:07 C2  ");
  EXPECT_EQ(r.Texto[1], "01:07 ");
  EXPECT_EQ(r.Texto[2], "Rec. 02:07 ");
  // Samples per pixel at 12.5 mm/s: 600 × 25.4 / (300 × 12.5) = 4.064.
  EXPECT_EQ(r.X[1], static_cast<int>(200 + (S / 2) / 4.064));
  EXPECT_LE(r.X[2] + 10 * r.Texto[2].size(), 2200 - 60);
  EXPECT_EQ(fase, 40);
  EXPECT_EQ(canal, 2);

  // Aligned to strip 2, the line touches only two strips and InicioFaixa3 is 0. Phase 40 was
  // already printed on the previous line, so only the new channel 7 appears.
  p = 2 * S;
  t = LeTrechoRitmo(leitor, S, p, 5 * S, 2 * S, buffer, 32767);
  ASSERT_EQ(t.Faixas.size(), 2u);
  EXPECT_EQ(t.InicioFaixa3, 0);
  r = MontaRotulosLinha(t, fase, canal, nomes, pos);
  EXPECT_EQ(r.Texto[0], "02:07 ");
  EXPECT_EQ(r.Texto[1], "03:07 C7  ");
  EXPECT_EQ(r.Texto[2], "");

  // The end of the rhythm: what is not read holds the no-data value.
  p = 4 * S + 100;
  t = LeTrechoRitmo(leitor, S, p, 5 * S, 2 * S, buffer, 32767);
  EXPECT_EQ(t.Lidas, S - 100);
  EXPECT_EQ(buffer[static_cast<std::size_t>(S - 100)], 32767);
  // The block text keeps no memory of earlier lines and states phase and channel again.
  EXPECT_EQ(TextoBlocoTrecho(t, nomes), "Rec.  04:07 C7  ");
}

TEST(AuxiliaresRegistro, TextoDoRegistroDoRitmo) {
  EXPECT_EQ(TextoRegistroRitmo(30, 5, 7, "CM5 ", 10, 120, true, true),
            "Esf. 05:07 CM5  10 mm/mV  120 bpm  Musc.  Rede  ");
}

}  // namespace
