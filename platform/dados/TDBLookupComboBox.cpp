/*
 * Fills a combo box from a list dataset, keeping each row's key as item data, and ties the shown
 * item to a field through that key. Preenche rebuilds the items and ends in Carrega, which finds
 * the field's item again. A user's pick goes the other way: list dataset first, then field, then
 * Escolhido.
 */
#include "TDBLookupComboBox.h"

#include <QFocusEvent>

TDBLookupComboBox::TDBLookupComboBox(QWidget* pai) : QComboBox(pai), vinculo_(new TVinculoCampo(this)) {
  setEditable(false);
  connect(vinculo_, &TVinculoCampo::Recarrega, this, &TDBLookupComboBox::Carrega);
  // activated comes only from the user's choice, so setCurrentIndex in Carrega never writes to the
  // field.
  connect(this, &QComboBox::activated, this, [this](int indice) {
    const QVariant chave = itemData(indice);
    try {
      if (lista_ && lista_->DataSet()) lista_->DataSet()->Locate(campoChave_, chave);
      if (TField* campo = Campo()) {
        // When the edit is refused, Carrega puts the field's item back and Escolhido is not
        // emitted.
        if (!vinculo_->Edita()) return Carrega();
        campo->SetValue(chave);
      }
    } catch (const std::exception& erro) {
      TDataSource::MostraErro(this, erro);
      return Carrega();
    }
    emit Escolhido();
  });
}

void TDBLookupComboBox::DefineLista(TDataSource* lista, const QString& campoChave, const QString& camposLista) {
  if (ligacaoLista_) disconnect(ligacaoLista_);
  lista_ = lista;
  campoChave_ = campoChave;
  camposLista_ = camposLista.split(';', Qt::SkipEmptyParts);
  if (lista) ligacaoLista_ = connect(lista, &TDataSource::DadosAlterados, this, &TDBLookupComboBox::Preenche);
  Preenche();
}

void TDBLookupComboBox::DefineCampo(TDataSource* fonte, const QString& campo) { vinculo_->Define(fonte, campo); }

void TDBLookupComboBox::Preenche() {
  // Stops a nested refill if reading the list dataset makes it signal again.
  if (preenchendo_) return;
  preenchendo_ = true;
  const QSignalBlocker bloqueio(this);
  clear();
  TClientDataSet* ds = lista_ ? lista_->DataSet() : nullptr;
  if (ds && ds->Active() && !camposLista_.isEmpty() && ds->FindField(campoChave_)) {
    for (int linha = 0; linha < ds->RecordCount(); ++linha) {
      QStringList textos;
      for (const QString& campo : camposLista_) textos << ds->TextoNaLinha(linha, campo);
      // Rows are read by number, and the first list field is the visible text; with several, the
      // tooltip joins them all.
      addItem(textos.first(), ds->ValorNaLinha(linha, campoChave_));
      if (textos.size() > 1) setItemData(count() - 1, textos.join("  "), Qt::ToolTipRole);
    }
  }
  preenchendo_ = false;
  Carrega();
}

void TDBLookupComboBox::Carrega() {
  const QSignalBlocker bloqueio(this);
  TField* campo = Campo();
  if (!campo || campo->IsNull()) return setCurrentIndex(-1);
  // Keys are compared as text, so an integer 7 matches a key "7". Without a match the index stays
  // -1 and nothing is shown.
  const QString valor = campo->AsString();
  int achado = -1;
  for (int i = 0; i < count() && achado < 0; ++i)
    if (itemData(i).toString() == valor) achado = i;
  setCurrentIndex(achado);
}

void TDBLookupComboBox::focusInEvent(QFocusEvent* evento) {
  // The focus back from its own list is no entering: a list filtered anew now would be filled again
  // while the pick is being delivered, and the pick lost.
  if (evento->reason() != Qt::PopupFocusReason) emit Entrando();
  QComboBox::focusInEvent(evento);
}

void TDBLookupComboBox::showPopup() {
  emit Entrando();
  // Refilled after Entrando, so a filter set by its listener applies to the list about to open.
  Preenche();
  QComboBox::showPopup();
}
