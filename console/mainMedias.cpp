// Averaged beats of the main window: the beat boxes, the ST measure labels and the fiducial points.
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "DataModuleTolvex.h"
#include "MedidasTela.h"
#include "TCanalECG.h"
#include "TCanalPanel.h"
#include "TEletro.h"
#include "TMediasEletro.h"
#include "TPanel.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"

namespace {
// Indexed by channel: 0 to 5 are the limb leads and 6 to 11 the precordial ones. The texts are
// also pasted into control names, so changing a letter or its case breaks the lookups.
constexpr const char* MainMediasSufixos[12] = {"DI", "DII", "DIII", "aVR", "aVL", "aVF",
                                               "V1", "V2", "V3", "V4", "V5", "V6"};
// Listed in full because these names write AVR, AVL and AVF in capitals, unlike the suffixes
// above.
constexpr const char* MainMediasRotulosLimbo[6] = {"pStaticTextDI",  "pStaticTextDII", "pStaticTextDIII",
                                                   "pStaticTextAVR", "pStaticTextAVL", "pStaticTextAVF"};

// The box belongs to its Qt parent, which deletes it.
TPanel* MainMediasCaixa(QWidget* pai, const QString& nome) {
  auto* p = new TPanel(pai);
  p->setObjectName(nome);
  p->Color = clBlack;
  return p;
}

// Texts on the black beat boxes: names white, measure values yellow (the label colour rules read the palette).
QLabel* MainMediasRotulo(QWidget* pai, const QString& texto, const QColor& cor = Qt::white) {
  auto* l = new QLabel(texto, pai);
  TpJanelaMonitorECG::CorDoTexto(l, cor);
  return l;
}

// Right and bottom are edges, not a width and a height: a margin of 4 in a box 200 wide is given
// as 4 and 196.
TAreaTracado MainMediasArea(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }
}  // namespace

