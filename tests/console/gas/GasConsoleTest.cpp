/*
 * Runs the exam console's window against simulated gas analyzers and pulse oximeters and checks
 * what it shows, stores and sends. Each test writes the settings, attaches its simulators and
 * enters the console loop, where the AoIniciar callback plays the steps on the open window. The
 * callback copies what it sees into locals of the test, which are compared once the loop has
 * returned. Answers to modal questions are queued, and dialog scripts set up, before the click
 * that needs them, because that click blocks until the dialog ends. The window hooks and the
 * channel variable are shared by the whole process, so small guard objects put them back.
 */
#include <gtest/gtest.h>
#include <termios.h>

#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <map>
#include <optional>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "../PassosExame.h"
#include "../EntradaLimitada.h"
#include "ComboBoxSeriais.h"
#include "TRadioGroup.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "DvlTimer.h"
#include "EntradaVoran.h"
#include "Numbers.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimMetaSoft.h"
#include "SimMetalyzer.h"
#include "SimOximetro.h"
#include "SimTeem.h"
#include "SimVO2000.h"
#include "TErgometria.h"
#include "TMetaSoft.h"
#include "TPaciente.h"
#include "TSQLConnection.h"
#include "TestEnv.h"
#include "Espera.h"
#include "frmDialogoConfigGerais.h"
#include "frmRelatorio.h"
#include "main.h"

namespace {
// A database with one long stage and the analyzer and oximeter settings; the treadmill is
// under manual control.
void PreparaBaseGas(int tipoAnalisador, int portaAnalisador, bool oximetro = false, int tipoOximetro = 0,
                    int portaOximetro = 7) {
  // The database and settings must be in place before the console loop starts, since the window
  // opens its devices from them. A simulator has to be linked to the same port number that is
  // passed here.
  GravaBaseAnalisador(tipoAnalisador, portaAnalisador, false);
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  // The three oximeter keys are written with the option off too, so the console reads the values
  // of this call in either case.
  registro.WriteBool("Geral", "Utilizar Oximetro", oximetro);
  registro.WriteInteger("Geral", "Tipo Oximetro", tipoOximetro);
  registro.WriteInteger("Geral", "Porta Oximetro", portaOximetro);
}

// Stands in for the patient and anamnesis windows: a new patient and exam, weight 75 kg.
void GasRegistraJanelasPaciente(const QString& nome = "Paciente Teste") { SubstituiJanelasPaciente(nome, 75); }

// The settings dialog answered by the test: the change is made and marked.
void GasDialogoAltera(const std::function<void(TpFrmDialogoConfigGerais&)>& altera) {
  // The hook outlives this call, so it holds its own copy of the change. It stays installed until
  // the next call replaces it or GasFimTeste empties the hooks, and it acts on the global dialog
  // object, which must exist by the time the hook runs.
  JanelasConsole().Configuracoes = [altera](QWidget*, const QString&) {
    altera(*pFrmDialogoConfigGerais);
    pFrmDialogoConfigGerais->AlteracoesPendentes = true;
  };
}

// The cast result is used without a check: the name must belong to a QLabel of the window, or the
// test crashes instead of failing.
QString Texto(TpJanelaMonitorECG& janela, const char* nome) {
  return qobject_cast<QLabel*>(janela.Controle(nome))->text();
}

// The texts of a value box of the metabolic screen.
QStringList Caixa(TpJanelaMonitorECG& janela, const char* caixa) {
  // Collects the labels at any depth inside the box, so a caption made as a label would appear as
  // an additional entry beside the value. The TEEM 100 test relies on this when it expects a list
  // of exactly one text.
  QStringList textos;
  for (const QLabel* l : janela.findChild<QGroupBox*>(caixa)->findChildren<QLabel*>()) textos << l->text();
  return textos;
}

// The colour is read from the dynamic property "Color". A control without that property yields 0,
// which is also the starting value of the colour variables in the tests and differs from the
// colours they expect.
TColor Cor(TpJanelaMonitorECG& janela, const char* nome) {
  return static_cast<TColor>(janela.Controle(nome)->property("Color").toUInt());
}

// Here the name must belong to a QPushButton, for the same reason as in Texto.
QString Legenda(TpJanelaMonitorECG& janela, const char* nome) {
  return qobject_cast<QPushButton*>(janela.Controle(nome))->text();
}

// A new exam taken straight into exercise (the analyzer preparation of that phase runs).
void NovoExameEmEsforco(TpJanelaMonitorECG& janela, const QString& nome = "Paciente Teste") {
  // Registered again on each call, which replaces the name a test registered earlier. A test with
  // its own patient name must therefore pass it here as well. It has to precede ComecaExame, which
  // goes through the patient windows.
  GasRegistraJanelasPaciente(nome);
  ComecaExame(janela);
}

// Binds the exam number as the single parameter, so the SQL must hold exactly one question mark.
QList<QVariantList> Consulta(const QString& sql, int exame) {
  return pDataModuleTolvex->pDatabaseTolvex->Consulta(sql, {exame});
}

// Empties the window hooks on leaving the test, also when an ASSERT returns from the test body
// early. Without it a hook set by one test would still answer dialogs in the next one.
struct GasFimTeste {
  ~GasFimTeste() {
    JanelasConsole() = {};
  }
};
}  // namespace

