/*
 * Runs the report window, where the exam's text is edited on a drawn sheet of paper beside a tree
 * of reusable phrases. Tree nodes carry group and phrase indexes into arvore_, which does the data
 * work; after a change the tree is rebuilt from it. A phrase reaches the text through a hidden
 * editor bound to the phrases table. Showing the window puts the exam's tables in edit state, and
 * closing it posts or cancels them depending on the editor's Modified flag. Scrolling is done by
 * two outer bars, kept in step with the cursor and the editor through rolagem_ and
 * sincronizandoVertical_.
 */
#include "frmLaudo20.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "BlocosSecoes.h"
#include "DBRichEditDVL.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EDatabaseError.h"
#include "FormatacaoTexto.h"
#include "FrmFraseLaudo20.h"
#include "Funcoesrtf.h"
#include "ServicosConsole.h"
#include "SettingsStore.h"

// A QPointer, so it turns null by itself when the form is destroyed.
QPointer<TpFrmLaudo> pFrmLaudo;
bool TpFrmLaudo::ArvoreNaoCarregada = true;

namespace {

constexpr const char* UnidadeLaudo = "frmLaudo20";
// Pixels. With rolagem_ at 0 the editor starts at 35 and the paper 15 before it, at 20.
constexpr int LaudoPapelEsquerda = 35;
constexpr int LaudoMargemPapel = 15;
constexpr int PapelFolgaDireita = 90;
constexpr int PapelFolgaTopo = 15;
constexpr int LaudoLargMinimaArvore = 10;
constexpr int PapelBordaArvore = 4;

// Confirms an in-place rename through the form's rules; the text changes only when accepted.
class TDelegadoNomeLaudo : public QStyledItemDelegate {
 public:
  explicit TDelegadoNomeLaudo(TpFrmLaudo* laudo) : QStyledItemDelegate(laudo), laudo_(laudo) {}
  void setModelData(QWidget* editor, QAbstractItemModel* modelo, const QModelIndex& indice) const override {
    auto* linha = qobject_cast<QLineEdit*>(editor);
    if (!linha) return;
    const QString nome = linha->text();
    // MostraArvore stored these indexes in the item; a phrase index of -1 marks a group.
    const int grupo = indice.data(Qt::UserRole).toInt();
    const int frase = indice.data(Qt::UserRole + 1).toInt();
    if (laudo_->ConfirmaNome(grupo, frase, nome)) modelo->setData(indice, nome);
  }

 private:
  TpFrmLaudo* laudo_;
};

// The hint is "short|long": the part before the bar becomes the tooltip, the rest the status bar
// text. "Colar|Cola o texto no cursor" gives the tooltip "Colar".
QToolButton* BotaoLaudo(QToolBar* barra, const char* nome, const QString& texto, const QString& dica) {
  auto* botao = new QToolButton(barra);
  botao->setObjectName(nome);
  botao->setText(texto);
  botao->setToolTip(dica.section('|', 0, 0));
  botao->setStatusTip(dica.section('|', 1));
  botao->setToolButtonStyle(Qt::ToolButtonTextOnly);
  barra->addWidget(botao);
  return botao;
}

// Splits the hint as BotaoLaudo does. A hint starting with a bar has an empty first part, so the
// control shows no tooltip and speaks only through the status bar.
void DicaLaudo(QWidget* controle, const QString& dica) {
  controle->setToolTip(dica.section('|', 0, 0));
  controle->setStatusTip(dica.section('|', 1));
}

}  // namespace

// Returns the horizontal scroll position that keeps the cursor at x in view. With largura 600 and
// posicao 0, x = 700 passes the limit of 510 and gives 160, which puts the cursor 60 from the
// right edge. With posicao 100, x = 50 is under 130 and gives 20. Between the two limits nothing
// moves, so small cursor steps don't shake the page.
int AjustaBarrasDeRolagem(int x, int posicao, int largura, int maximo) {
  int nova = posicao;
  if (x > largura + posicao - 90)
    nova = x - largura + 60;
  else if (x < posicao + 30)
    nova = x - 30;
  if (nova == posicao) return posicao;
  // Near the left edge x - 30 goes negative (x = 10 gives -20), and maximo may be smaller than the
  // wanted position; both are brought back into range.
  return std::clamp(nova, 0, std::max(0, maximo));
}

// Converts millimetres to pixels with one millimetre to spare, rounded to the nearest pixel. At 96
// dpi a pixel count of 3.7795 per mm makes 170 mm into 171 * 3.7795 = 646.3, so 646.
int LarguraEditorPixels(int mm, int pixelsPorPolegada) {
  const float pixelsPorMm = static_cast<float>(pixelsPorPolegada * 0.0393700793);
  return static_cast<int>(std::trunc((mm + 1) * pixelsPorMm + 0.5));
}

