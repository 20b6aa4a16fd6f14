/*
 * Carries the ramp between the console's parameters and the dialog, in both directions around one
 * modal run. The dialog belongs to the caller and is reused, so fields not primed here keep what
 * they held.
 */
#include "ProtocoloRampaConsole.h"

#include "ServicosJanelas.h"
#include "frmParametrosRampa.h"

int MostraProtocoloRampa(TpFrmProtocoloRampa& d, TParametrosRampa& p) {
  d.VelocidadeInicial = p.VelocidadeInicial;
  d.InclinacaoInicial = p.InclinacaoInicial;
  d.CargaInicial = p.CargaInicial;
  d.AjusteDuranteExame = p.RampaEmCurso;
  // Final values are primed only for a ramp in course; a new ramp starts from the dialog's own.
  if (p.RampaEmCurso) {
    d.VelocidadeFinal = p.VelocidadeFinal;
    d.InclinacaoFinal = p.InclinacaoFinal;
    d.CargaFinal = p.CargaFinal;
  }
  const int resultado = d.exec();
  // Everything is copied back whatever the result, so p can change even when the dialog is not
  // accepted; the caller decides by the returned value.
  p.VelocidadeInicial = d.VelocidadeInicial;
  p.InclinacaoInicial = d.InclinacaoInicial;
  p.CargaInicial = d.CargaInicial;
  p.VelocidadeFinal = d.VelocidadeFinal;
  p.InclinacaoFinal = d.InclinacaoFinal;
  p.CargaFinal = d.CargaFinal;
  p.SegundosPorPassoVelocidade = d.IntervaloVelocidade;
  p.SegundosPorPassoInclinacao = d.IntervaloInclinacao;
  p.SegundosPorPassoCarga = d.IntervaloCarga;
  p.PassosVelocidade = d.PassosVelocidade;
  p.PassosInclinacao = d.PassosInclinacao;
  p.PassosCarga = d.PassosCarga;
  return resultado;
}
