#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QtEndian>
#include <QPushButton>
#include <QTest>
#include <iterator>
#include <memory>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "../EntradaLimitada.h"
#include "../PassosExame.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "Espera.h"
#include "GasConsole.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimEsteiraKelvanor.h"
#include "SimModuloUSB.h"
#include "SimTeem.h"
#include "TEletro.h"
#include "TErgometria.h"
#include "TEsteira.h"
#include "TSQLConnection.h"
#include "Types.h"
#include "main.h"

namespace {
// The devices of one row and what the row saw of them.
struct DispositivosSilencio {
  QString Base;
  std::unique_ptr<SimModuloUSB> Modulo;
  std::unique_ptr<SimEsteiraKelvanor> Esteira;
  std::unique_ptr<SimTeem> Teem;
  // ECG module.
  std::string LugaresAntes, LugaresNoSilencio;
  QString FcNoSilencio, RegistrosAntes, RegistrosNoSilencio, RegistrosDepois;
  // The heart rate in the silence: the phase, the double product shown after F6 and the trend points.
  int FaseNoSilencio = 0;
  QString DpNoSilencio;
  QList<int> TendenciaFCNoSilencio;
  // Treadmill.
  int ParadasNaVolta = 0, QuadrosNaVolta = 0, ParadasDepois = -1, QuadrosDepois = 0;
  std::vector<SimEsteira::Estado> CorreiaDepois;
  // Gas analyzer.
  std::string LugaresAntesGas, LugaresNoSilencioGas;
  int AmostrasGasNoSilencio = -1;
  QList<QVariantList> AmostrasGas;
};

// A database with one 30-minute treadmill stage at 5 km/h and 2 %, no automatic pressure records;
// the treadmill and the analyzer as the row sets them.
void BaseSilencio(DispositivosSilencio& d, bool controleEsteira, int tipoAnalisador) {
  d.Base = NovaBaseVoran();
  GravaDBCLocal(d.Base);
  ConexaoBase c(d.Base);
  c.ExecSQL(
      "INSERT INTO PROTOCOLOS (NOME, NUMERO, ERGOMETRO, TIPO, TIPO_VELOCIDADE) "
      "VALUES ('Longo', 50, 'Esteira', 'Estagios', 'km/h')");
  c.ExecSQL(
      "INSERT INTO ESTAGIOS (NUMEROPROTOCOLO, NUMEROESTAGIO, TEMPO, VELOCIDADE, ELEVACAO) "
      "VALUES (50, 1, '30:00', 5, 2)");
  c.Close();
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  registro.WriteInteger("Protocolo", "ProtocoloAtivoEsteira", 50);
  registro.WriteBool("Ergometro", "ControleAutomatico", controleEsteira);
  registro.WriteInteger("Ergometro", "Modelo", ESTEIRA_KELVANOR);
  registro.WriteInteger("Ergometro", "PortaSerial", 3);
  registro.WriteInteger("Unidades", "UnidadeVelocidade", 1);
  registro.WriteInteger("Geral", "Tipo Analisador", tipoAnalisador);
  registro.WriteInteger("Geral", "Porta Analisador", 6);
  registro.WriteBool("Geral", "Utilizar Oximetro", false);
  registro.WriteBool("Geral", "Usar_ml_por_kg_por_min", false);
  registro.WriteBool("Registro", "RegistroAutomaticoPressaoAtivo", false);
}

QString TextoDoRotulo(TpJanelaMonitorECG& j, const char* nome) { return j.findChild<QLabel*>(nome)->text(); }

// ---- ECG module: frozen in exercise; records asked for meanwhile store nothing.

void PreparaEletro(DispositivosSilencio& d) {
  BaseSilencio(d, false, 0);
  SimModuloUSB::Config config;
  config.Velocidade = 10;
  d.Modulo = std::make_unique<SimModuloUSB>(config);
  d.Modulo->TocaEcg({});
}

// Where the controls of the bar stand: a notice must not move them when it shows.
std::string LugaresDaBarra(TpJanelaMonitorECG& janela) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QStringList l;
  for (const char* nome : {"pBotaoRegistroPressao", "pGroupBoxPAS", "pGroupBoxBorg", "pBotaoRegistroCurto",
                           "pBotaoDisparaAnalisador", "pShapeOximetro"}) {
    const QWidget* w = janela.findChild<QWidget*>(nome);
    l << QString("%1 %2,%3")
             .arg(nome)
             .arg(w->mapTo(&janela, QPoint()).x())
             .arg(w->mapTo(&janela, QPoint()).y());
  }
  return l.join("|").toStdString();
}

