#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "../PassosExame.h"
#include "RespostaModal.h"
#include "../EntradaLimitada.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "DvlTimer.h"
#include "ModosConsole.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimEsteiraKT.h"
#include "SimModuloUSB.h"
#include "TEletro.h"
#include "TErgometria.h"
#include "TPaciente.h"
#include "Numbers.h"
#include "TEsteira.h"
#include "TDBGrid.h"
#include "TSQLConnection.h"
#include "frmControles.h"
#include "frmDialogoConfigGerais.h"
#include "frmRegistros.h"
#include "main.h"
#include "Espera.h"

namespace {
// A new database whose active treadmill protocol "Regras" (stages in km/h) ends its stages at
// the given times; no analyzer, no automatic records, no pressure with the records, no
// confirmation of the phase button. The patient windows stand in for a new patient per exam.
// The database's path.
QString PreparaRegras(const QStringList& tempos, bool controleAutomatico = false) {
  // The database path is handed back so that a test can add rows before the program starts.
  const QString base = NovaBaseVoran();
  {
    // The rows go in through a connection of their own, closed before the program runs on this
    // database.
    ConexaoBase c(base);
    // Number 50 ties three things together: this row, the NUMEROPROTOCOLO of its stages and the
    // "ProtocoloAtivoEsteira" setting below. Changing one means changing the others.
    c.ExecSQL("INSERT INTO PROTOCOLOS (NOME, NUMERO, ERGOMETRO, TIPO, TIPO_VELOCIDADE) "
              "VALUES ('Regras', 50, 'Esteira', 'Estagios', 'km/h')");
    // TEMPO is the time at which a stage ends, counted from the start, not its length. {"00:03",
    // "00:06"} gives stage 1 up to 3 s at 2.7 km/h and elevation 10, then stage 2 up to 6 s at 3.7
    // km/h and elevation 12.
    for (int n = 0; n < tempos.size(); ++n)
      c.ExecSQL("INSERT INTO ESTAGIOS (NUMEROPROTOCOLO, NUMEROESTAGIO, TEMPO, VELOCIDADE, ELEVACAO) "
                "VALUES (50, ?, ?, ?, ?)",
                {n + 1, tempos[n], 2.7 + n, 10 + 2 * n});
    c.Close();
  }
  GravaDBCLocal(base);
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  // The settings are stored before the run, so that the program finds them when it starts. A test
  // that needs another value overwrites it after this function and before the run.
  registro.WriteInteger("Geral", "Tipo Analisador", 0);
  registro.WriteBool("Geral", "ConfirmarMudancaFase", false);
  registro.WriteInteger("Protocolo", "ProtocoloAtivoEsteira", 50);
  registro.WriteBool("Ergometro", "ControleAutomatico", controleAutomatico);
  registro.WriteInteger("Ergometro", "Modelo", 3);
  registro.WriteInteger("Ergometro", "PortaSerial", 3);
  registro.WriteBool("Registro", "RegistroAutomaticoAtivo", false);
  registro.WriteBool("Registro", "RegistroAutomaticoPressaoAtivo", false);
  SubstituiJanelasPaciente("Paciente Regras", 70);
  // Assigned after SubstituiJanelasPaciente, so this version is the one in force whatever that
  // call has set.
  JanelasConsole().NovoPaciente = [](QWidget*, bool) {
    // The counter lasts as long as the process, so the number in a patient's name depends on the
    // tests run before; no assertion can count on a given name.
    static int pacientes = 0;
    pPaciente->Novo();
    pPaciente->SetNome(QString("Paciente Regras %1").arg(++pacientes));
    pPaciente->SetDataNascimento(EncodeDate(1970, 5, 20));
    pPaciente->Grava();
    // The result picks the kind of exam: 9 is an exercise test, while the resting ECG test below
    // returns 11 in its place.
    return 9;
  };
  return base;
}

// Reads a control by name, whether it is an edit or a label. The name has to belong to one of the
// two, as the result of the second cast is used without a check.
QString TextoRegra(TpJanelaMonitorECG& janela, const char* nome) {
  if (auto* e = qobject_cast<QLineEdit*>(janela.Controle(nome))) return e->text();
  return qobject_cast<QLabel*>(janela.Controle(nome))->text();
}

// A new exercise test whose module has streamed long enough for a record.
void NovoExameComModulo(TpJanelaMonitorECG& janela) {
  // With so long an interval the stopwatch does not tick by itself during a test, so the seconds
  // pass when the script calls Tica and stage changes come at exact counts.
  janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
  janela.Acao("pMenuItemNovo")->trigger();
  // Twelve seconds of samples of this exam: the module's count goes on from the exams before.
  const std::int64_t antes = janela.Eletro()->AmostrasProcessadas();
  // With 600 samples a second this is 7200 more: a count of 5000 before means waiting for 12200.
  // The outcome of the wait is not looked at, so a timeout shows up later, as a failed assertion
  // on the record.
  EsperaAte([&] { return janela.Eletro()->AmostrasProcessadas() >= antes + 12 * 600; }, 15000);
}

// Asks through the running program's own connection, so it belongs inside a script. value(0) on an
// empty list yields a default, so a query with no rows reads as 0, the same as a stored zero.
int ConsultaInteiro(const QString& sql, const QVariantList& parametros) {
  return pDataModuleTolvex->pDatabaseTolvex->Consulta(sql, parametros).value(0).value(0).toInt();
}

// Closes the exam without saving it and leaves the program.
void SaiSemSalvar(TpJanelaMonitorECG& janela, RespondedorFila& respostas) {
  // An idle window has no exam to ask about. Without this test the IDNO would stay unused and
  // could answer the question about leaving the program instead.
  if (janela.ModoDoExame() != MODO_OCIOSO) {
    respostas.Responde(IDNO);
    janela.Acao("pMenuItemFechar")->trigger();
  }
  respostas.Responde(IDYES);
  janela.close();
}
}  // namespace

