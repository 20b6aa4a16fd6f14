#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <memory>
#include <tuple>
#include <utility>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "../EntradaLimitada.h"
#include "../PassosExame.h"
#include "BlocoRelatorio.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "Espera.h"
#include "Impressoras.h"
#include "ModosConsole.h"
#include "Numbers.h"
#include "PaginasGraficos.h"
#include "PeersDicom.h"
#include "RespostaModal.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimTeem.h"
#include "TDBComboBox.h"
#include "TDBEdit.h"
#include "TErgometria.h"
#include "TGrafico.h"
#include "TPaintBox.h"
#include "TSQLConnection.h"
#include "TestEnv.h"
#include "dvlGraph.h"
#include "frmDialogoConfigGerais.h"
#include "frmInclinacaoVExVCO2.h"
#include "frmRelatorio.h"
#include "frmResultados.h"
#include "main.h"

namespace {

constexpr double Peso = 75, VO2Previsto = 35, MVVExame = 120;
// The analyzer's results, a minute apart: VO2, VCO2 and VE in hundredths of l/min.
constexpr int Quadros[][3] = {{100, 90, 2000}, {150, 140, 3000}, {210, 200, 4500},
                              {270, 280, 6000}, {330, 360, 9000}, {240, 250, 7000}};
constexpr int NumeroQuadros = static_cast<int>(std::size(Quadros));

// A database with one long treadmill stage under manual control, the TEEM 100 on COM6, no automatic
// records, and a report of the results sections only.
void PreparaBaseResultados() {
  GravaBaseAnalisador(0, 6, false);
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  registro.WriteBool("Registro", "RegistroAutomaticoAtivo", false);
  registro.WriteBool("Registro", "RegistroAutomaticoPressaoAtivo", false);
  ImprimeSoDadosDoExame();
  for (const char* secao : {"Dados", "ResumoResultados", "ComportamentoPressao", "Calculos", "ValoresMarcadores"})
    registro.WriteBool("Impressao", secao, true);
}

// The patient windows stand in: a new patient (56 at the exam) and an anamnesis that enters the
// weight, the MVV and the predicted VO2max; "Abrir" opens the stored exam.
void RegistraJanelas() {
  SubstituiJanelasPaciente("Paciente Resultados", Peso);
  TJanelasConsole& j = JanelasConsole();
  j.Anamnese = [](QWidget*, bool) {
    TClientDataSet& erg = pDataModuleTolvex->pTableErgometrias;
    erg.Edit();
    erg.FieldByName("PESO").SetAsFloat(Peso);
    erg.FieldByName("ESTATURA").SetAsFloat(170);
    erg.FieldByName("MVV").SetAsFloat(MVVExame);
    erg.FieldByName("VO2MAXRELPREV").SetAsFloat(VO2Previsto);
    erg.Post();
  };
  j.AbrirExame = [](QWidget*, bool) { return 10; };
}

QList<QVariantList> Consulta(const QString& sql, int exame) {
  return pDataModuleTolvex->pDatabaseTolvex->Consulta(sql, {exame});
}

QString Numero(const QVariant& v, const char* formato = "##0.0") {
  return v.isNull() ? QString() : FormatFloat(formato, static_cast<float>(v.toDouble()));
}

// The results in the order of the table of the test: VO2max, CT, RLA, RR, chronotropic reserve, RFC,
// delta VO2 / delta power, systolic variation, maximal systolic pressure, fitness class, functional class.
const QStringList Nomes = {"VO2 máx.", "CT", "RLA", "RR", "Reserva Cronotrópica", "RFC", "Delta VO2/Pot.",
                           "Variação da PAS", "PAS máx.", "Aptidão", "Grupo funcional"};
const char* const Colunas[] = {"VO2RELMAXAVAL", "CT", "RLA", "RR", "RESERVACRONO", "RFC", "RELACAOVO2POTENCIA",
                               "VARIACAOPAS", "PSMAX"};

// The fitness class of a man of 56 in the AHA table, and the functional class.
QString Aptidao(float vo2) {
  const char* const classes[] = {"Muito fraca", "Fraca", "Regular", "Boa", "Excelente"};
  int n = 0;
  for (const float limite : {18.0f, 25.0f, 34.0f, 43.0f}) n += vo2 >= limite;
  return classes[n];
}
QString Grupo(float vo2) { return vo2 >= 22 ? "I" : vo2 >= 16 ? "II" : vo2 >= 10 ? "III" : "IV"; }

// What the results must be for the maximum and threshold markers stored now: computed here from the
// stored samples at those markers and the exam's minimum VO2. Heart rate and pressure were not
// measured: their indices are empty.
QStringList Esperados(int exame) {
  const QList<QVariantList> m =
      Consulta("SELECT POSICAOMARCADOR1, POSICAOMARCADOR3, VO2MINIMO FROM ERGOMETRIAS WHERE NUMEROEXAME = ?", exame);
  const QList<QVariantList> a =
      Consulta("SELECT VO2REL, VE, VO2, POTENCIA FROM AMOSTRASGAS WHERE NUMEROEXAME = ? ORDER BY NUMEROAMOSTRA", exame);
  if (m.size() != 1 || a.size() != NumeroQuadros) return {"?"};
  const int la = m[0][0].toInt(), maximo = m[0][1].toInt();
  if (la < 1 || maximo < 1 || la > a.size() || maximo > a.size()) return {"?"};
  const auto vo2Max = static_cast<float>(a[maximo - 1][0].toDouble());
  const auto vo2La = static_cast<float>(a[la - 1][0].toDouble());
  const auto ve = static_cast<float>(a[maximo - 1][1].toDouble());
  const auto vo2Abs = static_cast<float>(a[maximo - 1][2].toDouble());
  const auto potencia = static_cast<float>(a[maximo - 1][3].toDouble());
  const auto vo2Minimo = static_cast<float>(m[0][2].toDouble());
  const auto previsto = static_cast<float>(VO2Previsto), mvv = static_cast<float>(MVVExame);
  if (!(potencia > 0)) return {"?"};
  return {FormatFloat("##0.00", vo2Max),
          FormatFloat("##0.0", vo2Max / previsto * 100.0f),
          FormatFloat("##0.0", vo2La / previsto * 100.0f),
          FormatFloat("##0.0", (1.0f - ve / mvv) * 100.0f),
          "", "",
          FormatFloat("##0.0", (vo2Abs - vo2Minimo) * 1000.0f / potencia),
          "", "", Aptidao(vo2Max), Grupo(vo2Max)};
}

QStringList Armazenados(int exame) {
  QString sql = "SELECT ";
  for (const char* c : Colunas) sql += QString(c) + ", ";
  const QList<QVariantList> l = Consulta(sql + "APTIDAOCARDIORESPIRATORIA, GRUPOFUNCIONAL FROM ERGOMETRIAS WHERE NUMEROEXAME = ?", exame);
  if (l.size() != 1) return {"?"};
  QStringList r;
  r << Numero(l[0][0], "##0.00");
  for (int i = 1; i <= 6; ++i) r << Numero(l[0][i]);
  r << Numero(l[0][7]) << (l[0][8].toInt() > 0 ? l[0][8].toString() : QString());
  r << l[0][9].toString() << l[0][10].toString();
  return r;
}

QString Impresso(const char* bloco, const QString& controle) {
  TBloco* b = pFrmRelatorio->Bloco(bloco);
  auto* r = b ? dynamic_cast<TRotuloBloco*>(b->Controle(controle)) : nullptr;
  return r ? r->Texto() : QString("?");
}

// The texts of the printed report, as the table orders them (the fitness class without its table name).
QStringList Impressos() {
  QStringList r;
  r << Impresso("pPanelResumoResultados", "pDBTextERGOMETRIASVO2RELMAXAVAL");
  for (const char* c : {"CT", "RLA", "RR", "RESERVACRONO", "RFC", "RELACAOVO2POTENCIA"})
    r << Impresso("pPanelCalculos", QString("pDBTextERGOMETRIAS") + c);
  r << Impresso("pPanelComportamentoPressao", "pDBTextERGOMETRIASVARIACAOPAS")
    << Impresso("pPanelComportamentoPressao", "pDBTextERGOMETRIASPSMAX");
  r << Impresso("pPanelResumoResultados", "pLabelAptidao").section("  (", 0, 0)
    << Impresso("pPanelResumoResultados", "pDBTextERGOMETRIASGRUPOFUNCIONAL");
  return r;
}

// "Imprimir" with the sections of the settings.
void Imprime(TpJanelaMonitorECG& janela) {
  RoteiroModal roteiro({[](QWidget* w) { w->findChild<QPushButton*>("pBotaoImprimir")->click(); }});
  janela.Acao("pMenuItemImprimir")->trigger();
  EXPECT_EQ(roteiro.Executados(), 1);
}

// What the results window shows, cancelled.
QStringList Mostrados(TpJanelaMonitorECG& janela) {
  QStringList r;
  RoteiroModal roteiro({[&r](QWidget* w) {
    auto* calculos = dynamic_cast<TpFrmCalculos*>(w);
    ASSERT_NE(calculos, nullptr);
    for (const char* c : Colunas) r << calculos->Edit(c)->text();
    // The list shows the stored class in its own case.
    const QString aptidao = calculos->pDBComboBoxAptidao->currentText();
    r << (aptidao.isEmpty() ? aptidao : aptidao.left(1).toUpper() + aptidao.mid(1));
    r << calculos->pDBComboBoxGrupoFuncional->currentText();
    calculos->pBotaoCancela->click();
  }});
  janela.Acao("pMenuItemCalculos")->trigger();
  EXPECT_EQ(roteiro.Executados(), 1);
  return r;
}

// Drags the central graph's marker onto sample `registro`, as a user does on the graph.
void MoveMarcador(TpJanelaMonitorECG& janela, int marcador, int registro) {
  TGrafico& c = *janela.Grafico(TpJanelaMonitorECG::GraficoCentral);
  TClientDataSet& amostras = pDataModuleTolvex->pTableAmostrasGas;
  amostras.SetRecNo(registro);
  const double alvo = amostras.FieldByName("TEMPO").AsFloat();
  amostras.Last();  // the marker then searches back to the last sample at or before the mouse
  const TAxis& x = *c.Grafico->XAxis();
  const double porPixel = x.NumberOfDivisions() * x.ScalePerDivision() / (c.Grafico->Xend() - c.Grafico->Xorigin());
  const auto pixel = [&](double v) { return static_cast<int>(std::ceil((v - x.OriginValue()) / porPixel)); };
  auto* caixa = janela.findChild<TPaintBox*>("pPaintBoxGC");
  const int y = caixa->height() / 2;
  const QPoint de(pixel(c.ValorMarcador[static_cast<std::size_t>(marcador)]), y), para(pixel(alvo) + 1, y);
  QTest::mousePress(caixa, Qt::LeftButton, {}, de);
  QTest::mouseMove(caixa, para);
  QTest::mouseRelease(caixa, Qt::LeftButton, {}, para);
  EXPECT_EQ(c.RegistroMarcador[static_cast<std::size_t>(marcador)], registro);
}

// A new exam measured by the analyzer, one frame a minute of exercise, then finished; its number.
void MedeExame(TpJanelaMonitorECG& janela, SimTeem& teem, int& exame) {
  ComecaExame(janela);
  exame = pErgometria->GetNumeroExame();
  teem.Comeca();
  ASSERT_TRUE(EsperaAte([&] { return janela.RelogioGasAtivo; }, 5000));
  QTest::keyClick(&janela, Qt::Key_F1);
  for (int k = 0; k < NumeroQuadros; ++k) {
    for (int s = 0; s < 60; ++s) janela.OnTimerCronometro();
    QCoreApplication::processEvents();
    teem.EnviaQuadro(Quadros[k][0], Quadros[k][1], Quadros[k][2]);
    ASSERT_TRUE(EsperaAte([&] { return pDataModuleTolvex->pTableAmostrasGas.RecordCount() == k + 1; }, 5000));
  }
  teem.EnviaParada();
  ASSERT_TRUE(EsperaAte([&] { return !janela.RelogioGasAtivo; }, 5000));
  janela.MudaModo(MODO_FINALIZADO);
}

void Salva(TpJanelaMonitorECG& janela) { janela.Acao("pMenuItemSalvar")->trigger(); }

void Fecha(TpJanelaMonitorECG& janela, RespondedorFila& respostas) {
  if (janela.Habilitado("pMenuItemSalvar")) respostas.Responde(IDYES);
  janela.Acao("pMenuItemFechar")->trigger();
  ASSERT_EQ(janela.ModoDoExame(), MODO_OCIOSO);
}

void Abre(TpJanelaMonitorECG& janela) {
  janela.Acao("pMenuItemAbrir")->trigger();
  ASSERT_EQ(janela.ModoDoExame(), MODO_REVISAO);
}

// The small graph of the console with time on X and that column first on Y.
TGrafico* GraficoDe(TpJanelaMonitorECG& janela, const char* campo) {
  for (int i = 0; i < TpJanelaMonitorECG::GraficoCentral; ++i) {
    TGrafico* g = janela.Grafico(i);
    if (g->EixoX->Count() && g->EixoX->Item(0)->Campo.E("TEMPO") && g->EixoY->Count() &&
        g->EixoY->Item(0)->Campo.E(campo))
      return g;
  }
  return nullptr;
}

// Whether the graph holds a horizontal line at y across its whole X axis in that colour.
bool LinhaDeReferencia(TdvlGraph& g, double y, TColor cor) {
  const auto real = [](double v) { return FloatToStrF(static_cast<float>(v), TFloatFormat::ffGeneral, 15, 0); };
  const QString caneta = QString("pCanvas->Pen->Color = %1;").arg(cor);
  const QString de = QString("pCanvas->MoveTo(%1, %2);").arg(real(g.XAxis()->OriginValue()), real(y));
  const QString ate = QString("pCanvas->LineTo(%1, %2);").arg(real(g.XAxis()->Maximo()), real(y));
  QStringList c;
  g.getComandos(c);
  for (int i = 0; i + 2 < c.size(); ++i)
    if (c[i] == caneta && c[i + 1] == de && c[i + 2] == ate) return true;
  return false;
}

// The predicted maximum heart rate on the heart-rate graph and the MVV on the ventilation graph of the
// console, and on their printed copies (the central graph of the report) in the print colours.
void VerificaReferencias(TpJanelaMonitorECG& janela, const char* onde) {
  SCOPED_TRACE(onde);
  const double fcMax = pDataModuleTolvex->pTableErgometrias.FieldByName("FCMAXPREV").AsFloat();
  EXPECT_GT(fcMax, 150);
  TGrafico* fc = GraficoDe(janela, "FC");
  TGrafico* ve = GraficoDe(janela, "VE");
  ASSERT_TRUE(fc && ve);
  const TpFrmDialogoConfigGerais& config = *pFrmDialogoConfigGerais;
  EXPECT_GE(fc->Grafico->YAxis()->Maximo(), fcMax);
  EXPECT_GE(ve->Grafico->YAxis()->Maximo(), MVVExame);
  EXPECT_TRUE(LinhaDeReferencia(*fc->Grafico, fcMax, static_cast<TColor>(static_cast<int>(config.CorTelaFCMaxPrev))));
  EXPECT_TRUE(LinhaDeReferencia(*ve->Grafico, MVVExame, static_cast<TColor>(static_cast<int>(config.CorTelaMVV))));
  TpFrmRelatorio relatorio;
  relatorio.IniciaPaginaImagem();
  relatorio.IniciaDocumento("graficos");
  TPaginasGraficos paginas(relatorio);
  const struct {
    TGrafico* grafico;
    double y;
    int cor;
  } impressos[] = {{fc, fcMax, config.CorImpressaoFCMaxPrev}, {ve, MVVExame, config.CorImpressaoMVV}};
  for (const auto& i : impressos) {
    paginas.GraficosConsole[15] = i.grafico;
    EXPECT_TRUE(paginas.ImprimeGraficoMetabolicoGrande(TDadosGraficosExame::DoExame()));
    EXPECT_GE(paginas.pGraficoMetabolicoGrande->YAxis()->Maximo(), i.y);
    EXPECT_TRUE(LinhaDeReferencia(*paginas.pGraficoMetabolicoGrande, i.y, static_cast<TColor>(i.cor))) << i.y;
  }
}

// The slope window through the console: its time axis spans the samples, and its regression line
// runs on VE = slope * VCO2 + intercept between the ends of the analysis.
void VerificaInclinacao(TpJanelaMonitorECG& janela, const char* onde) {
  SCOPED_TRACE(onde);
  double maximoTempo = 0, ultimoTempo = 0;
  int pontosNaReta = -1;
  RoteiroModal roteiro({[&](QWidget* w) {
    auto* janelaInclinacao = dynamic_cast<TpFrmInclinacaoVExVCO2*>(w);
    ASSERT_NE(janelaInclinacao, nullptr);
    TpFrmInclinacaoVExVCO2& j = *janelaInclinacao;
    maximoTempo = j.pDvlGraphVEeVCO2xTempo->XAxis()->Maximo();
    TClientDataSet& amostras = pDataModuleTolvex->pTableAmostrasGas;
    amostras.Last();
    ultimoTempo = amostras.FieldByName("TEMPO").AsFloat();
    const TClientDataSet& e = pDataModuleTolvex->pTableErgometrias;
    const double a = e.FieldByName("INCLINACAOVEXVCO2").AsFloat(), b = e.FieldByName("OFFSETVEXVCO2").AsFloat();
    TdvlGraph& g = *j.pDvlGraphVExVCO2;
    const float x5 = j.GraficoVExVCO2->ValorMarcador[5], x6 = j.GraficoVExVCO2->ValorMarcador[6];
    pontosNaReta = 0;
    for (const double f : {0.1, 0.3, 0.5, 0.7, 0.9}) {
      const auto x = static_cast<float>(x5 + f * (x6 - x5));
      const int px = g.RealX2Canvas(x), py = g.RealY2Canvas(static_cast<float>(a * x + b));
      bool vermelho = false;
      for (int dy = -1; dy <= 1; ++dy) vermelho = vermelho || g.Canvas()->Pixel(px, py + dy) == clRed;
      pontosNaReta += vermelho;
    }
    j.btnCancelar->click();
  }});
  janela.Acao("pMenuItemInclinacaoVExVCO2")->trigger();
  EXPECT_EQ(roteiro.Executados(), 1);
  EXPECT_GE(maximoTempo, ultimoTempo);
  EXPECT_LT(maximoTempo, 2 * ultimoTempo);
  EXPECT_GE(pontosNaReta, 4);
}

}  // namespace

