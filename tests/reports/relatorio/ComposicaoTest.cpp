/*
 * Checks the report composer by measuring what it draws: blocks, headers, grid and traces go onto
 * 300-dpi page images or through a PDF printer, and the tests read back positions, return values
 * and dark pixels. Each test gets a fresh composer and folder, while the printer and the sampling
 * rate are shared by the process and so are put in a known state first. Image tests call
 * ModoImagem, then print a block to open a page, and only then draw, because traces are placed
 * from that block. Tinta turns pixels into a box that can be compared with millimetres.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QTextEdit>
#include <vector>

#include "GravadorTiff.h"
#include "Impressoras.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "TestEnv.h"
#include "frmRelatorio.h"

namespace {

// Bounding box of the pixels darker than mid-grey inside a region.
QRect Tinta(const QImage& img, const QRect& regiao) {
  // Empty start values: l and t shrink and r grows with the dark pixels found. Rows are read
  // downwards, so the latest y is the lowest and needs no comparison. Both corners belong to the
  // box: ink in columns 10 to 68 gives a width of 59. Without ink r stays -1 and the result is a
  // null rectangle.
  int l = INT_MAX, t = INT_MAX, r = -1, b = -1;
  for (int y = regiao.top(); y <= regiao.bottom(); ++y)
    for (int x = regiao.left(); x <= regiao.right(); ++x)
      if (qGray(img.pixel(x, y)) < 128) l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = y;
  return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

// The composer on page images, on a PDF printer that is not installed unless asked.
class ComposicaoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TValoresProporcionaisAAmostragem::Existe()) TValoresProporcionaisAAmostragem::CriaInstancia(600);
    TValoresProporcionaisAAmostragem::PegaInstancia()->AlteraTaxaDeAmostragem(600);
    pasta = TestEnv::NovaPasta();
    TImpressora::Instancia().InstalaBackend(std::make_unique<TBackendImpressaoPdf>(pasta));
    // The printer object outlives each test, so its orientation is set back to portrait before the
    // composer is built.
    TImpressora::Instancia().AlteraPaisagem(false);
    rel = std::make_unique<TpFrmRelatorio>();
  }
  void TearDown() override { TImpressora::Instancia().InstalaBackend(nullptr); }

  // Image mode on page 1, as the driver sets it up.
  void ModoImagem(bool paisagem = false) {
    // Sheet and margins are in millimetres and are set before the page mode starts: 210 mm gives
    // 2480 pixels, the 5 mm top margin 59, and 3508 less the 20 mm bottom margin leaves a limit of
    // 3272. Resetting the page count lets a loop call this again and start from page 1.
    rel->LarguraFolhaMm = paisagem ? 297 : 210;
    rel->AlturaFolhaMm = paisagem ? 210 : 297;
    rel->MargemSuperior = paisagem ? 10 : 5;
    rel->MargemInferior = paisagem ? 0 : 20;
    rel->NumeroDePaginasImagem = 0;
    rel->IniciaPaginaImagem();
    rel->Cabecalho1 = nullptr;
    rel->IniciaDocumento("teste");
  }
  // A frame block at the cursor, so traces are drawn relative to it.
  TBloco* Moldura(int altura) {
    // As wide as the sheet, so it is printed unscaled and the cursor moves down by exactly altura.
    TBloco* b = rel->NovoBloco("Registros", "pPanelMolduraTeste", rel->LarguraFolhaPx, altura);
    rel->ImprimePainel(b);
    return b;
  }

  QString pasta;
  std::unique_ptr<TpFrmRelatorio> rel;
};

}  // namespace

TEST_F(ComposicaoTest, PageImagesAndTheirBody) {
  for (const bool paisagem : {false, true}) {
    ModoImagem(paisagem);
    rel->NovaPagina();
    const QImage pagina = rel->UltimaPaginaImagem();
    EXPECT_EQ(pagina.size(), paisagem ? QSize(3508, 2480) : QSize(2480, 3508));
    EXPECT_EQ(rel->LarguraFolhaPx, paisagem ? 3508 : 2480);
    if (!paisagem) {
      EXPECT_EQ(rel->CursorY, 59);
      EXPECT_EQ(rel->LimiteInferior, 3272);
    }
    EXPECT_EQ(rel->CanvasPagina()->PixelsPerInch(), 300);
  }
}

TEST_F(ComposicaoTest, FirstBlockOpensPageOneAndATallBlockRunsPastTheLimit) {
  ModoImagem();
  // A block 504 wide is stretched to the 2480-pixel sheet, a factor of 4.9206, so its height of
  // 100 becomes 492.
  TBloco* b = rel->NovoBloco("Dados", "pPanelTeste", 504, 100);
  EXPECT_EQ(rel->NumeroPagina, 0);
  EXPECT_TRUE(rel->ImprimePainel(b));
  EXPECT_EQ(rel->NumeroPagina, 1);
  EXPECT_EQ(rel->NumeroDePaginasImagem, 1);
  EXPECT_EQ(b->Width, 2480);
  EXPECT_EQ(b->Height, 492);
  EXPECT_EQ(rel->CursorY, 59 + 492);
  // 4000 pixels fit on no page. With the second argument true the block is refused and the page
  // stays; without it a new page opens and the cursor ends at 4059, 787 past the limit of 3272.
  TBloco* alto = rel->NovoBloco("Dados", "pPanelAlto", 2480, 4000);
  EXPECT_FALSE(rel->ImprimePainel(alto, true));
  EXPECT_EQ(rel->NumeroPagina, 1);
  EXPECT_TRUE(rel->ImprimePainel(alto));
  EXPECT_EQ(rel->NumeroPagina, 2);
  EXPECT_EQ(rel->CursorY, 59 + 4000);
  EXPECT_LT(rel->EspacoRestante(), 0);
  EXPECT_TRUE(rel->ImprimePainel(nullptr));
}

TEST_F(ComposicaoTest, ScalingToThePageWidth) {
  ModoImagem();
  TBloco* b = rel->NovoBloco("Dados", "pPanelEscala", 504, 50);
  auto* r = b->Rotulo("pLabelA", 10, 20, 100, 12, "Texto", 7);
  auto* linha = b->Adiciona<TFormaBloco>("pShapeLinha", 0, 30, 1, 1);
  auto* figura = b->Adiciona<TFiguraBloco>("pImageFigura", 400, 0, 40, 40);
  figura->Imagem = QImage(4, 4, QImage::Format_RGB32);
  figura->Imagem.fill(Qt::black);
  rel->AjustaEscala(b);
  EXPECT_EQ(b->Width, 2480);
  EXPECT_EQ(b->Height, 246);
  EXPECT_EQ(r->Width, 488);     // trunc(99 × 4.9206 + 1)
  EXPECT_EQ(r->Font.Height, 34);  // 7 × 4.9206
  EXPECT_EQ(r->Left, 49);
  EXPECT_EQ(r->Top, 98);
  EXPECT_EQ(r->Height, 59);
  // One-pixel sides stay at one pixel, so hairlines do not thicken with the page.
  EXPECT_EQ(linha->Width, 1);
  EXPECT_EQ(linha->Height, 1);
  EXPECT_FALSE(figura->Visible);
  EXPECT_EQ(b->Tag, 22);
  EXPECT_EQ(TpFrmRelatorio::FonteDoControle(figura), nullptr);
  EXPECT_EQ(TpFrmRelatorio::FonteDoControle(r), &r->Font);
  // The picture is still drawn, by the composer.
  rel->ImprimePainel(b);
  const QImage pagina = rel->UltimaPaginaImagem();
  // Searching only the right part leaves the label out. The block is already 2480 wide, so
  // printing does not scale it again: left is 400 × 4.9206 = 1968 and width trunc(39 × 4.9206 + 1)
  // = 192.
  EXPECT_EQ(Tinta(pagina, QRect(1900, 59, 580, 246)), QRect(1968, 59, 192, 197));
}

TEST_F(ComposicaoTest, HeadersAndFooterOnEveryPage) {
  ModoImagem();
  TBloco* cab = rel->NovoBloco("Dados", "pPanelCab", 504, 10);
  TBloco* rod = rel->NovoBloco("Dados", "pPanelRod", 504, 6);
  rel->Cabecalho1 = cab;
  rel->Rodape = rod;
  rel->NovaPagina();
  // Heights 10 and 6 scale to 49.2 and 29.5, rounded to 49 and 30: the header pushes the cursor
  // down and the footer raises the limit.
  EXPECT_EQ(rel->CursorY, 59 + 49);
  EXPECT_EQ(rel->LimiteInferior, 3272 - 30);
  EXPECT_EQ(rel->UltimoBloco, rod);
}

TEST_F(ComposicaoTest, GridStampAndTiles) {
  ModoImagem();
  int pretos = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 80; ++x) pretos += qGray(rel->pImageCarimboGrade.pixel(x, y)) == 0;
  EXPECT_EQ(pretos, 560);
  Moldura(600);
  rel->DesenhaGrade(0, 0, 500, 590);
  ASSERT_NE(rel->Grade, nullptr);
  EXPECT_EQ(rel->Grade->NumeroPontos, 560);
  EXPECT_EQ(rel->Grade->PegaLargura(), 236);
  EXPECT_EQ(rel->Grade->PegaAltura(), 236);
  // A 5-mm row: a dot every 0.5 mm (5.9 px), repeated every tile.
  const QImage pagina = rel->UltimaPaginaImagem();
  // Column 236 is where the second tile begins, and the dot at 5.9 px lands in column 5; three
  // pixels in, the paper between dots is untouched.
  EXPECT_LT(qGray(pagina.pixel(0, 59)), 128);
  EXPECT_LT(qGray(pagina.pixel(236, 59)), 128);
  EXPECT_LT(qGray(pagina.pixel(5, 59)), 128);
  EXPECT_EQ(qGray(pagina.pixel(3, 59 + 3)), 255);
}

// Traces at 600 samples/s, 384 units per mV: 25 mm/s and 10 mm/mV on a 300-dpi page.
TEST_F(ComposicaoTest, TracesKeepTheirPaperScale) {
  struct Caso {
    const char* nome;
    std::vector<std::int16_t> amostras;
    float velocidade;
    QRect esperado;  // ink relative to the frame's top-left, baseline at 400
  };
  std::vector<std::int16_t> pulso(2200, 0);
  for (int i = 1000; i < 1120; ++i) pulso[static_cast<std::size_t>(i)] = 384;  // 1 mV for 200 ms
  std::vector<std::int16_t> curto(200, 0);
  for (int i = 80; i < 120; ++i) curto[static_cast<std::size_t>(i)] = 384;
  std::vector<std::int16_t> cortado = pulso;
  // Sample 1060 is inside the pulse, so the cut falls halfway along its top.
  cortado[1060] = 32767;  // no data: the trace ends there
  const std::vector<Caso> casos = {
      {"pulso", pulso, 25, QRect()},
      {"curto", curto, 25, QRect()},
      {"cortado", cortado, 25, QRect()},
      {"parado", pulso, 0, QRect()},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    ModoImagem();
    Moldura(800);
    // Moldura has moved the cursor down by its 800 pixels, so this is the frame's top.
    const int topo = rel->CursorY - 800;
    rel->CanvasPagina()->Pen.Width = 1;
    rel->DesenhaTracado(0, 0, 1400, 800, 400, caso.amostras.data(), static_cast<int>(caso.amostras.size()),
                        clWhite, caso.velocidade, 10);
    const QImage pagina = rel->UltimaPaginaImagem();
    const QRect tinta = Tinta(pagina, QRect(0, topo, 2480, 800));
    // Ends a few rows above the baseline, so only the pulse is caught.
    const QRect pico = Tinta(pagina, QRect(0, topo, 2480, 400 - 5));
    if (caso.velocidade <= 0) {
      EXPECT_TRUE(tinta.isNull());
      continue;
    }
    // 1 mV = 10 mm = 118 px above the baseline.
    EXPECT_NEAR(tinta.top(), topo + 1 + 400 - 118, 1);
    EXPECT_NEAR(tinta.bottom(), topo + 1 + 400, 1);
    if (std::string(caso.nome) == "pulso") {
      // 200 ms at 25 mm/s = 5 mm = 59 px on top; 2200 samples take 1082 px, centred.
      EXPECT_NEAR(Tinta(pagina, QRect(0, tinta.top(), 2480, 2)).width(), 59, 1);
      // At 600 samples/s and 25 mm/s one pixel takes 600 × 25.4 / (25 × 300) = 2.032 samples.
      EXPECT_NEAR(tinta.width(), static_cast<int>(2200 / 2.032f), 1);
      EXPECT_NEAR(tinta.left(), (1399 + 2 - static_cast<int>(2200 / 2.032f)) / 2, 1);
    } else if (std::string(caso.nome) == "curto") {
      // 200 samples / 2.032 = 98 px, centred in the frame.
      const int largura = static_cast<int>(200 / 2.032f);
      EXPECT_NEAR(tinta.width(), largura, 1);
      EXPECT_NEAR(tinta.left(), (1399 + 2 - largura) / 2, 1);
    } else {
      // Sample 1060 lies 521 pixels into the trace, so the pulse ends before 530. An uncut trace
      // would run to about 159 + 1082 = 1241, far beyond the 1002 allowed here.
      EXPECT_LT(pico.right(), tinta.left() + 1060 / 2);
      EXPECT_LT(tinta.right(), 2 + 1000);
    }
  }
}

TEST_F(ComposicaoTest, BaselineCentresTheTraceRange) {
  ModoImagem();
  std::vector<std::int16_t> plano(100, 0);
  // A flat trace keeps the baseline at 100. So do a buffer holding nothing but the no-data value
  // and a null one of length 0.
  EXPECT_EQ(rel->CalculaLinhaDeBase(plano.data(), 100, 10, 0, 100, 500, 300), 100);
  std::vector<std::int16_t> vazio(100, 32767);
  EXPECT_EQ(rel->CalculaLinhaDeBase(vazio.data(), 100, 10, 0, 100, 500, 300), 100);
  EXPECT_EQ(rel->CalculaLinhaDeBase(nullptr, 0, 10, 0, 100, 500, 300), 100);
  std::vector<std::int16_t> pulso(100, 0);
  pulso[50] = 384;  // 0..118 px: the middle of the range on the middle of the band
  pulso[60] = 32767;
  // (300 + 100 + 118) / 2 − 100 = 159. Taken as a sample, the 32767 would stretch the range to
  // about 10,000 pixels, so it has to be skipped.
  EXPECT_EQ(rel->CalculaLinhaDeBase(pulso.data(), 100, 10, 0, 100, 500, 300), (300 + 100 + 118) / 2 - 100);
}

TEST_F(ComposicaoTest, SavedPagesAndTheirFormats) {
  ModoImagem();
  EXPECT_FALSE(rel->SalvaPagina(pasta + "/nada.jpg", 1));  // no page yet
  TBloco* b = Moldura(300);
  // Printed a second time after turning red: the first copy fills rows 59 to 358 and the red one
  // starts at 359, where the colour is sampled ten rows down.
  b->Color = clRed;
  rel->ImprimePainel(b);
  struct Caso {
    int formato;
    const char* arquivo;
    const char* tipo;
  };
  // JPEG comes first because the later formats are compared with the permissions of p.jpg. Format
  // 4 must fail without leaving a file.
  for (const Caso& caso : {Caso{1, "p.jpg", "jpeg"}, Caso{2, "p.bmp", "bmp"}, Caso{3, "p.gif", "gif"},
                           Caso{4, "p.png", ""}}) {
    const QString arquivo = pasta + "/" + caso.arquivo;
    const bool ok = rel->SalvaPagina(arquivo, caso.formato);
    if (caso.formato == 4) {
      EXPECT_FALSE(ok);
      EXPECT_FALSE(QFileInfo::exists(arquivo));
      continue;
    }
    ASSERT_TRUE(ok) << caso.arquivo;
    // Every picture file takes the same mode, the one JPEG takes.
    EXPECT_EQ(QFileInfo(arquivo).permissions(), QFileInfo(pasta + "/p.jpg").permissions()) << caso.arquivo;
    if (caso.formato == 1) {
      QFile jpeg(arquivo);
      ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
      EXPECT_TRUE(jpeg.readAll().contains("\xFF\xC2"));  // progressive frame
    }
    QImageReader leitor(arquivo);
    EXPECT_EQ(leitor.format(), QByteArray(caso.tipo));
    const QImage lida = leitor.read();
    EXPECT_EQ(lida.size(), QSize(2480, 3508)) << caso.arquivo;
    const QColor cor = lida.pixelColor(100, 59 + 300 + 10);
    // The limits are loose because JPEG is lossy and GIF holds at most 256 colours.
    EXPECT_GT(cor.red(), 200) << caso.arquivo;
    EXPECT_LT(cor.green(), 60) << caso.arquivo;
  }
  const QString tiff = pasta + "/p.tif";
  ASSERT_TRUE(GravaTIFF(rel->UltimaPaginaImagem(), tiff));
  TIFF* tif = TIFFOpen(QFile::encodeName(tiff).constData(), "r");
  ASSERT_NE(tif, nullptr);
  // TIFFGetField writes through untyped varargs, so these variables need exactly the types libtiff
  // stores for the tags: 16-bit for the counts, float for the resolution.
  uint16_t bits = 0, amostras = 0;
  float rx = 0;
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &amostras);
  TIFFGetField(tif, TIFFTAG_XRESOLUTION, &rx);
  TIFFClose(tif);
  EXPECT_EQ(bits, 8);
  EXPECT_EQ(amostras, 3);
  EXPECT_FLOAT_EQ(rx, 300);
  rel->IniciaImpressora();
  EXPECT_FALSE(rel->SalvaPagina(pasta + "/fora.jpg", 1));  // printer mode saves nothing
  EXPECT_FALSE(QFileInfo::exists(pasta + "/fora.jpg"));
}

TEST_F(ComposicaoTest, PrinterModeWithoutAPrinterDrawsNowhere) {
  ModoImagem();
  rel->NovaPagina();
  rel->LiberaPaginasImagem();  // the pages are gone
  EXPECT_EQ(rel->CanvasPagina(), nullptr);
  EXPECT_EQ(rel->NumeroDePaginasImagem, 0);
  // With this flag off, printer mode has no canvas; block, trace and grid calls must still return
  // quietly, and no job may be left open.
  rel->TemImpressora = false;
  rel->IniciaImpressora();  // no printer: printer mode without a surface
  EXPECT_FALSE(rel->ModoImagemAtivo);
  rel->IniciaDocumento("sem impressora");
  EXPECT_EQ(rel->CanvasPagina(), nullptr);
  TBloco* b = rel->NovoBloco("Dados", "pPanelNada", 504, 20);
  EXPECT_TRUE(rel->ImprimePainel(b));
  std::vector<std::int16_t> amostras(100, 10);
  rel->DesenhaTracado(0, 0, 100, 0, 0, amostras.data(), 100, clBlack, 25, 10);
  rel->DesenhaGrade(0, 0, 100, 100);
  rel->FinalizaDocumento();
  EXPECT_FALSE(TImpressora::Instancia().Imprimindo());
}

TEST_F(ComposicaoTest, ThePageSlotsEndAt150) {
  ModoImagem();
  // Pretends 149 pages are taken, so the first NovaPagina gets the last slot and the second sets
  // the flag and leaves no canvas.
  rel->NumeroDePaginasImagem = 149;
  rel->NovaPagina();
  EXPECT_FALSE(rel->LimitePaginasExcedido);
  EXPECT_NE(rel->CanvasPagina(), nullptr);
  rel->NovaPagina();
  EXPECT_TRUE(rel->LimitePaginasExcedido);
  EXPECT_EQ(rel->CanvasPagina(), nullptr);
  TBloco* b = rel->NovoBloco("Dados", "pPanelDepois", 504, 20);
  EXPECT_TRUE(rel->ImprimePainel(b));  // drawn nowhere
}

// A printed job read back at 300 dpi: the pulse keeps 10 x 5 mm.
TEST_F(ComposicaoTest, PrintedTraceOnThePdfPrinter) {
  auto backend = std::make_unique<TBackendImpressaoPdf>(pasta);
  // The printer takes over the backend, so a plain pointer is kept to ask for the files; it is
  // used before TearDown swaps the backend.
  TBackendImpressaoPdf* pdf = backend.get();
  TImpressora::Instancia().InstalaBackend(std::move(backend));
  rel->VerificaImpressoras();
  rel->IniciaImpressora();
  rel->Cabecalho1 = nullptr;
  EXPECT_EQ(rel->LarguraFolhaPx, 2480);
  rel->IniciaDocumento("Relatório Voran - Teste");
  Moldura(800);
  std::vector<std::int16_t> pulso(2200, 0);
  for (int i = 1000; i < 1120; ++i) pulso[static_cast<std::size_t>(i)] = 384;
  rel->CanvasPagina()->Pen.Width = 1;
  rel->DesenhaTracado(0, 0, 1400, 800, 400, pulso.data(), 2200, clBlack, 25, 10);
  rel->FinalizaDocumento();
  ASSERT_EQ(pdf->Arquivos().size(), 1);
  QProcess p;
  // Rendering at 300 dpi makes a pixel 1/300 inch again, as on the page images; -singlefile keeps
  // the page number out of the name, giving job.png. If the program cannot start, waitForFinished
  // returns false.
  p.start("pdftoppm", {"-r", "300", "-png", "-singlefile", pdf->Arquivos()[0], pasta + "/job"});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QImage pagina(pasta + "/job.png");
  ASSERT_FALSE(pagina.isNull());
  const QRect tinta = Tinta(pagina, QRect(0, 59, 2480, 800));
  const QRect pico = Tinta(pagina, QRect(0, 59, 2480, 400 - 5));
  EXPECT_NEAR(tinta.height(), 119, 2);
  EXPECT_NEAR(Tinta(pagina, QRect(0, pico.top(), 2480, 2)).width(), 59, 2);
}
