#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>
#include <cstdint>
#include <functional>
#include <vector>

#include "../storage/AmbienteBase.h"
#include "AmbienteConsole.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "ImpressaoOnLine.h"
#include "Impressoras.h"
#include "ImpressorasFalhas.h"
#include "RespostaModal.h"
#include "ServicosJanelas.h"
#include "TSQLConnection.h"
#include "TestEnv.h"
#include "frmImpressao.h"
#include "frmImpressaoRegistros.h"
#include "frmRegistros.h"
#include "main.h"

namespace {

// Twelve leads and the rhythm channel of a record (4400 samples each), a beat every second.
QByteArray AmostrasImpressora(int n) {
  std::vector<std::int16_t> a(static_cast<std::size_t>(13) * n);
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::int16_t>((i % 600) < 30 ? 300 : 0);
  return QByteArray(reinterpret_cast<const char*>(a.data()), static_cast<qsizetype>(a.size() * 2));
}

// Where a PDF's first word lies on the paper (points): left and top of its box.
QPointF PrimeiraPalavra(const QString& arquivo) {
  QProcess p;
  p.start("pdftotext", {"-bbox", "-f", "1", "-l", "1", arquivo, "-"});
  p.waitForFinished(60000);
  const QRegularExpression palavra("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"");
  const QRegularExpressionMatch m = palavra.match(QString::fromUtf8(p.readAllStandardOutput()));
  return m.hasMatch() ? QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QPointF(-1, -1);
}

// The exam in review with one record that prints (its samples and averaged beats), the report set to
// print only the exam's data.
void ExameComRegistroImprimivel() {
  const QString base = BaseExameEmRevisao(1);
  ConexaoBase c(base);
  c.ExecSQL(
      "UPDATE REGISTROS SET VELOCIDADE = 25, CANALRITMO = 1, IMPRIME = 1, COMPRIMENTOMEDIAS = 480, "
      "AMOSTRAS = ?, MEDIAS = ? WHERE NUMEROEXAME = 7",
      {AmostrasImpressora(4400), AmostrasImpressora(480)});
  c.Close();
  ImprimeSoDadosDoExame();
}

// The report from the console's menu, its print-selection dialog answered "Imprimir".
void ImprimeRelatorio(TpJanelaMonitorECG& janela) {
  const RespostaModal imprime([](QWidget* w) { return dynamic_cast<TpFrmImpressao*>(w) != nullptr; },
                              [](QWidget* w) { dynamic_cast<TpFrmImpressao*>(w)->pBotaoImprimir->click(); });
  janela.Acao("pMenuItemImprimir")->trigger();
}

// The current record from the records window ("Apenas o registro atual"), the window then left.
void ImprimeRegistroDaJanelaRegistros(TpJanelaMonitorECG& janela) {
  RoteiroModal roteiro({[](QWidget* w) {
                          auto* registros = dynamic_cast<TpFrmRegistros*>(w);
                          ASSERT_NE(registros, nullptr);
                          registros->pToolbarButtonImprimir->click();
                        },
                        [](QWidget* w) {
                          auto* dialogo = dynamic_cast<TpFrmImpressaoRegistros*>(w);
                          ASSERT_NE(dialogo, nullptr);
                          dialogo->pRadioAtual->click();
                          dialogo->pBotaoOK->click();
                        },
                        [](QWidget* w) {
                          auto* registros = dynamic_cast<TpFrmRegistros*>(w);
                          ASSERT_NE(registros, nullptr);
                          registros->pToolbarButtonSair->click();
                        }});
  janela.Acao("pMenuItemRegistros")->trigger();
  EXPECT_EQ(roteiro.Executados(), 3);
}

// The current record printed on line, as after a record of a test.
void ImprimeRegistroOnLine(TpJanelaMonitorECG& janela) {
  JanelasConsole().ImprimeRegistroOnLine(&janela, static_cast<int>(SecaoOnLine::Atual),
                                         "Registro Voran - Ana", 0);
}

// The console's print paths, and the notice a path gives of its own: the short record is kept back
// for a full page and printed as the records window closes.
const struct {
  const char* nome;
  void (*imprime)(TpJanelaMonitorECG&);
  QString aviso;
} CaminhosImpressao[] = {
    {"report", ImprimeRelatorio, {}},
    {"record from the records window", ImprimeRegistroDaJanelaRegistros,
     "Este registro só será impresso quando a página estiver inteiramente\npreenchida ou quando se sair da "
     "Tela de Registros."},
    {"on-line record", ImprimeRegistroOnLine, {}},
};

// The notices of a path: its own, then those given.
std::string AvisosDoCaminho(qsizetype caminho, QStringList avisos) {
  if (!CaminhosImpressao[caminho].aviso.isEmpty()) avisos.prepend(CaminhosImpressao[caminho].aviso);
  return avisos.join("\n--\n").toStdString();
}

// "Configurar Impressão" answered by a responder of its own: an answer it does not take is not left to
// the questions that follow. The questions it was asked.
QList<PerguntaDialogo> ConfiguraImpressora(TpJanelaMonitorECG& janela, const RespostaTeste& resposta) {
  RespondedorFila configuracao;
  configuracao.Responde(resposta);
  janela.Acao("pMenuItemConfigurarImpressao")->trigger();
  return configuracao.Perguntas();
}

// The jobs a step sent to the PDF printers.
QStringList TrabalhosDe(const TBackendImpressaoPdf& pdf, const std::function<void()>& passo) {
  const qsizetype antes = pdf.Arquivos().size();
  passo();
  return pdf.Arquivos().mid(antes);
}

QStringList TextosDe(const QList<PerguntaDialogo>& perguntas) {
  QStringList textos;
  for (const PerguntaDialogo& p : perguntas) textos << p.texto;
  return textos;
}

// The program's printers: the default at 300 dpi in pastaA, and a second at 600 dpi with another
// printable corner in pastaB.
TBackendImpressaoPdf* InstalaDuasImpressoras(const QString& pastaA, const QString& pastaB) {
  auto backend = std::make_unique<TBackendImpressaoPdf>(QList<TImpressoraPdf>{
      {"Laser Recepção", pastaA, 300, QPoint(25, 40)}, {"Jato Ergometria", pastaB, 600, QPoint(90, 30)}});
  TBackendImpressaoPdf* pdf = backend.get();
  TImpressora::Instancia().InstalaBackend(std::move(backend));
  return pdf;
}

}  // namespace

// Two printers, the second at 600 dpi with another printable corner. The report prints on the default
// until "Configurar Impressão" chooses the second (a cancelled set-up changes nothing); then the
// report, a record printed from the records window and an on-line record go to the second, laid out
// with its resolution and offsets: the page's words on the same spot of the paper as on the first.
TEST(ImpressoraConsole, ConfigurarImpressaoEscolheAImpressoraDasImpressoesSeguintes) {
  PastasNovas pastas;
  FimServicosEImpressora fim;
  ExameComRegistroImprimivel();
  const QString pastaA = TestEnv::NovaPasta(), pastaB = TestEnv::NovaPasta();
  TBackendImpressaoPdf* pdf = InstalaDuasImpressoras(pastaA, pastaB);
  RespondedorFila respostas;
  JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };

