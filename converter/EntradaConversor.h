#pragma once

#include <functional>

namespace Conversor {
class TpFrmPrincipal;
}

// The converter program: data modules, window, message loop; ends when the
// window closes or a termination signal arrives. Needs a QApplication.
// `aoIniciar` runs once the window is shown (tests answer it there).
int EntradaConversor(const std::function<void(Conversor::TpFrmPrincipal&)>& aoIniciar = {});
