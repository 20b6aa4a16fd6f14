/*
 * Calculates the slope and correlation of VE against VCO2 between two markers dragged on the time
 * graph. Markers 3 and 4 bound the stretch and are mirrored as 5 and 6 on the VE x VCO2 graph,
 * while 8 sets where that graph's plot ends. FormActivate scales the time graph, places the
 * markers and draws; a drag then goes from eventFilter to ArrastaMarcador and on to
 * CalculaInclinacaoVExVCO2, and btnOKClick stores the marker rows. Marker calls act on each
 * graph's MarcadorAtual, so it has to be set before them.
 */
#include "frmInclinacaoVExVCO2.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "CentraJanela.h"
#include "CursorDados.h"
#include "DataModuleTolvex.h"
#include "Numbers.h"
#include "TGrafico.h"
#include "dvlGraph.h"

// The gas samples as the plot objects read them, on a cursor of their own.
class TCursorAmostrasGas : public ICursorDados {
 public:
  explicit TCursorAmostrasGas(TClientDataSet& amostras) { cursor_.CloneCursor(amostras); }
  int RecordCount() const override { return cursor_.RecordCount(); }
  int RecNo() const override { return cursor_.RecNo(); }
  void SetRecNo(int n) override { cursor_.SetRecNo(n); }
  void First() override { cursor_.First(); }
  void Next() override { cursor_.Next(); }
  void Prior() override { cursor_.Prior(); }
  bool Eof() const override { return cursor_.Eof(); }
  double AsFloat(const QString& campo) const override {
    // On an empty table a field reads as 0.0 and, in IsNull, as not null, without looking the
    // field up.
    return cursor_.IsEmpty() ? 0.0 : cursor_.FieldByName(campo).AsFloat();
  }
  bool IsNull(const QString& campo) const override {
    return !cursor_.IsEmpty() && cursor_.FieldByName(campo).IsNull();
  }

 private:
  TClientDataSet cursor_;
};

namespace {
// The low byte of a TColor is red, so 0x0000FF is red and not blue.
constexpr TColor CorInicioInclinacao = 0x00FF00;  // lime
constexpr TColor CorFimInclinacao = 0x008000;     // green
constexpr TColor CorLimiteInclinacao = 0x0000FF;  // red

QLineEdit* EditInclinacao() {
  auto* e = new QLineEdit;
  e->setReadOnly(true);
  return e;
}
void SerieInclinacao(TEixo& eixo, ICursorDados* dados, const char* campo, const QString& legenda, QWidget* pai) {
  TVariavel* v = eixo.Add();
  v->Campo = TCampoCursor{dados, campo};
  v->Legenda = new QLabel(legenda, pai);
  v->Legenda->hide();
}
}  // namespace

