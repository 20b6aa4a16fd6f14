#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

// A captioned group of exclusive radio buttons read and set by index (-1: none).
// Clicked() fires on a user's pick only, never on SetItemIndex.
class TRadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  TRadioGroup(const QString& titulo, const QStringList& itens, QWidget* owner = nullptr);
  int ItemIndex() const;
  void SetItemIndex(int indice);

 signals:
  void Clicked();

 private:
  QButtonGroup* grupo_;
};
