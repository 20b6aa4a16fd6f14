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

// Creates a new database file with the creation script. The parent folder is
// created; a file left half-made by a failure is removed before the error is
// raised, so the next attempt starts again. Throws EDatabaseError.
void CriaBaseVoran(const QString& caminho, const QString& usuario, const QString& senha);

// The same over a caller's connection (its Params name the new file): the
// connection stays open on the new database, ready for use. The file is filled
// with forced writes off and handed over with them on; completa runs over the
// connection after the script, while they are still off.
void CriaBaseVoran(TSQLConnection& conexao, const QString& caminho, const QString& usuario,
                   const QString& senha, const std::function<void()>& completa = {});
