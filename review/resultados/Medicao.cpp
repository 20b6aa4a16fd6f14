/*
 * Carries "not measured" through field access and arithmetic as an empty optional.
 */
#include "Medicao.h"

#include "TField.h"

namespace Medicao {

Valor Le(const TField& campo) {
  if (campo.IsNull()) return std::nullopt;
  return static_cast<float>(campo.AsFloat());
}

void Grava(TField& campo, Valor valor) {
  if (valor)
    campo.SetAsFloat(*valor);
  else
    campo.Clear();
}

Valor Soma(Valor a, Valor b) {
  if (!a || !b) return std::nullopt;
  return *a + *b;
}

Valor Produto(Valor a, Valor b) {
  if (!a || !b) return std::nullopt;
  return *a * *b;
}

Valor Quociente(Valor a, Valor b, float padrao) {
  if (!a || !b) return std::nullopt;
  // Reached only with both values present, so padrao never hides a missing one: 5 / 0 with padrao
  // 1 gives 1.
  return *b > 0 ? *a / *b : padrao;
}

}  // namespace Medicao
