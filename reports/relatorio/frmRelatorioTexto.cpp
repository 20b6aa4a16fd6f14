// The report text on the page: laid out at the device's resolution, drawn a page
// rectangle at a time.
#include <QAbstractTextDocumentLayout>
#include <QPainter>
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

}  // namespace

void TpFrmRelatorio::PreparaLayoutTexto(int largura) {
  const int ppm = static_cast<int>(ResolucaoY / 0.0254f + 0.5f);
  if (dispositivoTexto_.isNull()) dispositivoTexto_ = QImage(1, 1, QImage::Format_RGB32);
  dispositivoTexto_.setDotsPerMeterX(static_cast<int>(ResolucaoX / 0.0254f + 0.5f));
  dispositivoTexto_.setDotsPerMeterY(ppm);
  pRichEditLocal.documentLayout()->setPaintDevice(&dispositivoTexto_);
  pRichEditLocal.setDocumentMargin(0);
  pRichEditLocal.setTextWidth(std::max(1, largura));
}

void TpFrmRelatorio::CarregaTexto(QTextEdit* richEdit) {
  FluxoRTF.clear();
  pRichEditLocal.clear();
  if (!richEdit) return;
  FluxoRTF = EscreveRTF(richEdit->document());
  LeRTF(FluxoRTF, &pRichEditLocal);
}

int TpFrmRelatorio::TamanhoTexto(const QTextDocument& documento) const {
  return std::max(0, documento.characterCount() - 1);
}

int TpFrmRelatorio::ImprimeRichText(QTextEdit* richEdit, int left, int top, int right, int bottom) {
  left += DeslocamentoX;
  right += DeslocamentoX;
  top = TopoAbsoluto(top);
  bottom = TopoAbsoluto(bottom);
  right -= 2;
  if (ModoImagemAtivo) {
    left += 30, top += 60, right += 120, bottom += 120;
  } else {
    left += 10, top += 20, right += 40, bottom += 40;
  }
  if (InicioTexto) {
    PosicaoTexto = 0;
    textoSemAvanco_ = false;
    CarregaTexto(richEdit);
  }
  PreparaLayoutTexto(right - left);
  const int tamanho = TamanhoTexto(pRichEditLocal);
  if (PosicaoTexto >= 0 && PosicaoTexto < tamanho) {
    // Whole lines from the current character that fit in the rectangle's height.
    const qreal inicio = RelatorioTopoDaLinha(pRichEditLocal, PosicaoTexto);
    const qreal altura = bottom - top;
    qreal fim = inicio;
    int proximo = tamanho;
    for (QTextBlock b = pRichEditLocal.findBlock(PosicaoTexto); b.isValid() && proximo == tamanho; b = b.next()) {
      const QTextLayout* layout = b.layout();
      const qreal topoBloco = pRichEditLocal.documentLayout()->blockBoundingRect(b).top();
      for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine linha = layout->lineAt(i);
        const qreal topo = topoBloco + linha.y();
        if (topo < inicio) continue;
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
        p.translate(left, top - inicio);
        p.setClipRect(QRectF(0, inicio, right - left, fim - inicio));
        RelatorioDesenhaLinhas(pRichEditLocal, p, PosicaoTexto, inicio, fim, right - left);
      });
    if (avancou) {
      textoSemAvanco_ = false;
      PosicaoTexto = proximo;
    } else if (textoSemAvanco_) {
      PosicaoTexto = -1;  // not even a fresh page holds the next line
    } else {
      textoSemAvanco_ = true;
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
  // Formatted as printed: through the same RTF copy.
  auto copia = std::make_unique<QTextDocument>();
  LeRTF(EscreveRTF(richEdit->document()), copia.get());
  QImage dispositivo(1, 1, QImage::Format_RGB32);
  dispositivo.setDotsPerMeterX(static_cast<int>(ResolucaoX / 0.0254f + 0.5f));
  dispositivo.setDotsPerMeterY(static_cast<int>(ResolucaoY / 0.0254f + 0.5f));
  copia->documentLayout()->setPaintDevice(&dispositivo);
  copia->setDocumentMargin(0);
  copia->setTextWidth(std::max(1, right - 2 - left));
  const qreal inicio = RelatorioTopoDaLinha(*copia, primeiro);
  if (inicio < 0) return 0;
  return static_cast<std::int32_t>(copia->documentLayout()->documentSize().height() - inicio);
}