void IniciaEletro(TpJanelaMonitorECG& janela, DispositivosSilencio& d) {
  ASSERT_NE(janela.Eletro(), nullptr) << "the simulated module was not found";
  EsperaAte([&] { return janela.Eletro()->AmostrasProcessadas() >= 12 * 600; }, 15000);
  ASSERT_NO_FATAL_FAILURE(EsperaRegistroDeRepouso(janela));
  d.LugaresAntes = LugaresDaBarra(janela);
  d.RegistrosAntes = TextoDoRotulo(janela, "pPanelNumRegistros");
}

void SilenciaEletro(TpJanelaMonitorECG&, DispositivosSilencio& d, bool silencio) {
  d.Modulo->Trava(silencio);
}

void NoSilencioEletro(TpJanelaMonitorECG& janela, DispositivosSilencio& d) {
  d.LugaresNoSilencio = LugaresDaBarra(janela);
  d.FcNoSilencio = TextoDoRotulo(janela, "pLabelFC");
  d.FaseNoSilencio = janela.Fase;
  janela.findChild<QLineEdit*>("pEditPAS")->setText("160");
  QTest::keyClick(&janela, Qt::Key_F6);
  d.DpNoSilencio = TextoDoRotulo(janela, "pPanelDP");
  const qsizetype antes = janela.StreamFC->size();
  for (int s = 0; s < 30; ++s) janela.OnTimerCronometro();
  QCoreApplication::processEvents();
  for (qsizetype i = antes; i + 4 <= janela.StreamFC->size(); i += 4)
    d.TendenciaFCNoSilencio << qFromLittleEndian<qint32>(janela.StreamFC->constData() + i);
  QTest::keyClick(&janela, Qt::Key_F8);
  QCoreApplication::processEvents();
  d.RegistrosNoSilencio = TextoDoRotulo(janela, "pPanelNumRegistros");
}

void RetomaEletro(TpJanelaMonitorECG& janela, DispositivosSilencio& d) {
  QTest::keyClick(&janela, Qt::Key_F8);
  EsperaAte([&] { return TextoDoRotulo(janela, "pPanelNumRegistros") != d.RegistrosAntes; }, 15000);
  d.RegistrosDepois = TextoDoRotulo(janela, "pPanelNumRegistros");
}

void ConfereEletro(const DispositivosSilencio& d, int exame) {
  EXPECT_EQ(d.LugaresNoSilencio, d.LugaresAntes);
  EXPECT_EQ(d.FcNoSilencio, "");
  // No heart rate from before the silence: the pressure row has none and no double product, the
  // trend holds the rate not measured.
  EXPECT_EQ(d.FaseNoSilencio, 30);
  EXPECT_EQ(d.DpNoSilencio, "");
  EXPECT_EQ(d.TendenciaFCNoSilencio, (QList<int>{0, 0}));
  EXPECT_EQ(d.RegistrosNoSilencio, d.RegistrosAntes);
  EXPECT_EQ(d.RegistrosDepois.toInt(), d.RegistrosAntes.toInt() + 1);
  ConexaoBase c(d.Base);
  const auto linhas =
      c.Consulta("SELECT OCTET_LENGTH(AMOSTRAS) FROM REGISTROS WHERE NUMEROEXAME = ?", {exame});
  ASSERT_EQ(linhas.size(), d.RegistrosDepois.toInt());
  for (const auto& l : linhas) EXPECT_EQ(l.value(0).toInt(), 114400);
  const auto pressoes = c.Consulta("SELECT PAS, FC, DP FROM REGISTROSPRESSAO WHERE NUMEROEXAME = ?", {exame});
  ASSERT_EQ(pressoes.size(), 1);
  EXPECT_EQ(pressoes[0].value(0).toInt(), 160);
  EXPECT_TRUE(pressoes[0].value(1).isNull()) << pressoes[0].value(1).toString().toStdString();
  EXPECT_TRUE(pressoes[0].value(2).isNull()) << pressoes[0].value(2).toString().toStdString();
}

