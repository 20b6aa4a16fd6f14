/*
 * Drives the print selection, the print centre and the main window on behalf of the DICOM send.
 * ImprimePaginas switches the print centre to image mode, prints, and hands back access to the
 * page images; VoltaModoImpressora undoes that mode and has to be called separately afterwards.
 */
#include "EnvioDicomConsole.h"

#include <QAction>
#include <QCheckBox>

#include "FrmCentralDeImpressao.h"
#include "ServicosJanelas.h"
#include "frmImpressao.h"
#include "frmRelatorio.h"
#include "main.h"

TEnvioDicomConsole::TEnvioDicomConsole(TpJanelaMonitorECG& janela, TpFrmImpressao& impressao,
                                       TpFrmCentralDeImpressao& central)
    : janela_(janela), impressao_(impressao), central_(central) {}

bool TEnvioDicomConsole::SelecaoDeImpressao() {
  impressao_.ModoSalvar = false;
  // The stored configuration is loaded before the boxes are scanned, so the answer reflects it;
  // one checked box is enough.
  impressao_.LeConfiguracao();
  for (const QCheckBox* caixa : impressao_.findChildren<QCheckBox*>())
    if (caixa->isChecked()) return true;
  return false;
}

bool TEnvioDicomConsole::SalvarHabilitado() const { return janela_.Acao("pMenuItemSalvar")->isEnabled(); }

void TEnvioDicomConsole::Salvar() { janela_.SalvaExame(); }

bool TEnvioDicomConsole::FecharHabilitado() const { return janela_.Acao("pMenuItemFechar")->isEnabled(); }

void TEnvioDicomConsole::Fechar() { janela_.FechaExame(); }

void TEnvioDicomConsole::EntregaGraficosConsole() {
  // The print centre's array fixes how many graphs are handed over; slot i receives the window's
  // graph i.
  for (int i = 0; i < static_cast<int>(central_.GraficosConsole.size()); ++i)
    central_.GraficosConsole[static_cast<std::size_t>(i)] = janela_.Grafico(i);
}

void TEnvioDicomConsole::CalculaIndicesDerivados() {
  // The callback is optional, and the step is skipped when none is registered.
  if (JanelasConsole().CalculaIndicesDerivados) JanelasConsole().CalculaIndicesDerivados();
}

bool TEnvioDicomConsole::ImprimePaginas(const QString& titulo, TPaginasExportacao& paginas) {
  central_.LimpaSelecao();
  central_.ModoImagem();
  impressao_.CopiaSecoes();
  // The export leaves out the records marked not to print, even when the print throws.
  struct Exportando {
    TpFrmCentralDeImpressao& central;
    explicit Exportando(TpFrmCentralDeImpressao& c) : central(c) { central.Exportacao = true; }
    ~Exportando() { central.Exportacao = false; }
  };
  bool ok = false;
  {
    // The inner scope clears Exportacao as soon as printing ends, before the pages are handed
    // over.
    const Exportando exportando(central_);
    ok = central_.Imprime(titulo, true, true) && !central_.Cancelado;
  }
  TpFrmRelatorio& relatorio = central_.Relatorio();
  paginas.Quantidade = relatorio.NumeroDePaginasImagem;
  // Captures the report by reference, so the pages can be fetched only while that report exists.
  // Count and accessor are filled in even when the result is false.
  paginas.Pagina = [&relatorio](int indice) { return relatorio.PaginasImagem.Pagina(indice); };
  return ok;
}

bool TEnvioDicomConsole::ImpressaoCancelada() const { return central_.Cancelado; }

void TEnvioDicomConsole::VoltaModoImpressora() {
  central_.AjustaOrientacao(false);
  central_.ModoImpressora();
  janela_.update();
}
