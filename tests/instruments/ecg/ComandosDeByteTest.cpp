#include <gtest/gtest.h>

#include "ApoioEletro.h"
#include "TEletroBluetooth.h"
#include "TEletroUSB.h"
#include "TEletroUSBR2.h"

namespace {
struct ModuloDeComandos {
  const char* nome;
  std::function<std::unique_ptr<TEletro>(std::unique_ptr<TransporteMemoriaEletro>)> cria;
};

std::unique_ptr<TEletro> ComandosUSBR2(std::unique_ptr<TransporteMemoriaEletro> t) {
  auto e = std::make_unique<TEletroUSBR2>(ConfigEletro(600), std::move(t));
  e->SetTempos(0, 0);
  return e;
}
}  // namespace

// The one-byte commands of each module: the byte on the wire and the flag it sets; a command the
// module does not have writes nothing.
TEST(ComandosDeByte, BytesEFlagsPorModulo) {
  const ModuloDeComandos modulos[] = {
      {"USB",
       [](std::unique_ptr<TransporteMemoriaEletro> t) -> std::unique_ptr<TEletro> {
         return std::make_unique<TEletroUSB>(ConfigEletro(600), std::move(t));
       }},
      {"USB R2", ComandosUSBR2},
      {"Bluetooth", [](std::unique_ptr<TransporteMemoriaEletro> t) -> std::unique_ptr<TEletro> {
         return std::make_unique<TEletroBluetooth>(ConfigEletro(600), std::move(t));
       }}};
  // Bytes of USB, R2 and Bluetooth for each command.
  const struct {
    int codigo;
    const char* bytes[3];
  } tabela[] = {{ComandoBaseLigada, {"B", "B", "B"}},        {ComandoBaseDesligada, {"A", "A", "A"}},
                {ComandoCalibracaoU, {"U", "U", ""}},        {ComandoCalibracaoZ, {"Z", "Z", ""}},
                {ComandoCalibracaoC, {"C", "C", ""}},        {ComandoCalibracaoFalhou, {"F", "F", "F"}},
                {ComandoCalibracaoOk, {"G", "G", "G"}},      {ComandoEletrodoSolto, {"J", "J", "J"}},
                {ComandoEletrodoOk, {"K", "K", "K"}},        {ComandoSimulador, {"L", "L", "L"}},
                {ComandoAposSincronia, {"", "l", "l"}},      {ComandoD, {"", "d", "d"}}};
  for (int m = 0; m < 3; ++m) {
    SCOPED_TRACE(modulos[m].nome);
    auto t = std::make_unique<TransporteMemoriaEletro>();
    TransporteMemoriaEletro* link = t.get();
    std::unique_ptr<TEletro> e = modulos[m].cria(std::move(t));
    ASSERT_EQ(e->CodigoErro(), 0);
    for (const auto& linha : tabela) {
      SCOPED_TRACE(linha.codigo);
      e->Comando(linha.codigo);
      EXPECT_EQ(link->PegaEscritos(), QByteArray(linha.bytes[m]));
      if (linha.codigo == ComandoBaseLigada || linha.codigo == ComandoBaseDesligada) {
        EXPECT_EQ(e->ModoBase(), linha.codigo == ComandoBaseLigada);
      }
    }
    EXPECT_TRUE(e->ModoSimulador());
  }
}
