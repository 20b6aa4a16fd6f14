#pragma once

#include <QDialog>
#include <QRect>
#include <QSizeF>
#include <memory>

#include "TelaMonitor.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

enum TEnumTipoCalibracao { Automatica = 0, Manual = 1 };

// Monitor calibration dialog: holds every value of the calibration and lets the
// user measure a drawn rectangle with a ruler.
class TpFrmCalibracaoMonitor : public QDialog {
  Q_OBJECT
 public:
  // Pixels per centimetre outside this range are not a real screen: the automatic
  // computation falls back to 96 dpi and a manual measurement is refused.
  static constexpr double PxPorCmMinimo = 8.0;
  static constexpr double PxPorCmMaximo = 250.0;
  static constexpr double PxPorCmPadrao = 96.0 / 2.54;

  explicit TpFrmCalibracaoMonitor(std::shared_ptr<TTelaMonitor> tela);

  void CalculaCalibracaoAutomatica();
  void AjustaLayoutCalibracao();
  void DesenhaFiguraCalibracao();
  void AtualizaControlesManuais();
  void pBotaoAplicarClick();

  QLabel* pImagemFigura;
  QWidget* pPanelPrincipal;
  QComboBox* pComboBoxTipoCalibracao;
  QLabel* pLabelLargura;
  QLineEdit* pEditLargura;
  QLabel* pLabelAltura;
  QLineEdit* pEditAltura;
  QPushButton* pBotaoAplicar;
  QPushButton* pBotaoOK;
  QPushButton* pBotaoCancelar;

  TEnumTipoCalibracao TipoCalibracao = Automatica;
  int LarguraRetanguloPx = 0;
  int AlturaRetanguloPx = 0;
  int TaxaDeAmostragem = 600;
  float Amplitude1mV = 200.0f;
  float AlturaMm = 0, LarguraMm = 0;
  float AlturaPx = 0, LarguraPx = 0;
  float TaxaAmplitudeVideo_Amostra = 0;
  float EscalaDeDescarte = 0;
  float LinhaDeBase = 0;
  float PxPorCm_Altura = 0;
  float PxPorCm_Largura = 0;

 protected:
  void showEvent(QShowEvent* evento) override;

 private:
  void CalculaEscalas();

  std::shared_ptr<TTelaMonitor> tela_;
  QRect areaDeTrabalho_;
  QSizeF ultimoRelato_{-1, -1};
};