  struct Impressao {
    QString caso;
    QStringList trabalhos;
  };
  QList<Impressao> impressoes;
  QList<PerguntaDialogo> configuracoes;
  QString contexto;
  int resolucaoContexto = 0;
  const auto imprime = [&](const QString& caso, const std::function<void()>& passo) {
    impressoes << Impressao{caso, TrabalhosDe(*pdf, passo)};
  };
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.Acao("pMenuItemAbrir")->trigger();
    imprime("report before a set-up", [&] { ImprimeRelatorio(janela); });
    configuracoes << ConfiguraImpressora(janela, RespostaTeste{IDOK, "Jato Ergometria", 0, false});
    imprime("report after a cancelled set-up", [&] { ImprimeRelatorio(janela); });
    configuracoes << ConfiguraImpressora(janela, RespostaTeste{IDOK, "Jato Ergometria", 0, true});
    if (const TInfoImpressora* dc = pDataModuleTolvex->GetDCImpressora()) {
      contexto = dc->Nome;
      resolucaoContexto = dc->ResolucaoY;
    }
    imprime("report", [&] { ImprimeRelatorio(janela); });
    imprime("record from the records window", [&] { ImprimeRegistroDaJanelaRegistros(janela); });
    imprime("on-line record", [&] { ImprimeRegistroOnLine(janela); });
    for (int i = 0; i < 3; ++i) respostas.Responde(IDYES);
    janela.Acao("pMenuItemSair")->trigger();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);

  EXPECT_EQ(configuracoes.size(), 2);
  for (const PerguntaDialogo& p : configuracoes) {
    EXPECT_EQ(p.tipo, PerguntaDialogo::Tipo::Impressora);
    EXPECT_EQ(p.texto.toStdString(), "Laser Recepção") << "the set-up opens on the current printer";
  }
  EXPECT_EQ(contexto.toStdString(), "Jato Ergometria");
  EXPECT_EQ(resolucaoContexto, 600);
  const struct {
    const char* caso;
    QString pasta;
  } esperadas[] = {
      {"report before a set-up", pastaA},
      {"report after a cancelled set-up", pastaA},
      {"report", pastaB},
      {"record from the records window", pastaB},
      {"on-line record", pastaB},
  };
  ASSERT_EQ(impressoes.size(), std::size(esperadas));
  for (std::size_t i = 0; i < std::size(esperadas); ++i) {
    SCOPED_TRACE(esperadas[i].caso);
    EXPECT_EQ(impressoes[i].caso.toStdString(), esperadas[i].caso);
    ASSERT_EQ(impressoes[i].trabalhos.size(), 1);
    EXPECT_EQ(QFileInfo(impressoes[i].trabalhos[0]).absolutePath().toStdString(),
              esperadas[i].pasta.toStdString());
  }
  // The same page on either printer: its first word on the same spot of the paper.
  const QPointF primeira = PrimeiraPalavra(impressoes[0].trabalhos[0]);
  const QPointF segunda = PrimeiraPalavra(impressoes[2].trabalhos[0]);
  ASSERT_GE(primeira.x(), 0);
  EXPECT_NEAR(segunda.x(), primeira.x(), 1.0);
  EXPECT_NEAR(segunda.y(), primeira.y(), 1.0);
}

