#include <gtest/gtest.h>
#include <tiffio.h>

#include <QFile>
#include <QImage>

#include "Canvas.h"
#include "GravadorTiff.h"
#include "TestEnv.h"

namespace {

QImage PaginaTeste300(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.setDotsPerMeterX(11811);
  img.setDotsPerMeterY(11811);
  img.fill(Qt::white);
  return img;
}

// Rows holding any non-white pixel.
int AlturaTinta(const QImage& img) {
  int topo = img.height(), base = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
        topo = std::min(topo, y);
        base = std::max(base, y);
        break;
      }
  return base < topo ? 0 : base - topo + 1;
}

}  // namespace

// A 9-pt capital on a 300-dpi page is as tall as on paper: Arial's cap height is
// 0.716 em, 9 pt = 37.5 px, so about 27 px (a 96-dpi font would give 9).
TEST(PaginaImagem, TextOnA300DpiImageHasItsPointSize) {
  QImage pagina = PaginaTeste300(200, 100);
  TCanvas c(&pagina);
  EXPECT_EQ(c.PixelsPerInch(), 300);
  c.Font.Name = "Arial";
  c.Font.Size = 9;
  c.Brush.Style = bsClear;
  c.TextOut(10, 10, "H");
  EXPECT_NEAR(AlturaTinta(pagina), 27, 2);
  QImage tela(200, 100, QImage::Format_RGB32);
  tela.fill(Qt::white);
  TCanvas t(&tela);
  EXPECT_EQ(t.PixelsPerInch(), 96);
}

// Dashes of a width-1 pen keep their length on paper: an 18-px dash at 96 dpi.
TEST(PaginaImagem, DashRunsFollowTheImageResolution) {
  QImage pagina = PaginaTeste300(400, 10);
  TCanvas c(&pagina);
  c.Pen.Style = psDash;
  c.Brush.Style = bsClear;
  c.MoveTo(0, 5);
  c.LineTo(399, 5);
  int primeiro = 0;
  while (primeiro < 400 && (pagina.pixel(primeiro, 5) & 0xFFFFFF) == 0) ++primeiro;
  EXPECT_EQ(primeiro, 56);  // 18 × 300 / 96 = 56.25
}

TEST(PaginaImagem, TiffIsEightBitRgbLzwAt300Dpi) {
  QImage pagina = PaginaTeste300(2480, 40);
  pagina.setPixel(7, 3, qRgb(10, 200, 30));
  const QString arquivo = TestEnv::NovaPasta() + "/pagina.tif";
  ASSERT_TRUE(GravaTIFF(pagina, arquivo));
  TIFF* tif = TIFFOpen(QFile::encodeName(arquivo).constData(), "r");
  ASSERT_NE(tif, nullptr);
  uint32_t w = 0, h = 0;
  uint16_t bits = 0, amostras = 0, compressao = 0, unidade = 0;
  float rx = 0, ry = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &amostras);
  TIFFGetField(tif, TIFFTAG_COMPRESSION, &compressao);
  TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &unidade);
  TIFFGetField(tif, TIFFTAG_XRESOLUTION, &rx);
  TIFFGetField(tif, TIFFTAG_YRESOLUTION, &ry);
  EXPECT_EQ(w, 2480u);
  EXPECT_EQ(h, 40u);
  EXPECT_EQ(bits, 8);
  EXPECT_EQ(amostras, 3);
  EXPECT_EQ(compressao, COMPRESSION_LZW);
  EXPECT_EQ(unidade, RESUNIT_INCH);
  EXPECT_FLOAT_EQ(rx, 300);
  EXPECT_FLOAT_EQ(ry, 300);
  std::vector<uint32_t> raster(static_cast<std::size_t>(w) * h);
  ASSERT_EQ(TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0), 1);
  const uint32_t p = raster[3 * w + 7];
  EXPECT_EQ(TIFFGetR(p), 10u);
  EXPECT_EQ(TIFFGetG(p), 200u);
  EXPECT_EQ(TIFFGetB(p), 30u);
  TIFFClose(tif);
  EXPECT_FALSE(GravaTIFF(pagina, TestEnv::NovaPasta() + "/nao/existe/p.tif"));
}
