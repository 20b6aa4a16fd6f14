#include <QTextEdit>

#include "../BaseRelatorio.h"
#include "Impressoras.h"
#include "TDataSource.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "frmRelatorio.h"

namespace {

int LinhasComTinta(const QImage& img, int topo, int base) {
  int n = 0;
  for (int y = topo; y < base; ++y)
    for (int x = 0; x < img.width(); x += 2)
      if (qGray(img.pixel(x, y)) < 128) {
        ++n;
        break;
      }
  return n;
}

class TextoTabelaTest : public BaseRelatorio {
 protected:
  void SetUp() override {
    BaseRelatorio::SetUp();
    TImpressora::Instancia().InstalaBackend(std::make_unique<TBackendImpressaoPdf>(TestEnv::NovaPasta()));
    rel = std::make_unique<TpFrmRelatorio>();
    rel->MargemInferior = 20;
    rel->IniciaPaginaImagem();
    rel->Cabecalho1 = nullptr;
    rel->IniciaDocumento("teste");
  }
  void TearDown() override {
    TImpressora::Instancia().InstalaBackend(nullptr);
    BaseRelatorio::TearDown();
  }
  // Prints the text from the cursor down, a new page while characters remain,
  // as the report section does; returns the calls made (at most limite).
  int ImprimeTexto(QTextEdit& texto, int limite = 50) {
    TBloco* topo = rel->Bloco("pPanelTopoTexto");
    if (!topo) topo = rel->NovoBloco("Laudo", "pPanelTopoTexto", rel->LarguraFolhaPx, 10);
    rel->ImprimePainel(topo);
    int chamadas = 0;
    int r = 0;
    do {
      r = rel->ImprimeRichText(&texto, 0, 10, rel->LarguraFolhaPx - 60, 10 + rel->EspacoRestante() - 200);
      ++chamadas;
      if (r != -1) {
        rel->ForcaNovaPagina();
        rel->ImprimePainel(topo);
      }
    } while (r != -1 && chamadas < limite);
    return chamadas;
  }
  std::unique_ptr<TpFrmRelatorio> rel;
};

}  // namespace

TEST_F(TextoTabelaTest, ReportTextRunsOverPagesAtItsTrueSize) {
  QTextEdit texto;
  QStringList linhas;
  for (int i = 0; i < 160; ++i) linhas << QString("Linha %1 do laudo").arg(i);
  texto.setFont(QFont("Arial", 12));
  texto.setPlainText(linhas.join('\n'));
  const int altura = rel->AlturaRichText(&texto, 0, rel->LarguraFolhaPx - 60, 0);
  // 160 lines of 12 pt at 300 dpi: about 160 × 50 + paragraph spacing.
  EXPECT_GT(altura, 160 * 45);
  EXPECT_LT(altura, 160 * 70);
  EXPECT_EQ(rel->AlturaRichText(&texto, 0, 1000, -1), 0);
  const int chamadas = ImprimeTexto(texto);
  EXPECT_EQ(chamadas, rel->NumeroDePaginasImagem);
  EXPECT_NEAR(chamadas, altura / (3272 - 59 - 10 - 200) + 1, 1);
  // A capital of 12 pt is about 36 px tall: text lines on the first page are 12-pt lines.
  const QImage primeira = rel->PaginasImagem.Pagina(0);
  EXPECT_GT(LinhasComTinta(primeira, 59, 3272), 40 * 25);
  EXPECT_EQ(rel->TamanhoTexto(rel->pRichEditLocal), texto.document()->characterCount() - 1);
}

TEST_F(TextoTabelaTest, TextThatNoFreshPageHoldsEndsTheLoop) {
  QTextEdit texto;
  texto.setHtml("<p style=\"font-size:400pt\">W</p>");  // 1700 px tall
  rel->MargemSuperior = 200;                           // leave a body shorter than the line
  EXPECT_LE(ImprimeTexto(texto), 2);
  QTextEdit vazio;
  EXPECT_EQ(rel->ImprimeRichText(&vazio, 0, 0, 1000, 1000), -1);
}

TEST_F(TextoTabelaTest, TablesBreakWithHeaderAndFooterOnEachPage) {
  TClientDataSet nutricao("nutricao");
  nutricao.Connection = dm.pDatabaseTolvex.get();
  nutricao.CommandText = "SELECT RQ FROM NUTRICAO ORDER BY RQ";
  nutricao.Open();
  TDataSource fonte(&nutricao);
  const int linhas = nutricao.RecordCount();
  ASSERT_GT(linhas, 20);
  TBloco* cab = rel->NovoBloco("Dados", "pPanelCabTabela", 504, 20);
  TBloco* linha = rel->NovoBloco("Dados", "pPanelLinhaTabela", 504, 30);
  linha->TextoBD("pDBTextRQ", 10, 2, 100, 20, &fonte, "RQ", 16);
  TBloco* fecho = rel->NovoBloco("Dados", "pPanelFechoTabela", 504, 4);
  rel->ImprimeTabela(cab, linha, fecho, nutricao);
  EXPECT_TRUE(nutricao.Eof());
  // 148-px rows in a 3213-px body with a 98-px header and a 20-px footer.
  const int porPagina = (3213 - 98 - 20) / 148;
  const int paginas = (linhas + porPagina - 1) / porPagina;
  EXPECT_EQ(rel->NumeroPagina, paginas);
  // The last page ends with its footer after the last row.
  const int ultimas = linhas - (paginas - 1) * porPagina;
  EXPECT_EQ(rel->CursorY, 59 + 98 + ultimas * 148 + 20);
  // The empty dataset: header alone.
  nutricao.SetFilter("RQ < 0");
  nutricao.SetFiltered(true);
  const int cursor = rel->CursorY;
  rel->ImprimeTabela(cab, linha, fecho, nutricao);
  EXPECT_EQ(rel->CursorY, cursor + cab->Height);
}

TEST_F(TextoTabelaTest, ARowTallerThanAPageStillPrintsAndTheTableEnds) {
  TClientDataSet nutricao("nutricao");
  nutricao.Connection = dm.pDatabaseTolvex.get();
  nutricao.CommandText = "SELECT FIRST 3 RQ FROM NUTRICAO ORDER BY RQ";
  nutricao.Open();
  TBloco* cab = rel->NovoBloco("Dados", "pPanelCabAlta", 504, 20);
  TBloco* linha = rel->NovoBloco("Dados", "pPanelLinhaAlta", 504, 800);  // taller than the body
  TBloco* fecho = rel->NovoBloco("Dados", "pPanelFechoAlta", 504, 4);
  const int pagina = rel->NumeroPagina;
  rel->ImprimeTabela(cab, linha, fecho, nutricao);
  EXPECT_TRUE(nutricao.Eof());
  // Each row runs past the limit of a page of its own, and so takes three pages: the
  // header's, the row's, and the footer's (or the last row's closing strip).
  EXPECT_EQ(rel->NumeroPagina, pagina + 3 * 3);
}
