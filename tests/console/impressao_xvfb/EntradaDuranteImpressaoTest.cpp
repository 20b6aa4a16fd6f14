#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QThread>
#include <QToolButton>

#include "../AmbienteConsole.h"
#include "../PassosExame.h"
#include "../xvfb/JanelasX.h"
#include "DBRichEditDVL.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "Espera.h"
#include "Impressoras.h"
#include "RespostaModal.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimModuloUSB.h"
#include "TDBMemo.h"
#include "TestEnv.h"
#include "TrabalhoSaida.h"
#include "frmAnamnese.h"
#include "frmDialogoConfigGerais.h"
#include "frmImpressao.h"
#include "frmImpressaoRegistros.h"
#include "frmLaudo20.h"
#include "frmNota.h"
#include "frmRecuperacao.h"
#include "frmRegistros.h"
#include "main.h"

namespace {

// How long the slowed printer takes at each point where its job lets events through.
constexpr int PassoDaImpressoraMs = 150;

enum class JanelaDoExame { Nota, Laudo, Anamnese, Recuperacao };
enum class Gesto { Texto, Clique };

// What the user types in the window's field: before the print, while it runs (the text) and after it
// (the key that shows where the click put the caret).
struct Textos {
  QString antes, durante, depois;
};

Textos TextosDa(JanelaDoExame j) {
  // The recovery's speed takes digits only.
  if (j == JanelaDoExame::Recuperacao) return {"1", "2", "3"};
  return {"dor ", "abcdef", "x"};
}

QString TextoDoCampo(QWidget* campo) {
  if (auto* l = qobject_cast<QLineEdit*>(campo)) return l->text();
  if (auto* p = qobject_cast<QPlainTextEdit*>(campo)) return p->toPlainText();
  if (auto* t = qobject_cast<QTextEdit*>(campo)) return t->toPlainText();
  return {};
}

// A real click of the X server's mouse before the field's first character.
void ClicaNoInicio(QWidget* campo) {
  if (auto* p = qobject_cast<QPlainTextEdit*>(campo)) {
    CliqueNoControle(p->viewport(), p->cursorRect(QTextCursor(p->document())).center());
  } else if (auto* t = qobject_cast<QTextEdit*>(campo)) {
    CliqueNoControle(t->viewport(), t->cursorRect(QTextCursor(t->document())).center());
  } else {
    CliqueNoControle(campo, QPoint(2, campo->height() / 2));
  }
}

struct Digitacao {
  int pontos = 0;         // points where the print let events through
  bool impresso = false;  // the print was out
  QString texto;          // the field's text (the note taken by the console) at the end
};

// An exam in exercise on a PDF printer, its records not printed on line, the record of rest stored and
// printed: acao runs there, then the exam is discarded and the program left. The new exam's anamnesis is
// the stand-in's; the one asked from the menu is the program's own.
void NoExame(const std::function<void(TpJanelaMonitorECG&, TBackendImpressaoPdf&)>& acao) {
  PastasNovas pastas;
  FimServicosEImpressora fim;
  GravaBaseExameSimples("Paciente Entrada", 70);
  ImprimeSoDadosDoExame();
  {
    TSettingsStore registro(TSettingsStore::ChavePrincipal);
    registro.WriteBool("Impressao", "Dados", false);
    registro.WriteBool("Impressao", "Registros", true);
    registro.WriteBool("Registro", "RegistroAutomaticoAtivo", false);
    registro.WriteBool("Registro", "RegistroAutomaticoPressaoAtivo", false);
  }
  auto backend = std::make_unique<TBackendImpressaoPdf>(
      QList<TImpressoraPdf>{{"Laser Recepção", TestEnv::NovaPasta(), 300, QPoint(25, 40)}});
  TBackendImpressaoPdf* pdf = backend.get();
  TImpressora::Instancia().InstalaBackend(std::move(backend));
  SimModuloUSB modulo(ModuloRapido());
  modulo.TocaEcg({});
  const std::function<void(QWidget*, bool)> anamneseDoNovoExame = JanelasConsole().Anamnese;
  JanelasConsole().Anamnese = {};
  RespondedorFila respostas;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    JanelasConsole().Anamnese = [real = JanelasConsole().Anamnese, &anamneseDoNovoExame](QWidget* dono,
                                                                                         bool novo) {
      (novo ? anamneseDoNovoExame : real)(dono, novo);
    };
    ComecaExame(janela);
    ASSERT_EQ(janela.Fase, 30);
    ASSERT_TRUE(EsperaAte([&] { return janela.Eletro()->AmostrasProcessadas() >= 12 * 600; }, 15000));
    janela.findChild<QCheckBox*>("pCheckBoxImpressaoOnLine")->setChecked(false);
    EsperaRegistroDeRepouso(janela);
    ASSERT_TRUE(EsperaAte([] { return !TTrabalhoSaida::EmAndamento(); }, 30000));
    acao(janela, *pdf);
    DescartaExameESai(janela, respostas);
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
}

struct ImpressaoOnLine {
  int pontos = 0;         // points where the print let events through
  bool impresso = false;  // the print came out
};

// A long record printed on line as it completes, as the exam's clock asks one, on a printer slowed at each
// point where its job lets events through; noPrimeiroPonto runs at the first of them.
ImpressaoOnLine ImprimeRegistroOnLine(TpJanelaMonitorECG& janela, TBackendImpressaoPdf& pdf,
                                      const std::function<void()>& noPrimeiroPonto) {
  ImpressaoOnLine r;
  TTrabalhoSaida::AoDeixarEventos = [&] {
    if (++r.pontos == 1) noPrimeiroPonto();
    // The slowed printer: the input waits in the X server's queue, not in the program.
    QThread::msleep(PassoDaImpressoraMs);
  };
  const qsizetype antes = pdf.Arquivos().size();
  janela.findChild<QCheckBox*>("pCheckBoxImpressaoOnLine")->setChecked(true);
  janela.findChild<QPushButton*>("pBotaoRegistroLongo")->click();
  r.impresso =
      EsperaAte([&] { return pdf.Arquivos().size() > antes && !TTrabalhoSaida::EmAndamento(); }, 60000);
  TTrabalhoSaida::AoDeixarEventos = {};
  return r;
}

// The window open with its field focused by the mouse and some text typed; an on-line record print (or
// none); at its first point the rest of the text typed, or a click before the field's first character,
// through the X server.
Digitacao DigitaDuranteImpressao(JanelaDoExame qual, Gesto entrada, bool comImpressao) {
  const Textos t = TextosDa(qual);
  Digitacao c;
  NoExame([&](TpJanelaMonitorECG& janela, TBackendImpressaoPdf& pdf) {
    // In the open window: the field focused by the mouse, the first text typed, then the print.
    const auto naJanela = [&](QWidget* campo) {
      FocaPeloMouse(campo);
      ASSERT_TRUE(EsperaAte([&] { return TemOTeclado(campo->window()); }, 30000));
      DigitaNoTeclado(t.antes);
      ASSERT_TRUE(EsperaAte([&] { return TextoDoCampo(campo) == t.antes; }, 10000))
          << TextoDoCampo(campo).toStdString() << "; " << QuemTemOTeclado().toStdString();
      const auto envia = [&] {
        if (entrada == Gesto::Texto)
          DigitaNoTeclado(t.durante);
        else
          ClicaNoInicio(campo);
      };
      if (comImpressao) {
        const ImpressaoOnLine r = ImprimeRegistroOnLine(janela, pdf, envia);
        c.pontos = r.pontos;
        c.impresso = r.impresso;
      } else {
        envia();
      }
      if (entrada == Gesto::Clique) DigitaNoTeclado(t.depois);
      const QString esperado = entrada == Gesto::Texto ? t.antes + t.durante : t.depois + t.antes;
      EsperaAte([&] { return TextoDoCampo(campo) == esperado; }, 10000);
      c.texto = TextoDoCampo(campo);
    };
    // Served once, from the modal window's own loop.
    bool servida = false;
    const auto serve = [&](QWidget* campo, const std::function<void()>& fecha) {
      if (std::exchange(servida, true)) return;
      naJanela(campo);
      fecha();
    };
    const std::chrono::minutes prazo(2);
    switch (qual) {
      case JanelaDoExame::Nota: {
        const RespostaModal nota([](QWidget* w) { return dynamic_cast<TpFrmNota*>(w) != nullptr; },
                                 [&](QWidget* w) {
                                   auto* n = dynamic_cast<TpFrmNota*>(w);
                                   serve(n->pEditNota, [n] { n->pBotaoOk->click(); });
                                 },
                                 prazo);
        janela.findChild<QPushButton*>("pBotaoNota")->click();
        // The note returns at once: served from the event loop until it has closed.
        EsperaAte([&] { return servida && !QApplication::activeModalWidget(); }, 180000);
        // The note the console keeps for the next record.
        c.texto = janela.TextoNota;
        break;
      }
      case JanelaDoExame::Laudo:
        janela.Acao("pMenuItemEmissaoLaudo")->trigger();
        ASSERT_TRUE(EsperaAte([] { return pFrmLaudo && NaPilhaDoGerente(pFrmLaudo); }, 30000));
        servida = true;
        naJanela(pFrmLaudo->pDBRichEditLaudo);
        pFrmLaudo->close();
        break;
      case JanelaDoExame::Anamnese: {
        const RespostaModal anamnese(
            [](QWidget* w) { return dynamic_cast<TpFrmAnamnese*>(w) != nullptr; },
            [&](QWidget* w) {
              auto* a = dynamic_cast<TpFrmAnamnese*>(w);
              // The page of the clinical evaluation.
              for (int i = 0; i < a->pPageControl->count() && !a->pDBMemoAvaliacao->isVisible(); ++i)
                a->pPageControl->setCurrentIndex(i);
              serve(a->pDBMemoAvaliacao, [a] { a->reject(); });
            },
            prazo);
        janela.Acao("pMenuItemAnamneseIndicacao")->trigger();
        break;
      }
      case JanelaDoExame::Recuperacao: {
        const RespostaModal recuperacao(
            [](QWidget* w) { return dynamic_cast<TpFrmRecuperacao*>(w) != nullptr; },
            [&](QWidget* w) {
              auto* r = dynamic_cast<TpFrmRecuperacao*>(w);
              r->pRadioFixo->click();
              r->pEditVelocidade->clear();
              serve(r->pEditVelocidade, [r] { r->reject(); });
            },
            prazo);
        pFrmDialogoConfigGerais->Console->ConfiguraRecuperacao();
        break;
      }
    }
    EXPECT_TRUE(servida);
  });
  return c;
}

const char* NomeDaJanela(JanelaDoExame j) {
  switch (j) {
    case JanelaDoExame::Nota:
      return "Nota";
    case JanelaDoExame::Laudo:
      return "Laudo";
    case JanelaDoExame::Anamnese:
      return "Anamnese";
    case JanelaDoExame::Recuperacao:
      return "Recuperacao";
  }
  return "";
}

// One window, one input and the print or none in one run of the program: each is its own test, so that the
// X server's test parts share them out.
class EntradaDuranteImpressao : public testing::TestWithParam<std::tuple<JanelaDoExame, Gesto, bool>> {};

}  // namespace