// The printers change while the program runs. Every print path first prints on the default (300 dpi),
// which a fresh run lays out as it lays out any printer: each page's first word on the same spot of the
// paper. Then: the printer chosen in the set-up (600 dpi, another printable corner) takes the jobs laid
// out for it; chosen and then taken out, it is named and nothing is printed elsewhere; with none chosen,
// a new system default takes the jobs laid out for it.
TEST(ImpressoraConsole, AsPaginasSaoDaImpressoraQueAsRecebe) {
  const struct {
    const char* caso;
    bool escolhe;                             // "Configurar Impressão" chooses the second printer
    void (*muda)(TBackendImpressaoPdf& pdf);  // then the system's printers change
    bool naSegunda;                           // the jobs go to the second; else nowhere, and it is said
  } casos[] = {
      {"chosen printer present", true, [](TBackendImpressaoPdf&) {}, true},
      {"chosen printer removed after the set-up", true,
       [](TBackendImpressaoPdf& pdf) { pdf.Remove("Jato Ergometria"); }, false},
      {"system default changed", false, [](TBackendImpressaoPdf& pdf) { pdf.TornaPadrao("Jato Ergometria"); },
       true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    PastasNovas pastas;
    FimServicosEImpressora fim;
    ExameComRegistroImprimivel();
    const QString pastaA = TestEnv::NovaPasta(), pastaB = TestEnv::NovaPasta();
    TBackendImpressaoPdf* pdf = InstalaDuasImpressoras(pastaA, pastaB);
    RespondedorFila respostas;
    JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
    struct Impressao {
      QStringList antes, depois, avisos;
    };
    QList<Impressao> impressoes;
    OpcoesEntradaVoran opcoes;
    opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
      janela.Acao("pMenuItemAbrir")->trigger();
      for (const auto& caminho : CaminhosImpressao)
        impressoes << Impressao{TrabalhosDe(*pdf, [&] { caminho.imprime(janela); }), {}, {}};
      if (c.escolhe) ConfiguraImpressora(janela, RespostaTeste{IDOK, "Jato Ergometria", 0, true});
      c.muda(*pdf);
      for (qsizetype i = 0; i < impressoes.size(); ++i) {
        respostas.Limpa();
        impressoes[i].depois = TrabalhosDe(*pdf, [&] { CaminhosImpressao[i].imprime(janela); });
        impressoes[i].avisos = TextosDe(respostas.Avisos());
      }
      for (int i = 0; i < 3; ++i) respostas.Responde(IDYES);
      janela.Acao("pMenuItemSair")->trigger();
    };
    EXPECT_EQ(EntradaVoran(opcoes), 0);
    ASSERT_EQ(impressoes.size(), std::size(CaminhosImpressao));
    for (qsizetype i = 0; i < impressoes.size(); ++i) {
      SCOPED_TRACE(CaminhosImpressao[i].nome);
      const Impressao& im = impressoes[i];
      ASSERT_EQ(im.antes.size(), 1);
      EXPECT_EQ(QFileInfo(im.antes[0]).absolutePath().toStdString(), pastaA.toStdString());
      if (!c.naSegunda) {
        EXPECT_EQ(im.depois.join(", ").toStdString(), "") << "nothing printed elsewhere";
        EXPECT_EQ(
            im.avisos.join("\n--\n").toStdString(),
            AvisosDoCaminho(i, {"A impressora \"Jato Ergometria\", escolhida em Configurar Impressão, não "
                                "está mais instalada. Nada foi impresso."}));
        continue;
      }
      EXPECT_EQ(im.avisos.join("\n--\n").toStdString(), AvisosDoCaminho(i, {}));
      ASSERT_EQ(im.depois.size(), 1);
      EXPECT_EQ(QFileInfo(im.depois[0]).absolutePath().toStdString(), pastaB.toStdString());
      const QPointF fresca = PrimeiraPalavra(im.antes[0]);
      const QPointF depois = PrimeiraPalavra(im.depois[0]);
      ASSERT_GE(fresca.x(), 0);
      EXPECT_NEAR(depois.x(), fresca.x(), 1.0);
      EXPECT_NEAR(depois.y(), fresca.y(), 1.0);
    }
  }
}

