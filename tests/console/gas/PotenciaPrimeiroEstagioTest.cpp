#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <cmath>
#include <functional>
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
#include "frmParametrosRampa.h"
#include "main.h"

namespace {

constexpr double Peso = 75;

enum class Protocolo { Estagios, Velocidade, Inclinacao };

// The values in force: a treadmill's speed (km/h) and grade (%), or a cycle's load (W).
struct EmVigor {
  double velocidade, inclinacao;
};

struct CasoPotencia {
  const char* nome;
  Protocolo protocolo;
  bool bicicleta, automatico, preEsforco;
  // The stage's values, or where the ramp starts: the protocol's first values entered from rest, the
  // values typed over the warm-up's in the ramp dialog entered from pre-exercise.
  EmVigor inicio;
};

// Ramp steps the test fires: 10 of 5 W, 0.1 km/h or 0.5 %.
constexpr int PassosRampa = 10;

EmVigor AposPassos(const CasoPotencia& c) {
  EmVigor v = c.inicio;
  if (c.protocolo == Protocolo::Velocidade) v.velocidade += PassosRampa * (c.bicicleta ? 5 : 0.1);
  if (c.protocolo == Protocolo::Inclinacao) v.inclinacao += PassosRampa * 0.5;
  return v;
}

// The power of those values for the patient: the cycle's load, or 0.5 m v² + sin(atan(g/100)) m 9.807 v.
double Potencia(const CasoPotencia& c, EmVigor v) {
  if (c.bicicleta) return v.velocidade;
  const double ms = v.velocidade / 3.6;
  return 0.5 * Peso * ms * ms + std::sin(std::atan(v.inclinacao * 0.01)) * Peso * 9.807 * ms;
}

QString Decimal(double x, int casas) { return QString::number(x, 'f', casas).replace('.', ','); }

// A treadmill whose belt the console drives, or whose ramp it follows, shows its status lines and stops
// with the clock; a cycle, or a treadmill stage under manual control, shows the stage field.
bool LinhasDeEsteira(const CasoPotencia& c) {
  return !c.bicicleta && (c.automatico || c.protocolo != Protocolo::Estagios);
}

// What the phase page shows of the values in force: the stage field, or status line 1 up to the grade.
QString Mostrado(const CasoPotencia& c, EmVigor v) {
  if (c.bicicleta) return Decimal(v.velocidade, 0) + " W";
  const QString texto = Decimal(v.velocidade, 1) + " km/h  " + Decimal(v.inclinacao, 1);
  return LinhasDeEsteira(c) ? texto + "%" : texto + " %";
}

// Cycle protocols 51 (one stage of 50 W) and 53 (a ramp from 30 W) beside the treadmill protocols 50
// (5 km/h at 2 %) and 52 (a ramp from 3 km/h at 2 %), both ramps of 10 minutes and no interval records;
// the TEEM 100 on COM6, the treadmill of model 3 on COM3, speeds shown in km/h; the ergometer, its control,
// the protocol and the pre-exercise as the case says.
void PreparaBase(const CasoPotencia& c) {
  ConexaoBase base(GravaBaseAnalisador(0, 6, false));
  base.ExecSQL("INSERT INTO PROTOCOLOS (NOME, NUMERO, ERGOMETRO, TIPO) VALUES ('Carga', 51, 'Bicicleta', 'Estagios')");
  base.ExecSQL("INSERT INTO ESTAGIOS (NUMEROPROTOCOLO, NUMEROESTAGIO, TEMPO, VELOCIDADE, ELEVACAO) "
               "VALUES (51, 1, '30:00', 50, 0)");
  base.ExecSQL("INSERT INTO PROTOCOLOS (NOME, NUMERO, ERGOMETRO, TIPO, TIPO_VELOCIDADE) "
               "VALUES ('Rampa Esteira', 52, 'Esteira', 'Rampa', 'km/h')");
  base.ExecSQL("INSERT INTO ESTAGIOS (NUMEROPROTOCOLO, NUMEROESTAGIO, TEMPO, VELOCIDADE, ELEVACAO, TEMPORAMPAPROVA) "
               "VALUES (52, 1, '00:00', 3, 2, '10:00')");
  base.ExecSQL("INSERT INTO PROTOCOLOS (NOME, NUMERO, ERGOMETRO, TIPO) "
               "VALUES ('Rampa Carga', 53, 'Bicicleta', 'Rampa')");
  base.ExecSQL("INSERT INTO ESTAGIOS (NUMEROPROTOCOLO, NUMEROESTAGIO, TEMPO, VELOCIDADE, ELEVACAO, TEMPORAMPAPROVA) "
               "VALUES (53, 1, '00:00', 30, 0, '10:00')");
  base.Close();
  const bool rampa = c.protocolo != Protocolo::Estagios;
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  registro.WriteInteger("Ergometro", "TipoErgometro", c.bicicleta ? 1 : 0);
  registro.WriteInteger("Protocolo", "ProtocoloAtivoBicicleta", rampa ? 53 : 51);
  registro.WriteInteger("Protocolo", "ProtocoloAtivoEsteira", rampa ? 52 : 50);
  registro.WriteBool("Ergometro", "ControleAutomatico", c.automatico);
  registro.WriteInteger("Ergometro", "Modelo", 3);
  registro.WriteInteger("Ergometro", "PortaSerial", 3);
  registro.WriteInteger("Unidades", "UnidadeVelocidade", 1);
  registro.WriteBool("Protocolo", "UtilizarTreinamento", c.preEsforco);
  registro.WriteBool("Registro", "RegistroAutomaticoAtivo", false);
  registro.WriteBool("Registro", "RegistroAutomaticoPressaoAtivo", false);
}

void Digita(QLineEdit* e, const QString& texto) {
  e->setFocus();
  e->selectAll();
  QTest::keyClicks(e, texto);
  QTest::keyClick(e, Qt::Key_Return);
}

// The real ramp dialog as the clinician fills it: the end first, then the start of the case; the speed
// ramp keeps its grade, the grade-only ramp its speed; the cycle rises to 200 W.
std::function<void(QWidget*)> PreencheRampa(const CasoPotencia& c) {
  return [&c](QWidget* w) {
    auto* d = qobject_cast<TpFrmProtocoloRampa*>(w);
    ASSERT_NE(d, nullptr) << w->metaObject()->className();
    const EmVigor& i = c.inicio;
    if (c.bicicleta) {
      Digita(d->pEditVelocidadeFinal, "200");
      Digita(d->pEditVelocidadeInicial, Decimal(i.velocidade, 0));
    } else {
      const bool velocidade = c.protocolo == Protocolo::Velocidade;
      Digita(d->pEditVelocidadeFinal, Decimal(velocidade ? 6 : i.velocidade, 1));
      Digita(d->pEditVelocidadeInicial, Decimal(i.velocidade, 1));
      Digita(d->pEditInclinacaoFinal, Decimal(velocidade ? i.inclinacao : 10, 1));
      Digita(d->pEditInclinacaoInicial, Decimal(i.inclinacao, 1));
    }
    d->pBotaoOk->click();
  };
}

struct Observado {
  int fase = 0;
  QList<QVariantList> linhas, marcador;
  QStringList impressas;
};

}  // namespace

