// The lead buttons of the main window: each opens the channel dialog on its channel and
// applies its colours, sensitivity, rhythm channel and mean-heart-rate channel.
#include <QCheckBox>
#include <QComboBox>

#include "TAmostraCor.h"
#include "TCanalECG.h"
#include "TCanalPanel.h"
#include "TEletro.h"
#include "TMediasEletro.h"
#include "frmDialogoConfigCanal.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"

namespace {
// Sensitivity list entries: 5, 10 and 20 mm/mV.
constexpr int MainBotoesCanaisGanhos[3] = {5, 10, 20};
}  // namespace

// All thirteen buttons share one handler. The lambda copies the name and looks the widget up at
// click time; the handler then reads the channel from the button's Tag property, so a button
// without a Tag would read as channel 0.
void TpJanelaMonitorECG::LigaBotoesCanais() {
  for (int c = 0; c < 13; ++c) {
    const QString nome = QString("pBotaoConfiguraCanal%1").arg(c);
    Liga(nome, [this, nome] { pBotaoConfiguraCanal0Click(Controle(nome)); });
  }
}

void TpJanelaMonitorECG::pBotaoConfiguraCanal0Click(QObject* botao) {
  if (SemEletro || !eletro_ || !botao) return;
  const int n = config_.NumeroDerivacoes;
  int a = botao->property("Tag").toInt();
  // Tag 12 is the rhythm strip, which edits the lead it shows: with NumeroCanalRitmo at 1, buttons
  // 1 and 12 open the same dialog and write the same colours and gain.
  if (a == 12) a = config_.NumeroCanalRitmo;
  TCanalECG* traco = CanalDaFaixa(a);
  if (!traco) return;

  TpFrmDialogoConfigCanal dialogo(this);
  dialogo.setWindowTitle("Canal " + traco->PegaNome());
  dialogo.pShapeCorTracadoTela->DefineCor(traco->PegaCor());
  dialogo.pShapeCorTracadoPapel->DefineCor(static_cast<TColor>(static_cast<int>(config_.CanalPapel[a])));
  const int ganho = eletro_->GetGanho(a);
  // A gain other than 5 or 10 shows as the 20 entry. The gain is written back only if the entry
  // changed, so accepting the dialog untouched keeps an unlisted gain.
  const int entradaGanho = ganho == 5 ? 0 : ganho == 10 ? 1 : 2;
  dialogo.pComboBoxSensibilidade->setCurrentIndex(entradaGanho);
  dialogo.pComboBoxSensibilidade->setEnabled(true);
  const int ritmo = config_.NumeroCanalRitmo;
  const int fc = config_.NumeroCanalFCMedia;
  // With a single lead both roles are forced and locked. The code after acceptance reads these
  // boxes, so OK also moves a role that was still on another channel.
  if (n == 1) {
    for (QCheckBox* caixa : {dialogo.pCheckBoxRitmo, dialogo.pCheckBoxFCMedia}) {
      caixa->setChecked(true);
      caixa->setEnabled(false);
    }
  } else {
    dialogo.pCheckBoxRitmo->setChecked(n == 13 ? a == 12 : a == ritmo);
    // A channel that already holds the role has its box locked: the role moves by ticking it on
    // another channel, and cannot be left without a holder.
    dialogo.pCheckBoxRitmo->setEnabled(n != 13 && a != ritmo);
    dialogo.pCheckBoxFCMedia->setChecked(a == fc);
    dialogo.pCheckBoxFCMedia->setEnabled(a != fc);
  }
  if (dialogo.exec() != QDialog::Accepted) return;

  config_.AlteracoesPendentes = true;
  config_.CanalTela[a] = static_cast<int>(dialogo.pShapeCorTracadoTela->Cor());
  config_.CanalPapel[a] = static_cast<int>(dialogo.pShapeCorTracadoPapel->Cor());
  PintaCanal(a);
  if (dialogo.pCheckBoxRitmo->isChecked() && a != ritmo) MudaCanalRitmo(a);
  const int entrada = dialogo.pComboBoxSensibilidade->currentIndex();
  if (entrada != entradaGanho && entrada >= 0 && entrada < 3) eletro_->SetGanho(a, MainBotoesCanaisGanhos[entrada]);
  if (dialogo.pCheckBoxFCMedia->isChecked() && a != fc) config_.NumeroCanalFCMedia = a;
  AtualizaRotulosCanais();
  AtualizaFaixasGraficos();
}

// Channel a becomes the rhythm channel: the module records and shows it on the rhythm strip.
void TpJanelaMonitorECG::MudaCanalRitmo(int a) {
  const int n = config_.NumeroDerivacoes;
  config_.NumeroCanalRitmo = a;
  eletro_->SetCanalRitmo(a);
  eletro_->SetDerivacoesRegistro(n, a);
  // In these two layouts trace 12 repeats a lead, so it must be pointed at the new channel and its
  // name and mean redrawn.
  if (n == 3 || n == 12) {
    canaisECG_[12]->AlteraCanal(a);
    PintaCanal(a);
    AtualizaNomesCanais();
    if (medias_) {
      if (TCanalPanel* m = Media(12)) DesenhaMedia(*m, a, 8, true);
      if (mediaDobrada_) DesenhaMedia(*mediaDobrada_, a, 8, true);
    }
  }
  AtualizaMedidasST();
}
