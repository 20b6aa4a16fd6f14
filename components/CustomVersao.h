#pragma once

#include <QLabel>
#include <QList>
#include <QMap>
#include <QString>

// One block of version strings ("StringFileInfo\<Bloco>\<name>"), as a program's version
// information carries them.
struct TBlocoVersao {
  QString Bloco;
  QMap<QString, QString> Textos;
};
using TTabelaVersao = QList<TBlocoVersao>;

// The running program's version information, compiled in (version from the build).
const TTabelaVersao& TabelaVersaoPrograma();

// Label showing the running program's "FileVersion" from block 041604E4.
class TCustomVersao : public QLabel {
  Q_OBJECT

 public:
  explicit TCustomVersao(QWidget* owner = nullptr);
  // With another program's table in place of the compiled one.
  TCustomVersao(QWidget* owner, TTabelaVersao tabela);

  QString PegaVersao() const;
  // One version string of a file: "?????" for a name that is none of the ten, empty when
  // the file carries no such string. Only the running program carries version information.
  QString VerificaPropriedadeArquivo(const QString& arquivo, const QString& nome) const;

 private:
  TTabelaVersao tabela_;
};