// The pages of the averaged beats: six-beat columns and CM5, the doubled beat with its table, the
// three boxes of the 3-lead layout, and the measure labels of the graphs-page beat.
void TpJanelaMonitorECG::CriaPaineisMedias() {
  // Registers a beat box and gives it its paint handler. Renderers move between boxes while the
  // program runs, so the handler asks at each paint which of them now belong to this box. It may
  // be set before any renderer exists, as the list is then empty.
  const auto registra = [this](QWidget* w, const QString& nome) {
    Registra(nome, w);
    if (auto* p = dynamic_cast<TPanel*>(w))
      p->OnPaint = [this](TPanel* painel) {
        if (SemEletro) return;
        for (auto& r : mediasECG_)
          if (r->Painel() == painel) r->Redesenha(false, 0, 0);
        if (mediaDobrada_ && mediaDobrada_->Painel() == painel) mediaDobrada_->Redesenha(false, 0, 0);
      };
  };
  // Builds a name and value pair in a small frame. The three texts are the control names of the
  // frame, the name label and the value label, in that order. The name stays empty until
  // AtualizaMedidasST knows which measure is chosen.
  const auto medida = [this](QWidget* pai, const QString& quadro, const QString& nome, const QString& valor) {
    auto* f = new QWidget(pai);
    Registra(quadro, f);
    auto* l = new QHBoxLayout(f);
    l->setContentsMargins(2, 0, 2, 0);
    // The box follows its texts (a measure's name and value come later), so that neither is cut.
    l->setSizeConstraint(QLayout::SetFixedSize);
    auto* n = MainMediasRotulo(f, {});
    Registra(nome, n);
    auto* v = MainMediasRotulo(f, "0.0", Qt::yellow);
    Registra(valor, v);
    l->addWidget(n);
    l->addWidget(v);
    f->adjustSize();
    return f;
  };

  // The left stack must already hold its pages: 1 takes the columns, 2 the doubled beat with its
  // table, and 3 the three boxes.
  QWidget* medias = paginaEsquerda_->widget(1);
  auto* vm = new QVBoxLayout(medias);
  vm->setContentsMargins(0, 0, 0, 0);
  auto* colunas = new QHBoxLayout;
  TPanel* limbo = MainMediasCaixa(medias, {});
  TPanel* precordial = MainMediasCaixa(medias, {});
  registra(limbo, "pPanelMedias1");
  registra(precordial, "pPanelMedias2");
  // Row i pairs a limb lead with a precordial one. The labels are in no layout; the resize methods
  // place them later.
  for (int i = 0; i < 6; ++i) {
    Registra(MainMediasRotulosLimbo[i], MainMediasRotulo(limbo, MainMediasSufixos[i]));
    Registra(QString("pStaticTextV%1").arg(i + 1), MainMediasRotulo(precordial, MainMediasSufixos[6 + i]));
  }
  colunas->addWidget(limbo);
  colunas->addWidget(precordial);
  // The columns and the CM5 box share the height in the proportion 6 to 1.
  vm->addLayout(colunas, 6);
  TPanel* cm5 = MainMediasCaixa(medias, {});
  registra(cm5, "pPanelMediaCM5");
  Registra("pStaticTextCM5", MainMediasRotulo(cm5, "CM5"));
  vm->addWidget(cm5, 1);

  QWidget* medidas = paginaEsquerda_->widget(2);
  auto* vd = new QVBoxLayout(medidas);
  vd->setContentsMargins(0, 0, 0, 0);
  TPanel* dobrada = MainMediasCaixa(medidas, {});
  registra(dobrada, "pPanelMediaDobrada");
  Registra("pLabelNomeCM5", MainMediasRotulo(dobrada, "CM5"));
  Controle("pLabelNomeCM5")->move(4, 4);
  // Neither frame joins a layout; pPanelMediaDobradaResize keeps them at the foot of the box.
  medida(dobrada, "pPanelMedidaAmpR", "pLabelNomeMedidaTela1CM5", "pLabelMedidaTela1CM5");
  medida(dobrada, "pPanelMedidaSTY", "pLabelNomeMedidaTela2CM5", "pLabelMedidaTela2CM5");
  vd->addWidget(dobrada, 1);
  auto* tabela = new QWidget(medidas);
  tabela->setObjectName("Panel15");
  auto* grade = new QGridLayout(tabela);
  auto* unidade = MainMediasRotulo(tabela, "mV");
  Registra("pStaticTextUnidade", unidade);
  grade->addWidget(unidade, 0, 0);
  for (int i = 0; i < 12; ++i) {
    // Limb leads: name, then two pairs of measure name and value; precordial leads after them.
    const int linha = 1 + i % 6, coluna = i < 6 ? 0 : 5;
    auto* nome = MainMediasRotulo(tabela, MainMediasSufixos[i]);
    // This name is in capitals, so aVR gives pLabelMedidaAVR, while the value labels below keep
    // the suffix as written.
    Registra("pLabelMedida" + QString(MainMediasSufixos[i]).toUpper(), nome);
    grade->addWidget(nome, linha, coluna);
    for (int m = 1; m <= 2; ++m) {
      // Only the limb leads get measure names; the precordial value on the same row is read under
      // the same name.
      if (i < 6) {
        auto* n = MainMediasRotulo(tabela, {});
        Registra(QString("pLabelNomeMedidaTela%1%2").arg(m).arg(MainMediasSufixos[i]), n);
        grade->addWidget(n, linha, coluna + 2 * m - 1);
      }
      auto* v = MainMediasRotulo(tabela, "0.0", Qt::yellow);
      Registra(QString("pLabelMedidaTela%1%2").arg(m).arg(MainMediasSufixos[i]), v);
      grade->addWidget(v, linha, coluna + 2 * m);
    }
  }
  vd->addWidget(tabela);

  QWidget* tres = paginaEsquerda_->widget(3);
  auto* v3 = new QVBoxLayout(tres);
  v3->setContentsMargins(0, 0, 0, 0);
  v3->setSpacing(0);
  Registra("pStaticTextUnidade3D", new QLabel("mV", tres));
  v3->addWidget(Controle("pStaticTextUnidade3D"));
  // This container has no layout. Its three boxes are sized by hand in pPanelMedias3CanaisResize,
  // which its own resize event sets off.
  auto* caixas = new QWidget(tres);
  caixas->setObjectName("pPanelMedias3Canais");
  v3->addWidget(caixas, 1);
  for (int k = 1; k <= 3; ++k) {
    TPanel* caixa = MainMediasCaixa(caixas, {});
    registra(caixa, QString("pPanelMedia%1").arg(k));
    Registra(QString("pStaticTextNomeCanal%1").arg(k), MainMediasRotulo(caixa, {}));
    Controle(QString("pStaticTextNomeCanal%1").arg(k))->move(4, 4);
    for (int m = 1; m <= 2; ++m)
      medida(caixa, QString("pPanelMedida%1Canal%2").arg(m).arg(k), QString("pLabelMedida%1Media%2").arg(m).arg(k),
             QString("pLabelMedida%1Canal%2").arg(m).arg(k));
  }

  // Unlike the other boxes this one already exists on the graphs page, so it is only looked up,
  // registered and given the paint handler.
  auto* derivacao = telas_->widget(1)->findChild<TPanel*>("pPanelMedia1Derivacao");
  registra(derivacao, "pPanelMedia1Derivacao");
  Registra("pStaticTextNomeCanalGraficos", MainMediasRotulo(derivacao, {}));
  Registra("pStaticTextUnidadeGraficos", MainMediasRotulo(derivacao, "mV"));
  Controle("pStaticTextUnidadeGraficos")->move(0, 14);
  medida(derivacao, "pPanelMedida1ECG1Der", "pLabelNomeMedidaTela1Graficos", "pLabelMedidaTela1Graficos");
  medida(derivacao, "pPanelMedida2ECG1Der", "pLabelNomeMedidaTela2Graficos", "pLabelMedidaTela2Graficos");
}

