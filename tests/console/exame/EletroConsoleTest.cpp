/*
 * Drives the console window against simulated ECG modules and checks what it shows, what it writes
 * to the settings and what it stores in the database. A test prepares a fresh database and
 * settings, starts a simulator, and passes an AoIniciar hook to EntradaVoranLimitada; the hook
 * clicks controls, waits for signal and closes the window. Answers to dialogs are queued in
 * RespondedorFila before the action that asks, while RoteiroModal handles whole windows. The hook
 * copies what it sees into locals, which are mostly judged after the run. JanelasConsole() is
 * shared state holding replaceable window functions, so it is reset after each run.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>
#include <algorithm>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "../EntradaLimitada.h"
#include "../PassosExame.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "DvlTimer.h"
#include "Espera.h"
#include "ImpressaoOnLine.h"
#include "MedidasTela.h"
#include "Numbers.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimModuloSemFio.h"
#include "SimModuloUSB.h"
#include "SimModuloUSBR2.h"
#include "TAmostraCor.h"
#include "TCanalECG.h"
#include "TCanalPanel.h"
#include "TEletro.h"
#include "TErgometria.h"
#include "TMediasEletro.h"
#include "TPaciente.h"
#include "TPanel.h"
#include "TSQLConnection.h"
#include "Types.h"
#include "VaComm.h"
#include "frmDialogoConfigCanal.h"
#include "frmDialogoConfigGerais.h"
#include "frmMensagemErro.h"
#include "frmRegistros.h"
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
  // Returned for the tests that open the database themselves once the console has ended.
  return base;
}

// Call it before the console runs, so that the new exam gets this patient without anyone filling
// in the patient windows. The name also appears in the print title that the on-line printing test
// expects.
void NovoPacienteEletro() {
  SubstituiJanelasPaciente("Paciente Eletro", 70);
}

SimModuloUSB::Config Acelerado(double vezes) {
  SimModuloUSB::Config c;
  // A multiple of real time: at 10, a minute of signal (60 * 600 samples) arrives in about six
  // seconds.
  c.Velocidade = vezes;
  return c;
}

// A control that has no Color property reads as 0.
TColor CorDe(TpJanelaMonitorECG& j, const char* nome) { return j.Controle(nome)->property("Color").toUInt(); }
// The name must belong to an existing QLabel: findChild gives null otherwise, and the result is
// used at once.
QString RotuloDe(TpJanelaMonitorECG& j, const char* nome) { return j.findChild<QLabel*>(nome)->text(); }

// Pixels of the box's image that are not its black background.
int PixelsTracados(TPanel* caixa) {
  const QImage& imagem = caixa->Imagem();
  int n = 0;
  // The mask drops the alpha byte: opaque black 0xFF000000 becomes 0 and is not counted, while
  // opaque red 0xFFFF0000 leaves 0xFF0000 and adds 1.
  for (int y = 0; y < imagem.height(); ++y)
    for (int x = 0; x < imagem.width(); ++x) n += (imagem.pixel(x, y) & 0xFFFFFF) != 0;
  return n;
}

// ST labels against one snapshot of the module (taken again until no new block came in between).
bool MedidasDoInstantaneo(TpJanelaMonitorECG& j, TMediasEletro& s) {
  // Each pass reads the averages, refreshes the labels and reads the averages again. When the
  // three measures agree in both reads, s holds the values behind the labels. After 20 passes
  // without agreement the result is false and s must not be compared with them.
  for (int i = 0; i < 20; ++i) {
    TMediasEletro antes;
    j.Eletro()->PegaMedias(antes);
    j.AtualizaMedidasST();
    j.Eletro()->PegaMedias(s);
    if (antes.AmplR == s.AmplR && antes.InclST == s.InclST && antes.NivelST == s.NivelST) return true;
  }
  return false;
}

}  // namespace

// Start-up state, heart rate, electrode alarm, mains filter and idle stop in one run. The idle
// stop comes last because it pauses the module that the earlier steps need running.
TEST(EletroConsole, PartidaFrequenciaEletrodosFiltrosEInatividade) {
  PastasNovas pastas;
  PreparaBaseEletro();
  SimModuloUSB modulo(Acelerado(10));
  TParametrosEcg ecg;
  ecg.Bpm = 75;
  modulo.TocaEcg(ecg);
  RespondedorFila respostas;
  // These start at the value their expectation refuses, so a hook that returns early at its ASSERT
  // cannot pass them by default.
  bool semEletro = true, eletrodosVisiveis = true, bateriaVisivel = true;
  int versaoAtual = -1;
  QStringList fcs;
  QList<TColor> coresEletrodos;
  bool filtrosIguais = false, alteracoes = false, filtroNoModulo = true;
  bool rodandoAos610 = false, rodandoAos611 = true, baixoAposNao = false;
  QStringList perguntas;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    ASSERT_NE(janela.Eletro(), nullptr) << "the simulated module was not found";
    semEletro = janela.SemEletro;
    versaoAtual = TSettingsStore(TSettingsStore::ChavePrincipal).ReadInteger("Geral", "Versao Eletro Atual", -1);
    eletrodosVisiveis = janela.Controle("pPanelEletrodos")->isVisibleTo(&janela);
    bateriaVisivel = janela.Controle("pDSProgressBatteryLevel")->isVisibleTo(&janela);
    // A minute of signal at ten times real time.
    EsperaAte([&] { return janela.Eletro()->AmostrasProcessadas() >= 60 * 600; }, 30000);
    // A label without a number converts to 0, so the wait goes on until a real rate within 1 of 75
    // is shown.
    EsperaAte([&] { return std::abs(RotuloDe(janela, "pLabelFC").toInt() - 75) <= 1; }, 15000);
    for (const char* nome : {"pLabelFC", "pLabelFCBarraSuperior", "pPanelHR"}) fcs << RotuloDe(janela, nome);

    // The event is handed to the window directly instead of waiting for the module to send it. The
    // value 0x0012 has bits 1 and 4 set, and the expected result is two red electrode panels,
    // PanelMA and PanelBE, with PanelPD still green.
    janela.TrataMensagemEletro(248, 0x0012);
    for (const char* nome : {"PanelMA", "PanelBE", "PanelPD"}) coresEletrodos << CorDe(janela, nome);

    auto* rede = janela.findChild<QCheckBox*>("pCheckBoxFilRedeGraficos");
    const bool antes = rede->isChecked();
    rede->setChecked(!antes);
    // setChecked() does not emit clicked(), so the click handler is called by hand. It has to
    // carry the new state to the other two boxes, the menu item, the module and the
    // pending-changes flag.
    janela.CliqueFiltro("pCheckBoxFilRedeGraficos", false);
    filtrosIguais = janela.findChild<QCheckBox*>("pCheckBoxFiltroRede")->isChecked() == !antes &&
                    janela.findChild<QCheckBox*>("pCheckBoxFilRedeBarraSup")->isChecked() == !antes &&
                    janela.Acao("pMenuItemFiltroRede")->isChecked() == !antes;
    alteracoes = pFrmDialogoConfigGerais->AlteracoesPendentes;
    filtroNoModulo = janela.Eletro()->FiltroRedeLigado() == !antes;

    // Queued before the click, since the question is asked during it. No keeps the module running,
    // so the other two monitor buttons must still be down afterwards.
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
    // Only the second tick shows the suspension notice, so its OK is queued here and not before
    // the first.
    respostas.Responde(IDOK);
    janela.pWatchdogTimer();
    rodandoAos611 = !janela.Eletro()->Pausado();
    perguntas = respostas.Textos();
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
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

// Takes two records, a pressure and some Borg steps in a single exam, then compares the stored
// rows. The window's own values are noted after each step because the next step overwrites them.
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
  QString pasAposColar, pasAposSair, pasApos400;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    ASSERT_NE(janela.Eletro(), nullptr) << "the simulated module was not found";
    // An interval of 3600 * 1000 ms, one hour, keeps the chronometer from ticking during the test.
    janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
    janela.Acao("pMenuItemNovo")->trigger();
    exame = pErgometria->GetNumeroExame();
    EsperaAte([&] { return janela.Eletro()->AmostrasProcessadas() >= 12 * 600; }, 15000);
    // A short record, a rest record asked while it is pending, then a long one.
    janela.findChild<QPushButton*>("pBotaoRegistroCurto")->click();
    // Pressed without waiting for the first record. The count must still reach 2, which shows that
    // the second request was neither dropped nor merged with the pending one.
    janela.findChild<QPushButton*>("pBotaoRegistroDeRepouso")->click();
    EsperaAte([&] { return RotuloDe(janela, "pPanelNumRegistros") == "2"; }, 15000);

    auto* pas = janela.findChild<QLineEdit*>("pEditPAS");
    pas->setText("120");
    // The button below steps 120 down to 115; further on, the other one takes 298 to 300, the
    // upper limit, and not beyond it.
    janela.findChild<QPushButton*>("pBotaoPASAnterior")->click();
    pressoes << janela.ValorPAS;
    pas->setText("298");
    janela.findChild<QPushButton*>("pBotaoPASProxima")->click();
    pressoes << janela.ValorPAS;
    // With the cursor after 30, typing 1 would make 301, above the limit of 300. The range message
    // appears, gets its OK, and the value stays at 30.
    pas->setText("30");
    pas->setFocus();
    pas->setCursorPosition(2);
    respostas.Responde(IDOK);
    QTest::keyClick(pas, Qt::Key_1);
    pressoes << janela.ValorPAS;
    // "400" typed over 120: the refused last digit gives 120 back, not the "40" typed before it.
    pas->setText("120");
    pas->selectAll();
    respostas.Responde(IDOK);
    QTest::keyClicks(pas, "400");
    pressoes << janela.ValorPAS;
    pasApos400 = pas->text();
    // Text set in one go, as a paste would do, is held to the same range: the field must read 120
    // again right away.
    pas->setText("5000");
    pasAposColar = pas->text();
    pas->setText("");
    pas->clearFocus();
    // The exit handler is called directly, so the result does not depend on the focus change being
    // delivered. An empty field must come out of it as 0.
    janela.pEditPASExit("pEditPAS");
    pasAposSair = pas->text();
    pas->setText("140");
    janela.findChild<QLineEdit*>("pEditPAD")->setText("90");
    janela.findChild<QPushButton*>("pBotaoRegistroPressao")->click();

    janela.findChild<QPushButton*>("pBotaoBorgAnterior")->click();
    borg7 = RotuloDe(janela, "pPanelBorg");
    // Twenty steps up from 7 would reach 27, so this also shows that the scale stops at 20.
    for (int i = 0; i < 20; ++i) janela.findChild<QPushButton*>("pBotaoBorgProxima")->click();
    borgMais = RotuloDe(janela, "pPanelBorg");

    respostas.Responde(IDYES);  // save the exam
    janela.Acao("pMenuItemFechar")->trigger();
    perguntas = respostas.Textos();
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_EQ(pressoes, (QList<int>{115, 300, 30, 120}));
  EXPECT_EQ(pasApos400, "120");
  EXPECT_EQ(pasAposColar, "120");
  EXPECT_EQ(pasAposSair, "0");
  EXPECT_EQ(borg7, "7");
  EXPECT_EQ(borgMais, "20");
  // The list of texts does not carry the captions, so the question itself is looked up to check
  // its title.
  const auto foraDeFaixa = std::find_if(
      respostas.Perguntas().begin(), respostas.Perguntas().end(),
      [](const PerguntaDialogo& p) { return p.texto == "O valor digitado deve estar entre 0 e 300."; });
  ASSERT_NE(foraDeFaixa, respostas.Perguntas().end()) << perguntas.join("|").toStdString();
  EXPECT_EQ(foraDeFaixa->titulo, "Valor fora de faixa");

  // Read back over a connection of the test's own, so that stored rows are checked and not what
  // the window holds in memory.
  ConexaoBase c(base);
  const auto linhas = c.Consulta(
      "SELECT TIPOREGISTRO, CANALRITMO, OCTET_LENGTH(AMOSTRAS), OCTET_LENGTH(MEDIAS), OCTET_LENGTH(SENSIBILIDADE), "
      "OCTET_LENGTH(CORES), ESTAGIO FROM REGISTROS WHERE NUMEROEXAME = ? ORDER BY NUMEROREGISTRO",
      {exame});
  ASSERT_EQ(linhas.size(), 2);
  EXPECT_EQ(linhas[0].value(0).toInt(), 0);
  EXPECT_EQ(linhas[1].value(0).toInt(), 2);
  EXPECT_EQ(linhas[1].value(1).toInt(), 1);
  // The sizes are the same for both kinds of record and are multiples of the 13 channels, 0 to 12:
  // 114400 = 13 * 8800, 12480 = 13 * 960, and 52 = 13 * 4.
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

// A single run through the averaged beats, ST labels, fiducial window, page switch, paint bucket,
// freeze and minimize. The steps share the configuration form, so a step that changes units or
// measures puts them back, and the variables aceita and ondeAplicar set how the replaced windows
// answer next.
TEST(EletroConsole, MediasMedidasSTFiduciaisEBalde) {
  PastasNovas pastas;
  PreparaBaseEletro();
  TSettingsStore configuracao(TSettingsStore::ChavePrincipal);
  // Lets a minimize stop the module, so that the last step can tell a module the user paused from
  // one that a restore should start again.
  configuracao.WriteBool("Geral", "PararECGAoMinimizar", true);
  configuracao.WriteBool("Geral", "TelaGraficosVisivel", false);
  SimModuloUSB modulo(Acelerado(10));
  TParametrosEcg ecg;
  ecg.Bpm = 75;
  modulo.TocaEcg(ecg);
  QStringList titulos;
  QList<TDadosFiduciais> pedidos;
  bool aceita = true;
  // Replaces the fiducial window. It notes the title and the data offered, then either fills in
  // four values and returns true, as OK would, or returns false as Cancel. It reads aceita by
  // reference, so the hook can switch the answer between two clicks.
  JanelasConsole().AjusteFiduciais = [&](QWidget*, const QString& titulo, TDadosFiduciais& d) {
    titulos << titulo;
    pedidos << d;
    if (!aceita) return false;
    d.ModoJY = 1;
    d.PosicaoISP = -21;
    d.PosicaoPTJ = 23;
    d.DistanciaJY = 37;
    return true;
  };
  // The answer of the replaced colour window: 1 applies the colour to the paper, 0 to the screen,
  // and -1 cancels. It is captured by reference and changed before each use of the bucket.
  int ondeAplicar = 1;
  JanelasConsole().CorDoTracado = [&](QWidget*) { return ondeAplicar; };
  RespondedorFila respostas;

  bool medias = false, instantaneoMv = false, instantaneoMm = false;
  TMediasEletro mv, mm;
  QStringList rotulosMv, rotulosMm;
  int pixelsAntes = -1, pixelsDepois = -1;
  TFiduciais aposOk, aposCancelar;
  QString nomeCanal1, painelGraficos, painelDeVolta;
  QList<bool> baldes;
  int papel2 = 0, tela2 = 0, papel2AposTela = 0;
  bool tela2AposPapel = false;
  bool pausadoAposRestaurar = false, ritmoMudou = false;
  QString legendaCongelado;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    ASSERT_NE(janela.Eletro(), nullptr) << "the simulated module was not found: "
                                        << respostas.Textos().join("|").toStdString();
    TMediasEletro s;
    // PegaMedias() gives true once the module has averaged beats; the labels and drawings below
    // have nothing to show before that.
    medias = EsperaAte([&] { return janela.Eletro()->PegaMedias(s); }, 30000);
    janela.Acao("pMenuItemMedias")->trigger();
    QTest::qWait(50);
    // Event 252 in mV, then in mm with the slope as the second measure.
    instantaneoMv = MedidasDoInstantaneo(janela, mv);
    for (const char* nome : {"pLabelNomeMedidaTela1DI", "pLabelNomeMedidaTela2CM5", "pStaticTextUnidade",
                             "pLabelMedidaTela1DI", "pLabelMedidaTela2CM5", "pLabelMedidaTela1Graficos"})
      rotulosMv << RotuloDe(janela, nome);
    pFrmDialogoConfigGerais->UnidadeAmplitude = 1;
    pFrmDialogoConfigGerais->Medida[1] = 3;
    instantaneoMm = MedidasDoInstantaneo(janela, mm);
    for (const char* nome : {"pLabelNomeMedidaTela2DI", "pStaticTextUnidade", "pLabelMedidaTela1V1",
                             "pLabelMedidaTela2V1"})
      rotulosMm << RotuloDe(janela, nome);
    // Back to mV and to the ST level as second measure, so that the later steps do not run with
    // the changed units.
    pFrmDialogoConfigGerais->UnidadeAmplitude = 0;
    pFrmDialogoConfigGerais->Medida[1] = 1;

    // Event 253 drew the beats on the limb column; a repaint draws them again.
    auto* limbo = janela.findChild<TPanel*>("pPanelMedias1");
    pixelsAntes = PixelsTracados(limbo);
    // The image after this repaint must hold beats again without a new event 253, so the drawing
    // has to come from averages the window still keeps.
    limbo->Repinta();
    QCoreApplication::processEvents();
    pixelsDepois = PixelsTracados(limbo);

    // A click on the boundary of rows 1 and 2 of the limb column opens lead 1; Cancel changes nothing.
    const int h = limbo->height() / 6;
    QTest::mouseClick(limbo, Qt::LeftButton, {}, QPoint(20, 2 * h));
    aposOk = janela.Eletro()->GetFiduciais();
    // From here on the replaced window answers as Cancel. The fiducials read after the second
    // click must still be those accepted by the first.
    aceita = false;
    QTest::mouseClick(janela.findChild<TPanel*>("pPanelMediaDobrada"), Qt::LeftButton, {}, QPoint(20, 20));
    aposCancelar = janela.Eletro()->GetFiduciais();
    nomeCanal1 = pDataModuleTolvex->NomesCanais[1];

    // The screen switch lends the graphs lead's beat to the graphs page and takes it back.
    const int k = pFrmDialogoConfigGerais->CanalGrafico[0];
    // The same menu item goes to the graphs page and, triggered again, comes back; the panel of
    // the beat is read after each switch, because both switches have to move it.
    janela.Acao("pMenuItemGraficosMet")->trigger();
    painelGraficos = janela.Media(k)->Painel()->objectName();
    janela.Acao("pMenuItemGraficosMet")->trigger();
    painelDeVolta = janela.Media(k)->Painel()->objectName();

    // Paint bucket: paper only, then screen only, then a cancelled choice.
    janela.Controle("pPanelCorTracado")->setProperty("Color", static_cast<uint>(clRed));
    auto* balde = janela.findChild<QPushButton*>("pBotaoBalde");
    auto* baldeGraficos = janela.findChild<QPushButton*>("pBotaoBaldeGraficos");
    auto* esquerdo = janela.findChild<TPanel*>("pPanelEsquerdoCanais");
    // Kept to show that painting for paper leaves the screen colour of lead 2 alone.
    const int telaAntes = pFrmDialogoConfigGerais->CanalTela[2];
    balde->click();
    baldes << balde->isChecked() << baldeGraficos->isChecked();
    // The y lies three pixels below the top of row 2, clear of the boundary between rows, so the
    // click paints lead 2.
    QTest::mouseClick(esquerdo, Qt::LeftButton, {}, QPoint(20, 2 * (esquerdo->height() / 6) + 3));
    papel2 = pFrmDialogoConfigGerais->CanalPapel[2];
    tela2AposPapel = pFrmDialogoConfigGerais->CanalTela[2] == telaAntes;
    // The bucket is still down after painting, and the matching button on the graphs page lifts
    // it: the two buttons act as one.
    baldeGraficos->click();
    baldes << balde->isChecked();
    // Lime now goes to the screen alone, so the paper colour read afterwards must still be the red
    // of the first pass.
    ondeAplicar = 0;
    janela.Controle("pPanelCorTracado")->setProperty("Color", static_cast<uint>(clLime));
    balde->click();
    QTest::mouseClick(esquerdo, Qt::LeftButton, {}, QPoint(20, 2 * (esquerdo->height() / 6) + 3));
    tela2 = pFrmDialogoConfigGerais->CanalTela[2];
    papel2AposTela = pFrmDialogoConfigGerais->CanalPapel[2];
    // Lifts the bucket first, so that the next click picks it up again and asks where to apply the
    // colour. With -1 as the answer, neither button may stay down.
    balde->click();
    ondeAplicar = -1;
    balde->click();
    baldes << balde->isChecked() << baldeGraficos->isChecked();

    // Freezing leaves the rhythm strip running.
    janela.findChild<QPushButton*>("pSpeedButtonCongelar")->click();
    legendaCongelado = janela.findChild<QPushButton*>("pSpeedButtonCongelar")->text();
    auto* painelRitmo = janela.findChild<TPanel*>("pPanelInferiorRitmo");
    // A deep copy, so that the comparison is with the strip as it was at the freeze, whatever the
    // panel draws into its image later.
    const QImage ritmoCongelado = painelRitmo->Imagem().copy();
    ritmoMudou = EsperaAte([&] { return painelRitmo->Imagem() != ritmoCongelado; }, 10000);
    janela.findChild<QPushButton*>("pSpeedButtonCongelar")->click();

    // A module paused by the user stays paused across a minimize and restore.
    respostas.Responde(IDYES);
    janela.findChild<QPushButton*>("pSpeedButtonMonitor")->click();
    janela.setWindowState(Qt::WindowMinimized);
    janela.setWindowState(Qt::WindowMaximized);
    pausadoAposRestaurar = janela.Eletro()->Pausado();
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  ASSERT_TRUE(medias);
  ASSERT_TRUE(instantaneoMv);
  // Index 0 is DI and index 12 is CM5. The first measure on the graphs page follows channel 1,
  // hence AmplR[1].
  EXPECT_EQ(rotulosMv, (QStringList{"AmpR", "STY", "mV", FormataMedidaTela(mv.AmplR[0]),
                                    FormataMedidaTela(mv.NivelST[12]), FormataMedidaTela(mv.AmplR[1])}));
  ASSERT_TRUE(instantaneoMm);
  // Index 6 is V1. Amplitudes in mm are the mV values times 10, so an R wave of 1.2 mV must read
  // as 12, while the slope stays in mV/s and is not scaled.
  EXPECT_EQ(rotulosMm, (QStringList{"IncST", "mm, mV/s", FormataMedidaTela(10 * mm.AmplR[6]),
                                    FormataMedidaTela(mm.InclST[6])}));
  // The exact drawing depends on the signal, so 50 pixels serve only to tell drawn beats from an
  // empty box.
  EXPECT_GT(pixelsAntes, 50);
  EXPECT_GT(pixelsDepois, 50);
  ASSERT_EQ(titulos.size(), 2);
  EXPECT_EQ(titulos[0], "Ajuste dos Pontos Fiduciais - " + nomeCanal1);
  EXPECT_GT(pedidos[0].Media.size(), 100u);
  EXPECT_EQ(aposOk.ModoJY, 1);
  EXPECT_EQ(aposOk.PosicaoISP, -21);
  EXPECT_EQ(aposOk.PosicaoPTJ, 23);
  EXPECT_EQ(aposOk.DistanciaJY, 37);
  // These are the values of the earlier OK and not start-up ones, so they show that Cancel keeps
  // the latest accepted state.
  EXPECT_EQ(aposCancelar.PosicaoISP, -21);
  EXPECT_EQ(aposCancelar.DistanciaJY, 37);
  EXPECT_EQ(painelGraficos, "pPanelMedia1Derivacao");
  EXPECT_EQ(painelDeVolta, "pPanelMedias1");
  EXPECT_EQ(baldes, (QList<bool>{true, true, false, false, false}));
  EXPECT_EQ(papel2, static_cast<int>(clRed));
  EXPECT_TRUE(tela2AposPapel);
  EXPECT_EQ(tela2, static_cast<int>(clLime));
  EXPECT_EQ(papel2AposTela, static_cast<int>(clRed));
  EXPECT_EQ(legendaCongelado, "Descongelar");
  EXPECT_TRUE(ritmoMudou);
  EXPECT_TRUE(pausadoAposRestaurar);
}

// Records printed on line as they complete (S,S → pair, L → current), then a record whose post
// fails: the error form shows line 9087 and the record buttons stay enabled; last, the exam's
// module kind changes and 1 mV keeps its height on the averaged beats.
TEST(EletroConsole, ImpressaoOnLineERegistroComFalhaAoGravar) {
  PastasNovas pastas;
  PreparaBaseEletro();
  SimModuloUSB modulo(Acelerado(10));
  modulo.TocaEcg({});
  NovoPacienteEletro();
  RespondedorFila respostas;
  QList<int> secoes;
  QStringList titulos;
  QString erro, registrosAposFalha;
  bool botoesHabilitados = false;
  int formsDeErro = 0;
  QList<int> alturasUSB, alturasR2;
  float amplitudeR2 = 0;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    ASSERT_NE(janela.Eletro(), nullptr) << "the simulated module was not found";
    janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
    janela.Acao("pMenuItemNovo")->trigger();
    EsperaAte([&] { return janela.Eletro()->AmostrasProcessadas() >= 12 * 600; }, 15000);
    // Both functions are replaced before the box is ticked, so no real printer is needed and each
    // print is just noted.
    JanelasConsole().ExisteImpressora = [] { return true; };
    JanelasConsole().ImprimeRegistroOnLine = [&](QWidget*, int secao, const QString& titulo, int) {
      secoes << secao;
      titulos << titulo;
    };
    janela.findChild<QCheckBox*>("pCheckBoxImpressaoOnLine")->setChecked(true);
    // Waits for the record count before returning, so that one record is complete before the next
    // is asked for and the pairing does not depend on timing.
    const auto registra = [&](const char* botao, const QString& total) {
      janela.findChild<QPushButton*>(botao)->click();
      EsperaAte([&] { return RotuloDe(janela, "pPanelNumRegistros") == total; }, 15000);
    };
    registra("pBotaoRegistroCurto", "1");
    registra("pBotaoRegistroCurto", "2");
    registra("pBotaoRegistroLongo", "3");

    // The exception makes the post fail as a database error would. The count must stay at 3, and
    // the handler is removed once the error form has been answered.
    pDataModuleTolvex->pTableRegistros.BeforePost = [](TClientDataSet&) {
      throw std::runtime_error("falha forçada");
    };
    // Made before the record is asked for, because the error form opens later, while EsperaAte is
    // waiting. The message is read before the click that closes the form.
    RoteiroModal roteiro({[&](QWidget*) {
      erro = pDataModuleTolvex->pFrmMensagemErro()->pMemoMensagem->toPlainText();
      QTest::mouseClick(pDataModuleTolvex->pFrmMensagemErro()->pBotaoSair, Qt::LeftButton);
    }});
    janela.findChild<QPushButton*>("pBotaoRegistroCurto")->click();
    EsperaAte([&] { return roteiro.Executados() == 1; }, 15000);
    formsDeErro = roteiro.Executados();
    pDataModuleTolvex->pTableRegistros.BeforePost = nullptr;
    registrosAposFalha = RotuloDe(janela, "pPanelNumRegistros");
    // Starts true and is combined with each button in turn, so a single disabled one makes the
    // result false.
    botoesHabilitados = true;
    for (const char* nome : {"pBotaoRegistroCurto", "pBotaoRegistroLongo", "pBotaoRegistroDeRepouso", "pBotaoFase",
                             "pBotaoControles"})
      botoesHabilitados = botoesHabilitados && janela.Habilitado(nome);

    // The exam's module kind changes (200 → 384 units per mV): 1 mV keeps its height on every beat.
    const auto alturas = [&] {
      // Units per mV divided by units per pixel give the height of 1 mV in pixels. If 200 units at
      // 5 per pixel make 40 pixels, a module with 384 units needs 9.6 per pixel for the same 40.
      const float mv = pFrmDialogoConfigGerais->Amplitude1mV;
      return QList<int>{qRound(mv / janela.Media(0)->UnidadesPorPixel()), qRound(mv / janela.Media(12)->UnidadesPorPixel()),
                        qRound(mv / janela.MediaDobrada()->UnidadesPorPixel())};
    };
    alturasUSB = alturas();
    TClientDataSet& erg = pDataModuleTolvex->pTableErgometrias;
    erg.Edit();
    erg.FieldByName("ELETRO").SetAsString("DVW USBR2");
    erg.Post();
    // Changing the exam row does not prove anything by itself; this call makes the window take
    // over the new kind, with its amplitude of 384 and new scales for the beats.
    janela.AjustaEletroDoExame();
    amplitudeR2 = pFrmDialogoConfigGerais->Amplitude1mV;
    alturasR2 = alturas();

    respostas.Responde(IDNO);  // do not save the exam
    janela.Acao("pMenuItemFechar")->trigger();
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  // Three records give two prints: the first short one waits for the second to make a pair, and
  // the long one is printed by itself.
  EXPECT_EQ(secoes, (QList<int>{static_cast<int>(SecaoOnLine::Par), static_cast<int>(SecaoOnLine::Atual)}));
  for (const QString& t : titulos) EXPECT_EQ(t, "Registro Voran - Paciente Eletro");
  EXPECT_EQ(formsDeErro, 1);
  EXPECT_TRUE(erro.contains("9087")) << erro.toStdString();
  EXPECT_EQ(registrosAposFalha, "3");
  EXPECT_TRUE(botoesHabilitados);
  EXPECT_EQ(amplitudeR2, 384);
  ASSERT_EQ(alturasUSB.size(), 3);
  EXPECT_GT(alturasUSB[0], 10);
  EXPECT_EQ(alturasUSB[1], alturasUSB[0]);
  // The doubled beat is twice as tall, give or take a pixel of rounding: 20.4 rounds to 20, while
  // twice that, 40.8, rounds to 41.
  EXPECT_NEAR(alturasUSB[2], 2 * alturasUSB[0], 1);
  EXPECT_EQ(alturasR2, alturasUSB);
}

// The wireless module on its Bluetooth port, shown: start-up, heart rate and battery, and a link
// that goes silent ends in the read error the watchdog reconnects on.
TEST(EletroConsole, ModuloSemFioNaPortaBluetooth) {
  PastasNovas pastas;
  PreparaBaseEletro();
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  // Version 3 with port 5 must match the simulator, which is created on the same port; otherwise
  // start-up would look for the module elsewhere.
  registro.WriteInteger("Geral", "Versao Eletro", 3);
  registro.WriteInteger("Geral", "Porta Eletro", 5);
  SimModuloSemFio modulo(ModuloSemFioConsole(5));
  ASSERT_TRUE(modulo.Valido());
  TParametrosEcg ecg;
  ecg.Bpm = 75;
  modulo.TocaEcg(ecg);
  modulo.DefineBateria(50, false);
  RespondedorFila respostas;
  bool semEletro = true, bateriaVisivel = false, erroLeitura = false;
  QString fc;
  TColor corBateria = 0;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    semEletro = janela.SemEletro;
    // When no module was found these steps are skipped but the window is still closed; the failure
    // is reported after the run, together with the dialogs that were shown.
    if (!semEletro) {
      bateriaVisivel = janela.Controle("pDSProgressBatteryLevel")->isVisibleTo(&janela);
      EsperaAte([&] { return std::abs(RotuloDe(janela, "pLabelFC").toInt() - 75) <= 1; }, 30000);
      fc = RotuloDe(janela, "pLabelFC");
      // With the timer stopped, the tick runs just once, where it is called, to bring the battery
      // colour up to date. It also keeps a reconnection from clearing the read error awaited after
      // the silence.
      janela.pWatchdog->stop();
      janela.pWatchdogTimer();
      corBateria = CorDe(janela, "pDSProgressBatteryLevel");
      modulo.Silencio(true);
      erroLeitura = EsperaAte([&] { return janela.Eletro()->CodigoErro() == ErroLeituraDados; }, 30000);
    }
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  ASSERT_FALSE(semEletro) << respostas.Textos().join("|").toStdString();
  EXPECT_EQ(registro.ReadInteger("Geral", "Versao Eletro Atual", -1), 3);
  EXPECT_TRUE(bateriaVisivel);
  EXPECT_NEAR(fc.toInt(), 75, 1);
  EXPECT_EQ(corBateria, clYellow);
  EXPECT_TRUE(erroLeitura);
}

// Start-ups that find the module elsewhere than the settings say: the automatic search with no wired
// module on the bus reaches the wireless module behind its receiver; the Bluetooth module set on
// COM5, whose device is gone, is found on COM7 by the port trial. The window stores what it found
// and monitors.
TEST(EletroConsole, PartidaAchaOModuloEGravaOQueAchou) {
  struct Caso {
    const char* Nome;
    // Version 0 asks for the automatic search. A module port of 0 puts the simulated module behind
    // its receiver instead of on a Bluetooth port.
    int Versao, PortaConfigurada, PortaDoModulo;
    // The setting that start-up has to rewrite; Gravado is the value it must hold after the run.
    const char* Chave;
    int Gravado;
  };
  const Caso casos[] = {
      {"busca automática até o receptor", 0, 1, 0, "Versao Eletro Atual", 4},
      {"Bluetooth achado na COM7", 3, 5, 7, "Porta Eletro", 7},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    PastasNovas pastas;
    BarramentoUsbCurto barramento;
    PreparaBaseEletro();
    TSettingsStore registro(TSettingsStore::ChavePrincipal);
    registro.WriteInteger("Geral", "Versao Eletro", caso.Versao);
    // Cleared first, so that the 4 expected in the first case can only have been written by the
    // start-up under test.
    registro.WriteInteger("Geral", "Versao Eletro Atual", 0);
    registro.WriteInteger("Geral", "Porta Eletro", caso.PortaConfigurada);
    // The configured port is linked to a device that is not there.
    QFile::link(pastas.raiz + "/nada", PastaPortas() + "/COM5");
    SimModuloSemFio modulo(ModuloSemFioConsole(caso.PortaDoModulo));
    ASSERT_TRUE(modulo.Valido());
    modulo.TocaEcg({});
    RespondedorFila respostas;
    QStringList portas;
    bool semEletro = true, monitorando = false, botaoAbaixado = false;
    OpcoesEntradaVoran opcoes;
    opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
      janela.ListaPortasCOM(portas);
      semEletro = janela.SemEletro;
      if (!semEletro) {
        // Counts from the present value: 600 further samples are one second of new signal, so what
        // arrived during start-up is not enough.
        const auto antes = janela.Eletro()->AmostrasProcessadas();
        monitorando = EsperaAte([&] { return janela.Eletro()->AmostrasProcessadas() > antes + 600; }, 30000) &&
                      !janela.Eletro()->Pausado();
        botaoAbaixado = janela.findChild<QPushButton*>("pSpeedButtonMonitor")->isChecked();
      }
      respostas.Responde(IDYES);
      janela.close();
    };
    EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
    JanelasConsole() = {};
    // The port list is checked only for the case with a Bluetooth port, and sorted because its
    // order is not at stake.
    if (caso.PortaDoModulo != 0) {
      portas.sort();
      EXPECT_EQ(portas, (QStringList{"COM1:", "COM5:", "COM7:"}));
    }
    // An ASSERT leaves the whole test, so a failure in the first case also keeps the second from
    // running.
    ASSERT_FALSE(semEletro) << respostas.Textos().join("|").toStdString();
    EXPECT_TRUE(monitorando);
    EXPECT_TRUE(botaoAbaixado);
    EXPECT_EQ(TSettingsStore(TSettingsStore::ChavePrincipal).ReadInteger("Geral", caso.Chave, -1),
              caso.Gravado);
  }
}

// The lead buttons at 12 leads: DIII opens unticked; Cancel keeps everything; OK makes it the
// rhythm and heart-rate channel with its colour and gain; the rhythm strip's button then opens DIII.
TEST(EletroConsole, BotoesDosCanaisAbremOCanalEAplicamODialogo) {
  PastasNovas pastas;
  PreparaBaseEletro();
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  // Channel 1 starts with both roles, so the dialog of channel 2 has to open with its two boxes
  // unticked and free to be ticked.
  registro.WriteInteger("Geral", "NumeroDerivacoes", 12);
  registro.WriteInteger("Geral", "NumeroCanalFCMedia", 1);
  registro.WriteInteger("Registro", "NumeroCanalRitmo", 1);
  registro.WriteBool("Geral", "TelaGraficosVisivel", false);
  SimModuloUSB modulo(Acelerado(10));
  TParametrosEcg ecg;
  ecg.Bpm = 75;
  modulo.TocaEcg(ecg);
  RespondedorFila respostas;

  // What the channel dialog showed on opening, before the test changed anything in it.
  struct Abertura {
    QString Titulo;
    bool Ritmo = false, RitmoHabilitado = false, FC = false, FCHabilitado = false;
    int Ganho = -1;
  };
  QList<Abertura> aberturas;
  // Used first by each of the three window handlers, so aberturas holds the openings in order: the
  // cancelled one, the accepted one and the one from the rhythm strip.
  const auto le = [&](QWidget* w) {
    auto* d = qobject_cast<TpFrmDialogoConfigCanal*>(w);
    aberturas << Abertura{d->windowTitle(), d->pCheckBoxRitmo->isChecked(), d->pCheckBoxRitmo->isEnabled(),
                          d->pCheckBoxFCMedia->isChecked(), d->pCheckBoxFCMedia->isEnabled(),
                          d->pComboBoxSensibilidade->currentIndex()};
    return d;
  };
  // Makes the same changes and then presses the button it is given, so the cancelled and the
  // accepted round differ in nothing but that button.
  const auto altera = [](TpFrmDialogoConfigCanal* d, QPushButton* fim) {
    d->pCheckBoxRitmo->setChecked(true);
    d->pCheckBoxFCMedia->setChecked(true);
    // Index 2 of the list is a gain of 20; the dialog opens at index 1, a gain of 10.
    d->pComboBoxSensibilidade->setCurrentIndex(2);
    d->pShapeCorTracadoTela->DefineCor(clRed);
    d->pShapeCorTracadoPapel->DefineCor(clBlue);
    fim->click();
  };
  bool medias = false, pendenteAposCancelar = true, pendenteAposOk = false, habilitado = false;
  int ritmoAposCancelar = -1, ganhoAposCancelar = -1;
  bool telaAposCancelar = false;
  int ritmo = -1, fc = -1, ganho = -1, canalDaFaixa = -1, tela = -1, papel = -1;
  TColor corDaFaixa = 0;
  QStringList rotulos;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    ASSERT_NE(janela.Eletro(), nullptr) << "the simulated module was not found: "
                                        << respostas.Textos().join("|").toStdString();
    TMediasEletro s;
    medias = EsperaAte([&] { return janela.Eletro()->PegaMedias(s); }, 30000);
    janela.DesenhaMedias();
    auto* diii = janela.findChild<QPushButton*>("pBotaoConfiguraCanal2");
    habilitado = diii->isEnabled();
    const int telaAntes = pFrmDialogoConfigGerais->CanalTela[2];
    // Cleared so that the flag read after each round tells whether that round set it.
    pFrmDialogoConfigGerais->AlteracoesPendentes = false;
    {
      // The braces end this RoteiroModal before the next one is made, so each window is answered
      // by its own handler.
      RoteiroModal cancela({[&](QWidget* w) {
        TpFrmDialogoConfigCanal* d = le(w);
        altera(d, d->pBotaoCancelar);
      }});
      diii->click();
    }
    pendenteAposCancelar = pFrmDialogoConfigGerais->AlteracoesPendentes;
    ritmoAposCancelar = pFrmDialogoConfigGerais->NumeroCanalRitmo;
    ganhoAposCancelar = janela.Eletro()->GetGanho(2);
    telaAposCancelar = pFrmDialogoConfigGerais->CanalTela[2] == telaAntes;
    {
      RoteiroModal ok({[&](QWidget* w) {
        TpFrmDialogoConfigCanal* d = le(w);
        altera(d, d->pBotaoOK);
      }});
      diii->click();
    }
    pendenteAposOk = pFrmDialogoConfigGerais->AlteracoesPendentes;
    ritmo = pFrmDialogoConfigGerais->NumeroCanalRitmo;
    fc = pFrmDialogoConfigGerais->NumeroCanalFCMedia;
    ganho = janela.Eletro()->GetGanho(2);
    tela = pFrmDialogoConfigGerais->CanalTela[2];
    papel = pFrmDialogoConfigGerais->CanalPapel[2];
    // Strip 12 is the rhythm strip. It has no fixed lead, so after OK it must report channel 2
    // with the new screen colour and name.
    canalDaFaixa = janela.CanalDaFaixa(12)->PegaCanal();
    corDaFaixa = janela.CanalDaFaixa(12)->PegaCor();
    // pStaticTextCM5 keeps its object name but has to show DIII now, because the label follows the
    // channel on the strip.
    for (const char* nome : {"pLabelSensibilidadeDIII", "pLabelSensibilidadeRitmo", "pStaticTextCM5"})
      rotulos << janela.Controle(nome)->property("text").toString();
    rotulos << janela.findChild<QPushButton*>("pBotaoConfiguraCanal12")->text() << janela.CanalDaFaixa(12)->PegaNome();
    {
      RoteiroModal olha({[&](QWidget* w) { le(w)->pBotaoCancelar->click(); }});
      janela.findChild<QPushButton*>("pBotaoConfiguraCanal12")->click();
    }
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_TRUE(medias);
  EXPECT_TRUE(habilitado);
  ASSERT_EQ(aberturas.size(), 3);
  for (int i : {0, 1}) {
    EXPECT_EQ(aberturas[i].Titulo, "Canal DIII");
    EXPECT_FALSE(aberturas[i].Ritmo);
    EXPECT_TRUE(aberturas[i].RitmoHabilitado);
    EXPECT_FALSE(aberturas[i].FC);
    EXPECT_TRUE(aberturas[i].FCHabilitado);
    EXPECT_EQ(aberturas[i].Ganho, 1);
  }
  EXPECT_FALSE(pendenteAposCancelar);
  EXPECT_EQ(ritmoAposCancelar, 1);
  EXPECT_EQ(ganhoAposCancelar, 10);
  EXPECT_TRUE(telaAposCancelar);
  EXPECT_TRUE(pendenteAposOk);
  EXPECT_EQ(ritmo, 2);
  EXPECT_EQ(fc, 2);
  EXPECT_EQ(ganho, 20);
  EXPECT_EQ(tela, static_cast<int>(clRed));
  EXPECT_EQ(papel, static_cast<int>(clBlue));
  EXPECT_EQ(canalDaFaixa, 2);
  EXPECT_EQ(corDaFaixa, clRed);
  EXPECT_EQ(rotulos, (QStringList{"20", "20", "DIII", "DIII", "DIII"}));
  // The rhythm strip's button opens the channel it shows, already the rhythm and heart-rate channel.
  EXPECT_EQ(aberturas[2].Titulo, "Canal DIII");
  EXPECT_TRUE(aberturas[2].Ritmo);
  // A lead that already has a role shows it ticked and locked: the role moves by ticking the box
  // in another lead's dialog, so there is always a channel for it.
  EXPECT_FALSE(aberturas[2].RitmoHabilitado);
  EXPECT_TRUE(aberturas[2].FC);
  EXPECT_FALSE(aberturas[2].FCHabilitado);
  EXPECT_EQ(aberturas[2].Ganho, 2);
}

// An exam recorded on each kind of module, each with its own serial number, and reviewed on a
// workstation without a module: the rest record is drawn at 10 mm per mV of that module.
TEST(EletroConsole, ExameDeCadaModuloRevistoSemModuloA10mmPorMv) {
  struct Caso {
    const char* Nome;
    int Versao, Porta;
    int Unidades1mV;  // the simulated module's units per mV
  };
  const Caso casos[] = {
      {"USB", 1, 1, 200}, {"USB R2", 2, 1, 384}, {"Bluetooth", 3, 5, 384}, {"Skyvane", 4, 1, 384}};
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    PastasNovas pastas;
    BarramentoUsbCurto barramento;
    const QString base = PreparaBaseEletro();
    TSettingsStore registro(TSettingsStore::ChavePrincipal);
    registro.WriteInteger("Geral", "Versao Eletro", caso.Versao);
    registro.WriteInteger("Geral", "Versao Eletro Atual", caso.Versao);
    registro.WriteInteger("Geral", "Porta Eletro", caso.Porta);
    NovoPacienteEletro();
    RespondedorFila respostas;
    int exame = 0;
    QString eletroDoExame;
    {
      // One of the three is created for each case. They live in this block so that the simulator
      // is gone before the review run, which must find no module.
      std::unique_ptr<SimModuloUSB> usb;
      std::unique_ptr<SimModuloUSBR2> r2;
      std::unique_ptr<SimModuloSemFio> semFio;
      if (caso.Versao == 1) usb = std::make_unique<SimModuloUSB>(ModuloRapido());
      if (caso.Versao == 2) {
        SimModuloUSBR2::Config c;
        c.Velocidade = 10;
        r2 = std::make_unique<SimModuloUSBR2>(c);
      }
      // Version 3 is reached on port 5, the one set in the case; version 4 gets port 0, the module
      // behind its receiver.
      if (caso.Versao >= 3) semFio = std::make_unique<SimModuloSemFio>(ModuloSemFioConsole(caso.Versao == 3 ? 5 : 0));
      OpcoesEntradaVoran opcoes;
      opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
        ASSERT_NE(janela.Eletro(), nullptr) << respostas.Textos().join("|").toStdString();
        janela.Acao("pMenuItemNovo")->trigger();
        exame = pErgometria->GetNumeroExame();
        // Kept to name the stored module kind in the message if the height check fails.
        eletroDoExame = pDataModuleTolvex->pTableErgometrias.FieldByName("ELETRO").AsString();
        EsperaAte([&] { return janela.Eletro()->AmostrasProcessadas() >= 12 * 600; }, 30000);
        janela.findChild<QPushButton*>("pBotaoRegistroDeRepouso")->click();
        EsperaAte([&] { return RotuloDe(janela, "pPanelNumRegistros") == "1"; }, 30000);
        respostas.Responde(IDYES);  // save the exam
        janela.Acao("pMenuItemFechar")->trigger();
        respostas.Responde(IDYES);
        janela.close();
      };
      EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
      JanelasConsole() = {};
    }
    ASSERT_GT(exame, 0);
    {
      // Makes sure there is a record to review before the second run, and closes the connection
      // before the console opens the database again.
      ConexaoBase c(base);
      ASSERT_EQ(c.Consulta("SELECT 1 FROM REGISTROS WHERE NUMEROEXAME = ?", {exame}).size(), 1);
      c.Close();
    }
    // The review workstation: no module, and the automatic module choice.
    registro.WriteInteger("Geral", "Versao Eletro", 0);
    registro.WriteInteger("Geral", "Versao Eletro Atual", 0);
    JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };  // the one exam of the database
    bool semEletro = false;
    int alturaMv = 0, pxPorCm = 0;
    OpcoesEntradaVoran opcoes;
    opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
      semEletro = janela.SemEletro;
      janela.Acao("pMenuItemAbrir")->trigger();
      // The exam is already open here; the handler has to be ready before the records window is
      // triggered.
      RoteiroModal roteiro({[&](QWidget* w) {
        auto* registros = dynamic_cast<TpFrmRegistros*>(w);
        ASSERT_NE(registros, nullptr);
        ASSERT_NE(registros->CanaisRegistro[1], nullptr);
        const TCanalPanel& canal = *registros->CanaisRegistro[1];
        // Screen y grows downwards, so the y of zero minus the y of 1 mV is a positive height. If
        // zero lies at 100 and 384 units at 60, the height is 40 pixels, which must match the
        // pixels of one centimetre.
        alturaMv = canal.AlturaDe(0) - canal.AlturaDe(caso.Unidades1mV);
        pxPorCm = qRound(pFrmDialogoConfigGerais->PegaPxPorCm_Altura());
        registros->pToolbarButtonSair->click();
      }});
      janela.Acao("pMenuItemRegistros")->trigger();
      for (int i = 0; i < 3; ++i) respostas.Responde(IDYES);
      janela.Acao("pMenuItemSair")->trigger();
    };
    EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
    JanelasConsole() = {};
    EXPECT_TRUE(semEletro);
    // Keeps the next check meaningful: without a real scale, a height of 0 would match 0 pixels
    // per centimetre.
    EXPECT_GT(pxPorCm, 20);
    EXPECT_NEAR(alturaMv, pxPorCm, 1) << "ELETRO \"" << eletroDoExame.toStdString() << "\"";
  }
}
