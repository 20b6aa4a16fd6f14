#include "TrabalhoSaida.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>
#include <exception>
#include <stdexcept>
#include <utility>

#include "Dialogs.h"

std::function<void()> TTrabalhoSaida::AoDeixarEventos;
std::function<bool()> TTrabalhoSaida::ExameEmCurso;

namespace {

TTrabalhoSaida* atual = nullptr;
bool interrompido = false;
QList<std::function<void()>> quandoLivre;
// The modal windows open when the job started: the one it runs from among them.
QList<QPointer<QWidget>> modaisAntes;

bool EntradaDoUsuario(QEvent::Type tipo) {
  switch (tipo) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

// The window an event goes to, through the action it triggers when it goes to one.
QWidget* JanelaDoAlvo(QObject* alvo) {
  if (auto* w = qobject_cast<QWidget*>(alvo)) return w->window();
  if (auto* a = qobject_cast<QAction*>(alvo))
    if (auto* w = qobject_cast<QWidget*>(a->parent())) return w->window();
  return nullptr;
}

// A menu's or a tool bar's command (its item, its shortcut): it may start, close or replace a job or the
// exam.
bool Comando(QObject* alvo) {
  if (qobject_cast<QAction*>(alvo)) return true;
  for (auto* w = qobject_cast<QWidget*>(alvo); w; w = w->parentWidget()) {
    if (qobject_cast<QMenuBar*>(w) || qobject_cast<QToolBar*>(w) || qobject_cast<QMenu*>(w)) return true;
    if (w->isWindow()) break;
  }
  return false;
}

void ExecutaQuandoLivre() {
  if (atual) return;  // another job began meanwhile: its end runs them
  const QList<std::function<void()>> acoes = std::exchange(quandoLivre, {});
  // One that fails keeps none after it (the program's end among them) from running.
  for (const std::function<void()>& acao : acoes) {
    try {
      acao();
    } catch (const std::exception& e) {
      qWarning("%s", e.what());
    }
  }
}

}  // namespace

TTrabalhoSaida::TTrabalhoSaida(QWidget* janela) : janela_(janela) {
  if (atual) throw std::logic_error("TTrabalhoSaida: one job at a time");
  atual = this;
  modaisAntes.clear();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->isModal()) modaisAntes.append(w);
  if (qApp) qApp->installEventFilter(this);
}

TTrabalhoSaida::~TTrabalhoSaida() {
  if (qApp) qApp->removeEventFilter(this);
  atual = nullptr;
  modaisAntes.clear();
  if (!quandoLivre.isEmpty()) QTimer::singleShot(0, qApp, ExecutaQuandoLivre);
}

bool TTrabalhoSaida::EmAndamento() { return atual != nullptr; }

bool TTrabalhoSaida::ExameAoVivo() { return ExameEmCurso && ExameEmCurso(); }

QWidget* TTrabalhoSaida::Janela() { return atual ? atual->janela_.data() : nullptr; }

void TTrabalhoSaida::Interrompe() {
  interrompido = true;
  // A modal window opened inside the job (a live exam's question) holds it from its next poll: it ends
  // now, as every dialog does when the program ends; the job's own window and those it runs from end
  // once it has.
  if (atual) EncerraDialogos(modaisAntes + QList<QPointer<QWidget>>{atual->janela_});
}

void TTrabalhoSaida::Retoma() { interrompido = false; }

bool TTrabalhoSaida::Interrompido() { return interrompido; }

void TTrabalhoSaida::DeixaEventos() {
  if (!atual) {
    QCoreApplication::processEvents();
    return;
  }
  if (AoDeixarEventos) AoDeixarEventos();
  QCoreApplication::processEvents(EventosPermitidos(QEventLoop::AllEvents));
}

QEventLoop::ProcessEventsFlags TTrabalhoSaida::EventosPermitidos(QEventLoop::ProcessEventsFlags eventos) {
  // Without a window of its own the job answers no input but a live exam's: the rest waits for its end.
  if (atual && !atual->janela_ && !ExameAoVivo()) eventos |= QEventLoop::ExcludeUserInputEvents;
  return eventos;
}

void TTrabalhoSaida::QuandoLivre(std::function<void()> acao) {
  if (!atual) {
    acao();
    return;
  }
  quandoLivre.append(std::move(acao));
}

bool TTrabalhoSaida::eventFilter(QObject* alvo, QEvent* e) {
  const bool fechamento = e->type() == QEvent::Close && e->spontaneous();
  if (!fechamento && !EntradaDoUsuario(e->type())) return false;
  QWidget* janela = JanelaDoAlvo(alvo);
  // Events to the native windows reach their widgets after this, where they are judged.
  if (!janela && qobject_cast<QWindow*>(alvo)) return false;
  // Its own window, and a question it asks, answer the user.
  if (janela && (janela == janela_ || (janela->isModal() && !modaisAntes.contains(janela)))) return false;
  // While an exam is live what is typed or clicked reaches its window at once: the exam's controls act
  // whatever prints, and a note or the report is not lost. Only the commands are refused.
  if (!fechamento && ExameAoVivo() && !Comando(alvo)) return false;
  e->ignore();
  return true;
}
