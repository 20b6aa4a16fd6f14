/*
 * Lets the user measure levels, slope, amplitude and heart rate on a stored record and its
 * averaged beat, and writes the results back to that record. Showing the window clones the records
 * cursor, and MostraRegistro then loads one record and lead into the two traces and five fields.
 * Cursor callbacks from the traces fill the current field, while typed text is judged when a field
 * loses focus. Both paths set MedidasAlteradas, which PerguntaSalvar checks before the record, the
 * lead or the window is left. The displayed unit is mV or mm, but storage stays in mV.
 */
#include "FrmMedidas.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "AjudaMedidas.h"
#include "CalculosMedidas.h"
#include "ControlesRevisao.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "GeometriaRevisao.h"
#include "Medicao.h"
#include "Numbers.h"
#include "TCanalMedidas.h"
#include "TFifo.h"
#include "TFiltroFaixa.h"
#include "TPaintBox.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "frmDialogoConfigGerais.h"

namespace {

// Indexed like the first four entries of Campos. Each blob holds 13 channel values, while the
// matching column in the next table holds the single value of the rhythm channel.
const char* const ColunasMedidas[] = {"NIVELPTJ", "NIVELST", "INCLST", "AMPLR"};
const char* const ColunasRitmoMedidas[] = {"NIVELPTJRITMO", "NIVELSTRITMO", "INCLSTRITMO", "AMPLRRITMO"};
// Second index 0 is mV and 1 is mm. Slope and heart rate repeat the same text because the unit
// choice doesn't affect them.
const char* const TitulosMedidas[][2] = {{"STJ (mV)", "STJ (mm)"}, {"STY (mV)", "STY (mm)"},
                                         {"InclST (mV/s)", "InclST (mV/s)"}, {"Amp R (mV)", "Amp R (mm)"},
                                         {"FC (bpm)", "FC (bpm)"}};

// A column of n scale labels spread from top to bottom, or a row from left to right.
template <std::size_t N>
QBoxLayout* EscalaMedidas(QWidget* pai, std::array<QLabel*, N>& rotulos, const QString& nome, bool vertical,
                          bool decrescente) {
  QBoxLayout* l = vertical ? static_cast<QBoxLayout*>(new QVBoxLayout) : new QHBoxLayout;
  l->setContentsMargins(0, 0, 0, 0);
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) l->addStretch(1);
    auto* r = new QLabel(pai);
    // Names count up from the left or from the bottom: with five labels in a decreasing column,
    // the top one gets number 5 and the bottom one number 1.
    r->setObjectName(nome.arg(decrescente ? N - i : i + 1));
    r->setAlignment(vertical ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter);
    l->addWidget(r);
    rotulos[i] = r;
  }
  return l;
}

// A trace with its amplitude labels at the left and its time labels below.
QGridLayout* TracadoComEscalas(QWidget* tracado, QLabel* unidade, QBoxLayout* amplitudes, QBoxLayout* tempos) {
  auto* g = new QGridLayout;
  g->addWidget(unidade, 0, 0, Qt::AlignRight);
  g->addLayout(amplitudes, 1, 0);
  g->addWidget(tracado, 1, 1);
  g->addLayout(tempos, 2, 1);
  g->setColumnStretch(1, 1);
  g->setRowStretch(1, 1);
  return g;
}

// Sample units per millivolt. Without a configuration dialog, or with a setting of zero or less,
// 384 is used, so the divisions by this value can't fail.
double UmMilivoltMedidas() {
  return pFrmDialogoConfigGerais && pFrmDialogoConfigGerais->Amplitude1mV > 0
             ? static_cast<double>(pFrmDialogoConfigGerais->Amplitude1mV)
             : 384.0;
}

int TaxaMedidas() { return TValoresProporcionaisAAmostragem::PegaInstancia()->PegaTaxaDeAmostragem(); }

}  // namespace