// During a live exam an on-line record print leaves what is typed or clicked in the exam's other windows
// (the note, the report editor, the anamnesis, the recovery set-up open when the print starts) to them:
// the field ends with the text typed, once and in order, the click's caret where it was put, as without
// a print.
TEST_P(EntradaDuranteImpressao, ChegaAJanelaEmOrdem) {
  const auto [qual, entrada, comImpressao] = GetParam();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  GerenteDeJanelas gerente;
  ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
  const Digitacao c = DigitaDuranteImpressao(qual, entrada, comImpressao);
  if (comImpressao) {
    EXPECT_TRUE(c.impresso) << "the on-line print did not come out";
    EXPECT_GE(c.pontos, 2) << "the print let too few events through";
    EXPECT_GE(c.pontos * PassoDaImpressoraMs, 2000) << "the print was not slowed to 2 s";
  }
  const Textos t = TextosDa(qual);
  EXPECT_EQ(c.texto.toStdString(),
            (entrada == Gesto::Texto ? t.antes + t.durante : t.depois + t.antes).toStdString());
}

std::string NomeDaLinha(const testing::TestParamInfo<std::tuple<JanelaDoExame, Gesto, bool>>& info) {
  return std::string(NomeDaJanela(std::get<0>(info.param))) +
         (std::get<1>(info.param) == Gesto::Texto ? "_Texto" : "_Clique") +
         (std::get<2>(info.param) ? "_Impressao" : "_SemImpressao");
}

