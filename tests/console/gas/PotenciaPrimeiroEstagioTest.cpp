#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <memory>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "../EntradaLimitada.h"
#include "../PassosExame.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "Espera.h"
#include "Impressoras.h"
#include "ModosConsole.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimEsteiraKT.h"
#include "SimTeem.h"
#include "TErgometria.h"
#include "TSQLConnection.h"
#include "TestEnv.h"
#include "main.h"

namespace {

constexpr double Peso = 75;

struct CasoPotencia {
  const char* nome;
  bool bicicleta, automatico, preEsforco;
  // The first stage's power by its formula: the cycle's 50 W, or 5 km/h at 2 % for 75 kg
  // (0.5 m v² + sin(atan(0.02)) m 9.807 v).
  double potencia, relativa;
  const char* textoPotencia;
  const char* textoRelativa;
};

// Cycle protocol 51 (one stage of 50 W) beside the treadmill protocol 50 (5 km/h at 2 %), the TEEM 100 on
// COM6, the treadmill of model 3 on COM3; the ergometer, its control and the pre-exercise as the case says.
void PreparaBase(const CasoPotencia& c) {
  ConexaoBase base(GravaBaseAnalisador(0, 6, false));
  base.ExecSQL("INSERT INTO PROTOCOLOS (NOME, NUMERO, ERGOMETRO, TIPO) VALUES ('Carga', 51, 'Bicicleta', 'Estagios')");
  base.ExecSQL("INSERT INTO ESTAGIOS (NUMEROPROTOCOLO, NUMEROESTAGIO, TEMPO, VELOCIDADE, ELEVACAO) "
               "VALUES (51, 1, '30:00', 50, 0)");
  base.Close();
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  registro.WriteInteger("Ergometro", "TipoErgometro", c.bicicleta ? 1 : 0);
  registro.WriteInteger("Protocolo", "ProtocoloAtivoBicicleta", 51);
  registro.WriteBool("Ergometro", "ControleAutomatico", c.automatico);
  registro.WriteInteger("Ergometro", "Modelo", 3);
  registro.WriteInteger("Ergometro", "PortaSerial", 3);
  registro.WriteBool("Protocolo", "UtilizarTreinamento", c.preEsforco);
  registro.WriteBool("Registro", "RegistroAutomaticoAtivo", false);
  registro.WriteBool("Registro", "RegistroAutomaticoPressaoAtivo", false);
}

struct Observado {
  int fase = 0;
  QString painel;
  QList<QVariantList> linhas, marcador;
  QStringList impressas;
};

}  // namespace

