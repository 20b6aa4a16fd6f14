/*
 * Checks typed speeds, loads and grades against their limits, formats the values in force and
 * advances ramps one step at a time. Speeds are kept in km/h and turned into mph only for texts. A
 * refused entry returns the previous value's text with a message, and its Valor stays 0, so Aceita
 * must be looked at first.
 */
#include "RegrasEsteira.h"

#include "Numbers.h"

QString TextoVelocidadeEmVigor(float valor, bool bicicleta, int unidadeVelocidade) {
  if (bicicleta) return FormatFloat("###0", valor);
  return FormatFloat("#0.0", unidadeVelocidade == 0 ? valor * MilhasPorKm : valor);
}

QString TextoInclinacaoEmVigor(float valor) { return FormatFloat("#0.0", valor); }

TEntradaEsteira AvaliaEntradaVelocidade(double numero, float anterior, bool bicicleta, int unidadeVelocidade,
                                        float velocidadeMaxima) {
  TEntradaEsteira r;
  if (bicicleta) {
    r.Aceita = numero >= 0 && numero <= CargaMaximaBicicleta;
    if (!r.Aceita) {
      r.Texto = TextoVelocidadeEmVigor(anterior, true, unidadeVelocidade);
      r.Mensagem = "A carga da bicicleta deve estar entre 0 e " + FormatFloat("#0.0", CargaMaximaBicicleta) + " W.";
      return r;
    }
    r.Valor = static_cast<float>(numero);
    r.Texto = FormatFloat("#0.0", numero);
    return r;
  }
  const bool mph = unidadeVelocidade == 0;
  const double fator = mph ? MilhasPorKm : 1.0;
  // Converted before the check because velocidadeMaxima is in km/h; 5 typed in mph is compared as
  // about 8.05.
  const double kmh = mph ? numero * KmPorMilha : numero;
  r.Aceita = kmh >= 0 && kmh <= velocidadeMaxima;
  if (!r.Aceita) {
    r.Texto = TextoVelocidadeEmVigor(anterior, false, unidadeVelocidade);
    // The limit is shown in the unit being typed: 16 km/h reads as 9.9 mph.
    r.Mensagem = "A velocidade deve estar entre 0 e " + FormatFloat("#0.0", velocidadeMaxima * fator) +
                 (mph ? " mph." : " km/h.");
    return r;
  }
  r.Valor = static_cast<float>(kmh);
  r.Texto = FormatFloat("#0.0", kmh * fator);
  return r;
}

TEntradaEsteira AvaliaEntradaInclinacao(double numero, float anterior, float inclinacaoMaxima) {
  TEntradaEsteira r;
  r.Aceita = numero >= 0 && numero <= inclinacaoMaxima;
  if (!r.Aceita) {
    r.Texto = TextoInclinacaoEmVigor(anterior);
    r.Mensagem = "A inclinação da esteira deve estar entre 0 e " + FormatFloat("#0.0", inclinacaoMaxima) + " %.";
    return r;
  }
  r.Valor = static_cast<float>(numero);
  r.Texto = FormatFloat("#0.0", numero);
  return r;
}

bool PassoRampa(float& valor, float final, int passos, float maximo, float passo) {
  // Slightly less than a step, so float error does not lose the last one: from 7.9 to 8.0 the gap
  // of about 0.1 still exceeds 0.099.
  const float folga = passo - 0.001f;
  // With passos not 0 the value goes on past final: a load of 100 with final 100 still rises to
  // 105, as the maximum is 1000. With passos 0 it stops at 100.
  if (final - valor > folga || (passos != 0 && maximo - valor > folga)) {
    valor += passo;
    return true;
  }
  return false;
}
