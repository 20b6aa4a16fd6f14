#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>

#include "TDataSource.h"

// Grid over a data source: one row per row of the dataset's view (a row being
// inserted is shown last), the chosen columns by field name with their display
// texts. The selected row follows the dataset's cursor and moves it when the
// user picks another row. Read-only unless made editable: then a cell edited
// puts the dataset into edit state and writes its text into the field (a text
// field's editor is limited to the field's size).
class TDBGrid : public QTableView {
  Q_OBJECT
 public:
  explicit TDBGrid(QWidget* pai = nullptr);

  void DefineFonte(TDataSource* fonte);
  TDataSource* Fonte() const;
  // largura < 0: the view's default.
  void AdicionaColuna(const QString& campo, const QString& titulo = {}, int largura = -1);
  void DefineTituloColuna(int coluna, const QString& titulo);
  QString TituloColuna(int coluna) const;
  int LinhaAtual() const;  // 0-based, -1 when none
  void DefineEditavel(bool editavel);

 signals:
  void DuploClique();  // on a row, after the cursor moved to it

 private:
  class Modelo;
  class Delegado;
  void SegueCursor();
  Modelo* modelo_;
  bool seguindo_ = false;
};
