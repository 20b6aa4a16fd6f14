/*
 * Shows one averaged beat enlarged and lets the user place the isoelectric and J points on it with
 * the mouse or the keyboard. The state that counts is the three offsets in samples: isoelectric
 * and J from the R peak, Y from J. The cursors, Pontos and the texts are derived from them through
 * PicoR. The beat, the offsets and the heart rate have to be in place before the dialog is shown,
 * because showEvent builds the trace from them. The offsets change while the user works and
 * closing does not undo them, so the result code tells Ok (1) from Cancel (2).
 */
#include "frmAjusteFiduciais.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "CalculosMedidas.h"
#include "CentraJanela.h"
#include "ControlesRevisao.h"
#include "TCanalPanel.h"
#include "TCursorCanal.h"
#include "TPanel.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "frmDialogoConfigGerais.h"

namespace {

QLabel* PainelFiducial(QWidget* pai, const QString& nome, const QString& cor) {
  auto* l = new QLabel(pai);
  l->setObjectName(nome);
  l->setStyleSheet("background: " + cor);
  return l;
}

}  // namespace

TpFrmAjusteFiduciais::TpFrmAjusteFiduciais(QWidget* pai) : QDialog(pai) {
  setObjectName("pFrmAjusteFiduciais");
  auto* principal = new QHBoxLayout(this);
  pScrollBoxFiduciais = new QScrollArea(this);
  pScrollBoxFiduciais->setObjectName("pScrollBoxFiduciais");
  pScrollBoxFiduciais->setFixedSize(420, 420);
  pPanelFiduciais = new TPanel;
  pPanelFiduciais->setObjectName("pPanelFiduciais");
  pPanelFiduciais->Color = clBlack;
  pPanelFiduciais->BevelOuter = bvNone;
  pPanelFiduciais->installEventFilter(this);
  // Tracado is null until the first show, so a paint that comes earlier draws nothing.
  pPanelFiduciais->OnPaint = [this](TPanel*) {
    if (Tracado) Tracado->Redesenha(false, 0, 0);
  };
  pScrollBoxFiduciais->setWidget(pPanelFiduciais);
  principal->addWidget(pScrollBoxFiduciais);
  auto* lado = new QVBoxLayout;
  auto* zoom = new QGroupBox("Zoom", this);
  auto* lz = new QVBoxLayout(zoom);
  pComboBoxZoom = new QComboBox(zoom);
  pComboBoxZoom->setObjectName("pComboBoxZoom");
  pComboBoxZoom->addItems({"2 X", "3 X", "4 X", "5 X"});
  lz->addWidget(pComboBoxZoom);
  lado->addWidget(zoom);
  auto* pontos = new QGroupBox("Localização dos Pontos", this);
  auto* lp = new QVBoxLayout(pontos);
  // The label colours repeat the cursor colours set in MostraMedia: aqua for the isoelectric
  // point, yellow for J, lime for Y. Change both together.
  pPanelPosicaoISP = PainelFiducial(pontos, "pPanelPosicaoISP", "aqua");
  pPanelPosicaoPTJ = PainelFiducial(pontos, "pPanelPosicaoPTJ", "yellow");
  pPanelPosicaoPTY = PainelFiducial(pontos, "pPanelPosicaoPTY", "lime");
  lp->addWidget(pPanelPosicaoISP);
  lp->addWidget(pPanelPosicaoPTJ);
  lp->addWidget(pPanelPosicaoPTY);
  lado->addWidget(pontos);
  auto* regra = new QGroupBox("Distância J-Y", this);
  regra->setObjectName("pRadioGroupPosPTY");
  auto* lr = new QVBoxLayout(regra);
  pRadioGroupPosPTY = new QButtonGroup(this);
  const char* textos[] = {"R-R sobre 16", "R-R sobre 8", "80 ms"};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QRadioButton(textos[i], regra);
    // The button ids 0 to 2 are the values of modoJY_, so the order of the texts is the meaning of
    // the mode.
    pRadioGroupPosPTY->addButton(b, i);
    lr->addWidget(b);
  }
  pRadioGroupPosPTY->button(2)->setChecked(true);
  lado->addWidget(regra);
  pBotaoDefault = new QPushButton("&Default", this);
  pBotaoDefault->setObjectName("pBotaoDefault");
  pBotaoOk = new QPushButton("&Ok", this);
  pBotaoOk->setObjectName("pBotaoOk");
  pBotaoCancelar = new QPushButton("&Cancelar", this);
  pBotaoCancelar->setObjectName("pBotaoCancelar");
  lado->addWidget(pBotaoDefault);
  lado->addWidget(pBotaoOk);
  lado->addWidget(pBotaoCancelar);
  // One pixel wide because it is there to hold the keyboard focus: the arrow and page keys reach
  // eventFilter through it.
  pEditNavegacaoGrafico = new QLineEdit(this);
  pEditNavegacaoGrafico->setObjectName("pEditNavegacaoGrafico");
  pEditNavegacaoGrafico->setFixedWidth(1);
  pEditNavegacaoGrafico->installEventFilter(this);
  lado->addWidget(pEditNavegacaoGrafico);
  principal->addLayout(lado);

  // Closing with Esc gives a third result, QDialog's own 0.
  connect(pBotaoOk, &QPushButton::clicked, this, [this] { done(1); });
  connect(pBotaoCancelar, &QPushButton::clicked, this, [this] { done(2); });
  connect(pBotaoDefault, &QPushButton::clicked, this, [this] { Padrao(); });
  // Index 0 is "2 X", hence the added 2. The activated signal comes from a user's choice, so the
  // setCurrentIndex in showEvent does not draw the beat twice.
  connect(pComboBoxZoom, &QComboBox::activated, this, [this](int i) { MostraMedia(i + 2); });
  connect(pRadioGroupPosPTY, &QButtonGroup::idClicked, this, [this](int id) {
    if (isVisible()) RegraJY(id);
  });
  CentraNaJanela(this, pai);
}

