// libFuzzer target of the wireless modules' block parser: blocks, status reports, resend requests,
// pause requests and polls (input layout in EntradaFuzzEletro.h).
#include "EntradaFuzzEletro.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  if (!FuzzEletro::ExecutaSemFio(dados, n)) __builtin_trap();
  return 0;
}
