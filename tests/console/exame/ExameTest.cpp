#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "DvlTimer.h"
#include "EntradaVoran.h"
#include "Numbers.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimEsteiraKT.h"
#include "TErgometria.h"
#include "TEsteira.h"
#include "TPaciente.h"
#include "TSQLConnection.h"
#include "main.h"

namespace {
// A database with the protocol "Rapido" (stages of 3 s) and the settings that make it active.
void PreparaBaseEConfiguracao() {
  const QString base = NovaBaseVoran();
  GravaDBCLocal(base);
  TSQLConnection c;
  c.Params = ParametrosConexao(base, {});
  c.Open();
  c.ExecSQL("INSERT INTO PROTOCOLOS (NOME, NUMERO, ERGOMETRO, TIPO, TIPO_VELOCIDADE) "
            "VALUES ('Rapido', 50, 'Esteira', 'Estagios', 'mph')");
  const struct {
    int n;
    const char* tempo;
    double v, g;
  } estagios[] = {{1, "00:03", 1.7, 10}, {2, "00:06", 2.5, 12}, {3, "00:09", 3.4, 14}};
  for (const auto& e : estagios)
    c.ExecSQL("INSERT INTO ESTAGIOS (NUMEROPROTOCOLO, NUMEROESTAGIO, TEMPO, VELOCIDADE, ELEVACAO) VALUES (50, ?, ?, ?, ?)",
              {e.n, e.tempo, e.v, e.g});
  c.Close();
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  registro.WriteInteger("Ergometro", "Modelo", 3);
  registro.WriteInteger("Ergometro", "PortaSerial", 3);
  registro.WriteInteger("Protocolo", "ProtocoloAtivoEsteira", 50);
  registro.WriteInteger("Geral", "Tipo Analisador", 0);
}

// Stands in for the patient and anamnesis windows: a new patient, a new exam, weight and height.
void RegistraJanelasPaciente() {
  TJanelasConsole& j = JanelasConsole();
  j.NovoPaciente = [](QWidget*, bool) {
    pPaciente->Novo();
    pPaciente->SetNome("Paciente Teste");
    pPaciente->SetDataNascimento(EncodeDate(1970, 5, 20));
    pPaciente->SetSexo("Masculino");
    pPaciente->Grava();
    return 9;
  };
  j.Anamnese = [](QWidget*, bool) {
    TClientDataSet& erg = pDataModuleTolvex->pTableErgometrias;
    erg.Edit();
    erg.FieldByName("PESO").SetAsFloat(70);
    erg.FieldByName("ESTATURA").SetAsFloat(170);
    erg.Post();
  };
}

void Tica(TpJanelaMonitorECG& janela) {
  janela.OnTimerCronometro();
  QCoreApplication::processEvents();
}

bool Espera(const std::function<bool()>& pronto) {
  for (int i = 0; i < 1500 && !pronto(); ++i) QTest::qWait(10);
  return pronto();
}
}  // namespace

TEST(ExameConsole, ExameCompletoPelaJanelaComAEsteiraSimulada) {
  PastasNovas pastas;
  PreparaBaseEConfiguracao();
  SimEsteiraKT esteira(3);
  ASSERT_TRUE(esteira.LigaPorta(3));
  RegistraJanelasPaciente();
  RespondedorFila respostas;
  int modoNovo = -1, faseF5 = -1;
  QList<int> estagios;
  float velocidade1 = 0, inclinacao1 = 0, velocidadeRecuperacao = 0, correia = 0, correiaFinal = -1;
  QString textoRecuperacao, duracao;
  int modoFinal = -1, exame = 0;
  QStringList perguntas;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
    janela.Acao("pMenuItemNovo")->trigger();
    modoNovo = janela.ModoDoExame();
    exame = pErgometria->GetNumeroExame();
    {
      RoteiroModal sim({[](QWidget* w) { w->findChild<QPushButton*>("pBotaoSim")->click(); }});
      QTest::keyClick(&janela, Qt::Key_F5);
    }
    faseF5 = janela.Fase;
    QTest::keyClick(&janela, Qt::Key_F1);
    velocidade1 = janela.Esteira()->VelocidadeAtual();
    inclinacao1 = janela.Esteira()->InclinacaoAtual();
    Espera([&] { return esteira.Velocidade() > 2.6f; });
    correia = esteira.Velocidade();
    for (int s = 1; s <= 9; ++s) {
      Tica(janela);
      if (s == 3 || s == 6) estagios << janela.IndiceEstagio + 1;
    }
    estagios << janela.Fase;
    velocidadeRecuperacao = janela.Esteira()->VelocidadeAtual();
    textoRecuperacao = janela.findChild<QLineEdit*>("pEditVelocidade")->text();
    respostas.Responde(IDYES);  // "O exame atual não foi salvo!"
    janela.Acao("pMenuItemFechar")->trigger();
    modoFinal = janela.ModoDoExame();
    const auto linhas = pDataModuleTolvex->pDatabaseTolvex->Consulta(
        "SELECT DURACAODAPROVA FROM ERGOMETRIAS WHERE NUMEROEXAME = ?", {exame});
    if (!linhas.isEmpty()) duracao = linhas.first().value(0).toTime().toString("hh:mm:ss");
    Espera([&] { return esteira.Velocidade() == 0; });
    correiaFinal = esteira.Velocidade();
    perguntas = respostas.Textos();
    respostas.Responde(IDYES);  // exit
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_EQ(modoNovo, 10);
  EXPECT_EQ(faseF5, 30);
  EXPECT_FLOAT_EQ(velocidade1, 2.7358848f);
  EXPECT_FLOAT_EQ(inclinacao1, 10.0f);
  EXPECT_NEAR(correia, 2.7f, 0.051f);
  EXPECT_EQ(estagios, (QList<int>{2, 3, 40}));
  EXPECT_FLOAT_EQ(velocidadeRecuperacao, 3.0577536f);
  EXPECT_EQ(textoRecuperacao, "1,9");
  EXPECT_EQ(modoFinal, 0);
  EXPECT_EQ(duracao, "00:00:09");
  EXPECT_EQ(correiaFinal, 0.0f);
  EXPECT_TRUE(perguntas.contains("O exame atual não foi salvo!\nDeseja salvá-lo?")) << perguntas.join("|").toStdString();
}
