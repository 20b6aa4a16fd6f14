/*
 * Works out where the stored-records viewer draws things and how much it shows, as plain functions
 * of their arguments with no shared state. The lead count picks one of three arrangements, and the
 * Disposicao it yields is the value the row lookup and the label positions expect. All three
 * number rows alike, so an index from one fits the others. The remaining functions build the
 * repeating grid tile and settle a picture's proposed name and format.
 */
#include "LayoutRegistros.h"

#include <QFileInfo>
#include <QPainter>
#include <algorithm>
#include <cmath>

LayoutRegistros CalculaLayoutRegistros(int n, int w, int h) {
  LayoutRegistros l;
  if (n == 1) {
    l.Disposicao = 1;
    l.Pagina = 2;
    l.Centralizado = false;
    l.Linhas.push_back({QRect(QPoint(200, 0), QPoint(900, h)), QRect(QPoint(100, 0), QPoint(180, h)), h / 2});
  } else if (n == 3) {
    l.Disposicao = 3;
    l.Pagina = 1;
    l.Centralizado = false;
    // Baselines sit in the middle of three equal bands: h = 600 gives 100, 300 and 500.
    for (int k = 0; k < 3; ++k)
      l.Linhas.push_back({QRect(QPoint(200, 0), QPoint(900, h)), QRect(QPoint(100, 0), QPoint(180, h)),
                          h * (2 * k + 1) / 6});
  } else {
    // Any other lead count gets 13 rows on seven bands: six on the left, six on the right, then
    // one across the full width. With h = 1400 the baselines run 100, 300 and so on to 1100, and
    // the last is 1300.
    for (int k = 1; k <= 6; ++k)
      l.Linhas.push_back({QRect(QPoint(110, 0), QPoint(w / 2 - 10, h)), QRect(QPoint(30, 0), QPoint(109, h)),
                          h * (2 * k - 1) / 14});
    for (int k = 1; k <= 6; ++k)
      l.Linhas.push_back({QRect(QPoint(w / 2 + 110, 0), QPoint(w - 10, h)),
                          QRect(QPoint(w / 2 + 28, 0), QPoint(w / 2 + 108, h)), h * (2 * k - 1) / 14});
    l.Linhas.push_back({QRect(QPoint(110, 0), QPoint(w, h)), QRect(QPoint(30, 0), QPoint(109, h)), h * 13 / 14});
  }
  return l;
}

int LinhaSobOMouse(int disposicao, int w, int h, int x, int y) {
  y = std::max(0, y);
  if (disposicao == 1) return 0;
  // The divisor is kept at 1 or more for tiny heights, and the cap catches pixels left over by the
  // division: h = 100, y = 99 gives 3, which becomes 2.
  if (disposicao == 3) return std::min(2, y / std::max(1, h / 3));
  const int r = y / std::max(1, h / 7);
  if (r < 6) return r + (x > w / 2 ? 6 : 0);
  return 12;
}

int AmostrasDoTracado(double e, int largura, int velocidade, int s) {
  // For example, 0.5 samples over 700 pixels is 350, or 175 at speed 50, then limited to the s
  // samples available.
  int c = static_cast<int>(std::trunc(e * largura));
  if (velocidade == 50) c /= 2;
  return std::clamp(c, 0, s);
}

int ComprimentoMediaExibido(int comprimento, int velocidade, int m) {
  comprimento = std::clamp(comprimento, 0, m);
  return velocidade == 50 ? comprimento / 2 : comprimento;
}

std::vector<QPoint> PosicoesRotulos(int disposicao, int w, int h) {
  std::vector<QPoint> r;
  if (disposicao == 1) {
    r.emplace_back(0, h / 2 - 35);
  } else if (disposicao == 3) {
    const int s = h / 6;
    // Labels start 35 pixels above the baselines: h = 600 gives tops 65, 265 and 465.
    for (int k : {1, 3, 5}) r.emplace_back(0, k * s - 35);
  } else {
    const int q = h / 14;
    for (int k = 0; k < 6; ++k) r.emplace_back(0, 2 * k * q + 10);
    for (int k = 0; k < 6; ++k) r.emplace_back(w / 2, 2 * k * q + 10);
    r.emplace_back(0, 12 * q + 10);
  }
  return r;
}

// Each character up to the fourth takes 9 off: one gives 44, four or more give 17.
int AlturaPrimeiroRotulo(const QString& nome) { return 53 - 9 * static_cast<int>(std::min<qsizetype>(4, nome.size())); }

QImage GradeTela(double pxPorCmLargura, double pxPorCmAltura) {
  const int w = std::max(1, static_cast<int>(std::trunc((pxPorCmLargura + 0.5) * 2)));
  const int h = std::max(1, static_cast<int>(std::trunc((pxPorCmAltura + 0.5) * 2)));
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  const float passoX = static_cast<float>(w * 0.05), passoY = static_cast<float>(h * 0.05);
  auto linhas = [&](bool grossas) {
    // Steps 0 and 20 are left out because the edge lines drawn last, on the top and left only,
    // serve the neighbouring tile too.
    for (int j = 1; j <= 19; ++j) {
      if ((j % 5 == 0) != grossas) continue;
      const int x = static_cast<int>(std::trunc(j * passoX + 0.5));
      const int y = static_cast<int>(std::trunc(j * passoY + 0.5));
      p.drawLine(x, 0, x, h);
      p.drawLine(0, y, w, y);
    }
  };
  p.setPen(QColor(255, 204, 204));
  // Light lines go first so that the darker fifth lines stay unbroken where they cross.
  linhas(false);
  p.setPen(QColor(255, 128, 128));
  linhas(true);
  p.drawLine(w, 0, 0, 0);
  p.drawLine(0, 0, 0, h);
  return img;
}

QString NomeImagemProposto(int modo, const QString& nome, int numeroPaciente, int posicao, bool& ok) {
  ok = true;
  QString r;
  switch (modo) {
    case 0: r = nome; break;
    case 1: r = nome + "_Reg" + QString::number(posicao); break;
    case 2: r = QString::number(numeroPaciente); break;
    case 3: r = QString::number(numeroPaciente) + "_Reg" + QString::number(posicao); break;
    // Mode 4 proposes an empty name yet leaves ok true, unlike an unknown mode.
    case 4: break;
    default: ok = false; return {};
  }
  for (QChar& c : r)
    if (c == '/' || c.category() == QChar::Other_Control) c = '_';
  return r;
}

int FormatoDaFigura(const QString& arquivo) {
  const QString extensao = QFileInfo(arquivo).suffix().toLower();
  return extensao == "bmp" ? 2 : extensao == "gif" ? 3 : 1;
}
