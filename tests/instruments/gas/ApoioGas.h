#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cmath>
#include <functional>
#include <initializer_list>

// Keeps the GUI thread's events flowing until the condition holds or the time is up.
inline bool EsperaGas(const std::function<bool()>& condicao, int ms) {
  QElapsedTimer relogio;
  relogio.start();
  while (!condicao()) {
    if (relogio.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(2);
  }
  return true;
}

inline QByteArray BytesGas(std::initializer_list<int> valores) {
  QByteArray bytes;
  for (int v : valores) bytes.append(static_cast<char>(v));
  return bytes;
}

inline bool PertoGas(double a, double b, double tolerancia) { return std::fabs(a - b) <= tolerancia; }