// ---- Treadmill (Kelvanor, answers every frame): the cable out under automatic control.

void PreparaEsteira(DispositivosSilencio& d) {
  BaseSilencio(d, true, 0);
  d.Esteira = std::make_unique<SimEsteiraKelvanor>(ESTEIRA_KELVANOR);
  ASSERT_TRUE(d.Esteira->LigaPorta(3));
}

void IniciaEsteira(TpJanelaMonitorECG& janela, DispositivosSilencio& d) {
  TemposEsteira tempos;
  tempos.Aceleracao = 10;
  tempos.EsperaResposta = std::chrono::milliseconds(100);
  janela.Esteira()->DefineTempos(tempos);
  QTest::keyClick(&janela, Qt::Key_F1);
  ASSERT_TRUE(
      EsperaAte([&] { return d.Esteira->Velocidade() == 5.0f && d.Esteira->Inclinacao() == 2.0f; }, 5000))
      << "belt at " << d.Esteira->Velocidade() << " km/h, " << d.Esteira->Inclinacao() << " %";
}

void SilenciaEsteira(TpJanelaMonitorECG&, DispositivosSilencio& d, bool silencio) {
  if (!silencio) {
    d.Esteira->Limpa();
    d.ParadasNaVolta = d.Esteira->Paradas();
    d.QuadrosNaVolta = d.Esteira->Contagem('Q');
  }
  d.Esteira->Silencia(silencio);
}

// Back, the treadmill gets only the ticks of the values in force: no stop, no other speed.
void RetomaEsteira(TpJanelaMonitorECG&, DispositivosSilencio& d) {
  EsperaAte([&] { return d.Esteira->Contagem('Q') >= d.QuadrosNaVolta + 5; }, 5000);
  d.QuadrosDepois = d.Esteira->Contagem('Q') - d.QuadrosNaVolta;
  d.ParadasDepois = d.Esteira->Paradas() - d.ParadasNaVolta;
  d.CorreiaDepois = d.Esteira->Historico();
}

void ConfereEsteira(const DispositivosSilencio& d, int) {
  EXPECT_GE(d.QuadrosDepois, 5);
  EXPECT_EQ(d.ParadasDepois, 0);
  for (const SimEsteira::Estado& e : d.CorreiaDepois) {
    EXPECT_EQ(e.Velocidade, 5.0f);
    EXPECT_EQ(e.Inclinacao, 2.0f);
  }
}

// ---- Gas analyzer (TEEM 100 on COM6): its device goes away and a new one comes on the same port.

void PreparaGas(DispositivosSilencio& d) {
  BaseSilencio(d, false, 0);
  d.Teem = std::make_unique<SimTeem>(false);
  ASSERT_TRUE(d.Teem->LigaPorta(6));
}

void IniciaGas(TpJanelaMonitorECG& janela, DispositivosSilencio& d) {
  d.Teem->Comeca();
  ASSERT_TRUE(EsperaAte([&] { return janela.RelogioGasAtivo; }, 30000));
  QTest::keyClick(&janela, Qt::Key_F1);
  for (int s = 0; s < 30; ++s) janela.OnTimerCronometro();
  QCoreApplication::processEvents();
  d.Teem->EnviaQuadro(120, 108, 3600);
  ASSERT_TRUE(EsperaAte([&] { return pDataModuleTolvex->pTableAmostrasGas.RecordCount() == 1; }, 30000));
  d.LugaresAntesGas = LugaresDaBarra(janela);
}

void SilenciaGas(TpJanelaMonitorECG&, DispositivosSilencio& d, bool silencio) {
  if (silencio) {
    d.Teem->Desconecta();
    return;
  }
  d.Teem.reset();
  d.Teem = std::make_unique<SimTeem>(false);
  ASSERT_TRUE(d.Teem->LigaPorta(6));
}

void NoSilencioGas(TpJanelaMonitorECG& janela, DispositivosSilencio& d) {
  d.LugaresNoSilencioGas = LugaresDaBarra(janela);
  d.AmostrasGasNoSilencio = pDataModuleTolvex->pTableAmostrasGas.RecordCount();
}

