/*
 * Lays out and paints report blocks, whose controls sit at fixed places until a wrapped text grows
 * and pushes down what lies below it. Pecas works out the shifted tops and the total height;
 * measuring, cutting and painting all start from it, so they agree only on the same canvas and the
 * same texts. A block too tall for a page is split by taking positions from Cortes and painting
 * each slice with PintaFaixa. Texts and pictures bound to a dataset read its current record at
 * each call, so the record must not move between measuring and painting. Measuring text changes
 * the canvas font without restoring the caller's.
 */
#include "BlocoRelatorio.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>

#include "TClientDataSet.h"
#include "TDataSource.h"
#include "TField.h"

namespace {

// Greedy word wrap in a width; a word longer than a line is broken at the line's end.
QStringList BlocoQuebra(TCanvas& canvas, const QString& texto, int largura) {
  QStringList linhas;
  QString linha;
  const auto cabe = [&](const QString& t) { return canvas.TextWidth(t) <= largura; };
  for (const QString& palavra : texto.split(' ', Qt::SkipEmptyParts)) {
    const QString tentativa = linha.isEmpty() ? palavra : linha + ' ' + palavra;
    if (cabe(tentativa)) {
      linha = tentativa;
      continue;
    }
    // Empty when the first word alone is too wide; the test avoids a blank line before it.
    if (!linha.isEmpty()) linhas << linha;
    linha = palavra;
    // The remainder stays in linha so the next words can join it: where four characters fit,
    // "abcdefghi kl" becomes "abcd", "efgh" and "i kl".
    while (linha.size() > 1 && !cabe(linha)) {
      qsizetype n = 1;  // the longest start that fits, at least one character
      while (n < linha.size() && cabe(linha.left(n + 1))) ++n;
      linhas << linha.left(n);
      linha = linha.mid(n);
    }
  }
  // Text made only of spaces still gives one empty line, so the result is never empty.
  if (!linha.isEmpty() || linhas.isEmpty()) linhas << linha;
  return linhas;
}

// The lines typed in a text (CR, LF or CR LF end each), without the empty ones at its end.
QStringList BlocoLinhasDigitadas(const QString& texto) {
  // CR LF comes first in the pattern; otherwise each such pair would count as two line ends.
  static const QRegularExpression fim("\\r\\n|\\r|\\n");
  // Blank lines between others are kept, and one line always remains, even for an empty text.
  QStringList linhas = texto.split(fim);
  while (linhas.size() > 1 && linhas.back().trimmed().isEmpty()) linhas.removeLast();
  return linhas;
}

}  // namespace

QString TRotuloBloco::TextoEmUmaLinha() const { return BlocoLinhasDigitadas(Texto()).join(' '); }

// Returns at least one line, which PintaLinhas relies on when it takes the first. Only atQuebra
// can give more.
QStringList TRotuloBloco::Linhas(TCanvas& canvas) const {
  if (Ajuste != atQuebra) return {TextoEmUmaLinha()};
  canvas.Font = Font;
  QStringList linhas;
  for (const QString& digitada : BlocoLinhasDigitadas(Texto())) {
    // A typed line that fits is taken as it stands, because BlocoQuebra would collapse its
    // repeated spaces.
    if (Width <= 0 || digitada.isEmpty() || canvas.TextWidth(digitada) <= Width)
      linhas << digitada;
    else
      linhas << BlocoQuebra(canvas, digitada, Width);
  }
  return linhas;
}

// Lowers the font one pixel at a time until the text fits or the height is 1, then puts the full
// font back. The caller has to apply the height returned.
int TRotuloBloco::AlturaQueCabe(TCanvas& canvas, const QString& texto) const {
  canvas.Font = Font;
  if (Ajuste != atEncolhe || Width <= 0 || Font.Height <= 1) return Font.Height;
  while (canvas.Font.Height > 1 && canvas.TextWidth(texto) > Width) --canvas.Font.Height;
  const int altura = canvas.Font.Height;
  canvas.Font = Font;
  return altura;
}

void TRotuloBloco::Pinta(TCanvas& canvas, int x, int y) const {
  PintaLinhas(canvas, x, y, 0, std::numeric_limits<int>::max());
}

