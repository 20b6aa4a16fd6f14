/*
 * Builds and runs the tabbed results window of one exam, with most fields bound to the current row
 * of dm.pTableErgometrias. Leaving a numeric field writes its text to the row, stores the values
 * that depend on it, copies between the evaluation and the markers where they share data, and
 * recomputes indices and percentages through calculadora_. FormShow must first put the row in
 * edit, because the handlers write straight to its fields. FormClose then posts or cancels the
 * row, so everything done in between is kept or dropped together. Alterado tells it, on OK,
 * whether there is anything to post.
 */
#include "frmResultados.h"

#include <QEvent>
#include <QShowEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "CentraJanela.h"
#include "DataModuleTolvex.h"
#include "Numbers.h"
#include "TDBComboBox.h"
#include "TDBEdit.h"
#include "TDBLookupComboBox.h"
#include "TDataSource.h"
#include "TEntradaNumerica.h"
#include "TFiltroFaixa.h"
#include "frmDialogoConfigGerais.h"

namespace {

constexpr double KmParaMilhas = 0.62137119008106;
constexpr double MilhasParaKm = 1.609344;

// A label, an edit and its unit on one row of a grid.
void LinhaResultados(QGridLayout* grade, int linha, const QString& rotulo, QWidget* campo,
                     const QString& unidade = {}) {
  // The label has no parent here; the layout hands it to the widget it is installed on, which then
  // owns it. An empty unit leaves column 2 free, and the marker time rows put a label of their own
  // there.
  grade->addWidget(new QLabel(rotulo), linha, 0);
  grade->addWidget(campo, linha, 1);
  if (!unidade.isEmpty()) grade->addWidget(new QLabel(unidade), linha, 2);
}

QLabel* PainelResultados() {
  auto* painel = new QLabel;
  painel->setFrameStyle(QFrame::Box | QFrame::Plain);
  // Room for a percentage of three digits ("100,0") whatever the panel shows first.
  painel->setMinimumWidth(painel->fontMetrics().horizontalAdvance("000,0") + 2 * painel->frameWidth() + 6);
  painel->setAutoFillBackground(true);
  painel->setStyleSheet("background: white");
  painel->setAlignment(Qt::AlignCenter);
  return painel;
}

// A page that keeps its fields at their natural height and scrolls when the
// window is smaller; it asks for the room its content needs.
class PaginaResultados : public QScrollArea {
 public:
  explicit PaginaResultados(QWidget* conteudo) {
    setWidget(conteudo);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
  }
  QSize sizeHint() const override {
    // QScrollArea limits its own hint to a size based on the font, so the content's hint is
    // returned instead. The bar's width is added so that a vertical bar does not take room from
    // the fields and bring up a horizontal one.
    return widget()->sizeHint() + QSize(verticalScrollBar()->sizeHint().width(), 0);
  }
};

}  // namespace

// Returns a reference so that the program can assign the function that opens the library. It has
// to be assigned before the window is built, because the constructor enables the two response
// buttons by it. The click handlers test it again, so a function removed later makes the click do
// nothing.
std::function<void(QWidget*)>& TpFrmCalculos::BibliotecaRespostaPA() {
  static std::function<void(QWidget*)> biblioteca;
  return biblioteca;
}

