/*
 * Shows the recorded rhythm of an exam on two pages, one lead or the exam's full set of leads, and
 * lets the user highlight a stretch, cut records from it, flag a section, print or erase. FormShow
 * builds the strip reader, the pager and one trace object per pager segment. DesenhaPagina then
 * asks the pager which strips are visible, gets them through the faixas_ cache and turns samples
 * into points, while the panel's paint handler only draws those points. Page index, layout and
 * panel size must be settled, in that order, before the pager is given its geometry.
 */
#include "frmRitmo.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "Canvas.h"
#include "ControlesRevisao.h"
#include "GeometriaRevisao.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "MontadorRegistroRitmo.h"
#include "Numbers.h"
#include "ServicosRevisao.h"
#include "TCanalRitmo.h"
#include "TExame.h"
#include "TPanel.h"
#include "TRegistrosRitmo.h"
#include "TRitmo.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "frmDialogoConfigGerais.h"
#include "frmImpressaoRitmo.h"
#include "frmNota.h"
#include "frmZoomRitmo.h"

TpFrmRitmo* pFrmRitmo = nullptr;

namespace {

constexpr TColor CorFundoRitmo = 0x800000;  // navy (0x00BBGGRR)
const QString UnidadeRitmo = QStringLiteral("frmRitmo");

// Fills the caller's array with n sunken labels sharing the width equally, so paineis must have
// room for n pointers. The labels belong to the bar, and later text changes go straight through
// the array.
QWidget* BarraDeStatusRitmo(QWidget* pai, const QString& nome, QLabel** paineis, int n) {
  auto* barra = new QWidget(pai);
  barra->setObjectName(nome);
  auto* l = new QHBoxLayout(barra);
  l->setContentsMargins(2, 0, 2, 0);
  for (int i = 0; i < n; ++i) {
    paineis[i] = new QLabel(barra);
    paineis[i]->setObjectName(nome + QString::number(i));
    paineis[i]->setFrameShape(QFrame::Panel);
    paineis[i]->setFrameShadow(QFrame::Sunken);
    l->addWidget(paineis[i], 1);
  }
  return barra;
}

// Draws a 12 x 16 flag on a transparent ground: a white pole in column 0 and a 10 x 7 cloth
// starting at column 1. It is created hidden; PosicionaBandeiras shows it once there is a position
// on the page.
QLabel* ImagemBandeira(QWidget* pai, const QString& nome, const QColor& cor) {
  auto* l = new QLabel(pai);
  l->setObjectName(nome);
  QPixmap p(12, 16);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setPen(Qt::white);
  g.drawLine(0, 0, 0, 15);
  g.fillRect(1, 0, 10, 7, cor);
  // The painter is closed before the label takes the pixmap, so the copy is not made from a device
  // still being painted on.
  g.end();
  l->setPixmap(p);
  l->resize(p.size());
  l->hide();
  return l;
}

}  // namespace