// Null for a channel out of range, and for any channel until CriaRenderizadoresMedias has run.
// Once the list is filled, 0 to 12 are valid.
TCanalPanel* TpJanelaMonitorECG::Media(int canal) const {
  return canal >= 0 && canal < static_cast<int>(mediasECG_.size()) ? mediasECG_[static_cast<std::size_t>(canal)].get()
                                                                    : nullptr;
}

// Thirteen beats at 25 mm/s and 10 mm/mV, the doubled one at 50 mm/s and 20 mm/mV; made once.
void TpJanelaMonitorECG::CriaRenderizadoresMedias() {
  const TEscalasTracado e = EscalasTracado();
  // The renderers are built on the first call only. Later calls pass new scales to the existing
  // ones and lay them out again.
  if (mediasECG_.empty()) {
    auto* limbo = static_cast<TPanel*>(Controle("pPanelMedias1"));
    auto* precordial = static_cast<TPanel*>(Controle("pPanelMedias2"));
    auto* cm5 = static_cast<TPanel*>(Controle("pPanelMediaCM5"));
    for (int c = 0; c < 13; ++c) {
      TPanel* p = c < 6 ? limbo : c < 12 ? precordial : cm5;
      // This area and baseline are provisional, since a box may not have its final size yet; the
      // resize methods called below set the real ones.
      mediasECG_.push_back(std::make_unique<TCanalPanel>(p, MainMediasArea(4, 4, p->width() - 4, p->height() - 4),
                                                         p->height() / 2, e));
      mediasECG_.back()->AlteraCor(static_cast<TColor>(static_cast<int>(config_.CanalTela[c])));
    }
    auto* dobrada = static_cast<TPanel*>(Controle("pPanelMediaDobrada"));
    mediaDobrada_ = std::make_unique<TCanalPanel>(
        dobrada, MainMediasArea(0, 4, dobrada->width(), dobrada->height() - 8), dobrada->height() / 2, e);
    mediaDobrada_->AlteraVelocidade(50);
    mediaDobrada_->AlteraGanho(2);
    mediaDobrada_->AlteraCor(static_cast<TColor>(static_cast<int>(config_.CanalTela[config_.NumeroCanalRitmo])));
  }
  for (auto& r : mediasECG_) r->AlteraEscalas(e);
  mediaDobrada_->AlteraEscalas(e);
  // Each resize method leaves by itself when its layout is not in force, so calling all six
  // adjusts just what applies. The limb column comes before the precordial one, which copies its
  // label heights.
  pPanelMedias1Resize();
  pPanelMedias2Resize();
  pPanelMediaCM5Resize();
  pPanelMediaDobradaResize();
  pPanelMedias3CanaisResize();
  pPanelMedia1DerivacaoResize();
}

