#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "../PassosExame.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "Espera.h"
#include "FrmCentralDeImpressao.h"
#include "ImpressaoOnLine.h"
#include "Impressoras.h"
#include "JanelasX.h"
#include "RespostaModal.h"
#include "SettingsStore.h"
#include "SimMetaSoft.h"
#include "SimModuloUSB.h"
#include "RegistrosMetaSoft.h"
#include "TMetaSoft.h"
#include "TestEnv.h"
#include "TrabalhoSaida.h"
#include "frmDialogoConfigGerais.h"
#include "frmImpressao.h"
#include "main.h"

namespace {

// How long the slowed printer takes at each point where its job lets events through.
constexpr int PassoLentoMs = 150;
// The second press of a double one comes that many of those points after the first (0.6 s).
constexpr int PontosEntrePressoes = 4;

enum class Trabalho { RegistroOnLine, OnLineComEnvio, Imprimir };
enum class ControleDoExame { F1, F1DuasVezes, CliqueParar, Fase, ProximoEstagio, F5, F9 };
// Where the keyboard is when the key is pressed: given back to the console first, handed to the progress
// window by the window manager as the sections dialog goes, or taken by a click on the progress window.
enum class Foco { Console, DadoAoProgresso, CliqueNoProgresso };

const char* NomeControle(ControleDoExame e) {
  switch (e) {
    case ControleDoExame::F1:
      return "F1";
    case ControleDoExame::F1DuasVezes:
      return "F1DuasVezes";
    case ControleDoExame::CliqueParar:
      return "CliqueParar";
    case ControleDoExame::Fase:
      return "Fase";
    case ControleDoExame::ProximoEstagio:
      return "ProximoEstagio";
    case ControleDoExame::F5:
      return "F5";
    case ControleDoExame::F9:
      return "F9";
  }
  return "";
}

// What the exam's controls set, as the console holds it.
struct Estado {
  bool relogio = false;
  int fase = 0;
  int estagio = 0;
  int registros = 0;
  bool operator==(const Estado&) const = default;
};

Estado EstadoDoExame(const TpJanelaMonitorECG& janela) {
  return {janela.CronometroRodando(), janela.Fase, janela.IndiceEstagio,
          janela.findChild<QLabel*>("pPanelNumRegistros")->text().toInt()};
}

// Whether the release of the mouse's button on that control has reached the program.
class SolturaNoConsole : public QObject {
 public:
  explicit SolturaNoConsole(QWidget* controle) : controle_(controle) { qApp->installEventFilter(this); }
  ~SolturaNoConsole() override { qApp->removeEventFilter(this); }
  bool Vista() const { return vista_; }

 protected:
  bool eventFilter(QObject* alvo, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonRelease && alvo == controle_) vista_ = true;
    return false;
  }

 private:
  QWidget* controle_;
  bool vista_ = false;
};

// A real click of the X server's mouse on a control of the console, without letting events through.
void ClicaNoConsole(TpJanelaMonitorECG& janela, const char* nome) {
  QWidget* controle = janela.Controle(nome);
  CliqueDoMouse(OrigemNaTela(&janela) + controle->mapTo(&janela, controle->rect().center()));
}

// Each page of the PDF file as a small grey image.
QList<QByteArray> PaginasDoPdf(const QString& arquivo) {
  const QString pasta = TestEnv::NovaPasta();
  QProcess p;
  p.start("pdftoppm", {"-r", "20", "-gray", arquivo, pasta + "/p"});
  p.waitForFinished(60000);
  QList<QByteArray> paginas;
  for (const QString& imagem : QDir(pasta).entryList({"p*.pgm"}, QDir::Files, QDir::Name)) {
    QFile f(pasta + "/" + imagem);
    f.open(QIODevice::ReadOnly);
    paginas << f.readAll();
  }
  return paginas;
}

struct Corrida {
  QList<Estado> nosPontos;    // the exam's state at each point of the job, before its events
  Estado inicial, final;      // before the input, and once every input sent has reached the program
  int pontos = 0;
  bool envioFeito = true;     // the analyzer's send went out inside the job, when asked
  QString arquivo;            // the job's file
  QList<QByteArray> paginas;  // the job's pages
  QList<QByteArray> seguinte;  // the same records printed again afterwards, nothing disturbing it
  QStringList mensagens;
  bool progressoComOTeclado = false;  // the progress window had the X keyboard when the key was pressed
  bool consoleRetomou = false;        // the console had the X keyboard again at a later point of the job
  QList<int> amostras;                // the sample bytes of the last two records
};