// Builds the widgets and their wiring without touching exam data, which waits for FormShow. The
// form can therefore be created before an exam is open and shown again for another.
TpFrmRitmo::TpFrmRitmo(QWidget* pai) : QDialog(pai) {
  setObjectName("pFrmRitmo");
  setWindowTitle("Ritmo - 1 Derivação");
  auto* principal = new QVBoxLayout(this);
  principal->setContentsMargins(0, 0, 0, 0);
  pNotebookRitmo = new QTabWidget(this);
  pNotebookRitmo->setObjectName("pNotebookRitmo");
  // With the tabs hidden, the user changes page through the lead buttons, which go through
  // MudaPagina and so keep pager and title in step with the index.
  pNotebookRitmo->tabBar()->hide();
  principal->addWidget(pNotebookRitmo);

  auto* pagina1D = new QWidget;
  pagina1D->setObjectName("Ritmo1D");
  auto* l1 = new QVBoxLayout(pagina1D);
  l1->setContentsMargins(0, 0, 0, 0);
  auto* barra1 = new QToolBar("Derivação de Ritmo", pagina1D);
  pToolbarButtonZoom = BotaoDeBarra(barra1, "pToolbarButtonZoom", "Zoom");
  pToolbarButtonPagAnterior1D = BotaoDeBarra(barra1, "pToolbarButtonPagAnterior1D", "Acima");
  pToolbarButtonAnterior1D = BotaoDeBarra(barra1, "pToolbarButtonAnterior1D", "Anterior");
  pToolbarButtonEsquerda1D = BotaoDeBarra(barra1, "pToolbarButtonEsquerda1D", "Desloca");
  pToolbarButtonDireita1D = BotaoDeBarra(barra1, "pToolbarButtonDireita1D", "Desloca");
  pToolbarButtonProximo1D = BotaoDeBarra(barra1, "pToolbarButtonProximo1D", "Próximo");
  pToolbarButtonProxPagina1D = BotaoDeBarra(barra1, "pToolbarButtonProxPagina1D", "Abaixo");
  pToolbarButtonSelecao = BotaoDeBarra(barra1, "pToolbarButtonSelecao", "Seleção");
  // The button needs no click handler: pPaintBoxRitmo1DMouseUp looks at its checked state on each
  // release of the left button.
  pToolbarButtonSelecao->setCheckable(true);
  pToolbarButtonNota1D = BotaoDeBarra(barra1, "pToolbarButtonNota1D", "Nota");
  pToolbarButtonRegistro1D = BotaoDeBarra(barra1, "pToolbarButtonRegistro1D", "Registro");
  pToolbarButtonRegistroRitmo = BotaoDeBarra(barra1, "pToolbarButtonRegistroRitmo", "Reg. Ritmo");
  pToolbarButtonImprime1D = BotaoDeBarra(barra1, "pToolbarButtonImprime1D", "Imprimir");
  pToolbarButtonApagaRitmo = BotaoDeBarra(barra1, "pToolbarButtonApagaRitmo", "Apagar");
  pToolbarButton13Derivacoes = BotaoDeBarra(barra1, "pToolbarButton13Derivacoes", "13 Deriv.");
  pToolbarButtonSair1D = BotaoDeBarra(barra1, "pToolbarButtonSair1D", "Sair");
  l1->addWidget(barra1);
  pPanelCrono1D = new QLabel("00:00", pagina1D);
  pPanelCrono1D->setObjectName("pPanelCrono1D");
  l1->addWidget(pPanelCrono1D);
  pPanelTracado1D = new TPanel(pagina1D);
  pPanelTracado1D->setObjectName("pPanelTracado1D");
  pPanelTracado1D->Color = CorFundoRitmo;
  pPanelTracado1D->BevelOuter = bvNone;
  pPanelTracado1D->setMouseTracking(false);
  l1->addWidget(pPanelTracado1D, 1);
  pStatusBarRitmo1D = BarraDeStatusRitmo(pagina1D, "pStatusBarRitmo1D", pStatusBarRitmo1DPaineis.data(), 5);
  l1->addWidget(pStatusBarRitmo1D);
  // The flags are children of the panel, so the pager's panel coordinates can be used directly to
  // move them.
  pImageBandeiraInicio = ImagemBandeira(pPanelTracado1D, "pImageBandeiraInicio", Qt::green);
  pImageBandeiraFim = ImagemBandeira(pPanelTracado1D, "pImageBandeiraFim", Qt::red);
  pNotebookRitmo->addTab(pagina1D, "Ritmo1D");

  auto* paginaN = new QWidget;
  paginaN->setObjectName("Ritmo13D");
  auto* l2 = new QVBoxLayout(paginaN);
  l2->setContentsMargins(0, 0, 0, 0);
  auto* barra2 = new QToolBar("Derivação de Ritmo", paginaN);
  pToolbarButtonPagAnterior = BotaoDeBarra(barra2, "pToolbarButtonPagAnterior", "Acima");
  pToolbarButtonAnterior = BotaoDeBarra(barra2, "pToolbarButtonAnterior", "Anterior");
  pToolbarButtonEsquerda = BotaoDeBarra(barra2, "pToolbarButtonEsquerda", "Desloca");
  pToolbarButtonDireita = BotaoDeBarra(barra2, "pToolbarButtonDireita", "Desloca");
  pToolbarButtonProximo = BotaoDeBarra(barra2, "pToolbarButtonProximo", "Próximo");
  pToolbarButtonProxPagina = BotaoDeBarra(barra2, "pToolbarButtonProxPagina", "Abaixo");
  pToolbarButtonNota = BotaoDeBarra(barra2, "pToolbarButtonNota", "Nota");
  pToolbarButtonRegistroCurto = BotaoDeBarra(barra2, "pToolbarButtonRegistroCurto", "Curto");
  pToolbarButtonRegistroLongo = BotaoDeBarra(barra2, "pToolbarButtonRegistroLongo", "Longo");
  pToolbarButton1Derivacao = BotaoDeBarra(barra2, "pToolbarButton1Derivacao", "1 Deriv.");
  pToolbarButtonTelaRegistro = BotaoDeBarra(barra2, "pToolbarButtonTelaRegistro", "Registros");
  pToolbarButtonSair = BotaoDeBarra(barra2, "pToolbarButtonSair", "Sair");
  l2->addWidget(barra2);
  pPanelCrono13D = new QLabel("00:00", paginaN);
  pPanelCrono13D->setObjectName("pPanelCrono13D");
  l2->addWidget(pPanelCrono13D);
  pPanelTracado = new TPanel(paginaN);
  pPanelTracado->setObjectName("pPanelTracado");
  pPanelTracado->Color = CorFundoRitmo;
  pPanelTracado->BevelOuter = bvNone;
  l2->addWidget(pPanelTracado, 1);
  // Thirteen labels are made whatever the exam; FormShow sets their texts and hides those beyond
  // its lead count.
  for (int i = 0; i < 13; ++i) {
    pLabelCanal[static_cast<std::size_t>(i)] = new QLabel(pPanelTracado);
    pLabelCanal[static_cast<std::size_t>(i)]->setObjectName(QString("pLabelCanal%113").arg(i + 1));
    // On the traces' background, so that a trace passing under a lead's name leaves it readable.
    pLabelCanal[static_cast<std::size_t>(i)]->setStyleSheet(
        QString("color: yellow; background: %1").arg(ParaQColor(CorFundoRitmo).name()));
  }
  pStatusBarRitmo = BarraDeStatusRitmo(paginaN, "pStatusBarRitmo", pStatusBarRitmoPaineis.data(), 4);
  l2->addWidget(pStatusBarRitmo);
  pNotebookRitmo->addTab(paginaN, "Ritmo13D");

  pPopupMenuRitmo1D = new QMenu(this);
  pPopupMenuRitmo1D->setObjectName("pPopupMenuRitmo1D");
  pPopupMenuRitmo1D->addAction("&Zoom");
  connect(pPopupMenuRitmo1D->addAction("&Nota sobre o traçado"), &QAction::triggered, this,
          [this] { pToolbarButtonNotaClick(); });
  connect(pPopupMenuRitmo1D->addAction("&Tirar registro do trecho marcado"), &QAction::triggered, this,
          [this] { pToolbarButtonRegistroRitmoClick(); });
  // Goes through the toolbar button, and only while it is enabled, so the menu cannot print when
  // FormShow found no strips or no printer.
  connect(pPopupMenuRitmo1D->addAction("&Imprimir"), &QAction::triggered, this, [this] {
    if (pToolbarButtonImprime1D->isEnabled()) pToolbarButtonImprime1D->click();
  });
  pPopupMenuRitmo1D->addSeparator();
  connect(pPopupMenuRitmo1D->addAction("&Apagar o ritmo gravado"), &QAction::triggered, this,
          [this] { pMenuItemApagarRitmoClick(); });
  pPanelTracado1D->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(pPanelTracado1D, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { pPopupMenuRitmo1D->popup(pPanelTracado1D->mapToGlobal(p)); });
  // The panel's double clicks and button releases are picked up in eventFilter, without
  // subclassing TPanel.
  pPanelTracado1D->installEventFilter(this);

  using P = PaginadorRitmo;
  // Pairs the navigation buttons of both pages with the same six pager steps, so that Navega is
  // the one place where a step is followed by a redraw.
  const std::pair<QToolButton*, void (P::*)()> navegacao[] = {
      {pToolbarButtonPagAnterior1D, &P::PaginaAnterior}, {pToolbarButtonAnterior1D, &P::Anterior},
      {pToolbarButtonEsquerda1D, &P::DeslocaEsquerda},   {pToolbarButtonDireita1D, &P::DeslocaDireita},
      {pToolbarButtonProximo1D, &P::Proximo},            {pToolbarButtonProxPagina1D, &P::ProximaPagina},
      {pToolbarButtonPagAnterior, &P::PaginaAnterior},   {pToolbarButtonAnterior, &P::Anterior},
      {pToolbarButtonEsquerda, &P::DeslocaEsquerda},     {pToolbarButtonDireita, &P::DeslocaDireita},
      {pToolbarButtonProximo, &P::Proximo},              {pToolbarButtonProxPagina, &P::ProximaPagina},
  };
  // The step is copied into p because a structured binding cannot be captured by name before
  // C++20.
  for (const auto& [botao, passo] : navegacao) connect(botao, &QToolButton::clicked, this, [this, p = passo] { Navega(p); });
  for (QToolButton* b : {pToolbarButtonNota1D, pToolbarButtonNota})
    connect(b, &QToolButton::clicked, this, [this] { pToolbarButtonNotaClick(); });
  // Type 0 is the short record, shared by the one-lead button and the short button; type 1 is the
  // long one.
  connect(pToolbarButtonRegistro1D, &QToolButton::clicked, this, [this] { EfetuaRegistroDoRitmo(0); });
  connect(pToolbarButtonRegistroCurto, &QToolButton::clicked, this, [this] { EfetuaRegistroDoRitmo(0); });
  connect(pToolbarButtonRegistroLongo, &QToolButton::clicked, this, [this] { EfetuaRegistroDoRitmo(1); });
  connect(pToolbarButtonRegistroRitmo, &QToolButton::clicked, this, [this] { pToolbarButtonRegistroRitmoClick(); });
  connect(pToolbarButtonApagaRitmo, &QToolButton::clicked, this, [this] { pMenuItemApagarRitmoClick(); });
  connect(pToolbarButtonImprime1D, &QToolButton::clicked, this, [this] { pToolbarButtonImprime1DClick(); });
  connect(pToolbarButton13Derivacoes, &QToolButton::clicked, this, [this] { MudaPagina(1); });
  connect(pToolbarButton1Derivacao, &QToolButton::clicked, this, [this] { MudaPagina(0); });
  // The code is set before done(), so it is already in place when exec() returns 2. The exit
  // buttons return 1 and leave the 99 that FormShow stored.
  connect(pToolbarButtonTelaRegistro, &QToolButton::clicked, this, [this] {
    CodigoDeNavegacao = 100;
    done(2);
  });
  for (QToolButton* b : {pToolbarButtonSair1D, pToolbarButtonSair})
    connect(b, &QToolButton::clicked, this, [this] { done(1); });
  connect(pToolbarButtonZoom, &QToolButton::clicked, this, [this] { AbreZoom(); });
  // Ignored until FormShow has finished, because MudaPagina needs the pager and the segments.
  // MudaPagina blocks this signal while it sets the index, so it does not call itself again.
  connect(pNotebookRitmo, &QTabWidget::currentChanged, this, [this](int) {
    if (mostrada_) MudaPagina(pNotebookRitmo->currentIndex());
  });

  // At most 1036 x 744, inside the screen; placed over the main window when there is one.
  QRect area(0, 0, 1036, 744);
  // On a work area of 1366 x 728 starting at the origin, the intersection gives a window of 1036 x
  // 728.
  if (QScreen* tela = QGuiApplication::primaryScreen()) area = area.intersected(tela->availableGeometry());
  resize(std::min(1036, area.width()), std::min(744, area.height()));
  PosicionaJanelaRevisao(this, QSize(1036, 744));
}