// One cardiopulmonary exam measured by the simulated gas analyzer, its markers at their defaults, with
// the maximum moved, and with the threshold moved; each stored, then printed in the same session,
// printed after opening it again, and sent to DICOM: what is stored, shown and printed are the
// results of the markers of that moment. The reference lines and the regression line are drawn on
// the console after the exam, on the stored exam under review and on paper.
TEST(ResultadosMarcadores, ResultadosSeguemOsMarcadores) {
  PastasNovas pastas;
  FimServicosEImpressora fim;
  PreparaBaseResultados();
  RegistraJanelas();
  TImpressora::Instancia().InstalaBackend(std::make_unique<TBackendImpressaoPdf>(TestEnv::NovaPasta()));
  SimTeem teem(false);
  ASSERT_TRUE(teem.LigaPorta(6));
  ServidorArmazenamento scp;
  RespondedorFila respostas;
  int exame = 0;
  struct Celula {
    QString linha, coluna;
    QStringList esperados, armazenados, impressos, mostrados;
  };
  QList<Celula> celulas;
  const auto imprime = [&](const QString& linha, const QString& coluna, TpJanelaMonitorECG& janela) {
    Celula c{linha, coluna, Esperados(exame), Armazenados(exame), {}, {}};
    Imprime(janela);
    c.impressos = Impressos();
    c.mostrados = Mostrados(janela);
    celulas << c;
  };
  // Print; open again and print; send, open again and look. The send draws its pages from the row
  // it then stores and closes the exam: what it sent is what it stored.
  const auto colunas = [&](const QString& linha, TpJanelaMonitorECG& janela) {
    imprime(linha, "salva e imprime", janela);
    Fecha(janela, respostas);
    Abre(janela);
    imprime(linha, "reabre e imprime", janela);
    if (pErgometria->GetStatusExame() == 2) respostas.Responde(IDYES);  // "Este Exame já foi exportado."
    const int enviados = scp.Recebidos().size();
    janela.Acao("pMenuItemEnviarDicom")->trigger();
    EXPECT_GT(scp.Recebidos().size(), enviados);
    Celula c{linha, "envio DICOM", Esperados(exame), Armazenados(exame), {}, {}};
    Abre(janela);
    c.mostrados = Mostrados(janela);
    c.impressos = c.armazenados;
    celulas << c;
  };
  OpcoesEntradaVoran opcoes;
  opcoes.PausaFinalEnvioMs = 0;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    EnviaDicomAoArquivoLocal(scp.Porta());

    MedeExame(janela, teem, exame);
    if (::testing::Test::HasFatalFailure()) return;
    VerificaReferencias(janela, "console after the exam");
    VerificaInclinacao(janela, "console after the exam");

    // Default markers; the maximum moved and moved back before saving.
    janela.Acao("pMenuItemMarcadores")->trigger();
    MoveMarcador(janela, 2, NumeroQuadros - 1);
    MoveMarcador(janela, 2, NumeroQuadros);
    Salva(janela);
    // What the send needs of the exam: an ECG record and a worklist study.
    pDataModuleTolvex->pDatabaseTolvex->ExecSQL(
        "INSERT INTO REGISTROS (NUMEROEXAME, NUMEROREGISTRO, TIPOREGISTRO) VALUES (?, 1, 0)", {exame});
    pDataModuleTolvex->pDatabaseTolvex->ExecSQL(
        "UPDATE DICOMDATA SET DCM_STUDYINSTANCEUID = '1.2.3', DCM_ACCESSIONNUMBER = 'ACC1' WHERE NUMEROEXAME = ?",
        {exame});
    colunas("marcadores padrão", janela);
    VerificaReferencias(janela, "stored exam under review");
    VerificaInclinacao(janela, "stored exam under review");

    janela.Acao("pMenuItemMarcadores")->trigger();
    MoveMarcador(janela, 2, NumeroQuadros - 1);
    Salva(janela);
    colunas("máximo movido", janela);

    janela.Acao("pMenuItemMarcadores")->trigger();
    MoveMarcador(janela, 0, 3);
    Salva(janela);
    colunas("limiar movido", janela);

    Fecha(janela, respostas);
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  ASSERT_EQ(celulas.size(), 9);
  for (const Celula& c : celulas) {
    SCOPED_TRACE((c.linha + " / " + c.coluna).toStdString());
    const auto texto = [](const QStringList& l) { return l.join(" | ").toStdString(); };
    ASSERT_EQ(c.esperados.size(), Nomes.size()) << texto(c.esperados);
    EXPECT_EQ(texto(c.armazenados), texto(c.esperados)) << "stored";
    EXPECT_EQ(texto(c.impressos), texto(c.esperados)) << "printed";
    EXPECT_EQ(texto(c.mostrados), texto(c.esperados)) << "shown";
  }
  // The three rows hold three different states.
  EXPECT_NE(celulas[0].esperados, celulas[3].esperados);
  EXPECT_NE(celulas[3].esperados, celulas[6].esperados);
}

