/*
 * Prints an exam's graphs on report pages: the FC, ST, PAS/PAD and DP trends, two blocks of small
 * graphs copied from the console's, and one large graph. DoExame gathers the exam's values from
 * the data module's tables, and the print methods work from that structure. A block's labels and
 * shapes are filled in first, then the block is printed, and then the graphs are placed over its
 * frames, at positions worked back from the report cursor. The graph controls are members reused
 * between prints, so their axes are set again each time. Consulta is polled between steps, and a
 * true answer makes the print method return false.
 */
#include "PaginasGraficos.h"

#include <algorithm>
#include <optional>

#include "DataModuleTolvex.h"
#include "EscalasGraficos.h"
#include "TClientDataSet.h"
#include "TGrafico.h"
#include "TabelaGraficosMetabolicos.h"
#include "frmDialogoConfigGerais.h"
#include "frmRelatorio.h"

namespace {

// Reads one colour setting through a pointer to member, so each caller names both the setting and
// the colour to use while the configuration dialog object does not exist.
TColor PaginasGraficosCor(const TAtomico<int> TpFrmDialogoConfigGerais::*campo, TColor padrao) {
  return pFrmDialogoConfigGerais ? static_cast<TColor>(static_cast<int>(pFrmDialogoConfigGerais->*campo)) : padrao;
}

int PaginasGraficosEspessura() {
  return pFrmDialogoConfigGerais ? static_cast<int>(pFrmDialogoConfigGerais->EspessuraTracoPapel) : 10;
}

// Print colours of the markers 1 to 3.
std::array<TColor, 3> PaginasGraficosCoresMarcadores() {
  return {PaginasGraficosCor(&TpFrmDialogoConfigGerais::CorImpressaoMarcador1, 16711680),
          PaginasGraficosCor(&TpFrmDialogoConfigGerais::CorImpressaoMarcador2, 65280),
          PaginasGraficosCor(&TpFrmDialogoConfigGerais::CorImpressaoMarcador3, 255)};
}

// While the graphs are copied onto paper their reference lines take the print colours.
class PaginasGraficosCoresReferencias {
 public:
  // The member initialiser copies the shared reference settings before the body overwrites their
  // colours; with the order reversed, the destructor would put the print colours back instead of
  // the screen's. The settings are global, so an instance must live for the whole copy and print
  // of a graph.
  PaginasGraficosCoresReferencias() : tela_(ReferenciasGrafico()) {
    TReferenciasGrafico& r = ReferenciasGrafico();
    r.CorFCMaxPrev = PaginasGraficosCor(&TpFrmDialogoConfigGerais::CorImpressaoFCMaxPrev, 255);
    r.CorMVV = PaginasGraficosCor(&TpFrmDialogoConfigGerais::CorImpressaoMVV, 16711935);
    r.CorCV = PaginasGraficosCor(&TpFrmDialogoConfigGerais::CorImpressaoCV, 255);
    r.CorCI = PaginasGraficosCor(&TpFrmDialogoConfigGerais::CorImpressaoCI, 16711680);
  }
  ~PaginasGraficosCoresReferencias() { ReferenciasGrafico() = tela_; }
  // A copy would have its own destructor, which could restore the screen colours while the first
  // object still needs the print ones.
  PaginasGraficosCoresReferencias(const PaginasGraficosCoresReferencias&) = delete;
  PaginasGraficosCoresReferencias& operator=(const PaginasGraficosCoresReferencias&) = delete;

 private:
  TReferenciasGrafico tela_;
};

// Settings that stay the same for every print, applied once per control by the constructor. The
// title font is read, altered and set back, so its other attributes are kept.
void PaginasGraficosPreparaControle(TdvlGraph& g) {
  g.LimpaTitulos();
  g.SetColor(clWhite);
  g.SetBorder(false);
  TFont titulo = g.TitleFont();
  titulo.Name = "Arial";
  titulo.Bold = true;
  g.SetTitleFont(titulo);
  g.resize(400, 360);
}

// Takes the defaults from a newly built axis of the same kind, so no default numbers have to be
// repeated here. Only these four settings are reset.
void PaginasGraficosEixoPadrao(TAxis& eixo) {
  const TAxis padrao(eixo.AxisKind());
  eixo.SetNumberOfDivisions(padrao.NumberOfDivisions());
  eixo.SetOriginValue(padrao.OriginValue());
  eixo.SetScalePerDivision(padrao.ScalePerDivision());
  eixo.SetNumberOfDecimals(padrao.NumberOfDecimals());
}

}  // namespace

