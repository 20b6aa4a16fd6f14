#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <iterator>
#include <memory>
#include <optional>
#include <tuple>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "../EntradaLimitada.h"
#include "../PassosExame.h"
#include "DBRichEditDVL.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "Espera.h"
#include "Impressoras.h"
#include "JanelasX.h"
#include "RespostaModal.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimEsteiraKT.h"
#include "SimModuloUSB.h"
#include "TEsteira.h"
#include "TestEnv.h"
#include "frmConfigurarBaseDeDados.h"
#include "frmImpressao.h"
#include "frmLaudo20.h"
#include "frmRegistros.h"
#include "main.h"

namespace {

// The windows of the manager's stack above this one.
QList<WId> Acima(const QWidget* janela) {
  const QList<WId> pilha = PilhaDoGerente();
  const qsizetype i = pilha.indexOf(IdNoServidor(janela));
  return i < 0 ? QList<WId>{} : pilha.mid(i + 1);
}

QMessageBox* AvisoNaTela(const QString& titulo) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* caixa = qobject_cast<QMessageBox*>(w);
        caixa && caixa->isVisible() && caixa->windowTitle() == titulo)
      return caixa;
  return nullptr;
}

// How a user closes a dialog.
enum class Fecho { Esc, Gerente, Botao };

const char* NomeDoFecho(Fecho fecho) {
  switch (fecho) {
    case Fecho::Esc:
      return "Esc";
    case Fecho::Gerente:
      return "the window manager's close";
    case Fecho::Botao:
      break;
  }
  return "its button";
}

// Closes the dialog once it has the keyboard, as a user does: Esc, the window manager's close key
// (openbox's Alt+F4), or its button: Return on a message (its default button), else a click on the
// button with that text. Acts once, however often it is polled.
std::function<void(QWidget*)> FechaComoUsuario(Fecho fecho, const QString& botao) {
  return [fecho, botao, feito = std::make_shared<bool>(false)](QWidget* w) {
    if (*feito || !NaPilhaDoGerente(w) || !TemOTeclado(w)) return;
    *feito = true;
    switch (fecho) {
      case Fecho::Esc:
        TeclasDoTeclado({"Escape"});
        return;
      case Fecho::Gerente:
        TeclasDoTeclado({"alt+F4"});
        return;
      case Fecho::Botao:
        if (qobject_cast<QMessageBox*>(w)) return TeclasDoTeclado({"Return"});
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
          if (b->isVisible() && b->text().remove('&') == botao) return CliqueNoControle(b);
        ADD_FAILURE() << "no button " << botao.toStdString();
    }
  };
}

// Waits until the program has seen the X server's mouse move over the window: what the X server had
// before it (keys typed) has gone by.
void EntradaPassada(const QWidget* janela) {
  struct Movimentos : QObject {
    int vistos = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::MouseMove) ++vistos;
      return false;
    }
  } movimentos;
  qApp->installEventFilter(&movimentos);
  const QPoint meio = janela->geometry().center();
  int passo = 0;
  EsperaAte(
      [&] {
        const QPoint ponto = meio + QPoint(++passo % 2 ? 5 : -5, 0);
        SaidaFerramentaX("xdotool", {"mousemove", QString::number(ponto.x()), QString::number(ponto.y())});
        return EsperaAte([&] { return movimentos.vistos > 0; }, 2000);
      },
      30000);
  qApp->removeEventFilter(&movimentos);
}

// A dialog reachable from the console while the report editor is open.
struct DialogoDoConsole {
  const char* nome;  // as the test case is named
  const char* acao;
  std::function<bool(QWidget*)> alvo;
  const char* botao;        // the button that closes it
  bool filaRecusa = false;  // reached by printing the report to a queue that takes no jobs
};

