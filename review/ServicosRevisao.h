#pragma once

#include <functional>

// What the review windows ask of other subsystems; the program entry fills
// it. Unset: no printer.
struct TServicosRevisao {
  std::function<bool()> ExisteImpressora;
};

TServicosRevisao& ServicosRevisao();
