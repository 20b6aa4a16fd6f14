#pragma once

#include "EnvioDicom.h"

class TpFrmCentralDeImpressao;
class TpFrmImpressao;
class TpJanelaMonitorECG;

// The console and print side of the DICOM send: the print-selection dialog's
// boxes, the print centre in image mode, and the console's save and close commands.
class TEnvioDicomConsole : public TLadoEnvioDicom {
 public:
  TEnvioDicomConsole(TpJanelaMonitorECG& janela, TpFrmImpressao& impressao, TpFrmCentralDeImpressao& central);
  bool SelecaoDeImpressao() override;
  bool SalvarHabilitado() const override;
  void Salvar() override;
  bool FecharHabilitado() const override;
  void Fechar() override;
  void EntregaGraficosConsole() override;
  void CalculaIndicesDerivados() override;
  bool ImprimePaginas(const QString& titulo, TPaginasExportacao& paginas) override;
  bool ImpressaoCancelada() const override;
  void VoltaModoImpressora() override;

 private:
  TpJanelaMonitorECG& janela_;
  TpFrmImpressao& impressao_;
  TpFrmCentralDeImpressao& central_;
};
