// The review windows of the open exam and what the console refreshes after them.
#include <QDialog>

#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "RenumeracaoRegistros.h"
#include "TRitmo.h"
#include "frmConfigurarBaseDeDados.h"
#include "main.h"

namespace {
QVariantList ValoresDaLinha(TClientDataSet& tabela) {
  QVariantList valores;
  for (int i = 0; i < tabela.FieldCount(); ++i) valores << tabela.Fields(i).Value();
  return valores;
}
}  // namespace

void TpJanelaMonitorECG::GuardaPadroesDoExame() {
  padroesDoExame_.clear();
  for (TClientDataSet* t : {&dm_.pTableExames, &dm_.pTableErgometrias})
    if (t->Active() && t->UpdatesPending()) padroesDoExame_.insert(t, ValoresDaLinha(*t));
}

bool TpJanelaMonitorECG::AlteradaNaRevisao(TClientDataSet& tabela) const {
  if (!tabela.UpdatesPending()) return false;
  const auto padroes = padroesDoExame_.constFind(&tabela);
  return padroes == padroesDoExame_.cend() || ValoresDaLinha(tabela) != *padroes;
}

void TpJanelaMonitorECG::NavegaRevisao(int codigo) {
  if (JanelasConsole().NavegaRevisao) JanelasConsole().NavegaRevisao(this, codigo);
  if (modo_ == MODO_OCIOSO) return;
  AtualizaControlesRegistros();
  if (modo_ == MODO_REVISAO || modo_ == MODO_FINALIZADO) HabilitaSalvarComPendencias();
}

// Records were cut from the rhythm: the records command, the values that come
// from records and the derived indices follow them.
void TpJanelaMonitorECG::RegistrosCortadosDoRitmo() {
  Habilita("pToolbarButtonRegistros", true);
  Habilita("pMenuItemRegistros", true);
  const bool revisao = modo_ == MODO_REVISAO || modo_ == MODO_FINALIZADO;
  if (!revisao || dm_.pTableRegistros.UpdatesPending() || dm_.pTableRegistrosPressao.UpdatesPending())
    AtualizaPreEsforcoEMaximos();
  if (!revisao || AlteradaNaRevisao(dm_.pTableErgometrias)) RecalculaIndicesDerivados();
}

// The rhythm command goes when the rhythm is gone; the count shows the records left.
void TpJanelaMonitorECG::AtualizaControlesRegistros() {
  const bool semRitmo = !(pRitmoOnLine && pRitmoOnLine->NumeroRegistros > 0) &&
                        !(dm_.pTableRitmo.Active() && dm_.pTableRitmo.RecordCount() > 0);
  if (semRitmo) {
    Habilita("pToolbarButtonRitmo", false);
    Habilita("pMenuItemRitmo", false);
  }
  TextoControle("pPanelNumRegistros",
                QString::number(dm_.pTableRegistros.Active() ? dm_.pTableRegistros.RecordCount() : 0));
}

void TpJanelaMonitorECG::pMenuItemTabelasClick() {
  const TJanelasConsole& j = JanelasConsole();
  TClientDataSet& registros = dm_.pTableRegistros;
  const int antes = registros.Active() ? registros.RecordCount() : 0;
  if (j.Tabelas) j.Tabelas(this);
  const bool revisao = modo_ == MODO_REVISAO || modo_ == MODO_FINALIZADO;
  if (!revisao || registros.UpdatesPending() || dm_.pTableRegistrosPressao.UpdatesPending())
    AtualizaPreEsforcoEMaximos();
  if (!revisao || AlteradaNaRevisao(dm_.pTableErgometrias)) RecalculaIndicesDerivados();
  if (registros.Active() && registros.RecordCount() != antes) {
    if (!RenumeraRegistros(dm_)) return;
    if (registros.IsEmpty()) {
      Habilita("pToolbarButtonRegistros", false);
      Habilita("pMenuItemRegistros", false);
    }
  }
  if (revisao) HabilitaSalvarComPendencias(false);
  TextoControle("pPanelNumRegistros", QString::number(registros.Active() ? registros.RecordCount() : 0));
  if (dm_.pTableAmostrasGas.Active() && !dm_.pTableAmostrasGas.IsEmpty()) RedesenhaGraficosGas();
}

// Save follows what the results window changed, not what was pending when it opened (a stored
// exam opened without a report title holds its default one): the exam data row and the change
// counts of the exam's tables before and after it.
void TpJanelaMonitorECG::pMenuItemCalculosClick() {
  const auto retrato = [this] {
    TClientDataSet& e = dm_.pTableErgometrias;
    QVariantList valores = e.Active() && !e.IsEmpty() ? ValoresDaLinha(e) : QVariantList();
    for (TClientDataSet* t : {&dm_.pTableErgometrias, &dm_.pTableExames, &dm_.pTableRegRitmo, &dm_.pTableRegistros,
                              &dm_.pTableRegistrosPressao, &dm_.pTableAmostrasGas})
      valores << t->ChangeCount();
    return valores;
  };
  const QVariantList antes = retrato();
  if (JanelasConsole().Calculos) JanelasConsole().Calculos(this);
  if ((modo_ == MODO_REVISAO || modo_ == MODO_FINALIZADO) && retrato() != antes) HabilitaSalvarComPendencias(false);
}

void TpJanelaMonitorECG::pMenuItemConfigurarBaseDeDadosClick() {
  TpFrmConfigurarBaseDeDados dialogo(this);
  if (dialogo.exec() == QDialog::Accepted)
    MostraMensagem("O Tolvex Voran deve ser reiniciado para que as configurações entrem em vigor.", "Atenção",
                   MB_OK, IconeDialogo::Informacao, 0, this);
}