// The window keeps references to the data module and its tables and must not outlive them. The two
// data sources are children of the dialog. Database errors met by the calculator come back through
// the callback and are reported by ErroBD like the window's own.
TpFrmCalculos::TpFrmCalculos(TpDataModuleTolvex& dm)
    : QDialog(nullptr),
      dm_(dm),
      fonte_(new TDataSource(&dm.pTableErgometrias, this)),
      fonteFrases_(new TDataSource(&dm.pTableFrases, this)),
      calculadora_(dm.pTableErgometrias, dm.pTablePacientes,
                   [this](const std::exception& erro, TClientDataSet&, int linha) { ErroBD(erro, linha); }) {
  setObjectName("pFrmCalculos");
  setWindowTitle("Resultados");
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  pPageControl = new QTabWidget;
  auto* raiz = new QVBoxLayout(this);
  raiz->addWidget(pPageControl);

  // Resumo.
  auto* resumo = new QWidget;
  auto* colunaResumo = new QVBoxLayout(resumo);
  auto* grupoResultados = new QGroupBox("Resultados");
  auto* g = new QGridLayout(grupoResultados);
  LinhaResultados(g, 0, "VO2 máx.", CriaEdit(resumo, "VO2RELMAXAVAL", false), "ml/kg.min");
  LinhaResultados(g, 1, "Duração da prova", CriaEdit(resumo, "DURACAODAPROVA", false), "hh:mm:ss");
  LinhaResultados(g, 2, "FC máx.", CriaEdit(resumo, "FCMAXAVAL", false, 3), "bpm");
  pDBComboBoxAptidao = new TDBComboBox;
  pDBComboBoxAptidao->addItems({"muito fraca", "fraca", "regular", "boa", "excelente", "superior"});
  pDBComboBoxAptidao->IgnoraCaixa = true;
  pDBComboBoxAptidao->DefineCampo(fonte_, "APTIDAOCARDIORESPIRATORIA");
  LinhaResultados(g, 3, "Aptidão cardiorespiratória", pDBComboBoxAptidao);
  pDBComboBoxGrupoFuncional = new TDBComboBox;
  pDBComboBoxGrupoFuncional->addItems({"I", "II", "III", "IV"});
  pDBComboBoxGrupoFuncional->IgnoraCaixa = true;
  pDBComboBoxGrupoFuncional->DefineCampo(fonte_, "GRUPOFUNCIONAL");
  LinhaResultados(g, 4, "Grupo funcional (NYHA)", pDBComboBoxGrupoFuncional);
  pDBComboBoxTabelaEditavel = new TDBComboBox;
  pDBComboBoxTabelaEditavel->addItems({"Cooper", "AHA"});
  pDBComboBoxTabelaEditavel->DefineCampo(fonte_, "TABELA");
  LinhaResultados(g, 5, "Tabela", pDBComboBoxTabelaEditavel);
  // The distance edit is not bound to its column, because it may show miles while the row holds
  // kilometres. MostraDistancia and GravaDistancia do the work of the binding, and FormShow hides
  // these three widgets unless the ergometer is the treadmill.
  pLabelDistancia = new QLabel("Distância percorrida");
  pEditDistanciaPercorrida = new QLineEdit;
  pEditDistanciaPercorrida->setObjectName("pDBEditDistanciaPercorrida");
  pEditDistanciaPercorrida->setMaxLength(5);
  pLabelUnidadeDistancia = new QLabel("km");
  g->addWidget(pLabelDistancia, 6, 0);
  g->addWidget(pEditDistanciaPercorrida, 6, 1);
  g->addWidget(pLabelUnidadeDistancia, 6, 2);
  LinhaResultados(g, 7, "Pot. máx.", CriaEdit(resumo, "POTMAXAVAL", false, 5), "W");
  LinhaResultados(g, 8, "Pot. máx. relativa", CriaEdit(resumo, "POTRELMAXAVAL", false, 5), "W/kg");
  pBotaoClassificar = new QPushButton("&Classificar");
  pBotaoClassificar->setToolTip("Classifica a aptidão cardiorespiratória e o grupo funcional com base no VO2 Máx.");
  g->addWidget(pBotaoClassificar, 9, 1);
  colunaResumo->addWidget(grupoResultados);
  auto* grupoTeste = new QGroupBox("Parâmetros do teste");
  auto* gt = new QGridLayout(grupoTeste);
  LinhaResultados(gt, 0, "Ergômetro", CriaEdit(resumo, "ERGOMETRO", true));
  LinhaResultados(gt, 1, "Protocolo", CriaEdit(resumo, "PROTOCOLO", true));
  colunaResumo->addWidget(grupoTeste);
  auto* comparacao = new QGridLayout;
  const QStringList cabecas{"Avaliado", "Previsto", "%", "Unidade"};
  for (int i = 0; i < cabecas.size(); ++i) comparacao->addWidget(new QLabel(cabecas[i]), 0, i + 1);
  // The index of a panel is its place in the list from calculadora_.Percentuais(), so neither
  // order can change alone. Panels 0 to 5 go to the comparison below, 6 to 8 show the heart rate
  // percentage of markers 1 to 3, and 9 to 11 their VO2 percentage.
  for (int i = 0; i < 12; ++i) pPaineis[i] = PainelResultados();
  pLabelVE = new QLabel("VE STPD");
  const struct {
    QWidget* rotulo;
    QWidget* avaliado;
    QWidget* previsto;
    QLabel* percentual;
    const char* unidade;
  } linhas[] = {
      {new QLabel("FC"), CriaEdit(resumo, "FCMAXAVAL", false, 3), CriaEdit(resumo, "FCMAXPREV", true), pPaineis[4],
       "bpm"},
      {pLabelVE, CriaEdit(resumo, "VEMAXAVAL", false, 5), CriaEdit(resumo, "MVV", true), pPaineis[5], "l/min"},
      {new QLabel("VO2 (STPD)"), CriaEdit(resumo, "VO2RELMAXAVAL", false), CriaEdit(resumo, "VO2MAXRELPREV", true),
       pPaineis[3], "ml/kg.min"},
      {new QLabel("VO2/FC\nMáximo"), pPaineis[0], pPaineis[1], pPaineis[2], "ml/b"},
  };
  for (int i = 0; i < 4; ++i) {
    comparacao->addWidget(linhas[i].rotulo, i + 1, 0);
    comparacao->addWidget(linhas[i].avaliado, i + 1, 1);
    comparacao->addWidget(linhas[i].previsto, i + 1, 2);
    comparacao->addWidget(linhas[i].percentual, i + 1, 3);
    comparacao->addWidget(new QLabel(linhas[i].unidade), i + 1, 4);
  }
  colunaResumo->addLayout(comparacao);
  pPageControl->addTab(new PaginaResultados(resumo), "Resumo");

  // Pressão.
  auto* pressao = new QWidget;
  auto* colunaPressao = new QVBoxLayout(pressao);
  auto* comportamento = new QGroupBox("Comportamento");
  auto* gp = new QGridLayout(comportamento);
  LinhaResultados(gp, 0, "PAS máx.", CriaEdit(pressao, "PSMAX", false, 3), "mmHg");
  LinhaResultados(gp, 1, "PAS pré-esforço", CriaEdit(pressao, "PSPREESF", false, 3), "mmHg");
  LinhaResultados(gp, 2, "PAD máx.", CriaEdit(pressao, "PDMAX", false, 3), "mmHg");
  LinhaResultados(gp, 3, "PAD pré-esforço", CriaEdit(pressao, "PDPREESF", false, 3), "mmHg");
  LinhaResultados(gp, 4, "Variação da PAS", CriaEdit(pressao, "VARIACAOPAS", true), "mmHg/MET");
  LinhaResultados(gp, 5, "Variação da PAD", CriaEdit(pressao, "VARIACAOPAD", true), "mmHg/MET");
  LinhaResultados(gp, 6, "DP máx.", CriaEdit(pressao, "DPMAXAVAL", true), "mmHg.bpm");
  colunaPressao->addWidget(comportamento);
  // Builds one response group: a lookup list and a plain edit on the same column, so the answer
  // can be picked or typed. The reference parameters store the list and the button in the members.
  // The connected handlers capture just this, since the locals are gone by the time they run.
  const auto grupoResposta = [&](const QString& titulo, const QString& coluna, const QString& botao,
                                 TDBLookupComboBox*& lista, QPushButton*& pBotao) {
    auto* grupo = new QGroupBox(titulo);
    auto* l = new QGridLayout(grupo);
    lista = new TDBLookupComboBox;
    lista->DefineLista(fonteFrases_, "FRASE", "FRASE");
    lista->DefineCampo(fonte_, coluna);
    // The phrases table belongs to the data module, so its filter is set when the list is entered
    // rather than once at construction. The destructor takes it off again.
    connect(lista, &TDBLookupComboBox::Entrando, this, [this] {
      Protege([this] {
        dm_.pTableFrases.SetFilter("SuperGrupo = 'RespPA'");
        dm_.pTableFrases.SetFiltered(true);
      });
    });
    l->addWidget(lista, 0, 0);
    l->addWidget(CriaEdit(pressao, coluna, false), 1, 0);
    pBotao = new QPushButton(botao);
    pBotao->setEnabled(bool(BibliotecaRespostaPA()));
    connect(pBotao, &QPushButton::clicked, this, [this] {
      if (BibliotecaRespostaPA()) BibliotecaRespostaPA()(this);
    });
    l->addWidget(pBotao, 0, 1);
    colunaPressao->addWidget(grupo);
  };
  grupoResposta("Resposta da PA sistólica", "RESPOSTAPAS", "Resp PA&S", pDBLookupComboBoxRespPAS, pBotaoRespostaPAS);
  grupoResposta("Resposta da PA diastólica", "RESPOSTAPAD", "Resp PA&D", pDBLookupComboBoxRespPAD,
                pBotaoRespostaPAD);
  pPageControl->addTab(new PaginaResultados(pressao), "Pressão");

  // Cálculos.
  auto* calculos = new QWidget;
  auto* colunaCalculos = new QVBoxLayout(calculos);
  auto* grupoCalculos = new QGroupBox("Cálculos");
  auto* gc = new QGridLayout(grupoCalculos);
  LinhaResultados(gc, 0, "Reserva Cronotrópica", CriaEdit(calculos, "RESERVACRONO", true), "bpm");
  LinhaResultados(gc, 1, "Capacidade de Trabalho", CriaEdit(calculos, "CT", true), "%");
  LinhaResultados(gc, 2, "Reserva Respiratória", CriaEdit(calculos, "RR", true), "%");
  LinhaResultados(gc, 3, "Reserva de\nFreqüência Cardíaca", CriaEdit(calculos, "RFC", true), "%");
  LinhaResultados(gc, 4, "VO2 LA Aval / VO2 Máx Prev", CriaEdit(calculos, "RLA", true), "%");
  LinhaResultados(gc, 5, "Delta VO2 / Delta Pot.", CriaEdit(calculos, "RELACAOVO2POTENCIA", true), "ml/W.min");
  LinhaResultados(gc, 6, "Correlação VE x VCO2", CriaEdit(calculos, "CORRELACAOVEXVCO2", true));
  LinhaResultados(gc, 7, "Inclinação VE x VCO2", CriaEdit(calculos, "INCLINACAOVEXVCO2", true));
  colunaCalculos->addWidget(grupoCalculos);
  auto* grupoVagal = new QGroupBox("Índice Vagal Cardíaco");
  auto* gv = new QGridLayout(grupoVagal);
  LinhaResultados(gv, 0, "intervalo R-R B", CriaEdit(calculos, "INTERVALORRB", false), "ms");
  LinhaResultados(gv, 1, "intervalo R-R C", CriaEdit(calculos, "INTERVALORRC", false), "ms");
  LinhaResultados(gv, 2, "Índice Vagal Cardíaco", CriaEdit(calculos, "INDICEVAGALCARDIACO", true));
  colunaCalculos->addWidget(grupoVagal);
  pPageControl->addTab(new PaginaResultados(calculos), "Cálculos");

  // Marcadores.
  auto* marcadores = new QWidget;
  auto* linhaMarcadores = new QHBoxLayout(marcadores);
  for (int i = 0; i < 3; ++i) {
    const QString n = QString::number(i + 1);
    pGroupBoxMarcador[i] = new QGroupBox("Marcador " + n);
    pGroupBoxMarcador[i]->setObjectName("pGroupBoxMarcador" + n);
    auto* gm = new QGridLayout(pGroupBoxMarcador[i]);
    LinhaResultados(gm, 0, "VO2 Rel.", CriaEdit(marcadores, "VO2RELMARCADOR" + n, false), "ml/kg.min");
    LinhaResultados(gm, 1, "FC", CriaEdit(marcadores, "FCMARCADOR" + n, false, 3), "bpm");
    // The time's unit follows the time shown: its hours come first past an hour.
    TDBEdit* tempo = CriaEdit(marcadores, "TEMPOMARCADOR" + n, false);
    // The unit is computed once here because textChanged does not report text already in the edit.
    // The connection below has the label as its context, so it ends when the label is deleted.
    auto* unidadeTempo = new QLabel(UnidadeTempoMarcador(tempo->text()));
    unidadeTempo->setObjectName("pLabelUnidadeTempoMarcador" + n);
    connect(tempo, &QLineEdit::textChanged, unidadeTempo,
            [unidadeTempo](const QString& texto) { unidadeTempo->setText(UnidadeTempoMarcador(texto)); });
    LinhaResultados(gm, 2, "Tempo", tempo);
    gm->addWidget(unidadeTempo, 2, 2);
    LinhaResultados(gm, 3, "VO2 Abs.", CriaEdit(marcadores, "VO2ABSMARCADOR" + n, false), "l/min");
    LinhaResultados(gm, 4, "Estágio", CriaEdit(marcadores, "ESTAGIOMARCADOR" + n, false));
    LinhaResultados(gm, 5, "Pot. Abs.", CriaEdit(marcadores, "POTENCIAMARCADOR" + n, false), "W");
    LinhaResultados(gm, 6, "Pot. Rel.", CriaEdit(marcadores, "POTENCIARELMARCADOR" + n, false), "W/kg");
    LinhaResultados(gm, 7, "% VO2 Máx.", pPaineis[9 + i]);
    LinhaResultados(gm, 8, "% FC Máx.", pPaineis[6 + i]);
    linhaMarcadores->addWidget(pGroupBoxMarcador[i]);
  }
  pPageControl->addTab(new PaginaResultados(marcadores), "Marcadores");

  // Calorimetria.
  auto* calorimetria = new QWidget;
  auto* colunaCal = new QVBoxLayout(calorimetria);
  auto* calorias = new QGroupBox("Calorias consumidas");
  auto* gk = new QGridLayout(calorias);
  LinhaResultados(gk, 0, "Gordura", CriaEdit(calorimetria, "CALORIASFAT", false), "kcal");
  LinhaResultados(gk, 1, "Carboidrato", CriaEdit(calorimetria, "CALORIASCHO", false), "kcal");
  LinhaResultados(gk, 2, "Total", CriaEdit(calorimetria, "CALORIASTOT", true), "kcal");
  colunaCal->addWidget(calorias);
  auto* gramas = new QGroupBox("Gramas consumidas");
  auto* gg = new QGridLayout(gramas);
  LinhaResultados(gg, 0, "Gordura", CriaEdit(calorimetria, "GRAMASFAT", false), "gr");
  LinhaResultados(gg, 1, "Carboidrato", CriaEdit(calorimetria, "GRAMASCHO", false), "gr");
  LinhaResultados(gg, 2, "Total", CriaEdit(calorimetria, "GRAMASTOT", true), "gr");
  colunaCal->addWidget(gramas);
  pPageControl->addTab(new PaginaResultados(calorimetria), "Calorimetria");

  auto* botoes = new QHBoxLayout;
  pBotaoOK = new QPushButton("&OK");
  pBotaoCancela = new QPushButton("&Cancela");
  MarcaBotaoCancelar(pBotaoCancela);
  botoes->addStretch();
  botoes->addWidget(pBotaoOK);
  botoes->addWidget(pBotaoCancela);
  raiz->addLayout(botoes);
  // FormClose takes 1 as OK; any other result undoes the edits.
  connect(pBotaoOK, &QPushButton::clicked, this, [this] { done(1); });
  connect(pBotaoCancela, &QPushButton::clicked, this, [this] { done(2); });

  // Key rules and exit handlers. A partner or total of a value emptied is emptied too.
  using Medicao::Produto, Medicao::Quociente, Medicao::Soma;
  // Runs aoSair when an edit of the column is left and GravaTexto returned true, so dependent
  // values are not computed from refused text. The loop does not stop at the first match:
  // VO2RELMAXAVAL and FCMAXAVAL each have two edits on the Resumo page, and both need the handler.
  // The edits must already exist when this is called.
  const auto decimal = [this](const QString& coluna, std::function<void()> aoSair) {
    for (TDBEdit* e : edits_) {
      if (e->objectName() != "pDBEdit" + coluna) continue;
      auto* entrada = new TEntradaNumerica(e);
      entrada->AoSair = [e, aoSair] {
        if (e->GravaTexto()) aoSair();
      };
    }
  };
  // The same as decimal, with a filter for the range 0 to maximo: 240 for heart rates and 300 for
  // blood pressures.
  const auto faixa = [this](const QString& coluna, int maximo, std::function<void()> aoSair) {
    for (TDBEdit* e : edits_) {
      if (e->objectName() != "pDBEdit" + coluna) continue;
      auto* entrada = new TEntradaNumerica(e);
      entrada->AoSair = [e, aoSair] {
        if (e->GravaTexto()) aoSair();
      };
      new TFiltroFaixa(e, 0, maximo);
    }
  };
  // The panels show heart rate, ventilation and VO2 figures but no power, so the power handlers
  // pass false and leave them as they are.
  const auto recalcula = [this](bool percentuais) {
    CalculaIndicesDerivados(false);
    if (percentuais) AtualizaPercentuais();
  };
  // The absolute VO2 is stored first, so that the copy and the indices start from a matching pair.
  // With 40 ml/kg.min and 70 kg, 40 x 70 x 0.001 gives 2.8 l/min.
  decimal("VO2RELMAXAVAL", [this, recalcula] {
    Atribui("VO2ABSMAXAVAL", Produto(Produto(Valor("VO2RELMAXAVAL"), Peso()), 0.001f));
    CopiaAvaliacaoParaMarcadores();
    recalcula(true);
  });
  decimal("VEMAXAVAL", [this, recalcula] {
    CopiaAvaliacaoParaMarcadores();
    recalcula(true);
  });
  faixa("FCMAXAVAL", 240, [this, recalcula] {
    CopiaAvaliacaoParaMarcadores();
    recalcula(true);
  });
  // Absolute and relative power keep each other in step through the weight: 210 W at 70 kg stores
  // 3 W/kg, and the next handler turns 3 W/kg back into 210 W. Each writes the partner to the row
  // rather than to its edit, so the partner's exit handler is not started.
  decimal("POTMAXAVAL", [this, recalcula] {
    Atribui("POTRELMAXAVAL", Quociente(Valor("POTMAXAVAL"), Peso(), 0.0f));
    CopiaAvaliacaoParaMarcadores();
    recalcula(false);
  });
  decimal("POTRELMAXAVAL", [this, recalcula] {
    Atribui("POTMAXAVAL", Produto(Valor("POTRELMAXAVAL"), Peso()));
    CopiaAvaliacaoParaMarcadores();
    recalcula(false);
  });
  // The markers have no pressure fields, so nothing is copied; typing one of the four pressures
  // sets the flag in the row before the indices are computed.
  for (const char* coluna : {"PSMAX", "PSPREESF", "PDMAX", "PDPREESF"})
    faixa(coluna, 300, [this, recalcula] {
      dm_.pTableErgometrias.FieldByName("PICODOESFORCOALTERADO").SetAsInteger(1);
      recalcula(true);
    });
  // For markers the copy goes the other way, into the evaluation. An edit starts one direction
  // only, so the value just typed is the source and is not overwritten by its older counterpart.
  // The handlers capture n by value because it ends with each pass of the loop.
  for (int i = 1; i <= 3; ++i) {
    const QString n = QString::number(i);
    faixa("FCMARCADOR" + n, 240, [this, recalcula] {
      CopiaMarcadoresParaAvaliacao();
      recalcula(true);
    });
    decimal("VO2RELMARCADOR" + n, [this, recalcula, n] {
      Atribui("VO2ABSMARCADOR" + n, Produto(Produto(Valor("VO2RELMARCADOR" + n), Peso()), 0.001f));
      CopiaMarcadoresParaAvaliacao();
      recalcula(true);
    });
    // The inverse of the relative VO2 handler: 2.8 l/min x 1000 / 70 kg gives 40 ml/kg.min.
    decimal("VO2ABSMARCADOR" + n, [this, recalcula, n] {
      Atribui("VO2RELMARCADOR" + n, Quociente(Produto(Valor("VO2ABSMARCADOR" + n), 1000.0f), Peso(), 0.0f));
      CopiaMarcadoresParaAvaliacao();
      recalcula(true);
    });
    decimal("POTENCIAMARCADOR" + n, [this, recalcula, n] {
      Atribui("POTENCIARELMARCADOR" + n, Quociente(Valor("POTENCIAMARCADOR" + n), Peso(), 0.0f));
      CopiaMarcadoresParaAvaliacao();
      recalcula(false);
    });
    decimal("POTENCIARELMARCADOR" + n, [this, recalcula, n] {
      Atribui("POTENCIAMARCADOR" + n, Produto(Valor("POTENCIARELMARCADOR" + n), Peso()));
      CopiaMarcadoresParaAvaliacao();
      recalcula(false);
    });
    // Time and stage are not plain numbers, so they get no numeric key rules. They are copied to
    // the evaluation, but no index or percentage is recomputed for them.
    Liga("TEMPOMARCADOR" + n, [this] { CopiaMarcadoresParaAvaliacao(); });
    Liga("ESTAGIOMARCADOR" + n, [this] { CopiaMarcadoresParaAvaliacao(); });
  }
  // Either part recomputes the total from both: 120 kcal of fat and 200 of carbohydrate store 320.
  // The total's own edit is read-only.
  for (const char* coluna : {"CALORIASFAT", "CALORIASCHO"})
    decimal(coluna, [this] { Atribui("CALORIASTOT", Soma(Valor("CALORIASFAT"), Valor("CALORIASCHO"))); });
  for (const char* coluna : {"GRAMASFAT", "GRAMASCHO"})
    decimal(coluna, [this] { Atribui("GRAMASTOT", Soma(Valor("GRAMASFAT"), Valor("GRAMASCHO"))); });
  auto* entradaDistancia = new TEntradaNumerica(pEditDistanciaPercorrida);
  entradaDistancia->AoSair = [this] { GravaDistancia(); };
  // textEdited reports the user's typing but not setText, so filling the field in MostraDistancia
  // does not count as a change.
  connect(pEditDistanciaPercorrida, &QLineEdit::textEdited, this, [this] {
    distanciaEditada_ = true;
    Alterado = true;
  });

  // Every editable bound edit counts as a change, the R-R intervals included.
  for (TDBEdit* e : edits_)
    if (!e->isReadOnly()) connect(e, &TDBEdit::Alterado, this, [this] { Alterado = true; });
  connect(pDBComboBoxAptidao, &TDBComboBox::Alterado, this, [this] { MudaGrupo(); });
  connect(pDBComboBoxGrupoFuncional, &TDBComboBox::Alterado, this, [this] { MudaGrupo(); });
  connect(pDBComboBoxTabelaEditavel, &TDBComboBox::Alterado, this, [this] { Reclassifica(); });
  connect(pBotaoClassificar, &QPushButton::clicked, this, [this] { Reclassifica(); });
  connect(pDBLookupComboBoxRespPAS, &TDBLookupComboBox::Escolhido, this, [this] { Alterado = true; });
  connect(pDBLookupComboBoxRespPAD, &TDBLookupComboBox::Escolhido, this, [this] { Alterado = true; });

  // At least the designed 600 x 488, as large as the pages need, never beyond the screen.
  QSize tamanho = sizeHint().expandedTo(QSize(600, 488));
  // The screen limit is applied last so that it wins over the minimum. A hint of 560 x 700 first
  // grows to 600 x 700; with 640 pixels of height available it becomes 600 x 640, and the pages
  // scroll.
  if (const QScreen* tela = screen()) tamanho = tamanho.boundedTo(tela->availableGeometry().size());
  setFixedSize(tamanho);
  CentraNaJanelaPrincipal(this);
}

