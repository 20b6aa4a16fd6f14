#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "TabelaParadox.h"

// The legacy database: the folder named by the alias DadosTolvex in BDE.INI
// (beside DBC.INI, section Aliases; a relative folder is taken from there).
class TpDataModuleParadox {
 public:
  // The fifteen legacy tables, in counting order.
  static const QStringList Tabelas;

  // Looks the alias up; false when BDE.INI or the alias is missing.
  bool LocalizaAlias();
  QString Pasta() const { return pasta_; }

  int ConectarParadox();  // 1 connected, 3 the folder cannot be read
  void DesconectarParadox();
  bool Conectado() const { return conectado_; }
  // Bytes of the normal files in the folder (64-bit sum).
  quint64 TamanhoBaseParadox() const;
  // Rows of the fifteen tables; a table that cannot be read ends the count.
  int ContarRegistrosParadox() const;
  // Opens a table of the folder (name as the legacy program spells it).
  std::unique_ptr<TTabelaParadox> AbreTabela(const QString& arquivo) const;

 private:
  QString pasta_;
  bool conectado_ = false;
};

extern TpDataModuleParadox* pDataModuleParadox;
