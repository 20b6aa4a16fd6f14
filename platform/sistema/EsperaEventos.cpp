/*
 * Polls a condition until a time limit, pumping Qt events between checks on the application's
 * thread and just sleeping on others.
 */
#include "EsperaEventos.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>
#include <thread>

#include "TrabalhoSaida.h"

bool EsperaProcessandoEventos(int ms, const std::function<bool()>& pronto, QEventLoop::ProcessEventsFlags eventos) {
  QElapsedTimer relogio;
  relogio.start();
  const bool guiThread =
      QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
  for (;;) {
    if (pronto && pronto()) return true;
    // Tested after pronto, so even ms = 0 checks the condition once.
    if (relogio.elapsed() >= ms) return false;
    if (guiThread) QCoreApplication::processEvents(TTrabalhoSaida::EventosPermitidos(eventos), 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}
