// Trend graphs of the monitor page, exercise power and the unit-dependent metabolic axes.
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <array>
#include <cstring>

#include "AplicacaoConfiguracoes.h"
#include "CronometroExame.h"
#include "DataModuleTolvex.h"
#include "Numbers.h"
#include "RegrasGraficos.h"
#include "ServicosJanelas.h"
#include "TEletro.h"
#include "TErgometria.h"
#include "GeometriaTelas.h"
#include "TMediasEletro.h"
#include "TGrafico.h"
#include "dvlGraph.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"

namespace {

// Builds a graph whose X axis starts at three divisions of one unit each, while the Y scale,
// origin and decimals come from the caller. X is counted in steps of 0.25 per stored point, so the
// starting width holds 12 points before the scale has to grow.
TdvlGraph* NovaTendencia(QWidget* pai, const char* nome, double escalaY, int divisoesY, double origemY, int decimais) {
  auto* g = new TdvlGraph(pai);
  g->setObjectName(nome);
  g->SetTitle(QString());
  g->XAxis()->SetAxisLabel(QString());
  g->YAxis()->SetAxisLabel(QString());
  g->XAxis()->SetScalePerDivision(1);
  g->XAxis()->SetNumberOfDivisions(3);
  g->XAxis()->SetOriginValue(0);
  g->XAxis()->SetNumberOfDecimals(0);
  g->XAxis()->SetDivisionWidth(50);
  g->YAxis()->SetScalePerDivision(escalaY);
  g->YAxis()->SetNumberOfDivisions(divisoesY);
  g->YAxis()->SetOriginValue(origemY);
  g->YAxis()->SetNumberOfDecimals(decimais);
  // Grown to the room of the page by AjustaTendencias.
  g->YAxis()->SetDivisionWidth(4);
  g->SetMinorGridDivisions(5);
  g->SetMinorYGridDivisions(5);
  return g;
}

// Reads the value at a 4-byte index, so index 2 starts at byte 8. There is no bounds check: the
// caller keeps the index within the stream. Copying with memcpy avoids alignment and aliasing
// trouble.
std::int32_t MainGraficosLeInt32(const QByteArray& s, int indice) {
  std::int32_t v = 0;
  std::memcpy(&v, s.constData() + indice * 4, 4);
  return v;
}

float MainGraficosLeFloat32(const QByteArray& s, int indice) {
  float v = 0;
  std::memcpy(&v, s.constData() + indice * 4, 4);
  return v;
}

// The graph's pen after an empty display list.
void MainGraficosCaneta(TdvlGraph* g, TColor cor, int largura) {
  g->SetPlotColor(cor);
  g->SetPenWidth(largura);
}

// The settings that keep a trend graph's look.
struct MainGraficosAparencia {
  TdvlGraph* g;
  // References into the settings object, not copies: assigning through them changes the settings,
  // even from a const entry, and an entry must not outlive the settings it was built from.
  TAtomico<int>&fundo, &maior, &menor, &traco, &espessura;
};

// Pairs each graph with its own group of settings, so that saving and applying a look run over the
// same table and cannot disagree about which setting belongs where.
std::array<MainGraficosAparencia, 3> MainGraficosAparencias(TdvlGraph* fc, TdvlGraph* st, TdvlGraph* pa,
                                                          TpFrmDialogoConfigGerais& c) {
  return {{{fc, c.FundoGraficoFC, c.GridMaiorFC, c.GridMenorFC, c.TracoTelaFC, c.EspessuraTracoFC},
           {st, c.FundoGraficoST, c.GridMaiorST, c.GridMenorST, c.TracoTelaST, c.EspessuraTracoST},
           {pa, c.FundoGraficoPA, c.GridMaiorPA, c.GridMenorPA, c.TracoTelaPA, c.EspessuraTracoPA}}};
}

// A double-click on a trend graph.
class MainGraficosDuploClique : public QObject {
 public:
  MainGraficosDuploClique(std::function<void(TdvlGraph*)> aoClicar, QObject* dono)
      : QObject(dono), aoClicar_(std::move(aoClicar)) {}
  // Consumes the double-click by returning true, so the watched object never handles it itself.
  // Other events go on to the base class untouched.
  bool eventFilter(QObject* alvo, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonDblClick) {
      if (auto* g = dynamic_cast<TdvlGraph*>(alvo)) aoClicar_(g);
      return true;
    }
    return QObject::eventFilter(alvo, e);
  }

