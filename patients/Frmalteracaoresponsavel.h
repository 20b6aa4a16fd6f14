#pragma once

#include <QDialog>
#include <QPointer>

class QPushButton;
class TDBEdit;
class TDBImage;
class TDataSource;

// Editor of one RESPONSAVEIS row: name, CRM and the signature picture (at most 400 x 100).
class TpFrmAlteracaoResponsavel : public QDialog {
  Q_OBJECT
 public:
  explicit TpFrmAlteracaoResponsavel(QWidget* dono = nullptr);

  TDataSource* pDataSourceResponsaveis;
  TDBEdit* pDBEditNome;
  TDBEdit* pDBEditCRM;
  TDBImage* pDBImageAssinatura;
  QPushButton* pBotaoOk;
  QPushButton* pBotaoCancelar;
  QPushButton* pBotaoAlterarAssinatura;

 public slots:
  void reject() override;

 protected:
  void showEvent(QShowEvent* evento) override;

 private:
  void AlteraAssinatura();
};

extern QPointer<TpFrmAlteracaoResponsavel> pFrmAlteracaoResponsavel;
