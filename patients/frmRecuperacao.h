#pragma once

#include <QDialog>
#include <QPointer>
#include <optional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The recovery protocol set-up. It edits the eight recovery fields of the
// settings object in place (fixed values or percentages of the last stage and
// the time between recovery records); nothing is taken unless OK is pressed.
class TpFrmRecuperacao : public QDialog {
  Q_OBJECT
 public:
  explicit TpFrmRecuperacao(QWidget* dono = nullptr);

  bool RecuperacaoAlterada = false;
  // The opener's current choices (the settings dialog's lists); unset, the stored ones.
  std::optional<int> TipoErgometroEscolhido, UnidadeVelocidadeEscolhida;

  QButtonGroup* pRadioGroupTipo;
  QRadioButton* pRadioFixo;
  QRadioButton* pRadioDependente;
  QGroupBox* pGroupBoxValores;
  QLabel* pLabelVelocidade;
  QLineEdit* pEditVelocidade;
  QLabel* pLabelUnidadeVelocidade;
  QLabel* pLabelInclinacao;
  QLineEdit* pEditInclinacao;
  QLabel* pLabelUnidadeInclinacao;
  QLineEdit* pEditTempoEntreRegistros;
  QPushButton* pBotaoOk;
  QPushButton* pBotaoCancelar;

 public slots:
  void done(int resultado) override;

 protected:
  void showEvent(QShowEvent* evento) override;

 private:
  bool Bicicleta() const;
  bool Milhas() const;
  bool Fixo() const;
  void MostraValores();
  void MudaTipo();
  void SaiVelocidade();
  void SaiInclinacao();
  void SaiTempo();
  void Restaura(QLineEdit* edit, float armazenado, const QString& mensagem);
  float VelocidadeArmazenada() const;  // in the display unit
  float InclinacaoArmazenada() const;
  void Escreve(QLineEdit* edit, float valor);
  bool velocidadeDigitada_ = false;
  bool inclinacaoDigitada_ = false;
};

extern QPointer<TpFrmRecuperacao> pFrmRecuperacao;
