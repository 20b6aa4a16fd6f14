/*
 * Runs the whole program once per ergometer configuration and checks which commands can be seen,
 * used and opened. The settings are written and the simulated treadmill is put on port 3 before
 * EntradaVoran starts. Inside AoIniciar the same helpers try the commands twice, idle and then
 * with an exam under review; the results go into two records that are judged only after the
 * program has returned.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <memory>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "ModosConsole.h"
#include "RespostaModal.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimEsteiraKT.h"
#include "SimEsteiraKelvanor.h"
#include "TEsteira.h"
#include "frmEsteira.h"
#include "frmK300.h"
#include "main.h"

namespace {

struct CasoComandos {
  const char* Nome;
  int TipoErgometro;
  int Modelo;
  bool ControleAutomatico;
  bool Lubrificacao;
  bool Kelvanor300;  // the maintenance item shown
};

// What a user finds of one command: shown, enabled, and whether using it opened its window.
struct Comando {
  bool visivel = false;
  bool habilitado = false;
  int janelas = 0;
};

// The state is read before the trigger, and the responder for D exists by then, because a modal
// window would hold trigger() until something rejects it. The number of windows answered becomes
// janelas.
template <class D>
Comando UsaItem(TpJanelaMonitorECG& janela, const char* item) {
  QAction* a = janela.Acao(item);
  Comando c{a->isVisible(), a->isEnabled(), 0};
  const RespostaModal fecha = RespondeA<D>([](D* d) { d->reject(); });
  a->trigger();
  c.janelas = fecha.Respondidas();
  return c;
}

template <class D>
Comando UsaBotao(TpJanelaMonitorECG& janela, const char* botao) {
  // isHidden() asks about the button itself, whereas isVisible() would also be false while a
  // parent is not shown. A disabled button ignores click(), which leaves janelas at 0.
  auto* b = qobject_cast<QPushButton*>(janela.Controle(botao));
  Comando c{!b->isHidden(), b->isEnabled(), 0};
  const RespostaModal fecha = RespondeA<D>([](D* d) { d->reject(); });
  b->click();
  c.janelas = fecha.Respondidas();
  return c;
}

class ComandosDoConsole : public ::testing::TestWithParam<CasoComandos> {};

}  // namespace

// The commands whose windows the treadmill's unit registers once the console exists, idle and with an
// exam under review: the maintenance item shown exactly for the "Kelvanor 300" with automatic
// lubrication, enabled whenever shown, and its window opens; the command panel's button enabled and
// its panel opens; the report entries enabled with an exam open.
TEST_P(ComandosDoConsole, HabilitadosComoPedidosEAbremSuasJanelas) {
  const CasoComandos& caso = GetParam();
  PastasNovas pastas;
  BaseExameEmRevisao(1);
  {
    TSettingsStore registro(TSettingsStore::ChavePrincipal);
    registro.WriteInteger("Ergometro", "TipoErgometro", caso.TipoErgometro);
    registro.WriteInteger("Ergometro", "Modelo", caso.Modelo);
    registro.WriteInteger("Ergometro", "PortaSerial", 3);
    registro.WriteBool("Ergometro", "ControleAutomatico", caso.ControleAutomatico);
    registro.WriteBool("Ergometro", "LubrificacaoAutomatica", caso.Lubrificacao);
    registro.WriteInteger("Geral", "Tipo Analisador", 0);
  }
  std::unique_ptr<SimEsteira> sim;
  // The simulator follows the model alone, so the "Cicloergometro" row also gets the Kelvanor one.
  if (caso.Modelo == ESTEIRA_KELVANOR_300)
    sim = std::make_unique<SimEsteiraKelvanor>(caso.Modelo);
  else
    sim = std::make_unique<SimEsteiraKT>(caso.Modelo);
  ASSERT_TRUE(sim->LigaPorta(3));
  JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
  struct Visto {
    Comando kelvanor, comandos;
    bool laudo = false;
  } ocioso, revisao;
  RespondedorFila respostas;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    // Idle has to come first: the second pass opens the exam and leaves the console in review.
    for (Visto* v : {&ocioso, &revisao}) {
      if (v == &revisao) {
        janela.Acao("pMenuItemAbrir")->trigger();
        EXPECT_EQ(janela.ModoDoExame(), MODO_REVISAO) << respostas.Textos().join(" / ").toStdString();
      }
      v->kelvanor = UsaItem<TpFrmK300>(janela, "pMenuItemKelvanor300");
      v->comandos = UsaBotao<TpFrmEsteira>(janela, "pBotaoComandosEsteira");
      v->laudo = janela.Habilitado("pMenuItemEmissaoLaudo") && janela.Habilitado("pToolbarButtonLaudo");
    }
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  // The replaced windows are global state; without this reset AbrirExame would carry over into the
  // next case.
  JanelasConsole() = {};
  for (const Visto* v : {&ocioso, &revisao}) {
    SCOPED_TRACE(v == &ocioso ? "idle" : "exam under review");
    EXPECT_EQ(v->kelvanor.visivel, caso.Kelvanor300);
    // Where the item must be hidden, only its visibility is judged, although UsaItem triggered it
    // there too.
    if (caso.Kelvanor300) {
      EXPECT_TRUE(v->kelvanor.habilitado);
      EXPECT_EQ(v->kelvanor.janelas, 1);
    }
    EXPECT_TRUE(v->comandos.habilitado);
    EXPECT_EQ(v->comandos.janelas, 1);
    EXPECT_EQ(v->laudo, v == &revisao);
  }
}

// The first row meets the four conditions for the maintenance item. Each later row breaks exactly
// one of them: lubrication, automatic control, ergometer type, model.
INSTANTIATE_TEST_SUITE_P(
    Console, ComandosDoConsole,
    ::testing::Values(CasoComandos{"Kelvanor300ComLubrificacao", 0, ESTEIRA_KELVANOR_300, true, true, true},
                      CasoComandos{"Kelvanor300SemLubrificacao", 0, ESTEIRA_KELVANOR_300, true, false, false},
                      CasoComandos{"Kelvanor300SemControleAutomatico", 0, ESTEIRA_KELVANOR_300, false, true, false},
                      CasoComandos{"Cicloergometro", 1, ESTEIRA_KELVANOR_300, true, true, false},
                      CasoComandos{"OutroModelo", 0, ESTEIRA_KT_ATL, true, true, false}),
    [](const ::testing::TestParamInfo<CasoComandos>& info) { return std::string(info.param.Nome); });
