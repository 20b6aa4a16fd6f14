#pragma once

#include <malloc.h>

#include <fstream>
#include <string>

// Resident (VmRSS:) or peak resident (VmHWM:) memory of the process in bytes (Linux).
inline double MemoriaProcesso(const char* chave) {
  std::ifstream status("/proc/self/status");
  std::string linha;
  while (std::getline(status, linha))
    if (linha.rfind(chave, 0) == 0) return std::stod(linha.substr(std::string(chave).size())) * 1024;
  return 0;
}

// Peak memory of one phase above what was resident when it started.
class PicoDeMemoria {
 public:
  PicoDeMemoria() {
    malloc_trim(0);  // memory freed by earlier phases goes back, so the phase cannot reuse it unseen
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak to the current size
    base_ = MemoriaProcesso("VmRSS:");
  }
  double Bytes() const { return MemoriaProcesso("VmHWM:") - base_; }

 private:
  double base_;
};