 private:
  std::function<void(TdvlGraph*)> aoClicar_;
};

}  // namespace

// Titles and graphs placed by AjustaTendencias, so that the graphs never hold the page taller than its room.
void TpJanelaMonitorECG::CriaTendencias(QWidget* pagina) {
  const struct {
    const char* titulo;
    const char* nomeTitulo;
    // A pointer to member lets the loop below assign each new graph to its own field of the
    // window.
    TdvlGraph* TpJanelaMonitorECG::*campo;
    const char* nome;
    double escala;
    int divisoes;
    double origem;
    int decimais;
  } tendencias[] = {
      {"STY (mV)", "pStaticTextTituloGraficoST", &TpJanelaMonitorECG::pSLGgraphST, "pSLGgraphST", 0.25, 4, -0.5, 2},
      {"FC (bpm)", "pStaticTextTituloGraficoFC", &TpJanelaMonitorECG::pSLGgraphFC, "pSLGgraphFC", 80, 3, 0, 0},
      {"PAS/PAD (mmHg)", "pStaticTextTituloGraficoPA", &TpJanelaMonitorECG::pSLGgraphPA, "pSLGgraphPA", 100, 3, 0, 0},
  };
  // A double-click edits the graph's look; on OK the settings keep it.
  auto* duploClique = new MainGraficosDuploClique(
      [this](TdvlGraph* g) {
        const auto& janela = JanelasConsole().ConfigGrafico;
        // With no dialog registered, or when it returns false, the settings stay as they were.
        if (!janela || !janela(this, g)) return;
        for (const auto& c : MainGraficosAparencias(pSLGgraphFC, pSLGgraphST, pSLGgraphPA, config_)) {
          // The clicked graph is found by pointer, and its current look is copied into the
          // matching settings.
          if (c.g != g) continue;
          c.fundo = static_cast<int>(g->PlotAreaColor());
          c.maior = static_cast<int>(g->MajorGridColor());
          c.menor = static_cast<int>(g->MinorGridColor());
          c.traco = static_cast<int>(g->PenColor());
          c.espessura = g->PenWidth();
        }
        config_.AlteracoesPendentes = true;
      },
      this);
  // The table order, ST then FC then PA, is the order from top to bottom that AjustaTendencias
  // also uses.
  for (const auto& t : tendencias) {
    Registra(t.nomeTitulo, new QLabel(t.titulo, pagina));
    this->*t.campo = NovaTendencia(pagina, t.nome, t.escala, t.divisoes, t.origem, t.decimais);
    (this->*t.campo)->installEventFilter(duploClique);
  }
  // The width leaves 2 pixels on either side of the graph. The height is a fixed floor, since the
  // graphs are fitted to the page later.
  pagina->setMinimumSize(pSLGgraphST->width() + 4, 240);
}

