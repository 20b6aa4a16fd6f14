#pragma once

#include <QDialog>

#include "LoteImpressaoRegistros.h"

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TImpressaoRevisao;

// Prints the stored records from the records viewer: all of them or the
// current one, keeping single records back until a page can be filled.
class TpFrmImpressaoRegistros : public QDialog {
 public:
  TpFrmImpressaoRegistros(TImpressaoRevisao& impressao, QWidget* pai = nullptr);

  QGroupBox* pRadioGroupImpressaoRegistros;
  QRadioButton *pRadioTodos, *pRadioAtual;
  QPushButton *pBotaoOK, *pBotaoCancelar;
  LoteImpressaoRegistros Lote;

  void pBotaoOKClick();
  void ImprimePendentes();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  int Derivacoes() const;
  int Registros() const;
  TImpressaoRevisao& impressao_;
};
