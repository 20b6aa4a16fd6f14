// Metabolic graphs of the console: the sixteen plot objects over AMOSTRASGAS, the switch
// between the two screens, the strips, the central copy of a small graph and its captions.
#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Canvas.h"
#include "CursorTabela.h"
#include "DataModuleTolvex.h"
#include "GeometriaTelas.h"
#include "MenusConsole.h"
#include "QuadroMarcador.h"
#include "RegrasGraficos.h"
#include "ServicosJanelas.h"
#include "TCanalECG.h"
#include "TGrafico.h"
#include "TPaintBox.h"
#include "TPanel.h"
#include "dvlGraph.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"

namespace {

// A series of the index table: field, caption text and caption colour.
struct SerieMetabolica {
  const char* campo;
  const char* legenda;
  TColor cor;
};
// One axis: its series and its design values (scale per division, decimals, origin;
// decimals -1 and origin NaN keep the control's defaults).
struct EixoMetabolico {
  // An initializer_list does not own its elements. The table is static, so the arrays behind its
  // lists last as long as the program; a list filled from a short-lived braced list would be left
  // pointing at nothing.
  std::initializer_list<SerieMetabolica> series;
  double escala;
  int decimais = -1;
  double origem = 0;
  // Without this flag the origin is set to 0 and the value in origem is ignored, so a row that
  // wants another origin gives both.
  bool comOrigem = false;
};
// One row per graph. An empty y2 list means that the graph has no second Y axis.
struct GraficoMetabolico {
  const char* nome;
  EixoMetabolico x, y, y2;
};

constexpr TColor Azul = clBlue, Preto = clBlack;

// The order of the rows is part of the contract. The index becomes the graph's place in graficos_,
// its cell in the grid and its TagGrafico, and other methods address rows by number: 0 for the
// pressure series, 2 for the VO2 pair and GraficoCentral for the large graph. A new row in the
// middle would shift them all.
const GraficoMetabolico* TabelaMetabolica() {
  static const GraficoMetabolico tabela[16] = {
      {"pSLGgraphFCPAMet", {{{"TEMPO", "t", Azul}}, 0.5}, {{{"FC", "FC", Azul}}, 25, 0},
       {{{"PAS", "PAS/PAD", Preto}, {"PAD", "PAS/PAD", Preto}}, 50, 0}},
      {"pSLGgraphVEFRMet", {{{"TEMPO", "t", Azul}}, 0.5}, {{{"VE", "VE BTPS", Azul}}, 2, 0},
       {{{"FR", "FR", Preto}}, 4, 0}},
      {"pSLGgraphVO2VCO2Met", {{{"TEMPO", "t", Azul}}, 0.5},
       {{{"VO2REL", "VO2 Rel", Azul}, {"VCO2REL", "VCO2 Rel", Preto}}, 2, 0}, {{}, 0}},
      {"pSLGgraphVEVO2VEVCO2Met", {{{"TEMPO", "t", Azul}}, 0.5},
       {{{"VEVO2", "VE/VO2", Azul}, {"VEVCO2", "VE/VCO2", Preto}}, 10, 0}, {{}, 0}},
      {"pSLGgraphRMet", {{{"TEMPO", "t", Azul}}, 0.5}, {{{"QR", "R", Azul}}, 0.1, -1, 0.6, true}, {{}, 0}},
      {"pSLGgraphVO2FCMet", {{{"TEMPO", "t", Azul}}, 0.5}, {{{"VO2HR", "VO2/FC", Azul}}, 2, 0}, {{}, 0}},
      {"pSLGgraphSTMet", {{{"TEMPO", "t", Azul}}, 0.5}, {{{"STMV", "STY (mV)", Azul}}, 0.2, 2, -0.5, true},
       {{{"SPO2", "SpO2", Preto}}, 3, 0, 85, true}},
      {"pSLGgraphFeO2FeCO2Met", {{{"TEMPO", "t", Azul}}, 0.5},
       {{{"FEO2", "FeO2", Azul}, {"FECO2", "FeCO2", Preto}}, 4, 0}, {{}, 0}},
      {"pSLGgraphVEVCO2", {{{"VCO2", "VCO2", Azul}}, 0.5}, {{{"VE", "VE BTPS", Azul}}, 2, 0}, {{}, 0}},
      {"pSLGgraphPotenciaBorgMet", {{{"TEMPO", "t", Azul}}, 0.5}, {{{"POTENCIA", "Potência", Azul}}, 18, 0},
       {{{"BORG", "Borg", Preto}}, 3, 0, 7, true}},
      {"pSLGgraphVCxVEMet", {{{"VE", "VE BTPS", Azul}}, 2, 0}, {{{"VC", "VC", Azul}}, 0.5}, {{}, 0}},
      {"pSLGgraphVO2xPotenciaMet", {{{"POTENCIA", "Potência", Azul}}, 15, 0}, {{{"VO2", "VO2", Azul}}, 0.5},
       {{}, 0}},
      {"pSLGgraphVCO2xVO2Met", {{{"VO2", "VO2", Azul}}, 0.5}, {{{"VCO2", "VCO2", Azul}}, 0.5}, {{}, 0}},
      {"pSLGgraphFCxVO2Met", {{{"VO2", "VO2", Azul}}, 0.5}, {{{"FC", "FC", Azul}}, 25, 0}, {{}, 0}},
      {"pSLGgraphCalMet", {{{"TEMPO", "t", Azul}}, 0.5},
       {{{"CALTOT", "CalT", Preto}, {"CALCHO", "CalC", clGreen}, {"CALFAT", "CalG", clRed}}, 2, 0},
       {{{"FC", "FC", Azul}}, 2, 0}},
      {"pSLGgraphCentro", {{{"TEMPO", "t", Azul}}, 0.5},
       {{{"VEVO2", "VE/VO2", Azul}, {"VEVCO2", "VE/VCO2", Preto}}, 10, 0}, {{}, 0}},
  };
  return tabela;
}

// The captions lie in no layout, so adjustSize has to give them their real width here;
// PosicionaRotulosEixos later reads that width to place them.
QLabel* MainMetabolicoRotulo(QWidget* pai, const QString& texto, TColor cor) {
  auto* l = new QLabel(texto, pai);
  TpJanelaMonitorECG::CorDoTexto(l, ParaQColor(cor));
  l->adjustSize();
  return l;
}

// Takes over text and colour but keeps the destination label itself, so a central slot keeps its
// registered name. The size is refreshed because the new text may be wider or narrower.
void MainMetabolicoCopiaRotulo(QLabel* destino, const QLabel* origem) {
  destino->setText(origem->text());
  TpJanelaMonitorECG::CorDoTexto(destino, origem->palette().color(QPalette::WindowText));
  destino->adjustSize();
}

// Carries scale, decimals and origin from the data-side axis to the drawn one. The two objects are
// separate, so a change in a TEixo does not show until its values are copied over.
void MainMetabolicoAplicaEixo(const TEixo& e, TAxis* a) {
  a->SetScalePerDivision(e.Escala);
  a->SetNumberOfDecimals(e.Decimais);
  a->SetOriginValue(e.Origem);
}

}  // namespace

