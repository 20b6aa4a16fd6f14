/*
 * Composes report pages from named blocks, on a printer job or on page images. IniciaImpressora or
 * IniciaPaginaImagem sets the geometry, NovaPagina paints headers and footer, and ImprimePainel
 * puts blocks down one after another. CursorY is the next free position and LimiteInferior the end
 * of the usable area; both are device pixels without the printer offset, which is added when
 * painting. Grids and traces are placed relative to the block painted last, so they must be drawn
 * before the next block moves the cursor.
 */
#include "frmRelatorio.h"

#include <QGuiApplication>
#include <QImageWriter>
#include <algorithm>

#include "DadosRegistro.h"
#include "DataModuleTolvex.h"
#include "GravadorGif.h"
#include "Impressoras.h"
#include "TClientDataSet.h"
#include "TDataSource.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "frmDialogoConfigGerais.h"

TpFrmRelatorio* pFrmRelatorio = nullptr;

namespace {

// 1 / 2.54: multiplies pixels per inch into pixels per cm, so 300 dpi gives 118.11.
constexpr float RelatorioCmPorPolegada = 0.39370078740157f;

// Rounds to nearest for values from zero up; the cast truncates towards zero, so -2.4 would give
// -1.
int RelatorioArred(float valor) { return static_cast<int>(valor + 0.5f); }

// The ECG sample scale and printing settings in force.
float RelatorioUnidadesPorMV() {
  // This value is a divisor in DesenhaTracado, so an amplitude of zero or less falls back to the
  // default.
  return pFrmDialogoConfigGerais && pFrmDialogoConfigGerais->Amplitude1mV > 0
             ? static_cast<float>(pFrmDialogoConfigGerais->Amplitude1mV)
             : 384.0f;
}

int RelatorioValorSemDado() {
  return pFrmDialogoConfigGerais ? static_cast<int>(pFrmDialogoConfigGerais->ValorAmostraVazia) : 32767;
}

int RelatorioMaiorAmostra() {
  return pFrmDialogoConfigGerais ? static_cast<int>(pFrmDialogoConfigGerais->ValorMaximoAmostra) : 32767;
}

int RelatorioTaxa() {
  return TValoresProporcionaisAAmostragem::Existe()
             ? TValoresProporcionaisAAmostragem::PegaInstancia()->PegaTaxaDeAmostragem()
             : TaxaDeAmostragemBase();
}

}  // namespace

// VerificaImpressoras sets TemImpressora, which IniciaImpressora reads, so the two calls keep this
// order.
TpFrmRelatorio::TpFrmRelatorio()
    : pDataSourceUsuarios(std::make_unique<TDataSource>(pDataModuleTolvex ? &pDataModuleTolvex->pTableUsuarios
                                                                          : nullptr)) {
  CriaAbaDados();
  CriaAbaGraficos();
  CriaCarimboGrade();
  Cabecalho1 = pPanelCabecalho;
  VerificaImpressoras();
  IniciaImpressora();
}

TpFrmRelatorio::~TpFrmRelatorio() {
  if (pFrmRelatorio == this) pFrmRelatorio = nullptr;
}

// The form's map owns the block and the caller gets a plain pointer. Using a name twice destroys
// the earlier block and leaves pointers to it dangling.
TBloco* TpFrmRelatorio::NovoBloco(const QString& aba, const QString& nome, int largura, int altura) {
  auto bloco = std::make_unique<TBloco>(nome);
  bloco->Width = largura;
  bloco->Height = altura;
  bloco->Visible = false;
  TBloco* p = bloco.get();
  blocos_[nome] = std::move(bloco);
  abas_[nome] = aba;
  return p;
}

TBloco* TpFrmRelatorio::Bloco(const QString& nome) const {
  const auto it = blocos_.find(nome);
  return it == blocos_.end() ? nullptr : it->second.get();
}

namespace {
// Depth first: a nested panel is searched completely before its next sibling, and the first match
// wins. The block passed in is not compared itself.
TControleBloco* FrmRelatorioProcuraEm(const TBloco& bloco, const QString& nome) {
  for (const auto& filho : bloco.Controles) {
    if (filho->Nome == nome) return filho.get();
    if (const auto* b = dynamic_cast<const TBloco*>(filho.get()))
      if (TControleBloco* c = FrmRelatorioProcuraEm(*b, nome)) return c;
  }
  return nullptr;
}
}  // namespace

