#pragma once

#include <optional>

class TField;

// Numbers of a row as the recalculations read them: empty where the column is NULL (not measured).
// What is computed from an empty value is empty and is stored as NULL, never as 0. Single precision.
namespace Medicao {

using Valor = std::optional<float>;

Valor Le(const TField& campo);
// An empty value clears the column.
void Grava(TField& campo, Valor valor);

Valor Soma(Valor a, Valor b);
Valor Produto(Valor a, Valor b);
// a / b, or padrao when b is not positive.
Valor Quociente(Valor a, Valor b, float padrao);

}  // namespace Medicao