// Gone for some seconds (30: longer than the reply time-out, 22 s after a result): the time-out's ticks,
// fired directly.
template <int Segundos>
void NoSilencioGasPor(TpJanelaMonitorECG& janela, DispositivosSilencio& d) {
  for (int t = 0; t < Segundos * 10; ++t) janela.pTimerTimeoutAnalisadorTimer();
  QCoreApplication::processEvents();
  NoSilencioGas(janela, d);
}

void RetomaGas(TpJanelaMonitorECG& janela, DispositivosSilencio& d) {
  ASSERT_TRUE(EsperaAte([&] { return janela.RelogioGasAtivo; }, 30000));
  d.Teem->EnviaQuadro(100, 90, 3000);
  EsperaAte([&] { return pDataModuleTolvex->pTableAmostrasGas.RecordCount() == 2; }, 30000);
}

void ConfereGas(const DispositivosSilencio& d, int) {
  EXPECT_EQ(d.LugaresNoSilencioGas, d.LugaresAntesGas);
  EXPECT_EQ(d.AmostrasGasNoSilencio, 1);
  ASSERT_EQ(d.AmostrasGas.size(), 2);
  EXPECT_NEAR(d.AmostrasGas[0][0].toDouble(), 1.2, 1e-6);
  EXPECT_NEAR(d.AmostrasGas[1][0].toDouble(), 1.0, 1e-6);
}

// The analyzer goes away three bytes into a frame; the rest never comes.
void SilenciaGasNoQuadro(TpJanelaMonitorECG& janela, DispositivosSilencio& d, bool silencio) {
  if (silencio) {
    d.Teem->Envia(QByteArray("\x02\x78\x00", 3));
    ASSERT_TRUE(EsperaAte([&] { return janela.Gas().Parser->Estado == 180; }, 30000));
  }
  SilenciaGas(janela, d, silencio);
}

// Back, the analyzer sends whole frames of VO2 1.20, VCO2 1.00 and VE 30.00, one at a time.
void EnviaQuadrosDaVolta(DispositivosSilencio& d) {
  for (int amostras = 2; amostras <= 3; ++amostras) {
    d.Teem->EnviaQuadro(120, 100, 3000);
    EsperaAte([&] { return pDataModuleTolvex->pTableAmostrasGas.RecordCount() == amostras; }, 30000);
  }
}

void RetomaGasComQuadros(TpJanelaMonitorECG& janela, DispositivosSilencio& d) {
  ASSERT_TRUE(EsperaAte([&] { return janela.RelogioGasAtivo; }, 30000));
  EnviaQuadrosDaVolta(d);
}

// Back, the analyzer first announces its start (switched on again), then measures.
void RetomaGasComInicio(TpJanelaMonitorECG& janela, DispositivosSilencio& d) {
  d.Teem->Comeca();
  EsperaAte(
      [&] {
        janela.pTimerTimeoutAnalisadorTimer();
        return janela.Gas().Parser->Estado == 150;
      },
      30000);
  ASSERT_TRUE(EsperaAte([&] { return janela.RelogioGasAtivo; }, 30000));
  EnviaQuadrosDaVolta(d);
}

