#pragma once

#include <QString>
#include <QStringList>

// INI file reader/writer with the rules of the Windows profile functions: sections
// and keys compared without regard to case, names and values trimmed of blanks, a
// value wrapped in matching quotes read without them, otherwise kept raw (backslashes
// and all); the first of repeated sections or keys counts. Every call reads the file
// again. Writes replace the key's line (or add the key at the end of its section, or
// the section at the end of the file), keep every other line byte for byte, create
// the file's folder when missing and replace the file atomically.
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
  QString arquivo_;
};

// Maps a Windows file path from a stored file to this system:
// - '\' becomes '/';
// - a relative path (".\DB\X.FDB", "DB\X.FDB") is resolved against base (an absolute
//   folder, normally the common data folder), not the working folder;
// - a drive path "C:\x\y.fdb" drops the drive and becomes "/x/y.fdb"; a drive-relative
//   "C:y.fdb" is resolved against base; "\\host\share\f" becomes "/host/share/f";
// - an absolute path of this system ("/srv/x.fdb") is kept;
// - "." and ".." are resolved, and every part of the result that does not exist with
//   the given case but exists once with another case takes the existing spelling, as
//   Windows file names ignore case.
// Only file paths are mapped: a server database "host:/path" must not be passed here
// (a one-letter host would read as a drive).
QString MapeiaCaminhoWindows(const QString& caminho, const QString& base);
