#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <optional>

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
#include "frmImpressao.h"
#include "frmLaudo20.h"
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
    if (auto* caixa = qobject_cast<QMessageBox*>(w); caixa && caixa->isVisible() && caixa->windowTitle() == titulo)
      return caixa;
  return nullptr;
}

// The console given the keyboard by the window manager, as a task bar does (again while a window
// just shown still takes it).
bool ConsoleComOTeclado(TpJanelaMonitorECG& janela) {
  return EsperaAte(
      [&] {
        AtivaPeloGerente(&janela);
        return EsperaAte([&] { return TemOTeclado(&janela); }, 1000);
      },
      20000);
}

}  // namespace

// The report editor open beside the console, normal or maximized: a dialog opened from the console
// ("Configurar Impressão" of the layer, "Imprimir" of the console's own) gives the keyboard back to
// the console as it closes; what is typed next through the X keyboard is not typed into the report.
TEST(TecladoDoConsole, DialogoFechadoDevolveOTecladoAoConsole) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  GerenteDeJanelas gerente;
  ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
  for (const bool maximizado : {false, true}) {
    SCOPED_TRACE(maximizado ? "editor maximized" : "editor normal");
    PastasNovas pastas;
    FimServicosEImpressora fim;
    BaseExameEmRevisao(1);
    GravaJanelaDoLaudo(maximizado, QRect(60, 140, 700, 360));
    TImpressora::Instancia().InstalaBackend(std::make_unique<TBackendImpressaoPdf>(
        QList<TImpressoraPdf>{{"Laser Recepção", TestEnv::NovaPasta(), 300, {}},
                              {"Jato Ergometria", TestEnv::NovaPasta(), 600, {}}}));
    JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
    struct Fechado {
      const char* dialogo;
      bool console = false;  // the console had the keyboard once the editor was back
      QString laudo;         // the report's text after the keys
    };
    QList<Fechado> fechados;
    std::optional<RespondedorFila> respostas(std::in_place);
    OpcoesEntradaVoran opcoes;
    opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
      janela.Acao("pMenuItemAbrir")->trigger();
      janela.Acao("pMenuItemEmissaoLaudo")->trigger();
      respostas.reset();  // the dialogs below are the real ones
      ASSERT_TRUE(EsperaAte([] { return pFrmLaudo && NaPilhaDoGerente(pFrmLaudo); }, 30000));
      // Opened, it has the keyboard: the user then goes back to the console.
      ASSERT_TRUE(EsperaAte([] { return TemOTeclado(pFrmLaudo); }, 30000));
      const QString antes = pFrmLaudo->pDBRichEditLaudo->toPlainText();
      const struct {
        const char* nome;
        const char* acao;
        std::function<bool(QWidget*)> alvo;
      } dialogos[] = {
          {"Configurar Impressão", "pMenuItemConfigurarImpressao",
           [](QWidget* w) { return w->windowTitle() == "Configurar Impressão"; }},
          {"Imprimir", "pMenuItemImprimir", [](QWidget* w) { return dynamic_cast<TpFrmImpressao*>(w) != nullptr; }},
      };
      for (const auto& d : dialogos) {
        ASSERT_TRUE(ConsoleComOTeclado(janela)) << d.nome;
        Fechado f;
        f.dialogo = d.nome;
        {
          // Cancelled once it is up for the window manager.
          RespostaModal fecha(d.alvo, [](QWidget* w) {
            if (NaPilhaDoGerente(w)) static_cast<QDialog*>(w)->reject();
          });
          janela.Acao(d.acao)->trigger();
          EXPECT_EQ(fecha.Respondidas(), 1) << d.nome;
        }
        EsperaAte([] { return NaPilhaDoGerente(pFrmLaudo); }, 30000);
        f.console = EsperaAte([&] { return TemOTeclado(&janela); }, 10000);
        DigitaNoTeclado("zz");
        // The keys have gone by once a click on the console is seen.
        CliqueNoControle(janela.findChild<QLabel*>("pPanelNumRegistros"));
        QCoreApplication::processEvents();
        f.laudo = pFrmLaudo->pDBRichEditLaudo->toPlainText();
        fechados << f;
      }
      EXPECT_EQ(pFrmLaudo->pDBRichEditLaudo->toPlainText(), antes);
      respostas.emplace();
      for (int i = 0; i < 3; ++i) respostas->Responde(IDYES);
      janela.Acao("pMenuItemSair")->trigger();
    };
    EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
    respostas.reset();
    JanelasConsole() = {};
    ASSERT_EQ(fechados.size(), 2);
    for (const Fechado& f : fechados) {
      SCOPED_TRACE(f.dialogo);
      EXPECT_TRUE(f.console) << "the console did not get the keyboard back";
      EXPECT_FALSE(f.laudo.contains("zz")) << "the console's keys were typed into the report";
    }
  }
}