// A job the printer does not start or does not finish, or that its queue does not take, is said on every
// print path of the console, naming the printer.
TEST(ImpressoraConsole, ImpressaoQueNaoComecaOuNaoTerminaEDita) {
  for (const auto& c : ImpressorasFalhas::Falhas) {
    SCOPED_TRACE(c.caso);
    PastasNovas pastas;
    FimServicosEImpressora fim;
    ExameComRegistroImprimivel();
    TImpressora::Instancia().InstalaBackend(std::make_unique<TBackendImpressaoPdf>(
        QList<TImpressoraPdf>{c.Impressora(QPoint(25, 40))}));
    RespondedorFila respostas;
    JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
    QList<QStringList> avisos;
    OpcoesEntradaVoran opcoes;
    opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
      janela.Acao("pMenuItemAbrir")->trigger();
      for (const auto& caminho : CaminhosImpressao) {
        respostas.Limpa();
        caminho.imprime(janela);
        avisos << TextosDe(respostas.Avisos());
      }
      for (int i = 0; i < 3; ++i) respostas.Responde(IDYES);
      janela.Acao("pMenuItemSair")->trigger();
    };
    EXPECT_EQ(EntradaVoran(opcoes), 0);
    ASSERT_EQ(avisos.size(), std::size(CaminhosImpressao));
    for (qsizetype i = 0; i < avisos.size(); ++i) {
      SCOPED_TRACE(CaminhosImpressao[i].nome);
      EXPECT_EQ(avisos[i].join("\n--\n").toStdString(), AvisosDoCaminho(i, {c.aviso}));
    }
  }
}

// Without a printer the set-up says so and asks nothing.
TEST(ImpressoraConsole, ConfigurarImpressaoSemImpressora) {
  PastasNovas pastas;
  FimServicosEImpressora fim;
  BaseExameEmRevisao(1);
  TImpressora::Instancia().InstalaBackend(std::make_unique<TBackendImpressaoPdf>(QList<TImpressoraPdf>{}));
  RespondedorFila respostas;
  QList<PerguntaDialogo> perguntas;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    respostas.Limpa();
    janela.Acao("pMenuItemConfigurarImpressao")->trigger();
    perguntas = respostas.Perguntas();
    for (int i = 0; i < 3; ++i) respostas.Responde(IDYES);
    janela.Acao("pMenuItemSair")->trigger();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  ASSERT_EQ(perguntas.size(), 1);
  EXPECT_EQ(perguntas[0].tipo, PerguntaDialogo::Tipo::Mensagem);
  EXPECT_EQ(perguntas[0].texto.toStdString(), "Não há impressora instalada.");
  EXPECT_EQ(perguntas[0].titulo.toStdString(), "Atenção!");
  EXPECT_EQ(perguntas[0].icone, IconeDialogo::Aviso);
}