const DialogoDoConsole DialogosDoConsole[] = {
    {"ConfigurarImpressao", "pMenuItemConfigurarImpressao",
     [](QWidget* w) { return w->windowTitle() == "Configurar Impressão"; }, "Cancelar"},
    {"Imprimir", "pMenuItemImprimir", [](QWidget* w) { return dynamic_cast<TpFrmImpressao*>(w) != nullptr; },
     "Cancelar"},
    {"ConfigurarBase", "pMenuItemConfigurarBase",
     [](QWidget* w) { return dynamic_cast<TpFrmConfigurarBaseDeDados*>(w) != nullptr; }, "Cancelar"},
    {"AtencaoDaFilaQueRecusa", "pMenuItemImprimir",
     [](QWidget* w) { return qobject_cast<QMessageBox*>(w) && w->windowTitle() == "Atenção!"; }, "OK", true},
};

using CasoDialogo = std::tuple<bool, int>;  // the editor maximized, the dialog
class DialogoFechado : public testing::TestWithParam<CasoDialogo> {};

std::string NomeDoDialogoFechado(const testing::TestParamInfo<CasoDialogo>& info) {
  return std::string(std::get<0>(info.param) ? "EditorMaximizado_" : "EditorNormal_") +
         DialogosDoConsole[std::get<1>(info.param)].nome;
}

}  // namespace

// The report editor open beside the console, normal or maximized: a dialog opened from the console
// ("Configurar Impressão" of the layer, the console's own "Imprimir" and "Configurar a base de dados",
// the message of a print the queue refused) closed by Esc, by the window manager or by its button
// gives the keyboard back to the console: "zz" typed through the X keyboard at once, with no wait for
// the keyboard, is not typed into the report.
TEST_P(DialogoFechado, DevolveOTecladoAoConsole) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  const auto [maximizado, indice] = GetParam();
  const DialogoDoConsole& dialogo = DialogosDoConsole[indice];
  GerenteDeJanelas gerente;
  ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
  PastasNovas pastas;
  FimServicosEImpressora fim;
  BaseExameEmRevisao(1);
  GravaJanelaDoLaudo(maximizado, QRect(60, 140, 700, 360));
  QList<TImpressoraPdf> impressoras{{"Laser Recepção", TestEnv::NovaPasta(), 300, {}},
                                    {"Jato Ergometria", TestEnv::NovaPasta(), 600, {}}};
  impressoras[0].Aceita = !dialogo.filaRecusa;
  TImpressora::Instancia().InstalaBackend(std::make_unique<TBackendImpressaoPdf>(impressoras));
  JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
  struct Fechado {
    Fecho fecho;
    int respondidas = 0;
    bool console = false;  // the console had the keyboard after the keys
    QString teclado;       // who had it when the console had not
    QString laudo;         // the report's text after the keys
  };
  QList<Fechado> fechados;
  QString antes;
  std::optional<RespondedorFila> respostas(std::in_place);
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.Acao("pMenuItemAbrir")->trigger();
    janela.Acao("pMenuItemEmissaoLaudo")->trigger();
    respostas.reset();  // the dialogs below are the real ones
    ASSERT_TRUE(EsperaAte([] { return pFrmLaudo && NaPilhaDoGerente(pFrmLaudo); }, 30000));
    // Opened, it has the keyboard: the user then goes back to the console.
    ASSERT_TRUE(EsperaAte([] { return TemOTeclado(pFrmLaudo); }, 30000));
    antes = pFrmLaudo->pDBRichEditLaudo->toPlainText();
    for (const Fecho fecho : {Fecho::Esc, Fecho::Gerente, Fecho::Botao}) {
      ASSERT_TRUE(DaOTeclado(&janela, 20000)) << NomeDoFecho(fecho);
      Fechado f;
      f.fecho = fecho;
      {
        std::optional<RespostaModal> secoes;
        if (dialogo.filaRecusa)
          secoes.emplace([](QWidget* w) { return dynamic_cast<TpFrmImpressao*>(w) != nullptr; },
                         [](QWidget* w) { dynamic_cast<TpFrmImpressao*>(w)->pBotaoImprimir->click(); });
        RespostaModal fecha(dialogo.alvo, FechaComoUsuario(fecho, dialogo.botao));
        janela.Acao(dialogo.acao)->trigger();
        f.respondidas = fecha.Respondidas();
      }
      DigitaNoTeclado("zz");
      EntradaPassada(pFrmLaudo);
      f.console = EsperaAte([&] { return TemOTeclado(&janela); }, 10000);
      if (!f.console)
        f.teclado = QString("%1 (console X %2, editor X %3)")
                        .arg(QuemTemOTeclado())
                        .arg(IdNoServidor(&janela), 0, 16)
                        .arg(IdNoServidor(pFrmLaudo), 0, 16);
      f.laudo = pFrmLaudo->pDBRichEditLaudo->toPlainText();
      fechados << f;
    }
    respostas.emplace();
    for (int i = 0; i < 3; ++i) respostas->Responde(IDYES);
    janela.Acao("pMenuItemSair")->trigger();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  respostas.reset();
  JanelasConsole() = {};
  ASSERT_EQ(fechados.size(), 3);
  for (const Fechado& f : fechados) {
    SCOPED_TRACE(NomeDoFecho(f.fecho));
    EXPECT_EQ(f.respondidas, 1);
    EXPECT_TRUE(f.console) << "the console did not get the keyboard back: " << f.teclado.toStdString();
    EXPECT_EQ(f.laudo, antes) << "the console's keys were typed into the report";
  }
}

