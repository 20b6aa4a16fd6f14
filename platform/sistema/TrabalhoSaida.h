#pragma once

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// A print, an export or a send while it runs: one at a time. It lets events through at one point
// (DeixaEventos), so that its progress paints and its own window (its "Cancelar") answers; the user's
// input to every other window is refused meanwhile, and a job without a window of its own keeps that
// input waiting until it ends. So nothing another window does can move, close or replace what the job
// reads. While an exam runs the user's input to every window reaches it at each pass of any job (the
// exam's controls act, a note or the report is typed), but for the menus' and tool bars' commands and
// the window manager's close, which are refused. Ending the program stops the job first (Interrompe)
// and goes on once it has ended (QuandoLivre).
class TTrabalhoSaida : public QObject {
 public:
  explicit TTrabalhoSaida(QWidget* janela = nullptr);
  ~TTrabalhoSaida() override;
  TTrabalhoSaida(const TTrabalhoSaida&) = delete;
  TTrabalhoSaida& operator=(const TTrabalhoSaida&) = delete;

  static bool EmAndamento();
  // The program is ending: the job running stops at its next poll, and so does any job after it
  // until Retoma (the end was refused). A dialog opened inside the job ends first (EncerraDialogos,
  // until RetomaDialogos).
  static void Interrompe();
  static void Retoma();
  static bool Interrompido();
  // Lets the pending events through, as the job running allows (all of them outside a job).
  static void DeixaEventos();
  // The kinds of events a wait may process now of those asked: the user's input stays waiting while a
  // job without a window runs and no exam does.
  static QEventLoop::ProcessEventsFlags EventosPermitidos(QEventLoop::ProcessEventsFlags eventos);
  // Runs acao now when no job runs, else from the event loop once the job has ended.
  static void QuandoLivre(std::function<void()> acao);
  // Called at each DeixaEventos of a job, before the events (what a user does at that moment).
  static std::function<void()> AoDeixarEventos;
  // Set by the window that runs exams: whether an exam is live now.
  static std::function<bool()> ExameEmCurso;
  static bool ExameAoVivo();
  // The running job's own window (its progress), if any.
  static QWidget* Janela();

 protected:
  bool eventFilter(QObject* alvo, QEvent* e) override;

 private:
  QPointer<QWidget> janela_;
};