INSTANTIATE_TEST_SUITE_P(Janelas, EntradaDuranteImpressao,
                         testing::Combine(testing::Values(JanelaDoExame::Nota, JanelaDoExame::Laudo,
                                                          JanelaDoExame::Anamnese,
                                                          JanelaDoExame::Recuperacao),
                                          testing::Values(Gesto::Texto, Gesto::Clique), testing::Bool()),
                         NomeDaLinha);

// The console's "Imprimir" clicked through the X server in its sections dialog, open when an on-line
// record print starts, at that print's first point: the dialog goes and the console's print comes out once
// the on-line one has ended.
TEST(EntradaDuranteImpressao, ImprimirDasSecoesDepoisDoTrabalho) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  GerenteDeJanelas gerente;
  ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
  ImpressaoOnLine onLine;
  bool fechado = false;
  qsizetype arquivos = 0;
  NoExame([&](TpJanelaMonitorECG& janela, TBackendImpressaoPdf& pdf) {
    const qsizetype antes = pdf.Arquivos().size();
    bool servida = false;
    const RespostaModal secoes(
        [](QWidget* w) { return dynamic_cast<TpFrmImpressao*>(w) != nullptr; },
        [&](QWidget* w) {
          if (std::exchange(servida, true)) return;
          auto* dialogo = dynamic_cast<TpFrmImpressao*>(w);
          ASSERT_TRUE(EsperaAte([&] { return TemOTeclado(dialogo); }, 30000));
          Assentada(dialogo);
          onLine = ImprimeRegistroOnLine(janela, pdf, [dialogo] {
            QPushButton* botao = dialogo->pBotaoImprimir;
            CliqueDoMouse(OrigemNaTela(dialogo) + botao->mapTo(dialogo, botao->rect().center()));
          });
          // A click that did not reach it leaves the dialog up: closed here.
          fechado = !dialogo->isVisible();
          if (!fechado) dialogo->reject();
        },
        std::chrono::minutes(2));
    janela.Acao("pMenuItemImprimir")->trigger();
    EXPECT_TRUE(servida);
    EsperaAte([&] { return pdf.Arquivos().size() >= antes + 2 && !TTrabalhoSaida::EmAndamento(); }, 60000);
    arquivos = pdf.Arquivos().size() - antes;
  });
  EXPECT_TRUE(onLine.impresso) << "the on-line print did not come out";
  EXPECT_GE(onLine.pontos, 2) << "the print let too few events through";
  EXPECT_TRUE(fechado) << "the click on \"Imprimir\" did not reach the dialog";
  EXPECT_EQ(arquivos, 2) << "the console's print asked during the on-line one did not come out after it";
}

