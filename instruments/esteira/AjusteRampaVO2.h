#pragma once

// Treadmill ramp adjustments that keep the oxygen uptake of the ramp (ACSM equations,
// speed in km/h, grade in %): walking (any exercise type but 1) or running (type 1).
struct TCoeficientesVO2 {
  float A = 0, B = 0;
};
TCoeficientesVO2 CoeficientesVO2(int tipoExercicio);
float VO2Esteira(const TCoeficientesVO2& c, float velocidade, float inclinacao);

// The grade (rounded to 0.5 %, within 0..maxima) that keeps vo2 at speed v; a speed of 0
// gives the maximum grade.
float InclinacaoParaVO2(const TCoeficientesVO2& c, float vo2, float v, float inclinacaoMaxima);
// The speed (not rounded, within 0..maxima) that keeps vo2 at grade g.
float VelocidadeParaVO2(const TCoeficientesVO2& c, float vo2, float g, float velocidadeMaxima);
