/*
 * Carries out the calls of the record-printing code on the report page form. A block is built once
 * from its layout table and then reused, so captions and visibility set by control name stay on it
 * until changed. Retangulo reads the block painted last, so a block has to be painted before its
 * frames are asked for. Grid, traces and page breaks are passed on to the form.
 */
#include "ComposicaoCentral.h"

#include <QApplication>

#include "frmDialogoConfigGerais.h"
#include "frmRelatorio.h"

TComposicaoCentral::TComposicaoCentral(TpFrmRelatorio& relatorio, TDataSource* registros)
    : rel_(relatorio), registros_(registros) {}

bool TComposicaoCentral::AtualizaProgresso(int percentual) { return Progresso && Progresso(percentual); }

void TComposicaoCentral::ProcessaEventos() { QApplication::processEvents(); }

TBloco* TComposicaoCentral::Bloco(const QString& nome) {
  const auto i = blocos_.find(nome);
  if (i != blocos_.end()) return i->second;
  const BlocoRegistro& b = BlocoDeRegistro(nome);
  TBloco* bloco = rel_.NovoBloco("Registros", b.Nome, b.Largura, b.Altura);
  for (const ElementoBloco& e : b.Elementos) {
    const TAlinhamentoTexto alinhamento =
        e.Alinhamento == AlinhaDireita ? taDireita : (e.Alinhamento == AlinhaCentro ? taCentro : taEsquerda);
    // A label as wide as its text may take the rest of the row.
    const int w = e.W > 0 ? e.W : std::max(1, b.Largura - e.X);
    switch (e.Tipo) {
      case TipoElemento::Rotulo: {
        TRotuloBloco* r = bloco->Rotulo(e.Nome, e.X, e.Y, w, e.H, e.Texto, e.Fonte, alinhamento);
        r->Font.Bold = e.Negrito;
        break;
      }
      case TipoElemento::TextoDados: {
        TTextoBDBloco* t = bloco->TextoBD(e.Nome, e.X, e.Y, w, e.H, registros_, e.Texto, e.Fonte, alinhamento);
        t->Font.Bold = e.Negrito;
        break;
      }
      case TipoElemento::Forma:
      case TipoElemento::Caixa: {
        // Shapes take e.W as it stands, not the width w that fills the row, and the clear brush
        // leaves their inside unpainted.
        auto* f = bloco->Adiciona<TFormaBloco>(e.Nome, e.X, e.Y, e.W, e.H);
        f->Brush.Style = bsClear;
        break;
      }
    }
  }
  blocos_[nome] = bloco;
  return bloco;
}

// When several blocks share a control name, the one painted last wins; after it the blocks are
// tried in the map's name order. Null when none has the control.
TControleBloco* TComposicaoCentral::Controle(const QString& nome) const {
  if (rel_.UltimoBloco)
    if (TControleBloco* c = rel_.UltimoBloco->Controle(nome)) return c;
  for (const auto& [n, bloco] : blocos_)
    if (TControleBloco* c = bloco->Controle(nome)) return c;
  return nullptr;
}

void TComposicaoCentral::DefineTexto(const QString& rotulo, const QString& texto) {
  if (auto* r = dynamic_cast<TRotuloBloco*>(Controle(rotulo))) r->Caption = texto;
}

QString TComposicaoCentral::Texto(const QString& rotulo) const {
  const auto* r = dynamic_cast<const TRotuloBloco*>(Controle(rotulo));
  return r ? r->Texto() : QString();
}

void TComposicaoCentral::DefineVisivel(const QString& rotulo, bool visivel) {
  if (TControleBloco* c = Controle(rotulo)) c->Visible = visivel;
}

std::vector<LinhaPressao> TComposicaoCentral::LinhasPressao() { return Pressao ? Pressao() : std::vector<LinhaPressao>{}; }

void TComposicaoCentral::ImprimePainel(const QString& bloco) {
  if (bloco == "pPanelCopyright") {
    rel_.ImprimePainel(rel_.pPanelCopyright);
  } else if (bloco == "pPanelCopyrightPaisagem") {
    rel_.ImprimePainel(rel_.pPanelCopyrightPaisagem);
  } else {
    rel_.ImprimePainel(Bloco(bloco));
  }
}

// Unlike Controle, this does not fall back to other blocks: an element absent from the block
// painted last gives an empty rectangle.
QRect TComposicaoCentral::Retangulo(const QString& elemento) const {
  const TControleBloco* c = rel_.UltimoBloco ? rel_.UltimoBloco->Controle(elemento) : nullptr;
  return c ? QRect(c->Left, c->Top, c->Width, c->Height) : QRect();
}

bool TComposicaoCentral::ModoImagemAtivo() const { return rel_.ModoImagemAtivo; }

// The width is kept even with no page canvas, so that DesenhaGrade can set it again.
void TComposicaoCentral::LarguraCaneta(int largura) {
  larguraCaneta_ = largura;
  if (TCanvas* c = rel_.CanvasPagina()) c->Pen.Width = largura;
}

void TComposicaoCentral::DesenhaGrade(const QRect& r) {
  // QRect::right() is left + width - 1, so the far edges are added up: left 10 and width 50 give
  // 60, not 59.
  rel_.DesenhaGrade(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
  // Puts the caller's pen width back, whatever width the grid left on the canvas.
  LarguraCaneta(larguraCaneta_);
}

QSize TComposicaoCentral::TileGrade() {
  // With no tile yet, a zero-sized grid is requested and Grade tested again; if it is still null,
  // the size returned is invalid.
  if (!rel_.Grade) rel_.DesenhaGrade(0, 0, 0, 0);
  return rel_.Grade ? QSize(rel_.Grade->PegaLargura(), rel_.Grade->PegaAltura()) : QSize();
}

void TComposicaoCentral::RedimensionaGrade(int largura, int altura) {
  if (rel_.Grade) rel_.Grade->Redimensiona(largura, altura);
}

void TComposicaoCentral::DesenhaTracado(const QRect& r, int linhaDeBase, const std::int16_t* amostras, int n,
                                        std::uint32_t cor, float velocidade, int ganho) {
  rel_.DesenhaTracado(r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), linhaDeBase, amostras, n,
                      static_cast<TColor>(cor), velocidade, ganho);
}

void TComposicaoCentral::ForcaNovaPagina() { rel_.ForcaNovaPagina(); }

EscalaTracado TComposicaoCentral::Escala() const {
  // The defaults of EscalaTracado stand when there is no settings form; an Amplitude1mV of zero or
  // less also leaves its default.
  EscalaTracado e;
  e.PixelsPorCmY = rel_.PixelsPorCmY;
  if (pFrmDialogoConfigGerais) {
    if (pFrmDialogoConfigGerais->Amplitude1mV > 0) e.UnidadesPorMv = pFrmDialogoConfigGerais->Amplitude1mV;
    e.MaiorValorValido = pFrmDialogoConfigGerais->ValorMaximoAmostra;
    e.ValorSemDados = static_cast<std::int16_t>(static_cast<int>(pFrmDialogoConfigGerais->ValorAmostraVazia));
  }
  return e;
}
