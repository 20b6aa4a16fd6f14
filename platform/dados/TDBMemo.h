#pragma once

#include <QPlainTextEdit>

#include "TDataSource.h"

// Multi-line text bound to a field; typing puts the dataset into edit state, the
// text goes into the field when the memo is left and before the dataset posts.
class TDBMemo : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit TDBMemo(QWidget* pai = nullptr);

  void DefineCampo(TDataSource* fonte, const QString& campo);
  TField* Campo() const { return vinculo_->Campo(); }
  int MaxLength = 0;  // 0: the field's size
  bool GravaTexto();

 signals:
  void Alterado();  // the text changed, typed or loaded

 protected:
  void focusOutEvent(QFocusEvent* evento) override;

 private:
  void Carrega();
  int Limite() const;
  TVinculoCampo* vinculo_;
};