TpFrmMedidas::TpFrmMedidas(QWidget* pai) : QDialog(pai) {
  setObjectName("pFrmMedidas");
  setWindowTitle("Medidas");
  const auto* v = TValoresProporcionaisAAmostragem::PegaInstancia();
  // Sized once for 13 leads, the largest exam. The traces are handed addresses inside these
  // buffers, so later loads refill them in place instead of resizing them.
  AmostrasRegistro.assign(static_cast<std::size_t>(13 * v->PegaAmostrasRegistro()), 0);
  AmostrasMedias.assign(static_cast<std::size_t>(13 * v->PegaAmostrasMedia()), 0);
  MediaExibida.assign(static_cast<std::size_t>(2 * v->PegaAmostrasMedia()), 0);
  auto* principal = new QVBoxLayout(this);
  auto* menus = new QMenuBar(this);
  QMenu* visualizar = menus->addMenu("&Visualizar");
  pMenuItemMaisZoom = visualizar->addAction("&Mais zoom");
  pMenuItemMenosZoom = visualizar->addAction("M&enos zoom");
  connect(visualizar->addAction("&Sair"), &QAction::triggered, this, [this] { done(1); });
  QMenu* opcoes = menus->addMenu("&Opções");
  pMenuItemPosAutomatico = opcoes->addAction("&Posicionamento automático na próxima medida");
  pMenuItemPosAutomatico->setCheckable(true);
  QMenu* tempo = opcoes->addMenu("&Tempo após ponto J");
  const char* tempos[] = {"Tempo R-R sobre 16", "Tempo R-R sobre 8", "&80 ms"};
  for (int i = 0; i < 3; ++i) {
    pMenuItemTempoAposJ[static_cast<std::size_t>(i)] = tempo->addAction(tempos[i]);
    pMenuItemTempoAposJ[static_cast<std::size_t>(i)]->setCheckable(true);
    connect(pMenuItemTempoAposJ[static_cast<std::size_t>(i)], &QAction::triggered, this, [this, i] { EscolheModoPontoY(i); });
  }
  QMenu* amplitude = opcoes->addMenu("&Medida de amplitude");
  pMenuItemmV = amplitude->addAction("mV");
  pMenuItemmm = amplitude->addAction("mm");
  pMenuItemmV->setCheckable(true);
  pMenuItemmm->setCheckable(true);
  connect(pMenuItemmV, &QAction::triggered, this, [this] { EscolheUnidade(false); });
  connect(pMenuItemmm, &QAction::triggered, this, [this] { EscolheUnidade(true); });
  principal->setMenuBar(menus);

  auto* barra = new QToolBar(this);
  pToolbarButtonSair = BotaoDeBarra(barra, "pToolbarButtonSair", "Sair");
  pToolbarButtonZoomMais = BotaoDeBarra(barra, "pToolbarButtonZoomMais", "Zoom +");
  pToolbarButtonZoomMais->setCheckable(true);
  pToolbarButtonZoomMenos = BotaoDeBarra(barra, "pToolbarButtonZoomMenos", "Zoom -");
  pToolbarButtonZoomMenos->setEnabled(false);
  pToolbarButtonPosCampo = BotaoDeBarra(barra, "pToolbarButtonPosCampo", "Campo");
  pToolbarButtonPosCampo->setCheckable(true);
  pToolbarButtonCursor = BotaoDeBarra(barra, "pToolbarButtonCursor", "Cursor");
  pComboBoxDerivacoes = new QComboBox(barra);
  pComboBoxDerivacoes->setObjectName("pComboBoxDerivacoes");
  barra->addWidget(new QLabel("Derivação", barra));
  barra->addWidget(pComboBoxDerivacoes);
  pComboBoxRegistroNumero = new QComboBox(barra);
  pComboBoxRegistroNumero->setObjectName("pComboBoxRegistroNumero");
  barra->addWidget(new QLabel("Registro", barra));
  barra->addWidget(pComboBoxRegistroNumero);
  principal->addWidget(barra);

  pPaintBoxCanal = new TPaintBox(this);
  pPaintBoxCanal->setObjectName("pPaintBoxCanal");
  pPaintBoxCanal->setMinimumSize(800, 220);
  pLabelMv = new QLabel("mV", this);
  pLabelMv->setObjectName("pLabelMv");
  principal->addLayout(TracadoComEscalas(pPaintBoxCanal, pLabelMv,
                                         EscalaMedidas(this, pLabelAmplitude, "pLabelAmplitude%1_microV", true, true),
                                         EscalaMedidas(this, pLabelTempo, "pLabelTempo%1_ms", false, false)),
                       2);
  auto* meio = new QHBoxLayout;
  pPaintBoxMedia = new TPaintBox(this);
  pPaintBoxMedia->setObjectName("pPaintBoxMedia");
  pPaintBoxMedia->setMinimumSize(300, 200);
  pLabelMvM = new QLabel("mV", this);
  pLabelMvM->setObjectName("pLabelMvM");
  meio->addLayout(TracadoComEscalas(pPaintBoxMedia, pLabelMvM,
                                    EscalaMedidas(this, pLabelAmplitudeM, "pLabelAmplitudeM%1_microV", true, true),
                                    EscalaMedidas(this, pLabelTempoM, "pLabelTempoM%1_ms", false, false)),
                  1);
  auto* campos = new QVBoxLayout;
  auto* linhaCampos = new QHBoxLayout;
  for (std::size_t i = 0; i < 5; ++i) {
    auto* coluna = new QVBoxLayout;
    Titulos[i] = new QLabel(TitulosMedidas[i][0], this);
    Campos[i] = new QLineEdit(this);
    Campos[i]->setObjectName(QString("Edit%1").arg(i + 1));
    Campos[i]->setMaxLength(6);
    // Sends the field's focus events through eventFilter, which selects the field on entry and
    // judges its text on exit.
    Campos[i]->installEventFilter(this);
    coluna->addWidget(Titulos[i]);
    coluna->addWidget(Campos[i]);
    linhaCampos->addLayout(coluna);
  }
  // The upper limit is the same 240 bpm that CompletaMedida refuses to exceed.
  new TFiltroFaixa(Campos[4], 0, 240);
  campos->addLayout(linhaCampos);
  pLabelMedidaDeltaX = new QLabel("Delta X:", this);
  pLabelMedidaDeltaX->setObjectName("pLabelMedidaDeltaX");
  pLabelMedidaDeltaY = new QLabel("Delta Y:", this);
  pLabelMedidaDeltaY->setObjectName("pLabelMedidaDeltaY");
  pLabelEscala = new QLabel(this);
  pLabelEscala->setObjectName("pLabelEscala");
  campos->addWidget(pLabelMedidaDeltaX);
  campos->addWidget(pLabelMedidaDeltaY);
  campos->addWidget(pLabelEscala);
  pPageControlAjuda = new QStackedWidget(this);
  pPageControlAjuda->setObjectName("pPageControlAjuda");
  const char* paginas[] = {"pTabSheetPTJ", "pTabSheetST", "pTabSheetInclST", "pTabSheetAmplR", "pTabSheetFC"};
  for (int i = 0; i < 5; ++i) {
    auto* pagina = new QWidget;
    pagina->setObjectName(paginas[i]);
    auto* lp = new QVBoxLayout(pagina);
    auto* titulo = new QLabel("<b>" + TituloAjudaMedida(i) + "</b>", pagina);
    auto* instrucao = new QLabel(InstrucaoAjudaMedida(i), pagina);
    instrucao->setWordWrap(true);
    auto* legenda = new QLabel(LegendaAjudaMedida(i), pagina);
    auto* figura = new QLabel(pagina);
    figura->setObjectName(QString(paginas[i]) + "Figura");
    figura->setPixmap(QPixmap::fromImage(FiguraAjudaMedida(i)));
    for (QLabel* l : {titulo, instrucao, legenda, figura}) lp->addWidget(l);
    lp->addStretch(1);
    pPageControlAjuda->addWidget(pagina);
  }
  campos->addWidget(pPageControlAjuda);
  meio->addLayout(campos, 2);
  principal->addLayout(meio, 1);

  // Runs inside Post. When the heart rate differs from the one loaded, the pressure record with
  // the same exam, stage and second gets the new rate too. The optional keeps a NULL rate distinct
  // from 0.
  pCursorRegistros.BeforePost = [this](TClientDataSet& ds) {
    const TField& campo = ds.FieldByName("FC");
    const std::optional<int> fc = campo.IsNull() ? std::nullopt : std::optional<int>(campo.AsInteger());
    if (fc != fcAnterior_)
      pDataModuleTolvex->AtualizaFCRegistroPressao(ds.FieldByName("NUMEROEXAME").AsInteger(),
                                                   ds.FieldByName("FASE").AsInteger(),
                                                   ds.FieldByName("SEGUNDOSTOTAL").AsInteger(), fc);
  };

  const TEscalasTracado escalas = EscalasDaTela();
  // The traces start on these buffers and get the address of the chosen lead from MostraRegistro
  // later.
  CanalTracado = std::make_unique<TCanalMedidas>(pPaintBoxCanal, AmostrasRegistro.data(), v->PegaAmostrasRegistro(), escalas);
  CanalMedia = std::make_unique<TCanalMedidas>(pPaintBoxMedia, MediaExibida.data(), 2 * v->PegaAmostrasMedia(), escalas);
  const int tipo = pFrmDialogoConfigGerais ? static_cast<int>(pFrmDialogoConfigGerais->CursorMedidas) : 0;
  // Both traces share the callbacks, so a handler finds out through CanalAtivo which one was used.
  for (TCanalMedidas* c : {CanalTracado.get(), CanalMedia.get()}) {
    c->AlteraTipoMedida(tipo);
    c->OnMedida = [this](QObject*) { MostraMedidas(); };
    c->OnFimMedida = [this](QObject*) { CompletaMedida(); };
    c->OnZoom = [this](QObject*) { FimDoZoom(); };
  }

  connect(pToolbarButtonSair, &QToolButton::clicked, this, [this] { done(1); });
  connect(pToolbarButtonZoomMais, &QToolButton::toggled, this, [this](bool d) { MaisZoom(d); });
  // Toggling the button rather than calling MaisZoom keeps its pressed state and the zoom mode in
  // step.
  connect(pMenuItemMaisZoom, &QAction::triggered, this, [this] { pToolbarButtonZoomMais->toggle(); });
  connect(pToolbarButtonZoomMenos, &QToolButton::clicked, this, [this] { MenosZoom(); });
  connect(pMenuItemMenosZoom, &QAction::triggered, this, [this] { MenosZoom(); });
  connect(pToolbarButtonCursor, &QToolButton::clicked, this, [this] { ProximoCursor(); });
  // Flips automatic positioning from the menu item's state and copies it to the button. Turning it
  // on ends a pending zoom, since the two modes exclude each other.
  const auto alternaCampo = [this] {
    const bool ligado = !pMenuItemPosAutomatico->isChecked();
    pMenuItemPosAutomatico->setChecked(ligado);
    pToolbarButtonPosCampo->setChecked(ligado);
    if (ligado) pToolbarButtonZoomMais->setChecked(false);
  };
  // A checkable button has already flipped itself when clicked arrives. That flip is undone first,
  // so that alternaCampo alone decides the state of both controls; the menu item below needs the
  // same.
  connect(pToolbarButtonPosCampo, &QToolButton::clicked, this, [this, alternaCampo] {
    pToolbarButtonPosCampo->setChecked(!pToolbarButtonPosCampo->isChecked());
    alternaCampo();
  });
  connect(pMenuItemPosAutomatico, &QAction::triggered, this, [this, alternaCampo] {
    pMenuItemPosAutomatico->setChecked(!pMenuItemPosAutomatico->isChecked());
    alternaCampo();
  });
  // activated fires for a choice by the user and not for setCurrentIndex, so putting the old entry
  // back after a cancel doesn't call the handler again.
  connect(pComboBoxRegistroNumero, &QComboBox::activated, this, [this](int i) { EscolheRegistro(i); });
  connect(pComboBoxDerivacoes, &QComboBox::activated, this, [this](int i) { EscolheDerivacao(i); });
  PosicionaJanelaRevisao(this);
  setWindowState(Qt::WindowMaximized);
}

