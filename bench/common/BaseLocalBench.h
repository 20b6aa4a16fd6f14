#pragma once

#include <QFile>
#include <QString>

#include "CommonFolders.h"
#include "CriacaoBaseDeDados.h"
#include "IniFile.h"

// A new local database file, named by DBC.INI as the program's database.
inline void CriaBaseLocalBench(const QString& arquivo) {
  QFile::remove(arquivo);
  CriaBaseVoran(arquivo, "SYSDBA", {});
  TIniFile dbc(PastaDadosVoran() + "/DBC.INI");
  dbc.WriteString("DataBase", "Tipo", "Local");
  dbc.WriteString("DataBase", "Local", arquivo);
}
