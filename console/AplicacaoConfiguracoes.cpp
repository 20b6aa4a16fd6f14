/*
 * Copies the settings into a plain value, so that a copy taken before the dialog can be compared
 * with one taken after it. The comparisons read only their two arguments, the earlier copy as a
 * and the later as d, and keep no state. The treadmill test is nested in the device test, while
 * the acquisition module has its own.
 */
#include "AplicacaoConfiguracoes.h"

#include "ModosConsole.h"
#include "frmDialogoConfigGerais.h"

TInstantaneoConfiguracao InstantaneoConfiguracao(const TpFrmDialogoConfigGerais& c) {
  TInstantaneoConfiguracao s;
  s.ControleAutomatico = c.ControleAutomatico;
  s.ProtocoloAtivoBicicleta = c.ProtocoloAtivoBicicleta;
  s.ProtocoloAtivoEsteira = c.ProtocoloAtivoEsteira;
  s.TipoErgometro = c.TipoErgometro;
  s.PortaSerial = c.PortaSerial;
  s.Modelo = c.Modelo;
  s.UnidadeAmplitude = c.UnidadeAmplitude;
  s.PortaOximetro = c.PortaOximetro;
  s.TipoOximetro = c.TipoOximetro;
  s.PortaAnalisador = c.PortaAnalisador;
  s.TipoAnalisador = c.TipoAnalisador;
  s.MarcadorMaximo = c.MarcadorMaximo;
  s.MarcadorLA = c.MarcadorLA;
  s.PortaEletro = c.PortaEletro;
  s.VersaoEletro = c.VersaoEletro;
  s.LubrificacaoAutomatica = c.LubrificacaoAutomatica;
  return s;
}

bool EletroAlterado(const TInstantaneoConfiguracao& a, const TInstantaneoConfiguracao& d) {
  return a.PortaEletro != d.PortaEletro || a.VersaoEletro != d.VersaoEletro;
}

bool ProtocoloAlterado(const TInstantaneoConfiguracao& a, const TInstantaneoConfiguracao& d) {
  if (a.TipoErgometro != d.TipoErgometro) return true;
  // The types are equal here, so d's type stands for both. With type 1, a treadmill protocol going
  // from 2 to 5 returns false.
  return d.TipoErgometro == 1 ? a.ProtocoloAtivoBicicleta != d.ProtocoloAtivoBicicleta
                              : a.ProtocoloAtivoEsteira != d.ProtocoloAtivoEsteira;
}

bool EsteiraAlterada(const TInstantaneoConfiguracao& a, const TInstantaneoConfiguracao& d) {
  return a.TipoErgometro != d.TipoErgometro || a.ControleAutomatico != d.ControleAutomatico ||
         a.PortaSerial != d.PortaSerial || a.Modelo != d.Modelo;
}

bool DispositivosAlterados(const TInstantaneoConfiguracao& a, const TInstantaneoConfiguracao& d) {
  // A change that reopens the treadmill therefore also counts as a device change; PortaEletro and
  // VersaoEletro do not.
  return EsteiraAlterada(a, d) || a.PortaAnalisador != d.PortaAnalisador || a.TipoAnalisador != d.TipoAnalisador ||
         a.PortaOximetro != d.PortaOximetro || a.TipoOximetro != d.TipoOximetro ||
         a.LubrificacaoAutomatica != d.LubrificacaoAutomatica;
}

bool PermiteRampaAtivaNoDialogo(bool haProtocolos, int modo, int fase) {
  // All three conditions must hold to refuse: phase 30 in another mode still returns true.
  return !(haProtocolos && modo == MODO_EXAME && fase == 30);
}
