/*
 * Drives the real console window against a simulated KT treadmill and checks settings, typed
 * entries, ramps, restarts, the command panel and recovery. ComConsole is the common path: it
 * makes fresh folders, database and settings, connects the simulator, starts the program, hands
 * the window to the test's lambda and then closes it. Tests act on the window and compare its
 * fields with what the simulator received, waiting where bytes need time to travel.
 * JanelasConsole() holds replaceable dialogs shared by the whole process, so it is emptied after
 * each run. Whatever the program must find at start belongs in the prepara function, which runs
 * before it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <cmath>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "../PassosExame.h"
#include "DvlTimer.h"
#include "EntradaVoran.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "RespostaModal.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimEsteiraKT.h"
#include "SimModuloUSB.h"
#include "TEsteira.h"
#include "TSQLConnection.h"
#include "Numbers.h"
#include "TEletro.h"
#include "TPaciente.h"
#include "frmAjusteDaRampa.h"
#include "RespostaModal.h"
#include "frmControles.h"
#include "frmEsteira.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"
#include "Espera.h"

namespace {
// A treadmill KT ATL (model 3, 24 km/h) on COM3 under automatic control, km/h, no analyzer;
// the database path is handed to prepara.
void PreparaEsteiraConsole(const std::function<void(const QString&)>& prepara) {
  const QString base = NovaBaseVoran();
  // prepara runs before the settings below are written, so a key written in both places ends with
  // the value from here. A test that needs another PortaSerial has to write it after this function
  // returns.
  if (prepara) prepara(base);
  GravaDBCLocal(base);
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  registro.WriteInteger("Ergometro", "Modelo", 3);
  registro.WriteInteger("Ergometro", "PortaSerial", 3);
  registro.WriteBool("Ergometro", "ControleAutomatico", true);
  registro.WriteInteger("Unidades", "UnidadeVelocidade", 1);
  registro.WriteInteger("Geral", "Tipo Analisador", 0);
}

// Finds the program's own settings form among the existing widgets, hidden ones included, so a
// test can change settings without opening the dialog. It works only while the program runs, and
// the reference belongs to that run; with no such form it throws.
TpFrmDialogoConfigGerais& Configuracao() {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* c = qobject_cast<TpFrmDialogoConfigGerais*>(w)) return *c;
  throw std::logic_error("sem configuração");
}

// Runs the program with the simulated treadmill on COM3 and hands the window to the test.
void ComConsole(const std::function<void(TpJanelaMonitorECG&, SimEsteiraKT&)>& teste,
                const std::function<void(const QString&)>& prepara = {}) {
  PastasNovas pastas;
  PreparaEsteiraConsole(prepara);
  SimEsteiraKT sim(3);
  ASSERT_TRUE(sim.LigaPorta(3));
  RespondedorFila saida;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    {
      // The test's responder lives only in this block and is gone before the exit answer is queued
      // in saida, which keeps the questions of the test apart from the one on closing. A failed
      // ASSERT in the test returns only from its lambda, so the window is still closed and the
      // program still ends.
      RespondedorFila respostas;
      teste(janela, sim);
    }
    saida.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  // Empties the replaced windows, some of which hold references to locals of a test that has ended
  // by now.
  JanelasConsole() = {};
}

// The settings dialog answered by the test: the change is made and, on OK, marked.
void DialogoResponde(const std::function<void(TpFrmDialogoConfigGerais&)>& altera, bool ok) {
  // altera is captured by value because the replacement runs later, when AplicaConfiguracoes opens
  // the settings. With ok false the fields altera changed stay changed; only the mark is left out.
  JanelasConsole().Configuracoes = [altera, ok](QWidget*, const QString&) {
    TpFrmDialogoConfigGerais& c = Configuracao();
    altera(c);
    if (ok) c.AlteracoesPendentes = true;
  };
}

// The resets of the start (opening, then the idle mode) have arrived; the bytes are forgotten.
// Called before anything reopens the port: a reopen flushes what the line has not delivered yet.
int Assenta(SimEsteiraKT& sim) {
  // The count is read after Limpa() and is the base that callers subtract from later counts.
  // Without the wait, a reset from the start could arrive late and be taken for one caused by the
  // test.
  EXPECT_TRUE(EsperaAte([&] { return sim.Reinicios() >= 2; }, 10000));
  sim.Limpa();
  return sim.Reinicios();
}

// Gives each question as "title: text" in the order asked, for example "Voran: abc não é um valor
// válido!", so one comparison covers caption, text and number of messages.
QStringList Titulos(const RespondedorFila& r) {
  QStringList t;
  for (const PerguntaDialogo& p : r.Perguntas()) t << p.titulo + ": " + p.texto;
  return t;
}
}  // namespace

// Settings that do not concern the treadmill leave the running belt alone.
TEST(ConfiguracoesConsole, SoAPortaDoOximetroNaoReiniciaAEsteira) {
  ComConsole([](TpJanelaMonitorECG& janela, SimEsteiraKT& sim) {
    TEsteira* e = janela.Esteira();
    ASSERT_TRUE(e->Habilita(true));
    e->SetVelocidade(1);
    // The belt has to be running at 1 km/h before the settings change; on a belt still at rest the
    // final speed check could not show an interruption.
    ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 1.0f; }, 5000));
    const int reinicios = sim.Reinicios();
    // Adding one to the loaded port makes it a real change whatever value the settings had.
    DialogoResponde([](TpFrmDialogoConfigGerais& c) { c.PortaOximetro = c.PortaOximetro + 1; }, true);
    janela.AplicaConfiguracoes("pTabSheetOximetro");
    // Gives a wrong reset time to travel to the simulator. Checked at once, the count could look
    // unchanged merely because the byte was still on its way.
    QTest::qWait(400);
    EXPECT_EQ(janela.Esteira(), e);
    EXPECT_TRUE(e->Habilitada());
    EXPECT_EQ(sim.Reinicios(), reinicios);
    EXPECT_EQ(sim.Velocidade(), 1.0f);
  });
}

// One outcome of the settings dialog: what was changed, whether it was confirmed, and what the
// treadmill, the user and the menu must see of it afterwards.
struct CasoConfiguracao {
  const char* Nome;
  std::function<void(TpFrmDialogoConfigGerais&)> Altera;
  bool Ok;
  int Reinicios;          // reset bytes the treadmill gets
  QString Mensagem;       // "caption: text" shown, empty for none
  int MenuKelvanor300;    // -1 untouched, 0 hidden, 1 shown
  // True where not one byte may reach the simulator after Assenta; false leaves the bytes
  // unchecked, not required.
  bool NadaEnviado = false;
  bool Reaberta = false;  // the treadmill reopened, its hold flags cleared
};

class AplicacaoConfiguracoes : public ::testing::TestWithParam<CasoConfiguracao> {};

TEST_P(AplicacaoConfiguracoes, Tabela) {
  const CasoConfiguracao& caso = GetParam();
  ComConsole([&](TpJanelaMonitorECG& janela, SimEsteiraKT& sim) {
    RespondedorFila respostas;
    // With Ok false the mark is therefore still set when the dialog returns, and the cancel row
    // checks that a mark left from before is not taken for a confirmation.
    Configuracao().AlteracoesPendentes = true;  // an earlier dialog was confirmed
    const int reinicios = Assenta(sim);
    DialogoResponde(caso.Altera, caso.Ok);
    // Both holds are switched on so that a reopening shows: it must clear them, while a change
    // that leaves the treadmill alone must keep them. They are switched off again once checked.
    janela.LimitacaoAtiva = janela.VelRepousoAtiva = true;
    janela.AplicaConfiguracoes("pTabSheetGeral");
    EXPECT_EQ(janela.LimitacaoAtiva, !caso.Reaberta);
    EXPECT_EQ(janela.VelRepousoAtiva, !caso.Reaberta);
    janela.LimitacaoAtiva = janela.VelRepousoAtiva = false;
    QTest::qWait(300);
    // Only resets after the base from Assenta count. The row that changes to another KT model
    // expects exactly one, the row with the absent port none.
    EXPECT_EQ(sim.Reinicios() - reinicios, caso.Reinicios);
    if (caso.NadaEnviado) {
      EXPECT_TRUE(sim.Recebidos().isEmpty());
    }
    const QStringList mensagens = Titulos(respostas);
    if (caso.Mensagem.isEmpty()) {
      EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join("|").toStdString();
    } else {
      EXPECT_EQ(mensagens, QStringList{caso.Mensagem});
    }
    // A value of -1 skips the check, for rows that say nothing about the maintenance item.
    if (caso.MenuKelvanor300 >= 0) {
      EXPECT_EQ(janela.Acao("pMenuItemKelvanor300")->isVisible(), caso.MenuKelvanor300 == 1);
    }
  });
}

// Starts with the caption "Erro: " because Titulos joins caption and text. The 7 is the port
// chosen by the PortaAusente row, where no simulator is connected.
const QString MSG_COM7 = QString::fromUtf8(
    "Erro: A porta serial de comunicação com a esteira - COM7 - não pode ser aberta.\n"
    "Certifique-se de que ela se encontra instalada corretamente\n"
    "e que não esteja sendo usada por um outro dispositivo.");

INSTANTIATE_TEST_SUITE_P(
    Console, AplicacaoConfiguracoes,
    ::testing::Values(
        CasoConfiguracao{"CancelarComAlteracoesNaoTocaNaEsteira", [](TpFrmDialogoConfigGerais&) {}, false, 0, {}, -1, true},
        CasoConfiguracao{"PortaDoEletroPedeReinicio",
                         [](TpFrmDialogoConfigGerais& c) { c.PortaEletro = c.PortaEletro + 1; }, true, 0,
                         QString::fromUtf8("Atenção: Você deve reiniciar o Tolvex Voran para que a nova "
                                           "configuração do eletro tenha efeito."),
                         -1, true},
        CasoConfiguracao{"PortaAusente", [](TpFrmDialogoConfigGerais& c) { c.PortaSerial = 7; }, true, 0, MSG_COM7,
                         -1, false, true},
        CasoConfiguracao{"Kelvanor300ComLubrificacao",
                         [](TpFrmDialogoConfigGerais& c) {
                           // The automatic control written by PreparaEsteiraConsole is the
                           // remaining condition for showing the item. The simulator on the line
                           // is still a KT, and the row expects no further reset byte although the
                           // treadmill is reopened.
                           c.Modelo = ESTEIRA_KELVANOR_300;
                           c.LubrificacaoAutomatica = true;
                         },
                         true, 0, {}, 1, false, true},
        CasoConfiguracao{"Kelvanor300SemLubrificacao",
                         [](TpFrmDialogoConfigGerais& c) {
                           // Differs from the row above only in the lubrication, which alone must
                           // hide the item.
                           c.Modelo = ESTEIRA_KELVANOR_300;
                           c.LubrificacaoAutomatica = false;
                         },
                         true, 0, {}, 0, false, true},
        CasoConfiguracao{"MudarOModeloReabre", [](TpFrmDialogoConfigGerais& c) { c.Modelo = ESTEIRA_KT_SATL; },
                         true, 1, {}, 0, false, true},
        CasoConfiguracao{"Bicicleta", [](TpFrmDialogoConfigGerais& c) { c.TipoErgometro = 1; }, true, 0, {}, 0}),
    [](const ::testing::TestParamInfo<CasoConfiguracao>& info) { return std::string(info.param.Nome); });

// A protocol change zeroes the stage and the clock.
TEST(ConfiguracoesConsole, MudancaDeProtocoloZeraEstagioERelogio) {
  ComConsole([](TpJanelaMonitorECG& janela, SimEsteiraKT&) {
    // A stage other than 0 and a few clock ticks give the protocol change something to zero.
    janela.IndiceEstagio = 2;
    janela.Cronometro.Zera();
    for (int i = 0; i < 3; ++i) janela.OnTimerCronometro();
    // Delivers what the ticks may have posted to the window before the change is applied, so that
    // a late update cannot follow the zeroing.
    QCoreApplication::processEvents();
    DialogoResponde([](TpFrmDialogoConfigGerais& c) { c.ProtocoloAtivoEsteira = c.ProtocoloAtivoEsteira + 1; },
                    true);
    janela.AplicaConfiguracoes("pTabSheetProtocolos");
    EXPECT_EQ(janela.IndiceEstagio, 0);
    EXPECT_EQ(janela.Cronometro.Segundos(), 0);
  });
}

namespace {
// The name must be that of a line edit, since callers use the result directly and the cast gives
// null for another kind of control.
QLineEdit* Entrada(TpJanelaMonitorECG& janela, const char* nome) {
  return qobject_cast<QLineEdit*>(janela.Controle(nome));
}

// Types the text into the entry and presses Enter.
void Digita(TpJanelaMonitorECG& janela, const char* nome, const QString& texto) {
  // The entry is enabled first because a disabled widget takes no keys, and cleared because
  // keyClicks inserts at the cursor and would add to the old text. Enter then confirms the value
  // as it does for a user.
  QLineEdit* e = Entrada(janela, nome);
  e->setEnabled(true);
  e->clear();
  e->setFocus();
  QTest::keyClicks(e, texto);
  QTest::keyClick(e, Qt::Key_Return);
}
}  // namespace

// One typed text with its model and unit, and the state expected after Enter. Velocidade is in
// km/h whatever the unit of the entry.
struct CasoEntrada {
  const char* Nome;
  const char* Edit;
  int Modelo;
  int Unidade;            // UnidadeVelocidade
  QString Texto;          // typed
  QString Mostrado;       // the entry afterwards
  float Velocidade, Inclinacao;  // VelocidadeTreino, InclinacaoTreino afterwards
  QString Mensagem;
};

class EntradasEsteira : public ::testing::TestWithParam<CasoEntrada> {};

// The clock is stopped: values are kept, nothing reaches the belt.
TEST_P(EntradasEsteira, Tabela) {
  const CasoEntrada& caso = GetParam();
  ComConsole([&](TpJanelaMonitorECG& janela, SimEsteiraKT& sim) {
    RespondedorFila respostas;
    Assenta(sim);
    Configuracao().UnidadeVelocidade = caso.Unidade;
    janela.Esteira()->SetModelo(caso.Modelo);
    // Known values in force before typing. A rejected text must leave them as they are, which is
    // why the rows with a message expect 2 and 3 again.
    janela.VelocidadeTreino = 2;
    janela.InclinacaoTreino = 3;
    Digita(janela, caso.Edit, caso.Texto);
    EXPECT_EQ(Entrada(janela, caso.Edit)->text(), caso.Mostrado);
    EXPECT_NEAR(janela.VelocidadeTreino, caso.Velocidade, 0.001f);
    EXPECT_NEAR(janela.InclinacaoTreino, caso.Inclinacao, 0.001f);
    const QStringList mensagens = Titulos(respostas);
    if (caso.Mensagem.isEmpty()) {
      EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join("|").toStdString();
    } else {
      // ASSERT on the size comes first, because mensagens[0] does not exist when no message was
      // shown.
      ASSERT_EQ(mensagens.size(), 1);
      EXPECT_TRUE(mensagens[0].contains(caso.Mensagem)) << mensagens[0].toStdString();
    }
    QTest::qWait(100);
    EXPECT_EQ(janela.Esteira()->VelocidadeAtual(), 0.0f);
    EXPECT_EQ(sim.Velocidade(), 0.0f);
  });
}

// With Unidade 0 the entry is in mph and the stored speed in km/h: 5 mph becomes 5 x 1.609344 =
// 8.04672, and the 2 km/h in force come back as 2 / 1.609344 = 1.24, shown as "1,2". The grade
// limit is checked on the typed value: 26,05 is refused, not rounded to 26,0. In "-7.5" the minus
// is dropped and the point becomes a comma, giving 7.5.
INSTANTIATE_TEST_SUITE_P(
    Console, EntradasEsteira,
    ::testing::Values(
        CasoEntrada{"DozeKmhGuardado", "pEditVelocidade", 3, 1, "12", "12,0", 12, 3, {}},
        CasoEntrada{"PontoViraVirgulaEMenosSome", "pEditVelocidade", 3, 1, "-7.5", "7,5", 7.5f, 3, {}},
        CasoEntrada{"NoveMphForaDoLimite", "pEditVelocidade", 0, 0, "9", "1,2", 2, 3,
                    "Voran: A velocidade deve estar entre 0 e 6,2 mph."},
        CasoEntrada{"CincoMph", "pEditVelocidade", 3, 0, "5", "5,0", 8.04672f, 3, {}},
        CasoEntrada{"InclinacaoMaxima", "pEditInclinacao", 3, 1, "26", "26,0", 2, 26, {}},
        CasoEntrada{"InclinacaoAcimaDaMaxima", "pEditInclinacao", 3, 1, "26,05", "3,0", 2, 3,
                    "Voran: A inclinação da esteira deve estar entre 0 e 26,0 %."},
        // A text that is not a number: one message, and the value in force back in the entry.
        CasoEntrada{"TextoQueNaoENumero", "pEditVelocidade", 3, 1, "abc", "2,0", 2, 3,
                    "Voran: abc não é um valor válido!"},
        CasoEntrada{"TextoQueNaoENumeroEmMph", "pEditVelocidade", 3, 0, "x", "1,2", 2, 3,
                    "Voran: x não é um valor válido!"},
        CasoEntrada{"InclinacaoQueNaoENumero", "pEditInclinacao", 3, 1, "abc", "3,0", 2, 3,
                    "Voran: abc não é um valor válido!"}),
    [](const ::testing::TestParamInfo<CasoEntrada>& info) { return std::string(info.param.Nome); });

// A text that is not a number confirmed with Enter, with the real message box as a person sees it:
// the box comes once (its focus is not the entry being left again), and the entry shows the value
// in force again.
TEST(EntradasEsteiraReais, TextoQueNaoENumeroDaUmaSoMensagem) {
  ComConsole([](TpJanelaMonitorECG& janela, SimEsteiraKT&) {
    Configuracao().UnidadeVelocidade = 1;
    janela.VelocidadeTreino = 2;
    QApplication::setActiveWindow(&janela);
    // Takes away the scripted answers, so that a real QMessageBox opens and the focus moves as it
    // would for a user.
    InstalaRespondedor(nullptr);
    QStringList caixas;
    {
      const auto resposta = RespondeA<QMessageBox>([&](QMessageBox* caixa) {
        // The property marks a box already seen, so meeting the same box again does not list it
        // twice. A second box would be another object without the mark and would be listed.
        if (!caixa->property("vista").toBool()) caixas << caixa->text();
        caixa->setProperty("vista", true);
        caixa->button(QMessageBox::Ok)->click();
      });
      QLineEdit* e = Entrada(janela, "pEditVelocidade");
      e->setEnabled(true);
      e->setFocus();
      e->selectAll();
      QTest::keyClicks(e, "abc");
      QTest::keyClick(e, Qt::Key_Return);
      // Lets a second box caused by the focus change appear while the responder is still there to
      // list and close it.
      QApplication::processEvents();
    }
    EXPECT_EQ(caixas, QStringList({QStringLiteral("abc não é um valor válido!")}));
    EXPECT_EQ(Entrada(janela, "pEditVelocidade")->text(), "2,0");
  });
}

// Ramp ticks fired directly: one step per tick up to the final value, then on to the
// treadmill's maximum when the protocol ramps that quantity.
TEST(RampaConsole, TicksDeVelocidadeInclinacaoECarga) {
  ComConsole([](TpJanelaMonitorECG& janela, SimEsteiraKT& sim) {
    TEsteira* e = janela.Esteira();
    ASSERT_TRUE(e->Habilita(true));
    // The ramp is set up by hand and its timers are not started, so the ticks below run one after
    // another in this thread. From 3 to 6 km/h in 30 steps makes 0.1 km/h per tick.
    janela.ParametrosRampa.VelocidadeFinal = 6.0f;
    janela.ParametrosRampa.PassosVelocidade = 30;
    janela.ParametrosRampa.InclinacaoFinal = 2.0f;
    janela.ParametrosRampa.PassosInclinacao = 0;
    janela.VelocidadeRampa = 3.0f;
    janela.InclinacaoRampa = 2.0f;
    // Thirty ticks end exactly on the final speed, 3 + 30 x 0.1 = 6, and the treadmill is
    // commanded to the same value.
    for (int i = 0; i < 30; ++i) janela.OnTimerRampaVelocidade();
    EXPECT_NEAR(janela.VelocidadeRampa, 6.0f, 0.01f);
    EXPECT_NEAR(e->VelocidadeAtual(), 6.0f, 0.01f);
    janela.OnTimerRampaVelocidade();
    EXPECT_NEAR(janela.VelocidadeRampa, 6.1f, 0.01f);
    // From 6.1 km/h, 179 ticks reach the model's 24 km/h; the remaining ones show that the ramp
    // stays at the maximum instead of growing past it.
    for (int i = 0; i < 300; ++i) janela.OnTimerRampaVelocidade();
    EXPECT_NEAR(janela.VelocidadeRampa, 24.0f, 0.01f);
    EXPECT_EQ(e->VelocidadeAtual(), 24.0f);
    // With PassosInclinacao at 0 the protocol does not ramp the grade, so its ticks must leave 2 %
    // where it is instead of climbing to the maximum.
    for (int i = 0; i < 10; ++i) janela.OnTimerRampaInclinacao();
    EXPECT_EQ(janela.InclinacaoRampa, 2.0f);
    // The belt needs time to accelerate, so only the start of its movement is awaited, not the 24
    // km/h.
    ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() >= 0.5f; }, 5000));
  });
}

TEST(RampaConsole, CargaDaBicicletaDe50A150EDepoisAte1000) {
  ComConsole([](TpJanelaMonitorECG& janela, SimEsteiraKT&) {
    // On the bicycle VelocidadeRampa carries the load. From 50 to 150 in 20 steps makes 5 per
    // tick; another 170 ticks reach 1000, and the rest of the 400 show that it stays there.
    Configuracao().TipoErgometro = 1;
    janela.ParametrosRampa.CargaFinal = 150;
    janela.ParametrosRampa.PassosCarga = 20;
    janela.VelocidadeRampa = 50;
    for (int i = 0; i < 20; ++i) janela.OnTimerRampaVelocidade();
    EXPECT_NEAR(janela.CargaAtual, 150, 0.01f);
    for (int i = 0; i < 400; ++i) janela.OnTimerRampaVelocidade();
    EXPECT_NEAR(janela.CargaAtual, 1000, 0.01f);
    // The treadmill setting is put back before the program is closed.
    Configuracao().TipoErgometro = 0;
  });
}

// The restart probes the port with one 0x00 byte; a working port changes nothing.
TEST(ReinicioEsteira, PortaQueFuncionaSoRecebeASonda) {
  ComConsole([](TpJanelaMonitorECG& janela, SimEsteiraKT& sim) {
    Assenta(sim);
    // The name marks this driver object. A replacement would not carry it, so finding it
    // afterwards proves that the restart kept the driver.
    janela.Esteira()->setObjectName("primeira");
    janela.ReiniciarEsteira();
    EXPECT_EQ(janela.Esteira()->objectName(), "primeira");
    ASSERT_TRUE(EsperaAte([&] { return !sim.Recebidos().isEmpty(); }, 5000));
    // The first byte may be followed by others; the pause lets them arrive, so that the comparison
    // can prove the probe came alone.
    QTest::qWait(100);
    // Built from a count and a character because a text literal would end at the zero byte and
    // give an empty array.
    EXPECT_EQ(sim.Recebidos(), QByteArray(1, '\0'));
  });
}

// The treadmill gone mid-ramp: the ramp timers stop before the driver is released, the
// new driver is disabled and its port cannot be opened.
TEST(ReinicioEsteira, SimuladorPerdidoNaRampa) {
  ComConsole([](TpJanelaMonitorECG& janela, SimEsteiraKT& sim) {
    RespondedorFila respostas;
    TEsteira* antiga = janela.Esteira();
    antiga->setObjectName("antiga");  // a new driver may take the same address
    ASSERT_TRUE(antiga->Habilita(true));
    janela.ParametrosRampa.VelocidadeFinal = 10;
    janela.ParametrosRampa.PassosVelocidade = 70;
    janela.VelocidadeRampa = 3;
    janela.PausaReinicioEsteiraMs = 0;
    janela.IniciaRampa();
    sim.Desconecta();
    // The restart must find the port already lost: as the test above shows, a working port leaves
    // the driver in place.
    ASSERT_TRUE(EsperaAte([&] { return !antiga->PortaAberta(); }, 5000));
    // Shows that the ramp was running before the restart; otherwise the stopped timers checked
    // below would prove nothing.
    ASSERT_TRUE(janela.TimerRampaVelocidade()->Habilitado());
    janela.ReiniciarEsteira();
    EXPECT_FALSE(janela.TimerRampaVelocidade()->Habilitado());
    EXPECT_FALSE(janela.TimerRampaInclinacao()->Habilitado());
    EXPECT_NE(janela.Esteira()->objectName(), "antiga");
    EXPECT_FALSE(janela.Esteira()->Habilitada());
    EXPECT_FALSE(janela.Esteira()->PortaAberta());
    const QStringList mensagens = Titulos(respostas);
    // Looks for this message among those shown, since losing the treadmill may bring others as
    // well.
    EXPECT_TRUE(mensagens.contains(QString::fromUtf8(
        "Atenção!: A porta serial de comunicação com a esteira ( COM3 ) não pode ser aberta.\n"
        "Certifique-se de que ela se encontra instalada corretamente\n"
        "e que não esteja sendo usada por um outro dispositivo.")))
        << mensagens.join("|").toStdString();
  });
}

namespace {
// The treadmill ramp protocol 70 (km/h), with its one stage row.
void GravaProtocoloRampa(const QString& base) {
  ConexaoBase c(base);
  c.ExecSQL("INSERT INTO PROTOCOLOS (NOME, NUMERO, ERGOMETRO, TIPO, TIPO_VELOCIDADE) "
            "VALUES ('Rampa Teste', 70, 'Esteira', 'Rampa', 'km/h')");
  c.ExecSQL("INSERT INTO ESTAGIOS (NUMEROPROTOCOLO, NUMEROESTAGIO, TEMPO, VELOCIDADE, ELEVACAO) "
            "VALUES (70, 1, '10:00', 3, 1)");
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  // Makes the protocol active in the settings, so this function has to run before the program
  // starts; tests pass it as prepara or call it from there.
  registro.WriteInteger("Protocolo", "ProtocoloAtivoEsteira", 70);
}
}  // namespace

// Stopping the ramp clears its values; pausing it (a hold, the ramp adjustment) keeps them.
TEST(RampaConsole, ParadaZeraEPausaGuarda) {
  ComConsole([](TpJanelaMonitorECG& janela, SimEsteiraKT&) {
    // The same steps run for the treadmill (0) and the bicycle (1), because stopping differs: both
    // lose VelocidadeRampa, but on the bicycle InclinacaoRampa keeps its 3.
    for (int ergometro : {0, 1}) {
      Configuracao().TipoErgometro = ergometro;
      janela.VelocidadeRampa = 5;
      janela.InclinacaoRampa = 3;
      janela.PausaRampa();
      EXPECT_EQ(janela.VelocidadeRampa, 5.0f);
      EXPECT_EQ(janela.InclinacaoRampa, 3.0f);
      janela.ParaRampa();
      EXPECT_EQ(janela.VelocidadeRampa, 0.0f);
      EXPECT_EQ(janela.InclinacaoRampa, ergometro == 0 ? 0.0f : 3.0f) << "ergometer " << ergometro;
    }
    Configuracao().TipoErgometro = 0;
  });
}

// A ramp exercise in a live exam: the controls form's ramp buttons follow the clock, a
// stopped clock keeps the ramp where it was, and recovery stops and clears it.
TEST(RampaConsole, BotoesSeguemORelogioERecuperacaoZeraARampa) {
  ComConsole(
      [](TpJanelaMonitorECG& janela, SimEsteiraKT& sim) {
        SubstituiJanelasPaciente("Paciente Rampa", 70);
        // Replaces the window that asks for the ramp. Speed goes from 3 to 6 in 30 steps of 0.1,
        // grade from 1 to 5 in 8 steps of 0.5. With an hour per step the timers do not fire during
        // the test, so the ramp moves only by the ticks called below.
        JanelasConsole().ProtocoloRampa = [](QWidget*, TParametrosRampa& p) {
          p.VelocidadeInicial = 3;
          p.VelocidadeFinal = 6;
          p.PassosVelocidade = 30;
          p.SegundosPorPassoVelocidade = 3600;
          p.InclinacaoInicial = 1;
          p.InclinacaoFinal = 5;
          p.PassosInclinacao = 8;
          p.SegundosPorPassoInclinacao = 3600;
          return 1;
        };
        // An hour between clock ticks keeps the exam clock from advancing by itself while the
        // buttons are checked.
        janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
        janela.Acao("pMenuItemNovo")->trigger();
        ASSERT_EQ(janela.ModoDoExame(), MODO_EXAME);
        janela.SelecionaProtocoloAtivo();
        QPushButton* botoes[] = {pFrmControles->pBotaoAjustaRampa, pFrmControles->pBotaoMudaRampa};
        const auto botoesHabilitados = [&](bool esperado) {
          for (QPushButton* b : botoes) EXPECT_EQ(b->isEnabled(), esperado) << b->objectName().toStdString();
        };
        // The clock is started in phase 20 and the change to phase 30 then begins the ramp
        // exercise; the ASSERT stops here if the exam did not get there.
        janela.MudaFase(20);
        janela.pBotaoIniciaParaCronoClick();
        janela.MudaFase(30);
        ASSERT_EQ(janela.Fase, 30);
        botoesHabilitados(true);
        EXPECT_TRUE(janela.TimerRampaVelocidade()->Habilitado());
        EXPECT_TRUE(janela.TimerRampaInclinacao()->Habilitado());
        // One tick of each ramp: speed 3 + 0.1 = 3.1 and grade 1 + 0.5 = 1.5, the values that must
        // survive the stopped clock.
        janela.OnTimerRampaVelocidade();
        janela.OnTimerRampaInclinacao();
        ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() > 0; }, 5000));

        janela.pBotaoIniciaParaCronoClick();
        botoesHabilitados(false);
        EXPECT_FALSE(janela.TimerRampaVelocidade()->Habilitado());
        EXPECT_FALSE(janela.TimerRampaInclinacao()->Habilitado());
        EXPECT_NEAR(janela.VelocidadeRampa, 3.1f, 0.001f);
        EXPECT_NEAR(janela.InclinacaoRampa, 1.5f, 0.001f);

        // The same button starts the clock again. The ramp has to go on from 3.1, not from the
        // initial 3.
        janela.pBotaoIniciaParaCronoClick();
        botoesHabilitados(true);
        EXPECT_TRUE(janela.TimerRampaVelocidade()->Habilitado());
        EXPECT_NEAR(janela.VelocidadeRampa, 3.1f, 0.001f);

        janela.MudaFase(40);
        botoesHabilitados(false);
        EXPECT_FALSE(janela.TimerRampaVelocidade()->Habilitado());
        EXPECT_FALSE(janela.TimerRampaInclinacao()->Habilitado());
        EXPECT_EQ(janela.VelocidadeRampa, 0.0f);
        EXPECT_EQ(janela.InclinacaoRampa, 0.0f);
        // The button toggles, so it is pressed only when the clock still runs; otherwise it would
        // start the clock just before closing.
        if (janela.CronometroRodando()) janela.pBotaoIniciaParaCronoClick();
        JanelasConsole().ProtocoloRampa = {};
      },
      GravaProtocoloRampa);
}

// The "Controles" button of a live ramp exercise, with the real controls form and ramp
// adjustment dialog: the beep box against the setting, the ramp adjusted down, up while it
// still rises and above its end, and new ramp steps for the timers.
TEST(ControlesConsole, BeepEAjustesDaRampaPelaJanela) {
  // Declared outside ComConsole so that it outlives the program that uses it; it is created in
  // prepara, when the fresh folders exist and the program has not started yet.
  std::unique_ptr<SimModuloUSB> modulo;  // on the bus of the program's fresh folders
  ComConsole(
      [](TpJanelaMonitorECG& janela, SimEsteiraKT& sim) {
        // The beep checks need a connected module, so the test ends here if the program started
        // without one.
        ASSERT_FALSE(janela.SemEletro);
        SubstituiJanelasPaciente("Paciente Controles", 70);
        // The replacement below captures these by reference; changing them later changes what the
        // next ramp dialog returns.
        float segundosVelocidade = 3600, segundosInclinacao = 3600;
        JanelasConsole().ProtocoloRampa = [&](QWidget*, TParametrosRampa& p) {
          p.VelocidadeInicial = 3;
          p.VelocidadeFinal = 6;
          p.PassosVelocidade = 30;
          p.SegundosPorPassoVelocidade = segundosVelocidade;
          p.InclinacaoInicial = 1;
          p.InclinacaoFinal = 5;
          p.PassosInclinacao = 8;
          p.SegundosPorPassoInclinacao = segundosInclinacao;
          return 1;
        };
        janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
        janela.Acao("pMenuItemNovo")->trigger();
        ASSERT_EQ(janela.ModoDoExame(), MODO_EXAME);
        janela.SelecionaProtocoloAtivo();
        janela.MudaFase(20);
        janela.pBotaoIniciaParaCronoClick();
        janela.MudaFase(30);
        ASSERT_EQ(janela.Fase, 30);
        auto* controles = janela.findChild<QPushButton*>("pBotaoControles");
        ASSERT_TRUE(controles->isEnabled());
        EXPECT_EQ(controles->text(), "Controles");
        EXPECT_EQ(controles->toolTip(), "Exibir o painel de controles/ Finalizar o teste");
        TpFrmDialogoConfigGerais& config = Configuracao();

        // The module's beep follows the box; the setting changes only when it differs.
        const struct {
          bool Configuracao, Caixa, Alterada;
        } beeps[] = {{false, true, true}, {true, true, false}, {true, false, true}, {false, false, false}};
        for (const auto& b : beeps) {
          config.BeepBatimento = b.Configuracao;
          config.AlteracoesPendentes = false;
          // Starts as the opposite of the expected value, so the check fails if the script never
          // reaches the form.
          bool marcadaAoAbrir = !b.Configuracao;
          // The script is set up before the click because the form is modal: the click returns
          // only after the script has pressed OK.
          RoteiroModal roteiro({[&](QWidget* w) {
            auto* f = qobject_cast<TpFrmControles*>(w);
            ASSERT_NE(f, nullptr);
            marcadaAoAbrir = f->pCheckBoxBeep->isChecked();
            f->pCheckBoxBeep->setChecked(b.Caixa);
            f->pBotaoOK->click();
          }});
          QTest::mouseClick(controles, Qt::LeftButton);
          EXPECT_EQ(roteiro.Executados(), 1);
          EXPECT_EQ(marcadaAoAbrir, b.Configuracao);
          // The module has to follow the box in each of the four rows, also where the setting does
          // not change and nothing is marked as pending.
          EXPECT_EQ(janela.Eletro()->BeepLigado(), b.Caixa) << b.Configuracao << b.Caixa;
          EXPECT_EQ(config.BeepBatimento, b.Caixa);
          EXPECT_EQ(config.AlteracoesPendentes, b.Alterada) << b.Configuracao << b.Caixa;
        }

        // Ramp speed, final speed and typed speed: the final speed and the speed steps left after.
        const struct {
          // Steps left are the distance to the end divided by the 0.1 km/h step. Lowered from 6 to
          // 5, the ramp ends at 5 with no steps; raised to 7 below the end of 8, it has (8 - 7) /
          // 0.1 = 10 left; raised to 9 above the end, the end moves to 9 with none left.
          float Rampa, Final, Ajustada, FinalDepois;
          int Passos;
        } ajustes[] = {{6, 8, 5, 5, 0}, {6, 8, 7, 8, 10}, {8, 8, 9, 9, 0}};
        for (const auto& a : ajustes) {
          janela.VelocidadeRampa = a.Rampa;
          janela.ParametrosRampa.VelocidadeFinal = a.Final;
          // Two scripted windows, one inside the other: the click in the controls form opens the
          // adjustment dialog, which the second step fills in and closes before the first click
          // returns.
          RoteiroModal roteiro({[](QWidget* w) { qobject_cast<TpFrmControles*>(w)->pBotaoAjustaRampa->click(); },
                                [&](QWidget* w) {
                                  auto* d = qobject_cast<TpFrmAjusteDaRampa*>(w);
                                  ASSERT_NE(d, nullptr);
                                  // Selecting the old text makes the typed digits replace it, and
                                  // Enter confirms the entry before OK is pressed.
                                  d->pEditVelDesejada->selectAll();
                                  QTest::keyClicks(d->pEditVelDesejada, QString::number(a.Ajustada));
                                  QTest::keyClick(d->pEditVelDesejada, Qt::Key_Return);
                                  d->pBotaoOK->click();
                                }});
          QTest::mouseClick(controles, Qt::LeftButton);
          EXPECT_EQ(roteiro.Executados(), 2);
          EXPECT_EQ(janela.VelocidadeRampa, a.Ajustada);
          EXPECT_EQ(janela.ParametrosRampa.VelocidadeFinal, a.FinalDepois) << a.Rampa << a.Final << a.Ajustada;
          EXPECT_EQ(janela.ParametrosRampa.PassosVelocidade, a.Passos) << a.Rampa << a.Final << a.Ajustada;
          EXPECT_TRUE(janela.TimerRampaVelocidade()->Habilitado());
          EXPECT_TRUE(janela.TimerRampaInclinacao()->Habilitado());
          EXPECT_EQ(janela.Esteira()->VelocidadeAtual(), a.Ajustada);
        }

        // New ramp steps: 7.5 s per speed step gives the speed timer 7500 ms; a grade ramp
        // without steps leaves its timer stopped.
        segundosVelocidade = 7.5f;
        segundosInclinacao = 0;
        RoteiroModal roteiro({[](QWidget* w) { qobject_cast<TpFrmControles*>(w)->pBotaoMudaRampa->click(); }});
        QTest::mouseClick(controles, Qt::LeftButton);
        EXPECT_EQ(roteiro.Executados(), 1);
        EXPECT_EQ(janela.TimerRampaVelocidade()->Intervalo(), 7500);
        EXPECT_TRUE(janela.TimerRampaVelocidade()->Habilitado());
        EXPECT_FALSE(janela.TimerRampaInclinacao()->Habilitado());
        // A new ramp starts again from its initial values, 3 km/h and 1 %, and drops the 9 km/h
        // left by the last adjustment.
        EXPECT_EQ(janela.Esteira()->VelocidadeAtual(), 3.0f);
        EXPECT_EQ(janela.Esteira()->InclinacaoAtual(), 1.0f);
        EXPECT_TRUE(EsperaAte([&] { return sim.Velocidade() > 0; }, 5000));

        if (janela.CronometroRodando()) janela.pBotaoIniciaParaCronoClick();
        // Removed here because the replacement refers to the two step variables, which end with
        // this lambda.
        JanelasConsole().ProtocoloRampa = {};
      },
      [&modulo](const QString& base) {
        // The protocol goes into the database and the module onto the bus here, since both must be
        // there when the program starts.
        GravaProtocoloRampa(base);
        SimModuloUSB::Config acelerado;
        acelerado.Velocidade = 10;
        modulo = std::make_unique<SimModuloUSB>(acelerado);
        modulo->TocaEcg({});
      });
}

// The first activation opens the metabolic screen exactly when the settings say so.
TEST(ConsoleInicio, TelaMetabolicaSegueAConfiguracao) {
  // Each value gets a program run of its own, because the setting takes effect at the first
  // activation. Page 1 is the metabolic screen and page 0 the monitor.
  for (bool visivel : {true, false}) {
    ComConsole(
        [visivel](TpJanelaMonitorECG& janela, SimEsteiraKT&) {
          EXPECT_EQ(janela.Acao("pMenuItemGraficosMet")->isChecked(), visivel);
          EXPECT_EQ(janela.findChild<QStackedWidget*>("pPageControlTelas")->currentIndex(), visivel ? 1 : 0);
        },
        [visivel](const QString&) {
          TSettingsStore registro(TSettingsStore::ChavePrincipal);
          registro.WriteBool("Geral", "TelaGraficosVisivel", visivel);
        });
  }
}

// The channel names: the idle console takes the settings' names (the rhythm strip's name
// is its channel's); a live exam stores the configured names, and a settings change
// renames the exam on screen.
TEST(ConfiguracoesConsole, NomesDosCanaisNoExameENosDados) {
  ComConsole(
      [](TpJanelaMonitorECG& janela, SimEsteiraKT&) {
        TpFrmDialogoConfigGerais& c = Configuracao();
        ASSERT_EQ(c.NumeroDerivacoes, 12);
        ASSERT_EQ(c.NumeroCanalRitmo, 3);
        std::array<QString, 13> esperados;
        for (int i = 0; i < 13; ++i) esperados[static_cast<std::size_t>(i)] = c.NomeCanal13Derivacoes[i];
        // The thirteenth name belongs to the rhythm strip. NumeroCanalRitmo is 3 and counts from
        // zero, so the strip takes the name at index 3.
        esperados[12] = esperados[3];
        EXPECT_EQ(pDataModuleTolvex->NomesCanais, esperados);

        SubstituiJanelasPaciente("Paciente Nomes", 70);
        janela.Acao("pMenuItemNovo")->trigger();
        ASSERT_EQ(janela.ModoDoExame(), MODO_EXAME);
        DialogoResponde(
            [](TpFrmDialogoConfigGerais& d) {
              // These lists count from zero and the database fields from one: index 6 is stored in
              // NOMECANAL7_13DER and index 1 in NOMECANAL2_3DER.
              d.NomeCanal13Derivacoes[6] = "V1x";
              d.NomeCanal3Derivacoes[1] = "D2x";
              d.Nome1Derivacao = "Umax";
            },
            true);
        janela.AplicaConfiguracoes("pTabSheetNomesCanais");
        TClientDataSet& erg = pDataModuleTolvex->pTableErgometrias;
        EXPECT_EQ(erg.FieldByName("NOMECANAL7_13DER").AsString(), "V1x");
        EXPECT_EQ(erg.FieldByName("NOMECANAL2_3DER").AsString(), "D2x");
        EXPECT_EQ(erg.FieldByName("NOME1DERIVACAO").AsString(), "Umax");
        // With 12 leads the exam on screen takes its names from the 13-lead list, hence "V1x" at
        // index 6.
        EXPECT_EQ(pDataModuleTolvex->NomesCanais[6], "V1x");
      },
      [](const QString&) {
        TSettingsStore registro(TSettingsStore::ChavePrincipal);
        registro.WriteInteger("Geral", "NumeroDerivacoes", 12);
        registro.WriteInteger("Registro", "NumeroCanalRitmo", 3);
      });
}

// Ramp ticks on their timer thread while the GUI takes their refreshes: the treadmill lost,
// the restart stops them before it releases the driver, and the ramp stop ends them.
TEST(RampaConsole, TicksNoTimerAteOReinicioEAParada) {
  ComConsole([](TpJanelaMonitorECG& janela, SimEsteiraKT& sim) {
    RespondedorFila respostas;
    ASSERT_TRUE(janela.Esteira()->Habilita(true));
    janela.ParametrosRampa.VelocidadeFinal = 10;
    janela.ParametrosRampa.PassosVelocidade = 70;
    janela.ParametrosRampa.InclinacaoFinal = 10;
    janela.ParametrosRampa.PassosInclinacao = 20;
    janela.VelocidadeRampa = 3;
    janela.InclinacaoRampa = 0;
    janela.PausaReinicioEsteiraMs = 0;
    // Short intervals of 5 and 7 ms make ticks of both ramps run while the window is working,
    // unlike the tests that call the ticks by hand.
    janela.TimerRampaVelocidade()->AjustarFiIntervalo(5);
    janela.TimerRampaInclinacao()->AjustarFiIntervalo(7);
    janela.IniciaRampa();
    // Speed rises by 7 / 70 = 0.1 and grade by 10 / 20 = 0.5 per tick, so a handful of ticks of
    // each must have passed before the treadmill is taken away.
    ASSERT_TRUE(EsperaAte([&] { return janela.VelocidadeRampa > 3.5f && janela.InclinacaoRampa > 2; }, 5000));
    sim.Desconecta();
    ASSERT_TRUE(EsperaAte([&] { return !janela.Esteira()->PortaAberta(); }, 5000));
    janela.ReiniciarEsteira();
    EXPECT_FALSE(janela.TimerRampaVelocidade()->Habilitado());
    // After the restart the ramp is started anew, without a treadmill on the line, and must keep
    // counting until it is stopped.
    janela.IniciaRampa();
    const float antes = janela.VelocidadeRampa;
    ASSERT_TRUE(EsperaAte([&] { return janela.VelocidadeRampa > antes + 0.3f; }, 5000));
    janela.ParaRampa();
    // Covers several intervals of both timers, so a tick that outlived ParaRampa would show up as
    // a value other than 0.
    QTest::qWait(30);
    EXPECT_EQ(janela.VelocidadeRampa, 0.0f);
    EXPECT_EQ(janela.InclinacaoRampa, 0.0f);
  });
}

namespace {
// Stage protocol 60 (km/h) of three stages ending at 00:05, 00:10 and 00:15, made active, and
// protocol 61 of one stage.
void GravaProtocolosEstagios(const QString& base) {
  ConexaoBase c(base);
  c.ExecSQL(
      "INSERT INTO PROTOCOLOS (NOME, NUMERO, ERGOMETRO, TIPO, TIPO_VELOCIDADE) "
      "VALUES ('Tres', 60, 'Esteira', 'Estagios', 'km/h')");
  c.ExecSQL(
      "INSERT INTO PROTOCOLOS (NOME, NUMERO, ERGOMETRO, TIPO, TIPO_VELOCIDADE) "
      "VALUES ('Um', 61, 'Esteira', 'Estagios', 'km/h')");
  const struct {
    int protocolo, n;
    const char* tempo;
    double v, g;
  } estagios[] = {{60, 1, "00:05", 2.7, 10},
                  {60, 2, "00:10", 4.0, 12},
                  {60, 3, "00:15", 5.5, 14},
                  {61, 1, "00:05", 3.0, 5}};
  for (const auto& e : estagios)
    c.ExecSQL(
        "INSERT INTO ESTAGIOS (NUMEROPROTOCOLO, NUMEROESTAGIO, TEMPO, VELOCIDADE, ELEVACAO) VALUES (?, ?, ?, "
        "?, ?)",
        {e.protocolo, e.n, e.tempo, e.v, e.g});
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  // Called after GravaProtocoloRampa, this write wins and 60 is the active protocol at start.
  registro.WriteInteger("Protocolo", "ProtocoloAtivoEsteira", 60);
}

// The patient windows stand in for a new patient of that name and a number for each exam.
void PacientePorExame(const QString& nome) {
  // Installs the usual patient windows first and then replaces only NovoPaciente; in the other
  // order the replacement could be overwritten.
  SubstituiJanelasPaciente(nome, 70);
  JanelasConsole().NovoPaciente = [nome](QWidget*, bool) {
    // The counter belongs to the process, not to one exam or test, so a patient name does not
    // repeat when a test begins several exams.
    static int pacientes = 0;
    pPaciente->Novo();
    pPaciente->SetNome(QString("%1 %2").arg(nome).arg(++pacientes));
    pPaciente->SetDataNascimento(EncodeDate(1970, 5, 20));
    pPaciente->SetSexo("Masculino");
    pPaciente->Grava();
    // The result selects what is started: 9 leads to an exam with exercise here, while the resting
    // ECG test returns 11.
    return 9;
  };
}

// "Comandos" opens the treadmill panel; passos act on it as shown, then "&OK" closes it.
void NoPainel(TpJanelaMonitorECG& janela, const std::function<void(TpFrmEsteira&)>& passos) {
  // The script must be waiting before the button is clicked, as the panel is modal and the click
  // returns only when "&OK" has closed it. The count afterwards shows that the panel really
  // opened.
  RoteiroModal painel({[&](QWidget* w) {
    auto* f = qobject_cast<TpFrmEsteira*>(w);
    ASSERT_NE(f, nullptr);
    passos(*f);
    f->pBotaoOK->click();
  }});
  janela.findChild<QPushButton*>("pBotaoComandosEsteira")->click();
  EXPECT_EQ(painel.Executados(), 1);
}
}  // namespace

// Holds pressed in one exam are released by its recovery; the panel shows them released at once,
// so in the next exam "Limitar" holds the stage and "Veloc. de repouso" takes the belt to 1.5 mph.
TEST(PainelEsteira, SegurasDeUmExameNaoPassamAoSeguinte) {
  ComConsole(
      [](TpJanelaMonitorECG& janela, SimEsteiraKT& sim) {
        PacientePorExame("Paciente Painel");
        RespondedorFila respostas;
        ComecaExame(janela);
        ASSERT_EQ(janela.Fase, 30);
        QTest::keyClick(&janela, Qt::Key_F1);
        NoPainel(janela, [](TpFrmEsteira& p) {
          p.pSpeedButtonLimitacao->click();
          p.pSpeedButtonVelRepouso->click();
        });
        ASSERT_TRUE(janela.LimitacaoAtiva);
        ASSERT_TRUE(janela.VelRepousoAtiva);
        ConfirmaFaseExame(janela);
        ASSERT_EQ(janela.Fase, 40);
        // Read from the panel object while it is closed: recovery itself must release the buttons,
        // not the next opening of the panel.
        EXPECT_FALSE(pFrmEsteira->pSpeedButtonLimitacao->isChecked());
        EXPECT_FALSE(pFrmEsteira->pSpeedButtonVelRepouso->isChecked());
        DescartaExame(janela, respostas);
        ComecaExame(janela);
        ASSERT_EQ(janela.Fase, 30);
        QTest::keyClick(&janela, Qt::Key_F1);
        // Both start as false and are set from the panel before anything is pressed, so a panel
        // that never opens also fails the checks.
        bool limitarSolto = false, repousoSolto = false;
        NoPainel(janela, [&](TpFrmEsteira& p) {
          limitarSolto = !p.pSpeedButtonLimitacao->isChecked();
          repousoSolto = !p.pSpeedButtonVelRepouso->isChecked();
          p.pSpeedButtonLimitacao->click();
        });
        EXPECT_TRUE(limitarSolto);
        EXPECT_TRUE(repousoSolto);
        EXPECT_TRUE(janela.LimitacaoAtiva);
        // Twelve one-second ticks pass the ends at 00:05 and 00:10, which would have led to index
        // 2; the hold must keep index 0.
        for (int s = 0; s < 12; ++s) Tica(janela);  // past two stage ends
        EXPECT_EQ(janela.IndiceEstagio, 0);
        NoPainel(janela, [](TpFrmEsteira& p) {
          EXPECT_TRUE(p.pSpeedButtonLimitacao->isChecked());
          EXPECT_FALSE(p.pSpeedButtonVelRepouso->isChecked());
          p.pSpeedButtonVelRepouso->click();
        });
        EXPECT_TRUE(janela.VelRepousoAtiva);
        // 1.5 mph x 1.609344 = 2.414016 km/h. The simulator is compared with 2.4 within 0.05 and
        // gets up to 10 s, because the belt changes speed gradually.
        EXPECT_NEAR(janela.Esteira()->VelocidadeAtual(), 2.414016f, 1e-5f);
        EXPECT_EQ(janela.Esteira()->InclinacaoAtual(), 0.0f);
        EXPECT_TRUE(EsperaAte([&] { return std::abs(sim.Velocidade() - 2.4f) < 0.05f; }, 10000))
            << sim.Velocidade();
        QTest::keyClick(&janela, Qt::Key_F1);
        DescartaExame(janela, respostas);
      },
      GravaProtocolosEstagios);
}

// "&Avançar estágio" is on only while a stage protocol has a next stage; "&Marcar como protocolo
// padrão" goes off with a stage advance, a ramp and recovery, until the next exam.
TEST(PainelEsteira, AvancarEstagioEProtocoloPadraoSeguemOExame) {
  ComConsole(
      [](TpJanelaMonitorECG& janela, SimEsteiraKT&) {
        PacientePorExame("Paciente Estagios");
        JanelasConsole().ProtocoloRampa = [](QWidget*, TParametrosRampa& p) {
          p.VelocidadeInicial = 3;
          p.VelocidadeFinal = 6;
          p.PassosVelocidade = 30;
          p.SegundosPorPassoVelocidade = 3600;
          return 1;
        };
        RespondedorFila respostas;
        TpFrmDialogoConfigGerais& config = Configuracao();
        // An exam still open is discarded first, since a new one begins from the idle console. The
        // hourly clock tick keeps stages from advancing on their own, so only the panel's button
        // moves them.
        const auto novoExame = [&](int protocolo) {
          if (janela.ModoDoExame() != MODO_OCIOSO) DescartaExame(janela, respostas);
          config.ProtocoloAtivoEsteira = protocolo;
          janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
          janela.Acao("pMenuItemNovo")->trigger();
        };
        const auto avanca = [&] {
          NoPainel(janela, [](TpFrmEsteira& p) { p.pBotaoAvancaEstagio->click(); });
        };
        // The rows are one continuous sequence, not separate cases: each Passo starts from the
        // state the previous row left. Moving or removing a row changes what the following ones
        // test.
        const struct {
          const char* Nome;
          std::function<void()> Passo;
          bool Avancar, Padrao;
        } casos[] = {
            {"repouso", [&] { novoExame(60); }, false, true},
            {"estagio 1 de 3", [&] { ConfirmaFaseExame(janela); }, true, true},
            {"estagio 2 de 3", avanca, true, false},
            {"ultimo estagio", avanca, false, false},
            {"recuperacao", [&] { ConfirmaFaseExame(janela); }, false, false},
            {"protocolo de um estagio",
             [&] {
               novoExame(61);
               ConfirmaFaseExame(janela);
             },
             false, true},
            {"rampa",
             [&] {
               novoExame(70);
               ConfirmaFaseExame(janela);
             },
             false, false},
            {"ocioso", [&] { DescartaExame(janela, respostas); }, false, true},
        };
        for (const auto& c : casos) {
          SCOPED_TRACE(c.Nome);
          c.Passo();
          EXPECT_EQ(pFrmEsteira->pBotaoAvancaEstagio->isEnabled(), c.Avancar);
          EXPECT_EQ(config.pBotaoDefineProtocoloDefault->isEnabled(), c.Padrao);
        }
        EXPECT_EQ(janela.ModoDoExame(), MODO_OCIOSO);
        JanelasConsole().ProtocoloRampa = {};
      },
      [](const QString& base) {
        // The order matters for the settings: both write the active protocol, and the later call
        // leaves 60.
        GravaProtocoloRampa(base);
        GravaProtocolosEstagios(base);
      });
}

// Recovery values out of range in the settings file load as their defaults, so recovery commands
// at most the default 3.0 km/h and 0 %; a value the model cannot take never leaves the console.
TEST(RecuperacaoConsole, ValoresForaDaFaixaNaoChegamAEsteira) {
  ComConsole(
      [](TpJanelaMonitorECG& janela, SimEsteiraKT&) {
        PacientePorExame("Paciente Recuperacao");
        RespondedorFila respostas;
        TpFrmDialogoConfigGerais& config = Configuracao();
        // The first two rows use what was loaded from the file, so they must come before the
        // third, which overwrites the recovery speed and grade for the rest of the run.
        const struct {
          const char* Nome;
          bool Fixa;
          float Velocidade, Inclinacao;  // set after the load; negative keeps the loaded value
          float VelocidadeEsperada, InclinacaoEsperada;
          const char *TextoVelocidade, *TextoInclinacao;
        } casos[] = {
            {"fixa do arquivo", true, -1, -1, 3.0f, 0.0f, "3,0", "0,0"},
            {"percentual do arquivo", false, -1, -1, 1.1f, 0.0f, "1,1", "0,0"},  // 40 % of 2.7 km/h
            {"acima do modelo", true, 100, 50, 24.0f, 26.0f, "24,0", "26,0"},
        };
        for (const auto& c : casos) {
          SCOPED_TRACE(c.Nome);
          config.RecuperacaoFixa = c.Fixa;
          // Set directly in the form's fields, past the check made on loading; 100 km/h and 50 %
          // must then be held to the model's 24 km/h and 26 %.
          if (c.Velocidade >= 0) config.VelocRecuperacao = c.Velocidade;
          if (c.Inclinacao >= 0) config.InclRecuperacao = c.Inclinacao;
          ComecaExame(janela);
          ASSERT_EQ(janela.Fase, 30);
          QTest::keyClick(&janela, Qt::Key_F1);
          ConfirmaFaseExame(janela);
          ASSERT_EQ(janela.Fase, 40);
          EXPECT_EQ(Entrada(janela, "pEditVelocidade")->text(), c.TextoVelocidade);
          EXPECT_EQ(Entrada(janela, "pEditInclinacao")->text(), c.TextoInclinacao);
          // In the percentage row 40 % of 2.7 is 1.08. That would miss 1.1 by more than the
          // tolerance, so the command has to carry the value rounded to one decimal, as shown in
          // the entry.
          EXPECT_NEAR(janela.Esteira()->VelocidadeAtual(), c.VelocidadeEsperada, 0.01f);
          EXPECT_NEAR(janela.Esteira()->InclinacaoAtual(), c.InclinacaoEsperada, 0.01f);
          QTest::keyClick(&janela, Qt::Key_F1);
          DescartaExame(janela, respostas);
        }
      },
      [](const QString& base) {
        GravaProtocolosEstagios(base);
        TSettingsStore registro(TSettingsStore::ChavePrincipal);
        // Written as text because some of these do not fit an integer setting: "abc" is no number
        // and 2147483648 is one more than a signed 32-bit integer holds.
        registro.WriteString("Protocolo", "VelocRecuperacao", "1000000000");
        registro.WriteString("Protocolo", "InclRecuperacao", "1000000");
        registro.WriteString("Protocolo", "PercVelocRecuperacao", "2147483648");
        registro.WriteString("Protocolo", "PercInclRecuperacao", "-1");
        registro.WriteString("Protocolo", "CargaRecuperacao", "abc");
        registro.WriteString("Protocolo", "PercCargaRecuperacao", "100001");
      });
}

// A treadmill port that is not a number is no port: nothing is opened and the console says so.
TEST(ConsoleInicio, PortaDaEsteiraNaoNumericaNaoAbreNenhumaPorta) {
  PastasNovas pastas;
  PreparaEsteiraConsole({});
  // Has to follow PreparaEsteiraConsole, which writes port 3 under the same key.
  TSettingsStore(TSettingsStore::ChavePrincipal).WriteString("Ergometro", "PortaSerial", "abc");
  // Created before the program starts because the message comes during the start, earlier than the
  // responders of ComConsole's test lambda. No simulator is needed here.
  RespondedorFila respostas;
  // Both start with values the checks below refuse, so the test fails if AoIniciar never runs.
  int porta = -9;
  bool aberta = true;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    porta = janela.Esteira()->NumeroPorta();
    aberta = janela.Esteira()->PortaAberta();
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_EQ(porta, 0);
  EXPECT_FALSE(aberta);
  EXPECT_TRUE(respostas.Textos().join("\n").contains("( COM0 ) não pode ser aberta"))
      << respostas.Textos().join("\n").toStdString();
}

// A resting ECG started on the metabolic screen is watched on the monitor; the metabolic screen
// cannot be opened until the exam ends.
TEST(ConsoleInicio, EcgDeRepousoSaiDaTelaMetabolica) {
  ComConsole(
      [](TpJanelaMonitorECG& janela, SimEsteiraKT&) {
        auto* telas = janela.findChild<QStackedWidget*>("pPageControlTelas");
        ASSERT_EQ(telas->currentIndex(), 1);
        SubstituiJanelasPaciente("Paciente Repouso", 70);
        // The earlier replacement still creates the patient; the new one calls it and changes only
        // the result to 11, which starts a resting ECG.
        const auto novo = JanelasConsole().NovoPaciente;
        JanelasConsole().NovoPaciente = [novo](QWidget* dono, bool novoExame) {
          novo(dono, novoExame);
          return 11;
        };
        RespondedorFila respostas;
        janela.Acao("pMenuItemNovo")->trigger();
        ASSERT_EQ(janela.ModoDoExame(), MODO_EXAME);
        EXPECT_EQ(telas->currentIndex(), 0);
        EXPECT_FALSE(janela.Acao("pMenuItemGraficosMet")->isChecked());
        EXPECT_FALSE(janela.Habilitado("pMenuItemGraficosMet"));
        EXPECT_FALSE(janela.Habilitado("pToolbarButtonGrafMetabolicos"));
        // The shortcut is tried besides the menu and toolbar, because it must not open the
        // metabolic screen during the exam either.
        QTest::keyClick(&janela, Qt::Key_F6, Qt::ShiftModifier);
        EXPECT_EQ(telas->currentIndex(), 0);
        DescartaExame(janela, respostas);
        EXPECT_TRUE(janela.Habilitado("pMenuItemGraficosMet"));
      },
      [](const QString&) {
        // The setting is written before the start, so the console opens on the metabolic screen
        // and the exam has something to leave.
        TSettingsStore(TSettingsStore::ChavePrincipal).WriteBool("Geral", "TelaGraficosVisivel", true);
      });
}

// "Impressão on-line" follows its setting only where a printer exists to print on, on entering an
// exam and after the settings dialog alike.
TEST(ConfiguracoesConsole, ImpressaoOnLineSoComImpressora) {
  for (bool impressora : {false, true}) {
    SCOPED_TRACE(impressora ? "com impressora" : "sem impressora");
    ComConsole([impressora](TpJanelaMonitorECG& janela, SimEsteiraKT&) {
      // Replaced only once the console is running, so the box is judged after AplicaConfiguracoes
      // has had the chance to ask again.
      JanelasConsole().ExisteImpressora = [impressora] { return impressora; };
      auto* online = janela.findChild<QCheckBox*>("pCheckBoxImpressaoOnLine");
      // The setting itself must be on; otherwise an unchecked box would say nothing about the
      // printer.
      ASSERT_TRUE(Configuracao().ImpressaoOnLine);
      DialogoResponde([](TpFrmDialogoConfigGerais&) {}, true);
      janela.AplicaConfiguracoes("pTabSheetImpressao");
      EXPECT_EQ(online->isChecked(), impressora);
    });
  }
}
