#pragma once

#include <QEvent>
#include <QPointer>
#include <cstdint>

class QObject;

constexpr unsigned WM_APP = 0x8000;
constexpr unsigned WM_FIM_CALIBRACAO = WM_APP + 123;
constexpr unsigned WM_EVENTO_ANALISADOR = WM_APP + 200;
constexpr unsigned WM_EVENTO_OXIMETRO = WM_APP + 201;
constexpr unsigned WM_EVENTO_ELETRO = WM_APP + 500;
constexpr unsigned WM_TICK_CRONOMETRO = WM_APP + 601;

// A window message delivered to a QObject's event() as a custom event.
class MensagemJanela : public QEvent {
 public:
  static QEvent::Type TipoEvento();
  MensagemJanela(unsigned msg, std::intptr_t wparam, std::intptr_t lparam);
  unsigned Msg;
  std::intptr_t WParam;
  std::intptr_t LParam;
};

// Posts the message to alvo's thread; safe from any thread, never blocks.
// Returns false when alvo is null.
bool PostaMensagem(QObject* alvo, unsigned msg, std::intptr_t wparam = 0, std::intptr_t lparam = 0);
