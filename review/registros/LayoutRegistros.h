#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

// Page layout of the stored-records viewer for a lead count: per row the
// trace and beat rectangles and the baseline; the row under the mouse; the
// samples a row shows; the screen grid tile; the proposed picture name.
struct LinhaRegistro {
  QRect Tracado, Media;
  int LinhaDeBase = 0;
};

struct LayoutRegistros {
  int Disposicao = 13;  // 1, 3 or 13
  int Pagina = 0;       // notebook page: 0 "13 Canais", 1 "3 Canais", 2 "1 Canal"
  bool Centralizado = true;
  std::vector<LinhaRegistro> Linhas;
};

// Layout of lead count n (1, 3, 12 or 13) on a paint box w x h.
LayoutRegistros CalculaLayoutRegistros(int n, int w, int h);

// Row (0-based) under (x, y): always an existing row of the layout.
int LinhaSobOMouse(int disposicao, int w, int h, int x, int y);

// Samples shown for a row e samples per pixel over largura pixels, the
// record's speed and S; comprimento is the beat's valid length, halved at 50 mm/s.
int AmostrasDoTracado(double e, int largura, int velocidade, int s);
int ComprimentoMediaExibido(int comprimento, int velocidade, int m);

// Label tops (row 0 first) and the first label's height for a name.
std::vector<QPoint> PosicoesRotulos(int disposicao, int w, int h);
int AlturaPrimeiroRotulo(const QString& nome);

// Screen grid tile of 2 x 2 cm of 1 mm squares at px, py pixels per cm.
QImage GradeTela(double pxPorCmLargura, double pxPorCmAltura);

// Proposed picture name by the setting NomeImagem; ok is false for a mode
// that keeps the dialog's last name. '/' and control characters become '_'.
QString NomeImagemProposto(int modo, const QString& nome, int numeroPaciente, int posicao, bool& ok);

// Picture format of a chosen file by its extension: 2 BMP, 3 GIF, else 1 JPEG.
int FormatoDaFigura(const QString& arquivo);