void TpFrmMedidas::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  MantemMaximizada(this, e);
}

// Defaulted here, where TCanalMedidas is a complete type, as destroying the owned traces requires.
TpFrmMedidas::~TpFrmMedidas() = default;

// The checked menu item is the only record of the unit, so it must be set before values are
// formatted or read.
bool TpFrmMedidas::EmMilimetros() const { return pMenuItemmm->isChecked(); }

// Slot of the current lead in the 13-value blobs. It is not the position of the lead's samples: in
// a 3-lead exam, lead index 2 uses slot 6 but sample block 2.
int TpFrmMedidas::Canal() const { return CanalDaDerivacao(Derivacoes, DerivacaoAtual); }

// The averaged beat is the answer whenever the record's trace lacks the focus.
TCanalMedidas& TpFrmMedidas::CanalAtivo() const { return CanalTracado->TemFoco() ? *CanalTracado : *CanalMedia; }

void TpFrmMedidas::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The set-up below belongs to the first showing only; a later show event must not discard the
  // record and values in use.
  if (aberta_) return;
  aberta_ = true;
  TpDataModuleTolvex& dm = *pDataModuleTolvex;
  // PosicaoInicial counts from 1, and zero or less means the row that is current in the main
  // table.
  const int posicao = PosicaoInicial > 0 ? PosicaoInicial : std::max(1, dm.pTableRegistros.RecNo());
  // A cursor of its own lets the window change records without moving the one the rest of the
  // program uses.
  pCursorRegistros.CloneCursor(dm.pTableRegistros);
  if (pCursorRegistros.IsEmpty()) return;
  // Keeps a position past the end on the last record.
  pCursorRegistros.SetRecNo(std::min(posicao, pCursorRegistros.RecordCount()));
  TClientDataSet& ergo = dm.pTableErgometrias;
  Derivacoes = ergo.FieldByName("NUMERODERIVACOES").AsInteger();
  pComboBoxDerivacoes->clear();
  // The combo index doubles as the lead index, so names are added in channel order. A one-lead
  // exam starts on its only lead and the others start on the second.
  if (Derivacoes == 1) {
    pComboBoxDerivacoes->addItem(ergo.FieldByName("NOME1DERIVACAO").AsString());
    DerivacaoAtual = 0;
  } else if (Derivacoes == 3) {
    for (int k = 1; k <= 3; ++k) pComboBoxDerivacoes->addItem(ergo.FieldByName(QString("NOMECANAL%1_3DER").arg(k)).AsString());
    DerivacaoAtual = 1;
  } else {
    for (int k = 1; k <= (Derivacoes == 13 ? 13 : 12); ++k)
      pComboBoxDerivacoes->addItem(ergo.FieldByName(QString("NOMECANAL%1_13DER").arg(k)).AsString());
    DerivacaoAtual = 1;
  }
  RegistroMedido = pCursorRegistros.FieldByName("NUMEROREGISTRO").AsInteger();
  pComboBoxRegistroNumero->clear();
  IndiceRegistroMostrado = -1;
  for (int i = 0; i < pCursorRegistros.RecordCount(); ++i) {
    const int n = pCursorRegistros.ValorNaLinha(i, "NUMEROREGISTRO").toInt();
    pComboBoxRegistroNumero->addItem(QString::number(n));
    // If a record number occurs more than once, the first row that carries it is selected.
    if (IndiceRegistroMostrado < 0 && n == RegistroMedido) IndiceRegistroMostrado = i;
  }
  IndiceRegistroMostrado = std::max(0, IndiceRegistroMostrado);
  pComboBoxRegistroNumero->setCurrentIndex(IndiceRegistroMostrado);
  // Combo entries count from 0 and record positions from 1.
  pCursorRegistros.SetRecNo(IndiceRegistroMostrado + 1);
  const bool mm = pFrmDialogoConfigGerais && pFrmDialogoConfigGerais->UnidadeAmplitude != 0;
  // The unit is set before MostraRegistro, which reads it to format the values and scales.
  pMenuItemmV->setChecked(!mm);
  pMenuItemmm->setChecked(mm);
  pComboBoxDerivacoes->setCurrentIndex(DerivacaoAtual);
  MostraRegistro();
  EscolheCampo(0);
  const bool automatico = !pFrmDialogoConfigGerais || pFrmDialogoConfigGerais->PosAutomaticoCampoMedidas;
  pMenuItemPosAutomatico->setChecked(automatico);
  pToolbarButtonPosCampo->setChecked(automatico);
  // Setting the mode after EscolheCampo(0) is enough, because STJ uses no J-to-Y distance and
  // choosing ST or InclST computes it again. Mode 2, 80 ms, is the default without a configuration
  // dialog.
  ModoPontoY = pFrmDialogoConfigGerais ? static_cast<int>(pFrmDialogoConfigGerais->TempoAposY_MedidaST) : 2;
  for (int i = 0; i < 3; ++i) pMenuItemTempoAposJ[static_cast<std::size_t>(i)]->setChecked(i == ModoPontoY);
}