// The three trend graphs, each under its title, share the height of their page (2 pixels apart).
void TpJanelaMonitorECG::AjustaTendencias() {
  const QWidget* pagina = paginaEsquerda_->widget(0);
  const char* titulos[] = {"pStaticTextTituloGraficoST", "pStaticTextTituloGraficoFC", "pStaticTextTituloGraficoPA"};
  TdvlGraph* const graficos[] = {pSLGgraphST, pSLGgraphFC, pSLGgraphPA};
  // The 8 pixels are the 2 above the first title plus 2 below each of the three graphs. The title
  // heights come off next, and what is left is shared equally by the graphs.
  int livre = pagina->height() - 8;
  for (const char* titulo : titulos) livre -= Controle(titulo)->sizeHint().height();
  int y = 2;
  for (int k = 0; k < 3; ++k) {
    QWidget* titulo = Controle(titulos[k]);
    titulo->setGeometry(2, y, pagina->width() - 4, titulo->sizeHint().height());
    y += titulo->height();
    TAxis* eixo = graficos[k]->YAxis();
    // The second argument is the part of the graph's height that does not stretch: total height
    // less divisions times division width. A graph 42 high with 3 divisions of 4 has 30 fixed, and
    // only the rest can go to the divisions.
    eixo->SetDivisionWidth(DivisaoQueCabe(livre / 3, graficos[k]->height() - eixo->NumberOfDivisions() * eixo->DivisionWidth(),
                                          eixo->NumberOfDivisions()));
    graficos[k]->move(2, y);
    // The height is read again here because the new division width may have changed it; the next
    // title is placed from the result.
    y += graficos[k]->height() + 2;
  }
  RedesenhaTendencias();
}

// Clearing drops the drawn curves and they are not drawn again here, so a caller that needs them
// must follow with RedesenhaTendencias.
void TpJanelaMonitorECG::AplicaCoresTendencias() {
  for (const auto& c : MainGraficosAparencias(pSLGgraphFC, pSLGgraphST, pSLGgraphPA, config_)) {
    c.g->SetPlotBackGroundColor(static_cast<TColor>(c.fundo));
    c.g->SetMajorGridColor(static_cast<TColor>(c.maior));
    c.g->SetMinorGridColor(static_cast<TColor>(c.menor));
    // The pen is set after Clear, not before, because an emptied display list needs its colour and
    // width given again.
    c.g->Clear();
    MainGraficosCaneta(c.g, static_cast<TColor>(c.traco), c.espessura);
  }
}

namespace {
// Reads the pen before clearing and puts it back afterwards, so a look chosen by the user survives
// each redraw.
void MainGraficosLimpaTendencias(TdvlGraph* const (&g)[3]) {
  for (TdvlGraph* grafico : g) {
    const TColor cor = grafico->PenColor();
    const int largura = grafico->PenWidth();
    grafico->Clear();
    MainGraficosCaneta(grafico, cor, largura);
  }
}
}  // namespace