// The cursor is shared by the five series of both graphs, and the error callback keeps a reference
// to dm, so dm must outlive the dialog.
TpFrmInclinacaoVExVCO2::TpFrmInclinacaoVExVCO2(TpDataModuleTolvex& dm, int modoConsole)
    : QDialog(nullptr),
      dm_(dm),
      modo_(modoConsole),
      cursor_(std::make_unique<TCursorAmostrasGas>(dm.pTableAmostrasGas)),
      inclinacao_(dm.pTableErgometrias, dm.pTableAmostrasGas,
                  [&dm](const std::exception& erro, TClientDataSet& ds, int linha) {
                    dm.MostraErroBD(erro, &ds, "frmInclinacaoVExVCO2", linha);
                  }) {
  setObjectName("pFrmInclinacaoVExVCO2");
  setWindowTitle("Inclinação VE x VCO2");
  setFixedSize(861, 482);
  pDvlGraphVEeVCO2xTempo = new TdvlGraph;
  pDvlGraphVExVCO2 = new TdvlGraph;
  pDvlGraphVEeVCO2xTempo->LimpaTitulos();
  pDvlGraphVExVCO2->LimpaTitulos();
  pDvlGraphVEeVCO2xTempo->setMinimumSize(420, 300);
  pDvlGraphVExVCO2->setMinimumSize(380, 300);
  pDvlGraphVEeVCO2xTempo->setCursor(Qt::SplitHCursor);
  pDvlGraphVEeVCO2xTempo->installEventFilter(this);
  GraficoTempo = std::make_unique<TGrafico>(pDvlGraphVEeVCO2xTempo);
  GraficoVExVCO2 = std::make_unique<TGrafico>(pDvlGraphVExVCO2);
  SerieInclinacao(*GraficoTempo->EixoX, cursor_.get(), "TEMPO", "t", this);
  SerieInclinacao(*GraficoTempo->EixoY, cursor_.get(), "VE", "VE BTPS", this);
  SerieInclinacao(*GraficoTempo->EixoY2, cursor_.get(), "VCO2", "VCO2", this);
  SerieInclinacao(*GraficoVExVCO2->EixoX, cursor_.get(), "VCO2", "VCO2", this);
  SerieInclinacao(*GraficoVExVCO2->EixoY, cursor_.get(), "VE", "VE BTPS", this);

  auto* raiz = new QVBoxLayout(this);
  auto* graficos = new QHBoxLayout;
  graficos->addWidget(pDvlGraphVEeVCO2xTempo);
  graficos->addWidget(pDvlGraphVExVCO2);
  raiz->addLayout(graficos);
  auto* baixo = new QHBoxLayout;
  auto* calculo = new QGroupBox(QStringLiteral(" Cálculo da Inclinação "));
  auto* gc = new QGridLayout(calculo);
  pEditIncVExVCO2 = EditInclinacao();
  pEditCorrelacao = EditInclinacao();
  gc->addWidget(new QLabel(QStringLiteral("Inclinação VE x VCO2")), 0, 0);
  gc->addWidget(pEditIncVExVCO2, 0, 1);
  gc->addWidget(new QLabel(QStringLiteral("Correlação")), 1, 0);
  gc->addWidget(pEditCorrelacao, 1, 1);
  baixo->addWidget(calculo);
  auto* cursores = new QGroupBox(" Cursores ");
  auto* gk = new QGridLayout(cursores);
  const char* cabecas[3] = {"Tempo", "VE", "VCO2"};
  for (int i = 0; i < 3; ++i) gk->addWidget(new QLabel(cabecas[i]), 0, i + 1);
  // Holds the addresses of the nine edit members, so one loop creates and places them; row 0 and
  // column 0 of the grid are left for the headings.
  QLineEdit** linhas[3][3] = {{&pEditInicialTempo, &pEditInicialVE, &pEditInicialVCO2},
                              {&pEditFinalTempo, &pEditFinalVE, &pEditFinalVCO2},
                              {&pEditLimiteTempo, &pEditLimiteVE, &pEditLimiteVCO2}};
  const char* nomes[3] = {"Início da Análise", "Fim da Análise", "Limite Final"};
  for (int l = 0; l < 3; ++l) {
    gk->addWidget(new QLabel(QString::fromUtf8(nomes[l])), l + 1, 0);
    for (int c = 0; c < 3; ++c) {
      *linhas[l][c] = EditInclinacao();
      gk->addWidget(*linhas[l][c], l + 1, c + 1);
    }
  }
  baixo->addWidget(cursores);
  btnOK = new QPushButton("OK");
  btnCancelar = new QPushButton("Cancelar");
  auto* botoes = new QVBoxLayout;
  botoes->addWidget(btnOK);
  botoes->addWidget(btnCancelar);
  baixo->addLayout(botoes);
  raiz->addLayout(baixo);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(2); });
  CentraNaJanelaPrincipal(this);
}

TpFrmInclinacaoVExVCO2::~TpFrmInclinacaoVExVCO2() = default;