// Units per division for a range spread over three divisions with 5% to spare, cut to a whole
// number. From 60 to 170 it is 110 * 1.05 / 3 = 38.5, so 38. A range of 2 gives 0.7, which is cut
// to 0 and raised to 1, since a scale of 0 would leave the axis without extent.
int EscalaDaFaixa(int menor, int maior) {
  if (maior == menor) return 1;
  return std::max(1, static_cast<int>((maior - menor) * 1.05 / 3));
}

// Units per x division, never below 1 for n of 0 or more, and one more for every 12 full points.
// At four points a minute that is a step every three minutes: 11 points give 1, 12 give 2 and 40
// give 4.
int EscalaXDosPontos(int n) { return n / 12 + 1; }

TDadosGraficosExame TDadosGraficosExame::DoExame() {
  TDadosGraficosExame d;
  // Without a data module the structure goes back as constructed, and the same holds for either
  // part whose table is not open. An exam table that is open but empty is skipped too, as there is
  // no current row to read.
  if (!pDataModuleTolvex) return d;
  TClientDataSet& erg = pDataModuleTolvex->pTableErgometrias;
  if (erg.Active() && !erg.IsEmpty()) {
    d.AmostrasFC = erg.FieldByName("AMOSTRASFC").AsBytes();
    d.AmostrasST = erg.FieldByName("AMOSTRASST").AsBytes();
    d.FCMaxPrev = erg.FieldByName("FCMAXPREV").AsFloat();
    d.MVV = erg.FieldByName("MVV").AsFloat();
    d.CV = erg.FieldByName("CV").AsFloat();
    d.CI = erg.FieldByName("CI").AsFloat();
  }
  TClientDataSet& pressao = pDataModuleTolvex->pTableRegistrosPressao;
  if (pressao.Active()) {
    // The loop moves the cursor of a table the rest of the program shares, so its record number is
    // kept and restored afterwards. It is restored only when above 0, that is, when there was a
    // record to return to.
    const int atual = pressao.RecNo();
    for (pressao.First(); !pressao.Eof(); pressao.Next())
      d.Pressao.push_back({pressao.FieldByName("SEGUNDOSTOTAL").AsFloat(), pressao.FieldByName("PAS").AsInteger(),
                           pressao.FieldByName("PAD").AsInteger(), pressao.FieldByName("DP").AsInteger(),
                           pressao.FieldByName("FASE").AsInteger()});
    if (atual > 0) pressao.SetRecNo(atual);
  }
  return d;
}

TPaginasGraficos::TPaginasGraficos(TpFrmRelatorio& relatorio)
    : pSLGgraphFC(std::make_unique<TdvlGraph>()),
      pSLGgraphPA(std::make_unique<TdvlGraph>()),
      pSLGgraphST(std::make_unique<TdvlGraph>()),
      pSLGgraphDP(std::make_unique<TdvlGraph>()),
      pSLGgraphMetabolico(std::make_unique<TdvlGraph>()),
      pGraficoMetabolicoGrande(std::make_unique<TdvlGraph>()),
      rel_(relatorio) {
  for (TdvlGraph* g : {pSLGgraphFC.get(), pSLGgraphPA.get(), pSLGgraphST.get(), pSLGgraphDP.get(),
                       pSLGgraphMetabolico.get(), pGraficoMetabolicoGrande.get()})
    PaginasGraficosPreparaControle(*g);
}

TPaginasGraficos::~TPaginasGraficos() = default;

// Null when there is no block, no child of that name, or a child that is not a label; a data-aware
// text passes, as it derives from TRotuloBloco. The copying and legend methods accept null entries
// and skip them.
TRotuloBloco* TPaginasGraficos::Rotulo(TBloco* bloco, const QString& nome) const {
  return bloco ? dynamic_cast<TRotuloBloco*>(bloco->Controle(nome)) : nullptr;
}

// The place and size are pixels already divided by the report's resolution. The canvas is lent to
// the control for this call only and taken back whatever the result, so the control keeps no
// pointer to a finished page.
void TPaginasGraficos::ImprimeControle(TdvlGraph& grafico, float left, float top, float width, float height) {
  // The running print job's page, else the current page image.
  grafico.PrinterCanvas = rel_.CanvasPagina();
  const bool ok = grafico.PrinterCanvas &&
                  grafico.Imprime(left, top, width, height, static_cast<int>(rel_.ResolucaoX),
                                  static_cast<int>(rel_.ResolucaoY));
  grafico.PrinterCanvas = nullptr;
  // A graph that could not be drawn does not stop the print: its title, or a general name when it
  // has none, is added to GraficosFalhos. With no page canvas at all nothing is recorded.
  if (!ok && rel_.CanvasPagina()) GraficosFalhos << (grafico.Title().isEmpty() ? QString("Gráfico") : grafico.Title());
}

