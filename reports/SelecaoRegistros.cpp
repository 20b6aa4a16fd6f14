/*
 * Sizes the per-record vector and checks the range before each index is cast to size_t.
 */
#include "SelecaoRegistros.h"

void TSelecaoRegistros::Recria(int registros) {
  // A negative count gives one entry, like 0.
  valores_.assign(static_cast<std::size_t>(registros < 0 ? 1 : registros + 1), 0);
}

uint8_t TSelecaoRegistros::Valor(int indice) const {
  return indice >= 0 && indice < Tamanho() ? valores_[static_cast<std::size_t>(indice)] : 0;
}

void TSelecaoRegistros::Define(int indice, uint8_t valor) {
  if (indice >= 0 && indice < Tamanho()) valores_[static_cast<std::size_t>(indice)] = valor;
}