// FormHide is called here because, once the base destructor hides the window, this class's
// hideEvent is no longer reached. It returns at once if the form was already hidden. The global is
// cleared only if it still points to this form.
TpFrmRitmo::~TpFrmRitmo() {
  FormHide();
  if (pFrmRitmo == this) pFrmRitmo = nullptr;
}

// Loads once per showing: mostrada_ stays set until FormHide, so a further show event does not
// rebuild the reader or lose the position.
void TpFrmRitmo::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!mostrada_) FormShow();
}

void TpFrmRitmo::hideEvent(QHideEvent* e) {
  FormHide();
  QDialog::hideEvent(e);
}

// Keeps the window within 1036 x 744: 1200 x 700 becomes 1036 x 700. The inner resize brings
// another event, but by then neither limit is exceeded and the recursion ends.
void TpFrmRitmo::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  if (width() > 1036 || height() > 744) resize(std::min(width(), 1036), std::min(height(), 744));
}

// Follows the notebook's index, so the page must be switched before this is asked for the panel to
// measure or draw on.
TPanel* TpFrmRitmo::PainelAtivo() const {
  return pNotebookRitmo->currentIndex() == 0 ? pPanelTracado1D : pPanelTracado;
}

// Maps a screen row to the channel that holds its samples. In a 3-lead exam rows 0, 1 and 2 read
// channels 0, 1 and 6; with other lead counts the row is the channel.
int TpFrmRitmo::CanalDaLinha(int linha) const { return Derivacoes == 3 && linha == 2 ? 6 : linha; }

