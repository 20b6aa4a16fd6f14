/*
 * Dialog that picks which rhythm sections to print and starts the printing. Showing it resets the
 * boxes and enables them according to the open exam's data; confirming copies the boxes into the
 * shared print selection and prints. The exam and patient data come from the global data module,
 * which must exist before the dialog is shown.
 */
#include "frmImpressaoRitmo.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "CentraJanela.h"
#include "DataModuleTolvex.h"
#include "ServicosRevisao.h"

TpFrmImpressaoRitmo::TpFrmImpressaoRitmo(TImpressaoRevisao& impressao, QWidget* pai)
    : QDialog(pai), impressao_(impressao) {
  setObjectName("pFrmImpressaoRitmo");
  setWindowTitle("Impressão do Ritmo");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  auto* grupo = new QGroupBox("Ritmo - 1 Derivação", this);
  auto* lg = new QVBoxLayout(grupo);
  pCheckBoxTrechoRitmo = new QCheckBox("Trecho do ritmo", grupo);
  pCheckBoxTrechoRitmo->setObjectName("pCheckBoxTrechoRitmo");
  pCheckBoxRitmo = new QCheckBox("Ritmo completo", grupo);
  pCheckBoxRitmo->setObjectName("pCheckBoxRitmo");
  pCheckBoxRegistrosRitmo = new QCheckBox("Registros do ritmo", grupo);
  pCheckBoxRegistrosRitmo->setObjectName("pCheckBoxRegistrosRitmo");
  for (QCheckBox* c : {pCheckBoxTrechoRitmo, pCheckBoxRitmo, pCheckBoxRegistrosRitmo}) lg->addWidget(c);
  layout->addWidget(grupo);
  auto* botoes = new QHBoxLayout;
  pBotaoImprimir = new QPushButton("&Imprimir", this);
  pBotaoImprimir->setObjectName("pBotaoImprimir");
  // Enter triggers printing. Cancel is wired straight to reject, so it leaves the print selection
  // untouched.
  pBotaoImprimir->setDefault(true);
  pBotaoCancelar = new QPushButton("&Cancelar", this);
  pBotaoCancelar->setObjectName("pBotaoCancelar");
  botoes->addWidget(pBotaoImprimir);
  botoes->addWidget(pBotaoCancelar);
  layout->addLayout(botoes);
  connect(pBotaoImprimir, &QPushButton::clicked, this, [this] { pBotaoImprimirClick(); });
  connect(pBotaoCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// The reset hangs on the show event rather than the constructor, so a dialog that is kept and
// shown again reads the current data.
void TpFrmImpressaoRitmo::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormShow();
}

void TpFrmImpressaoRitmo::FormShow() {
  CentraNaJanelaPrincipal(this);
  TpDataModuleTolvex& dm = *pDataModuleTolvex;
  TClientDataSet& ergo = dm.pTableErgometrias;
  // A null flag reads as -1, so a missing flag and a stored -1 both count as not set. The section
  // box needs both the start and the end flag.
  const auto bandeira = [&ergo](const char* campo) {
    const TField& f = ergo.FieldByName(campo);
    return f.IsNull() ? -1 : f.AsInteger();
  };
  for (QCheckBox* c : {pCheckBoxTrechoRitmo, pCheckBoxRitmo, pCheckBoxRegistrosRitmo}) c->setChecked(false);
  pCheckBoxTrechoRitmo->setEnabled(bandeira("BANDEIRAINICIO") != -1 && bandeira("BANDEIRAFIM") != -1);
  pCheckBoxRitmo->setEnabled(true);
  // Active is tested first, so the record count is not asked of a closed table.
  pCheckBoxRegistrosRitmo->setEnabled(dm.pTableRegRitmo.Active() && dm.pTableRegRitmo.RecordCount() > 0);
}

// Accepting hides the dialog before printing starts, and the boxes can still be read afterwards.
// The old selection is cleared before the new marks are set. A disabled box was unchecked by
// FormShow, so its section is marked false.
void TpFrmImpressaoRitmo::pBotaoImprimirClick() {
  accept();
  impressao_.LimpaSelecao();
  using S = TImpressaoRevisao::Secao;
  impressao_.MarcaSecao(S::RegistrosRitmo, pCheckBoxRegistrosRitmo->isChecked());
  impressao_.MarcaSecao(S::TodoRitmo, pCheckBoxRitmo->isChecked());
  impressao_.MarcaSecao(S::TrechoRitmo, pCheckBoxTrechoRitmo->isChecked());
  impressao_.Imprime("Ritmo Tolvex - " + pDataModuleTolvex->pTablePacientes.FieldByName("NOME").AsString(), true, true);
}
