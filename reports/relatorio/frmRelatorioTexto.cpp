// The report text on the page: laid out as the report editor lays it out on
// screen, drawn a page rectangle at a time.
#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include "RtfEscritor.h"
#include "RtfLeitor.h"
#include "frmRelatorio.h"

namespace {

// Top of the line holding a character, in document pixels; -1 past the end.
qreal RelatorioTopoDaLinha(const QTextDocument& doc, int posicao) {
  const QTextBlock bloco = doc.findBlock(posicao);
  if (!bloco.isValid()) return -1;
  // The block's lines exist once the layout has reached it.
  const qreal topoBloco = doc.documentLayout()->blockBoundingRect(bloco).top();
  const QTextLine linha = bloco.layout()->lineForTextPosition(posicao - bloco.position());
  return linha.isValid() ? topoBloco + linha.y() : topoBloco;
}

// Draws the whole lines between two heights, from the line holding a character:
// no line is put out twice, not even clipped away (a PDF page's text keeps what
// clipping hides). A block the last page split has its lines drawn one by one, as
// the layout would draw the line above them too.
void RelatorioDesenhaLinhas(const QTextDocument& doc, QPainter& p, int posicao, qreal inicio, qreal fim,
                            qreal largura) {
  qreal topoResto = inicio;
  const QTextBlock partido = doc.findBlock(posicao);
  if (partido.isValid() && posicao > partido.position()) {
    const QTextLayout* layout = partido.layout();
    p.setPen(Qt::black);
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine linha = layout->lineAt(i);
      const qreal topo = layout->position().y() + linha.y();
      if (topo < inicio) continue;
      if (topo + linha.height() > fim) break;
      linha.draw(&p, layout->position());
    }
    topoResto = doc.documentLayout()->blockBoundingRect(partido).bottom();
  }
  if (topoResto >= fim) return;
  QAbstractTextDocumentLayout::PaintContext contexto;
  contexto.clip = QRectF(0, topoResto + 0.5, largura, fim - topoResto - 1);
  doc.documentLayout()->draw(&p, contexto);
}

// The screen's resolution, at which the report editor lays its text out.
int RelatorioDpiTela() {
  const QScreen* tela = QGuiApplication::primaryScreen();
  return tela ? std::max(1, qRound(tela->logicalDotsPerInchY())) : 96;
}

}  // namespace

// The editor's own layout: fonts are rendered at whole pixel sizes and advances are
// kept to 1/64 pixel, so a layout at another resolution is never quite in proportion;
// the page draws this one scaled to its resolution.
int TpFrmRelatorio::DpiLayoutTexto() const { return RelatorioDpiTela(); }

void TpFrmRelatorio::PreparaLayoutTexto(QTextDocument& doc, QImage& dispositivo, int larguraDispositivo) {
  const int dpi = DpiLayoutTexto();
  if (dispositivo.isNull()) dispositivo = QImage(1, 1, QImage::Format_RGB32);
  dispositivo.setDotsPerMeterX(static_cast<int>(dpi / 0.0254 + 0.5));
  dispositivo.setDotsPerMeterY(static_cast<int>(dpi / 0.0254 + 0.5));
  doc.documentLayout()->setPaintDevice(&dispositivo);
  doc.setDocumentMargin(0);
  // Unhinted advances, as in the editor.
  doc.setUseDesignMetrics(true);
  doc.setTextWidth(std::max(1, qRound(larguraDispositivo * dpi / std::max(1.0f, ResolucaoX))));
}

void TpFrmRelatorio::CarregaTexto(QTextEdit* richEdit, QTextDocument& doc) {
  doc.clear();
  if (!richEdit) return;
  const QByteArray rtf = EscreveRTF(richEdit->document());
  if (&doc == &pRichEditLocal) FluxoRTF = rtf;
  LeRTF(rtf, &doc);
}

int TpFrmRelatorio::TamanhoTexto(const QTextDocument& documento) const {
  return std::max(0, documento.characterCount() - 1);
}