// The order matters: CriaMenuArvore hangs its menu on a button made by CriaControles, and
// restoreState can only place toolbars that already exist and have an object name.
TpFrmLaudo::TpFrmLaudo(QWidget* dono)
    : QMainWindow(dono, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      arvore_(*pDataModuleTolvex, UnidadeLaudo) {
  setObjectName("pFrmLaudo");
  setWindowTitle("Laudo");
  CriaControles();
  CriaMenuArvore();
  // When arvore_ calls this hook, painting and timers get their turn, but clicks and keys stay
  // queued, so the user can't start another tree operation in the middle of one.
  arvore_.AoCriarNoGrupo = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
  const QByteArray barras =
      QByteArray::fromBase64(TSettingsStore("Laudo").ReadString("Laudo", "Barras").toLatin1());
  if (!barras.isEmpty()) restoreState(barras);
  SincronizaBotoes();
}

// The child widgets outlive this body, as Qt deletes them in the base destructor. Cutting the
// editor's signals first keeps a late one from running a lambda or slot on a form that is already
// half gone.
TpFrmLaudo::~TpFrmLaudo() {
  disconnect(pDBRichEditLaudo, nullptr, pFormatacao, nullptr);
  disconnect(pDBRichEditLaudo, nullptr, this, nullptr);
  try {
    // saveState has to run here, while the toolbars still exist. Base64 lets the binary state be
    // kept as a string; the constructor decodes it.
    TSettingsStore("Laudo").WriteString("Laudo", "Barras", QString::fromLatin1(saveState().toBase64()));
  } catch (const std::exception&) {
    // Toolbar positions are a convenience: a store that cannot be written keeps the old ones.
  }
}

void TpFrmLaudo::CriaControles() {
  TpDataModuleTolvex& dm = *pDataModuleTolvex;
  pDataSourceLaudo = new TDataSource(&dm.pTableErgometrias, this);
  pDataSourceFrases = new TDataSource(&dm.pTableFrases, this);

  pPanelTexto = new QWidget;
  pPanelTexto->setObjectName("pPanelTexto");
  pPanelTexto->setAutoFillBackground(true);
  QPalette cinza = pPanelTexto->palette();
  cinza.setColor(QPalette::Window, Qt::gray);
  pPanelTexto->setPalette(cinza);
  pPanelTexto->installEventFilter(this);
  // Paper and editor are siblings with no layout, placed by PosicionaPapel. The paper is created
  // first so that the editor is stacked above it.
  pPanelPapelLaudo = new QWidget(pPanelTexto);
  pPanelPapelLaudo->setObjectName("pPanelPapelLaudo");
  pPanelPapelLaudo->setAutoFillBackground(true);
  QPalette branco = pPanelPapelLaudo->palette();
  branco.setColor(QPalette::Window, Qt::white);
  pPanelPapelLaudo->setPalette(branco);
  pDBRichEditLaudo = new TDBRichEditDVL(pPanelTexto);
  pDBRichEditLaudo->setObjectName("pDBRichEditLaudo");
  pDBRichEditLaudo->setFrameStyle(QFrame::NoFrame);
  // The editor's own bars are hidden. The outer horizontal bar moves the whole sheet, and the
  // outer vertical bar drives the editor's hidden one.
  pDBRichEditLaudo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pDBRichEditLaudo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pDBRichEditLaudo->DefineCampo(pDataSourceLaudo, "LAUDO");
  DicaLaudo(
      pDBRichEditLaudo,
      "|Elabore o laudo nessa região. Você pode digitar ou arrastar frases a partir da Árvore de Frases.");
  // Drag and drop events arrive at the viewport and key events at the editor itself, so
  // eventFilter has to watch both.
  pDBRichEditLaudo->viewport()->installEventFilter(this);
  pDBRichEditLaudo->installEventFilter(this);
  pDBRichEditLaudo->setFixedWidth(LarguraEditorPixels(LarguraPaginaMm, logicalDpiX()));
  // With a printer the text is laid out as on the page: the printed line's width and
  // the fonts' design metrics (the page's layout), whatever the screen's pixel grid.
  if (dm.GetDCImpressora()) {
    pDBRichEditLaudo->document()->setUseDesignMetrics(true);
    pDBRichEditLaudo->setLineWrapMode(QTextEdit::FixedPixelWidth);
    // There are 1440 twips to the inch: 9000 twips at 96 dpi make 600 pixels. The document margin
    // lies inside the wrap width, so it is added for both sides; without it the lines would break
    // earlier than on the page.
    pDBRichEditLaudo->setLineWrapColumnOrWidth(
        LarguraLinhaLaudoTwips() * logicalDpiX() / 1440 +
        2 * static_cast<int>(pDBRichEditLaudo->document()->documentMargin()));
  }
  pScrollBarHorizontal = new QScrollBar(Qt::Horizontal);
  pScrollBarHorizontal->setObjectName("pScrollBarHorizontal");
  pScrollBarVertical = new QScrollBar(Qt::Vertical);
  pScrollBarVertical->setObjectName("pScrollBarVertical");

  // Never shown: it follows the current record of the phrases table, and InsereFrase copies the
  // formatted text out of it once LocalizaFrase has found the record.
  pDBRichEditFrase = new TDBRichEditDVL(this);
  pDBRichEditFrase->setObjectName("pDBRichEditFrase");
  pDBRichEditFrase->DefineCampo(pDataSourceFrases, "TEXTO");
  pDBRichEditFrase->DefineSomenteLeitura(true);
  pDBRichEditFrase->hide();

  pGroupBoxArvore = new QGroupBox("Árvore de frases");
  pGroupBoxArvore->setObjectName("pGroupBoxArvore");
  // With tracking on, mouse moves arrive without a button held, which eventFilter needs to change
  // the cursor over the border.
  pGroupBoxArvore->setMouseTracking(true);
  pGroupBoxArvore->installEventFilter(this);
  pGroupBoxArvore->setFixedWidth(220);
  pArvoreFrases = new QTreeWidget;
  pArvoreFrases->setObjectName("pArvoreFrases");
  pArvoreFrases->setHeaderHidden(true);
  pArvoreFrases->setColumnCount(1);
  // Double-click is left out of the edit triggers because it opens the phrase instead
  // (ObservarConteudo).
  pArvoreFrases->setEditTriggers(QAbstractItemView::EditKeyPressed);
  pArvoreFrases->setItemDelegate(new TDelegadoNomeLaudo(this));
  pArvoreFrases->setDragEnabled(true);
  pArvoreFrases->setAcceptDrops(true);
  // The view starts the drags, but eventFilter takes the drag events before it does, so Qt never
  // moves items around on its own.
  pArvoreFrases->setDragDropMode(QAbstractItemView::DragDrop);
  pArvoreFrases->setContextMenuPolicy(Qt::CustomContextMenu);
  pArvoreFrases->installEventFilter(this);
  pArvoreFrases->viewport()->installEventFilter(this);
  DicaLaudo(
      pArvoreFrases,
      "|Clique com o botão direito do mouse para inserir, deletar e editar Frases ou Grupos de Frases ");
  auto* caixa = new QVBoxLayout(pGroupBoxArvore);
  caixa->addWidget(pArvoreFrases);

  auto* texto = new QGridLayout;
  texto->setSpacing(0);
  texto->addWidget(pPanelTexto, 0, 0);
  texto->addWidget(pScrollBarVertical, 0, 1);
  texto->addWidget(pScrollBarHorizontal, 1, 0);
  auto* central = new QWidget;
  auto* linha = new QHBoxLayout(central);
  linha->setContentsMargins(0, 0, 0, 0);
  linha->addWidget(pGroupBoxArvore);
  linha->addLayout(texto, 1);
  setCentralWidget(central);

  pFormatacao = new TFormatacaoTexto(pDBRichEditLaudo, this);
  auto* barra = new QToolBar("Navegação", this);
  barra->setObjectName("pToolbarNavegacao");
  addToolBar(barra);
  pToolbarButtonArvore =
      BotaoLaudo(barra, "pToolbarButtonArvore", "Árvore", "Árvore|Menu da árvore de frases");
  pToolbarButtonArvore->setPopupMode(QToolButton::InstantPopup);
  barra->addSeparator();
  pToolbarButtonRecortar =
      BotaoLaudo(barra, "pToolbarButtonRecortar", "&Recort.", "Recortar|Recorta o texto selecionado");
  pToolbarButtonCopiar =
      BotaoLaudo(barra, "pToolbarButtonCopiar", "&Copiar", "Copiar|Copia o texto selecionado");
  pToolbarButtonColar = BotaoLaudo(barra, "pToolbarButtonColar", "C&olar", "Colar|Cola o texto no cursor");
  barra->addSeparator();
  for (QWidget* controle : pFormatacao->Controles()) barra->addWidget(controle);
  barra->addSeparator();
  pToolbarButtonSair = BotaoLaudo(barra, "pToolbarButtonSair", "Sair", "Sair|Fecha o laudo");
  statusBar()->setObjectName("pStatusBar");

  connect(pToolbarButtonRecortar, &QToolButton::clicked, pDBRichEditLaudo, &QTextEdit::cut);
  connect(pToolbarButtonCopiar, &QToolButton::clicked, pDBRichEditLaudo, &QTextEdit::copy);
  connect(pToolbarButtonColar, &QToolButton::clicked, pDBRichEditLaudo, &QTextEdit::paste);
  connect(pToolbarButtonSair, &QToolButton::clicked, this, &QWidget::close);
  // A cancelled font choice changes nothing. Otherwise the format controls are refreshed and the
  // focus returns to the text, so typing goes on in the new font.
  connect(pFormatacao->pBotaoFonte, &QToolButton::clicked, this, [this] {
    if (!pFormatacao->EscolheFonte()) return;
    pFormatacao->Sincroniza();
    pDBRichEditLaudo->setFocus();
  });
  connect(pFormatacao, &TFormatacaoTexto::Sincronizado, this, &TpFrmLaudo::SincronizaBotoes);
  connect(pDBRichEditLaudo, &QTextEdit::textChanged, this, [this] {
    AjustaRolagem();
    SincronizaVertical();
  });
  // The bar is the one source of rolagem_: code that wants to scroll sets the bar's value, and
  // this handler moves the sheet.
  connect(pScrollBarHorizontal, &QScrollBar::valueChanged, this, [this](int valor) {
    rolagem_ = valor;
    PosicionaPapel();
  });
  connect(pScrollBarVertical, &QScrollBar::valueChanged, this, [this](int valor) {
    // SincronizaVertical sets this bar from the editor's position; without the flag that would
    // come back here and scroll the editor again.
    if (sincronizandoVertical_) return;
    QScrollBar* barraEditor = pDBRichEditLaudo->verticalScrollBar();
    const int passo = pDBRichEditLaudo->fontMetrics().lineSpacing();
    const int primeira = pDBRichEditLaudo->cursorForPosition(QPoint(0, 0)).block().firstLineNumber();
    barraEditor->setValue(barraEditor->value() + (valor - primeira) * passo);
  });
  connect(pArvoreFrases, &QTreeWidget::itemDoubleClicked, this, [this] { ObservarConteudo(); });
  connect(pArvoreFrases, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    pPopupMenuArvore->popup(pArvoreFrases->viewport()->mapToGlobal(pos));
  });
}