TpFrmAjusteFiduciais::~TpFrmAjusteFiduciais() = default;

// Keeps its own copy, so the caller's buffer may go away afterwards. A negative n gives an empty
// beat.
void TpFrmAjusteFiduciais::CarregaMedia(const int16_t* amostras, int n) {
  media_.assign(amostras, amostras + std::max(0, n));
}

// A mode outside 0 to 2 is ignored and the previous one stays; showEvent uses modoJY_ to look up a
// button and needs one to exist.
void TpFrmAjusteFiduciais::SetDistanciaJY(int modo) {
  if (modo >= 0 && modo < 3) modoJY_ = modo;
}

// Holds an index inside the beat: with 500 samples, 510 becomes 499 and -3 becomes 0. An empty
// beat also gives 0, which is no valid index there, so the callers that read a sample test for an
// empty beat first.
int TpFrmAjusteFiduciais::Limita(int i) const {
  return std::clamp(i, 0, std::max(0, static_cast<int>(media_.size()) - 1));
}

void TpFrmAjusteFiduciais::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  pComboBoxZoom->setCurrentIndex(0);
  MostraMedia(2);
  AtualizaPaineis();
  // The rule is applied here when the checked button differs from the mode set; otherwise the
  // PosicaoPTY given by the caller stands. Checking a button from code does not emit idClicked,
  // hence the direct call. The trace must exist by now, since RegraJY moves its Y cursor.
  const bool muda = pRadioGroupPosPTY->checkedId() != modoJY_;
  pRadioGroupPosPTY->button(modoJY_)->setChecked(true);
  if (muda) RegraJY(modoJY_);
}

void TpFrmAjusteFiduciais::MostraMedia(int zoom) {
  // At 2 X the beat fits the 420-pixel box with 410; above that the panel outgrows it and scrolls:
  // 480, 640 and 800 pixels for 3, 4 and 5 X.
  const int largura = zoom <= 2 ? pScrollBoxFiduciais->width() - 10 : zoom * 160;
  pPanelFiduciais->resize(largura, largura);
  for (QScrollBar* b : {pScrollBoxFiduciais->horizontalScrollBar(), pScrollBoxFiduciais->verticalScrollBar()})
    b->setValue((b->maximum() - b->minimum()) / 2);
  const auto* v = TValoresProporcionaisAAmostragem::PegaInstancia();
  const TEscalasTracado escalas = EscalasDaTela();
  const TAreaTracado area{4, 4, largura - 4, largura - 4};
  // A zoom change replaces the whole trace, so its cursors have to be added and placed again
  // below.
  Tracado = std::make_unique<TCanalPanel>(pPanelFiduciais, area, largura / 2, escalas);
  Tracado->AlteraCor(clWhite);
  Tracado->AlteraVelocidade(zoom * 50);
  Tracado->AlteraGanho(zoom);
  const int n = static_cast<int>(media_.size());
  Tracado->AlteraLinhaDeBase(4 + Tracado->CentralizaTracado(media_.data(), n, 10, area.Top, area.Bottom));
  // Same order as the CursorISP to CursorY enum. The bytes run blue, green, red, so 0xFFFF00 is
  // aqua and not yellow.
  const TColor cores[] = {0xFFFF00, clRed, clYellow, 0x00FF00};  // aqua, red, yellow, lime
  // True for the two cursors that MoveCursor lets the user move.
  const bool segue[] = {true, false, true, false};
  for (int k = 0; k < 4; ++k) {
    Tracado->AdicionaCursor(pPanelFiduciais);
    TCursorCanal* c = Tracado->Cursores().PegaCursor(k);
    c->Cor = cores[k];
    c->SegueTracado = segue[k];
  }
  Tracado->Desenha(media_.data(), n, false, false, 0, 0, false);
  // The peak has to be known before PosicionaPontos, which counts the points from it.
  PicoR = PicoRDaMedia(media_.data(), n, v->PegaFatorProporcional());
  PosicionaPontos();
  pPanelFiduciais->Repinta();
}

