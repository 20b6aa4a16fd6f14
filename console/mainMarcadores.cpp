// Gas-graph markers: the drag on the central graph, the values at a marker, the legend,
// and the marker columns of the exam.
#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "DataModuleTolvex.h"
#include "Medicao.h"
#include "Numbers.h"
#include "QuadroMarcador.h"
#include "RegrasGraficos.h"
#include "ServicosJanelas.h"
#include "TGrafico.h"
#include "TPaintBox.h"
#include "dvlGraph.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"

namespace {
// Inclusive limit: a press at distance 9 from the nearest marker still takes hold of it, and one
// at 10 is ignored.
constexpr int DistanciaMaximaMarcador = 9;

// In these two modes the value panels follow the current marker's sample, so selecting or moving a
// marker rewrites them. In other modes the marker moves and the panels are left alone.
bool ModoDeRevisao(int modo) { return modo == MODO_REVISAO || modo == MODO_FINALIZADO; }
}  // namespace

// Splits one mouse gesture over three callbacks that share pressaoNoMarcador_ and
// arrasteIniciado_: the press arms the gesture if it hits a marker, the moves shift the marker,
// and the release stores it. A plain click therefore selects a marker without writing anything to
// the exam.
void TpJanelaMonitorECG::LigaArrasteMarcadores() {
  pPaintBoxGC_->OnStartDrag = [this](int x, int y) {
    dm_.Protege(this, [&] { pPaintBoxGCMouseDown(Qt::LeftButton, x, y); });
  };
  pPaintBoxGC_->OnDragOver = [this](int x, int y) {
    if (!pressaoNoMarcador_) return;
    // The threshold counts only until it is first passed. After that even a move back to the
    // starting point reaches the marker, so it can be dropped where it was picked up.
    if (!arrasteIniciado_) {
      if ((QPoint(x, y) - pressaoGC_).manhattanLength() < QApplication::startDragDistance()) return;
      arrasteIniciado_ = true;
    }
    dm_.Protege(this, [&] { pPaintBoxGCDragOver(x, y); });
  };
  pPaintBoxGC_->OnEndDrag = [this](int, int) {
    // Read before the next line clears both flags. They are cleared before the write, so the next
    // gesture starts fresh whatever the write does.
    const bool arrastou = pressaoNoMarcador_ && arrasteIniciado_;
    pressaoNoMarcador_ = arrasteIniciado_ = false;
    if (arrastou) dm_.Protege(this, [&] { pPaintBoxGCEndDrag(); });
  };
}

void TpJanelaMonitorECG::pPaintBoxGCMouseDown(Qt::MouseButton botao, int x, int y) {
  TGrafico& c = *Grafico(GraficoCentral);
  if (botao != Qt::LeftButton || !c.MarcadoresMostrados) return;
  const QRect area = c.Grafico->PlotArea();
  // The mouse position is relative to the paint box while the graph measures from its own origin,
  // so the plot area's corner is added: x = 100 with a left edge of 40 becomes 140.
  const int gx = x + area.left(), gy = y + area.top();
  if (c.DistanciaMarcadorMaisProximo(gx, gy) > DistanciaMaximaMarcador) return;
  const int anterior = Grafico(0)->MarcadorAtual;
  const int m = c.MarcadorMaisProximo(gx, gy);
  // Pressing the marker that is already current skips the legend and panel updates but still arms
  // the drag below.
  if (m != anterior) {
    MarcadorAtualDeTodos(m);
    AtualizaQuadrosMarcadores();
    if (ModoDeRevisao(modo_)) MostraValoresAmostraGas(c.PegaRegistroMarcador());
  }
  pressaoGC_ = QPoint(x, y);
  pressaoNoMarcador_ = true;
  arrasteIniciado_ = false;
  // Forgets the column where the previous drag ended; otherwise a new drag starting at that same x
  // would have its first move dropped as a repeat.
  ultimoXArraste_ = -1;
}