// An exam in exercise with the clock running and the analyzer measuring; the job, on a printer slowed at
// each of its points; the input sent through the X server at its first point (the second press of a
// double one later).
Corrida Roda(Trabalho trabalho, std::optional<ControleDoExame> entrada, Foco foco = Foco::Console) {
  PastasNovas pastas;
  FimServicosEImpressora fim;
  const QByteArray canais = qgetenv("VORAN_CANAIS");
  qputenv("VORAN_CANAIS", (TestEnv::PastaCurta() + "/canais").toLocal8Bit());
  {
    // A second stage for the next stage's key.
    ConexaoBase base(GravaBaseAnalisador(5, 4, false));
    base.ExecSQL("INSERT INTO ESTAGIOS (NUMEROPROTOCOLO, NUMEROESTAGIO, TEMPO, VELOCIDADE, ELEVACAO) "
                 "VALUES (50, 2, '60:00', 6, 4)");
    base.Close();
  }
  ImprimeSoDadosDoExame();
  {
    TSettingsStore registro(TSettingsStore::ChavePrincipal);
    registro.WriteBool("Impressao", "Dados", false);
    registro.WriteBool("Impressao", "Registros", true);
    registro.WriteBool("Registro", "RegistroAutomaticoAtivo", false);
    registro.WriteBool("Registro", "RegistroAutomaticoPressaoAtivo", false);
  }
  SubstituiJanelasPaciente("Paciente Controles", 75);
  const QString pastaImpressora = TestEnv::NovaPasta();
  auto backend = std::make_unique<TBackendImpressaoPdf>(
      QList<TImpressoraPdf>{{"Laser Recepção", pastaImpressora, 300, QPoint(25, 40)}});
  TBackendImpressaoPdf* pdf = backend.get();
  TImpressora::Instancia().InstalaBackend(std::move(backend));
  SimMetaSoft analisador;
  SimModuloUSB modulo(ModuloRapido());
  modulo.TocaEcg({});
  RespondedorFila respostas;
  Corrida c;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    ComecaExame(janela);
    pFrmDialogoConfigGerais->ConfirmarMudancaFase = false;
    respostas.Responde(IDNO);  // the analyzer was not calibrated: go on
    QTest::keyClick(&janela, Qt::Key_F1);
    qobject_cast<QPushButton*>(janela.Controle("pBotaoDisparaAnalisador"))->click();
    ASSERT_TRUE(EsperaAte([&] { return janela.RelogioGasAtivo; }, 5000));
    ASSERT_TRUE(janela.CronometroRodando());
    ASSERT_EQ(janela.Fase, 30);
    ASSERT_TRUE(EsperaAte([&] { return janela.Eletro()->AmostrasProcessadas() >= 12 * 600; }, 15000));
    auto* contagem = janela.findChild<QLabel*>("pPanelNumRegistros");
    auto* onLine = janela.findChild<QCheckBox*>("pCheckBoxImpressaoOnLine");
    onLine->setChecked(false);
    EsperaRegistroDeRepouso(janela);
    TSecoesDaImpressao secoes;
    std::vector<int> pedidos;
    if (trabalho == Trabalho::Imprimir) {
      const int n = pDataModuleTolvex->pTableRegistros.RecordCount() + 1;
      janela.findChild<QPushButton*>("pBotaoRegistroLongo")->click();
      ASSERT_TRUE(EsperaAte([&] { return contagem->text() == QString::number(n); }, 15000));
    }
    // Whatever the records taken so far print on line is out.
    ASSERT_TRUE(EsperaAte([] { return !TTrabalhoSaida::EmAndamento(); }, 30000));
    QCoreApplication::processEvents();
    // The console has the keyboard, as after a click on it; asked again while the manager has not given it.
    EXPECT_TRUE(DaOTeclado(&janela)) << QuemTemOTeclado().toStdString();
    c.inicial = EstadoDoExame(janela);
    const auto envia = [&] {
      switch (*entrada) {
        case ControleDoExame::F1:
        case ControleDoExame::F1DuasVezes:
          TeclasDoTeclado({"F1"});
          break;
        case ControleDoExame::CliqueParar:
          ClicaNoConsole(janela, "pBotaoIniciaParaCrono");
          break;
        case ControleDoExame::Fase:
          ClicaNoConsole(janela, "pBotaoFase");
          break;
        case ControleDoExame::ProximoEstagio:
          ClicaNoConsole(janela, "pBotaoProximoEstagio");
          break;
        case ControleDoExame::F5:
          TeclasDoTeclado({"F5"});
          break;
        case ControleDoExame::F9:
          TeclasDoTeclado({"F9"});
          break;
      }
    };
    TTrabalhoSaida::AoDeixarEventos = [&] {
      ++c.pontos;
      c.nosPontos << EstadoDoExame(janela);
      // The job has started its document: its file, its sections and the records they print.
      if (c.pontos == 1) {
        // The record printed on line is stored by then: the count the input starts from.
        c.inicial.registros = EstadoDoExame(janela).registros;
        c.arquivo = pdf->Arquivos().value(pdf->Arquivos().size() - 1);
        secoes = pFrmCentralDeImpressao->SecoesDaImpressao;
        pedidos = pFrmCentralDeImpressao->EscolheRegistros(secoes, TImpressaoOnLine::RegistrosPorLote);
      }
      if (entrada && c.pontos == 1) {
        TpFrmCentralDeImpressao* progresso = pFrmCentralDeImpressao;
        const auto progressoAtivo = [progresso] { return AtivaNoGerente() == IdNoServidor(progresso); };
        switch (foco) {
          case Foco::Console:
            // The user's keys go to the console once the window manager has given it back the keyboard.
            for (int i = 0; i < 200 && AtivaNoGerente() != IdNoServidor(&janela); ++i) QThread::msleep(50);
            break;
          case Foco::DadoAoProgresso:
            // The window manager hands the progress window the keyboard once the sections dialog is gone.
            for (int i = 0; i < 200 && NaPilhaDoGerente(pFrmImpressao); ++i) QThread::msleep(50);
            AtivaPeloGerente(progresso);
            for (int i = 0; i < 600 && !progressoAtivo(); ++i) QThread::msleep(50);
            break;
          case Foco::CliqueNoProgresso: {
            // Where the X server has it once the manager has placed it and the sections dialog no longer
            // covers it, without letting events through.
            for (int i = 0; i < 200 && PilhaDoGerente().contains(IdNoServidor(pFrmImpressao)); ++i)
              QThread::msleep(50);
            QPoint origem;
            for (int i = 0; i < 200; ++i) {
              const QPoint antes = origem;
              origem = OrigemNaTela(progresso);
              if (NaPilhaDoGerente(progresso) && origem == antes) break;
              QThread::msleep(50);
            }
            CliqueDoMouse(origem + progresso->pLabelRelatorio->mapTo(
                                       progresso, progresso->pLabelRelatorio->rect().center()));
            for (int i = 0; i < 600 && !progressoAtivo(); ++i) QThread::msleep(50);
            break;
          }
        }
        c.progressoComOTeclado = progressoAtivo();
        envia();
      }
      if (entrada == ControleDoExame::F1DuasVezes && c.pontos == 1 + PontosEntrePressoes) envia();
      if (foco != Foco::Console && c.pontos > 1 && !c.consoleRetomou)
        c.consoleRetomou = AtivaNoGerente() == IdNoServidor(&janela);
      // The slowed printer: the input waits in the X server's queue, not in the program.
      QThread::msleep(PassoLentoMs);
      if (trabalho == Trabalho::OnLineComEnvio && c.pontos == 1) {
        // The analyzer's periodic send, its timer fired here: a round trip that lets events through.
        const int antes = analisador.Contagem(MS_DADOS_ESTEIRA);
        janela.Gas().MetaSoft->TemporizadorEnvioTimer();
        c.envioFeito = analisador.Contagem(MS_DADOS_ESTEIRA) > antes;
      }
    };
    const qsizetype antes = pdf->Arquivos().size();
    if (trabalho == Trabalho::Imprimir) {
      // "Imprimir" clicked through the X server once the dialog has the keyboard, as a user does.
      bool clicado = false;
      const RespostaModal imprime([](QWidget* w) { return dynamic_cast<TpFrmImpressao*>(w) != nullptr; },
                                  [&clicado](QWidget* w) {
                                    auto* dialogo = dynamic_cast<TpFrmImpressao*>(w);
                                    if (clicado || !dialogo->isActiveWindow()) return;
                                    clicado = true;
                                    CliqueNoControle(dialogo->pBotaoImprimir);
                                  });
      janela.Acao("pMenuItemImprimir")->trigger();
    } else {
      onLine->setChecked(true);
      janela.findChild<QPushButton*>("pBotaoRegistroLongo")->click();
    }
    EXPECT_TRUE(EsperaAte([&] { return pdf->Arquivos().size() > antes && !TTrabalhoSaida::EmAndamento(); }, 60000));
    TTrabalhoSaida::AoDeixarEventos = {};
    // Every input sent has reached the program once a click sent after it has.
    {
      const SolturaNoConsole soltura(janela.Controle("pPanelNumRegistros"));
      ClicaNoConsole(janela, "pPanelNumRegistros");
      EXPECT_TRUE(EsperaAte([&] { return soltura.Vista(); }, 20000)) << "the mark click did not come back";
    }
    if (entrada == ControleDoExame::F9) {
      // The record asked is stored once its strip is complete.
      const int registros = c.inicial.registros + 1;
      EXPECT_TRUE(EsperaAte([&] { return EstadoDoExame(janela).registros == registros; }, 30000));
      TClientDataSet& tabela = pDataModuleTolvex->pTableRegistros;
      for (tabela.Last(); !tabela.Bof() && c.amostras.size() < 2; tabela.Prior())
        c.amostras.prepend(tabela.FieldByName("AMOSTRAS").AsBytes().size());
    }
    c.final = EstadoDoExame(janela);
    c.paginas = PaginasDoPdf(c.arquivo);
    // The same records again, in a job nothing disturbs.
    TTrabalhoSaida::AoDeixarEventos = [] { QThread::msleep(PassoLentoMs); };
    TpFrmCentralDeImpressao& central = *pFrmCentralDeImpressao;
    const qsizetype depois = pdf->Arquivos().size();
    central.LimpaSelecao();
    central.SecoesDaImpressao = secoes;
    central.RegistrosPedidos = pedidos;
    central.Imprime("Seguinte", false, true);
    TTrabalhoSaida::AoDeixarEventos = {};
    if (pdf->Arquivos().size() > depois) c.seguinte = PaginasDoPdf(pdf->Arquivos()[depois]);
    DescartaExameESai(janela, respostas);
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  c.mensagens = respostas.Textos();
  qputenv("VORAN_CANAIS", canais);
  return c;
}

