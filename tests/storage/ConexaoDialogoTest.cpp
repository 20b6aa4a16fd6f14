#include <gtest/gtest.h>

#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "AmbienteBase.h"
#include "CommonFolders.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EDatabaseError.h"
#include "IniFile.h"
#include "TestEnv.h"
#include "frmConfigurarBaseDeDados.h"

namespace {

const char* const SemConexao = "Não foi possível conectar à base de dados.\nO Tolvex Voran será finalizado.";
const char* const PerguntaCancelar =
    "O banco de dados não está configurado.\nTem certeza que deseja cancelar sem configurar o banco de "
    "dados?";

TpFrmConfigurarBaseDeDados* Dialogo(QWidget* janela) {
  auto* dialogo = dynamic_cast<TpFrmConfigurarBaseDeDados*>(janela);
  EXPECT_NE(dialogo, nullptr);
  return dialogo;
}

// A location nothing can be created at: a file stands where the folder should be.
QString LocalImpossivel() {
  QFile arquivo(PastaDadosVoran() + "/arquivo");
  arquivo.open(QIODevice::WriteOnly);
  return PastaDadosVoran() + "/arquivo/DB/X.FDB";
}

TEST(ConexaoTest, DialogoCorrigeOLocalENovaTentativaConecta) {
  GravaDBCLocal(LocalImpossivel());
  const QString boa = NovaBaseVoran();
  RespondedorFila respostas;
  TpDataModuleTolvex dm;
  RoteiroModal roteiro({[&](QWidget* janela) {
    TpFrmConfigurarBaseDeDados* d = Dialogo(janela);
    EXPECT_TRUE(d->pRadioButtonLocal->isChecked());
    EXPECT_FALSE(d->pBotaoOK->isEnabled());
    EXPECT_FALSE(d->pEditNomeServidor->isEnabled());
    d->pEditCaminhoLocal->setText(boa);
    QTest::mouseClick(d->pBotaoTestar, Qt::LeftButton);
    EXPECT_TRUE(d->pBotaoOK->isEnabled());
    QTest::mouseClick(d->pBotaoOK, Qt::LeftButton);
  }});
  EXPECT_TRUE(dm.IniciaBaseDeDados());
  EXPECT_EQ(roteiro.Executados(), 1);
  const QStringList textos = respostas.Textos();
  ASSERT_EQ(textos.size(), 2);
  EXPECT_TRUE(textos[0].startsWith("Não foi possível abrir a base de dados\n" + LocalImpossivel() + "\n\n"))
      << textos[0].toStdString();
  EXPECT_EQ(textos[1], "Conexão com a base de dados realizada com sucesso.");
  const TIniFile dbc(PastaDadosVoran() + "/DBC.INI");
  EXPECT_EQ(dbc.ReadString("DataBase", "Tipo"), "Local");
  EXPECT_EQ(dbc.ReadString("DataBase", "Ip"), "0.0.0.0");
  EXPECT_EQ(dbc.ReadString("DataBase", "Local"), boa);
  EXPECT_TRUE(dm.pTablePacientes.Active());
}

TEST(ConexaoTest, TresTentativasEDepoisOFim) {
  const QString ruim = LocalImpossivel();
  GravaDBCLocal(ruim);
  const QString boa = NovaBaseVoran();
  RespondedorFila respostas;
  TpDataModuleTolvex dm;
  const auto tentaDeNovo = [&](QWidget* janela) {
    TpFrmConfigurarBaseDeDados* d = Dialogo(janela);
    d->pEditCaminhoLocal->setText(boa);
    QTest::mouseClick(d->pBotaoTestar, Qt::LeftButton);
    d->pEditCaminhoLocal->setText(ruim);  // OK stays enabled until a test fails
    QTest::mouseClick(d->pBotaoOK, Qt::LeftButton);
  };
  RoteiroModal roteiro({tentaDeNovo, tentaDeNovo, tentaDeNovo, [&](QWidget* janela) {
                          TpFrmConfigurarBaseDeDados* d = Dialogo(janela);
                          respostas.Responde(IDNO);
                          QTest::mouseClick(d->pBotaoCancelar, Qt::LeftButton);
                          EXPECT_TRUE(d->isVisible());  // No keeps it open
                          respostas.Responde(IDYES);
                          QTest::mouseClick(d->pBotaoCancelar, Qt::LeftButton);
                        }});
  EXPECT_FALSE(dm.IniciaBaseDeDados());
  EXPECT_EQ(roteiro.Executados(), 4);
  const QStringList textos = respostas.Textos();
  ASSERT_GE(textos.size(), 3);
  EXPECT_EQ(textos.mid(textos.size() - 3), QStringList({PerguntaCancelar, PerguntaCancelar, SemConexao}));
  EXPECT_EQ(respostas.Perguntas().last().titulo, "Atenção");
  EXPECT_FALSE(dm.pDatabaseTolvex->Connected());
}

// The engine's own reason for refusing to open the file.
QString RazaoDoMotor(const QString& caminho) {
  try {
    TSQLConnection direta;
    direta.Params = ParametrosConexao(caminho, {});
    direta.Open();
  } catch (const EDatabaseError& erro) {
    return erro.Mensagem();
  }
  return {};
}

// The program starting on a file the engine refuses: one message names the file with the engine's
// reason before the location dialog, which is closed; the file keeps its bytes.
void ConfereAberturaRecusada(const QString& caminho, const QString& razao, const QByteArray& conteudo) {
  GravaDBCLocal(caminho);
  RespondedorFila respostas;
  respostas.Responde(IDOK);
  respostas.Responde(IDYES);
  TpDataModuleTolvex dm;
  RoteiroModal roteiro({[&](QWidget* janela) { Dialogo(janela)->reject(); }});
  EXPECT_FALSE(dm.IniciaBaseDeDados());
  EXPECT_EQ(roteiro.Executados(), 1);
  ASSERT_EQ(respostas.Perguntas().size(), 3);
  EXPECT_EQ(respostas.Perguntas()[0].texto, "Não foi possível abrir a base de dados\n" + caminho + "\n\n" + razao);
  EXPECT_EQ(respostas.Perguntas()[0].icone, IconeDialogo::Erro);
  EXPECT_EQ(respostas.Textos().mid(1), QStringList({PerguntaCancelar, SemConexao}));
  QFile arquivo(caminho);
  ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
  EXPECT_EQ(arquivo.readAll(), conteudo);
}

// A file the engine cannot open is named with the engine's own reason before the location dialog, and
// stays as it was.
TEST(ConexaoTest, ArquivoQueOMotorRecusaENomeadoComARazao) {
  const QString boa = NovaBaseVoran();
  QFile copia(boa);
  ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
  const QByteArray inteira = copia.readAll();
  const struct {
    const char* nome;
    QByteArray conteudo;
  } casos[] = {
      {"danificada", QByteArray(64 * 1024, '\x5a')},
      {"meio criada", QByteArray()},
      {"cortada", inteira.left(inteira.size() / 3)},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const QString caminho = PastaDadosVoran() + "/" + caso.nome + ".FDB";
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write(caso.conteudo);
    arquivo.close();
    const QString razao = RazaoDoMotor(caminho);
    ASSERT_FALSE(razao.isEmpty());
    ConfereAberturaRecusada(caminho, razao, caso.conteudo);
  }
}

// A database file the system refuses to write (read-only, as a user without the right sees it) is named
// with the engine's reason before the location dialog. Root writes any file whatever its mode, so the
// opening runs again in this program without the capabilities that let it.
TEST(ConexaoTest, ArquivoSomenteLeituraENomeadoComARazao) {
  const QByteArray variavel = "VORAN_BASE_SOMENTE_LEITURA";
  const QString caminho = qEnvironmentVariable(variavel.constData());
  if (caminho.isEmpty()) {
    const QString base = NovaBaseVoran();
    ASSERT_TRUE(QFile::setPermissions(base, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QProcess filho;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QString::fromLatin1(variavel), base);
    // The engine's lock folder of a root process is shared and closed to it without those capabilities.
    const QString trava = TestEnv::NovaPasta();
    ambiente.insert("FIREBIRD_LOCK", trava);
    ambiente.remove("GTEST_TOTAL_SHARDS");
    ambiente.remove("GTEST_SHARD_INDEX");
    filho.setProcessEnvironment(ambiente);
    filho.setProcessChannelMode(QProcess::MergedChannels);
    const QString capacidades = "-dac_override,-dac_read_search";
    filho.start("setpriv", {"--bounding-set=" + capacidades, "--inh-caps=" + capacidades,
                            QCoreApplication::applicationFilePath(),
                            "--gtest_filter=ConexaoTest.ArquivoSomenteLeituraENomeadoComARazao"});
    ASSERT_TRUE(filho.waitForStarted(10000)) << "setpriv (util-linux) could not be run";
    ASSERT_TRUE(filho.waitForFinished(60000));
    const QString saida = QString::fromUtf8(filho.readAll());
    EXPECT_EQ(filho.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(filho.exitCode(), 0) << saida.toStdString();
    EXPECT_TRUE(saida.contains("[  PASSED  ] 1 test")) << saida.toStdString();
    return;
  }
  QFile arquivo(caminho);
  ASSERT_FALSE(arquivo.open(QIODevice::ReadWrite)) << "the file can still be written";
  ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
  const QByteArray conteudo = arquivo.readAll();
  arquivo.close();
  const QString razao = RazaoDoMotor(caminho);
  // The engine refuses the file for its mode, not for another failure of the opening.
  ASSERT_TRUE(razao.contains("read-write") && razao.contains(caminho)) << razao.toStdString();
  ConfereAberturaRecusada(caminho, razao, conteudo);
}

TEST(DialogoBaseTest, EstadosDoFormulario) {
  GravaDBCLocal("/srv/base.fdb", "REDE");
  TIniFile(PastaDadosVoran() + "/DBC.INI").WriteString("DataBase", "Ip", "servidor");
  RespondedorFila respostas;
  TpFrmConfigurarBaseDeDados d;
  d.show();
  EXPECT_EQ(d.windowTitle(), "Configurar Base de Dados");
  EXPECT_EQ(d.pGroupBoxPrincipal->title(), "Tipo de acesso a base de dados");
  EXPECT_TRUE(d.pRadioButtonRede->isChecked());
  EXPECT_FALSE(d.pRadioButtonLocal->isChecked());
  EXPECT_EQ(d.pEditNomeServidor->text(), "servidor");
  EXPECT_EQ(d.pEditCaminhoServidor->text(), "/srv/base.fdb");
  EXPECT_FALSE(d.pEditCaminhoLocal->isEnabled());
  EXPECT_FALSE(d.pBotaoEscolherCaminho->isEnabled());

  // Local: the server fields are cleared and the file dialog opens; cancelling it leaves the path empty.
  respostas.Responde(RespostaTeste{IDCANCEL, {}, 0, false});
  QTest::mouseClick(d.pRadioButtonLocal, Qt::LeftButton, {}, QPoint(8, d.pRadioButtonLocal->height() / 2));
  EXPECT_TRUE(d.pRadioButtonLocal->isChecked());
  EXPECT_FALSE(d.pRadioButtonRede->isChecked());
  EXPECT_TRUE(d.pEditNomeServidor->text().isEmpty());
  EXPECT_FALSE(d.pEditCaminhoServidor->isEnabled());
  EXPECT_TRUE(d.pEditCaminhoLocal->text().isEmpty());
  ASSERT_EQ(respostas.Perguntas().size(), 1);
  EXPECT_EQ(respostas.Perguntas()[0].tipo, PerguntaDialogo::Tipo::AbrirArquivo);
  EXPECT_EQ(respostas.Perguntas()[0].texto, "Base de Dados Tolvex (FDB)|*.FDB");

  // A failed test shows the error and keeps OK disabled; no DBC.INI means nothing is tested.
  d.pEditCaminhoLocal->setText("/nao/existe.fdb");
  QTest::mouseClick(d.pBotaoTestar, Qt::LeftButton);
  EXPECT_FALSE(d.pBotaoOK->isEnabled());
  EXPECT_EQ(respostas.Perguntas().last().titulo, "Atenção");
  EXPECT_EQ(respostas.Perguntas().last().icone, IconeDialogo::Erro);
  QFile::remove(PastaDadosVoran() + "/DBC.INI");
  respostas.Limpa();
  QTest::mouseClick(d.pBotaoTestar, Qt::LeftButton);
  EXPECT_EQ(respostas.Textos(),
            QStringList({"Parametros incorretos para realizar conexão. Por favor corrija."}));

  // From the menu (configured), Cancel closes at once.
  respostas.Limpa();
  QTest::mouseClick(d.pBotaoCancelar, Qt::LeftButton);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
}

}  // namespace
