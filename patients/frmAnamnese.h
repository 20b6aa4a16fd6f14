/*
 * Declares a dialog that mixes two kinds of input. The plain QLineEdit boxes have no link to a
 * dataset, so code has to carry their values in and out, while the TDB controls and TDataSource
 * members belong to the database side. Control enters through two QDialog overrides, showEvent
 * when the dialog appears and done when it closes. The widgets and the two flags are public, so
 * other code can read or set them directly.
 */
#pragma once

#include <QDialog>
#include <QPointer>

// Forward declarations are enough because the members below are only pointers; a source file that
// uses one of these controls has to include its header.
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDBComboBox;
class TDBEdit;
class TDBLookupComboBox;
class TDBMemo;
class TDataSource;

// The anamnesis of the current exam: weight, height, fitness, spirometry,
// physicians, indication, title, history and risk factors, the breathing mask;
// computes the predicted values on OK and renumbers a new exam.
class TpFrmAnamnese : public QDialog {
  Q_OBJECT
 public:
  explicit TpFrmAnamnese(QWidget* dono = nullptr);

  bool ModoAquisicao = false;
  bool AnamneseAlterada = false;

  void CalculaIMC();
  void CalculaMVVPrevista();
  void CalculaVO2Previsto();

  QTabWidget* pPageControl;
  QWidget* pTabSheetDados;
  QWidget* pTabSheetAntecedentes;
  TDataSource* pDataSourcePacientes;
  TDataSource* pDataSourceExames;
  TDataSource* pDataSourceErgometrias;
  TDataSource* pDataSourceFrases;
  TDataSource* pDataSourceResponsaveis;
  TDataSource* pDataSourceSolicitantes;
  TDataSource* pDataSourceConvenios;
  TDataSource* pDataSourceTitulos;
  TDataSource* pDataSourceMascaras;
  QLineEdit* pEditPeso;
  QLineEdit* pEditEstatura;
  QLineEdit* pEditMVV;
  QLineEdit* pEditFEV1;
  QLineEdit* pEditCV;
  QLineEdit* pEditCI;
  QLineEdit* pEditTemperatura;
  QLineEdit* pEditUmidade;
  QLineEdit* pEditPressao;
  QLineEdit* pEditNumero;
  QLineEdit* pEditHora;
  TDBEdit* pDBEditIdade;
  TDBEdit* pDBEditFCMax;
  TDBEdit* pDBEditIMC;
  TDBComboBox* pDBComboBoxCondicionamento;
  TDBLookupComboBox* pLookupMascara;
  TDBLookupComboBox* pLookupResponsavel;
  TDBLookupComboBox* pLookupSolicitante;
  TDBLookupComboBox* pLookupConvenio;
  TDBLookupComboBox* pLookupIndicacao;
  TDBLookupComboBox* pLookupTitulo;
  TDBLookupComboBox* pLookupAvaliacao;
  TDBLookupComboBox* pLookupMedicamentos;
  TDBLookupComboBox* pLookupRiscoFamiliar;
  TDBEdit* pDBEditResponsavel;
  TDBEdit* pDBEditCRM;
  TDBMemo* pDBMemoAvaliacao;
  TDBMemo* pDBMemoMedicamentos;
  TDBMemo* pDBMemoRiscoFamiliar;
  QPushButton* pBotaoCalcular;
  QPushButton* pBotaoOk;
  QPushButton* pBotaoCancelar;

 public slots:
  // In QDialog both accept() and reject() end in done(), so overriding it catches the OK and the
  // cancel paths in one place, with resultado telling them apart.
  void done(int resultado) override;

 protected:
  void showEvent(QShowEvent* evento) override;

 private:
  void MontaDados();
  void MontaAntecedentes();
  void FormShow();
  bool FechaComOk();
  void AvisaPrevistosEmBranco();
  void ConfirmaPeso();
  void SaiPeso();
  void ConfirmaEstatura();
  void SaiEstatura();
  void ConfirmaMVV(bool mvv);
  bool MVVDigitado(bool mvv);
  void SaiMVV(bool mvv);
  void MostraPesoEEstatura();
  void MostraEspirometria();
  void MudaAnamnese();
};

// A QPointer turns null by itself when the dialog is destroyed, so test it before use.
extern QPointer<TpFrmAnamnese> pFrmAnamnese;
