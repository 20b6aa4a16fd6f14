/*
 * Serves modal windows in tests by polling the active one from timers, which keep firing inside a
 * nested exec(). RespostaModal repeats one answer on matching windows, RoteiroModal runs a list of
 * steps, and VigiaModais only enforces a time limit. They remember the window on top and since
 * when, and hand an overdue one to FechaJanelaAbandonada.
 */
#include "RespostaModal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>

void FechaJanelaAbandonada(QWidget* janela, std::chrono::milliseconds prazo) {
  ADD_FAILURE() << "modal window " << janela->metaObject()->className() << " \""
                << janela->windowTitle().toStdString() << "\" still open after " << prazo.count()
                << " ms: closed by the test";
  if (auto* dialogo = qobject_cast<QDialog*>(janela))
    dialogo->QDialog::done(QDialog::Rejected);  // its loop ends, whatever the dialog's own rules
  else
    janela->close();
}

RespostaModal::RespostaModal(std::function<bool(QWidget*)> alvo, std::function<void(QWidget*)> responde,
                             std::chrono::milliseconds prazo)
    : alvo_(std::move(alvo)), responde_(std::move(responde)), prazo_(prazo) {
  QObject::connect(&timer_, &QTimer::timeout, [this] { Verifica(); });
  timer_.start(5);
}

RespostaModal::~RespostaModal() { timer_.stop(); }

void RespostaModal::Verifica() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible() || !alvo_(modal)) {
    // Forgetting the window here makes it count again, with a new time limit, if it returns to the
    // top.
    atual_ = nullptr;
    return;
  }
  // atual_ is a QPointer that clears itself when its window is destroyed, so a new window at the
  // same address still counts as new.
  if (modal != atual_) {
    atual_ = modal;
    desde_ = std::chrono::steady_clock::now();
    ++respondidas_;
  } else if (std::chrono::steady_clock::now() - desde_ > prazo_) {
    atual_ = nullptr;
    FechaJanelaAbandonada(modal, prazo_);
    return;
  }
  responde_(modal);
}

VigiaModais::VigiaModais(std::chrono::milliseconds prazo) : prazo_(prazo) {
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != topo_) {
      topo_ = modal;
      desde_ = std::chrono::steady_clock::now();
    } else if (modal && std::chrono::steady_clock::now() - desde_ > prazo_) {
      topo_ = nullptr;
      FechaJanelaAbandonada(modal, prazo_);
    }
  });
  timer_.start(250);
}

RoteiroModal::RoteiroModal(QList<std::function<void(QWidget*)>> passos) : passos_(std::move(passos)) {
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == visto_) {
      if (modal && std::chrono::steady_clock::now() - desde_ > PrazoModal) {
        visto_ = nullptr;
        FechaJanelaAbandonada(modal, PrazoModal);
      }
      return;
    }
    visto_ = modal;
    desde_ = std::chrono::steady_clock::now();
    // Windows beyond the last step get no answer and are closed once PrazoModal runs out.
    if (!modal || executados_ >= passos_.size()) return;
    // Advanced before the step runs: if step 0 opens a second window, the poll inside its exec()
    // already takes step 1.
    const int passo = executados_++;
    // The window is the timer's context, so the step is dropped if the window is destroyed first.
    QTimer::singleShot(0, modal, [this, passo, alvo = QPointer<QWidget>(modal)] {
      passos_[passo](alvo);
      // Closed by its step: shown again later, it is a new window to serve.
      if (alvo && QApplication::activeModalWidget() != alvo) visto_ = nullptr;
    });
  });
  timer_.start(5);
}

RoteiroModal::~RoteiroModal() { timer_.stop(); }