// The children are deleted by the base class after this class's members are gone, so signals and
// event filters must be cut here, while the members still exist.
TpFrmCalculos::~TpFrmCalculos() {
  // The edits reload and lose the focus while the dialog goes: nothing may reach this form by then.
  for (QObject* filho : findChildren<QObject*>()) disconnect(filho, nullptr, this, nullptr);
  for (QLineEdit* edit : findChildren<QLineEdit*>())
    for (QObject* filtro : edit->findChildren<QObject*>(Qt::FindDirectChildrenOnly)) edit->removeEventFilter(filtro);
  // The filter is cleared only if it is still the one set by this window; one set since by other
  // code stays.
  if (dm_.pTableFrases.Filter() == "SuperGrupo = 'RespPA'") Protege([this] { dm_.pTableFrases.SetFilter({}); });
}

// The object name built from the column is the key by which Edit, Liga and the constructor's
// helpers find the edit, so it must keep this form. A tamanho of zero sets no length limit.
// Calling it twice for a column is allowed and gives two edits with the same name.
TDBEdit* TpFrmCalculos::CriaEdit(QWidget* pai, const QString& coluna, bool somenteLeitura, int tamanho) {
  auto* edit = new TDBEdit(pai);
  edit->setObjectName("pDBEdit" + coluna);
  edit->DefineCampo(fonte_, coluna);
  edit->setReadOnly(somenteLeitura);
  if (tamanho > 0) edit->setMaxLength(tamanho);
  edits_ << edit;
  return edit;
}

