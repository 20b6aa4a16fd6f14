#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <functional>
#include <memory>
#include <optional>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "Espera.h"
#include "Impressoras.h"
#include "JanelasX.h"
#include "RespostaModal.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "TDBEdit.h"
#include "TestEnv.h"
#include "frmImpressao.h"
#include "frmImpressaoRegistros.h"
#include "frmLaudo20.h"
#include "frmRegistros.h"
#include "frmResultados.h"
#include "main.h"

namespace {

// The report editor as the window manager shows it.
struct EditorNaTela {
  bool Mapeado = false;
  bool MaximizadoQt = false;       // the program's idea
  bool MaximizadoGerente = false;  // the window manager's
  QPoint Origem;                   // where the X server has it
  QSize Tamanho;
};

// Waits until the editor is shown again and, for the window manager, in the state it should have:
// maximized, or at that place; then reads how it is.
EditorNaTela VeEditor(bool maximizado, const QPoint& origem) {
  EditorNaTela e;
  e.Mapeado = EsperaAte([] { return NaPilhaDoGerente(pFrmLaudo); }, 30000);
  EsperaAte(
      [&] {
        return maximizado ? MaximizadaPeloGerente(pFrmLaudo) && pFrmLaudo->isMaximized()
                          : OrigemNaTela(pFrmLaudo) == origem;
      },
      10000);
  e.MaximizadoQt = pFrmLaudo->isMaximized();
  e.MaximizadoGerente = MaximizadaPeloGerente(pFrmLaudo);
  e.Origem = OrigemNaTela(pFrmLaudo);
  e.Tamanho = pFrmLaudo->size();
  return e;
}

// A stored exam under review, its report editor shown from the console.
void MostraLaudoDoExame(TpJanelaMonitorECG& janela) {
  janela.Acao("pMenuItemAbrir")->trigger();
  janela.Acao("pMenuItemEmissaoLaudo")->trigger();
}

}  // namespace

// Under a window manager, the report editor that a dialog steps aside (a console notice, the exit
// question answered "Não") comes back as it was: maximized stays maximized, a normal window stays
// at its place and size; the program's end keeps that state, and the next start shows it so.
TEST(LaudoNaTela, EditorAfastadoVoltaNoEstadoEmQueEstava) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  GerenteDeJanelas gerente;
  ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
  const QRect normal(60, 140, 700, 360);
  for (const bool maximizado : {true, false}) {
    SCOPED_TRACE(maximizado ? "maximized" : "normal");
    PastasNovas pastas;
    BaseExameEmRevisao(1);
    GravaJanelaDoLaudo(maximizado, normal);
    JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
    const QPoint origem = normal.topLeft();
    QList<std::pair<QString, EditorNaTela>> vistos;
    OpcoesEntradaVoran opcoes;
    // The start's notices (no treadmill on its port) answered by the program.
    std::optional<RespondedorFila> respostas(std::in_place);
    opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
      MostraLaudoDoExame(janela);
      respostas.reset();  // the dialogs below are the real ones, answered by the mouse
      vistos.append({"shown", VeEditor(maximizado, origem)});
      RespostaPeloMouse mouse;
      MostraMensagem("A bateria pode estar com problemas.", "Alerta", MB_OK, IconeDialogo::Nenhum, 0,
                     &janela);
      vistos.append({"after a console notice", VeEditor(maximizado, origem)});
      mouse.Botoes << "&Não";
      janela.Acao("pMenuItemSair")->trigger();
      vistos.append({"after Sair, Não", VeEditor(maximizado, origem)});
      mouse.Para();
      EXPECT_EQ(mouse.Mensagens.size(), 2);
      for (const MensagemNaTela& m : mouse.Mensagens) EXPECT_TRUE(m.Respondida) << m.Texto.toStdString();
      respostas.emplace();
      respostas->Responde(IDYES);  // exit
      janela.close();
    };
    EXPECT_EQ(EntradaVoran(opcoes), 0);
    respostas.reset();
    {
      TSettingsStore registro(TSettingsStore::ChavePrincipal);
      EXPECT_EQ(registro.ReadInteger("Laudo", "WindowState", -1), maximizado ? 1 : 0);
      EXPECT_EQ(
          QRect(registro.ReadInteger("Laudo", "Left", -1), registro.ReadInteger("Laudo", "Top", -1),
                registro.ReadInteger("Laudo", "Width", -1), registro.ReadInteger("Laudo", "Height", -1)),
          normal);
    }
    // The next start.
    JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
    respostas.emplace();
    opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
      MostraLaudoDoExame(janela);
      vistos.append({"at the next start", VeEditor(maximizado, origem)});
      respostas->Responde(IDYES);  // exit
      janela.close();
    };
    EXPECT_EQ(EntradaVoran(opcoes), 0);
    respostas.reset();
    JanelasConsole() = {};

    ASSERT_EQ(vistos.size(), 4);
    for (const auto& [quando, e] : vistos) {
      SCOPED_TRACE(quando.toStdString());
      EXPECT_TRUE(e.Mapeado);
      EXPECT_EQ(e.MaximizadoQt, maximizado);
      EXPECT_EQ(e.MaximizadoGerente, maximizado);
      if (maximizado) {
        EXPECT_GE(e.Origem.y(), 0) << "its title bar is on the screen";
      } else {
        EXPECT_EQ(e.Origem, origem);
        EXPECT_EQ(e.Tamanho, normal.size());
      }
    }
  }
}

