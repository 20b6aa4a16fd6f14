/*
 * Carries window-style messages through Qt's event queue under one event type, registered on first
 * use; the queue owns each posted event and deletes it after delivery.
 */
#include "WindowMessages.h"

#include <QCoreApplication>

QEvent::Type MensagemJanela::TipoEvento() {
  static const QEvent::Type tipo = static_cast<QEvent::Type>(QEvent::registerEventType());
  return tipo;
}

MensagemJanela::MensagemJanela(unsigned msg, std::intptr_t wparam, std::intptr_t lparam)
    : QEvent(TipoEvento()), Msg(msg), WParam(wparam), LParam(lparam) {}

bool PostaMensagem(QObject* alvo, unsigned msg, std::intptr_t wparam, std::intptr_t lparam) {
  if (alvo == nullptr) return false;
  QCoreApplication::postEvent(alvo, new MensagemJanela(msg, wparam, lparam));
  return true;
}
