#pragma once

#include <QByteArray>
#include <QString>

// Text in the Windows ANSI code page (CP1252) of the programs we exchange records with;
// characters it lacks become '?'.
QByteArray ParaCP1252(const QString& texto);