// Fills the sample buffers and the five fields from the cursor's current record, then takes its
// heart rate as the reference for later comparisons. It writes over typed values, so callers ask
// about unsaved changes first.
void TpFrmMedidas::CarregaAmostrasDoRegistro() {
  const auto* v = TValoresProporcionaisAAmostragem::PegaInstancia();
  const int s = v->PegaAmostrasRegistro(), m = v->PegaAmostrasMedia();
  const int n = std::clamp(Derivacoes, 1, 13);
  TClientDataSet& r = pCursorRegistros;
  RegistroMedido = r.FieldByName("NUMEROREGISTRO").AsInteger();
  // Zeroed first: a short blob never shows another record's samples.
  std::fill(AmostrasRegistro.begin(), AmostrasRegistro.end(), 0);
  std::fill(AmostrasMedias.begin(), AmostrasMedias.end(), 0);
  TFifo fifoAmostras(v->PegaTamanhoBufferAmostras()), fifoMedias(v->PegaTamanhoBufferMedias());
  // Two bytes per sample, n leads of s samples each. Cutting the blob to that length keeps the
  // read within the 13-lead buffer, as n is at most 13.
  const QByteArray amostras = r.FieldByName("AMOSTRAS").AsBytes().left(2 * n * s);
  const QByteArray medias = r.FieldByName("MEDIAS").AsBytes().left(2 * n * m);
  fifoAmostras.Escreve(amostras.constData(), static_cast<int>(amostras.size()));
  fifoAmostras.Le(AmostrasRegistro.data(), static_cast<int>(amostras.size()));
  fifoMedias.Escreve(medias.constData(), static_cast<int>(medias.size()));
  fifoMedias.Le(AmostrasMedias.data(), static_cast<int>(medias.size()));
  ComprimentoMedias = std::clamp(r.FieldByName("COMPRIMENTOMEDIAS").AsInteger(), 0, m);
  const auto c = static_cast<std::size_t>(Canal());
  // A value not measured (NaN in the blob, a NULL rate) is shown empty.
  for (std::size_t k = 0; k < 4; ++k) {
    std::array<float, 13> valores{};
    // 52 bytes are 13 floats of 4 bytes each.
    pDataModuleTolvex->LeBlob(reinterpret_cast<char*>(valores.data()), 52, r.FieldByName(ColunasMedidas[k]));
    // Stored values are in mV; at 10 mm per mV, 0.12 is shown as 1.20. The slope stays in mV/s in
    // both units.
    const double fator = (k != 2 && EmMilimetros()) ? 10.0 : 1.0;
    Campos[k]->setText(std::isnan(valores[c]) ? QString() : FormatFloat("0.00", valores[c] * fator));
  }
  const TField& fc = r.FieldByName("FC");
  // Used by DistanciaJY for the R-R rules; a NULL rate is told apart through fcAnterior_.
  FCRegistro = fc.AsInteger();
  fcAnterior_ = fc.IsNull() ? std::nullopt : std::optional<int>(FCRegistro);
  Campos[4]->setText(TextoDoCampo(4, fcAnterior_));
  MedidasAlteradas = false;
}

