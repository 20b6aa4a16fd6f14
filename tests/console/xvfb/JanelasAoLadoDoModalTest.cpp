#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "DBRichEditDVL.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "Espera.h"
#include "FrmCentralDeImpressao.h"
#include "Impressoras.h"
#include "JanelasX.h"
#include "PeersDicom.h"
#include "RespostaModal.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "TSQLConnection.h"
#include "TestEnv.h"
#include "frmExamesWorklist.h"
#include "frmImpressao.h"
#include "frmImpressaoRegistros.h"
#include "frmImpressaoRitmo.h"
#include "frmLaudo20.h"
#include "frmRegistros.h"
#include "frmRitmo.h"
#include "main.h"

namespace {

const QString TextoDigitado = "Teste sem alteracoes isquemicas";
const QString FraseDaArvore = "Ritmo sinusal.";

// Exam 7 under review (12 leads) with short records marked to print, rhythm strips and a report
// phrase library of one group ("Conclusao") holding one phrase.
QString BaseDaRevisao(int registros, int faixas) {
  const QString base = BaseExameEmRevisao(registros);
  ConexaoBase c(base);
  // Whole records: 13 leads of 4400 samples and 13 averaged beats of 480 (600/s), flat.
  c.ExecSQL(
      "UPDATE REGISTROS SET IMPRIME = 1, VELOCIDADE = 25, COMPRIMENTOMEDIAS = 480, AMOSTRAS = ?, MEDIAS = ? "
      "WHERE NUMEROEXAME = 7",
      {QByteArray(2 * 13 * 4400, '\0'), QByteArray(2 * 13 * 480, '\0')});
  // Every lead of a strip at its full length (4400 samples at 600/s), flat.
  QStringList colunas, marcas;
  QVariantList valores;
  for (int canal = 1; canal <= 13; ++canal) {
    colunas << QString("RITMO_%1").arg(canal);
    marcas << "?";
    valores << QByteArray(2 * 4400, '\0');
  }
  for (int k = 1; k <= faixas; ++k)
    c.ExecSQL(QString("INSERT INTO RITMO (NUMEROEXAME, NUMEROAMOSTRA, FC, %1) VALUES (7, ?, 80, %2)")
                  .arg(colunas.join(", "), marcas.join(", ")),
              QVariantList{k} + valores);
  c.ExecSQL(
      "INSERT INTO FRASES (GRUPO, MNEMONICO, SUPERGRUPO, TEXTO) VALUES ('Conclusao', 'Normal', 'Laudo', ?)",
      {QByteArray("{\\rtf1\\ansi Ritmo sinusal.\\par}")});
  c.Close();
  return base;
}

QString LaudoGravado(const QString& base) {
  ConexaoBase c(base);
  const QByteArray rtf =
      c.Consulta("SELECT LAUDO FROM ERGOMETRIAS WHERE NUMEROEXAME = 7").value(0).value(0).toByteArray();
  c.Close();
  return QString::fromLatin1(rtf);
}

// Leaves the program answering Yes: the exam's changes are saved.
void SaiSalvando(TpJanelaMonitorECG& janela, RespondedorFila& respostas) {
  for (int i = 0; i < 3; ++i) respostas.Responde(IDYES);
  janela.Acao("pMenuItemSair")->trigger();
}

struct Digitado {
  bool ativo = false;  // the editor became the active window at the click
  QString texto;       // the editor's text afterwards
};

// What a physician does in the report editor with the mouse and the keyboard of the X server: a
// click in the text and a sentence typed; a click on the phrase group, then Right (opens it), Down
// (its phrase) and Right (puts the phrase into the text).
Digitado DigitaNoLaudo() {
  TpFrmLaudo* laudo = pFrmLaudo;
  Digitado d;
  EsperaAte([&] { return NaPilhaDoGerente(laudo); }, 30000);
  CliqueNoControle(laudo->pDBRichEditLaudo->viewport());
  d.ativo = EsperaAte([&] { return laudo->isActiveWindow(); }, 10000);
  DigitaNoTeclado(TextoDigitado);
  EsperaAte([&] { return laudo->pDBRichEditLaudo->toPlainText().contains(TextoDigitado); }, 10000);
  QTreeWidget* arvore = laudo->pArvoreFrases;
  if (EsperaAte([&] { return arvore->topLevelItemCount() > 0; }, 10000)) {
    CliqueNoControle(arvore->viewport(), arvore->visualItemRect(arvore->topLevelItem(0)).center());
    TeclasDoTeclado({"Right", "Down", "Right"});
    EsperaAte([&] { return laudo->pDBRichEditLaudo->toPlainText().contains(FraseDaArvore); }, 10000);
  }
  d.texto = laudo->pDBRichEditLaudo->toPlainText();
  return d;
}

// Clicks "Cancelar" of the print's progress window with the X server's mouse at the first event the
// print lets through (a timer without interval runs at every turn of the event loop), and holds the
// print there until a click has reached the window or 10 s have passed.
class CancelaPeloMouse {
 public:
  CancelaPeloMouse() {
    QObject::connect(&vigia_, &QTimer::timeout, [this] { Procura(); });
    vigia_.start(0);
  }
  bool Clicou = false, Cancelou = false;

