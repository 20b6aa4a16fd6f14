#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

#include "DvlDcm.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TDBGrid;
class TDataSource;
class TpDataModuleTolvex;
class TpFrmDialogoConfigGerais;
class TpFrmPaciente;

// "Worklist Dicom": the scheduled procedures of the modality worklist server
// and the exams in progress that carry DICOM data not sent yet. Modal result
// 10 asks the console to open the exam in progress named by the hidden labels.
class TpFrmExamesWorklist : public QDialog {
  Q_OBJECT
 public:
  TpFrmExamesWorklist(TpDataModuleTolvex& dm, TpFrmDialogoConfigGerais& config, QWidget* dono = nullptr);
  ~TpFrmExamesWorklist() override;

  // What the console provides.
  std::function<void()> PressionaMonitor;      // presses the monitoring button when it is up
  std::function<bool()> EletroConectado;       // an acquisition module is connected
  // Opens the exam named by the hidden labels and sends it; false when nothing
  // was sent and nobody was told (exam not found, no ECG record).
  std::function<bool()> EnviaExameDaWorklist;

  bool ServidorOnline = false;
  bool EnviandoTodos = false;
  // The patient window left by a double-click, for the console's follow-up.
  QPointer<TpFrmPaciente> pFrmPaciente;
  int ResultadoPaciente = 0;

  void ConsultaWorklist();
  void VerificaServidorWorklist();
  bool VerificaServidorEnvio();
  bool ExameEmAndamento(const QString& studyInstanceUID);
  void LimpaLinha(int linha);
  // The 15 cells of the grid's current row.
  QStringList LinhaSelecionada() const;

  void FormShow();
  void pButtonAtualizarWorklistClick();
  void pStringGridWorklistDblClick();
  void pDBGridAndamentoCellClick();
  void pDBGridAndamentoDblClick();
  void pButtonAssociarWorklistClick();
  void pButtonDesmarcarExameClick();
  void pButtonEnviarTodosClick();

  QLabel *pLabelNumeroExame, *pLabelNumeroPaciente, *pLabelNomePaciente, *pLabelDataNascimento;
  QLabel *pLabelOnline, *pLabelOffline;
  QTableWidget* pStringGridWorklist;
  QLabel *panelColorPendente, *panelColorEmAndamento, *panelColorRealizado;
  QPushButton *pButtonAtualizarWorklist, *pButtonDesmarcarExame, *pButtonAssociarWorklist, *pButtonEnviarTodos;
  QLineEdit *pEditSearchName, *pEditSearchRegClinico, *pEditSearchStudyInstanceUID, *pEditSearchModality;
  QLineEdit* pEditSearchAccessionNumber;
  QCheckBox* pCheckBoxSearchStartDate;
  QDateEdit* pEditSearchStartDate;
  TDataSource* pDataSourceAndamento;
  TDBGrid* pDBGridAndamento;

 protected:
  void showEvent(QShowEvent* evento) override;

 private:
  void CopiaParaRotulos();
  bool UIDValidoOuAvisa(const QString& uid);
  // -1 when the item cannot become an exam (the user was told); else the patient window's result.
  int PreenchePacienteDoItem(const QStringList& celulas, bool novoExame);
  void ReabreAndamento();
  void MostraStatusServidor();
  TpDataModuleTolvex& dm_;
  TpFrmDialogoConfigGerais& config_;
  bool listaDoServidor_ = false;  // the last query was answered
};

extern TpFrmExamesWorklist* pFrmExamesWorklist;
