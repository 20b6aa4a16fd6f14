#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

#include "Canvas.h"

// A widget that draws into a backing image through a TCanvas. Renderiza redraws the
// image from the widget's own state; paintEvent only copies the image to the screen.
// Drawing calls made on Canvas() between repaints show at the next blit.
class TCanvasWidget : public QWidget {
 public:
  explicit TCanvasWidget(QWidget* pai = nullptr);
  ~TCanvasWidget() override;

  TCanvas* Canvas() { return canvas_.get(); }
  const QImage& Imagem() const { return imagem_; }
  // Redraws the backing image from state now and schedules its blit.
  void Repinta();

 protected:
  // Runs before the backing image is sized for a render (a widget that sizes itself
  // lays itself out here).
  virtual void Prepara() {}
  // Draws the whole widget from state on the backing image.
  virtual void Renderiza(TCanvas& canvas);
  // Makes the backing image the widget's size (a new image is blank until rendered).
  void AjustaImagem();
  // The widget draws nothing of its own: its image starts transparent at every render,
  // so what lies beneath shows wherever nothing was drawn.
  void UsaFundoTransparente();
  void paintEvent(QPaintEvent* evento) override;
  void resizeEvent(QResizeEvent* evento) override;

 private:
  void RenderizaAgora();
  QImage imagem_;
  std::unique_ptr<TCanvas> canvas_;
  bool desatualizada_ = true;
  bool transparente_ = false;
};
