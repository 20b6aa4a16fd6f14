#include "CriacaoBaseDeDados.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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
      atual += '\n';
      continue;
    }
    if (c == '\'') emTexto = !emTexto;
    if (c == ';' && !emTexto) {
      comandos << atual.trimmed();
      atual.clear();
      continue;
    }
    atual += c;
  }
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

void CriaBaseVoran(TSQLConnection& conexao, const QString& caminho, const QString& usuario,
                   const QString& senha, const std::function<void()>& completa) {
  QDir().mkpath(QFileInfo(caminho).absolutePath());
  // A file that was there before (the creation failed on it) is never removed.
  bool criada = false;
  try {
    CriaBaseDeDados(
        caminho, usuario, senha,
        [&] {
          criada = true;
          conexao.Open();
        },
        false);
    ExecutaScript(conexao, ScriptCriacaoBaseDeDados());
    if (completa) completa();
    conexao.DefineEscritaForcada(true);
  } catch (...) {
    conexao.Close();
    if (criada) QFile::remove(caminho);
    throw;
  }
}

void CriaBaseVoran(const QString& caminho, const QString& usuario, const QString& senha) {
  TSQLConnection conexao;
  conexao.Params = {"Database=" + caminho, "User_Name=" + usuario, "Password=" + senha};
  CriaBaseVoran(conexao, caminho, usuario, senha);
}
