#pragma once

#include <QString>
#include <functional>

#include "TAtomico.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class TAmostraCor;
class TComboBoxSeriais;
class TRadioGroup;

// One control of the settings dialog bound to one setting: how the control shows the
// setting and how OK copies the control back. One table of these drives the loader's
// control side, the dialog's show, OK's copy and Cancel's restore.
struct TVinculoConfiguracao {
  QString Controle;  // object name of the control
  QString Chave;     // the setting's key
  std::function<void()> ParaControle;
  std::function<void()> ParaConfiguracao;
};

TVinculoConfiguracao VinculoMarcado(QCheckBox* caixa, const QString& chave, TAtomico<bool>& valor);
// Item index = setting − deslocamento.
TVinculoConfiguracao VinculoIndice(QComboBox* lista, const QString& chave, TAtomico<int>& valor,
                                   int deslocamento = 0);
// True when the item indiceVerdadeiro is selected.
TVinculoConfiguracao VinculoIndiceBooleano(QComboBox* lista, const QString& chave, TAtomico<bool>& valor,
                                           int indiceVerdadeiro);
TVinculoConfiguracao VinculoRadio(TRadioGroup* grupo, const QString& chave, TAtomico<int>& valor);
// A box without selection leaves the setting as it is.
TVinculoConfiguracao VinculoPorta(TComboBoxSeriais* lista, const QString& chave, TAtomico<int>& valor);
TVinculoConfiguracao VinculoTexto(QLineEdit* edit, const QString& chave, QString& valor);
TVinculoConfiguracao VinculoCor(TAmostraCor* amostra, const QString& chave, TAtomico<int>& valor);
TVinculoConfiguracao VinculoCorFonte(TAmostraCor* amostra, const QString& chave, TAtomico<int>& valor);
