/*
 * Calls the recalculation rules directly on the datasets, with no window involved. Each rule
 * stands for leaving one field: it reads the current record and rewrites the values that depend on
 * that field. The record must be in edit mode first, and the results can be read before any Post.
 * The cases cover gas samples, the double product of pressure rows, and rhythm values mirrored
 * into a blob with one float per channel. Two kinds of missing input are kept apart: a zero gives
 * a fixed result, while NULL empties what is computed from it.
 */
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <functional>

#include "BaseResultados.h"
#include "RecalculoAmostras.h"

namespace {

class RecalculoAmostrasTest : public BaseResultados {
 protected:
  // One gas sample (and one pressure row) of the exam, the sample in edit mode.
  void CriaAmostra(const QVariantMap& colunas) {
    CriaExame({{"PESO", 60.0}});
    // Columns not listed stay NULL, which several tests rely on to see whether a rule wrote to
    // them.
    Insere("AMOSTRASGAS", {{"NUMEROEXAME", 1}, {"NUMEROAMOSTRA", 1}}, colunas);
    Abre();
    gas().Edit();
  }
  TClientDataSet& gas() { return dm.pTableAmostrasGas; }
  double G(const char* campo) { return gas().FieldByName(campo).AsFloat(); }
};

TEST_F(RecalculoAmostrasTest, SaidaDoVE) {
  CriaAmostra({{"VE", 30.0}, {"VO2", 1.5}, {"VCO2", 1.2}});
  // The last argument tells whether the analyser stores expired pressures; false lets the rule
  // rewrite FEO2 and FECO2.
  RecalculoAmostras::SaiVE(gas(), false);
  EXPECT_NEAR(G("VEVO2"), 20.0, 1e-5);
  EXPECT_NEAR(G("VEVCO2"), 25.0, 1e-5);
  EXPECT_NEAR(G("FEO2"), 15.6, 1e-5);
  EXPECT_NEAR(G("FECO2"), 4.03, 1e-5);
  // The values are computed in single precision.
  EXPECT_EQ(G("FEO2"), static_cast<double>((0.206f - 1.5f / 30.0f) * 100.0f));
}

TEST_F(RecalculoAmostrasTest, PressoesExpiradasFicamIntactas) {
  CriaAmostra({{"VE", 30.0}, {"VO2", 1.5}, {"VCO2", 1.2}, {"FEO2", 105.0}, {"FECO2", 38.0}});
  ASSERT_TRUE(RecalculoAmostras::AnalisadorComPressoesExpiradas(7));
  ASSERT_TRUE(RecalculoAmostras::AnalisadorComPressoesExpiradas(5));
  ASSERT_FALSE(RecalculoAmostras::AnalisadorComPressoesExpiradas(4));
  // With pressures stored, the three rules must leave 105 and 38 alone. Had SaiVE treated them as
  // fractions, FEO2 would become 15.6. The ratios do not depend on the analyser and are still
  // updated.
  RecalculoAmostras::SaiVE(gas(), true);
  RecalculoAmostras::SaiVO2(gas(), 60, true);
  RecalculoAmostras::SaiVCO2(gas(), 60, true);
  EXPECT_EQ(G("FEO2"), 105.0);
  EXPECT_EQ(G("FECO2"), 38.0);
  EXPECT_NEAR(G("VEVO2"), 20.0, 1e-5);
}

TEST_F(RecalculoAmostrasTest, VO2ZeroEPesoZero) {
  CriaAmostra({{"VE", 30.0}, {"VO2", 0.0}, {"VCO2", 1.2}, {"FC", 100.0}});
  RecalculoAmostras::SaiVO2(gas(), 60, false);
  // A zero VO2 cannot be a divisor, so QR falls back to 1 and VEVO2 to 0.
  EXPECT_EQ(G("QR"), 1.0);
  EXPECT_EQ(G("VEVO2"), 0.0);
  EXPECT_EQ(G("VO2HR"), 0.0);
  RecalculoAmostras::SaiVCO2(gas(), 60, false);
  EXPECT_EQ(G("QR"), 1.0);
  // Litres become millilitres per kilogram: 1.2 * 1000 / 60 = 20.
  EXPECT_NEAR(G("VCO2REL"), 20.0, 1e-5);

  gas().FieldByName("VO2").SetAsFloat(1.5);
  // A weight of 0 zeroes only the relative value; VO2HR is still 1500 / 100 = 15 and QR 1.2 / 1.5
  // = 0.8.
  RecalculoAmostras::SaiVO2(gas(), 0, false);
  EXPECT_EQ(G("VO2REL"), 0.0);
  EXPECT_NEAR(G("VO2HR"), 15.0, 1e-5);
  EXPECT_NEAR(G("QR"), 0.8, 1e-6);
  gas().FieldByName("VO2REL").SetAsFloat(25);
  // Going the other way, 25 times a weight of 0 makes VO2 zero, which brings back the QR of 1.
  RecalculoAmostras::SaiVO2Rel(gas(), 0, false);
  EXPECT_EQ(G("VO2"), 0.0);
  EXPECT_EQ(G("QR"), 1.0);
}

TEST_F(RecalculoAmostrasTest, RelativosPotenciaECalorias) {
  CriaAmostra({{"VE", 40.0}, {"VO2", 1.0}, {"VCO2", 1.0}, {"FC", 120.0}, {"VCO2REL", 30.0}, {"VO2REL", 25.0},
               {"POTENCIA", 150.0}, {"CALCHO", 2.5}, {"CALFAT", 1.25}});
  // 25 * 60 / 1000 = 1.5, and the new VO2 feeds VO2HR: 1500 / 120 = 12.5.
  RecalculoAmostras::SaiVO2Rel(gas(), 60, false);
  EXPECT_NEAR(G("VO2"), 1.5, 1e-6);
  EXPECT_NEAR(G("VO2HR"), 12.5, 1e-5);
  // VCO2 becomes 30 * 60 / 1000 = 1.8. QR is then 1.8 / 1.5 = 1.2, which needs the VO2 left by the
  // call above; with the inserted 1.0 it would be 1.8.
  RecalculoAmostras::SaiVCO2Rel(gas(), 60, false);
  EXPECT_NEAR(G("VCO2"), 1.8, 1e-6);
  EXPECT_NEAR(G("QR"), 1.2, 1e-6);
  RecalculoAmostras::SaiPotencia(gas(), 60);
  EXPECT_NEAR(G("POTENCIAREL"), 2.5, 1e-6);
  RecalculoAmostras::SaiPotencia(gas(), 0);
  EXPECT_EQ(G("POTENCIAREL"), 0.0);
  gas().FieldByName("POTENCIAREL").SetAsFloat(3);
  RecalculoAmostras::SaiPotenciaRel(gas(), 60);
  EXPECT_NEAR(G("POTENCIA"), 180.0, 1e-5);
  RecalculoAmostras::SaiCalorias(gas());
  EXPECT_EQ(G("CALTOT"), 3.75);
  // A measured heart rate of 0 gives 0, unlike a NULL one, which leaves VO2HR NULL.
  gas().FieldByName("FC").SetAsFloat(0);
  RecalculoAmostras::SaiFC(gas());
  EXPECT_EQ(G("VO2HR"), 0.0);
}

// A sample without a heart rate measured (FC NULL) keeps no VO2/FC through a new VO2 or heart rate.
TEST_F(RecalculoAmostrasTest, SemFCMedidaSemVO2FC) {
  CriaAmostra({{"VE", 30.0}, {"VO2", 1.5}, {"VCO2", 1.2}});
  // The unary plus turns each lambda into a plain function pointer, so the list has a single
  // element type. The order matters: SaiVO2 first fills VO2REL with 25, from which SaiVO2Rel gets
  // back the VO2 of 1.5. Run first, SaiVO2Rel would find VO2REL empty and clear VO2.
  for (const auto& recalcula : {+[](TClientDataSet& g) { RecalculoAmostras::SaiVO2(g, 60, false); },
                                +[](TClientDataSet& g) { RecalculoAmostras::SaiVO2Rel(g, 60, false); },
                                +[](TClientDataSet& g) { RecalculoAmostras::SaiFC(g); }}) {
    recalcula(gas());
    EXPECT_TRUE(gas().FieldByName("VO2HR").IsNull()) << G("VO2HR");
  }
  EXPECT_NEAR(G("QR"), 0.8, 1e-6);
}

TEST_F(RecalculoAmostrasTest, SoEmEdicao) {
  CriaAmostra({{"VE", 30.0}, {"VO2", 1.5}, {"VCO2", 1.2}});
  // Back in browse state, the rule must return without writing, so VEVO2 keeps its NULL.
  gas().Cancel();
  RecalculoAmostras::SaiVE(gas(), false);
  EXPECT_TRUE(gas().FieldByName("VEVO2").IsNull());
}

TEST_F(RecalculoAmostrasTest, DuploProduto) {
  CriaExame({});
  Executa("INSERT INTO REGISTROSPRESSAO (NUMEROEXAME, NUMEROREGISTRO, PAS, PAD, FC, DP) VALUES (1, 1, 120, 80, 100, 5)");
  Abre();
  TClientDataSet& pressao = dm.pTableRegistrosPressao;
  pressao.Edit();
  RecalculoAmostras::SaiPressaoOuFC(pressao);
  EXPECT_EQ(pressao.FieldByName("DP").AsInteger(), 12000);
  pressao.Post();
  pressao.ApplyUpdates(0);
}

TEST_F(RecalculoAmostrasTest, ValorDoRitmoNoBlob) {
  CriaExame({});
  // 13 channels of 4 bytes each make 52. Channel c starts at byte 4 * c and gets the value c / 2,
  // so a write to the wrong channel would show.
  QByteArray antigos(52, '\0');
  for (int c = 0; c < 13; ++c) {
    const float v = 0.5f * static_cast<float>(c);
    std::memcpy(antigos.data() + 4 * c, &v, 4);
  }
  // CANALRITMO 4 picks the channel that the rhythm column mirrors; its 2.0 matches 0.5 * 4 in the
  // blob.
  Executa("INSERT INTO REGISTROS (NUMEROEXAME, NUMEROREGISTRO, TIPOREGISTRO, CANALRITMO, NIVELPTJ, NIVELPTJRITMO) "
          "VALUES (1, 1, 0, 4, ?, 2.0)",
          {antigos});
  Abre();
  TClientDataSet& registros = dm.pTableRegistros;
  registros.Edit();
  registros.FieldByName("NIVELPTJRITMO").SetAsFloat(-0.35);
  RecalculoAmostras::SaiValorRitmo(registros, "NIVELPTJRITMO");
  // A call for FC must leave the NIVELPTJ blob as the previous call made it.
  RecalculoAmostras::SaiValorRitmo(registros, "FC");
  registros.Post();
  registros.ApplyUpdates(0);
  // The tables are opened again so that the blob is read as stored, not from the edit buffer.
  Abre();
  const QByteArray lidos = dm.pTableRegistros.FieldByName("NIVELPTJ").AsBytes();
  ASSERT_EQ(lidos.size(), 52);
  for (int c = 0; c < 13; ++c) {
    float v;
    std::memcpy(&v, lidos.constData() + 4 * c, 4);
    EXPECT_EQ(v, c == 4 ? -0.35f : 0.5f * static_cast<float>(c)) << c;
  }
  // A record without the blob gets one, zero elsewhere.
  dm.pTableRegistros.Edit();
  dm.pTableRegistros.FieldByName("AMPLRRITMO").SetAsFloat(1.25);
  RecalculoAmostras::SaiValorRitmo(dm.pTableRegistros, "AMPLRRITMO");
  const QByteArray amplr = dm.pTableRegistros.FieldByName("AMPLR").AsBytes();
  ASSERT_EQ(amplr.size(), 52);
  float v;
  // Channel 4 starts at byte 16; the size check above keeps this copy inside the array.
  std::memcpy(&v, amplr.constData() + 16, 4);
  EXPECT_EQ(v, 1.25f);
  EXPECT_EQ(amplr.left(16), QByteArray(16, '\0'));
}

// Each input of a gas sample in turn not measured (NULL), the weight included: leaving it clears every
// value computed from it and leaves the others as computed.
TEST_F(RecalculoAmostrasTest, EntradaVaziaEsvaziaDerivados) {
  using namespace RecalculoAmostras;
  // The absolute and relative values agree for 60 kg (1.5 * 1000 / 60 = 25, 1.2 * 1000 / 60 = 20,
  // 150 / 60 = 2.5).
  const QVariantMap amostra{{"VE", 30.0}, {"VO2", 1.5}, {"VCO2", 1.2}, {"VO2REL", 25.0}, {"VCO2REL", 20.0},
                            {"FC", 100.0}, {"POTENCIA", 150.0}, {"POTENCIAREL", 2.5}, {"CALCHO", 2.5},
                            {"CALFAT", 1.5}};
  const QStringList calculados{"VO2HR", "VEVO2", "VEVCO2", "QR", "FEO2", "FECO2", "VO2REL", "VCO2REL",
                               "VO2", "VCO2", "POTENCIA", "POTENCIAREL", "CALTOT"};
  // A default Valor carries no measurement, which differs from a weight of 0.
  const Medicao::Valor semPeso;
  const struct {
    const char* entrada;  // cleared before leaving; "PESO": the exam's weight not known
    std::function<void(TClientDataSet&, Medicao::Valor)> sai;
    // The full list of computed columns expected to be NULL, including indirect ones: without a
    // weight, VCO2REL gives no VCO2, and so no QR, VEVCO2 or FECO2 either.
    QStringList vazios;
  } casos[] = {
      {"VE", [](TClientDataSet& g, Medicao::Valor) { SaiVE(g, false); }, {"VEVO2", "VEVCO2", "FEO2", "FECO2"}},
      {"VO2", [](TClientDataSet& g, Medicao::Valor p) { SaiVO2(g, p, false); },
       {"VO2HR", "VEVO2", "QR", "FEO2", "VO2REL"}},
      {"VCO2", [](TClientDataSet& g, Medicao::Valor p) { SaiVCO2(g, p, false); },
       {"QR", "VEVCO2", "FECO2", "VCO2REL"}},
      {"VO2REL", [](TClientDataSet& g, Medicao::Valor p) { SaiVO2Rel(g, p, false); },
       {"VO2", "VO2HR", "VEVO2", "QR", "FEO2"}},
      {"VCO2REL", [](TClientDataSet& g, Medicao::Valor p) { SaiVCO2Rel(g, p, false); },
       {"VCO2", "QR", "VEVCO2", "FECO2"}},
      {"FC", [](TClientDataSet& g, Medicao::Valor) { SaiFC(g); }, {"VO2HR"}},
      {"POTENCIA", [](TClientDataSet& g, Medicao::Valor p) { SaiPotencia(g, p); }, {"POTENCIAREL"}},
      {"POTENCIAREL", [](TClientDataSet& g, Medicao::Valor p) { SaiPotenciaRel(g, p); }, {"POTENCIA"}},
      {"CALCHO", [](TClientDataSet& g, Medicao::Valor) { SaiCalorias(g); }, {"CALTOT"}},
      {"CALFAT", [](TClientDataSet& g, Medicao::Valor) { SaiCalorias(g); }, {"CALTOT"}},
      {"PESO", [](TClientDataSet& g, Medicao::Valor p) { SaiVO2(g, p, false); }, {"VO2REL"}},
      {"PESO", [](TClientDataSet& g, Medicao::Valor p) { SaiVCO2Rel(g, p, false); },
       {"VCO2", "QR", "VEVCO2", "FECO2"}},
      {"PESO", [](TClientDataSet& g, Medicao::Valor p) { SaiPotencia(g, p); }, {"POTENCIAREL"}},
      {"PESO", [](TClientDataSet& g, Medicao::Valor p) { SaiPotenciaRel(g, p); }, {"POTENCIA"}},
  };
  CriaExame({{"PESO", 60.0}});
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.entrada) + " -> " + c.vazios.join(',').toStdString());
    // The tables are closed before the row is replaced by SQL, and Abre then loads it again, so no
    // case inherits values from the one before.
    dm.FechaTabelasDoExame();
    Executa("DELETE FROM AMOSTRASGAS");
    Insere("AMOSTRASGAS", {{"NUMEROEXAME", 1}, {"NUMEROAMOSTRA", 1}}, amostra);
    Abre();
    gas().Edit();
    // What each rule leaves in a column it does not compute shows through: a value no rule gives.
    for (const QString& coluna : calculados)
      if (!amostra.contains(coluna)) gas().FieldByName(coluna).SetAsFloat(-7);
    // The weight is an argument of the rules and not a column of the sample, so for PESO no field
    // is cleared.
    const bool semPesoConhecido = QString(c.entrada) == "PESO";
    if (!semPesoConhecido) gas().FieldByName(c.entrada).Clear();
    c.sai(gas(), semPesoConhecido ? semPeso : Medicao::Valor(60.0f));
    QStringList vazios;
    // The input itself is skipped, because the test emptied it. Comparing complete sorted lists
    // catches a value left behind as well as one cleared without need.
    for (const QString& coluna : calculados)
      if (coluna != c.entrada && gas().FieldByName(coluna).IsNull()) vazios << coluna;
    vazios.sort();
    QStringList esperados = c.vazios;
    esperados.sort();
    EXPECT_EQ(vazios, esperados);
  }
}

