#include "BlocoRelatorio.h"

#include <QRegularExpression>
#include <algorithm>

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
    if (!linha.isEmpty()) linhas << linha;
    linha = palavra;
    while (linha.size() > 1 && !cabe(linha)) {
      qsizetype n = 1;  // the longest start that fits, at least one character
      while (n < linha.size() && cabe(linha.left(n + 1))) ++n;
      linhas << linha.left(n);
      linha = linha.mid(n);
    }
  }
  if (!linha.isEmpty() || linhas.isEmpty()) linhas << linha;
  return linhas;
}

// The lines typed in a text (CR, LF or CR LF end each), without the empty ones at its end.
QStringList BlocoLinhasDigitadas(const QString& texto) {
  static const QRegularExpression fim("\\r\\n|\\r|\\n");
  QStringList linhas = texto.split(fim);
  while (linhas.size() > 1 && linhas.back().trimmed().isEmpty()) linhas.removeLast();
  return linhas;
}

}  // namespace

QString TRotuloBloco::TextoEmUmaLinha() const { return BlocoLinhasDigitadas(Texto()).join(' '); }

QStringList TRotuloBloco::Linhas(TCanvas& canvas) const {
  if (Ajuste != atQuebra) return {TextoEmUmaLinha()};
  canvas.Font = Font;
  QStringList linhas;
  for (const QString& digitada : BlocoLinhasDigitadas(Texto())) {
    if (Width <= 0 || digitada.isEmpty() || canvas.TextWidth(digitada) <= Width)
      linhas << digitada;
    else
      linhas << BlocoQuebra(canvas, digitada, Width);
  }
  return linhas;
}

int TRotuloBloco::AlturaQueCabe(TCanvas& canvas, const QString& texto) const {
  canvas.Font = Font;
  if (Ajuste != atEncolhe || Width <= 0 || Font.Height <= 1) return Font.Height;
  while (canvas.Font.Height > 1 && canvas.TextWidth(texto) > Width) --canvas.Font.Height;
  const int altura = canvas.Font.Height;
  canvas.Font = Font;
  return altura;
}

void TRotuloBloco::Pinta(TCanvas& canvas, int x, int y) const {
  if (!Transparente) {
    canvas.Brush.Color = Color;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(QRect(x, y, Width, Height));
  }
  if (Texto().isEmpty()) return;
  const QStringList linhas = Linhas(canvas);
  canvas.Font.Height = AlturaQueCabe(canvas, linhas.front());
  canvas.Brush.Style = bsClear;
  canvas.SetTextAlign(TA_LEFT | TA_TOP);
  for (const QString& texto : linhas) {
    int esquerda = x;
    if (Alinhamento != taEsquerda) {
      const int largura = canvas.TextWidth(texto);
      esquerda = Alinhamento == taDireita ? x + Width - largura : x + (Width - largura) / 2;
    }
    canvas.TextOut(esquerda, y, texto);
    y += Height;
  }
}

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

void TFiguraBloco::Pinta(TCanvas& canvas, int x, int y) const {
  const QImage imagem = Figura();
  if (imagem.isNull() || Width <= 0 || Height <= 0) return;
  canvas.Draw(x, y, imagem.scaled(Width, Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QImage TFiguraBDBloco::Figura() const {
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
  t->Ajuste = atEncolhe;
  return t;
}

TControleBloco* TBloco::Controle(const QString& nome) const {
  for (const auto& c : Controles)
    if (c->Nome == nome) return c.get();
  return nullptr;
}

std::vector<std::pair<int, int>> TBloco::LinhasExtras(TCanvas& canvas) const {
  std::vector<std::pair<int, int>> extras;
  for (const auto& c : Controles) {
    const auto* r = dynamic_cast<const TRotuloBloco*>(c.get());
    if (!r || !r->Visible || r->Ajuste != atQuebra) continue;
    const int extra = static_cast<int>(r->Linhas(canvas).size() - 1) * r->Height;
    if (extra <= 0) continue;
    auto linha = std::find_if(extras.begin(), extras.end(), [&](const auto& e) { return e.first == r->Top; });
    if (linha == extras.end())
      extras.emplace_back(r->Top, extra);
    else
      linha->second = std::max(linha->second, extra);
  }
  return extras;
}

int TBloco::AlturaPintada(TCanvas& canvas) const {
  int altura = Height;
  for (const auto& [topo, extra] : LinhasExtras(canvas)) altura += extra;
  return altura;
}

void TBloco::Pinta(TCanvas& canvas, int x, int y) const {
  const std::vector<std::pair<int, int>> extras = LinhasExtras(canvas);
  int altura = Height;
  for (const auto& [topo, extra] : extras) altura += extra;
  canvas.Brush.Color = Color;
  canvas.Brush.Style = bsSolid;
  canvas.FillRect(QRect(x, y, Width, altura));
  if (!Caption.isEmpty()) {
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
  for (const auto& c : Controles) {
    if (!c->Visible) continue;
    int abaixo = 0;  // rows above this one that wrapped
    for (const auto& [topo, extra] : extras)
      if (topo < c->Top) abaixo += extra;
    c->Pinta(canvas, x + c->Left, y + c->Top + abaixo);
  }
}

void TBloco::PintaFluxo(TCanvas& canvas, int x, int y) const {
  std::vector<const TRotuloBloco*> itens;
  for (const auto& c : Controles)
    if (const auto* r = dynamic_cast<const TRotuloBloco*>(c.get()); r && r->Visible) itens.push_back(r);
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
  int reducao = 0;
  while (corrida(reducao) > fim && reducao + 1 < itens.front()->Font.Height) ++reducao;
  int posicao = x + inicio;
  for (const TRotuloBloco* r : itens) {
    const int altura = std::max(1, r->Font.Height - reducao);
    const int w = largura(r, altura);
    if (w <= 0) continue;
    canvas.Brush.Style = bsClear;
    canvas.SetTextAlign(TA_LEFT | TA_TOP);
    canvas.TextOut(posicao, y + r->Top + (r->Font.Height - altura), r->TextoEmUmaLinha());
    posicao += w + std::max(1, altura / 2);
  }
}