// Loads the current record, points both traces at the chosen lead and returns the zoom controls to
// level 0. Called for a new record as well as a new lead, since the fields also depend on the
// lead.
void TpFrmMedidas::MostraRegistro() {
  CarregaAmostrasDoRegistro();
  const auto* v = TValoresProporcionaisAAmostragem::PegaInstancia();
  const int s = v->PegaAmostrasRegistro(), m = v->PegaAmostrasMedia();
  // Samples lie lead after lead, so the lead index times the samples per lead is the start of its
  // block. The clamp keeps that block among the leads the exam has.
  const int bloco = std::clamp(DerivacaoAtual, 0, std::clamp(Derivacoes, 1, 13) - 1);
  CanalTracado->AlteraAmostras(AmostrasRegistro.data() + static_cast<std::size_t>(bloco) * s, s);
  // The assignment may replace the vector's buffer, so the new address must be passed to
  // CanalMedia straight afterwards.
  MediaExibida = MediaDeExibicao(AmostrasMedias.data() + static_cast<std::size_t>(bloco) * m, m, ComprimentoMedias);
  CanalMedia->AlteraAmostras(MediaExibida.data(), 2 * m);
  NivelZoom = 0;
  pToolbarButtonZoomMais->setEnabled(true);
  pMenuItemMaisZoom->setEnabled(true);
  // If zoom mode was on, this fires toggled and so ends it in both traces through MaisZoom.
  pToolbarButtonZoomMais->setChecked(false);
  pToolbarButtonZoomMenos->setEnabled(false);
  pMenuItemMenosZoom->setEnabled(false);
  AtualizaEscalas();
}

void TpFrmMedidas::AtualizaEscalas() {
  const bool mm = EmMilimetros();
  // Works for both traces: the number of time labels, five or three, comes from the array passed
  // in.
  const auto rotula = [mm](const TCanalMedidas& c, auto& amplitudes, auto& tempos) {
    const QStringList a = RotulosAmplitude(c.TopoVisivel, c.BaseVisivel, mm);
    for (std::size_t i = 0; i < amplitudes.size(); ++i) amplitudes[i]->setText(a[static_cast<qsizetype>(i)]);
    const QStringList t = RotulosTempo(c.TempoInicial, c.TempoFinal, static_cast<int>(tempos.size()));
    for (std::size_t i = 0; i < tempos.size(); ++i) tempos[i]->setText(t[static_cast<qsizetype>(i)]);
  };
  rotula(*CanalTracado, pLabelAmplitude, pLabelTempo);
  rotula(*CanalMedia, pLabelAmplitudeM, pLabelTempoM);
  pLabelMv->setText(mm ? "mm" : "mV");
  pLabelMvM->setText(mm ? "mm" : "mV");
  for (std::size_t k = 0; k < 5; ++k) Titulos[k]->setText(TitulosMedidas[k][mm ? 1 : 0]);
  // The fixed scale holds only at zoom level 0, so the text is cleared while zoomed.
  pLabelEscala->setText(NivelZoom == 0 ? QStringLiteral("Escala:  [ 10 mm/mV  ;  25 mm/s ]") : QString());
}

void TpFrmMedidas::DefineDeslocamento() {
  // Only ST and InclST need the third point, Y. For the other fields a distance of 0 is set, and
  // the R-R rules also give 0 when the record has no heart rate.
  const int d = (CampoAtual == 1 || CampoAtual == 2) ? DistanciaJY(ModoPontoY, TaxaMedidas(), FCRegistro) : 0;
  CanalTracado->Deslocamento = d;
  CanalMedia->Deslocamento = d;
}

// Makes a field current: highlight, help page, Y distance and entry value. When it has to move the
// focus, eventFilter judges the field left and calls this method again for the new one, by then
// focused; the outer call then repeats the same settings.
void TpFrmMedidas::EscolheCampo(int campo) {
  QLineEdit* e = Campos[static_cast<std::size_t>(std::clamp(campo, 0, 4))];
  // The field left is judged first, against its own value at entry.
  if (!e->hasFocus() && isVisible()) e->setFocus();
  Campos[static_cast<std::size_t>(CampoAtual)]->setStyleSheet({});
  CampoAtual = std::clamp(campo, 0, 4);
  e->setStyleSheet("background: yellow");
  pPageControlAjuda->setCurrentIndex(CampoAtual);
  DefineDeslocamento();
  GuardaValorNaEntrada(CampoAtual);
}

