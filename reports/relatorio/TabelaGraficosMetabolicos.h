#pragma once

#include <QString>
#include <QStringList>
#include <array>

// Where console plot object n prints: its paint box and its legend labels.
struct TGraficoMetabolicoImpresso {
  QString Caixa;
  QString RotuloX;
  QStringList RotulosY;
  QStringList RotulosY2;
};

const std::array<TGraficoMetabolicoImpresso, 15>& TabelaGraficosMetabolicos();
