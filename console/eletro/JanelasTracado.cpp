/*
 * Supplies the console's trace windows as callbacks in TJanelasConsole. Each callback builds its
 * form for one modal run, and an exec result of 1 means accepted. Only empty entries are filled,
 * so calling this again replaces nothing.
 */
#include "JanelasTracado.h"

#include "ServicosJanelas.h"
#include "frmAjusteFiduciais.h"
#include "frmConfigGraficos.h"
#include "frmCorDoTracado.h"

void RegistraJanelasTracado(TJanelasConsole& janelas) {
  if (!janelas.AjusteFiduciais)
    janelas.AjusteFiduciais = [](QWidget* dono, const QString& titulo, TDadosFiduciais& d) {
      TpFrmAjusteFiduciais janela(dono);
      janela.setWindowTitle(titulo);
      janela.FrequenciaCardiaca = d.FrequenciaCardiaca;
      janela.PicoR = d.PicoR;
      janela.PosicaoISP = d.PosicaoISP;
      janela.PosicaoPTJ = d.PosicaoPTJ;
      // The form's PosicaoPTY carries DistanciaJY, both here and on the way back.
      janela.PosicaoPTY = d.DistanciaJY;
      janela.CarregaMedia(d.Media.data(), static_cast<int>(d.Media.size()));
      janela.SetDistanciaJY(d.ModoJY);
      // Leaving here keeps the caller's mode and positions as they were; they are copied back only
      // after acceptance.
      if (janela.exec() != 1) return false;
      d.ModoJY = janela.GetDistanciaJY();
      d.DistanciaJY = janela.PosicaoPTY;
      d.PosicaoISP = janela.PosicaoISP;
      d.PosicaoPTJ = janela.PosicaoPTJ;
      return true;
    };
  if (!janelas.ConfigGrafico)
    janelas.ConfigGrafico = [](QWidget*, TdvlGraph* grafico) {
      TpFrmConfigGraficos janela;
      // The form receives the caller's graph by pointer, not a copy.
      janela.GraficoAlvo = grafico;
      return janela.exec() == 1;
    };
  if (!janelas.CorDoTracado)
    janelas.CorDoTracado = [](QWidget*) {
      TpFrmCorDoTracado janela;
      // -1 tells the caller that no choice was accepted.
      return janela.exec() == 1 ? janela.OndeAplicar : -1;
    };
}
