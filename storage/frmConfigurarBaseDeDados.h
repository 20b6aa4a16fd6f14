#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Where the database is: a local file or a server path. Tests a connection
// with the values entered and writes them into DBC.INI on OK.
class TpFrmConfigurarBaseDeDados : public QDialog {
 public:
  explicit TpFrmConfigurarBaseDeDados(QWidget* pai = nullptr);

  QGroupBox* pGroupBoxPrincipal;
  QGroupBox* pGroupBoxLocal;
  QGroupBox* pGroupBoxRede;
  QRadioButton* pRadioButtonLocal;
  QLineEdit* pEditCaminhoLocal;
  QPushButton* pBotaoEscolherCaminho;
  QRadioButton* pRadioButtonRede;
  QLineEdit* pEditNomeServidor;
  QLineEdit* pEditCaminhoServidor;
  QPushButton* pBotaoOK;
  QPushButton* pBotaoCancelar;
  QPushButton* pBotaoTestar;

  void DefinirNaoConfigurado(bool valor) { naoConfigurado_ = valor; }
  // Caption of the message of a successful connection test.
  void DefinirTituloSucessoTeste(const QString& titulo) { tituloSucessoTeste_ = titulo; }
  void TestarConexao();
  // Cancel (button, Esc or close): asks first when the database is not configured.
  void reject() override;

 protected:
  void showEvent(QShowEvent* evento) override;

 private:
  void FormShow();
  void pRadioButtonLocalClick();
  void pRadioButtonRedeClick();
  void pBotaoEscolherCaminhoClick();
  void pBotaoOKClick();
  bool naoConfigurado_ = false;
  QString tituloSucessoTeste_ = "Tolvex Voran";
};
