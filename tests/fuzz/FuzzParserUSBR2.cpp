// libFuzzer target of the second USB module's frame parser, its status evaluation and the processing
// behind it (input layout in EntradaFuzzEletro.h).
#include "EntradaFuzzEletro.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  if (!FuzzEletro::ExecutaR2(dados, n)) __builtin_trap();
  return 0;
}
