/*
 * Finds the folder of the old tables through an alias, checks that it can be used and opens tables
 * in it. LocalizaAlias has to set the folder before ConectarParadox can succeed, and AbreTabela
 * refuses to work until then. No file stays open here: connecting and disconnecting only change a
 * flag, and the caller owns each opened table.
 */
#include "DataModuleParadox.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

#include "CommonFolders.h"
#include "IniFile.h"

TpDataModuleParadox* pDataModuleParadox = nullptr;

const QStringList TpDataModuleParadox::Tabelas = {
    "Protocolos.db",  "Estagios.db",       "frases.db",      "Usuarios.db",    "Responsaveis.db",
    "Solicitantes.db", "convenios.db",     "pacientes.db",   "Exames.DB",      "Ergometrias.DB",
    "Registros.db",   "Ritmo.DB",          "RegistrosRitmo.db", "RegistrosPressao.db", "AmostrasGas.DB"};

bool TpDataModuleParadox::LocalizaAlias() {
  const TIniFile bde(PastaDadosVoran() + "/BDE.INI");
  const QString valor = bde.ReadString("Aliases", "DadosTolvex").trimmed();
  if (valor.isEmpty()) return false;
  pasta_ = MapeiaCaminhoWindows(valor, PastaDadosVoran());
  return true;
}

int TpDataModuleParadox::ConectarParadox() {
  const QFileInfo pasta(pasta_);
  // On Unix a folder needs the execute permission before files inside it can be opened; read
  // permission only allows listing.
  conectado_ = !pasta_.isEmpty() && pasta.isDir() && pasta.isReadable() && pasta.isExecutable();
  return conectado_ ? 1 : 3;
}

void TpDataModuleParadox::DesconectarParadox() { conectado_ = false; }

quint64 TpDataModuleParadox::TamanhoBaseParadox() const {
  quint64 total = 0;
  for (const QFileInfo& arquivo : QDir(pasta_).entryInfoList(QDir::Files | QDir::NoSymLinks))
    total += static_cast<quint64>(arquivo.size());
  return total;
}

int TpDataModuleParadox::ContarRegistrosParadox() const {
  int total = 0;
  for (const QString& tabela : Tabelas) {
    try {
      // The table lives only for this statement, so one is open at a time. While disconnected, the
      // first call throws and the count is 0.
      total += AbreTabela(tabela)->NumeroRegistros();
    } catch (const std::exception&) {
      break;
    }
  }
  return total;
}

std::unique_ptr<TTabelaParadox> TpDataModuleParadox::AbreTabela(const QString& arquivo) const {
  if (!conectado_) throw std::runtime_error("Base de dados Paradox desconectada.");
  return std::make_unique<TTabelaParadox>(pasta_, arquivo);
}
