#pragma once

#include <array>

#include "CanvasWidget.h"

enum TTrendStyle { tsBar, tsLine, tsScatter, ts3D, tsFilled };
enum TTrendOption { toValues = 1, toTwin = 2 };
using TTrendOptions = int;  // set of TTrendOption flags
enum TGridStyle { gsNone, gsXGrid, gsYGrid, gsFull };

// Panel that draws the latest values of an integer series (and optionally a base
// series) over a grid; values enter at the right and shift left once the panel holds
// as many as it has divisions.
class TDVLTrend : public TCanvasWidget {
 public:
  static constexpr int MaxValores = 100;

  explicit TDVLTrend(QWidget* pai = nullptr);

  void Add(int valor);
  void AddBase(int valor);
  void Clear();
  void ClearBase();
  int Get(int indice) const;
  int GetBase(int indice) const;
  int Count() const { return contagem_; }
  int CountBase() const { return contagemBase_; }
  void SetAutoMax(int valor);
  // Shifts both series left and puts a random value at the last shown entry of each.
  void Demo();
  static TColor Brightness(TColor cor, int delta);

  int Divisions() const { return divisions_; }
  void SetDivisions(int v);
  int MinVal() const { return minVal_; }
  void SetMinVal(int v);
  int MaxVal() const { return maxVal_; }
  void SetMaxVal(int v);
  TTrendStyle Style() const { return style_; }
  void SetStyle(TTrendStyle v);
  TTrendOptions Options() const { return options_; }
  void SetOptions(TTrendOptions v);
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  TColor ColorBase() const { return colorBase_; }
  void SetColorBase(TColor v);
  TColor BackGroundColor() const { return backGroundColor_; }
  void SetBackGroundColor(TColor v);
  TGridStyle GridStyle() const { return gridStyle_; }
  void SetGridStyle(TGridStyle v);
  TColor GridColor() const { return gridColor_; }
  void SetGridColor(TColor v);
  int GridXstep() const { return gridXstep_; }
  void SetGridXstep(int v);
  int GridYstep() const { return gridYstep_; }
  void SetGridYstep(int v);
  int ScatterSize() const { return scatterSize_; }
  void SetScatterSize(int v);
  bool AutoScale() const { return autoScale_; }
  void SetAutoScale(bool v);

 protected:
  void Renderiza(TCanvas& canvas) override;

 private:
  template <typename T>
  void Muda(T& campo, const T& valor);
  void Acrescenta(std::array<int, MaxValores>& serie, int& contagem, int valor);
  int AlturaValor(int valor, int area) const;

  std::array<int, MaxValores> valores_{};
  std::array<int, MaxValores> base_{};
  int divisions_ = 20;
  int minVal_ = 0;
  int maxVal_ = 100;
  TTrendStyle style_ = tsBar;
  TTrendOptions options_ = 0;
  TColor color_ = clRed;
  TColor colorBase_ = clAqua;
  TColor backGroundColor_ = clWhite;
  TGridStyle gridStyle_ = gsFull;
  TColor gridColor_ = clSilver;
  int gridXstep_ = 10;
  int gridYstep_ = 10;
  int scatterSize_ = 1;
  int contagem_ = 0;
  int contagemBase_ = 0;
  bool autoScale_ = false;
};