// Moves the current marker to the sample under x. Purely vertical moves return false at once,
// because a marker's place depends on x alone.
bool TpJanelaMonitorECG::pPaintBoxGCDragOver(int x, int y) {
  const bool mesmoX = x == ultimoXArraste_;
  ultimoXArraste_ = x;
  if (mesmoX) return false;
  marcadorMoveu_ = true;
  TGrafico& c = *Grafico(GraficoCentral);
  const QRect area = c.Grafico->PlotArea();
  float vx = 0, vy = 0;
  int dx = 0, dy = 0;
  // Turns the pixel into axis values. Of the four results only vx is used afterwards.
  c.Grafico->GetValues(x + area.left(), y + area.top(), vx, vy, dx, dy);
  const int antigo = c.PegaRegistroMarcador();
  c.PosicionaMarcadorPorValor(vx);
  const int novo = c.PegaRegistroMarcador();
  if (novo != antigo) {
    // Positioning by value was needed just to learn which record lies under the mouse. The central
    // marker goes back to the old record so that ApagaMarcador erases it where it is drawn, and
    // only then moves to the new one. Without this step the old line would stay on the graph.
    c.PosicionaMarcadorNoRegistro(antigo);
    // The graphs below the central index take the record directly, which keeps the same sample
    // marked in each of them.
    for (int i = 0; i < GraficoCentral; ++i) Grafico(i)->PosicionaMarcadorNoRegistro(novo);
    c.ApagaMarcador();
    c.PosicionaMarcadorNoRegistro(novo);
    c.DesenhaMarcador(true);
    if (ModoDeRevisao(modo_)) {
      MostraValoresAmostraGas(novo);
      HabilitaSalvar();
    }
  }
  return true;
}

// The exam is written once, at the release, and not at each move. marcadorMoveu_ is set by a
// change of x even if the record stayed the same, so such a drag is written too.
void TpJanelaMonitorECG::pPaintBoxGCEndDrag() {
  if (!marcadorMoveu_) return;
  marcadorMoveu_ = false;
  GravaPosicaoMarcador(Grafico(GraficoCentral)->MarcadorAtual);
}

// ---------------------------------------------------------------- values at a sample

