/*
 * Runs the console through EntradaVoran and sends it heart-rate events from the AoIniciar
 * callback, where the window is at hand. The callback copies labels and bars into string lists
 * owned by the test, and the expectations compare those copies once the console has returned. One
 * test covers a live exam and then the idle window, the other a stored exam. Both end by resetting
 * the shared JanelasConsole().
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QProgressBar>

#include "../storage/AmbienteBase.h"
#include "AmbienteConsole.h"
#include "PassosExame.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "ServicosJanelas.h"
#include "TSQLConnection.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"

namespace {
const char* const FrequenciaRotulos[] = {"pLabelFC", "pLabelFCBarraSuperior", "pPanelHR"};
const char* const FrequenciaBarras[] = {"pDSProgressFCMAX", "pDSProgressFCMAXBarraSup", "pDSProgressFCMAXGraficos"};

// The three heart-rate displays, then each bar's value and colour.
QStringList FrequenciaEstado(const TpJanelaMonitorECG& janela) {
  // Six strings in a fixed order: 0 to 2 are label texts, 3 to 5 are "value/colour", so mid(3)
  // gives the bars alone.
  QStringList r;
  for (const char* nome : FrequenciaRotulos) r << qobject_cast<QLabel*>(janela.Controle(nome))->text();
  for (const char* nome : FrequenciaBarras) {
    const QWidget* w = janela.Controle(nome);
    r << QString("%1/%2").arg(qobject_cast<const QProgressBar*>(w)->value()).arg(w->property("Color").toUInt());
  }
  return r;
}

// QProgressBar ignores a value outside its range, so the value must fit all three bars.
void FrequenciaBarrasEm(TpJanelaMonitorECG& janela, int valor) {
  for (const char* nome : FrequenciaBarras) qobject_cast<QProgressBar*>(janela.Controle(nome))->setValue(valor);
}
}  // namespace

// Event 254 in a live exam colours the bars maximal from the predicted maximum on and
// sub-maximal one below it; idle, it shows the rate and leaves the bars.
TEST(FrequenciaCardiacaConsole, EventoDaFrequenciaNoExameENoOcioso) {
  PastasNovas pastas;
  GravaDBCLocal(NovaBaseVoran());
  SubstituiJanelasPaciente("Paciente Frequencia", 70);
  RespondedorFila respostas;
  int maximo = -1, modoExame = -1;
  QStringList noMaximo, abaixo, ocioso, barrasOciosas;
  const TColor maxima = clRed, subMaxima = clLime;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    pFrmDialogoConfigGerais->CorBarraFCMax = static_cast<int>(maxima);
    pFrmDialogoConfigGerais->CorBarraFCSubMax = static_cast<int>(subMaxima);
    janela.Acao("pMenuItemNovo")->trigger();
    modoExame = janela.ModoDoExame();
    maximo = qobject_cast<QProgressBar*>(janela.Controle("pDSProgressFCMAX"))->maximum();
    janela.TrataMensagemEletro(254, maximo);
    noMaximo = FrequenciaEstado(janela);
    // One below the maximum pins the boundary: maximo itself must still count as maximal.
    janela.TrataMensagemEletro(254, maximo - 1);
    abaixo = FrequenciaEstado(janela);
    DescartaExame(janela, respostas);
    // 77 is a marker: if the idle event wrote its 0 to a bar, the state would no longer match
    // barrasOciosas.
    FrequenciaBarrasEm(janela, 77);
    barrasOciosas = FrequenciaEstado(janela).mid(3);
    janela.TrataMensagemEletro(254, 0);
    ocioso = FrequenciaEstado(janela);
    // Queued before close() so that questions asked while closing find an answer.
    for (int i = 0; i < 3; ++i) respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_EQ(modoExame, 10);
  ASSERT_GT(maximo, 150);
  const QString m = QString::number(maximo), m1 = QString::number(maximo - 1);
  const QString corMax = QString::number(maxima), corSub = QString::number(subMaxima);
  EXPECT_EQ(noMaximo, (QStringList{m, m, m, m + "/" + corMax, m + "/" + corMax, m + "/" + corMax}));
  EXPECT_EQ(abaixo, (QStringList{m1, m1, m1, m1 + "/" + corSub, m1 + "/" + corSub, m1 + "/" + corSub}));
  EXPECT_EQ(ocioso.mid(0, 3), QStringList(3, "0"));
  EXPECT_EQ(ocioso.mid(3), barrasOciosas);
}

// A stored exam open for review: event 254 changes nothing.
TEST(FrequenciaCardiacaConsole, EventoDaFrequenciaNaRevisaoNaoMudaNada) {
  PastasNovas pastas;
  const QString base = BaseComExameWorklistEmAndamento();
  {
    // The inner scope ends this connection before the console starts on the same base.
    ConexaoBase c(base);
    c.ExecSQL("UPDATE ERGOMETRIAS SET NUMERODERIVACOES = 12, ELETRO = 'SERIAL' WHERE NUMEROEXAME = 7");
    c.Close();
  }
  JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
  RespondedorFila respostas;
  int modo = -1;
  QStringList antes, depois;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.Acao("pMenuItemAbrir")->trigger();
    modo = janela.ModoDoExame();
    FrequenciaBarrasEm(janela, 50);
    antes = FrequenciaEstado(janela);
    // 33 differs from the 50 put in the bars, so a reaction in either labels or bars would show.
    janela.TrataMensagemEletro(254, 33);
    depois = FrequenciaEstado(janela);
    for (int i = 0; i < 3; ++i) respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  // Drops the AbrirExame replacement, which would otherwise outlive this test.
  JanelasConsole() = {};
  EXPECT_EQ(modo, 20);
  EXPECT_EQ(depois, antes);
  // Matches whole strings, so it concerns the labels; a bar reads "33/colour" and is covered by
  // the comparison above.
  EXPECT_FALSE(depois.contains("33"));
}