// TEEM 100 on a pseudo-terminal: results while the clock is stopped update the panels and
// count but store nothing; with the clock running each result is a row; seven 0xFF stop it.
TEST(GasConsole, Teem100LinhasDeAmostrasEVO2Minimo) {
  PastasNovas pastas;
  GasFimTeste fim;
  PreparaBaseGas(0, 6, true, 1, 7);
  SimTeem teem(false);
  ASSERT_TRUE(teem.LigaPorta(6));
  SimOximetro oximetro;
  ASSERT_TRUE(oximetro.LigaPorta(7));
  GasRegistraJanelasPaciente();
  RespondedorFila respostas;
  // These start at values the checks reject, here and in the other tests. An ASSERT inside the
  // callback leaves only the callback, so the comparisons after the loop still run, and a step
  // that was not reached shows up as a failure.
  int exame = 0, amostrasParado = -1, linhasParado = -1;
  QString legendaMedindo, legendaParado, ve, qr, vc, fr, fe;
  QStringList caixaVE, caixaFeO2;
  TColor luzMedindo = 0, luzParado = 0;
  bool botoesEmEsforco = true, marcadores = false;
  speed_t baud = 0;
  QList<QVariantList> linhas, erg;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    NovoExameEmEsforco(janela);
    exame = pErgometria->GetNumeroExame();
    // The line settings are read from the simulator's side of the pseudo-terminal, so they show
    // the speed the console itself set on the port.
    const termios t = teem.Termios();
    baud = cfgetispeed(&t);
    // Combined with "or": the expected false means both buttons are disabled while this analyzer
    // is in the exercise phase.
    botoesEmEsforco = janela.Habilitado("pBotaoDisparaAnalisador") || janela.Habilitado("pBotaoAutoCal");
    teem.Comeca();
    ASSERT_TRUE(EsperaAte([&] { return janela.RelogioGasAtivo; }, 5000));
    luzMedindo = Cor(janela, "pShapeAnalisador");
    legendaMedindo = Legenda(janela, "pBotaoDisparaAnalisador");
    teem.EnviaQuadro(50, 45, 1500);  // the clock is stopped: panels only
    // Waiting for the counter shows that the result was processed. Only then does a row count of 0
    // mean that it was not stored, instead of not having arrived yet.
    ASSERT_TRUE(EsperaAte([&] { return janela.Gas().NumeroAmostraGas == 1; }, 5000));
    amostrasParado = janela.Gas().NumeroAmostraGas;
    linhasParado = pDataModuleTolvex->pTableAmostrasGas.RecordCount();
    QTest::keyClick(&janela, Qt::Key_F1);
    // The clock's tick handler is called directly in place of waiting in real time: 210 ticks of
    // one second are 3.5 minutes, the TEMPO expected in the first row.
    for (int s = 0; s < 210; ++s) janela.OnTimerCronometro();
    QCoreApplication::processEvents();
    // The saturation must be on the panel before the gas frame is sent, because the row is
    // expected to carry the value known when the result comes in (SPO2 100).
    oximetro.Envia(":=100 x\n");
    ASSERT_TRUE(EsperaAte([&] { return Texto(janela, "pPanelSpO2") == "100"; }, 5000));
    // The first and last values are in hundredths: 120 is a VO2 of 1.20 and 3600 a ventilation of
    // 36.0. The second gives the ratio 108 / 120 = 0.90.
    teem.EnviaQuadro(120, 108, 3600);
    ASSERT_TRUE(EsperaAte([&] { return pDataModuleTolvex->pTableAmostrasGas.RecordCount() == 1; }, 5000));
    ve = Texto(janela, "pPanelVE");
    qr = Texto(janela, "pPanelQR");
    vc = Texto(janela, "pPanelVC");
    fr = Texto(janela, "pPanelFR");
    fe = Texto(janela, "pPanelFEO2");
    caixaVE = Caixa(janela, "pGroupBoxVE");
    caixaFeO2 = Caixa(janela, "GroupBoxFeO2");
    marcadores = janela.Acao("pMenuItemMarcadores") != nullptr;
    teem.EnviaQuadro(100, 90, 3000);
    ASSERT_TRUE(EsperaAte([&] { return pDataModuleTolvex->pTableAmostrasGas.RecordCount() == 2; }, 5000));
    teem.EnviaParada();
    ASSERT_TRUE(EsperaAte([&] { return !janela.RelogioGasAtivo; }, 5000));
    luzParado = Cor(janela, "pShapeAnalisador");
    legendaParado = Legenda(janela, "pBotaoDisparaAnalisador");
    // The exam is saved before the queries, so the checks below cover what reached the database
    // and not the dataset whose records were counted above.
    SalvaExame(janela, respostas);
    linhas = Consulta("SELECT NUMEROAMOSTRA, VO2, QR, FEO2, FECO2, VC, FR, BORG, SPO2, TEMPO, CALTOT, "
                      "VO2REL, VO2HR, PAS FROM AMOSTRASGAS WHERE NUMEROEXAME = ? ORDER BY NUMEROAMOSTRA",
                      exame);
    erg = Consulta("SELECT VO2MINIMO, CALORIASTOT FROM ERGOMETRIAS WHERE NUMEROEXAME = ?", exame);
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  EXPECT_EQ(baud, B2400);
  EXPECT_FALSE(botoesEmEsforco);
  EXPECT_EQ(luzMedindo, clLime);
  EXPECT_EQ(legendaMedindo, "Inicia");  // types 0 and 1 keep their caption
  EXPECT_EQ(amostrasParado, 1);
  EXPECT_EQ(linhasParado, 0);
  EXPECT_EQ(ve, FloatToStrF(36.0, TFloatFormat::ffFixed, 5, 1));
  EXPECT_EQ(qr, FloatToStrF(0.9, TFloatFormat::ffFixed, 5, 2));
  EXPECT_EQ(fe, FloatToStrF(17.27, TFloatFormat::ffFixed, 5, 2));
  EXPECT_EQ(caixaVE, QStringList{ve});
  EXPECT_EQ(caixaFeO2, QStringList{fe});  // the caption is the gas graph's legend
  // This analyzer delivers neither VC nor FR; their panels stay empty instead of showing a zero.
  EXPECT_EQ(vc, "");
  EXPECT_EQ(fr, "");
  EXPECT_TRUE(marcadores);
  EXPECT_EQ(luzParado, clBtnFace);
  EXPECT_EQ(legendaParado, "Inicia");

  ASSERT_EQ(linhas.size(), 2);
  const QVariantList& a = linhas[0];
  // The stopped-clock result took number 1 without leaving a row, so the two stored rows are
  // numbered 2 and 3. The numbers of an exam need not start at 1.
  EXPECT_EQ(a[0].toInt(), 2);  // numbered from the results of the phase
  EXPECT_NEAR(a[1].toDouble(), 1.2, 1e-6);
  EXPECT_NEAR(a[2].toDouble(), 0.9, 1e-6);
  EXPECT_NEAR(a[3].toDouble(), 17.27, 0.005);
  EXPECT_NEAR(a[4].toDouble(), 3.03, 0.005);
  // A value that was not obtained is stored as -1 here: VC and FR, whose panels are empty, and PAS
  // below, as no pressure was entered.
  EXPECT_EQ(a[5].toDouble(), -1.0);
  EXPECT_EQ(a[6].toDouble(), -1.0);
  EXPECT_EQ(a[7].toDouble(), 7.0);
  EXPECT_EQ(a[8].toDouble(), 100.0);
  EXPECT_NEAR(a[9].toDouble(), 3.5, 1e-6);
  EXPECT_NEAR(a[10].toDouble(), 5.909, 0.0005);
  // VO2 by body weight: 1.2 L/min is 1200 mL/min, and 1200 / 75 kg = 16.0. It depends on the 75 kg
  // given to the substituted patient windows.
  EXPECT_NEAR(a[11].toDouble(), 16.0, 1e-4);
  EXPECT_EQ(a[13].toDouble(), -1.0);
  EXPECT_EQ(linhas[1][0].toInt(), 3);
  ASSERT_EQ(erg.size(), 1);
  // The minimum comes from the stored rows: of 1.2 and 1.0 it is 1.0, while counting the first
  // frame would give 0.5.
  EXPECT_NEAR(erg[0][0].toDouble(), 1.0, 1e-6);  // the stopped-clock 0.5 does not count
}

