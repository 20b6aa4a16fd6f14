#include "TransferenciaExame.h"

#include <QAction>

#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "ServicosJanelas.h"
#include "TSerializacaoDeExame.h"
#include "main.h"

namespace {

const char* const FiltroProvasVoran = "Provas do Tolvex Voran (*.tcp)|*.tcp";

}  // namespace

void ExportaExameDoConsole(TpJanelaMonitorECG& janela, TpDataModuleTolvex& dm) {
  if (janela.ModoDoExame() != 0 && janela.Habilitado("pMenuItemSalvar") &&
      MostraMensagem("O Exame atual não foi salvo!\nDeseja salvá-lo?", "Atenção!", MB_YESNO,
                     IconeDialogo::Pergunta, 0, &janela) == IDYES)
    janela.SalvaExame();
  const QString nome = dm.pTablePacientes.Active() ? dm.pTablePacientes.FieldByName("NOME").AsString() : QString();
  const QString arquivo =
      EscolheArquivoParaSalvar("Exportando Prova do Tolvex Voran", FiltroProvasVoran, nome, &janela, "tcp");
  if (arquivo.isEmpty()) return;
  janela.ParaMonitorizacao();
  TSerializacaoDeExame(0, dm).Executa(arquivo);
}

void ImportaExameDoConsole(TpJanelaMonitorECG& janela, TpDataModuleTolvex& dm) {
  const QString arquivo = EscolheArquivoParaAbrir("Importando Prova do Tolvex Voran", FiltroProvasVoran, {}, &janela);
  if (arquivo.isEmpty()) return;
  janela.ParaMonitorizacao();
  TSerializacaoDeExame(1, dm).Executa(arquivo);
  const bool abrir = bool(JanelasConsole().AbrirExame) && dm.pTablePacientes.Active() && !dm.pTablePacientes.IsEmpty();
  for (const char* nome : {"pToolbarButtonAbrir", "pMenuItemAbrir"})
    if (QAction* a = janela.Acao(nome)) a->setEnabled(abrir);
  for (const char* nome : {"pToolbarButtonWorklist", "pMenuItemWorklist"})
    if (QAction* a = janela.Acao(nome)) a->setEnabled(false);
}