// Loads the exam and prepares a fresh display. The steps depend on each other: the reader gives
// the pager its strip count, the laid-out panel gives it its size, and the segments take their
// baselines from it.
void TpFrmRitmo::FormShow() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  pFrmRitmo = this;
  CodigoDeNavegacao = 99;
  Nota.clear();
  TpDataModuleTolvex& dm = *pDataModuleTolvex;
  TClientDataSet& ergo = dm.pTableErgometrias;
  Derivacoes = ergo.FieldByName("NUMERODERIVACOES").AsInteger();
  // The rows, labels and buttons below know only these four layouts, so another stored count, say
  // 8, is handled as 13.
  if (Derivacoes != 1 && Derivacoes != 3 && Derivacoes != 12 && Derivacoes != 13) Derivacoes = 13;

  delete pRitmoOffLine;
  // A rhythm held by pRitmoOnLine with records takes precedence, and the reader works on its
  // handle. Otherwise the count comes from the rhythm table, or is 0 when that table is closed,
  // which opens the window with nothing to page through.
  if (pRitmoOnLine && pRitmoOnLine->NumeroRegistros > 0)
    pRitmoOffLine = new TRitmoOffLine(pRitmoOnLine->GetHandle(), pRitmoOnLine->NumeroRegistros);
  else
    pRitmoOffLine = new TRitmoOffLine(dm.pTableRitmo.Active() ? dm.pTableRitmo.RecordCount() : 0);
  // The cache is keyed by strip number alone, so strips kept from the previous reader would be
  // taken for those of this one.
  faixas_.clear();

  const auto* v = TValoresProporcionaisAAmostragem::PegaInstancia();
  // The second argument is the number of samples in 0.02 s: at 250 samples a second, 5.
  Paginador = std::make_unique<PaginadorRitmo>(v->PegaAmostrasRegistro(), v->PegaTaxaDeAmostragem() * 0.02,
                                               pRitmoOffLine->NumeroRegistros);
  pNotebookRitmo->blockSignals(true);
  pNotebookRitmo->setCurrentIndex(PaginaInicial);
  pNotebookRitmo->blockSignals(false);
  // Changing the page only schedules its layout. Activating it now gives the panel its real size;
  // otherwise the pager would place segments and baselines for the old one.
  layout()->activate();
  TPanel* painel = PainelAtivo();
  Paginador->DefinePainel(painel->width(), painel->height(), PaginaInicial, Derivacoes);
  CriaSegmentos();
  LeBandeiras();

  // Without strips the recording, note, selection, page, zoom and print buttons are disabled and
  // the status bars hidden, while erase and exit stay available. The navigation buttons are left
  // to HabilitaNavegacao.
  const bool ha = Paginador->Registros() > 0;
  for (QToolButton* b : {pToolbarButtonNota1D, pToolbarButtonNota, pToolbarButtonRegistroRitmo, pToolbarButtonSelecao,
                         pToolbarButton13Derivacoes, pToolbarButtonRegistroCurto, pToolbarButtonRegistroLongo,
                         pToolbarButton1Derivacao, pToolbarButtonRegistro1D})
    b->setEnabled(ha);
  pToolbarButtonZoom->setEnabled(ha);
  pToolbarButtonImprime1D->setEnabled(ha && ExisteImpressoraRevisao());
  // The records screen needs at least one record to show; EfetuaRegistroDoRitmo enables this
  // button after storing one.
  pToolbarButtonTelaRegistro->setEnabled(ha && dm.pTableRegistros.Active() && dm.pTableRegistros.RecordCount() > 0);
  pStatusBarRitmo1D->setVisible(ha);
  pStatusBarRitmo->setVisible(ha);

  // Lead names by the exam's lead count; a 3-lead exam keeps its third lead in channel 6.
  for (int k = 0; k < 13; ++k)
    NomesDosCanais[static_cast<std::size_t>(k)] = ergo.FieldByName(QString("NOMECANAL%1_13DER").arg(k + 1)).AsString();
  // NomesDosCanais is indexed by channel, since AtualizaCabecalho looks names up by the strip's
  // rhythm channel. The 13-lead names are loaded first and the entries that differ in smaller
  // exams are then replaced.
  if (Derivacoes == 1) {
    NomesDosCanais[0] = ergo.FieldByName("NOME1DERIVACAO").AsString();
  } else if (Derivacoes == 3) {
    NomesDosCanais[0] = ergo.FieldByName("NOMECANAL1_3DER").AsString();
    NomesDosCanais[1] = ergo.FieldByName("NOMECANAL2_3DER").AsString();
    NomesDosCanais[6] = ergo.FieldByName("NOMECANAL3_3DER").AsString();
  }
  // These labels are indexed by screen row, not by channel: the third name of a 3-lead exam goes
  // to label 2 here, but to entry 6 of NomesDosCanais.
  for (int k = 0; k < 13; ++k) {
    QLabel* l = pLabelCanal[static_cast<std::size_t>(k)];
    const bool tres = Derivacoes == 3 && k < 3;
    l->setText(tres ? ergo.FieldByName(QString("NOMECANAL%1_3DER").arg(k + 1)).AsString()
                    : ergo.FieldByName(QString("NOMECANAL%1_13DER").arg(k + 1)).AsString());
    // The labels are in no layout, so they must be resized to their new text; PosicionaRotulos
    // then relies on the resulting height.
    l->adjustSize();
    // Labels 0 to 2 need at least 3 leads, 3 to 11 at least 12, and label 12 exactly 13. A
    // one-lead exam shows none.
    l->setVisible(k < 3 ? Derivacoes >= 3 : (k < 12 ? Derivacoes >= 12 : Derivacoes == 13));
  }
  MostraNaBarra(pToolbarButton13Derivacoes, Derivacoes != 1);
  MostraNaBarra(pToolbarButtonRegistro1D, Derivacoes == 1);
  MostraNaBarra(pToolbarButtonRegistroLongo, Derivacoes >= 12);
  pToolbarButton13Derivacoes->setText(QString::number(Derivacoes) + " Deriv.");

  setWindowTitle(PaginaInicial == 0 ? QStringLiteral("Ritmo - 1 Derivação")
                                    : "Ritmo - " + QString::number(Derivacoes) + " Derivações");
  if (ha) {
    Paginador->Inicia(0, 0);
    DesenhaPagina();
  } else {
    // Nothing is drawn without strips, but the limits must be refreshed first because
    // HabilitaNavegacao reads the pager's start and end flags.
    Paginador->AtualizaLimites();
    HabilitaNavegacao();
  }
  QApplication::restoreOverrideCursor();
  // Set last, so that MudaPagina does nothing while the form is half built.
  mostrada_ = true;
}

// Releases the reader, the traces and the cached strips. Both hideEvent and the destructor call
// it, and mostrada_ makes the second call do nothing. The pointer is nulled because FormShow
// deletes it again before making a new reader.
void TpFrmRitmo::FormHide() {
  if (!mostrada_) return;
  mostrada_ = false;
  for (auto& s : Segmentos) s.reset();
  faixas_.clear();
  delete pRitmoOffLine;
  pRitmoOffLine = nullptr;
}

// Creates one trace object for each pager segment, which DesenhaPagina reuses from page to page.
// The area given here is the whole panel; DesenhaPagina narrows it to the segment's own columns.
// DefinePainel must have run, since the baselines come from the pager.
void TpFrmRitmo::CriaSegmentos() {
  TPanel* painel = PainelAtivo();
  const TEscalasTracado escalas = EscalasDaTela();
  for (int i = 0; i < PaginadorRitmo::Total; ++i) {
    const SegmentoRitmo& g = Paginador->Segmentos[static_cast<std::size_t>(i)];
    auto c = std::make_unique<TCanalRitmo>(painel, TAreaTracado{0, 0, painel->width(), painel->height()},
                                           g.LinhaDeBase, escalas);
    c->AlteraSensibilidade(12.5f);
    c->AlteraVelocidade(12);
    c->AlteraCor(clWhite);
    Segmentos[static_cast<std::size_t>(i)] = std::move(c);
  }
  for (TPanel* p : {pPanelTracado1D, pPanelTracado})
    p->OnPaint = [this](TPanel* alvo) {
      // The segments serve one panel at a time, so a paint request from the hidden page's panel is
      // ignored.
      if (alvo == PainelAtivo()) RedesenhaPagina();
    };
}

// Returns the strip from the cache, reading it when a wanted channel is absent, or null when the
// read fails. partes holds one bit per channel, plus ParteCanalRitmo for whichever channel the
// strip names as its rhythm channel. The result points into faixas_, so it must be used before
// that entry is dropped.
const FaixaDesenhada* TpFrmRitmo::LeFaixa(int registro, uint32_t partes, int ultimo) {
  // Turns the request into plain channel bits. The rhythm channel can differ between strips, so it
  // is resolved for each one: with rhythm channel 6, ParteCanalRitmo becomes 1 << 6 = 64.
  const auto canais = [&](int canalRitmo) {
    return (partes & ((1u << CanaisRitmo) - 1)) | (partes & ParteCanalRitmo ? 1u << canalRitmo : 0u);
  };
  const auto achada = faixas_.find(registro);
  // A hit needs all the wanted bits, not just the entry. A strip cached by the one-lead page with
  // 64 does not satisfy a 3-lead request for 1 + 2 + 64 = 67, so it is read again and the channels
  // are merged.
  if (achada != faixas_.end() &&
      (achada->second.Canais & canais(achada->second.CanalRitmo)) == canais(achada->second.CanalRitmo))
    return &achada->second;
  if (!pRitmoOffLine || !pRitmoOffLine->LeRegistro(registro, partes, ultimo)) return nullptr;
  FaixaDesenhada& f = faixas_[registro];
  f.Relogio = {pRitmoOffLine->Minutos, pRitmoOffLine->Segundos, pRitmoOffLine->SegundosTotal, pRitmoOffLine->Fase};
  f.FC = pRitmoOffLine->FC;
  // The value is later used as a shift count and as an array index, so it is held between 0 and
  // CanaisRitmo - 1.
  f.CanalRitmo = std::clamp(pRitmoOffLine->CanalRitmo, 0, CanaisRitmo - 1);
  f.Sensibilidades = pRitmoOffLine->Sensibilidades;
  f.FiltroRede = pRitmoOffLine->Filtro60Hz != 0;
  f.FiltroMuscular = pRitmoOffLine->FiltroMuscular != 0;
  // Only the channels just read are copied; the others keep what earlier pages read.
  const uint32_t lidos = pRitmoOffLine->CanaisLidos;
  for (int c = 0; c < CanaisRitmo; ++c)
    if (lidos & (1u << c))
      f.Amostras[static_cast<std::size_t>(c)] = pRitmoOffLine->AmostrasCompletas[static_cast<std::size_t>(c)];
  f.Canais |= lidos;
  return &f;
}

