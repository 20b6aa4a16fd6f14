#pragma once

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>

// How long a modal window may stay on top, unanswered or ignoring its answer, before a test gives
// up on it: the window is closed and the test fails, naming it.
inline constexpr std::chrono::milliseconds PrazoModal{30000};

// Answers the modal windows that a step opens, from the event loop their exec() runs (polled).
// `responde` runs on each window that `alvo` accepts, and again at every poll until that window has
// closed: an answer a window ignores (a file dialog's accept() before its model has settled) is
// repeated, so `responde` must be safe to repeat. A window still on top after `prazo` is closed and
// the test fails.
class RespostaModal {
 public:
  RespostaModal(std::function<bool(QWidget*)> alvo, std::function<void(QWidget*)> responde,
                std::chrono::milliseconds prazo = PrazoModal);
  ~RespostaModal();
  RespostaModal(const RespostaModal&) = delete;
  RespostaModal& operator=(const RespostaModal&) = delete;
  // Windows answered so far (each counted once, however often its answer was repeated).
  int Respondidas() const { return respondidas_; }

 private:
  void Verifica();

  std::function<bool(QWidget*)> alvo_;
  std::function<void(QWidget*)> responde_;
  std::chrono::milliseconds prazo_;
  QPointer<QWidget> atual_;
  std::chrono::steady_clock::time_point desde_;
  int respondidas_ = 0;
  QTimer timer_;
};

// Answers every modal window of type D with `responde` (see RespostaModal).
template <typename D>
RespostaModal RespondeA(std::function<void(D*)> responde, std::chrono::milliseconds prazo = PrazoModal) {
  return RespostaModal([](QWidget* w) { return dynamic_cast<D*>(w) != nullptr; },
                       [responde](QWidget* w) { responde(dynamic_cast<D*>(w)); }, prazo);
}

// Closes a modal window left on top past `prazo` and fails the running test, naming it. Guards
// every test program: no test waits forever on a window nobody answers.
class VigiaModais {
 public:
  explicit VigiaModais(std::chrono::milliseconds prazo);

 private:
  std::chrono::milliseconds prazo_;
  QPointer<QWidget> topo_;
  std::chrono::steady_clock::time_point desde_;
  QTimer timer_;
};

// Closes a window a test gave up on: a dialog's loop ends (even one that refuses to be cancelled),
// another window is closed.
void FechaJanelaAbandonada(QWidget* janela, std::chrono::milliseconds prazo);

// Runs one step on each modal window that comes up, in order (polled from
// the event loop, so it works inside exec()). Each step runs on its own turn
// of the event loop: a window that a step opens modally is served by the next
// step while the first waits, and a window that comes back on top when the
// one above it closes counts as coming up again. A window left on top past
// PrazoModal is closed and the test fails.
class RoteiroModal {
 public:
  explicit RoteiroModal(QList<std::function<void(QWidget*)>> passos);
  ~RoteiroModal();
  int Executados() const { return executados_; }

 private:
  QList<std::function<void(QWidget*)>> passos_;
  QPointer<QWidget> visto_;  // the modal window on top at the last poll
  std::chrono::steady_clock::time_point desde_;  // since when it is on top
  int executados_ = 0;
  QTimer timer_;
};