// Returns false as soon as Consulta answers true, at 10 before the block, at 40 after it or at 100
// at the end. What was painted by then stays on the page.
bool TPaginasGraficos::ImprimeGraficos(const TDadosGraficosExame& dados) {
  TdvlGraph *fc = pSLGgraphFC.get(), *pa = pSLGgraphPA.get(), *st = pSLGgraphST.get(), *dp = pSLGgraphDP.get();
  // Each print starts from the controls' own axes, never from the exam printed before.
  for (TdvlGraph* g : {fc, pa, st, dp}) {
    for (TAxis* eixo : {g->XAxis(), g->YAxis(), g->YAxis2()}) PaginasGraficosEixoPadrao(*eixo);
    g->Refresh();
  }
  rel_.ForcaNovaPagina();
  if (Consulta(10)) return false;
  TBloco* bloco = rel_.Bloco("pPanelGraficos");
  rel_.ImprimePainel(bloco);
  if (Consulta(40)) return false;
  rel_.ImprimePainel(rel_.pPanelCopyright);
  const int topoBloco = rel_.CursorY - rel_.pPanelCopyright->Height - bloco->Height;

  // Four bytes of AmostrasFC count as one point: 160 bytes give n = 40 and an x scale of 40 / 12 +
  // 1 = 4.
  const int n = static_cast<int>(dados.AmostrasFC.size() / 4);
  const int escalaX = EscalaXDosPontos(n);
  // Looking at the ST graph alone is enough, because the loop above has just given all four x axes
  // the same default scale. They must stay equal for the trends to line up in time.
  if (escalaX != static_cast<int>(st->XAxis()->ScalePerDivision()))
    for (TdvlGraph* g : {fc, pa, st, dp}) g->XAxis()->SetScalePerDivision(escalaX);

  // The axes span the values measured only.
  const auto ajustaEixo = [](TdvlGraph* g, const std::vector<float>& valores) {
    // With no measured value there is no range, and the axis keeps the defaults set above.
    // Otherwise it starts at the lowest value: 60 to 170 gives origin 60 and a scale of 38.
    if (const std::optional<FaixaMedida> faixa = FaixaDosMedidos(valores)) {
      g->YAxis()->SetOriginValue(faixa->menor);
      g->YAxis()->SetScalePerDivision(EscalaDaFaixa(faixa->menor, faixa->maior));
    }
  };
  std::vector<float> dps;
  for (const TPontoPressao& p : dados.Pressao) dps.push_back(ValorMedido(p.DP));
  ajustaEixo(dp, dps);
  const std::vector<PontoTendencia> pontos = PontosTendencia(dados.AmostrasFC, dados.AmostrasST);
  std::vector<float> fcs;
  for (const PontoTendencia& p : pontos) fcs.push_back(p.fc);
  ajustaEixo(fc, fcs);
  // The pressure axis is fixed rather than fitted to the data, so printed exams share one pressure
  // scale.
  pa->YAxis()->SetNumberOfDivisions(EixoPressao::divisoes);
  pa->YAxis()->SetOriginValue(EixoPressao::origem);
  pa->YAxis()->SetScalePerDivision(EixoPressao::escala);
  const bool mm = pFrmDialogoConfigGerais && pFrmDialogoConfigGerais->UnidadeAmplitude == 1;
  // As on the console's screen: four divisions about the baseline.
  st->YAxis()->SetNumberOfDivisions(4);
  // Both units show the same span, as 1 mV is drawn as 10 mm: four divisions of 2.5 from -5 reach
  // 5 mm, and four of 0.25 from -0.5 reach 0.5 mV. The factor applied to the ST values in the
  // trend loop must agree with this choice.
  st->YAxis()->SetScalePerDivision(mm ? 2.5 : 0.25);
  st->YAxis()->SetOriginValue(mm ? -5 : -0.5);
  st->YAxis()->SetNumberOfDecimals(mm ? 1 : 2);
  st->SetTitle(mm ? "STY (mm)" : "STY (mV)");
  dp->SetTitle("DP (bpm mmHg)");
  pa->SetTitle("PAS/PAD (mmHg)");
  fc->SetTitle("FC (bpm)");
  for (TdvlGraph* g : {fc, pa, st, dp}) g->SetPrinterPenWidth(PaginasGraficosEspessura());

  // Trend lines, a point every quarter minute, the first segment from x = 0; a value not
  // measured leaves a gap.
  float x = 0.25f, fcAnterior = 0, stAnterior = 0;
  for (std::size_t i = 0; i < pontos.size(); ++i) {
    const float vfc = pontos[i].fc;
    const float vst = pontos[i].st * (mm ? 10.0f : 1.0f);
    if (i == 0) fcAnterior = vfc, stAnterior = vst;
    fc->SetPlotColor(PaginasGraficosCor(&TpFrmDialogoConfigGerais::TracoPapelFC, 255));
    fc->SegmentoMedido(x - 0.25f, fcAnterior, x, vfc);
    st->SetPlotColor(PaginasGraficosCor(&TpFrmDialogoConfigGerais::TracoPapelST, 32768));
    st->SegmentoMedido(x - 0.25f, stAnterior, x, vst);
    fcAnterior = vfc, stAnterior = vst;
    x += 0.25f;
  }

  // Blood pressure from the row just before the first exercise-phase row.
  if (!dados.Pressao.empty()) {
    const int linhas = static_cast<int>(dados.Pressao.size());
    // Phases 10, 10, 30, 31 make row 2 the first one above 29, so plotting starts at row 1 and the
    // last value before exercise is shown. If row 0 is already above 29, it starts there. The
    // search relies on the rows standing in the order of the table.
    int inicio = linhas - 1;  // no exercise row: the last row
    for (int i = 0; i < linhas; ++i)
      if (dados.Pressao[static_cast<std::size_t>(i)].Fase > 29) {
        inicio = i > 0 && linhas > 1 ? i - 1 : 0;
        break;
      }
    const TPontoPressao* anterior = nullptr;
    for (int i = inicio; i < linhas; ++i) {
      const TPontoPressao& p = dados.Pressao[static_cast<std::size_t>(i)];
      // Seconds become minutes, the unit of the trend lines' x axis.
      const float xp = static_cast<float>(p.SegundosTotal / 60);
      pa->SetPlotColor(PaginasGraficosCor(&TpFrmDialogoConfigGerais::TracoPapelPA, 16711680));
      pa->BarraMedida(xp, ValorMedido(p.PAS), ValorMedido(p.PAD));
      // The first plotted row has no predecessor and starts from itself, giving a segment of no
      // length at its own place. The pointer stays valid because the vector is not changed during
      // the loop.
      const TPontoPressao& de = anterior ? *anterior : p;
      dp->SetPlotColor(PaginasGraficosCor(&TpFrmDialogoConfigGerais::TracoPapelDP, 16711935));
      dp->SegmentoMedido(static_cast<float>(de.SegundosTotal / 60), ValorMedido(de.DP), xp, ValorMedido(p.DP));
      anterior = &p;
    }
  }

  // Pairs each graph with the shape in the block that frames it. The names must match children of
  // the block, since their positions are read directly.
  const std::pair<TdvlGraph*, const char*> ordem[] = {
      {fc, "pShapeGraficoFC"}, {st, "pShapeGraficoST"}, {pa, "pShapeGraficoPA"}, {dp, "pShapeGraficoDP"}};
  for (auto [g, nome] : ordem) {
    const TControleBloco* moldura = bloco->Controle(nome);
    // The graph is set inside its frame, in resolution units: 0.13 from the left and, as the width
    // loses 0.15, 0.02 from the right; 0.05 from the top and, as the height loses 0.1, 0.05 from
    // the bottom.
    const float left = static_cast<float>(moldura->Left + rel_.DeslocamentoX) / rel_.ResolucaoX + 0.13f;
    const float top = static_cast<float>(topoBloco + rel_.DeslocamentoY + moldura->Top) / rel_.ResolucaoY + 0.05f;
    ImprimeControle(*g, left, top, static_cast<float>(moldura->Width) / rel_.ResolucaoX - 0.15f,
                    static_cast<float>(moldura->Height) / rel_.ResolucaoY - 0.1f);
  }
  return !Consulta(100);
}

