#include <gtest/gtest.h>

#include <array>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QDate>
#include <QLineEdit>
#include <QTest>
#include <QTime>

#include "../storage/AmbienteBase.h"
#include "AmbienteConsole.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "FrmCentralDeImpressao.h"
#include "Impressoras.h"
#include "PeersDicom.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "TSQLConnection.h"
#include "TestEnv.h"
#include "TrabalhoSaida.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"

// The console's send of the exam under review: the report pages rendered by the
// print centre reach the storage server and the exam is marked sent; a send
// server that is not set is refused before anything is rendered.
TEST(EnvioDicomConsole, EnviaOExameEmRevisaoAoServidor) {
  PastasNovas pastas;
  const QString base = BaseComExameWorklistEmAndamento();
  {
    ConexaoBase c(base);
    c.ExecSQL("INSERT INTO REGISTROS (NUMEROEXAME, NUMEROREGISTRO, TIPOREGISTRO) VALUES (7, 1, 0)");
    c.Close();
  }
  ImprimeSoDadosDoExame();
  ServidorArmazenamento scp;
  RespondedorFila respostas;
  JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
  int modo = -1, modoDepois = -1;
  bool habilitado = false;
  QStringList recusa, envio;
  OpcoesEntradaVoran opcoes;
  opcoes.PausaFinalEnvioMs = 0;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.Acao("pMenuItemAbrir")->trigger();
    modo = janela.ModoDoExame();
    habilitado = janela.Acao("pMenuItemEnviarDicom")->isEnabled();
    TpFrmDialogoConfigGerais& config = *pFrmDialogoConfigGerais;
    config.pEditLocalAEEnvio->setText("VORAN");
    config.pEditCalledAEEnvio->setText("ARQUIVO");
    config.pEditServidorEnvio->clear();
    respostas.Limpa();
    janela.Acao("pMenuItemEnviarDicom")->trigger();
    recusa = respostas.Textos();
    config.pEditServidorEnvio->setText("127.0.0.1");
    config.pEditPortaServidorEnvio->setText(QString::number(scp.Porta()));
    respostas.Limpa();
    janela.Acao("pMenuItemEnviarDicom")->trigger();
    envio = respostas.Textos();
    modoDepois = janela.ModoDoExame();
    respostas.Responde(IDYES);
    respostas.Responde(IDYES);
    respostas.Responde(IDYES);
    janela.Acao("pMenuItemSair")->trigger();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  EXPECT_EQ(modo, 20);
  EXPECT_TRUE(habilitado);
  EXPECT_EQ(recusa, QStringList{"Não foi possível acessar o Servidor de Envio."});
  EXPECT_EQ(envio, QStringList{"As imagens foram exportadas com sucesso."});
  // One page of exam data, and the exam closed after the send.
  ASSERT_EQ(scp.Recebidos().size(), 1);
  EXPECT_EQ(ValorDicom(scp.Recebidos()[0], "0008,0050"), "ACC1");
  EXPECT_EQ(ValorDicom(scp.Recebidos()[0], "0010,0020"), "R1");
  EXPECT_EQ(modoDepois, 0);
  ConexaoBase c(base);
  EXPECT_EQ(c.Consulta("SELECT DCM_STATUSEXAME FROM DICOMDATA WHERE NUMEROEXAME = 7").value(0).value(0).toInt(), 2);
  c.Close();
  EXPECT_FALSE(JanelasConsole().EnviarDicom);
}

