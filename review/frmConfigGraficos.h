#pragma once

#include <QDialog>
#include <array>

class QComboBox;
class QLabel;
class QPushButton;
class TdvlGraph;

// Colours and line width of one of the console's trend graphs, edited on a sample graph.
class TpFrmConfigGraficos : public QDialog {
 public:
  explicit TpFrmConfigGraficos();

  TdvlGraph* GraficoAlvo = nullptr;

  TdvlGraph* pGraficoEx;
  QComboBox* pComboBoxEspessura;
  QPushButton* pBotaoCorDoFundo;
  QPushButton* pBotaoGridMaior;
  QPushButton* pBotaoGridMenor;
  QPushButton* pBotaoTracado;
  QPushButton* pBotaoOk;
  QPushButton* pBotaoCancelar;
  // Swatches of the background, major grid, minor grid and trace colours.
  std::array<QLabel*, 4> pAmostrasCor{};

  void DesenhaExemplo();

 protected:
  void showEvent(QShowEvent* evento) override;

 private:
  void FormShow();
  void EscolheCorPropriedade(int propriedade);
  void PintaAmostras();
};

// Copies the five edited properties (background, grids, trace colour, pen width).
void CopiaPropriedadesGrafico(const TdvlGraph& de, TdvlGraph& para);
