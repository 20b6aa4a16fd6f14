#pragma once

// Rules of the controls panel actions and of the phase button, without widgets.

// Modal results of the controls form.
enum ResultadoControles {
  CONTROLES_OK = 1,
  CONTROLES_FIM_EXAME = 9,
  CONTROLES_PROTOCOLO = 500,
  CONTROLES_AJUSTA_RAMPA = 600,
  CONTROLES_MUDA_RAMPA = 700,
};

// Heartbeat beep after the form closed: the module's beep follows the box;
// the setting changes (and counts as a change) only when it differs.
struct AcaoBeep {
  bool Liga = false;
  bool AlteraConfiguracao = false;
};
AcaoBeep DecideBeep(bool caixaMarcada, bool configuracao);

// A treadmill ramp adjusted to a new speed: when the speed ramp has no rise
// left or the new speed is not above the ramp's, the new speed becomes the final
// one; the speed steps left follow from the final speed.
struct AjusteRampa {
  float VelocidadeFinal = 0;
  float VelocidadeRampa = 0;
  int PassosVelocidade = 0;
};
AjusteRampa AjustaRampa(float velocidadeRampa, float velocidadeFinal, float ajustada);

// Interval of a ramp timer from the dialog's seconds per step (truncated milliseconds).
int IntervaloRampaMs(float segundosPorPasso);

// Phase after rest for the phase button: pre-exercise when training is used
// with a cycle ergometer or a treadmill under automatic control, else exercise.
int FaseAposRepouso(bool utilizarTreinamento, int tipoErgometro, bool controleAutomatico);