TControleBloco* TpFrmRelatorio::Procura(const QString& nome) const {
  // The map is sorted by block name, so a control name used in two blocks is found in the one that
  // sorts first.
  for (const auto& [_, bloco] : blocos_)
    if (TControleBloco* c = FrmRelatorioProcuraEm(*bloco, nome)) return c;
  return nullptr;
}

QString TpFrmRelatorio::AbaDoBloco(const QString& nome) const {
  const auto it = abas_.find(nome);
  return it == abas_.end() ? QString() : it->second;
}

// The stamp: dots every 0.5 mm on the 5-mm rows, every 1 mm on the other 1-mm rows,
// and on the 5-mm columns of the rows half-way between.
void TpFrmRelatorio::CriaCarimboGrade() {
  pImageCarimboGrade = QImage(80, 80, QImage::Format_RGB32);
  pImageCarimboGrade.fill(Qt::white);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 80; ++x) {
      bool ponto = false;
      // Row 40 gets 40 dots, row 44 gets 20 and row 42 gets 4; odd rows stay white.
      if (y % 20 == 0)
        ponto = x % 2 == 0;
      else if (y % 4 == 0)
        ponto = x % 4 == 0;
      else if (y % 4 == 2)
        ponto = x % 20 == 0;
      if (ponto) pImageCarimboGrade.setPixel(x, y, qRgb(0, 0, 0));
    }
}

TCanvas* TpFrmRelatorio::CanvasPagina() const {
  // In image mode the printer's canvas is never used, not even when no page image is open.
  if (ModoImagemAtivo) return PaginasImagem.TemAtual() ? canvasImagem_.get() : nullptr;
  return TImpressora::Instancia().Canvas();
}

bool TpFrmRelatorio::VerificaImpressoras() {
  // Joining the names makes a list that holds only empty names count as no printer.
  TemImpressora = !TImpressora::Instancia().Impressoras().join(QString()).isEmpty();
  return TemImpressora;
}

void TpFrmRelatorio::IniciaImpressora() {
  // Without a printer the geometry stays, and nothing is drawn until image mode.
  ModoImagemAtivo = false;
  if (!TemImpressora) return;
  // Read again for the printer that takes the next document: the system's default may have changed
  // since, and a printer taken out has no geometry to lay pages out on.
  if (pDataModuleTolvex) pDataModuleTolvex->CriaDCImpressora();
  const TInfoImpressora* info = pDataModuleTolvex ? pDataModuleTolvex->GetDCImpressora() : nullptr;
  TInfoImpressora proprio;
  if (!pDataModuleTolvex) {
    proprio = TImpressora::Instancia().Info();
    info = &proprio;
  }
  // A printer that reports no resolution leaves the previous geometry in place.
  if (info && info->ResolucaoX > 0 && info->ResolucaoY > 0) {
    ResolucaoX = static_cast<float>(info->ResolucaoX);
    ResolucaoY = static_cast<float>(info->ResolucaoY);
    PixelsPorCmY = ResolucaoY * RelatorioCmPorPolegada;
    PixelsPorCmX = ResolucaoX * RelatorioCmPorPolegada;
    // Millimetres times pixels per cm times 0.1: 210 mm at 300 dpi is 2480 pixels.
    LarguraFolhaPx = RelatorioArred(static_cast<float>(LarguraFolhaMm) * PixelsPorCmX * 0.1f);
    DeslocamentoY = -info->Deslocamento.y();
    DeslocamentoX = -info->Deslocamento.x();
  }
  ModoImagemAtivo = false;
}

QImage* TpFrmRelatorio::IniciaPaginaImagem() {
  ResolucaoX = ResolucaoY = TPaginasImagem::Ppp;
  PixelsPorCmX = PixelsPorCmY = TPaginasImagem::Ppp * RelatorioCmPorPolegada;
  LarguraFolhaPx = RelatorioArred(static_cast<float>(LarguraFolhaMm) * PixelsPorCmX * 0.1f);
  DeslocamentoX = DeslocamentoY = 0;
  const int altura = RelatorioArred(static_cast<float>(AlturaFolhaMm) * PixelsPorCmY * 0.1f);
  ModoImagemAtivo = true;
  // The canvas paints on the current page image, so it is destroyed before another page is opened.
  // If no page can be opened it stays null and drawing calls do nothing.
  canvasImagem_.reset();
  // Pages are numbered from 0, so the count of pages so far is the new page's number; NovaPagina
  // raises the count afterwards.
  QImage* pagina = PaginasImagem.Abre(NumeroDePaginasImagem, QSize(LarguraFolhaPx, altura));
  if (!pagina) {
    LimitePaginasExcedido = true;
    return nullptr;
  }
  canvasImagem_ = std::make_unique<TCanvas>(pagina);
  return pagina;
}