// The phase button from rest takes the exam's first record, of the automatic kind.
TEST(RegrasDoExameConsole, PrimeiroRegistroAoSairDoRepouso) {
  PastasNovas pastas;
  PreparaRegras({"00:03", "00:06"});
  // The record needs samples to complete, so the module is simulated and plays an ECG before the
  // program starts.
  SimModuloUSB modulo(ModuloRapido());
  modulo.TocaEcg({});
  RespondedorFila respostas;
  const struct {
    int tipoAutomatico;  // 0 short, 1 long
  } casos[] = {{0}, {1}};
  QList<QList<int>> registros;  // per exam: count, FASE, TIPOREGISTRO
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    // Both kinds are tried in one run, one exam after the other, so the second also shows that the
    // record count starts again from 1.
    for (const auto& caso : casos) {
      pFrmDialogoConfigGerais->TipoRegistroAutomatico = caso.tipoAutomatico;
      NovoExameComModulo(janela);
      QTest::keyClick(&janela, Qt::Key_F5);
      // The record completes some time after the key, once its samples are in; the panel's count
      // turning to "1" is the sign that its row can be read.
      EsperaAte([&] { return TextoRegra(janela, "pPanelNumRegistros") == "1"; }, 15000);
      TClientDataSet& r = pDataModuleTolvex->pTableRegistros;
      r.First();
      // The fourth value is the window's phase, not the record's. The two differ on purpose: the
      // record keeps 10, rest, where it was asked for, while the window has already moved to 30,
      // exercise.
      registros << QList<int>{r.RecordCount(), r.FieldByName("FASE").AsInteger(),
                              r.FieldByName("TIPOREGISTRO").AsInteger(), janela.Fase};
      // The exam is closed without saving so that the next pass can open a new one. After the last
      // pass SaiSemSalvar finds the window idle and only leaves.
      respostas.Responde(IDNO);
      janela.Acao("pMenuItemFechar")->trigger();
    }
    SaiSemSalvar(janela, respostas);
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_EQ(registros, (QList<QList<int>>{{1, 10, 0, 30}, {1, 10, 1, 30}}));
}

