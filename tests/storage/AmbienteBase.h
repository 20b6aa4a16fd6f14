#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class QWidget;

// A fresh database file made by the creation script (made once per program, then copied).
QString NovaBaseVoran();

// Sets the sampling rate of the sampling-rate constants, creating them when needed.
void UsaTaxa(int taxa);

// Writes DBC.INI of the data folder for a local database file.
void GravaDBCLocal(const QString& caminho, const QString& tipo = "Local");

// Runs one step on each modal window that comes up, in order (polled from
// the event loop, so it works inside exec()). Each step runs on its own turn
// of the event loop: a window that a step opens modally is served by the next
// step while the first waits, and a window that comes back on top when the
// one above it closes counts as coming up again.
class RoteiroModal {
 public:
  explicit RoteiroModal(QList<std::function<void(QWidget*)>> passos);
  ~RoteiroModal();
  int Executados() const { return executados_; }

 private:
  QList<std::function<void(QWidget*)>> passos_;
  QPointer<QWidget> visto_;  // the modal window on top at the last poll
  int executados_ = 0;
  QTimer timer_;
};
