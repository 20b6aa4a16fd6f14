#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "../EntradaLimitada.h"
#include "../PassosExame.h"
#include "RespostaModal.h"
#include "CommonFolders.h"
#include "Dialogs.h"
#include "DataModuleTolvex.h"
#include "EntradaVoran.h"
#include "Espera.h"
#include "Impressoras.h"
#include "TErgometria.h"
#include "TRitmo.h"
#include "TSQLConnection.h"
#include "TestEnv.h"
#include "TrabalhoSaida.h"
#include "TravaMotor.h"
#include "frmAnamnese.h"
#include "frmLaudo20.h"
#include "frmMensagemErro.h"
#include "main.h"

namespace {

// This test program started again on one of its child tests, in the folders of the caller; with
// travas, on that lock folder of the engine instead of this program's.
void IniciaFilho(QProcess& filho, const char* teste, const QString& travas = {}) {
  QProcessEnvironment ambiente = TestEnv::AmbienteDoFilho();
  ambiente.insert("VORAN_INTERRUPCAO_FILHO", "1");
  if (!travas.isEmpty()) ambiente.insert("FIREBIRD_LOCK", travas);
  filho.setProcessEnvironment(ambiente);
  filho.setProcessChannelMode(QProcess::SeparateChannels);
  filho.start(QCoreApplication::applicationFilePath(), {QString("--gtest_filter=Interrupcao.") + teste});
}

// Starts Voran again on the same folders: true when it reached the idle console and ended with 0.
bool ChegaAoOcioso(QByteArray& saida) {
  QProcess voran;
  IniciaFilho(voran, "FilhoAteOOcioso");
  const bool terminou = voran.waitForFinished(120000);
  if (!terminou) {
    voran.kill();
    voran.waitForFinished(5000);
  }
  saida = voran.readAllStandardOutput() + voran.readAllStandardError();
  return terminou && voran.exitStatus() == QProcess::NormalExit && voran.exitCode() == 0 &&
         saida.contains("ocioso 0");
}

// The engine's full validation of a database file (gfix): whether it found nothing, and what it said.
bool BaseValida(const QString& arquivo, QByteArray& relato) {
  QProcess gfix;
  gfix.start("gfix", {"-v", "-full", "-user", "SYSDBA", arquivo});
  const bool terminou = gfix.waitForFinished(120000);
  relato = gfix.readAllStandardOutput() + gfix.readAllStandardError();
  return terminou && gfix.exitStatus() == QProcess::NormalExit && gfix.exitCode() == 0 && relato.trimmed().isEmpty();
}

// The size of the database file being made in the data folder, whatever its name; -1 without one.
qint64 TamanhoDaBaseEmCriacao(const QString& pastaBase) {
  qint64 maior = -1;
  for (const QFileInfo& arquivo : QDir(pastaBase).entryInfoList(QDir::Files)) maior = std::max(maior, arquivo.size());
  return maior;
}

}  // namespace

// Voran's entry in a child process: it says so when its console is idle and closes.
TEST(Interrupcao, FilhoAteOOcioso) {
  if (qgetenv("VORAN_INTERRUPCAO_FILHO").isEmpty()) GTEST_SKIP() << "run by the tests of interruptions";
  RespondedorFila respostas;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    std::printf("ocioso %d\n", janela.ModoDoExame());
    std::fflush(stdout);
    respostas.Responde(IDYES);  // exit
    janela.close();
  };
  std::quick_exit(EntradaVoran(opcoes));
}