// With "Registro automático" unchecked a stage end records nothing, and the stage still advances.
TEST(RegrasDoExameConsole, FimDoEstagioSemRegistroAutomatico) {
  PastasNovas pastas;
  PreparaRegras({"00:03", "00:06"});
  SimModuloUSB modulo(ModuloRapido());
  modulo.TocaEcg({});
  RespondedorFila respostas;
  // The starting values are ones that the assertions reject, so a script that did not run cannot
  // pass unnoticed.
  bool marcada = true;
  int estagio = -1, registros = -1;
  TDataSetState estado = TDataSetState::dsInactive;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    NovoExameComModulo(janela);
    marcada = janela.findChild<QCheckBox*>("pCheckBoxRegistroAutomatico")->isChecked();
    QTest::keyClick(&janela, Qt::Key_F5);
    // The record taken on leaving rest is awaited first. Still pending, it would blur the check
    // that the stage end asks for none.
    EsperaAte([&] { return TextoRegra(janela, "pPanelNumRegistros") == "1"; }, 15000);
    QTest::keyClick(&janela, Qt::Key_F1);
    // The first stage ends at 00:03, so the third tick is the one that crosses its end.
    // IndiceEstagio counts from 0 and goes from 0 to 1.
    for (int s = 1; s <= 3; ++s) Tica(janela);
    // The dataset's state is looked at besides the count, since a record that was asked for but
    // not completed would not have to show in the count yet.
    estado = pDataModuleTolvex->pTableRegistros.State();
    registros = pDataModuleTolvex->pTableRegistros.RecordCount();
    estagio = janela.IndiceEstagio;
    SaiSemSalvar(janela, respostas);
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_FALSE(marcada);
  EXPECT_EQ(estado, TDataSetState::dsBrowse) << "no record was asked for";
  EXPECT_EQ(registros, 1);
  EXPECT_EQ(estagio, 1);
}

// "Não" to the unsaved-changes question of a reviewed exam drops its EXAMES and ERGOMETRIAS
// edits: a later save of another exam writes none of them.
TEST(RegrasDoExameConsole, NaoAsAlteracoesDescartaExames) {
  PastasNovas pastas;
  const QString base = BaseComExameWorklistEmAndamento();
  {
    // The database comes with exam 7; a second one is added so that there is another exam to save
    // after the edits of the first were refused.
    ConexaoBase c(base);
    c.ExecSQL("INSERT INTO EXAMES (NUMEROEXAME, TIPOEXAME, NUMEROPACIENTE, DATA, HORA) VALUES (8, 'ERGOMETRIA', 1, ?, ?)",
              {QDate(2020, 7, 1), QTime(10, 0)});
    c.ExecSQL("INSERT INTO ERGOMETRIAS (NUMEROEXAME, PESO, ESTATURA) VALUES (8, 80, 180)");
    c.Close();
  }
  int abrir = 7;
  JanelasConsole().AbrirExame = [&](QWidget*, bool) {
    pDataModuleTolvex->pTableExames.Locate("NUMEROEXAME", abrir);
    return 10;
  };
  JanelasConsole().Anamnese = [](QWidget*, bool) {};
  RespondedorFila respostas;
  QStringList perguntas;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    const auto altera = [&](const QString& responsavel, double peso) {
      TClientDataSet& exames = pDataModuleTolvex->pTableExames;
      exames.Edit();
      exames.FieldByName("RESPONSAVEL").SetAsString(responsavel);
      exames.Post();
      TClientDataSet& erg = pDataModuleTolvex->pTableErgometrias;
      erg.Edit();
      erg.FieldByName("PESO").SetAsFloat(peso);
      erg.Post();
      janela.AnamneseConfirmada(false);
    };
    janela.Acao("pMenuItemAbrir")->trigger();
    // Forgets what was asked while opening, so that the texts read after closing are those of the
    // closing alone.
    respostas.Limpa();
    altera("Dr Descartado", 99);
    respostas.Responde(IDNO);
    janela.Acao("pMenuItemFechar")->trigger();
    // Copied before exam 8 is opened, which keeps any later message out of the comparison.
    perguntas = respostas.Textos();
    abrir = 8;
    janela.Acao("pMenuItemAbrir")->trigger();
    altera("Dr Oito Novo", 81);
    // This is the save that matters. If the refused edits of exam 7 were still pending in the
    // datasets, they would be written here along with those of exam 8.
    janela.Acao("pMenuItemSalvar")->trigger();
    janela.Acao("pMenuItemFechar")->trigger();
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_EQ(perguntas, QStringList{"As alterações feitas para o exame atual não foram salvas!\nDeseja salvá-las?"});
  // A new connection after the program has ended shows what is really stored, not what the
  // datasets held in memory.
  ConexaoBase c(base);
  const auto exames = c.Consulta(
      "SELECT E.NUMEROEXAME, E.RESPONSAVEL, G.PESO FROM EXAMES E JOIN ERGOMETRIAS G ON G.NUMEROEXAME = E.NUMEROEXAME "
      "ORDER BY E.NUMEROEXAME");
  c.Close();
  ASSERT_EQ(exames.size(), 2);
  // Exam 7 keeps its empty RESPONSAVEL and its weight of 70, not "Dr Descartado" and 99; exam 8
  // has the new name and 81 in place of 80.
  EXPECT_EQ(exames[0][1].toString(), "");
  EXPECT_DOUBLE_EQ(exames[0][2].toDouble(), 70.0);
  EXPECT_EQ(exames[1][1].toString(), "Dr Oito Novo");
  EXPECT_DOUBLE_EQ(exames[1][2].toDouble(), 81.0);
}

