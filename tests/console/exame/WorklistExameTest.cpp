/*
 * Drives the console from a worklist item to an exam, against local worklist and storage servers
 * and a simulated USB module. Each test writes the servers' ports into the settings, then gives
 * EntradaVoran a callback that works the windows and copies what it sees into locals, which are
 * checked once the program has returned. Window scripts and queued answers must be in place before
 * the action that opens the window, because that action runs the whole dialogue before returning.
 * The first test goes on to save, reopen and send the exam, the second repeats a patient under two
 * studies, and the third starts a resting ECG.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "../PassosExame.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "DvlTimer.h"
#include "EntradaVoran.h"
#include "PeersDicom.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimModuloUSB.h"
#include "TEletro.h"
#include "TErgometria.h"
#include "TSQLConnection.h"
#include "frmDialogoConfigGerais.h"
#include "frmExamesWorklist.h"
#include "frmPaciente.h"
#include "main.h"
#include "Espera.h"

namespace {
// A database, the worklist and send servers, and only the exam data page printed.
QString WorklistExamePrepara(int portaWorklist, int portaEnvio) {
  const QString base = NovaBaseVoran();
  GravaDBCLocal(base);
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  registro.WriteInteger("Geral", "Tipo Analisador", 0);
  registro.WriteBool("Ergometro", "ControleAutomatico", false);
  registro.WriteBool("Registro", "RegistroAutomaticoPressaoAtivo", false);
  registro.WriteString("Dicom", "ServidorWorklist", "127.0.0.1");
  registro.WriteString("Dicom", "PortaServidorWorklist", QString::number(portaWorklist));
  registro.WriteString("Dicom", "LocalAEWorklist", "VORAN");
  registro.WriteString("Dicom", "CalledAEWorklist", ServidorWorklist::AE());
  registro.WriteString("Dicom", "ServidorEnvio", "127.0.0.1");
  registro.WriteString("Dicom", "PortaServidorEnvio", QString::number(portaEnvio));
  registro.WriteString("Dicom", "LocalAEEnvio", "VORAN");
  registro.WriteString("Dicom", "CalledAEEnvio", "ARQUIVO");
  // The first test counts on this limit: it expects the storage server to receive exactly one
  // object.
  ImprimeSoDadosDoExame();
  return base;
}

// Opens the worklist window, double-clicks its first item and answers the patient
// window with the button; returns the console's follow-up choice.
int WorklistExameNovoPeloItem(TpJanelaMonitorECG& janela, QPushButton* TpFrmPaciente::*botao) {
  // The button comes as a pointer to member because the patient window does not exist yet when the
  // caller chooses it. A window of another type is left alone.
  RoteiroModal roteiro({[botao](QWidget* w) {
    auto* wl = qobject_cast<TpFrmExamesWorklist*>(w);
    if (!wl) return;
    // The patient window comes up inside this step: a script of its own answers it.
    RoteiroModal paciente({[botao](QWidget* p) {
      if (auto* paciente = qobject_cast<TpFrmPaciente*>(p)) (paciente->*botao)->click();
    }});
    // The handler is called directly, without mouse events, so the current cell has to be set
    // first to tell it which item is meant.
    wl->pStringGridWorklist->setCurrentCell(0, 0);
    wl->pStringGridWorklistDblClick();
  }});
  janela.Acao("pMenuItemWorklist")->trigger();
  // Read only after the trigger, when both windows have been answered.
  return janela.ResultadoSelecaoPaciente;
}

// Gives the first row for the exam, or an empty list when there is none, so callers check the size
// before indexing.
QVariantList WorklistExameLinha(const QString& sql, int exame) {
  const auto linhas = pDataModuleTolvex->pDatabaseTolvex->Consulta(sql, {exame});
  return linhas.isEmpty() ? QVariantList{} : linhas.first();
}
}  // namespace

// A worklist item from the server becomes an exercise test through the window;
// after a record the exam, reopened from the exams in progress, is sent to the
// storage server and marked sent.
TEST(WorklistExame, ItemDoServidorViraExameGravadoEEnviado) {
  PastasNovas pastas;
  ServidorWorklist wl;
  // The requester, weight and height checked at the end are not set here; they rest on the
  // defaults of ItemWorklistTeste.
  ItemWorklistTeste item;
  item.nome = "Silva^João";
  item.uid = "1.2.840.99.7";
  item.accession = "ACC77";
  item.registro = "R77";
  item.data = QDate::currentDate().toString("yyyyMMdd");
  // ISO_IR 100 is Latin-1, which is enough for the "ã" of this name.
  wl.Adiciona(item, "ISO_IR 100");
  ServidorArmazenamento scp;
  const QString base = WorklistExamePrepara(wl.Porta(), scp.Porta());
  SimModuloUSB::Config rapido;
  rapido.Velocidade = 10;
  SimModuloUSB modulo(rapido);
  modulo.TocaEcg({});
  // The anamnesis is left as the item filled it.
  JanelasConsole().Anamnese = [](QWidget*, bool) {};
  RespondedorFila respostas;
  // The -1 values match none of the expected results (9, 10, 20 and 0), so a callback that never
  // ran cannot pass.
  int escolha = -1, modoExame = -1, exame = 0, modoRevisao = -1, modoFinal = -1;
  QString registros;
  QVariantList dicom, exameLinha, ergometria;
  QStringList envio;
  bool enviavel = false;
  OpcoesEntradaVoran opcoes;
  opcoes.PausaFinalEnvioMs = 0;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    // An interval of 3,600,000 ms, one hour, keeps the clock from ticking by itself during the
    // test.
    janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
    escolha = WorklistExameNovoPeloItem(janela, &TpFrmPaciente::pBotaoNovoExame2);
    modoExame = janela.ModoDoExame();
    exame = pErgometria ? pErgometria->GetNumeroExame() : 0;
    EsperaAte([&] { return janela.Eletro()->AmostrasProcessadas() >= 12 * 600; }, 15000);
    janela.findChild<QPushButton*>("pBotaoRegistroCurto")->click();
    // The wait's result is not used: after a time-out the label read next is not "1" and the check
    // below fails.
    EsperaAte([&] { return janela.findChild<QLabel*>("pPanelNumRegistros")->text() == "1"; }, 15000);
    registros = janela.findChild<QLabel*>("pPanelNumRegistros")->text();
    // Queued before the trigger, since the questions come up while the close action is still
    // running.
    respostas.Responde(IDYES);  // save the exam
    respostas.Responde(IDYES);  // and its rhythm
    janela.Acao("pMenuItemFechar")->trigger();
    dicom = WorklistExameLinha(
        "SELECT DCM_STUDYINSTANCEUID, DCM_ACCESSIONNUMBER, DCM_STATUSEXAME FROM DICOMDATA WHERE NUMEROEXAME = ?", exame);
    exameLinha = WorklistExameLinha("SELECT SOLICITANTE FROM EXAMES WHERE NUMEROEXAME = ?", exame);
    ergometria = WorklistExameLinha("SELECT PESO, ESTATURA FROM ERGOMETRIAS WHERE NUMEROEXAME = ?", exame);
    // The exam in progress, reopened for review from the lower grid.
    {
      // The enclosing block limits this script to the one trigger that reopens the exam.
      RoteiroModal roteiro({[](QWidget* w) {
        if (auto* wl = qobject_cast<TpFrmExamesWorklist*>(w)) wl->pDBGridAndamentoDblClick();
      }});
      janela.Acao("pMenuItemWorklist")->trigger();
    }
    modoRevisao = janela.ModoDoExame();
    // Taken while the exam is under review, because after the send the console is expected back in
    // mode 0.
    enviavel = janela.Acao("pMenuItemEnviarDicom")->isEnabled();
    // Drops the earlier texts, so that envio holds just what the send showed.
    respostas.Limpa();
    janela.Acao("pMenuItemEnviarDicom")->trigger();
    envio = respostas.Textos();
    modoFinal = janela.ModoDoExame();
    respostas.Responde(IDYES);
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  // Reset before the first ASSERT: a failed one leaves the test at once, and the replaced
  // anamnesis would stay for the tests that follow.
  JanelasConsole() = {};
  // 9 is the choice left by pBotaoNovoExame2; the resting exam's button leaves 11.
  EXPECT_EQ(escolha, 9);
  EXPECT_EQ(modoExame, 10);
  EXPECT_GT(exame, 0);
  EXPECT_EQ(registros, "1");
  ASSERT_EQ(dicom.size(), 3);
  EXPECT_EQ(dicom[0].toString(), "1.2.840.99.7");
  EXPECT_EQ(dicom[1].toString(), "ACC77");
  ASSERT_EQ(exameLinha.size(), 1);
  EXPECT_EQ(exameLinha[0].toString(), "Souza^Ana");
  ASSERT_EQ(ergometria.size(), 2);
  EXPECT_DOUBLE_EQ(ergometria[0].toDouble(), 72.5);
  EXPECT_DOUBLE_EQ(ergometria[1].toDouble(), 175);
  EXPECT_EQ(modoRevisao, 20);
  EXPECT_TRUE(enviavel);
  EXPECT_EQ(envio, QStringList{"As imagens foram exportadas com sucesso."});
  EXPECT_EQ(modoFinal, 0);
  // The server holds the page, with the worklist item's study and patient.
  ASSERT_EQ(scp.Recebidos().size(), 1);
  const QString recebido = scp.Recebidos()[0];
  // The tags are Study Instance UID, Accession Number and, in group 0010, Patient ID.
  EXPECT_EQ(ValorDicom(recebido, "0020,000d"), "1.2.840.99.7");
  EXPECT_EQ(ValorDicom(recebido, "0008,0050"), "ACC77");
  EXPECT_EQ(ValorDicom(recebido, "0010,0020"), "R77");
  ConexaoBase c(base);
  // With no row, value(0).value(0) yields an invalid QVariant and toInt() gives 0, so the check
  // fails without indexing out of range.
  EXPECT_EQ(c.Consulta("SELECT DCM_STATUSEXAME FROM DICOMDATA WHERE NUMEROEXAME = ?", {exame}).value(0).value(0).toInt(),
            2);
  c.Close();
}

// Two items of one patient whose name is outside Latin-1: the first exam stores the
// name exactly, the second item finds that patient and starts its exam.
TEST(WorklistExame, NomeForaDoLatin1GuardadoExatoEAchadoNoSegundoItem) {
  PastasNovas pastas;
  ServidorWorklist wl;
  ItemWorklistTeste item;
  // DICOM orders a person name as family, given, middle, prefix, suffix. Here the middle part is
  // empty, and the stored name becomes prefix, given, family, suffix: "Sr Łukasz Wałęsa Jr", with
  // no double space.
  item.nome = "Wałęsa^Łukasz^^Sr^Jr";
  item.registro = "R88";
  item.data = QDate::currentDate().toString("yyyyMMdd");
  // The items differ only in study and accession number. "ACC1.2.840.99.81" has 16 characters, the
  // most DICOM allows for an accession number.
  for (const char* uid : {"1.2.840.99.81", "1.2.840.99.82"}) {
    item.uid = uid;
    item.accession = QString("ACC") + uid;
    // ISO_IR 192 is UTF-8, needed because "ł" and "ę" do not exist in Latin-1.
    wl.Adiciona(item, "ISO_IR 192");
  }
  ServidorArmazenamento scp;
  WorklistExamePrepara(wl.Porta(), scp.Porta());
  SimModuloUSB modulo;
  modulo.TocaEcg({});
  JanelasConsole().Anamnese = [](QWidget*, bool) {};
  RespondedorFila respostas;
  QList<int> escolhas, modos;
  QList<QList<QVariantList>> pacientes;
  QStringList mensagens;
  // Double-clicks the item of that study and answers the patient window with "Novo Exame".
  const auto novoExamePeloItem = [](TpJanelaMonitorECG& janela, const QString& uid) {
    RoteiroModal roteiro({[uid](QWidget* w) {
      auto* lista = qobject_cast<TpFrmExamesWorklist*>(w);
      if (!lista) return;
      RoteiroModal paciente({[](QWidget* p) {
        if (auto* janelaPaciente = qobject_cast<TpFrmPaciente*>(p)) janelaPaciente->pBotaoNovoExame2->click();
      }});
      QTableWidget* grade = lista->pStringGridWorklist;
      // Finds the row by the study UID in column 3, so the order of the items does not matter.
      // QTableWidget returns null for a cell never filled, hence the test before text().
      for (int linha = 0; linha < grade->rowCount(); ++linha)
        if (grade->item(linha, 3) && grade->item(linha, 3)->text() == uid) grade->setCurrentCell(linha, 0);
      lista->pStringGridWorklistDblClick();
    }});
    janela.Acao("pMenuItemWorklist")->trigger();
    return janela.ResultadoSelecaoPaciente;
  };
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    for (const char* uid : {"1.2.840.99.81", "1.2.840.99.82"}) {
      escolhas << novoExamePeloItem(janela, uid);
      modos << janela.ModoDoExame();
      pacientes << pDataModuleTolvex->pDatabaseTolvex->Consulta("SELECT NUMERO, NOME FROM PACIENTES ORDER BY NUMERO");
      // The exam is discarded but its patient has to stay, because the second item must find that
      // same row.
      DescartaExame(janela, respostas);
    }
    mensagens = respostas.Textos();
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_EQ(escolhas, (QList<int>{9, 9}));
  EXPECT_EQ(modos, (QList<int>{10, 10}));
  ASSERT_EQ(pacientes.size(), 2);
  ASSERT_EQ(pacientes[0].size(), 1);
  EXPECT_EQ(pacientes[0][0].value(1).toString(), "Sr Łukasz Wałęsa Jr");
  EXPECT_EQ(pacientes[1], pacientes[0]);  // the same patient, no second one
  EXPECT_FALSE(mensagens.join('|').contains("Já existe um paciente")) << mensagens.join('|').toStdString();
}

// "ECG de repouso" in the patient window: a resting exam of 12 leads.
TEST(WorklistExame, ItemComoEcgDeRepouso) {
  PastasNovas pastas;
  ServidorWorklist wl;
  ItemWorklistTeste item;
  item.data = QDate::currentDate().toString("yyyyMMdd");
  wl.Adiciona(item, "");
  // Nothing is sent in this test, so no storage server is started and port 1 merely fills the
  // setting.
  const QString base = WorklistExamePrepara(wl.Porta(), 1);
  // A configured value other than 12 shows both changes: 12 leads during the resting exam and 3
  // again after it is closed.
  TSettingsStore(TSettingsStore::ChavePrincipal).WriteInteger("Geral", "NumeroDerivacoes", 3);
  SimModuloUSB::Config rapido;
  rapido.Velocidade = 10;
  SimModuloUSB modulo(rapido);
  modulo.TocaEcg({});
  JanelasConsole().Anamnese = [](QWidget*, bool) {};
  RespondedorFila respostas;
  int escolha = -1, modo = -1, derivacoes = -1, derivacoesDepois = -1;
  bool repouso = false;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    escolha = WorklistExameNovoPeloItem(janela, &TpFrmPaciente::pBotaoECGRepouso2);
    modo = janela.ModoDoExame();
    repouso = janela.ExameDeRepouso;
    derivacoes = pFrmDialogoConfigGerais->NumeroDerivacoes;
    respostas.Responde(IDNO);  // not saved
    janela.Acao("pMenuItemFechar")->trigger();
    // Read again after the close and before the program ends, to see the configured number
    // restored.
    derivacoesDepois = pFrmDialogoConfigGerais->NumeroDerivacoes;
    respostas.Responde(IDYES);
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_EQ(escolha, 11);
  EXPECT_EQ(modo, 10);
  EXPECT_TRUE(repouso);
  EXPECT_EQ(derivacoes, 12);
  EXPECT_EQ(derivacoesDepois, 3);
}