// Rebuilds the page after its strips, lead set or panel changed: trims the cache, reads what is
// visible, computes each segment's points, places flags or labels and repaints. The flags are
// hidden first and come back only if they fall on the new page.
void TpFrmRitmo::DesenhaPagina() {
  if (!Paginador) return;
  pImageBandeiraInicio->hide();
  pImageBandeiraFim->hide();
  // Strips of other pages are dropped; the drawn traces keep their own points.
  const int primeiro = Paginador->PrimeiroRegistro();
  // With first strip 100, strips 99 to 164 stay cached. erase() returns the next iterator because
  // the erased one can no longer be advanced.
  for (auto it = faixas_.begin(); it != faixas_.end();)
    it = (it->first < primeiro - 1 || it->first > primeiro + 64) ? faixas_.erase(it) : std::next(it);
  TPanel* painel = PainelAtivo();
  const int pagina = pNotebookRitmo->currentIndex();
  const int linhas = pagina == 0 ? PaginadorRitmo::Linhas : Derivacoes;
  uint32_t partes = ParteCanalRitmo;
  // The one-lead page reads one blob a strip, and reads ahead; a strip of the page of every
  // lead brings up to 13, so that page reads its own strips, in one query, and no further.
  int ultimo = -1;
  // A 3-lead exam asks for channels 0, 1 and 6, mask 67. The highest visible strip is taken from
  // the segments of the first row.
  if (pagina != 0) {
    partes = 0;
    for (int linha = 0; linha < linhas; ++linha) partes |= 1u << CanalDaLinha(linha);
    for (int i = 0; i < PaginadorRitmo::PorLinha; ++i)
      if (Paginador->Segmentos[static_cast<std::size_t>(i)].Visivel)
        ultimo = std::max(ultimo, Paginador->Segmentos[static_cast<std::size_t>(i)].IndiceRegistro);
  }
  for (int i = 0; i < PaginadorRitmo::Total; ++i) {
    const SegmentoRitmo& g = Paginador->Segmentos[static_cast<std::size_t>(i)];
    TCanalRitmo& c = *Segmentos[static_cast<std::size_t>(i)];
    c.AlteraPainel(painel);
    // Cleared before the checks below, so a segment that is off the page, beyond the lead count or
    // unreadable is skipped by RedesenhaPagina and DesenhaJuncoes instead of showing its previous
    // trace.
    c.Visivel = false;
    const int linha = i / PaginadorRitmo::PorLinha;
    if (!g.Visivel || linha >= linhas) continue;
    const FaixaDesenhada* f = LeFaixa(g.IndiceRegistro, partes, ultimo);
    if (!f) continue;
    c.Visivel = true;
    // The strip's clock, heart rate, gains and filters are copied into the trace, which is where
    // AtualizaCabecalho reads them, so the header does not depend on the strip staying in the
    // cache.
    c.IndiceRegistro = g.IndiceRegistro;
    c.InicioNoRegistro = g.InicioNoRegistro;
    c.FrequenciaCardiaca = f->FC;
    c.CanalRitmo = f->CanalRitmo;
    for (int k = 0; k < 13; ++k) c.Sensibilidades[static_cast<std::size_t>(k)] = f->Sensibilidades[static_cast<std::size_t>(k)];
    c.Minutos = f->Relogio.Minutos;
    c.Segundos = f->Relogio.Segundos;
    c.SegundosTotais = f->Relogio.SegundosTotal;
    c.Fase = f->Relogio.Fase;
    c.FiltroRede = f->FiltroRede;
    c.FiltroMuscular = f->FiltroMuscular;
    // Keeps the area at least one pixel wide when the segment's left and right edges meet.
    c.AlteraArea({g.Esquerda, 0, std::max(g.Esquerda + 1, g.Direita), painel->height()});
    c.AlteraLinhaDeBase(g.LinhaDeBase);
    // The one-lead page follows each strip's own rhythm channel, so the lead shown can change from
    // one strip to the next.
    const int canal = pagina == 0 ? f->CanalRitmo : CanalDaLinha(linha);
    const std::vector<int16_t>& a = f->Amostras[static_cast<std::size_t>(canal)];
    // Start and count are held within the samples present: with 500 samples, a start of 450 and
    // 100 to draw, only 50 are passed. A channel without samples gives a start and count of 0.
    const int inicio = std::clamp(g.InicioNoRegistro, 0, static_cast<int>(a.size()));
    const int total = std::clamp(g.AmostrasDesenhadas, 0, static_cast<int>(a.size()) - inicio);
    c.CalculaPontos(a.data() + inicio, total, true);
  }
  if (pagina == 0)
    PosicionaBandeiras();
  else
    PosicionaRotulos();
  // The traces are drawn once, by the panel's repaint.
  painel->Repinta();
  AtualizaCabecalho();
}

// Paint handler of the active panel: draws points already computed and reads no strips. The
// highlight is fetched from the pager each time, so moving it needs just a repaint. The joins come
// last, once the traces are on the canvas.
void TpFrmRitmo::RedesenhaPagina() {
  if (!Paginador) return;
  TPanel* painel = PainelAtivo();
  for (int i = 0; i < PaginadorRitmo::Total; ++i) {
    const SegmentoRitmo& g = Paginador->Segmentos[static_cast<std::size_t>(i)];
    TCanalRitmo& c = *Segmentos[static_cast<std::size_t>(i)];
    c.Destacado = g.Destacado;
    c.InicioDestaque = g.InicioDestaque;
    c.TamanhoDestaque = g.TamanhoDestaque;
    if (c.Visivel && c.Painel() == painel) c.Redesenha(g.Destacado, g.InicioDestaque, g.TamanhoDestaque);
  }
  DesenhaJuncoes(painel, false);
}