// A protocol whose last stage ends at 00:00: entering exercise goes on to recovery.
TEST(RegrasDoExameConsole, ProtocoloQueTerminaEmZeroVaiParaARecuperacao) {
  PastasNovas pastas;
  PreparaRegras({"00:00"});
  RespondedorFila respostas;
  QList<int> fases;
  QString fase;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    // No module is simulated here, so the menu is triggered directly: NovoExameComModulo would
    // wait for samples that do not come.
    janela.Acao("pMenuItemNovo")->trigger();
    fases << janela.Fase;
    // One key press is enough: the phase goes from 10, rest, to 40, recovery, and the exercise
    // phase is not left standing with no time to run.
    QTest::keyClick(&janela, Qt::Key_F5);
    fases << janela.Fase;
    fase = TextoRegra(janela, "pEditFase");
    SaiSemSalvar(janela, respostas);
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_EQ(fases, (QList<int>{10, 40}));
  EXPECT_EQ(fase, "Pós-Esforço");
}

// A record asked for right before the exam ends is completed and saved with it.
TEST(RegrasDoExameConsole, RegistroPendenteNoFimDoExameEGravado) {
  PastasNovas pastas;
  PreparaRegras({"00:03"});
  SimModuloUSB modulo(ModuloRapido());
  modulo.TocaEcg({});
  RespondedorFila respostas;
  int exame = 0, gravados = -1, modo = -1;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    NovoExameComModulo(janela);
    // The number is read while the exam is open, because the query that needs it runs after the
    // exam has been closed.
    exame = pErgometria->GetNumeroExame();
    // The save follows the click with no wait in between, so the record is still short of samples
    // when the exam is told to end. A wait here would take away the case being tested.
    janela.findChild<QPushButton*>("pBotaoRegistroCurto")->click();
    SalvaExame(janela, respostas);
    modo = janela.ModoDoExame();
    // The phase button was not pressed, so the record belongs to phase 10. The -1 set above would
    // show that this query was not reached.
    gravados = ConsultaInteiro("SELECT COUNT(*) FROM REGISTROS WHERE NUMEROEXAME = ? AND FASE = 10", {exame});
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_EQ(modo, MODO_OCIOSO);
  EXPECT_EQ(gravados, 1);
}