// A kill while the first start makes its database: the next start reaches the idle console
// on a complete database with forced writes on, and nothing half-made stays beside it.
TEST(Interrupcao, MorteDuranteACriacaoDaBase) {
  struct Caso {
    const char* momento;
    qint64 bytes;  // the file being made has reached this size
  };
  const Caso casos[] = {
      {"file just made", 0},
      {"pages written", 1 << 20},
      {"most of it written", 2 << 20},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.momento);
    PastasNovas pastas;
    const QString pastaBase = PastaDadosVoran() + "/DB";
    QProcess voran;
    // The engine's locks of the program killed are its own: it can leave none held for the next start.
    IniciaFilho(voran, "FilhoAteOOcioso", TestEnv::NovaPasta());
    // Watched without pause: the creation takes about a second.
    bool visto = false;
    while (!visto && voran.state() != QProcess::NotRunning) {
      visto = TamanhoDaBaseEmCriacao(pastaBase) >= caso.bytes;
      if (!visto) voran.waitForFinished(1);
    }
    ASSERT_TRUE(visto) << voran.readAllStandardError().toStdString();
    kill(static_cast<pid_t>(voran.processId()), SIGKILL);
    ASSERT_TRUE(voran.waitForFinished(10000));

    QByteArray saida;
    EXPECT_TRUE(ChegaAoOcioso(saida)) << saida.toStdString();
    const QStringList arquivos = QDir(pastaBase).entryList(QDir::Files);
    ASSERT_EQ(arquivos.size(), 1) << arquivos.join(' ').toStdString();
    TSQLConnection banco;
    banco.Params = {"Database=" + pastaBase + "/" + arquivos[0], "User_Name=SYSDBA"};
    banco.Open();
    EXPECT_TRUE(banco.EscritaForcada());
    EXPECT_GT(banco.Consulta("SELECT COUNT(*) FROM NUTRICAO").value(0).value(0).toInt(), 0);
    banco.Close();
  }
}

// Voran's entry in a child process on the simulator program: an exam in phase 30 with a rhythm
// strip, a record and a pressure; its numbers go to the standard output. With VORAN_DIALOGO_NA_IMPRESSAO
// a long record is then printed on line, and at the job's first event point the exam's phase key
// ("confirmacao": its "Tem certeza?") or a click on "Controles" ("controles") opens that dialog inside
// the job, which says "dialogo aberto" once it is up and waits there. With VORAN_PERGUNTA it
// then closes the program on real windows, answering "Sim" to each question until the one that
// begins with that text, which it names and leaves open; without, it waits in the exam. With
// VORAN_SINAL_NA_PERGUNTA it then handles a termination signal itself, in that question's loop,
// as the event loop may order it under load: the signal's second try at closing runs before the
// question it closed has returned.
TEST(Interrupcao, FilhoNoExame) {
  if (qgetenv("VORAN_INTERRUPCAO_FILHO").isEmpty()) GTEST_SKIP() << "run by the tests of interruptions";
  const QString alvo = qEnvironmentVariable("VORAN_PERGUNTA");
  const bool sinalNaPergunta = !qEnvironmentVariableIsEmpty("VORAN_SINAL_NA_PERGUNTA");
  const QString dialogoNaImpressao = qEnvironmentVariable("VORAN_DIALOGO_NA_IMPRESSAO");
  SubstituiJanelasPaciente("Paciente Interrompido", 70);
  if (!dialogoNaImpressao.isEmpty())
    TImpressora::Instancia().InstalaBackend(std::make_unique<TBackendImpressaoPdf>(TestEnv::NovaPasta()));
  RespondedorFila respostas;
  QTimer vigia;
  bool dialogoPedido = false, avisado = false;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    ComecaExame(janela);
    QTest::keyClick(&janela, Qt::Key_F1);
    for (int s = 1; s <= 4; ++s) Tica(janela);
    janela.findChild<QLineEdit*>("pEditPAS")->setText("140");
    janela.findChild<QLineEdit*>("pEditPAD")->setText("90");
    janela.findChild<QPushButton*>("pBotaoRegistroPressao")->click();
    TpDataModuleTolvex& dm = *pDataModuleTolvex;
    // The baseline record asked on leaving rest is stored before the close: one still pending would
    // bring its own notice before the closing questions.
    EsperaAte([&] { return pRitmoOnLine->NumeroRegistros >= 1 && dm.pTableRegistros.RecordCount() >= 1; }, 30000);
    std::printf("exame %d tiras %d registros %d pressoes %d\n", pErgometria->GetNumeroExame(),
                pRitmoOnLine->NumeroRegistros, dm.pTableRegistros.RecordCount(),
                dm.pTableRegistrosPressao.RecordCount());
    std::fflush(stdout);
    if (!dialogoNaImpressao.isEmpty()) {
      QObject::connect(&vigia, &QTimer::timeout, [&] {
        const QWidget* dialogo = QApplication::activeModalWidget();
        if (!dialogo || !TTrabalhoSaida::EmAndamento() || std::exchange(avisado, true)) return;
        std::printf("dialogo aberto: %s\n", qPrintable(dialogo->windowTitle()));
        std::fflush(stdout);
      });
      vigia.start(20);
      TTrabalhoSaida::AoDeixarEventos = [&] {
        if (std::exchange(dialogoPedido, true)) return;
        if (dialogoNaImpressao == "controles")
          QTest::mouseClick(janela.Controle("pBotaoControles"), Qt::LeftButton);
        else
          QTest::keyClick(&janela, Qt::Key_F5);
      };
      janela.findChild<QCheckBox*>("pCheckBoxImpressaoOnLine")->setChecked(true);
      janela.findChild<QPushButton*>("pBotaoRegistroLongo")->click();
      return;
    }
    if (alvo.isEmpty()) return;
    InstalaRespondedor(nullptr);
    bool nomeada = false;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!caixa || !caixa->isVisible()) return;
      if (caixa->text().startsWith(alvo)) {
        if (!nomeada) std::printf("pergunta aberta: %s\n", qPrintable(caixa->text()));
        std::fflush(stdout);
        nomeada = true;
        if (sinalNaPergunta) {
          janela.EncerraPorSinal();
          QCoreApplication::sendPostedEvents();
        }
        return;
      }
      for (QAbstractButton* botao : caixa->buttons())
        if (botao->text() == "&Sim") return botao->click();
    });
    vigia.start(20);
    janela.close();
  };
  std::quick_exit(EntradaVoran(opcoes));
}