// Turns the offsets into sample indices. With PicoR 100, isoelectric -20, J 12 and Y 20, the
// points are 80, 100, 112 and 132. A point past the end of the beat is drawn at the last sample,
// but its offset keeps the full value.
void TpFrmAjusteFiduciais::PosicionaPontos() {
  if (!Tracado || media_.empty()) return;
  Pontos = {Limita(PicoR + PosicaoISP), Limita(PicoR), Limita(PicoR + PosicaoPTJ),
            Limita(PicoR + PosicaoPTJ + PosicaoPTY)};
  for (int k = 0; k < 4; ++k) {
    TCursorCanal* c = Tracado->Cursores().PegaCursor(k);
    const int i = Pontos[static_cast<std::size_t>(k)];
    c->PosicionaPorAmostra(i, media_[static_cast<std::size_t>(i)]);
    c->Mostra();
  }
}

void TpFrmAjusteFiduciais::AtualizaPaineis() {
  const int taxa = TValoresProporcionaisAAmostragem::PegaInstancia()->PegaTaxaDeAmostragem();
  pPanelPosicaoISP->setText("Ponto isoelétrico a " + TextoMsFiducial(PosicaoISP, taxa) + " ms do pico da onda R");
  pPanelPosicaoPTJ->setText("Ponto J  a " + TextoMsFiducial(PosicaoPTJ, taxa) + " ms do pico da onda R");
  pPanelPosicaoPTY->setText("Ponto Y  a " + TextoMsFiducial(PosicaoPTY, taxa) + " ms do  ponto J");
}

// Y is set by a rule and not by hand. The result replaces PosicaoPTY; the two R-R rules need
// FrequenciaCardiaca filled in beforehand. The mode is stored unchecked, so it must be 0 to 2.
void TpFrmAjusteFiduciais::RegraJY(int modo) {
  modoJY_ = modo;
  PosicaoPTY = DistanciaJY(modo, TValoresProporcionaisAAmostragem::PegaInstancia()->PegaTaxaDeAmostragem(),
                           FrequenciaCardiaca);
  PosicionaY();
  AtualizaPaineis();
}

// Moves Y alone, leaving the cursor being dragged untouched. The sum starts at the R peak because
// PosicaoPTY counts from J.
void TpFrmAjusteFiduciais::PosicionaY() {
  if (!Tracado || media_.empty()) return;
  const int y = Limita(PicoR + PosicaoPTJ + PosicaoPTY);
  Pontos[CursorY] = y;
  Tracado->Cursores().PegaCursor(CursorY)->PosicionaPorAmostra(y, media_[static_cast<std::size_t>(y)]);
}

void TpFrmAjusteFiduciais::Padrao() {
  const int f = TValoresProporcionaisAAmostragem::PegaInstancia()->PegaFatorProporcional();
  PosicaoISP = PosicaoISPPadrao(f);
  PosicaoPTJ = PosicaoPTJPadrao(f);
  // The configured rule is held to 0 to 2; without the configuration form it is 2, the 80 ms rule.
  const int modo = pFrmDialogoConfigGerais ? std::clamp<int>(pFrmDialogoConfigGerais->TempoAposY_MedidaST, 0, 2) : 2;
  // When the rule is already the checked one, PosicaoPTY keeps its value and PosicionaPontos just
  // carries Y along with the new J.
  if (pRadioGroupPosPTY->checkedId() != modo) {
    pRadioGroupPosPTY->button(modo)->setChecked(true);
    RegraJY(modo);
  }
  modoJY_ = pRadioGroupPosPTY->checkedId();
  PosicionaPontos();
  AtualizaPaineis();
}

