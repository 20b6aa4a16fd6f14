/*
 * Resolves the program's folders from the environment and creates the data ones on request.
 * Nothing is cached, so each call reads the environment again.
 */
#include "CommonFolders.h"

#include <QDir>
#include <stdexcept>

namespace {
// An absolute folder from the environment; empty when unset or relative.
QString Variavel(const char* nome) {
  const QString pasta = qEnvironmentVariable(nome);
  return QDir::isAbsolutePath(pasta) ? QDir::cleanPath(pasta) : QString();
}

QString CriaPasta(const QString& pasta) {
  if (!QDir().mkpath(pasta))
    throw std::runtime_error(QString("Não foi possível criar a pasta \"%1\"").arg(pasta).toStdString());
  return pasta;
}
}  // namespace

QString PastaPublica() {
  for (const char* nome : {"PUBLIC", "XDG_DATA_HOME"}) {
    // PUBLIC wins when both are usable; a relative value comes back empty, so the next variable
    // gets its turn.
    const QString pasta = Variavel(nome);
    if (!pasta.isEmpty()) return pasta;
  }
  return QDir::homePath() + "/.local/share";
}

QString PastaDadosVoran() { return CriaPasta(PastaPublica() + "/Dravolen/Voran FB"); }

QString SubpastaDadosVoran(const QString& relativa) {
  const QString limpa = QDir::cleanPath(relativa);
  // cleanPath has already folded inner "..": "DB/../X" is now "X" and passes, while "DB/../.." is
  // now ".." and is refused.
  if (limpa.isEmpty() || limpa == "." || QDir::isAbsolutePath(limpa) || limpa == ".." ||
      limpa.startsWith("../"))
    throw std::invalid_argument("Subpasta inválida: " + relativa.toStdString());
  return CriaPasta(PastaDadosVoran() + "/" + limpa);
}

QString PastaTemporaria() { return QDir::cleanPath(QDir::tempPath()); }