// Where a column has two edits, this gives the one created first; an unknown column gives null.
TDBEdit* TpFrmCalculos::Edit(const QString& coluna) const {
  for (TDBEdit* e : edits_)
    if (e->objectName() == "pDBEdit" + coluna) return e;
  return nullptr;
}

// Connects every edit of the column that exists at the time of the call; an unknown column
// connects nothing. Return emits editingFinished as well as leaving the field, so aoSair has to
// bear being run again on the same value.
void TpFrmCalculos::Liga(const QString& coluna, std::function<void()> aoSair) {
  for (TDBEdit* e : edits_) {
    if (e->objectName() != "pDBEdit" + coluna) continue;
    // The edit has written its text, or refused it and said so, before this runs. Left as the window
    // closes, the row is no longer in edit.
    connect(e, &QLineEdit::editingFinished, this, [this, e, aoSair] {
      if (isVisible() && fonte_->Editando() && !e->Pendente()) Protege(aoSair);
    });
  }
}

void TpFrmCalculos::Protege(const std::function<void()>& acao) { dm_.Protege(this, acao); }

void TpFrmCalculos::ErroBD(const std::exception& erro, int linha) {
  dm_.MostraErroBD(erro, &dm_.pTableErgometrias, "frmResultados", linha);
}

Medicao::Valor TpFrmCalculos::Peso() const { return Valor("PESO"); }