void TpJanelaMonitorECG::MostraValoresAmostraGas(int registro) {
  // Records count from 1. Zero means "no sample" and resets the panels below; a negative number
  // leaves them untouched.
  if (registro < 0) return;
  // The panels emptied for record 0. pPanelCrono and pPanelBorg are not listed because they get a
  // starting text instead of an empty one.
  static const char* const paineis[] = {"pPanelHR",   "pPanelVE",           "pPanelVEVO2",        "pPanelVEVCO2",
                                        "pPanelFEO2", "pPanelFECO2",        "pPanelVC",           "pPanelVO2Graficos",
                                        "pPanelVCO2Graficos", "pPanelQR",   "pPanelVO2FC",        "pPanelVO2XW",
                                        "pPanelSpO2", "pPanelFR",           "pPanelPotencia"};
  if (registro == 0) {
    ValoresGas = TValoresGas{};
    ValoresGas.Borg = 7;
    ValorBorg = 7;
    TextoControle("pPanelCrono", "00:00");
    TextoControle("pPanelBorg", "7");
    for (const char* p : paineis) TextoControle(p, QString());
    return;
  }
  TClientDataSet& a = dm_.pTableAmostrasGas;
  // With a closed table or a record past its end the panels keep what they show.
  if (!a.Active() || registro > a.RecordCount()) return;
  // The values are read by moving the table's own cursor, so its place is kept here and restored
  // once the last field is read. Any new field must be read before GotoBookmark.
  const TBookmark marca = a.GetBookmark();
  a.SetRecNo(registro);
  // -1: the sample holds no such value.
  const auto f = [&a](const char* campo) { return Medicao::Le(a.FieldByName(campo)).value_or(-1.0f); };
  TValoresGas& v = ValoresGas;
  // The heart rate is cut, not rounded: 142.9 shows as 142. Null becomes -1, the same mark that f
  // uses.
  v.FC = a.FieldByName("FC").IsNull() ? -1 : static_cast<int>(Trunc(a.FieldByName("FC").AsFloat()));
  // Kept in a local because the clock panel is filled after the cursor has gone back to its old
  // record.
  const double tempo = a.FieldByName("TEMPOMINUTOS").AsDateTime();
  v.VE = f("VE");
  v.VO2 = f("VO2");
  v.VCO2 = f("VCO2");
  v.VO2Rel = f("VO2REL");
  v.VCO2Rel = f("VCO2REL");
  v.VEVO2 = f("VEVO2");
  v.FeO2 = f("FEO2");
  v.QR = f("QR");
  v.VO2FC = f("VO2HR");
  v.VEVCO2 = f("VEVCO2");
  v.FeCO2 = f("FECO2");
  v.Borg = f("BORG");
  v.SpO2 = f("SPO2");
  v.FR = f("FR");
  v.Potencia = f("POTENCIA");
  v.PotenciaRel = f("POTENCIAREL");
  v.VC = f("VC");
  a.GotoBookmark(marca);

  // Chooses between the per-kilogram and the absolute figure for VO2 and VCO2 alone; the ratios
  // below do not depend on it.
  const bool relativo = config_.Usar_ml_por_kg_por_min;
  // A value not measured leaves its panel empty.
  TextoControle("pPanelHR", TextoGas(static_cast<float>(v.FC), 0, true));
  TextoControle("pPanelCrono", TextoTempoAmostra(tempo));
  TextoControle("pPanelVE", TextoGas(v.VE, 1, true));
  TextoControle("pPanelVEVO2", TextoGas(v.VEVO2, 1, true));
  TextoControle("pPanelVEVCO2", TextoGas(v.VEVCO2, 1, true));
  TextoControle("pPanelFEO2", TextoGas(v.FeO2, 2, true));
  TextoControle("pPanelFECO2", TextoGas(v.FeCO2, 2, true));
  TextoControle("pPanelVC", TextoGas(v.VC, 2, true));
  TextoControle("pPanelVO2Graficos", TextoGas(relativo ? v.VO2Rel : v.VO2, 2, true));
  TextoControle("pPanelVCO2Graficos", TextoGas(relativo ? v.VCO2Rel : v.VCO2, 2, true));
  TextoControle("pPanelQR", TextoGas(v.QR, 2, true));
  TextoControle("pPanelVO2FC", TextoGas(v.VO2FC, 1, true));
  TextoControle("pPanelBorg", TextoGas(v.Borg, 0, true));
  // Uses the absolute VO2 even when the relative one is on display: 2.1 at a power of 150 gives
  // 2.1 * 1000 / 150 = 14. Zero power shows "0.0", which avoids the division, and a missing value
  // on either side leaves the panel empty.
  QString vo2xw;
  if (v.VO2 >= 0 && v.Potencia >= 0)
    vo2xw = v.Potencia > 0 ? TextoGas(v.VO2 * 1000 / v.Potencia, 2) : QString("0.0");
  TextoControle("pPanelVO2XW", vo2xw);
  TextoControle("pPanelSpO2", TextoGas(v.SpO2, 0, true));
  TextoControle("pPanelFR", TextoGas(v.FR, 1, true));
  // The test looks at the figure the setting selects, so a sample with absolute power but no
  // relative one shows nothing when the relative figure is chosen.
  const bool potenciaMedida = (config_.Potencia == 1 ? v.PotenciaRel : v.Potencia) >= 0;
  TextoControle("pPanelPotencia",
                potenciaMedida ? TextoPotencia({v.Potencia, v.PotenciaRel}, config_.Potencia) : QString());
}

// ---------------------------------------------------------------- legend

void TpJanelaMonitorECG::AtualizaQuadrosMarcadores() {
  const TColor cores[3] = {static_cast<TColor>(static_cast<int>(config_.CorTelaMarcador1)),
                           static_cast<TColor>(static_cast<int>(config_.CorTelaMarcador2)),
                           static_cast<TColor>(static_cast<int>(config_.CorTelaMarcador3))};
  TGrafico& c = *Grafico(GraficoCentral);
  for (int k = 0; k < 3; ++k) {
    auto* q = static_cast<TQuadroMarcador*>(Controle(QString("pShapeMarcador%1").arg(k + 1)));
    // White singles out the current marker. While the markers are hidden no box gets it, although
    // MarcadorAtual keeps its value.
    q->Altera(cores[k], c.MarcadoresMostrados && k == c.MarcadorAtual ? clWhite : clBtnFace);
  }
}