// Watches for resizes and presses on the boxes and strips, and always returns false so that the
// widget still gets its event.
bool TpJanelaMonitorECG::FiltroMedias(QObject* alvo, QEvent* e) {
  if (e->type() != QEvent::Resize && e->type() != QEvent::MouseButtonPress) return false;
  auto* w = qobject_cast<QWidget*>(alvo);
  if (!w || w->window() != this) return false;
  const QString nome = alvo->objectName();
  if (e->type() == QEvent::MouseButtonPress) {
    // The order matters, because the position in the list is the number handed to the click
    // handler: pPanelInferiorRitmo is 2.
    static const QStringList faixas = {"pPanelEsquerdoCanais", "pPanelDireitoCanais", "pPanelInferiorRitmo",
                                       "pPanelCanal1Graficos", "pPanelCanal2Graficos", "pPanelCanal3Graficos"};
    const int tag = faixas.indexOf(nome);
    if (tag >= 0) {
      const int y = static_cast<int>(static_cast<QMouseEvent*>(e)->position().y());
      dm_.Protege(this, [&] { pPaintBoxEsquerdoMouseDown(tag, y); });
      return false;
    }
  }
  // pPanelMedia1 to pPanelMedia3 are here for their clicks. Their resizes match no branch below,
  // since their container's resize already places them.
  static const QStringList caixas = {"pPanelMedias1", "pPanelMedias2", "pPanelMediaCM5", "pPanelMediaDobrada",
                                     "pPanelMedia1",  "pPanelMedia2",  "pPanelMedia3",   "pPanelMedia1Derivacao",
                                     "pPanelMedias3Canais"};
  if (!caixas.contains(nome)) return false;
  if (e->type() == QEvent::MouseButtonPress) {
    const int y = static_cast<int>(static_cast<QMouseEvent*>(e)->position().y());
    dm_.Protege(this, [&] { CliqueMedia(nome, y); });
    return false;
  }
  dm_.Protege(this, [&] {
    if (nome == "pPanelMedias1") pPanelMedias1Resize();
    if (nome == "pPanelMedias2") pPanelMedias2Resize();
    if (nome == "pPanelMediaCM5") pPanelMediaCM5Resize();
    if (nome == "pPanelMediaDobrada") pPanelMediaDobradaResize();
    if (nome == "pPanelMedias3Canais") pPanelMedias3CanaisResize();
    if (nome == "pPanelMedia1Derivacao") pPanelMedia1DerivacaoResize();
  });
  return false;
}

// Event 252: the measure labels of the layout in force.
void TpJanelaMonitorECG::AtualizaMedidasST() {
  if (!eletro_) return;
  // Created on first use and then refilled. The resize methods take its existence as the sign that
  // there may be a beat to draw.
  if (!medias_) medias_ = std::make_unique<TMediasEletro>();
  // Without a snapshot the labels keep their last values.
  if (!eletro_->PegaMedias(*medias_)) return;
  const bool mm = config_.UnidadeAmplitude == 1;
  const TMediasEletro& s = *medias_;
  // Gathers one lead's figures from the snapshot's separate arrays and formats the measure asked
  // for. The index is not checked, so c has to be within 0 to 12.
  const auto valor = [&](int codigo, int c) {
    const auto i = static_cast<std::size_t>(c);
    TMedidaST m;
    m.PicoR = s.PicoR[i];
    m.AmplR = s.AmplR[i];
    m.NivelPTJ = s.NivelPTJ[i];
    m.NivelST = s.NivelST[i];
    m.InclST = s.InclST[i];
    return FormataMedidaTela(ValorMedidaTela(codigo, m, mm));
  };
  const QString unidade = mm ? "mm" : "mV";
  const int n = config_.NumeroDerivacoes;
  const int grafico = n == 1 ? 0 : static_cast<int>(config_.CanalGrafico[0]);
  QString unidadeGraficos = unidade, unidade3D = unidade, unidadeTabela = unidade;
  for (int k = 0; k < 2; ++k) {
    const int codigo = static_cast<int>(config_.Medida[k]);
    const QString legenda = LegendaMedidaTela(codigo);
    // A code without a legend leaves the labels of that measure as they are.
    if (legenda.isEmpty()) continue;
    // Measure 3 is given in mV/s whatever the amplitude unit, so this is added to the heading:
    // "mm" becomes "mm, mV/s".
    if (codigo == 3) unidadeGraficos += ", mV/s";
    TextoControle(QString("pLabelNomeMedidaTela%1Graficos").arg(k + 1), legenda);
    if (grafico >= 0 && grafico < 13) TextoControle(QString("pLabelMedidaTela%1Graficos").arg(k + 1), valor(codigo, grafico));
    if (n == 3) {
      if (codigo == 3) unidade3D += ", mV/s";
      // In the 3-lead layout boxes 1, 2 and 3 show channels 0, 1 and 6 of the snapshot. The
      // drawing, resize and click code use the same trio, so they must change together.
      const int canais[] = {0, 1, 6};
      for (int b = 0; b < 3; ++b) {
        TextoControle(QString("pLabelMedida%1Media%2").arg(k + 1).arg(b + 1), legenda);
        TextoControle(QString("pLabelMedida%1Canal%2").arg(k + 1).arg(b + 1), valor(codigo, canais[b]));
      }
    } else if (n == 12 || n == 13) {
      if (codigo == 3) unidadeTabela += ", mV/s";
      TextoControle(QString("pLabelNomeMedidaTela%1CM5").arg(k + 1), legenda);
      for (int c = 0; c < 12; ++c) {
        if (c < 6) TextoControle(QString("pLabelNomeMedidaTela%1%2").arg(k + 1).arg(MainMediasSufixos[c]), legenda);
        TextoControle(QString("pLabelMedidaTela%1%2").arg(k + 1).arg(MainMediasSufixos[c]), valor(codigo, c));
      }
      // With 13 leads the beat has channel 12 for itself; with 12 it repeats the lead chosen as
      // rhythm channel.
      TextoControle(QString("pLabelMedidaTela%1CM5").arg(k + 1), valor(codigo, n == 13 ? 12 : static_cast<int>(config_.NumeroCanalRitmo)));
    }
  }
  // Written after the loop because either measure may have added its unit to the heading.
  TextoControle("pStaticTextUnidadeGraficos", unidadeGraficos);
  if (n == 3) TextoControle("pStaticTextUnidade3D", unidade3D);
  if (n == 12 || n == 13) TextoControle("pStaticTextUnidade", unidadeTabela);
}