namespace {
// The analyzer program's channel in a folder of the test.
struct CanalDoTeste {
  // Declare this before the simulator and before the console starts, so that both find the
  // variable already pointing to the test's folder. Being destroyed after the simulator, it also
  // keeps the folder in force until the simulator is gone.
  CanalDoTeste() {
    antigo = qgetenv("VORAN_CANAIS");
    qputenv("VORAN_CANAIS", (TestEnv::PastaCurta() + "/canais").toLocal8Bit());
  }
  ~CanalDoTeste() { qputenv("VORAN_CANAIS", antigo); }
  QByteArray antigo;
};

void EnviaRespiracao(SimMetaSoft& sim, std::int32_t vo2) {
  // The values are scaled integers, as the checks show: VO2 in thousandths (1000 is 1.0), 1050 as
  // a PetO2 of 105.0, 400 as 40.0, 1650 as an FeO2 of 16.50, 150 as a VC of 1.50 and 240 as an FR
  // of 24.0. Only VO2 varies between breaths, so an average is visible in it alone.
  const std::int32_t valores[10] = {0, vo2, 1080, 360, 1050, 400, 1650, 400, 150, 240};
  sim.EnviaRegistro(808, SimMetaSoft::Amostra(valores));
}
}  // namespace

// "Metasoft BxB" through the channel peer: the start sends the patient, asks for the
// calibration, starts measuring; breath records come through the console's WM_COPYDATA
// handler; the first result fetches the ambient values; a silent program fails the stop
// within the reply limit and the button offers "Reset".
TEST(GasConsole, MetaSoftPacienteAmostraAmbienteEProgramaMudo) {
  PastasNovas pastas;
  GasFimTeste fim;
  CanalDoTeste canal;
  PreparaBaseGas(5, 4);
  SimMetaSoft sim;
  ASSERT_TRUE(sim.Escutando());
  GasRegistraJanelasPaciente();
  RespondedorFila respostas;
  int exame = 0, pacientes = -1, pedidos = -1;
  QString legendaMedindo, legendaFalha, caixaO2, petO2;
  TColor luzFalha = 0;
  bool conectado = false;
  qint64 esperaMs = -1;
  QStringList perguntas;
  QList<QVariantList> linhas, erg;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    // Read before any exam exists: the link is made when the window starts, not when measuring
    // begins. The pointer is tested first because the object may be absent.
    conectado = janela.Gas().MetaSoft && (janela.Gas().MetaSoft->Flags() & TMetaSoft::BitConectado);
    caixaO2 = qobject_cast<QGroupBox*>(janela.Controle("GroupBoxFeO2"))->title();
    NovoExameEmEsforco(janela);
    exame = pErgometria->GetNumeroExame();
    // The exam clock must run before the breaths arrive, otherwise the result would update the
    // panels without giving a row and the wait for one record would time out.
    QTest::keyClick(&janela, Qt::Key_F1);
    // Queued before the click, because the question opens inside it and takes its answer from this
    // queue.
    respostas.Responde(IDNO);  // "O analisador não foi calibrado." — go on
    qobject_cast<QPushButton*>(janela.Controle("pBotaoDisparaAnalisador"))->click();
    ASSERT_TRUE(EsperaAte([&] { return janela.RelogioGasAtivo; }, 5000));
    legendaMedindo = Legenda(janela, "pBotaoDisparaAnalisador");
    pacientes = sim.Contagem(779);
    // Two breaths with different VO2 make the averaging visible: (1000 + 1400) / 2 = 1200, stored
    // as 1.2. Either breath alone would give 1.0 or 1.4.
    EnviaRespiracao(sim, 1000);
    EnviaRespiracao(sim, 1400);
    TMetaSoft& m = *janela.Gas().MetaSoft;
    ASSERT_TRUE(m.SetFaseEsforco(1));  // a round trip: the records before it are in
    // The averaging timer's handler is called by hand, after both breaths are in. Called earlier,
    // it could average one breath only.
    m.TemporizadorMediaTimer();
    ASSERT_TRUE(EsperaAte([&] { return pDataModuleTolvex->pTableAmostrasGas.RecordCount() == 1; }, 5000));
    // One result has been produced so far, and it is expected to have caused exactly one request
    // for the ambient values.
    pedidos = sim.Contagem(809);
    petO2 = Texto(janela, "pPanelFEO2");
    // From here the simulated program gives no status reply, so the stop below can end only
    // through the reply limit. The limit is lowered in the link object itself to keep the test
    // short.
    sim.Status(std::nullopt);
    m.LimiteResposta = 300;
    QElapsedTimer relogio;
    relogio.start();
    qobject_cast<QPushButton*>(janela.Controle("pBotaoDisparaAnalisador"))->click();
    ASSERT_TRUE(EsperaAte([&] { return janela.Gas().AnalisadorEmReset; }, 5000));
    // The bound checked later, 5000 ms, is far above the 300 set as the limit: it shows that the
    // wait ends, without making the test depend on the speed of the machine.
    esperaMs = relogio.elapsed();
    legendaFalha = Legenda(janela, "pBotaoDisparaAnalisador");
    luzFalha = Cor(janela, "pShapeAnalisador");
    // Taken before SalvaExame, which uses the same queue.
    perguntas = respostas.Textos();
    SalvaExame(janela, respostas);
    linhas = Consulta("SELECT VO2, FEO2, FECO2, VC, FR FROM AMOSTRASGAS WHERE NUMEROEXAME = ?", exame);
    erg = Consulta("SELECT PRESSAO, TEMPERATURA FROM ERGOMETRIAS WHERE NUMEROEXAME = ?", exame);
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  EXPECT_TRUE(conectado);
  EXPECT_EQ(caixaO2, "PetO2(mmHg)");
  EXPECT_TRUE(perguntas.contains("O analisador não foi calibrado.\nDeseja executar o procedimento de calibração?"))
      << perguntas.join("|").toStdString();
  EXPECT_EQ(pacientes, 1);
  EXPECT_EQ(legendaMedindo, "Termina");
  EXPECT_EQ(pedidos, 1);
  EXPECT_EQ(petO2, FloatToStrF(105.0, TFloatFormat::ffFixed, 5, 2));
  EXPECT_LT(esperaMs, 5000);
  EXPECT_EQ(legendaFalha, "Reset");
  EXPECT_EQ(luzFalha, clRed);
  ASSERT_EQ(linhas.size(), 1);
  EXPECT_NEAR(linhas[0][0].toDouble(), 1.2, 1e-5);
  EXPECT_NEAR(linhas[0][1].toDouble(), 105.0, 1e-4);
  EXPECT_NEAR(linhas[0][2].toDouble(), 40.0, 1e-4);
  EXPECT_NEAR(linhas[0][3].toDouble(), 1.5, 1e-5);
  EXPECT_NEAR(linhas[0][4].toDouble(), 24.0, 1e-5);
  ASSERT_EQ(erg.size(), 1);
  // The pressure is stored in mmHg: 1013 hPa x 0.75006 = 759.8, rounded to 760.
  EXPECT_EQ(erg[0][0].toInt(), 760);  // 1013 hPa
  EXPECT_NEAR(erg[0][1].toDouble(), 22.5, 1e-4);
}