namespace {

// The derived results as stored, and as the calculator makes them from the stored row.
const char* const Indices[] = {"RESERVACRONO", "VARIACAOPAS", "VARIACAOPAD", "CT", "RLA", "RR", "RFC",
                               "RELACAOVO2POTENCIA", "APTIDAOCARDIORESPIRATORIA", "GRUPOFUNCIONAL"};

QString TextoIndice(const QVariant& v) {
  if (v.isNull()) return {};
  return v.typeId() == QMetaType::QString ? v.toString() : Numero(v, "##0.00");
}

QStringList IndicesArmazenados(int exame) {
  QStringList colunas;
  for (const char* c : Indices) colunas << c;
  const QList<QVariantList> l = Consulta("SELECT " + colunas.join(", ") + " FROM ERGOMETRIAS WHERE NUMEROEXAME = ?", exame);
  if (l.size() != 1) return {"?"};
  QStringList r;
  for (const QVariant& v : l[0]) r << TextoIndice(v);
  return r;
}

QStringList IndicesCalculados() {
  TClientDataSet& e = pDataModuleTolvex->pTableErgometrias;
  e.Edit();
  TpFrmCalculos(*pDataModuleTolvex).CalculaIndicesDerivados(false);
  QStringList r;
  for (const char* c : Indices) r << TextoIndice(e.FieldByName(c).Value());
  e.Cancel();
  return r;
}

// The evaluated VO2 of the maximum and of the threshold as stored, and those of the markers the settings name.
QStringList Avaliados(int exame) {
  const TpFrmDialogoConfigGerais& c = *pFrmDialogoConfigGerais;
  const QList<QVariantList> l = Consulta(QString("SELECT VO2RELMAXAVAL, VO2RELLAAVAL, VO2RELMARCADOR%1, VO2RELMARCADOR%2 "
                                                 "FROM ERGOMETRIAS WHERE NUMEROEXAME = ?")
                                             .arg(c.MarcadorMaximo + 1)
                                             .arg(c.MarcadorLA + 1),
                                         exame);
  if (l.size() != 1) return {"?"};
  QStringList r;
  for (const QVariant& v : l[0]) r << Numero(v, "##0.00");
  return r;
}

}  // namespace