// Keeps the value that SaiDoCampo compares with and puts back after a refused text. Empty or
// unreadable text is stored as no value.
void TpFrmMedidas::GuardaValorNaEntrada(int campo) {
  double valor = 0;
  ValorNaEntrada = LeNumeroMedida(Campos[static_cast<std::size_t>(campo)]->text(), valor)
                       ? std::optional<double>(valor)
                       : std::nullopt;
}

// Shows the distances between the points that matter for the current field: 1 to 2 by default, 1
// to Y for ST, and J to Y for the slope.
void TpFrmMedidas::MostraMedidas() {
  const TCanalMedidas& c = CanalAtivo();
  const int taxa = TaxaMedidas();
  const double a = UmMilivoltMedidas();
  int xa = c.PrimeiraAmostra, ya = c.PrimeiroValor, xb = c.SegundaAmostra, yb = c.SegundoValor;
  if (CampoAtual == 1) {
    xb = c.TerceiraAmostra;
    yb = c.TerceiroValor;
  } else if (CampoAtual == 2) {
    xa = c.SegundaAmostra;
    ya = c.SegundoValor;
    xb = c.TerceiraAmostra;
    yb = c.TerceiroValor;
    const double dt = DeltaTempoMs(xa, xb, taxa);
    // Slope in mV per second: a rise of 0.2 mV over 80 ms gives 0.2 * 1000 / 80 = 2.50. Without a
    // time difference the field keeps its text, avoiding a division by zero.
    if (dt > 0) Campos[2]->setText(FormatFloat("0.00", ((yb - ya) / a) * 1000 / dt));
  }
  pLabelMedidaDeltaX->setText(TextoDeltaX(xa, xb, taxa));
  pLabelMedidaDeltaY->setText(TextoDeltaY(ya, yb, a, EmMilimetros()));
}

// Turns the finished points into field values, notes whether a text changed and, in automatic
// mode, moves on to the next field.
void TpFrmMedidas::CompletaMedida() {
  const TCanalMedidas& c = CanalAtivo();
  const int taxa = TaxaMedidas();
  const double a = UmMilivoltMedidas();
  const double fator = EmMilimetros() ? 10.0 : 1.0;
  // Two points at the same time are no measurement, so the fields and the current field stay as
  // they are.
  if (!(DeltaTempoMs(c.PrimeiraAmostra, c.SegundaAmostra, taxa) > 0)) return;
  QStringList antes;
  for (QLineEdit* e : Campos) antes << e->text();
  if (CampoAtual == 0 || CampoAtual == 3) {
    // Level of the second point over the first: J over the isoelectric point for STJ, the R peak
    // over it for Amp R.
    Campos[static_cast<std::size_t>(CampoAtual)]->setText(FormatFloat("0.00", (c.SegundoValor - c.PrimeiroValor) / a * fator));
  } else if (CampoAtual == 1 || CampoAtual == 2) {
    // ST and InclST use the same three points, so measuring either fills both fields: the level
    // from point 1 to Y, and the slope from J to Y.
    Campos[1]->setText(FormatFloat("0.00", (c.TerceiroValor - c.PrimeiroValor) / a * fator));
    const double dt = DeltaTempoMs(c.SegundaAmostra, c.TerceiraAmostra, taxa);
    if (dt > 0) Campos[2]->setText(FormatFloat("0.00", ((c.TerceiroValor - c.SegundoValor) / a) * 1000 / dt));
  } else {
    // The points span two R-R intervals, so 2000 ms between them means 60 bpm.
    const int fc = FCDeDoisIntervalos(DeltaTempoMs(c.PrimeiraAmostra, c.SegundaAmostra, taxa));
    if (fc > 240) {
      MostraMensagem("Medida de FC muito alta.", "Erro", MB_OK, IconeDialogo::Erro, 0, this);
      // Returning here keeps the old rate and stays on the field, so that the user can mark the
      // points again.
      return;
    }
    Campos[4]->setText(QString::number(fc));
  }
  QStringList depois;
  for (QLineEdit* e : Campos) depois << e->text();
  // Texts are compared, so measuring the same values again doesn't raise the question about
  // saving.
  if (!MedidasAlteradas && antes != depois) MedidasAlteradas = true;
  if (pMenuItemPosAutomatico->isChecked()) EscolheCampo(ProximoCampoMedida(CampoAtual));
}

void TpFrmMedidas::MaisZoom(bool iniciar) {
  for (TCanalMedidas* c : {CanalTracado.get(), CanalMedia.get()}) {
    if (iniciar)
      c->IniciaZoom();
    else
      c->TerminaZoom();
  }
  // Zooming and automatic positioning exclude each other. setChecked on the button doesn't emit
  // clicked, so alternaCampo isn't run by this.
  if (iniciar && pToolbarButtonPosCampo->isChecked()) {
    pToolbarButtonPosCampo->setChecked(false);
    pMenuItemPosAutomatico->setChecked(false);
  }
}

// Either trace calls this when its zoom is done; zoom mode then ends in both and one more level is
// counted.
void TpFrmMedidas::FimDoZoom() {
  CanalTracado->TerminaZoom();
  CanalMedia->TerminaZoom();
  // Without the block, releasing the button would fire toggled and run MaisZoom(false), ending a
  // zoom that has just been ended.
  pToolbarButtonZoomMais->blockSignals(true);
  pToolbarButtonZoomMais->setChecked(false);
  pToolbarButtonZoomMais->blockSignals(false);
  ++NivelZoom;
  // Ten levels are the limit; MenosZoom enables the controls again.
  if (NivelZoom >= 10) {
    pToolbarButtonZoomMais->setEnabled(false);
    pMenuItemMaisZoom->setEnabled(false);
  }
  pToolbarButtonZoomMenos->setEnabled(true);
  pMenuItemMenosZoom->setEnabled(true);
  AtualizaEscalas();
}

