/*
 * Exercises a tool that checks a database service and runs a setup program when the service cannot
 * be used. Some tests drive the window with ServicosFalsos and a real process executor, others the
 * executor or the systemctl-based service control alone, and others the finished program through
 * its exit status. The setup programs are shell scripts that leave files beside them, which is how
 * a test learns that one ran, with which arguments and how often. SystemctlSubstituto works by
 * changing this process's PATH, so it must exist before a program that should inherit it is
 * started.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <csignal>

#include "ControleServicos.h"
#include "Dialogs.h"
#include "ExecutorProcessos.h"
#include "TestEnv.h"
#include "Unit1.h"

namespace {

// The components entry holds blanks and commas but no quotes: each element reaches the setup as
// one argument, with no shell to split it.
const QStringList ChavesInstalacao = {
    "/SP-", "/SILENT", "/COMPONENTS=SuperServerComponent, ServerComponent, DevAdminCOmponent, ClientComponent",
    "/COPYFBCLIENT", "/NOICONS"};

// An ASSERT inside returns from this function only, so a script that cannot be written marks the
// test as failed but does not stop the caller.
void GravaScript(const QString& caminho, const QString& texto) {
  QDir().mkpath(QFileInfo(caminho).path());
  QFile arquivo(caminho);
  ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
  arquivo.write(texto.toUtf8());
  // Closed before anyone runs it, as Linux refuses to execute a file that is still open for
  // writing.
  arquivo.close();
  arquivo.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The text ends in a line break, so the split leaves an empty last element, which is dropped:
// "a\nb\n" gives a and b. A file that does not exist gives an empty list.
QStringList LinhasDoArquivo(const QString& caminho) {
  QFile arquivo(caminho);
  arquivo.open(QIODevice::ReadOnly);
  QStringList linhas = QString::fromUtf8(arquivo.readAll()).split('\n');
  linhas.removeLast();
  return linhas;
}

// A real child in a folder with a blank in its name: it writes each of its
// arguments on a line of "argumentos" beside it and exits with 5.
struct Instalador {
  QString pasta = TestEnv::NovaPasta() + "/fb setup";
  QString programa = pasta + "/instala";
  Instalador() {
    GravaScript(programa,
                "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/argumentos\"\n"
                "exit 5\n");
  }
  // The script's redirection creates the file even when there are no arguments, so its presence
  // alone shows a run.
  bool Rodou() const { return QFile::exists(pasta + "/argumentos"); }
  QStringList Argumentos() const { return LinhasDoArquivo(pasta + "/argumentos"); }
};

// Service control that answers as told and records its calls.
struct ServicosFalsos : IControleServicos {
  int existe = 1;
  // 4 is running and 1 stopped, the same numbers the systemctl cases below pair with active and
  // inactive.
  int estado = 4;
  int inicia = 1;
  QStringList chamadas;
  int Existe(const QString& s) override {
    chamadas << "Existe " + s;
    return existe;
  }
  int Estado(const QString& s) override {
    chamadas << "Estado " + s;
    return estado;
  }
  int Inicia(const QString& s) override {
    chamadas << "Inicia " + s;
    return inicia;
  }
};

// The form is built from servicos and executor, so they are declared before it and destroyed after
// it. Answers a test sets in servicos after construction still reach the form.
struct Janela {
  ServicosFalsos servicos;
  TExecutorQProcess executor;
  Zokrin::TpFrmPrincipal form{servicos, executor};
  QList<int> saidas;
  Janela() {
    form.PausaFinalMs = 0;
    // Collecting the codes in a list lets a comparison with one element also prove that the form
    // ended just once. The lambda holds this, so a Janela must stay where it was built.
    form.Encerra = [this](int codigo) { saidas << codigo; };
  }
};

TEST(ZokrinTest, VerificacaoDoServico) {
  struct Caso {
    const char* nome;
    int existe, estado, inicia;
    bool instala;
    QStringList chamadas;
  };
  const QString s = Zokrin::NomeServico;
  // The expected calls stop at the first answer that settles the matter: only an Existe of 1 leads
  // to Estado, and only a state of 1 leads to Inicia. A start that returns 1 or 1056 counts as
  // running; ErroPartidaServico leads to the setup.
  const QList<Caso> casos = {
      {"rodando", 1, 4, 0, false, {"Existe " + s, "Estado " + s}},
      {"parado e iniciado", 1, 1, 1, false, {"Existe " + s, "Estado " + s, "Inicia " + s}},
      {"já rodando ao iniciar", 1, 1, 1056, false, {"Existe " + s, "Estado " + s, "Inicia " + s}},
      {"partida recusada", 1, 1, ErroPartidaServico, true, {"Existe " + s, "Estado " + s, "Inicia " + s}},
      {"unidade ausente", ErroServicoInexistente, 0, 0, true, {"Existe " + s}},
      {"sem systemd", 0, 0, 0, true, {"Existe " + s}},
  };
  for (const Caso& caso : casos) {
    Instalador instalador;
    Janela j;
    j.servicos.existe = caso.existe;
    j.servicos.estado = caso.estado;
    j.servicos.inicia = caso.inicia;
    j.form.LinhaDeComando = {instalador.programa};
    j.form.show();
    ASSERT_TRUE(j.form.pTimerDispara.isActive()) << caso.nome;
    EXPECT_EQ(j.form.pTimerDispara.interval(), 1000);
    EXPECT_TRUE(j.servicos.chamadas.isEmpty());
    // Called by hand to avoid waiting out the 1000 ms. Up to here showing the window has only
    // armed the timer, without a question to the service.
    j.form.pTimerDisparaTimer();
    EXPECT_FALSE(j.form.pTimerDispara.isActive());
    EXPECT_EQ(j.servicos.chamadas, caso.chamadas) << caso.nome;
    // The code is 259 with or without a setup run, and the 5 the setup exits with does not show
    // through.
    EXPECT_EQ(j.saidas, QList<int>{259}) << caso.nome;
    EXPECT_EQ(instalador.Rodou(), caso.instala) << caso.nome;
    if (caso.instala) {
      EXPECT_EQ(j.form.Label1->text(), "Instalando servidor de banco de dados.");
      EXPECT_EQ(j.form.Label2->text(), "Aguarde ...");
      EXPECT_EQ(instalador.Argumentos(), ChavesInstalacao) << caso.nome;
    } else {
      EXPECT_EQ(j.form.Label1->text(), "Servidor de banco de dados OK!");
      EXPECT_TRUE(j.form.Label2->text().isEmpty());
    }
  }
}

TEST(ZokrinTest, ProgramaDoInstaladorPelaLinhaDeComando) {
  // The same path cut and quoted in four ways. Joining the pieces with a blank and dropping the
  // double quotes gives the expected result for each, also where a quote stands inside a piece.
  const QList<QStringList> linhas = {
      {"/opt/fb setup/instala"}, {"/opt/fb", "setup/instala"}, {"\"/opt/fb setup/instala\""}, {"\"/opt/fb", "setup/\"instala"}};
  for (const QStringList& linha : linhas) {
    Janela j;
    j.form.LinhaDeComando = linha;
    EXPECT_EQ(j.form.ProgramaInstalador(), "/opt/fb setup/instala") << linha.join('|').toStdString();
    EXPECT_EQ(j.form.ArgumentosInstalador(), ChavesInstalacao);
  }
  Janela j;
  EXPECT_TRUE(j.form.Edit1->isHidden());
  // The field shows the components with quotes around the value; ArgumentosInstalador turns this
  // text's content into five arguments without them.
  EXPECT_EQ(j.form.Edit1->text(),
            "/SP- /SILENT /COMPONENTS=\"SuperServerComponent, ServerComponent, DevAdminCOmponent, ClientComponent\" "
            "/COPYFBCLIENT /NOICONS");
  EXPECT_NEAR(j.form.windowOpacity(), 200.0 / 255.0, 0.01);
}

// The refusal comes up within show(), so respostas has to exist by then to take the message.
TEST(ZokrinTest, SemArgumentoRecusaSemConsultarOServico) {
  RespondedorFila respostas;
  Janela j;
  j.form.show();
  ASSERT_EQ(respostas.Perguntas().size(), 1);
  EXPECT_EQ(respostas.Perguntas()[0].texto, "Este programa só pode ser executado por um outro programa da dravolen");
  EXPECT_EQ(j.saidas, QList<int>{259});
  EXPECT_FALSE(j.form.pTimerDispara.isActive());
  EXPECT_TRUE(j.servicos.chamadas.isEmpty());
}

TEST(ZokrinTest, ArgumentosChegamIntactosSemShell) {
  Instalador instalador;
  const QString pasta = TestEnv::NovaPasta();
  const QString anterior = QDir::currentPath();
  // A shell that expanded "touch x" would create x in the current folder, so that folder is a
  // fresh one where the file can be looked for.
  QDir::setCurrent(pasta);
  const QStringList argumentos = {"a b", "\"entre aspas\"", "x;y", ";", "$(touch x)", "`touch x`", "'s'"};
  bool lacoRodou = false;
  // Can fire only if events are processed while Executa waits for the child.
  QTimer::singleShot(0, [&] { lacoRodou = true; });
  TExecutorQProcess executor;
  EXPECT_EQ(executor.Executa(instalador.programa, argumentos, true), 5);
  // The current folder belongs to the whole process, so it is put back before later tests depend
  // on it.
  QDir::setCurrent(anterior);
  EXPECT_TRUE(lacoRodou);  // the wait keeps the event loop running
  EXPECT_EQ(instalador.Argumentos(), argumentos);
  EXPECT_FALSE(QFile::exists(pasta + "/x"));
  EXPECT_FALSE(QFile::exists(instalador.pasta + "/x"));
  // A setup that cannot be started is not waited for.
  EXPECT_EQ(executor.Executa(pasta + "/nao existe", {}, true), -1);
  // Through the form, a setup that cannot start still ends with 259.
  Janela j;
  j.form.LinhaDeComando = {pasta + "/nao existe"};
  j.servicos.existe = 0;
  j.form.VerificaInstalacao();
  EXPECT_EQ(j.saidas, QList<int>{259});
}

// A window shown again while the setup runs (re-shown, minimised and restored)
// starts no second check: the setup runs once per run.
TEST(ZokrinTest, JanelaMostradaDeNovoNaoRodaOInstaladorDuasVezes) {
  const QString pasta = TestEnv::NovaPasta();
  const QString programa = pasta + "/instala";
  // Each start adds a line to "partidas", then waits until "libera" exists.
  GravaScript(programa, "#!/bin/sh\nd=$(dirname \"$0\")\necho x >> \"$d/partidas\"\n"
                        "while [ ! -e \"$d/libera\" ]; do sleep 0.05; done\n");
  Janela j;
  j.servicos.existe = 0;
  j.form.LinhaDeComando = {programa};
  j.form.show();
  ASSERT_TRUE(j.form.pTimerDispara.isActive());
  QList<bool> rearmado;
  // Runs inside the tick called further down: that call blocks until the setup ends, and its event
  // loop delivers this timer meanwhile. It first waits for "partidas", so the window is shown
  // again only once the setup is running.
  QTimer::singleShot(0, [&] {
    while (!QFile::exists(pasta + "/partidas")) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    j.form.hide();
    j.form.show();
    j.form.showMinimized();
    j.form.showNormal();
    QCoreApplication::processEvents();
    rearmado << j.form.pTimerDispara.isActive();
    // Lets the script leave its loop; without this file the tick would not return.
    QFile libera(pasta + "/libera");
    libera.open(QIODevice::WriteOnly);
    libera.close();
    // A tick of a re-armed timer, fired at once.
    if (rearmado.last()) j.form.pTimerDisparaTimer();
  });
  j.form.pTimerDisparaTimer();
  // One element, false: the block above ran once and found the timer still stopped after the
  // window was hidden, shown, minimised and restored.
  EXPECT_EQ(rearmado, QList<bool>{false});
  EXPECT_EQ(LinhasDoArquivo(pasta + "/partidas"), QStringList{"x"});
  EXPECT_EQ(j.saidas, QList<int>{259});
}

// A stand-in systemctl first on PATH: it records each call (arguments joined
// by '|') and answers "show" and "start" from files beside it.
struct SystemctlSubstituto {
  QString pasta = TestEnv::NovaPasta();
  // Read while the members are initialised, before the constructor body changes PATH, so the
  // destructor can put the old value back.
  QByteArray pathAnterior = qgetenv("PATH");
  SystemctlSubstituto() {
    // "$*" joins the arguments with the first character of IFS, and the parentheses keep that
    // change in a subshell. A command other than show and start exits with 9.
    GravaScript(pasta + "/systemctl",
                "#!/bin/sh\nd=$(dirname \"$0\")\n"
                "(IFS='|'; printf '%s\\n' \"$*\") >> \"$d/chamadas\"\n"
                "case \"$1\" in show) cat \"$d/show.saida\"; exit $(cat \"$d/show.rc\");;\n"
                "start) exit $(cat \"$d/start.rc\");; esac\nexit 9\n");
    Responde("LoadState=loaded\nActiveState=active\n", 0, 0);
    // The old PATH stays behind the new folder because the script itself needs dirname and cat
    // from it.
    qputenv("PATH", pasta.toUtf8() + ":" + pathAnterior);
  }
  ~SystemctlSubstituto() { qputenv("PATH", pathAnterior); }
  // Also forgets the recorded calls, so Chamadas covers only what came after the latest Responde.
  void Responde(const QString& show, int rcShow, int rcStart) {
    Escreve("show.saida", show);
    Escreve("show.rc", QString::number(rcShow));
    Escreve("start.rc", QString::number(rcStart));
    QFile::remove(pasta + "/chamadas");
  }
  void Escreve(const QString& nome, const QString& texto) {
    QFile arquivo(pasta + "/" + nome);
    arquivo.open(QIODevice::WriteOnly);
    arquivo.write(texto.toUtf8());
  }
  QStringList Chamadas() const { return LinhasDoArquivo(pasta + "/chamadas"); }
};

TEST(ZokrinTest, ControlePeloSystemctl) {
  SystemctlSubstituto systemctl;
  TControleServicosSystemd servicos;
  const QString unidade = "firebird3.0.service";
  const QString show = "show|--property=LoadState,ActiveState|" + unidade;
  struct Caso {
    const char* saida;
    int rc;
    int existe, estado;
  };
  // The second case swaps the two lines, so the properties must be found by name and not by
  // position. A failed unit counts as stopped (1). For a missing or masked unit Existe gives the
  // error code and Estado 0, and a failing systemctl gives 0 for both.
  const QList<Caso> casos = {
      {"LoadState=loaded\nActiveState=active\n", 0, 1, 4},
      {"ActiveState=inactive\nLoadState=loaded\n", 0, 1, 1},
      {"LoadState=loaded\nActiveState=failed\n", 0, 1, 1},
      {"LoadState=loaded\nActiveState=activating\n", 0, 1, 2},
      {"LoadState=loaded\nActiveState=deactivating\n", 0, 1, 3},
      {"LoadState=not-found\nActiveState=inactive\n", 0, ErroServicoInexistente, 0},
      {"LoadState=masked\nActiveState=inactive\n", 0, ErroServicoDesativado, 0},
      {"System has not been booted with systemd as init system (PID 1). Can't operate.\n", 1, 0, 0},
  };
  for (const Caso& caso : casos) {
    systemctl.Responde(caso.saida, caso.rc, 0);
    EXPECT_EQ(servicos.Existe(unidade), caso.existe) << caso.saida;
    EXPECT_EQ(servicos.Estado(unidade), caso.estado) << caso.saida;
    // Two show calls: Existe and Estado each ask systemctl anew.
    EXPECT_EQ(systemctl.Chamadas(), (QStringList{show, show})) << caso.saida;
  }
  systemctl.Responde("LoadState=loaded\nActiveState=inactive\n", 0, 0);
  EXPECT_EQ(servicos.Inicia(unidade), 1);
  // Inicia looks at the unit before starting it, hence show and then start.
  EXPECT_EQ(systemctl.Chamadas(), (QStringList{show, "start|--no-ask-password|" + unidade}));
  systemctl.Responde("LoadState=loaded\nActiveState=inactive\n", 0, 1);
  EXPECT_EQ(servicos.Inicia(unidade), ErroPartidaServico);
  systemctl.Responde("", 1, 0);
  // With show failing, Inicia returns 0 and does not try start, as the single recorded call
  // confirms, though start would have answered 0.
  EXPECT_EQ(servicos.Inicia(unidade), 0);
  EXPECT_EQ(systemctl.Chamadas(), QStringList{show});
}

// The program itself: exit status 259 reaches a Linux parent as 3.
TEST(ZokrinTest, ProgramaTerminaCom3) {
  SystemctlSubstituto systemctl;
  struct Caso {
    const char* saida;
    bool instala;
  };
  for (const Caso& caso : {Caso{"LoadState=loaded\nActiveState=active\n", false},
                           Caso{"LoadState=not-found\nActiveState=inactive\n", true}}) {
    systemctl.Responde(caso.saida, 0, 0);
    Instalador instalador;
    QProcess zokrin;
    // The folder name "fb setup" has a blank, so the split hands the path over in pieces that the
    // program must join again.
    zokrin.start(VORAN_ZOKRIN, instalador.programa.split(' '));
    ASSERT_TRUE(zokrin.waitForFinished(30000));
    EXPECT_EQ(zokrin.exitStatus(), QProcess::NormalExit);
    // A Linux parent sees only the low eight bits of the exit status: 259 - 256 = 3.
    EXPECT_EQ(zokrin.exitCode(), 3);
    EXPECT_EQ(instalador.Rodou(), caso.instala) << caso.saida;
    if (caso.instala) {
      EXPECT_EQ(instalador.Argumentos(), ChavesInstalacao);
    }
  }
}

// Started on a common data folder it cannot write and a settings folder it cannot read, the tool, which
// keeps nothing in them, runs the setup and ends as always. Root writes and reads any folder, so the
// program runs without the capabilities that let it.
TEST(ZokrinTest, PastasInacessiveisNaoMudamOFim) {
  SystemctlSubstituto systemctl;
  systemctl.Responde("LoadState=not-found\nActiveState=inactive\n", 0, 0);
  const QString dados = TestEnv::NovaPasta();
  const QString configuracao = TestEnv::NovaPasta();
  ASSERT_TRUE(QFile::setPermissions(dados, QFile::ReadOwner | QFile::ExeOwner));
  // No permissions at all, while the data folder above can still be read and entered.
  ASSERT_TRUE(QFile::setPermissions(configuracao, {}));
  Instalador instalador;
  QProcess zokrin;
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
  ambiente.insert("PUBLIC", dados);
  ambiente.insert("XDG_CONFIG_HOME", configuracao);
  zokrin.setProcessEnvironment(ambiente);
  const QString capacidades = "-dac_override,-dac_read_search";
  // When root executes a program, it regains capabilities from both the bounding and the
  // inheritable set, so both lose them. setpriv then becomes the program, so the exit status
  // checked below is the program's own.
  zokrin.start("setpriv", {"--bounding-set=" + capacidades, "--inh-caps=" + capacidades, VORAN_ZOKRIN,
                           instalador.programa});
  ASSERT_TRUE(zokrin.waitForFinished(30000));
  EXPECT_EQ(zokrin.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(zokrin.exitCode(), 3);
  EXPECT_TRUE(instalador.Rodou());
}

// SIGTERM, SIGINT or SIGHUP while the setup runs: the tool ends as it always does.
TEST(ZokrinTest, SinalDeTerminoEncerraPeloFimDoPrograma) {
  SystemctlSubstituto systemctl;
  systemctl.Responde("LoadState=not-found\nActiveState=inactive\n", 0, 0);
  for (const int sinal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sinal);
    const QString pasta = TestEnv::NovaPasta();
    GravaScript(pasta + "/instala", "#!/bin/sh\ntouch \"$(dirname \"$0\")/rodando\"\nsleep 30\n");
    QProcess zokrin;
    zokrin.start(VORAN_ZOKRIN, {pasta + "/instala"});
    // Waits up to about 20 seconds (1000 rounds of 20 ms) for the marker, so that the signal
    // arrives while the setup is running and not before.
    for (int i = 0; i < 1000 && !QFile::exists(pasta + "/rodando"); ++i) zokrin.waitForFinished(20);
    ASSERT_TRUE(QFile::exists(pasta + "/rodando"));
    kill(static_cast<pid_t>(zokrin.processId()), sinal);
    // The limit of 10 seconds is shorter than the script's sleep of 30, so simply waiting for the
    // setup to finish would fail here.
    ASSERT_TRUE(zokrin.waitForFinished(10000));
    // NormalExit rules out death by the signal's default action, which QProcess reports as a
    // crash.
    EXPECT_EQ(zokrin.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(zokrin.exitCode(), 3);
  }
}

// SIGTERM while the setup runs: the setup program gets it and its own handling runs to the
// end before the tool ends, as it always does.
TEST(ZokrinTest, SinalDeTerminoPassaAoInstaladorQueTerminaAntes) {
  SystemctlSubstituto systemctl;
  systemctl.Responde("LoadState=not-found\nActiveState=inactive\n", 0, 0);
  const QString pasta = TestEnv::NovaPasta();
  // The sleep runs in the background because a shell handles a trap only after its foreground
  // command returns, whereas wait is interrupted at once. The 0.3 seconds before "terminado" make
  // a tool that ends without waiting for the setup miss the file.
  GravaScript(pasta + "/instala",
              "#!/bin/sh\nd=$(dirname \"$0\")\n"
              "trap 'kill $p; sleep 0.3; touch \"$d/terminado\"; exit 0' TERM\n"
              "sleep 30 & p=$!\ntouch \"$d/rodando\"\nwait $p\n");
  QProcess zokrin;
  zokrin.start(VORAN_ZOKRIN, {pasta + "/instala"});
  for (int i = 0; i < 1000 && !QFile::exists(pasta + "/rodando"); ++i) zokrin.waitForFinished(20);
  ASSERT_TRUE(QFile::exists(pasta + "/rodando"));
  // Sent to the tool's process alone, so the setup can only get the request through it.
  kill(static_cast<pid_t>(zokrin.processId()), SIGTERM);
  ASSERT_TRUE(zokrin.waitForFinished(10000));
  EXPECT_TRUE(QFile::exists(pasta + "/terminado"));
  EXPECT_EQ(zokrin.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(zokrin.exitCode(), 3);
}

// A setup program that does not end on the passed request is killed once its time is up;
// without a program being waited for there is nothing to pass.
TEST(ZokrinTest, InstaladorQueIgnoraOTerminoEhEncerradoNoPrazo) {
  const QString pasta = TestEnv::NovaPasta();
  GravaScript(pasta + "/teimoso", "#!/bin/sh\ntrap '' TERM\ntouch \"$(dirname \"$0\")/rodando\"\n"
                                  "while :; do sleep 1; done\n");
  TExecutorQProcess executor;
  EXPECT_FALSE(executor.RepassaTermino());
  // With no time allowed, the setup is killed soon after the first request, which keeps the test
  // short.
  executor.EsperaTerminoMs = 0;
  QTimer vigia;
  int pedidos = 0;
  // Fires from the event loop that runs while Executa waits. "rodando" is created after the script
  // has set its trap, so the request cannot arrive before the script ignores it.
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    if (QFile::exists(pasta + "/rodando") && executor.RepassaTermino()) ++pedidos;
  });
  vigia.start(10);
  // A killed setup gives -1, as one that could not be started does.
  EXPECT_EQ(executor.Executa(pasta + "/teimoso", {}, true), -1);
  // At least one, since the timer may tick again before the killed script is gone.
  EXPECT_GE(pedidos, 1);
  EXPECT_FALSE(executor.RepassaTermino());
}

}  // namespace
