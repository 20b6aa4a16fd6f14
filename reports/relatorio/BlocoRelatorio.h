#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "Canvas.h"

class TDataSource;
class TField;

// Design colour of the blocks' title bars.
constexpr TColor CorBarraDeTitulo = RGB(192, 192, 192);

enum TAlinhamentoTexto { taEsquerda, taDireita, taCentro };
enum TTipoForma { stRetangulo, stRetanguloArredondado, stElipse, stLinhaHorizontal };
// What a text wider than its label does: runs on, takes a smaller font, or wraps
// onto lines below (one every label height; the rows under it move down).
enum TAjusteTexto { atNenhum, atEncolhe, atQuebra };

// A child of a report block: a label, a data-aware text, a shape, a picture or a
// nested panel, in design pixels relative to its parent.
class TControleBloco {
 public:
  explicit TControleBloco(QString nome) : Nome(std::move(nome)) {}
  virtual ~TControleBloco() = default;
  QString Nome;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Visible = true;
  // The font whose height scales with the block; none for pictures and shapes.
  virtual TFont* Fonte() { return nullptr; }
  virtual bool EhFigura() const { return false; }
  // The picture drawn by ImprimeFiguras (pictures only).
  virtual QImage Figura() const { return {}; }
  // Paints at (x, y) of the canvas, the control's own left-top corner.
  virtual void Pinta(TCanvas& canvas, int x, int y) const = 0;
};

// A text in one line: Font.Height in pixels, aligned in its width.
class TRotuloBloco : public TControleBloco {
 public:
  using TControleBloco::TControleBloco;
  QString Caption;
  TFont Font;
  TAlinhamentoTexto Alinhamento = taEsquerda;
  // Data of any length never loses characters (labels of a set width only).
  TAjusteTexto Ajuste = atNenhum;
  bool Transparente = true;
  TColor Color = clWhite;
  TFont* Fonte() override { return &Font; }
  virtual QString Texto() const { return Caption; }
  // The text with its typed line breaks turned to spaces.
  QString TextoEmUmaLinha() const;
  // The lines the text takes: one, or with atQuebra each typed line in as many as
  // its width needs.
  QStringList Linhas(TCanvas& canvas) const;
  // Font height at which the text fits the width (atEncolhe), down to 1.
  int AlturaQueCabe(TCanvas& canvas, const QString& texto) const;
  void Pinta(TCanvas& canvas, int x, int y) const override;
  // Paints its lines from primeira to before ultima, the first one at y.
  void PintaLinhas(TCanvas& canvas, int x, int y, int primeira, int ultima) const;
};

// A label showing a field of the current row of a data source in the field's
// display format.
class TTextoBDBloco : public TRotuloBloco {
 public:
  using TRotuloBloco::TRotuloBloco;
  TDataSource* Fonte_ = nullptr;
  QString Campo;
  TField* CampoLigado() const;
  QString Texto() const override;
};

class TFormaBloco : public TControleBloco {
 public:
  using TControleBloco::TControleBloco;
  TTipoForma Forma = stRetangulo;
  TPen Pen;
  TBrush Brush;
  void Pinta(TCanvas& canvas, int x, int y) const override;
};

// A picture, stretched into its rectangle.
class TFiguraBloco : public TControleBloco {
 public:
  using TControleBloco::TControleBloco;
  QImage Imagem;
  bool EhFigura() const override { return true; }
  QImage Figura() const override { return Imagem; }
  void Pinta(TCanvas& canvas, int x, int y) const override;
};

// A picture read from a BLOB field of the current row of a data source.
class TFiguraBDBloco : public TFiguraBloco {
 public:
  using TFiguraBloco::TFiguraBloco;
  TDataSource* Fonte_ = nullptr;
  QString Campo;
  QImage Figura() const override;
};

// A report block (a panel): its background, its caption centred in its font (a
// title bar's text) and its children painted in order.
// Tag 22 marks a block whose pictures were hidden by the scaling and are drawn
// by the composer.
class TBloco : public TControleBloco {
 public:
  using TControleBloco::TControleBloco;
  int Tag = 0;
  TColor Color = clWhite;
  TFont Font;
  QString Caption;
  std::vector<std::unique_ptr<TControleBloco>> Controles;

  template <typename T>
  T* Adiciona(const QString& nome, int left, int top, int width, int height) {
    auto controle = std::make_unique<T>(nome);
    controle->Left = left;
    controle->Top = top;
    controle->Width = width;
    controle->Height = height;
    T* p = controle.get();
    Controles.push_back(std::move(controle));
    return p;
  }
  TRotuloBloco* Rotulo(const QString& nome, int left, int top, int width, int height, const QString& caption,
                       int alturaFonte, TAlinhamentoTexto alinhamento = taEsquerda);
  TTextoBDBloco* TextoBD(const QString& nome, int left, int top, int width, int height, TDataSource* fonte,
                         const QString& campo, int alturaFonte, TAlinhamentoTexto alinhamento = taEsquerda);
  // A direct child by name; none when missing.
  TControleBloco* Controle(const QString& nome) const;
  TFont* Fonte() override { return &Font; }
  // A one-line strip whose items run on after each other, in a smaller font when
  // the data would not fit the design places.
  bool Fluxo = false;
  // Height as painted on this canvas: wrapped data texts add rows.
  int AlturaPintada(TCanvas& canvas) const;
  void Pinta(TCanvas& canvas, int x, int y) const override;
  // Heights, in the block as painted, where it can be cut between pages: tops of rows
  // and of the lines of wrapped texts that no control crosses, and its end; ascending.
  std::vector<int> Cortes(TCanvas& canvas) const;
  // The cut below its title bars (0 without one): the head a continued block repeats.
  int AlturaTitulo(TCanvas& canvas) const;
  // Paints the band of the block as painted from de to ate at y: the controls and text
  // lines whose tops lie in it (the first band also takes what lies above the block,
  // the last what lies below it).
  void PintaFaixa(TCanvas& canvas, int x, int y, int de, int ate) const;

 private:
  // A visible control as painted: its top moved down by the wrapped rows above it, and
  // the lines it takes, each as high as the control.
  struct TPeca {
    const TControleBloco* controle;
    int topo, linhas;
  };
  // The visible controls as painted, and the block's painted height.
  std::vector<TPeca> Pecas(TCanvas& canvas, int& altura) const;
  void PintaFluxo(TCanvas& canvas, int x, int y) const;
};