 private:
  void Procura() {
    TpFrmCentralDeImpressao* central = pFrmCentralDeImpressao;
    if (!central || !central->isVisible()) return;
    vigia_.stop();
    Clicou = true;
    EsperaAte([&] { return NoTopoDaPilha(central); }, 30000);
    // Clicked again until it takes, as a user does.
    Cancelou = EsperaAte(
        [&] {
          CliqueNoControle(central->pBotaoCancelar);
          return EsperaAte([&] { return central->Cancelado; }, 2000);
        },
        10000);
  }
  QTimer vigia_;
};

enum class Abridor { Nenhum, Registros, Ritmo };

const char* NomeAbridor(Abridor a) {
  switch (a) {
    case Abridor::Nenhum:
      return "console";
    case Abridor::Registros:
      return "records viewer";
    case Abridor::Ritmo:
      return "rhythm window";
  }
  return "";
}

}  // namespace

// The report editor beside the modal review window open over the console: shown by the viewer's
// "Laudo", or opened from the console (maximized or normal) before the viewer or the rhythm window.
// A review window opened over the editor comes up as the top window, and a click on its "Próximo"
// reaches it; the editor is brought forward as a task bar does. A click in the editor's text makes it
// the active window, the sentence typed and the phrase taken from its tree with the keyboard reach
// its text, the review window's record (or highlighted strip) does not move, and once the windows are
// closed the exam is saved with that text. The console without a review window shows the same.
TEST(JanelasAoLadoDoModal, LaudoDigitadoComARevisaoAberta) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  GerenteDeJanelas gerente;
  ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
  // Only the viewer has a "Laudo": the rhythm window reaches it through "Registros", closing first.
  const struct {
    Abridor abridor;
    bool pelaRevisao;  // shown by the viewer's "Laudo", else opened from the console before
    bool maximizado;   // the editor's state
  } casos[] = {{Abridor::Nenhum, false, true},    {Abridor::Registros, true, true},
               {Abridor::Registros, false, true}, {Abridor::Registros, false, false},
               {Abridor::Ritmo, false, true},     {Abridor::Ritmo, false, false}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::string(NomeAbridor(caso.abridor)) +
                 (caso.pelaRevisao ? ", editor shown by the viewer's Laudo" : ", editor opened before") +
                 (caso.maximizado ? ", maximized" : ", normal"));
    PastasNovas pastas;
    FimServicosEImpressora fim;
    TpFrmLaudo::ArvoreNaoCarregada = true;  // each start of the program loads the tree once
    const QString base = BaseDaRevisao(3, 4);
    GravaJanelaDoLaudo(caso.maximizado, QRect(60, 140, 700, 360));
    RespondedorFila respostas;
    JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
    Digitado digitado;
    QString posicaoAntes, posicaoDepois;
    int revisoes = 0;
    // A review window opened over the editor: the top window, and its "Próximo" takes a click. Then
    // the editor is brought forward as from a task bar.
    bool revisaoNoTopo = true, revisaoUsavel = true;
    QString naRevisao;  // where the clicks went when the review window did not take them
    const auto usaRevisaoEVoltaAoLaudo = [&](QWidget* revisao, QAbstractButton* proximo,
                                             const std::function<QString()>& posicao) {
      revisaoNoTopo = EsperaAte([revisao] { return NoTopoDaPilha(revisao); }, 10000);
      const QString antes = posicao();
      // Clicked again until it takes, as a user does (a busy window may not have taken the first).
      revisaoUsavel = EsperaAte(
          [&] {
            CliqueNoControle(proximo);
            return EsperaAte([&] { return posicao() != antes; }, 2000);
          },
          20000);
      if (!revisaoUsavel) {
        const QList<WId> pilha = PilhaDoGerente();
        const QPoint centro = proximo->mapToGlobal(proximo->rect().center());
        naRevisao = QString(
                        "top of the stack X %1 (review X %2, editor X %3); under the mouse: %4; Próximo "
                        "enabled %5, visible %6, at %7,%8; %9")
                        .arg(pilha.isEmpty() ? 0 : pilha.last(), 0, 16)
                        .arg(IdNoServidor(revisao), 0, 16)
                        .arg(IdNoServidor(pFrmLaudo), 0, 16)
                        .arg(SaidaFerramentaX("xdotool", {"getmouselocation"}).trimmed())
                        .arg(proximo->isEnabled())
                        .arg(proximo->isVisible())
                        .arg(centro.x())
                        .arg(centro.y())
                        .arg(QuemTemOTeclado());
      }
      AtivaPeloGerente(pFrmLaudo);
      EsperaAte([] { return NoTopoDaPilha(pFrmLaudo); }, 10000);
    };
    OpcoesEntradaVoran opcoes;
    opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
      janela.Acao("pMenuItemAbrir")->trigger();
      if (!caso.pelaRevisao) {
        janela.Acao("pMenuItemEmissaoLaudo")->trigger();
        // Up on the screen, kept above the other windows, before anything else opens.
        EsperaAte([] { return NaPilhaDoGerente(pFrmLaudo) && AcimaDasOutras(pFrmLaudo); }, 30000);
      }
      switch (caso.abridor) {
        case Abridor::Nenhum:
          digitado = DigitaNoLaudo();
          break;
        case Abridor::Registros: {
          RoteiroModal roteiro({[&](QWidget* w) {
            auto* registros = dynamic_cast<TpFrmRegistros*>(w);
            ASSERT_NE(registros, nullptr);
            EsperaAte([&] { return NaPilhaDoGerente(registros); }, 30000);
            if (caso.pelaRevisao)
              CliqueNoControle(registros->pToolbarButtonLaudo);
            else
              usaRevisaoEVoltaAoLaudo(registros, registros->pToolbarButtonProximo,
                                      [registros] { return registros->pPanelRegistro->text(); });
            posicaoAntes = registros->pPanelRegistro->text();
            EsperaAte([] { return pFrmLaudo->isVisible(); }, 10000);
            digitado = DigitaNoLaudo();
            posicaoDepois = registros->pPanelRegistro->text();
            pFrmLaudo->pToolbarButtonSair->click();
            registros->pToolbarButtonSair->click();
          }});
          janela.Acao("pMenuItemRegistros")->trigger();
          revisoes = roteiro.Executados();
          break;
        }
        case Abridor::Ritmo: {
          RoteiroModal roteiro({[&](QWidget* w) {
            auto* ritmo = dynamic_cast<TpFrmRitmo*>(w);
            ASSERT_NE(ritmo, nullptr);
            EsperaAte([&] { return NaPilhaDoGerente(ritmo); }, 30000);
            usaRevisaoEVoltaAoLaudo(ritmo, ritmo->pToolbarButtonProximo1D, [ritmo] {
              return QString::number(ritmo->Paginador->InicioDoDestaque());
            });
            posicaoAntes = QString::number(ritmo->Paginador->InicioDoDestaque());
            digitado = DigitaNoLaudo();
            posicaoDepois = QString::number(ritmo->Paginador->InicioDoDestaque());
            pFrmLaudo->pToolbarButtonSair->click();
            ritmo->pToolbarButtonSair1D->click();
          }});
          janela.Acao("pMenuItemRitmo")->trigger();
          revisoes = roteiro.Executados();
          break;
        }
      }
      if (pFrmLaudo->isVisible()) pFrmLaudo->pToolbarButtonSair->click();
      SaiSalvando(janela, respostas);
    };
    EXPECT_EQ(EntradaVoran(opcoes), 0);
    EXPECT_EQ(revisoes, caso.abridor == Abridor::Nenhum ? 0 : 1);
    EXPECT_TRUE(revisaoNoTopo) << "the review window opened under the editor";
    EXPECT_TRUE(revisaoUsavel) << "a click on the review window did not reach it: "
                               << naRevisao.toStdString();
    EXPECT_TRUE(digitado.ativo);
    EXPECT_TRUE(digitado.texto.contains(TextoDigitado)) << digitado.texto.toStdString();
    EXPECT_TRUE(digitado.texto.contains(FraseDaArvore)) << digitado.texto.toStdString();
    EXPECT_EQ(posicaoDepois, posicaoAntes);
    const QString gravado = LaudoGravado(base);
    EXPECT_TRUE(gravado.contains(TextoDigitado) && gravado.contains(FraseDaArvore)) << gravado.toStdString();
  }
}

