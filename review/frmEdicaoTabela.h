#pragma once

#include <QDialog>
#include <QHash>
#include <functional>

#include "Medicao.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class TClientDataSet;
class TDBEdit;
class TEntradaNumerica;
class TDataSource;
class TpDataModuleTolvex;

// Editor of the selected row of one of the exam's detail tables (ECG records,
// pressure entries, gas samples on two pages).
class TpFrmEdicaoTabela : public QDialog {
 public:
  explicit TpFrmEdicaoTabela(TpDataModuleTolvex& dm);
  ~TpFrmEdicaoTabela() override;

  int TipoEdicao = 10;

  QStackedWidget* pNotebook;
  QPushButton* pBotaoOK;
  QPushButton* pBotaoCancelar;
  QLabel* pStaticTextVE;
  QLabel* StaticTextTitFeO2;
  QLabel* StaticTextTitFeCO2;
  QLabel* StaticTextUnidadeFeO2;
  QLabel* StaticTextUnidadeFeCO2;
  // The edit of a column on a page (0 ECG, 1 pressure, 2 and 3 gas samples).
  TDBEdit* Edit(int pagina, const QString& coluna) const;
  TClientDataSet* DataSetEditado() const { return dataSet_; }

  void done(int resultado) override;

 protected:
  void showEvent(QShowEvent* evento) override;

 private:
  void FormShow();
  bool FormCloseQuery(int resultado);
  TDBEdit* Campo(int pagina, TDataSource* fonte, const QString& titulo, const QString& coluna,
                 const QString& unidade, int linha);
  void AoSair(TDBEdit* edit, int linhaErro, std::function<void(TClientDataSet&)> acao);
  void FocoMudou(QWidget* anterior, QWidget* atual);
  // The key and exit handler of a number edit (one per edit).
  TEntradaNumerica* Entrada(TDBEdit* edit, bool aceitaNegativo = false);
  Medicao::Valor Peso() const;
  bool PressoesExpiradas() const;

  TpDataModuleTolvex& dm_;
  TClientDataSet* dataSet_ = nullptr;
  QHash<QString, TDBEdit*> edits_;
  QHash<TDBEdit*, TEntradaNumerica*> entradas_;
  TDBEdit* borg_ = nullptr;
  QMetaObject::Connection focoMudou_;
};
