#pragma once

#include <QString>
#include <QStringList>

class TSQLConnection;

// The database creation script (CriaBaseDeDados.sql, compiled in).
QString ScriptCriacaoBaseDeDados();

// The statements of a script: split at ';' outside quotes, "--" comments
// dropped; COMMIT and SET statements (for isql-fb) left out.
QStringList ComandosDoScript(const QString& script);

// Runs a script: each DDL statement commits on its own (tables must exist
// before rows go in); consecutive data statements share one transaction.
void ExecutaScript(TSQLConnection& conexao, const QString& script);

// Creates a new database file with the creation script. The parent folder is
// created; a file left half-made by a failure is removed before the error is
// raised, so the next attempt starts again. Throws EDatabaseError.
void CriaBaseVoran(const QString& caminho, const QString& usuario, const QString& senha);
