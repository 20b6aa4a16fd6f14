/*
 * Turns a target or predicted VO2 into the end point of an exercise ramp, then into the step
 * counts, intervals and per-minute rates that drive it. The VO2 equations are linear in load, and
 * in speed at a fixed grade, so they are solved directly without iteration. CalculaRampaPeloVO2
 * sets only the treadmill end point, and the rates stay as they were until AtualizaTaxasDaRampa
 * runs. PreparaBicicleta does both for the cycle.
 */
#include "CalculoRampa.h"

#include <algorithm>
#include <cmath>

#include "Dialogs.h"

namespace {

// Running at 10 km/h on the flat gives 33.5 + 3.5 = 37 ml/kg/min; the last term does not depend on
// speed or grade.
float VO2Corrida(float v, float g) { return 3.35f * v + 0.15075f * v * g + 3.5f; }
float VO2Caminhada(float v, float g) { return 1.675f * v + 0.3015f * v * g + 3.5f; }

void AvisoRampa(const char* texto) { MostraMensagem(texto, "Atenção!", MB_OK, IconeDialogo::Aviso); }

// Steps of a ramp: trunc(difference / step + 0.5), 0 when the ends are equal.
int PassosRampa(float inicio, float fim, double porPasso) {
  // With 0.2 steps per watt, 0 to 150 W gives 30 steps. A rise of 2 W gives trunc(0.9) = 0, so
  // unequal ends can also yield no step.
  if (fim == inicio) return 0;
  return static_cast<int>(std::trunc(static_cast<double>(fim - inicio) * porPasso + 0.5));
}

}  // namespace

float TCalculoRampa::VO2Esteira(float velocidade, float inclinacao) const {
  const float vo2 = TipoRampa == 1 ? VO2Corrida(velocidade, inclinacao) : VO2Caminhada(velocidade, inclinacao);
  return T1 * vo2 + T2;
}

float TCalculoRampa::VO2Bicicleta(float carga) const {
  return (11.4f * carga + 3.5f * PesoPaciente + 260.0f) / PesoPaciente;
}

float TCalculoRampa::CargaPeloVO2(float vo2) const {
  // Inverse of VO2Bicicleta, since 0.0877193 is 1 / 11.4: at 70 kg, 150 W needs about 31.64
  // ml/kg/min, and 31.64 leads back to about 150 W.
  return ((vo2 - 3.5f) * PesoPaciente - 260.0f) * 0.0877193f;
}

void TCalculoRampa::CalculaRampaPeloVO2() {
  // What speed and grade must supply once the constant term and T2 are taken off; it still carries
  // the factor T1.
  const float alvo = VO2Alvo - 3.5f * T1 - T2;
  float velocidade, inclinacao;
  if (TipoRampa == 1) {
    // Running solves the speed at the start grade, limits it, and lets the grade make up the rest.
    // With T1 = 1, T2 = 0, a target of 45, start grade 0 and a 10 km/h limit, 12.4 km/h is cut to
    // 10 and the grade becomes 8 / 1.5075 = 5.3%.
    velocidade = alvo / (3.35f * T1 + 0.15075f * T1 * InclinacaoInicial);
    if (velocidade > VelocidadeMaxima)
      velocidade = VelocidadeMaxima;
    else if (VelocidadeInicial > velocidade)
      velocidade = VelocidadeInicial;
    // The grade formula divides by the speed, so a standing belt takes the maximum grade instead.
    inclinacao = velocidade == 0 ? InclinacaoMaxima
                                 : (alvo - 3.35f * velocidade * T1) / (0.15075f * velocidade * T1);
    if (inclinacao > InclinacaoMaxima) {
      inclinacao = InclinacaoMaxima;
      AvisoRampa("Nao é possível atingir o VO2 desejado com este Ergômetro!");
    }
    if (InclinacaoInicial > inclinacao) inclinacao = InclinacaoInicial;
    VelocidadeFinal = velocidade;
    InclinacaoFinal = inclinacao;
    VO2Alvo = T1 * VO2Corrida(velocidade, inclinacao) + T2;
    return;
  }
  // Walking goes the other way round: the speed is fixed at 6 km/h or more and the grade is
  // solved. The speed is solved again only if that grade falls outside 0 to the maximum.
  velocidade = std::max(6.0f, VelocidadeInicial);
  inclinacao = (alvo - 1.675f * velocidade * T1) / (0.3015f * velocidade * T1);
  if (inclinacao > InclinacaoMaxima) {
    inclinacao = InclinacaoMaxima;
    velocidade = alvo / (1.675f * T1 + 0.3015f * T1 * InclinacaoMaxima);
  } else if (inclinacao < 0) {
    inclinacao = 0;
    velocidade = alvo / (1.675f * T1);
  }
  if (velocidade > VelocidadeMaxima || velocidade < 0) {
    velocidade = velocidade > VelocidadeMaxima ? VelocidadeMaxima : 0.0f;
    AvisoRampa("Nao é possível atingir o VO2 desejado com caminhada!");
  }
  // The start values are lowered to the end point where needed, so a walking ramp never descends.
  VelocidadeInicial = std::min(VelocidadeInicial, velocidade);
  InclinacaoInicial = std::min(InclinacaoInicial, inclinacao);
  VelocidadeFinal = velocidade;
  InclinacaoFinal = inclinacao;
  VO2Alvo = T1 * VO2Caminhada(velocidade, inclinacao) + T2;
}

