/*
 * Drives the measurement window over a new database holding one exam with three leads and two
 * records. A test opens the window, picks a field and places a finished measurement on the beat
 * trace; leaving the window or the record then raises a question, and Yes writes the values to the
 * record's blobs, one float per channel. Answers come from a queue that must be filled before the
 * action that asks. Other tests cover the scale labels, the layout after a resize and the help
 * pictures.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <limits>

#include "../../storage/AmbienteBase.h"
#include "AjudaMedidas.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "FrmMedidas.h"
#include "Numbers.h"
#include "TCanalMedidas.h"
#include "TPaintBox.h"
#include "frmDialogoConfigGerais.h"

namespace {

// Builds a blob in which channel c holds base + c/10, so base 1 gives 1.6 at channel 6. A smaller
// n makes a short blob, 20 bytes for 5 channels; n must not exceed 13, the size of the array it
// copies from.
QByteArray ValoresMedidas(float base, int n = 13) {
  std::array<float, 13> v{};
  for (int c = 0; c < 13; ++c) v[static_cast<std::size_t>(c)] = base + static_cast<float>(c) / 10;
  return QByteArray(reinterpret_cast<const char*>(v.data()), n * 4);
}

// Copies the bytes out because blob data need not be aligned for a float. The blob must hold at
// least canal + 1 values, as nothing here checks its size.
float ValorNoBlob(const QByteArray& blob, int canal) {
  float v = 0;
  std::memcpy(&v, blob.constData() + canal * 4, 4);
  return v;
}

class FrmMedidasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UsaTaxa(600);
    GravaDBCLocal(NovaBaseVoran());
    ASSERT_TRUE(dm.IniciaBaseDeDados());
    // The window finds its settings through this global pointer, so it is set before Abre, and
    // TearDown clears it before config is destroyed.
    pFrmDialogoConfigGerais = &config;
    // 384 trace units make 1 mV, which is why a measurement of 768 reads as 2 mV.
    config.Amplitude1mV = 384.0f;
    config.UnidadeAmplitude = 0;
    config.PosAutomaticoCampoMedidas = true;
    // Rule 2 puts point Y a fixed 80 ms after J, 48 samples at 600/s.
    config.TempoAposY_MedidaST = 2;
    dm.pTablePacientes.Append();
    dm.pTablePacientes.FieldByName("NOME").SetAsString("Ana");
    dm.pTablePacientes.FieldByName("DATANASCIMENTO").SetValue(QDate(1970, 6, 15));
    dm.pTablePacientes.Post();
    dm.pTablePacientes.ApplyUpdates(0);
    dm.pTableExames.Append();
    dm.pTableExames.FieldByName("NUMEROEXAME").SetAsInteger(5);
    dm.pTableExames.FieldByName("TIPOEXAME").SetAsString("ERGOMETRIA");
    dm.pTableExames.Post();
    dm.pTableExames.ApplyUpdates(0);
    dm.AbreTabelasDoExame();
    dm.pTableErgometrias.Append();
    dm.pTableErgometrias.FieldByName("NUMERODERIVACOES").SetAsInteger(3);
    for (int k = 1; k <= 3; ++k)
      dm.pTableErgometrias.FieldByName(QString("NOMECANAL%1_3DER").arg(k)).SetAsString(QString("T%1").arg(k));
    dm.pTableErgometrias.Post();
    for (int n = 1; n <= 2; ++n) {
      TClientDataSet& r = dm.pTableRegistros;
      r.Append();
      r.FieldByName("NUMEROEXAME").SetAsInteger(5);
      r.FieldByName("NUMEROREGISTRO").SetAsInteger(n);
      r.FieldByName("TIPOREGISTRO").SetAsInteger(0);
      r.FieldByName("FC").SetAsInteger(100);
      // Channel 6 is also the third lead's channel in a three-lead exam, so saving that lead must
      // update the separate rhythm columns too.
      r.FieldByName("CANALRITMO").SetAsInteger(6);
      r.FieldByName("COMPRIMENTOMEDIAS").SetAsInteger(100);
      // Record 2 stores only 5 of the 13 channels, to show how a short blob is read and completed.
      r.FieldByName("NIVELPTJ").SetAsBytes(n == 1 ? ValoresMedidas(1) : ValoresMedidas(1, 5));
      r.FieldByName("NIVELST").SetAsBytes(ValoresMedidas(2));
      r.FieldByName("INCLST").SetAsBytes(ValoresMedidas(3));
      r.FieldByName("AMPLR").SetAsBytes(ValoresMedidas(4));
      r.Post();
    }
    // The window opens on the dataset's current record, so the cursor goes back to record 1 after
    // the appends.
    dm.pTableRegistros.First();
  }
  void TearDown() override { pFrmDialogoConfigGerais = nullptr; }
  void Abre() {
    janela = std::make_unique<TpFrmMedidas>();
    janela->show();
    QApplication::processEvents();
  }
  // A finished measurement on the beat trace.
  void Mede(int x1, int y1, int x2, int y2) {
    // Sets the points directly instead of simulating clicks, then completes the measurement as if
    // the last one had been placed. The third point uses the current Deslocamento, which depends
    // on the chosen field and rule, so EscolheCampo must be called first.
    TCanalMedidas& c = *janela->CanalMedia;
    c.PrimeiraAmostra = x1;
    c.PrimeiroValor = y1;
    c.SegundaAmostra = x2;
    c.SegundoValor = y2;
    c.TerceiraAmostra = x2 + c.Deslocamento;
    c.TerceiroValor = y2;
    janela->CompletaMedida();
  }
  RespondedorFila respostas;
  TpDataModuleTolvex dm;
  TpFrmDialogoConfigGerais config;
  // Declared last and so destroyed first, before the data module and the settings it works with.
  std::unique_ptr<TpFrmMedidas> janela;
};

TEST_F(FrmMedidasTest, TerceiraDerivacaoUsaOCanal6) {
  Abre();
  EXPECT_EQ(janela->pComboBoxDerivacoes->count(), 3);
  EXPECT_EQ(janela->DerivacaoAtual, 1);
  EXPECT_EQ(janela->pComboBoxRegistroNumero->count(), 2);
  // The window opens on lead index 1, stored in channel 1: 1 + 0.1.
  EXPECT_EQ(janela->Campos[0]->text(), "1,10");
  EXPECT_EQ(janela->Campos[4]->text(), "100");
  janela->pComboBoxDerivacoes->setCurrentIndex(2);
  // The test calls the choice itself, so it does not rely on the combo box signalling an index set
  // from code.
  janela->EscolheDerivacao(2);
  EXPECT_EQ(janela->Campos[0]->text(), "1,60");
  EXPECT_EQ(janela->Campos[1]->text(), "2,60");
  EXPECT_EQ(janela->Campos[2]->text(), "3,60");
  EXPECT_EQ(janela->Campos[3]->text(), "4,60");
  // The beat shown over 2M samples with its 100 valid samples in the middle.
  EXPECT_EQ(janela->MediaExibida.size(), 960u);
  // Values in mm, then saved in channel 6 in mV (InclST as it is).
  janela->EscolheUnidade(true);
  // 1.60 mV at 10 mm/mV. Only the display changes; the blob stays in mV.
  EXPECT_EQ(janela->Campos[0]->text(), "16,00");
  EXPECT_EQ(janela->Campos[2]->text(), "3,60");
  janela->EscolheCampo(0);
  Mede(10, 0, 20, 768);  // 2 mV
  EXPECT_EQ(janela->Campos[0]->text(), "20,00");
  EXPECT_TRUE(janela->MedidasAlteradas);
  EXPECT_EQ(janela->CampoAtual, 1);  // automatic positioning
  // Queued before the click, because the question is asked while the click is being handled.
  respostas.Responde(IDYES);
  janela->pToolbarButtonSair->click();
  ASSERT_EQ(respostas.Perguntas().size(), 1);
  EXPECT_EQ(respostas.Perguntas().first().titulo, "Salvar");
  EXPECT_EQ(respostas.Textos().first(),
            "As medidas correspondentes à derivação T3 do registro 1 foram modificadas.\nDeseja salvar as alterações?");
  dm.pTableRegistros.First();
  const QByteArray ptj = dm.pTableRegistros.FieldByName("NIVELPTJ").AsBytes();
  EXPECT_FLOAT_EQ(ValorNoBlob(ptj, 6), 2.0f);
  // The neighbouring channels keep their values: saving replaces only the channel of the lead on
  // display.
  EXPECT_FLOAT_EQ(ValorNoBlob(ptj, 2), 1.2f);
  EXPECT_FLOAT_EQ(ValorNoBlob(dm.pTableRegistros.FieldByName("INCLST").AsBytes(), 6), 3.6f);
  // The rhythm channel's column agrees with its blob.
  EXPECT_FLOAT_EQ(static_cast<float>(dm.pTableRegistros.FieldByName("NIVELPTJRITMO").AsFloat()), 2.0f);
}

TEST_F(FrmMedidasTest, FrequenciaCardiacaELimite) {
  Abre();
  janela->EscolheCampo(4);
  Mede(100, 0, 1300, 0);
  EXPECT_EQ(janela->Campos[4]->text(), "60");
  // The field is chosen again before each measurement, since automatic positioning moves on after
  // a completed one.
  janela->EscolheCampo(4);
  Mede(100, 0, 400, 0);
  EXPECT_EQ(janela->Campos[4]->text(), "240");
  janela->EscolheCampo(4);
  // 299 samples over two beats give 241. The limit lets 240 through and refuses this, leaving the
  // earlier value in place.
  Mede(100, 0, 399, 0);
  EXPECT_EQ(respostas.Textos(), QStringList{"Medida de FC muito alta."});
  EXPECT_EQ(janela->Campos[4]->text(), "240");
  // Both points at one place change nothing.
  janela->EscolheCampo(0);
  const QString antes = janela->Campos[0]->text();
  // The same sample position is enough to void the measurement, even with values 999 apart.
  Mede(50, 0, 50, 999);
  EXPECT_EQ(janela->Campos[0]->text(), antes);
  // The J-to-Y offset of the ST fields by the rule: 80 ms at 600/s, R-R/16 at FC 100.
  janela->EscolheCampo(1);
  EXPECT_EQ(janela->CanalTracado->Deslocamento, 48);
  janela->EscolheModoPontoY(0);
  EXPECT_EQ(janela->CanalMedia->Deslocamento, 22);
  janela->EscolheCampo(3);
  // The R amplitude has no point Y, so its third point falls on the second.
  EXPECT_EQ(janela->CanalMedia->Deslocamento, 0);
  // Cancel keeps the window; No discards.
  respostas.Responde(IDCANCEL);
  janela->pToolbarButtonSair->click();
  EXPECT_TRUE(janela->isVisible());
  respostas.Responde(IDNO);
  janela->pToolbarButtonSair->click();
  EXPECT_FALSE(janela->isVisible());
  dm.pTableRegistros.First();
  // The rates of 60 and 240 measured above were discarded with No.
  EXPECT_EQ(dm.pTableRegistros.FieldByName("FC").AsInteger(), 100);
}

TEST_F(FrmMedidasTest, BlobCurtoNaoTrazValoresDeOutroRegistro) {
  Abre();
  janela->pComboBoxDerivacoes->setCurrentIndex(2);
  janela->EscolheDerivacao(2);
  // The argument is the zero-based position in the list, so 1 selects record 2.
  janela->EscolheRegistro(1);
  EXPECT_EQ(janela->RegistroMedido, 2);
  EXPECT_EQ(janela->Campos[0]->text(), "0,00");  // channel 6 beyond the 5 stored values
  janela->EscolheCampo(3);
  Mede(10, 0, 20, 384);
  // Changing the record asks the same question as closing the window, and Yes must save to record
  // 2, the one being left.
  respostas.Responde(IDYES);
  janela->EscolheRegistro(0);
  dm.pTableRegistros.Last();
  const QByteArray ptj = dm.pTableRegistros.FieldByName("NIVELPTJ").AsBytes();
  // Saving completes the blob to 13 floats of 4 bytes. The stored channels keep their values (1.4
  // at channel 4) and the added ones are zero, not record 1's 1.8 at channel 8.
  ASSERT_EQ(ptj.size(), 52);
  EXPECT_FLOAT_EQ(ValorNoBlob(ptj, 4), 1.4f);
  EXPECT_FLOAT_EQ(ValorNoBlob(ptj, 8), 0.0f);
  EXPECT_FLOAT_EQ(ValorNoBlob(dm.pTableRegistros.FieldByName("AMPLR").AsBytes(), 6), 1.0f);
  EXPECT_EQ(janela->RegistroMedido, 1);
}

// Record 1 with its heart rate and its STY of lead T2 (channel 1, the rhythm's) not measured: both shown
// empty and left without a word; an STJ measured and saved keeps them not measured, in the blob, the
// rhythm's column and the rate, and the window shows them empty again.
TEST_F(FrmMedidasTest, ValorNaoMedidoFicaVazioAoGravarOutraMedida) {
  TClientDataSet& r = dm.pTableRegistros;
  r.First();
  r.Edit();
  r.FieldByName("FC").Clear();
  r.FieldByName("CANALRITMO").SetAsInteger(1);
  QByteArray st = ValoresMedidas(2);
  const float naoMedido = std::numeric_limits<float>::quiet_NaN();
  // Byte 4 is channel 1. NaN marks a value as not measured inside a blob, where a column would use
  // null.
  std::memcpy(st.data() + 4, &naoMedido, 4);
  r.FieldByName("NIVELST").SetAsBytes(st);
  r.FieldByName("NIVELSTRITMO").Clear();
  r.Post();
  Abre();
  EXPECT_EQ(janela->Campos[1]->text(), "");
  EXPECT_EQ(janela->Campos[4]->text(), "");
  // Passing through an empty field must not count as an edit: no message about an invalid number,
  // no change flag and no zero written in its place.
  for (int campo : {1, 4}) {
    janela->EscolheCampo(campo);
    janela->SaiDoCampo(campo);
    EXPECT_EQ(janela->Campos[static_cast<std::size_t>(campo)]->text(), "") << campo;
  }
  EXPECT_TRUE(respostas.Perguntas().isEmpty()) << respostas.Textos().join(" / ").toStdString();
  EXPECT_FALSE(janela->MedidasAlteradas);
  janela->EscolheCampo(0);
  Mede(10, 0, 20, 384);  // 1 mV
  respostas.Responde(IDYES);
  janela->pToolbarButtonSair->click();
  ASSERT_EQ(respostas.Perguntas().size(), 1) << respostas.Textos().join(" / ").toStdString();
  r.First();
  EXPECT_TRUE(r.FieldByName("FC").IsNull());
  // NaN compares unequal even to itself, so the test has to use isnan rather than an equality
  // check.
  EXPECT_TRUE(std::isnan(ValorNoBlob(r.FieldByName("NIVELST").AsBytes(), 1)));
  EXPECT_TRUE(r.FieldByName("NIVELSTRITMO").IsNull());
  EXPECT_FLOAT_EQ(ValorNoBlob(r.FieldByName("NIVELPTJ").AsBytes(), 1), 1.0f);
  EXPECT_FLOAT_EQ(static_cast<float>(r.FieldByName("NIVELPTJRITMO").AsFloat()), 1.0f);
  // A new window reads the record again, which shows that the empty fields come from the stored
  // data and not from leftover text.
  Abre();
  EXPECT_EQ(janela->Campos[0]->text(), "1,00");
  EXPECT_EQ(janela->Campos[1]->text(), "");
  EXPECT_EQ(janela->Campos[4]->text(), "");
}

}  // namespace

namespace {

TEST_F(FrmMedidasTest, EscalasAoLadoDosTracadosEPaginasDeAjuda) {
  Abre();
  // Level 0 of both traces: the full amplitude range in mV.
  const QStringList amplitudes = {"4,00 -", "2,00 -", "0,00 -", "-2,00 -", "-4,00 -"};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(janela->pLabelAmplitude[i]->text(), amplitudes[static_cast<qsizetype>(i)]);
    EXPECT_EQ(janela->pLabelAmplitudeM[i]->text(), amplitudes[static_cast<qsizetype>(i)]);
  }
  // The object names of the amplitude labels count from the bottom, so index 0, the top label, is
  // number 5; the time labels count from the left.
  EXPECT_EQ(janela->pLabelAmplitude[0]->objectName(), "pLabelAmplitude5_microV");
  EXPECT_EQ(janela->pLabelTempoM[2]->objectName(), "pLabelTempoM3_ms");
  // The labels show whole milliseconds with the fraction cut, so the expected texts are cut the
  // same way instead of rounded.
  const auto tempos = [](const TCanalMedidas& c) {
    return std::pair{QString::number(Trunc(c.TempoInicial)), QString::number(Trunc(c.TempoFinal))};
  };
  EXPECT_EQ(janela->pLabelTempo[0]->text(), tempos(*janela->CanalTracado).first);
  EXPECT_EQ(janela->pLabelTempo[4]->text(), tempos(*janela->CanalTracado).second);
  EXPECT_EQ(janela->pLabelTempoM[0]->text(), tempos(*janela->CanalMedia).first);
  EXPECT_EQ(janela->pLabelTempoM[2]->text(), tempos(*janela->CanalMedia).second);
  EXPECT_GT(janela->pLabelTempo[4]->text().toInt(), janela->pLabelTempo[2]->text().toInt());
  EXPECT_EQ(janela->pLabelMv->text(), "mV");
  EXPECT_EQ(janela->pLabelEscala->text(), "Escala:  [ 10 mm/mV  ;  25 mm/s ]");
  // In mm the amplitudes, units and captions follow.
  janela->EscolheUnidade(true);
  EXPECT_EQ(janela->pLabelAmplitude[0]->text(), "40,00 -");
  EXPECT_EQ(janela->pLabelMvM->text(), "mm");
  EXPECT_EQ(janela->Titulos[0]->text(), "STJ (mm)");
  // The slope keeps mV/s in either unit, as its value is not converted.
  EXPECT_EQ(janela->Titulos[2]->text(), "InclST (mV/s)");
  // Zoomed: no scale text; back at level 0 it returns.
  janela->FimDoZoom();
  EXPECT_TRUE(janela->pLabelEscala->text().isEmpty());
  janela->MenosZoom();
  EXPECT_EQ(janela->pLabelEscala->text(), "Escala:  [ 10 mm/mV  ;  25 mm/s ]");
  // Each field shows its help page with heading, caption and picture.
  const char* const titulos[] = {"Medida do Ponto J (STJ)", "Medida de ST", "Medida da inclinação de ST",
                                 "Medida da amplitude de R", "Medida de FC"};
  for (int campo = 0; campo < 5; ++campo) {
    SCOPED_TRACE(campo);
    janela->EscolheCampo(campo);
    QWidget* pagina = janela->pPageControlAjuda->currentWidget();
    QStringList textos;
    const QLabel* figura = nullptr;
    // The page's labels are searched as a group, and the picture is recognised by its pixmap, so
    // the test does not depend on their names or order.
    for (const QLabel* l : pagina->findChildren<QLabel*>()) {
      textos << l->text();
      if (!l->pixmap().isNull()) figura = l;
    }
    EXPECT_TRUE(textos.contains(QString("<b>") + titulos[campo] + "</b>")) << textos.join('|').toStdString();
    ASSERT_NE(figura, nullptr);
    EXPECT_FALSE(figura->pixmap().isNull());
  }
  EXPECT_EQ(janela->pPageControlAjuda->currentWidget()->objectName(), "pTabSheetFC");
}

// After the window grows, each flat trace (0 mV, drawn in white) is laid out again: it
// lies on the row of its "0,00 -" label and reaches the new right edge.
TEST_F(FrmMedidasTest, TracadosRedistribuidosAoRedimensionar) {
  config.AtualizaCalibracaoMonitor();
  Abre();
  // Beyond any size the window had while it opened.
  const QSize tela = janela->screen()->geometry().size();
  const QSize antes = janela->pPaintBoxCanal->size();
  janela->resize(tela.width() + 437, tela.height() + 311);
  QApplication::processEvents();
  // Guards the checks below: had the box not really grown, an old layout could still pass them.
  ASSERT_GT(janela->pPaintBoxCanal->height(), antes.height() + 100);
  const std::pair<TPaintBox*, QLabel*> tracados[] = {{janela->pPaintBoxCanal, janela->pLabelAmplitude[2]},
                                                     {janela->pPaintBoxMedia, janela->pLabelAmplitudeM[2]}};
  for (auto [caixa, zero] : tracados) {
    SCOPED_TRACE(caixa->objectName().toStdString());
    ASSERT_EQ(zero->text(), "0,00 -");
    const QImage imagem = caixa->Imagem();
    // The image must match the box pixel for pixel, or a row found in it could not be mapped to
    // window coordinates.
    ASSERT_EQ(imagem.size(), caixa->size());
    int linha = -1, maisPixels = 0, direita = -1;
    for (int y = 0; y < imagem.height(); ++y) {
      int n = 0, ultimo = -1;
      for (int x = 0; x < imagem.width(); ++x)
        if (imagem.pixel(x, y) == qRgb(255, 255, 255)) ++n, ultimo = x;
      // The flat trace is the row with the most white pixels; on a tie the upper row stays. Its
      // last white pixel shows how far right the trace reaches, and linha stays -1 if nothing is
      // white.
      if (n > maisPixels) maisPixels = n, linha = y, direita = ultimo;
    }
    ASSERT_GE(linha, 0);
    const int rotulo = zero->mapTo(janela.get(), zero->rect().center()).y();
    // The box and the label are compared in window coordinates, with one label height of
    // tolerance.
    EXPECT_NEAR(caixa->mapTo(janela.get(), QPoint(0, linha)).y(), rotulo, zero->height());
    EXPECT_GE(direita, imagem.width() - 4);
  }
}

// Columns where the example's trace reaches the top quarter, in runs: the R waves.
int OndasRNaFigura(const QImage& figura) {
  int ondas = 0;
  bool dentro = false;
  for (int x = 0; x < figura.width(); ++x) {
    bool alto = false;
    for (int y = 0; y < figura.height() / 4; ++y) alto = alto || figura.pixel(x, y) == CorTracadoAjuda;
    // Counts only the step from a low column to a high one, so a wave several columns wide counts
    // once.
    if (alto && !dentro) ++ondas;
    dentro = alto;
  }
  return ondas;
}

TEST(AjudaMedidas, FiguraDeFCMostraTresOndasRAsOutrasUma) {
  for (int campo = 0; campo < 5; ++campo) {
    SCOPED_TRACE(campo);
    const QImage figura = FiguraAjudaMedida(campo);
    // A heart rate is measured over two intervals, which takes three R waves; the other fields
    // need a single beat.
    EXPECT_EQ(OndasRNaFigura(figura), campo == 4 ? 3 : 1);
    int marcas = 0;
    // Each comparison adds 0 or 1, giving the number of pixels in the mark colour.
    for (int y = 0; y < figura.height(); ++y)
      for (int x = 0; x < figura.width(); ++x) marcas += figura.pixel(x, y) == CorMarcaAjuda;
    EXPECT_GT(marcas, 20);
    EXPECT_TRUE(LegendaAjudaMedida(campo).endsWith(":  exemplo"));
  }
  EXPECT_EQ(LegendaAjudaMedida(4), "  Medida de FC:  exemplo");
  EXPECT_TRUE(InstrucaoAjudaMedida(2).startsWith("Marque o ponto isoelétrico (1) e, em seguida, o ponto J (2)."));
}

}  // namespace
