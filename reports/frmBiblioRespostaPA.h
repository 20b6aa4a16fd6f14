#pragma once

#include <QDialog>
#include <QPointer>

class QPushButton;
class TDataSource;
class TGradeBiblioteca;

// The phrases of the blood-pressure response (FRASES rows). "&Ok" (and Esc)
// posts what is being edited; the window's close box posts nothing.
class TpFrmBiblioRespostaPA : public QDialog {
  Q_OBJECT
 public:
  explicit TpFrmBiblioRespostaPA(QWidget* dono = nullptr);

  TDataSource* pDataSourceFrases;
  TGradeBiblioteca* pDBGridFrases;
  QPushButton* pBotaoOk;
  QPushButton* pBotaoInserir;
  QPushButton* pBotaoDeletar;

 public slots:
  void reject() override;

 protected:
  void showEvent(QShowEvent* evento) override;
  void closeEvent(QCloseEvent* evento) override;

 private:
  void Ok();
  void AtualizaDeletar();
  bool pelaCaixa_ = false;
};

extern QPointer<TpFrmBiblioRespostaPA> pFrmBiblioRespostaPA;
