#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// A database failure: raised by the connection, queries and datasets.
class EDatabaseError : public std::exception {
 public:
  explicit EDatabaseError(QString mensagem, int sqlCode = 0);
  const char* what() const noexcept override { return utf8_.constData(); }
  QString Mensagem() const { return mensagem_; }
  // Firebird SQLCODE when the failure came from the server (e.g. -803), else 0.
  int SqlCode() const { return sqlCode_; }

 private:
  QString mensagem_;
  QByteArray utf8_;
  int sqlCode_;
};

// The embedded engine did not answer an attachment within the wait (a process that ended while it
// held the engine's shared lock can block every other), or the wait was given up for a termination
// signal.
class EMotorSemResposta : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

// Client dataset codes of a refused post.
constexpr int CodigoViolacaoChave = 0x2601;   // 9729
constexpr int CodigoAbaixoMinimo = 0x2602;    // 9730
constexpr int CodigoValorRequerido = 0x2604;  // 9732

// A failure raised by a client dataset, carrying its error code.
class EDBClient : public EDatabaseError {
 public:
  EDBClient(QString mensagem, int codigo) : EDatabaseError(std::move(mensagem)), codigo_(codigo) {}
  int ErrorCode() const { return codigo_; }

 private:
  int codigo_;
};

// Silent abandonment of an operation (raised by event handlers to cancel it).
class EAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};
[[noreturn]] void Abort();
