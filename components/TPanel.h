#pragma once

#include <QRect>
#include <functional>

#include "CanvasWidget.h"

enum TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };

// Panel control: a background colour, a frame of border and bevels, and a paint handler
// that runs after the background was filled. Drawing calls made on its canvas show at
// the next blit.
class TPanel : public TCanvasWidget {
 public:
  explicit TPanel(QWidget* pai = nullptr);

  TColor Color = clBtnFace;
  int BorderWidth = 0;
  int BevelWidth = 1;
  TPanelBevel BevelInner = bvNone;
  TPanelBevel BevelOuter = bvRaised;
  std::function<void(TPanel*)> OnPaint;

  // BorderWidth + BevelWidth for each bevel that is not bvNone.
  int LarguraMoldura() const;
  // Runs a drawing block on the canvas without scheduling a blit of the whole panel;
  // the caller then blits what it changed with update(rect).
  template <typename F>
  void DesenhaSemBlit(F desenho) {
    TCanvas* c = Canvas();
    auto aviso = std::move(c->OnDesenho);
    c->OnDesenho = nullptr;
    desenho(*c);
    c->OnDesenho = std::move(aviso);
  }

 protected:
  void Renderiza(TCanvas& canvas) override;
};
