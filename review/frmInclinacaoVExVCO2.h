#pragma once

#include <QDialog>
#include <QPoint>
#include <functional>
#include <memory>
#include <optional>

#include "InclinacaoVExVCO2.h"

class QLineEdit;
class QPushButton;
class TGrafico;
class TdvlGraph;
class TpDataModuleTolvex;
class TCursorAmostrasGas;

// The VE x VCO2 slope window: three markers dragged on the VE and VCO2 time graph
// choose the samples of the regression, stored in the exam's row.
class TpFrmInclinacaoVExVCO2 : public QDialog {
 public:
  TpFrmInclinacaoVExVCO2(TpDataModuleTolvex& dm, int modoConsole);
  ~TpFrmInclinacaoVExVCO2() override;

  // Enables the console's save commands (called by OK when the slope changed).
  std::function<void()> HabilitaGravar;

  void FormActivate();
  void CalculaInclinacaoVExVCO2(int registro);
  void btnOKClick();
  // One step of the drag of the marker nearest to the point inicio of the time
  // graph to the point destino; true when the move was accepted.
  bool ArrastaMarcador(QPoint inicio, QPoint destino);

  bool InclinacaoAlterada = false;
  std::unique_ptr<TGrafico> GraficoTempo, GraficoVExVCO2;
  TdvlGraph* pDvlGraphVEeVCO2xTempo;
  TdvlGraph* pDvlGraphVExVCO2;
  QLineEdit *pEditIncVExVCO2, *pEditCorrelacao;
  QLineEdit *pEditInicialTempo, *pEditInicialVE, *pEditInicialVCO2;
  QLineEdit *pEditFinalTempo, *pEditFinalVE, *pEditFinalVCO2;
  QLineEdit *pEditLimiteTempo, *pEditLimiteVE, *pEditLimiteVCO2;
  QPushButton *btnOK, *btnCancelar;

 protected:
  void changeEvent(QEvent* evento) override;
  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  void InicializaMarcadores();
  void MostraGraficos();
  void Posiciona(int marcador, int espelho, int registro);
  int Registro(int marcador) const;
  bool Calcula() const { return modo_ == 20 || modo_ == 30; }

  TpDataModuleTolvex& dm_;
  int modo_;
  std::unique_ptr<TCursorAmostrasGas> cursor_;
  TInclinacaoVExVCO2 inclinacao_;
  RegressaoVExVCO2 ultimaReta_;
  bool primeiraAtivacao_ = true;
  bool ativa_ = false;
  int xArrasto_ = -1;
  std::optional<QPoint> inicioArrasto_;  // where the dragged marker is; unset without a drag
};