void TpFrmLaudo::CriaMenuArvore() {
  pPopupMenuArvore = new QMenu(this);
  pPopupMenuArvore->setObjectName("pPopupMenuArvore");
  pMenuItemInserirFrase =
      pPopupMenuArvore->addAction("Inserir Frase no &Texto", this, &TpFrmLaudo::InsereFrase);
  pMenuItemCriarFrase = pPopupMenuArvore->addAction("Criar nova &Frase", this, &TpFrmLaudo::CriaFrase);
  pMenuItemCriarGrupo =
      pPopupMenuArvore->addAction("&Criar novo Grupo de Frases", this, &TpFrmLaudo::CriaGrupo);
  pPopupMenuArvore->addSeparator();
  pMenuItemObservar =
      pPopupMenuArvore->addAction("&Observar conteúdo da Frase", this, &TpFrmLaudo::ObservarConteudo);
  pMenuItemObservar->setShortcut(QKeySequence(Qt::ALT | Qt::Key_O));
  pPopupMenuArvore->addSeparator();
  pMenuItemDeletar = pPopupMenuArvore->addAction("&Deletar", this, &TpFrmLaudo::Deletar);
  pPopupMenuArvore->addSeparator();
  pMenuItemRenomear = pPopupMenuArvore->addAction("Re&nomear", this, &TpFrmLaudo::Renomear);
  pMenuItemRenomear->setShortcut(QKeySequence(Qt::ALT | Qt::Key_N));
  pMenuItemAtualizaArvore =
      pPopupMenuArvore->addAction("&Atualizar Árvore", this, &TpFrmLaudo::CarregaArvore);
  // Adding the actions to the window makes Alt+O and Alt+N work with the menu closed. Their
  // enabled state is only refreshed when the menu opens, so the slots check the selection
  // themselves.
  for (QAction* acao : pPopupMenuArvore->actions()) addAction(acao);
  connect(pPopupMenuArvore, &QMenu::aboutToShow, this, &TpFrmLaudo::AtualizaMenuArvore);
  pToolbarButtonArvore->setMenu(pPopupMenuArvore);
}

