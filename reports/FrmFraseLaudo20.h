#pragma once

#include <QDialog>
#include <QPointer>

class QPushButton;
class TDataSource;
class TDBRichEditDVL;
class TFormatacaoTexto;

// The text of one report phrase (FRASES "TEXTO"). "&OK" posts it; closing in
// any other way cancels what was not posted.
class TpFrmFraseLaudo : public QDialog {
  Q_OBJECT
 public:
  explicit TpFrmFraseLaudo(QWidget* dono = nullptr);
  ~TpFrmFraseLaudo() override;

  TDataSource* pDataSourceFrases;
  TDBRichEditDVL* pDBRichEditFrase;
  TFormatacaoTexto* pFormatacao;
  QPushButton* pBotaoOk;
  QPushButton* pBotaoCancelar;

 protected:
  void showEvent(QShowEvent* evento) override;
  void done(int resultado) override;

 private:
  void Ok();
};

extern QPointer<TpFrmFraseLaudo> pFrmFraseLaudo;