void TpJanelaMonitorECG::AtualizaNomesMarcadores() {
  for (int k = 0; k < 3; ++k) TextoControle(QString("pLabelMarcador%1").arg(k + 1), config_.NomeMarcador[k]);
  // "Máx." and "L.A." in the legend's row of their marker, after its name ("L.A." after "Máx." when
  // both name the same marker); a marker out of 0 to 2 has neither.
  auto* grade = static_cast<QGridLayout*>(Controle("pLabelMarcador1")->parentWidget()->layout());
  const auto poe = [this, grade](const char* tag, int marcador, int coluna) {
    QWidget* rotulo = Controle(tag);
    // The label leaves the grid first because its marker, and so its row, may have changed.
    // Leaving a layout does not hide a widget, which is why the visibility is set separately.
    grade->removeWidget(rotulo);
    const bool tem = marcador >= 0 && marcador <= 2;
    rotulo->setHidden(!tem);
    if (tem) grade->addWidget(rotulo, marcador, coluna);
  };
  poe("pLabelMarcadorMaximo", config_.MarcadorMaximo, 2);
  // With both settings at 1, the two labels share row 1, in columns 2 and 3. With different
  // markers each sits in column 2 of its own row.
  poe("pLabelMarcadorLA", config_.MarcadorLA, config_.MarcadorLA == config_.MarcadorMaximo ? 3 : 2);
}

void TpJanelaMonitorECG::pMenuItemMarcadoresClick() {
  QAction* item = Acao("pMenuItemMarcadores");
  // The new state is worked out from the menu item and then copied to the button, so both show the
  // same whichever of them was used.
  const bool liga = !item->isChecked();
  item->setChecked(liga);
  if (auto* b = qobject_cast<QPushButton*>(Controle("pSpeedButtonMarcadores"))) b->setChecked(liga);
  TGrafico& c = *Grafico(GraficoCentral);
  if (liga && c.MarcadoresNuncaPosicionados) {
    for (auto& g : graficos_) g->MarcadoresNuncaPosicionados = false;
    // Starting positions are given only if none of the three markers has a record. A single stored
    // position is enough to keep the set as it is.
    bool nenhum = true;
    for (int k = 0; k < 3; ++k) nenhum = nenhum && c.RegistroMarcador[static_cast<std::size_t>(k)] == -1;
    if (nenhum) {
      if (ModoDeRevisao(modo_)) HabilitaSalvar();
      for (auto& g : graficos_) g->PosicionaMarcadoresIniciais();
      bool avaliados = false;
      // The call stands on the left of the || on purpose: the other way round, the first true
      // result would stop the remaining markers from being written. Recalculation is put off so
      // that it runs once for the three.
      for (int k = 0; k < 3; ++k) avaliados = GravaPosicaoMarcador(k, false) || avaliados;
      if (avaliados) RecalculaIndicesDerivados();
    }
  }
  c.MostraMarcadores(liga);
  // GravaPosicaoMarcador leaves the central graph on the last marker written, so the first marker
  // is made current again before its sample is read below.
  MarcadorAtualDeTodos(0);
  if (ModoDeRevisao(modo_)) MostraValoresAmostraGas(liga ? c.PegaRegistroMarcador() : 0);
  AtualizaQuadrosMarcadores();
}

void TpJanelaMonitorECG::pSLGgraphCentroPaint() {
  TGrafico& c = *Grafico(GraficoCentral);
  const int atual = c.MarcadorAtual;
  // RedesenhaMarcador works on the current marker, so each one takes that role in turn. The real
  // current marker is put back afterwards, since a paint must not change the selection.
  for (int k = 0; k < 3; ++k) {
    c.MarcadorAtual = k;
    c.RedesenhaMarcador();
  }
  c.MarcadorAtual = atual;
  const QRect area = c.Grafico->PlotArea();
  // The axis labels follow the plot area's edges. The call is queued so that it runs after this
  // paint has returned instead of moving widgets in the middle of it.
  if (area.left() != EsquerdaAreaCentral || area.right() != DireitaAreaCentral)
    QMetaObject::invokeMethod(this, [this] { PosicionaRotulosEixos(GraficoCentral, true); }, Qt::QueuedConnection);
}

// Does nothing when no such window has been installed.
void TpJanelaMonitorECG::pMenuItemInclinacaoVExVCO2Click() {
  if (const auto& janela = JanelasConsole().InclinacaoVExVCO2) janela(this);
}

// ---------------------------------------------------------------- exam columns

