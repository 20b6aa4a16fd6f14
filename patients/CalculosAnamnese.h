#pragma once

#include <QString>
#include <optional>

// Predicted values of the anamnesis, in single precision.
namespace CalculosAnamnese {

// Body-mass index (kg/m²); 0 unless weight and height are positive.
float CalculaIMC(float peso, float estatura);

struct Espirometria {
  float MVV = 0;   // l/min
  float FEV1 = 0;  // l/min
};
// Predicted MVV and FEV1 from age, height (cm) and sex ("Masculino" or other); none where the
// formula gives no positive volume (a newborn's height, for one).
std::optional<Espirometria> CalculaMVVPrevista(int idade, float estatura, const QString& sexo);

// Terms of the configured VO2max formula (used when Configurada).
struct TermosVO2Max {
  bool Configurada = false;
  float Sexo = 0, Constante = 0, Idade = 0, IMC = 0, AtividadeFisica = 0;
};
// Predicted VO2max (ml/kg/min): the configured formula over the sex code (1 male, 2
// female) and activity code (3 "Atleta", 2 "Ativo", 1 otherwise), or the default
// formula by sex, × 1.11 on a treadmill ("Esteira"); none where the formula gives no positive
// value (past the ages it holds for).
std::optional<float> CalculaVO2MaxPrevisto(int idade, const QString& sexo, const QString& condicionamento,
                                           float imc, const QString& ergometro, const TermosVO2Max& termos);
// Predicted VO2 at the anaerobic threshold from the predicted VO2max.
float CalculaVO2LAPrevisto(float vo2Max, int idade, const QString& sexo);

}  // namespace CalculosAnamnese