// Rebuilds the three graphs from stored data: heart rate and ST from their streams, pressure from
// its table. It may be called at any time, since it clears before drawing.
void TpJanelaMonitorECG::RedesenhaTendencias() {
  TdvlGraph* const todos[3] = {pSLGgraphFC, pSLGgraphST, pSLGgraphPA};
  // With either stream absent the three graphs are left empty, pressure included.
  if (!StreamFC || !StreamST) {
    MainGraficosLimpaTendencias(todos);
    return;
  }
  // The shorter stream decides the count, so a half-written pair is ignored: 40 and 36 bytes give
  // 9 points.
  const int n = static_cast<int>(std::min(StreamFC->size(), StreamST->size()) / 4);
  const int s = EscalaTendenciaPorPontos(n);
  // The ST graph's scale stands for all three, which are always changed together to keep their
  // time axes aligned.
  if (s != static_cast<int>(pSLGgraphST->XAxis()->ScalePerDivision()))
    for (TdvlGraph* g : todos) g->XAxis()->SetScalePerDivision(s);
  const bool mm = config_.UnidadeAmplitude == 1;
  const EixoTendenciaST eixo = EixoTendenciaDoST(mm);
  pSLGgraphST->YAxis()->SetScalePerDivision(eixo.Escala);
  pSLGgraphST->YAxis()->SetOriginValue(eixo.Origem);
  pSLGgraphST->YAxis()->SetNumberOfDecimals(eixo.Decimais);
  TextoControle("pStaticTextTituloGraficoST", eixo.Titulo);

  MainGraficosLimpaTendencias(todos);
  for (int k = 1; k <= n; ++k) {
    const int h = MainGraficosLeInt32(*StreamFC, k - 1);
    // The stream keeps ST in one unit and the factor is applied while drawing, so a change of unit
    // needs a redraw but no conversion of stored data.
    const float v = MainGraficosLeFloat32(*StreamST, k - 1) * eixo.Fator;
    // The first point has no predecessor, so it is given one at time 0 with the same values: the
    // curve opens with a flat piece from 0 to 0.25.
    if (k == 1) anteriorRedesenho_ = {0, h, v};
    // Four points make one unit of X, so point 6 falls at 1.5. This matches the counter divided by
    // 60 in AdicionaPontoTendencia when the counter advances 15 per point.
    const float t = 0.25f * static_cast<float>(k);
    pSLGgraphFC->SegmentoMedido(anteriorRedesenho_.Tempo, ValorMedido(anteriorRedesenho_.FC), t, ValorMedido(h));
    pSLGgraphST->SegmentoMedido(anteriorRedesenho_.Tempo, anteriorRedesenho_.ST, t, v);
    anteriorRedesenho_ = {t, h, v};
  }

  // Pressure bars, each at the trend time it was taken at.
  TClientDataSet& p = dm_.pTableRegistrosPressao;
  // The curves are already drawn by now; without pressure records just the bars are left out.
  if (!p.Active() || p.RecordCount() == 0) return;
  QVector<int> fases;
  // A first pass collects the phases to choose the starting bar. Both passes move the table's own
  // cursor, and the second leaves it at the end.
  for (p.First(); !p.Eof(); p.Next()) fases << p.FieldByName("FASE").AsInteger();
  const int primeira = PrimeiraBarraPressao(fases);
  // The chosen index counts from 0 and record numbers from 1, so index 2 becomes record 3.
  p.SetRecNo(primeira + 1);
  for (; !p.Eof(); p.Next()) {
    const float x = XBarraPressao(TempoTendenciaPressao(p.FieldByName("FASE").AsInteger(),
                                                        p.FieldByName("SEGUNDOSTOTAL").AsInteger(), TempoFimEsforco));
    pSLGgraphPA->BarraMedida(x, ValorMedido(p.FieldByName("PAS").AsInteger()),
                             ValorMedido(p.FieldByName("PAD").AsInteger()));
  }
}

// Gives the ST level of the rhythm channel, or NaoMedido when there is no module, no samples, a
// channel outside the range or no averages to fetch. The pointer is tested first because the later
// tests use it.
float TpJanelaMonitorECG::NivelSTDoCanalRitmo() const {
  TMediasEletro medias;
  const int canal = config_.NumeroCanalRitmo;
  // A silent module's averaged beats are those from before the silence: nothing is measured.
  if (!eletro_ || eletro_->SemAmostras() || canal < 0 || canal >= static_cast<int>(medias.NivelST.size()) ||
      !eletro_->PegaMedias(medias))
    return NaoMedido;
  return medias.NivelST[static_cast<std::size_t>(canal)];
}

