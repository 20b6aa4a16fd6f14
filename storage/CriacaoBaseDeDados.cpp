/*
 * Builds a new database file from the compiled-in script. The script text is cut into statements,
 * which run over the caller's connection with a commit wherever schema and data statements meet.
 * Until the file is complete the connection's Params point at the temporary name; they are put
 * back on success and on failure alike. The steps depend on their order: fill, switch forced
 * writes on, close, flush, rename, reopen.
 */
#include "CriacaoBaseDeDados.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <fcntl.h>
#include <unistd.h>

#include "EDatabaseError.h"
#include "TSQLConnection.h"

QStringList ComandosDoScript(const QString& script) {
  QStringList comandos;
  QString atual;
  bool emTexto = false;
  for (int i = 0; i < script.size(); ++i) {
    const QChar c = script[i];
    if (!emTexto && c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
      while (i < script.size() && script[i] != '\n') ++i;
      // The newline stands in for the dropped comment, so the words on either side stay apart; the
      // loop's own ++i then steps over the real one.
      atual += '\n';
      continue;
    }
    // A doubled quote flips the state twice, so the literal 'a''b;c' keeps its semicolon.
    if (c == '\'') emTexto = !emTexto;
    if (c == ';' && !emTexto) {
      comandos << atual.trimmed();
      atual.clear();
      continue;
    }
    atual += c;
  }
  // Text after the last ';' counts as a statement too; when blank it is dropped below.
  comandos << atual.trimmed();
  QStringList resultado;
  for (const QString& comando : comandos) {
    const QString primeira = comando.section(QRegularExpression("\\s+"), 0, 0).toUpper();
    if (comando.isEmpty() || primeira == "COMMIT" || primeira == "SET") continue;
    resultado << comando;
  }
  return resultado;
}

void ExecutaScript(TSQLConnection& conexao, const QString& script) {
  static const QStringList comandosDeDados = {"INSERT", "UPDATE", "DELETE"};
  try {
    bool emDados = false;
    for (const QString& comando : ComandosDoScript(script)) {
      const bool dados =
          comandosDeDados.contains(comando.section(QRegularExpression("\\s+"), 0, 0).toUpper());
      // CREATE, CREATE, INSERT, INSERT runs as two transactions: the commit falls on the first
      // INSERT.
      if (dados != emDados && conexao.InTransaction()) conexao.Commit();
      if (!conexao.InTransaction()) conexao.StartTransaction();
      emDados = dados;
      conexao.ExecSQL(comando);
    }
    if (conexao.InTransaction()) conexao.Commit();
  } catch (...) {
    conexao.Rollback();
    throw;
  }
}

QString ArquivoEmCriacao(const QString& caminho) { return caminho + ".criando"; }

namespace {

// The Params of a connection with another Database line.
QStringList ComBanco(QStringList params, const QString& banco) {
  params.removeIf([](const QString& linha) { return linha.startsWith("Database=", Qt::CaseInsensitive); });
  params.prepend("Database=" + banco);
  return params;
}

// Writes a file, then the folder that names it, through to the disk.
void GravaNoDisco(const QString& caminho) {
  for (const QString& alvo : {caminho, QFileInfo(caminho).absolutePath()}) {
    const int fd = ::open(QFile::encodeName(alvo).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

void CriaBaseVoran(TSQLConnection& conexao, const QString& caminho, const QString& usuario,
                   const QString& senha, const std::function<void()>& completa) {
  if (QFileInfo::exists(caminho)) throw EDatabaseError("O arquivo " + caminho + " já existe.");
  QDir().mkpath(QFileInfo(caminho).absolutePath());
  // The file is made and filled under another name; only a complete one takes the final name.
  const QString emCriacao = ArquivoEmCriacao(caminho);
  if (QFile::exists(emCriacao)) {
    qWarning("Base de dados: arquivo de uma criação interrompida removido: %s", qPrintable(emCriacao));
    QFile::remove(emCriacao);
  }
  const QStringList params = conexao.Params;
  conexao.Params = ComBanco(params, emCriacao);
  bool criada = false;
  try {
    CriaBaseDeDados(
        emCriacao, usuario, senha,
        [&] {
          // Set before Open, so a failed connection also gets the new file removed, while a
          // failure ahead of this callback leaves the path alone.
          criada = true;
          conexao.Open();
        },
        false);
    ExecutaScript(conexao, ScriptCriacaoBaseDeDados());
    if (completa) completa();
    conexao.DefineEscritaForcada(true);
    conexao.Close();
    // The content goes to disk ahead of the rename, so a crash should not leave the final name on
    // a half-written file.
    GravaNoDisco(emCriacao);
    if (!QFile::rename(emCriacao, caminho))
      throw EDatabaseError("Não foi possível renomear " + emCriacao + " para " + caminho + ".");
    GravaNoDisco(caminho);
  } catch (...) {
    conexao.Close();
    conexao.Params = params;
    if (criada) QFile::remove(emCriacao);
    throw;
  }
  // Outside the try: the database is complete by now, so a failing Open throws but the file stays.
  conexao.Params = params;
  conexao.Open();
}

void CriaBaseVoran(const QString& caminho, const QString& usuario, const QString& senha) {
  TSQLConnection conexao;
  conexao.Params = {"Database=" + caminho, "User_Name=" + usuario, "Password=" + senha};
  CriaBaseVoran(conexao, caminho, usuario, senha);
}