// Voran's entry in a child process, in a new exam, taken as a user would to the window named by
// VORAN_JANELA: the anamnesis of the new exam ("anamnese"; with "anamnese 82" or "anamnese 82 176"
// that weight, and height, typed and not left), its error box after OK without a weight ("erro na
// anamnese") or the report editor ("laudo"). It writes "pronto" once there and waits for its
// parent's signal.
TEST(Interrupcao, FilhoNaJanela) {
  const QString janelaAlvo = qEnvironmentVariable("VORAN_JANELA");
  if (janelaAlvo.isEmpty()) GTEST_SKIP() << "run by SinalEmCadaJanelaDoExame";
  SubstituiJanelasPaciente("Paciente Interrompido", 70);
  if (janelaAlvo != "laudo") JanelasConsole().Anamnese = {};
  bool avisado = false;
  const auto pronto = [&avisado](QWidget* = nullptr) {
    if (std::exchange(avisado, true)) return;
    std::printf("pronto\n");
    std::fflush(stdout);
  };
  const QStringList digitados = janelaAlvo.split(' ').mid(1);
  bool confirmada = false;
  const RespostaModal naAnamnese([](QWidget* w) { return dynamic_cast<TpFrmAnamnese*>(w) != nullptr; },
                                 [&](QWidget* w) {
                                   auto* anamnese = dynamic_cast<TpFrmAnamnese*>(w);
                                   if (janelaAlvo.startsWith("anamnese")) {
                                     if (avisado) return;
                                     const QList<QLineEdit*> campos{anamnese->pEditPeso, anamnese->pEditEstatura};
                                     for (qsizetype i = 0; i < digitados.size(); ++i) {
                                       QTest::keyClick(campos[i], Qt::Key_A, Qt::ControlModifier);
                                       QTest::keyClicks(campos[i], digitados[i]);
                                     }
                                     return pronto();
                                   }
                                   if (!std::exchange(confirmada, true)) anamnese->pBotaoOk->click();
                                 });
  const RespostaModal erro([&confirmada](QWidget* w) { return confirmada && qobject_cast<QMessageBox*>(w); }, pronto);
  // The notices of the start are answered; the exam's windows are real.
  RespondedorFila respostas;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    InstalaRespondedor(nullptr);
    janela.Acao("pMenuItemNovo")->trigger();
    if (janelaAlvo != "laudo") return;
    janela.Acao("pMenuItemEmissaoLaudo")->trigger();
    if (pFrmLaudo && pFrmLaudo->isVisible()) pronto();
  };
  std::quick_exit(EntradaVoran(opcoes));
}

