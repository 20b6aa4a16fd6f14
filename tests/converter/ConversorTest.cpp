#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDate>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTime>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

#include "AmbienteBase.h"
#include "BaseLegada.h"
#include "CommonFolders.h"
#include "DataModuleFirebird.h"
#include "DataModuleParadox.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaConversor.h"
#include "IniFile.h"
#include "Main.h"
#include "TSQLConnection.h"
#include "TestEnv.h"
#include "frmConfigurarBaseDeDados.h"

namespace {

using Linhas = QHash<QString, QList<QVariantMap>>;

QByteArray Bytes(int n, int semente) {
  QByteArray bytes(n, '\0');
  for (int i = 0; i < n; ++i) bytes[i] = static_cast<char>(i * 13 + semente);
  return bytes;
}

// One start of the converter against the database of DBC.INI and the legacy alias.
struct Execucao {
  TpDataModuleFirebird firebird;
  TpDataModuleParadox paradox;
  Conversor::TpFrmPrincipal janela{paradox, firebird};
  QStringList pastasConsultadas;
  quint64 espacoLivre = ~0ull;

  Execucao() {
    EXPECT_TRUE(paradox.LocalizaAlias());
    janela.EspacoLivre = [this](const QString& pasta) {
      pastasConsultadas << pasta;
      return espacoLivre;
    };
    janela.show();
  }
  void Sim() { janela.ButtonTransporta->click(); }
  QString Passo() const { return janela.pLabel->text(); }
  QString Erro() const { return janela.pLabelErro->text(); }
};

// The database file of the test, opened apart from the converter.
struct Alvo {
  QString arquivo = NovaBaseVoran();
  TSQLConnection banco;
  Alvo() {
    GravaDBCLocal(arquivo);
    banco.Params = QStringList{"Database=" + arquivo, "User_Name=sysdba", "Password="};
  }
  QList<QVariantList> Linhas(const QString& sql) {
    if (!banco.Connected()) banco.Open();
    return banco.Consulta(sql);
  }
  void Executa(const QString& sql) {
    if (!banco.Connected()) banco.Open();
    banco.ExecSQL(sql);
  }
  QVariant Valor(const QString& sql) { return Linhas(sql).value(0).value(0); }
  int Conta(const QString& tabela) { return Valor("SELECT COUNT(*) FROM " + tabela).toInt(); }
  void Fecha() { banco.Close(); }
};

void EsperaFalha(Execucao& c) {
  EXPECT_FALSE(c.janela.ButtonTransporta->isEnabled());
  EXPECT_TRUE(c.janela.ButtonCancelar->isEnabled());
  EXPECT_EQ(c.janela.ButtonCancelar->text(), "Cancelar");
  EXPECT_TRUE(c.janela.pProgressBar->styleSheet().contains("background: red"));
  EXPECT_EQ(c.janela.pProgressBar->value(), 0);
  EXPECT_TRUE(c.janela.isVisible());
}

Linhas UmPaciente() {
  return {{"pacientes.db", {{{"Nome", "Ana"}, {"DataNascimento", QDate(1970, 1, 2)}, {"Numero", 7}}}}};
}

TEST(ConversorTest, AlvoComPacienteNaoEAlterado) {
  Alvo alvo;
  alvo.Executa("INSERT INTO PACIENTES (NOME, DATANASCIMENTO, NUMERO) VALUES ('Bia', '1980-01-01', 1)");
  const int protocolos = alvo.Conta("PROTOCOLOS");
  alvo.Fecha();
  GravaBaseLegada(TestEnv::NovaPasta(), UmPaciente());
  Execucao c;
  c.Sim();
  EXPECT_EQ(c.Passo(), "A base de dados Firebird não está vazia.");
  EsperaFalha(c);
  EXPECT_EQ(alvo.Conta("PACIENTES"), 1);
  EXPECT_EQ(alvo.Conta("PROTOCOLOS"), protocolos);
  alvo.Fecha();
  c.janela.ButtonCancelar->click();
  EXPECT_FALSE(c.janela.isVisible());
}

TEST(ConversorTest, BaseLegadaVaziaFechaAJanela) {
  Alvo alvo;
  GravaBaseLegada(TestEnv::NovaPasta(), {});
  Execucao c;
  c.Sim();
  EXPECT_EQ(c.Passo(), "Não há dados para transporte.");
  EXPECT_FALSE(c.janela.isVisible());
}

TEST(ConversorTest, EspacoLivreDoVolumeDoAlvoAbaixoDoTamanhoLegado) {
  Alvo alvo;
  const QString pasta = GravaBaseLegada(TestEnv::NovaPasta(), UmPaciente());
  Execucao c;
  c.espacoLivre = 1000;
  c.Sim();
  EXPECT_EQ(c.Passo(), "Espaço insuficiente em disco.");
  EsperaFalha(c);
  EXPECT_EQ(c.pastasConsultadas, QStringList{QFileInfo(alvo.arquivo).absolutePath()});
  EXPECT_FALSE(c.firebird.pDatabaseFirebird->Connected());
  // The legacy size is summed in 64 bits: above 4 GiB it does not wrap.
  QFile grande(pasta + "/grande.bin");
  ASSERT_TRUE(grande.open(QIODevice::WriteOnly));
  ASSERT_TRUE(grande.resize((qint64{1} << 32) + 10));
  EXPECT_GT(c.paradox.TamanhoBaseParadox(), (quint64{1} << 32));
}

TEST(ConversorTest, CancelarODialogoDeLocalizacao) {
  GravaDBCLocal("/inexistente/VORAN.FDB", "Rede");
  TIniFile(PastaDadosVoran() + "/DBC.INI").WriteString("DataBase", "Ip", "127.0.0.1:1");
  GravaBaseLegada(TestEnv::NovaPasta(), UmPaciente());
  Execucao c;
  RespondedorFila respostas;
  respostas.Responde(IDOK);
  respostas.Responde(IDNO);
  respostas.Responde(IDYES);
  int vistos = 0;
  RoteiroModal roteiro({[&](QWidget* w) {
    auto* dialogo = qobject_cast<QDialog*>(w);
    ASSERT_NE(dynamic_cast<TpFrmConfigurarBaseDeDados*>(w), nullptr);
    ++vistos;
    dialogo->reject();
    EXPECT_TRUE(dialogo->isVisible());  // No keeps it open
    dialogo->reject();
  }});
  c.Sim();
  EXPECT_EQ(vistos, 1);
  ASSERT_EQ(respostas.Perguntas().size(), 3);
  // The database and the engine's reason come first, as in Voran.
  const QString aviso = "Não foi possível abrir a base de dados\n127.0.0.1/1:/inexistente/VORAN.FDB\n\n";
  EXPECT_TRUE(respostas.Perguntas()[0].texto.startsWith(aviso)) << respostas.Perguntas()[0].texto.toStdString();
  EXPECT_GT(respostas.Perguntas()[0].texto.size(), aviso.size());
  EXPECT_EQ(respostas.Perguntas()[0].icone, IconeDialogo::Erro);
  EXPECT_EQ(respostas.Perguntas()[1].texto,
            "O banco de dados não está configurado.\nTem certeza que deseja cancelar sem configurar o banco de dados?");
  EXPECT_EQ(respostas.Perguntas()[1].titulo, "Atenção");
  EXPECT_EQ(c.Passo(), "Erro ao conectar à base de dados Firebird.");
  EsperaFalha(c);
  EXPECT_TRUE(c.pastasConsultadas.isEmpty());  // a server database has no local volume to check
}

// Without the alias the program ends at once, silently (a message box would never be answered here).
TEST(ConversorTest, SemAliasOProgramaTerminaSemMensagem) {
  const QString publico = TestEnv::NovaPasta();
  QProcess programa;
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
  ambiente.insert("PUBLIC", publico);
  programa.setProcessEnvironment(ambiente);
  programa.start(VORAN_CONVERSOR, QStringList{});
  ASSERT_TRUE(programa.waitForFinished(30000));
  EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(programa.exitCode(), 0);
  EXPECT_FALSE(QFile::exists(publico + "/Dravolen/Voran FB/DBC.INI"));
}

TEST(ConversorTest, TesteDeConexaoDoDialogoUsaAtencao) {
  Alvo alvo;
  RespondedorFila respostas;
  TpFrmConfigurarBaseDeDados dialogo;
  dialogo.DefinirTituloSucessoTeste("Atenção");
  dialogo.show();
  dialogo.pEditCaminhoLocal->setText(alvo.arquivo);
  dialogo.TestarConexao();
  ASSERT_EQ(respostas.Perguntas().size(), 1);
  EXPECT_EQ(respostas.Perguntas()[0].texto, "Conexão com a base de dados realizada com sucesso.");
  EXPECT_EQ(respostas.Perguntas()[0].titulo, "Atenção");
  EXPECT_EQ(respostas.Perguntas()[0].icone, IconeDialogo::Informacao);
}

Linhas BaseCompleta() {
  const QByteArray nivel = QByteArray("\0\x01\x02\x03", 4).repeated(13);
  return {
      {"Protocolos.db",
       {{{"Nome", "Zeta"}, {"Numero", 10}, {"Ergometro", "Esteira"}},
        {{"Nome", "Alfa"}, {"Numero", 20}, {"Ergometro", "Esteira"}},
        {{"Nome", "Meio"}, {"Numero", 30}, {"Ergometro", "Bicicleta"}}}},
      {"Estagios.db",
       {{{"NumeroProtocolo", 10}, {"NumeroEstagio", 1}, {"Tempo", "03:00"}, {"Velocidade", 1.7}},
        {{"NumeroProtocolo", 20}, {"NumeroEstagio", 1}, {"Tempo", "02:00"}, {"Velocidade", 2.5}},
        {{"NumeroProtocolo", 20}, {"NumeroEstagio", 2}, {"Tempo", "04:00"}, {"Velocidade", 3.4}}}},
      {"frases.db",
       {{{"SuperGrupo", "Laudo"}, {"Frase", "sem grupo"}, {"Texto", Bytes(700, 1)}},
        {{"SuperGrupo", "Laudo"}, {"Grupo", "Conclusão"}, {"Mnemonico", "N"}, {"Frase", "Normal"}}}},
      {"Usuarios.db", {{{"Numero", 1}, {"Nome", "Clínica"}, {"Logotipo", Bytes(5000, 2)}}, {{"Numero", 2}}}},
      {"Responsaveis.db", {{{"Nome", "Dr. Lima"}, {"CRM", "111"}}, {{"CRM", "999"}}}},
      {"Solicitantes.db", {{{"Nome", "Dr. Reis"}}, {}}},
      {"convenios.db", {{{"Nome", "Saúde"}}}},
      {"pacientes.db",
       {{{"Nome", "Conceição"},
         {"DataNascimento", QDate(1950, 3, 14)},
         {"Numero", 500},
         {"X; DROP TABLE PACIENTES", "x"}},
        {{"DataNascimento", QDate(1960, 1, 1)}, {"Numero", 501}}}},
      {"Exames.DB",
       {{{"NumeroExame", 40}, {"TipoExame", "ERGOMETRIA"}, {"NumeroPaciente", 500}, {"Data", QDate(2010, 5, 6)},
         {"Hora", QTime(9, 30)}, {"Responsavel", "Dr. Souza"}, {"CRM", "222"}},
        {{"NumeroExame", 41}, {"TipoExame", "ERGOMETRIA"}, {"NumeroPaciente", 500}, {"Responsavel", "Dr. Souza"},
         {"CRM", "333"}},
        {{"NumeroExame", 42}, {"TipoExame", "HOLTER"}, {"NumeroPaciente", 500}},
        {{"NumeroExame", 43}, {"TipoExame", "ERGOMETRIA"}, {"NumeroPaciente", 501}},
        {{"NumeroExame", 44}, {"TipoExame", "ERGOMETRIA"}, {"NumeroPaciente", 501}}}},
      {"Ergometrias.DB",
       {{{"NumeroExame", 40}, {"Peso", 70.5}, {"PicoDoEsforcoAlterado", true}},
        {{"NumeroExame", 42}, {"Peso", 1.0}},
        {{"NumeroExame", 43}}}},
      {"Registros.db",
       {{{"NumeroExame", 40}, {"NumeroRegistro", 1}, {"TipoRegistro", 0}, {"FiltroMuscular", true},
         {"NivelST", nivel}, {"Amostras", Bytes(20000, 3)}},
        {{"NumeroExame", 42}, {"NumeroRegistro", 1}, {"TipoRegistro", 0}}}},
      {"Ritmo.DB",
       {{{"NumeroExame", 40}, {"NumeroAmostra", 1}, {"Ritmo_1", Bytes(3000, 4)}},
        {{"NumeroExame", 40}, {"NumeroAmostra", 2}, {"Ritmo_1", Bytes(1500, 5)}},
        {{"NumeroExame", 43}, {"NumeroAmostra", 1}, {"Ritmo_1", Bytes(100, 6)}}}},
      {"RegistrosRitmo.db", {{{"NumeroExame", 41}, {"NumeroRegistro", 1}, {"Nota", "nota"}}}},
      {"RegistrosPressao.db", {{{"NumeroExame", 40}, {"NumeroRegistro", 1}, {"PAS", 120}, {"Tempo", QTime(0, 3)}}}},
      {"AmostrasGas.DB", {{{"NumeroExame", 44}, {"NumeroAmostra", 1}, {"VO2", 1.25}}}},
  };
}

int TotalDeLinhas(const Linhas& linhas) {
  int total = 0;
  for (const auto& tabela : linhas) total += static_cast<int>(tabela.size());
  return total;
}

TEST(ConversorTest, TransporteCompletoComRenumeracao) {
  Alvo alvo;
  const Linhas legado = BaseCompleta();
  GravaBaseLegada(TestEnv::NovaPasta(), legado);
  Execucao c;
  // Forced writes as the copy sees them, at each step of the gauge.
  QSet<bool> escritaDuranteACopia;
  QObject::connect(c.janela.pProgressBar, &QProgressBar::valueChanged, [&](int posicao) {
    if (posicao > 5 && c.firebird.pDatabaseFirebird->Connected())
      escritaDuranteACopia << c.firebird.pDatabaseFirebird->EscritaForcada();
  });
  c.Sim();
  ASSERT_EQ(c.Passo(), "Transporte realizado com sucesso!") << c.Erro().toStdString();
  EXPECT_TRUE(c.Erro().isEmpty());
  EXPECT_FALSE(c.janela.isVisible());
  EXPECT_EQ(escritaDuranteACopia, QSet<bool>{false});
  if (!alvo.banco.Connected()) alvo.banco.Open();
  EXPECT_TRUE(alvo.banco.EscritaForcada());
  // The other-type exam and its two rows stay behind: the gauge ends short by 3.
  EXPECT_EQ(c.janela.pProgressBar->maximum(), TotalDeLinhas(legado));
  EXPECT_EQ(c.janela.pProgressBar->value(), TotalDeLinhas(legado) - 3);

  EXPECT_EQ(alvo.Linhas("SELECT NUMERO, NOME FROM PROTOCOLOS ORDER BY NUMERO"),
            (QList<QVariantList>{{1, "Alfa"}, {2, "Meio"}, {3, "Zeta"}}));
  EXPECT_EQ(alvo.Linhas("SELECT NUMEROPROTOCOLO, NUMEROESTAGIO, TEMPO FROM ESTAGIOS ORDER BY 1, 2"),
            (QList<QVariantList>{{1, 1, "02:00"}, {1, 2, "04:00"}, {3, 1, "03:00"}}));
  EXPECT_EQ(alvo.Linhas("SELECT GRUPO, MNEMONICO, FRASE FROM FRASES ORDER BY FRASE"),
            (QList<QVariantList>{{"Conclusão", "N", "Normal"}, {"-", "-", "sem grupo"}}));
  EXPECT_EQ(alvo.Valor("SELECT TEXTO FROM FRASES WHERE FRASE = 'sem grupo'").toByteArray(), Bytes(700, 1));
  EXPECT_EQ(alvo.Linhas("SELECT NUMERO, NOME FROM USUARIOS ORDER BY NUMERO"),
            (QList<QVariantList>{{1, "Clínica"}, {2, "-"}}));
  EXPECT_EQ(alvo.Valor("SELECT LOGOTIPO FROM USUARIOS WHERE NUMERO = 1").toByteArray(), Bytes(5000, 2));
  EXPECT_EQ(alvo.Linhas("SELECT NOME FROM SOLICITANTES ORDER BY NOME"), (QList<QVariantList>{{"-"}, {"Dr. Reis"}}));
  EXPECT_EQ(alvo.Linhas("SELECT NOME FROM CONVENIOS"), (QList<QVariantList>{{"Saúde"}}));

  // Physicians from 1; the empty name is not copied; exams without physician
  // share "-"; "Dr. Souza" once, with the first exam's CRM.
  EXPECT_EQ(alvo.Linhas("SELECT ID, NOME, CRM FROM RESPONSAVEIS ORDER BY ID"),
            (QList<QVariantList>{{1, "Dr. Lima", "111"}, {2, "-", "-"}, {3, "Dr. Souza", "222"}}));

  // Patients in name order with new numbers; the injected field name matched nothing.
  EXPECT_EQ(alvo.Linhas("SELECT NOME, NUMERO FROM PACIENTES ORDER BY NUMERO"),
            (QList<QVariantList>{{"-", 1}, {"Conceição", 2}}));
  EXPECT_EQ(alvo.Linhas("SELECT NUMEROEXAME, NUMEROPACIENTE, ID_RESPONSAVEL FROM EXAMES ORDER BY 1"),
            (QList<QVariantList>{{40, 2, 3}, {41, 2, 3}, {43, 1, 2}, {44, 1, 2}}));
  EXPECT_EQ(alvo.Linhas("SELECT DATA, HORA FROM EXAMES WHERE NUMEROEXAME = 40"),
            (QList<QVariantList>{{QDate(2010, 5, 6), QTime(9, 30)}}));
  EXPECT_EQ(alvo.Linhas("SELECT NUMEROEXAME, PICODOESFORCOALTERADO, GRUPOALTERADO FROM ERGOMETRIAS ORDER BY 1"),
            (QList<QVariantList>{{40, 1, 0}, {43, 0, 0}}));
  EXPECT_EQ(alvo.Linhas("SELECT FILTROMUSCULAR, IMPRIME FROM REGISTROS"), (QList<QVariantList>{{1, 0}}));
  EXPECT_EQ(alvo.Valor("SELECT NIVELST FROM REGISTROS").toByteArray(), QByteArray("\0\x01\x02\x03", 4).repeated(13));
  EXPECT_EQ(alvo.Valor("SELECT AMOSTRAS FROM REGISTROS").toByteArray(), Bytes(20000, 3));
  EXPECT_EQ(alvo.Linhas("SELECT NUMEROEXAME, NUMEROAMOSTRA FROM RITMO ORDER BY 1, 2"),
            (QList<QVariantList>{{40, 1}, {40, 2}, {43, 1}}));
  EXPECT_EQ(alvo.Valor("SELECT RITMO_1 FROM RITMO WHERE NUMEROEXAME = 40 AND NUMEROAMOSTRA = 2").toByteArray(),
            Bytes(1500, 5));
  EXPECT_EQ(alvo.Conta("REGISTROSRITMO"), 1);
  EXPECT_EQ(alvo.Conta("REGISTROSPRESSAO"), 1);
  EXPECT_EQ(alvo.Conta("AMOSTRASGAS"), 1);
  EXPECT_EQ(alvo.Conta("RDB$RELATIONS WHERE RDB$RELATION_NAME = 'PACIENTES'"), 1);

  // The sequences follow: protocols, physicians, patients and exams.
  EXPECT_EQ(alvo.Valor("SELECT NEXT VALUE FOR NUMERO_PROXIMO_EXAME FROM RDB$DATABASE").toInt(), 45);
  EXPECT_EQ(alvo.Valor("SELECT NEXT VALUE FOR NUMERO_PROXIMO_PROTOCOLO FROM RDB$DATABASE").toInt(), 4);
  EXPECT_EQ(alvo.Valor("SELECT NEXT VALUE FOR GEN_RESPONSAVEIS_ID FROM RDB$DATABASE").toInt(), 4);
  EXPECT_EQ(alvo.Valor("SELECT NEXT VALUE FOR NUMERO_PROXIMO_PACIENTE FROM RDB$DATABASE").toInt(), 3);
}

TEST(ConversorTest, SemExamesONumeroSeguinteE1) {
  Alvo alvo;
  GravaBaseLegada(TestEnv::NovaPasta(), UmPaciente());
  Execucao c;
  c.Sim();
  ASSERT_EQ(c.Passo(), "Transporte realizado com sucesso!") << c.Erro().toStdString();
  EXPECT_EQ(alvo.Valor("SELECT NEXT VALUE FOR NUMERO_PROXIMO_EXAME FROM RDB$DATABASE").toInt(), 1);
  EXPECT_EQ(alvo.Conta("PROTOCOLOS"), 0);  // the factory protocols are replaced by the legacy ones
}

TEST(ConversorTest, FraseRepetidaEIgnoradaENomeada) {
  Alvo alvo;
  GravaBaseLegada(TestEnv::NovaPasta(), {{"frases.db",
                    {{{"SuperGrupo", "Laudo"}, {"Grupo", "G"}, {"Mnemonico", "M"}, {"Frase", "primeira"}},
                     {{"SuperGrupo", "RespPA"}, {"Grupo", "G"}, {"Mnemonico", "M"}, {"Frase", "segunda"}},
                     {{"SuperGrupo", "RespPA"}, {"Grupo", "H"}, {"Mnemonico", "M"}, {"Frase", "outra"}}}}});
  RespondedorFila respostas;
  Execucao c;
  c.Sim();
  EXPECT_EQ(c.Passo(), "Transporte realizado com sucesso!");
  EXPECT_TRUE(c.Erro().contains("G / M")) << c.Erro().toStdString();
  // The window closes on success: the list is shown before.
  ASSERT_EQ(respostas.Textos().size(), 1);
  EXPECT_TRUE(respostas.Textos()[0].startsWith("Transporte realizado com sucesso!\n\nFrases não transportadas"));
  EXPECT_TRUE(respostas.Textos()[0].contains("G / M"));
  EXPECT_FALSE(c.janela.isVisible());
  EXPECT_EQ(alvo.Linhas("SELECT FRASE FROM FRASES ORDER BY FRASE"), (QList<QVariantList>{{"outra"}, {"primeira"}}));
}

// Rows as text ("a|b"), NULL named.
QStringList Retrato(const QList<QVariantList>& linhas) {
  QStringList texto;
  for (const QVariantList& linha : linhas) {
    QStringList valores;
    for (const QVariant& valor : linha) valores << (valor.isNull() ? QString("NULL") : valor.toString());
    texto << valores.join('|');
  }
  return texto;
}

// Blank legacy values: a column that takes NULL gets it; a row whose NOT NULL
// column would need a made-up date or number, or whose link to its protocol or
// exam is blank, stays out, and the end message names it. Exams whose patient is
// not transported are counted and named. Each patient or protocol number says whose
// numbering it is: the new database's or the legacy one's.
TEST(ConversorTest, ValoresEmBrancoNaoSaoInventados) {
  Alvo alvo;
  GravaBaseLegada(
      TestEnv::NovaPasta(),
      {{"Protocolos.db", {{{"Nome", "P"}, {"Numero", 1}}}},
       {"Estagios.db", {{{"NumeroProtocolo", 1}}, {{"NumeroProtocolo", 1}, {"NumeroEstagio", 2}}, {}}},
       {"Usuarios.db", {{}}},
       {"pacientes.db",
        {{{"Nome", "Sem Data"}, {"Numero", 1}},
         {{"Nome", "Ana"}, {"DataNascimento", QDate(1970, 1, 2)}, {"Numero", 2}},
         {}}},
       {"Exames.DB",
        {{{"TipoExame", "ERGOMETRIA"}, {"NumeroPaciente", 2}},
         {{"NumeroExame", 20}, {"TipoExame", "ERGOMETRIA"}, {"NumeroPaciente", 2}},
         {{"NumeroExame", 10}, {"TipoExame", "ERGOMETRIA"}, {"NumeroPaciente", 1}},
         {{"NumeroExame", 11}, {"TipoExame", "ERGOMETRIA"}, {"NumeroPaciente", 9}},
         {{"NumeroExame", 12}, {"TipoExame", "ERGOMETRIA"}}}},
       {"Ergometrias.DB", {{{"NumeroExame", 20}}}},
       {"Registros.db", {{{"NumeroExame", 20}}, {{"NumeroExame", 20}, {"NumeroRegistro", 1}}, {}}},
       {"Ritmo.DB", {{{"NumeroExame", 20}}}},
       {"RegistrosRitmo.db", {{{"NumeroExame", 20}}}},
       {"RegistrosPressao.db", {{{"NumeroExame", 20}}, {{"NumeroExame", 20}, {"NumeroRegistro", 1}}}},
       {"AmostrasGas.DB", {{{"NumeroExame", 20}}}}});
  RespondedorFila respostas;
  Execucao c;
  c.Sim();
  ASSERT_EQ(c.Passo(), "Transporte realizado com sucesso!") << c.Erro().toStdString();
  EXPECT_EQ(Retrato(alvo.Linhas("SELECT NOME, NUMERO, ERGOMETRO FROM PROTOCOLOS")), QStringList{"P|1|"});
  EXPECT_EQ(Retrato(alvo.Linhas("SELECT NUMEROESTAGIO, TEMPO, VELOCIDADE FROM ESTAGIOS")),
            QStringList{"2|NULL|NULL"});
  EXPECT_EQ(alvo.Conta("USUARIOS"), 0);
  EXPECT_EQ(Retrato(alvo.Linhas("SELECT NOME, DATANASCIMENTO, NUMERO, SEXO FROM PACIENTES")),
            QStringList{"Ana|1970-01-02|1|NULL"});
  EXPECT_EQ(Retrato(alvo.Linhas("SELECT NUMEROEXAME, NUMEROPACIENTE, DATA, HORA FROM EXAMES")),
            QStringList{"20|1|NULL|NULL"});
  EXPECT_EQ(Retrato(alvo.Linhas("SELECT PESO, IDADE, PICODOESFORCOALTERADO FROM ERGOMETRIAS")),
            QStringList{"NULL|NULL|0"});
  EXPECT_EQ(alvo.Conta("REGISTROS"), 0);
  EXPECT_EQ(alvo.Conta("RITMO") + alvo.Conta("REGISTROSRITMO") + alvo.Conta("AMOSTRASGAS"), 0);
  EXPECT_EQ(Retrato(alvo.Linhas("SELECT NUMEROREGISTRO, PAS, TEMPO FROM REGISTROSPRESSAO")),
            QStringList{"1|NULL|NULL"});
  // The patients left out drew no number.
  EXPECT_EQ(alvo.Valor("SELECT NEXT VALUE FOR NUMERO_PROXIMO_PACIENTE FROM RDB$DATABASE").toInt(), 2);

  ASSERT_EQ(respostas.Textos().size(), 1);
  EXPECT_EQ(respostas.Textos()[0].toStdString(),
            "Transporte realizado com sucesso!\n\n"
            "Linhas não transportadas (campos obrigatórios em branco): "
            "Estagios.db, registro 3: NumeroProtocolo; "
            "Estagios.db, registro 1 (protocolo 1 da nova base): NumeroEstagio; "
            "Usuarios.db, registro 1: Numero; "
            "Registros.db, registro 3: NumeroExame; "
            "pacientes.db, registro 3 (-): DataNascimento; "
            "Exames.DB, registro 1 (paciente 1 da nova base): NumeroExame; "
            "Registros.db, registro 1 (exame 20): NumeroRegistro, TipoRegistro; "
            "Registros.db, registro 2 (exame 20): TipoRegistro; "
            "Ritmo.DB, registro 1 (exame 20): NumeroAmostra; "
            "RegistrosRitmo.db, registro 1 (exame 20): NumeroRegistro; "
            "RegistrosPressao.db, registro 1 (exame 20): NumeroRegistro; "
            "AmostrasGas.DB, registro 1 (exame 20): NumeroAmostra; "
            "pacientes.db, registro 1 (Sem Data): DataNascimento\n"
            "Exames sem paciente, não transportados (3): "
            "exame 10 (paciente 1 da base antiga); exame 11 (paciente 9 da base antiga); "
            "exame 12 (paciente em branco)");
}

// A legacy exam table damaged part-way: the transport fails, leaves no patient
// or exam of its own behind, and the repaired base then converts.
TEST(ConversorTest, TabelaDeExameCortadaNaoDeixaPacientesNemExames) {
  struct Caso {
    const char* nome;
    std::function<void(const QString& pasta)> dano;
    const char* mensagem;
  };
  const QList<Caso> casos = {
      {"blobs do ritmo cortados", [](const QString& p) { QFile(p + "/Ritmo.MB").resize(4096 * 3 + 100); }, "Ritmo.MB"},
      {"tabela de exames cortada",
       [](const QString& p) { QFile(p + "/Exames.DB").resize(QFile(p + "/Exames.DB").size() - 1000); },
       "Exames.DB"},
  };
  for (const Caso& caso : casos) {
    Alvo alvo;
    Linhas legado = BaseCompleta();
    QList<QVariantMap>& exames = legado["Exames.DB"];
    for (int i = 0; i < 60; ++i)
      exames.append({{"NumeroExame", 100 + i}, {"TipoExame", "ERGOMETRIA"}, {"NumeroPaciente", 501}});
    legado["Ritmo.DB"].append({{"NumeroExame", 159}, {"NumeroAmostra", 1}, {"Ritmo_1", Bytes(8000, 7)}});
    const QString pasta = GravaBaseLegada(TestEnv::NovaPasta(), legado);
    caso.dano(pasta);
    {
      Execucao c;
      c.Sim();
      EXPECT_TRUE(c.Erro().contains(caso.mensagem)) << caso.nome << ": " << c.Erro().toStdString();
      EsperaFalha(c);
    }
    if (!alvo.banco.Connected()) alvo.banco.Open();
    EXPECT_TRUE(alvo.banco.EscritaForcada()) << caso.nome;
    EXPECT_EQ(alvo.Conta("PACIENTES"), 0) << caso.nome;
    EXPECT_EQ(alvo.Conta("EXAMES"), 0) << caso.nome;
    EXPECT_EQ(alvo.Conta("RITMO"), 0) << caso.nome;
    EXPECT_EQ(alvo.Conta("ERGOMETRIAS"), 0) << caso.nome;
    alvo.Fecha();

    GravaTabelasLegadas(pasta, legado);
    Execucao c;
    c.Sim();
    EXPECT_EQ(c.Passo(), "Transporte realizado com sucesso!") << caso.nome << ": " << c.Erro().toStdString();
    EXPECT_EQ(alvo.Conta("EXAMES"), 64) << caso.nome;
    // The failed run gave its patient numbers back.
    EXPECT_EQ(alvo.Linhas("SELECT NUMERO FROM PACIENTES ORDER BY 1"), (QList<QVariantList>{{1}, {2}}))
        << caso.nome;
    EXPECT_EQ(alvo.Valor("SELECT RITMO_1 FROM RITMO WHERE NUMEROEXAME = 159").toByteArray(), Bytes(8000, 7));
    alvo.Fecha();
  }
}

// When the removal itself is refused, the message says so.
TEST(ConversorTest, FalhaAoDesfazerEAvisada) {
  Alvo alvo;
  alvo.Executa("CREATE EXCEPTION EXCLUSAO_RECUSADA 'exclusão recusada'");
  alvo.Executa(
      "CREATE TRIGGER RECUSA_EXCLUSAO FOR PACIENTES BEFORE DELETE AS BEGIN EXCEPTION EXCLUSAO_RECUSADA; END");
  alvo.Fecha();
  // A patient goes whole with its exams: the one before the damaged exam is what stays.
  Linhas legado = UmPaciente();
  legado["pacientes.db"].prepend({{"Nome", "Aa"}, {"DataNascimento", QDate(1971, 1, 2)}, {"Numero", 6}});
  legado["Exames.DB"] = {{{"NumeroExame", 1}, {"TipoExame", "ERGOMETRIA"}, {"NumeroPaciente", 7}}};
  legado["Ritmo.DB"] = {{{"NumeroExame", 1}, {"NumeroAmostra", 1}, {"Ritmo_1", Bytes(8000, 1)}}};
  const QString pasta = GravaBaseLegada(TestEnv::NovaPasta(), legado);
  QFile(pasta + "/Ritmo.MB").resize(4096 + 100);
  Execucao c;
  c.Sim();
  EXPECT_TRUE(c.Erro().contains("Ritmo.MB")) << c.Erro().toStdString();
  EXPECT_TRUE(c.Erro().contains("Não foi possível remover os pacientes e exames já transportados"))
      << c.Erro().toStdString();
  EsperaFalha(c);
}

// The window: a normal window (on the task bar), centred on the screen, whose texts
// of two lines or a long line are shown whole.
TEST(ConversorTest, JanelaCentradaNaBarraETextosInteiros) {
  Alvo alvo;
  GravaBaseLegada(TestEnv::NovaPasta(), UmPaciente());
  Qt::WindowFlags flags;
  QPoint centro;
  QList<bool> inteiros;
  const int codigo = EntradaConversor([&](Conversor::TpFrmPrincipal& janela) {
    flags = janela.windowFlags();
    centro = janela.frameGeometry().center();
    const auto inteiro = [&janela](QLabel* rotulo) {
      QCoreApplication::processEvents();
      const QRect area(rotulo->mapTo(&janela, QPoint(0, 0)), rotulo->size());
      return rotulo->height() >= rotulo->heightForWidth(rotulo->width()) && janela.rect().contains(area);
    };
    janela.pLabelErro->setText("Primeira linha da mensagem de erro.\nSegunda linha da mensagem de erro.");
    inteiros << inteiro(janela.pLabelErro);
    janela.MostrarProgresso(0, "Um passo com um texto bem mais longo do que a pergunta inicial da janela, "
                               "que não cabe numa só linha da largura da janela.");
    inteiros << inteiro(janela.pLabel) << inteiro(janela.pLabelErro);
    janela.ButtonCancelar->click();
  });
  EXPECT_EQ(codigo, 0);
  EXPECT_FALSE(flags.testFlag(Qt::Tool) && (flags & Qt::WindowType_Mask) == Qt::Tool);
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
  const QPoint meio = QGuiApplication::primaryScreen()->availableGeometry().center();
  EXPECT_LE((centro - meio).manhattanLength(), 2);
  EXPECT_EQ(inteiros, (QList<bool>{true, true, true}));
}

// The converter's entry run in a child process (this test program started
// again on this test): it answers the window as VORAN_CONVERSOR_FILHO says.
// With VORAN_CONVERSOR_PARADA = n it stops once the transport has handled its n-th legacy row,
// names the step on its standard output and waits there to be killed.
TEST(ConversorProcesso, Filho) {
  const QByteArray acao = qgetenv("VORAN_CONVERSOR_FILHO");
  if (acao.isEmpty()) GTEST_SKIP() << "run by the converter's process tests";
  const int parada = qEnvironmentVariableIntValue("VORAN_CONVERSOR_PARADA");
  RespondedorFila respostas;
  const int codigo = EntradaConversor([&](Conversor::TpFrmPrincipal& janela) {
    if (parada > 0)
      QObject::connect(janela.pProgressBar, &QProgressBar::valueChanged, [&](int linhas) {
        if (linhas != parada || !janela.pLabel->text().startsWith("Transportando")) return;
        std::printf("parado em %s\n", qPrintable(janela.pLabel->text()));
        std::fflush(stdout);
        for (;;) pause();
      });
    if (acao == "nao") return janela.ButtonCancelar->click();
    janela.ButtonTransporta->click();
    // A failed transport waits for "Cancelar".
    if (janela.isVisible() && acao == "sim-cancelar") janela.ButtonCancelar->click();
  });
  std::quick_exit(codigo);
}

// Starts the child above; the program must end by itself.
int RodaConversorFilho(const QString& acao) {
  QProcess filho;
  QProcessEnvironment ambiente = TestEnv::AmbienteDoFilho();
  ambiente.insert("VORAN_CONVERSOR_FILHO", acao);
  ambiente.remove("VORAN_CONVERSOR_PARADA");
  filho.setProcessEnvironment(ambiente);
  filho.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ConversorProcesso.Filho"});
  if (!filho.waitForFinished(30000)) {
    filho.kill();
    filho.waitForFinished();
    return -1;
  }
  return filho.exitStatus() == QProcess::NormalExit ? filho.exitCode() : -2;
}

TEST(ConversorProcesso, CadaFimTerminaOProgramaESoltaABase) {
  const struct {
    const char* nome;
    const char* acao;
    bool pacienteNoAlvo;
    bool legadoVazio;
  } casos[] = {
      {"Não", "nao", false, false},
      {"sucesso", "sim", false, false},
      {"sem dados", "sim", false, true},
      {"alvo não vazio, Cancelar", "sim-cancelar", true, false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    Alvo alvo;
    if (caso.pacienteNoAlvo)
      alvo.Executa("INSERT INTO PACIENTES (NOME, DATANASCIMENTO, NUMERO) VALUES ('Bia', '1980-01-01', 1)");
    alvo.Fecha();
    GravaBaseLegada(TestEnv::NovaPasta(), caso.legadoVazio ? Linhas{} : UmPaciente());
    EXPECT_EQ(RodaConversorFilho(caso.acao), 0);
    // Another process (this one) opens the database at once.
    EXPECT_EQ(alvo.Conta("PACIENTES"), QString(caso.acao) == "sim" && !caso.legadoVazio ? 1 : int(caso.pacienteNoAlvo));
    alvo.Fecha();
  }
}

// What a target holds after a transport: the rows of each table by their keys, with the
// numbers that link them, and where each sequence stands.
std::string Retrato(Alvo& alvo) {
  QStringList retrato;
  for (const char* consulta :
       {"SELECT NUMERO, NOME, ERGOMETRO FROM PROTOCOLOS ORDER BY 1",
        "SELECT NUMEROPROTOCOLO, NUMEROESTAGIO, TEMPO FROM ESTAGIOS ORDER BY 1, 2",
        "SELECT GRUPO, MNEMONICO FROM FRASES ORDER BY 1, 2",
        "SELECT NUMERO, NOME FROM USUARIOS ORDER BY 1, 2",
        "SELECT ID, NOME, CRM FROM RESPONSAVEIS ORDER BY 1", "SELECT NOME FROM SOLICITANTES ORDER BY 1",
        "SELECT NOME FROM CONVENIOS ORDER BY 1",
        "SELECT NUMERO, NOME, DATANASCIMENTO FROM PACIENTES ORDER BY 1",
        "SELECT NUMEROEXAME, TIPOEXAME, NUMEROPACIENTE, ID_RESPONSAVEL FROM EXAMES ORDER BY 1, 2",
        "SELECT NUMEROEXAME, PESO FROM ERGOMETRIAS ORDER BY 1",
        "SELECT NUMEROEXAME, NUMEROREGISTRO, TIPOREGISTRO FROM REGISTROS ORDER BY 1, 2, 3",
        "SELECT NUMEROEXAME, NUMEROAMOSTRA FROM RITMO ORDER BY 1, 2",
        "SELECT NUMEROEXAME, NUMEROREGISTRO FROM REGISTROSRITMO ORDER BY 1, 2",
        "SELECT NUMEROEXAME, NUMEROREGISTRO FROM REGISTROSPRESSAO ORDER BY 1, 2",
        "SELECT NUMEROEXAME, NUMEROAMOSTRA FROM AMOSTRASGAS ORDER BY 1, 2",
        "SELECT GEN_ID(NUMERO_PROXIMO_PACIENTE, 0), GEN_ID(NUMERO_PROXIMO_EXAME, 0), "
        "GEN_ID(NUMERO_PROXIMO_PROTOCOLO, 0), GEN_ID(GEN_RESPONSAVEIS_ID, 0) FROM RDB$DATABASE"})
    retrato << QString(consulta).section(" FROM ", -1).section(' ', 0, 0) + ": " +
                   Retrato(alvo.Linhas(consulta)).join("; ");
  return retrato.join('\n').toStdString();
}

// Starts the converter in a child process, lets it run up to its linha-th legacy row and kills
// it there (SIGKILL). Returns the step it was at; empty when it never got there or did not end.
QByteArray CortaConversor(int linha) {
  QProcess filho;
  QProcessEnvironment ambiente = TestEnv::AmbienteDoFilho();
  ambiente.insert("VORAN_CONVERSOR_FILHO", "sim");
  ambiente.insert("VORAN_CONVERSOR_PARADA", QString::number(linha));
  // The engine's locks of the program killed are its own: it can leave none held for the next run.
  ambiente.insert("FIREBIRD_LOCK", TestEnv::NovaPasta());
  filho.setProcessEnvironment(ambiente);
  filho.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ConversorProcesso.Filho"});
  QByteArray saida;
  while (!saida.contains("parado em") && filho.state() != QProcess::NotRunning &&
         filho.waitForReadyRead(30000))
    saida += filho.readAllStandardOutput();
  kill(static_cast<pid_t>(filho.processId()), SIGKILL);
  // A child still running could hold the file: no step is reported then.
  if (!filho.waitForFinished(10000) || !saida.contains("parado em")) return {};
  return saida.mid(saida.indexOf("parado em ")).split('\n').value(0);
}

// The legacy database written, what one uninterrupted run leaves in a new target; empty when that
// run failed.
std::string RetratoDeUmaRodada(const Linhas& legado) {
  GravaBaseLegada(TestEnv::NovaPasta(), legado);
  Alvo inteiro;
  return RodaConversorFilho("sim") == 0 ? Retrato(inteiro) : std::string();
}

// The legacy database as it may change between a cut and the run again: the first patient's birth
// date corrected, a patient added that sorts first (blank name, born earlier) with an exam, or the
// first patient deleted with its exams and their rows.
Linhas LegadoMudado(Linhas legado, const QString& mudanca) {
  if (mudanca == "data corrigida") {
    legado["pacientes.db"][1]["DataNascimento"] = QDate(1960, 2, 1);
  } else if (mudanca == "paciente inserido") {
    legado["pacientes.db"].append({{"DataNascimento", QDate(1940, 1, 1)}, {"Numero", 502}});
    legado["Exames.DB"].append({{"NumeroExame", 45}, {"TipoExame", "ERGOMETRIA"}, {"NumeroPaciente", 502}});
    legado["RegistrosPressao.db"].append({{"NumeroExame", 45}, {"NumeroRegistro", 1}, {"PAS", 110}});
  } else if (mudanca == "paciente removido") {
    legado["pacientes.db"].removeIf([](const QVariantMap& p) { return p.value("Numero") == 501; });
    for (QList<QVariantMap>& tabela : legado)
      tabela.removeIf([](const QVariantMap& linha) {
        return linha.value("NumeroPaciente") == 501 || QSet<int>{43, 44}.contains(linha.value("NumeroExame", 0).toInt());
      });
  }
  return legado;
}

// A kill -9 after each legacy row of the transport (every step of it), then the converter
// again: it undoes what the cut transport left and runs to the end with every legacy row once,
// leaving what one uninterrupted run leaves, numbers and sequences included; forced writes are on
// and the mark is gone. The same when the legacy database changed between the cut and the run
// again: the run again leaves what one uninterrupted run on the changed legacy database leaves. A
// patient's rows are stored whole or not at all, so those cuts are at the rows of the three states
// the patients' step can leave: no patient stored (16, the first patient), the first stored whole
// (22, the second patient), and the last row (the second patient's exam rows).
TEST(ConversorProcesso, MorteEmCadaPassoERepeticao) {
  const Linhas legado = BaseCompleta();
  const QList<int> cortesDosPacientes = {16, 22, TotalDeLinhas(legado) - 3};
  for (const QString mudanca : {"nenhuma", "data corrigida", "paciente inserido", "paciente removido"}) {
    SCOPED_TRACE(mudanca.toStdString());
    const Linhas depois = LegadoMudado(legado, mudanca);
    const std::string esperado = RetratoDeUmaRodada(depois);
    ASSERT_FALSE(esperado.empty());
    const QString pasta = GravaBaseLegada(TestEnv::NovaPasta(), legado);
    QSet<QByteArray> passos;
    // The exam of another type and its two rows are not transported.
    for (int linha = 1; linha <= TotalDeLinhas(legado) - 3; ++linha) {
      if (mudanca != "nenhuma" && !cortesDosPacientes.contains(linha)) continue;
      SCOPED_TRACE(linha);
      Alvo alvo;
      alvo.Fecha();
      if (mudanca != "nenhuma") GravaTabelasLegadas(pasta, legado);
      const QByteArray passo = CortaConversor(linha);
      ASSERT_FALSE(passo.isEmpty());
      passos << passo;
      if (mudanca != "nenhuma") GravaTabelasLegadas(pasta, depois);

      EXPECT_EQ(RodaConversorFilho("sim-cancelar"), 0);
      EXPECT_EQ(Retrato(alvo), esperado);
      EXPECT_TRUE(alvo.banco.EscritaForcada());
      EXPECT_TRUE(alvo.Valor("SELECT RDB$DESCRIPTION FROM RDB$DATABASE").isNull());
      alvo.Fecha();
    }
    if (mudanca == "nenhuma") {
      EXPECT_GE(passos.size(), 14) << QStringList(QList<QString>(passos.begin(), passos.end())).join('|').toStdString();
    }
  }
}

// The converter cut at several points, then: run again at once; Voran opening the database first
// (it refuses, saying why); another program storing a patient with an exam, or a row in an exam of the
// transport, right into the database. A run again ends as one uninterrupted run, or, when rows it did not
// write are there, stops saying so and what the user can do, removes nothing and turns forced writes
// back on; done as it says (the database moved aside, the converter again), the data are transported.
TEST(ConversorProcesso, CorteEDepoisVoranOuOutraGravacao) {
  const Linhas legado = BaseCompleta();
  const std::string esperado = RetratoDeUmaRodada(legado);
  ASSERT_FALSE(esperado.empty());
  enum Depois { DeNovo, VoranAbre, OutroPaciente, LinhaNumExameDoTransporte };
  // Rows 3 (protocols), 22 (the second patient, the first stored whole) and 27 (its exam rows).
  for (const int linha : {3, 22, 27})
    for (const Depois depois : {DeNovo, VoranAbre, OutroPaciente, LinhaNumExameDoTransporte}) {
      if (depois == LinhaNumExameDoTransporte && linha == 3) continue;  // no exam stored yet
      SCOPED_TRACE(QString("linha %1, caso %2").arg(linha).arg(depois).toStdString());
      Alvo alvo;
      alvo.Fecha();
      ASSERT_FALSE(CortaConversor(linha).isEmpty());
      ASSERT_TRUE(
          alvo.Valor("SELECT RDB$DESCRIPTION FROM RDB$DATABASE").toString().startsWith("ConversorDBVoran"));
      QStringList outros;
      if (depois == VoranAbre) {
        alvo.Fecha();
        RespondedorFila respostas;
        respostas.Responde(IDOK);
        respostas.Responde(IDYES);
        TpDataModuleTolvex voran;
        RoteiroModal roteiro({[](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); }});
        EXPECT_FALSE(voran.IniciaBaseDeDados());
        EXPECT_TRUE(
            respostas.Textos().value(0).contains("A conversão da base de dados antiga para esta base de "
                                                 "dados foi interrompida."))
            << respostas.Textos().join('\n').toStdString();
      } else if (depois == OutroPaciente) {
        alvo.Executa(
            "INSERT INTO PACIENTES (NOME, DATANASCIMENTO, NUMERO) VALUES ('Nova', '1990-01-01', "
            "NEXT VALUE FOR NUMERO_PROXIMO_PACIENTE)");
        alvo.Executa(
            "INSERT INTO EXAMES (NUMEROEXAME, TIPOEXAME, NUMEROPACIENTE) SELECT NEXT VALUE FOR "
            "NUMERO_PROXIMO_EXAME, 'ERGOMETRIA', NUMERO FROM PACIENTES WHERE NOME = 'Nova'");
        alvo.Executa(
            "INSERT INTO REGISTROSPRESSAO (NUMEROEXAME, NUMEROREGISTRO, PAS) SELECT NUMEROEXAME, 1, 130 "
            "FROM EXAMES WHERE NUMEROPACIENTE = (SELECT NUMERO FROM PACIENTES WHERE NOME = 'Nova')");
        outros =
            Retrato(alvo.Linhas("SELECT P.NOME, E.NUMEROEXAME, R.PAS FROM PACIENTES P JOIN EXAMES E ON "
                                "E.NUMEROPACIENTE = P.NUMERO JOIN REGISTROSPRESSAO R ON R.NUMEROEXAME = "
                                "E.NUMEROEXAME"));
      } else if (depois == LinhaNumExameDoTransporte) {
        alvo.Executa("INSERT INTO REGISTROSPRESSAO (NUMEROEXAME, NUMEROREGISTRO, PAS) VALUES (43, 9, 140)");
        outros =
            Retrato(alvo.Linhas("SELECT NUMEROEXAME, PAS FROM REGISTROSPRESSAO WHERE NUMEROREGISTRO = 9"));
      }
      const std::string antes = Retrato(alvo);
      alvo.Fecha();
      RespondedorFila respostas;
      {
        Execucao c;
        c.Sim();
        if (depois == DeNovo || depois == VoranAbre) {
          EXPECT_EQ(c.Passo(), "Transporte realizado com sucesso!") << c.Erro().toStdString();
        } else {
          EXPECT_TRUE(c.Erro().contains("Nada foi removido.")) << c.Erro().toStdString();
          EXPECT_TRUE(c.Erro().contains("mova o arquivo\n" + alvo.arquivo + "\npara outra pasta e execute o conversor "
                                        "novamente"))
              << c.Erro().toStdString();
          EsperaFalha(c);
        }
      }
      if (depois == DeNovo || depois == VoranAbre) {
        EXPECT_EQ(Retrato(alvo), esperado);
        EXPECT_TRUE(alvo.banco.EscritaForcada());
      } else {
        EXPECT_EQ(Retrato(alvo), antes);
        EXPECT_EQ(outros.size(), 1);
        EXPECT_TRUE(
            alvo.Valor("SELECT RDB$DESCRIPTION FROM RDB$DATABASE").toString().startsWith("ConversorDBVoran"));
        EXPECT_TRUE(alvo.banco.EscritaForcada());
        alvo.Fecha();
        ASSERT_TRUE(QFile::rename(alvo.arquivo, alvo.arquivo + ".interrompida"));
        EXPECT_EQ(RodaConversorFilho("sim"), 0);
        EXPECT_EQ(Retrato(alvo), esperado);
      }
      alvo.Fecha();
    }
}

// SIGTERM during the copy: the transport stops, removes the patients and exams it
// wrote, turns forced writes back on, and the program ends with 0.
TEST(ConversorProcesso, SinalDuranteOTransporteDesfazEEncerra) {
  Alvo alvo;
  GravaBaseLegada(TestEnv::NovaPasta(), BaseCompleta());
  RespondedorFila respostas;
  bool sinalizado = false;
  QString passo;
  const int codigo = EntradaConversor([&](Conversor::TpFrmPrincipal& janela) {
    // The signal arrives once the exams are being copied.
    QObject::connect(janela.pProgressBar, &QProgressBar::valueChanged, [&] {
      if (!sinalizado && janela.pLabel->text() == "Transportando Exame...") {
        sinalizado = true;
        raise(SIGTERM);
      }
    });
    janela.ButtonTransporta->click();
    passo = janela.pLabel->text();
  });
  EXPECT_TRUE(sinalizado);
  EXPECT_EQ(codigo, 0);
  EXPECT_EQ(respostas.Textos(), QStringList{});
  EXPECT_EQ(alvo.Conta("PACIENTES"), 0) << passo.toStdString();
  EXPECT_EQ(alvo.Conta("EXAMES"), 0);
  EXPECT_TRUE(alvo.Valor("SELECT RDB$DESCRIPTION FROM RDB$DATABASE").isNull());
  EXPECT_TRUE(alvo.banco.EscritaForcada());
}

// SIGTERM at each message and dialog of a transport: on a target that cannot be opened its message,
// the location dialog, that dialog's cancel question and its file dialog; at the end the list of what
// was not transported. The program ends by itself with 0; the unreadable target is as it was, the
// transported one keeps its rows, without the mark and with forced writes on.
TEST(ConversorProcesso, SinalDeTerminoEmCadaDialogo) {
  const auto sinal = [](QWidget*) { raise(SIGTERM); };
  const struct {
    const char* nome;
    QList<std::function<void(QWidget*)>> passos;
  } casos[] = {
      {"message", {sinal}},
      {"location dialog", {RespondeMensagem, sinal}},
      {"its cancel question", {RespondeMensagem, CancelaLocalizacao, sinal}},
      {"its file dialog", {RespondeMensagem, EscolheArquivoNaLocalizacao, sinal}},
      {"list at the end", {sinal}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    InstalaRespondedor(nullptr);
    const VigiaModais vigia(std::chrono::seconds(30));
    const bool fim = QString(caso.nome) == "list at the end";
    std::optional<Alvo> alvo;
    const QString ilegivel = TestEnv::NovaPasta() + "/ALVO.FDB";
    const QByteArray bytes = Bytes(64 * 1024, 3);
    if (fim) {
      alvo.emplace();
      GravaBaseLegada(TestEnv::NovaPasta(),
                      {{"frases.db",
                        {{{"SuperGrupo", "Laudo"}, {"Grupo", "G"}, {"Mnemonico", "M"}, {"Frase", "primeira"}},
                         {{"SuperGrupo", "RespPA"}, {"Grupo", "G"}, {"Mnemonico", "M"}, {"Frase", "segunda"}}}}});
    } else {
      QFile arquivo(ilegivel);
      ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
      arquivo.write(bytes);
      arquivo.close();
      GravaDBCLocal(ilegivel);
      GravaBaseLegada(TestEnv::NovaPasta(), UmPaciente());
    }
    const RoteiroModal roteiro(caso.passos);
    const int codigo = EntradaConversor([](Conversor::TpFrmPrincipal& janela) { janela.ButtonTransporta->click(); });
    EXPECT_EQ(roteiro.Executados(), caso.passos.size());
    EXPECT_EQ(codigo, 0);
    if (!fim) {
      QFile arquivo(ilegivel);
      ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
      EXPECT_EQ(arquivo.readAll(), bytes);
      continue;
    }
    EXPECT_EQ(alvo->Conta("FRASES"), 1);
    EXPECT_TRUE(alvo->Valor("SELECT RDB$DESCRIPTION FROM RDB$DATABASE").isNull());
    EXPECT_TRUE(alvo->banco.EscritaForcada());
  }
}

// The program at its question gets SIGTERM: it ends through its close path with 0.
TEST(ConversorProcesso, SinalDeTerminoEncerraComZero) {
  Alvo alvo;
  GravaBaseLegada(TestEnv::NovaPasta(), UmPaciente());
  for (const int sinal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sinal);
    QProcess programa;
    programa.start(VORAN_CONVERSOR, QStringList{});
    ASSERT_TRUE(programa.waitForStarted(10000));
    // The handlers are in place once the process catches the signal (its status says so).
    const QString status = QString("/proc/%1/status").arg(programa.processId());
    const auto capturado = [&] {
      QFile arquivo(status);
      if (!arquivo.open(QIODevice::ReadOnly)) return false;
      for (const QByteArray& linha : arquivo.readAll().split('\n'))
        if (linha.startsWith("SigCgt:")) return ((linha.mid(7).trimmed().toULongLong(nullptr, 16) >> (sinal - 1)) & 1) != 0;
      return false;
    };
    QElapsedTimer relogio;
    relogio.start();
    while (!capturado() && relogio.elapsed() < 20000 && programa.state() == QProcess::Running)
      programa.waitForFinished(20);
    ASSERT_TRUE(capturado());
    kill(static_cast<pid_t>(programa.processId()), sinal);
    ASSERT_TRUE(programa.waitForFinished(10000));
    EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(programa.exitCode(), 0);
  }
}

}  // namespace
