#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <functional>

#include "AmbienteBase.h"
#include "CommonFolders.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EDatabaseError.h"
#include "Impressoras.h"
#include "ImpressorasFalhas.h"
#include "Numbers.h"
#include "TestEnv.h"
#include "frmMensagemErro.h"
#include "frmProgresso.h"

namespace {

QString Log() {
  QFile arquivo(PastaDadosVoran() + "/VORANFB.LOG");
  arquivo.open(QIODevice::ReadOnly);
  return QString::fromUtf8(arquivo.readAll());
}

TEST(ErroBDTest, RelatoriosComESemCodigoVaoAoLogEmOrdem) {
  RespondedorFila respostas;
  TpDataModuleTolvex dm;
  EXPECT_TRUE(Log().isEmpty());
  dm.pTablePacientes.CommandText = "PACIENTES";
  QStringList textos;
  const auto fecha = [&](QWidget*) {
    EXPECT_EQ(dm.pFrmMensagemErro()->windowTitle(), "Erro na Base de Dados");
    textos << dm.pFrmMensagemErro()->pMemoMensagem->toPlainText();
    QTest::mouseClick(dm.pFrmMensagemErro()->pBotaoSair, Qt::LeftButton);
  };
  RoteiroModal roteiro({fecha, fecha});
  dm.MostraErroBD(EDBClient("Key violation.", CodigoViolacaoChave), &dm.pTablePacientes, "TPaciente", 120);
  dm.MostraErroBD(EDatabaseError("lock conflict"), &dm.pTablePacientes, "TRitmo", 7);
  ASSERT_EQ(textos.size(), 2);
  EXPECT_EQ(textos[0], "Key violation.\nCodigo : 2601\nTabela : PACIENTES\nArquivo: TPaciente\nLinha  : 120");
  EXPECT_EQ(textos[1], "lock conflict\nTabela : PACIENTES\nArquivo : TRitmo\nLinha   : 7");
  QString esperado = textos[0] + "\n" + textos[1] + "\n";
  EXPECT_EQ(Log(), esperado.replace("\n", "\r\n"));
  EXPECT_FALSE(dm.pFrmMensagemErro()->pBotaoImprimir->isEnabled());  // no printer here
}

// "Imprimir mensagem" goes to the printer chosen in the set-up, as every other print does.
TEST(ErroBDTest, MensagemImpressaNaImpressoraEscolhida) {
  const QString pastaA = TestEnv::NovaPasta(), pastaB = TestEnv::NovaPasta();
  TImpressora& impressora = TImpressora::Instancia();
  impressora.InstalaBackend(std::make_unique<TBackendImpressaoPdf>(
      QList<TImpressoraPdf>{{"Laser Recepção", pastaA, 300, {}}, {"Jato Ergometria", pastaB, 600, {}}}));
  const auto restaura = qScopeGuard([&] { impressora.InstalaBackend(nullptr); });
  RespondedorFila respostas;
  respostas.Responde(RespostaTeste{IDOK, "Jato Ergometria", 0, true});
  ASSERT_TRUE(impressora.Configura(nullptr));
  TpDataModuleTolvex dm;
  dm.pTablePacientes.CommandText = "PACIENTES";
  RoteiroModal roteiro({[&](QWidget*) {
    EXPECT_TRUE(dm.pFrmMensagemErro()->pBotaoImprimir->isEnabled());
    QTest::mouseClick(dm.pFrmMensagemErro()->pBotaoImprimir, Qt::LeftButton);
    QTest::mouseClick(dm.pFrmMensagemErro()->pBotaoSair, Qt::LeftButton);
  }});
  dm.MostraErroBD(EDatabaseError("lock conflict"), &dm.pTablePacientes, "TRitmo", 7);
  EXPECT_EQ(roteiro.Executados(), 1);
  const auto* pdf = dynamic_cast<const TBackendImpressaoPdf*>(&impressora.Backend());
  ASSERT_EQ(pdf->Arquivos().size(), 1);
  EXPECT_EQ(QFileInfo(pdf->Arquivos()[0]).absolutePath(), pastaB);
  EXPECT_GT(QFileInfo(pdf->Arquivos()[0]).size(), 0);
}

// "Imprimir mensagem" that does not reach the printer says so over the window, naming the printer: the
// printer chosen and taken out since (nothing printed on another), a job that does not start, one that
// does not finish.
TEST(ErroBDTest, MensagemQueNaoChegaAImpressoraEDita) {
  const struct {
    const char* caso;
    std::function<QList<TImpressoraPdf>()> impressoras;
    bool removeEscolhida;
    const char* aviso;
  } casos[] = {
      {"chosen printer removed",
       [] {
         return QList<TImpressoraPdf>{{"Laser Recepção", TestEnv::NovaPasta(), 300, {}},
                                      {"Jato Ergometria", TestEnv::NovaPasta(), 600, {}}};
       },
       true,
       "A impressora \"Jato Ergometria\", escolhida em Configurar Impressão, não está mais instalada. Nada "
       "foi "
       "impresso."},
      {"cannot start",
       [] {
         return QList<TImpressoraPdf>{{"Jato Ergometria", ImpressorasFalhas::PastaQueNaoComeca(), 600, {}}};
       },
       false, "Não foi possível iniciar a impressão na impressora \"Jato Ergometria\". Nada foi impresso."},
      {"cannot finish",
       [] {
         return QList<TImpressoraPdf>{{"Jato Ergometria", ImpressorasFalhas::PastaQueNaoTermina(), 600, {}}};
       },
       false,
       "A impressão na impressora \"Jato Ergometria\" não foi concluída: o documento pode não ter sido "
       "impresso, "
       "ou ter sido impresso só em parte."},
  };
  TImpressora& impressora = TImpressora::Instancia();
  const auto restaura = qScopeGuard([&] { impressora.InstalaBackend(nullptr); });
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    auto backend = std::make_unique<TBackendImpressaoPdf>(c.impressoras());
    TBackendImpressaoPdf* pdf = backend.get();
    impressora.InstalaBackend(std::move(backend));
    RespondedorFila respostas;
    respostas.Responde(RespostaTeste{IDOK, "Jato Ergometria", 0, true});
    ASSERT_TRUE(impressora.Configura(nullptr));
    if (c.removeEscolhida) pdf->Remove("Jato Ergometria");
    respostas.Limpa();
    TpDataModuleTolvex dm;
    dm.pTablePacientes.CommandText = "PACIENTES";
    RoteiroModal roteiro({[&](QWidget*) {
      QTest::mouseClick(dm.pFrmMensagemErro()->pBotaoImprimir, Qt::LeftButton);
      QTest::mouseClick(dm.pFrmMensagemErro()->pBotaoSair, Qt::LeftButton);
    }});
    dm.MostraErroBD(EDatabaseError("lock conflict"), &dm.pTablePacientes, "TRitmo", 7);
    EXPECT_EQ(roteiro.Executados(), 1);
    ASSERT_EQ(respostas.Avisos().size(), 1);
    EXPECT_EQ(respostas.Avisos()[0].texto.toStdString(), c.aviso);
    if (c.removeEscolhida) {
      EXPECT_EQ(pdf->Arquivos(), QStringList()) << "nothing printed on another printer";
    }
  }
}