// "Cancelar" of the print's progress, clicked with the mouse while the print runs: a report with the
// records from the console, every record from the viewer, the whole rhythm from the rhythm window. The
// click reaches the window and the print stops short of the pages a whole print gives.
TEST(JanelasAoLadoDoModal, CancelarParaAImpressao) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  GerenteDeJanelas gerente;
  ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
  // 20 short records, two to a page; 60 strips of rhythm, two to a line and twelve lines to a page.
  const struct {
    Abridor abridor;
    int paginasInteiras;
  } casos[] = {{Abridor::Nenhum, 11}, {Abridor::Registros, 10}, {Abridor::Ritmo, 3}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(NomeAbridor(caso.abridor));
    PastasNovas pastas;
    FimServicosEImpressora fim;
    BaseDaRevisao(20, 60);
    ImprimeSoDadosDoExame();
    TSettingsStore(TSettingsStore::ChavePrincipal).WriteBool("Impressao", "Registros", true);
    auto backend = std::make_unique<TBackendImpressaoPdf>(TestEnv::NovaPasta());
    TBackendImpressaoPdf* pdf = backend.get();
    TImpressora::Instancia().InstalaBackend(std::move(backend));
    RespondedorFila respostas;
    JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
    bool clicou = false, cancelou = false;
    int passos = 0;
    OpcoesEntradaVoran opcoes;
    opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
      janela.Acao("pMenuItemAbrir")->trigger();
      const auto imprime = [&](QAbstractButton* botao) {
        CancelaPeloMouse mouse;
        botao->click();
        clicou = mouse.Clicou;
        cancelou = mouse.Cancelou;
      };
      switch (caso.abridor) {
        case Abridor::Nenhum: {
          const RespostaModal dialogo(
              [](QWidget* w) { return dynamic_cast<TpFrmImpressao*>(w) != nullptr; },
              [&](QWidget* w) { imprime(dynamic_cast<TpFrmImpressao*>(w)->pBotaoImprimir); });
          janela.Acao("pMenuItemImprimir")->trigger();
          passos = dialogo.Respondidas();
          break;
        }
        case Abridor::Registros: {
          // The viewer is left in the step that prints: nothing else acts on it while the print runs.
          RoteiroModal roteiro({[](QWidget* w) {
                                  auto* registros = dynamic_cast<TpFrmRegistros*>(w);
                                  ASSERT_NE(registros, nullptr);
                                  registros->pToolbarButtonImprimir->click();
                                  registros->pToolbarButtonSair->click();
                                },
                                [&](QWidget* w) {
                                  auto* dialogo = dynamic_cast<TpFrmImpressaoRegistros*>(w);
                                  ASSERT_NE(dialogo, nullptr);
                                  dialogo->pRadioTodos->click();
                                  imprime(dialogo->pBotaoOK);
                                }});
          janela.Acao("pMenuItemRegistros")->trigger();
          passos = roteiro.Executados();
          break;
        }
        case Abridor::Ritmo: {
          RoteiroModal roteiro({[](QWidget* w) {
                                  auto* ritmo = dynamic_cast<TpFrmRitmo*>(w);
                                  ASSERT_NE(ritmo, nullptr);
                                  ritmo->pToolbarButtonImprime1D->click();
                                  ritmo->pToolbarButtonSair1D->click();
                                },
                                [&](QWidget* w) {
                                  auto* dialogo = dynamic_cast<TpFrmImpressaoRitmo*>(w);
                                  ASSERT_NE(dialogo, nullptr);
                                  dialogo->pCheckBoxRitmo->setChecked(true);
                                  imprime(dialogo->pBotaoImprimir);
                                }});
          janela.Acao("pMenuItemRitmo")->trigger();
          passos = roteiro.Executados();
          break;
        }
      }
      SaiSalvando(janela, respostas);
    };
    EXPECT_EQ(EntradaVoran(opcoes), 0);
    EXPECT_EQ(passos, caso.abridor == Abridor::Nenhum ? 1 : 2);
    EXPECT_TRUE(clicou) << "the print let no event through while its progress was shown";
    EXPECT_TRUE(cancelou) << "the click on Cancelar did not reach the progress window";
    int paginas = 0;
    for (const QString& arquivo : pdf->Arquivos()) paginas += PaginasPdf(arquivo);
    EXPECT_LT(paginas, caso.paginasInteiras);
  }
}

