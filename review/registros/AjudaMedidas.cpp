/*
 * Supplies the headings, instructions, captions and example pictures of the five measurement help
 * pages. The texts are picked by field number, while the picture is computed: a sum of bell-shaped
 * waves gives the trace, and the numbered marks are placed on it through the same two mapping
 * functions. The public functions bring a field outside 0 to 4 to the nearest end.
 */
#include "AjudaMedidas.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int LarguraAjuda = 300, AlturaAjuda = 130;

// One beat over [0, 1), amplitude about -0.25..1 (R peak 1 at 0.35).
double BatimentoAjuda(double t) {
  // A bell curve: full amplitude at centro, about 37% of it one largura away and practically
  // nothing at three.
  const auto onda = [t](double centro, double amplitude, double largura) {
    const double d = (t - centro) / largura;
    return amplitude * std::exp(-d * d);
  };
  return onda(0.15, 0.15, 0.035) + onda(0.32, -0.1, 0.008) + onda(0.35, 1.0, 0.012) + onda(0.38, -0.25, 0.01) +
         onda(0.62, 0.3, 0.05);
}

// Beat phases of the points a user marks.
constexpr double IsoeletricoAjuda = 0.25, PicoRAjuda = 0.35, PontoJAjuda = 0.41, PontoYAjuda = 0.5;

struct MarcaAjuda {
  double t;  // in beats from the picture's left edge
  QString rotulo;
};

std::vector<MarcaAjuda> MarcasAjuda(int campo) {
  switch (campo) {
    case 0: return {{IsoeletricoAjuda, "1"}, {PontoJAjuda, "2"}};
    case 1:
    case 2: return {{IsoeletricoAjuda, "1"}, {PontoJAjuda, "2"}, {PontoYAjuda, "Y"}};
    case 3: return {{IsoeletricoAjuda, "1"}, {PicoRAjuda, "2"}};
    // The second R mark lies two beats after the first, since the rate is measured over two R-R
    // intervals.
    default: return {{PicoRAjuda, "1"}, {2 + PicoRAjuda, "2"}};
  }
}

}  // namespace

QString TituloAjudaMedida(int campo) {
  // The order is that of the field numbers; a new field needs an entry here and a wider clamp.
  static const char* const titulos[] = {"Medida do Ponto J (STJ)", "Medida de ST", "Medida da inclinação de ST",
                                        "Medida da amplitude de R", "Medida de FC"};
  return titulos[std::clamp(campo, 0, 4)];
}

QString InstrucaoAjudaMedida(int campo) {
  switch (std::clamp(campo, 0, 4)) {
    case 0: return "Marque o ponto isoelétrico (1) e, em seguida, o ponto J (2).";
    case 1:
      return "Marque o ponto isoelétrico (1) e, em seguida, o ponto J (2). O ponto Y (Y) é colocado após o ponto J "
             "conforme o tempo escolhido em \"Tempo após ponto J\". A inclinação de ST também é preenchida.";
    case 2:
      return "Marque o ponto isoelétrico (1) e, em seguida, o ponto J (2). O ponto Y (Y) é colocado após o ponto J "
             "conforme o tempo escolhido em \"Tempo após ponto J\". O nível de ST também é preenchido.";
    case 3: return "Marque o ponto isoelétrico (1) e, em seguida, o pico da onda R (2).";
    default: return "Marque uma onda R (1) e, em seguida, o pico da segunda onda R após ela (2).";
  }
}

QString LegendaAjudaMedida(int campo) {
  static const char* const legendas[] = {"Medida do Ponto J", "Medida de ST", "Medida da inclinação de ST",
                                         "Medida da amplitude de R", "Medida de FC"};
  return QString("  ") + legendas[std::clamp(campo, 0, 4)] + ":  exemplo";
}

QImage FiguraAjudaMedida(int campo) {
  campo = std::clamp(campo, 0, 4);
  QImage figura(LarguraAjuda, AlturaAjuda, QImage::Format_RGB32);
  figura.fill(Qt::white);
  QPainter p(&figura);
  // FC spans three R waves; the other fields one beat.
  const double batimentos = campo == 4 ? 2.6 : 1.0, inicio = campo == 4 ? 0.1 : 0.05;
  // The baseline sits at 93.6 px and one unit of amplitude takes 71.5 px, so the R peak is drawn
  // near y = 22.
  const double base = AlturaAjuda * 0.72, escala = AlturaAjuda * 0.55;
  // For FC the marks at 0.35 and 2.35 beats fall at about x = 29 and x = 260, both inside the 300
  // px.
  const auto x = [&](double t) { return (t - inicio) / batimentos * LarguraAjuda; };
  // Taking the fraction of t repeats the single beat for times past 1.
  const auto y = [&](double t) { return base - BatimentoAjuda(t - std::floor(t)) * escala; };
  QPainterPath caminho;
  for (int px = 0; px < LarguraAjuda; ++px) {
    const double t = inicio + px * batimentos / LarguraAjuda;
    if (px == 0)
      caminho.moveTo(px, y(t));
    else
      caminho.lineTo(px, y(t));
  }
  p.setPen(QPen(QColor::fromRgb(CorTracadoAjuda), 1));
  p.drawPath(caminho);
  p.setPen(QPen(QColor::fromRgb(CorMarcaAjuda), 1));
  QFont fonte = p.font();
  fonte.setPixelSize(11);
  fonte.setBold(true);
  p.setFont(fonte);
  for (const MarcaAjuda& m : MarcasAjuda(campo)) {
    const QPointF ponto(x(m.t), y(m.t));
    p.drawEllipse(ponto, 3, 3);
    // The number goes below its mark, but no lower than 2 px above the bottom edge.
    p.drawText(QPointF(ponto.x() - 3, std::min(ponto.y() + 16, AlturaAjuda - 2.0)), m.rotulo);
  }
  return figura;
}