// One beat in its renderer, centred on its area (plus deslocamento) when asked, with the fiducial marks.
void TpJanelaMonitorECG::DesenhaMedia(TCanalPanel& r, int canal, int deslocamento, bool centraliza) {
  // The snapshot must exist by now; each caller checks or creates it first.
  const TMediasEletro& s = *medias_;
  // The 13 beats lie one after another in a single array, so each takes a thirteenth of it: with
  // 1300 values the stride is 100 and channel 6 starts at 600. The length is capped at the stride
  // so that a beat never runs into the next one.
  const int m = static_cast<int>(s.Medias.size() / 13);
  const int L = std::min(static_cast<int>(s.ComprimentoMedias), m);
  // This also covers a snapshot object that was never filled: its length is 0 and nothing is
  // drawn.
  if (L <= 0 || !r.Painel()) return;
  const std::int16_t* batimento = s.Medias.data() + static_cast<std::size_t>(canal) * static_cast<std::size_t>(m);
  // The baseline has to be set before the trace is drawn from it. Without centring, the one chosen
  // by the resize method stays.
  if (centraliza) r.AlteraLinhaDeBase(r.CentralizaTracado(batimento, L, 10, r.Topo(), r.Base()) + deslocamento);
  r.Desenha(batimento, L, false, false, 0, 0, true);
  // The fiducial positions are offsets from the lead's own R peak. With R at 100, PosicaoISP -20,
  // PosicaoPTJ 20 and DistanciaJY 30, the interval runs from 80 to 150.
  const int R = s.PicoR[static_cast<std::size_t>(canal)];
  r.MarcaIntervalo(R + s.PosicaoISP, R + s.PosicaoPTJ + s.DistanciaJY);
}

// Event 253: the live beats of the page in force, from the acquisition's snapshot.
void TpJanelaMonitorECG::DesenhaMedias() {
  if (!eletro_ || mediasECG_.empty()) return;
  if (!medias_) medias_ = std::make_unique<TMediasEletro>();
  if (!eletro_->PegaMedias(*medias_)) return;
  const int n = config_.NumeroDerivacoes;
  // The graphs page shows one beat, not centred, because pPanelMedia1DerivacaoResize has fixed its
  // baseline.
  if (telas_->currentIndex() == 1) {
    const int k = n == 1 ? 0 : static_cast<int>(config_.CanalGrafico[0]);
    if (TCanalPanel* r = Media(k)) DesenhaMedia(*r, k, 0, false);
    return;
  }
  if (n == 3) {
    for (int c : {0, 1, 6}) DesenhaMedia(*Media(c), c, 4, true);
    return;
  }
  // Any other number of leads has no averaged beats outside the graphs page.
  if (n != 12 && n != 13) return;
  for (int c = 0; c < 12; ++c) DesenhaMedia(*Media(c), c, 0, false);
  const int h = n == 13 ? 12 : static_cast<int>(config_.NumeroCanalRitmo);
  // Renderer 12 and the doubled one draw the same lead at different scales, each centred and then
  // shifted by 8.
  DesenhaMedia(*Media(12), h, 8, true);
  DesenhaMedia(*mediaDobrada_, h, 8, true);
}

