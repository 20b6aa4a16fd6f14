#include "TDBGrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>

class TDBGrid::Modelo : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  struct Coluna {
    QString campo, titulo;
  };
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
    return ds ? ds->FindField(colunas[indice.column()].campo) : nullptr;
  }
  QVariant data(const QModelIndex& indice, int papel) const override {
    TField* campo = Campo(indice);
    if (!campo || (papel != Qt::DisplayRole && papel != Qt::EditRole)) return {};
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
    try {
      if (indice.row() != LinhaEditada()) {
        if (!fonte->AutoEdit) return false;
        ds->SetRecNo(indice.row() + 1);
        ds->Edit();
      }
      campo->SetText(valor.toString());
    } catch (const std::exception& erro) {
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
    beginResetModel();
    endResetModel();
  }
};

class TDBGrid::Delegado : public QStyledItemDelegate {
 public:
  Delegado(Modelo* modelo, QObject* pai) : QStyledItemDelegate(pai), modelo_(modelo) {}
  QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& opcao,
                        const QModelIndex& indice) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(pai, opcao, indice);
    const TField* campo = modelo_->Campo(indice);
    if (auto* linha = qobject_cast<QLineEdit*>(editor);
        linha && campo && campo->DataType == TFieldType::ftString && campo->Size > 0)
      linha->setMaxLength(campo->Size);
    return editor;
  }

 private:
  Modelo* modelo_;
};

TDBGrid::TDBGrid(QWidget* pai) : QTableView(pai), modelo_(new Modelo(this)) {
  setModel(modelo_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setItemDelegate(new Delegado(modelo_, this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  verticalHeader()->hide();
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& atual) {
    TClientDataSet* ds = modelo_->DataSet();
    if (seguindo_ || !ds || !atual.isValid() || ds->RecNo() == atual.row() + 1 ||
        atual.row() == modelo_->LinhaEditada())
      return;
    try {
      ds->SetRecNo(atual.row() + 1);
    } catch (const std::exception& erro) {
      TDataSource::MostraErro(this, erro);
      SegueCursor();
    }
  });
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& indice) {
    if (indice.isValid()) emit DuploClique();
  });
}

void TDBGrid::DefineFonte(TDataSource* fonte) {
  if (modelo_->fonte) disconnect(modelo_->fonte, nullptr, this, nullptr);
  modelo_->fonte = fonte;
  if (fonte) {
    const auto reinicia = [this] {
      // The view's own moves during the reset are not the user's.
      seguindo_ = true;
      modelo_->Reinicia();
      seguindo_ = false;
      SegueCursor();
    };
    connect(fonte, &TDataSource::DadosAlterados, this, reinicia);
    connect(fonte, &TDataSource::EstadoAlterado, this, reinicia);
    connect(fonte, &TDataSource::RegistroAlterado, this, &TDBGrid::SegueCursor);
    connect(fonte, &TDataSource::CampoAlterado, this, [this] {
      const int linha = LinhaAtual();
      if (linha >= 0)
        emit modelo_->dataChanged(modelo_->index(linha, 0),
                                  modelo_->index(linha, modelo_->columnCount({}) - 1));
    });
  }
  modelo_->Reinicia();
  SegueCursor();
}

TDataSource* TDBGrid::Fonte() const { return modelo_->fonte; }

void TDBGrid::DefineTituloColuna(int coluna, const QString& titulo) { modelo_->DefineTitulo(coluna, titulo); }

QString TDBGrid::TituloColuna(int coluna) const {
  return modelo_->headerData(coluna, Qt::Horizontal, Qt::DisplayRole).toString();
}

void TDBGrid::AdicionaColuna(const QString& campo, const QString& titulo, int largura) {
  modelo_->Acrescenta({campo, titulo.isEmpty() ? campo : titulo});
  if (largura >= 0) setColumnWidth(int(modelo_->colunas.size()) - 1, largura);
}

void TDBGrid::DefineEditavel(bool editavel) {
  modelo_->editavel = editavel;
  setEditTriggers(editavel ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed
                           : QAbstractItemView::NoEditTriggers);
}

int TDBGrid::LinhaAtual() const {
  TClientDataSet* ds = modelo_->DataSet();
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
    const QModelIndex indice = modelo_->index(linha, 0);
    selectionModel()->setCurrentIndex(indice,
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(indice);
  }
  seguindo_ = false;
}
