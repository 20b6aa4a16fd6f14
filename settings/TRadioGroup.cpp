#include "TRadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QString& titulo, const QStringList& itens, QWidget* owner)
    : QGroupBox(titulo, owner), grupo_(new QButtonGroup(this)) {
  auto* layout = new QVBoxLayout(this);
  for (int i = 0; i < itens.size(); ++i) {
    auto* botao = new QRadioButton(itens[i], this);
    grupo_->addButton(botao, i);
    layout->addWidget(botao);
  }
  connect(grupo_, &QButtonGroup::idClicked, this, &TRadioGroup::Clicked);
}

int TRadioGroup::ItemIndex() const { return grupo_->checkedId(); }

void TRadioGroup::SetItemIndex(int indice) {
  if (indice == ItemIndex()) return;
  if (QAbstractButton* botao = grupo_->button(indice)) {
    botao->setChecked(true);
  } else if (QAbstractButton* marcado = grupo_->checkedButton()) {
    grupo_->setExclusive(false);
    marcado->setChecked(false);
    grupo_->setExclusive(true);
  }
}