void TpJanelaMonitorECG::pPanelMedias1Resize() {
  auto* p = static_cast<TPanel*>(Controle("pPanelMedias1"));
  const int n = config_.NumeroDerivacoes;
  // Besides the layout, the screen in front counts: while the graphs page is open one of these
  // renderers may be lent to it, and it must not be pulled back here.
  if (!ativacaoFeita_ || telas_->currentIndex() != 0 || (n != 12 && n != 13)) return;
  const int H = p->height();
  int topo = 4;
  for (const char* rotulo : MainMediasRotulosLimbo) {
    // Steps of a sixth of the height: at 300 the labels stand at 4, 54, 104, 154, 204 and 254.
    Controle(rotulo)->move(Controle(rotulo)->x(), topo);
    topo += H / 6;
  }
  if (SemEletro || mediasECG_.empty()) return;
  for (int c = 0; c < 6; ++c) {
    TCanalPanel& r = *Media(c);
    // The box is set again because the renderer may last have drawn in another one.
    r.AlteraPainel(p);
    r.AlteraArea(MainMediasArea(4, 4, p->width() - 4, H - 4));
    // The middle of each lead's sixth: at a height of 600 the baselines are 50, 150, 250 and so on
    // to 550.
    r.AlteraLinhaDeBase(H * (2 * c + 1) / 12);
    // Remembers the home of the lead that the graphs page borrows, so that EmprestaMediaGraficos
    // can put it back with the same area and baseline.
    if (c == static_cast<int>(config_.CanalGrafico[0])) casaMediaGraficos_ = {p, 4, 4, p->width() - 4, H - 4, r.PegaLinhaDeBase()};
    if (medias_) DesenhaMedia(r, c, 0, false);
  }
}

void TpJanelaMonitorECG::pPanelMedias2Resize() {
  auto* p = static_cast<TPanel*>(Controle("pPanelMedias2"));
  const int n = config_.NumeroDerivacoes;
  if (!ativacaoFeita_ || telas_->currentIndex() != 0 || (n != 12 && n != 13)) return;
  const int H = p->height();
  for (int i = 0; i < 6; ++i) {
    QWidget* v = Controle(QString("pStaticTextV%1").arg(i + 1));
    // Copies the height of the limb label on the same row, so pPanelMedias1Resize has to run first
    // for the two columns to line up.
    v->move(v->x(), Controle(MainMediasRotulosLimbo[i])->y());
  }
  if (SemEletro || mediasECG_.empty()) return;
  for (int c = 6; c < 12; ++c) {
    TCanalPanel& r = *Media(c);
    r.AlteraPainel(p);
    r.AlteraArea(MainMediasArea(4, 4, p->width() - 4, H - 4));
    // Counts from the first precordial channel, so V1 gets the same baseline as DI in a box of
    // equal height.
    r.AlteraLinhaDeBase(H * (2 * (c - 6) + 1) / 12);
    if (c == static_cast<int>(config_.CanalGrafico[0])) casaMediaGraficos_ = {p, 4, 4, p->width() - 4, H - 4, r.PegaLinhaDeBase()};
    if (medias_) DesenhaMedia(r, c, 0, false);
  }
}

void TpJanelaMonitorECG::pPanelMediaCM5Resize() {
  auto* p = static_cast<TPanel*>(Controle("pPanelMediaCM5"));
  const int n = config_.NumeroDerivacoes;
  if (!ativacaoFeita_ || (n != 12 && n != 13)) return;
  Controle("pStaticTextCM5")->move(Controle("pStaticTextCM5")->x(), 7);
  if (SemEletro || mediasECG_.empty()) return;
  TCanalPanel& r = *Media(12);
  r.AlteraPainel(p);
  // No baseline is set here, as the centred drawing below works one out from the new area.
  r.AlteraArea(MainMediasArea(0, 8, p->width(), p->height() - 4));
  if (medias_) DesenhaMedia(r, n == 13 ? 12 : static_cast<int>(config_.NumeroCanalRitmo), 8, true);
}

void TpJanelaMonitorECG::pPanelMediaDobradaResize() {
  auto* p = static_cast<TPanel*>(Controle("pPanelMediaDobrada"));
  const int n = config_.NumeroDerivacoes;
  if (!ativacaoFeita_ || (n != 12 && n != 13)) return;
  QWidget* sty = Controle("pPanelMedidaSTY");
  QWidget* ampR = Controle("pPanelMedidaAmpR");
  // The frames are stacked from the bottom up, so the lower one is placed first. In a box 200 high
  // with frames of 20, they go to 178 and 156.
  sty->move(sty->x(), p->height() - sty->height() - 2);
  ampR->move(ampR->x(), sty->y() - ampR->height() - 2);
  if (SemEletro || !mediaDobrada_) return;
  mediaDobrada_->AlteraArea(MainMediasArea(0, 4, p->width(), p->height() - 8));
  if (medias_) DesenhaMedia(*mediaDobrada_, n == 13 ? 12 : static_cast<int>(config_.NumeroCanalRitmo), 8, true);
}