// Rebuilds a console graph on a print control: variables first, then axes, markers and the drawing
// itself. The labels must already hold their captions and colours from AtualizaLegendas, because
// the series legends are made from them here.
void TPaginasGraficos::CopiaGrafico(TGrafico& origem, TGrafico& destino, TRotuloBloco* rotuloX,
                                    const std::vector<TRotuloBloco*>& rotulosY,
                                    const std::vector<TRotuloBloco*>& rotulosY2) {
  TdvlGraph& g = *destino.Grafico;
  // Series take the colours their legend labels were given.
  auto legenda = [this](TRotuloBloco* rotulo) -> QLabel* {
    if (!rotulo) return nullptr;
    // The variables keep plain pointers to these labels, so legendas_ owns them until the graph
    // has been printed; the callers clear the list only after that.
    legendas_.push_back(std::make_unique<QLabel>(rotulo->Caption));
    QPalette p = legendas_.back()->palette();
    p.setColor(QPalette::WindowText, ParaQColor(rotulo->Font.Color));
    legendas_.back()->setPalette(p);
    return legendas_.back().get();
  };
  // The printed axis spans the console's: its origin, scale and number of divisions as drawn.
  auto copiaEixo = [](const TEixo& de, const TAxis& eixoDe, TEixo& para, TAxis& eixo) {
    para.Origem = de.Origem;
    para.Escala = de.Escala;
    para.Decimais = de.Decimais;
    eixo.SetNumberOfDivisions(eixoDe.NumberOfDivisions());
    eixo.SetOriginValue(eixoDe.OriginValue());
    eixo.SetScalePerDivision(eixoDe.ScalePerDivision());
    eixo.SetNumberOfDecimals(eixoDe.NumberOfDecimals());
  };
  if (origem.EixoX->Count() > 0) {
    TVariavel* v = destino.EixoX->Add();
    v->Campo = origem.EixoX->Item(0)->Campo;
    v->Legenda = legenda(rotuloX);
  }
  copiaEixo(*origem.EixoX, *origem.Grafico->XAxis(), *destino.EixoX, *g.XAxis());
  for (int i = 0; i < origem.EixoY->Count(); ++i) {
    TVariavel* v = destino.EixoY->Add();
    v->Campo = origem.EixoY->Item(i)->Campo;
    // A series beyond the given labels is still copied, but without a legend.
    v->Legenda = legenda(i < static_cast<int>(rotulosY.size()) ? rotulosY[static_cast<std::size_t>(i)] : nullptr);
  }
  copiaEixo(*origem.EixoY, *origem.Grafico->YAxis(), *destino.EixoY, *g.YAxis());
  if (origem.EixoY2->Count() > 0) {
    g.SetSecondYaxis(true);
    for (int i = 0; i < origem.EixoY2->Count(); ++i) {
      TVariavel* v = destino.EixoY2->Add();
      v->Campo = origem.EixoY2->Item(i)->Campo;
      v->Legenda =
          legenda(i < static_cast<int>(rotulosY2.size()) ? rotulosY2[static_cast<std::size_t>(i)] : nullptr);
    }
    copiaEixo(*origem.EixoY2, *origem.Grafico->YAxis2(), *destino.EixoY2, *g.YAxis2());
  } else {
    // The same control prints one graph after another, so a second axis switched on for the
    // previous graph has to be switched off here.
    g.SetSecondYaxis(false);
  }
  for (int m = 0; m < 3; ++m) {
    // Reading and placing a marker both act on the current one, so the two graphs are switched to
    // the same marker before its record is carried over.
    origem.MarcadorAtual = m;
    destino.MarcadorAtual = m;
    destino.PosicionaMarcadorNoRegistro(origem.PegaRegistroMarcador());
  }
  g.Refresh();
  destino.DesenhaTodos(false);
}

