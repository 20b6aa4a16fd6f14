#pragma once

#include <QLayout>
#include <QList>

// Lays its widgets out left to right and wraps to a new row when the width runs out,
// so a long row of controls never widens the window.
class TLayoutFluxo : public QLayout {
 public:
  explicit TLayoutFluxo(QWidget* pai = nullptr);
  ~TLayoutFluxo() override;

  // Puts the widget (moved when already here) at that place of the order, counted before the move;
  // appended when the place is past the end.
  void InsereWidget(int indice, QWidget* w);

  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int indice) const override;
  QLayoutItem* takeAt(int indice) override;
  int count() const override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int largura) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& area) override;

 private:
  int Distribui(const QRect& area, bool aplica) const;
  QList<QLayoutItem*> itens_;
};