namespace {
// The source name is a stem that needs the marker's number, while the two targets are complete:
// marker index 1 copies FCMARCADOR2 to FCMAXAVAL or FCLAAVAL.
struct ColunaCopia {
  const char* de;
  const char* maximo;
  const char* limiar;
};
// The time and the stage are recognised by name in the copy loop and everything else is copied as
// a float. A new row of another type needs its own branch there.
constexpr ColunaCopia ColunasCopia[] = {
    {"TEMPOMARCADOR", "TEMPOMAXAVAL", "TEMPOLAAVAL"},       {"ESTAGIOMARCADOR", "ESTAGIOMAXAVAL", "ESTAGIOLAAVAL"},
    {"VO2RELMARCADOR", "VO2RELMAXAVAL", "VO2RELLAAVAL"},    {"VO2ABSMARCADOR", "VO2ABSMAXAVAL", "VO2ABSLAAVAL"},
    {"FCMARCADOR", "FCMAXAVAL", "FCLAAVAL"},                 {"POTENCIAMARCADOR", "POTMAXAVAL", "POTLAAVAL"},
    {"POTENCIARELMARCADOR", "POTRELMAXAVAL", "POTRELLAAVAL"}, {"DPMARCADOR", "DPMAXAVAL", "DPLAAVAL"},
    {"VEMARCADOR", "VEMAXAVAL", "VELAAVAL"}};

// Copies the columns of marker (0..2) into the maximum or threshold columns.
void MainMarcadoresCopia(TpDataModuleTolvex& dm, int marcador, bool maximo) {
  TClientDataSet& e = dm.pTableErgometrias;
  try {
    e.Edit();
    // A marker outside 0 to 2 means none is assigned, and the target columns then keep their
    // values.
    if (marcador >= 0 && marcador <= 2) {
      for (const ColunaCopia& c : ColunasCopia) {
        const TField& de = e.FieldByName(QString("%1%2").arg(c.de).arg(marcador + 1));
        TField& para = e.FieldByName(maximo ? c.maximo : c.limiar);
        // A null is passed on as a null, so a value from an earlier marker position does not
        // survive in the target.
        if (de.IsNull())
          para.Clear();
        else if (QString(c.de) == "TEMPOMARCADOR")
          para.SetAsDateTime(de.AsDateTime());
        else if (QString(c.de) == "ESTAGIOMARCADOR")
          para.SetAsString(de.AsString());
        else
          para.SetAsFloat(de.AsFloat());
      }
    }
    e.Post();
  } catch (const std::exception& erro) {
    dm.MostraErroBD(erro, &e, "main.cpp", 0);
  }
}
}  // namespace

void TpJanelaMonitorECG::CopiaMarcadorParaMaxAval() { MainMarcadoresCopia(dm_, config_.MarcadorMaximo, true); }
void TpJanelaMonitorECG::CopiaMarcadorParaLAAval() { MainMarcadoresCopia(dm_, config_.MarcadorLA, false); }

void TpJanelaMonitorECG::RecalculaIndicesDerivados() {
  if (JanelasConsole().CalculaIndicesDerivados) JanelasConsole().CalculaIndicesDerivados();
}