// Every way the maximum or the threshold changes on a finished or stored exam (the markers placed at
// their defaults, dragging each marker, the choice of the settings' "Marcadores" page, both choices at
// once, a marker's values typed on the results window's "Marcadores" page) recomputes the derived results once: after saving and opening the exam
// again the stored indices are those the calculator makes from the stored row.
TEST(ResultadosMarcadores, IndicesSeguemCadaMudancaDoMaximoOuDoLimiar) {
  PastasNovas pastas;
  FimServicosEImpressora fim;
  PreparaBaseResultados();
  RegistraJanelas();
  SimTeem teem(false);
  ASSERT_TRUE(teem.LigaPorta(6));
  RespondedorFila respostas;
  int exame = 0, recalculos = 0;
  struct Resultado {
    QString caminho;
    int recalculos, esperados;  // by the console; -1: the window computes them itself
    QStringList armazenados, calculados, avaliados;
  };
  QList<Resultado> resultados;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    const std::function<void()> calculo = JanelasConsole().CalculaIndicesDerivados;
    ASSERT_TRUE(calculo);
    JanelasConsole().CalculaIndicesDerivados = [&recalculos, calculo] {
      ++recalculos;
      calculo();
    };
    MedeExame(janela, teem, exame);
    if (::testing::Test::HasFatalFailure()) return;

    // The settings dialog opens on its markers page; the markers are picked from its lists and OK taken.
    const auto configuracao = [&janela](int maximo, int limiar) {
      RoteiroModal roteiro({[maximo, limiar](QWidget* w) {
        auto* config = qobject_cast<TpFrmDialogoConfigGerais*>(w);
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->pPageControlConfig->currentWidget(), config->pTabSheetMarcadores);
        for (const auto& [lista, indice] :
             {std::pair{config->pComboBoxMarcadorMaximo, maximo}, std::pair{config->pComboBoxMarcadorLA, limiar}}) {
          lista->setCurrentIndex(indice);
          emit lista->activated(indice);
        }
        // A workstation's first OK needs its clinic's name.
        if (config->pDBEditNome->text().isEmpty()) QTest::keyClicks(config->pDBEditNome, "Clinica do Exercicio");
        config->pBotaoOk->click();
        if (config->isVisible()) {
          ADD_FAILURE() << "the settings dialog refused OK";
          config->reject();
        }
      }});
      janela.Acao("pMenuItemConfigMarcadores")->trigger();
      EXPECT_EQ(roteiro.Executados(), 1);
      EXPECT_EQ(pFrmDialogoConfigGerais->MarcadorMaximo, maximo);
      EXPECT_EQ(pFrmDialogoConfigGerais->MarcadorLA, limiar);
    };
    const auto arrasta = [&janela](int marcador, int registro) {
      if (!janela.Grafico(TpJanelaMonitorECG::GraficoCentral)->MarcadoresMostrados)
        janela.Acao("pMenuItemMarcadores")->trigger();
      MoveMarcador(janela, marcador, registro);
    };
    const struct {
      const char* caminho;
      std::function<void()> muda;
      int recalculos;
    } caminhos[] = {
        // Threshold on row 2, marker 2 on row 3, maximum on the last row.
        {"markers placed at their defaults", [&] { janela.Acao("pMenuItemMarcadores")->trigger(); }, 1},
        {"maximum dragged", [&] { arrasta(2, NumeroQuadros - 1); }, 1},
        {"threshold dragged", [&] { arrasta(0, 4); }, 1},
        {"maximum chosen in the settings", [&] { configuracao(1, 0); }, 1},
        {"threshold chosen in the settings", [&] { configuracao(1, 2); }, 1},
        {"both chosen in the settings", [&] { configuracao(2, 1); }, 1},
        {"marker typed in the results window",
         [&] {
           RoteiroModal roteiro({[](QWidget* w) {
             auto* calculos = dynamic_cast<TpFrmCalculos*>(w);
             ASSERT_NE(calculos, nullptr);
             TDBEdit* vo2 = calculos->Edit("VO2RELMARCADOR3");
             calculos->pPageControl->setCurrentWidget(calculos->pPageControl->widget(3));
             vo2->setFocus();
             vo2->clear();
             QTest::keyClicks(vo2, "41,5");
             calculos->Edit("FCMARCADOR3")->setFocus();
             calculos->pBotaoOK->click();
           }});
           janela.Acao("pMenuItemCalculos")->trigger();
           EXPECT_EQ(roteiro.Executados(), 1);
         },
         -1},
    };
    for (const auto& c : caminhos) {
      recalculos = 0;
      c.muda();
      const int feitos = recalculos;
      Fecha(janela, respostas);
      Abre(janela);
      resultados << Resultado{c.caminho,          c.recalculos < 0 ? -1 : feitos, c.recalculos,
                              IndicesArmazenados(exame), IndicesCalculados(), Avaliados(exame)};
    }
    Fecha(janela, respostas);
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  ASSERT_EQ(resultados.size(), 7);
  for (int i = 0; i < resultados.size(); ++i) {
    const Resultado& r = resultados[i];
    SCOPED_TRACE(r.caminho.toStdString());
    EXPECT_EQ(r.recalculos, r.esperados);
    EXPECT_EQ(r.armazenados.join(" | ").toStdString(), r.calculados.join(" | ").toStdString());
    ASSERT_EQ(r.avaliados.size(), 4);
    EXPECT_EQ(r.avaliados[0], r.avaliados[2]) << "maximum";
    EXPECT_EQ(r.avaliados[1], r.avaliados[3]) << "threshold";
    // Each way changed what was evaluated.
    if (i > 0) {
      EXPECT_NE(r.armazenados, resultados[i - 1].armazenados);
    }
  }
}

