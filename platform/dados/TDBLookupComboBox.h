#pragma once

#include <QComboBox>
#include <QStringList>
#include <QVariant>

#include "TDataSource.h"

// Lookup list: lists the rows of a list dataset (by its list fields) and, bound
// to a field of another dataset, shows the row whose key equals the field and
// writes the key of the row the user picks. Picking also moves the list
// dataset to that row. Before it lists (on focus from another control, or on
// opening) it announces it, so the owner may filter the list dataset first.
class TDBLookupComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TDBLookupComboBox(QWidget* pai = nullptr);

  // camposLista: ';'-separated; the first is the item's text.
  void DefineLista(TDataSource* lista, const QString& campoChave, const QString& camposLista);
  void DefineCampo(TDataSource* fonte, const QString& campo);
  TField* Campo() const { return vinculo_->Campo(); }
  // Key of the shown item; invalid when none is shown.
  QVariant ValorChave() const { return currentData(); }
  void showPopup() override;

 signals:
  void Entrando();   // about to list the rows
  void Escolhido();  // the user picked a row

 protected:
  void focusInEvent(QFocusEvent* evento) override;

 private:
  void Preenche();
  void Carrega();
  TVinculoCampo* vinculo_;
  QPointer<TDataSource> lista_;
  QString campoChave_;
  QStringList camposLista_;
  QMetaObject::Connection ligacaoLista_;
  bool preenchendo_ = false;
};
