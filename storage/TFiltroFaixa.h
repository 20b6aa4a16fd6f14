#pragma once

#include <QObject>

class QLineEdit;

// The key-press handler of a whole-number entry field: every typed character
// goes through TpDataModuleTolvex::VerificaFaixa; a consumed key never reaches
// the edit. The keys of TeclaDaJanelaOuDaEdicao pass untouched; pasted text goes
// through TpDataModuleTolvex::VerificaFaixaTexto. Owned by the edit.
class TFiltroFaixa : public QObject {
 public:
  TFiltroFaixa(QLineEdit* edit, int minimo, int maximo, bool aceitaAbaixo = false);

 protected:
  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  QLineEdit* edit_;
  int minimo_;
  int maximo_;
  bool aceitaAbaixo_;
};