INSTANTIATE_TEST_SUITE_P(TecladoDoConsole, DialogoFechado,
                         testing::Combine(testing::Bool(),
                                          testing::Range(0, int(std::size(DialogosDoConsole)))),
                         NomeDoDialogoFechado);

namespace {

enum class Editor { Fechado, Normal, Maximizado };
// The window open from the console when the print fails, closed afterwards.
enum class Aberta { Nenhuma, Registros, ConfigurarImpressao };
using CasoAviso = std::tuple<Editor, Aberta>;

class AvisoDeImpressao : public testing::TestWithParam<CasoAviso> {};

std::string NomeDoAviso(const testing::TestParamInfo<CasoAviso>& info) {
  static const char* editores[] = {"EditorFechado", "EditorNormal", "EditorMaximizado"};
  static const char* abertas[] = {"", "_Registros", "_ConfigurarImpressao"};
  return std::string(editores[int(std::get<0>(info.param))]) + abertas[int(std::get<1>(info.param))];
}

}  // namespace

// A live exam whose printer, chosen in "Configurar Impressão", was taken out, the report editor closed,
// normal or maximized: the notice of the failed record print (the record asked by F9 from the console,
// or from the exam while the records window or "Configurar Impressão" is open, that window then
// closed) comes up above every window and leaves the keyboard to the console, so that F7, F8 and F9
// through the X keyboard, with no click, each take a record while the notice stays up, uncovered.
TEST_P(AvisoDeImpressao, DeixaAsTeclasDoExame) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  const auto [editor, aberta] = GetParam();
  GerenteDeJanelas gerente;
  ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
  PastasNovas pastas;
  FimServicosEImpressora fim;
  PreparaBaseEConfiguracao();
  {
    TSettingsStore registro(TSettingsStore::ChavePrincipal);
    registro.WriteBool("Ergometro", "ControleAutomatico", true);
    registro.WriteBool("Registro", "RegistroAutomaticoAtivo", false);
    registro.WriteBool("Registro", "RegistroAutomaticoPressaoAtivo", false);
    registro.WriteBool("Registro", "ImpressaoOnLine", true);
  }
  GravaJanelaDoLaudo(editor == Editor::Maximizado, QRect(60, 140, 700, 360));
  auto backend = std::make_unique<TBackendImpressaoPdf>(QList<TImpressoraPdf>{
      {"Laser Recepção", TestEnv::NovaPasta(), 300, {}}, {"Jato Ergometria", TestEnv::NovaPasta(), 600, {}}});
  TBackendImpressaoPdf* pdf = backend.get();
  TImpressora::Instancia().InstalaBackend(std::move(backend));
  SimEsteiraKT esteira(3);
  ASSERT_TRUE(esteira.LigaPorta(3));
  SimModuloUSB modulo(ModuloRapido());
  modulo.TocaEcg({});
  SubstituiJanelasPaciente("Paciente Impressora", 70);
  struct Tecla {
    QString nome;
    bool registro = false;      // its record was taken
    bool avisoMapeado = false;  // the notice still up for the window manager
    QStringList acimaDoAviso;   // windows of the program above the notice
    bool console = false;       // the console had the keyboard
    QString ativa;              // else the window that had it
  };
  QList<Tecla> teclas;
  bool aviso = false;
  std::optional<RespondedorFila> respostas(std::in_place);
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    TemposEsteira tempos;
    tempos.Aceleracao = 10;
    janela.Esteira()->DefineTempos(tempos);
    respostas->Responde(RespostaTeste{IDOK, "Jato Ergometria"});
    janela.Acao("pMenuItemConfigurarImpressao")->trigger();
    ComecaExame(janela);
    auto* contagem = janela.findChild<QLabel*>("pPanelNumRegistros");
    EsperaAte([&] { return contagem->text() == "1"; }, 30000);  // the record on leaving rest
    if (editor != Editor::Fechado) {
      janela.Acao("pMenuItemEmissaoLaudo")->trigger();
      ASSERT_TRUE(EsperaAte(
          [&] {
            return pFrmLaudo && NaPilhaDoGerente(pFrmLaudo) &&
                   (editor == Editor::Normal || MaximizadaPeloGerente(pFrmLaudo));
          },
          30000));
      // Opened, it has the keyboard: the user then goes back to the console.
      ASSERT_TRUE(EsperaAte([] { return TemOTeclado(pFrmLaudo); }, 30000));
    }
    pdf->Remove("Jato Ergometria");
    respostas.reset();  // the notice is the real one
    ASSERT_TRUE(DaOTeclado(&janela, 20000))
        << QuemTemOTeclado().toStdString() << ", console X " << std::hex << IdNoServidor(&janela);
    // The record whose print fails.
    int registros = contagem->text().toInt();
    QMessageBox* caixa = nullptr;
    const auto avisoNaTela = [&] { return (caixa = AvisoNaTela("Atenção!")) && NaPilhaDoGerente(caixa); };
    if (aberta == Aberta::Nenhuma) {
      TeclasDoTeclado({"F9"});
    } else {
      // Asked by the exam while the window is up; the window is closed once the notice is.
      const RespostaModal fecha(
          [&](QWidget* w) {
            return aberta == Aberta::Registros ? dynamic_cast<TpFrmRegistros*>(w) != nullptr
                                               : w->windowTitle() == "Configurar Impressão";
          },
          [&, pedido = std::make_shared<bool>(false)](QWidget* w) {
            if (!NaPilhaDoGerente(w)) return;
            if (!*pedido) {
              *pedido = true;
              janela.findChild<QAbstractButton*>("pBotaoRegistroLongo")->click();
            }
            if (avisoNaTela()) static_cast<QDialog*>(w)->reject();
          });
      janela.Acao(aberta == Aberta::Registros ? "pMenuItemRegistros" : "pMenuItemConfigurarImpressao")
          ->trigger();
      EXPECT_EQ(fecha.Respondidas(), 1);
    }
    ASSERT_TRUE(EsperaAte([&] { return contagem->text().toInt() == registros + 1; }, 30000));
    aviso = EsperaAte(avisoNaTela, 30000);
    ASSERT_TRUE(aviso) << "no notice of the failed print";
    const QPointer<QMessageBox> viva(caixa);
    for (const char* nome : {"F7", "F8", "F9"}) {
      Tecla t;
      t.nome = nome;
      registros = contagem->text().toInt();
      // The window just closed hands the keyboard back: waited for, never asked of the manager.
      t.console = EsperaAte([&] { return TemOTeclado(&janela); }, 10000);
      if (!t.console) {
        t.ativa = QuemTemOTeclado();
        t.ativa += QString(" (console %1, notice %2)")
                       .arg(IdNoServidor(&janela), 0, 16)
                       .arg(viva ? IdNoServidor(viva) : 0, 0, 16);
        if (pFrmLaudo) t.ativa += QString(", editor %1").arg(IdNoServidor(pFrmLaudo), 0, 16);
      }
      TeclasDoTeclado({nome});
      t.registro = EsperaAte([&] { return contagem->text().toInt() == registros + 1; }, 30000);
      t.avisoMapeado = viva && NaPilhaDoGerente(viva);
      if (viva)
        for (const WId id : Acima(viva))
          for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && IdNoServidor(w) == id)
              t.acimaDoAviso << QString("%1 \"%2\"").arg(w->metaObject()->className(), w->windowTitle());
      teclas << t;
    }
    if (viva) viva->close();
    respostas.emplace();
    DescartaExameESai(janela, *respostas, {"impress"});
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  respostas.reset();
  JanelasConsole() = {};
  EXPECT_TRUE(aviso);
  ASSERT_EQ(teclas.size(), 3);
  for (const Tecla& t : teclas) {
    SCOPED_TRACE(t.nome.toStdString());
    EXPECT_TRUE(t.console) << "the console lost the keyboard to " << t.ativa.toStdString();
    EXPECT_TRUE(t.registro) << "no record taken";
    EXPECT_TRUE(t.avisoMapeado) << "the notice went";
    EXPECT_TRUE(t.acimaDoAviso.isEmpty())
        << "the notice is covered by " << t.acimaDoAviso.join(", ").toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    TecladoDoConsole, AvisoDeImpressao,
    testing::Combine(testing::Values(Editor::Fechado, Editor::Normal, Editor::Maximizado),
                     testing::Values(Aberta::Nenhuma, Aberta::Registros, Aberta::ConfigurarImpressao)),
    NomeDoAviso);

