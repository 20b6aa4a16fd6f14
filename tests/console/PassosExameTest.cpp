#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAction>

#include "../storage/AmbienteBase.h"
#include "AmbienteConsole.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "PassosExame.h"
#include "ServicosJanelas.h"
#include "main.h"

// The shared closing steps fail on a notice shown while they close that the test did not foresee,
// naming it, and take it when the test says it expects it.
TEST(PassosExame, FechamentoFalhaComAvisoNaoPrevisto) {
  PastasNovas pastas;
  GravaBaseExameSimples("Paciente Passos", 70);
  const QString aviso = "O registro solicitado não foi gravado.";
  const struct {
    const char* Nome;
    void (*Fecha)(TpJanelaMonitorECG&, RespondedorFila&, const QStringList&);
  } passos[] = {{"DescartaExame", DescartaExame}, {"SalvaExame", SalvaExame}};
  RespondedorFila respostas;
  QList<int> modos;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    // A notice the product shows as the exam closes.
    QObject::connect(janela.Acao("pMenuItemFechar"), &QAction::triggered, &janela,
                     [&aviso] { MostraMensagem(aviso, "Atenção!"); });
    int pacientes = 0;
    const auto novoExame = [&] {
      SubstituiJanelasPaciente(QString("Paciente Passos %1").arg(++pacientes), 70);
      janela.Acao("pMenuItemNovo")->trigger();
      modos << janela.ModoDoExame();
    };
    for (const auto& passo : passos) {
      SCOPED_TRACE(passo.Nome);
      novoExame();
      EXPECT_NONFATAL_FAILURE(passo.Fecha(janela, respostas, {}), "O registro solicitado não foi gravado.");
      modos << janela.ModoDoExame();
      novoExame();
      passo.Fecha(janela, respostas, {aviso});
      modos << janela.ModoDoExame();
    }
    novoExame();
    DescartaExameESai(janela, respostas, {aviso});
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_EQ(modos, QList<int>({10, 0, 10, 0, 10, 0, 10, 0, 10}));
}
