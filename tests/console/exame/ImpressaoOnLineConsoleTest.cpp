#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "DvlTimer.h"
#include "EntradaVoran.h"
#include "FrmCentralDeImpressao.h"
#include "Impressoras.h"
#include "ModosConsole.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimModuloUSB.h"
#include "TEletro.h"
#include "TestEnv.h"
#include "main.h"

namespace {
bool ImpressaoOnLineEspera(const std::function<bool()>& pronto, int vezes = 1500) {
  for (int i = 0; i < vezes && !pronto(); ++i) QTest::qWait(10);
  return pronto();
}
}  // namespace

// A one-lead exam printing on-line: the fifth record prints a batch of five, and
// the end of the exam prints the two records left over.
TEST(ImpressaoOnLineConsole, FimDoExameImprimeORestoDoLoteDeUmaDerivacao) {
  PastasNovas pastas;
  const QString base = NovaBaseVoran();
  GravaDBCLocal(base);
  {
    TSettingsStore registro(TSettingsStore::ChavePrincipal);
    registro.WriteInteger("Geral", "Tipo Analisador", 0);
    registro.WriteInteger("Geral", "NumeroDerivacoes", 1);
    registro.WriteBool("Ergometro", "ControleAutomatico", false);
    registro.WriteBool("Registro", "RegistroAutomaticoPressaoAtivo", false);
    registro.WriteBool("Registro", "ImpressaoOnLine", true);
  }
  const QString pasta = TestEnv::NovaPasta();
  auto backend = std::make_unique<TBackendImpressaoPdf>(pasta);
  TBackendImpressaoPdf* pdf = backend.get();
  TImpressora::Instancia().InstalaBackend(std::move(backend));
  SimModuloUSB::Config rapido;
  rapido.Velocidade = 10;
  SimModuloUSB modulo(rapido);
  modulo.TocaEcg({});
  SubstituiJanelasPaciente("Paciente Uma Derivacao", 70);
  RespondedorFila respostas;
  bool marcada = false;
  int trabalhosNoLote = -1, trabalhosNoFim = -1, registrosNoFim = -1;
  QString titulo;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
    janela.Acao("pMenuItemNovo")->trigger();
    marcada = janela.findChild<QCheckBox*>("pCheckBoxImpressaoOnLine")->isChecked();
    ImpressaoOnLineEspera([&] { return janela.Eletro()->AmostrasProcessadas() >= 12 * 600; });
    auto* contagem = janela.findChild<QLabel*>("pPanelNumRegistros");
    for (int n = 1; n <= 7; ++n) {
      janela.findChild<QPushButton*>("pBotaoRegistroCurto")->click();
      ImpressaoOnLineEspera([&] { return contagem->text() == QString::number(n); });
      if (n == 5) trabalhosNoLote = static_cast<int>(pdf->Arquivos().size());
    }
    janela.MudaModo(MODO_FINALIZADO);
    trabalhosNoFim = static_cast<int>(pdf->Arquivos().size());
    registrosNoFim = pFrmCentralDeImpressao->RegistrosOnLine;
    titulo = TImpressora::Instancia().Titulo;
    respostas.Responde(IDNO);  // not saved
    janela.Acao("pMenuItemFechar")->trigger();
    respostas.Responde(IDYES);
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  TImpressora::Instancia().InstalaBackend(nullptr);
  EXPECT_TRUE(marcada);
  EXPECT_EQ(trabalhosNoLote, 1);
  EXPECT_EQ(trabalhosNoFim, 2);
  EXPECT_EQ(registrosNoFim, 2);
  EXPECT_EQ(titulo, "Registro Voran - Paciente Uma Derivacao");
}
