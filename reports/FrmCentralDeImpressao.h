#pragma once

#include <QDialog>
#include <QString>
#include <array>

#include "SecoesDaImpressao.h"
#include "SelecaoRegistros.h"

class QLabel;
class QProgressBar;
class QPushButton;
class TGrafico;
class TPanel;
class TdvlGraph;
class TpDataModuleTolvex;

// The print centre: the progress dialog of a print job and the driver that
// walks the sections of the current exam onto the page composer.
class TpFrmCentralDeImpressao : public QDialog {
 public:
  explicit TpFrmCentralDeImpressao(TpDataModuleTolvex& dm, QWidget* pai = nullptr);
  ~TpFrmCentralDeImpressao() override;

  bool Cancelado = false;
  int NumeroDerivacoesImpressao = 0;
  std::array<QString, 13> NomesCanais;
  TSecoesDaImpressao SecoesDaImpressao;
  std::array<TGrafico*, 16> GraficosConsole{};
  TSelecaoRegistros SelecaoRegistros;
  int NumeroSelecao = 0;
  bool MostraProgresso = true;
  bool Exportacao = false;
  int RegistrosOnLine = 0;
  bool InclinacaoVExVCO2Visivel = false;

  bool ExisteImpressora();
  void LimpaSelecao();
  bool AtualizaProgresso(int porcento);
  void CarregaRegistrosMarcados();
  bool Imprime(const QString& titulo, bool mostraProgresso, bool restauraRetrato);
  // The two VE x VCO2 captions of the calculations block.
  void MostraInclinacaoVExVCO2(bool visivel);

  void FormShow();
  void pBotaoCancelarClick();

  TPanel* pPanelCentralDeImpressao;
  QLabel* pLabelRelatorio;
  QProgressBar* pProgressBar;
  QPushButton* pBotaoCancelar;
  TdvlGraph* pSLGgraphFC;
  TdvlGraph* pSLGgraphST;
  TdvlGraph* pSLGgraphPA;
  TdvlGraph* pSLGgraphDP;
  TdvlGraph* pSLGgraphMetabolico;
  TdvlGraph* pGraficoMetabolicoGrande;

 protected:
  void showEvent(QShowEvent* e) override;
  void reject() override;

 private:
  TpDataModuleTolvex& dm_;
};

extern TpFrmCentralDeImpressao* pFrmCentralDeImpressao;
