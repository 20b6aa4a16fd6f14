/*
 * Connects the record layouts to the report page form. CriaBlocosRegistros turns the block tables
 * into page controls, and a ComposicaoRelatorio then passes a layout's calls on to the same form.
 * The blocks must exist before a ComposicaoRelatorio is built, because its constructor indexes
 * their controls by name once. Texts and visibility go through that index, while element
 * rectangles are read from the form's UltimoBloco and so depend on what was printed before.
 */
#include "ComposicaoRelatorio.h"

#include <algorithm>

#include "frmDialogoConfigGerais.h"
#include "frmRelatorio.h"

namespace {

// An element without a height of its own gets its font size plus 2: font 8 and H 0 give 10.
int ComposicaoAltura(const ElementoBloco& e) { return e.H > 0 ? e.H : e.Fonte + 2; }

// The width a label as wide as its text may take: up to the next text of its row or
// the next frame line, a gap before it.
int ComposicaoEspacoDoRotulo(const BlocoRegistro& b, const ElementoBloco& e) {
  // With this gap, a label at X 10 whose next text in the row starts at X 60 gets 60 - 10 - 2 =
  // 48.
  constexpr int folga = 2;
  const int topo = e.Y, base = e.Y + ComposicaoAltura(e);
  int limite = b.Largura;
  for (const ElementoBloco& o : b.Elementos) {
    // Elements that merely touch the label's row do not count: one ending exactly at topo or
    // starting at base is passed over.
    if (&o == &e || o.Tipo == TipoElemento::Caixa || o.Y + ComposicaoAltura(o) <= topo || o.Y >= base) continue;
    if (o.Tipo == TipoElemento::Forma) {
      // Both vertical edges count, so a label left of a frame stops at its left edge and a label
      // inside it at its right edge.
      for (const int x : {o.X, o.X + o.W})
        if (x > e.X) limite = std::min(limite, x);
    } else if (o.X > e.X) {
      limite = std::min(limite, o.X);
    }
  }
  // The floor of 1 keeps the width positive when the next text starts within the gap.
  return std::max(1, limite - e.X - folga);
}

}  // namespace

void CriaBlocosRegistros(TpFrmRelatorio& relatorio, TDataSource* registros) {
  for (const QString& nome : NomesBlocosRegistro()) {
    const BlocoRegistro& desenho = BlocoDeRegistro(nome);
    TBloco* b = relatorio.NovoBloco("Registros", nome, desenho.Largura, desenho.Altura);
    for (const ElementoBloco& e : desenho.Elementos) {
      const auto alinhamento = e.Alinhamento == AlinhaDireita  ? taDireita
                               : e.Alinhamento == AlinhaCentro ? taCentro
                                                               : taEsquerda;
      const int altura = ComposicaoAltura(e);
      switch (e.Tipo) {
        case TipoElemento::Rotulo: {
          // A label as wide as its text takes a smaller font where it would reach the next.
          const int largura = e.W > 0 ? e.W : ComposicaoEspacoDoRotulo(desenho, e);
          auto* r = b->Rotulo(e.Nome, e.X, e.Y, largura, altura, e.Texto, e.Fonte, alinhamento);
          r->Font.Bold = e.Negrito;
          if (e.W == 0) r->Ajuste = atEncolhe;
          break;
        }
        case TipoElemento::TextoDados:
          b->TextoBD(e.Nome, e.X, e.Y, e.W, altura, registros, e.Texto, e.Fonte, alinhamento)->Font.Bold =
              e.Negrito;
          break;
        case TipoElemento::Forma:
        // Both kinds become a shape control, but a Caixa is invisible: it exists for its name and
        // rectangle, which Retangulo returns without looking at Visible.
        case TipoElemento::Caixa: {
          auto* f = b->Adiciona<TFormaBloco>(e.Nome, e.X, e.Y, e.W, e.H);
          f->Pen.Width = 2;
          f->Brush.Style = bsClear;
          f->Visible = e.Tipo == TipoElemento::Forma;
          break;
        }
      }
    }
  }
}

// The map holds plain pointers into the form's blocks and owns nothing, so the blocks must outlive
// this object. The names of all the blocks share one map: a name used twice leads to the control
// indexed last.
ComposicaoRelatorio::ComposicaoRelatorio(TpFrmRelatorio& relatorio) : relatorio_(relatorio) {
  for (const QString& nome : NomesBlocosRegistro())
    if (TBloco* b = relatorio_.Bloco(nome))
      for (const auto& c : b->Controles) controles_[c->Nome] = c.get();
}