// Every stored sample is a frame the analyzer sent whole: the one before the loss and the two after it.
void ConfereGasQuadrosInteiros(const DispositivosSilencio& d, int exame) {
  EXPECT_EQ(d.LugaresNoSilencioGas, d.LugaresAntesGas);
  EXPECT_EQ(d.AmostrasGasNoSilencio, 1);
  ConexaoBase c(d.Base);
  const auto amostras = c.Consulta(
      "SELECT VO2, VCO2, VE FROM AMOSTRASGAS WHERE NUMEROEXAME = ? ORDER BY NUMEROAMOSTRA", {exame});
  const double enviados[][3] = {{1.2, 1.08, 36.0}, {1.2, 1.0, 30.0}, {1.2, 1.0, 30.0}};
  ASSERT_EQ(amostras.size(), std::size(enviados));
  for (std::size_t i = 0; i < std::size(enviados); ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(amostras[i][k].toDouble(), enviados[i][k], 1e-4) << "sample " << i + 1 << ", value " << k;
}

// The same analyzer stays connected and sends nothing: its reply time-out (22 s after a result) lights
// it red and offers "Reset"; the operator's reset and the analyzer's new start bring the results back.
void SilenciaGasMudo(TpJanelaMonitorECG& janela, DispositivosSilencio& d, bool silencio) {
  if (silencio) return;
  qobject_cast<QPushButton*>(janela.Controle("pBotaoDisparaAnalisador"))->click();
  d.Teem->Comeca();
}

bool AnalisadorEmFalha(TpJanelaMonitorECG& janela) {
  return janela.Controle("pShapeAnalisador")->property("Color").toUInt() == static_cast<uint>(clRed) &&
         qobject_cast<QPushButton*>(janela.Controle("pBotaoDisparaAnalisador"))->text() == "Reset";
}

bool Visivel(TpJanelaMonitorECG& janela, const char* nome) {
  return janela.Controle(nome)->isVisibleTo(&janela);
}

struct LinhaSilencio {
  const char* Nome;
  bool (*Mostra)(TpJanelaMonitorECG&);  // the console shows the loss
  void (*Prepara)(DispositivosSilencio&);
  void (*Inicia)(TpJanelaMonitorECG&, DispositivosSilencio&);  // in exercise, the device live
  void (*Silencia)(TpJanelaMonitorECG&, DispositivosSilencio&, bool);
  void (*Verifica)(TpJanelaMonitorECG&);  // the console's check, its timer handler fired directly
  void (*NoSilencio)(TpJanelaMonitorECG&, DispositivosSilencio&);
  void (*Retoma)(TpJanelaMonitorECG&, DispositivosSilencio&);
  void (*Confere)(const DispositivosSilencio&, int exame);
};

void PrintTo(const LinhaSilencio& linha, std::ostream* os) { *os << linha.Nome; }
}  // namespace

// Each device falls silent in exercise, through the real window: the console shows the loss at its
// next check without a message box, nothing is stored from before the silence, the device's data resume when
// it is back, the notice goes and the exam saves. Each silence lasts until the loss is shown and its checks
// are done; the checks' timer handlers are fired directly.
class SilencioDispositivos : public ::testing::TestWithParam<LinhaSilencio> {};

TEST_P(SilencioDispositivos, ConsoleMostraAPerdaERetoma) {
  const LinhaSilencio& linha = GetParam();
  PastasNovas pastas;
  DispositivosSilencio d;
  linha.Prepara(d);
  if (HasFatalFailure()) return;
  SubstituiJanelasPaciente("Paciente Silencio", 70);
  RespondedorFila respostas;
  int exame = 0, exames = -1;
  bool avisoAntes = true, avisou = false, voltou = false;
  QStringList perguntasNoSilencio;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    ComecaExame(janela);
    exame = pErgometria->GetNumeroExame();
    linha.Inicia(janela, d);
    if (::testing::Test::HasFatalFailure()) return;
    linha.Verifica(janela);
    avisoAntes = linha.Mostra(janela);
    respostas.Limpa();
    linha.Silencia(janela, d, true);
    avisou = EsperaAte(
        [&] {
          linha.Verifica(janela);
          return linha.Mostra(janela);
        },
        10000);
    if (linha.NoSilencio) linha.NoSilencio(janela, d);
    perguntasNoSilencio = respostas.Textos();
    linha.Silencia(janela, d, false);
    voltou = EsperaAte(
        [&] {
          linha.Verifica(janela);
          return !linha.Mostra(janela);
        },
        10000);
    linha.Retoma(janela, d);
    SalvaExame(janela, respostas);
    d.AmostrasGas = pDataModuleTolvex->pDatabaseTolvex->Consulta(
        "SELECT VO2 FROM AMOSTRASGAS WHERE NUMEROEXAME = ? ORDER BY NUMEROAMOSTRA", {exame});
    exames = pDataModuleTolvex->pDatabaseTolvex
                 ->Consulta("SELECT COUNT(*) FROM ERGOMETRIAS WHERE NUMEROEXAME = ?", {exame})[0][0]
                 .toInt();
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_FALSE(avisoAntes);
  EXPECT_TRUE(avisou);
  EXPECT_TRUE(voltou);
  // A status the clinician sees, not a message box.
  EXPECT_TRUE(perguntasNoSilencio.isEmpty()) << perguntasNoSilencio.join("|").toStdString();
  EXPECT_EQ(exames, 1) << respostas.Textos().join("|").toStdString();
  linha.Confere(d, exame);
}

