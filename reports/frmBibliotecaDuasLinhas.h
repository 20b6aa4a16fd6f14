#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;
class TDBMemo;
class TDataSource;
class TGradeBiblioteca;

// The anamnesis phrase libraries (FRASES rows): clinical indications, initial
// evaluations, medications in use and family risk factors, one page each.
class TpFrmBibliotecaDuasLinhas : public QDialog {
  Q_OBJECT
 public:
  explicit TpFrmBibliotecaDuasLinhas(QWidget* dono = nullptr);

  QTabWidget* pPageControl;
  QWidget* pTabSheetIndicacao;
  QWidget* pTabSheetAvaliacao;
  QWidget* pTabSheetMedicamentos;
  QWidget* pTabSheetFatoresDeRisco;
  TDataSource* pDataSourceFrases;
  TGradeBiblioteca* pGrades[4];
  TDBMemo* pMemos[3];  // the phrase of the evaluation, medication and family-risk pages
  QPushButton* pBotaoOk;
  QPushButton* pBotaoInserir;
  QPushButton* pBotaoDeletar;

  // The FRASES filter and tag of the active page.
  void FiltraBiblioteca();
  // Activates the page of that caption; false when there is none.
  bool SelecionaPagina(const QString& titulo);

 public slots:
  void done(int resultado) override;
  void reject() override;

 protected:
  void showEvent(QShowEvent* evento) override;

 private:
  void Insere();
  void Deleta();
  void AtualizaDeletar();
};

extern QPointer<TpFrmBibliotecaDuasLinhas> pFrmBibliotecaDuasLinhas;