// Fills a block's labels from the graph's legends and gives them the line colours. It has to run
// before the block is printed, or the old captions would appear, and before CopiaGrafico, which
// takes its series colours from these labels.
void TPaginasGraficos::AtualizaLegendas(TGrafico& grafico, TRotuloBloco* rotuloX,
                                        const std::vector<TRotuloBloco*>& rotulosY,
                                        const std::vector<TRotuloBloco*>& rotulosY2) {
  const TColor cores[4] = {PaginasGraficosCor(&TpFrmDialogoConfigGerais::PrimeiraLinha, 0),
                           PaginasGraficosCor(&TpFrmDialogoConfigGerais::SegundaLinha, 16711680),
                           PaginasGraficosCor(&TpFrmDialogoConfigGerais::TerceiraLinha, 255),
                           PaginasGraficosCor(&TpFrmDialogoConfigGerais::QuartaLinha, 65280)};
  auto texto = [](const TVariavel* v) { return v && v->Legenda ? v->Legenda->text() : QString(); };
  if (rotuloX && grafico.EixoX->Count() > 0) {
    rotuloX->Caption = texto(grafico.EixoX->Item(0));
    rotuloX->Font.Color = cores[0];
  }
  // Cleared first, so that labels left without a series print blank instead of showing the text of
  // an earlier graph. The x label is not cleared here.
  for (TRotuloBloco* r : rotulosY)
    if (r) r->Caption.clear();
  for (TRotuloBloco* r : rotulosY2)
    if (r) r->Caption.clear();
  // One counter runs through both y axes, so the second carries on where the first stopped: two
  // labels on each take colours 0, 1 and 2, 3, and a fifth would return to 0. A missing label uses
  // up no colour.
  int cor = 0;
  for (int i = 0; i < grafico.EixoY->Count() && i < static_cast<int>(rotulosY.size()); ++i) {
    TRotuloBloco* r = rotulosY[static_cast<std::size_t>(i)];
    if (!r) continue;
    r->Caption = texto(grafico.EixoY->Item(i));
    r->Font.Color = cores[cor++ % 4];
  }
  for (int i = 0; i < grafico.EixoY2->Count() && i < static_cast<int>(rotulosY2.size()); ++i) {
    TRotuloBloco* r = rotulosY2[static_cast<std::size_t>(i)];
    if (!r) continue;
    r->Caption = texto(grafico.EixoY2->Item(i));
    r->Font.Color = cores[cor++ % 4];
    // When the first series of the second axis is PAS/PAD, it is the only one labelled there; the
    // remaining labels stay blank from the clearing above.
    if (i == 0 && r->Caption == "PAS/PAD") break;
  }
}