// Each segment draws only between its own points, which leaves a gap between neighbours. This
// joins the last point of one to the first of the next, in the highlight colour only if both are
// highlighted. With apagando set, the line takes the panel's background colour. The canvas pen is
// put back at the end.
void TpFrmRitmo::DesenhaJuncoes(TPanel* painel, bool apagando) {
  TCanvas* canvas = painel->Canvas();
  const TPen antes = canvas->Pen;
  for (int i = 0; i < PaginadorRitmo::Total; ++i) {
    // Index 0 and each multiple of PorLinha start a row and have no neighbour on the left; joining
    // them would draw a line across from the end of the row above.
    if (i % PaginadorRitmo::PorLinha == 0) continue;
    const TCanalRitmo& a = *Segmentos[static_cast<std::size_t>(i - 1)];
    const TCanalRitmo& b = *Segmentos[static_cast<std::size_t>(i)];
    if (!a.Visivel || !b.Visivel || a.NumPontos() == 0 || b.NumPontos() == 0 || b.Painel() != painel) continue;
    const TColor cor = apagando ? painel->Color : (a.Destacado && b.Destacado ? a.CorDestaque() : a.CorDesenho());
    canvas->Pen = TPen{cor, 1, psSolid, pmCopy};
    const QPoint p = a.Ponto(a.NumPontos() - 1), q = b.Ponto(0);
    canvas->MoveTo(p.x(), p.y());
    canvas->LineTo(q.x(), q.y());
  }
  canvas->Pen = antes;
}

// Runs one pager step and compares the page's first strip and offset before and after. If either
// changed, the page is rebuilt; if not, at most the highlight moved, and a repaint with a new
// header is enough.
void TpFrmRitmo::Navega(void (PaginadorRitmo::*passo)()) {
  if (!Paginador) return;
  const int primeiro = Paginador->PrimeiroRegistro(), inicio = Paginador->InicioPrimeiro();
  ((*Paginador).*passo)();
  if (Paginador->PrimeiroRegistro() != primeiro || Paginador->InicioPrimeiro() != inicio) {
    DesenhaPagina();
  } else {
    PainelAtivo()->Repinta();
    AtualizaCabecalho();
  }
}

// The single steps and shifts stop where the highlight reaches an end of the rhythm, the page
// buttons where the page does. The buttons of both pages are set together, and the keyboard obeys
// them too, because keyPressEvent checks isEnabled().
void TpFrmRitmo::HabilitaNavegacao() {
  const PaginadorRitmo& p = *Paginador;
  for (QToolButton* b : {pToolbarButtonAnterior1D, pToolbarButtonEsquerda1D, pToolbarButtonAnterior, pToolbarButtonEsquerda})
    b->setEnabled(!p.DestaqueNoInicio);
  for (QToolButton* b : {pToolbarButtonProximo1D, pToolbarButtonDireita1D, pToolbarButtonProximo, pToolbarButtonDireita})
    b->setEnabled(!p.DestaqueNoFim);
  for (QToolButton* b : {pToolbarButtonPagAnterior1D, pToolbarButtonPagAnterior}) b->setEnabled(!p.PaginaNoInicio);
  for (QToolButton* b : {pToolbarButtonProxPagina1D, pToolbarButtonProxPagina}) b->setEnabled(!p.PaginaNoFim);
}

// Refreshes the buttons, the clock and the status bars from the highlighted segments. It reads the
// trace objects, so DesenhaPagina must have filled them for the current page. Navigation is
// updated even without strips; the rest needs one.
void TpFrmRitmo::AtualizaCabecalho() {
  HabilitaNavegacao();
  if (Paginador->Registros() == 0) return;
  const auto& sd = Paginador->SegmentoDestaque;
  // Entries 0 and 2 of SegmentoDestaque give the two ends of the highlight. The elapsed time uses
  // both; gain, filters, heart rate and lead name come from entry 2.
  const TCanalRitmo& f = *Segmentos[static_cast<std::size_t>(sd[0])];
  const TCanalRitmo& l = *Segmentos[static_cast<std::size_t>(sd[2])];
  const SegmentoRitmo& gl = Paginador->Segmentos[static_cast<std::size_t>(sd[2])];
  const int s = Paginador->AmostrasPorRegistro();
  const TempoDestaque t = CalculaTempoDestaque({f.Minutos, f.Segundos, f.SegundosTotais, f.Fase},
                                               {l.Minutos, l.Segundos, l.SegundosTotais, l.Fase},
                                               gl.InicioNoRegistro, gl.TamanhoDestaque, s,
                                               TValoresProporcionaisAAmostragem::PegaInstancia()->PegaTaxaDeAmostragem());
  pPanelCrono1D->setText(t.Texto());
  pPanelCrono13D->setText(t.Texto());
  const QString fase = NomeFaseRitmo(t.Fase) + t.Texto();
  const int canal = std::clamp(l.CanalRitmo, 0, 12);
  // The stored gain counts steps of 0.5 mm/mV, so a value of 20 is shown as 10 mm/mV.
  const QString sens =
      "Vel: 12,5 mm/s Sens: " + FloatToStr(l.Sensibilidades[static_cast<std::size_t>(canal)] * 0.5) + " mm/mV";
  const QString filtros = QStringLiteral("Filtros: ") +
                          (l.FiltroRede && l.FiltroMuscular ? QStringLiteral("Rede Muscular")
                           : l.FiltroRede                   ? QStringLiteral("Rede")
                           : l.FiltroMuscular               ? QStringLiteral("Muscular")
                                                            : QStringLiteral("Nenhum"));
  const QString fc = "FC: " + QString::number(l.FrequenciaCardiaca) + " bpm";
  // The one-lead bar keeps pane 0 for the lead name, so the shared texts sit one pane further
  // right than on the other page, whose leads are named on the traces.
  pStatusBarRitmo1DPaineis[1]->setText(fase);
  pStatusBarRitmo1DPaineis[2]->setText(sens);
  pStatusBarRitmo1DPaineis[3]->setText(filtros);
  pStatusBarRitmo1DPaineis[4]->setText(fc);
  pStatusBarRitmoPaineis[0]->setText(fase);
  pStatusBarRitmoPaineis[1]->setText(sens);
  pStatusBarRitmoPaineis[2]->setText(filtros);
  pStatusBarRitmoPaineis[3]->setText(fc);
  if (pNotebookRitmo->currentIndex() == 0) pStatusBarRitmo1DPaineis[0]->setText(NomesDosCanais[static_cast<std::size_t>(canal)]);
}

// Centres each label on the baseline of its row's first segment: baseline 100 and height 16 give y
// = 92. Near the top y stops at 0 so that the name is not cut off.
void TpFrmRitmo::PosicionaRotulos() {
  for (int r = 0; r < 13; ++r) {
    QLabel* l = pLabelCanal[static_cast<std::size_t>(r)];
    const int base = Paginador->Segmentos[static_cast<std::size_t>(r * PaginadorRitmo::PorLinha)].LinhaDeBase;
    l->move(2, std::max(0, base - l->height() / 2));
    l->raise();
  }
}

