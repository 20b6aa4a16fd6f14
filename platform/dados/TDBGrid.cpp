/*
 * Shows a dataset as a table and keeps two cursors in step: the view's current row and the
 * dataset's record number. The model stores no cell text but reads the dataset on each request, so
 * the data source's signals only have to cause a reset, a repaint or a cursor move. A row picked
 * in the view goes to the dataset through SetRecNo; a move of the dataset comes back through
 * SegueCursor, which raises seguindo_ so that the first path does not answer it. Edits travel from
 * the delegate's editor through setData into the field.
 */
#include "TDBGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>

class TDBGrid::Modelo : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  struct Coluna {
    QString campo, titulo;
    QStringList lista;  // pick list; empty: a free text
  };
  // Becomes null when the source is destroyed; DataSet() then returns null and the grid counts no
  // rows.
  QPointer<TDataSource> fonte;
  QList<Coluna> colunas;

  TClientDataSet* DataSet() const {
    TClientDataSet* ds = fonte ? fonte->DataSet() : nullptr;
    return ds && ds->Active() ? ds : nullptr;
  }
  // Row of the dataset's current row when it is being edited or inserted, else -1.
  int LinhaEditada() const {
    TClientDataSet* ds = DataSet();
    if (!ds) return -1;
    // Model rows count from 0 and RecNo from 1. With 3 records, an insert is edited at row 3,
    // after the last one; an edit at RecNo 2 is row 1.
    if (ds->State() == TDataSetState::dsInsert) return ds->RecordCount();
    return ds->State() == TDataSetState::dsEdit ? ds->RecNo() - 1 : -1;
  }
  int rowCount(const QModelIndex& pai) const override {
    TClientDataSet* ds = DataSet();
    if (pai.isValid() || !ds) return 0;
    return ds->RecordCount() + (ds->State() == TDataSetState::dsInsert ? 1 : 0);
  }
  int columnCount(const QModelIndex& pai) const override { return pai.isValid() ? 0 : int(colunas.size()); }
  TField* Campo(const QModelIndex& indice) const {
    TClientDataSet* ds = DataSet();
    // The column is used as a list position unchecked, so callers must pass a valid index.
    return ds ? ds->FindField(colunas[indice.column()].campo) : nullptr;
  }
  QVariant data(const QModelIndex& indice, int papel) const override {
    TField* campo = Campo(indice);
    if (!campo || (papel != Qt::DisplayRole && papel != Qt::EditRole)) return {};
    // The row being edited is read from the field, which holds the values not yet posted; other
    // rows are read by number, with one text for both roles.
    if (indice.row() == LinhaEditada()) return papel == Qt::EditRole ? campo->Text() : campo->DisplayText();
    return DataSet()->TextoNaLinha(indice.row(), colunas[indice.column()].campo);
  }
  Qt::ItemFlags flags(const QModelIndex& indice) const override {
    const Qt::ItemFlags base = QAbstractTableModel::flags(indice);
    return editavel ? base | Qt::ItemIsEditable : base;
  }
  bool setData(const QModelIndex& indice, const QVariant& valor, int papel) override {
    TField* campo = Campo(indice);
    if (!editavel || !campo || papel != Qt::EditRole) return false;
    TClientDataSet* ds = DataSet();
    // Unchanged text counts as success before Edit() is reached, so opening and leaving a cell
    // does not put the dataset into edit state.
    if (data(indice, Qt::EditRole).toString() == valor.toString()) return true;
    try {
      // The field belongs to the dataset's current row, so the cursor must be on the edited row
      // before Edit() and SetText(): row 2 becomes RecNo 3. With AutoEdit off, only a row already
      // in edit state takes text.
      if (indice.row() != LinhaEditada()) {
        if (!fonte->AutoEdit) return false;
        ds->SetRecNo(indice.row() + 1);
        ds->Edit();
      }
      campo->SetText(valor.toString());
    } catch (const std::exception& erro) {
      // The error is shown and ends here, because an exception must not travel through Qt's event
      // handling.
      TDataSource::MostraErro(fonte, erro);
      return false;
    }
    return true;
  }
  bool editavel = false;
  QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override {
    if (orientacao != Qt::Horizontal || papel != Qt::DisplayRole || secao >= colunas.size()) return {};
    return colunas[secao].titulo;
  }
  void Acrescenta(const Coluna& coluna) {
    beginInsertColumns({}, int(colunas.size()), int(colunas.size()));
    colunas.append(coluna);
    endInsertColumns();
  }
  void DefineTitulo(int coluna, const QString& titulo) {
    if (coluna < 0 || coluna >= colunas.size()) return;
    colunas[coluna].titulo = titulo;
    emit headerDataChanged(Qt::Horizontal, coluna, coluna);
  }
  void Reinicia() {
    // Nothing stands between begin and end because the rows live in the dataset; the reset makes
    // the view drop its indexes and read again.
    beginResetModel();
    endResetModel();
    linhasMostradas = rowCount({});
  }
  // Same rows, new texts: open editors stay.
  void Atualiza() {
    // With 5 rows and 3 columns the signal covers (0,0) to (4,2); without rows or columns there is
    // no valid index to send.
    if (rowCount({}) > 0 && columnCount({}) > 0)
      emit dataChanged(index(0, 0), index(rowCount({}) - 1, columnCount({}) - 1));
  }
  // Row count at the last reset. When rowCount() differs from it, a repaint is not enough and the
  // model must be reset.
  int linhasMostradas = 0;
};

