/*
 * Selects the item matching the bound field whenever the link signals a reload, and writes a
 * user's pick back, reloading if that fails.
 */
#include "TDBComboBox.h"

TDBComboBox::TDBComboBox(QWidget* pai) : QComboBox(pai), vinculo_(new TVinculoCampo(this)) {
  setEditable(false);
  connect(vinculo_, &TVinculoCampo::Recarrega, this, &TDBComboBox::Carrega);
  // Qt emits activated only for user picks, so setCurrentIndex in Carrega never writes back to the
  // field.
  connect(this, &QComboBox::activated, this, [this](int indice) {
    TField* campo = Campo();
    if (!campo || !vinculo_->Edita()) return Carrega();
    try {
      campo->SetAsString(itemText(indice));
    } catch (const std::exception& erro) {
      TDataSource::MostraErro(this, erro);
      return Carrega();
    }
    emit Alterado();
  });
}

void TDBComboBox::DefineCampo(TDataSource* fonte, const QString& campo) { vinculo_->Define(fonte, campo); }

void TDBComboBox::Carrega() {
  TField* campo = Campo();
  // MatchFixedString ignores case unless MatchCaseSensitive is added.
  const Qt::MatchFlags modo = IgnoraCaixa ? Qt::MatchFixedString : Qt::MatchExactly | Qt::MatchCaseSensitive;
  setCurrentIndex(campo ? findText(campo->AsString(), modo) : -1);
}