// With 3 leads configured a resting ECG is stored as a 12-lead exam; the next exercise test has 3 again.
TEST(RegrasDoExameConsole, EcgDeRepousoGravaDozeDerivacoes) {
  PastasNovas pastas;
  PreparaRegras({"00:03"});
  TSettingsStore(TSettingsStore::ChavePrincipal).WriteInteger("Geral", "NumeroDerivacoes", 3);
  SimModuloUSB modulo(ModuloRapido());
  modulo.TocaEcg({});
  RespondedorFila respostas;
  QList<int> derivacoes;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    const auto novoPaciente = JanelasConsole().NovoPaciente;
    // The order matters: the resting ECG (11) comes first, so the exercise test (9) after it shows
    // that the 12 leads do not stick and the configured 3 are back.
    for (const int resultado : {11, 9}) {
      JanelasConsole().NovoPaciente = [novoPaciente, resultado](QWidget* dono, bool novo) {
        novoPaciente(dono, novo);
        return resultado;
      };
      janela.Acao("pMenuItemNovo")->trigger();
      const int exame = pErgometria->GetNumeroExame();
      // Here the closing question is answered with yes, as the query below needs the ERGOMETRIAS
      // row in the database; a missing row would read as 0.
      respostas.Responde(IDYES);
      janela.Acao("pMenuItemFechar")->trigger();
      derivacoes << ConsultaInteiro("SELECT NUMERODERIVACOES FROM ERGOMETRIAS WHERE NUMEROEXAME = ?", {exame});
    }
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_EQ(derivacoes, (QList<int>{12, 3}));
}

// The speed unit changed in pre-exercise: the entry shows the same belt speed in the new unit,
// and Enter leaves the belt as it was.
TEST(RegrasDoExameConsole, UnidadeDeVelocidadeMudaNoPreEsforco) {
  PastasNovas pastas;
  PreparaRegras({"00:03"}, true);
  TSettingsStore(TSettingsStore::ChavePrincipal).WriteBool("Protocolo", "UtilizarTreinamento", true);
  SimEsteiraKT esteira(3);
  // The port has to be the one PreparaRegras stores as "PortaSerial", 3, and has to be up before
  // the program starts and looks for the treadmill.
  ASSERT_TRUE(esteira.LigaPorta(3));
  RespondedorFila respostas;
  // Stands in for the settings window: it changes the unit and marks changes as pending, the two
  // things the caller has to see as if the user had made them there. Unit 1 is the one shown as
  // "km/h".
  JanelasConsole().Configuracoes = [](QWidget*, const QString&) {
    pFrmDialogoConfigGerais->UnidadeVelocidade = 1;
    pFrmDialogoConfigGerais->AlteracoesPendentes = true;
  };
  int fase = -1;
  float antes = 0, depois = 0;
  QString unidade, entrada;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
    janela.Acao("pMenuItemNovo")->trigger();
    QTest::keyClick(&janela, Qt::Key_F5);
    fase = janela.Fase;
    auto* velocidade = janela.findChild<QLineEdit*>("pEditVelocidade");
    // The field is cleared first so that the typed text replaces the old speed instead of joining
    // it; Return is what hands the entry over.
    const auto digita = [&](const QString& texto) {
      velocidade->clear();
      velocidade->setFocus();
      QTest::keyClicks(velocidade, texto);
      QTest::keyClick(velocidade, Qt::Key_Return);
    };
    // The unit is still miles per hour: 2.5 x 1.609344 = 4.02336 km/h, the belt speed expected
    // below.
    digita("2,5");
    QTest::keyClick(&janela, Qt::Key_F1);
    antes = janela.Esteira()->VelocidadeAtual();
    janela.AplicaConfiguracoes("pTabSheetGeral");
    unidade = TextoRegra(janela, "pUnidadeVelocidadeTreino");
    entrada = velocidade->text();
    velocidade->setFocus();
    // Return with nothing typed sends back the text as shown, which is how an entry left in the
    // old unit would be noticed.
    QTest::keyClick(velocidade, Qt::Key_Return);
    depois = janela.Esteira()->VelocidadeAtual();
    SaiSemSalvar(janela, respostas);
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  // With "UtilizarTreinamento" on, the phase button goes from rest to 20, pre-exercise, and not to
  // 30 as in the tests without it.
  EXPECT_EQ(fase, 20);
  EXPECT_FLOAT_EQ(antes, 4.02336f);
  EXPECT_EQ(unidade, "km/h");
  EXPECT_EQ(entrada, "4,0");
  // The entry has one decimal, so 4.02336 is shown as "4,0" and comes back 0.02336 lower, inside
  // the tolerance. An unconverted 2.5, or 4.0 taken as miles per hour (about 6.44 km/h), would be
  // far outside.
  EXPECT_NEAR(depois, antes, 0.05f);
}

