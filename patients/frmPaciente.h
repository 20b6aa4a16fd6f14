#pragma once

#include <QByteArray>
#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;
class QTabWidget;
class TDBComboBox;
class TDBEdit;
class TDBGrid;
class TDataSource;

// Modal results of the patient window.
enum ResultadoSelecaoPaciente {
  PacienteAceito = 1,
  SelecaoCancelada = 2,
  NovoExameErgometrico = 9,
  AbrirExameSelecionado = 10,
  NovoExameRepouso = 11,
};

// The patient window: finds, creates, edits and deletes patients, deletes and
// opens exams, and closes with the exam action its opener takes. Patient rows
// go through TPaciente and the data module's datasets only.
class TpFrmPaciente : public QDialog {
  Q_OBJECT
 public:
  explicit TpFrmPaciente(QWidget* dono = nullptr);
  ~TpFrmPaciente() override;

  bool PermiteNovoExame = true;
  bool DadosGravados = false;
  bool DigitandoNome = false;

  int AbrirExame();
  int NovoPaciente();
  // Texts as the worklist grid holds them (8-bit); the birth date as DD/MM/YYYY.
  int PreencheDoWorklist(const QString& nome, const QString& dataNascimento, const QString& sexo,
                         const QString& registroClinico, bool achado);
  void AlteracaoNosDados();

  QTabWidget* pPageControlPaciente;
  QWidget* pTabSheetSelecaoPaciente;
  QWidget* pTabSheetDadosPaciente;
  TDataSource* pDataSourcePacientes;
  TDataSource* pDataSourceExames;
  TDBGrid* pDBGridSelecaoPaciente;
  QLineEdit* pEditNomePacienteSelecionado;
  TDBEdit* pDBEditNomePacienteSelecionado;
  TDBEdit* DBEdit1;
  TDBEdit* DBEdit2;
  QPushButton* pBotaoNovoPaciente;
  QPushButton* pBotaoDeletarPaciente;
  TDBGrid* pDBGridExames;
  QPushButton* pBotaoSelecionarExame;
  QPushButton* pBotaoDeletarExame;
  QPushButton* pBotaoNovoExame;
  QPushButton* pBotaoECGRepouso;
  TDBEdit* pDBEditNome;
  TDBEdit* pDBEditDataNascimento;
  TDBEdit* pDBEditRegistroClinico;
  TDBEdit* pDBEditEndereco;
  TDBEdit* pDBEditCidade;
  TDBEdit* pDBEditCEP;
  TDBEdit* pDBEditFoneResi;
  TDBEdit* pDBEditFoneTrab;
  TDBEdit* pDBEditEstado;
  TDBEdit* pDBEditRG;
  TDBEdit* pDBEditCPF;
  TDBComboBox* pDBComboBoxSexo;
  QPushButton* pBotaoSalvar;
  QPushButton* pBotaoNovoExame2;
  QPushButton* pBotaoECGRepouso2;
  QPushButton* pBotaoOk;
  QPushButton* pBotaoCancelar;

 public slots:
  void reject() override;

 protected:
  void showEvent(QShowEvent* evento) override;
  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  void MontaTela();
  void RegraPacientes();
  void RegraExames();
  void AbaMostrada(int indice);
  void Salva();
  void Ok();
  void NovoExame(QPushButton* botao);
  void NovoExameDosDados(QPushButton* botao);
  void BuscaNome();
  void CopiaNome();
  void HabilitaNovoExameDados(bool habilita);
  template <class F>
  void Protege(F&& manipulador);
};

// The window while its opener uses it; the opener frees it after reading the result.
extern QPointer<TpFrmPaciente> pFrmPaciente;
