#pragma once

#include <cstdint>
#include <vector>

// Per-record print choices, indexed by record number (entry 0 unused by the
// 1-lead selection) or by record number - 1 (marked pairs). The array keeps its
// own size: an index outside it reads as not selected and is never written.
class TSelecaoRegistros {
 public:
  // count + 1 entries, all 0.
  void Recria(int registros);
  int Tamanho() const { return static_cast<int>(valores_.size()); }
  uint8_t Valor(int indice) const;
  void Define(int indice, uint8_t valor);

 private:
  std::vector<uint8_t> valores_;
};