// The centres are gathered in cursor order, so the position found in the list is the cursor
// number. Needs a trace.
int TpFrmAjusteFiduciais::CursorMaisPerto(int x, int y) const {
  std::vector<std::pair<int, int>> centros;
  for (int k = 0; k < 4; ++k) {
    const TCursorCanal* c = Tracado->Cursores().PegaCursor(k);
    centros.emplace_back(c->PixelX, c->PixelY);
  }
  return CursorMaisProximo(centros, x, y);
}

void TpFrmAjusteFiduciais::MoveCursor(int cursor, int x) {
  // R stays at the peak and Y follows its rule, so moves of those two are ignored even though they
  // can be selected.
  if (!Tracado || media_.empty() || (cursor != CursorISP && cursor != CursorJ)) return;
  TCursorCanal* c = Tracado->Cursores().PegaCursor(cursor);
  const int primeira = Tracado->PrimeiraColuna();
  // The column is held to the drawn trace: starting at column 4 with 400 points, x stays within 4
  // to 403. The inner max keeps the range valid when nothing is drawn.
  c->PosicionaPorPixel(std::clamp(x, primeira, primeira + std::max(0, Tracado->NumPontos() - 1)), c->PixelY);
  // The sample is read back from the cursor after the move: index 112 with the peak at 100 makes
  // the J offset 12.
  const int indice = Limita(c->IndiceAmostra);
  Pontos[static_cast<std::size_t>(cursor)] = indice;
  if (cursor == CursorISP) {
    PosicaoISP = indice - PicoR;
  } else {
    PosicaoPTJ = indice - PicoR;
    PosicionaY();
  }
  AtualizaPaineis();
}

bool TpFrmAjusteFiduciais::eventFilter(QObject* alvo, QEvent* e) {
  if (alvo == pPanelFiduciais && Tracado) {
    const bool rato = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseMove ||
                      e->type() == QEvent::MouseButtonRelease;
    // Cast for the three mouse types alone; m is null for other events and the branches that read
    // it are mouse branches.
    auto* m = rato ? static_cast<QMouseEvent*>(e) : nullptr;
    if (e->type() == QEvent::MouseButtonPress) {
      Tracado->DesmarcaCursores();
      CursorAtual = CursorMaisPerto(m->position().toPoint().x(), m->position().toPoint().y());
      Tracado->CursorAtual = CursorAtual;
      Tracado->DestacaCursorAtual();
      arrastando_ = true;
    } else if (e->type() == QEvent::MouseMove && arrastando_) {
      MoveCursor(CursorAtual, m->position().toPoint().x());
    } else if (e->type() == QEvent::MouseButtonRelease && arrastando_) {
      arrastando_ = false;
      // Handing the focus over after a drag lets the arrows fine-tune the same cursor; the FocusIn
      // branch highlights it again.
      pEditNavegacaoGrafico->setFocus();
    }
  } else if (alvo == pEditNavegacaoGrafico && Tracado) {
    if (e->type() == QEvent::FocusIn) {
      Tracado->CursorAtual = CursorAtual;
      Tracado->DestacaCursorAtual();
    } else if (e->type() == QEvent::FocusOut) {
      Tracado->DesmarcaCursores();
    } else if (e->type() == QEvent::KeyPress) {
      const int tecla = static_cast<QKeyEvent*>(e)->key();
      if (tecla == Qt::Key_PageUp || tecla == Qt::Key_PageDown) {
        // Adding 3 modulo 4 is one step back without going negative: from 0 to 3.
        CursorAtual = (CursorAtual + (tecla == Qt::Key_PageUp ? 1 : 3)) % 4;
        Tracado->DesmarcaCursores();
        Tracado->CursorAtual = CursorAtual;
        Tracado->DestacaCursorAtual();
      } else if (tecla == Qt::Key_Left || tecla == Qt::Key_Right) {
        const TCursorCanal* c = Tracado->Cursores().PegaCursor(CursorAtual);
        MoveCursor(CursorAtual, c->PixelX + (tecla == Qt::Key_Left ? -1 : 1));
      }
      // Key presses end here, so typed characters do not land in the hidden edit.
      return true;
    }
  }
  return QDialog::eventFilter(alvo, e);
}
