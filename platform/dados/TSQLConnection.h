#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class QSqlError;
class EDatabaseError;

// Connection to a Firebird database through Qt's QIBASE driver.
//
// Attachments of a local file (the embedded engine) and database creation wait at most
// VORAN_ESPERA_MOTOR_MS milliseconds (15 s by default) for the engine, processing the GUI thread's
// events meanwhile; past that, or when a termination signal arrives, they throw EMotorSemResposta.
//
// Params holds "Name=Value" lines as the connection file's readers build them;
// the ones used here are Database, User_Name and Password. Database is handed
// to the client library verbatim: a plain file path opens it through the
// embedded engine (no server), "host/port:path" or "host:path" reaches a server.
// The connection always talks UTF8 to the database.
//
// Without StartTransaction every statement commits on its own. Inside a
// transaction started by the caller, datasets that applied their changes wait
// for Commit before they clear their change logs (Rollback keeps them pending).
class TSQLConnection {
 public:
  TSQLConnection();
  ~TSQLConnection();
  TSQLConnection(const TSQLConnection&) = delete;
  TSQLConnection& operator=(const TSQLConnection&) = delete;

  QStringList Params;
  QString Param(const QString& nome) const;

  // Throws EDatabaseError with the client library's message, EMotorSemResposta when the embedded
  // engine does not answer.
  void Open();
  void Close();
  bool Connected() const;

  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const { return emTransacao_; }

  // Runs one statement with positional bound parameters; returns the rows affected
  // (-1 for statements other than INSERT, UPDATE, DELETE and MERGE).
  int ExecSQL(const QString& sql, const QVariantList& parametros = {});
  // Runs a query with positional bound parameters; returns all its rows.
  QList<QVariantList> Consulta(const QString& sql, const QVariantList& parametros = {});
  // Sees the text of every statement run through ExecSQL and Consulta (a trace).
  std::function<void(const QString&)> AoExecutar;

  QSqlDatabase Banco() const;

  // Whether the open database writes each page through to the disk (forced writes).
  bool EscritaForcada();
  // Turns forced writes of the database named by Params on or off through an
  // attachment of its own; open connections of this process follow at once.
  // Throws EDatabaseError.
  void DefineEscritaForcada(bool ligada);

  // Called with true after Commit, false after Rollback of the current transaction.
  void AoTerminarTransacao(const void* dono, std::function<void(bool confirmada)> aviso);
  void EsqueceDono(const void* dono);

 private:
  void TerminaTransacao(bool confirmada);
  QString nome_;
  bool emTransacao_ = false;
  QHash<const void*, std::function<void(bool)>> avisos_;
};

// The database error for a failed Qt SQL call (SQLCODE kept when known).
EDatabaseError ErroDoBanco(const QSqlError& erro);

// Sets up the embedded engine's environment once, before the first attachment.
// The engine keeps its lock files in FIREBIRD_LOCK; its default (/tmp/firebird)
// is created by whichever user runs first and is then closed to every other
// user, so a non-root user gets a private lock folder unless FIREBIRD_LOCK is
// already set. Every process opening the same file must share that folder.
void PreparaMotorEmbutido();

// A program's exit code, for main to return. After an attachment was given up the process ends here
// at once (std::_Exit, once the standard streams are flushed): the engine's clean-up at exit would
// wait on the same lock.
int SaidaDoPrograma(int codigo);

// Creates a new, empty database file (dialect 3, default character set UTF8,
// pages of 8 KiB) through the client library; Qt's driver cannot create databases.
// Throws EDatabaseError when the file exists or cannot be created.
// enquantoAberta runs while the creating attachment is still open, so that a
// connection opened there finds the database already started.
// Without escritaForcada the file is made with forced writes off, which fills it
// much quicker; the caller turns them on before the file holds real data.
void CriaBaseDeDados(const QString& caminho, const QString& usuario, const QString& senha,
                     const std::function<void()>& enquantoAberta = {}, bool escritaForcada = true);
