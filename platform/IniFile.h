#pragma once

#include <QString>
#include <QStringList>

// INI file reader/writer: sections and keys compared without regard to case,
// values kept raw (backslashes and all). Writes rewrite the file atomically and
// create the section and key when missing.
class TIniFile {
 public:
  explicit TIniFile(const QString& arquivo);
  QString Arquivo() const { return arquivo_; }
  bool Existe() const;
  QString ReadString(const QString& secao, const QString& nome, const QString& padrao = {}) const;
  int ReadInteger(const QString& secao, const QString& nome, int padrao) const;
  bool ValueExists(const QString& secao, const QString& nome) const;
  // Throws std::runtime_error when the file cannot be written.
  void WriteString(const QString& secao, const QString& nome, const QString& valor);
  void WriteInteger(const QString& secao, const QString& nome, int valor);
  QStringList Secoes() const;

 private:
  struct Linha;
  QString arquivo_;
};

// Maps a Windows path from a stored file to this system: '\' becomes '/', a
// drive-less relative path is resolved against base (not the working folder).
QString MapeiaCaminhoWindows(const QString& caminho, const QString& base);