// In every cycle-ergometer exam and every treadmill exam, under manual or automatic control, with a stage
// protocol, a speed (or load) ramp or a grade-only ramp, entered from rest or from pre-exercise (the ramp
// dialog's start typed over the warm-up's), with the analyzer measuring from the start of exercise, the
// clock paused and resumed after the first row and the ramp stepping after the second: the power panel,
// the stage field or the status lines, the gas rows, their printed rows of "Tabela de Dados Metabólicos
// Cont." and the threshold marker on an early row all hold the power of the values in force.
// A treadmill under manual control has no pre-exercise (the exam goes from rest into exercise), and a
// cycle's ramp has only a load: those cells do not exist.
TEST(PotenciaPrimeiroEstagio, PrimeiroEstagioTemSuaPotencia) {
  const CasoPotencia casos[] = {
      {"stage, cycle, from rest", Protocolo::Estagios, true, false, false, {50, 0}},
      {"stage, cycle, from pre-exercise", Protocolo::Estagios, true, false, true, {50, 0}},
      {"stage, treadmill under manual control, from rest", Protocolo::Estagios, false, false, false, {5, 2}},
      {"stage, treadmill under automatic control, from rest", Protocolo::Estagios, false, true, false, {5, 2}},
      {"stage, treadmill under automatic control, from pre-exercise", Protocolo::Estagios, false, true, true, {5, 2}},
      {"load ramp, cycle, from rest", Protocolo::Velocidade, true, false, false, {30, 0}},
      {"load ramp, cycle, from pre-exercise", Protocolo::Velocidade, true, false, true, {40, 0}},
      {"speed ramp, treadmill under manual control, from rest", Protocolo::Velocidade, false, false, false, {3, 2}},
      {"speed ramp, treadmill under automatic control, from rest", Protocolo::Velocidade, false, true, false, {3, 2}},
      {"speed ramp, treadmill under automatic control, from pre-exercise", Protocolo::Velocidade, false, true, true,
       {4, 1}},
      {"grade ramp, treadmill under manual control, from rest", Protocolo::Inclinacao, false, false, false, {3, 2}},
      {"grade ramp, treadmill under automatic control, from rest", Protocolo::Inclinacao, false, true, false, {3, 2}},
      {"grade ramp, treadmill under automatic control, from pre-exercise", Protocolo::Inclinacao, false, true, true,
       {4, 1}},
  };
  for (const CasoPotencia& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const bool rampa = caso.protocolo != Protocolo::Estagios;
    const EmVigor depois = AposPassos(caso);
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
      // The real ramp dialog, its steps stretched to an hour: the test fires the ramp's steps itself.
      const auto dialogo = JanelasConsole().ProtocoloRampa;
      JanelasConsole().ProtocoloRampa = [dialogo](QWidget* dono, TParametrosRampa& p) {
        const int resultado = dialogo(dono, p);
        for (float* segundos : {&p.SegundosPorPassoVelocidade, &p.SegundosPorPassoInclinacao, &p.SegundosPorPassoCarga})
          if (*segundos > 0) *segundos = 3600;
        return resultado;
      };
      QList<std::function<void(QWidget*)>> dialogoRampa;
      if (rampa) dialogoRampa << PreencheRampa(caso);
      ComecaExame(janela, caso.preEsforco ? QList<std::function<void(QWidget*)>>{} : dialogoRampa);
      exame = pErgometria->GetNumeroExame();
      if (caso.preEsforco) {
        ASSERT_EQ(janela.Fase, 20);
        QTest::keyClick(&janela, Qt::Key_F1);
        for (int s = 0; s < 30; ++s) Tica(janela);
        ConfirmaFaseExame(janela, dialogoRampa);
      }
      o.fase = janela.Fase;
      auto* paginas = janela.findChild<QStackedWidget*>("pNotebookFases");
      // The panel, the page shown and what it shows of the values in force (or of the belt stopped).
      const auto confere = [&](const char* momento, EmVigor v, bool parado) {
        SCOPED_TRACE(momento);
        const bool linhas = LinhasDeEsteira(caso);
        const double potencia = parado ? 0 : Potencia(caso, v);
        EXPECT_EQ(qobject_cast<QLabel*>(janela.Controle("pPanelPotencia"))->text(), Decimal(potencia / Peso, 2));
        ASSERT_EQ(paginas->currentIndex(), linhas ? 1 : 0);
        if (!linhas) {
          EXPECT_EQ(qobject_cast<QLineEdit*>(janela.Controle("pEditManobraEstagio"))->text(), Mostrado(caso, v));
          return;
        }
        const QString linha1 = qobject_cast<QLabel*>(janela.Controle("pLinhaControlaEsteira1"))->text();
        const QString linha2 = qobject_cast<QLabel*>(janela.Controle("pLinhaControlaEsteira2"))->text();
        EXPECT_EQ(linha1.left(linha1.indexOf('%') + 1), Mostrado(caso, {parado ? 0 : v.velocidade, v.inclinacao}));
        EXPECT_TRUE(linha2.contains(parado ? "  Par Ex  " : "  Ativa  ")) << linha2.toStdString();
      };
      if (!janela.CronometroRodando()) QTest::keyClick(&janela, Qt::Key_F1);
      confere("clock started", caso.inicio, false);
      teem.Comeca();
      ASSERT_TRUE(EsperaAte([&] { return janela.RelogioGasAtivo; }, 5000));
      TClientDataSet& amostras = pDataModuleTolvex->pTableAmostrasGas;
      for (int n = 1; n <= 3; ++n) {
        if (n == 2) {
          QTest::keyClick(&janela, Qt::Key_F1);
          ASSERT_FALSE(janela.CronometroRodando());
          confere("clock paused", caso.inicio, LinhasDeEsteira(caso));
          QTest::keyClick(&janela, Qt::Key_F1);
          confere("clock resumed", caso.inicio, false);
        }
        if (n == 3 && rampa) {
          for (int p = 0; p < PassosRampa; ++p) {
            if (caso.protocolo == Protocolo::Velocidade)
              janela.OnTimerRampaVelocidade();
            else
              janela.OnTimerRampaInclinacao();
          }
          QCoreApplication::processEvents();
          confere("ramp stepped", depois, false);
        }
        for (int s = 0; s < 20; ++s) Tica(janela);
        teem.EnviaQuadro(100 + 20 * n, 90 + 20 * n, 3000 + 500 * n);
        ASSERT_TRUE(EsperaAte([&] { return amostras.RecordCount() == n; }, 5000)) << "sample " << n;
      }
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

    // Rows 1 and 2 before the ramp's steps, row 3 after them.
    const double potencias[] = {Potencia(caso, caso.inicio), Potencia(caso, caso.inicio), Potencia(caso, depois)};
    EXPECT_EQ(o.fase, 30);
    ASSERT_EQ(o.linhas.size(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(o.linhas[i][0].toDouble(), potencias[i], 0.01) << "row " << i + 1;
      EXPECT_NEAR(o.linhas[i][1].toDouble(), potencias[i] / Peso, 0.001) << "row " << i + 1;
    }
    // The continued table follows the first one: its rows are the last three.
    ASSERT_EQ(o.impressas.size(), 6) << o.impressas.join('\n').toStdString();
    for (int i = 0; i < 3; ++i) {
      const QStringList campos = o.impressas[3 + i].split(' ');
      EXPECT_TRUE(campos.contains(Decimal(potencias[i], 1)) && campos.contains(Decimal(potencias[i] / Peso, 2)))
          << o.impressas[3 + i].toStdString();
    }
    ASSERT_EQ(o.marcador.size(), 1);
    EXPECT_EQ(o.marcador[0][0].toInt(), 2);
    EXPECT_NEAR(o.marcador[0][1].toDouble(), potencias[1], 0.01);
    EXPECT_NEAR(o.marcador[0][2].toDouble(), potencias[1] / Peso, 0.001);
  }
}
