#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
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
#include "SimModuloUSB.h"
#include "TEletro.h"
#include "TErgometria.h"
#include "TPaciente.h"
#include "TSQLConnection.h"
#include "Types.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"

namespace {
// A database and settings for the ECG: no treadmill control, no analyzer.
QString PreparaBaseEletro() {
  const QString base = NovaBaseVoran();
  GravaDBCLocal(base);
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  registro.WriteInteger("Geral", "Tipo Analisador", 0);
  registro.WriteBool("Ergometro", "ControleAutomatico", false);
  registro.WriteBool("Registro", "RegistroAutomaticoPressaoAtivo", false);
  return base;
}

void NovoPacienteEletro() {
  SubstituiJanelasPaciente("Paciente Eletro", 70);
}

bool EsperaAte(const std::function<bool()>& pronto, int vezes = 1500) {
  for (int i = 0; i < vezes && !pronto(); ++i) QTest::qWait(10);
  return pronto();
}

SimModuloUSB::Config Acelerado(double vezes) {
  SimModuloUSB::Config c;
  c.Velocidade = vezes;
  return c;
}

TColor CorDe(TpJanelaMonitorECG& j, const char* nome) { return j.Controle(nome)->property("Color").toUInt(); }
QString RotuloDe(TpJanelaMonitorECG& j, const char* nome) { return j.findChild<QLabel*>(nome)->text(); }
}  // namespace

TEST(EletroConsole, PartidaFrequenciaEletrodosFiltrosEInatividade) {
  PastasNovas pastas;
  PreparaBaseEletro();
  SimModuloUSB modulo(Acelerado(10));
  TParametrosEcg ecg;
  ecg.Bpm = 75;
  modulo.TocaEcg(ecg);
  RespondedorFila respostas;
  bool semEletro = true, eletrodosVisiveis = true, bateriaVisivel = true;
  int versaoAtual = -1;
  QStringList fcs;
  QList<TColor> coresEletrodos;
  bool filtrosIguais = false, alteracoes = false, filtroNoModulo = true;
  bool rodandoAos610 = false, rodandoAos611 = true, baixoAposNao = false;
  QStringList perguntas;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    semEletro = janela.SemEletro;
    versaoAtual = TSettingsStore(TSettingsStore::ChavePrincipal).ReadInteger("Geral", "Versao Eletro Atual", -1);
    eletrodosVisiveis = janela.Controle("pPanelEletrodos")->isVisibleTo(&janela);
    bateriaVisivel = janela.Controle("pDSProgressBatteryLevel")->isVisibleTo(&janela);
    // A minute of signal at ten times real time.
    EsperaAte([&] { return janela.Eletro()->AmostrasProcessadas() >= 60 * 600; }, 3000);
    EsperaAte([&] { return std::abs(RotuloDe(janela, "pLabelFC").toInt() - 75) <= 1; });
    for (const char* nome : {"pLabelFC", "pLabelFCBarraSuperior", "pPanelHR"}) fcs << RotuloDe(janela, nome);

    janela.TrataMensagemEletro(248, 0x0012);
    for (const char* nome : {"PanelMA", "PanelBE", "PanelPD"}) coresEletrodos << CorDe(janela, nome);

    auto* rede = janela.findChild<QCheckBox*>("pCheckBoxFilRedeGraficos");
    const bool antes = rede->isChecked();
    rede->setChecked(!antes);
    janela.CliqueFiltro("pCheckBoxFilRedeGraficos", false);
    filtrosIguais = janela.findChild<QCheckBox*>("pCheckBoxFiltroRede")->isChecked() == !antes &&
                    janela.findChild<QCheckBox*>("pCheckBoxFilRedeBarraSup")->isChecked() == !antes &&
                    janela.Acao("pMenuItemFiltroRede")->isChecked() == !antes;
    alteracoes = pFrmDialogoConfigGerais->AlteracoesPendentes;
    filtroNoModulo = janela.Eletro()->FiltroRedeLigado() == !antes;

    respostas.Responde(IDNO);
    janela.findChild<QPushButton*>("pSpeedButtonMonitorBarraSup")->click();
    baixoAposNao = janela.findChild<QPushButton*>("pSpeedButtonMonitor")->isChecked() &&
                   janela.findChild<QPushButton*>("pSpeedButtonMonitorGraficos")->isChecked();

    // Idle console: the module stops after more than ten minutes without activity.
    int minuto = 600;
    janela.MinutoAtual = [&] { return minuto; };
    janela.ConsoleOcioso = true;
    janela.Eletro()->CarimboAtividade = 600;
    minuto = 610;
    janela.pWatchdogTimer();
    rodandoAos610 = !janela.Eletro()->Pausado();
    minuto = 611;
    respostas.Responde(IDOK);
    janela.pWatchdogTimer();
    rodandoAos611 = !janela.Eletro()->Pausado();
    perguntas = respostas.Textos();
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_FALSE(semEletro);
  EXPECT_EQ(versaoAtual, 1);
  EXPECT_FALSE(eletrodosVisiveis);
  EXPECT_FALSE(bateriaVisivel);
  ASSERT_EQ(fcs.size(), 3);
  EXPECT_NEAR(fcs[0].toInt(), 75, 1);
  EXPECT_EQ(fcs[1], fcs[0]);
  EXPECT_EQ(fcs[2], fcs[0]);
  EXPECT_EQ(coresEletrodos, (QList<TColor>{clRed, clRed, clGreen}));
  EXPECT_TRUE(filtrosIguais);
  EXPECT_TRUE(alteracoes);
  EXPECT_TRUE(filtroNoModulo);
  EXPECT_TRUE(baixoAposNao);
  EXPECT_TRUE(rodandoAos610);
  EXPECT_FALSE(rodandoAos611);
  EXPECT_TRUE(perguntas.contains("O eletrocardiógrafo foi suspenso por inatividade.")) << perguntas.join("|").toStdString();
}