// Extends the curves by one segment instead of redrawing them. The new point must already be in
// both streams, since its values are read back from there.
void TpJanelaMonitorECG::AdicionaPontoTendencia(bool primeiro) {
  const int c = ContadorTendencia;
  const int s = EscalaTendenciaPorContador(c);
  if (s != static_cast<int>(pSLGgraphST->XAxis()->ScalePerDivision())) {
    for (TdvlGraph* g : {pSLGgraphFC, pSLGgraphST, pSLGgraphPA}) g->XAxis()->SetScalePerDivision(s);
    // A new scale moves what is already drawn, so the curves are rebuilt. For the first point this
    // is skipped because the redraw below does it anyway.
    if (!primeiro) RedesenhaTendencias();
  }
  // The point last appended to the streams.
  const int ultimo = static_cast<int>(std::min(StreamFC->size(), StreamST->size()) / 4) - 1;
  const int fc = MainGraficosLeInt32(*StreamFC, ultimo);
  const float st = MainGraficosLeFloat32(*StreamST, ultimo);
  if (primeiro) {
    RedesenhaTendencias();
    // The start of the incremental curve is kept apart from anteriorRedesenho_, so a full redraw
    // does not disturb where the next segment begins.
    anteriorPonto_ = {0, fc, st};
  }
  const float fator = EixoTendenciaDoST(config_.UnidadeAmplitude == 1).Fator;
  const float t = static_cast<float>(c) / 60.0f;
  pSLGgraphFC->SegmentoMedido(anteriorPonto_.Tempo, ValorMedido(anteriorPonto_.FC), t, ValorMedido(fc));
  // The previous ST is kept without the factor, unlike in the redraw, and both ends are converted
  // here. A unit changed between two points therefore still gives a segment in one unit.
  pSLGgraphST->SegmentoMedido(anteriorPonto_.Tempo, anteriorPonto_.ST * fator, t, st * fator);
  anteriorPonto_ = {t, fc, st};
}

// Draws the bar of the record the table's cursor stands on, so the caller must have it on the new
// measurement.
void TpJanelaMonitorECG::AdicionaPressaoTendencia(bool limpa) {
  TClientDataSet& p = dm_.pTableRegistrosPressao;
  if (!p.Active() || p.RecordCount() == 0) return;
  if (limpa) {
    // The helper takes exactly three graphs, so the pressure graph is repeated to clear it without
    // touching the other two.
    TdvlGraph* const so[3] = {pSLGgraphPA, pSLGgraphPA, pSLGgraphPA};
    MainGraficosLimpaTendencias(so);
  }
  const float x = XBarraPressao(ContadorTendencia);
  pSLGgraphPA->BarraMedida(x, ValorMedido(p.FieldByName("PAS").AsInteger()),
                           ValorMedido(p.FieldByName("PAD").AsInteger()));
}

// ---------------------------------------------------------------- power and axes

void TpJanelaMonitorECG::CalculaPotencia(float velocidadeOuCarga, float inclinacao) {
  const TClientDataSet& e = dm_.pTableErgometrias;
  // With the table closed or empty the weight passed on is 0.
  const float peso = e.Active() && e.RecordCount() > 0 ? static_cast<float>(e.FieldByName("PESO").AsFloat()) : 0.0f;
  const PotenciaExercicio p = CalculaPotenciaExercicio(config_.TipoErgometro != 0, velocidadeOuCarga, inclinacao, peso);
  ValoresGas.Potencia = p.Potencia;
  ValoresGas.PotenciaRel = p.PotenciaRelativa;
  // Both power values are stored whatever the setting; config_.Potencia affects the panel's text.
  TextoControle("pPanelPotencia", TextoPotencia(p, config_.Potencia));
}

// An idle window gets the update and no drawing. Otherwise the reference lines are drawn while
// there are no gas samples, and the plotted samples once there are.
void TpJanelaMonitorECG::RedesenhaGrafico(TGrafico& g) {
  g.Atualiza(false);
  if (modo_ == MODO_OCIOSO) return;
  if (cursorAmostrasGas_->RecordCount() == 0)
    g.DesenhaReferencias();
  else
    g.PlotaTodos(false);
}

namespace {
bool MainGraficosCentralMostra(TGrafico& c, std::initializer_list<const char*> campos) {
  // The counts are tested before the first items are read, so a central graph with an empty axis
  // simply does not match.
  if (c.EixoX->Count() == 0 || !c.EixoX->Item(0)->Campo.E("TEMPO") || c.EixoY->Count() == 0) return false;
  for (const char* campo : campos)
    if (c.EixoY->Item(0)->Campo.E(campo)) return true;
  return false;
}

// Changes the graph's own axis data and the drawn axis together, so the two stay in step. It needs
// at least one Y variable and does not redraw.
void MainGraficosAplicaEixoY(TGrafico& g, const EixoDeUnidade& e) {
  TVariavel* v = g.EixoY->Item(0);
  if (v->Legenda) v->Legenda->setText(e.Legenda);
  v->Campo.Nome = e.Campo;
  g.EixoY->Escala = g.EixoY->EscalaPadrao = e.Escala;
  g.EixoY->Decimais = e.Decimais;
  if (e.MudaOrigem) g.EixoY->Origem = e.Origem;
  g.Grafico->YAxis()->SetScalePerDivision(e.Escala);
  g.Grafico->YAxis()->SetNumberOfDecimals(e.Decimais);
  // The origin comes from the axis data, so a unit that does not change it keeps the one in use.
  g.Grafico->YAxis()->SetOriginValue(g.EixoY->Origem);
}
}  // namespace

