#pragma once

#include <QDialog>
#include <QPointer>

class QComboBox;
class QPushButton;
class QTabWidget;
class QWidget;
class TClientDataSet;
class TDataSource;
class TGradeBiblioteca;

// The one-column lists: health plans, responsible and requesting physicians,
// report titles and the gas analyzer masks, one page each. Every command works
// on the dataset of the active page.
class TpFrmBibliotecaUmaLinha : public QDialog {
  Q_OBJECT
 public:
  static constexpr int PaginaResponsaveis = 1;
  static constexpr int PaginaMascaras = 4;
  static constexpr int AnalisadorInicial = 7;  // "Metasoft Studio"

  explicit TpFrmBibliotecaUmaLinha(QWidget* dono = nullptr);
  ~TpFrmBibliotecaUmaLinha() override;

  QTabWidget* pPageControl;
  QWidget* pTabSheetConvenios;
  QWidget* pTabSheetResponsaveis;
  QWidget* pTabSheetSolicitantes;
  QWidget* pTabSheetTitulosDoRelatorio;
  QWidget* pTabSheetMascaras;
  QComboBox* pComboBoxMascarasAnalisador;
  TGradeBiblioteca* pGrades[5];
  QPushButton* pBotaoOk;
  QPushButton* pBotaoInserir;
  QPushButton* pBotaoDeletar;

  // The dataset of the active page.
  TClientDataSet* DataSetAtual() const { return atual_; }
  // Makes the active page's dataset current, posting the one of the page left.
  void SelecionaTabela();
  bool SelecionaPagina(const QString& titulo);

 public slots:
  void done(int resultado) override;
  void reject() override;

 protected:
  void showEvent(QShowEvent* evento) override;

 private:
  void FiltraMascaras();
  void Insere();
  void Deleta();
  void AbreResponsavel();
  void AtualizaDeletar();
  bool Posta(TClientDataSet& tabela, int linha);
  TClientDataSet* atual_ = nullptr;
};

extern QPointer<TpFrmBibliotecaUmaLinha> pFrmBibliotecaUmaLinha;