// An unknown name gives nullptr, which the callers below turn into no action or an empty text.
TControleBloco* ComposicaoRelatorio::Controle(const QString& nome) const {
  const auto i = controles_.find(nome);
  return i == controles_.end() ? nullptr : i->second;
}

// True asks the layout to stop; without a callback the answer is false and printing goes on.
bool ComposicaoRelatorio::AtualizaProgresso(int percentual) { return Progresso && Progresso(percentual); }

void ComposicaoRelatorio::ProcessaEventos() {
  if (Eventos) Eventos();
}

// The cast also rejects a control that is not a TRotuloBloco, so a wrong name changes nothing and
// raises no error.
void ComposicaoRelatorio::DefineTexto(const QString& rotulo, const QString& texto) {
  if (auto* r = dynamic_cast<TRotuloBloco*>(Controle(rotulo))) r->Caption = texto;
}

QString ComposicaoRelatorio::Texto(const QString& rotulo) const {
  const auto* r = dynamic_cast<const TRotuloBloco*>(Controle(rotulo));
  return r ? r->Caption : QString();
}

void ComposicaoRelatorio::DefineVisivel(const QString& rotulo, bool visivel) {
  if (TControleBloco* c = Controle(rotulo)) c->Visible = visivel;
}

std::vector<LinhaPressao> ComposicaoRelatorio::LinhasPressao() {
  return Pressao ? Pressao() : std::vector<LinhaPressao>{};
}

void ComposicaoRelatorio::ImprimePainel(const QString& bloco) {
  relatorio_.ImprimePainel(relatorio_.Bloco(bloco));
}

// Searches the form's UltimoBloco instead of controles_, so the wanted block has to be printed
// first. With no such block or element the rectangle is empty.
QRect ComposicaoRelatorio::Retangulo(const QString& elemento) const {
  const TControleBloco* c = relatorio_.UltimoBloco ? relatorio_.UltimoBloco->Controle(elemento) : nullptr;
  return c ? QRect(c->Left, c->Top, c->Width, c->Height) : QRect();
}

bool ComposicaoRelatorio::ModoImagemAtivo() const { return relatorio_.ModoImagemAtivo; }

void ComposicaoRelatorio::LarguraCaneta(int largura) {
  if (TCanvas* c = relatorio_.CanvasPagina()) c->Pen.Width = largura;
}

// The far edges are x + width and y + height, not QRect's right() and bottom(), which lie one
// pixel less: x 10 and width 50 give 60, not 59.
void ComposicaoRelatorio::DesenhaGrade(const QRect& r) {
  relatorio_.DesenhaGrade(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
}

// Without a Grade object the tile is taken as 2 cm each way, cut to whole pixels: 37.8 pixels per
// cm give 75.
QSize ComposicaoRelatorio::TileGrade() {
  if (relatorio_.Grade) return {relatorio_.Grade->PegaLargura(), relatorio_.Grade->PegaAltura()};
  return {static_cast<int>(relatorio_.PixelsPorCmX * 2), static_cast<int>(relatorio_.PixelsPorCmY * 2)};
}

void ComposicaoRelatorio::RedimensionaGrade(int largura, int altura) {
  if (relatorio_.Grade) relatorio_.Grade->Redimensiona(largura, altura);
}

void ComposicaoRelatorio::DesenhaTracado(const QRect& r, int linhaDeBase, const std::int16_t* amostras, int n,
                                         std::uint32_t cor, float velocidade, int ganho) {
  relatorio_.DesenhaTracado(r.x(), r.y(), r.x() + r.width(), r.y() + r.height(), linhaDeBase, amostras, n,
                            cor, velocidade, ganho);
}

void ComposicaoRelatorio::ForcaNovaPagina() { relatorio_.ForcaNovaPagina(); }

// Without the settings form, the sample scale keeps the defaults of EscalaTracado; the resolution
// comes from the report form in either case.
EscalaTracado ComposicaoRelatorio::Escala() const {
  EscalaTracado e;
  e.PixelsPorCmY = relatorio_.PixelsPorCmY;
  if (pFrmDialogoConfigGerais) {
    e.UnidadesPorMv = pFrmDialogoConfigGerais->Amplitude1mV;
    e.MaiorValorValido = pFrmDialogoConfigGerais->ValorMaximoAmostra;
    // Narrowed to the 16 bits of a sample, so that the equality test in CalculaLinhaDeBase can
    // match it.
    e.ValorSemDados = static_cast<std::int16_t>(static_cast<int>(pFrmDialogoConfigGerais->ValorAmostraVazia));
  }
  return e;
}