// The editor of a pick-list column: a choice from its list only. Up and Down
// without Alt go to the grid.
class TDBGrid::EditorLista : public QComboBox {
 public:
  using QComboBox::QComboBox;

 protected:
  void keyPressEvent(QKeyEvent* evento) override {
    const int tecla = evento->key();
    const bool alt = evento->modifiers() & Qt::AltModifier;
    if (tecla == Qt::Key_F4 || (alt && (tecla == Qt::Key_Down || tecla == Qt::Key_Up))) {
      showPopup();
      return;
    }
    if (tecla == Qt::Key_Down || tecla == Qt::Key_Up) {
      // An ignored key goes on to the parent widget, so a plain arrow leaves the pick as it is.
      evento->ignore();
      return;
    }
    // Space is printable and is dropped too; Enter and Esc carry control characters and reach the
    // base class.
    if (!evento->text().isEmpty() && evento->text().at(0).isPrint()) return;  // typing changes nothing
    QComboBox::keyPressEvent(evento);
  }
};

class TDBGrid::Delegado : public QStyledItemDelegate {
 public:
  Delegado(Modelo* modelo, QObject* pai) : QStyledItemDelegate(pai), modelo_(modelo) {}
  QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& opcao,
                        const QModelIndex& indice) const override {
    // The list is read each time an editor is created, so a list changed by DefineListaColuna
    // shows from the next editor on.
    if (const QStringList& lista = modelo_->colunas[indice.column()].lista; !lista.isEmpty()) {
      auto* combo = new EditorLista(pai);
      combo->addItems(lista);
      return combo;
    }
    QWidget* editor = QStyledItemDelegate::createEditor(pai, opcao, indice);
    const TField* campo = modelo_->Campo(indice);
    // A size of 0 sets no limit, since setMaxLength(0) would allow no typing at all.
    if (auto* linha = qobject_cast<QLineEdit*>(editor);
        linha && campo && campo->DataType == TFieldType::ftString && campo->Size > 0)
      linha->setMaxLength(campo->Size);
    return editor;
  }
  void setEditorData(QWidget* editor, const QModelIndex& indice) const override {
    // EditorLista has no Q_OBJECT, so only dynamic_cast can recognize it. A field text missing
    // from the list gives index -1 and an empty choice; setModelData then writes nothing and the
    // field keeps its value.
    if (auto* combo = dynamic_cast<EditorLista*>(editor))
      combo->setCurrentIndex(combo->findText(indice.data(Qt::EditRole).toString()));
    else
      QStyledItemDelegate::setEditorData(editor, indice);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* modelo, const QModelIndex& indice) const override {
    if (auto* combo = dynamic_cast<EditorLista*>(editor)) {
      if (combo->currentIndex() >= 0) modelo->setData(indice, combo->currentText(), Qt::EditRole);
    } else {
      QStyledItemDelegate::setModelData(editor, modelo, indice);
    }
  }

 private:
  // Not owned: the model and this delegate are both children of the grid.
  Modelo* modelo_;
};

