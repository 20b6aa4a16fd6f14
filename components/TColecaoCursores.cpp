#include "TColecaoCursores.h"

TCursorCanal* TColecaoCursores::Adiciona() {
  itens_.push_back(std::make_unique<TCursorCanal>());
  return itens_.back().get();
}

TCursorCanal* TColecaoCursores::PegaCursor(int indice) const {
  if (indice < 0 || indice >= Count()) return nullptr;
  return itens_[static_cast<std::size_t>(indice)].get();
}
