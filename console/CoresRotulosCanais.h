#pragma once

#include <QStringList>

#include "Types.h"

// Colours of the channel and measure labels of the main window, readable on the
// window's colour; and which labels each rule reaches in each lead layout.

// Gain labels and unreadable names: black on a white window, white on any other.
TColor CorContrasteRotulos(TColor janela);

// A measure value label whose font has the window's colour, or any on a white window:
// black on yellow, blue on white, yellow on any other. Otherwise the font is kept.
TColor CorValorMedida(TColor fonte, TColor janela);

// The measure value labels of a layout: the graphs page's two (1 lead), the six of the
// three boxes (3 leads) or the table's 24 and the doubled beat's two (12 and 13 leads).
QStringList RotulosValoresMedidas(int derivacoes);

// Every channel name and measure name of both screens.
QStringList RotulosNomesCanais();
