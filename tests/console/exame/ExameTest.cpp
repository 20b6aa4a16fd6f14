/*
 * Drives whole exams through the program's real entry point, with simulators in place of the
 * treadmill and the ECG module and queued answers in place of the user. A test prepares new
 * folders and a database, connects its simulators, and puts its steps in AoIniciar, which receives
 * the main window. Those steps copy what they see into locals and close the window; EntradaVoran
 * then returns and the expectations compare the locals. The replaced patient windows live in one
 * global table, so tests that fill it and go on after EntradaVoran empty it again. One test runs
 * as a child process of another, which sends it a signal and then reads the database.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QStackedWidget>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "../PassosExame.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "DvlTimer.h"
#include "EntradaVoran.h"
#include "Numbers.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimEsteiraKT.h"
#include "SimEsteiraTrackmaster.h"
#include "SimModuloUSB.h"
#include "TRitmo.h"
#include "TErgometria.h"
#include "TEletro.h"
#include "TEsteira.h"
#include "TestEnv.h"
#include "Espera.h"
#include "TPaciente.h"
#include "TSQLConnection.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"

namespace {
// Stands in for the patient and anamnesis windows: a new patient, a new exam, weight and height.
void RegistraJanelasPaciente() {
  // A reference to the global table: the two assignments take effect for the whole process until a
  // test resets it.
  TJanelasConsole& j = JanelasConsole();
  j.NovoPaciente = [](QWidget*, bool) {
    // Static, so the count goes on through all the tests of one process: the first patient is
    // "Paciente Teste 1", the next one "Paciente Teste 2", whichever test creates them.
    static int pacientes = 0;
    pPaciente->Novo();
    pPaciente->SetNome(QString("Paciente Teste %1").arg(++pacientes));
    pPaciente->SetDataNascimento(EncodeDate(1970, 5, 20));
    pPaciente->SetSexo("Masculino");
    pPaciente->Grava();
    return 9;
  };
  j.Anamnese = [](QWidget*, bool) {
    TClientDataSet& erg = pDataModuleTolvex->pTableErgometrias;
    // The dataset takes field values only in edit state, and Post stores the row. Both values must
    // be positive, otherwise the phase button shows a warning and the exam stays in phase 10.
    erg.Edit();
    erg.FieldByName("PESO").SetAsFloat(70);
    erg.FieldByName("ESTATURA").SetAsFloat(170);
    erg.Post();
  };
}

// The treadmill's frames go out ten times faster than the model's period.
void AceleraEsteira(TpJanelaMonitorECG& janela) {
  TemposEsteira tempos;
  tempos.Aceleracao = 10;
  janela.Esteira()->DefineTempos(tempos);
}

}  // namespace

// Runs a complete exam: new exam, phase 30, three stages, recovery, save, exit. It checks the
// speeds as the window holds them and as the simulated belt reports them.
TEST(ExameConsole, ExameCompletoPelaJanelaComAEsteiraSimulada) {
  PastasNovas pastas;
  PreparaBaseEConfiguracao();
  SimEsteiraKT esteira(3);
  ASSERT_TRUE(esteira.LigaPorta(3));
  RegistraJanelasPaciente();
  RespondedorFila respostas;
  // The start values differ from the expected results, so a step that never ran shows up as a
  // failed expectation. For example, correiaFinal starts at -1 because a stopped belt reads 0.
  int modoNovo = -1, faseF5 = -1;
  QList<int> estagios;
  float velocidade1 = 0, inclinacao1 = 0, velocidadeRecuperacao = 0, correia = 0, correiaFinal = -1;
  QString textoRecuperacao, duracao;
  int modoFinal = -1, exame = 0, fcMaxima = 0, barraFC = 0;
  QStringList perguntas, rotulosFC;
  OpcoesEntradaVoran opcoes;
  // Capturing by reference is sound here because EntradaVoran runs the function while this scope
  // is still alive.
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    // One hour in milliseconds: the clock's own timer stays out of the way and the seconds of the
    // exam advance through Tica, which makes the stage changes exact.
    janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
    AceleraEsteira(janela);
    janela.Acao("pMenuItemNovo")->trigger();
    modoNovo = janela.ModoDoExame();
    for (const char* rotulo : {"pLabelFCMAX", "pLabelFCMAX2", "pLabelFCMAX3"})
      rotulosFC << janela.findChild<QLabel*>(rotulo)->text();
    // Read while the exam is open, because the query after saving needs the number to find the
    // row.
    exame = pErgometria->GetNumeroExame();
    fcMaxima = pErgometria->Previstos->GetFCMaxPrev();
    barraFC = janela.findChild<QProgressBar*>("pDSProgressFCMAX")->maximum();
    ConfirmaFaseExame(janela);
    faseF5 = janela.Fase;
    QTest::keyClick(&janela, Qt::Key_F1);
    velocidade1 = janela.Esteira()->VelocidadeAtual();
    inclinacao1 = janela.Esteira()->InclinacaoAtual();
    // The belt needs time to speed up, so the wait ends just below its 2.7 km/h target. A timeout
    // does not stop the test here; the later check on correia reports it.
    EsperaAte([&] { return esteira.Velocidade() > 2.6f; }, 15000);
    correia = esteira.Velocidade();
    // The stages last 3 s each. After tick 3 IndiceEstagio is 1, noted as stage 2; after tick 6 it
    // is 2, noted as stage 3; tick 9 ends the last stage and the phase becomes 40. That gives the
    // list 2, 3, 40.
    for (int s = 1; s <= 9; ++s) {
      Tica(janela);
      if (s == 3 || s == 6) estagios << janela.IndiceEstagio + 1;
    }
    estagios << janela.Fase;
    velocidadeRecuperacao = janela.Esteira()->VelocidadeAtual();
    textoRecuperacao = janela.findChild<QLineEdit*>("pEditVelocidade")->text();
    SalvaExame(janela, respostas);
    modoFinal = janela.ModoDoExame();
    const auto linhas = pDataModuleTolvex->pDatabaseTolvex->Consulta(
        "SELECT DURACAODAPROVA FROM ERGOMETRIAS WHERE NUMEROEXAME = ?", {exame});
    // With no row found duracao stays empty, and the comparison with "00:00:09" fails instead of
    // reading a missing row.
    if (!linhas.isEmpty()) duracao = linhas.first().value(0).toTime().toString("hh:mm:ss");
    EsperaAte([&] { return esteira.Velocidade() == 0; }, 15000);
    correiaFinal = esteira.Velocidade();
    // Copied before the window closes, so the list ends with the questions asked while saving.
    perguntas = respostas.Textos();
    // Queued before close(), which asks its question before it returns.
    respostas.Responde(IDYES);  // exit
    janela.close();
  };
  // Returns once the window has closed, so the locals below hold their final values.
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  // The heart-rate bar ends at the patient's predicted maximum (born in 1970).
  EXPECT_GT(fcMaxima, 150);
  EXPECT_EQ(barraFC, fcMaxima);
  EXPECT_EQ(rotulosFC, QStringList(3, QString::number(fcMaxima)));
  // Removes the replacements, so a later test does not inherit them.
  JanelasConsole() = {};
  EXPECT_EQ(modoNovo, 10);
  EXPECT_EQ(faseF5, 30);
  // The protocol's speed is in miles per hour: 1.7 mph times 1.609344 is 2.7358848 km/h.
  EXPECT_FLOAT_EQ(velocidade1, 2.7358848f);
  EXPECT_FLOAT_EQ(inclinacao1, 10.0f);
  // The belt works in tenths of km/h, so 2.7358848 arrives as 2.7. The tolerance is half a tenth
  // plus a little for float rounding.
  EXPECT_NEAR(correia, 2.7f, 0.051f);
  EXPECT_EQ(estagios, (QList<int>{2, 3, 40}));
  // The recovery speed is 1.9 mph: 1.9 times 1.609344 is 3.0577536 km/h. The edit box checked next
  // shows the same speed in mph, with a decimal comma.
  EXPECT_FLOAT_EQ(velocidadeRecuperacao, 3.0577536f);
  EXPECT_EQ(textoRecuperacao, "1,9");
  EXPECT_EQ(modoFinal, 0);
  EXPECT_EQ(duracao, "00:00:09");
  EXPECT_EQ(correiaFinal, 0.0f);
  EXPECT_TRUE(perguntas.contains("O exame atual não foi salvo!\nDeseja salvá-lo?")) << perguntas.join("|").toStdString();
}

namespace {
// Starts an exam through the window and runs 9 s of exercise with the rhythm recording.
void ExameDeNoveSegundos(TpJanelaMonitorECG& janela) {
  ComecaExame(janela);
  QTest::keyClick(&janela, Qt::Key_F1);
  for (int s = 1; s <= 9; ++s) Tica(janela);
  // At least one whole strip reaches the temporary file, and the records asked for (leaving rest and the
  // end of each stage) are stored: one still waiting when the exam closes is said in a notice.
  EsperaAte([] { return pRitmoOnLine->NumeroRegistros >= 1; }, 30000);
  // Four records: one on leaving rest and one for each of the stages ending at 3, 6 and 9 s.
  EsperaAte([] { return pDataModuleTolvex->pTableRegistros.RecordCount() >= 4; }, 30000);
}

// The treadmill of model 3 and the module streaming at four times real time.
struct Dispositivos {
  // Static, so that it can build the configuration inside the member initializer of modulo, before
  // the object is complete.
  static SimModuloUSB::Config Rapido() {
    SimModuloUSB::Config c;
    c.Velocidade = 4;
    return c;
  }
  // Creating the simulator does not connect it: a test that needs the belt calls LigaPorta(3)
  // itself before the program starts.
  SimEsteiraKT esteira{3};
  SimModuloUSB modulo{Rapido()};
};

int Conta(const QString& sql, int exame) {
  // The SQL must have a single placeholder, filled with the exam number. value(0) gives a default
  // for a missing row or column, so an empty result counts as 0.
  return pDataModuleTolvex->pDatabaseTolvex->Consulta(sql, {exame}).value(0).value(0).toInt();
}
}  // namespace

// Follows the rhythm from the temporary file written during the exam to the RITMO table filled on
// closing: one row for each strip, and a file left almost empty or removed.
TEST(ExameConsole, RitmoGravadoNoFechamentoComOModuloSimulado) {
  PastasNovas pastas;
  PreparaBaseEConfiguracao();
  Dispositivos dispositivos;
  ASSERT_TRUE(dispositivos.esteira.LigaPorta(3));
  RegistraJanelasPaciente();
  RespondedorFila respostas;
  int strips = 0, linhasRitmo = -1, exame = 0, modoFinal = -1;
  bool semEletro = true;
  QString arquivo;
  qint64 tamanhoDepois = -1;
  QStringList perguntas;
  OpcoesEntradaVoran opcoes;
  QString rotuloVelocidade, legendaVelocidade;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    semEletro = janela.SemEletro;
    // The click changes the trace speed. The label shows the speed in force and the menu item
    // offers the other one, so they must read 50 and 25 afterwards.
    QTest::mouseClick(janela.findChild<QLabel*>("pLabelVelocidade"), Qt::LeftButton);
    rotuloVelocidade = janela.findChild<QLabel*>("pLabelVelocidade")->text();
    legendaVelocidade = janela.Acao("pMenuItemVelocidade")->text();
    ExameDeNoveSegundos(janela);
    exame = pErgometria->GetNumeroExame();
    // The strip count and the file name are taken while the exam is open, to be compared with what
    // closing it leaves behind.
    strips = pRitmoOnLine->NumeroRegistros;
    arquivo = pRitmoOnLine->NomeArquivo();
    respostas.Responde(IDYES);  // save the exam
    respostas.Responde(IDYES);  // and its rhythm
    janela.Acao("pMenuItemFechar")->trigger();
    modoFinal = janela.ModoDoExame();
    linhasRitmo = Conta("SELECT COUNT(*) FROM RITMO WHERE NUMEROEXAME = ?", exame);
    // A file that no longer exists counts as 0 bytes, so removing it and emptying it both satisfy
    // the limit checked below.
    tamanhoDepois = QFileInfo(arquivo).exists() ? QFileInfo(arquivo).size() : 0;
    perguntas = respostas.Textos();
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_FALSE(semEletro);
  EXPECT_EQ(rotuloVelocidade, "50 mm/s");
  EXPECT_EQ(legendaVelocidade, "&Ajustar Velocidade para 25 mm/s");
  // Without a strip, the comparison of rows with strips would hold trivially as 0 equal to 0.
  ASSERT_GE(strips, 1);
  EXPECT_EQ(modoFinal, 0);
  EXPECT_EQ(linhasRitmo, strips);
  EXPECT_LE(tamanhoDepois, 4);
  // The size in the question is rounded up to whole Kbytes: one strip is 127178 bytes, and (127178
  // + 1023) / 1024 gives 125. The LL suffix keeps the product in 64 bits; 32 bits would overflow
  // from 16886 strips on.
  const QString pergunta = "Deseja gravar o Ritmo (" + QString::number((127178LL * strips + 1023) / 1024) + " Kbytes)?";
  EXPECT_TRUE(perguntas.contains(pergunta)) << perguntas.join("|").toStdString();
}

// The argument true prepares a database in which saving fails for as long as the FALHA table has
// its row. The test saves once against that failure, removes it and saves again.
TEST(ExameConsole, FalhaNaGravacaoDeixaTudoPendenteEARepeticaoGravaUmaVez) {
  PastasNovas pastas;
  PreparaBaseEConfiguracao(true);
  Dispositivos dispositivos;
  ASSERT_TRUE(dispositivos.esteira.LigaPorta(3));
  RegistraJanelasPaciente();
  RespondedorFila respostas;
  int strips = 0, exame = 0, modoFalha = -1, exameGravado = -1, modoRepeticao = -1, ritmoRepeticao = -1,
      modoFinal = -1, perguntasRitmo = 0;
  bool salvarHabilitado = false, fechouAoFalhar = true;
  qint64 tamanhoFalha = 0, tamanhoAntes = 0;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    ExameDeNoveSegundos(janela);
    exame = pErgometria->GetNumeroExame();
    strips = pRitmoOnLine->NumeroRegistros;
    const QString arquivo = pRitmoOnLine->NomeArquivo();
    tamanhoAntes = QFileInfo(arquivo).size();
    respostas.Responde(IDYES);
    respostas.Responde(IDYES);
    {
      // Accepts the error dialog that the failed save opens. Without this the modal dialog would
      // hold FechaExame and the test would stop there.
      RoteiroModal erro({[](QWidget* w) { qobject_cast<QDialog*>(w)->accept(); }});
      // Called directly instead of through the menu because its result is needed: IDCANCEL means
      // that the exam stayed open.
      fechouAoFalhar = janela.FechaExame() != IDCANCEL;
    }
    modoFalha = janela.ModoDoExame();
    salvarHabilitado = janela.Habilitado("pMenuItemSalvar");
    // The strips wait in this file for the next attempt, so a failed save must leave its size
    // unchanged.
    tamanhoFalha = QFileInfo(arquivo).size();
    exameGravado = Conta("SELECT COUNT(*) FROM ERGOMETRIAS WHERE NUMEROEXAME = ?", exame);
    // Takes away the cause of the failure; the next save runs on the same open exam and the same
    // temporary file.
    pDataModuleTolvex->pDatabaseTolvex->ExecSQL("DELETE FROM FALHA");
    janela.Acao("pMenuItemSalvar")->trigger();
    modoRepeticao = janela.ModoDoExame();
    ritmoRepeticao = Conta("SELECT COUNT(*) FROM RITMO WHERE NUMEROEXAME = ?", exame);
    // A bool adds 0 or 1, so this counts the rhythm questions over both attempts. One is expected:
    // the repeated save keeps the first answer.
    for (const QString& t : respostas.Textos()) perguntasRitmo += t.startsWith("Deseja gravar o Ritmo");
    janela.Acao("pMenuItemFechar")->trigger();
    modoFinal = janela.ModoDoExame();
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  ASSERT_GE(strips, 1);
  EXPECT_FALSE(fechouAoFalhar);
  EXPECT_EQ(modoFalha, 30);
  EXPECT_TRUE(salvarHabilitado);
  EXPECT_EQ(tamanhoFalha, tamanhoAntes);
  EXPECT_EQ(exameGravado, 0);
  EXPECT_EQ(modoRepeticao, 30);
  // Equality also catches duplicates: with 2 strips, rows left by the failed attempt would bring
  // the count above 2.
  EXPECT_EQ(ritmoRepeticao, strips);
  EXPECT_EQ(perguntasRitmo, 1);
  EXPECT_EQ(modoFinal, 0);
}

TEST(ExameConsole, VoranSobreOSimuladorMoveAEsteira) {
  PastasNovas pastas;
  PreparaBaseEConfiguracao();
  QProcess simulador;
  // Keeps error output apart, so that saida holds just the simulator's reports and the error text
  // is free for the failure message.
  simulador.setProcessChannelMode(QProcess::SeparateChannels);
  simulador.start(VORAN_SIMULADOR, {"--modelo", "3", "--porta", "3"});
  // The first output shows that the simulator is up; the program must not start looking for its
  // devices before that.
  ASSERT_TRUE(simulador.waitForReadyRead(10000)) << simulador.readAllStandardError().toStdString();
  QByteArray saida = simulador.readAllStandardOutput();
  ASSERT_TRUE(saida.startsWith("voran-sim:")) << saida.toStdString();
  RegistraJanelasPaciente();
  RespondedorFila respostas;
  bool semEletro = true;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    semEletro = janela.SemEletro;
    janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
    AceleraEsteira(janela);
    janela.Acao("pMenuItemNovo")->trigger();
    ConfirmaFaseExame(janela);
    QTest::keyClick(&janela, Qt::Key_F1);
    // Reading empties the pipe, so the pieces are appended: the awaited text may arrive split over
    // two reads.
    EsperaAte([&] {
      saida += simulador.readAllStandardOutput();
      return saida.contains("esteira 2.7 km/h 10.0 %");
    }, 15000);
    respostas.Responde(IDYES);  // exit
    respostas.Responde(IDNO);   // without saving the exam
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  // Asks the process to end and waits for it, so that it does not outlive the test.
  simulador.terminate();
  EXPECT_TRUE(simulador.waitForFinished(5000));
  EXPECT_FALSE(semEletro);
  EXPECT_TRUE(saida.contains("esteira 2.7 km/h 10.0 %")) << saida.toStdString();
}

TEST(ExameConsole, SemPesoAFaseFicaEUmExameDescartadoDevolveONumero) {
  PastasNovas pastas;
  PreparaBaseEConfiguracao();
  RegistraJanelasPaciente();
  int anamneses = 0;
  // Set after RegistraJanelasPaciente, which would otherwise put back the version that fills in
  // weight and height. This one only counts, leaving both values without a positive number.
  JanelasConsole().Anamnese = [&](QWidget*, bool) { ++anamneses; };
  RespondedorFila respostas;
  int fase = -1, primeiro = 0, segundo = 0, modoDescartado = -1;
  QStringList avisos;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.Acao("pMenuItemNovo")->trigger();
    primeiro = pErgometria->GetNumeroExame();
    // Drops what was said while the exam was created, so avisos holds the messages of the phase
    // button alone.
    respostas.Limpa();
    ConfirmaFaseExame(janela);
    fase = janela.Fase;
    avisos = respostas.Textos();
    DescartaExame(janela, respostas);
    modoDescartado = janela.ModoDoExame();
    janela.Acao("pMenuItemNovo")->trigger();
    // A discarded exam gives its number back, so the second exam must draw the same one: if the
    // first was 1, this is 1 again.
    segundo = pErgometria->GetNumeroExame();
    respostas.Responde(IDYES);  // exit
    respostas.Responde(IDNO);   // without saving
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_EQ(fase, 10);
  EXPECT_EQ(avisos, (QStringList{"O peso do paciente deve ter um valor positivo.",
                                 "A estatura do paciente deve ter um valor positivo."}));
  EXPECT_EQ(anamneses, 3);  // both new exams and the phase button
  EXPECT_EQ(modoDescartado, 0);
  // Rules out that the two numbers are equal merely because neither exam was created.
  EXPECT_GT(primeiro, 0);
  EXPECT_EQ(segundo, primeiro);
}

// Walks the side panel through changes of the lead count and the two trend shortcuts, noting page
// and visibility at five points. No exam is created, so no patient window is replaced.
TEST(ExameConsole, VistasLateraisETrocaDeDerivacoes) {
  PastasNovas pastas;
  PreparaBaseEConfiguracao();
  Dispositivos dispositivos;
  RespondedorFila respostas;
  QList<int> paginas;
  QList<bool> visivel;
  int canalRitmo = -1;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    auto* lateral = janela.findChild<QWidget*>("pPageControlEsquerda");
    const auto pagina = [&] {
      paginas << qobject_cast<QStackedWidget*>(lateral)->currentIndex();
      // The panel's own state: it belongs to the monitor screen, hidden while the metabolic one shows.
      visivel << !lateral->isHidden();
    };
    // Measures on (a panel already showing them hides at the first press).
    janela.Acao("pToolbarButtonMedidas")->trigger();
    if (lateral->isHidden()) janela.Acao("pToolbarButtonMedidas")->trigger();
    pagina();  // measures: page 2
    janela.AlteraNumeroDerivacoes(3);
    pagina();  // 13 -> 3: averages of three leads, page 3
    janela.AlteraNumeroDerivacoes(12);
    pagina();  // 3 -> 12: averages, page 1
    janela.AlteraNumeroDerivacoes(13);
    canalRitmo = pFrmDialogoConfigGerais->NumeroCanalRitmo;
    // With Ctrl this shortcut brings the trends to the front. The one without Ctrl then meets a
    // panel already showing them and hides it, while the page index stays 0.
    QTest::keyClick(&janela, Qt::Key_F1, Qt::ShiftModifier | Qt::ControlModifier);
    pagina();  // trends, page 0
    QTest::keyClick(&janela, Qt::Key_F1, Qt::ShiftModifier);
    pagina();  // trends again: the panel hides
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  EXPECT_EQ(paginas, (QList<int>{2, 3, 1, 0, 0}));
  EXPECT_EQ(visivel, (QList<bool>{true, true, true, true, false}));
  // Channels count from 0, so 12 is the thirteenth.
  EXPECT_EQ(canalRitmo, 12);
}

TEST(ExameConsole, NomesEGanhosDosCanaisPorLayout) {
  PastasNovas pastas;
  PreparaBaseEConfiguracao();
  Dispositivos dispositivos;
  RegistraJanelasPaciente();
  RespondedorFila respostas;
  std::array<QString, 13> nomesOciosos{}, nomesTres{};
  QStringList legendas, ganhos, nomesNoExame;
  int tagTerceiro = -1, canalRitmo = -1;
  bool semEletro = true;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    semEletro = janela.SemEletro;
    // Looks for a button of that name first and then for a label, so one helper reads both kinds
    // of control.
    const auto texto = [&](const char* nome) {
      if (auto* b = janela.findChild<QPushButton*>(nome)) return b->text();
      return janela.findChild<QLabel*>(nome)->text();
    };
    // A copy of the names in the 13-lead layout, taken before the change to three leads replaces
    // them.
    nomesOciosos = pDataModuleTolvex->NomesCanais;
    canalRitmo = pFrmDialogoConfigGerais->NumeroCanalRitmo;
    legendas << texto("pBotaoConfiguraCanal0") << texto("pBotaoConfiguraCanal11") << texto("pBotaoConfiguraCanal12");
    ganhos << texto("pLabelSensibilidadeDI");
    // Three leads: the third button configures channel 6 and its label shows that gain.
    janela.Eletro()->SetGanho(6, 20);
    // The setting is changed together with the window, and both go back to 13 before the exam is
    // created.
    pFrmDialogoConfigGerais->NumeroDerivacoes = 3;
    janela.AlteraNumeroDerivacoes(3);
    janela.AtualizaNomesCanais();
    nomesTres = pDataModuleTolvex->NomesCanais;
    // The button's position and its channel differ in this layout: position 2 gives the name
    // "V2M", while Tag 6 leads to the channel whose gain was set to 20.
    tagTerceiro = janela.findChild<QPushButton*>("pBotaoConfiguraCanal2")->property("Tag").toInt();
    legendas << texto("pBotaoConfiguraCanal2");
    ganhos << texto("pLabelSensibilidadeDIII");
    pFrmDialogoConfigGerais->NumeroDerivacoes = 13;
    janela.AlteraNumeroDerivacoes(13);
    // A live exam keeps the configured names in its row.
    pFrmDialogoConfigGerais->NomeCanal13Derivacoes[12] = "CM5X";
    // Creating the exam copies the configured names into its row. Array index 12 is column
    // NOMECANAL13_13DER, because the columns count from 1, so "CM5X" must appear there.
    janela.Acao("pMenuItemNovo")->trigger();
    for (const char* campo : {"NOMECANAL1_13DER", "NOMECANAL13_13DER", "NOMECANAL1_3DER", "NOME1DERIVACAO"})
      nomesNoExame << pDataModuleTolvex->pTableErgometrias.FieldByName(campo).AsString();
    respostas.Responde(IDYES);  // exit
    respostas.Responde(IDNO);   // without saving the exam
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  ASSERT_FALSE(semEletro);
  EXPECT_EQ(nomesOciosos[0], "DI");
  EXPECT_EQ(nomesOciosos[11], "V6");
  // Stops before the next line uses the value as an index: a negative number cast to size_t would
  // point far outside the array.
  ASSERT_GE(canalRitmo, 0);
  EXPECT_EQ(nomesOciosos[12], nomesOciosos[static_cast<std::size_t>(canalRitmo)]) << "the rhythm strip's channel";
  EXPECT_EQ(nomesTres[0], "CM5");
  EXPECT_EQ(nomesTres[2], "V2M");
  EXPECT_EQ(nomesTres[3], "");
  EXPECT_EQ(tagTerceiro, 6);
  EXPECT_EQ(legendas, (QStringList{"DI", "V6", nomesOciosos[12], "V2M"}));
  EXPECT_EQ(ganhos, (QStringList{"10", "20"}));
  EXPECT_EQ(nomesNoExame, (QStringList{"DI", "CM5X", "CM5", "CM5"}));
}

namespace {
// The last exam number drawn from the database's sequence.
int NumeroSorteado() {
  // A step of 0 makes GEN_ID return the current value without advancing it, and RDB$DATABASE
  // always has one row, so the query yields one number.
  return pDataModuleTolvex->pDatabaseTolvex->Consulta("SELECT GEN_ID(NUMERO_PROXIMO_EXAME, 0) FROM RDB$DATABASE", {})
      .value(0)
      .value(0)
      .toInt();
}
}  // namespace

// A column the new exam row cannot fill makes its post fail in the database layer.
TEST(ExameConsole, ErroDoBancoAoCriarOExameVoltaAoOciosoLimpo) {
  PastasNovas pastas;
  {
    ConexaoBase c(PreparaBaseEConfiguracao());
    c.ExecSQL("ALTER TABLE ERGOMETRIAS ADD FALHA_FORCADA INTEGER NOT NULL");
    // Closed before the program starts, so the table change is complete when the program opens the
    // database.
    c.Close();
  }
  RegistraJanelasPaciente();
  RespondedorFila respostas;
  int modo = -1, contadorAntes = -1, contadorDepois = -1, exames = -1, erros = 0, anamneses = 0;
  bool ocioso = false, pendentes = true;
  JanelasConsole().Anamnese = [&](QWidget*, bool) { ++anamneses; };
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    contadorAntes = NumeroSorteado();
    {
      // The error form is one dialog shown again for each error: each showing is closed.
      QTimer fecha;
      // trigger() does not return while a form is open, so the forms are closed from a timer,
      // which keeps firing in the dialog's own event loop. The timer ends with its block and
      // cannot touch later dialogs.
      fecha.setInterval(20);
      QObject::connect(&fecha, &QTimer::timeout, [&] {
        // The visibility test keeps a dialog that was already accepted from being counted a second
        // time.
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()); d && d->isVisible()) {
          ++erros;
          d->accept();
        }
      });
      fecha.start();
      janela.Acao("pMenuItemNovo")->trigger();
    }
    modo = janela.ModoDoExame();
    ocioso = janela.ConsoleOcioso;
    contadorDepois = NumeroSorteado();
    pendentes = pDataModuleTolvex->pTableExames.UpdatesPending();
    // The condition >= 0 takes in any exam number, so this counts the whole table: the failed
    // creation must not leave a row in EXAMES either.
    exames = Conta("SELECT COUNT(*) FROM EXAMES WHERE NUMEROEXAME >= ?", 0);
    respostas.Responde(IDYES);  // exit
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_GE(erros, 1);
  EXPECT_EQ(modo, 0);
  EXPECT_TRUE(ocioso);
  EXPECT_EQ(contadorDepois, contadorAntes) << "the number goes back";
  EXPECT_FALSE(pendentes);
  EXPECT_EQ(exames, 0);
  EXPECT_EQ(anamneses, 0) << "no anamnesis for an exam that was not created";
}

// Confirms the phase of a new exam under four combinations of settings. With training on, the
// treadmill goes to phase 20 under automatic control and straight to 30 without it, while the
// cycle goes to 20 even without control.
TEST(ExameConsole, BotaoDeFasePorTreinamentoErgometroEControle) {
  PastasNovas pastas;
  {
    // A cycle protocol for the cycle ergometer case.
    ConexaoBase c(PreparaBaseEConfiguracao());
    c.ExecSQL("INSERT INTO PROTOCOLOS (NOME, NUMERO, ERGOMETRO, TIPO, TIPO_VELOCIDADE) "
              "VALUES ('Ciclo', 60, 'Bicicleta', 'Estagios', 'km/h')");
    // The protocol needs a valid stage, because without one the phase button shows a message and
    // the phase stays at 10.
    c.ExecSQL("INSERT INTO ESTAGIOS (NUMEROPROTOCOLO, NUMEROESTAGIO, TEMPO, VELOCIDADE, ELEVACAO) "
              "VALUES (60, 1, '00:03', 50, 0)");
    c.Close();
    // Makes protocol 60 the active one for the cycle; it must be stored before the program starts.
    TSettingsStore(TSettingsStore::ChavePrincipal).WriteInteger("Protocolo", "ProtocoloAtivoBicicleta", 60);
  }
  RegistraJanelasPaciente();
  RespondedorFila respostas;
  const struct {
    bool treinamento;
    int ergometro;
    bool controle;
    int fase;
  } casos[] = {{false, 0, true, 30}, {true, 1, false, 20}, {true, 0, true, 20}, {true, 0, false, 30}};
  QList<int> fases;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    TpFrmDialogoConfigGerais& c = *pFrmDialogoConfigGerais;
    for (const auto& caso : casos) {
      c.UtilizarTreinamento = caso.treinamento;
      c.TipoErgometro = caso.ergometro;
      c.ControleAutomatico = caso.controle;
      // The settings of the case are in place before the exam is created, and the exam is
      // discarded at the end of the round so that the next case starts from idle.
      janela.Acao("pMenuItemNovo")->trigger();
      ConfirmaFaseExame(janela);
      fases << janela.Fase;
      DescartaExame(janela, respostas);
    }
    c.TipoErgometro = 0;
    respostas.Responde(IDYES);  // exit
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  QList<int> esperadas;
  // Built from the same table, so a new case needs no second list; comparing whole lists also
  // checks that no case was left out.
  for (const auto& caso : casos) esperadas << caso.fase;
  EXPECT_EQ(fases, esperadas);
}

// A stage time that is not MM:SS, and a protocol without stages: a message at the
// selection and at the phase button, and the phase stays.
TEST(ExameConsole, EstagiosInvalidosAvisamNaSelecaoENaoDeixamEntrarNoEsforco) {
  PastasNovas pastas;
  const QString base = PreparaBaseEConfiguracao();
  {
    ConexaoBase c(base);
    // "0:06" has a single digit for the minutes where MM:SS asks for two, which makes the times of
    // protocol 50 invalid.
    c.ExecSQL("UPDATE ESTAGIOS SET TEMPO = '0:06' WHERE NUMEROPROTOCOLO = 50 AND NUMEROESTAGIO = 2");
    c.ExecSQL("INSERT INTO PROTOCOLOS (NOME, NUMERO, ERGOMETRO, TIPO, TIPO_VELOCIDADE) "
              "VALUES ('Vazio', 51, 'Esteira', 'Estagios', 'mph')");
    c.Close();
  }
  RegistraJanelasPaciente();
  RespondedorFila respostas;
  QStringList naPartida, naFase, naSelecao, naFaseVazio;
  int fase = -1, faseVazio = -1;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    // Holds what was said before this function ran, when the program selected its active protocol
    // at start. Other messages may be among them, so the check uses contains.
    naPartida = respostas.Textos();
    janela.Acao("pMenuItemNovo")->trigger();
    respostas.Limpa();
    ConfirmaFaseExame(janela);
    fase = janela.Fase;
    naFase = respostas.Textos();
    respostas.Limpa();
    // Changes the protocol inside the open exam. The list is cleared before and after the
    // selection, so each message can be tied to the step that caused it.
    pFrmDialogoConfigGerais->ProtocoloAtivoEsteira = 51;
    janela.SelecionaProtocoloAtivo();
    naSelecao = respostas.Textos();
    respostas.Limpa();
    ConfirmaFaseExame(janela);
    faseVazio = janela.Fase;
    naFaseVazio = respostas.Textos();
    respostas.Responde(IDYES);  // exit
    respostas.Responde(IDNO);   // without saving
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  const QString rapido = "O protocolo \"Rapido\" não tem estágios com tempos válidos (MM:SS).";
  const QString vazio = "O protocolo \"Vazio\" não tem estágios com tempos válidos (MM:SS).";
  EXPECT_TRUE(naPartida.contains(rapido)) << naPartida.join("|").toStdString();
  // Equality demands exactly one message, so a repeated warning would fail as well.
  EXPECT_EQ(naFase, QStringList{rapido});
  EXPECT_EQ(fase, 10);
  EXPECT_EQ(naSelecao, QStringList{vazio});
  EXPECT_EQ(naFaseVazio, QStringList{vazio});
  EXPECT_EQ(faseVazio, 10);
}

// From "Par Ex" the phase button starts the clock again and the belt goes to the
// recovery speed: after the stop no speed frame carries the stage's speed.
TEST(ExameConsole, ParadoNoEsforcoABotaoDeFaseSoEnviaARecuperacao) {
  PastasNovas pastas;
  PreparaBaseEConfiguracao();
  // The model in the settings must match the simulator used here, and is written before the
  // program starts and reads it.
  TSettingsStore(TSettingsStore::ChavePrincipal).WriteInteger("Ergometro", "Modelo", 6);
  SimEsteiraTrackmaster esteira;
  ASSERT_TRUE(esteira.LigaPorta(3));
  RegistraJanelasPaciente();
  RespondedorFila respostas;
  QString estado;
  int fase = -1;
  bool rodando = false;
  QByteArray recebidos;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    ComecaExame(janela);
    QTest::keyClick(&janela, Qt::Key_F1);
    EsperaAte([&] { return esteira.Velocidade() > 2.6f; }, 15000);
    // The second F1 stops the running belt and leaves the exam in "Par Ex".
    QTest::keyClick(&janela, Qt::Key_F1);
    estado = janela.EstadoEsteira;
    // The belt must stand still before the phase button is pressed; otherwise the later wait for
    // more than 3.0 km/h would not show a new start.
    EsperaAte([&] { return esteira.Velocidade() == 0; }, 15000);
    ConfirmaFaseExame(janela);
    fase = janela.Fase;
    rodando = janela.CronometroRodando();
    EsperaAte([&] { return esteira.Velocidade() > 3.0f; }, 15000);
    recebidos = esteira.Recebidos();
    respostas.Responde(IDYES);  // exit
    respostas.Responde(IDNO);   // without saving
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_EQ(estado, "Par Ex");
  EXPECT_EQ(fase, 40);
  EXPECT_TRUE(rodando);
  // Speed frames (0xA3 and four digits, tenths of km/h) after the last stop (0xA2).
  const qsizetype parada = recebidos.lastIndexOf('\xA2');
  // lastIndexOf gives -1 when there is no stop frame, and the scan below needs a real starting
  // point.
  ASSERT_GE(parada, 0);
  QList<int> velocidades;
  // A frame counts when its four digits have all arrived, so one cut off at the end is left out.
  // The next search starts 5 bytes on, after the marker and its digits: 0xA3 followed by "0031"
  // gives 31.
  for (qsizetype i = recebidos.indexOf('\xA3', parada); i >= 0 && i + 4 < recebidos.size();
       i = recebidos.indexOf('\xA3', i + 5))
    velocidades << recebidos.mid(i + 1, 4).toInt();
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(velocidades.isEmpty());
  // Recovery at 3.0577536 km/h rounds to 31 tenths, while the stage speed of 2.7358848 rounds to
  // 27 and would fail here.
  for (int v : velocidades) EXPECT_GT(v, 30) << "the stage speed went out after the stop";
}

// Voran's entry in a child process (this test program started again on this
// test) on the simulator program: it reaches phase 30 with a rhythm strip,
// says so on its standard output and then waits for its parent's signal.
TEST(ExameConsole, FilhoNaFase30) {
  // The parent sets this variable. In an ordinary run the test skips itself, since no signal would
  // come to end it.
  if (qgetenv("VORAN_CONSOLE_FILHO").isEmpty()) GTEST_SKIP() << "run by SinalDeTerminoNaFase30";
  RegistraJanelasPaciente();
  RespondedorFila respostas;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    ComecaExame(janela);
    QTest::keyClick(&janela, Qt::Key_F1);
    // Four seconds pass the end of the first stage at 3 s and stay well inside the exercise phase.
    for (int s = 1; s <= 4; ++s) Tica(janela);
    EsperaAte([] { return pRitmoOnLine->NumeroRegistros >= 1; }, 30000);
    // The parent splits this line at the spaces and takes the values by position, so a change of
    // wording or order must be made there too.
    std::printf("fase %d exame %d tiras %d registros %d\n", janela.Fase, pErgometria->GetNumeroExame(),
                pRitmoOnLine->NumeroRegistros, pDataModuleTolvex->pTableRegistros.RecordCount());
    // Output to a pipe is held in a buffer; without the flush the parent would wait for a line
    // that has not left this process.
    std::fflush(stdout);
  };
  // Ends the process with the program's own result as exit code, which the parent compares with 0,
  // without going back through the test framework.
  std::quick_exit(EntradaVoran(opcoes));
}

// SIGTERM during phase 30: Voran ends with 0 through its close path; the belt got
// its stop, the exam is saved with its records and rhythm, and the database
// opens at once in another process.
TEST(ExameConsole, SinalDeTerminoNaFase30GravaOExameESai) {
  PastasNovas pastas;
  const QString base = PreparaBaseEConfiguracao();
  QProcess simulador;
  simulador.start(VORAN_SIMULADOR, {"--modelo", "3", "--porta", "3", "--velocidade", "4"});
  ASSERT_TRUE(simulador.waitForReadyRead(10000)) << simulador.readAllStandardError().toStdString();
  QByteArray saidaSimulador = simulador.readAllStandardOutput();

  QProcess voran;
  QProcessEnvironment ambiente = TestEnv::AmbienteDoFilho();
  // The variable that makes the child run its test instead of skipping it.
  ambiente.insert("VORAN_CONSOLE_FILHO", "1");
  voran.setProcessEnvironment(ambiente);
  // Starts this same executable with a filter that selects the child test alone.
  voran.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ExameConsole.FilhoNaFase30"});
  QByteArray saida;
  // The wait also ends when the child stops early, so a crash at start is reported without using
  // up the 60 s.
  const bool pronto = EsperaAte([&] {
    saida += voran.readAllStandardOutput();
    return saida.contains("fase ") || voran.state() == QProcess::NotRunning;
  }, 60000);
  ASSERT_TRUE(pronto && saida.contains("fase ")) << saida.toStdString();
  // Takes the text from "fase " to the end of that line. For "fase 30 exame 1 tiras 2 registros 3"
  // the values are at positions 1, 3, 5 and 7; a missing field would read as 0.
  const QList<QByteArray> campos = saida.mid(saida.indexOf("fase ")).split('\n').value(0).split(' ');
  const int fase = campos.value(1).toInt(), exame = campos.value(3).toInt(), tiras = campos.value(5).toInt(),
            registros = campos.value(7).toInt();
  EXPECT_EQ(fase, 30);
  ASSERT_GE(tiras, 1);

  kill(static_cast<pid_t>(voran.processId()), SIGTERM);
  ASSERT_TRUE(voran.waitForFinished(10000)) << "Voran still running after SIGTERM";
  // An unhandled SIGTERM would kill the process and show as a crash exit, so this proves that the
  // program handled the signal and ended by itself.
  EXPECT_EQ(voran.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(voran.exitCode(), 0);

  // Gives the stop report time to arrive. The outcome is not checked here, because the last speed
  // is compared further down.
  EsperaAte([&] {
    saidaSimulador += simulador.readAllStandardOutput();
    return saidaSimulador.contains("esteira 0.0 km/h");
  }, 3000);
  simulador.terminate();
  simulador.waitForFinished(5000);
  // Read again after the process has ended, to collect reports written since the last read.
  saidaSimulador += simulador.readAllStandardOutput();
  // The belt was moving, then got its stop.
  QList<double> velocidades;
  // A report such as "esteira 2.7 km/h 10.0 %" has its speed at position 1; other lines are passed
  // over.
  for (const QByteArray& linha : saidaSimulador.split('\n'))
    if (linha.startsWith("esteira ")) velocidades << linha.split(' ').value(1).toDouble();
  // Movement and stop need at least two reports, and the maximum below must not be taken from an
  // empty list.
  ASSERT_GE(velocidades.size(), 2) << saidaSimulador.toStdString();
  EXPECT_GT(*std::max_element(velocidades.begin(), velocidades.end()), 0.0);
  EXPECT_EQ(velocidades.last(), 0.0) << saidaSimulador.toStdString();

  ConexaoBase banco(base);
  const auto conta = [&](const QString& tabela) {
    // A table name cannot be a bound parameter, so it is joined into the text; the exam number is
    // bound.
    return banco.Consulta("SELECT COUNT(*) FROM " + tabela + " WHERE NUMEROEXAME = ?", {exame})
        .value(0)
        .value(0)
        .toInt();
  };
  EXPECT_EQ(conta("ERGOMETRIAS"), 1);
  // The child printed its counts before the signal, and more records and strips may be stored
  // until it closes, so they are lower limits.
  EXPECT_GE(conta("REGISTROS"), registros);
  EXPECT_GE(conta("RITMO"), tiras);
  banco.Close();
}
