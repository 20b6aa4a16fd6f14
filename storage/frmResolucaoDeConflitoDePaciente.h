#pragma once

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Asks what to do with an imported patient whose name and birth date are
// already stored: link the exam to that patient (choice 0) or store the
// imported one under another name (choice 1). Neither button answers Enter or
// Escape; closing by the title bar is Cancel.
class TfrmResolucaoDeConflitoDePaciente : public QDialog {
 public:
  TfrmResolucaoDeConflitoDePaciente(QWidget* dono, const QString& nomeProposto);

  QLabel* Label1;
  QGroupBox* GroupBox1;
  QRadioButton* pRadioButtonRelacionarAoExistente;
  QRadioButton* pRadioButtonAlteraNomeDoPaciente;
  QLineEdit* EditNovoNomePaciente;
  QPushButton* Ok;
  QPushButton* Cancelar;

  void SelecionaRelacionar();
  void SelecionaAlterarNome();
  int GetEscolha() const { return Escolha; }
  QString GetNovoNome() const { return NovoNome; }

 protected:
  void keyPressEvent(QKeyEvent* evento) override;

 private:
  void OkClick();
  void CancelarClick();
  QString NomeProposto;
  QString NovoNome;
  int Escolha = 0;
};
