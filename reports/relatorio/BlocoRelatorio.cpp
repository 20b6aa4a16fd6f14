#include "BlocoRelatorio.h"

#include "TClientDataSet.h"
#include "TDataSource.h"
#include "TField.h"

void TRotuloBloco::Pinta(TCanvas& canvas, int x, int y) const {
  QString texto = Texto();
  if (!Transparente) {
    canvas.Brush.Color = Color;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(QRect(x, y, Width, Height));
  }
  if (texto.isEmpty()) return;
  canvas.Font = Font;
  canvas.Brush.Style = bsClear;
  canvas.SetTextAlign(TA_LEFT | TA_TOP);
  if (Recorta && Width > 0 && canvas.TextWidth(texto) > Width) {
    // The longest start of the text that fits.
    qsizetype cabe = 0, naoCabe = texto.size();
    while (naoCabe - cabe > 1) {
      const qsizetype meio = (cabe + naoCabe) / 2;
      (canvas.TextWidth(texto.left(meio)) <= Width ? cabe : naoCabe) = meio;
    }
    texto.truncate(cabe);
  }
  int esquerda = x;
  if (Alinhamento != taEsquerda) {
    const int largura = canvas.TextWidth(texto);
    esquerda = Alinhamento == taDireita ? x + Width - largura : x + (Width - largura) / 2;
  }
  canvas.TextOut(esquerda, y, texto);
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
  t->Recorta = true;
  return t;
}

TControleBloco* TBloco::Controle(const QString& nome) const {
  for (const auto& c : Controles)
    if (c->Nome == nome) return c.get();
  return nullptr;
}

void TBloco::Pinta(TCanvas& canvas, int x, int y) const {
  canvas.Brush.Color = Color;
  canvas.Brush.Style = bsSolid;
  canvas.FillRect(QRect(x, y, Width, Height));
  if (!Caption.isEmpty()) {
    canvas.Font = Font;
    canvas.Brush.Style = bsClear;
    canvas.SetTextAlign(TA_LEFT | TA_TOP);
    canvas.TextOut(x + (Width - canvas.TextWidth(Caption)) / 2, y + (Height - canvas.TextHeight(Caption)) / 2,
                   Caption);
  }
  for (const auto& c : Controles)
    if (c->Visible) c->Pinta(canvas, x + c->Left, y + c->Top);
}