namespace {
// The text of a PDF.
QString TextoPdfEnvio(const QString& arquivo) {
  QProcess p;
  p.start("pdftotext", {arquivo, "-"});
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The worklist exam in progress, 12 leads, with three records marked to print as said (FC 141 to 143).
QString BaseComTresRegistros(const std::array<bool, 3>& imprime) {
  const QString base = BaseComExameWorklistEmAndamento();
  ConexaoBase c(base);
  c.ExecSQL("UPDATE ERGOMETRIAS SET NUMERODERIVACOES = 12 WHERE NUMEROEXAME = 7");
  for (const int r : {1, 2, 3})
    c.ExecSQL("INSERT INTO REGISTROS (NUMEROEXAME, NUMEROREGISTRO, TIPOREGISTRO, IMPRIME, VELOCIDADE, FC) "
              "VALUES (7, ?, 0, ?, 25, ?)",
              {r, imprime[r - 1] ? 1 : 0, 140 + r});
  c.Close();
  return base;
}

}  // namespace

// Three records marked to print 1, 0, 1 (half a page each): the report pages sent to the archive, as
// JPEG images and as a PDF, are the printer job's pages (the exam data, then the two marked records on
// one page), the record marked out left out of both.
TEST(EnvioDicomConsole, EnvioDeixaDeForaOsRegistrosQueAImpressoraDeixa) {
  PastasNovas pastas;
  const QString base = BaseComTresRegistros({true, false, true});
  ImprimeSoDadosDoExame();
  TSettingsStore(TSettingsStore::ChavePrincipal).WriteBool("Impressao", "Registros", true);
  ServidorArmazenamento scp;
  const QString pastaImpressora = TestEnv::NovaPasta();
  TImpressora::Instancia().InstalaBackend(std::make_unique<TBackendImpressaoPdf>(pastaImpressora));
  RespondedorFila respostas;
  JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
  QStringList impressora, jpeg, pdf;
  OpcoesEntradaVoran opcoes;
  opcoes.PausaFinalEnvioMs = 0;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    TpFrmDialogoConfigGerais& config = *pFrmDialogoConfigGerais;
    EnviaDicomAoArquivoLocal(scp.Porta());
    janela.Acao("pMenuItemAbrir")->trigger();
    // The printer's job of the same sections.
    TpFrmCentralDeImpressao& central = *pFrmCentralDeImpressao;
    central.LimpaSelecao();
    central.SecoesDaImpressao.Dados = central.SecoesDaImpressao.RegTodos = true;
    central.Imprime("Impressora", false, true);
    for (const int tipo : {0, 1}) {
      const QStringList antes = scp.Recebidos();
      config.pComboBoxTipoDeImagemDicom->setCurrentIndex(tipo);
      if (tipo == 1) {
        janela.Acao("pMenuItemAbrir")->trigger();
        respostas.Responde(IDYES);  // "Este Exame já foi exportado."
      }
      janela.Acao("pMenuItemEnviarDicom")->trigger();
      for (const QString& objeto : scp.Recebidos())
        if (!antes.contains(objeto)) (tipo == 0 ? jpeg : pdf) << objeto;
    }
    respostas.Responde(IDYES);
    respostas.Responde(IDYES);
    respostas.Responde(IDYES);
    janela.Acao("pMenuItemSair")->trigger();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  TImpressora::Instancia().InstalaBackend(nullptr);
  JanelasConsole() = {};

  const QStringList trabalhos = QDir(pastaImpressora).entryList({"*.pdf"}, QDir::Files);
  ASSERT_EQ(trabalhos.size(), 1);
  const QString impresso = pastaImpressora + "/" + trabalhos[0];
  const QString textoImpresso = TextoPdfEnvio(impresso);
  EXPECT_TRUE(textoImpresso.contains("141") && textoImpresso.contains("143"));
  EXPECT_FALSE(textoImpresso.contains("142"));
  const int paginas = PaginasPdf(impresso);
  EXPECT_GE(paginas, 2);
  EXPECT_EQ(jpeg.size(), paginas);  // one image per page
  ASSERT_EQ(pdf.size(), 1);
  const QString extraido = TestEnv::NovaPasta() + "/enviado.pdf";
  ASSERT_EQ(QProcess::execute("dcm2pdf", {pdf[0], extraido}), 0);
  EXPECT_EQ(PaginasPdf(extraido), paginas);  // pages as images: no text to read
}

// Esc on the send's "Imprimindo" at the first point where it lets events through: the send stops, nothing
// reaches the archive, the exam stays not sent, and the user, who cancelled it, is told of no error.
TEST(EnvioDicomConsole, EscNoImprimindoCancelaSemErro) {
  PastasNovas pastas;
  const QString base = BaseComTresRegistros({true, true, true});
  ImprimeSoDadosDoExame();
  TSettingsStore(TSettingsStore::ChavePrincipal).WriteBool("Impressao", "Registros", true);
  ServidorArmazenamento scp;
  RespondedorFila respostas;
  JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
  QStringList mensagens;
  int passagens = 0;
  OpcoesEntradaVoran opcoes;
  opcoes.PausaFinalEnvioMs = 0;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    EnviaDicomAoArquivoLocal(scp.Porta());
    janela.Acao("pMenuItemAbrir")->trigger();
    TTrabalhoSaida::AoDeixarEventos = [&] {
      if (++passagens == 1) QTest::keyClick(pFrmCentralDeImpressao, Qt::Key_Escape);
    };
    respostas.Limpa();
    janela.Acao("pMenuItemEnviarDicom")->trigger();
    TTrabalhoSaida::AoDeixarEventos = {};
    mensagens = respostas.Textos();
    for (int i = 0; i < 3; ++i) respostas.Responde(IDYES);
    janela.Acao("pMenuItemSair")->trigger();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_GE(passagens, 1);
  EXPECT_EQ(mensagens.join('\n').toStdString(), "");
  EXPECT_TRUE(scp.Recebidos().isEmpty());
  ConexaoBase c(base);
  EXPECT_EQ(c.Consulta("SELECT DCM_STATUSEXAME FROM DICOMDATA WHERE NUMEROEXAME = 7").value(0).value(0).toInt(), 0);
  c.Close();
}
