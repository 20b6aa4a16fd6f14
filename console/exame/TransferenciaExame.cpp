/*
 * Runs the console's export and import of an exam file from start to end. Both commands ask for a
 * file, give up without a trace if none is chosen, stop monitoring, and then run the serializer
 * under a progress form. Export confirms a success with a message; import instead refreshes the
 * commands that depend on which exams now exist.
 */
#include "TransferenciaExame.h"

#include <QAction>
#include <QCoreApplication>
#include <QProgressBar>
#include <QScopeGuard>

#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "ServicosJanelas.h"
#include "TSerializacaoDeExame.h"
#include "frmProgresso.h"
#include "main.h"

namespace {

const char* const FiltroProvasVoran = "Provas do Tolvex Voran (*.tcp)|*.tcp";

// Runs the export or import with the progress form over the console; true when it went through.
bool TransfereComProgresso(TpJanelaMonitorECG& janela, TpDataModuleTolvex& dm, int operacao, const QString& arquivo) {
  TpFrmProgresso progresso(&janela);
  pFrmProgresso = &progresso;
  // The global points at a form on this function's stack, so the guard clears it on every way out,
  // an exception included.
  const auto fim = qScopeGuard([&progresso] {
    progresso.close();
    pFrmProgresso = nullptr;
  });
  progresso.show();
  progresso.MostrarProgresso(0, operacao == 0 ? "Exportando o exame..." : "Importando o exame...");
  // Lets the form paint before the transfer starts, while held-back clicks and keys cannot start
  // another command.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  TSerializacaoDeExame transferencia(operacao, dm);
  transferencia.Progresso = [&progresso](int percentual) {
    progresso.MostrarProgresso(percentual, {});
    // repaint() draws at once instead of waiting for the event loop to deliver a paint event.
    progresso.pProgressBar->repaint();
  };
  transferencia.Executa(arquivo);
  return transferencia.Sucesso;
}

}  // namespace

void ExportaExameDoConsole(TpJanelaMonitorECG& janela, TpDataModuleTolvex& dm) {
  // Any answer but Yes goes on to export without saving.
  if (janela.ModoDoExame() != 0 && janela.Habilitado("pMenuItemSalvar") &&
      MostraMensagem("O Exame atual não foi salvo!\nDeseja salvá-lo?", "Atenção!", MB_YESNO,
                     IconeDialogo::Pergunta, 0, &janela) == IDYES)
    janela.SalvaExame();
  const QString nome = dm.pTablePacientes.Active() ? dm.pTablePacientes.FieldByName("NOME").AsString() : QString();
  const QString arquivo =
      EscolheArquivoParaSalvar("Exportando Prova do Tolvex Voran", FiltroProvasVoran, nome, &janela, "tcp");
  if (arquivo.isEmpty()) return;
  janela.ParaMonitorizacao();
  if (TransfereComProgresso(janela, dm, 0, arquivo))
    MostraMensagem("Exame exportado para " + arquivo + ".", "Exportação de exames", MB_OK, IconeDialogo::Informacao,
                   0, &janela);
}

void ImportaExameDoConsole(TpJanelaMonitorECG& janela, TpDataModuleTolvex& dm) {
  const QString arquivo = EscolheArquivoParaAbrir("Importando Prova do Tolvex Voran", FiltroProvasVoran, {}, &janela);
  if (arquivo.isEmpty()) return;
  janela.ParaMonitorizacao();
  TransfereComProgresso(janela, dm, 1, arquivo);
  const bool abrir = bool(JanelasConsole().AbrirExame) && dm.pTablePacientes.Active() && !dm.pTablePacientes.IsEmpty();
  for (const char* nome : {"pToolbarButtonAbrir", "pMenuItemAbrir"})
    if (QAction* a = janela.Acao(nome)) a->setEnabled(abrir);
  // The worklist commands go off after an import whether or not it succeeded.
  for (const char* nome : {"pToolbarButtonWorklist", "pMenuItemWorklist"})
    if (QAction* a = janela.Acao(nome)) a->setEnabled(false);
}