int TpFrmRelatorio::ImprimeRichText(QTextEdit* richEdit, int left, int top, int right, int bottom) {
  left += DeslocamentoX;
  right += DeslocamentoX;
  top = TopoAbsoluto(top);
  bottom = TopoAbsoluto(bottom);
  if (InicioTexto) {
    PosicaoTexto = 0;
    caixaNova_ = false;
    larguraTexto_ = -1;
    FluxoRTF.clear();
    CarregaTexto(richEdit, pRichEditLocal);
  }
  // Laid out once per text: a new layout would run over every page before this one.
  if (right - left != larguraTexto_) {
    PreparaLayoutTexto(pRichEditLocal, dispositivoTexto_, right - left);
    larguraTexto_ = right - left;
  }
  // Layout pixels per device pixel.
  const qreal escalaX = DpiLayoutTexto() / std::max(1.0f, ResolucaoX);
  const qreal escalaY = DpiLayoutTexto() / std::max(1.0f, ResolucaoY);
  const int tamanho = TamanhoTexto(pRichEditLocal);
  if (PosicaoTexto >= 0 && PosicaoTexto < tamanho) {
    // Whole lines from the current character that fit in the rectangle's height.
    const qreal inicio = RelatorioTopoDaLinha(pRichEditLocal, PosicaoTexto);
    const qreal altura = (bottom - top) * escalaY;
    const qreal largura = (right - left) * escalaX;
    qreal fim = inicio;
    int proximo = tamanho;
    QTextLine primeira;  // the line at the current character, and its layout's place
    QPointF origemPrimeira;
    for (QTextBlock b = pRichEditLocal.findBlock(PosicaoTexto); b.isValid() && proximo == tamanho; b = b.next()) {
      const QTextLayout* layout = b.layout();
      const qreal topoBloco = pRichEditLocal.documentLayout()->blockBoundingRect(b).top();
      for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine linha = layout->lineAt(i);
        const qreal topo = topoBloco + linha.y();
        if (topo < inicio) continue;
        if (!primeira.isValid()) {
          primeira = linha;
          origemPrimeira = layout->position();
        }
        if (topo + linha.height() - inicio > altura) {
          proximo = b.position() + linha.textStart();
          break;
        }
        fim = topo + linha.height();
      }
    }
    const bool avancou = fim > inicio && proximo > PosicaoTexto;
    TCanvas* canvas = CanvasPagina();
    if (avancou && canvas)
      canvas->DesenhaComPintor([&](QPainter& p) {
        p.translate(left, top);
        p.scale(1 / escalaX, 1 / escalaY);
        p.translate(0, -inicio);
        p.setClipRect(QRectF(0, inicio, largura, fim - inicio));
        RelatorioDesenhaLinhas(pRichEditLocal, p, PosicaoTexto, inicio, fim, largura);
      });
    if (avancou) {
      PosicaoTexto = proximo;
      caixaNova_ = true;
    } else if (caixaNova_ && primeira.isValid()) {
      // Not even a fresh page holds the line: it is drawn alone, scaled down to the box.
      const qreal direita = primeira.naturalTextRect().right() + origemPrimeira.x();
      const qreal fator =
          std::min({1.0, altura / std::max(1.0, primeira.height()), largura / std::max(1.0, direita)});
      if (canvas)
        canvas->DesenhaComPintor([&](QPainter& p) {
          p.translate(left, top);
          p.scale(fator / escalaX, fator / escalaY);
          p.translate(0, -(origemPrimeira.y() + primeira.y()));
          p.setPen(Qt::black);
          primeira.draw(&p, origemPrimeira);
        });
      const QTextBlock bloco = pRichEditLocal.findBlock(PosicaoTexto);
      PosicaoTexto = primeira.lineNumber() + 1 < bloco.layout()->lineCount()
                         ? bloco.position() + bloco.layout()->lineAt(primeira.lineNumber() + 1).textStart()
                         : bloco.position() + bloco.length();
    } else if (caixaNova_) {
      PosicaoTexto = -1;  // nothing left to draw
    } else {
      caixaNova_ = true;
    }
  }
  if (PosicaoTexto >= tamanho || PosicaoTexto == -1) {
    InicioTexto = true;
    PosicaoTexto = -1;
  } else {
    InicioTexto = false;
  }
  return PosicaoTexto;
}

std::int32_t TpFrmRelatorio::AlturaRichText(QTextEdit* richEdit, int left, int right, int primeiro) {
  if (primeiro < 0 || !richEdit || richEdit->document()->isEmpty()) return 0;
  // The text being printed is measured on its own layout; another is formatted as
  // printed, through the same RTF copy.
  QImage dispositivo;
  std::unique_ptr<QTextDocument> copia;
  const QTextDocument* doc = &pRichEditLocal;
  if (InicioTexto || primeiro != PosicaoTexto || right - left != larguraTexto_) {
    copia = std::make_unique<QTextDocument>();
    CarregaTexto(richEdit, *copia);
    PreparaLayoutTexto(*copia, dispositivo, right - left);
    doc = copia.get();
  }
  const qreal inicio = RelatorioTopoDaLinha(*doc, primeiro);
  if (inicio < 0) return 0;
  const qreal altura = doc->documentLayout()->documentSize().height() - inicio;
  return static_cast<std::int32_t>(altura * std::max(1.0f, ResolucaoY) / DpiLayoutTexto());
}
