#pragma once

#include <QDialog>
#include <QPointer>

#include "CalculoRampa.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The individual ramp set-up: created at program start and kept; the console
// shows it when a ramp's exercise phase begins or is adjusted, then drives its
// ramp timers with the end values, step counts and intervals held here.
class TpFrmProtocoloRampa : public QDialog, public TCalculoRampa {
  Q_OBJECT
 public:
  explicit TpFrmProtocoloRampa(QWidget* dono = nullptr);

  QString TempoValido;

  QGroupBox* pGroupBoxVelocidade;
  QLineEdit* pEditVelocidadeInicial;
  QLineEdit* pEditVelocidadeFinal;
  QLineEdit* pEditRazaoVelocidade;
  QLabel* pLabelUnidadeInicial;
  QLabel* pLabelUnidadeFinal;
  QLabel* pLabelUnidadeRazao;
  QGroupBox* pGroupBoxInclinacao;
  QLineEdit* pEditInclinacaoInicial;
  QLineEdit* pEditInclinacaoFinal;
  QLineEdit* pEditRazaoInclinacao;
  QGroupBox* pRadioGroupTipoExercicio;
  QButtonGroup* pBotoesTipoExercicio;
  QLineEdit* pEditVO2Alvo;
  QLineEdit* pEditVO2Previsto;
  QPushButton* pBotaoFormula;
  QLabel* pLabelDuracao;
  QLineEdit* pEditDuracao;
  QPushButton* pBotaoOk;

  void MostraValores();
  // Opens the formula dialog; placed so tests can answer it.
  void EscolheFormula();

 protected:
  void showEvent(QShowEvent* evento) override;

 private:
  bool Milhas() const;
  void Mostra(QLineEdit* edit, const QString& texto);
  void LeContexto();
  void SaiEdit(QLineEdit* edit);
  void SaiDuracao();
  void EscreveDuracao();
};

extern QPointer<TpFrmProtocoloRampa> pFrmProtocoloRampa;