void TpFrmMedidas::MenosZoom() {
  if (NivelZoom == 0) return;
  // One counter serves both traces, so one step back is asked of both.
  CanalTracado->DesfazZoom();
  CanalMedia->DesfazZoom();
  --NivelZoom;
  if (NivelZoom == 0) {
    pToolbarButtonZoomMenos->setEnabled(false);
    pMenuItemMenosZoom->setEnabled(false);
  }
  pToolbarButtonZoomMais->setEnabled(true);
  pMenuItemMaisZoom->setEnabled(true);
  AtualizaEscalas();
}

void TpFrmMedidas::ProximoCursor() {
  const int pedido = CanalTracado->PegaTipoMedida() + 1;
  int tipo = CanalTracado->AlteraTipoMedida(pedido);
  // AlteraTipoMedida returns the type in effect. A different answer means the requested one
  // doesn't exist, so the cycle restarts at 0 without the number of types being known here.
  if (tipo != pedido) tipo = CanalTracado->AlteraTipoMedida(0);
  CanalMedia->AlteraTipoMedida(tipo);
  if (pFrmDialogoConfigGerais) {
    pFrmDialogoConfigGerais->CursorMedidas = tipo;
    // Marks the configuration as changed along with the new cursor type.
    pFrmDialogoConfigGerais->AlteracoesPendentes = true;
  }
}

void TpFrmMedidas::EscolheModoPontoY(int modo) {
  ModoPontoY = modo;
  for (int i = 0; i < 3; ++i) pMenuItemTempoAposJ[static_cast<std::size_t>(i)]->setChecked(i == modo);
  // Other fields keep a distance of 0; they pick up the new mode when ST or InclST is next chosen.
  if (CampoAtual == 1 || CampoAtual == 2) DefineDeslocamento();
}

void TpFrmMedidas::EscolheUnidade(bool mm) {
  // Clicking the item already checked has just unchecked it, so it is checked again and no value
  // is converted.
  if (mm == EmMilimetros()) {
    (mm ? pMenuItemmm : pMenuItemmV)->setChecked(true);
    return;
  }
  // Only STJ, ST and Amp R depend on the unit: 0.12 mV becomes 1.20 mm and back. Empty or
  // unreadable fields are left alone.
  for (std::size_t k : {0u, 1u, 3u}) {
    double valor = 0;
    if (LeNumeroMedida(Campos[k]->text(), valor)) Campos[k]->setText(FormatFloat("0.00", valor * (mm ? 10 : 0.1)));
  }
  pMenuItemmm->setChecked(mm);
  pMenuItemmV->setChecked(!mm);
  AtualizaEscalas();
}

// Formats as the fields do, heart rate as a whole number and the rest with two decimals, so that
// SaiDoCampo can compare texts.
QString TpFrmMedidas::TextoDoCampo(int campo, std::optional<double> valor) const {
  if (!valor) return {};
  return campo == 4 ? QString::number(static_cast<int>(*valor)) : FormatFloat("0.00", *valor);
}

// Judges the text of a field being left. A readable number is kept, with the four decimal fields
// rewritten to two places; anything else is replaced by the entry value and reported. The result
// is false only for a refused text.
bool TpFrmMedidas::SaiDoCampo(int campo, bool paraMenu) {
  QLineEdit* e = Campos[static_cast<std::size_t>(campo)];
  const QString naEntrada = TextoDoCampo(campo, ValorNaEntrada);
  // A value not measured may stay empty; a measured one is not emptied.
  bool aceito = e->text().isEmpty() && !ValorNaEntrada;
  if (!e->text().isEmpty()) {
    int inteiro = 0;
    double valor = 0;
    if (campo == 4) {
      // The heart rate must be a whole number, so a text with decimals is refused here.
      aceito = TryStrToInt(e->text(), inteiro);
    } else if (LeNumeroMedida(e->text(), valor)) {
      aceito = true;
      e->setText(FormatFloat("0.00", valor));
    }
  }
  if (!aceito) {
    // Put back before the message, so that the comparison further down sees no change for a
    // refused text.
    e->setText(naEntrada);
    const auto diz = [this] {
      MostraMensagem("O número digitado não é válido.", "Erro", MB_OK, IconeDialogo::Erro, 0, this);
    };
    if (!paraMenu) {
      diz();
    } else {
      // Not inside the delivery of the menu's key or click: the menu is closed first, and the field
      // gets the focus back.
      QTimer::singleShot(0, this, [this, e, diz] {
        while (QWidget* menu = QApplication::activePopupWidget())
          if (!menu->close()) break;
        diz();
        e->setFocus(Qt::OtherFocusReason);
      });
    }
  }
  // Comparing after the rewrite means 0.5 typed over 0.50 doesn't count as a change.
  if (!MedidasAlteradas && e->text() != naEntrada) MedidasAlteradas = true;
  return aceito;
}

// Judges a value that is still being typed, for a close that takes no focus away from the field.
// With the focus elsewhere there is nothing to judge.
bool TpFrmMedidas::JulgaCampoEmFoco() {
  const auto foco = std::find(Campos.begin(), Campos.end(), focusWidget());
  if (foco == Campos.end()) return true;
  const auto campo = static_cast<int>(foco - Campos.begin());
  if (!SaiDoCampo(campo)) return false;
  // The accepted text becomes the new reference, so the later loss of focus doesn't compare with
  // the older value.
  GuardaValorNaEntrada(campo);
  return true;
}

