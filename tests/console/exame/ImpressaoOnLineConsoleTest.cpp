#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "Dialogs.h"
#include "DvlTimer.h"
#include "EntradaVoran.h"
#include "ImpressaoOnLine.h"
#include "ModosConsole.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimModuloUSB.h"
#include "TEletro.h"
#include "main.h"
#include "Espera.h"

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
  }
  SimModuloUSB::Config rapido;
  rapido.Velocidade = 10;
  SimModuloUSB modulo(rapido);
  modulo.TocaEcg({});
  SubstituiJanelasPaciente("Paciente Uma Derivacao", 70);
  RespondedorFila respostas;
  QList<QPair<int, int>> impressoes;  // section, records
  QList<int> noLote;
  QString titulo;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
    janela.Acao("pMenuItemNovo")->trigger();
    EsperaAte([&] { return janela.Eletro()->AmostrasProcessadas() >= 12 * 600; }, 15000);
    JanelasConsole().ExisteImpressora = [] { return true; };
    JanelasConsole().ImprimeRegistroOnLine = [&](QWidget*, int secao, const QString& t, int registros) {
      impressoes << qMakePair(secao, registros);
      titulo = t;
    };
    janela.findChild<QCheckBox*>("pCheckBoxImpressaoOnLine")->setChecked(true);
    auto* contagem = janela.findChild<QLabel*>("pPanelNumRegistros");
    for (int n = 1; n <= 7; ++n) {
      janela.findChild<QPushButton*>("pBotaoRegistroCurto")->click();
      EsperaAte([&] { return contagem->text() == QString::number(n); }, 15000);
      if (n == 5) noLote << static_cast<int>(impressoes.size());
    }
    noLote << static_cast<int>(impressoes.size());
    janela.MudaModo(MODO_FINALIZADO);
    respostas.Responde(IDNO);  // not saved
    janela.Acao("pMenuItemFechar")->trigger();
    respostas.Responde(IDYES);
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  const int lote = static_cast<int>(SecaoOnLine::LoteUmaDerivacao);
  EXPECT_EQ(noLote, (QList<int>{1, 1}));
  EXPECT_EQ(impressoes, (QList<QPair<int, int>>{{lote, 5}, {lote, 2}}));
  EXPECT_EQ(titulo, "Registro Voran - Paciente Uma Derivacao");
}