// Reads the row, not the text in the edit. The exit handlers therefore have the edit write its
// text before they compute anything from it.
Medicao::Valor TpFrmCalculos::Valor(const QString& coluna) const {
  return Medicao::Le(dm_.pTableErgometrias.FieldByName(coluna));
}

// Writes into the row that FormShow put in edit. Nothing is posted here, so cancelling the window
// also undoes values derived by the handlers.
void TpFrmCalculos::Atribui(const QString& coluna, Medicao::Valor valor) {
  Medicao::Grava(dm_.pTableErgometrias.FieldByName(coluna), valor);
}

void TpFrmCalculos::CalculaIndicesDerivados(bool gravar) { calculadora_.CalculaIndicesDerivados(gravar); }

void TpFrmCalculos::ClassificaCapacidadeFuncional(bool gravar) { calculadora_.ClassificaCapacidadeFuncional(gravar); }

// Fills the panels from the calculator and stores nothing. Its callers compute the derived indices
// first.
void TpFrmCalculos::AtualizaPercentuais() {
  const auto textos = calculadora_.Percentuais();
  for (int i = 0; i < 12; ++i) pPaineis[i]->setText(textos[i]);
}

void TpFrmCalculos::CopiaMarcadoresParaAvaliacao() {
  // The configuration tells which markers stand for the maximum and the LA. Without it there is no
  // pairing to follow, so nothing is copied and the typed value stays in its own field.
  if (!pFrmDialogoConfigGerais) return;
  calculadora_.CopiaMarcadoresParaAvaliacao(pFrmDialogoConfigGerais->MarcadorMaximo,
                                            pFrmDialogoConfigGerais->MarcadorLA);
}