// A record completed in exercise (here the first one, asked for from rest) fixes the protocol: the
// menu item, the controls form's "&Escolher protocolo" and the settings' protocols page go, and
// no protocol can be marked as default.
TEST(RegrasDoExameConsole, RegistroNoEsforcoFixaOProtocolo) {
  PastasNovas pastas;
  PreparaRegras({"00:30"});
  SimModuloUSB modulo(ModuloRapido());
  modulo.TocaEcg({});
  RespondedorFila respostas;
  QList<bool> antes, depois;  // menu item, controls button, protocols page, default button
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    TpFrmDialogoConfigGerais& c = *pFrmDialogoConfigGerais;
    // Applies the enabling rules first and then reads the four controls, so both calls see the
    // state of that moment without opening the settings window.
    const auto estado = [&] {
      janela.AplicaHabilitacaoConfiguracao();
      return QList<bool>{janela.Habilitado("pMenuItemProtocolo"), pFrmControles->pBotaoEscolheProtocolo->isEnabled(),
                         c.pPageControlConfig->isTabVisible(c.pPageControlConfig->indexOf(c.pTabSheetProtocolos)),
                         c.pBotaoDefineProtocoloDefault->isEnabled()};
    };
    NovoExameComModulo(janela);
    antes = estado();
    QTest::keyClick(&janela, Qt::Key_F5);
    // The protocol is fixed by the completed record, so the second reading has to wait for the
    // count and not just for the key.
    EsperaAte([&] { return TextoRegra(janela, "pPanelNumRegistros") == "1"; }, 15000);
    depois = estado();
    SaiSemSalvar(janela, respostas);
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_EQ(antes, (QList<bool>{true, true, true, true}));
  EXPECT_EQ(depois, (QList<bool>{false, false, false, false}));
}