INSTANTIATE_TEST_SUITE_P(
    Dispositivos, SilencioDispositivos,
    ::testing::Values(
        LinhaSilencio{"ModuloEletro",
                      [](TpJanelaMonitorECG& j) { return Visivel(j, "pLabelEletroSemDados"); }, PreparaEletro,
                      IniciaEletro, SilenciaEletro, [](TpJanelaMonitorECG& j) { j.pWatchdogTimer(); },
                      NoSilencioEletro, RetomaEletro, ConfereEletro},
        LinhaSilencio{"Esteira", [](TpJanelaMonitorECG& j) { return Visivel(j, "pLabelEsteiraSemResposta"); },
                      PreparaEsteira, IniciaEsteira, SilenciaEsteira,
                      [](TpJanelaMonitorECG& j) { j.VerificaRespostaEsteira(); }, nullptr, RetomaEsteira,
                      ConfereEsteira},
        LinhaSilencio{"AnalisadorGasesDesligado",
                      [](TpJanelaMonitorECG& j) { return Visivel(j, "pLabelAnalisadorPerdido"); }, PreparaGas,
                      IniciaGas, SilenciaGas, [](TpJanelaMonitorECG& j) { j.VerificaPortaAnalisador(); },
                      NoSilencioGas, RetomaGas, ConfereGas},
        LinhaSilencio{"AnalisadorGasesDesligadoAlemDoTempoDeResposta",
                      [](TpJanelaMonitorECG& j) { return Visivel(j, "pLabelAnalisadorPerdido"); }, PreparaGas,
                      IniciaGas, SilenciaGas, [](TpJanelaMonitorECG& j) { j.VerificaPortaAnalisador(); },
                      NoSilencioGasPor<30>, RetomaGas, ConfereGas},
        LinhaSilencio{"AnalisadorGasesMudo", AnalisadorEmFalha, PreparaGas, IniciaGas, SilenciaGasMudo,
                      [](TpJanelaMonitorECG& j) { j.pTimerTimeoutAnalisadorTimer(); }, NoSilencioGas,
                      RetomaGas, ConfereGas},
        LinhaSilencio{"AnalisadorGasesPerdidoNoQuadro15s",
                      [](TpJanelaMonitorECG& j) { return Visivel(j, "pLabelAnalisadorPerdido"); }, PreparaGas,
                      IniciaGas, SilenciaGasNoQuadro, [](TpJanelaMonitorECG& j) { j.VerificaPortaAnalisador(); },
                      NoSilencioGasPor<15>, RetomaGasComQuadros, ConfereGasQuadrosInteiros},
        LinhaSilencio{"AnalisadorGasesPerdidoNoQuadro30s",
                      [](TpJanelaMonitorECG& j) { return Visivel(j, "pLabelAnalisadorPerdido"); }, PreparaGas,
                      IniciaGas, SilenciaGasNoQuadro, [](TpJanelaMonitorECG& j) { j.VerificaPortaAnalisador(); },
                      NoSilencioGasPor<30>, RetomaGasComQuadros, ConfereGasQuadrosInteiros},
        LinhaSilencio{"AnalisadorGasesVoltaComInicio15s",
                      [](TpJanelaMonitorECG& j) { return Visivel(j, "pLabelAnalisadorPerdido"); }, PreparaGas,
                      IniciaGas, SilenciaGas, [](TpJanelaMonitorECG& j) { j.VerificaPortaAnalisador(); },
                      NoSilencioGasPor<15>, RetomaGasComInicio, ConfereGasQuadrosInteiros},
        LinhaSilencio{"AnalisadorGasesVoltaComInicio30s",
                      [](TpJanelaMonitorECG& j) { return Visivel(j, "pLabelAnalisadorPerdido"); }, PreparaGas,
                      IniciaGas, SilenciaGas, [](TpJanelaMonitorECG& j) { j.VerificaPortaAnalisador(); },
                      NoSilencioGasPor<30>, RetomaGasComInicio, ConfereGasQuadrosInteiros}),
    [](const auto& info) { return std::string(info.param.Nome); });