void TpJanelaMonitorECG::pPanelMedias3CanaisResize() {
  if (!ativacaoFeita_ || telas_->currentIndex() != 0 || config_.NumeroDerivacoes != 3) return;
  QWidget* pagina = Controle("pPanelMedia1")->parentWidget();
  const int H = pagina->height(), W = pagina->width();
  // The middle box takes what the division leaves over, so that the three fill the page exactly:
  // 100 splits into 33, 34 and 33.
  const int alturas[] = {H / 3, H - 2 * (H / 3), H / 3};
  const int canais[] = {0, 1, 6};
  int topo = 0;
  for (int k = 1; k <= 3; ++k) {
    auto* caixa = static_cast<TPanel*>(Controle(QString("pPanelMedia%1").arg(k)));
    caixa->setGeometry(0, topo, W, alturas[k - 1]);
    topo += alturas[k - 1];
    for (int m = 1; m <= 2; ++m) {
      QWidget* q = Controle(QString("pPanelMedida%1Canal%2").arg(m).arg(k));
      // The first measure starts at the left edge and the second at half the width, both at the
      // foot of the box.
      q->move((m - 1) * (caixa->width() / 2), caixa->height() - q->height() - 1);
    }
    if (SemEletro || mediasECG_.empty()) continue;
    TCanalPanel& r = *Media(canais[k - 1]);
    r.AlteraPainel(caixa);
    r.AlteraArea(MainMediasArea(4, 4, caixa->width() - 4, caixa->height() - 4));
    if (canais[k - 1] == static_cast<int>(config_.CanalGrafico[0]))
      casaMediaGraficos_ = {caixa, 4, 4, caixa->width() - 4, caixa->height() - 4, caixa->height() / 2};
    if (medias_) DesenhaMedia(r, canais[k - 1], 0, true);
  }
}

void TpJanelaMonitorECG::pPanelMedia1DerivacaoResize() {
  // This method also takes the renderer from its usual box, so it must do nothing unless the
  // graphs page is in front.
  if (!ativacaoFeita_ || telas_->currentIndex() != 1) return;
  auto* p = static_cast<TPanel*>(Controle("pPanelMedia1Derivacao"));
  const int k = config_.NumeroDerivacoes == 1 ? 0 : static_cast<int>(config_.CanalGrafico[0]);
  QWidget* m1 = Controle("pPanelMedida1ECG1Der");
  QWidget* m2 = Controle("pPanelMedida2ECG1Der");
  // The two measures at the foot of the narrow box, one above the other.
  m1->move(m1->x(), p->height() - m1->height() - 1);
  m2->move(m2->x(), m1->y() - m2->height());
  TCanalPanel* r = Media(k);
  // The measure labels above are placed even when there is no beat to show.
  if (SemEletro || !r) return;
  // The beat is erased while the renderer still points to its old box; after AlteraPainel it could
  // no longer be wiped from there.
  r->Apaga();
  r->AlteraPainel(p);
  r->AlteraArea(MainMediasArea(4, 4, p->width() - 4, p->height() - 4));
  // Two thirds of the way down: 100 in a box 150 high.
  r->AlteraLinhaDeBase(2 * p->height() / 3);
  r->AlteraCor(static_cast<TColor>(static_cast<int>(config_.CanalTela[k])));
  r->Reexibe();
}