void TpFrmInclinacaoVExVCO2::changeEvent(QEvent* evento) {
  QDialog::changeEvent(evento);
  if (evento->type() != QEvent::ActivationChange) return;
  // Only a change of active window inside the program activates the form again.
  const bool ativaAgora = isActiveWindow();
  if (ativaAgora && !ativa_ && QApplication::applicationState() == Qt::ApplicationActive) FormActivate();
  // When the whole program goes to the background ativa_ stays true, so coming back does not run
  // FormActivate, which could put dragged markers back on their stored rows.
  if (QApplication::applicationState() == Qt::ApplicationActive || ativaAgora) ativa_ = ativaAgora;
}

int TpFrmInclinacaoVExVCO2::Registro(int marcador) const {
  return GraficoTempo->RegistroMarcador[static_cast<std::size_t>(marcador)];
}

// Moves a marker and, unless espelho is negative, its mirror to the same row. The moved markers
// stay current on their graphs.
void TpFrmInclinacaoVExVCO2::Posiciona(int marcador, int espelho, int registro) {
  GraficoTempo->MarcadorAtual = marcador;
  GraficoTempo->PosicionaMarcadorNoRegistro(registro);
  if (espelho >= 0) {
    GraficoVExVCO2->MarcadorAtual = espelho;
    GraficoVExVCO2->PosicionaMarcadorNoRegistro(registro);
  }
}

void TpFrmInclinacaoVExVCO2::FormActivate() {
  // The time axis spans the exam's samples, not the control's default range.
  if (cursor_->RecordCount() > 0) {
    GraficoTempo->EscalaAutomatica();
    GraficoTempo->PlotaTodosMetabolicos(false);
  }
  InicializaMarcadores();
  MostraGraficos();
}

void TpFrmInclinacaoVExVCO2::InicializaMarcadores() {
  const struct {
    int marcador, espelho;
    TColor cor;
  } marcadores[3] = {{3, 5, CorInicioInclinacao}, {4, 6, CorFimInclinacao}, {8, -1, CorLimiteInclinacao}};
  for (const auto& m : marcadores) {
    GraficoTempo->MarcadorAtual = m.marcador;
    GraficoTempo->AlteraCorMarcador(m.cor);
    if (m.espelho < 0) continue;
    GraficoVExVCO2->MarcadorAtual = m.espelho;
    GraficoVExVCO2->AlteraCorMarcador(m.cor);
    GraficoVExVCO2->PosicionaMarcadorNoRegistro(Registro(m.marcador));
  }
  const std::array<int, 3> armazenados = inclinacao_.MarcadoresArmazenados(modo_);
  // Rows count from 1, so a first value below 1 means no stored markers and they keep their
  // present rows.
  if (armazenados[0] < 1) return;
  Posiciona(3, 5, armazenados[0]);
  Posiciona(4, 6, armazenados[1]);
  Posiciona(8, -1, armazenados[2]);
}

void TpFrmInclinacaoVExVCO2::MostraGraficos() {
  // Limits are worked out only on the first activation and only when all three markers are still
  // unplaced (-1), so stored positions win.
  if (primeiraAtivacao_ && Registro(3) == -1 && Registro(4) == -1 && Registro(8) == -1) {
    GraficoTempo->CalculaLimitesMetabolicos();
    GraficoVExVCO2->CalculaLimitesMetabolicos();
  }
  primeiraAtivacao_ = false;
  GraficoTempo->MostraMarcadoresMetabolicos(true);
  GraficoTempo->MostraMarcador8(true);
  GraficoVExVCO2->MostraMarcadores5e6(true);
  GraficoVExVCO2->MostraRetaVExVCO2(true);
  if (Calcula())
    for (int m : {3, 4, 8}) {
      GraficoTempo->MarcadorAtual = m;
      CalculaInclinacaoVExVCO2(Registro(m));
    }
  GraficoTempo->MarcadorAtual = 8;
  GraficoVExVCO2->EscalaAutomatica();
  GraficoVExVCO2->PlotaAteRegistro(Registro(8));
}

