#include "TrabalhoSaida.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>
#include <exception>
#include <stdexcept>
#include <utility>

#include "Dialogs.h"

std::function<void()> TTrabalhoSaida::AoDeixarEventos;
std::function<bool()> TTrabalhoSaida::ExameEmCurso;
std::function<bool(QObject*, QEvent*)> TTrabalhoSaida::EntradaDoExame;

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
  // A live exam's controls act whatever prints.
  if (!fechamento && ExameAoVivo() && EntradaDoExame && EntradaDoExame(alvo, e)) return false;
  e->ignore();
  return true;
}