// A live exam whose printer, chosen in "Configurar Impressão", was taken out, the report editor closed
// or maximized: the notice of the failed record print comes up above every window and leaves the
// keyboard to the console, so that F7, F8 and F9 through the X keyboard, with no click, each take a
// record while the notice stays up, uncovered.
TEST(TecladoDoConsole, AvisoDeImpressaoDeixaAsTeclasDoExame) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  GerenteDeJanelas gerente;
  ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
  for (const bool editor : {false, true}) {
    SCOPED_TRACE(editor ? "editor maximized" : "editor closed");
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
    GravaJanelaDoLaudo(true, QRect(60, 140, 700, 360));
    auto backend = std::make_unique<TBackendImpressaoPdf>(
        QList<TImpressoraPdf>{{"Laser Recepção", TestEnv::NovaPasta(), 300, {}},
                              {"Jato Ergometria", TestEnv::NovaPasta(), 600, {}}});
    TBackendImpressaoPdf* pdf = backend.get();
    TImpressora::Instancia().InstalaBackend(std::move(backend));
    SimEsteiraKT esteira(3);
    ASSERT_TRUE(esteira.LigaPorta(3));
    SimModuloUSB modulo(ModuloRapido());
    modulo.TocaEcg({});
    SubstituiJanelasPaciente("Paciente Impressora", 70);
    struct Tecla {
      QString nome;
      bool registro = false;       // its record was taken
      bool avisoMapeado = false;   // the notice still up for the window manager
      QList<WId> acimaDoAviso;     // windows of the program above the notice
      bool console = false;        // the console kept the keyboard
      QString ativa;               // else the window that had it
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
      if (editor) {
        janela.Acao("pMenuItemEmissaoLaudo")->trigger();
        ASSERT_TRUE(EsperaAte([] { return pFrmLaudo && MaximizadaPeloGerente(pFrmLaudo); }, 30000));
        // Opened, it has the keyboard: the user then goes back to the console.
        ASSERT_TRUE(EsperaAte([] { return TemOTeclado(pFrmLaudo); }, 30000));
      }
      pdf->Remove("Jato Ergometria");
      respostas.reset();  // the notice is the real one
      ASSERT_TRUE(ConsoleComOTeclado(janela));
      // The record whose print fails.
      int registros = contagem->text().toInt();
      TeclasDoTeclado({"F9"});
      ASSERT_TRUE(EsperaAte([&] { return contagem->text().toInt() == registros + 1; }, 30000));
      QMessageBox* caixa = nullptr;
      aviso = EsperaAte([&] { return (caixa = AvisoNaTela("Atenção!")) && NaPilhaDoGerente(caixa); }, 30000);
      ASSERT_TRUE(aviso) << "no notice of the failed print";
      const QPointer<QMessageBox> viva(caixa);
      for (const char* nome : {"F7", "F8", "F9"}) {
        Tecla t;
        t.nome = nome;
        registros = contagem->text().toInt();
        t.console = TemOTeclado(&janela);
        if (!t.console) {
          QWidget* ativa = QApplication::activeWindow();
          t.ativa = QString("X %1, Qt %2").arg(AtivaNoGerente(), 0, 16).arg(ativa ? ativa->metaObject()->className() : "none");
          t.ativa += QString(" (console %1, notice %2)").arg(IdNoServidor(&janela), 0, 16).arg(viva ? IdNoServidor(viva) : 0, 0, 16);
          if (pFrmLaudo) t.ativa += QString(", editor %1").arg(IdNoServidor(pFrmLaudo), 0, 16);
        }
        TeclasDoTeclado({nome});
        t.registro = EsperaAte([&] { return contagem->text().toInt() == registros + 1; }, 30000);
        t.avisoMapeado = viva && NaPilhaDoGerente(viva);
        if (viva)
          for (const WId id : Acima(viva))
            for (QWidget* w : QApplication::topLevelWidgets())
              if (w->isVisible() && IdNoServidor(w) == id) t.acimaDoAviso << id;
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
      EXPECT_TRUE(t.acimaDoAviso.isEmpty()) << "the notice is covered";
    }
  }
}