namespace {

// What the on-line print of a record did while the note asked during it stayed open.
struct NotaAberta {
  bool aberta = false;    // the note came up
  bool durante = false;   // while the print ran
  bool impresso = false;  // the record's print came out before the note closed
};

// The console's keyboard, the report editor open beside the console or not: F9 typed through the X server,
// and "Nota" clicked through it at the first point where the record's on-line print lets events through
// (the printer slowed there). The note stays open until the print is out (within a generous ceiling), then
// it is left by OK.
NotaAberta RegistroComNota(bool comLaudo) {
  NotaAberta r;
  NoExame([&](TpJanelaMonitorECG& janela, TBackendImpressaoPdf& pdf) {
    if (comLaudo) {
      // Over the console's traces, its keys left free.
      pFrmLaudo->setWindowState(Qt::WindowNoState);
      pFrmLaudo->setGeometry(QRect(10, 300, 1000, 190));
      janela.Acao("pMenuItemEmissaoLaudo")->trigger();
      ASSERT_TRUE(EsperaAte([] { return pFrmLaudo && NaPilhaDoGerente(pFrmLaudo); }, 30000));
    }
    ASSERT_TRUE(DaOTeclado(&janela)) << QuemTemOTeclado().toStdString();
    janela.findChild<QCheckBox*>("pCheckBoxImpressaoOnLine")->setChecked(true);
    const qsizetype antes = pdf.Arquivos().size();
    const auto saiu = [&] { return pdf.Arquivos().size() > antes && !TTrabalhoSaida::EmAndamento(); };
    int pontos = 0;
    TTrabalhoSaida::AoDeixarEventos = [&] {
      if (++pontos == 1) CliqueNoControle(janela.findChild<QPushButton*>("pBotaoNota"));
      // The slowed printer: the click waits in the X server's queue, not in the program.
      QThread::msleep(PassoDaImpressoraMs);
    };
    QDeadlineTimer prazo;
    // Served from the event loop at each poll: closed once the print is out, or past the ceiling.
    const RespostaModal nota([](QWidget* w) { return dynamic_cast<TpFrmNota*>(w) != nullptr; },
                             [&](QWidget* w) {
                               if (!std::exchange(r.aberta, true)) {
                                 prazo.setRemainingTime(60000);
                                 r.durante = TTrabalhoSaida::EmAndamento();
                               }
                               r.impresso = saiu();
                               if (r.impresso || prazo.hasExpired())
                                 dynamic_cast<TpFrmNota*>(w)->pBotaoOk->click();
                             },
                             std::chrono::minutes(2));
    TeclasDoTeclado({"F9"});
    EsperaAte([&] { return r.aberta && !QApplication::activeModalWidget(); }, 120000);
    // A print held by the note comes out once it has closed.
    EsperaAte(saiu, 60000);
    TTrabalhoSaida::AoDeixarEventos = {};
  });
  return r;
}

class RegistroDuranteNota : public testing::TestWithParam<bool> {};

}  // namespace

