#include "TDBGrid.h"

#include <QHeaderView>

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
  int rowCount(const QModelIndex& pai) const override {
    TClientDataSet* ds = DataSet();
    return pai.isValid() || !ds ? 0 : ds->RecordCount();
  }
  int columnCount(const QModelIndex& pai) const override { return pai.isValid() ? 0 : int(colunas.size()); }
  QVariant data(const QModelIndex& indice, int papel) const override {
    TClientDataSet* ds = DataSet();
    if (!ds || papel != Qt::DisplayRole || !ds->FindField(colunas[indice.column()].campo)) return {};
    return ds->TextoNaLinha(indice.row(), colunas[indice.column()].campo);
  }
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

TDBGrid::TDBGrid(QWidget* pai) : QTableView(pai), modelo_(new Modelo(this)) {
  setModel(modelo_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  verticalHeader()->hide();
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& atual) {
    TClientDataSet* ds = modelo_->DataSet();
    if (seguindo_ || !ds || !atual.isValid() || ds->RecNo() == atual.row() + 1) return;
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
      modelo_->Reinicia();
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

int TDBGrid::LinhaAtual() const {
  TClientDataSet* ds = modelo_->DataSet();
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
    selectionModel()->setCurrentIndex(indice, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(indice);
  }
  seguindo_ = false;
}
