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
// field's editor is limited to the field's size; a text written back unchanged
// changes nothing).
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
  // A column whose value is chosen from a drop-down list (Alt+Down or F4 opens
  // it); typed characters are dropped.
  void DefineListaColuna(int coluna, const QStringList& itens);
  int LinhaAtual() const;  // 0-based, -1 when none
  void DefineEditavel(bool editavel);
  bool Editavel() const;
  // The current cell's editor opens whenever a cell of the focused grid
  // becomes current, and when the grid takes the focus.
  void DefineEditorAoFocar(bool abre);
  // Down moves the dataset to its next row and is swallowed (at the last row
  // nothing happens, so Down never appends a row); Enter, in the grid or in a
  // cell's editor (after its text is written), emits Confirmado.
  void DefineTeclasDeLista(bool teclas);

 signals:
  void DuploClique();  // on a row, after the cursor moved to it
  void Confirmado();
  // The focus left the grid and its editor for another control of the same
  // window; a cell's pending text is written by then.
  void Saiu(QWidget* novoFoco);

 protected:
  void keyPressEvent(QKeyEvent* evento) override;
  void focusInEvent(QFocusEvent* evento) override;
  void currentChanged(const QModelIndex& atual, const QModelIndex& anterior) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint dica) override;

 private:
  class Modelo;
  class Delegado;
  class EditorLista;
  void SegueCursor();
  bool Contem(const QWidget* w) const;
  void AbreEditorDepois();
  void FechaEditorAberto();
  Modelo* modelo_;
  bool seguindo_ = false;
  bool movidoPelaVista_ = false;
  bool editorAoFocar_ = false;
  bool teclasDeLista_ = false;
  bool aberturaPendente_ = false;
};