// A flag is absent when its field is null or negative. Both forms occur, because clearing the
// selection writes -1 instead of null.
void TpFrmRitmo::LeBandeiras() {
  TClientDataSet& ergo = pDataModuleTolvex->pTableErgometrias;
  PosicaoBandeiraInicio = ergo.FieldByName("BANDEIRAINICIO").IsNull() ? -1 : ergo.FieldByName("BANDEIRAINICIO").AsInteger();
  PosicaoBandeiraFim = ergo.FieldByName("BANDEIRAFIM").IsNull() ? -1 : ergo.FieldByName("BANDEIRAFIM").AsInteger();
  BandeiraInicio = PosicaoBandeiraInicio >= 0;
  BandeiraFim = PosicaoBandeiraFim >= 0;
}

// Places the flags on the one-lead page; on the other page it does nothing. A flag that is absent,
// or for which LocalDaBandeira finds no place, is hidden.
void TpFrmRitmo::PosicionaBandeiras() {
  if (pNotebookRitmo->currentIndex() != 0 || !Paginador) return;
  const auto coloca = [this](QLabel* imagem, long long posicao, bool fim) {
    int linha = 0, x = 0;
    if (posicao < 0 || !Paginador->LocalDaBandeira(posicao, linha, x)) {
      imagem->hide();
      return;
    }
    const int base = Paginador->Segmentos[static_cast<std::size_t>(linha * PaginadorRitmo::PorLinha)].LinhaDeBase;
    // The flag stands on the baseline. The start flag has its left edge at x and the end flag its
    // right edge, so both lie inside the selection: at x = 300 a 12-pixel end flag begins at 288.
    imagem->move(fim ? x - imagem->width() : x, base - imagem->height());
    imagem->show();
    imagem->raise();
  };
  coloca(pImageBandeiraInicio, PosicaoBandeiraInicio, false);
  coloca(pImageBandeiraFim, PosicaoBandeiraFim, true);
}

// In selection mode, successive clicks set the start, then the end, then clear both. Clicks at
// 5000 and 9000 mark that section, and a third anywhere on the trace writes -1 to both. The fields
// are reread first, so the choice rests on what the table holds now.
void TpFrmRitmo::pPaintBoxRitmo1DMouseUp(int x, int y) {
  if (!pToolbarButtonSelecao->isChecked() || !Paginador) return;
  LeBandeiras();
  const long long posicao = Paginador->PosicaoNoClique(x, y);
  if (posicao < 0) return;
  TClientDataSet& ergo = pDataModuleTolvex->pTableErgometrias;
  try {
    if (ergo.State() != TDataSetState::dsEdit && ergo.State() != TDataSetState::dsInsert) ergo.Edit();
    // The order of the tests matters: the comparison with the start is reached only when a start
    // exists and no end does. An end equal to the start is accepted.
    if (!BandeiraInicio) {
      ergo.FieldByName("BANDEIRAINICIO").SetAsInteger(static_cast<int>(posicao));
    } else if (BandeiraFim) {
      ergo.FieldByName("BANDEIRAINICIO").SetAsInteger(-1);
      ergo.FieldByName("BANDEIRAFIM").SetAsInteger(-1);
    } else if (posicao < PosicaoBandeiraInicio) {
      MostraMensagem("Ponto final da seleção deve ser maior\nque o ponto inicial!", "Atenção!", MB_OK,
                     IconeDialogo::Aviso, 0, this);
    } else {
      ergo.FieldByName("BANDEIRAFIM").SetAsInteger(static_cast<int>(posicao));
    }
    // Also reached after the warning, where it closes the edit with neither flag changed.
    ergo.Post();
  } catch (const std::exception& e) {
    // Leaves edit mode before the error is reported, so the failed change does not stay pending in
    // the table.
    if (ergo.State() != TDataSetState::dsBrowse) ergo.Cancel();
    pDataModuleTolvex->MostraErroBD(e, &ergo, UnidadeRitmo, __LINE__);
    return;
  }
  LeBandeiras();
  PosicionaBandeiras();
}

void TpFrmRitmo::AbreZoom() {
  if (!Paginador || Paginador->Registros() == 0) return;
  TpFrmZoomRitmo zoom(this, this);
  zoom.exec();
}

// Watches the one-lead panel without consuming its events, which still go on to the panel. Only
// the left button counts for flags; the right one is left to the context menu.
bool TpFrmRitmo::eventFilter(QObject* alvo, QEvent* e) {
  if (alvo == pPanelTracado1D) {
    if (e->type() == QEvent::MouseButtonDblClick) AbreZoom();
    if (e->type() == QEvent::MouseButtonRelease) {
      auto* m = static_cast<QMouseEvent*>(e);
      if (m->button() == Qt::LeftButton) pPaintBoxRitmo1DMouseUp(m->position().toPoint().x(), m->position().toPoint().y());
    }
  }
  return QDialog::eventFilter(alvo, e);
}

// Turns keys into clicks on the visible page's buttons, so a key does nothing where its button is
// disabled. Up, Down and the page keys change page; Left and Right step, or shift when Shift is
// held. Other keys go to QDialog, which keeps Esc working.
void TpFrmRitmo::keyPressEvent(QKeyEvent* e) {
  const bool p0 = pNotebookRitmo->currentIndex() == 0;
  QToolButton* alvo = nullptr;
  switch (e->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_Up: alvo = p0 ? pToolbarButtonPagAnterior1D : pToolbarButtonPagAnterior; break;
    case Qt::Key_PageDown:
    case Qt::Key_Down: alvo = p0 ? pToolbarButtonProxPagina1D : pToolbarButtonProxPagina; break;
    case Qt::Key_Left:
      alvo = (e->modifiers() & Qt::ShiftModifier) ? (p0 ? pToolbarButtonEsquerda1D : pToolbarButtonEsquerda)
                                                  : (p0 ? pToolbarButtonAnterior1D : pToolbarButtonAnterior);
      break;
    case Qt::Key_Right:
      alvo = (e->modifiers() & Qt::ShiftModifier) ? (p0 ? pToolbarButtonDireita1D : pToolbarButtonDireita)
                                                  : (p0 ? pToolbarButtonProximo1D : pToolbarButtonProximo);
      break;
    default: QDialog::keyPressEvent(e); return;
  }
  if (alvo->isEnabled()) alvo->click();
}