void TpFrmLaudo::HabilitaAtualizarArvore() { pMenuItemAtualizaArvore->setEnabled(true); }
void TpFrmLaudo::DesabilitaAtualizarArvore() { pMenuItemAtualizaArvore->setEnabled(false); }

// ---------------------------------------------------------------- tree

bool TpFrmLaudo::Posicao(const QTreeWidgetItem* item, int& grupo, int& frase) {
  // Without an item the outputs stay as they were, which is why the callers start them at -1.
  if (!item) return false;
  grupo = item->data(0, Qt::UserRole).toInt();
  frase = item->data(0, Qt::UserRole + 1).toInt();
  return true;
}

bool TpFrmLaudo::Selecionado(int& grupo, int& frase) const {
  return Posicao(pArvoreFrases->currentItem(), grupo, frase);
}

// Rebuilds all nodes from arvore_ and selects the given phrase, or the group itself when frase is
// negative. An index that no longer exists selects nothing. Every QTreeWidgetItem pointer taken
// before the call is dead afterwards; keep indexes instead.
void TpFrmLaudo::MostraArvore(int grupo, int frase) {
  // Open groups are remembered by name, since their indexes may shift when groups are added or
  // removed.
  QSet<QString> abertos;
  for (int i = 0; i < pArvoreFrases->topLevelItemCount(); ++i)
    if (pArvoreFrases->topLevelItem(i)->isExpanded()) abertos << pArvoreFrases->topLevelItem(i)->text(0);
  pArvoreFrases->clear();
  QTreeWidgetItem* escolhido = nullptr;
  const auto& grupos = arvore_.Grupos();
  for (int g = 0; g < grupos.size(); ++g) {
    auto* no = new QTreeWidgetItem(pArvoreFrases, QStringList{grupos[g].Nome});
    no->setData(0, Qt::UserRole, g);
    no->setData(0, Qt::UserRole + 1, -1);
    no->setFlags(no->flags() | Qt::ItemIsEditable);
    no->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    if (g == grupo && frase < 0) escolhido = no;
    for (int f = 0; f < grupos[g].Frases.size(); ++f) {
      auto* filho = new QTreeWidgetItem(no, QStringList{grupos[g].Frases[f]});
      filho->setData(0, Qt::UserRole, g);
      filho->setData(0, Qt::UserRole + 1, f);
      filho->setFlags(filho->flags() | Qt::ItemIsEditable);
      filho->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
      if (g == grupo && f == frase) escolhido = filho;
    }
    // A group is open if it was open before or if it holds the phrase to be selected, so a new or
    // moved phrase is visible at once.
    no->setExpanded(abertos.contains(grupos[g].Nome) || (g == grupo && frase >= 0));
  }
  if (escolhido) pArvoreFrases->setCurrentItem(escolhido);
}