void TCalculoRampa::AtualizaTaxasDaRampa() {
  const auto intervalo = [this](int passos) { return passos != 0 ? static_cast<float>(DuracaoTeste) / passos : 0.0f; };
  const auto razao = [](float por, float intervalo) { return intervalo != 0 ? por / intervalo : 0.0f; };
  if (Bicicleta) {
    PassosCarga = PassosRampa(CargaInicial, CargaFinal, 0.2);
    // Without steps the end is tied to the start, so both ends agree with a ramp that does not
    // move.
    if (PassosCarga == 0) CargaFinal = CargaInicial;
    IntervaloCarga = intervalo(PassosCarga);
    // Each step is 5 W, so 300 is 5 W times 60 s: 30 steps in 600 s come every 20 s and make 15
    // W/min. The 6 and 30 below follow from steps of 0.1 km/h and 0.5%.
    RazaoCarga = razao(300.0f, IntervaloCarga);
    return;
  }
  PassosVelocidade = PassosRampa(VelocidadeInicial, VelocidadeFinal, 1.0 / static_cast<double>(0.1f));
  if (PassosVelocidade == 0) VelocidadeFinal = VelocidadeInicial;
  PassosInclinacao = PassosRampa(InclinacaoInicial, InclinacaoFinal, 2.0);
  if (PassosInclinacao == 0) InclinacaoFinal = InclinacaoInicial;
  IntervaloVelocidade = intervalo(PassosVelocidade);
  RazaoVelocidade = razao(6.0f, IntervaloVelocidade);
  IntervaloInclinacao = intervalo(PassosInclinacao);
  RazaoInclinacao = razao(30.0f, IntervaloInclinacao);
}

void TCalculoRampa::PreparaBicicleta(float vo2MaxPrevisto) {
  // A predicted VO2 too low (or absurd) for any load gives no negative steps.
  CargaFinal = std::clamp(CargaPeloVO2(vo2MaxPrevisto), 0.0f, 1000.0f);
  // Keeps the cycle ramp from descending when the predicted end load is below the chosen start.
  if (CargaInicial > CargaFinal) CargaInicial = 0;
  VO2Alvo = VO2Bicicleta(CargaFinal);
  AtualizaTaxasDaRampa();
}

bool TCalculoRampa::ConverteTempoMMSS(QString& texto, int& segundos) {
  if (texto.size() < 5 || texto[2] != ':') return false;
  // Both outputs stay untouched on a rejected text. "08:30 min" is accepted, cut to "08:30" and
  // gives 510 s.
  for (int i : {0, 1, 3, 4})
    if (texto[i] < '0' || texto[i] > '9') return false;
  texto = texto.left(5);
  segundos = texto.left(2).toInt() * 60 + texto.mid(3, 2).toInt();
  return true;
}
