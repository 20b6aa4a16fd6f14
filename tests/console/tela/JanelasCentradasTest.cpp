/*
 * Checks where each listed dialog of the program opens: its frame must lie within the available
 * screen area and share the main window's centre. The fixture stores a patient with an exam, opens
 * that exam's tables and maximizes a main window to serve as reference. A single test then walks a
 * table of factories, building, showing, measuring and closing one dialog at a time. All dialogs
 * share the fixture's data module, so each must be closed through Fecha before the next is built.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QScreen>
#include <functional>
#include <memory>
#include <vector>

#include "../../patients/BasePacientes.h"
#include "../../review/registros/ImpressaoGravada.h"
#include "FrmCentralDeImpressao.h"
#include "FrmFraseLaudo20.h"
#include "frmAguardeWorklist.h"
#include "frmAjusteFiduciais.h"
#include "frmAnamnese.h"
#include "frmBiblioRespostaPA.h"
#include "frmBiblioSimples.h"
#include "frmBibliotecaDuasLinhas.h"
#include "frmConfigGraficos.h"
#include "frmConfirmacao.h"
#include "frmExamesWorklist.h"
#include "frmCorDoTracado.h"
#include "frmEdicaoTabela.h"
#include "frmFormulaVO2.h"
#include "frmGraficos.h"
#include "frmImpressao.h"
#include "frmImpressaoRegistros.h"
#include "frmImpressaoRitmo.h"
#include "frmInclinacaoVExVCO2.h"
#include "frmNota.h"
#include "frmPaciente.h"
#include "frmParametrosRampa.h"
#include "frmRecuperacao.h"
#include "frmResultados.h"
#include "frmTabela.h"

namespace {

// An exam of the patient open in the data module, the main window shown maximized.
class JanelasCentradas : public BasePacientes {
 protected:
  void SetUp() override {
    BasePacientes::SetUp();
    UsaTaxa(600);
    InserePaciente(1, "Rui", QDate(1980, 1, 1), "Masculino");
    InsereExame(1, 7);
    Recarrega();
    dm.pTablePacientes.Locate("NUMERO", 1);
    dm.AbreTabelasDoExame();
    principal.showMaximized();
    // Lets the maximized size take effect before the test reads this window's geometry.
    QApplication::processEvents();
  }
  // A window closed leaves no row in edit for the next one.
  void Fecha(std::unique_ptr<QDialog>& janela) {
    // The qualified call skips virtual dispatch, so a done() overridden by the window does not run
    // here.
    if (janela->isVisible()) janela->QDialog::done(QDialog::Rejected);
    janela.reset();
    // Runs after the window is destroyed; closed tables and those already browsing are left alone.
    for (TClientDataSet* t : {&dm.pTablePacientes, &dm.pTableExames, &dm.pTableErgometrias, &dm.pTableRegistros,
                              &dm.pTableRegistrosPressao, &dm.pTableAmostrasGas})
      if (t->Active() && t->State() != TDataSetState::dsBrowse) t->Cancel();
  }
  QMainWindow principal;
  ImpressaoGravada impressao;
};

}  // namespace

// Every window that centres itself opens on the main window's centre once it has its size, wholly
// inside the screen (each screen size the console must fit).
TEST_F(JanelasCentradas, NoCentroDaJanelaPrincipalEDentroDaTela) {
  // Declared outside the factories because the "print" window is given a reference to it and must
  // not outlive it.
  std::unique_ptr<TpFrmCentralDeImpressao> central;
  // Factories rather than ready windows: nothing is built until its turn in the loop, and the
  // caller owns the pointer returned.
  const std::vector<std::pair<const char*, std::function<QDialog*()>>> janelas = {
      {"worklist wait", [] { return new TpFrmAguardeWorklist; }},
      {"worklist", [this] { return new TpFrmExamesWorklist(dm, config); }},
      {"VO2 formula", [] { return new TpFrmConfigurarVO2Rampa; }},
      {"recovery", [] { return new TpFrmRecuperacao; }},
      {"patient", [] { return new TpFrmPaciente; }},
      {"ramp", [] { return new TpFrmProtocoloRampa; }},
      {"anamnesis", [] { return new TpFrmAnamnese; }},
      {"VE x VCO2 slope", [this] { return new TpFrmInclinacaoVExVCO2(dm, 10); }},
      {"results", [this] { return new TpFrmCalculos(dm); }},
      {"row editor", [this] { return new TpFrmEdicaoTabela(dm); }},
      {"trace colour", [] { return new TpFrmCorDoTracado; }},
      {"tables", [this] { return new TpFrmTabela(dm); }},
      {"graph settings", [] { return new TpFrmConfigGraficos; }},
      {"graphs", [this] { return new TpFrmGraficos(dm); }},
      {"note", [] { return new TpFrmNota; }},
      {"confirmation", [] { return new TpFrmConfirmacao; }},
      {"fiducial points",
       [] {
         auto* j = new TpFrmAjusteFiduciais;
         const std::vector<int16_t> media(480, 0);
         j->CarregaMedia(media.data(), static_cast<int>(media.size()));
         return j;
       }},
      {"records print", [this] { return new TpFrmImpressaoRegistros(impressao); }},
      {"rhythm print", [this] { return new TpFrmImpressaoRitmo(impressao); }},
      {"two-line library", [] { return new TpFrmBibliotecaDuasLinhas; }},
      {"report phrase", [] { return new TpFrmFraseLaudo; }},
      {"pressure response library", [] { return new TpFrmBiblioRespostaPA; }},
      {"one-line library", [] { return new TpFrmBibliotecaUmaLinha; }},
      {"print centre", [this] { return new TpFrmCentralDeImpressao(dm); }},
      {"print",
       [this, &central] {
         central = std::make_unique<TpFrmCentralDeImpressao>(dm);
         return new TpFrmImpressao(dm, *central);
       }},
  };
  const QRect tela = QGuiApplication::primaryScreen()->availableGeometry();
  const QPoint centro = principal.geometry().center();
  // Stops the test unless the main window fills the area; otherwise the centre taken above would
  // be no valid reference.
  ASSERT_EQ(principal.frameGeometry(), tela);
  for (const auto& [nome, abre] : janelas) {
    SCOPED_TRACE(nome);
    std::unique_ptr<QDialog> janela(abre());
    janela->show();
    QApplication::processEvents();
    // A second pass handles what the first may leave pending, so that the frame is read once
    // settled.
    QApplication::processEvents();
    const QRect lugar = janela->frameGeometry();
    // Edges count as inside, so a window exactly as large as the area passes.
    EXPECT_TRUE(tela.contains(lugar)) << lugar.x() << "," << lugar.y() << " " << lugar.width() << "x"
                                      << lugar.height();
    // Integer halves.
    EXPECT_LE(std::abs(lugar.center().x() - centro.x()), 1) << lugar.x();
    // On a 768-high screen the centre is 767 / 2 = 383; a window 300 high placed at 383 - 150 =
    // 233 ends at 532, and its centre is 382, one off.
    EXPECT_LE(std::abs(lugar.center().y() - centro.y()), 1)
        << lugar.x() << "," << lugar.y() << " " << lugar.width() << "x" << lugar.height();
    Fecha(janela);
    // Only after Fecha has destroyed the window that refers to it; for the other entries it is
    // already null.
    central.reset();
  }
}
