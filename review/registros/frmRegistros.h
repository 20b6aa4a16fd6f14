#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "LayoutRegistros.h"
#include "TClientDataSet.h"
#include "Types.h"

class QComboBox;
class QLabel;
class QTabWidget;
class QToolButton;
class TCanalPanel;
class TDBEdit;
class TDataSource;
class TPanel;
class TpFrmImpressaoRegistros;

// The exam's stored ECG records, one at a time: every lead's strip and
// averaged beat on a millimetre grid, with the record's header, note, heart
// rate, type, print mark and trace colours.
class TpFrmRegistros : public QDialog {
 public:
  explicit TpFrmRegistros(QWidget* pai = nullptr);
  ~TpFrmRegistros() override;

  int CodigoDeNavegacao = 99;
  int Derivacoes = 0;
  LayoutRegistros Layout;
  std::array<QString, 13> NomesDosCanais;
  std::array<TColor, 13> CoresCanais{};
  std::vector<int16_t> AmostrasRegistro, AmostrasMedias;
  int CanalRitmo = 0;
  int LinhaSelecionada = 0;
  QImage ImagemGrade;
  TClientDataSet pCursorRegistros{"pCursorRegistros"};
  std::array<std::unique_ptr<TCanalPanel>, 13> CanaisRegistro, CanaisMedia;
  // The record print dialog, while a print driver is registered.
  std::unique_ptr<TpFrmImpressaoRegistros> pFrmImpressaoRegistros;
  // The picture file name of the save dialog's last use.
  QString NomeFigura;

  QToolButton *pToolbarButtonAnterior, *pToolbarButtonProximo, *pToolbarButtonNota, *pToolbarButtonSair,
      *pToolbarButtonImprimir, *pToolbarButtonExportar, *pToolbarButtonLaudo, *pToolbarButtonMedidas,
      *pToolbarButtonBalde, *pToolbarButtonSelecaoTipo, *pToolbarButtonSelecaoImpressao;
  TPanel* pPanelCor;
  QComboBox* pComboBoxTipoRegistro;
  QLabel* pPanelRegistro;
  TDBEdit *pDBEditFC, *pDBEditEstagio, *pDBEditProtocolo;
  QLabel* DBText1;
  std::array<QLabel*, 3> pStatusBarRegistro{};
  QTabWidget* pNotebookRegistros;
  std::array<TPanel*, 3> pPaintBoxGrade{};  // pages 0 "13 Canais", 1 "3 Canais", 2 "1 Canal"
  std::array<QWidget*, 13> pPaineisRotulo{};

  void MostraRegistro();
  void AvisaRegistroIncompleto(int bytesAmostras, int bytesMedias, int s, int m);
  void Anterior();
  void Proximo();
  void pToolbarButtonNotaClick();
  // Colouring click and mouse position over the active paint box.
  void MoveMouse(int x, int y);
  void ColoreLinha();
  void MarcaImpressao(bool selecionado);
  void MarcaTipo(bool curto);
  void EscolheTipo(int indice);
  // The measurements window on the shown record.
  void AbreMedidas();
  void pToolbarButtonImprimirClick();
  // The shown record as a picture file of one printed page.
  void pToolbarButtonExportarClick();
  TPanel* PaintBoxAtivo() const;
  int Posicao() const { return pCursorRegistros.RecNo(); }

 protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  void done(int r) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

 private:
  void FormShow();
  void MontaLayout();
  void PosicionaRotulos();
  void Pinta(TPanel* painel);
  void Grava(int linha, const std::function<void()>& altera);
  void HabilitaNavegacao();
  // The data module's records table follows the record shown, unless the exam is still inserting a
  // record there: that row is the exam's to post.
  void SegueRegistroMostrado();
  int NumeroMostrado() const;  // NUMEROREGISTRO of the record shown

  TDataSource* fonte_;
  TDataSource* fonteErgometrias_;
  std::optional<int> fcAnterior_;  // empty: not measured
  bool aberta_ = false;
};
