/*
 * Owns the report editor and registers callbacks through which the rest of the console reaches it.
 * The constructor publishes the editor and its commands; the destructor withdraws them. Geometry
 * is restored and saved by separate calls, and both do nothing without a settings store.
 */
#include "LaudoConsole.h"

#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "frmLaudo20.h"
#include "main.h"

namespace {
constexpr const char* SecaoLaudoConsole = "Laudo";
}  // namespace

TLaudoConsole::TLaudoConsole(TpJanelaMonitorECG& janela, TSettingsStore* registro)
    : laudo_(std::make_unique<TpFrmLaudo>()), registro_(registro) {
  pFrmLaudo = laudo_.get();
  // Holds the window by reference, so the window must still exist whenever the editor calls this.
  laudo_->HabilitaSalvarConsole = [&janela] { janela.HabilitaSalvarComPendencias(); };
  TJanelasConsole& j = JanelasConsole();
  j.Laudo = [this](QWidget*) {
    laudo_->show();
    laudo_->raise();
    laudo_->activateWindow();
  };
  j.LaudoVisivel = [this] { return laudo_->isVisible(); };
  j.FechaLaudo = [this] { return laudo_->close(); };
  j.AtualizarArvoreLaudo = [this](bool habilita) {
    if (habilita)
      laudo_->HabilitaAtualizarArvore();
    else
      laudo_->DesabilitaAtualizarArvore();
  };
}

TLaudoConsole::~TLaudoConsole() {
  // The callbacks capture this, so they are emptied before laudo_ is destroyed; a later call
  // through them would otherwise use a dead object.
  TJanelasConsole& j = JanelasConsole();
  j.Laudo = {};
  j.LaudoVisivel = {};
  j.FechaLaudo = {};
  j.AtualizarArvoreLaudo = {};
  pFrmLaudo = nullptr;
}

void TLaudoConsole::RestauraGeometria() {
  if (!registro_) return;
  const int estado = registro_->ReadInteger(SecaoLaudoConsole, "WindowState", 1);
  // The rectangle is applied in the normal state and maximizing comes last, so the window has a
  // normal size to return to. With no stored state, the default of 1 maximizes.
  laudo_->setWindowState(Qt::WindowNoState);
  laudo_->setGeometry(registro_->ReadInteger(SecaoLaudoConsole, "Left", 8),
                      registro_->ReadInteger(SecaoLaudoConsole, "Top", 200),
                      registro_->ReadInteger(SecaoLaudoConsole, "Width", 1010),
                      registro_->ReadInteger(SecaoLaudoConsole, "Height", 250));
  if (estado == 1) laudo_->setWindowState(Qt::WindowMaximized);
}

void TLaudoConsole::GravaGeometria() {
  if (!registro_) return;
  // Any state other than normal writes only the flag, leaving the last saved normal rectangle
  // intact.
  if (laudo_->windowState() != Qt::WindowNoState) {
    registro_->WriteInteger(SecaoLaudoConsole, "WindowState", 1);
    return;
  }
  const QRect r = laudo_->geometry();
  registro_->WriteInteger(SecaoLaudoConsole, "WindowState", 0);
  registro_->WriteInteger(SecaoLaudoConsole, "Top", r.top());
  registro_->WriteInteger(SecaoLaudoConsole, "Left", r.left());
  registro_->WriteInteger(SecaoLaudoConsole, "Width", r.width());
  registro_->WriteInteger(SecaoLaudoConsole, "Height", r.height());
}