// In rest "Controles" -> "&Escolher protocolo" opens the protocols with their grids read-only but
// their selection free: the protocol picked and marked with "&Marcar como protocolo padrão" is the
// one whose stages the exercise runs; the record taken in exercise closes the choice.
TEST(RegrasDoExameConsole, ProtocoloEscolhidoNoRepousoRodaNoEsforco) {
  PastasNovas pastas;
  const QString base = PreparaRegras({"00:03", "00:06"});
  {
    // The second protocol ends its stages at other times than the active one, 5 and 10 s against 3
    // and 6 s, so the stage index tells which of the two is running.
    ConexaoBase c(base);
    c.ExecSQL("INSERT INTO PROTOCOLOS (NOME, NUMERO, ERGOMETRO, TIPO, TIPO_VELOCIDADE) "
              "VALUES ('Lento', 51, 'Esteira', 'Estagios', 'km/h')");
    for (int n = 1; n <= 2; ++n)
      c.ExecSQL("INSERT INTO ESTAGIOS (NUMEROPROTOCOLO, NUMEROESTAGIO, TEMPO, VELOCIDADE, ELEVACAO) "
                "VALUES (51, ?, ?, ?, 0)",
                {n, n == 1 ? "00:05" : "00:10", 1.5 + n});
    c.Close();
  }
  SimModuloUSB modulo(ModuloRapido());
  modulo.TocaEcg({});
  RespondedorFila respostas;
  int fase = -1, ativo = -1, dialogos = 0;
  bool editavel = true, marcar = false, escolhaFechada = false, editavelOcioso = false;
  TDataSetState aoDigitar = TDataSetState::dsInactive;
  QString selecionado, nome;
  QList<int> estagios;  // after 4 and 5 seconds of exercise
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    NovoExameComModulo(janela);
    fase = janela.Fase;
    {
      // The steps have to be in place before the click on "Controles", which does not return until
      // the window is closed. The first step's click opens the settings window on top, and the
      // second step runs there, nested inside the first.
      RoteiroModal roteiro({[](QWidget* w) { dynamic_cast<TpFrmControles&>(*w).pBotaoEscolheProtocolo->click(); },
                            [&](QWidget* w) {
                              auto& c = dynamic_cast<TpFrmDialogoConfigGerais&>(*w);
                              TDBGrid* grade = c.pDBGridNomesProtocolosEsteira;
                              editavel = grade->Editavel() || c.pDBGridProtocoloEsteira->Editavel();
                              QModelIndex lento;
                              // The row is looked up by its name, so the test does not depend on
                              // the order in which the grid lists the protocols.
                              for (int r = 0; r < grade->model()->rowCount(); ++r)
                                if (grade->model()->index(r, 0).data().toString() == "Lento")
                                  lento = grade->model()->index(r, 0);
                              // The cell has to be scrolled into view before its rectangle is
                              // taken; the click then goes to the viewport, which is the widget
                              // that receives an item view's mouse events.
                              grade->scrollTo(lento);
                              const QPoint celula = grade->visualRect(lento).center();
                              QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, celula);
                              // A typed letter would start an edit in a grid that allows it. The
                              // dataset staying in dsBrowse shows that the read-only setting holds
                              // for the keyboard too.
                              QTest::keyClicks(grade, "X");
                              aoDigitar = pDataModuleTolvex->pTableProtocolos.State();
                              // The dataset's current row is read, not the grid's, since marking
                              // the default depends on the click having moved it to "Lento".
                              selecionado = pDataModuleTolvex->pTableProtocolos.FieldByName("NOME").AsString();
                              marcar = c.pBotaoDefineProtocoloDefault->isEnabled();
                              c.pBotaoDefineProtocoloDefault->click();
                              // A new installation's settings need the clinic's name.
                              QTest::keyClicks(c.findChild<QLineEdit*>("pDBEditNome"), "Clinica");
                              c.pBotaoOk->click();
                            }});
      qobject_cast<QAbstractButton*>(janela.Controle("pBotaoControles"))->click();
      dialogos = roteiro.Executados();
    }
    // Read after both windows are closed, to show that the choice outlived them and reached the
    // settings and the main window.
    ativo = pFrmDialogoConfigGerais->ProtocoloAtivoEsteira;
    nome = TextoRegra(janela, "pEditNomeProtocolo");
    QTest::keyClick(&janela, Qt::Key_F5);
    EsperaAte([&] { return TextoRegra(janela, "pPanelNumRegistros") == "1"; }, 15000);
    QTest::keyClick(&janela, Qt::Key_F1);
    for (int s = 1; s <= 5; ++s) {
      Tica(janela);
      // At 4 s "Lento" is still in its first stage, index 0, where "Regras" would have passed to
      // index 1 at 3 s; at 5 s "Lento" moves on to 1.
      if (s >= 4) estagios << janela.IndiceEstagio;
    }
    // Both ways to the choice are checked while the exam is still open, as closing it lifts the
    // lock.
    escolhaFechada = !janela.Habilitado("pMenuItemProtocolo") && !pFrmControles->pBotaoEscolheProtocolo->isEnabled();
    respostas.Responde(IDNO);
    janela.Acao("pMenuItemFechar")->trigger();
    editavelOcioso = pFrmDialogoConfigGerais->pDBGridNomesProtocolosEsteira->Editavel();
    SaiSemSalvar(janela, respostas);
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_EQ(fase, 10);
  EXPECT_EQ(dialogos, 2);
  EXPECT_FALSE(editavel);
  EXPECT_EQ(aoDigitar, TDataSetState::dsBrowse) << "a protocol was edited in the exam";
  EXPECT_EQ(selecionado, "Lento");
  EXPECT_TRUE(marcar);
  EXPECT_EQ(ativo, 51);
  EXPECT_EQ(nome, "Lento");
  EXPECT_EQ(estagios, (QList<int>{0, 1})) << "the stages of \"Lento\" end at 5 and 10 s";
  EXPECT_TRUE(escolhaFechada);
  EXPECT_TRUE(editavelOcioso) << "the protocols are edited again once the exam is closed";
}

