// The DICOM worklist window as the main window opens it, and what it asks of the console.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EDatabaseError.h"
#include "ModosConsole.h"
#include "ServicosJanelas.h"
#include "TErgometria.h"
#include "TPaciente.h"
#include "frmAguardeWorklist.h"
#include "frmDialogoConfigGerais.h"
#include "frmExamesWorklist.h"
#include "frmPaciente.h"
#include "main.h"

void TpJanelaMonitorECG::CriaJanelasWorklist() {
  // The main window is the parent of both dialogs, so Qt deletes them with it.
  pFrmAguardeWorklist = new TpFrmAguardeWorklist(this);
  pFrmExamesWorklist = new TpFrmExamesWorklist(dm_, config_, this);
  // These callbacks capture this and run when the worklist window calls them, so SemEletro is read
  // at that moment and not when the windows are built.
  pFrmExamesWorklist->PressionaMonitor = [this] { PressionaMonitor(); };
  pFrmExamesWorklist->EletroConectado = [this] { return !SemEletro; };
  pFrmExamesWorklist->EnviaExameDaWorklist = [this] { return EnviaExameDaWorklist(); };
}

void TpJanelaMonitorECG::pToolbarButtonWorklistClick() {
  if (!pFrmExamesWorklist) return;
  TpFrmExamesWorklist& w = *pFrmExamesWorklist;
  pFrmAguardeWorklist->show();
  // Lets the wait window just shown paint itself before the modal worklist takes over.
  QApplication::processEvents();
  w.pEditSearchModality->setText(QString::fromLatin1(config_.DCM_MODALITY));
  const int resultado = MostraModalAoDono(w);

  // Result 10 opens a stored exam. The window's labels are the search keys: name and birth date
  // find the patient, then the two numbers together find the exam. If either search fails, the
  // console keeps its present mode.
  if (resultado == 10) {
    if (!paciente_->Localiza(w.pLabelNomePaciente->text(), w.pLabelDataNascimento->text())) return;
    if (!dm_.pTableExames.Locate({"NUMEROEXAME", "NUMEROPACIENTE"},
                                 {w.pLabelNumeroExame->text().toInt(), w.pLabelNumeroPaciente->text().toInt()}))
      return;
    // Runs after the Locate calls and before the mode change, so the located exam is the current
    // row by the time review mode is entered.
    ergometria_->PreparaExame();
    MudaModo(MODO_REVISAO);
    AtualizaResponsavel();
    return;
  }
  if (!w.pFrmPaciente) return;
  const int escolha = w.ResultadoPaciente;
  // 9 and 11 both start a new exam from the selected row, and 10 reviews an existing one. With
  // another value nothing is opened and the patient window is just deleted.
  if (escolha == 9 || escolha == 11) {
    const QStringList c = w.LinhaSelecionada();
    ResultadoSelecaoPaciente = escolha;
    ConsoleOcioso = false;
    try {
      // Reads columns up to index 13, so the selected row must have at least 14 cells.
      ergometria_->NovoExameDICOM(c[8], c[3], 0, c[13], c[10], c[9], c[11], c[12]);
    } catch (const EDatabaseError& erro) {
      // A database failure is reported and ends the action before MODO_EXAME is entered.
      dm_.MostraErroBD(erro, &dm_.pTableExames, "main.cpp", 7121);
      delete w.pFrmPaciente.data();
      return;
    }
    // Only choice 9 asks for the anamnesis, since the test stops early for 11. A false answer
    // leaves without entering exam mode.
    if (escolha == 9 && !AnamneseDoNovoExame()) {
      delete w.pFrmPaciente.data();
      return;
    }
    // A resting ECG (11) takes 12 leads and its predicted maximum heart rate on entering the mode.
    MudaModo(MODO_EXAME);
  } else if (escolha == 10) {
    ergometria_->PreparaExame();
    MudaModo(MODO_REVISAO);
    AtualizaResponsavel();
  }
  delete w.pFrmPaciente.data();
}

// The result tells the worklist whether the exam was handed to the send handler. False covers a
// patient or exam not found, an exam with no records and a console with no handler.
bool TpJanelaMonitorECG::EnviaExameDaWorklist() {
  TpFrmExamesWorklist* w = pFrmExamesWorklist;
  if (!w || !paciente_->Localiza(w->pLabelNomePaciente->text(), w->pLabelDataNascimento->text())) return false;
  TClientDataSet& exames = dm_.pTableExames;
  if (!exames.Locate({"NUMEROPACIENTE", "NUMEROEXAME"},
                     {w->pLabelNumeroPaciente->text().toInt(), w->pLabelNumeroExame->text().toInt()}))
    return false;
  exames.Edit();
  ergometria_->PreparaExame();
  // The exam is opened before its records are checked, so the path that gives up has to close it
  // again.
  MudaModo(MODO_REVISAO);
  // An exam without ECG records has nothing to send: it is closed and counted as not sent.
  if (dm_.pTableRegistros.IsEmpty() || !JanelasConsole().EnviarDicom) {
    FechaExame();
    return false;
  }
  JanelasConsole().EnviarDicom(this);
  // True means that the handler was called; its own outcome is not looked at, and the exam is not
  // closed here.
  return true;
}
