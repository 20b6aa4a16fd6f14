#pragma once

#include <memory>
#include <vector>

#include "TCursorCanal.h"

// The cursors of one trace; an item's index is its place in the collection.
class TColecaoCursores {
 public:
  TCursorCanal* Adiciona();
  // nullptr outside 0 .. Count() - 1.
  TCursorCanal* PegaCursor(int indice) const;
  int Count() const { return static_cast<int>(itens_.size()); }

 private:
  std::vector<std::unique_ptr<TCursorCanal>> itens_;
};