// A tick counted before "Zerar" and handled after it leaves "00:00" on the display.
TEST(RegrasDoExameConsole, TickAnteriorAoZerarNaoMostraOTempoAntigo) {
  PastasNovas pastas;
  PreparaRegras({"00:03"});
  RespondedorFila respostas;
  QString mostrado;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
    QTest::keyClick(&janela, Qt::Key_F1);
    // The tick is called directly, so that it is counted now while its display update still waits
    // in the event queue.
    janela.OnTimerCronometro();
    janela.pBotaoZeraCronoClick();
    // Lets the waiting update arrive after the reset. Reading the panel before this would miss the
    // old time being written over "00:00".
    QCoreApplication::processEvents();
    mostrado = TextoRegra(janela, "pPanelCrono");
    QTest::keyClick(&janela, Qt::Key_F1);
    SaiSemSalvar(janela, respostas);
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_EQ(mostrado, "00:00");
}

// A stored exam opened, looked at in the tables and the records, and closed: nothing was changed,
// so nothing is asked.
TEST(RegrasDoExameConsole, ExameGravadoVistoEFechadoNaoPergunta) {
  PastasNovas pastas;
  const QString base = BaseComExameWorklistEmAndamento();
  {
    ConexaoBase c(base);
    c.ExecSQL("UPDATE ERGOMETRIAS SET NUMERODERIVACOES = 12 WHERE NUMEROEXAME = 7");
    // Gives record 1 to rest (10) and records 2 and 3 to exercise (30), with heart rates 100, 110
    // and 120, so the windows opened below have rows to show.
    for (int r = 1; r <= 3; ++r)
      c.ExecSQL("INSERT INTO REGISTROS (NUMEROEXAME, NUMEROREGISTRO, TIPOREGISTRO, FASE, FC) VALUES (7, ?, 0, ?, ?)",
                {r, r == 1 ? 10 : 30, 90 + 10 * r});
    c.ExecSQL("INSERT INTO REGISTROSPRESSAO (NUMEROEXAME, NUMEROREGISTRO, FASE, ESTAGIO, PAS, PAD) "
              "VALUES (7, 1, 30, 1, 150, 85)");
    c.Close();
  }
  // No row is located here: the exam opened is the table's current one.
  JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
  JanelasConsole().Anamnese = [](QWidget*, bool) {};
  RespondedorFila respostas;
  QStringList perguntas;
  int telas = 0, modo = -1;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.Acao("pMenuItemAbrir")->trigger();
    respostas.Limpa();
    {
      // The tables window is left by reject, the way of a user who only looked; the step has to
      // exist before the menu opens the window.
      RoteiroModal tabela({[](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); }});
      janela.Acao("pMenuItemTabelas")->trigger();
      telas += tabela.Executados();
    }

    {
      RoteiroModal registros({[](QWidget* w) {
        auto* r = dynamic_cast<TpFrmRegistros*>(w);
        // A failed ASSERT leaves only this lambda, not the test; it keeps the button from being
        // reached through a null pointer.
        ASSERT_NE(r, nullptr);
        r->pToolbarButtonSair->click();
      }});
      janela.Acao("pMenuItemRegistros")->trigger();
      telas += registros.Executados();
    }
    // No answer is prepared on purpose, so a question about saving would turn up among the texts
    // compared below.
    janela.Acao("pMenuItemFechar")->trigger();
    modo = janela.ModoDoExame();
    // Taken before the window closes, so that the question about leaving the program is not among
    // them.
    perguntas = respostas.Textos();
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_EQ(telas, 2);
  EXPECT_EQ(modo, MODO_OCIOSO);
  // The rows' records hold no samples, which the records window says; closing asks nothing.
  EXPECT_EQ(perguntas, QStringList{"Registro sem amostras"});
}
