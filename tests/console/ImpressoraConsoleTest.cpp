#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>
#include <cstdint>
#include <vector>

#include "../storage/AmbienteBase.h"
#include "AmbienteConsole.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "ImpressaoOnLine.h"
#include "Impressoras.h"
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

}  // namespace

// Two printers, the second at 600 dpi with another printable corner. The report prints on the default
// until "Configurar Impressão" chooses the second (a cancelled set-up changes nothing); then the
// report, a record printed from the records window and an on-line record go to the second, laid out
// with its resolution and offsets: the page's words on the same spot of the paper as on the first.
TEST(ImpressoraConsole, ConfigurarImpressaoEscolheAImpressoraDasImpressoesSeguintes) {
  PastasNovas pastas;
  FimServicosEImpressora fim;
  const QString base = BaseExameEmRevisao(1);
  {
    ConexaoBase c(base);
    c.ExecSQL("UPDATE REGISTROS SET VELOCIDADE = 25, CANALRITMO = 1, IMPRIME = 1, COMPRIMENTOMEDIAS = 480, "
              "AMOSTRAS = ?, MEDIAS = ? WHERE NUMEROEXAME = 7",
              {AmostrasImpressora(4400), AmostrasImpressora(480)});
    c.Close();
  }
  ImprimeSoDadosDoExame();
  const QString pastaA = TestEnv::NovaPasta(), pastaB = TestEnv::NovaPasta();
  auto backend = std::make_unique<TBackendImpressaoPdf>(QList<TImpressoraPdf>{
      {"Laser Recepção", pastaA, 300, QPoint(25, 40)}, {"Jato Ergometria", pastaB, 600, QPoint(90, 30)}});
  TBackendImpressaoPdf* pdf = backend.get();
  TImpressora::Instancia().InstalaBackend(std::move(backend));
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
  const auto novos = [&](int antes) { return pdf->Arquivos().mid(antes); };
  const auto relatorio = [&](const QString& caso, TpJanelaMonitorECG& janela) {
    const int antes = static_cast<int>(pdf->Arquivos().size());
    const RespostaModal imprime([](QWidget* w) { return dynamic_cast<TpFrmImpressao*>(w) != nullptr; },
                                [](QWidget* w) { dynamic_cast<TpFrmImpressao*>(w)->pBotaoImprimir->click(); });
    janela.Acao("pMenuItemImprimir")->trigger();
    impressoes << Impressao{caso, novos(antes)};
  };
  // The set-up answered by a responder of its own: an answer it does not take is not left to the
  // questions that follow.
  const auto configura = [&](const RespostaTeste& resposta, TpJanelaMonitorECG& janela) {
    RespondedorFila configuracao;
    configuracao.Responde(resposta);
    janela.Acao("pMenuItemConfigurarImpressao")->trigger();
    configuracoes << configuracao.Perguntas();
  };
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.Acao("pMenuItemAbrir")->trigger();
    relatorio("report before a set-up", janela);
    configura(RespostaTeste{IDOK, "Jato Ergometria", 0, false}, janela);
    relatorio("report after a cancelled set-up", janela);
    configura(RespostaTeste{IDOK, "Jato Ergometria", 0, true}, janela);
    if (const TInfoImpressora* dc = pDataModuleTolvex->GetDCImpressora()) {
      contexto = dc->Nome;
      resolucaoContexto = dc->ResolucaoY;
    }
    relatorio("report", janela);
    int antes = static_cast<int>(pdf->Arquivos().size());
    {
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
    impressoes << Impressao{"record from the records window", novos(antes)};
    antes = static_cast<int>(pdf->Arquivos().size());
    JanelasConsole().ImprimeRegistroOnLine(&janela, static_cast<int>(SecaoOnLine::Atual), "Registro Voran - Ana", 0);
    impressoes << Impressao{"on-line record", novos(antes)};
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
      {"report before a set-up", pastaA}, {"report after a cancelled set-up", pastaA}, {"report", pastaB},
      {"record from the records window", pastaB}, {"on-line record", pastaB},
  };
  ASSERT_EQ(impressoes.size(), std::size(esperadas));
  for (std::size_t i = 0; i < std::size(esperadas); ++i) {
    SCOPED_TRACE(esperadas[i].caso);
    EXPECT_EQ(impressoes[i].caso.toStdString(), esperadas[i].caso);
    ASSERT_EQ(impressoes[i].trabalhos.size(), 1);
    EXPECT_EQ(QFileInfo(impressoes[i].trabalhos[0]).absolutePath().toStdString(), esperadas[i].pasta.toStdString());
  }
  // The same page on either printer: its first word on the same spot of the paper.
  const QPointF primeira = PrimeiraPalavra(impressoes[0].trabalhos[0]);
  const QPointF segunda = PrimeiraPalavra(impressoes[2].trabalhos[0]);
  ASSERT_GE(primeira.x(), 0);
  EXPECT_NEAR(segunda.x(), primeira.x(), 1.0);
  EXPECT_NEAR(segunda.y(), primeira.y(), 1.0);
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