// Paints lines primeira up to but not including ultima. y is the place of line primeira, and
// Height is the height of one line, not of the whole text.
void TRotuloBloco::PintaLinhas(TCanvas& canvas, int x, int y, int primeira, int ultima) const {
  // Done before the empty-text test, so a label without text still shows its background; a slice
  // that starts at a later line does not paint it.
  if (!Transparente && primeira == 0) {
    canvas.Brush.Color = Color;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(QRect(x, y, Width, Height));
  }
  if (Texto().isEmpty()) return;
  const QStringList linhas = Linhas(canvas);
  // AlturaQueCabe also leaves the label's own font on the canvas, so only the height remains to be
  // set.
  canvas.Font.Height = AlturaQueCabe(canvas, linhas.front());
  canvas.Brush.Style = bsClear;
  canvas.SetTextAlign(TA_LEFT | TA_TOP);
  for (qsizetype i = std::max(0, primeira); i < std::min<qsizetype>(ultima, linhas.size()); ++i) {
    const QString& texto = linhas[i];
    int esquerda = x;
    if (Alinhamento != taEsquerda) {
      const int largura = canvas.TextWidth(texto);
      // With x = 10, Width = 100 and a text 60 wide, right alignment starts at 50 and centring at
      // 30.
      esquerda = Alinhamento == taDireita ? x + Width - largura : x + (Width - largura) / 2;
    }
    canvas.TextOut(esquerda, y, texto);
    y += Height;
  }
}

// Null covers a missing source, a missing or closed dataset and an unknown field, so callers need
// just one test.
TField* TTextoBDBloco::CampoLigado() const {
  if (!Fonte_ || !Fonte_->DataSet() || !Fonte_->DataSet()->Active()) return nullptr;
  return Fonte_->DataSet()->FindField(Campo);
}

QString TTextoBDBloco::Texto() const {
  const TField* campo = CampoLigado();
  if (!campo || campo->IsNull()) return {};
  return campo->DisplayText();
}

void TFormaBloco::Pinta(TCanvas& canvas, int x, int y) const {
  canvas.Pen = Pen;
  canvas.Brush = Brush;
  switch (Forma) {
    case stRetangulo:
    case stRetanguloArredondado:
      canvas.Rectangle(x, y, x + Width, y + Height);
      break;
    case stElipse:
      canvas.Ellipse(x, y, x + Width, y + Height);
      break;
    case stLinhaHorizontal:
      canvas.MoveTo(x, y + Height / 2);
      canvas.LineTo(x + Width, y + Height / 2);
      break;
  }
}

