#pragma once

#include <QComboBox>

#include "TDataSource.h"

// Drop-down list bound to a text field: shows the item equal to the field's
// text (none when no item is) and writes the item the user picks.
class TDBComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TDBComboBox(QWidget* pai = nullptr);

  void DefineCampo(TDataSource* fonte, const QString& campo);
  TField* Campo() const { return vinculo_->Campo(); }
  // Match the field's text to the items without regard to case.
  bool IgnoraCaixa = false;

 signals:
  void Alterado();  // the user picked an item

 private:
  void Carrega();
  TVinculoCampo* vinculo_;
};