void TpFrmLaudo::CarregaArvore() {
  arvore_.Carrega();
  MostraArvore();
}

void TpFrmLaudo::CriaGrupo() {
  if (arvore_.CriaGrupo() >= 0) MostraArvore();
}

// The selected node may be a group or a phrase; either way the new phrase goes into that node's
// group. A negative result leaves the tree untouched.
void TpFrmLaudo::CriaFrase() {
  int grupo = -1, frase = -1;
  if (!Selecionado(grupo, frase)) return;
  const int nova = arvore_.CriaFrase(grupo);
  if (nova >= 0) MostraArvore(grupo, nova);
}

// Called by the tree's delegate when an in-place edit ends. On false the delegate leaves the model
// alone and the old name stays on the node.
bool TpFrmLaudo::ConfirmaNome(int grupo, int frase, const QString& nome) {
  if (frase >= 0) return arvore_.RenomeiaFrase(grupo, frase, nome);
  return arvore_.RenomeiaGrupo(grupo, nome);
}

// editItem opens the in-place editor whatever the edit triggers are; the typed name then passes
// through ConfirmaNome.
void TpFrmLaudo::Renomear() {
  if (QTreeWidgetItem* item = pArvoreFrases->currentItem()) pArvoreFrases->editItem(item);
}

void TpFrmLaudo::Deletar() {
  int grupo = -1, frase = -1;
  if (!Selecionado(grupo, frase)) return;
  const bool apagado = frase >= 0 ? arvore_.ApagaFrase(grupo, frase) : arvore_.ApagaGrupo(grupo);
  // After a phrase is deleted its group is selected. After a group is deleted, the selection goes
  // to whichever group now has that index, if there is one.
  if (apagado) MostraArvore(grupo, -1);
}

void TpFrmLaudo::InsereFrase() {
  int grupo = -1, frase = -1;
  // LocalizaFrase comes last and must succeed: it makes the phrase the current record, and so the
  // content of the hidden editor read below. Groups are turned away before it.
  if (!Selecionado(grupo, frase) || frase < 0 || !arvore_.LocalizaFrase(grupo, frase)) return;
  QBuffer stream;
  stream.open(QIODevice::ReadWrite);
  PegaRTF(pDBRichEditFrase, stream, false);
  InsereRTF(pDBRichEditLaudo, stream);
  pDBRichEditLaudo->setFocus();
  // The focus ends in the tree, so the user can go on to the next phrase and insert it with the
  // Right key.
  pArvoreFrases->setFocus();
}

// Also runs on a double-click on any node; a group has frase -1 and is ignored. The record must be
// found before the dialog opens, and exec holds this method until it is closed.
void TpFrmLaudo::ObservarConteudo() {
  int grupo = -1, frase = -1;
  if (!Selecionado(grupo, frase) || frase < 0 || !arvore_.LocalizaFrase(grupo, frase)) return;
  const TGrupoFrases& g = arvore_.Grupos()[grupo];
  TpFrmFraseLaudo dialogo(this);
  pFrmFraseLaudo = &dialogo;
  dialogo.setWindowTitle("Frase: " + g.Frases[frase] + "      Grupo: " + g.Nome);
  dialogo.exec();
}