void TpFrmCalculos::CopiaAvaliacaoParaMarcadores() {
  if (!pFrmDialogoConfigGerais) return;
  calculadora_.CopiaAvaliacaoParaMarcadores(pFrmDialogoConfigGerais->MarcadorMaximo,
                                            pFrmDialogoConfigGerais->MarcadorLA);
}

void TpFrmCalculos::MostraNomesMarcadores() {
  // Without the configuration the groups keep the titles "Marcador 1" to "Marcador 3" from the
  // constructor.
  if (!pFrmDialogoConfigGerais) return;
  const auto& c = *pFrmDialogoConfigGerais;
  const auto legendas =
      NomesMarcadores({c.NomeMarcador[0], c.NomeMarcador[1], c.NomeMarcador[2]}, c.MarcadorMaximo, c.MarcadorLA);
  for (int i = 0; i < 3; ++i) pGroupBoxMarcador[i]->setTitle(legendas[i]);
}

void TpFrmCalculos::MudaGrupo() {
  // GRUPOALTERADO is set to 1 when a class changes while the window is active, which leaves out
  // changes made before the user can reach it. Reclassifica sets it back to 0.
  if (ativa_) dm_.pTableErgometrias.FieldByName("GRUPOALTERADO").SetAsInteger(1);
  Alterado = true;
}

