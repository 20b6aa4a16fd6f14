#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QThread>

#include "../AmbienteConsole.h"
#include "../PassosExame.h"
#include "DBRichEditDVL.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "Espera.h"
#include "Impressoras.h"
#include "JanelasX.h"
#include "RespostaModal.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimModuloUSB.h"
#include "TestEnv.h"
#include "TDBMemo.h"
#include "TrabalhoSaida.h"
#include "frmAnamnese.h"
#include "frmDialogoConfigGerais.h"
#include "frmLaudo20.h"
#include "frmNota.h"
#include "frmRecuperacao.h"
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
  int pontos = 0;      // points where the print let events through
  bool impresso = false;  // the print was out
  QString texto;       // the field's text (the note taken by the console) at the end
};

// An exam in exercise; the window open with its field focused by the mouse and some text typed; an
// on-line record print (or none) on a printer slowed at each of its points; at its first point the rest of
// the text typed, or a click before the field's first character, through the X server.
Digitacao DigitaDuranteImpressao(JanelaDoExame qual, Gesto entrada, bool comImpressao) {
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
  // The new exam's anamnesis is the stand-in's; the one asked from the menu is the program's own.
  const std::function<void(QWidget*, bool)> anamneseDoNovoExame = JanelasConsole().Anamnese;
  JanelasConsole().Anamnese = {};
  RespondedorFila respostas;
  const Textos t = TextosDa(qual);
  Digitacao c;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    JanelasConsole().Anamnese = [real = JanelasConsole().Anamnese, &anamneseDoNovoExame](QWidget* dono, bool novo) {
      (novo ? anamneseDoNovoExame : real)(dono, novo);
    };
    ComecaExame(janela);
    ASSERT_EQ(janela.Fase, 30);
    ASSERT_TRUE(EsperaAte([&] { return janela.Eletro()->AmostrasProcessadas() >= 12 * 600; }, 15000));
    auto* onLine = janela.findChild<QCheckBox*>("pCheckBoxImpressaoOnLine");
    onLine->setChecked(false);
    EsperaRegistroDeRepouso(janela);
    ASSERT_TRUE(EsperaAte([] { return !TTrabalhoSaida::EmAndamento(); }, 30000));
    // In the open window: the field focused by the mouse, the first text typed, then the print.
    const auto naJanela = [&](QWidget* campo) {
      FocaPeloMouse(campo);
      ASSERT_TRUE(EsperaAte([&] { return TemOTeclado(campo->window()); }, 30000));
      DigitaNoTeclado(t.antes);
      ASSERT_TRUE(EsperaAte([&] { return TextoDoCampo(campo) == t.antes; }, 10000)) << TextoDoCampo(campo).toStdString();
      const auto envia = [&] {
        if (entrada == Gesto::Texto)
          DigitaNoTeclado(t.durante);
        else
          ClicaNoInicio(campo);
      };
      if (comImpressao) {
        TTrabalhoSaida::AoDeixarEventos = [&] {
          if (++c.pontos == 1) envia();
          // The slowed printer: the input waits in the X server's queue, not in the program.
          QThread::msleep(PassoDaImpressoraMs);
        };
        const qsizetype antes = pdf->Arquivos().size();
        // A record printed on line as it completes, as the exam's clock asks one.
        onLine->setChecked(true);
        janela.findChild<QPushButton*>("pBotaoRegistroLongo")->click();
        c.impresso =
            EsperaAte([&] { return pdf->Arquivos().size() > antes && !TTrabalhoSaida::EmAndamento(); }, 60000);
        TTrabalhoSaida::AoDeixarEventos = {};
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
        const RespostaModal nota(
            [](QWidget* w) { return dynamic_cast<TpFrmNota*>(w) != nullptr; },
            [&](QWidget* w) {
              auto* n = dynamic_cast<TpFrmNota*>(w);
              serve(n->pEditNota, [n] { n->pBotaoOk->click(); });
            },
            prazo);
        janela.findChild<QPushButton*>("pBotaoNota")->click();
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
    DescartaExameESai(janela, respostas);
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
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

INSTANTIATE_TEST_SUITE_P(
    Janelas, EntradaDuranteImpressao,
    testing::Combine(testing::Values(JanelaDoExame::Nota, JanelaDoExame::Laudo, JanelaDoExame::Anamnese, JanelaDoExame::Recuperacao),
                     testing::Values(Gesto::Texto, Gesto::Clique), testing::Bool()),
    NomeDaLinha);
