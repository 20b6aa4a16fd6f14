#pragma once

#include <QDialog>
#include <array>

class QCheckBox;
class QGroupBox;
class QPushButton;
class TSettingsStore;
class TpDataModuleTolvex;
class TpFrmCentralDeImpressao;

// The print-selection dialog: in print mode the ticked sections of the current
// exam go to the print centre; in save-defaults mode the boxes become the
// defaults of section "Impressao". The report export reads its boxes unseen.
class TpFrmImpressao : public QDialog {
 public:
  TpFrmImpressao(TpDataModuleTolvex& dm, TpFrmCentralDeImpressao& central, QWidget* pai = nullptr);

  int ExecutaImprimir();
  int ExecutaSalvar();
  void LeConfiguracao();
  void HabilitaSecoes();
  void pCheckBoxExameCompletoClick();
  void FormShow();
  void pBotaoImprimirClick();
  void pCheckBoxClick(QCheckBox* caixa);
  // The ticked sections (and the records they take) into the print centre's choice.
  void CopiaSecoes();

  bool PermiteRecarga = true;
  bool ModoSalvar = false;
  bool ResultadosDisponiveis = false;

  QGroupBox* GroupBox1;
  QCheckBox* pCheckBoxDados;
  QCheckBox* pCheckBoxAnamnese;
  QCheckBox* pCheckBoxIndiceVagalCardiaco;
  QCheckBox* pCheckBoxResumoResultados;
  QCheckBox* pCheckBoxResPrevistosXAvaliados;
  QCheckBox* pCheckBoxComportamentoPressao;
  QCheckBox* pCheckBoxCalculos;
  QCheckBox* pCheckBoxValoresMarcadores;
  QCheckBox* pCheckBoxCalorimetria;
  QCheckBox* pCheckBoxTabelaRegistros;
  QCheckBox* pCheckBoxTabelaPressao;
  QCheckBox* pCheckBoxTabelaDadosMetabolicos;
  QCheckBox* pCheckBoxLaudo;
  QCheckBox* pCheckBoxGraficos;
  QCheckBox* pCheckBoxGraficosMetabolicos;
  QCheckBox* pCheckBoxGraficoMetabolicoGrande;
  QCheckBox* pCheckBoxMarcadoresNosGraficos;
  QCheckBox* pCheckBoxCondicionamento;
  QCheckBox* pCheckBoxRegistros;
  QCheckBox* pCheckBoxRegistrosRitmo;
  QCheckBox* pCheckBoxTodaDerivacaoRitmo;
  QCheckBox* pCheckBoxTrechoDerivacaoRitmo;
  QCheckBox* pCheckBoxExameCompleto;
  QPushButton* pBotaoImprimir;
  QPushButton* pBotaoCancelar;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TSettingsStore* Registro() const;
  void Imprime();
  TpDataModuleTolvex& dm_;
  TpFrmCentralDeImpressao& central_;
};

extern TpFrmImpressao* pFrmImpressao;