// A one-word name sends no patient record: the start fails with the program's message.
TEST(GasConsole, MetaSoftNomeSemSobrenome) {
  PastasNovas pastas;
  GasFimTeste fim;
  CanalDoTeste canal;
  PreparaBaseGas(5, 4);
  SimMetaSoft sim;
  GasRegistraJanelasPaciente("Maria");
  RespondedorFila respostas;
  int pacientes = -1;
  QString legenda;
  QStringList perguntas;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    // The name is passed again because the helper registers the windows anew; with its default
    // "Paciente Teste" the start would have a surname to send.
    NovoExameEmEsforco(janela, "Maria");
    // Clears the questions of the exam's creation, so the list compared below holds just what the
    // start produced. The exact match also shows that the calibration question did not come up.
    respostas.Limpa();
    qobject_cast<QPushButton*>(janela.Controle("pBotaoDisparaAnalisador"))->click();
    ASSERT_TRUE(EsperaAte([&] { return janela.Gas().AnalisadorEmReset; }, 5000));
    legenda = Legenda(janela, "pBotaoDisparaAnalisador");
    pacientes = sim.Contagem(779);
    perguntas = respostas.Textos();
    // The exam is closed first with a queued No, then the window with a queued Yes. Each answer
    // goes in just before the action that uses it, as the queue is taken in order.
    respostas.Responde(IDNO);
    janela.Acao("pMenuItemFechar")->trigger();
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  EXPECT_EQ(pacientes, 0);
  EXPECT_EQ(legenda, "Reset");
  EXPECT_EQ(perguntas, QStringList{"Erro durante a inicialização do Sistema Metasoft."});
}

// Oximeter "3700" (family B) in a live test: the port's line settings, the value, the
// third digit of 100, the alarm line and the time-out; outside the test the display stays.
TEST(GasConsole, OximetroFamiliaBNoTeste) {
  PastasNovas pastas;
  GasFimTeste fim;
  PreparaBaseGas(0, 6, true, 1, 7);
  SimOximetro oximetro;
  ASSERT_TRUE(oximetro.LigaPorta(7));
  GasRegistraJanelasPaciente();
  RespondedorFila respostas;
  struct Visto {
    QString painel;
    TColor luz;
  };
  QList<Visto> vistos;
  termios linha{};
  QString foraDoTeste, novaPorta, fechadaOcioso = "aberta";
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    GasRegistraJanelasPaciente();
    janela.Acao("pMenuItemNovo")->trigger();
    const TColor antes = Cor(janela, "pShapeOximetro");
    // The exam exists but its phase is not confirmed yet, so these events must leave both panel
    // and light alone.
    janela.TrataEventoOximetro(EV_OXIMETRO_NORMAL);  // phase 10: not live
    janela.TrataEventoOximetro(EV_OXIMETRO_VALOR);
    // Panel text and light are folded into one string: an empty panel with an unchanged colour
    // gives "=". A number on the panel would come before the sign, and a changed light gives "!".
    foraDoTeste = Texto(janela, "pPanelSpO2") + (Cor(janela, "pShapeOximetro") == antes ? "=" : "!");
    ConfirmaFaseExame(janela);
    // Bytes are sent only once the receiver has reached this state; before that the first line
    // could be lost.
    ASSERT_TRUE(EsperaAte([&] { return janela.Gas().Oximetro && janela.Gas().Oximetro->Estado == 10; }, 5000));
    linha = oximetro.Termios();
    // Sends one line, waits for its effect and records panel and light together. It uses EXPECT,
    // so a line that is not understood still leaves an entry and the positions in the list stay
    // aligned with the expected ones.
    const auto ve = [&](const QByteArray& bytes, const std::function<bool()>& pronto) {
      oximetro.Envia(bytes);
      EXPECT_TRUE(EsperaAte(pronto, 5000)) << bytes.toStdString();
      vistos.push_back({Texto(janela, "pPanelSpO2"), Cor(janela, "pShapeOximetro")});
    };
    ve(":=97 x\n", [&] { return Texto(janela, "pPanelSpO2") == "97"; });
    ve(":=100 x\n", [&] { return Texto(janela, "pPanelSpO2") == "100"; });
    ve(":=-- x*PLOW \n", [&] { return Texto(janela, "pPanelSpO2").isEmpty(); });
    // Puts a number back on the panel. The alarm line before and the time-out after both leave it
    // empty, so without this step the next wait would be satisfied at once and would prove
    // nothing.
    ve(":=95 x\n", [&] { return Texto(janela, "pPanelSpO2") == "95"; });
    // Drives the time-out by hand instead of waiting for silence. It is expected to clear the
    // light to clBtnFace, whereas the alarm line turns it yellow.
    for (int i = 0; i < 25; ++i) janela.pTimerTimeoutOximetroTimer();
    ASSERT_TRUE(EsperaAte([&] { return Texto(janela, "pPanelSpO2").isEmpty(); }, 5000));
    vistos.push_back({Texto(janela, "pPanelSpO2"), Cor(janela, "pShapeOximetro")});
    // Another port in the settings during the exercise: closed and reopened at once.
    SimOximetro outro;
    // The second simulator is linked before the settings are applied, so that the console finds a
    // device when it opens port 8.
    ASSERT_TRUE(outro.LigaPorta(8));
    GasDialogoAltera([](TpFrmDialogoConfigGerais& c) { c.PortaOximetro = 8; });
    janela.AplicaConfiguracoes("pTabSheetOximetro");
    outro.Envia(":=93 x\n");
    // The panel was left empty by the time-out and the first simulator sends nothing more, so 93
    // can only have come through the new port.
    EXPECT_TRUE(EsperaAte([&] { return Texto(janela, "pPanelSpO2") == "93"; }, 5000));
    novaPorta = Texto(janela, "pPanelSpO2");
    respostas.Responde(IDNO);
    janela.Acao("pMenuItemFechar")->trigger();
    // The same change of port, now with the exam closed: the port must not be reopened while the
    // console is idle.
    GasDialogoAltera([](TpFrmDialogoConfigGerais& c) { c.PortaOximetro = 7; });
    janela.AplicaConfiguracoes("pTabSheetOximetro");
    fechadaOcioso = janela.Gas().pComOximetro->Active() ? "aberta" : "fechada";
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  EXPECT_EQ(novaPorta, "93");
  EXPECT_EQ(fechadaOcioso, "fechada");
  EXPECT_EQ(foraDoTeste, "=");
  EXPECT_EQ(cfgetispeed(&linha), B1200);  // a pseudo-terminal keeps the speed only
  const QList<std::pair<QString, TColor>> esperados = {
      {"97", clLime}, {"100", clLime}, {"", clYellow}, {"95", clLime}, {"", clBtnFace}};
  ASSERT_EQ(vistos.size(), esperados.size());
  for (int i = 0; i < vistos.size(); ++i) {
    EXPECT_EQ(vistos[i].painel, esperados[i].first) << i;
    EXPECT_EQ(vistos[i].luz, esperados[i].second) << i;
  }
}