// A record's on-line print during which the note is opened comes out while the note is open, whether the
// report editor is open beside the console or not.
TEST_P(RegistroDuranteNota, ImpressoComANotaAberta) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  GerenteDeJanelas gerente;
  ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
  const NotaAberta r = RegistroComNota(GetParam());
  EXPECT_TRUE(r.aberta) << "the note did not come up";
  EXPECT_TRUE(r.durante) << "the note came up after the print";
  EXPECT_TRUE(r.impresso) << "the record's print waited for the note to close";
}

INSTANTIATE_TEST_SUITE_P(Laudo, RegistroDuranteNota, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "LaudoAberto" : "LaudoFechado");
                         });

namespace {

// A print the records viewer asks: its dialog's "Ok" with "Todos os registros", or with "Apenas o registro
// atual" on a long record (printed at once) or on a short one (kept back, and printed when the viewer is
// left by Esc).
enum class PedidoDoVisualizador { Todos, Atual, GuardadoAteSair };

const char* NomeDoPedido(PedidoDoVisualizador p) {
  switch (p) {
    case PedidoDoVisualizador::Todos:
      return "Todos";
    case PedidoDoVisualizador::Atual:
      return "Atual";
    case PedidoDoVisualizador::GuardadoAteSair:
      return "GuardadoAteSair";
  }
  return "";
}

struct ImpressaoPedida {
  ImpressaoOnLine onLine;
  QStringList arquivos;   // the print jobs that came out once the viewer was opened, in order
  QStringList mensagens;  // what the program said meanwhile
};

// A real click of the X server's mouse on the control, without letting events through.
void ClicaSemEventos(QWidget* controle) {
  CliqueDoMouse(OrigemNaTela(controle->window()) +
                controle->mapTo(controle->window(), controle->rect().center()));
}

// A long record stored (a short one for the record kept back), then the records viewer opened on it and its
// print dialog on the choice asked; its "Ok" (or, for the record kept back, Esc on the viewer) pressed
// through the X server at the first point of an on-line record print, or with no print running.
ImpressaoPedida PedeNoVisualizador(PedidoDoVisualizador pedido, bool comImpressao) {
  ImpressaoPedida c;
  NoExame([&](TpJanelaMonitorECG& janela, TBackendImpressaoPdf& pdf) {
    auto* contagem = janela.findChild<QLabel*>("pPanelNumRegistros");
    const int registros = pDataModuleTolvex->pTableRegistros.RecordCount() + 1;
    const bool curto = pedido == PedidoDoVisualizador::GuardadoAteSair;
    janela.findChild<QPushButton*>(curto ? "pBotaoRegistroCurto" : "pBotaoRegistroLongo")->click();
    ASSERT_TRUE(EsperaAte([&] { return contagem->text() == QString::number(registros); }, 15000));
    ASSERT_TRUE(EsperaAte([] { return !TTrabalhoSaida::EmAndamento(); }, 30000));
    const qsizetype antes = pdf.Arquivos().size();
    const RespondedorFila ditos;
    // The viewer's print dialog: the choice, then "Ok" now or during the on-line print.
    bool dialogoServido = false;
    const RespostaModal dialogo(
        [](QWidget* w) { return dynamic_cast<TpFrmImpressaoRegistros*>(w) != nullptr; },
        [&](QWidget* w) {
          if (std::exchange(dialogoServido, true)) return;
          auto* d = dynamic_cast<TpFrmImpressaoRegistros*>(w);
          (pedido == PedidoDoVisualizador::Todos ? d->pRadioTodos : d->pRadioAtual)->click();
          ASSERT_TRUE(EsperaAte([&] { return TemOTeclado(d); }, 30000));
          Assentada(d);
          const auto ok = [d] { ClicaSemEventos(d->pBotaoOK); };
          if (comImpressao && pedido != PedidoDoVisualizador::GuardadoAteSair)
            c.onLine = ImprimeRegistroOnLine(janela, pdf, ok);
          else
            ok();
          EXPECT_TRUE(EsperaAte([&] { return !d->isVisible(); }, 30000))
              << "the click on \"Ok\" did not reach it";
          if (d->isVisible()) d->reject();
        },
        std::chrono::minutes(2));
    bool visualizadorServido = false;
    const RespostaModal visualizador(
        [](QWidget* w) { return dynamic_cast<TpFrmRegistros*>(w) != nullptr; },
        [&](QWidget* w) {
          if (std::exchange(visualizadorServido, true)) return;
          auto* v = dynamic_cast<TpFrmRegistros*>(w);
          // The record stored last.
          for (int i = 0; i < registros; ++i) v->pToolbarButtonProximo->click();
          const bool noRegistro = v->pComboBoxTipoRegistro->currentIndex() == (curto ? 0 : 1);
          EXPECT_TRUE(noRegistro) << "record type " << v->pComboBoxTipoRegistro->currentIndex();
          if (noRegistro) v->pToolbarButtonImprimir->click();
          if (noRegistro && curto) {
            ASSERT_TRUE(DaOTeclado(v));
            const auto esc = [] { TeclasDoTeclado({"Escape"}); };
            if (comImpressao)
              c.onLine = ImprimeRegistroOnLine(janela, pdf, esc);
            else
              esc();
            EXPECT_TRUE(EsperaAte([&] { return !v->isVisible(); }, 30000)) << "Esc did not reach the viewer";
          }
          if (v->isVisible()) v->pToolbarButtonSair->click();
        },
        std::chrono::minutes(2));
    janela.Acao("pMenuItemRegistros")->trigger();
    EXPECT_TRUE(visualizadorServido && dialogoServido);
    // What was asked during the on-line print comes out once it has ended.
    EsperaAte(
        [&] {
          return pdf.Arquivos().size() >= antes + (comImpressao ? 2 : 1) && !TTrabalhoSaida::EmAndamento();
        },
        60000);
    QCoreApplication::processEvents();
    c.arquivos = pdf.Arquivos().mid(antes);
    c.mensagens = ditos.Textos();
  });
  return c;
}

QString TextoDoPdf(const QString& arquivo) {
  QProcess p;
  p.start("pdftotext", {"-layout", arquivo, "-"});
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

class PedidoDuranteImpressao : public testing::TestWithParam<std::tuple<PedidoDoVisualizador, bool>> {};

}  // namespace

// A print the records viewer asks while an on-line record print runs ("Ok" with "Todos os registros" or
// with the current record, the record kept back when the viewer is left by Esc) comes out once, after the
// on-line print and in a job of its own, with the records of this exam the same print gives with no print
// running; or the program says it was not printed.
TEST_P(PedidoDuranteImpressao, ImpressoUmaVezDepoisOuDito) {
  const auto [pedido, comImpressao] = GetParam();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  GerenteDeJanelas gerente;
  ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
  const ImpressaoPedida c = PedeNoVisualizador(pedido, comImpressao);
  if (comImpressao) {
    EXPECT_TRUE(c.onLine.impresso) << "the on-line print did not come out";
    EXPECT_GE(c.onLine.pontos, 2) << "the print let too few events through";
  }
  const qsizetype proprios = comImpressao ? 1 : 0;
  ASSERT_EQ(c.arquivos.size(), proprios + 1) << "the print asked came out " << c.arquivos.size() - proprios
                                             << " times; said: " << c.mensagens.join(" | ").toStdString();
  const QString pedida = TextoDoPdf(c.arquivos.back());
  EXPECT_TRUE(pedida.contains("Paciente Entrada")) << pedida.toStdString();
  EXPECT_GT(PaginasPdf(c.arquivos.back()), 0);
}

INSTANTIATE_TEST_SUITE_P(Visualizador, PedidoDuranteImpressao,
                         testing::Combine(testing::Values(PedidoDoVisualizador::Todos,
                                                          PedidoDoVisualizador::Atual,
                                                          PedidoDoVisualizador::GuardadoAteSair),
                                          testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<PedidoDoVisualizador, bool>>& info) {
                           return std::string(NomeDoPedido(std::get<0>(info.param))) +
                                  (std::get<1>(info.param) ? "_Impressao" : "_SemImpressao");
                         });
