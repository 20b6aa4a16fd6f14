#pragma once

#include <QDialog>
#include <QPointer>

#include "VerificacaoArAmbiente.h"

class QLineEdit;
class QPushButton;
class TDVLTrend;
class TMetalyzerII;

// The MetaLyzer II ambient-air check: starts the ambient measurement, plots the O2 and CO2
// fractions, judges them (VerificacaoArAmbiente) and ends the measurement with the verdict.
class TpFrmCalArAmbienteMetalyzer : public QDialog {
 public:
  explicit TpFrmCalArAmbienteMetalyzer(QWidget* pai = nullptr);
  ~TpFrmCalArAmbienteMetalyzer() override;

  TMetalyzerII* Metalyzer = nullptr;  // set by the console before showing

  void pBotaoIniciaParaClick();
  // One ambient-fraction frame (in %).
  void AdicionaMedida(float fo2, float fco2);
  void TrataFimCalibracao(bool aprovada);
  const VerificacaoArAmbiente& Verificacao() const { return verificacao_; }

  TDVLTrend* pTrendO2;
  TDVLTrend* pTrendCO2;
  QLineEdit* pEditTa;
  QLineEdit* pEditPa;
  QLineEdit* pEditO2;
  QLineEdit* pEditCO2;
  QPushButton* pBotaoIniciaPara;
  QPushButton* pBotaoOk;

 protected:
  bool event(QEvent* evento) override;

 private:
  void FormCreate();

  VerificacaoArAmbiente verificacao_;
};

// The dialog while it exists (empty otherwise).
extern QPointer<TpFrmCalArAmbienteMetalyzer> pFrmCalArAmbienteMetalyzer;