// The screen switch lends the graphs-page lead's beat to the graphs page and takes it home again.
void TpJanelaMonitorECG::EmprestaMediaGraficos(bool graficos) {
  const int k = config_.NumeroDerivacoes == 1 ? 0 : static_cast<int>(config_.CanalGrafico[0]);
  TCanalPanel* r = Media(k);
  if (SemEletro || !r) return;
  if (graficos) {
    // The resize method does the lending itself: it erases the beat at home and moves the renderer
    // over. The stored home is not touched, so the way back remains known.
    pPanelMedia1DerivacaoResize();
    TextoControle("pStaticTextNomeCanalGraficos", dm_.NomesCanais[static_cast<std::size_t>(k)]);
    return;
  }
  // Erased from the graphs page before the renderer changes box, in the same order as when it was
  // lent.
  r->Apaga();
  // No home is stored until a resize has laid out the borrowed lead, and the renderer then stays
  // in the box it has.
  if (casaMediaGraficos_.Painel) {
    r->AlteraPainel(casaMediaGraficos_.Painel);
    r->AlteraArea(MainMediasArea(casaMediaGraficos_.Left, casaMediaGraficos_.Top, casaMediaGraficos_.Right,
                                 casaMediaGraficos_.Bottom));
    r->AlteraLinhaDeBase(casaMediaGraficos_.LinhaDeBase);
  }
  // While acquisition is suspended the beats are not redrawn from here.
  if (!AquisicaoSuspensa()) DesenhaMedias();
}

void TpJanelaMonitorECG::CliqueMedia(const QString& caixa, int y) {
  if (SemEletro || !eletro_) return;
  const int n = config_.NumeroDerivacoes;
  const auto nome = [this](int c) { return dm_.NomesCanais[static_cast<std::size_t>(c)]; };
  if (caixa == "pPanelMedias1" || caixa == "pPanelMedias2") {
    // The click height gives the row within the column, and the precordial column adds 6: row 2
    // there is channel 8, V3.
    const int c = LinhaDaColunaMedias(y, Controle(caixa)->height()) + (caixa == "pPanelMedias2" ? 6 : 0);
    AbreAjusteFiduciais(c, nome(c));
  } else if (caixa.startsWith("pPanelMedia") && caixa.size() == QString("pPanelMedia1").size()) {
    const int k = caixa.right(1).toInt() - 1;
    const int canais[] = {0, 1, 6};
    // The beat and its name use different indices: box 3 opens channel 6 but takes the third
    // channel name.
    AbreAjusteFiduciais(canais[k], nome(k));
  } else if (caixa == "pPanelMediaCM5" || caixa == "pPanelMediaDobrada") {
    AbreAjusteFiduciais(config_.NumeroCanalRitmo, canaisECG_.empty() ? QString() : canaisECG_[12]->PegaNome());
  } else if (caixa == "pPanelMedia1Derivacao") {
    AbreAjusteFiduciais(n == 1 ? 0 : static_cast<int>(config_.CanalGrafico[0]), TextoDe("pStaticTextNomeCanalGraficos"));
  }
}

// The fiducial-point window on one lead's beat; OK hands the set to the acquisition at once.
void TpJanelaMonitorECG::AbreAjusteFiduciais(int canal, const QString& nomeDerivacao) {
  const auto& janela = JanelasConsole().AjusteFiduciais;
  // Does nothing without an installed window or for a channel outside the 13 stored beats.
  if (!janela || canal < 0 || canal >= 13) return;
  TDadosFiduciais d;
  const TFiduciais f = eletro_->GetFiduciais();
  d.FrequenciaCardiaca = FrequenciaCardiaca;
  d.PicoR = eletro_->GetPicoR(canal);
  d.PosicaoISP = f.PosicaoISP;
  d.PosicaoPTJ = f.PosicaoPTJ;
  d.DistanciaJY = f.DistanciaJY;
  d.ModoJY = f.ModoJY;
  // A snapshot of its own, so that the window works on one fixed beat and the shared one used for
  // drawing is left alone.
  TMediasEletro s;
  // If there is no snapshot, the window still opens, with an empty beat and the current fiducial
  // points.
  if (eletro_->PegaMedias(s) && !s.Medias.empty()) {
    const std::size_t m = s.Medias.size() / 13;
    const auto inicio = s.Medias.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(canal) * m);
    // The length is capped at one thirteenth of the array, as in DesenhaMedia, so that no values
    // of the next lead are copied.
    d.Media.assign(inicio, inicio + std::min<std::ptrdiff_t>(s.ComprimentoMedias, static_cast<std::ptrdiff_t>(m)));
  }
  // The window edits d in place. A false result means it was not confirmed, and the acquisition
  // keeps its points.
  if (!janela(this, "Ajuste dos Pontos Fiduciais - " + nomeDerivacao, d)) return;
  // Four values go back and apply to the whole set of leads, not just the one shown; the R peak
  // and the heart rate were for display.
  eletro_->SetFiduciais({d.ModoJY, d.PosicaoISP, d.PosicaoPTJ, d.DistanciaJY});
  if (!AquisicaoSuspensa()) DesenhaMedias();
}