// Takes a rectangle relative to the block printed last, so ImprimePainel must have run for that
// block just before.
void TPaginasGraficos::DesenhaGraficoNaPagina(TGrafico& grafico, int left, int top, int right, int bottom) {
  TdvlGraph& g = *grafico.Grafico;
  g.SetPrinterPenWidth(PaginasGraficosEspessura());
  if (MarcadoresNosGraficos) {
    const std::array<TColor, 3> cores = PaginasGraficosCoresMarcadores();
    for (int m = 0; m < 3; ++m) {
      // AlteraCorMarcador and DesenhaMarcador work on the current marker, hence the switch on each
      // pass. This comes before ImprimeControle so that the markers are in the print.
      grafico.MarcadorAtual = m;
      grafico.AlteraCorMarcador(cores[static_cast<std::size_t>(m)]);
      grafico.DesenhaMarcador(false);
    }
  }
  // The cursor is below the block, and taking off its height gives its top: with the cursor at
  // 900, a height of 850 and top = 100, the graph goes to 150 plus the page offset. Without a last
  // block, top counts from the cursor itself.
  const int altura = rel_.UltimoBloco ? rel_.UltimoBloco->Height : 0;
  ImprimeControle(g, static_cast<float>(left + rel_.DeslocamentoX) / rel_.ResolucaoX + 0.08f,
                  static_cast<float>(top + rel_.DeslocamentoY + rel_.CursorY - altura) / rel_.ResolucaoY,
                  static_cast<float>(right - left) / rel_.ResolucaoX - 0.12f,
                  static_cast<float>(bottom - top) / rel_.ResolucaoY - 0.1f);
}

