#pragma once

class TpFrmDialogoConfigGerais;

// The settings the console compares before and after the settings dialog.
struct TInstantaneoConfiguracao {
  bool ControleAutomatico = false;
  int ProtocoloAtivoBicicleta = 0, ProtocoloAtivoEsteira = 0, TipoErgometro = 0, PortaSerial = 0, Modelo = 0;
  int UnidadeAmplitude = 0, PortaOximetro = 0, TipoOximetro = 0, PortaAnalisador = 0, TipoAnalisador = 0;
  int MarcadorMaximo = 0, MarcadorLA = 0, PortaEletro = 0, VersaoEletro = 0;
  bool LubrificacaoAutomatica = false;
};
TInstantaneoConfiguracao InstantaneoConfiguracao(const TpFrmDialogoConfigGerais& config);

// The acquisition module's port or version changed (takes effect at the next start).
bool EletroAlterado(const TInstantaneoConfiguracao& antes, const TInstantaneoConfiguracao& depois);
// The ergometer type, or the active protocol of the same type, changed.
bool ProtocoloAlterado(const TInstantaneoConfiguracao& antes, const TInstantaneoConfiguracao& depois);
// Any setting of a device the console opens (treadmill, analyzer, oximeter) changed.
bool DispositivosAlterados(const TInstantaneoConfiguracao& antes, const TInstantaneoConfiguracao& depois);
// A setting that needs the treadmill reopened (and so reset) changed.
bool EsteiraAlterada(const TInstantaneoConfiguracao& antes, const TInstantaneoConfiguracao& depois);

// The dialog may make a ramp protocol the active one unless a live exam is in exercise
// and protocols exist.
bool PermiteRampaAtivaNoDialogo(bool haProtocolos, int modo, int fase);
