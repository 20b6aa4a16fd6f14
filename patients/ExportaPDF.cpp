/*
 * Builds a PDF from rendered report pages, one page per image. Each picture is first saved as a
 * TIFF, because the PDF library draws it from a file. Any failure ends the export at once, and the
 * files already written stay on disk for the caller to remove.
 */
#include "ExportaPDF.h"

#include <QFile>

#include <PDFPage.h>
#include <PDFRectangle.h>
#include <PDFWriter.h>
#include <PageContentContext.h>

#include "Dialogs.h"
#include "GravadorTiff.h"

namespace {
void ExportaPDFFalha(const QString& texto) { MostraMensagem(texto + "\n", "Erro", MB_OK); }

// The library takes narrow strings, so the path is converted to the encoding Qt uses for file
// names.
std::string ExportaPDFCaminho(const QString& caminho) { return QFile::encodeName(caminho).toStdString(); }
}  // namespace

bool SalvaBitmapComoTIFF(const QImage& pagina, const QString& caminho) { return GravaTIFF(pagina, caminho, 300); }

bool ExportaPDF(const TPaginasExportacao& paginas, const QString& base) {
  PDFWriter pdf;
  if (pdf.StartPDF(ExportaPDFCaminho(base + ".pdf"), ePDFVersion14, LogConfiguration(false, false, ""),
                   PDFCreationSettings(true, true)) != PDFHummus::eSuccess) {
    ExportaPDFFalha("Falha ao iniciar o PDF");
    return false;
  }
  // 72 points over 300 dpi, in single precision.
  constexpr float PontosPorPixel = 0.24f;
  for (int i = 0; i < paginas.Quantidade; ++i) {
    const QImage imagem = paginas.Pagina(i);
    const QString tiff = base + "_" + QString::number(i) + ".tif";
    // A page without its picture would be sent blank.
    if (imagem.isNull() || !SalvaBitmapComoTIFF(imagem, tiff)) return false;
    auto* pagina = new PDFPage();
    // A page of 2480 x 3508 pixels becomes 595.2 x 841.92 points, the size of A4.
    pagina->SetMediaBox(PDFRectangle(0, 0, imagem.width() * PontosPorPixel, imagem.height() * PontosPorPixel));
    PageContentContext* conteudo = pdf.StartPageContentContext(pagina);
    if (!conteudo) {
      // Until WritePageAndRelease is called the page belongs to this function, so the early exits
      // delete it.
      delete pagina;
      ExportaPDFFalha("Falha ao criar o contexto de conteúdo da página PDF");
      return false;
    }
    conteudo->DrawImage(0, 0, ExportaPDFCaminho(tiff));
    if (pdf.EndPageContentContext(conteudo) != PDFHummus::eSuccess) {
      delete pagina;
      ExportaPDFFalha("Falha ao terminar o contexo de conteúdo PDF");
      return false;
    }
    // The library releases the page in this call, so the failure branch must not delete it again.
    if (pdf.WritePageAndRelease(pagina) != PDFHummus::eSuccess) {
      ExportaPDFFalha("Falha ao escrevar a página PDF");
      return false;
    }
  }
  // Writes the closing structures; without them the file is not a complete PDF.
  if (pdf.EndPDF() != PDFHummus::eSuccess) {
    ExportaPDFFalha("Falha ao terminar a página PDF");
    return false;
  }
  return true;
}
