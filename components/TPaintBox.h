#pragma once

#include <functional>

#include "CanvasWidget.h"

// Paint box control: it draws nothing of its own (what lies beneath shows through);
// OnPaint draws on its canvas, whose brush takes Color. Drag mode dmAutomatic: a left press starts a drag at once, so
// the press, the moves with the button held and the release arrive as OnStartDrag,
// OnDragOver and OnEndDrag; other buttons arrive as OnMouseDown.
class TPaintBox : public TCanvasWidget {
 public:
  explicit TPaintBox(QWidget* pai = nullptr);

  TColor Color = clBtnFace;
  std::function<void()> OnPaint;
  std::function<void(int x, int y)> OnMouseMove;
  std::function<void(Qt::MouseButton botao, int x, int y)> OnMouseDown;
  std::function<void(int x, int y)> OnStartDrag;
  std::function<void(int x, int y)> OnDragOver;
  std::function<void(int x, int y)> OnEndDrag;

  // -1 hides the mouse pointer over the control; 0 (crDefault) shows the arrow.
  void SetCursor(int cursor);
  int Cursor() const { return cursor_; }

 protected:
  void Renderiza(TCanvas& canvas) override;
  void mousePressEvent(QMouseEvent* evento) override;
  void mouseMoveEvent(QMouseEvent* evento) override;
  void mouseReleaseEvent(QMouseEvent* evento) override;

 private:
  int cursor_ = 0;
  bool arrastando_ = false;
};