// Prints one block and the console graphs primeiro to ultimo in it. Captions, colours and
// visibility are all settled before ImprimePainel, since later changes would not reach the paper.
// Returns false when Consulta asks to stop.
bool TPaginasGraficos::PaginaMetabolica(const TDadosGraficosExame& dados, TBloco* bloco, int primeiro, int ultimo,
                                        int pollBloco, int pollBase) {
  const auto& tabela = TabelaGraficosMetabolicos();
  auto rotulos = [&](const QStringList& nomes) {
    std::vector<TRotuloBloco*> r;
    for (const QString& n : nomes) r.push_back(Rotulo(bloco, n));
    return r;
  };
  for (int n = primeiro; n <= ultimo; ++n)
    if (TGrafico* g = GraficosConsole[static_cast<std::size_t>(n)]) {
      const auto& t = tabela[static_cast<std::size_t>(n)];
      AtualizaLegendas(*g, Rotulo(bloco, t.RotuloX), rotulos(t.RotulosY), rotulos(t.RotulosY2));
    }
  // The continuation block's marker controls carry an extra part in their names: pLabelMarcador1
  // on the first block is pLabelMarcadorCont1 on the second.
  const QString sufixo = primeiro == 0 ? QString() : QString("Cont");
  const std::array<TColor, 3> coresMarcador = PaginasGraficosCoresMarcadores();
  for (int i = 1; i <= 3; ++i) {
    if (auto* s = dynamic_cast<TFormaBloco*>(bloco->Controle(QString("pShapeGraficosMarcador%1%2").arg(sufixo).arg(i)))) {
      s->Visible = MarcadoresNosGraficos;
      s->Brush.Color = coresMarcador[static_cast<std::size_t>(i - 1)];
    }
    if (auto* r = bloco->Controle(QString("pLabelMarcador%1%2").arg(sufixo).arg(i))) r->Visible = MarcadoresNosGraficos;
  }
  for (const QString& nome : {QString("pLabelMarcador%1LA").arg(sufixo), QString("pLabelMarcador%1Maximo").arg(sufixo)})
    if (auto* r = bloco->Controle(nome)) r->Visible = MarcadoresNosGraficos;
  // Shows or hides a reference line's key, shape and label together. Callers pass whether the
  // exam's value is above 0, so a value of 0 gets no key.
  auto referencia = [&](const QString& forma, const QString& rotulo, TColor cor, bool mostra) {
    if (auto* s = dynamic_cast<TFormaBloco*>(bloco->Controle(forma))) s->Brush.Color = cor, s->Visible = mostra;
    if (auto* r = bloco->Controle(rotulo)) r->Visible = mostra;
  };
  const TColor mvv = PaginasGraficosCor(&TpFrmDialogoConfigGerais::CorImpressaoMVV, 16711935);
  if (primeiro == 0) {
    referencia("pShapeGraficosMarcadorMVV", "pLabelMarcadorMVV", mvv, dados.MVV > 0);
    referencia("pShapeGraficosMarcadorFCMaxPrev", "pLabelMarcadorFCMaxPrev",
               PaginasGraficosCor(&TpFrmDialogoConfigGerais::CorImpressaoFCMaxPrev, 255),
               dados.FCMaxPrev > 0);
  } else {
    referencia("pShapeGraficosMarcadorContMVV", "pLabelMarcadorContMVV", mvv, dados.MVV > 0);
    referencia("pShapeGraficosMarcadorContCV", "pLabelMarcadorContCV",
               PaginasGraficosCor(&TpFrmDialogoConfigGerais::CorImpressaoCV, 255), dados.CV > 0);
    referencia("pShapeGraficosMarcadorContCI", "pLabelMarcadorContCI",
               PaginasGraficosCor(&TpFrmDialogoConfigGerais::CorImpressaoCI, 16711680), dados.CI > 0);
  }
  rel_.ImprimePainel(bloco);
  if (Consulta(pollBloco)) return false;
  for (int n = primeiro; n <= ultimo; ++n) {
    TGrafico* origem = GraficosConsole[static_cast<std::size_t>(n)];
    if (origem) {
      const auto& t = tabela[static_cast<std::size_t>(n)];
      pSLGgraphMetabolico->Refresh();
      // A new TGrafico for each graph starts with no variables of its own, whereas CopiaGrafico
      // only adds them and would otherwise pile up the series of earlier graphs.
      TGrafico destino(pSLGgraphMetabolico.get());
      CopiaGrafico(*origem, destino, Rotulo(bloco, t.RotuloX), rotulos(t.RotulosY), rotulos(t.RotulosY2));
      const TControleBloco* caixa = bloco->Controle(t.Caixa);
      DesenhaGraficoNaPagina(destino, caixa->Left, caixa->Top, caixa->Left + caixa->Width,
                             caixa->Top + caixa->Height);
      legendas_.clear();
    }
    // Polled for empty slots too, so the values passed keep rising: 15 for the first block, 20 to
    // 60 for graphs 0 to 8, then 65 for the second and 70 to 95 for graphs 9 to 14.
    if (Consulta(n * 5 + pollBase)) return false;
  }
  return true;
}

bool TPaginasGraficos::ImprimeGraficosMetabolicos(const TDadosGraficosExame& dados) {
  // Stays alive until the method returns, so the screen colours come back after an early stop as
  // well.
  const PaginasGraficosCoresReferencias cores;
  TdvlGraph& g = *pSLGgraphMetabolico;
  g.SetMinorGridColor(PaginasGraficosCor(&TpFrmDialogoConfigGerais::MinorGrid, 12632256));
  g.SetMajorGridColor(PaginasGraficosCor(&TpFrmDialogoConfigGerais::MajorGrid, 0));
  g.SetPrinterMajorGridWidth(2);
  g.SetPrinterMinorGridWidth(1);
  // A stop in the first block leaves the second unprinted and no new page forced.
  if (!PaginaMetabolica(dados, rel_.Bloco("pPanelGraficosMetabolicos"), 0, 8, 15, 20)) return false;
  rel_.ForcaNovaPagina();
  return PaginaMetabolica(dados, rel_.Bloco("pPanelGraficosMetabolicosCont"), 9, 14, 65, 25);
}