void TpJanelaMonitorECG::AjustaEixoST() {
  const EixoDeUnidade e = EixoST(config_.UnidadeAmplitude == 1);
  TGrafico& central = *Grafico(GraficoCentral);
  // Both field names are accepted because the central graph may still be bound to the unit in use
  // before the change.
  const bool comCentral = MainGraficosCentralMostra(central, {"STMM", "STMV"});
  for (TGrafico* g : {Grafico(6), comCentral ? &central : nullptr}) {
    if (!g) continue;
    MainGraficosAplicaEixoY(*g, e);
    RedesenhaGrafico(*g);
  }
  // The labels are placed after the axes have their new scale and decimals.
  PosicionaRotulosEixos(6, false);
  if (comCentral) PosicionaRotulosEixos(GraficoCentral, true);
}

void TpJanelaMonitorECG::AjustaEixoPotencia() {
  const EixoDeUnidade e = EixoPotencia(config_.Potencia);
  TextoControle("pGroupBoxPotencia", e.Grupo);
  TGrafico& central = *Grafico(GraficoCentral);
  const bool comCentral = MainGraficosCentralMostra(central, {"POTENCIA", "POTENCIAREL"});
  for (TGrafico* g : {Grafico(9), comCentral ? &central : nullptr}) {
    if (!g) continue;
    MainGraficosAplicaEixoY(*g, e);
    RedesenhaGrafico(*g);
  }
  PosicionaRotulosEixos(9, false);
  if (comCentral) PosicionaRotulosEixos(GraficoCentral, true);
}

void TpJanelaMonitorECG::AjustaRotulosVE(bool atualizaPaineis) {
  // The report's labels are changed through a hook, and skipped when none is registered.
  if (const auto& rotulo = JanelasConsole().RotuloRelatorio) {
    rotulo("pLabelVEMaximo", "VE máximo (BTPS)");
    rotulo("pLabelTabelaVE", "VE BTPS");
  }
  TextoControle("pGroupBoxVE", "VE BTPS(l/min)");
  if (atualizaPaineis) {
    TextoControle("pPanelVE", TextoGas(ValoresGas.VE, 1, true));
    TextoControle("pPanelVEVO2", TextoGas(ValoresGas.VEVO2, 1, true));
    TextoControle("pPanelVEVCO2", TextoGas(ValoresGas.VEVCO2, 1, true));
    TextoControle("pPanelFEO2", TextoGas(ValoresGas.FeO2, 2, true));
    TextoControle("pPanelFECO2", TextoGas(ValoresGas.FeCO2, 2, true));
    TextoControle("pPanelVC", TextoGas(ValoresGas.VC, 2, true));
  }
  for (int i : {1, 8}) Grafico(i)->EixoY->Item(0)->Legenda->setText("VE BTPS");
  Grafico(10)->EixoX->Item(0)->Legenda->setText("VE BTPS");
  // The pairs each graph shows, bound to their fields again.
  const struct {
    int indice;
    const char* x;
    std::initializer_list<const char*> y;
  } pares[] = {{1, "TEMPO", {"VE"}},         {3, "TEMPO", {"VEVO2", "VEVCO2"}}, {7, "TEMPO", {"FEO2", "FECO2"}},
               {8, "VCO2", {"VE"}},          {10, "VE", {"VC"}}};
  TGrafico& central = *Grafico(GraficoCentral);
  bool comCentral = false;
  for (const auto& par : pares) {
    TGrafico& g = *Grafico(par.indice);
    g.EixoX->Item(0)->Campo.Nome = par.x;
    int k = 0;
    for (const char* y : par.y) g.EixoY->Item(k++)->Campo.Nome = y;
    // The central graph matches when its X field and its first Y fields, in order, are those of
    // the pair. For graph 3 that means VEVO2 then VEVCO2; the count is tested first so that no
    // missing item is read.
    if (central.EixoX->Count() > 0 && central.EixoY->Count() >= k && central.EixoX->Item(0)->Campo.E(par.x)) {
      bool igual = true;
      k = 0;
      for (const char* y : par.y) igual = igual && central.EixoY->Item(k++)->Campo.E(y);
      comCentral = comCentral || igual;
    }
    RedesenhaGrafico(g);
  }
  // The central graph is redrawn once, after the loop, however many pairs it matched.
  if (comCentral) RedesenhaGrafico(central);
  PosicionaRotulosEixos(1, false);
  PosicionaRotulosEixos(10, false);
  if (comCentral) PosicionaRotulosEixos(GraficoCentral, true);
}

