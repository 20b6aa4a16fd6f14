#pragma once

#include <QDialog>
#include <array>

class QPushButton;
class QTabWidget;
class TDBGrid;
class TDataSource;
class TpDataModuleTolvex;

// The exam's detail rows in four read-only grids, with the row editor, row
// deletion and the text export of the gas samples.
class TpFrmTabela : public QDialog {
 public:
  explicit TpFrmTabela(TpDataModuleTolvex& dm);

  QTabWidget* pPageControl;
  TDBGrid* pDBGridTabelaRegistros;
  TDBGrid* pDBGridTabelaPressao;
  TDBGrid* pDBGridTabelaDadosMetabolicos;
  TDBGrid* pDBGridTabelaDadosMetabolicosCont;
  // Edit and delete buttons of the four pages, in page order.
  std::array<QPushButton*, 4> pBotaoEditar{};
  std::array<QPushButton*, 4> pBotaoDeletar{};
  QPushButton* pBotaoExportarDados;
  QPushButton* pBotaoOK;

  void pBotaoExportarDadosClick();

 protected:
  void showEvent(QShowEvent* evento) override;

 private:
  void FormShow();
  void Edita(int pagina);
  void Deleta(int pagina);
  void AtualizaBotoes(int pagina);
  bool PressoesExpiradas() const;

  TpDataModuleTolvex& dm_;
};
