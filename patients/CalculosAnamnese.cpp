/*
 * Computes predicted values for a patient from age, body measures and sex, as free functions
 * without shared state. The VO2max result feeds the threshold prediction, so an empty optional has
 * to be handled before that call.
 */
#include "CalculosAnamnese.h"

namespace CalculosAnamnese {

namespace {
bool Masculino(const QString& sexo) { return sexo == "Masculino"; }
}  // namespace

float CalculaIMC(float peso, float estatura) {
  // Written as a negated comparison so that NaN is rejected along with zero and negative values.
  if (!(peso > 0) || !(estatura > 0)) return 0;
  return static_cast<float>(peso / ((estatura * 0.01) * (estatura * 0.01)));
}

std::optional<Espirometria> CalculaMVVPrevista(int idade, float estatura, const QString& sexo) {
  // A man of 40 and 175 cm: (7.527 - 1.16 - 2.492) * 37.5 = about 145 l/min.
  const float mvv = Masculino(sexo) ? (0.04301f * estatura - 0.029f * idade - 2.492f) * 37.5f
                                    : (0.03953f * estatura - 0.025f * idade - 2.604f) * 37.5f;
  if (!(mvv > 0)) return std::nullopt;
  // The factor is 1 / 37.5, so FEV1 is the bracket of the formula above, about 3.87 in that
  // example.
  return Espirometria{mvv, mvv * 0.026666667f};
}

std::optional<float> CalculaVO2MaxPrevisto(int idade, const QString& sexo, const QString& condicionamento,
                                           float imc, const QString& ergometro, const TermosVO2Max& termos) {
  float vo2 = 0;
  if (termos.Configurada) {
    const float codigoSexo = Masculino(sexo) ? 1.0f : 2.0f;
    const float atividade = condicionamento == "Atleta" ? 3.0f : condicionamento == "Ativo" ? 2.0f : 1.0f;
    vo2 = codigoSexo * termos.Sexo + termos.Constante + idade * termos.Idade + termos.IMC * imc +
          atividade * termos.AtividadeFisica;
  } else {
    vo2 = Masculino(sexo) ? 60.0f - 0.55f * idade : 48.0f - 0.37f * idade;
    if (ergometro == "Esteira") vo2 *= 1.11f;
  }
  if (!(vo2 > 0)) return std::nullopt;
  return vo2;
}

float CalculaVO2LAPrevisto(float vo2Max, int idade, const QString& sexo) {
  // The fraction grows with age: at 40 it is 0.55 for men and 0.56 otherwise.
  const float fator = Masculino(sexo) ? ((idade - 20) * 0.1f + 53.0f) * 0.01f : ((idade - 20) * 0.2f + 52.0f) * 0.01f;
  return vo2Max * fator;
}

}  // namespace CalculosAnamnese