// Stores the sample under marker n (0 to 2) in the exam's columns numbered n + 1. Returns true
// when the marker is the maximum or the threshold one and the write succeeded, which tells the
// caller that the derived indices are out of date.
bool TpJanelaMonitorECG::GravaPosicaoMarcador(int n, bool recalcula) {
  TClientDataSet& e = dm_.pTableErgometrias;
  TClientDataSet& a = dm_.pTableAmostrasGas;
  const int k = n + 1;
  const auto coluna = [&e, k](const char* nome) -> TField& { return e.FieldByName(QString("%1%2").arg(nome).arg(k)); };
  try {
    const TBookmark marca = a.Active() ? a.GetBookmark() : TBookmark{};
    e.Edit();
    TGrafico& c = *Grafico(GraficoCentral);
    // PegaRegistroMarcador answers for the current marker, so n is made current first and stays so
    // on return. A caller looping over markers has to choose the current one again.
    c.MarcadorAtual = n;
    const int r = c.PegaRegistroMarcador();
    coluna("POSICAOMARCADOR").SetAsInteger(r);
    // A marker that stands on no sample gets fixed values: zeros, an empty stage and -1 for
    // DPMARCADOR. This differs from a sample lacking a value, which leaves the column null.
    if (r < 1) {
      coluna("TEMPOMARCADOR").SetAsDateTime(0);
      coluna("ESTAGIOMARCADOR").SetAsString(QString());
      for (const char* nome : {"VO2RELMARCADOR", "VO2ABSMARCADOR", "POTENCIAMARCADOR", "POTENCIARELMARCADOR", "VEMARCADOR"})
        coluna(nome).SetAsFloat(0);
      coluna("FCMARCADOR").SetAsInteger(0);
      coluna("DPMARCADOR").SetAsInteger(-1);
    } else {
      a.SetRecNo(r);
      coluna("TEMPOMARCADOR").SetAsDateTime(a.FieldByName("TEMPOMINUTOS").AsDateTime());
      coluna("ESTAGIOMARCADOR").SetAsString(a.FieldByName("ESTAGIO").AsString());
      // A value the sample holds none of leaves the marker's empty.
      Medicao::Grava(coluna("VO2RELMARCADOR"), Medicao::Le(a.FieldByName("VO2REL")));
      Medicao::Grava(coluna("VO2ABSMARCADOR"), Medicao::Le(a.FieldByName("VO2")));
      if (a.FieldByName("FC").IsNull())
        coluna("FCMARCADOR").Clear();
      else
        coluna("FCMARCADOR").SetAsInteger(static_cast<int>(Trunc(a.FieldByName("FC").AsFloat())));
      Medicao::Grava(coluna("POTENCIAMARCADOR"), Medicao::Le(a.FieldByName("POTENCIA")));
      Medicao::Grava(coluna("POTENCIARELMARCADOR"), Medicao::Le(a.FieldByName("POTENCIAREL")));
      Medicao::Grava(coluna("VEMARCADOR"), Medicao::Le(a.FieldByName("VE")));
      if (a.FieldByName("DP").IsNull())
        coluna("DPMARCADOR").Clear();
      else
        coluna("DPMARCADOR").SetAsInteger(a.FieldByName("DP").AsInteger());
    }
    e.Post();
    // The samples' cursor moved when the record was read, so it goes back to where the rest of the
    // window had it, provided that place still exists.
    if (a.Active() && a.BookmarkValid(marca)) a.GotoBookmark(marca);
  } catch (const std::exception& erro) {
    dm_.MostraErroBD(erro, &e, "main", 0);
    // After a failed write nothing is copied to the maximum or threshold columns, and false keeps
    // the caller from recalculating.
    return false;
  }
  // Must come after the Post above: the copy reads the marker columns just stored and opens an
  // edit of its own. One marker may hold both roles, in which case both copies run.
  if (n == config_.MarcadorMaximo) CopiaMarcadorParaMaxAval();
  if (n == config_.MarcadorLA) CopiaMarcadorParaLAAval();
  // The derived indices and classes follow the maximum and threshold values.
  const bool avaliado = n == config_.MarcadorMaximo || n == config_.MarcadorLA;
  if (avaliado && recalcula) RecalculaIndicesDerivados();
  return avaliado;
}

void TpJanelaMonitorECG::AtualizaMarcadoresGas() {
  const TColor cores[3] = {static_cast<TColor>(static_cast<int>(config_.CorTelaMarcador1)),
                           static_cast<TColor>(static_cast<int>(config_.CorTelaMarcador2)),
                           static_cast<TColor>(static_cast<int>(config_.CorTelaMarcador3))};
  TClientDataSet& e = dm_.pTableErgometrias;
  int posicoes[3] = {-1, -1, -1};
  // Stored positions are used just in review mode, with samples loaded and an exam record present.
  // In other cases only the colours are applied.
  bool coloca = modo_ == MODO_REVISAO && cursorAmostrasGas_->RecordCount() > 0 && e.Active() && e.RecordCount() > 0;
  for (int k = 0; coloca && k < 3; ++k) {
    posicoes[k] = e.FieldByName(QString("POSICAOMARCADOR%1").arg(k + 1)).AsInteger();
    // All three positions must be positive or none is used: 12, 0 and 80 places no marker at all,
    // and the loop stops at the zero.
    coloca = posicoes[k] > 0;
  }
  for (auto& g : graficos_) {
    for (int k = 0; k < 3; ++k) {
      // Colour and position both apply to the current marker, so each loop selects it first. The
      // method leaves marker 2 current in every graph.
      g->MarcadorAtual = k;
      g->AlteraCorMarcador(cores[k]);
    }
    for (int k = 0; coloca && k < 3; ++k) {
      g->MarcadorAtual = k;
      g->PosicionaMarcadorNoRegistro(posicoes[k]);
    }
    g->MarcadorAtual = 2;
  }
}
