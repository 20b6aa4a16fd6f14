#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

#include "ArvoreFrases.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QScrollBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TClientDataSet;
class TDataSource;
class TDBRichEditDVL;
class TFormatacaoTexto;

// New horizontal scroll position of the paper: x is the caret's horizontal
// position in the editor, posicao the scroll position, largura the text
// panel's width; a changed position is clamped to 0 .. maximo.
int AjustaBarrasDeRolagem(int x, int posicao, int largura, int maximo);
// Editor client width in pixels for a text mm millimetres wide.
int LarguraEditorPixels(int mm, int pixelsPorPolegada);

// The report editor: the exam's report (ERGOMETRIAS "LAUDO") on a sheet of
// paper, the phrase tree beside it and the format toolbar. One window for the
// whole run, shown modelessly; its tree rules live in TArvoreFrases.
class TpFrmLaudo : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr int LarguraPaginaMm = 186;

  explicit TpFrmLaudo(QWidget* dono = nullptr);
  ~TpFrmLaudo() override;

  // Enable or disable the tree menu item "&Atualizar Árvore".
  void HabilitaAtualizarArvore();
  void DesabilitaAtualizarArvore();
  // The console's save commands, enabled when the editor closes leaving changes (modes 20 and 30).
  std::function<void()> HabilitaSalvarConsole;

  // The phrase of the selected node into the report at the caret.
  void InsereFrase();
  // Tree menu commands.
  void CriaFrase();
  void CriaGrupo();
  void Deletar();
  void Renomear();
  void ObservarConteudo();
  void CarregaArvore();
  // Sets the tree menu's captions and states from the selection (on opening it).
  void AtualizaMenuArvore();
  // End of a drag of the selected phrase over alvo at pos (alvo's coordinates).
  void FimDoArraste(QWidget* alvo, const QPoint& pos);
  // Rename of a node confirmed in place (frase -1 for a group): false keeps the old text.
  bool ConfirmaNome(int grupo, int frase, const QString& nome);

  TArvoreFrases& Arvore() { return arvore_; }
  // The program-wide flag: the tree has not been loaded since program start.
  static bool ArvoreNaoCarregada;

  // Controls.
  TDataSource* pDataSourceLaudo = nullptr;
  TDataSource* pDataSourceFrases = nullptr;
  TDBRichEditDVL* pDBRichEditLaudo = nullptr;
  TDBRichEditDVL* pDBRichEditFrase = nullptr;  // hidden, read-only: the current phrase's text
  TFormatacaoTexto* pFormatacao = nullptr;
  QTreeWidget* pArvoreFrases = nullptr;
  QGroupBox* pGroupBoxArvore = nullptr;
  QWidget* pPanelTexto = nullptr;
  QWidget* pPanelPapelLaudo = nullptr;
  QScrollBar* pScrollBarHorizontal = nullptr;
  QScrollBar* pScrollBarVertical = nullptr;
  QToolButton *pToolbarButtonArvore = nullptr, *pToolbarButtonRecortar = nullptr,
              *pToolbarButtonCopiar = nullptr, *pToolbarButtonColar = nullptr;
  QToolButton* pToolbarButtonSair = nullptr;
  QMenu* pPopupMenuArvore = nullptr;
  QAction *pMenuItemInserirFrase = nullptr, *pMenuItemCriarFrase = nullptr, *pMenuItemCriarGrupo = nullptr,
          *pMenuItemObservar = nullptr, *pMenuItemDeletar = nullptr, *pMenuItemRenomear = nullptr,
          *pMenuItemAtualizaArvore = nullptr;

  bool RedimensionandoArvore = false;

 protected:
  void showEvent(QShowEvent* evento) override;
  void closeEvent(QCloseEvent* evento) override;
  void changeEvent(QEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  void CriaControles();
  void CriaMenuArvore();
  void MostraArvore(int grupo = -1, int frase = -1);
  // Group and phrase of an item (phrase -1 for a group); false for none.
  static bool Posicao(const QTreeWidgetItem* item, int& grupo, int& frase);
  bool Selecionado(int& grupo, int& frase) const;
  void SincronizaBotoes();
  void PosicionaPapel();
  void AjustaRolagem();
  void SincronizaVertical();
  void Protege(int linha, const std::function<void()>& passos, TClientDataSet& dataSet);
  bool Fecha();

  TArvoreFrases arvore_;
  // Between a show that puts the exam rows into edit and the closing that posts or cancels them.
  bool editando_ = false;
  int rolagem_ = 0;
  bool sincronizandoVertical_ = false;
};

extern QPointer<TpFrmLaudo> pFrmLaudo;