// "Cancelar" of the print's progress, clicked with the mouse while "Enviar Todos" of the worklist
// window sends the exam in progress (20 records to render): the click reaches the window, the send
// stops without an error (the user cancelled it) and nothing reaches the archive; the exam is not
// marked sent.
TEST(JanelasAoLadoDoModal, CancelarParaOEnvioDoWorklist) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  GerenteDeJanelas gerente;
  ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
  PastasNovas pastas;
  FimServicosEImpressora fim;
  const QString base = BaseDaRevisao(20, 0);
  ImprimeSoDadosDoExame();
  TSettingsStore(TSettingsStore::ChavePrincipal).WriteBool("Impressao", "Registros", true);
  ServidorArmazenamento scp;
  RespondedorFila respostas;
  bool clicou = false, cancelou = false;
  int passos = 0;
  QStringList mensagens;
  OpcoesEntradaVoran opcoes;
  opcoes.PausaFinalEnvioMs = 0;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    EnviaDicomAoArquivoLocal(scp.Porta());
    RoteiroModal roteiro({[&](QWidget* w) {
      auto* worklist = dynamic_cast<TpFrmExamesWorklist*>(w);
      ASSERT_NE(worklist, nullptr);
      respostas.Limpa();
      CancelaPeloMouse mouse;
      worklist->pButtonEnviarTodos->click();
      clicou = mouse.Clicou;
      cancelou = mouse.Cancelou;
      mensagens = respostas.Textos();
      worklist->reject();
    }});
    janela.Acao("pMenuItemWorklist")->trigger();
    passos = roteiro.Executados();
    SaiSalvando(janela, respostas);
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  EXPECT_EQ(passos, 1);
  EXPECT_TRUE(clicou) << "the print let no event through while its progress was shown";
  EXPECT_TRUE(cancelou) << "the click on Cancelar did not reach the progress window";
  EXPECT_EQ(mensagens.join('\n').toStdString(), "");
  EXPECT_TRUE(scp.Recebidos().isEmpty()) << scp.Recebidos().join(", ").toStdString();
  ConexaoBase c(base);
  EXPECT_NE(
      c.Consulta("SELECT DCM_STATUSEXAME FROM DICOMDATA WHERE NUMEROEXAME = 7").value(0).value(0).toInt(), 2);
  c.Close();
}