// With the oximeter option off, opening and closing do nothing at all.
TEST(GasConsole, OximetroDesligadoNaoFazNada) {
  PastasNovas pastas;
  GasFimTeste fim;
  PreparaBaseGas(0, 6, false);
  GasRegistraJanelasPaciente();
  RespondedorFila respostas;
  QString painel;
  bool timer = true;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    // A text the console would not produce here by itself. If opening the oximeter cleared or
    // rewrote the panel despite the option being off, the 88 would be gone.
    qobject_cast<QLabel*>(janela.Controle("pPanelSpO2"))->setText("88");
    janela.AbreOximetro(true);
    // Gives queued events and short timers a chance to run, so an effect that comes later than the
    // call itself is seen too.
    QTest::qWait(50);
    painel = Texto(janela, "pPanelSpO2");
    timer = janela.Gas().pTimerTimeoutOximetro->isActive();
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  EXPECT_EQ(painel, "88");
  EXPECT_FALSE(timer);
}

// A start with no ECG module searches for one, the Bluetooth module's port trial included. The ports
// of the analyzer (a TEEM 100, type 0) and of the oximeter in use (an OxiScan, model 0) are never
// tried: their devices hear nothing, and the analyzer's port is the console's from the start.
TEST(GasConsole, BuscaDoEletroNaoAbreAsPortasDoAnalisadorEDoOximetro) {
  PastasNovas pastas;
  GasFimTeste fim;
  PreparaBaseGas(0, 6, true, 0, 7);
  SimTeem teem(false);
  ASSERT_TRUE(teem.LigaPorta(6));
  SimOximetro oximetro;
  ASSERT_TRUE(oximetro.LigaPorta(7));
  RespondedorFila respostas;
  QStringList portas;
  bool semEletro = false, portaDoAnalisador = false;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    // The search has already run when the callback is entered, so the test only collects its
    // outcome.
    janela.ListaPortasCOM(portas);
    semEletro = janela.SemEletro;
    portaDoAnalisador = janela.Gas().pComAnalisador->Active();
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  // Both ports must be in the console's own list. If they were missing from it, the empty receive
  // buffers below would say nothing about the search skipping them.
  EXPECT_TRUE(portas.contains("COM6:") && portas.contains("COM7:")) << portas.join(" ").toStdString();
  EXPECT_TRUE(semEletro);
  EXPECT_TRUE(teem.Recebidos().isEmpty()) << teem.Recebidos().toHex().toStdString();
  EXPECT_TRUE(oximetro.Recebidos().isEmpty()) << oximetro.Recebidos().toHex().toStdString();
  EXPECT_TRUE(portaDoAnalisador);
  EXPECT_FALSE(respostas.Textos().contains("Porta Serial não disponível!")) << respostas.Textos().join("|").toStdString();
}

// The settings dialog's VO 2000 page over the analyzer's pseudo-terminal: "Visualizar
// Display" asks for the display, the answer fills the memo; typed hexadecimal keys go out
// as bytes, others do not.
TEST(GasConsole, TecladoEDisplayDoVO2000NaConfiguracao) {
  PastasNovas pastas;
  GasFimTeste fim;
  PreparaBaseGas(2, 8);
  SimVO2000 vo2000;
  ASSERT_TRUE(vo2000.LigaPorta(8));
  RespondedorFila respostas;
  QString memo;
  QByteArray enviados;
  bool botaoAposDisplay = true;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    // The script must exist before the menu item is triggered: the dialog is modal, and trigger
    // returns only after the script has rejected it.
    RoteiroModal roteiro({[&](QWidget* w) {
      auto* config = qobject_cast<TpFrmDialogoConfigGerais*>(w);
      if (!config) return;
      EXPECT_EQ(config->pPageControlConfig->currentWidget(), config->pTabSheetVO2000);
      config->pBotaoDisplay->click();
      EsperaAte([&] { return config->pMemoExpressao->toPlainText().contains("PRONTO"); }, 5000);
      memo = config->pMemoExpressao->toPlainText();
      botaoAposDisplay = config->pBotaoDisplay->isEnabled();
      QTabBar* abas = config->pPageControlConfig->tabBar();
      // The keys are typed with the focus on the tab bar, so no edit field of the page takes them
      // as text.
      abas->setFocus();
      for (const auto tecla : {Qt::Key_B, Qt::Key_G, Qt::Key_3}) QTest::keyClick(abas, tecla);
      // Three bytes are expected in all: the E already sent before typing, then B and 3. G is not
      // a hexadecimal digit and is placed between the two, so a G let through would show up as
      // "EBG".
      EsperaAte([&] { return vo2000.Recebidos().size() >= 3; }, 5000);
      enviados = vo2000.Recebidos();
      config->reject();
    }});
    janela.Acao("pMenuItemVO2000")->trigger();
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  // Four lines joined by newlines: the first keeps its trailing blanks and the other three are
  // empty.
  EXPECT_EQ(memo, "PRONTO              \n\n\n");
  EXPECT_FALSE(botaoAposDisplay);
  EXPECT_EQ(enviados, "EB3");
}

