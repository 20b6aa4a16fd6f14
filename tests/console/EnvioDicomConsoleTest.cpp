#include <gtest/gtest.h>

#include <QAction>
#include <QDate>
#include <QLineEdit>
#include <QTime>

#include "../storage/AmbienteBase.h"
#include "AmbienteConsole.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "PeersDicom.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "TSQLConnection.h"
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