TEST(ErroBDTest, LogDeOutraExecucaoComecaVazioEMemoVazioNaoGrava) {
  {
    QFile arquivo(PastaDadosVoran() + "/VORANFB.LOG");
    arquivo.open(QIODevice::WriteOnly);
    arquivo.write("antigo\r\n");
  }
  RespondedorFila respostas;
  TpDataModuleTolvex dm;
  EXPECT_TRUE(Log().isEmpty());
  dm.pFrmMensagemErro()->done(QDialog::Rejected);
  EXPECT_TRUE(Log().isEmpty());
}

TEST(ErroBDTest, RelatorioDeOutraThreadAparecaNaThreadDaInterface) {
  RespondedorFila respostas;
  TpDataModuleTolvex dm;
  QString texto;
  RoteiroModal roteiro({[&](QWidget*) {
    texto = dm.pFrmMensagemErro()->pMemoMensagem->toPlainText();
    dm.pFrmMensagemErro()->done(QDialog::Rejected);
  }});
  QThread* thread = QThread::create(
      [&] { dm.MostraErroBD(EDatabaseError("falha ao gravar"), &dm.pTableRegistros, "TEletro", 55); });
  thread->start();
  thread->wait();
  delete thread;
  EXPECT_TRUE(texto.isEmpty());  // the thread did not wait for the user
  QTRY_COMPARE_WITH_TIMEOUT(roteiro.Executados(), 1, 5000);
  EXPECT_TRUE(texto.startsWith("falha ao gravar\n"));
}

TEST(ErroBDTest, EntradasInvalidas) {
  RespondedorFila respostas;
  TpDataModuleTolvex dm;
  QLineEdit edit;
  dm.TextoAnteriorEdit = "3,5";
  struct Caso {
    QString texto, mensagem;
  };
  for (const Caso& caso :
       std::vector<Caso>{{"  ", "'Branco' não é um valor válido!"}, {"abc", "abc não é um valor válido!"}}) {
    respostas.Limpa();
    edit.setText(caso.texto);
    dm.Protege(&edit, [] { StrToFloat("abc"); });
    ASSERT_EQ(respostas.Perguntas().size(), 1);
    EXPECT_EQ(respostas.Perguntas()[0].texto, caso.mensagem);
    EXPECT_EQ(respostas.Perguntas()[0].titulo, "Voran");
    EXPECT_EQ(respostas.Perguntas()[0].icone, IconeDialogo::Erro);
    EXPECT_EQ(edit.text(), "3,5");
  }
  TClientDataSet ds;
  TField& data = ds.AddField("DATA", TFieldType::ftDate);
  TField& hora = ds.AddField("HORA", TFieldType::ftTime);
  TField& peso = ds.AddField("PESO", TFieldType::ftFloat);
  respostas.Limpa();
  dm.EntradaInvalidaCampo("31/02/2000", data);
  dm.EntradaInvalidaCampo("25:99", hora);
  dm.EntradaInvalidaCampo("x", peso);
  dm.EntradaIncompleta();
  EXPECT_EQ(
      respostas.Textos(),
      QStringList({"31/02/2000 não é uma data válida!\n\nUse a tecla 'ESC' para desfazer as alterações.",
                   "25:99 não é um tempo válido!\n\nUse a tecla 'ESC' para desfazer as alterações.",
                   "x não é um valor válido!",
                   "Valor inválido!\n\nUse a tecla 'ESC' para desfazer as alterações."}));
}

TEST(ProgressoTest, TextoVazioMantemORotulo) {
  TpFrmProgresso progresso;
  EXPECT_EQ(progresso.windowTitle(), "Tolvex Voran");
  EXPECT_EQ(progresso.pLabel->text(), "Salvando Ritmo");
  EXPECT_EQ(progresso.pProgressBar->value(), 0);
  progresso.MostrarProgresso(0, "Salvando exame");
  progresso.MostrarProgresso(40, {});
  EXPECT_EQ(progresso.pLabel->text(), "Salvando exame");
  EXPECT_EQ(progresso.pProgressBar->value(), 40);
}

}  // namespace