// The double product needs both the systolic pressure and the heart rate of its row.
TEST_F(RecalculoAmostrasTest, DuploProdutoSemPASouFC) {
  CriaExame({});
  Executa("INSERT INTO REGISTROSPRESSAO (NUMEROEXAME, NUMEROREGISTRO, PAS, PAD, FC, DP) VALUES (1, 1, 120, 80, 100, 5)");
  Abre();
  TClientDataSet& pressao = dm.pTableRegistrosPressao;
  for (const char* coluna : {"PAS", "FC"}) {
    SCOPED_TRACE(coluna);
    pressao.Edit();
    // DP gets a value first, so the NULL below can come only from the rule.
    pressao.FieldByName("DP").SetAsInteger(12000);
    pressao.FieldByName(coluna).Clear();
    RecalculoAmostras::SaiPressaoOuFC(pressao);
    EXPECT_TRUE(pressao.FieldByName("DP").IsNull());
    // Cancel brings back the emptied column, so the second round lacks FC alone.
    pressao.Cancel();
  }
}

// An emptied rhythm value is not measured in its channel of the blob too (NaN), never 0.
TEST_F(RecalculoAmostrasTest, ValorDoRitmoVazioNoBlob) {
  CriaExame({});
  QByteArray antigos(52, '\0');
  const float v = 0.5f;
  // Only channel 4 holds a value, so the 0.5 there has to be replaced.
  std::memcpy(antigos.data() + 16, &v, 4);
  Executa("INSERT INTO REGISTROS (NUMEROEXAME, NUMEROREGISTRO, TIPOREGISTRO, CANALRITMO, NIVELPTJ, NIVELPTJRITMO) "
          "VALUES (1, 1, 0, 4, ?, 0.5)",
          {antigos});
  Abre();
  TClientDataSet& registros = dm.pTableRegistros;
  registros.Edit();
  registros.FieldByName("NIVELPTJRITMO").Clear();
  RecalculoAmostras::SaiValorRitmo(registros, "NIVELPTJRITMO");
  const QByteArray lidos = registros.FieldByName("NIVELPTJ").AsBytes();
  ASSERT_EQ(lidos.size(), 52);
  float lido;
  std::memcpy(&lido, lidos.constData() + 16, 4);
  // NaN compares unequal even to itself, so isnan is needed here; the bytes of channels 0 to 3
  // must stay as they were.
  EXPECT_TRUE(std::isnan(lido)) << lido;
  EXPECT_EQ(lidos.left(16), antigos.left(16));
}

}  // namespace