// Switches page and rebuilds it. The order matters: index, then layout, then the panel's size for
// TrocaPagina, and drawing last. Channels the other page did not need are read by LeFaixa at that
// point.
void TpFrmRitmo::MudaPagina(int pagina) {
  if (!mostrada_ || !Paginador) return;
  pNotebookRitmo->blockSignals(true);
  pNotebookRitmo->setCurrentIndex(pagina);
  pNotebookRitmo->blockSignals(false);
  setWindowTitle(pagina == 0 ? QStringLiteral("Ritmo - 1 Derivação")
                             : "Ritmo - " + QString::number(Derivacoes) + " Derivações");
  layout()->activate();
  TPanel* painel = PainelAtivo();
  Paginador->TrocaPagina(pagina, Derivacoes, painel->width(), painel->height());
  DesenhaPagina();
}

void TpFrmRitmo::pToolbarButtonImprime1DClick() {
  // Checked again here, since the printer may have been removed after FormShow enabled the button.
  if (!ExisteImpressoraRevisao()) {
    MostraMensagem("Não há impressora instalada.", "Atenção!", MB_OK, IconeDialogo::Aviso, 0, this);
    return;
  }
  TpFrmImpressaoRitmo impressao(*ServicosRevisao().Impressao, this);
  impressao.exec();
}

// The note is kept in the form and attached to the next record cut, of either kind, which then
// clears it. Cancelling the dialog leaves the earlier text.
void TpFrmRitmo::pToolbarButtonNotaClick() {
  TpFrmNota nota(this);
  nota.pEditNota->setText(Nota);
  if (nota.exec() == QDialog::Accepted) Nota = nota.pEditNota->text();
}

// Lists the highlighted pieces in order, one per segment. SegmentoDestaque repeats an index when
// the highlight spans fewer segments, so entries 4, 4, 5 give two pieces; without the check,
// segment 4's samples would be cut twice.
std::vector<TrechoFaixa> TpFrmRitmo::TrechosDoDestaque() const {
  std::vector<TrechoFaixa> trechos;
  int anterior = -1;
  for (int i : Paginador->SegmentoDestaque) {
    if (i == anterior) continue;
    anterior = i;
    const SegmentoRitmo& g = Paginador->Segmentos[static_cast<std::size_t>(i)];
    trechos.push_back({g.IndiceRegistro, g.InicioNoRegistro, g.InicioDestaque, g.TamanhoDestaque});
  }
  return trechos;
}

// Cuts the highlighted stretch into a record and inserts it in order in the records table. If the
// cut or the insertion fails it returns early, keeping the note for another try.
void TpFrmRitmo::EfetuaRegistroDoRitmo(int tipo) {
  if (!Paginador || !pRitmoOffLine || Paginador->Registros() == 0) return;
  TpDataModuleTolvex& dm = *pDataModuleTolvex;
  const auto* v = TValoresProporcionaisAAmostragem::PegaInstancia();
  ParametrosCorte p;
  p.TipoRegistro = tipo;
  p.NumeroExame = TExame().GetNumeroExame();
  p.Derivacoes = Derivacoes;
  p.AmostrasPorSegundo = v->PegaTaxaDeAmostragem();
  p.AmostrasRegistro = v->PegaAmostrasRegistro();
  p.AmostrasMedia = v->PegaAmostrasMedia();
  p.Esteira = dm.pTableErgometrias.FieldByName("ERGOMETRO").AsString() == "Esteira";
  p.Nota = Nota;
  // When the settings dialog does not exist, these parameters keep the defaults of
  // ParametrosCorte.
  if (pFrmDialogoConfigGerais) {
    p.CanalRitmoRegistro = pFrmDialogoConfigGerais->NumeroCanalRitmo;
    p.FimDaMedia = pFrmDialogoConfigGerais->ValorAmostraVazia;
    p.UnidadeVelocidade = pFrmDialogoConfigGerais->UnidadeVelocidade;
    for (int c = 0; c < 13; ++c) p.Cores[static_cast<std::size_t>(c)] = pFrmDialogoConfigGerais->CanalPapel[c];
  }
  RegistroCortado r;
  if (!MontaRegistroDoRitmo(*pRitmoOffLine, TrechosDoDestaque(), p, r)) return;
  const bool gravado = InsereRegistroEmOrdem(dm.pTableRegistros, r, [&dm](const std::exception& e) {
    dm.MostraErroBD(e, &dm.pTableRegistros, UnidadeRitmo, __LINE__);
  });
  if (!gravado) return;
  Nota.clear();
  pToolbarButtonTelaRegistro->setEnabled(true);
}

// Saves the highlighted stretch as a rhythm-strip record, through TRegistrosRitmo rather than the
// records table. MontaAmostraRitmo fills the samples, time, heart rate, channel, gain and filters;
// if it fails, nothing is written and the note stays.
void TpFrmRitmo::pToolbarButtonRegistroRitmoClick() {
  if (!Paginador || !pRitmoOffLine || Paginador->Registros() == 0) return;
  const auto* v = TValoresProporcionaisAAmostragem::PegaInstancia();
  TRegistrosRitmo registro;
  TempoDestaque tempo;
  int fc = 0, canal = 0, sensibilidade = 0, rede = 0, musc = 0;
  if (!MontaAmostraRitmo(*pRitmoOffLine, TrechosDoDestaque(), v->PegaAmostrasRegistro(), v->PegaTaxaDeAmostragem(),
                         registro.AMOSTRA, tempo, fc, canal, sensibilidade, rede, musc))
    return;
  registro.FC = fc;
  registro.CANALRITMO = canal;
  registro.SENSIBILIDADE = sensibilidade;
  registro.FILTRO60HZ = static_cast<uint8_t>(rede);
  registro.FILTROMUSCULAR = static_cast<uint8_t>(musc);
  registro.NOTA = Nota;
  registro.FASE = tempo.Fase;
  registro.MINUTOS = tempo.Minutos;
  registro.SEGUNDOS = tempo.Segundos;
  registro.Grava();
  Nota.clear();
}

void TpFrmRitmo::pMenuItemApagarRitmoClick() {
  const QString texto = QStringLiteral("Você está prestes a APAGAR definitivamente\n") +
                        "todo o ritmo gravado neste teste de esforço.\n" +
                        "Uma vez apagado, o ritmo não poderá mais ser acessado no futuro.\n" +
                        "Apenas os registros do ritmo serão mantidos.\n\n" +
                        "Você tem certeza que deseja APAGAR O RITMO GRAVADO?";
  // No is the default button, and any answer other than Yes leaves the rhythm untouched.
  if (MostraMensagem(texto, "Atenção!", MB_YESNO, IconeDialogo::Aviso, IDNO, this) != IDYES) return;
  if (pRitmoOffLine) pRitmoOffLine->ApagaRitmo();
  // With the count at zero, the next FormShow no longer builds its reader on the erased rhythm's
  // handle but takes the count from the table.
  if (pRitmoOnLine) pRitmoOnLine->NumeroRegistros = 0;
  // The page still shows strips that were just erased, so the form closes; hiding it makes
  // FormHide drop the reader and the cache.
  done(1);
}