// Keypad bytes reach only a VO 2000 in force: a TEEM 100 on the same port (polled with
// 'I') gets none.
TEST(GasConsole, TecladoVO2000SoComVO2000EmUso) {
  // The same steps with type 2 and type 0 on one port, each pass with its own folders, settings
  // and simulator. The simulator serves as a plain recorder of bytes in the second pass.
  for (const int tipo : {2, 0}) {
    PastasNovas pastas;
    GasFimTeste fim;
    PreparaBaseGas(tipo, 8);
    SimVO2000 vo2000;
    ASSERT_TRUE(vo2000.LigaPorta(8));
    RespondedorFila respostas;
    QByteArray enviados;
    OpcoesEntradaVoran opcoes;
    opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
      janela.EnviaTeclaVO2000('B');
      // With type 2 the wait ends as soon as the byte arrives. With type 0 nothing should arrive,
      // so the full wait always elapses and is kept to 200 ms.
      EsperaAte([&] { return vo2000.Recebidos().contains('B'); }, tipo == 2 ? 5000 : 200);
      enviados = vo2000.Recebidos();
      respostas.Responde(IDYES);
      janela.close();
    };
    EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
    // Counts the letter instead of comparing the whole buffer, since polling bytes may be mixed
    // in.
    EXPECT_EQ(enviados.count('B'), tipo == 2 ? 1 : 0) << tipo;
  }
}

// Each settings item of the menu opens the dialog on its page.
TEST(GasConsole, ItensDoMenuConfiguracaoAbremSuasPaginas) {
  PastasNovas pastas;
  GasFimTeste fim;
  PreparaBaseGas(3, 8);
  RespondedorFila respostas;
  const QStringList itens = {"pMenuItemUsuario", "pMenuItemErgometro", "pMenuItemProtocolo",
                             "pMenuItemAptidao", "pMenuItemAmbiente", "pMenuItemAmbienteCont",
                             "pMenuItemNomesCanais", "pMenuItemVO2000", "pMenuItemConfigMarcadores",
                             "pMenuItemImpressao", "pMenuItemDICOM"};
  QStringList paginas;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    for (const QString& item : itens) {
      // A new script for each item, alive for one pass of the loop, records the page and rejects
      // the dialog so that the next item can be triggered.
      RoteiroModal roteiro({[&](QWidget* w) {
        if (auto* config = qobject_cast<TpFrmDialogoConfigGerais*>(w)) {
          paginas << config->pPageControlConfig->currentWidget()->objectName();
          config->reject();
        }
      }});
      // Triggering a disabled action does nothing in Qt, so without this check a disabled item
      // would only show as a page missing from the list, with no hint of which one.
      ASSERT_TRUE(janela.Acao(item)->isEnabled()) << item.toStdString();
      janela.Acao(item)->trigger();
    }
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  EXPECT_EQ(paginas, (QStringList{"pTabSheetUsuario", "pTabSheetErgometros", "pTabSheetProtocolos",
                                  "pTabSheetAptidao", "pTabSheetAmbiente", "pTabSheetAmbienteCont",
                                  "pTabSheetNomesCanais", "pTabSheetVO2000", "pTabSheetMarcadores",
                                  "pTabSheetImpressao", "pTabSheetConfigDicom"}));
}

// The console's mode rules hold in the shown dialog, after it filled its controls: idle
// everything is open; in a live exam the ergometer page, the analyzer choices and the
// protocol editing are closed.
TEST(GasConsole, DialogoDeConfiguracaoSegueOModo) {
  PastasNovas pastas;
  GasFimTeste fim;
  PreparaBaseGas(2, 8);
  RespondedorFila respostas;
  std::map<QString, QString> estados[2];
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    // Two passes over the same dialog: the first in the idle console, the second after the exam
    // has been started at the end of the first pass.
    for (std::map<QString, QString>& estado : estados) {
      RoteiroModal roteiro({[&](QWidget* w) {
        auto* config = qobject_cast<TpFrmDialogoConfigGerais*>(w);
        if (!config) return;
        QTabWidget* abas = config->pPageControlConfig;
        // Tabs are looked up by page widget and asked for their own visibility. The page widget's
        // visibility would not do, because a page that is not the current one is hidden anyway.
        for (QWidget* aba : {config->pTabSheetErgometros, config->pTabSheetProtocolos})
          estado[aba->objectName()] = abas->isTabVisible(abas->indexOf(aba)) ? "visível" : "oculta";
        for (QWidget* c : std::initializer_list<QWidget*>{
                 config->pComboBoxTipoAnalisador, config->pComboBoxPortaSerialAnalisador,
                 config->pBotaoAdicionaProtocolo, config->pBotaoFCMax, config->pBotaoDefineProtocoloDefault,
                 config->pRadioGroupNroCanais})
          estado[c->objectName()] = c->isEnabled() ? "ligado" : "desligado";
        config->reject();
      }});
      janela.Acao("pMenuItemAmbienteCont")->trigger();
      if (&estado == &estados[0]) NovoExameEmEsforco(janela);
    }
    respostas.Responde(IDNO);
    janela.Acao("pMenuItemFechar")->trigger();
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  const std::map<QString, QString> ocioso = {
      {"pTabSheetErgometros", "visível"},    {"pTabSheetProtocolos", "visível"},
      {"pComboBoxTipoAnalisador", "ligado"}, {"pComboBoxPortaSerialAnalisador", "ligado"},
      {"pBotaoAdicionaProtocolo", "ligado"}, {"pBotaoFCMax", "ligado"},
      {"pBotaoDefineProtocoloDefault", "ligado"}, {"pRadioGroupNroCanais", "ligado"}};
  // In the exam the protocol page stays visible and the choice of the default protocol stays
  // enabled, while adding a protocol is disabled. The whole map is compared, so a dialog that
  // never opened, which leaves it empty, fails too.
  const std::map<QString, QString> exame = {
      {"pTabSheetErgometros", "oculta"},        {"pTabSheetProtocolos", "visível"},
      {"pComboBoxTipoAnalisador", "desligado"}, {"pComboBoxPortaSerialAnalisador", "desligado"},
      {"pBotaoAdicionaProtocolo", "desligado"}, {"pBotaoFCMax", "desligado"},
      {"pBotaoDefineProtocoloDefault", "ligado"}, {"pRadioGroupNroCanais", "desligado"}};
  EXPECT_EQ(estados[0], ocioso);
  EXPECT_EQ(estados[1], exame);
}