// The state the input leaves once it has acted, and the one it passes through first (a double press).
struct EfeitoDoControle {
  Estado primeiro, final;
};

EfeitoDoControle EfeitoEsperado(ControleDoExame e, const Estado& inicial) {
  Estado parado = inicial;
  parado.relogio = false;
  switch (e) {
    case ControleDoExame::F1:
    case ControleDoExame::CliqueParar:
      return {parado, parado};
    case ControleDoExame::F1DuasVezes:
      return {parado, inicial};
    case ControleDoExame::Fase:
    case ControleDoExame::F5: {
      Estado recuperacao = inicial;
      recuperacao.fase = 40;
      return {recuperacao, recuperacao};
    }
    case ControleDoExame::ProximoEstagio: {
      Estado proximo = inicial;
      proximo.estagio = inicial.estagio + 1;
      return {proximo, proximo};
    }
    case ControleDoExame::F9: {
      Estado registrado = inicial;
      registrado.registros = inicial.registros + 1;
      return {registrado, registrado};
    }
  }
  return {};
}

// One job and one input in one run of the program: each pair is its own test, so that the X server's
// test parts share them out.
class ControlesDuranteImpressao : public testing::TestWithParam<std::tuple<Trabalho, ControleDoExame>> {};

}  // namespace

// While an exam runs, its stop key (F1, once or twice, or a click on "Parar (F1)"), its phase button and
// its next-stage key act during an on-line record print (a job without a window), the same print with the
// analyzer's send inside it, and the console's "Imprimir": at the job's next event pass, once per press;
// the pages are those the same records give undisturbed.
TEST_P(ControlesDuranteImpressao, AgeNoTrabalhoUmaVezPorToque) {
  const auto [trabalho, entrada] = GetParam();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  GerenteDeJanelas gerente;
  ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
  const Corrida c = Roda(trabalho, entrada);
  ASSERT_GE(c.pontos, 2 + PontosEntrePressoes + 1) << "the job let too few events through";
  EXPECT_TRUE(c.envioFeito) << "the analyzer's send did not go out inside the job";
  const EfeitoDoControle esperado = EfeitoEsperado(entrada, c.inicial);
  ASSERT_FALSE(esperado.primeiro == c.inicial);
  // The input acts at one of the job's points, not after its end: the state seen at the points goes
  // from the initial one to the expected one, each change once.
  int primeiro = -1, final = -1;
  for (int i = 0; i < c.nosPontos.size(); ++i) {
    if (primeiro < 0 && c.nosPontos[i] == esperado.primeiro) primeiro = i + 1;
    if (primeiro > 0 && i + 1 > primeiro && c.nosPontos[i] == esperado.final) final = i + 1;
  }
  EXPECT_GT(primeiro, 1) << "the input did not act while the job ran";
  if (entrada == ControleDoExame::F1DuasVezes) {
    EXPECT_GT(final, 1 + PontosEntrePressoes) << "the second press did not act while the job ran";
  }
  EXPECT_TRUE(c.final == esperado.final) << "an input held until the job ended, dropped or doubled: clock "
                                         << c.final.relogio << ", phase " << c.final.fase << ", stage "
                                         << c.final.estagio;
  ASSERT_FALSE(c.paginas.isEmpty());
  EXPECT_TRUE(c.paginas == c.seguinte) << c.paginas.size() << " pages against " << c.seguinte.size();
  for (const QString& m : c.mensagens) EXPECT_FALSE(m.contains("Erro na Base de Dados")) << m.toStdString();
}

