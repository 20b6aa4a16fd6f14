/*
 * Prints two stored rhythm records of different length onto an image page and checks the label,
 * the note, the progress calls and the pixels of each strip. The fixture opens a dataset on the
 * embedded database and its helper appends and posts one record at a time, so the test steers the
 * printing through data alone. The report's blocks are bound to that dataset before the page is
 * started.
 */
#include "../BaseRelatorio.h"
#include "ImpressaoRitmo.h"
#include "TDataSource.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "frmRelatorio.h"

namespace {

// Records cut from the rhythm, as REGISTROSRITMO rows of the embedded database.
class RegistrosRitmoTest : public BaseRelatorio {
 protected:
  static constexpr int S = 4400;
  void SetUp() override {
    BaseRelatorio::SetUp();
    // The instance is shared by the whole process, so the rate is set again for each test and one
    // left by another test cannot change the strips.
    if (!TValoresProporcionaisAAmostragem::Existe()) TValoresProporcionaisAAmostragem::CriaInstancia(600);
    TValoresProporcionaisAAmostragem::PegaInstancia()->AlteraTaxaDeAmostragem(600);
    linhas.Connection = dm.pDatabaseTolvex.get();
    linhas.CommandText = "REGISTROSRITMO";
    linhas.Open();
  }
  void Linha(int numero, int fase, int sensibilidade, bool musc, bool rede, const QString& nota,
             int amostras) {
    linhas.Append();
    auto campo = [this](const char* n) -> TField& { return linhas.FieldByName(n); };
    campo("NUMEROEXAME").SetAsInteger(1);
    campo("NUMEROREGISTRO").SetAsInteger(numero);
    campo("FASE").SetAsInteger(fase);
    campo("MINUTOS").SetAsInteger(5);
    campo("SEGUNDOS").SetAsInteger(7);
    campo("CANALRITMO").SetAsInteger(12);
    campo("SENSIBILIDADE").SetAsInteger(sensibilidade);
    campo("FC").SetAsInteger(120);
    campo("FILTROMUSCULAR").SetAsInteger(musc);
    campo("FILTRO60HZ").SetAsInteger(rede);
    campo("NOTA").SetAsString(nota);
    // Two bytes per sample: 4400 samples become 8800 bytes, which QByteArray copies before the
    // vector goes away.
    const std::vector<std::int16_t> a(static_cast<std::size_t>(amostras), 0);
    campo("AMOSTRA").SetAsBytes(QByteArray(reinterpret_cast<const char*>(a.data()), amostras * 2));
    linhas.Post();
  }
  TClientDataSet linhas;
};

TEST_F(RegistrosRitmoTest, CadaRegistroComSeuRotuloENota) {
  Linha(1, 30, 10, true, false, "primeiro", S);
  Linha(2, 40, 5, false, true, "segundo", 100);
  TDataSource fonte(&linhas);
  TpFrmRelatorio relatorio;
  CriaBlocosRitmo(relatorio, nullptr, &fonte);
  relatorio.IniciaPaginaImagem();
  relatorio.IniciaDocumento("Ritmo");
  ImpressaoRitmo impressao(relatorio);
  impressao.S = S;
  for (QString& n : impressao.Nomes) n = "CM5 ";
  std::vector<int> polls;
  impressao.Progresso = [&](int p) {
    polls.push_back(p);
    return true;  // the records print to the end all the same
  };
  impressao.ImprimeRegistrosRitmo(linhas);
  EXPECT_EQ(polls, (std::vector<int>{0, 50, 100}));
  // The same block serves both records, so after printing it holds the second one's values: 5
  // mm/mV and "Rede", with nothing for the muscle filter, which is off.
  TBloco* bloco = relatorio.Bloco("pPanelRegistroRitmo");
  EXPECT_EQ(dynamic_cast<TRotuloBloco*>(bloco->Controle("pLabeDadosRegistroRitmo"))->Caption,
            "Rec. 05:07 CM5  5 mm/mV  120 bpm  Rede  ");
  EXPECT_EQ(dynamic_cast<TTextoBDBloco*>(bloco->Controle("pDBTextNotaRegistroRitmo"))->Texto(), "segundo");
  EXPECT_EQ(relatorio.NumeroDePaginasImagem, 1);
  // The flat strip is drawn along its baseline; the short one ends at once (its
  // samples past the stored hundred hold no data), leaving the grid's dots.
  const QImage* p = relatorio.PaginasImagem.Atual();
  const TControleBloco* q = bloco->Controle("pShapeRegistroRitmo");
  const int topo = 59 + relatorio.Bloco("pPanelCabecalhoRitmo")->Height;
  for (int k = 0; k < 2; ++k) {
    const int meio = topo + k * bloco->Height + q->Top + q->Height / 2;
    int escuros = 0;
    for (int x = q->Left + 20; x < q->Left + q->Width - 20; ++x) {
      bool escuro = false;
      // A column counts once if one of five rows from the strip's middle down is dark; 20 columns
      // at each side are left out.
      for (int y = meio; y <= meio + 4; ++y) escuro = escuro || qGray(p->pixel(x, y)) < 100;
      escuros += escuro;
    }
    if (k == 0) {
      EXPECT_GT(escuros, 2000);
    } else {
      EXPECT_LT(escuros, 1500);
    }
  }
  // The reopened dataset must give nothing to print, and then progress is not called at all, not
  // even with 0.
  linhas.Close();
  linhas.Open();
  polls.clear();
  impressao.ImprimeRegistrosRitmo(linhas);
  EXPECT_TRUE(polls.empty());
}

}  // namespace