TEST(EletroConsole, RegistrosPressaoEBorg) {
  PastasNovas pastas;
  const QString base = PreparaBaseEletro();
  SimModuloUSB modulo(Acelerado(10));
  modulo.TocaEcg({});
  NovoPacienteEletro();
  RespondedorFila respostas;
  int exame = 0;
  QList<int> pressoes;
  QString borg7, borgMais;
  QStringList perguntas;
  QString pasAposColar, pasAposSair;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
    janela.Acao("pMenuItemNovo")->trigger();
    exame = pErgometria->GetNumeroExame();
    EsperaAte([&] { return janela.Eletro()->AmostrasProcessadas() >= 12 * 600; });
    // A short record, a rest record asked while it is pending, then a long one.
    janela.findChild<QPushButton*>("pBotaoRegistroCurto")->click();
    janela.findChild<QPushButton*>("pBotaoRegistroDeRepouso")->click();
    EsperaAte([&] { return RotuloDe(janela, "pPanelNumRegistros") == "2"; });

    auto* pas = janela.findChild<QLineEdit*>("pEditPAS");
    pas->setText("120");
    janela.findChild<QPushButton*>("pBotaoPASAnterior")->click();
    pressoes << janela.ValorPAS;
    pas->setText("298");
    janela.findChild<QPushButton*>("pBotaoPASProxima")->click();
    pressoes << janela.ValorPAS;
    pas->setText("30");
    pas->setFocus();
    pas->setCursorPosition(2);
    respostas.Responde(IDOK);
    QTest::keyClick(pas, Qt::Key_1);
    pressoes << janela.ValorPAS;
    pas->setText("5000");
    pasAposColar = pas->text();
    pas->setText("");
    pas->clearFocus();
    janela.pEditPASExit("pEditPAS");
    pasAposSair = pas->text();
    pas->setText("140");
    janela.findChild<QLineEdit*>("pEditPAD")->setText("90");
    janela.findChild<QPushButton*>("pBotaoRegistroPressao")->click();

    janela.findChild<QPushButton*>("pBotaoBorgAnterior")->click();
    borg7 = RotuloDe(janela, "pPanelBorg");
    for (int i = 0; i < 20; ++i) janela.findChild<QPushButton*>("pBotaoBorgProxima")->click();
    borgMais = RotuloDe(janela, "pPanelBorg");

    respostas.Responde(IDYES);  // save the exam
    janela.Acao("pMenuItemFechar")->trigger();
    perguntas = respostas.Textos();
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_EQ(pressoes, (QList<int>{115, 300, 30}));
  EXPECT_EQ(pasAposColar, "30");
  EXPECT_EQ(pasAposSair, "0");
  EXPECT_EQ(borg7, "7");
  EXPECT_EQ(borgMais, "20");
  EXPECT_TRUE(perguntas.contains("O valor digitado deve estar entre 0 e 300.")) << perguntas.join("|").toStdString();

  TSQLConnection c;
  c.Params = ParametrosConexao(base, {});
  c.Open();
  const auto linhas = c.Consulta(
      "SELECT TIPOREGISTRO, CANALRITMO, OCTET_LENGTH(AMOSTRAS), OCTET_LENGTH(MEDIAS), OCTET_LENGTH(SENSIBILIDADE), "
      "OCTET_LENGTH(CORES), ESTAGIO FROM REGISTROS WHERE NUMEROEXAME = ? ORDER BY NUMEROREGISTRO",
      {exame});
  ASSERT_EQ(linhas.size(), 2);
  EXPECT_EQ(linhas[0].value(0).toInt(), 0);
  EXPECT_EQ(linhas[1].value(0).toInt(), 2);
  EXPECT_EQ(linhas[1].value(1).toInt(), 1);
  for (const auto& l : linhas) {
    EXPECT_EQ(l.value(2).toInt(), 114400);
    EXPECT_EQ(l.value(3).toInt(), 12480);
    EXPECT_EQ(l.value(4).toInt(), 13);
    EXPECT_EQ(l.value(5).toInt(), 52);
  }
  const auto pressao =
      c.Consulta("SELECT PAS, PAD FROM REGISTROSPRESSAO WHERE NUMEROEXAME = ?", {exame});
  ASSERT_EQ(pressao.size(), 1);
  EXPECT_EQ(pressao[0].value(0).toInt(), 140);
  EXPECT_EQ(pressao[0].value(1).toInt(), 90);
}