void TpFrmCalculos::Reclassifica() {
  Protege([this] {
    // The classes are computed before the flag is cleared. In the other order, a MudaGrupo started
    // by the new classes could leave the flag at 1 for a computed result.
    ClassificaCapacidadeFuncional(false);
    dm_.pTableErgometrias.FieldByName("GRUPOALTERADO").SetAsInteger(0);
    Alterado = true;
  });
}

void TpFrmCalculos::changeEvent(QEvent* evento) {
  // ativa_ starts to hold once the window system activates the window, later than the filling done
  // in FormShow.
  if (evento->type() == QEvent::ActivationChange) ativa_ = isActiveWindow();
  QDialog::changeEvent(evento);
}

bool TpFrmCalculos::Esteira() const { return dm_.pTableErgometrias.FieldByName("ERGOMETRO").AsString() == "Esteira"; }

bool TpFrmCalculos::EmMilhas() const {
  // Miles need all three: the treadmill, a configuration and its speed unit 0. In any other case
  // the distance is read and shown in kilometres.
  return Esteira() && pFrmDialogoConfigGerais && pFrmDialogoConfigGerais->UnidadeVelocidade == 0;
}

void TpFrmCalculos::MostraDistancia() {
  const TField& campo = dm_.pTableErgometrias.FieldByName("DISTANCIAPERCORRIDA");
  // A distance never stored shows empty in miles too.
  pEditDistanciaPercorrida->setText(EmMilhas() && !campo.IsNull() ? FormatFloat("0.00", campo.AsFloat() * KmParaMilhas)
                                                                   : campo.Text());
  // The text now matches the row, so there is nothing to write back until the user types.
  distanciaEditada_ = false;
}

