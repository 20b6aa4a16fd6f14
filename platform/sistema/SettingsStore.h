#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// Per-user settings store standing for the registry key Software\Dravolen\<key>.
// Kept in an INI-style file $XDG_CONFIG_HOME/Dravolen/<key>/<key>.ini (sections and
// keys verbatim, values as text). Every write reaches the file at once, atomically
// (temporary file + rename), so a crash never leaves a half-written store.
// Section and key names keep the case they were first written with and are looked up
// without regard to case, as registry names are. Any text can be stored: in the file
// '\' escapes line breaks, control characters and the characters that would end a name.
// Reads and writes pick up changes another object made to the same file.
class TSettingsStore {
 public:
  static constexpr const char* ChavePrincipal = "Voran FB";
  static constexpr const char* ChaveAntiga = "VoranFBAntigo";

  explicit TSettingsStore(const QString& chave = ChavePrincipal);

  QString Arquivo() const { return arquivo_; }
  bool ValorExiste(const QString& secao, const QString& nome) const;
  bool SecaoExiste(const QString& secao) const;
  // Missing values read as the default.
  QString ReadString(const QString& secao, const QString& nome, const QString& padrao = {}) const;
  // Integers stored as decimal text; a missing or unparsable value gives the default.
  int ReadInteger(const QString& secao, const QString& nome, int padrao) const;
  // Booleans stored as "1"/"0".
  bool ReadBool(const QString& secao, const QString& nome, bool padrao) const;

  // Writes throw std::runtime_error naming the key when the file cannot be written.
  void WriteString(const QString& secao, const QString& nome, const QString& valor);
  void WriteInteger(const QString& secao, const QString& nome, int valor);
  void WriteBool(const QString& secao, const QString& nome, bool valor);
  void DeleteKey(const QString& secao, const QString& nome);
  void EraseSection(const QString& secao);

  QStringList Secoes() const;                       // in stored order
  QStringList Valores(const QString& secao) const;  // names in stored order

  // Copies the whole key into another key (replacing what it held).
  void CopiaPara(const QString& outraChave) const;
  // Re-reads the file (another object may have written it).
  void Recarrega();

 private:
  struct Secao {
    QString nome;
    QList<std::pair<QString, QString>> valores;
  };
  static QByteArray Texto(const QString& chave, const QList<Secao>& secoes);
  // Re-reads the file when its bytes differ from the last ones read.
  void Sincroniza() const;
  // Makes secoes the new content; throws naming oQue (the key) on failure.
  void Grava(const QList<Secao>& secoes, const QString& oQue);

  QString chave_;
  QString arquivo_;
  mutable QList<Secao> secoes_;
  mutable QByteArray lido_;
  mutable bool ilegivel_ = false;
};