// Shows the sample at registro in the edits of the current marker and refreshes slope and
// correlation. A row below 1 resets the start and end edits and shows the last calculated line
// again.
void TpFrmInclinacaoVExVCO2::CalculaInclinacaoVExVCO2(int registro) {
  if (registro < 1) {
    pEditInicialTempo->setText("00:00");
    pEditFinalTempo->setText("00:00");
    for (QLineEdit* e : {pEditInicialVE, pEditInicialVCO2, pEditFinalVE, pEditFinalVCO2}) e->clear();
  } else {
    const TInclinacaoVExVCO2::Amostra amostra = inclinacao_.AmostraNoRegistro(registro);
    // The line depends on markers 3 and 4 only, whichever row was passed; moving marker 8 gives
    // the same result again.
    ultimaReta_ = inclinacao_.Calcula(Registro(3), Registro(4));
    inclinacao_.GravaInclinacao(ultimaReta_);
    const int atual = GraficoTempo->MarcadorAtual;
    const std::array<QLineEdit*, 3> edits = atual == 3   ? std::array<QLineEdit*, 3>{pEditInicialTempo, pEditInicialVE, pEditInicialVCO2}
                                      : atual == 4 ? std::array<QLineEdit*, 3>{pEditFinalTempo, pEditFinalVE, pEditFinalVCO2}
                                                   : std::array<QLineEdit*, 3>{pEditLimiteTempo, pEditLimiteVE, pEditLimiteVCO2};
    edits[0]->setText(FormatDateTime("nn:ss", amostra.tempo));
    const auto texto = [](Medicao::Valor v) {
      // A value not measured leaves the edit empty instead of showing 0.0; 23.46 shows as 23.5.
      return v ? FloatToStrF(*v, TFloatFormat::ffFixed, 5, 1) : QString();
    };
    edits[1]->setText(texto(amostra.ve));
    edits[2]->setText(texto(amostra.vco2));
  }
  pEditIncVExVCO2->setText(FloatToStrF(ultimaReta_.a, TFloatFormat::ffFixed, 5, 2));
  pEditCorrelacao->setText(FloatToStrF(ultimaReta_.r, TFloatFormat::ffFixed, 5, 2));
}

void TpFrmInclinacaoVExVCO2::btnOKClick() {
  // HabilitaGravar is optional and is called only if a drag changed the slope.
  if (InclinacaoAlterada && HabilitaGravar) HabilitaGravar();
  // Storage numbers 4, 5 and 6 hold markers 3, 4 and 8, not the markers of the same numbers.
  inclinacao_.GravaMarcador(4, Registro(3));
  inclinacao_.GravaMarcador(5, Registro(4));
  inclinacao_.GravaMarcador(6, Registro(8));
  done(1);
}