bool TPaginasGraficos::ImprimeGraficoMetabolicoGrande(const TDadosGraficosExame& dados) {
  TGrafico* origem = GraficosConsole[15];
  TBloco* bloco = rel_.Bloco("pPanelGraficoMetabolicoGrande");
  // No console graph in this slot means there is nothing to print, which counts as success; false
  // is kept for a stop requested through Consulta.
  if (!origem) return true;
  const PaginasGraficosCoresReferencias cores;
  pGraficoMetabolicoGrande->Refresh();
  TGrafico destino(pGraficoMetabolicoGrande.get());
  TRotuloBloco* x = Rotulo(bloco, "pLabelGraficoGrandeX");
  const std::vector<TRotuloBloco*> y = {Rotulo(bloco, "pLabelGraficoY1_1"), Rotulo(bloco, "pLabelGraficoY1_2"),
                                        Rotulo(bloco, "pLabelGraficoY1_3")};
  const std::vector<TRotuloBloco*> y2 = {Rotulo(bloco, "pLabelGraficoY2_1"), Rotulo(bloco, "pLabelGraficoY2_2")};
  // AtualizaLegendas leaves the x label alone when the graph has no x variable, so an old caption
  // is removed here. All six labels must exist in the block.
  for (TRotuloBloco* r : {x, y[0], y[1], y[2], y2[0], y2[1]}) r->Caption.clear();
  const std::array<TColor, 3> coresMarcador = PaginasGraficosCoresMarcadores();
  for (int i = 1; i <= 3; ++i) {
    if (auto* s = dynamic_cast<TFormaBloco*>(bloco->Controle(QString("pShapeGraficosMarcadorGrande%1").arg(i)))) {
      s->Visible = MarcadoresNosGraficos;
      s->Brush.Color = coresMarcador[static_cast<std::size_t>(i - 1)];
    }
    bloco->Controle(QString("pLabelMarcadorGrande%1").arg(i))->Visible = MarcadoresNosGraficos;
  }
  bloco->Controle("pLabelMarcadorGrandeLA")->Visible = MarcadoresNosGraficos;
  bloco->Controle("pLabelMarcadorGrandeMaximo")->Visible = MarcadoresNosGraficos;
  // Sets one of the three keys explaining the reference lines: its text, its colour and whether it
  // shows.
  auto chave = [&](int i, const QString& texto, TColor cor, bool mostra) {
    auto* s = dynamic_cast<TFormaBloco*>(bloco->Controle(QString("pShapeGraficosMarcadorGrandeVariavel%1").arg(i)));
    auto* r = Rotulo(bloco, QString("pLabelMarcadorGrandeVariavel%1").arg(i));
    s->Visible = r->Visible = mostra;
    s->Brush.Color = cor;
    r->Caption = texto;
  };
  // The block keeps its state between prints and the choices below mostly switch keys on, so all
  // three are hidden first. Graphs matching none of the pairs then print without a key.
  for (int i = 1; i <= 3; ++i) chave(i, QString(), clWhite, false);
  const TVariavel* vx = origem->EixoX->Count() > 0 ? origem->EixoX->Item(0) : nullptr;
  const TVariavel* vy = origem->EixoY->Count() > 0 ? origem->EixoY->Item(0) : nullptr;
  const TColor mvv = PaginasGraficosCor(&TpFrmDialogoConfigGerais::CorImpressaoMVV, 16711935);
  if (vx && vy) {
    if (vx->Campo.E("TEMPO") && vy->Campo.E("FC")) {
      chave(1, "FC Máxima Prevista",
            PaginasGraficosCor(&TpFrmDialogoConfigGerais::CorImpressaoFCMaxPrev, 255), dados.FCMaxPrev > 0);
    } else if (vx->Campo.E("TEMPO") && vy->Campo.E("VE")) {
      chave(1, "MVV", mvv, dados.MVV > 0);
    } else if (vx->Campo.E("VE") && vy->Campo.E("VC")) {
      chave(1, "MVV", mvv, dados.MVV > 0);
      // Each value has a fixed place: with CV at 0 and CI above 0, key 3 shows and key 2 stays
      // empty.
      if (dados.CV > 0) chave(2, "CV", PaginasGraficosCor(&TpFrmDialogoConfigGerais::CorImpressaoCV, 255), true);
      if (dados.CI > 0) chave(3, "CI", PaginasGraficosCor(&TpFrmDialogoConfigGerais::CorImpressaoCI, 16711680), true);
    }
  }
  if (Consulta(20)) return false;
  // The order matters: this call sets the captions and colours, CopiaGrafico builds the legends
  // from them, and ImprimePainel then paints the same labels and leaves the block as the last one,
  // from which the graph's position is worked out.
  AtualizaLegendas(*origem, x, y, y2);
  pGraficoMetabolicoGrande->SetMinorGridColor(PaginasGraficosCor(&TpFrmDialogoConfigGerais::MinorGrid, 12632256));
  pGraficoMetabolicoGrande->SetMajorGridColor(PaginasGraficosCor(&TpFrmDialogoConfigGerais::MajorGrid, 0));
  pGraficoMetabolicoGrande->SetPrinterMajorGridWidth(2);
  pGraficoMetabolicoGrande->SetPrinterMinorGridWidth(1);
  CopiaGrafico(*origem, destino, x, y, y2);
  rel_.ImprimePainel(bloco);
  if (Consulta(50)) return false;
  const TControleBloco* caixa = bloco->Controle("pPaintBoxGraficoMetabolicoGrande");
  DesenhaGraficoNaPagina(destino, caixa->Left, caixa->Top, caixa->Left + caixa->Width, caixa->Top + caixa->Height);
  legendas_.clear();
  return true;
}