namespace {

// The simulator program and Voran's entry in an exam (FilhoNoExame), on new folders and database.
struct ExameNoFilho {
  PastasNovas pastas;
  QString base = PreparaBaseEConfiguracao();
  QProcess simulador;
  QProcess voran;
  QByteArray saida;
  int exame = 0, tiras = 0, registros = 0, pressoes = 0;

  // With janela, FilhoNaJanela on that window instead.
  explicit ExameNoFilho(const QString& pergunta, bool sinalNaPergunta = false, const QString& janela = {},
                        const QString& dialogoNaImpressao = {}) {
    simulador.start(VORAN_SIMULADOR, {"--modelo", "3", "--porta", "3", "--velocidade", "4"});
    simulador.waitForReadyRead(10000);
    QProcessEnvironment ambiente = TestEnv::AmbienteDoFilho();
    ambiente.insert("VORAN_INTERRUPCAO_FILHO", "1");
    ambiente.insert("VORAN_PERGUNTA", pergunta);
    if (sinalNaPergunta) ambiente.insert("VORAN_SINAL_NA_PERGUNTA", "1");
    if (!janela.isEmpty()) ambiente.insert("VORAN_JANELA", janela);
    if (!dialogoNaImpressao.isEmpty()) ambiente.insert("VORAN_DIALOGO_NA_IMPRESSAO", dialogoNaImpressao);
    voran.setProcessEnvironment(ambiente);
    voran.start(QCoreApplication::applicationFilePath(),
                {janela.isEmpty() ? "--gtest_filter=Interrupcao.FilhoNoExame" : "--gtest_filter=Interrupcao.FilhoNaJanela"});
  }
  ~ExameNoFilho() {
    for (QProcess* p : {&voran, &simulador}) {
      p->kill();
      p->waitForFinished(5000);
    }
  }
  // Reads the child's output until it holds the text; false when the child ended first.
  bool EsperaSaida(const QByteArray& texto) {
    EsperaAte([&] {
      saida += voran.readAllStandardOutput();
      return saida.contains(texto) || voran.state() == QProcess::NotRunning;
    }, 90000);
    saida += voran.readAllStandardOutput();
    return saida.contains(texto);
  }
  bool NoExame() {
    if (!EsperaSaida("pressoes ")) return false;
    const QList<QByteArray> campos = saida.mid(saida.indexOf("exame ")).split('\n').value(0).split(' ');
    exame = campos.value(1).toInt();
    tiras = campos.value(3).toInt();
    registros = campos.value(5).toInt();
    pressoes = campos.value(7).toInt();
    return true;
  }
  // Ended by itself with 0, the exam and what it had taken stored.
  void ConfereEncerradoComOExame() {
    EXPECT_EQ(voran.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(voran.exitCode(), 0);
    EXPECT_EQ(Conta("ERGOMETRIAS"), 1);
    EXPECT_GE(Conta("REGISTROS"), registros);
    EXPECT_GE(Conta("REGISTROSPRESSAO"), pressoes);
    EXPECT_GE(Conta("RITMO"), tiras);
  }
  int Conta(const QString& tabela) {
    ConexaoBase banco(base);
    return banco.Consulta("SELECT COUNT(*) FROM " + tabela + " WHERE NUMEROEXAME = ?", {exame}).value(0).value(0).toInt();
  }
};

}  // namespace

// SIGTERM with each of the closing questions open on screen: Voran ends with 0 and the exam is
// stored whole, its records, pressures and rhythm included.
TEST(Interrupcao, SinalComCadaPerguntaDeFechamentoAberta) {
  for (const char* pergunta : {"Deseja realmente sair do Voran?", "O exame atual não foi salvo!", "Deseja gravar o Ritmo ("}) {
    SCOPED_TRACE(pergunta);
    ExameNoFilho filho(pergunta);
    ASSERT_TRUE(filho.NoExame()) << filho.saida.toStdString();
    ASSERT_GE(filho.tiras, 1);
    ASSERT_GE(filho.pressoes, 1);
    ASSERT_TRUE(filho.EsperaSaida("pergunta aberta: " + QByteArray(pergunta))) << filho.saida.toStdString();
    kill(static_cast<pid_t>(filho.voran.processId()), SIGTERM);
    ASSERT_TRUE(filho.voran.waitForFinished(20000)) << "Voran still running after SIGTERM";
    filho.ConfereEncerradoComOExame();
  }
}

// A signal whose second try at closing runs while the question it closed is still returning (the
// order the event loop may take under load): Voran still ends with 0 and stores the exam whole.
TEST(Interrupcao, SinalTratadoDentroDaPerguntaAindaFecha) {
  for (const char* pergunta : {"Deseja realmente sair do Voran?", "O exame atual não foi salvo!", "Deseja gravar o Ritmo ("}) {
    SCOPED_TRACE(pergunta);
    ExameNoFilho filho(pergunta, true);
    ASSERT_TRUE(filho.NoExame()) << filho.saida.toStdString();
    ASSERT_TRUE(filho.EsperaSaida("pergunta aberta: " + QByteArray(pergunta))) << filho.saida.toStdString();
    ASSERT_TRUE(filho.voran.waitForFinished(30000)) << "Voran still running after the signal";
    filho.ConfereEncerradoComOExame();
  }
}

namespace {

struct SinaisEnviados {
  const char* nome;
  QList<int> sinais;
};
const SinaisEnviados CasosDeSinal[] = {
    {"SIGTERM", {SIGTERM}},
    {"SIGINT", {SIGINT}},
    {"SIGHUP", {SIGHUP}},
    {"SIGTERMDuasVezes", {SIGTERM, SIGTERM}},
};

// Each dialog and signal in a run of its own, shared out among the program's parts.
class SinalNoDialogoDoTrabalho : public testing::TestWithParam<std::tuple<const char*, int>> {};

}  // namespace

// A termination signal (once or twice) while a dialog that the exam's controls opened inside an
// on-line record print is up: Voran ends by itself with 0, the exam stored whole as the signal's close
// stores it, the database passes the engine's validation and the next start reaches the idle console.
TEST_P(SinalNoDialogoDoTrabalho, EncerraComOExameGravado) {
  const auto [dialogo, caso] = GetParam();
  ExameNoFilho filho("", false, {}, dialogo);
  ASSERT_TRUE(filho.NoExame()) << filho.saida.toStdString();
  // Without a strip the module did not connect, and no record is printed to open the dialog in.
  ASSERT_GE(filho.tiras, 1) << filho.saida.toStdString();
  ASSERT_TRUE(filho.EsperaSaida("dialogo aberto: ")) << filho.saida.toStdString();
  for (const int sinal : CasosDeSinal[caso].sinais) kill(static_cast<pid_t>(filho.voran.processId()), sinal);
  // A bound for a program that does not end, far above the second or so it takes.
  ASSERT_TRUE(filho.voran.waitForFinished(20000)) << "Voran still running after the signal";
  filho.ConfereEncerradoComOExame();
  QByteArray relato;
  EXPECT_TRUE(BaseValida(filho.base, relato)) << relato.toStdString();
  QByteArray saida;
  EXPECT_TRUE(ChegaAoOcioso(saida)) << saida.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Dialogos, SinalNoDialogoDoTrabalho,
                         testing::Combine(testing::Values("confirmacao", "controles"), testing::Range(0, 4)),
                         [](const testing::TestParamInfo<std::tuple<const char*, int>>& info) {
                           return std::string(std::get<0>(info.param)) + "_" +
                                  CasosDeSinal[std::get<1>(info.param)].nome;
                         });

// SIGTERM with a window of a new exam open: its anamnesis (which leaves through OK only) with nothing,
// a weight, or a weight and height typed, an error box over it, the report editor. Voran ends by
// itself with 0 and the new exam's patient is stored; its exam only with the anamnesis as typed when
// OK would take it, never with no weight and height.
TEST(Interrupcao, SinalEmCadaJanelaDoExame) {
  const struct {
    const char* janela;
    QStringList exames;  // "PESO ESTATURA" of the exams stored
  } casos[] = {
      {"anamnese", {}},
      {"anamnese 82", {}},
      {"anamnese 82 176", {"82 176"}},
      {"erro na anamnese", {}},
      {"laudo", {"70 170"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.janela);
    ExameNoFilho filho("", false, caso.janela);
    ASSERT_TRUE(filho.EsperaSaida("pronto")) << filho.saida.toStdString();
    ASSERT_TRUE(TerminaPorSinal(filho.voran)) << "Voran did not end by itself";
    EXPECT_EQ(filho.voran.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(filho.voran.exitCode(), 0);
    ConexaoBase banco(filho.base);
    EXPECT_EQ(banco.Consulta("SELECT COUNT(*) FROM PACIENTES WHERE NOME = 'Paciente Interrompido'").value(0).value(0).toInt(), 1);
    QStringList exames;
    for (const QVariantList& linha : banco.Consulta("SELECT PESO, ESTATURA FROM ERGOMETRIAS"))
      exames << linha.value(0).toString() + " " + linha.value(1).toString();
    EXPECT_EQ(exames, caso.exames) << exames.join(" | ").toStdString();
  }
}

// SIGTERM in an exam whose save fails: Voran does not end, the save's error is shown, and the
// questions come back: "Sair" asks again (answered "Não", Voran stays), and once the fault is gone the
// exam is saved and Voran left through the usual questions.
TEST(Interrupcao, SinalComGravacaoRecusadaMostraOErroEVoltaAsPerguntas) {
  PastasNovas pastas;
  const QString base = PreparaBaseEConfiguracao(true);
  SubstituiJanelasPaciente("Paciente Interrompido", 70);
  RespondedorFila respostas;
  QString erroMostrado;
  bool abertaAposSinal = false, abertaAposSair = false;
  int exame = 0, modoAposSinal = -1;
  QStringList perguntasAoSair;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.Acao("pMenuItemNovo")->trigger();
    exame = pErgometria->GetNumeroExame();
    {
      const RespostaModal erro = RespondeA<TpFrmMensagemErro>([&erroMostrado](TpFrmMensagemErro* f) {
        erroMostrado = f->pMemoMensagem->toPlainText();
        f->pBotaoSair->click();
      });
      raise(SIGTERM);
      EsperaAte([&] { return erro.Respondidas() > 0 && !QApplication::activeModalWidget(); }, 30000);
    }
    abertaAposSinal = janela.isVisible();
    modoAposSinal = janela.ModoDoExame();
    respostas.Limpa();
    respostas.Responde(IDNO);
    janela.Acao("pMenuItemSair")->trigger();
    perguntasAoSair = respostas.Textos();
    abertaAposSair = janela.isVisible();
    pDataModuleTolvex->pDatabaseTolvex->ExecSQL("DELETE FROM FALHA");
    SalvaExameESai(janela, respostas);
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_TRUE(abertaAposSinal);
  EXPECT_EQ(modoAposSinal, 30);
  EXPECT_TRUE(erroMostrado.contains("falha forcada")) << erroMostrado.toStdString();
  EXPECT_EQ(perguntasAoSair, QStringList{"Deseja realmente sair do Voran?"});
  EXPECT_TRUE(abertaAposSair);
  ConexaoBase banco(base);
  EXPECT_EQ(banco.Consulta("SELECT COUNT(*) FROM ERGOMETRIAS WHERE NUMEROEXAME = ?", {exame}).value(0).value(0).toInt(), 1);
}

// A kill in the middle of an exam, before its commit: the next start reaches the idle console on
// the same database, and the rhythm file of the lost exam goes with one log line that names it.
TEST(Interrupcao, MorteNoExameAntesDaGravacao) {
  ExameNoFilho filho("");
  ASSERT_TRUE(filho.NoExame()) << filho.saida.toStdString();
  ASSERT_GE(filho.tiras, 1);
  kill(static_cast<pid_t>(filho.voran.processId()), SIGKILL);
  ASSERT_TRUE(filho.voran.waitForFinished(10000));

  QByteArray saida;
  EXPECT_TRUE(ChegaAoOcioso(saida)) << saida.toStdString();
  EXPECT_EQ(saida.count("Ritmo: arquivo temporário de um exame perdido removido: "), 1) << saida.toStdString();
  EXPECT_TRUE(saida.contains("RITQZN.TMP")) << saida.toStdString();
  ConexaoBase banco(filho.base);
  EXPECT_TRUE(banco.EscritaForcada());
}