// What a settings change does to the trend and gas graphs.
void TpJanelaMonitorECG::AplicaConfiguracoesGraficos(const TInstantaneoConfiguracao& antes,
                                                     const TInstantaneoConfiguracao& depois) {
  if (modo_ == MODO_EXAME && Fase == 30 && antes.UnidadeAmplitude != depois.UnidadeAmplitude) RedesenhaTendencias();
  TGrafico& central = *Grafico(GraficoCentral);
  // The loop below moves the current marker to reach each colour, so the selection is saved here
  // and restored for the graphs afterwards.
  const int atual = central.MarcadorAtual;
  const TColor cores[3] = {static_cast<TColor>(static_cast<int>(config_.CorTelaMarcador1)),
                           static_cast<TColor>(static_cast<int>(config_.CorTelaMarcador2)),
                           static_cast<TColor>(static_cast<int>(config_.CorTelaMarcador3))};
  for (int k = 0; k < 3; ++k) {
    central.MarcadorAtual = k;
    // The central graph's colour stands for the others: when it already agrees with the setting,
    // no graph is recoloured for this marker.
    if (central.PegaCorMarcador() == cores[k]) continue;
    for (auto& g : graficos_) {
      g->MarcadorAtual = k;
      g->AlteraCorMarcador(cores[k]);
    }
  }
  AjustaUnidadeVO2();
  AjustaEixoST();
  AjustaEixoPotencia();
  AjustaRotulosVE(true);
  MarcadorAtualDeTodos(atual);
  if ((modo_ == MODO_REVISAO || modo_ == MODO_FINALIZADO) && central.MarcadoresMostrados)
    MostraValoresAmostraGas(central.PegaRegistroMarcador());
  AtualizaQuadrosMarcadores();
  AtualizaNomesMarcadores();
  const TClientDataSet& e = dm_.pTableErgometrias;
  if (modo_ == MODO_OCIOSO || !e.Active() || e.RecordCount() == 0) return;
  // One marker without a positive position is enough to stop here, leaving the evaluation values
  // unchanged.
  for (int k = 1; k <= 3; ++k)
    if (e.FieldByName(QString("POSICAOMARCADOR%1").arg(k)).AsInteger() <= 0) return;
  const bool maximo = antes.MarcadorMaximo != depois.MarcadorMaximo, limiar = antes.MarcadorLA != depois.MarcadorLA;
  if (maximo) CopiaMarcadorParaMaxAval();
  if (limiar) CopiaMarcadorParaLAAval();
  // The derived indices are recalculated once, after both copies, so that they use the new values
  // of either marker.
  if (maximo || limiar) RecalculaIndicesDerivados();
}
