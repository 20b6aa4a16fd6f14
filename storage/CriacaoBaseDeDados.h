#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TSQLConnection;

// The database creation script (CriaBaseDeDados.sql, compiled in).
QString ScriptCriacaoBaseDeDados();

// The statements of a script: split at ';' outside quotes, "--" comments
// dropped; COMMIT and SET statements (for isql-fb) left out.
QStringList ComandosDoScript(const QString& script);

// Runs a script: consecutive DDL statements share one transaction, and so do
// consecutive data statements; the DDL commits before rows go in.
void ExecutaScript(TSQLConnection& conexao, const QString& script);

// The name a new database file is made and filled under, beside its final path.
QString ArquivoEmCriacao(const QString& caminho);

// Creates a new database file with the creation script. The parent folder is
// created. The file is made and filled under ArquivoEmCriacao and renamed into
// place only when complete, with forced writes on; a file of that name left by
// a creation cut short is removed first, and a failure removes the one it made.
// Throws EDatabaseError, also when the final file exists.
void CriaBaseVoran(const QString& caminho, const QString& usuario, const QString& senha);

// The same over a caller's connection (its Params name the final file): the
// connection stays open on the new database, ready for use. completa runs over
// the connection after the script, while forced writes are still off.
void CriaBaseVoran(TSQLConnection& conexao, const QString& caminho, const QString& usuario,
                   const QString& senha, const std::function<void()>& completa = {});