// A marker time refused in the results window of a stored exam, after another value was typed and
// left, then OK, "Cancela", or the time corrected and OK, each clicked as a user does: the refusal is
// said once and no database error comes; OK stores what else was typed (Save offered and taken) and
// the time as it was, or as corrected; "Cancela" keeps the exam as it was.
TEST(ResultadosMarcadores, TempoRecusadoNaoPerdeOQueMaisFoiDigitado) {
  PastasNovas pastas;
  {
    ConexaoBase c(BaseExameEmRevisao(3));
    // The maximum is marker 3's.
    c.ExecSQL(
        "UPDATE ERGOMETRIAS SET PESO = 70, VO2RELMAXAVAL = 35, VO2RELMARCADOR3 = 35, PSMAX = 170, "
        "PSPREESF = 120, PDMAX = 85, PDPREESF = 80, VARIACAOPAS = 5, FCMARCADOR2 = 120, "
        "POSICAOMARCADOR1 = 3, TEMPOMARCADOR1 = '00:01:30' WHERE NUMEROEXAME = 7");
    c.Close();
  }
  RespondedorFila respostas;
  JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
  enum class Fim { OK, Cancela, Corrige };
  const struct Outro {
    const char* coluna;
    const char* digitado;
    const char* guardado;  // PSMAX, VARIACAOPAS, FCMARCADOR2 after OK
  } outros[] = {{"PSMAX", "190", "190 | 7,0 | 120"}, {"FCMARCADOR2", "150", "170 | 5,0 | 150"}};
  const struct {
    const char* nome;
    Fim fim;
  } fins[] = {{"OK", Fim::OK}, {"Cancela", Fim::Cancela}, {"time corrected and OK", Fim::Corrige}};
  struct Resultado {
    QString caso;
    QStringList mensagens, outrasJanelas;
    bool fechou = false, salvar = false;
    QString guardado, tempo;
  };
  QList<Resultado> resultados;
  const auto guardados = [] {
    const QList<QVariantList> l = Consulta(
        "SELECT PSMAX, VARIACAOPAS, FCMARCADOR2, TEMPOMARCADOR1 FROM ERGOMETRIAS WHERE NUMEROEXAME = ?", 7);
    if (l.size() != 1) return std::pair<QString, QString>{"?", "?"};
    return std::pair<QString, QString>{
        QStringList{l[0][0].toString(), Numero(l[0][1]), l[0][2].toString()}.join(" | "),
        l[0][3].toTime().toString("H:mm:ss")};
  };
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    Abre(janela);
    for (const Outro& outro : outros)
      for (const auto& f : fins) {
        Resultado r;
        r.caso = QString("%1 typed, then %2").arg(outro.coluna, f.nome);
        respostas.Limpa();
        const auto digita = [](TpFrmCalculos& c, const QString& coluna, const QString& texto,
                               const QString& proxima) {
          TDBEdit* e = c.Edit(coluna);
          for (int i = 0; i < c.pPageControl->count(); ++i)
            if (c.pPageControl->widget(i)->isAncestorOf(e)) c.pPageControl->setCurrentIndex(i);
          e->setFocus();
          e->selectAll();
          QTest::keyClicks(e, texto);
          c.Edit(proxima)->setFocus();
        };
        RoteiroModal roteiro({[&](QWidget* w) {
                                auto* calculos = dynamic_cast<TpFrmCalculos*>(w);
                                ASSERT_NE(calculos, nullptr);
                                QApplication::setActiveWindow(calculos);
                                digita(*calculos, outro.coluna, outro.digitado, "ERGOMETRO");
                                digita(*calculos, "TEMPOMARCADOR1", "1:60", "ESTAGIOMARCADOR1");
                                // The refusal put the focus back on the time.
                                EXPECT_TRUE(calculos->Edit("TEMPOMARCADOR1")->hasFocus());
                                if (f.fim == Fim::Corrige) {
                                  TDBEdit* tempo = calculos->Edit("TEMPOMARCADOR1");
                                  tempo->selectAll();
                                  QTest::keyClicks(tempo, "1:50");
                                }
                                QTest::mouseClick(
                                    f.fim == Fim::Cancela ? calculos->pBotaoCancela : calculos->pBotaoOK,
                                    Qt::LeftButton);
                                r.fechou = !calculos->isVisible();
                                if (!r.fechou) calculos->reject();
                              },
                              [&](QWidget* w) {
                                r.outrasJanelas << w->windowTitle();
                                if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
                              }});
        janela.Acao("pMenuItemCalculos")->trigger();
        EXPECT_EQ(roteiro.Executados(), 1) << r.caso.toStdString();
        r.mensagens = respostas.Textos();
        r.salvar = janela.Habilitado("pMenuItemSalvar");
        Fecha(janela, respostas);
        Abre(janela);
        std::tie(r.guardado, r.tempo) = guardados();
        resultados << r;
        // The next case starts from the exam as it was.
        pDataModuleTolvex->pDatabaseTolvex->ExecSQL(
            "UPDATE ERGOMETRIAS SET PSMAX = 170, VARIACAOPAS = 5, FCMARCADOR2 = 120, "
            "TEMPOMARCADOR1 = '00:01:30' WHERE NUMEROEXAME = 7");
        Fecha(janela, respostas);
        Abre(janela);
      }
    Fecha(janela, respostas);
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  ASSERT_EQ(resultados.size(), 6);
  for (int i = 0; i < resultados.size(); ++i) {
    const Resultado& r = resultados[i];
    const Outro& outro = outros[i / 3];
    const Fim fim = fins[i % 3].fim;
    SCOPED_TRACE(r.caso.toStdString());
    EXPECT_EQ(r.mensagens.size(), 1) << r.mensagens.join(" / ").toStdString();
    for (const QString& m : r.mensagens)
      EXPECT_TRUE(m.startsWith(QString::fromUtf8("1:60 não é um tempo válido!"))) << m.toStdString();
    EXPECT_TRUE(r.outrasJanelas.isEmpty()) << r.outrasJanelas.join(" / ").toStdString();
    EXPECT_TRUE(r.fechou);
    EXPECT_EQ(r.salvar, fim != Fim::Cancela);
    EXPECT_EQ(r.guardado.toStdString(), fim == Fim::Cancela ? "170 | 5,0 | 120" : outro.guardado);
    EXPECT_EQ(r.tempo.toStdString(), fim == Fim::Corrige ? "0:01:50" : "0:01:30");
  }
}

