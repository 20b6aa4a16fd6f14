#include <gtest/gtest.h>

#include "Bancada.h"
#include "ProtocoloEsteira.h"

namespace P = ProtocoloEsteira;

TEST(ProtocoloEsteira, QuadrosDeCadaFamilia) {
  struct Caso {
    const char* nome;
    QByteArray obtido;
    QByteArray esperado;
  };
  const Caso casos[] = {
      {"KT 0, 10 km/h, 26 %", P::QuadroKT(0, 150, 52), Bytes({0xA0, 0x96, 0x34})},
      {"KT 4, 30 km/h, 26 %", P::QuadroKT(4, 300, 52), Bytes({0xA0, 0x01, 0x2C, 0x34})},
      {"EG700X 10 km/h", P::TextoEG700X(0xA3, P::VelocidadeEG700X(10)),
       Bytes({0xA3, 0x30, 0x30, 0x36, 0x32})},
      {"EG700X 12.5 %", P::TextoEG700X(0xA4, P::InclinacaoEG700X(12.5f)), Bytes({0xA4, '0', '1', '2', '5'})},
      {"Trackmaster 12.5 km/h", P::QuadroTrackmaster(0xA3, 12.5f), Bytes({0xA3, 0x30, 0x31, 0x32, 0x35})},
      {"Trackmaster 19.2 km/h", P::QuadroTrackmaster(0xA3, 19.2f),
       QByteArray("\xA3"
                  "0192")},
      {"Trackmaster 4.6 km/h rounds", P::QuadroTrackmaster(0xA3, 4.6f),
       QByteArray("\xA3"
                  "0046")},
      {"Trackmaster 2.3 rounds", P::QuadroTrackmaster(0xA3, 2.3f),
       QByteArray("\xA3"
                  "0023")},
      {"Trackmaster 7 %", P::QuadroTrackmaster(0xA4, 7), Bytes({0xA4, 0x30, 0x30, 0x37, 0x30})},
      {"Trackmaster 0 %", P::QuadroTrackmaster(0xA4, 0), Bytes({0xA4, 0x30, 0x30, 0x30, 0x30})},
      {"Kelvanor 10 km/h", P::QuadroKelvanor('Q', P::CodigoVelocidadeKelvanor(10)),
       Bytes({0x02, 0x51, 0x56})},
      {"Kelvanor 12.5 %", P::QuadroKelvanor('R', P::CodigoInclinacaoKelvanor(12.5f)),
       Bytes({0x02, 0x52, 0x26})},
      {"Kelvanor 300 10 km/h", P::QuadroKelvanor300('Q', P::Decimos(10)), Bytes({0x02, 0x51, 0x00, 0x64})},
      {"Kelvanor 300 12.5 %", P::QuadroKelvanor300('R', P::Decimos(12.5f)), Bytes({0x02, 0x52, 0x00, 0x7D})},
      {"RT300 10 km/h 5 %",
       P::QuadroRT300(2, P::RT300_CORRER, Bytes({P::CodigoVelocidadeRT300(10), P::CodigoInclinacaoRT300(5)})),
       Bytes({0x33, 0x02, 0x70, 0x02, 0x56, 0x05, 0x10})},
      {"RT300 stop", P::QuadroRT300(2, P::RT300_PARAR), Bytes({0x33, 0x02, 0x80, 0x00, 0xB1})},
      {"RT300 reset", P::QuadroRT300(2, P::RT300_REINICIAR), Bytes({0x33, 0x02, 0x10, 0x00, 0x21})},
      {"KR320 start", P::QuadroKR320Comando("GO"), Bytes({0x3B, 0x32, 0x47, 0x4F, 0x30, 0x30, 0x3A, 0x00})},
      {"KR320 stop", P::QuadroKR320Comando("ST"), Bytes({0x3B, 0x32, 0x53, 0x54, 0x31, 0x37, 0x3A, 0x00})},
      {"KR320 10 km/h", P::QuadroKR320Valor('V', 10),
       Bytes({0x3B, 0x32, 0x56, 0x30, 0x31, 0x30, 0x30, 0x37, 0x33, 0x3A, 0x00})},
      {"KR320 12.5 %", P::QuadroKR320Valor('E', 12.5f).mid(3, 4), QByteArray("0125")},
  };
  for (const Caso& caso : casos) EXPECT_EQ(caso.obtido.toHex(' '), caso.esperado.toHex(' ')) << caso.nome;
}

TEST(ProtocoloEsteira, CodigosDeVelocidadeEInclinacao) {
  struct Caso {
    const char* nome;
    int obtido;
    int esperado;
  };
  const Caso casos[] = {
      {"Kelvanor 1.5 km/h", P::CodigoVelocidadeKelvanor(1.5f), 1},
      {"Kelvanor 2.0 km/h", P::CodigoVelocidadeKelvanor(2.0f), 6},
      {"Kelvanor 18 km/h", P::CodigoVelocidadeKelvanor(18), 166},
      {"Kelvanor stop", P::CodigoVelocidadeKelvanor(0), 0},
      {"Kelvanor 26 %", P::CodigoInclinacaoKelvanor(26), 52},
      {"Kelvanor 25.5 %", P::CodigoInclinacaoKelvanor(25.5f), 51},
      {"Kelvanor 24.5 %", P::CodigoInclinacaoKelvanor(24.5f), 50},
      {"Kelvanor 0.5 %", P::CodigoInclinacaoKelvanor(0.5f), 26},
      {"Kelvanor 7 %", P::CodigoInclinacaoKelvanor(7), 7},
      {"RT300 1.5 km/h", P::CodigoVelocidadeRT300(1.5f), 1},
      {"RT300 2.0 km/h", P::CodigoVelocidadeRT300(2.0f), 6},
      {"RT300 25 km/h", P::CodigoVelocidadeRT300(25), 236},
      {"RT300 2.3 km/h rounds", P::CodigoVelocidadeRT300(2.3f), 9},
      {"RT300 4.6 km/h rounds", P::CodigoVelocidadeRT300(4.6f), 32},
      {"RT300 7.8 %", P::CodigoInclinacaoRT300(7.8f), 7},
      {"EG700X 4.6 km/h", P::VelocidadeEG700X(4.6f), 29},
  };
  for (const Caso& caso : casos) EXPECT_EQ(caso.obtido, caso.esperado) << caso.nome;
}

TEST(ProtocoloEsteira, RespostasValidas) {
  EXPECT_TRUE(P::RespostaRT300Valida(Bytes({0x33, 0x01, 0x06, 0x02, 0x00, 0x00, 0x36})));
  EXPECT_FALSE(P::RespostaRT300Valida(Bytes({0x33, 0x01, 0x06, 0x02, 0x00, 0x00, 0x35})));
  EXPECT_TRUE(P::RespostaRT300Valida(Bytes({0x33, 0x01, 0x15, 0x01, 0x00, 0x26})));
  EXPECT_FALSE(P::RespostaRT300Valida(Bytes({0x33, 0x01, 0x06, 0x03, 0x00, 0x00, 0x37})));
  EXPECT_TRUE(P::RespostaKR320Valida(";2V010073:"));
  EXPECT_FALSE(P::RespostaKR320Valida(";2V010074:"));
  EXPECT_TRUE(P::RespostaKR320Valida(";2GO00:"));
}
