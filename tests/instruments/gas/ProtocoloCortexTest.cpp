/*
 * Checks the Cortex frame routines against fixed bytes and worked values, with no port involved.
 * Commands are built by MontaComando and compared whole, replies pass through ComprimentoQuadro
 * and ChecksumW14, and one breath packed by SimMetalyzer is decoded back into physical values. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "ApoioGas.h"
#include "ProtocoloCortex.h"
#include "SimMetalyzer.h"

using namespace ProtocoloCortex;

TEST(ProtocoloCortex, CrcXmodemDaSequenciaPadrao) {
  const QByteArray texto("123456789");
  EXPECT_EQ(Crc16Xmodem(reinterpret_cast<const std::uint8_t*>(texto.constData()), 9), 0x31C3);
}

TEST(ProtocoloCortex, PalavrasDe14Bits) {
  // Each byte carries 7 bits, the low one first: 0x48 + 0x01 * 128 = 72 + 128 = 200.
  EXPECT_EQ(W14(0x48, 0x01), 200);
  EXPECT_EQ(W14(0x7F, 0x7F), 16383);
  // S14 takes the top bit of the 14 as the sign, so 0x40 in the high byte gives 8192 - 16384 =
  // -8192.
  EXPECT_EQ(S14(0x7F, 0x7F), -1);
  EXPECT_EQ(S14(0x7F, 0x3F), 8191);
  EXPECT_EQ(S14(0x00, 0x40), -8192);
}

TEST(ProtocoloCortex, QuadrosDeComando) {
  struct Caso {
    std::uint8_t codigo;
    int sequencia;
    QByteArray parametros;
    QByteArray esperado;
  };
  const Caso casos[] = {
      {0x80, 1, {}, BytesGas({0x80, 0x00, 0x01, 0x00, 0x09, 0x5C})},
      {0xC0, 1, {}, BytesGas({0xC0, 0x00, 0x01, 0x00, 0x15, 0x01})},
      {0xB0, 1, {}, BytesGas({0xB0, 0x00, 0x01, 0x00, 0x60, 0x05})},
      {0xA1, 5, ParametrosInicioCalibracao(),
       BytesGas({0xA1, 0x00, 0x05, 0x00, 0x48, 0x01, 0x68, 0x07, 0x2D, 0x10, 0x03, 0x00, 0x19, 0x70})},
      {0x8F, 6, ParametrosSegundoQuadroCalibracao(),
       BytesGas({0x8F, 0x00, 0x06, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x6F, 0x69})},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(MontaComando(c.codigo, c.sequencia, c.parametros).toHex(' '), c.esperado.toHex(' '))
        << std::hex << int(c.codigo);
}

// The check of the analyzer's replies, as the frame handler compares it (low byte first).
TEST(ProtocoloCortex, ChecksumDasRespostas) {
  for (const QByteArray& quadro : {BytesGas({0x80, 0x00, 0x00, 0x00, 0x38, 0x3A}),
                                   BytesGas({0x8B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2E, 0x56})}) {
    const auto* q = reinterpret_cast<const std::uint8_t*>(quadro.constData());
    // The two check bytes count neither in the frame length nor in the sum: the 10-byte reply
    // gives n = 8.
    const int n = static_cast<int>(quadro.size()) - 2;
    EXPECT_EQ(n, ComprimentoQuadro(q[0]));
    EXPECT_EQ(ChecksumW14(q, static_cast<std::size_t>(n)), q[n] | (q[n + 1] << 8))
        << quadro.toHex(' ').constData();
  }
  EXPECT_EQ(ComprimentoQuadro(0xC5), 2);
  EXPECT_EQ(ComprimentoQuadro(0x94), 50);
}

TEST(ProtocoloCortex, FatoresBTPSESTPD) {
  EXPECT_NEAR(FatorBTPS(22.0, 760.0), 1.0910, 0.0001);
  EXPECT_NEAR(FatorSTPD(22.0, 760.0), 0.9013, 0.0001);
}

TEST(ProtocoloCortex, ValoresDeUmQuadroDeDados) {
  SimMetalyzer::Respiracao r;
  r.VolumeMl = 500;
  r.FreqResp = 20.0;
  r.Temperatura = 22.0;
  r.PressaoHpa = 1013;
  r.O2Ml = 15.0;
  r.CO2Ml = 12.0;
  r.FeO2 = 16.25;
  r.FeCO2 = 4.1;
  const QByteArray quadro = SimMetalyzer::QuadroDados(r);
  const ValoresRespiracao v =
      DecodificaQuadroDados(reinterpret_cast<const std::uint8_t*>(quadro.constData()));
  // 500 ml x 20 breaths = 10 l/min, times the BTPS factor of about 1.0910.
  EXPECT_NEAR(v.VEBTPS, 10.910, 0.001);
  // The gas volumes are brought from BTPS to STPD: 15 ml x 20 = 0.3 l/min, and 0.3 x 0.9013 /
  // 1.0910 = 0.2478.
  EXPECT_NEAR(v.VO2STPD, 0.2478, 0.0001);
  EXPECT_NEAR(v.VCO2STPD, 0.1982, 0.0001);
  EXPECT_NEAR(v.FeO2, 16.25, 1e-4);
  EXPECT_NEAR(v.FeCO2, 4.1, 1e-4);
  EXPECT_NEAR(v.FreqResp, 20.0, 1e-4);
  EXPECT_NEAR(v.Temperatura, 22.0, 1e-4);
  EXPECT_NEAR(v.PressaoBarometrica, 1013 * 0.7500617, 1e-3);
  EXPECT_NEAR(v.VESTPD, 10.0 * FatorSTPD(22.0, 1013 * 0.7500617), 1e-4);
}
