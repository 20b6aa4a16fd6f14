#pragma once

#include <QDialog>

class QPushButton;
class TdvlGraph;
class TpDataModuleTolvex;

// Trend graphs of a reviewed exam: ST level, heart rate, pressures and double
// product against exercise time.
class TpFrmGraficos : public QDialog {
 public:
  explicit TpFrmGraficos(TpDataModuleTolvex& dm);

  // Fills the four graphs from the exam's row and its pressure entries.
  void MontaGraficos();

  TdvlGraph* pSLGgraphST;
  TdvlGraph* pSLGgraphFC;
  TdvlGraph* pSLGgraphPA;
  TdvlGraph* pSLGgraphDP;
  QPushButton* pBotaoOK;

 private:
  TpDataModuleTolvex& dm_;
};