void TpFrmLaudo::AtualizaMenuArvore() {
  // With an empty tree the phrase and rename commands have nothing to act on; creating a group
  // does not depend on a node and is left alone.
  const bool vazia = pArvoreFrases->topLevelItemCount() == 0;
  for (QAction* acao :
       {pMenuItemInserirFrase, pMenuItemCriarFrase, pMenuItemObservar, pMenuItemDeletar, pMenuItemRenomear})
    acao->setEnabled(!vazia);
  if (vazia) return;
  // The captions below name the selected node, so the first group is selected when there is none.
  if (!pArvoreFrases->currentItem()) pArvoreFrases->setCurrentItem(pArvoreFrases->topLevelItem(0));
  QTreeWidgetItem* item = pArvoreFrases->currentItem();
  int grupo = -1, frase = -1;
  Posicao(item, grupo, frase);
  const TGrupoFrases& g = arvore_.Grupos()[grupo];
  pMenuItemCriarFrase->setText("Criar nova &Frase para o Grupo " + g.Nome);
  if (frase >= 0) {
    const QString nome = g.Frases[frase];
    pMenuItemInserirFrase->setText("Inserir Frase " + nome + " no &Texto");
    pMenuItemObservar->setText("&Observar Conteúdo da Frase " + nome);
    pMenuItemDeletar->setText("&Deletar Frase " + nome);
  } else {
    pMenuItemInserirFrase->setEnabled(false);
    pMenuItemObservar->setEnabled(false);
    pMenuItemDeletar->setText("&Deletar Grupo " + g.Nome);
  }
  // Phrases have no children, so they can be deleted at any time; a group only once its last
  // phrase is gone.
  pMenuItemDeletar->setEnabled(item->childCount() == 0);
}

// Finishes a drop that eventFilter accepted. The dragged phrase is the tree's current item. On the
// text it is inserted as InsereFrase does, without using pos; on the tree it moves to the group
// under pos.
void TpFrmLaudo::FimDoArraste(QWidget* alvo, const QPoint& pos) {
  int grupo = -1, frase = -1;
  if (!alvo || !Selecionado(grupo, frase) || frase < 0) return;
  if (alvo->objectName() == "pDBRichEditLaudo") {
    InsereFrase();
    return;
  }
  if (alvo->objectName() != "pArvoreFrases") return;
  int grupoAlvo = -1, fraseAlvo = -1;
  // The target may be a group or any phrase in it, as only the group index is used. A drop on the
  // empty area below the nodes does nothing.
  if (!Posicao(pArvoreFrases->itemAt(pos), grupoAlvo, fraseAlvo)) return;
  const int nova = arvore_.MoveFrase(grupo, frase, grupoAlvo);
  if (nova >= 0) MostraArvore(grupoAlvo, nova);
}

// ---------------------------------------------------------------- text and paper

void TpFrmLaudo::SincronizaBotoes() {
  const bool selecao = pDBRichEditLaudo->textCursor().hasSelection();
  pToolbarButtonRecortar->setEnabled(selecao);
  pToolbarButtonCopiar->setEnabled(selecao);
  pToolbarButtonColar->setEnabled(pDBRichEditLaudo->canPaste());
  // pFormatacao's Sincronizado signal leads here, so the scroll bars follow the text along with
  // the buttons.
  AjustaRolagem();
  SincronizaVertical();
}

// Places editor and paper for the current rolagem_. With rolagem_ 100 and an editor 646 wide, the
// editor sits at -65 and the paper at -80 with a width of 676, leaving 15 pixels of white on each
// side. The height is held at 1 or more for a panel that is still tiny.
void TpFrmLaudo::PosicionaPapel() {
  const int altura = pPanelTexto->height() - pScrollBarHorizontal->height() + 4;
  pDBRichEditLaudo->setGeometry(LaudoPapelEsquerda - rolagem_, PapelFolgaTopo, pDBRichEditLaudo->width(),
                                std::max(altura, 1));
  pPanelPapelLaudo->setGeometry(pDBRichEditLaudo->x() - LaudoMargemPapel, 0, pDBRichEditLaudo->width() + 30,
                                pDBRichEditLaudo->height() + 30);
}

void TpFrmLaudo::AjustaRolagem() {
  const int maximo =
      std::max(0, pDBRichEditLaudo->viewport()->width() + PapelFolgaDireita - pPanelTexto->width());
  // The maximum goes first because setValue is limited to the range. Lowering it can itself move
  // the bar and, through valueChanged, rolagem_, which is read only afterwards. An editor 646 wide
  // in a panel of 600 gives 646 + 90 - 600 = 136.
  pScrollBarHorizontal->setMaximum(maximo);
  const int x = pDBRichEditLaudo->cursorRect().x();
  pScrollBarHorizontal->setValue(AjustaBarrasDeRolagem(x, rolagem_, pPanelTexto->width(), maximo));
}

void TpFrmLaudo::SincronizaVertical() {
  // Counts lines as laid out, wrapping included. A block without a layout, or not yet laid out,
  // counts as one: blocks of 3, 0 and 2 lines make 6.
  int linhas = 0;
  for (QTextBlock bloco = pDBRichEditLaudo->document()->begin(); bloco.isValid(); bloco = bloco.next())
    linhas += bloco.layout() ? std::max(1, bloco.layout()->lineCount()) : 1;
  const QTextCursor primeira = pDBRichEditLaudo->cursorForPosition(QPoint(0, 0));
  // Both calls below may emit valueChanged, the first when the new maximum cuts the old value. The
  // flag keeps the handler from scrolling the editor in return.
  sincronizandoVertical_ = true;
  pScrollBarVertical->setMaximum(linhas);
  pScrollBarVertical->setValue(primeira.block().firstLineNumber());
  sincronizandoVertical_ = false;
}

