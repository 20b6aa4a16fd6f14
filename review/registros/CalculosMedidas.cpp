/*
 * Works out sample distances, times, levels, heart rate and label texts for the measurement
 * windows from plain arguments, with no state kept between calls. Where a sampling rate or an
 * amplitude scale is the divisor, zero or less is replaced by 1.
 */
#include "CalculosMedidas.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "Numbers.h"

int CanalDaDerivacao(int derivacoes, int derivacao) {
  if (derivacoes == 3 && derivacao == 2) return 6;
  return std::clamp(derivacao, 0, 12);
}

// Integer arithmetic, so fractions of a sample are dropped: at 240 samples per second and 60 bpm
// the three rules give 15, 30 and 19 samples.
int DistanciaJY(int modo, int taxa, int fc) {
  switch (modo) {
    case 0: return fc > 0 ? taxa * 60 / (fc * 16) : 0;
    case 1: return fc > 0 ? taxa * 60 / (fc * 8) : 0;
    default: return taxa * 80 / 1000;
  }
}

double DeltaTempoMs(int x1, int x2, int taxa) {
  return std::abs(x2 - x1) * 1000.0 / std::max(1, taxa);
}

QString TextoDeltaX(int x1, int x2, int taxa) {
  return "Delta X:  " + QString::number(Trunc(DeltaTempoMs(x1, x2, taxa))) + " ms";
}

QString TextoDeltaY(int y1, int y2, double umMV, bool mm) {
  const double dy = (y2 - y1) / (umMV > 0 ? umMV : 1.0);
  return "Delta Y:  " + (mm ? FormatFloat("0.00", dy * 10) + " mm" : FormatFloat("0.00", dy) + " mV");
}

int FCDeDoisIntervalos(double dtMs) {
  if (dtMs <= 0) return 0;
  // A minute's 60000 ms times two intervals; adding 0.5 before truncating rounds to the nearest.
  // Two intervals lasting 1500 ms give 80 bpm.
  return static_cast<int>(Trunc(120000.0 / dtMs + 0.5));
}

std::vector<int16_t> MediaDeExibicao(const int16_t* media, int m, int cm) {
  m = std::max(0, m);
  cm = std::clamp(cm, 0, m);
  std::vector<int16_t> v(static_cast<std::size_t>(2 * m), 0);
  if (m == 0) return v;
  // With m = 4 and cm = 4 the output takes samples 0 0 0 1 2 3 3 3. With cm = 0 sample 0 is still
  // read and repeated, so media needs at least one sample.
  const int h = cm / 2;
  for (int i = 0; i < 2 * m; ++i) {
    int j = 0;
    if (cm == 0 || i < h)
      j = 0;
    else if (i < h + cm)
      j = i - h;
    else
      j = cm - 1;
    v[static_cast<std::size_t>(i)] = media[j];
  }
  return v;
}

int ProximoCampoMedida(int campo) {
  const int proximo = (campo + 1) % 5;
  // InclST is skipped because measuring ST fills it as well.
  return proximo == 2 ? 3 : proximo;
}

bool LeNumeroMedida(const QString& texto, double& valor) {
  if (TryStrToFloat(texto, valor)) return true;
  QString outro = texto;
  const int virgula = outro.indexOf(',');
  if (virgula >= 0) {
    outro[virgula] = '.';
  } else {
    const int ponto = outro.indexOf('.');
    if (ponto < 0) return false;
    outro[ponto] = ',';
  }
  return TryStrToFloat(outro, valor);
}

QStringList RotulosAmplitude(double topoMicroV, double baseMicroV, bool mm) {
  const double escala = mm ? 10.0 : 1.0;
  const double t = topoMicroV / 1000 * escala, b = baseMicroV / 1000 * escala, m = (t + b) / 2;
  QStringList r;
  for (double v : {t, (t + m) / 2, m, (b + m) / 2, b}) r << FormatFloat("0.00", v) + " -";
  return r;
}

QStringList RotulosTempo(double inicioMs, double fimMs, int quantos) {
  const long long s = Trunc(inicioMs), e = Trunc(fimMs), c = (s + e) / 2;
  QStringList r;
  if (quantos == 3) {
    for (long long v : {s, c, e}) r << QString::number(v);
  } else {
    for (long long v : {s, (s + c) / 2, c, (c + e) / 2, e}) r << QString::number(v);
  }
  return r;
}

int PicoRDaMedia(const int16_t* media, int n, int f) {
  if (n <= 0) return 0;
  // With n = 250 and f = 1 the search covers samples 90 to 109. The clamp keeps the start inside a
  // short beat.
  const int i0 = std::clamp(n * 10 / 25 - 10 * f, 0, n - 1);
  const int fim = std::min(n, i0 + 20 * f);
  int pico = i0;
  for (int i = i0; i < fim; ++i)
    if (media[i] > media[pico]) pico = i;
  return pico;
}

int PosicaoISPPadrao(int f) { return -17 * f; }
int PosicaoPTJPadrao(int f) { return 18 * f; }

QString TextoMsFiducial(int amostras, int taxa) {
  return FloatToStrF(amostras * 1000.0 / std::max(1, taxa), TFloatFormat::ffFixed, 4, 2);
}

int CursorMaisProximo(const std::vector<std::pair<int, int>>& centros, int x, int y) {
  int melhor = 0;
  // Negative until a first distance is known. An empty list returns 0, which is then not a valid
  // index.
  double menor = -1;
  for (std::size_t i = 0; i < centros.size(); ++i) {
    const double dx = centros[i].first - x, dy = centros[i].second - y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (menor < 0 || d < menor) {
      menor = d;
      melhor = static_cast<int>(i);
    }
  }
  return melhor;
}