// Moves the marker nearest to inicio to the x of destino. Returns true only when the move was
// accepted; a refused one is undone, and markers and line are drawn again either way.
bool TpFrmInclinacaoVExVCO2::ArrastaMarcador(QPoint inicio, QPoint destino) {
  const int x2 = destino.x();
  if (!GraficoTempo->MarcadoresMostrados) return false;
  // A press more than 9 away from the nearest marker grabs nothing.
  if (GraficoTempo->DistanciaMarcadorMaisProximoMetabolico(inicio.x(), inicio.y()) > 9) return false;
  const int anterior = GraficoTempo->MarcadorAtual;
  const int marcador = GraficoTempo->MarcadorMaisProximoMetabolico(inicio.x(), inicio.y());
  if (marcador != anterior) GraficoVExVCO2->MarcadorAtual = marcador;
  // Purely vertical movement changes nothing on the time axis, so the redraw is skipped.
  if (x2 == xArrasto_) return false;
  xArrasto_ = x2;
  // The three rows are read before the move, because the acceptance check gets the old arrangement
  // along with the new row.
  const int p3 = Registro(3), p4 = Registro(4), p8 = Registro(8);
  float valorX = 0, valorY = 0;
  int dx = 0, dy = 0;
  pDvlGraphVEeVCO2xTempo->GetValues(x2, destino.y(), valorX, valorY, dx, dy);
  const int espelho = marcador == 3 ? 5 : marcador == 4 ? 6 : -1;
  // Erasing comes before the move, while the markers still hold the rows they were drawn at.
  GraficoTempo->ApagaMarcador();
  if (espelho >= 0) {
    GraficoVExVCO2->MarcadorAtual = espelho;
    GraficoVExVCO2->ApagaMarcador();
  }
  GraficoVExVCO2->ApagaRetaVExVCO2();
  const float valorAnterior = GraficoTempo->PegaValorMarcador();
  const int f = GraficoTempo->PegaRegistroMarcador();
  GraficoTempo->PosicionaMarcadorPorValor(valorX);
  const int r = GraficoTempo->PegaRegistroMarcador();
  if (espelho >= 0) GraficoVExVCO2->PosicionaMarcadorNoRegistro(r);
  const bool aceito = MovimentoMarcadorAceito(marcador, r, f, p3, p4, p8);
  if (aceito) {
    if (Calcula()) {
      CalculaInclinacaoVExVCO2(r);
      InclinacaoAlterada = true;
    }
  } else {
    GraficoTempo->PosicionaMarcadorPorValor(valorAnterior);
    GraficoTempo->PosicionaMarcadorNoRegistro(f);
    GraficoVExVCO2->PosicionaMarcadorNoRegistro(f);
  }
  GraficoTempo->DesenhaMarcador(false);
  if (espelho >= 0) GraficoVExVCO2->MarcadorAtual = espelho;
  // Marker 8 has no mirror, so the second graph then uses the row of marker 4.
  const int dragged = marcador == 8 ? Registro(4) : Registro(marcador);
  const int maximo = GraficoVExVCO2->RegistroDoMaximo();
  // The marker does not go past the row returned by RegistroDoMaximo: with 40 and a dragged row of
  // 55 it lands on 40; a result of 0 or less sets no limit.
  GraficoVExVCO2->PosicionaMarcadorNoRegistro(maximo > 0 ? std::min(maximo, dragged) : dragged);
  GraficoVExVCO2->DesenhaMarcador(false);
  GraficoVExVCO2->DesenhaRetaVExVCO2();
  return aceito;
}

bool TpFrmInclinacaoVExVCO2::eventFilter(QObject* alvo, QEvent* evento) {
  if (alvo != pDvlGraphVEeVCO2xTempo) return false;
  if (evento->type() == QEvent::MouseButtonPress) {
    auto* m = static_cast<QMouseEvent*>(evento);
    if (m->button() == Qt::LeftButton) inicioArrasto_ = m->position().toPoint();
  } else if (evento->type() == QEvent::MouseMove && inicioArrasto_) {
    const QPoint ponto = static_cast<QMouseEvent*>(evento)->position().toPoint();
    // The start advances only on an accepted move, so after a refusal the nearest marker is still
    // looked up from the last accepted point.
    if (ArrastaMarcador(*inicioArrasto_, ponto)) inicioArrasto_ = ponto;
  } else if (evento->type() == QEvent::MouseButtonRelease && inicioArrasto_) {
    inicioArrasto_.reset();
    // Marker 8 decides how far the second graph is plotted, so only its release replots it, with
    // markers and line shown again afterwards.
    if (GraficoTempo->MarcadorAtual == 8) {
      GraficoVExVCO2->EscalaAutomatica();
      GraficoVExVCO2->PlotaAteRegistro(Registro(8));
      GraficoVExVCO2->MostraMarcadores5e6(true);
      GraficoVExVCO2->MostraRetaVExVCO2(true);
    }
  }
  // The event goes on to the graph, which still handles it.
  return false;
}
