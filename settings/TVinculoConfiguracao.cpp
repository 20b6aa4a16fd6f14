#include "TVinculoConfiguracao.h"

#include <QCheckBox>
#include <QLineEdit>

#include "ComboBoxSeriais.h"
#include "TAmostraCor.h"
#include "TRadioGroup.h"

TVinculoConfiguracao VinculoMarcado(QCheckBox* caixa, const QString& chave, TAtomico<bool>& valor) {
  return {caixa->objectName(), chave, [caixa, &valor] { caixa->setChecked(valor); },
          [caixa, &valor] { valor = caixa->isChecked(); }};
}

TVinculoConfiguracao VinculoIndice(QComboBox* lista, const QString& chave, TAtomico<int>& valor,
                                   int deslocamento) {
  return {lista->objectName(), chave, [=, &valor] { lista->setCurrentIndex(valor - deslocamento); },
          [=, &valor] { valor = lista->currentIndex() + deslocamento; }};
}

TVinculoConfiguracao VinculoIndiceBooleano(QComboBox* lista, const QString& chave, TAtomico<bool>& valor,
                                           int indiceVerdadeiro) {
  return {lista->objectName(), chave,
          [=, &valor] { lista->setCurrentIndex(valor ? indiceVerdadeiro : 1 - indiceVerdadeiro); },
          [=, &valor] { valor = lista->currentIndex() == indiceVerdadeiro; }};
}

TVinculoConfiguracao VinculoRadio(TRadioGroup* grupo, const QString& chave, TAtomico<int>& valor) {
  return {grupo->objectName(), chave, [grupo, &valor] { grupo->SetItemIndex(valor); },
          [grupo, &valor] { valor = grupo->ItemIndex(); }};
}

TVinculoConfiguracao VinculoPorta(TComboBoxSeriais* lista, const QString& chave, TAtomico<int>& valor) {
  return {lista->objectName(), chave, [lista, &valor] { lista->SetSelectedPort(valor); },
          [lista, &valor] {
            const int porta = lista->GetSelectedPort();
            if (porta >= 0) valor = porta;
          }};
}

TVinculoConfiguracao VinculoTexto(QLineEdit* edit, const QString& chave, QString& valor) {
  return {edit->objectName(), chave, [edit, &valor] { edit->setText(valor); },
          [edit, &valor] { valor = edit->text(); }};
}

TVinculoConfiguracao VinculoCor(TAmostraCor* amostra, const QString& chave, TAtomico<int>& valor) {
  return {amostra->objectName(), chave, [amostra, &valor] { amostra->DefineCor(static_cast<TColor>(valor)); },
          [amostra, &valor] { valor = static_cast<int>(amostra->Cor()); }};
}

TVinculoConfiguracao VinculoCorFonte(TAmostraCor* amostra, const QString& chave, TAtomico<int>& valor) {
  return {amostra->objectName(), chave,
          [amostra, &valor] { amostra->DefineCorFonte(static_cast<TColor>(valor)); },
          [amostra, &valor] { valor = static_cast<int>(amostra->CorFonte()); }};
}
