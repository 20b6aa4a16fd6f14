#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>

#include "TDataSource.h"

// Read-only grid over a data source: one row per row of the dataset's view,
// the chosen columns by field name with their display texts. The selected row
// follows the dataset's cursor and moves it when the user picks another row.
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

 signals:
  void DuploClique();  // on a row, after the cursor moved to it

 private:
  class Modelo;
  void SegueCursor();
  Modelo* modelo_;
  bool seguindo_ = false;
};
