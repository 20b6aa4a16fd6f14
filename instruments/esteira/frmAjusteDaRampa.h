#pragma once

#include <QDialog>
#include <QString>

#include "AjusteRampaVO2.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What the ramp-adjust dialog starts from: the ramp's exercise type, the ergometer, the
// speed unit and the driver's targets and limits (or the cycle's current load).
struct TDadosAjusteRampa {
  int TipoExercicio = 0;  // 1 running, any other walking
  bool Bicicleta = false;
  bool Mph = false;
  float VelocidadeAtual = 0, InclinacaoAtual = 0;
  float VelocidadeMaxima = 0, InclinacaoMaxima = 0;  // the driver's
  float InclinacaoMaximaEsteira = 0;                 // the settings'
  float CargaAtual = 0;
};

// Asks for a new desired speed and grade (or cycle load); a change of one proposes the
// other so that the ramp's oxygen uptake stays the same. Result 1 OK, 2 Cancel.
class TpFrmAjusteDaRampa : public QDialog {
  Q_OBJECT
 public:
  explicit TpFrmAjusteDaRampa(const TDadosAjusteRampa& dados, QWidget* dono = nullptr);

  QGroupBox *pGroupBoxVelocidade, *pGroupBoxInclinacao;
  QLineEdit *pEditVelAtual, *pEditVelDesejada, *pEditInclinacaoAtual, *pEditInclinacaoDesejada;
  QLabel *pLabelUnidadeVelocidadeAtual, *pLabelUnidadeVelocidadeDesejada;
  QPushButton *pBotaoOK, *pBotaoCancelar;

  float VelocidadeDesejada = 0, InclinacaoDesejada = 0, CargaDesejada = 0;
  QString TextoVelocidadeAnterior, TextoInclinacaoAnterior;

  void FormShow();
  void pEditVelDesejadaEnter();
  void pEditVelDesejadaExit();
  void pEditInclinacaoDesejadaEnter();
  void pEditInclinacaoDesejadaExit();

 protected:
  bool eventFilter(QObject* alvo, QEvent* e) override;
  void reject() override { done(2); }  // Escape is Cancel

 private:
  void MostraDesejados();
  void Propoe(bool aceita, float velocidade, float inclinacao);
  void Protege(void (TpFrmAjusteDaRampa::*manipulador)());
  TDadosAjusteRampa dados_;
  TCoeficientesVO2 coeficientes_;
};