std::string NomeDoPar(const testing::TestParamInfo<std::tuple<Trabalho, ControleDoExame>>& info) {
  static const char* const trabalhos[] = {"RegistroOnLine", "OnLineComEnvio", "Imprimir"};
  return std::string(trabalhos[static_cast<int>(std::get<0>(info.param))]) + "_" + NomeControle(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(
    Trabalhos, ControlesDuranteImpressao,
    testing::Combine(testing::Values(Trabalho::RegistroOnLine, Trabalho::OnLineComEnvio, Trabalho::Imprimir),
                     testing::Values(ControleDoExame::F1, ControleDoExame::F1DuasVezes, ControleDoExame::CliqueParar,
                                     ControleDoExame::Fase, ControleDoExame::ProximoEstagio)),
    NomeDoPar);

// During the console's "Imprimir" in a live exam the stop key, the phase key and the long record's key act
// from the progress window as from the console: pressed as soon as the sections dialog is gone and the
// window manager has handed the progress window the keyboard, with no wait for the console's, or after a
// click on "Imprimindo". Each acts at the job's next passes (within half a second on the slowed printer),
// the record is stored whole, the console has the keyboard back while the job runs, and the pages are
// those the same records give undisturbed.
class TeclasDoExameNoProgresso : public testing::TestWithParam<std::tuple<Foco, ControleDoExame>> {};

TEST_P(TeclasDoExameNoProgresso, AgemComoNoConsole) {
  const auto [foco, tecla] = GetParam();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  GerenteDeJanelas gerente;
  ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
  const Corrida c = Roda(Trabalho::Imprimir, tecla, foco);
  EXPECT_TRUE(c.progressoComOTeclado) << "the progress window did not have the keyboard";
  EXPECT_TRUE(c.consoleRetomou) << "the progress window kept the keyboard from the console";
  const EfeitoDoControle esperado = EfeitoEsperado(tecla, c.inicial);
  ASSERT_FALSE(esperado.primeiro == c.inicial);
  if (tecla == ControleDoExame::F9) {
    // Stored whole: as many samples as the long record taken before the print.
    ASSERT_EQ(c.amostras.size(), 2);
    EXPECT_GT(c.amostras[1], 0);
    EXPECT_EQ(c.amostras[1], c.amostras[0]);
  } else {
    // Pressed at the job's first point, it has acted by its fourth (three slowed passes, 450 ms).
    const qsizetype primeiro = c.nosPontos.indexOf(esperado.primeiro) + 1;
    EXPECT_GT(primeiro, 1) << "the key did not act while the job ran";
    EXPECT_LE(primeiro, 4) << "the key acted " << primeiro - 1 << " passes after it was pressed";
  }
  EXPECT_TRUE(c.final == esperado.final) << "a key dropped or doubled: clock " << c.final.relogio
                                         << ", phase " << c.final.fase << ", records " << c.final.registros;
  ASSERT_FALSE(c.paginas.isEmpty());
  EXPECT_TRUE(c.paginas == c.seguinte) << c.paginas.size() << " pages against " << c.seguinte.size();
}

std::string NomeDaTecla(const testing::TestParamInfo<std::tuple<Foco, ControleDoExame>>& info) {
  return std::string(std::get<0>(info.param) == Foco::DadoAoProgresso ? "DadoAoProgresso_"
                                                                      : "CliqueNoProgresso_") +
         NomeControle(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Imprimir, TeclasDoExameNoProgresso,
                         testing::Combine(testing::Values(Foco::DadoAoProgresso, Foco::CliqueNoProgresso),
                                          testing::Values(ControleDoExame::F1, ControleDoExame::F5,
                                                          ControleDoExame::F9)),
                         NomeDaTecla);
