#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "TSQLConnection.h"

// A fresh embedded Firebird file with the given statements run on it.
std::unique_ptr<TSQLConnection> NovaBaseTeste(const QStringList& ddl, QString* caminho = nullptr);
std::unique_ptr<TSQLConnection> ConectaBase(const QString& caminho);