// In every cycle-ergometer exam and every treadmill exam, under manual or automatic control, entered
// from rest or from pre-exercise, with the analyzer measuring from the start of exercise: the power
// panel, the gas rows of the first stage, their printed row of "Tabela de Dados Metabólicos Cont." and
// the threshold marker on an early row all hold the first stage's power. (A treadmill under manual
// control has no pre-exercise: the exam goes from rest into exercise.)
TEST(PotenciaPrimeiroEstagio, PrimeiroEstagioTemSuaPotencia) {
  const CasoPotencia casos[] = {
      {"cycle from rest", true, false, false, 50.0, 50.0 / Peso, "50,0", "0,67"},
      {"cycle from pre-exercise", true, false, true, 50.0, 50.0 / Peso, "50,0", "0,67"},
      {"treadmill under manual control from rest", false, false, false, 92.765, 1.2369, "92,8", "1,24"},
      {"treadmill under automatic control from rest", false, true, false, 92.765, 1.2369, "92,8", "1,24"},
      {"treadmill under automatic control from pre-exercise", false, true, true, 92.765, 1.2369, "92,8", "1,24"},
  };
  for (const CasoPotencia& caso : casos) {
    SCOPED_TRACE(caso.nome);
    PastasNovas pastas;
    PreparaBase(caso);
    SubstituiJanelasPaciente("Paciente Potencia", Peso);
    SimTeem teem(false);
    ASSERT_TRUE(teem.LigaPorta(6));
    SimEsteiraKT esteira(3);
    ASSERT_TRUE(esteira.LigaPorta(3));
    auto* pdf = new TBackendImpressaoPdf(TestEnv::NovaPasta());
    TImpressora::Instancia().InstalaBackend(std::unique_ptr<TBackendImpressao>(pdf));
    RespondedorFila respostas;
    Observado o;
    int exame = 0;
    OpcoesEntradaVoran opcoes;
    opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
      ComecaExame(janela);
      exame = pErgometria->GetNumeroExame();
      if (caso.preEsforco) {
        ASSERT_EQ(janela.Fase, 20);
        QTest::keyClick(&janela, Qt::Key_F1);
        for (int s = 0; s < 30; ++s) Tica(janela);
        ConfirmaFaseExame(janela);
      }
      o.fase = janela.Fase;
      if (!janela.CronometroRodando()) QTest::keyClick(&janela, Qt::Key_F1);
      teem.Comeca();
      ASSERT_TRUE(EsperaAte([&] { return janela.RelogioGasAtivo; }, 5000));
      TClientDataSet& amostras = pDataModuleTolvex->pTableAmostrasGas;
      for (int n = 1; n <= 3; ++n) {
        for (int s = 0; s < 20; ++s) Tica(janela);
        teem.EnviaQuadro(100 + 20 * n, 90 + 20 * n, 3000 + 500 * n);
        ASSERT_TRUE(EsperaAte([&] { return amostras.RecordCount() == n; }, 5000)) << "sample " << n;
      }
      o.painel = qobject_cast<QLabel*>(janela.Controle("pPanelPotencia"))->text();
      teem.EnviaParada();
      ASSERT_TRUE(EsperaAte([&] { return !janela.RelogioGasAtivo; }, 5000));
      janela.MudaModo(MODO_FINALIZADO);
      o.impressas = LinhasImpressasTabelaMetabolica(*pdf);
      // The markers at their defaults: the threshold on row 2.
      QTest::keyClick(&janela, Qt::Key_F1, Qt::ControlModifier);
      SalvaExame(janela, respostas);
      o.linhas = pDataModuleTolvex->pDatabaseTolvex->Consulta(
          "SELECT POTENCIA, POTENCIAREL FROM AMOSTRASGAS WHERE NUMEROEXAME = ? ORDER BY NUMEROAMOSTRA", {exame});
      o.marcador = pDataModuleTolvex->pDatabaseTolvex->Consulta(
          "SELECT POSICAOMARCADOR1, POTLAAVAL, POTRELLAAVAL FROM ERGOMETRIAS WHERE NUMEROEXAME = ?", {exame});
      respostas.Responde(IDYES);
      janela.close();
    };
    EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
    JanelasConsole() = {};
    TImpressora::Instancia().InstalaBackend(nullptr);

    EXPECT_EQ(o.fase, 30);
    EXPECT_EQ(o.painel.toStdString(), caso.textoRelativa);
    ASSERT_EQ(o.linhas.size(), 3);
    for (const QVariantList& l : o.linhas) {
      EXPECT_NEAR(l[0].toDouble(), caso.potencia, 0.01);
      EXPECT_NEAR(l[1].toDouble(), caso.relativa, 0.001);
    }
    // The continued table follows the first one: its rows are the last three.
    ASSERT_EQ(o.impressas.size(), 6) << o.impressas.join('\n').toStdString();
    for (const QString& linha : o.impressas.mid(3)) {
      const QStringList campos = linha.split(' ');
      EXPECT_TRUE(campos.contains(caso.textoPotencia) && campos.contains(caso.textoRelativa)) << linha.toStdString();
    }
    ASSERT_EQ(o.marcador.size(), 1);
    EXPECT_EQ(o.marcador[0][0].toInt(), 2);
    EXPECT_NEAR(o.marcador[0][1].toDouble(), caso.potencia, 0.01);
    EXPECT_NEAR(o.marcador[0][2].toDouble(), caso.relativa, 0.001);
  }
}