void TpFrmRelatorio::IniciaDocumento(const QString& titulo) {
  NumeroPagina = LimiteInferior = CursorY = 0;
  // A text left half-printed by a job that ended early is not carried into this one.
  InicioTexto = true;
  PosicaoTexto = -1;
  TImpressora& impressora = TImpressora::Instancia();
  // A job that is already running is continued, not begun again.
  if (!ModoImagemAtivo && TemImpressora && !impressora.Imprimindo()) {
    impressora.Titulo = titulo;
    AnotaFalha(impressora.BeginDoc());
  }
}

void TpFrmRelatorio::FinalizaDocumento() {
  TImpressora& impressora = TImpressora::Instancia();
  if (!ModoImagemAtivo && impressora.Imprimindo()) AnotaFalha(impressora.EndDoc());
}

void TpFrmRelatorio::AnotaFalha(bool ok) {
  // Later failures often follow from the first, so the first text is kept.
  if (!ok && FalhaImpressao.isEmpty()) FalhaImpressao = TImpressora::Instancia().Falha();
}

void TpFrmRelatorio::NovaPagina() {
  if (!ModoImagemAtivo) {
    TImpressora& impressora = TImpressora::Instancia();
    // BeginDoc has already opened the first sheet; a page is asked for only from the second on.
    if (impressora.Imprimindo() && NumeroPagina > 0) AnotaFalha(impressora.NewPage());
  } else {
    IniciaPaginaImagem();
    ++NumeroDePaginasImagem;
  }
  ++NumeroPagina;
  // With 5 mm margins on a 297 mm sheet at 300 dpi, the limit is 3449 and the cursor starts at 59.
  LimiteInferior = RelatorioArred(static_cast<float>(AlturaFolhaMm - MargemInferior) * PixelsPorCmY * 0.1f);
  CursorY = RelatorioArred(static_cast<float>(MargemSuperior) * PixelsPorCmY * 0.1f);
  TCanvas* canvas = CanvasPagina();
  for (TBloco* cabecalho : {Cabecalho1, Cabecalho2}) {
    if (!cabecalho) continue;
    // A width equal to the sheet's marks a block as already scaled, which keeps it from being
    // scaled again on each page.
    if (cabecalho->Width != LarguraFolhaPx) AjustaEscala(cabecalho);
    if (canvas) cabecalho->Pinta(*canvas, DeslocamentoX, CursorY + DeslocamentoY);
    if (cabecalho->Tag == 22) ImprimeFiguras(cabecalho, DeslocamentoX, CursorY + DeslocamentoY);
    alturaUltimoBloco_ = canvas ? cabecalho->AlturaPintada(*canvas) : cabecalho->Height;
    CursorY += alturaUltimoBloco_;
    UltimoBloco = cabecalho;
  }
  if (Rodape) {
    if (Rodape->Width != LarguraFolhaPx) AjustaEscala(Rodape);
    const int y = DeslocamentoY + LimiteInferior - Rodape->Height;
    if (canvas) Rodape->Pinta(*canvas, DeslocamentoX, y);
    if (Rodape->Tag == 22) ImprimeFiguras(Rodape, DeslocamentoX, y);
    // The footer stands on the old limit; raising the limit by its height makes later blocks stop
    // above it.
    LimiteInferior -= Rodape->Height;
    UltimoBloco = Rodape;
    alturaUltimoBloco_ = Rodape->Height;
  }
}