namespace {

// A new exam's base with the first USB module playing an ECG and the patient windows standing in.
void PreparaSilencioEletro(DispositivosSilencio& d) {
  BaseSilencio(d, false, 0);
  d.Modulo = std::make_unique<SimModuloUSB>(SimModuloUSB::Config{});
  d.Modulo->TocaEcg({});
  SubstituiJanelasPaciente("Paciente Silencio", 70);
}

}  // namespace

// A record asked right after the ECG module comes back waits for fresh samples; when the module falls
// silent again and the exam is closed meanwhile, the record is not stored and the clinician is told.
// Closing on a termination signal nobody is left to read the notice: none is shown, and the
// program ends.
TEST(SilencioEletro, RegistroPerdidoAoFecharEAvisado) {
  const QString aviso = "O registro solicitado não foi gravado: o eletrocardiógrafo não enviou amostras novas.";
  for (const bool porSinal : {false, true}) {
    SCOPED_TRACE(porSinal ? "sinal" : "menu");
    PastasNovas pastas;
    DispositivosSilencio d;
    PreparaSilencioEletro(d);
    RespondedorFila respostas;
    int exame = 0;
    OpcoesEntradaVoran opcoes;
    opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
      ComecaExame(janela);
      exame = pErgometria->GetNumeroExame();
      ASSERT_NO_FATAL_FAILURE(SilencioERetornoDoEletro(janela, *d.Modulo));
      d.Modulo->Trava(true);
      QTest::keyClick(&janela, Qt::Key_F8);
      respostas.Limpa();
      if (porSinal)
        janela.EncerraPorSinal();
      else
        SalvaExameESai(janela, respostas, {aviso});
    };
    EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
    JanelasConsole() = {};
    const QStringList perguntasAoFechar = respostas.Textos();
    EXPECT_EQ(perguntasAoFechar.contains(aviso), !porSinal) << perguntasAoFechar.join("|").toStdString();
    ConexaoBase c(d.Base);
    EXPECT_EQ(c.Consulta("SELECT COUNT(*) FROM ERGOMETRIAS WHERE NUMEROEXAME = ?", {exame})[0][0].toInt(), 1);
    EXPECT_EQ(c.Consulta("SELECT COUNT(*) FROM REGISTROS WHERE NUMEROEXAME = ?", {exame})[0][0].toInt(), 0);
  }
}

// A stage ends right after the ECG module comes back, before it sent a whole strip: the automatic
// record stamped with the ending stage cannot carry that stage's ECG, so it is not stored and the
// clinician is told.
TEST(SilencioEletro, RegistroDoFimDoEstagioSemAmostrasDoEstagioAvisado) {
  PastasNovas pastas;
  DispositivosSilencio d;
  PreparaSilencioEletro(d);
  RespondedorFila respostas;
  int exame = 0, fase = 0;
  QStringList mensagens;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    ComecaExame(janela);
    exame = pErgometria->GetNumeroExame();
    ASSERT_NO_FATAL_FAILURE(SilencioERetornoDoEletro(janela, *d.Modulo));
    respostas.Limpa();
    const QString registros = TextoDoRotulo(janela, "pPanelNumRegistros");
    janela.FimDoEstagio = 0;
    janela.OnTimerCronometro();
    QCoreApplication::processEvents();
    fase = janela.Fase;
    // The record is answered once the module has sent a whole strip after its return.
    ASSERT_TRUE(EsperaAte(
        [&] { return !respostas.Textos().isEmpty() || TextoDoRotulo(janela, "pPanelNumRegistros") != registros; },
        15000));
    mensagens = respostas.Textos();
    SalvaExameESai(janela, respostas);
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_EQ(fase, 40);
  EXPECT_EQ(mensagens.join("|").toStdString(),
            "O registro solicitado não foi gravado: o eletrocardiógrafo não enviou amostras novas.");
  ConexaoBase c(d.Base);
  EXPECT_EQ(c.Consulta("SELECT COUNT(*) FROM REGISTROS WHERE NUMEROEXAME = ?", {exame})[0][0].toInt(), 0);
}