namespace {

enum class Exame { AoVivo, AoVivoSemGas, Marcado, SemMarcadores };

// The markers and results stored for an exam, and what they must be: the markers where they were stored
// (the marked exam: the maximum moved to row 5), at their defaults once switched on (rows 2, count / 2 and
// the last), or none without samples; the evaluated maximum that of the maximum marker's sample; the
// minimum VO2 the smallest of a live exam's samples, 0 with none (a reviewed exam keeps its own).
std::pair<QString, QString> GuardadoEEsperado(Exame tipo, int exame) {
  const int maximo = pFrmDialogoConfigGerais->MarcadorMaximo + 1;
  const QList<QVariantList> e = Consulta(
      QString("SELECT POSICAOMARCADOR1, POSICAOMARCADOR2, POSICAOMARCADOR3, VO2RELMAXAVAL, POTMAXAVAL, "
              "VO2MINIMO FROM ERGOMETRIAS WHERE NUMEROEXAME = ?"),
      exame);
  const QList<QVariantList> a = Consulta(
      "SELECT VO2REL, POTENCIA, VO2 FROM AMOSTRASGAS WHERE NUMEROEXAME = ? ORDER BY NUMEROAMOSTRA", exame);
  if (e.size() != 1) return {"?", ""};
  const QVariantList& l = e[0];
  const auto linha = [](const QStringList& marcadores, const QString& vo2, const QString& potencia,
                        const QString& minimo) {
    return QString("markers %1 | VO2 max %2 | power max %3 | VO2 min %4")
        .arg(marcadores.join(" "), vo2, potencia, minimo);
  };
  const QString guardado = linha({l[0].toString(), l[1].toString(), l[2].toString()}, Numero(l[3], "##0.00"),
                                 Numero(l[4]), Numero(l[5], "##0.00"));
  // Without samples there is no maximum to evaluate: only the minimum is looked at.
  if (tipo == Exame::AoVivoSemGas)
    return {guardado, linha({"-1", "-1", "-1"}, Numero(l[3], "##0.00"), Numero(l[4]), "0,00")};
  const QStringList posicoes =
      tipo == Exame::Marcado ? QStringList{"2", "3", "5"}
                             : QStringList{"2", QString::number(a.size() / 2), QString::number(a.size())};
  const int r = posicoes[maximo - 1].toInt();
  if (r < 1 || r > a.size()) return {guardado, "?"};
  double minimo = a[0][2].toDouble();
  for (const QVariantList& s : a) minimo = std::min(minimo, s[2].toDouble());
  const QString vo2Minimo = tipo == Exame::AoVivo ? Numero(minimo, "##0.00") : Numero(l[5], "##0.00");
  return {guardado, linha(posicoes, Numero(a[r - 1][0], "##0.00"), Numero(a[r - 1][1]), vo2Minimo)};
}

}  // namespace