// The program lost its active window while the window system kept the console's (a dialog gone before
// the program saw the focus leave; made here by clearing it): a click on the console or a key pressed
// makes the console the active window again, so that dialogs hand the keyboard back to it.
class JanelaAtivaPerdida : public testing::TestWithParam<bool> {};

TEST_P(JanelaAtivaPerdida, VoltaComAEntrada) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  const bool clique = GetParam();
  GerenteDeJanelas gerente;
  ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
  PastasNovas pastas;
  FimServicosEImpressora fim;
  PreparaBaseEConfiguracao();
  bool perdida = false, retomada = false;
  QString estado;
  std::optional<RespondedorFila> respostas(std::in_place);
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    respostas.reset();
    ASSERT_TRUE(DaOTeclado(&janela, 20000));
    // Focus and key events of the hand-over may still be on their way and make it active again:
    // cleared until it stays so.
    perdida = EsperaAte(
        [&] {
          QApplication::setActiveWindow(nullptr);
          QTest::qWait(100);
          return !QApplication::activeWindow() && AtivaNoGerente() == IdNoServidor(&janela);
        },
        10000);
    if (!perdida) estado = QuemTemOTeclado();
    if (clique)
      CliqueNoControle(janela.Controle("pPanelNumRegistros"));
    else
      TeclasDoTeclado({"shift"});
    retomada = EsperaAte([&] { return TemOTeclado(&janela); }, 10000);
    respostas.emplace();
    respostas->Responde(IDYES);
    janela.Acao("pMenuItemSair")->trigger();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  respostas.reset();
  EXPECT_TRUE(perdida) << "the program's active window could not be cleared: " << estado.toStdString();
  EXPECT_TRUE(retomada) << "the console did not become the active window";
}

INSTANTIATE_TEST_SUITE_P(TecladoDoConsole, JanelaAtivaPerdida, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Clique" : "Tecla");
                         });
