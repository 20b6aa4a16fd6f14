#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// The Debian Firebird 3.0 server on a free loopback port, with its own
// configuration and security database in a temporary folder (SYSDBA's
// password is Senha). Stopped by the destructor.
class ServidorFirebird {
 public:
  static const QString Senha;
  ServidorFirebird();
  ~ServidorFirebird();
  int Porta() const { return porta_; }
  bool Escutando() const;

 private:
  void Escreve(const QString& nome, const QString& texto);
  void Isql(const QString& banco, const QString& comandos);
  QString raiz_;
  int porta_ = 0;
  QProcessEnvironment ambiente_;
  QProcess servidor_;
};