// Two exams in one run of the console, the first with its markers switched on: live then live, a marked
// exam reviewed then an unmarked one, a marked exam reviewed then a live one, a live one then one without
// gas samples. Each exam begins with "Marcadores" off; switched on, the markers of the second stand where
// the first's would (at their defaults, or where they were stored) and the maximum and the other results
// follow them; the minimum VO2 is the exam's own.
TEST(ResultadosMarcadores, SegundoExameDaSessaoComoOPrimeiro) {
  PastasNovas pastas;
  FimServicosEImpressora fim;
  PreparaBaseResultados();
  SimTeem teem(false);
  ASSERT_TRUE(teem.LigaPorta(6));
  RespondedorFila respostas;
  // Each live exam is a new patient's (weight 75 kg).
  int pacientes = 0;
  const auto medeExame = [&](TpJanelaMonitorECG& janela, int& exame) {
    SubstituiJanelasPaciente(QString("Paciente %1").arg(++pacientes), Peso);
    MedeExame(janela, teem, exame);
  };
  // "Abrir" opens exam aAbrir; the program forgets the stand-in when it ends.
  int aAbrir = 0;
  const auto registraAbrir = [&aAbrir] {
    JanelasConsole().AbrirExame = [&aAbrir](QWidget*, bool) {
      const QList<QVariantList> p =
          Consulta("SELECT NUMEROPACIENTE FROM EXAMES WHERE NUMEROEXAME = ?", aAbrir);
      if (p.size() == 1) pDataModuleTolvex->pTablePacientes.Locate("NUMERO", p[0][0]);
      pDataModuleTolvex->pTableExames.Locate("NUMEROEXAME", aAbrir);
      return 10;
    };
  };
  // Two stored exams: one whose maximum marker was moved to row 5 and stored, one never marked.
  int marcado = 0, semMarcadores = 0;
  OpcoesEntradaVoran preparo;
  preparo.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    medeExame(janela, marcado);
    if (::testing::Test::HasFatalFailure()) return;
    janela.Acao("pMenuItemMarcadores")->trigger();
    MoveMarcador(janela, 2, 5);
    Fecha(janela, respostas);
    medeExame(janela, semMarcadores);
    if (::testing::Test::HasFatalFailure()) return;
    Fecha(janela, respostas);
    respostas.Responde(IDYES);
    janela.close();
  };
  ASSERT_EQ(EntradaVoranLimitada(preparo), 0);
  ASSERT_FALSE(::testing::Test::HasFailure());

  const struct {
    const char* caso;
    Exame primeiro, segundo;
  } sequencias[] = {
      {"live then live", Exame::AoVivo, Exame::AoVivo},
      {"marked exam reviewed then an unmarked one", Exame::Marcado, Exame::SemMarcadores},
      {"marked exam reviewed then a live one", Exame::Marcado, Exame::AoVivo},
      {"live then live without gas samples", Exame::AoVivo, Exame::AoVivoSemGas},
  };
  for (const auto& s : sequencias) {
    SCOPED_TRACE(s.caso);
    struct Visto {
      Exame tipo = Exame::AoVivo;
      int exame = 0;
      bool ligadoAoComecar = true, ligadoAoSalvar = false;  // "Marcadores" checked before and after the click
      QStringList naTela;                                   // the central graph's markers once switched on
      QString guardado, esperado;
    };
    QList<Visto> vistos;
    OpcoesEntradaVoran opcoes;
    opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
      const auto ligado = [&janela] {
        return janela.Acao("pMenuItemMarcadores")->isChecked() ||
               qobject_cast<QPushButton*>(janela.Controle("pSpeedButtonMarcadores"))->isChecked();
      };
      for (const Exame tipo : {s.primeiro, s.segundo}) {
        Visto v;
        v.tipo = tipo;
        switch (tipo) {
          case Exame::AoVivo:
            medeExame(janela, v.exame);
            v.ligadoAoComecar = ligado();
            break;
          case Exame::AoVivoSemGas:
            SubstituiJanelasPaciente(QString("Paciente %1").arg(++pacientes), Peso);
            ComecaExame(janela);
            v.exame = pErgometria->GetNumeroExame();
            v.ligadoAoComecar = ligado();
            janela.MudaModo(MODO_FINALIZADO);
            break;
          case Exame::Marcado:
          case Exame::SemMarcadores:
            aAbrir = v.exame = tipo == Exame::Marcado ? marcado : semMarcadores;
            Abre(janela);
            v.ligadoAoComecar = ligado();
            break;
        }
        if (::testing::Test::HasFatalFailure()) return;
        if (janela.Habilitado("pMenuItemMarcadores")) {
          janela.Acao("pMenuItemMarcadores")->trigger();
          const TGrafico& c = *janela.Grafico(TpJanelaMonitorECG::GraficoCentral);
          for (int k = 0; k < 3; ++k)
            v.naTela << QString::number(c.RegistroMarcador[static_cast<std::size_t>(k)]);
          v.ligadoAoSalvar = ligado();
        }
        Fecha(janela, respostas);
        std::tie(v.guardado, v.esperado) = GuardadoEEsperado(tipo, v.exame);
        vistos << v;
      }
      respostas.Responde(IDYES);
      janela.close();
    };
    registraAbrir();
    EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
    ASSERT_EQ(vistos.size(), 2);
    for (const Visto& v : vistos) {
      SCOPED_TRACE(&v == &vistos[0] ? "first exam" : "second exam");
      EXPECT_FALSE(v.ligadoAoComecar);
      if (v.tipo == Exame::AoVivoSemGas) {
        EXPECT_TRUE(v.naTela.isEmpty()) << "markers offered without samples";
      } else {
        EXPECT_TRUE(v.ligadoAoSalvar);
        EXPECT_EQ(v.naTela.join(" ").toStdString(),
                  v.esperado.section(" | ", 0, 0).section(' ', 1).toStdString());
      }
      EXPECT_EQ(v.guardado.toStdString(), v.esperado.toStdString());
    }
  }
}