void TpFrmCalculos::GravaDistancia() {
  // Untouched text is not written back, because the display is rounded. A stored 5 km shows as
  // 3.11 miles, and converting that again would store about 5.005 km.
  if (!distanciaEditada_) return;
  const QString texto = pEditDistanciaPercorrida->text().trimmed();
  TField& campo = dm_.pTableErgometrias.FieldByName("DISTANCIAPERCORRIDA");
  double valor = 0;
  // The text is checked before the field is touched. One that is not a number is reported and
  // replaced by the stored distance; an empty one is valid and clears the field to null rather
  // than storing zero.
  if (!texto.isEmpty() && !TryStrToFloat(texto, valor)) {
    dm_.EntradaInvalida(pEditDistanciaPercorrida);
    MostraDistancia();
    return;
  }
  if (texto.isEmpty())
    campo.Clear();
  else
    campo.SetAsFloat(EmMilhas() ? valor * MilhasParaKm : valor);
  distanciaEditada_ = false;
}

void TpFrmCalculos::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  // Spontaneous show events come from the window system, for instance when a minimized window is
  // restored. Running FormShow for them would post the edits made so far and reset Alterado, and
  // Cancela could no longer undo them.
  if (!evento->spontaneous()) FormShow();
}

void TpFrmCalculos::FormShow() {
  CentraNaJanelaPrincipal(this);
  pLabelVE->setText("VE BTPS");
  TClientDataSet& ergo = dm_.pTableErgometrias;
  // What other windows left pending is posted first, so that closing this
  // window undoes only its own edits.
  try {
    if (ergo.State() == TDataSetState::dsEdit || ergo.State() == TDataSetState::dsInsert) ergo.Post();
    ergo.Edit();
  } catch (const std::exception& erro) {
    ErroBD(erro, 47);
    return;
  }
  // The ergometer is read after the row is in edit, and it decides both whether the distance is
  // visible and, through EmMilhas, its unit.
  const bool esteira = Esteira();
  pLabelDistancia->setVisible(esteira);
  pEditDistanciaPercorrida->setVisible(esteira);
  pLabelUnidadeDistancia->setVisible(esteira);
  pLabelUnidadeDistancia->setText(EmMilhas() ? "Milhas" : "km");
  MostraDistancia();
  MostraNomesMarcadores();
  // The indices come before the percentages, as in the exit handlers. They are written to the open
  // row, so they too are dropped if the window is cancelled.
  CalculaIndicesDerivados(false);
  AtualizaPercentuais();
  // Reset last, since filling the fields above may itself have raised change signals.
  Alterado = false;
}

// Every way of closing passes here: OK with 1, Cancela with 2, and Escape or the title bar's close
// button with 0 through QDialog::reject. When FormClose returns false the window stays open.
void TpFrmCalculos::done(int resultado) {
  if (!FormClose(resultado)) return;
  QDialog::done(resultado);
}

bool TpFrmCalculos::FormClose(int resultado) {
  TClientDataSet& ergo = dm_.pTableErgometrias;
  const bool emEdicao = ergo.State() == TDataSetState::dsEdit || ergo.State() == TDataSetState::dsInsert;
  // OK with changes posts the row. The distance is written first because it is not bound and the
  // general write of typed texts does not know its unit. If GravaDigitados returns false the
  // window stays open; an error in Post is reported and the window closes.
  if (resultado == 1 && Alterado) {
    if (!emEdicao) return true;
    Protege([this] { GravaDistancia(); });
    // A text already refused, and said so, is dropped: OK keeps the rest.
    if (!TDBEdit::GravaDigitados(this, true)) return false;
    try {
      ergo.Post();
    } catch (const std::exception& erro) {
      ErroBD(erro, 264);
    }
    return true;
  }
  // Reached by Cancela, Escape and the close button, and by OK when nothing was changed. A row no
  // longer in edit leaves nothing to undo.
  if (!emEdicao) return true;
  try {
    // Drops everything written to the row since FormShow, derived values and flags included.
    ergo.Cancel();
  } catch (const std::exception& erro) {
    ErroBD(erro, resultado == 1 ? 280 : 297);
    return true;
  }
  // OK with nothing typed keeps the indices and classes the window showed.
  if (resultado == 1) CalculaIndicesDerivados(true);
  return true;
}