TDBGrid::TDBGrid(QWidget* pai) : QTableView(pai), modelo_(new Modelo(this)) {
  setModel(modelo_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setItemDelegate(new Delegado(modelo_, this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  verticalHeader()->hide();
  // Must come after setModel(), which creates the selection model used here.
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& atual) {
    TClientDataSet* ds = modelo_->DataSet();
    // Skips moves made by SegueCursor, rows the dataset is already on, and the row in edit. The
    // last test matters on insert: with 3 records the new row is 3, and RecNo 4 does not exist
    // yet.
    if (seguindo_ || !ds || !atual.isValid() || ds->RecNo() == atual.row() + 1 ||
        atual.row() == modelo_->LinhaEditada())
      return;
    try {
      // SegueCursor may run while SetRecNo does, and reads this flag to leave the scrolling to the
      // view. The scoped value is restored on an exception as well.
      const QScopedValueRollback movido(movidoPelaVista_, true);
      ds->SetRecNo(atual.row() + 1);
    } catch (const std::exception& erro) {
      TDataSource::MostraErro(this, erro);
      // The dataset refused the move, so the selection goes back to its row; the flag is already
      // lowered, so the view scrolls there.
      SegueCursor();
    }
  });
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& indice) {
    if (indice.isValid()) emit DuploClique();
  });
  // Leaving for a control of another window (a message box) is no exit.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antigo, QWidget* novo) {
    // The signal covers the whole application. A null novo, as when the application loses the
    // focus, is not an exit, and a null antigo is not contained in the grid.
    if (novo && Contem(antigo) && !Contem(novo) && novo->window() == window()) emit Saiu(novo);
  });
}

// The grid itself, its editors and their pop-ups.
bool TDBGrid::Contem(const QWidget* w) const {
  // The walk crosses window borders, so a drop-down list whose parent chain leads to an editor
  // counts as inside. Null gives false.
  for (; w; w = w->parentWidget())
    if (w == this) return true;
  return false;
}

void TDBGrid::DefineListaColuna(int coluna, const QStringList& itens) {
  if (coluna >= 0 && coluna < modelo_->colunas.size()) modelo_->colunas[coluna].lista = itens;
}

bool TDBGrid::Editavel() const { return modelo_->editavel; }

void TDBGrid::DefineEditorAoFocar(bool abre) { editorAoFocar_ = abre; }

void TDBGrid::DefineTeclasDeLista(bool teclas) { teclasDeLista_ = teclas; }

void TDBGrid::AbreEditorDepois() {
  if (!editorAoFocar_ || !modelo_->editavel || aberturaPendente_) return;
  // Taking the focus and changing the current cell can both ask within one event; the flag merges
  // them into one opening.
  aberturaPendente_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // The call is queued, so focus, state and current cell may have changed since it was asked
        // for, and they are tested again here.
        aberturaPendente_ = false;
        if (modelo_->editavel && state() != EditingState && Contem(QApplication::focusWidget()) &&
            currentIndex().isValid())
          edit(currentIndex());
      },
      Qt::QueuedConnection);
}

void TDBGrid::focusInEvent(QFocusEvent* evento) {
  QTableView::focusInEvent(evento);
  AbreEditorDepois();
}

void TDBGrid::currentChanged(const QModelIndex& atual, const QModelIndex& anterior) {
  QTableView::currentChanged(atual, anterior);
  // The current cell also changes when the dataset moves by itself; without the focus that must
  // not open an editor.
  if (Contem(QApplication::focusWidget())) AbreEditorDepois();
}

// Writes and closes the editor open in the grid, if any.
void TDBGrid::FechaEditorAberto() {
  if (state() != EditingState) return;
  // The focus may be on a widget inside the editor, so the climb stops at the viewport's direct
  // child. Focus outside the grid ends in null and nothing is closed.
  QWidget* editor = QApplication::focusWidget();
  while (editor && editor->parentWidget() != viewport()) editor = editor->parentWidget();
  if (!editor || !editor->isVisible()) return;  // hidden: already released
  // Closing alone would discard the text, so the commit comes first. NoHint keeps closeEditor from
  // emitting Confirmado.
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TDBGrid::keyPressEvent(QKeyEvent* evento) {
  if (!teclasDeLista_) return QTableView::keyPressEvent(evento);
  if (evento->key() == Qt::Key_Down) {
    evento->accept();
    // The open cell's text has to reach its own row before Next() leaves it.
    FechaEditorAberto();
    TClientDataSet* ds = modelo_->DataSet();
    if (!ds) return;
    try {
      ds->Next();
    } catch (const std::exception& erro) {
      TDataSource::MostraErro(this, erro);
    }
    return;
  }
  if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
    // From a cell's editor the view writes its text first; closeEditor confirms then.
    if (state() != EditingState) emit Confirmado();
    evento->accept();
    return;
  }
  QTableView::keyPressEvent(evento);
}

void TDBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint dica) {
  // The base call comes first so that the editor is released before listeners of Confirmado run.
  // Qt's delegate sends SubmitModelCache for Enter; Tab and Esc bring other hints and confirm
  // nothing.
  QTableView::closeEditor(editor, dica);
  if (teclasDeLista_ && dica == QAbstractItemDelegate::SubmitModelCache) emit Confirmado();
}

void TDBGrid::DefineFonte(TDataSource* fonte) {
  // Otherwise the former source would go on resetting this grid, and setting the same source twice
  // would double each reaction.
  if (modelo_->fonte) disconnect(modelo_->fonte, nullptr, this, nullptr);
  modelo_->fonte = fonte;
  if (fonte) {
    // The reset loses the current cell, so SegueCursor afterwards takes the row from the dataset
    // again.
    const auto reinicia = [this] {
      // The view's own moves during the reset are not the user's.
      seguindo_ = true;
      modelo_->Reinicia();
      seguindo_ = false;
      SegueCursor();
    };
    connect(fonte, &TDataSource::DadosAlterados, this, reinicia);
    // A row that only enters or leaves edit state keeps the cell's editor.
    connect(fonte, &TDataSource::EstadoAlterado, this, [this, reinicia] {
      // With 5 rows shown, a starting insert makes rowCount() 6 and forces a reset; a plain edit
      // leaves it at 5 and only the texts are refreshed.
      if (modelo_->rowCount({}) != modelo_->linhasMostradas) return reinicia();
      modelo_->Atualiza();
      SegueCursor();
    });
    connect(fonte, &TDataSource::RegistroAlterado, this, &TDBGrid::SegueCursor);
    connect(fonte, &TDataSource::CampoAlterado, this, [this] {
      const int linha = LinhaAtual();
      if (linha >= 0)
        emit modelo_->dataChanged(modelo_->index(linha, 0),
                                  modelo_->index(linha, modelo_->columnCount({}) - 1));
    });
  }
  // Runs for a null source too, which empties the grid.
  modelo_->Reinicia();
  SegueCursor();
}

TDataSource* TDBGrid::Fonte() const { return modelo_->fonte; }

void TDBGrid::DefineTituloColuna(int coluna, const QString& titulo) { modelo_->DefineTitulo(coluna, titulo); }

QString TDBGrid::TituloColuna(int coluna) const {
  return modelo_->headerData(coluna, Qt::Horizontal, Qt::DisplayRole).toString();
}

void TDBGrid::AdicionaColuna(const QString& campo, const QString& titulo, int largura) {
  modelo_->Acrescenta({campo, titulo.isEmpty() ? campo : titulo, {}});
  // The width can only be set once the column exists, hence after Acrescenta.
  if (largura >= 0) setColumnWidth(int(modelo_->colunas.size()) - 1, largura);
}

void TDBGrid::DefineEditavel(bool editavel) {
  modelo_->editavel = editavel;
  // Triggers govern only what the user does; edit() called from code passes them by, which is why
  // AbreEditorDepois tests the model's flag itself.
  setEditTriggers(editavel ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed
                           : QAbstractItemView::NoEditTriggers);
}

int TDBGrid::LinhaAtual() const {
  TClientDataSet* ds = modelo_->DataSet();
  // Tested before IsEmpty(), so the first row inserted into an empty dataset gives 0 and not -1.
  if (ds && ds->State() == TDataSetState::dsInsert) return ds->RecordCount();
  if (!ds || ds->IsEmpty()) return -1;
  const int recNo = ds->RecNo();
  return recNo > 0 ? recNo - 1 : -1;
}

void TDBGrid::SegueCursor() {
  seguindo_ = true;
  const int linha = LinhaAtual();
  if (linha < 0) {
    selectionModel()->clearSelection();
    selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
  } else {
    // Keeps the user's column when the row changes; after a reset there is none and column 0 is
    // taken.
    const int coluna = currentIndex().isValid() ? currentIndex().column() : 0;
    const QModelIndex indice = modelo_->index(linha, coluna);
    // A row the view made current itself (a click, a key) is scrolled to by the view as it sees fit: a
    // row clicked while partly shown stays under the pointer until the click is over.
    const bool daVista = movidoPelaVista_ && currentIndex().row() == linha;
    selectionModel()->setCurrentIndex(indice,
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!daVista) scrollTo(indice);
  }
  seguindo_ = false;
}