// VO 2000 silent after 'D': 2 s of time-out ticks later the light is red and the button
// offers "Reset"; "Reset" sends the stop command.
TEST(GasConsole, VO2000MudoAposIniciar) {
  PastasNovas pastas;
  GasFimTeste fim;
  PreparaBaseGas(2, 8);
  SimVO2000 vo2000;
  ASSERT_TRUE(vo2000.LigaPorta(8));
  // Silenced before the console starts: the port opens normally and the bytes are still recorded,
  // but no reply comes.
  vo2000.Emudece(true);
  GasRegistraJanelasPaciente();
  RespondedorFila respostas;
  QByteArray enviados;
  QString legenda19, legenda20;
  TColor luz = 0;
  speed_t baud = 0;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    NovoExameEmEsforco(janela);
    const termios t = vo2000.Termios();
    baud = cfgetispeed(&t);
    qobject_cast<QPushButton*>(janela.Controle("pBotaoDisparaAnalisador"))->click();
    // Checks the boundary from both sides: after 19 ticks the button must still say "Inicia", and
    // the 20th turns it to "Reset". With 2 s for 20 ticks, one tick stands for 100 ms.
    for (int i = 0; i < 19; ++i) janela.pTimerTimeoutAnalisadorTimer();
    QCoreApplication::processEvents();
    legenda19 = Legenda(janela, "pBotaoDisparaAnalisador");
    janela.pTimerTimeoutAnalisadorTimer();
    ASSERT_TRUE(EsperaAte([&] { return janela.Gas().AnalisadorEmReset; }, 5000));
    legenda20 = Legenda(janela, "pBotaoDisparaAnalisador");
    luz = Cor(janela, "pShapeAnalisador");
    // The same button now acts as "Reset", because the analyzer is in the failed state.
    qobject_cast<QPushButton*>(janela.Controle("pBotaoDisparaAnalisador"))->click();
    EsperaAte([&] { return vo2000.Recebidos().size() >= 2; }, 5000);
    enviados = vo2000.Recebidos();
    respostas.Responde(IDNO);
    janela.Acao("pMenuItemFechar")->trigger();
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  EXPECT_EQ(baud, B9600);
  EXPECT_EQ(legenda19, "Inicia");
  EXPECT_EQ(legenda20, "Reset");
  EXPECT_EQ(luz, clRed);
  // D came from the start and E from the reset. Only the first two bytes are compared, so whatever
  // follows on closing has no influence.
  EXPECT_EQ(enviados.left(2), "DE");
}

// The settings application replaces the analyzer object: "Metasoft MxC" to "Metasoft BxB"
// recreates the link with the breath-by-breath captions; a new interval alone reaches the
// link; without the program it says so.
TEST(GasConsole, AplicaConfiguracoesSubstituiAnalisador) {
  PastasNovas pastas;
  GasFimTeste fim;
  CanalDoTeste canal;
  PreparaBaseGas(6, 4);
  auto sim = std::make_unique<SimMetaSoft>();
  GasRegistraJanelasPaciente();
  RespondedorFila respostas;
  QStringList caixas, perguntas;
  bool mixing6 = false, mixing5 = true, conectado5 = false, outroObjeto = false;
  TIntervaloMetaSoft intervalo = TIntervaloMetaSoft::_Invalido;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    // The console's caption, then the report page's graph legend, table head and unit.
    const auto caixa = [&] {
      // Joins the console caption and six report labels into one string, so one comparison covers
      // both windows. A missing report or label gives "?", which cannot match the expected text.
      QStringList r{qobject_cast<QGroupBox*>(janela.Controle("GroupBoxFeO2"))->title()};
      for (const char* nome : {"pLabelGraficoFeO2", "LabelTitFeO2", "LabelUnidadeFeO2", "pLabelGraficoFeCO2",
                               "LabelTitFeCO2", "LabelUnidadeFeCO2"}) {
        const TRotuloBloco* rotulo = pFrmRelatorio ? pFrmRelatorio->Rotulo(nome) : nullptr;
        r << (rotulo ? rotulo->Caption : QString("?"));
      }
      return r.join(' ');
    };
    caixas << caixa();
    mixing6 = janela.Gas().MetaSoft->MixingChamber();
    // The baseline is taken before the change, as the first link has already announced itself with
    // this record.
    const int conexoes = sim->Contagem(800);
    respostas.Limpa();
    GasDialogoAltera([](TpFrmDialogoConfigGerais& c) { c.TipoAnalisador = 5; });
    janela.AplicaConfiguracoes("pTabSheetAnalisador");
    // The replacement is recognised by one further 800 record at the simulator. Comparing object
    // addresses would be unreliable, since a new object may be placed where the old one was.
    outroObjeto = sim->EsperaRegistros(4, 2000) && sim->Contagem(800) == conexoes + 1;
    caixas << caixa();
    mixing5 = janela.Gas().MetaSoft->MixingChamber();
    conectado5 = janela.Gas().MetaSoft->Flags() & TMetaSoft::BitConectado;
    // Only the interval changes here, so the link should take the new value; choice 2 is read back
    // as _30seg.
    GasDialogoAltera([](TpFrmDialogoConfigGerais& c) { c.IntervaloAnalisador = 2; });
    janela.AplicaConfiguracoes("pTabSheetAnalisador");
    intervalo = janela.Gas().MetaSoft->Intervalo();
    // Destroying the simulator takes the program away, so the change to type 7 finds nobody to
    // connect to. The captions must still be the breath-by-breath ones.
    sim.reset();
    GasDialogoAltera([](TpFrmDialogoConfigGerais& c) { c.TipoAnalisador = 7; });
    janela.AplicaConfiguracoes("pTabSheetAnalisador");
    caixas << caixa();
    // Covers the three changes since the queue was cleared: exactly one message means that the
    // first two produced none.
    perguntas = respostas.Textos();
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  EXPECT_EQ(caixas, (QStringList{"FeO2(%) FeO2 FeO2 % FeCO2 FeCO2 %",
                                  "PetO2(mmHg) PetO2 PetO2 mmHg PetCO2 PetCO2 mmHg",
                                  "PetO2(mmHg) PetO2 PetO2 mmHg PetCO2 PetCO2 mmHg"}));
  EXPECT_TRUE(mixing6);
  EXPECT_FALSE(mixing5);
  EXPECT_TRUE(outroObjeto);
  EXPECT_TRUE(conectado5);
  EXPECT_EQ(intervalo, TIntervaloMetaSoft::_30seg);
  EXPECT_EQ(perguntas, QStringList{"Não foi possível encontrar o sistema Cortex MetaSoft.\n"
                                   "Verifique se o mesmo encontra-se carregado."});
}