// Modal windows opened while the report editor (kept on top, maximized or normal) is up: the print
// sections, "Resultados" and, in the records window, the record print come up as the top window of
// the window manager's stack and stay there through a message raised in them, answered with the
// mouse: in "Resultados" a marker time "1:60" typed and left with the keyboard, in the others a notice
// over them. The message itself is the top window; after it, nothing kept on top covers the window.
// Once the records window has closed, the editor is kept above the others again.
TEST(LaudoNaTela, JanelasModaisAcimaDoEditor) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  GerenteDeJanelas gerente;
  ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
  struct Modal {
    QString nome;
    bool mapeada = false, noTopo = false, noTopoDepois = false;
    QList<MensagemNaTela> mensagens;
  };
  // Raises the message in the window; returns once the mouse has answered it.
  using Mensagem = std::function<void(QWidget*, const RespostaPeloMouse&)>;
  const Mensagem aviso = [](QWidget* w, const RespostaPeloMouse&) {
    MostraMensagem("A bateria pode estar com problemas.", "Alerta", MB_OK, IconeDialogo::Nenhum, 0, w);
  };
  const Mensagem tempoRecusado = [](QWidget* w, const RespostaPeloMouse& mouse) {
    auto* calculos = dynamic_cast<TpFrmCalculos*>(w);
    TDBEdit* tempo = calculos->Edit("TEMPOMARCADOR1");
    for (int i = 0; i < calculos->pPageControl->count(); ++i)
      if (calculos->pPageControl->widget(i)->isAncestorOf(tempo)) calculos->pPageControl->setCurrentIndex(i);
    CliqueNoControle(tempo);
    EsperaAte([tempo] { return tempo->hasFocus(); }, 10000);
    TeclasDoTeclado({"ctrl+a"});
    DigitaNoTeclado("1:60");
    TeclasDoTeclado({"Tab"});
    EsperaAte([&mouse] { return !mouse.Mensagens.isEmpty(); }, 30000);
  };
  const auto cancela = [](QWidget* w) {
    if (auto* calculos = dynamic_cast<TpFrmCalculos*>(w)) {
      // The focus leaves the refused time for the button, as at a click on it.
      calculos->pBotaoCancela->setFocus();
      calculos->pBotaoCancela->click();
    } else
      qobject_cast<QDialog*>(w)->reject();
  };
  for (const bool maximizado : {true, false}) {
    SCOPED_TRACE(maximizado ? "maximized editor" : "normal editor");
    PastasNovas pastas;
    FimServicosEImpressora fim;
    BaseExameEmRevisao(1);
    GravaJanelaDoLaudo(maximizado, QRect(60, 140, 700, 360));
    TImpressora::Instancia().InstalaBackend(std::make_unique<TBackendImpressaoPdf>(
        QList<TImpressoraPdf>{{"Laser Recepção", TestEnv::NovaPasta(), 300, QPoint(25, 40)}}));
    JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };

    // The other messages (the start's notices, a record without samples) answered by the program.
    std::optional<RespondedorFila> respostas(std::in_place);
    QList<Modal> vistas;
    // Looks at the modal window as the window manager shows it, before and after its message, then
    // closes it.
    const auto ve = [&](const QString& nome, QWidget* w, const Mensagem& mensagem) {
      Modal m;
      m.nome = nome;
      m.mapeada = EsperaAte([w] { return NaPilhaDoGerente(w); }, 30000);
      m.noTopo = EsperaAte([w] { return NoTopoDaPilha(w); }, 10000);
      respostas.reset();  // the message is a real one, answered by the mouse
      {
        RespostaPeloMouse mouse;
        mensagem(w, mouse);
        mouse.Para();
        m.mensagens = mouse.Mensagens;
      }
      respostas.emplace();
      // With the editor up (one that stepped aside is back in the stack), the window is the top.
      m.noTopoDepois = EsperaAte([w] { return NaPilhaDoGerente(pFrmLaudo) && NoTopoDaPilha(w); }, 10000);
      vistas << m;
      cancela(w);
    };
    bool editorVisivel = false, editorAcimaDepois = false;
    OpcoesEntradaVoran opcoes;
    opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
      MostraLaudoDoExame(janela);
      editorVisivel = EsperaAte(
          [maximizado] {
            return NaPilhaDoGerente(pFrmLaudo) && AcimaDasOutras(pFrmLaudo) &&
                   MaximizadaPeloGerente(pFrmLaudo) == maximizado;
          },
          30000);
      const struct {
        const char* acao;
        QList<std::function<void(QWidget*)>> passos;
      } casos[] = {
          {"pMenuItemImprimir", {[&](QWidget* w) { ve("print sections", w, aviso); }}},
          {"pMenuItemCalculos",
           {[&](QWidget* w) { ve(dynamic_cast<TpFrmCalculos*>(w) ? "Resultados" : "?", w, tempoRecusado); }}},
          // The message comes in the step of the record print, the records window's last.
          {"pMenuItemRegistros",
           {[](QWidget* w) {
              auto* registros = dynamic_cast<TpFrmRegistros*>(w);
              ASSERT_NE(registros, nullptr);
              registros->pToolbarButtonImprimir->click();
              registros->pToolbarButtonSair->click();
            },
            [&](QWidget* w) {
              ve(dynamic_cast<TpFrmImpressaoRegistros*>(w) ? "record print" : "?", w, aviso);
            }}},
      };
      for (const auto& c : casos) {
        SCOPED_TRACE(c.acao);
        RoteiroModal roteiro(c.passos);
        janela.Acao(c.acao)->trigger();
        EXPECT_EQ(roteiro.Executados(), c.passos.size());
      }
      // The records window closed, the editor is kept above the console again.
      editorAcimaDepois =
          EsperaAte([] { return NaPilhaDoGerente(pFrmLaudo) && AcimaDasOutras(pFrmLaudo); }, 10000);
      respostas->Responde(IDYES);  // exit
      janela.close();
    };
    EXPECT_EQ(EntradaVoran(opcoes), 0);
    respostas.reset();
    JanelasConsole() = {};
    EXPECT_TRUE(editorVisivel);
    EXPECT_TRUE(editorAcimaDepois);
    ASSERT_EQ(vistas.size(), 3);
    const char* nomes[] = {"print sections", "Resultados", "record print"};
    for (int i = 0; i < 3; ++i) {
      const Modal& m = vistas[i];
      SCOPED_TRACE(nomes[i]);
      EXPECT_EQ(m.nome.toStdString(), nomes[i]);
      EXPECT_TRUE(m.mapeada);
      EXPECT_TRUE(m.noTopo) << "a window kept on top covers it";
      ASSERT_EQ(m.mensagens.size(), 1);
      EXPECT_TRUE(m.mensagens[0].NoTopo) << m.mensagens[0].Texto.toStdString();
      EXPECT_TRUE(m.mensagens[0].Respondida) << m.mensagens[0].Texto.toStdString();
      EXPECT_TRUE(m.noTopoDepois) << "a window kept on top covers it after the message";
    }
    EXPECT_TRUE(
        vistas[1].mensagens.value(0).Texto.startsWith(QString::fromUtf8("1:60 não é um tempo válido!")))
        << vistas[1].mensagens.value(0).Texto.toStdString();
  }
}