// Asks about unsaved measurements before the record, the lead or the window is left. False comes
// only from Cancel, and the callers then stay where they are.
bool TpFrmMedidas::PerguntaSalvar() {
  if (!MedidasAlteradas) return true;
  // The combo may already show the newly picked lead, so the name is taken by DerivacaoAtual, the
  // lead the values belong to.
  const QString texto = "As medidas correspondentes à derivação " + pComboBoxDerivacoes->itemText(DerivacaoAtual) +
                        " do registro " + QString::number(RegistroMedido) +
                        " foram modificadas.\nDeseja salvar as alterações?";
  const int r = MostraMensagem(texto, "Salvar", MB_YESNOCANCEL, IconeDialogo::Pergunta, 0, this);
  if (r == IDCANCEL) return false;
  if (r == IDYES) GravaMedidas();
  return true;
}

// Writes the fields of the current lead into the record in one edit: four blobs, the rhythm
// columns where they apply, and the heart rate.
bool TpFrmMedidas::GravaMedidas() {
  TClientDataSet& r = pCursorRegistros;
  const auto c = static_cast<std::size_t>(Canal());
  try {
    if (r.State() == TDataSetState::dsBrowse) r.Edit();
    const int canalRitmo = r.FieldByName("CANALRITMO").AsInteger();
    for (std::size_t k = 0; k < 4; ++k) {
      // Zeroed before the read: a short blob never writes another record's values.
      std::array<float, 13> valores{};
      pDataModuleTolvex->LeBlob(reinterpret_cast<char*>(valores.data()), 52, r.FieldByName(ColunasMedidas[k]));
      // An empty field is a value not measured: NaN in the blob, NULL in the rhythm's column.
      double lido = 0;
      Medicao::Valor valor;
      if (LeNumeroMedida(Campos[k]->text(), lido))
        valor = static_cast<float>(k != 2 && EmMilimetros() ? lido / 10 : lido);
      // Only this lead's slot is replaced; the other values go back as they were read.
      valores[c] = valor.value_or(std::numeric_limits<float>::quiet_NaN());
      pDataModuleTolvex->GravaBlob(r.FieldByName(ColunasMedidas[k]), 52, reinterpret_cast<const char*>(valores.data()));
      // The rhythm channel's own column follows its blob.
      if (static_cast<int>(c) == canalRitmo) Medicao::Grava(r.FieldByName(ColunasRitmoMedidas[k]), valor);
    }
    int fc = 0;
    // An empty or unreadable rate is stored as NULL rather than 0.
    if (TryStrToInt(Campos[4]->text(), fc))
      r.FieldByName("FC").SetAsInteger(fc);
    else
      r.FieldByName("FC").Clear();
    // Fires the BeforePost handler set in the constructor, which still sees the previously loaded
    // rate in fcAnterior_.
    r.Post();
  } catch (const std::exception& e) {
    // Cancelling drops the whole edit, so a failure halfway doesn't leave some of the columns
    // changed.
    if (r.State() != TDataSetState::dsBrowse) r.Cancel();
    pDataModuleTolvex->MostraErroBD(e, &pDataModuleTolvex->pTableRegistros, "FrmMedidas", 906);
    return false;
  }
  const TField& fc = r.FieldByName("FC");
  // The rate just written is the reference for the next save, so the pressure record is updated
  // only for a further change.
  fcAnterior_ = fc.IsNull() ? std::nullopt : std::optional<int>(fc.AsInteger());
  MedidasAlteradas = false;
  return true;
}

// Moves to another record once unsaved changes are settled. After Cancel the combo returns to the
// record on display, since it already shows the new choice.
void TpFrmMedidas::EscolheRegistro(int indice) {
  if (indice == IndiceRegistroMostrado) return;
  if (!PerguntaSalvar()) {
    pComboBoxRegistroNumero->setCurrentIndex(IndiceRegistroMostrado);
    return;
  }
  // The combo was filled in cursor order, so the index is the number of steps from the first row.
  pCursorRegistros.First();
  pCursorRegistros.MoveBy(indice);
  DerivacaoAtual = pComboBoxDerivacoes->currentIndex();
  MostraRegistro();
  // Updated after the move, so that a cancelled choice still finds the old index.
  IndiceRegistroMostrado = indice;
}

// The record stays the same, but it is loaded again because the fields and both traces depend on
// the lead.
void TpFrmMedidas::EscolheDerivacao(int indice) {
  if (indice == DerivacaoAtual) return;
  if (!PerguntaSalvar()) {
    pComboBoxDerivacoes->setCurrentIndex(DerivacaoAtual);
    return;
  }
  DerivacaoAtual = indice;
  MostraRegistro();
}

bool TpFrmMedidas::eventFilter(QObject* alvo, QEvent* e) {
  for (std::size_t k = 0; k < 5; ++k) {
    if (alvo != Campos[k]) continue;
    if (e->type() == QEvent::FocusIn) EscolheCampo(static_cast<int>(k));
    if (e->type() == QEvent::FocusOut) {
      const Qt::FocusReason razao = static_cast<QFocusEvent*>(e)->reason();
      // Losing the focus to a popup or the menu bar makes SaiDoCampo delay its message. The result
      // isn't needed here, as a refused text has already been put back.
      SaiDoCampo(static_cast<int>(k), razao == Qt::PopupFocusReason || razao == Qt::MenuBarFocusReason);
    }
  }
  // The event goes on to the field, which still needs it for its own focus handling.
  return QDialog::eventFilter(alvo, e);
}

// The typed field is judged before the question about saving, because that judgement may set
// MedidasAlteradas. Cancel or a refused text leaves both the cursor and the window open.
void TpFrmMedidas::done(int r) {
  // However the window closes (its tool button takes no focus), a value still typed counts as a change;
  // a refused one is said and the window stays on the value put back.
  if (!JulgaCampoEmFoco() || !PerguntaSalvar()) return;
  // The cursor isn't open if the window closes without having been shown, hence the check.
  if (pCursorRegistros.Active()) pCursorRegistros.Close();
  QDialog::done(r);
}