// Stretches the picture to the control's box, without keeping its proportions.
void TFiguraBloco::Pinta(TCanvas& canvas, int x, int y) const {
  const QImage imagem = Figura();
  if (imagem.isNull() || Width <= 0 || Height <= 0) return;
  canvas.Draw(x, y, imagem.scaled(Width, Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QImage TFiguraBDBloco::Figura() const {
  // Imagem stands in only while no dataset is open. With an open one, a null field gives an empty
  // image, which Pinta skips.
  if (!Fonte_ || !Fonte_->DataSet() || !Fonte_->DataSet()->Active()) return Imagem;
  const TField* campo = Fonte_->DataSet()->FindField(Campo);
  if (!campo || campo->IsNull()) return {};
  return QImage::fromData(campo->AsBytes());
}

TRotuloBloco* TBloco::Rotulo(const QString& nome, int left, int top, int width, int height,
                             const QString& caption, int alturaFonte, TAlinhamentoTexto alinhamento) {
  auto* r = Adiciona<TRotuloBloco>(nome, left, top, width, height);
  r->Caption = caption;
  r->Font.Height = alturaFonte;
  r->Alinhamento = alinhamento;
  return r;
}

TTextoBDBloco* TBloco::TextoBD(const QString& nome, int left, int top, int width, int height,
                               TDataSource* fonte, const QString& campo, int alturaFonte,
                               TAlinhamentoTexto alinhamento) {
  auto* t = Adiciona<TTextoBDBloco>(nome, left, top, width, height);
  t->Fonte_ = fonte;
  t->Campo = campo;
  t->Font.Height = alturaFonte;
  t->Alinhamento = alinhamento;
  // A value wider than its box is shrunk to fit instead of running over its neighbours.
  t->Ajuste = atEncolhe;
  return t;
}

// Looks only at this block's direct controls; of two with the same name the first wins.
TControleBloco* TBloco::Controle(const QString& nome) const {
  for (const auto& c : Controles)
    if (c->Nome == nome) return c.get();
  return nullptr;
}

// Gives each visible control its top after growth and its line count. A text of 3 lines, 12 high,
// at top 10 adds 24: controls with a Top above 10 move down 24 and so does the block's bottom.
// Texts sharing a Top form one row, and only the tallest growth counts.
std::vector<TBloco::TPeca> TBloco::Pecas(TCanvas& canvas, int& altura) const {
  std::vector<TPeca> pecas;
  std::vector<std::pair<int, int>> extras;  // extra height of each row of wrapped texts, by the row's top
  for (const auto& c : Controles) {
    if (!c->Visible) continue;
    const auto* r = dynamic_cast<const TRotuloBloco*>(c.get());
    const int linhas = r && r->Ajuste == atQuebra ? static_cast<int>(r->Linhas(canvas).size()) : 1;
    pecas.push_back({c.get(), c->Top, linhas});
    const int extra = (linhas - 1) * c->Height;
    if (extra <= 0) continue;
    auto linha = std::find_if(extras.begin(), extras.end(), [&](const auto& e) { return e.first == c->Top; });
    if (linha == extras.end())
      extras.emplace_back(c->Top, extra);
    else
      linha->second = std::max(linha->second, extra);
  }
  altura = Height;
  for (const auto& [topo, extra] : extras) {
    altura += extra;
    // Compares the designed Top, not the shifted one, so the order of the rows in extras does not
    // matter.
    for (TPeca& p : pecas)
      if (topo < p.controle->Top) p.topo += extra;
  }
  return pecas;
}

int TBloco::AlturaPintada(TCanvas& canvas) const {
  int altura = 0;
  Pecas(canvas, altura);
  return altura;
}

// Heights where the block can be split without cutting through a line, in ascending order.
// Controls at 0, 10 and 30, each 20 high in a block of 60, give 30 and 60: 10 falls inside the
// first control.
std::vector<int> TBloco::Cortes(TCanvas& canvas) const {
  int altura = 0;
  const std::vector<TPeca> pecas = Pecas(canvas, altura);
  std::vector<int> cortes;
  for (const TPeca& p : pecas)
    for (int k = 0; k < p.linhas; ++k) cortes.push_back(p.topo + k * p.controle->Height);
  std::sort(cortes.begin(), cortes.end());
  cortes.erase(std::unique(cortes.begin(), cortes.end()), cortes.end());
  const auto cruzado = [&](int y) {
    if (y <= 0 || y >= altura) return true;
    for (const TPeca& p : pecas)
      for (int k = 0; k < p.linhas; ++k) {
        const int topo = p.topo + k * p.controle->Height;
        // Strict on both sides, so a cut may touch a line's top or bottom edge.
        if (topo < y && y < topo + p.controle->Height) return true;
      }
    return false;
  };
  cortes.erase(std::remove_if(cortes.begin(), cortes.end(), cruzado), cortes.end());
  // The full height was filtered out above and is added once here, so the list is never empty and
  // ends at the bottom.
  cortes.push_back(altura);
  return cortes;
}

// Height of the heading part: the first cut at or below the captioned inner blocks, or 0 when
// there are none.
int TBloco::AlturaTitulo(TCanvas& canvas) const {
  int fim = 0;
  for (const auto& c : Controles)
    if (const auto* b = dynamic_cast<const TBloco*>(c.get()); b && b->Visible && !b->Caption.isEmpty())
      fim = std::max(fim, b->Top + b->Height);
  if (fim == 0) return 0;
  for (const int corte : Cortes(canvas))
    if (corte >= fim) return corte;
  return 0;
}

void TBloco::Pinta(TCanvas& canvas, int x, int y) const {
  PintaFaixa(canvas, x, y, 0, std::numeric_limits<int>::max());
}

// Paints the part from de up to ate, with de landing at y.
void TBloco::PintaFaixa(TCanvas& canvas, int x, int y, int de, int ate) const {
  int altura = 0;
  const std::vector<TPeca> pecas = Pecas(canvas, altura);
  canvas.Brush.Color = Color;
  canvas.Brush.Style = bsSolid;
  canvas.FillRect(QRect(x, y, Width, std::min(ate, altura) - de));
  if (!Caption.isEmpty() && de <= 0) {
    canvas.Font = Font;
    canvas.Brush.Style = bsClear;
    canvas.SetTextAlign(TA_LEFT | TA_TOP);
    canvas.TextOut(x + (Width - canvas.TextWidth(Caption)) / 2, y + (Height - canvas.TextHeight(Caption)) / 2,
                   Caption);
  }
  if (Fluxo) {
    PintaFluxo(canvas, x, y);
    return;
  }
  // The first slice has no upper limit and the last no lower one, so controls placed outside the
  // block's height are still painted.
  const int minimo = de > 0 ? de : std::numeric_limits<int>::min();
  const int maximo = ate < altura ? ate : std::numeric_limits<int>::max();
  for (const TPeca& p : pecas) {
    // A line belongs to the slice that holds its top, so adjoining slices neither repeat nor lose
    // one. Lines at 10, 30 and 50 with a slice of 30 to 50 leave only the second, painted at y.
    const int h = p.controle->Height;
    int primeira = 0, ultima = p.linhas;
    while (primeira < ultima && p.topo + primeira * h < minimo) ++primeira;
    while (ultima > primeira && p.topo + (ultima - 1) * h >= maximo) --ultima;
    if (primeira == ultima) continue;
    const int topo = y + p.topo + primeira * h - de;
    if (const auto* r = dynamic_cast<const TRotuloBloco*>(p.controle); r && p.linhas > 1)
      r->PintaLinhas(canvas, x + r->Left, topo, primeira, ultima);
    else
      p.controle->Pinta(canvas, x + p.controle->Left, topo);
  }
}

// If each text fits its own width, everything is painted in place; otherwise the texts are run
// together in one row.
void TBloco::PintaFluxo(TCanvas& canvas, int x, int y) const {
  std::vector<const TRotuloBloco*> itens;
  for (const auto& c : Controles)
    if (const auto* r = dynamic_cast<const TRotuloBloco*>(c.get()); r && r->Visible) itens.push_back(r);
  // Also leaves the item's font on the canvas, and the final TextOut depends on that.
  const auto largura = [&](const TRotuloBloco* r, int altura) {
    canvas.Font = r->Font;
    canvas.Font.Height = altura;
    return canvas.TextWidth(r->TextoEmUmaLinha());
  };
  bool cabem = true;
  for (const TRotuloBloco* r : itens) cabem = cabem && largura(r, r->Font.Height) <= r->Width;
  if (cabem || itens.empty()) {
    for (const auto& c : Controles)
      if (c->Visible) c->Pinta(canvas, x + c->Left, y + c->Top);
    return;
  }
  // The items one after the other from the first one's place to the last one's end,
  // a space apart, all in the largest font (not above theirs) that fits.
  const int inicio = itens.front()->Left;
  int fim = 0;
  for (const TRotuloBloco* r : itens) fim = std::max(fim, r->Left + r->Width);
  // Right end of the row at a given reduction. Empty items take no room and the gap after the last
  // is not counted: widths 40 and 30 at height 10, starting from 0, end at 75.
  const auto corrida = [&](int reducao) {
    int x = inicio, ultimo = inicio;
    for (const TRotuloBloco* r : itens) {
      const int altura = std::max(1, r->Font.Height - reducao);
      const int w = largura(r, altura);
      if (w > 0) ultimo = x + w;
      x += w > 0 ? w + std::max(1, altura / 2) : 0;
    }
    return ultimo;
  };
  // One reduction serves all items, so their sizes keep their differences down to the minimum of
  // 1.
  int reducao = 0;
  while (corrida(reducao) > fim && reducao + 1 < itens.front()->Font.Height) ++reducao;
  int posicao = x + inicio;
  for (const TRotuloBloco* r : itens) {
    const int altura = std::max(1, r->Font.Height - reducao);
    const int w = largura(r, altura);
    if (w <= 0) continue;
    canvas.Brush.Style = bsClear;
    canvas.SetTextAlign(TA_LEFT | TA_TOP);
    // Moved down by the height lost, so a font cut from 10 to 8 starts 2 pixels lower and keeps
    // its bottom edge in place.
    canvas.TextOut(posicao, y + r->Top + (r->Font.Height - altura), r->TextoEmUmaLinha());
    posicao += w + std::max(1, altura / 2);
  }
}