// Builds the whole metabolic page and adds it to telas_. The other methods reach it as widget 1 of
// that stack, so exactly one page must have been added before this runs.
void TpJanelaMonitorECG::CriaGraficosMetabolicos() {
  // The cursors come before the graphs because the series below keep a plain pointer to the gas
  // cursor. It has to stay alive as long as the graphs do.
  cursorAmostrasGas_ = std::make_unique<TCursorTabela>(dm_.pTableAmostrasGas);
  cursorErgometrias_ = std::make_unique<TCursorTabela>(dm_.pTableErgometrias);
  ReferenciasGrafico().Exame = cursorErgometrias_.get();
  auto* pagina = new QWidget(telas_);
  pagina->setObjectName("pPanelGraficosMetabolicos");
  auto* linhas = new QVBoxLayout(pagina);
  linhas->setContentsMargins(0, 0, 0, 0);
  auto* cima = new QHBoxLayout;
  linhas->addLayout(cima, 1);
  // The graphs take the room their panels get (AjustaGraficosPequenos, AjustaGraficoCentral), not the other
  // way round.
  auto* pequenos = new QWidget(pagina);
  auto* centro = new QWidget(pagina);
  Registra("pPanelBaseGraficosEsquerda", pequenos);
  Registra("pPanelBaseGraficosCentro", centro);
  for (QWidget* base : {pequenos, centro}) {
    base->setMinimumSize(120, 120);
    base->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

  // The small graphs and the large one share what the value panels leave.
  cima->addWidget(pequenos, 1);
  cima->addWidget(centro, 1);

  const GraficoMetabolico* tabela = TabelaMetabolica();
  // Turns each table row into a box, a graph control and a TGrafico that ties the control to its
  // series. The boxes are placed by hand and lie in no layout.
  for (int i = 0; i < 16; ++i) {
    const GraficoMetabolico& d = tabela[i];
    const bool central = i == GraficoCentral;
    auto* caixa = new QWidget(central ? centro : pequenos);
    caixa->setObjectName(central ? "pPanelGC" : QString("pPanelGraf%1").arg(i));
    auto* g = new TdvlGraph(caixa);
    g->setObjectName(d.nome);
    g->SetTitle(QString());
    g->XAxis()->SetAxisLabel(QString());
    g->YAxis()->SetAxisLabel(QString());
    g->YAxis2()->SetAxisLabel(QString());
    // Starting sizes only, since MainMetabolicoCabe replaces the division widths once the panels
    // have a size. The number of divisions stays: on a time axis with 0.5 per division the large
    // graph spans 10 x 0.5 = 5 units and a small one 4 x 0.5 = 2.
    g->XAxis()->SetNumberOfDivisions(central ? 10 : 4);
    g->XAxis()->SetDivisionWidth(central ? 48 : 30);
    g->YAxis()->SetNumberOfDivisions(central ? 8 : 4);
    g->YAxis()->SetDivisionWidth(central ? 36 : 20);
    g->SetMinorGrid(false);
    if (!central) {
      // Small numbers and captions, so that the small graphs keep room for their plots.
      constexpr int PontosPequenos = 7;
      QFont pequena = caixa->font();
      pequena.setPointSize(PontosPequenos);
      caixa->setFont(pequena);
      TFont numeros = g->XAxis()->Font();
      numeros.Size = PontosPequenos;
      numeros.Bold = false;
      // Narrow margins, ticks and number offsets: on a small screen the plot keeps the room.
      g->SetTBmargin(2);
      g->SetLRmargin(2);
      for (TAxis* eixo : {g->XAxis(), g->YAxis(), g->YAxis2()}) {
        eixo->SetFont(numeros);
        eixo->SetTicLength(3);
        eixo->SetNumberOffset(2);
      }
    }
    // The 16 pixels above the graph form the strip for the captions. The same 16 is counted in the
    // box height below and in MainMetabolicoCabe, so the three must change together.
    g->move(0, 16);
    auto grafico = std::make_unique<TGrafico>(g);
    const std::pair<const EixoMetabolico*, TEixo*> eixos[] = {
        {&d.x, grafico->EixoX.get()}, {&d.y, grafico->EixoY.get()}, {&d.y2, grafico->EixoY2.get()}};
    // Rows with -1 decimals take the Y axis's setting on whichever axis they describe. The table's
    // values reach the controls only after the loop, so what is read here is still the control's
    // own default.
    const TAxis* padrao = g->YAxis();
    // Holds the caption shared by the PAS and PAD series. It starts empty for each graph, so the
    // first series creates the label and the second one finds it and reuses it.
    QLabel* pasPad = nullptr;
    int slotY = 0;
    for (auto [origem, eixo] : eixos) {
      if (origem->series.size() == 0) continue;
      // The current and the default scale start out equal.
      eixo->Escala = eixo->EscalaPadrao = static_cast<float>(origem->escala);
      eixo->Decimais = origem->decimais >= 0 ? origem->decimais : padrao->NumberOfDecimals();
      eixo->Origem = origem->comOrigem ? static_cast<float>(origem->origem) : 0.0f;
      for (const SerieMetabolica& s : origem->series) {
        TVariavel* v = eixo->Add();
        v->Campo = TCampoCursor{cursorAmostrasGas_.get(), s.campo};
        if (central) {
          // The large graph names its captions by slot, because later clicks refill the same
          // labels. Its row has two Y series, which take pLabelY1GC1 and pLabelY1GC2; the slots
          // that remain are created after the axes.
          const char* nomeRotulo = eixo == grafico->EixoX.get() ? "pLabelXGC" : nullptr;
          const QString nome = nomeRotulo ? QString(nomeRotulo) : QString("pLabelY1GC%1").arg(++slotY);
          v->Legenda = MainMetabolicoRotulo(caixa, s.legenda, s.cor);
          Registra(nome, v->Legenda);
        } else if (QString(s.legenda) == "PAS/PAD" && pasPad) {
          v->Legenda = pasPad;
        } else {
          v->Legenda = MainMetabolicoRotulo(caixa, s.legenda, s.cor);
          if (QString(s.legenda) == "PAS/PAD") {
            pasPad = v->Legenda;
            Registra("pLabelGraficosPASPAD", pasPad);
          }
          // The gas graph's captions follow the kind of analyzer.
          if (QString(s.campo) == "FEO2") Registra("pLabelGraficosFeO2", v->Legenda);
          if (QString(s.campo) == "FECO2") Registra("pLabelGraficosFeCO2", v->Legenda);
        }
      }
    }
    // An empty axis was skipped above, so a count of zero turns the second Y axis off and its
    // values are not applied to the control.
    g->SetSecondYaxis(grafico->EixoY2->Count() > 0);
    MainMetabolicoAplicaEixo(*grafico->EixoX, g->XAxis());
    MainMetabolicoAplicaEixo(*grafico->EixoY, g->YAxis());
    if (grafico->EixoY2->Count() > 0) MainMetabolicoAplicaEixo(*grafico->EixoY2, g->YAxis2());
    caixa->setFixedSize(g->width(), g->height() + 16);
    if (central) {
      // These are the slots that the large graph's own table row leaves unused. They must exist,
      // though hidden, because pSLGgraphGraficosMouseDown looks up all six Y slots by name. If
      // that row gains a series, this list has to lose the matching name.
      for (const char* slot : {"pLabelY1GC3", "pLabelY2GC1", "pLabelY2GC2", "pLabelY2GC3"}) {
        auto* l = MainMetabolicoRotulo(caixa, QString(), Azul);
        Registra(slot, l);
        l->hide();
      }
      pPaintBoxGC_ = new TPaintBox(caixa);
      pPaintBoxGC_->setObjectName("pPaintBoxGC");
      // PlotArea is given in the graph's coordinates, while the paint box is a child of the
      // surrounding box. Adding the graph's position, 16 pixels down, makes the overlay cover the
      // plot exactly.
      pPaintBoxGC_->setGeometry(g->PlotArea().translated(g->pos()));
      pPaintBoxGC_->setCursor(Qt::SplitHCursor);
      g->OnPaint = [this](TdvlGraph*) { pSLGgraphCentroPaint(); };
    } else {
      // FiltroGraficos recognises a small graph by this property and passes its value on as the
      // index. The large graph gets none, so a click there does not try to copy it onto itself.
      g->setProperty("TagGrafico", i);
    }
    graficos_.push_back(std::move(grafico));
  }
  // Runs as a second pass because PosicionaRotulosEixos fetches the graphs by index from
  // graficos_, which is complete only now.
  for (int i = 0; i < 16; ++i) PosicionaRotulosEixos(i, i == GraficoCentral);
  LigaArrasteMarcadores();

  // Value panels, the marker legend and the borrowed strips.
  auto* lado = new QVBoxLayout;
  cima->addLayout(lado);
  const struct {
    const char* grupo;
    const char* legenda;
    std::initializer_list<const char*> paineis;
  } grupos[] = {{"pGroupBoxVE", "VE BTPS(l/min)", {"pPanelVE"}},
                {"pGroupBoxVEVO2", "VE/VO2 - VE/VCO2", {"pPanelVEVO2", "pPanelVEVCO2"}},
                {"GroupBoxFeO2", "FeO2(%)", {"pPanelFEO2"}},
                {"GroupBoxFeCO2", "FeCO2(%)", {"pPanelFECO2"}},
                {"pGroupBoxVC", "VC (l)", {"pPanelVC"}},
                {"pGroupBoxVO2", "VO2 (ml/kg.min)", {"pPanelVO2Graficos"}},
                {"pGroupBoxVCO2", "VCO2 (ml/kg.min)", {"pPanelVCO2Graficos"}},
                {"pGroupBoxQR", "QR", {"pPanelQR"}},
                {"pGroupBoxVO2FC", "VO2/FC", {"pPanelVO2FC"}},
                {"pGroupBoxVO2XW", "VO2/W", {"pPanelVO2XW"}},
                {"pGroupBoxSpO2", "SpO2 (%)", {"pPanelSpO2"}},
                {"pGroupBoxFR", "FR", {"pPanelFR"}},
                {"pGroupBoxPotencia", "Potência (W/kg)", {"pPanelPotencia"}}};
  auto* valores = new QGridLayout;
  int n = 0;
  for (const auto& gr : grupos) {
    auto* caixa = new QGroupBox(gr.legenda, pagina);
    Registra(gr.grupo, caixa);
    auto* h = new QHBoxLayout(caixa);
    h->setContentsMargins(6, 0, 6, 2);
    for (const char* painel : gr.paineis) {
      auto* l = new QLabel(caixa);
      Registra(painel, l);
      h->addWidget(l);
    }
    // Fills the grid row by row, three groups to a row: the fifth group (n = 4) goes to row 1,
    // column 1, and the thirteenth (n = 12) stands alone in row 4.
    valores->addWidget(caixa, n / 3, n % 3);
    ++n;
  }
  lado->addLayout(valores);
  auto* legenda = new QGroupBox("Marcadores", pagina);
  legenda->setObjectName("pGroupBoxMarcadores");
  auto* grade = new QGridLayout(legenda);
  for (int k = 0; k < 3; ++k) {
    auto* quadro = new TQuadroMarcador(legenda);
    quadro->Tag = k;
    // Markers count from 0 in the code and from 1 in the control names. The frame reports its own
    // press through this callback, while the label beside it carries TagMarcador and is served by
    // FiltroGraficos; both end in pShapeMarcador1MouseDown.
    quadro->OnMouseDown = [this, k](Qt::MouseButton) { pShapeMarcador1MouseDown(k); };
    Registra(QString("pShapeMarcador%1").arg(k + 1), quadro);
    auto* nome = new QLabel(legenda);
    nome->setProperty("TagMarcador", k);
    Registra(QString("pLabelMarcador%1").arg(k + 1), nome);
    grade->addWidget(quadro, k, 0);
    grade->addWidget(nome, k, 1);
  }
  Registra("pLabelMarcadorMaximo", new QLabel("Máx.", legenda));
  Registra("pLabelMarcadorLA", new QLabel("L.A.", legenda));
  lado->addWidget(legenda);
  auto* marcadores = new QPushButton("Marcadores", pagina);
  marcadores->setCheckable(true);
  marcadores->setToolTip("Marcadores dos Gráficos");
  Registra("pSpeedButtonMarcadores", marcadores);
  connect(marcadores, &QPushButton::clicked, this, [this] { pMenuItemMarcadoresClick(); });
  lado->addWidget(marcadores);
  lado->addStretch(1);

  auto* faixas = new QWidget(pagina);
  Registra("pPanelECGGraficos", faixas);
  auto* baixo = new QHBoxLayout(faixas);
  baixo->setContentsMargins(0, 0, 0, 0);
  baixo->setSpacing(0);
  for (int k = 1; k <= 3; ++k) {
    // The button panel's controls are numbered from 0 and the strip panels from 1, hence k - 1
    // here and k in the panel's name.
    baixo->addWidget(CriaBotaoFaixaGraficos(faixas, k - 1));
    auto* p = new TPanel(faixas);
    p->setObjectName(QString("pPanelCanal%1Graficos").arg(k));
    p->Color = clBlack;
    p->setMinimumHeight(60);
    p->OnPaint = [this, k](TPanel*) {
      if (k == 1) pPaintBoxCanal1GraficosPaint();
      if (k == 2) pPaintBoxCanal2GraficosPaint();
      if (k == 3) pPaintBoxCanal3GraficosPaint();
    };
    baixo->addWidget(p, 1);
  }
  auto* media = new TPanel(faixas);
  media->setObjectName("pPanelMedia1Derivacao");
  media->Color = clBlack;
  media->setFixedWidth(80);
  // Inserted at position 0, so this panel stands to the left of the strips although it is created
  // after them.
  baixo->insertWidget(0, media);
  linhas->addWidget(faixas);
  telas_->addWidget(pagina);

  // Bound from here on: the items and the tool buttons that run them are available.
  for (const QString item : {"pMenuItemGraficosMet", "pMenuItemMarcadores"}) {
    disponiveis_.remove(item);
    for (const BotaoBarraConsole& b : BarraFerramentasConsole())
      if (b.Item == item) disponiveis_.remove(b.Nome);
  }
  Liga("pMenuItemGraficosMet", [this] { pMenuItemGraficosMetClick(); });
  Liga("pMenuItemMarcadores", [this] { pMenuItemMarcadoresClick(); });
  Liga("pMenuItemInclinacaoVExVCO2", [this] { pMenuItemInclinacaoVExVCO2Click(); },
       [] { return bool(JanelasConsole().InclinacaoVExVCO2); });
}

// The graphs share one current marker, so it is set on all of them together; setting a single
// graph would let them disagree about which marker is selected.
void TpJanelaMonitorECG::MarcadorAtualDeTodos(int m) {
  for (auto& g : graficos_) g->MarcadorAtual = m;
}

// ---------------------------------------------------------------- screen switch and strips

void TpJanelaMonitorECG::pMenuItemGraficosMetClick() {
  // The menu item's check mark is the only record of which page is showing. Each call flips it, so
  // code that wants a given page must test the mark before calling, as AtualizaFaixasGraficos
  // does.
  QAction* item = Acao("pMenuItemGraficosMet");
  const bool graficos = !item->isChecked();
  item->setChecked(graficos);
  telas_->setCurrentIndex(graficos ? 1 : 0);
  // The channels are not duplicated for the metabolic page: the same objects move from one page's
  // panels to the other's. With a single lead, or with SemEletro set, nothing moves and only the
  // page and the average panel change.
  if (!SemEletro && config_.NumeroDerivacoes != 1) {
    auto* pai = telas_->widget(1);
    if (graficos) {
      for (int k = 0; k < 3; ++k) {
        auto* painel = pai->findChild<TPanel*>(QString("pPanelCanal%1Graficos").arg(k + 1));
        TCanalECG* canal = CanalDaFaixa(config_.CanalGrafico[k]);
        if (!canal) continue;
        canal->AlteraPainel(painel);
        // Puts the zero line two thirds of the way down the strip: a panel 60 pixels high gets it
        // at 2 * 60 / 3 = 40. Multiplying first keeps the integer division from losing more than a
        // fraction of a pixel.
        canal->AlteraLinhaDeBase(2 * painel->height() / 3);
        canal->LigaBarraApagadora(config_.EspessuraBarraApagadora);
      }
    } else {
      for (int k = 0; k < 3; ++k)
        if (TCanalECG* canal = CanalDaFaixa(config_.CanalGrafico[k])) canal->DesligaBarraApagadora();
      // The order matters on the way back: the borrowed channels first lose their eraser bars,
      // then the channels are handed out to the monitor screen, and only then do channels 0, 6 and
      // 12 get bars there.
      DistribuiCanais();
      for (int c : {0, 6, 12})
        if (TCanalECG* canal = CanalDaFaixa(c)) canal->LigaBarraApagadora(config_.EspessuraBarraApagadora);
      // What the channels remember belongs to the strips they have just left, so bar and points
      // are reset for all of them. The pen comes back only while acquisition is running.
      for (auto& canal : canaisECG_) {
        canal->ApagaBarra();
        canal->ZeraPontos();
        if (!AquisicaoSuspensa()) canal->RestauraCaneta();
      }
    }
  }
  // Outside the condition above, so it follows every switch, even when no channel has moved.
  EmprestaMediaGraficos(graficos);
}

namespace {
// Only a trace that lies on the strip's panel is repainted there.
void MainMetabolicoRepintaFaixa(TCanalECG* canal, const char* painel) {
  // The channel may be missing, have no panel yet, or be lying on the monitor screen. Comparing
  // the panel's name keeps a paint request for this strip from touching a trace drawn elsewhere.
  if (!canal || !canal->Painel() || canal->Painel()->objectName() != painel) return;
  canal->UsaCorDeFundo();
  canal->RestauraCaneta();
}
}  // namespace

// The button panel before strip k: its lead button (the channel dialog of the strip's lead,
// whose channel the layout writes into its "Tag"), the lead's gain and the units.
QWidget* TpJanelaMonitorECG::CriaBotaoFaixaGraficos(QWidget* pai, int k) {
  auto* painel = new QWidget(pai);
  painel->setObjectName(QString("pPanelBotaoCanal%1Graficos").arg(k + 1));
  auto* linhas = new QVBoxLayout(painel);
  linhas->setContentsMargins(0, 0, 0, 0);
  const QString nome = QString("pBotaoConfiguraCanalGraficos%1").arg(k);
  QPushButton* botao = NovoBotao(painel, nome, {});
  // A starting value only: AtualizaFaixasGraficos overwrites it with the channel number the strip
  // really shows.
  botao->setProperty("Tag", k);
  // Captures the name and looks the button up at the moment of the click, so the handler is given
  // the live control with its current Tag.
  Liga(nome, [this, nome] { pBotaoConfiguraCanal0Click(Controle(nome)); });
  // The gain and its unit on one line, as on the monitor screen.
  auto* sensibilidade = new QHBoxLayout;
  sensibilidade->setSpacing(0);
  auto* ganho = new QLabel(painel);
  Registra(QString("pLabelSensibilidadeCanalGraficos%1").arg(k), ganho);
  ganho->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* unidades = new QLabel("mm/mV", painel);
  unidades->setObjectName(QString("pLabelUnidadeCanalGraficos%1").arg(k));
  sensibilidade->addStretch(1);
  sensibilidade->addWidget(ganho);
  sensibilidade->addWidget(unidades);
  sensibilidade->addStretch(1);
  linhas->addLayout(sensibilidade);
  linhas->addStretch(1);
  return painel;
}

// The strips follow the lead layout: one strip (channel 0) with one lead, else the three
// channels chosen for the metabolic screen; each button configures its strip's channel and
// its labels show that channel's gain.
void TpJanelaMonitorECG::AtualizaFaixasGraficos() {
  // With one lead, CanalGrafico is ignored and channel 0 is used, a choice that
  // pPaintBoxCanal1GraficosPaint repeats. If one of them changes, the other has to follow.
  const bool umaDerivacao = config_.NumeroDerivacoes == 1;
  // One lead is shown on the metabolic screen only; a live resting ECG never on it.
  const bool repouso = modo_ == MODO_EXAME && ExameDeRepouso;
  for (const char* nome : {"pMenuItemGraficosMet", "pToolbarButtonGrafMetabolicos"})
    Habilita(nome, !umaDerivacao && !repouso);
  // With one lead the metabolic page is forced on. The test of the check mark is essential, since
  // the click handler toggles: without it a second call of this method would switch back to the
  // monitor page.
  if (umaDerivacao && !Acao("pMenuItemGraficosMet")->isChecked()) pMenuItemGraficosMetClick();
  // Strips 2 and 3, with their button panels, disappear when there is one lead; the first strip
  // always stays.
  for (int k = 1; k < 3; ++k)
    for (const QString& nome : {QString("pPanelBotaoCanal%1Graficos"), QString("pPanelCanal%1Graficos")})
      if (auto* w = telas_->widget(1)->findChild<QWidget*>(nome.arg(k + 1))) w->setVisible(!umaDerivacao);
  for (int k = 0; k < (umaDerivacao ? 1 : 3); ++k) {
    const int canal = umaDerivacao ? 0 : static_cast<int>(config_.CanalGrafico[k]);
    Controle(QString("pBotaoConfiguraCanalGraficos%1").arg(k))->setProperty("Tag", canal);
    // The button's Tag is already up to date at this point. Only the gain display is skipped, when
    // there is no ECG unit to read or the channel lies outside 0 to 12.
    if (SemEletro || !eletro_ || canal < 0 || canal > 12) continue;
    auto* ganho = qobject_cast<QLabel*>(Controle(QString("pLabelSensibilidadeCanalGraficos%1").arg(k)));
    // The unit label has an object name but was not registered, so it is searched for inside the
    // gain label's own panel.
    MostraGanho(ganho, ganho->parentWidget()->findChild<QLabel*>(QString("pLabelUnidadeCanalGraficos%1").arg(k)),
                canal);
  }
}

// Returns null for a negative number or one past the end, so an unset strip in the configuration
// is harmless as long as the caller tests the result.
TCanalECG* TpJanelaMonitorECG::CanalDaFaixa(int canal) const {
  return canal >= 0 && canal < static_cast<int>(canaisECG_.size()) ? canaisECG_[static_cast<std::size_t>(canal)].get()
                                                                    : nullptr;
}

void TpJanelaMonitorECG::pPaintBoxCanal1GraficosPaint() {
  if (canaisECG_.empty()) return;
  const int c = config_.NumeroDerivacoes == 1 ? 0 : static_cast<int>(config_.CanalGrafico[0]);
  MainMetabolicoRepintaFaixa(CanalDaFaixa(c), "pPanelCanal1Graficos");
}

// Needs no single-lead case like the first strip, because strips 2 and 3 are hidden in that
// layout.
void TpJanelaMonitorECG::pPaintBoxCanal2GraficosPaint() {
  if (canaisECG_.empty()) return;
  MainMetabolicoRepintaFaixa(CanalDaFaixa(config_.CanalGrafico[1]), "pPanelCanal2Graficos");
}

void TpJanelaMonitorECG::pPaintBoxCanal3GraficosPaint() {
  if (canaisECG_.empty()) return;
  MainMetabolicoRepintaFaixa(CanalDaFaixa(config_.CanalGrafico[2]), "pPanelCanal3Graficos");
}

// ---------------------------------------------------------------- central graph

void TpJanelaMonitorECG::pSLGgraphGraficosMouseDown(int tag, Qt::MouseButton botao) {
  // Copies the clicked small graph into the large one: series, captions, scales and marker
  // positions. Other buttons and the large graph's own index are refused here, so the caller can
  // pass on any press.
  if (botao != Qt::LeftButton || tag < 0 || tag >= GraficoCentral) return;
  TGrafico& s = *Grafico(tag);
  TGrafico& c = *Grafico(GraficoCentral);
  // The marker loop below uses MarcadorAtual as its counter on both graphs, so the selected marker
  // is saved here and put back at the end.
  const int m = s.MarcadorAtual;
  c.MostraMarcadores(false);
  for (const char* slot : {"pLabelY1GC1", "pLabelY1GC2", "pLabelY1GC3", "pLabelY2GC1", "pLabelY2GC2", "pLabelY2GC3"})
    Controle(slot)->hide();
  // Only the series are dropped. The caption labels belong to the box and are fetched again by
  // name, which is why they were hidden just before: a graph with fewer series must not leave old
  // captions standing.
  for (TEixo* e : {c.EixoX.get(), c.EixoY.get(), c.EixoY2.get()}) e->Variaveis.clear();

  // Writes both sides of an axis: the TEixo that holds the values and the control that draws them.
  auto copia = [](const TEixo& de, TEixo& para, TAxis* eixo) {
    para.Escala = de.Escala;
    para.EscalaPadrao = de.EscalaPadrao;
    para.Decimais = de.Decimais;
    para.Origem = de.Origem;
    MainMetabolicoAplicaEixo(para, eixo);
  };
  TVariavel* x = c.EixoX->Add();
  x->Legenda = qobject_cast<QLabel*>(Controle("pLabelXGC"));
  MainMetabolicoCopiaRotulo(x->Legenda, s.EixoX->Item(0)->Legenda);
  x->Campo = s.EixoX->Item(0)->Campo;
  copia(*s.EixoX, *c.EixoX, c.Grafico->XAxis());
  // There are three slots per Y axis, so at most three series are taken. The calorie graph uses
  // them all: CalT, CalC and CalG go to pLabelY1GC1 to pLabelY1GC3.
  for (int k = 0; k < s.EixoY->Count() && k < 3; ++k) {
    TVariavel* v = c.EixoY->Add();
    v->Legenda = qobject_cast<QLabel*>(Controle(QString("pLabelY1GC%1").arg(k + 1)));
    MainMetabolicoCopiaRotulo(v->Legenda, s.EixoY->Item(k)->Legenda);
    v->Legenda->show();
    v->Campo = s.EixoY->Item(k)->Campo;
  }
  copia(*s.EixoY, *c.EixoY, c.Grafico->YAxis());
  c.Grafico->SetSecondYaxis(s.EixoY2->Count() > 0);
  QLabel* pasPad = qobject_cast<QLabel*>(Controle("pLabelGraficosPASPAD"));
  for (int k = 0; k < s.EixoY2->Count() && k < 3; ++k) {
    TVariavel* v = c.EixoY2->Add();
    v->Legenda = qobject_cast<QLabel*>(Controle(QString("pLabelY2GC%1").arg(k + 1)));
    MainMetabolicoCopiaRotulo(v->Legenda, s.EixoY2->Item(k)->Legenda);
    v->Campo = s.EixoY2->Item(k)->Campo;
    // PAS and PAD share one caption on the small graph but get a slot each here. The second slot
    // is filled and left hidden, so that "PAS/PAD" is not shown twice.
    if (!(k == 1 && s.EixoY2->Item(1)->Legenda == pasPad)) v->Legenda->show();
  }
  if (s.EixoY2->Count() > 0) copia(*s.EixoY2, *c.EixoY2, c.Grafico->YAxis2());

  // For each marker in turn, both graphs select it, the small one tells which record it stands on,
  // and the large one moves its own marker to that record. Going through the record rather than a
  // pixel position makes this work across different plot widths.
  for (int k = 0; k < 3; ++k) {
    s.MarcadorAtual = k;
    c.MarcadorAtual = k;
    c.PosicionaMarcadorNoRegistro(s.PegaRegistroMarcador());
  }
  if (Acao("pMenuItemMarcadores")->isChecked()) c.MostraMarcadores(true);
  c.Atualiza(false);
  // The new axis numbers can change the margins, so the overlay is laid over the plot again before
  // the X caption is aligned to it.
  pPaintBoxGC_->setGeometry(c.Grafico->PlotArea().translated(c.Grafico->pos()));
  QLabel* rotuloX = x->Legenda;
  // QRect::right() is the last pixel inside, hence the + 1. With the left edge at 40 and a width
  // of 480, right() is 519, and a caption 30 wide starts at 490 and ends flush at 519.
  rotuloX->move(pPaintBoxGC_->geometry().right() + 1 - rotuloX->width(),
                pPaintBoxGC_->geometry().bottom() + 1 - rotuloX->height());
  // An idle console shows no data. In the other modes an empty table still gets its reference
  // lines.
  if (modo_ != MODO_OCIOSO) {
    if (cursorAmostrasGas_->RecordCount() == 0)
      c.DesenhaReferencias();
    else
      c.PlotaTodos(false);
  }
  s.MarcadorAtual = m;
  c.MarcadorAtual = m;
  PosicionaRotulosEixos(GraficoCentral, true);
}

namespace {
// Division widths with which the graph (under its 16-pixel caption strip) fills the room.
// Only lays the graph out: the caller draws it once fitted.
void MainMetabolicoCabe(TdvlGraph* g, QSize espaco) {
  TAxis* x = g->XAxis();
  TAxis* y = g->YAxis();
  g->CalculaDimensoes();  // laid out for its axes as they are: its margins are those of its present numbers
  // Whatever is not divisions counts as margin. A graph 180 wide with 4 divisions of 30 has 180 -
  // 120 = 60, so a room of 200 leaves 140 for the divisions.
  const int margemX = g->width() - x->NumberOfDivisions() * x->DivisionWidth();
  // The caption strip is part of the vertical margin: a height of 110 with 4 divisions of 20 gives
  // 110 - 80 + 16 = 46.
  const int margemY = g->height() - y->NumberOfDivisions() * y->DivisionWidth() + 16;
  x->SetDivisionWidth(DivisaoQueCabe(espaco.width(), margemX, x->NumberOfDivisions()));
  y->SetDivisionWidth(DivisaoQueCabe(espaco.height(), margemY, y->NumberOfDivisions()));
  g->parentWidget()->setFixedSize(g->width(), g->height() + 16);
}
}  // namespace

// Fifteen small graphs in five rows of three (2 pixels between rows, 1 between columns).
void TpJanelaMonitorECG::AjustaGraficosPequenos() {
  // A resize can arrive while the page is still being built, so nothing is done until the last
  // graph is in the list.
  if (graficos_.size() <= static_cast<std::size_t>(GraficoCentral)) return;
  const QWidget* pequenos = Controle("pPanelBaseGraficosEsquerda");
  // Takes off the gaps first, two of 1 pixel across and four of 2 pixels down. A panel of 602 x
  // 508 gives cells of 600 / 3 = 200 by 500 / 5 = 100.
  const int largura = (pequenos->width() - 2) / 3, altura = (pequenos->height() - 8) / 5;
  for (int i = 0; i < GraficoCentral; ++i) {
    TGrafico& p = *Grafico(i);
    TdvlGraph* g = p.Grafico;
    MainMetabolicoCabe(g, QSize(largura, altura));
    // With cells of 200 x 100, graph 7 falls in column 1 of row 2 and so goes to x = 201, y = 204.
    g->parentWidget()->move((i % 3) * (largura + 1), (i / 3) * (altura + 2));
    // The X caption sits in the plot's lower corner, clear of the Y captions above the plot.
    if (p.EixoX->Count() > 0 && p.EixoX->Item(0)->Legenda) {
      QLabel* rotuloX = p.EixoX->Item(0)->Legenda;
      // Sets the height only; the horizontal place comes from PosicionaRotulosEixos just below,
      // which in turn leaves the height alone.
      rotuloX->move(rotuloX->x(), g->y() + g->PlotArea().bottom() + 1 - rotuloX->height());
    }
    PosicionaRotulosEixos(i, false);
    RedesenhaGrafico(*Grafico(i));
  }
}

// Fits the large graph to its panel and then brings along what depends on the plot area: the
// overlay, the X caption, the Y captions and finally the drawing. The X caption is placed here
// because PosicionaRotulosEixos does not move it on the large graph.
void TpJanelaMonitorECG::AjustaGraficoCentral() {
  if (graficos_.size() <= static_cast<std::size_t>(GraficoCentral)) return;
  TGrafico& c = *Grafico(GraficoCentral);
  MainMetabolicoCabe(c.Grafico, Controle("pPanelBaseGraficosCentro")->size());
  pPaintBoxGC_->setGeometry(c.Grafico->PlotArea().translated(c.Grafico->pos()));
  if (c.EixoX->Count() > 0 && c.EixoX->Item(0)->Legenda) {
    QLabel* rotuloX = c.EixoX->Item(0)->Legenda;
    rotuloX->move(pPaintBoxGC_->geometry().right() + 1 - rotuloX->width(),
                  pPaintBoxGC_->geometry().bottom() + 1 - rotuloX->height());
  }
  PosicionaRotulosEixos(GraficoCentral, true);
  RedesenhaGrafico(c);
}

// Collects the caption widths, lets CalculaPosicoesRotulos work out the horizontal positions and
// moves the labels without changing their height. It must run again whenever a caption's text or
// the plot's size changes.
void TpJanelaMonitorECG::PosicionaRotulosEixos(int indice, bool largo) {
  TGrafico& g = *Grafico(indice);
  const QRect area = g.Grafico->PlotArea();
  const int esquerda = g.Grafico->x();
  if (largo) {
    // Only the large graph updates these shared edges, so a call for a small graph must pass false
    // or it would overwrite them.
    EsquerdaAreaCentral = area.left();
    DireitaAreaCentral = area.right();
  }
  QVector<int> y, y2;
  QList<QLabel*> rotulosY, rotulosY2;
  for (const auto& v : g.EixoY->Variaveis) {
    rotulosY << v->Legenda;
    // A series without a caption still takes an entry of width 0, so that the positions returned
    // keep the same index as the labels.
    y << (v->Legenda ? v->Legenda->width() : 0);
  }
  for (const auto& v : g.EixoY2->Variaveis) {
    // The two pressure series of the first graph point to one label. Counting it twice would
    // reserve room for a caption that does not exist and move the same label twice.
    if (v->Legenda && rotulosY2.contains(v->Legenda)) continue;
    rotulosY2 << v->Legenda;
    y2 << (v->Legenda ? v->Legenda->width() : 0);
  }
  QLabel* rotuloX = g.EixoX->Count() > 0 ? g.EixoX->Item(0)->Legenda : nullptr;
  // Captions stay inside the graph's box, which is as wide as the graph was when it was fitted.
  const int largura = std::min(g.Grafico->width(), g.Grafico->parentWidget()->width() - esquerda);
  const PosicoesRotulos p = CalculaPosicoesRotulos(esquerda, largura, area.left(), area.right(), largo,
                                                   rotuloX ? rotuloX->width() : 0, y, y2);
  if (rotuloX && !largo) rotuloX->move(p.X, rotuloX->y());
  for (int k = 0; k < rotulosY.size(); ++k)
    if (rotulosY[k]) rotulosY[k]->move(p.Y[k], rotulosY[k]->y());
  for (int k = 0; k < rotulosY2.size(); ++k)
    if (rotulosY2[k]) rotulosY2[k]->move(p.Y2[k], rotulosY2[k]->y());
}

// Switches the VO2 and VCO2 series to the configured unit, in the small graph and in the large one
// if it currently shows that graph.
void TpJanelaMonitorECG::AjustaUnidadeVO2() {
  const EixoVO2 e = EixoDoVO2(config_.Usar_ml_por_kg_por_min);
  TGrafico& c = *Grafico(GraficoCentral);
  // Both spellings of the pair are tested below because the large graph still carries the fields
  // of the unit used so far, which may be either one.
  const auto par = [&c](const char* a, const char* b) {
    return c.EixoY->Item(0)->Campo.E(a) && c.EixoY->Item(1)->Campo.E(b);
  };
  // The count is checked first, since par reads items 0 and 1. The time axis is part of the test,
  // so a graph that plots these gases against something else is left alone.
  const bool segue = c.EixoY->Count() >= 2 && c.EixoX->Count() > 0 && c.EixoX->Item(0)->Campo.E("TEMPO") &&
                     (par("VO2REL", "VCO2REL") || par("VO2", "VCO2"));
  TextoControle("pGroupBoxVO2", e.Grupos[0]);
  TextoControle("pGroupBoxVCO2", e.Grupos[1]);
  for (TGrafico* g : {Grafico(2), segue ? &c : nullptr}) {
    if (!g) continue;
    for (int k = 0; k < 2; ++k) {
      g->EixoY->Item(k)->Legenda->setText(e.Legendas[k]);
      g->EixoY->Item(k)->Legenda->adjustSize();
      // Changing the field name is what makes the graph read the other column; the new caption and
      // scale merely match it. The redraw therefore comes after all of them.
      g->EixoY->Item(k)->Campo.Nome = e.Campos[k];
    }
    g->EixoY->Escala = g->EixoY->EscalaPadrao = e.Escala;
    g->EixoY->Decimais = e.Decimais;
    g->Grafico->YAxis()->SetScalePerDivision(e.Escala);
    g->Grafico->YAxis()->SetNumberOfDecimals(e.Decimais);
    RedesenhaGrafico(*g);
  }
  // The new captions have other widths, so their positions are worked out again.
  PosicionaRotulosEixos(2, false);
  if (segue) PosicionaRotulosEixos(GraficoCentral, true);
}

void TpJanelaMonitorECG::GravaPressaoNaAmostra() {
  // Outside an exam, or up to phase 10, the pending reading is discarded; -1 stands for no
  // reading.
  if (modo_ != MODO_EXAME || Fase <= 10) {
    UltimaPAS = UltimaPAD = -1;
    return;
  }
  TClientDataSet& a = dm_.pTableAmostrasGas;
  // Here the reading is kept, unlike in the case above, so a later call can still store it once a
  // sample exists.
  if (!a.Active() || a.RecordCount() == 0) return;
  try {
    // Writes into the record the table currently stands on; no record is added and the position is
    // not changed.
    a.Edit();
    a.FieldByName("PAS").SetAsFloat(UltimaPAS);
    a.FieldByName("PAD").SetAsFloat(UltimaPAD);
    // A product that is not positive is stored as an empty field rather than as a number, so it
    // cannot be taken for a measured value.
    if (DuploProduto > 0)
      a.FieldByName("DP").SetAsInteger(DuploProduto);
    else
      a.FieldByName("DP").Clear();
    a.Post();
  } catch (const std::exception& e) {
    dm_.MostraErroBD(e, &a, "main", 0);
    // A failed write can leave the record in edit mode, so the edit is cancelled. The return also
    // skips the graphs, which must not show a point that was not stored, and keeps the pending
    // reading.
    if (a.State() != TDataSetState::dsBrowse && a.Active()) a.Cancel();
    return;
  }
  Grafico(0)->AdicionaPonto(true);
  TGrafico& c = *Grafico(GraficoCentral);
  // The large graph gets the point only while it shows pressure against time. The counts come
  // first, because the items are read by index.
  if (c.EixoX->Count() > 0 && c.EixoX->Item(0)->Campo.E("TEMPO") && c.EixoY2->Count() >= 2 &&
      c.EixoY2->Item(0)->Campo.E("PAS") && c.EixoY2->Item(1)->Campo.E("PAD"))
    c.AdicionaPonto(true);
  UltimaPAS = UltimaPAD = -1;
}

// Selects a marker from its frame or label. Nothing happens while the markers are hidden or when
// the marker is already the current one.
void TpJanelaMonitorECG::pShapeMarcador1MouseDown(int tag) {
  TGrafico& c = *Grafico(GraficoCentral);
  if (!c.MarcadoresMostrados || tag == c.MarcadorAtual) return;
  MarcadorAtualDeTodos(tag);
  AtualizaQuadrosMarcadores();
  // The new marker must already be set, since PegaRegistroMarcador answers for the current one. In
  // the other modes the value panels are left alone.
  if (modo_ == MODO_REVISAO || modo_ == MODO_FINALIZADO) MostraValoresAmostraGas(c.PegaRegistroMarcador());
}

// Sends resizes and presses to the methods above. Every path returns false, so the widget still
// receives the event, and the work runs inside dm_.Protege.
bool TpJanelaMonitorECG::FiltroGraficos(QObject* alvo, QEvent* e) {
  if (e->type() == QEvent::Resize && alvo == Controle("pPanelBaseGraficosEsquerda")) {
    dm_.Protege(this, [this] { AjustaGraficosPequenos(); });
    return false;
  }
  if (e->type() == QEvent::Resize && alvo == Controle("pPanelBaseGraficosCentro")) {
    dm_.Protege(this, [this] { AjustaGraficoCentral(); });
    return false;
  }
  if (e->type() == QEvent::Resize && alvo == paginaEsquerda_->widget(0)) {
    dm_.Protege(this, [this] { AjustaTendencias(); });
    return false;
  }
  if (e->type() != QEvent::MouseButtonPress) return false;
  const auto* m = static_cast<QMouseEvent*>(e);
  // property() returns an invalid QVariant for a widget without the tag, and that is how other
  // widgets are told apart. The index 0 is a valid tag, so the test must be isValid and not the
  // number itself.
  const QVariant grafico = alvo->property("TagGrafico");
  if (grafico.isValid()) {
    dm_.Protege(this, [&] { pSLGgraphGraficosMouseDown(grafico.toInt(), m->button()); });
    return false;
  }
  const QVariant marcador = alvo->property("TagMarcador");
  if (marcador.isValid()) dm_.Protege(this, [&] { pShapeMarcador1MouseDown(marcador.toInt()); });
  return false;
}

// What each console mode does to the gas graphs.
void TpJanelaMonitorECG::PreparaGraficosDoModo(int modo) {
  // Units and scales have to be settled before anything is plotted, so review mode calls this
  // ahead of its drawing loop.
  const auto ajustaEixos = [this] {
    AjustaUnidadeVO2();
    AjustaEixoST();
    AjustaEixoPotencia();
    AjustaRotulosVE(false);
  };
  // The reference lines take the screen colours of the settings.
  TReferenciasGrafico& referencias = ReferenciasGrafico();
  referencias.CorFCMaxPrev = static_cast<TColor>(static_cast<int>(config_.CorTelaFCMaxPrev));
  referencias.CorMVV = static_cast<TColor>(static_cast<int>(config_.CorTelaMVV));
  referencias.CorCV = static_cast<TColor>(static_cast<int>(config_.CorTelaCV));
  referencias.CorCI = static_cast<TColor>(static_cast<int>(config_.CorTelaCI));
  const auto reiniciaMarcadores = [this] {
    MostraValoresAmostraGas(0);
    AtualizaMarcadoresGas();
    AtualizaQuadrosMarcadores();
  };
  // Scales and markers were reset with the rest of the exam (ReiniciaDadosDoExame).
  if (modo == MODO_OCIOSO) {
    ajustaEixos();
    reiniciaMarcadores();
  } else if (modo == MODO_EXAME) {
    // An exam resets the values and markers only; the axes keep the settings they already have.
    reiniciaMarcadores();
  } else if (modo == MODO_REVISAO) {
    ajustaEixos();
    reiniciaMarcadores();
    // In review the samples are already there, so all the graphs, the large one included, are
    // drawn at once, or just their reference lines if the table is empty.
    for (auto& g : graficos_) {
      if (cursorAmostrasGas_->RecordCount() == 0)
        g->DesenhaReferencias();
      else
        g->PlotaTodos(false);
    }
  } else if (modo == MODO_FINALIZADO) {
    // A finished exam keeps its curves and markers. Only the value panels are refreshed, to the
    // record under the current marker, and only if the markers are shown.
    TGrafico& c = *Grafico(GraficoCentral);
    if (c.MarcadoresMostrados) MostraValoresAmostraGas(c.PegaRegistroMarcador());
  }
}