// MetaLyzer II start without the ambient-air check: Cancel ends, No starts, Yes runs the
// check dialog first; a self-test makes the start fail with its message.
TEST(GasConsole, MetalyzerPerguntaDeCalibracao) {
  PastasNovas pastas;
  GasFimTeste fim;
  PreparaBaseGas(4, 9);
  SimMetalyzer analisador;
  ASSERT_TRUE(analisador.LigaPorta(9));
  GasRegistraJanelasPaciente();
  RespondedorFila respostas;
  QList<bool> medindo;
  int dialogos = 0;
  QStringList perguntas;
  QString legendaFalha;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    NovoExameEmEsforco(janela);
    respostas.Limpa();
    auto* botao = qobject_cast<QPushButton*>(janela.Controle("pBotaoDisparaAnalisador"));
    // One press of the start/stop button, noting whether the analyzer measures afterwards. An
    // answer is queued only for a press that asks; leaving a spare one would shift the answers of
    // the later presses.
    const auto clica = [&](std::optional<int> resposta) {
      if (resposta) respostas.Responde(*resposta);
      botao->click();
      QTest::qWait(20);
      QCoreApplication::processEvents();
      medindo << janela.RelogioGasAtivo;
    };
    clica(IDCANCEL);
    clica(IDNO);
    clica(std::nullopt);  // stops
    {
      // The check dialog is rejected, and the start is still expected to go on: the fourth entry
      // of the list is true. The block ends the script together with this press.
      RoteiroModal check({[&](QWidget* w) {
        ++dialogos;
        qobject_cast<QDialog*>(w)->reject();
      }});
      clica(IDYES);
    }
    clica(std::nullopt);
    analisador.AutoTeste(true);
    clica(IDNO);
    legendaFalha = Legenda(janela, "pBotaoDisparaAnalisador");
    perguntas = respostas.Textos();
    respostas.Responde(IDNO);
    janela.Acao("pMenuItemFechar")->trigger();
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  // In order: Cancel, No, stop, Yes with the check dialog, stop, and No during the self-test.
  EXPECT_EQ(medindo, (QList<bool>{false, true, false, true, false, false}));
  EXPECT_EQ(dialogos, 1);
  const QString pergunta = "O Metalyzer II não foi calibrado.\nDeseja executar o procedimento de calibração?";
  // Four questions for six presses, because the two that stop the analyzer ask nothing.
  EXPECT_EQ(perguntas, (QStringList{pergunta, pergunta, pergunta, pergunta,
                                    "O analisador está executando o procedimento de auto-teste."}));
  EXPECT_EQ(legendaFalha, "Reset");
}

// "Metasoft MxC" whose program never answers the ambient request: the wait ends within its
// limit and the exam's pressure and temperature stay empty; the workload goes out as 801.
TEST(GasConsole, MetaSoftSemAmbienteEDadosDaEsteira) {
  PastasNovas pastas;
  GasFimTeste fim;
  CanalDoTeste canal;
  PreparaBaseGas(6, 4);
  SimMetaSoft sim;
  sim.Ambiente(false);
  GasRegistraJanelasPaciente();
  RespondedorFila respostas;
  int exame = 0, cargas = -1;
  qint64 esperaMs = -1;
  QList<QVariantList> linhas, erg;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    NovoExameEmEsforco(janela);
    exame = pErgometria->GetNumeroExame();
    QTest::keyClick(&janela, Qt::Key_F1);
    respostas.Responde(IDNO);
    qobject_cast<QPushButton*>(janela.Controle("pBotaoDisparaAnalisador"))->click();
    ASSERT_TRUE(EsperaAte([&] { return janela.RelogioGasAtivo; }, 5000));
    // Shortened after the start and before the breaths, as the first result is what triggers the
    // ambient request and its wait.
    janela.Gas().LimiteAmbiente = 300;
    QElapsedTimer relogio;
    // Timed from before the breaths to the stored row, so the measured time includes the
    // unanswered wait and shows that the row is kept in spite of it.
    relogio.start();
    EnviaRespiracao(sim, 1000);
    EnviaRespiracao(sim, 1400);  // the mixing chamber reports every second record
    ASSERT_TRUE(EsperaAte([&] { return pDataModuleTolvex->pTableAmostrasGas.RecordCount() == 1; }, 5000));
    esperaMs = relogio.elapsed();
    // The handler is called directly, so the workload goes out at a known moment and exactly one
    // 801 record is expected.
    janela.MetaSoftTimeToSendData();
    cargas = sim.Contagem(801);
    SalvaExame(janela, respostas);
    linhas = Consulta("SELECT VO2, FEO2 FROM AMOSTRASGAS WHERE NUMEROEXAME = ?", exame);
    erg = Consulta("SELECT PRESSAO, TEMPERATURA FROM ERGOMETRIAS WHERE NUMEROEXAME = ?", exame);
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  EXPECT_LT(esperaMs, 5000);
  EXPECT_EQ(cargas, 1);
  ASSERT_EQ(linhas.size(), 1);
  EXPECT_NEAR(linhas[0][0].toDouble(), 1.2, 1e-5);
  // With the mixing chamber the column takes the 1650 of the record as 16.50 %, where the
  // breath-by-breath test gets 105.0 from the 1050 of the same record.
  EXPECT_NEAR(linhas[0][1].toDouble(), 16.5, 1e-4);  // FEO2 of the mixing chamber
  ASSERT_EQ(erg.size(), 1);
  // Unknown ambient values must be NULL in the exam, so that they cannot be mistaken for a
  // measured zero.
  EXPECT_TRUE(erg[0][0].isNull());
  EXPECT_TRUE(erg[0][1].isNull());
}

// "Metasoft Studio" always asks for the sensor adjustment first; the wait dialog tells so,
// and closing it without a result leaves the analyzer stopped.
TEST(GasConsole, MetaSoftStudioAjusteDeSensores) {
  PastasNovas pastas;
  GasFimTeste fim;
  CanalDoTeste canal;
  PreparaBaseGas(7, 4);
  SimMetaSoft sim;
  // The program takes the calibration request but reports no result, so the wait dialog stays open
  // until the script presses its button.
  sim.ResultadoCalibracao(std::nullopt);
  GasRegistraJanelasPaciente();
  RespondedorFila respostas;
  QString mensagem, botaoDialogo;
  bool medindo = true;
  int calibracoes = -1;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    NovoExameEmEsforco(janela);
    {
      // No answer is queued for a question here: the press is expected to lead straight to the
      // wait dialog. The text is read before the click, which closes it.
      RoteiroModal dialogo({[&](QWidget* w) {
        mensagem = w->findChild<QLabel*>("pLabelMensagem")->text();
        auto* b = w->findChild<QPushButton*>("pBotaoCancelar");
        botaoDialogo = b->text();
        b->click();
      }});
      qobject_cast<QPushButton*>(janela.Controle("pBotaoDisparaAnalisador"))->click();
    }
    // Lets pending events run first, so a start that is merely delayed would be noticed.
    QCoreApplication::processEvents();
    medindo = janela.RelogioGasAtivo;
    calibracoes = sim.Contagem(776);
    respostas.Responde(IDNO);
    janela.Acao("pMenuItemFechar")->trigger();
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  EXPECT_EQ(mensagem, "Inicie o processo de ajuste de sensores no MetaSoft Studio.");
  EXPECT_EQ(botaoDialogo, "&Ok");
  EXPECT_FALSE(medindo);
  EXPECT_GE(calibracoes, 1);
}