// Returns false only when semQuebra is set and the block does not fit, in which case nothing was
// painted. A null block counts as printed.
bool TpFrmRelatorio::ImprimePainel(TBloco* bloco, bool semQuebra) {
  if (!bloco) return true;
  if (bloco->Width != LarguraFolhaPx) AjustaEscala(bloco);
  // Wrapped data texts make the block taller than designed.
  const auto altura = [&] {
    TCanvas* canvas = CanvasPagina();
    return canvas ? bloco->AlturaPintada(*canvas) : bloco->Height;
  };
  // The height is measured again after a page break, because NovaPagina may have changed the
  // canvas.
  if (LimiteInferior - CursorY < altura()) {
    if (semQuebra) return false;
    NovaPagina();
    // Taller than a page: its rows and text lines go on over the next pages.
    if (LimiteInferior - CursorY < altura() && !bloco->Fluxo && bloco->Tag != 22 && CanvasPagina()) {
      ImprimePainelEmPaginas(bloco);
      return true;
    }
  }
  const int y = DeslocamentoY + CursorY;
  if (TCanvas* canvas = CanvasPagina()) bloco->Pinta(*canvas, DeslocamentoX, y);
  if (bloco->Tag == 22) ImprimeFiguras(bloco, DeslocamentoX, y);
  alturaUltimoBloco_ = altura();
  CursorY += alturaUltimoBloco_;
  UltimoBloco = bloco;
  return true;
}

// Needs a canvas and at least one cut, with the cuts in ascending order, since the last one is
// taken as the block's end.
void TpFrmRelatorio::ImprimePainelEmPaginas(TBloco* bloco) {
  const std::vector<int> cortes = bloco->Cortes(*CanvasPagina());
  const int titulo = bloco->AlturaTitulo(*CanvasPagina());
  for (int de = 0; de < cortes.back();) {
    // A continued page repeats the title, then takes the rows down to the last cut that fits.
    const int cabeca = de > 0 ? titulo : 0;
    // The first cut beyond de is taken even if it does not fit, so every pass advances and the
    // loop ends. With cuts at 300, 700 and 1200, a title of 50 and 800 pixels free per page, the
    // first page takes 0 to 700 and the second the title plus 700 to 1200.
    const auto proximo = std::upper_bound(cortes.begin(), cortes.end(), de);
    int ate = *proximo;  // a row no page holds is painted whole
    for (auto c = proximo; c != cortes.end() && cabeca + *c - de <= EspacoRestante(); ++c) ate = *c;
    const int y = DeslocamentoY + CursorY;
    if (TCanvas* canvas = CanvasPagina()) {
      if (cabeca > 0) bloco->PintaFaixa(*canvas, DeslocamentoX, y, 0, cabeca);
      bloco->PintaFaixa(*canvas, DeslocamentoX, y + cabeca, de, ate);
    }
    alturaUltimoBloco_ = cabeca + ate - de;
    CursorY += alturaUltimoBloco_;
    UltimoBloco = bloco;
    de = ate;
    if (de < cortes.back()) NovaPagina();
  }
}

// Scales in place, so the designed size is lost and a later call starts from the current width. A
// block designed 504 pixels wide for a 2480-pixel sheet grows by 4.92.
void TpFrmRelatorio::AjustaEscala(TBloco* bloco) {
  if (!bloco || bloco->Width <= 0) return;
  const float s = static_cast<float>(LarguraFolhaPx) / static_cast<float>(bloco->Width);
  bloco->Width = RelatorioArred(static_cast<float>(bloco->Width) * s);
  bloco->Height = RelatorioArred(static_cast<float>(bloco->Height) * s);
  for (const auto& filho : bloco->Controles) {
    filho->Top = RelatorioArred(static_cast<float>(filho->Top) * s);
    filho->Left = RelatorioArred(static_cast<float>(filho->Left) * s);
    // A width or height of 1 is left alone, so hairlines stay thin at any resolution.
    if (filho->Width > 1) filho->Width = static_cast<int>(static_cast<float>(filho->Width - 1) * s + 1);
    if (filho->Height > 1) filho->Height = RelatorioArred(static_cast<float>(filho->Height) * s);
    if (TFont* fonte = FonteDoControle(filho.get()))
      fonte->Height = RelatorioArred(static_cast<float>(fonte->Height) * s);
    if (filho->EhFigura()) {
      // Tag 22 tells whoever paints the block to call ImprimeFiguras after Pinta; that method
      // draws pictures without looking at Visible.
      filho->Visible = false;
      bloco->Tag = 22;
    }
  }
}

// Gives the scaled design height, without growth from wrapped texts. A null block counts as 0,
// which lets ImprimeTabela work without a footer.
std::int32_t TpFrmRelatorio::AlturaPainel(TBloco* bloco) {
  if (!bloco) return 0;
  if (bloco->Width != LarguraFolhaPx) AjustaEscala(bloco);
  return bloco->Height;
}

