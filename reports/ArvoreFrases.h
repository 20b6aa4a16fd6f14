#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class TClientDataSet;
class TpDataModuleTolvex;

// One group of the report's phrase tree: its name and its phrases, in tree order.
struct TGrupoFrases {
  QString Nome;
  QStringList Frases;
};

// The report's phrase library (FRASES rows of SUPERGRUPO "Laudo") and the tree
// that mirrors it: groups at the top level, phrases under them; a group without
// phrases keeps one placeholder row with an empty MNEMONICO. Names are checked
// against every FRASES row, as the key (GRUPO, MNEMONICO) spans all libraries.
// A change of several rows runs in one transaction: a refused row leaves every
// row and the tree as they were. Database errors go to the data module's error
// logger under the given unit name.
class TArvoreFrases {
 public:
  static constexpr int TagLaudo = 5;

  TArvoreFrases(TpDataModuleTolvex& dm, QString unidade);

  // FRASES filter and tag of the report phrases.
  void AtivaFiltro();

  const QVector<TGrupoFrases>& Grupos() const { return grupos_; }
  int IndiceGrupo(const QString& nome) const;

  // Rebuilds the tree from the rows; an empty library gets its first group.
  void Carrega();
  // Called after each new group node (the window processes its message queue).
  std::function<void()> AoCriarNoGrupo;

  // A new group "Grupo"n (lowest free n) with its placeholder row; its index, -1 on error.
  int CriaGrupo();
  // A new phrase "Frase"n in the group (the placeholder row becomes its row);
  // its index in the group, -1 on error.
  int CriaFrase(int grupo);
  // Renames in place; false (after saying why) when refused.
  bool RenomeiaFrase(int grupo, int frase, const QString& nome);
  bool RenomeiaGrupo(int grupo, const QString& nome);
  // Asks first; true when the node went away.
  bool ApagaFrase(int grupo, int frase);
  // Only a group without phrases, without asking; true when it went away.
  bool ApagaGrupo(int grupo);
  // Drop of a phrase on a group; its new index in the target group, -1 when refused.
  int MoveFrase(int grupo, int frase, int grupoAlvo);

  // Makes the phrase's row the current FRASES row; false when it is gone.
  bool LocalizaFrase(int grupo, int frase);

  TClientDataSet& Frases() const;

 private:
  bool ExisteLinha(const QString& grupo, const QString& mnemonico) const;  // any library
  bool ExisteGrupo(const QString& grupo) const;                            // any library
  bool Localiza(const QString& grupo, const QString& mnemonico);
  // Runs passos on FRASES in one transaction; false (all undone) when a row was refused.
  bool EmTransacao(int linha, const std::function<void()>& passos);
  bool Protegido(int linha, const std::function<void()>& passos);
  void Anexa(const QString& grupo, const QString& mnemonico);

  TpDataModuleTolvex& dm_;
  QString unidade_;
  QVector<TGrupoFrases> grupos_;
};
