#pragma once

#include <functional>

class QWidget;

// What the review windows ask of other subsystems; the program entry fills
// it. Unset: no printer, no report editor.
struct TServicosRevisao {
  std::function<bool()> ExisteImpressora;
  std::function<void(QWidget* dono)> Laudo;
  // Records were cut from the rhythm during review.
  std::function<void()> RegistrosMudaram;
};

TServicosRevisao& ServicosRevisao();