// ---------------------------------------------------------------- showing and closing

void TpFrmLaudo::Protege(int linha, const std::function<void()>& passos, TClientDataSet& dataSet) {
  // Runs one database step and leaves callers a single exception to catch. An EAbort passes
  // through unchanged, while any other error is reported with its data set and line and then
  // turned into an EAbort.
  try {
    passos();
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& erro) {
    pDataModuleTolvex->MostraErroBD(erro, &dataSet, UnidadeLaudo, linha);
    Abort();
  }
}

void TpFrmLaudo::showEvent(QShowEvent* evento) {
  QMainWindow::showEvent(evento);
  // Shown again without having been closed (it stepped aside for a dialog, or was minimized):
  // the editing goes on as it was.
  if (editando_) return;
  // Stays true until Fecha, so one editing session covers any number of hides and shows.
  editando_ = true;
  TpDataModuleTolvex& dm = *pDataModuleTolvex;
  setWindowTitle("Laudo - " + dm.pTablePacientes.FieldByName("NOME").AsString());
  arvore_.AtivaFiltro();
  pDBRichEditLaudo->setFocus();
  try {
    Protege(
        __LINE__,
        [&dm] {
          // A table already in edit or insert state is left as it is, so changes pending there are
          // kept.
          const TDataSetState estado = dm.pTableErgometrias.State();
          if (estado != TDataSetState::dsEdit && estado != TDataSetState::dsInsert)
            dm.pTableErgometrias.Edit();
        },
        dm.pTableErgometrias);
    Protege(
        __LINE__,
        [&dm] {
          if (!dm.pTableDICOMData.IsEmpty()) dm.pTableDICOMData.Edit();
        },
        dm.pTableDICOMData);
  } catch (const EAbort&) {
    // A failed step has already been reported by Protege; the rest of the preparation is skipped
    // and the window stays open.
    return;
  }
  // Fecha chooses between posting and cancelling by this flag, so only what the user changes from
  // here on may count.
  pDBRichEditLaudo->SetModified(false);
  PosicionaPapel();
  if (pDBRichEditLaudo->FigurasDescartadas())
    MostraMensagem("Este laudo contém figuras, que não serão mantidas: só o texto será guardado.", "Atenção!",
                   MB_OK, IconeDialogo::Aviso, 0, this);
}

void TpFrmLaudo::changeEvent(QEvent* evento) {
  QMainWindow::changeEvent(evento);
  // Activation changes come on losing the focus too; only gaining it matters here.
  if (evento->type() != QEvent::ActivationChange || !isActiveWindow()) return;
  // Set at every activation: a library dialog may have changed them meanwhile.
  arvore_.AtivaFiltro();
  if (ArvoreNaoCarregada) {
    CarregaArvore();
    ArvoreNaoCarregada = false;
  }
}

// Ends the editing session without asking: changed text is posted, unchanged text has its edit
// cancelled. It returns true even when a step failed.
bool TpFrmLaudo::Fecha() {
  editando_ = false;
  TpDataModuleTolvex& dm = *pDataModuleTolvex;
  TClientDataSet& ergometrias = dm.pTableErgometrias;
  TClientDataSet& dicom = dm.pTableDICOMData;
  const auto editando = [](const TClientDataSet& ds) {
    return ds.State() == TDataSetState::dsEdit || ds.State() == TDataSetState::dsInsert;
  };
  try {
    if (pDBRichEditLaudo->Modified()) {
      // The report is posted before the exam status. If that fails, the EAbort skips the next
      // step, so the status is not changed for a text that was not stored.
      Protege(
          __LINE__,
          [&] {
            if (editando(ergometrias)) ergometrias.Post();
          },
          ergometrias);
      Protege(
          __LINE__,
          [&] {
            // A status of 2 is kept. Otherwise it becomes 0 for a report with nothing but white
            // space and 1 for one with text.
            if (!editando(dicom) || dicom.FieldByName("DCM_STATUSEXAME").AsInteger() == 2) return;
            const bool vazio = pDBRichEditLaudo->toPlainText().trimmed().isEmpty();
            dicom.FieldByName("DCM_STATUSEXAME").SetAsInteger(vazio ? 0 : 1);
            dicom.Post();
          },
          dicom);
    } else {
      Protege(
          __LINE__,
          [&] {
            if (editando(ergometrias)) ergometrias.Cancel();
          },
          ergometrias);
      Protege(
          __LINE__,
          [&] {
            if (!dicom.IsEmpty()) dicom.Cancel();
          },
          dicom);
    }
  } catch (const EAbort&) {
    // Logged; the window closes all the same.
  }
  // Without console services the mode counts as 0 and nothing below runs.
  const int modo = pServicosConsole ? pServicosConsole->ModoDoExame() : 0;
  if ((modo == 20 || modo == 30) && HabilitaSalvarConsole) {
    bool pendente = false;
    // Checked after the posts and cancels above, so their effect on the change counts is included.
    // One active data set with a change is enough.
    for (const TClientDataSet* ds :
         {&dm.pTableErgometrias, &dm.pTableExames, &dm.pTableRegRitmo, &dm.pTableRegistros,
          &dm.pTableRegistrosPressao, &dm.pTableAmostrasGas, &dm.pTableDICOMData})
      pendente = pendente || (ds->Active() && ds->ChangeCount() >= 1);
    if (pendente) HabilitaSalvarConsole();
  }
  return true;
}