void TpFrmRelatorio::ImprimeFiguras(TBloco* bloco, int x, int y) {
  TCanvas* canvas = CanvasPagina();
  if (!bloco || !canvas) return;
  for (const auto& filho : bloco->Controles) {
    if (!filho->EhFigura() || filho->Width <= 0 || filho->Height <= 0) continue;
    const QImage figura = filho->Figura();
    if (figura.width() <= 0 || figura.height() <= 0) continue;
    canvas->Draw(x + filho->Left, y + filho->Top,
                 figura.scaled(filho->Width, filho->Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
}

int TpFrmRelatorio::TopoAbsoluto(int top) const {
  // CursorY is already below the last block, so its painted height is taken off to reach its top:
  // cursor 900, height 300 and top 20 give 620 plus the printer offset.
  return UltimoBloco ? top + DeslocamentoY + CursorY - alturaUltimoBloco_ : top;
}

void TpFrmRelatorio::ImprimeTabela(TBloco* cabecalho, TBloco* linha, TBloco* rodape, TClientDataSet& dados) {
  const int hCabecalho = AlturaPainel(cabecalho), hLinha = AlturaPainel(linha), hRodape = AlturaPainel(rodape);
  // A row that a fresh page cannot hold prints past the limit instead of opening pages for ever.
  bool paginaNova = EspacoRestante() < hCabecalho + hLinha + hRodape;
  // This only moves the cursor to the limit; the page itself is opened by the next ImprimePainel,
  // which finds no room.
  if (paginaNova) ForcaNovaPagina();
  ImprimePainel(cabecalho);
  dados.First();
  int n = dados.RecordCount();
  while (!dados.Eof()) {
    // Room for the footer is kept free along with the row, so the footer can close the page. The
    // test is skipped right after a break, so at least one row is printed per page.
    if (hLinha + hRodape < EspacoRestante() || paginaNova) {
      ImprimePainel(linha);
      dados.Next();
      --n;
      paginaNova = false;
    } else {
      if (rodape) ImprimePainel(rodape);
      ForcaNovaPagina();
      ImprimePainel(cabecalho);
      paginaNova = true;
    }
    // The count reaches zero with the last row, which brings the closing footer. A table without
    // records never enters the loop and prints just its header.
    if (n == 0 && rodape) ImprimePainel(rodape);
  }
}

void TpFrmRelatorio::DesenhaGrade(int left, int top, int right, int bottom) {
  if (!Grade) {
    Grade = std::make_unique<TGrade>(pImageCarimboGrade);
    // The stamp stands for 20 mm, so the tile is made 2 cm wide and high: 236 pixels at 300 dpi.
    Grade->Redimensiona(static_cast<int>(PixelsPorCmX * 2), static_cast<int>(PixelsPorCmY * 2));
  }
  Grade->AlteraEspessura(pFrmDialogoConfigGerais ? static_cast<int>(pFrmDialogoConfigGerais->EspessuraDaGrade) : 2);
  TCanvas* canvas = CanvasPagina();
  if (!canvas) return;
  // Left and right count from the sheet's edge, top and bottom from the top of the last block.
  Grade->Desenha(left + DeslocamentoX, TopoAbsoluto(top), right + DeslocamentoX, TopoAbsoluto(bottom), *canvas);
}

void TpFrmRelatorio::DesenhaTracado(int left, int top, int right, int, int linhaBase,
                                    const std::int16_t* amostras, int n, TColor cor, float velocidade, int ganho) {
  TCanvas* canvas = CanvasPagina();
  if (!canvas || !amostras || n <= 0 || velocidade <= 0 || ResolucaoX <= 0) return;
  const int w = canvas->Pen.Width;
  // Both sides are drawn in by the pen width, so the trace stays clear of a frame around it.
  left += DeslocamentoX + w + 1;
  right += DeslocamentoX - w;
  if (UltimoBloco) top += DeslocamentoY + w + CursorY - alturaUltimoBloco_;
  const int baseY = top + linhaBase;
  // 0.04 / 1.016 is 1 / 25.4, so the divisor is pixels per second for a speed in mm/s. At 240
  // samples per second, 25 mm/s and 300 dpi, that is 240 / 295.3 = 0.81 samples per pixel.
  const float t =
      static_cast<float>(RelatorioTaxa()) / (ResolucaoX * velocidade * 0.04f) * 1.016f;  // samples per pixel
  // Pixels per sample unit, with the gain in mm per mV: gain 10 at 300 dpi and 384 units per mV
  // gives 0.31, so 1 mV is 118 pixels, or 1 cm, high.
  const float k = static_cast<float>(ganho) * 0.1f * PixelsPorCmY / RelatorioUnidadesPorMV();
  int largura = right - left;
  if (largura <= 0) return;
  int u = static_cast<int>(static_cast<float>(largura) * t);
  // Too few samples to fill the width: the trace is shortened and centred instead of stretched.
  // For 1000 pixels at t = 0.5 and 250 samples, it becomes 500 pixels wide with 250 free on each
  // side.
  if (u > n) {
    u = n;
    largura = static_cast<int>(static_cast<float>(n) / t);
    left = (right + left - largura) / 2;
  }
  // With more samples than fit, the last ones of the buffer are drawn.
  const std::int16_t* inicio = amostras + (n - u);
  const int semDado = RelatorioValorSemDado();
  QVector<QPoint> pontos;
  pontos.reserve(largura);
  for (int i = 0; i < largura; ++i) {
    // The upper bound keeps float rounding from reading past the last sample.
    const int indice = std::min(u - 1, static_cast<int>(static_cast<float>(i) * t));
    const int amostra = inicio[indice];
    // An empty sample ends the trace, even if measured ones follow.
    if (amostra == semDado) break;
    pontos.append(QPoint(left + i, static_cast<int>(static_cast<float>(baseY) - static_cast<float>(amostra) * k)));
  }
  // If the very first sample is empty there is no point to move to, and first() needs one.
  if (pontos.isEmpty()) return;
  canvas->Pen.Style = psSolid;
  // A white trace would vanish on white paper, so it is drawn black.
  canvas->Pen.Color = cor == clWhite ? clBlack : cor;
  canvas->MoveTo(pontos.first().x(), pontos.first().y());
  canvas->Polyline(pontos);
}

int TpFrmRelatorio::CalculaLinhaDeBase(const std::int16_t* amostras, int n, int ganho, int left, int top, int right,
                                       int bottom) const {
  const EscalaTracado escala{PixelsPorCmY, RelatorioUnidadesPorMV(), RelatorioMaiorAmostra(),
                             static_cast<std::int16_t>(RelatorioValorSemDado())};
  // The leading :: picks the free function; without it this method would be the one looked up.
  // Null samples are passed on as a count of 0.
  return ::CalculaLinhaDeBase(amostras, amostras ? n : 0, ganho, left, top, right, bottom, escala);
}

void TpFrmRelatorio::LiberaPaginasImagem() {
  // The canvas goes before the images it may still be painting on. Resetting the count makes the
  // next page number 0 again.
  canvasImagem_.reset();
  PaginasImagem.Limpa();
  NumeroDePaginasImagem = 0;
  LimitePaginasExcedido = false;
}

QImage TpFrmRelatorio::UltimaPaginaImagem() const {
  if (!ModoImagemAtivo || NumeroDePaginasImagem <= 0) return {};
  return PaginasImagem.Pagina(NumeroDePaginasImagem - 1);
}

bool TpFrmRelatorio::SalvaPagina(const QString& arquivo, int formato) {
  // Checks that can refuse the request come before the wait cursor, so every path that sets the
  // cursor also restores it.
  if (!ModoImagemAtivo || formato < 1 || formato > 3) return false;
  const QImage pagina = UltimaPaginaImagem();
  if (pagina.isNull()) return false;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  bool ok = false;
  if (formato == 1) {
    QImageWriter escritor(arquivo, "jpeg");
    escritor.setQuality(pFrmDialogoConfigGerais ? static_cast<int>(pFrmDialogoConfigGerais->QualidadeJPG) : 75);
    escritor.setProgressiveScanWrite(true);
    escritor.setOptimizedWrite(false);
    ok = escritor.write(pagina);
  } else if (formato == 2) {
    ok = pagina.save(arquivo, "BMP");
  } else {
    ok = GravaGIF(pagina, arquivo);
  }
  QGuiApplication::restoreOverrideCursor();
  return ok;
}