// Fecha has settled the data by now, so the close is always accepted.
void TpFrmLaudo::closeEvent(QCloseEvent* evento) {
  Fecha();
  evento->accept();
}

// ---------------------------------------------------------------- events

bool TpFrmLaudo::eventFilter(QObject* objeto, QEvent* evento) {
  const QEvent::Type tipo = evento->type();
  // Filters are installed while CriaControles is still building, so events can arrive before the
  // tree or the editor exists.
  if (!pArvoreFrases || !pDBRichEditLaudo) return QMainWindow::eventFilter(objeto, evento);
  if (objeto == pPanelTexto && tipo == QEvent::Resize) {
    PosicionaPapel();
    AjustaRolagem();
  } else if (objeto == pDBRichEditLaudo && tipo == QEvent::KeyRelease) {
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    // Home and End move the cursor across the line without changing the text, so textChanged would
    // not bring it into view.
    if (tecla == Qt::Key_Home || tecla == Qt::Key_End) AjustaRolagem();
  } else if (objeto == pArvoreFrases && tipo == QEvent::KeyRelease) {
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    int grupo = -1, frase = -1;
    if (tecla == Qt::Key_Right && Selecionado(grupo, frase) && frase >= 0) InsereFrase();
    // While a name is edited in place the focus is in its editor.
    if (tecla == Qt::Key_Delete && QApplication::focusWidget() == pArvoreFrases) Deletar();
  } else if ((objeto == pArvoreFrases->viewport() || objeto == pDBRichEditLaudo->viewport()) &&
             (tipo == QEvent::DragEnter || tipo == QEvent::DragMove || tipo == QEvent::Drop)) {
    // Qt's drag-enter and drag-move events derive from QDropEvent, so one cast serves all three
    // types.
    auto* arraste = static_cast<QDropEvent*>(evento);
    int grupo = -1, frase = -1;
    // Only a phrase dragged from this tree is taken. Groups, and text or files from elsewhere, are
    // refused; returning true keeps the widget's own drop handling from seeing them.
    const bool frasePega = arraste->source() == pArvoreFrases && Selecionado(grupo, frase) && frase >= 0;
    if (!frasePega) {
      arraste->ignore();
      return true;
    }
    // After a move the item view would remove the dragged row itself. As a copy the row stays, and
    // the tree changes only through arvore_ and MostraArvore.
    arraste->setDropAction(Qt::CopyAction);
    arraste->accept();
    if (tipo == QEvent::Drop) {
      QWidget* alvo = objeto == pArvoreFrases->viewport() ? static_cast<QWidget*>(pArvoreFrases)
                                                          : static_cast<QWidget*>(pDBRichEditLaudo);
      const QPoint pos = arraste->position().toPoint();
      // Put off until this event is done, because FimDoArraste may rebuild the tree and delete the
      // items of a drag still being handled.
      QTimer::singleShot(0, this, [this, alvo, pos] { FimDoArraste(alvo, pos); });
    }
    return true;
  } else if (objeto == pGroupBoxArvore) {
    if (tipo == QEvent::MouseMove) {
      const int x = static_cast<QMouseEvent*>(evento)->position().toPoint().x();
      // While a button is held the panel's right edge follows the mouse, from 10 pixels up to 20
      // short of the window's width: in a window of 800, x = 900 gives 780. The inner max keeps
      // the upper limit from falling below the lower one in a very narrow window, which std::clamp
      // doesn't allow.
      if (RedimensionandoArvore)
        pGroupBoxArvore->setFixedWidth(
            std::clamp(x, LaudoLargMinimaArvore, std::max(LaudoLargMinimaArvore, width() - 20)));
      else
        pGroupBoxArvore->setCursor(pGroupBoxArvore->width() - x <= PapelBordaArvore ? Qt::SplitHCursor
                                                                                    : Qt::ArrowCursor);
    } else if (tipo == QEvent::MouseButtonPress) {
      RedimensionandoArvore = true;
    } else if (tipo == QEvent::MouseButtonRelease) {
      RedimensionandoArvore = false;
    }
  }
  // Apart from the drag events, everything goes on to its widget; the filter only adds to the
  // normal handling.
  return QMainWindow::eventFilter(objeto, evento);
}
