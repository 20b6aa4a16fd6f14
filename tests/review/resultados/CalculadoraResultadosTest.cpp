/*
 * Checks the derived results of an exercise exam: functional and fitness classes, pressure
 * variations, reserves, percentages and the copies between the markers and the evaluated maximum
 * and threshold. The first tests call the classification functions directly with boundary values;
 * the others store a row and run a calculator on the open tables, often reading the columns back
 * after a round trip through the database. Missing input is a recurring theme, since a 0 or a null
 * must leave the dependent result empty. Errors reach the fixture through a callback, so a test
 * can tell a reported failure from a wrong value.
 */
#include <cmath>

#include "BaseResultados.h"
#include "CalculadoraResultados.h"
#include "EDatabaseError.h"
#include "ResultadosNaoMedidos.h"

namespace {

// One call of the calculator's error callback: the exception text and the line number passed with
// it.
struct ErroRegistrado {
  QString mensagem;
  int linha = 0;
};

class CalculadoraResultadosTest : public BaseResultados {
 protected:
  // Builds a new calculator over the tables the fixture holds open. The callback captures the
  // fixture, so errors from several calculators gather in the same list, and a calculator must not
  // outlive the test.
  TCalculadoraResultados Calculadora() {
    return TCalculadoraResultados(dm.pTableErgometrias, dm.pTablePacientes,
                                  [this](const std::exception& e, TClientDataSet&, int linha) {
                                    // The text is decoded as UTF-8 because the messages carry
                                    // accents, which are later compared with QString literals.
                                    erros.push_back({QString::fromUtf8(e.what()), linha});
                                  });
  }
  // Classifies a row stored with these values, applies it and reads the classes back.
  std::pair<QString, QString> ClassesGravadas(const QString& sexo, int idade, double vo2, const QVariant& tabela) {
    // GRUPOALTERADO 0 lets the classification write the classes; with 1 it would leave them as
    // they are.
    CriaExame({{"IDADE", idade}, {"VO2RELMAXAVAL", vo2}, {"TABELA", tabela}, {"GRUPOALTERADO", 0}}, sexo);
    EXPECT_TRUE(Calculadora().ClassificaCapacidadeFuncional(true));
    // Applying the changes and reopening the tables makes the returned classes come from the
    // database and not from the edit buffer.
    GravaERele();
    return {Ergo("APTIDAOCARDIORESPIRATORIA").AsString(), Ergo("GRUPOFUNCIONAL").AsString()};
  }
  // googletest builds a new fixture for each TEST_F, so the list starts empty there, but it keeps
  // growing over the cases looped inside one test.
  std::vector<ErroRegistrado> erros;
};

TEST(ClassesResultados, FuncionalNosLimites) {
  // Each limit belongs to the better class: 22 is I, and the largest float below it is already II.
  // The last class reaches down to just above 0, while 0 itself means not measured and gives no
  // class.
  const struct {
    float vo2;
    const char* classe;
  } casos[] = {{22.0f, "I"}, {std::nextafter(22.0f, 0.0f), "II"}, {16.0f, "II"},
               {std::nextafter(16.0f, 0.0f), "III"}, {10.0f, "III"}, {9.99f, "IV"}, {0.01f, "IV"}, {0.0f, ""}};
  for (const auto& c : casos) EXPECT_EQ(ClasseFuncional(c.vo2), c.classe) << c.vo2;
}

// Every threshold of both tables: the VO2 read as the threshold reaches it, the next
// float below does not.
TEST(ClassesResultados, CadaLimiteAlcancadoExatamente) {
  // Classes in rising order. The Cooper rows have five limits and use all six names; the AHA rows
  // have four limits and stop at Excelente.
  const char* textos[] = {"Muito fraca", "Fraca", "Regular", "Boa", "Excelente", "Superior"};
  const struct {
    const char* tabela;
    // One age that falls inside the row's age band; the band edges are tested in FaixasEtarias.
    int idade;
    bool masculino;
    // Limit i is the lowest VO2 of class i + 1. For a woman of 25 under Cooper, 23.7 is limit 0
    // and gives Fraca, and anything lower gives Muito fraca.
    std::vector<double> limites;
  } linhas[] = {
      {"Cooper", 15, false, {25.1, 31.0, 35.0, 39.0, 42.0}}, {"Cooper", 25, false, {23.7, 29.0, 33.0, 37.0, 41.0}},
      {"Cooper", 35, false, {22.9, 27.0, 31.4, 35.7, 40.1}}, {"Cooper", 45, false, {21.1, 24.5, 29.0, 32.9, 37.0}},
      {"Cooper", 55, false, {20.3, 22.8, 27.0, 31.5, 35.8}}, {"Cooper", 65, false, {17.6, 20.2, 24.5, 30.3, 31.5}},
      {"Cooper", 15, true, {35.1, 38.4, 45.2, 51.0, 56.0}},  {"Cooper", 25, true, {33.1, 36.5, 42.5, 46.5, 52.5}},
      {"Cooper", 35, true, {31.6, 35.5, 41.0, 45.0, 49.5}},  {"Cooper", 45, true, {30.3, 33.6, 39.0, 43.8, 48.1}},
      {"Cooper", 55, true, {26.2, 31.0, 35.8, 41.0, 45.4}},  {"Cooper", 65, true, {20.6, 26.1, 32.3, 36.5, 44.3}},
      {"AHA", 25, false, {24, 31, 38, 49}},                  {"AHA", 35, false, {20, 28, 34, 45}},
      {"AHA", 45, false, {17, 24, 31, 42}},                  {"AHA", 55, false, {15, 21, 28, 38}},
      {"AHA", 65, false, {13, 18, 24, 35}},                  {"AHA", 25, true, {25, 34, 43, 53}},
      {"AHA", 35, true, {23, 31, 39, 49}},                   {"AHA", 45, true, {20, 27, 36, 45}},
      {"AHA", 55, true, {18, 25, 34, 43}},                   {"AHA", 65, true, {16, 23, 31, 41}},
  };
  for (const auto& l : linhas) {
    for (size_t i = 0; i < l.limites.size(); ++i) {
      // The column is DOUBLE PRECISION: the value as typed is read back and narrowed.
      const float vo2 = static_cast<float>(l.limites[i]);
      EXPECT_EQ(AptidaoCardiorespiratoria(l.tabela, l.idade, l.masculino, vo2), QString::fromUtf8(textos[i + 1]))
          << l.tabela << " " << l.idade << " " << l.limites[i];
      // One float step towards zero must fall back to class i, which shows that the comparison is
      // made in single precision and includes the limit.
      EXPECT_EQ(AptidaoCardiorespiratoria(l.tabela, l.idade, l.masculino, std::nextafter(vo2, 0.0f)),
                QString::fromUtf8(textos[i]))
          << l.tabela << " " << l.idade << " " << l.limites[i];
    }
  }
}

// Cooper starts at 13 and still classifies at 95, while AHA covers 20 to 69. An age outside the
// band gives a text of its own instead of a class, however high the VO2 is.
TEST(ClassesResultados, FaixasEtarias) {
  const QString fora = QStringLiteral("Fora da faixa etária");
  EXPECT_EQ(AptidaoCardiorespiratoria("Cooper", 12, false, 60), fora);
  EXPECT_EQ(AptidaoCardiorespiratoria("Cooper", 13, false, 25.1f), "Fraca");      // first row
  EXPECT_EQ(AptidaoCardiorespiratoria("Cooper", 19, false, 25.0f), "Muito fraca");
  EXPECT_EQ(AptidaoCardiorespiratoria("Cooper", 60, true, 20.6f), "Fraca");       // last row
  EXPECT_EQ(AptidaoCardiorespiratoria("Cooper", 95, true, 44.3f), "Superior");
  EXPECT_EQ(AptidaoCardiorespiratoria("AHA", 19, true, 60), fora);
  EXPECT_EQ(AptidaoCardiorespiratoria("AHA", 70, true, 60), fora);
  EXPECT_EQ(AptidaoCardiorespiratoria("AHA", 69, true, 16.0f), "Fraca");          // last row
  EXPECT_EQ(AptidaoCardiorespiratoria("AHA", 20, true, 90.0f), "Excelente");
  EXPECT_EQ(AptidaoCardiorespiratoria("", 25, false, 24.0f), "Fraca");
  // The table name is compared with its case. Under Cooper 41.0 would be Superior, so Boa shows
  // that the AHA row was used, where 38 is reached.
  EXPECT_EQ(AptidaoCardiorespiratoria("cooper", 25, false, 41.0f), "Boa");  // AHA: 49 not reached
  EXPECT_EQ(AptidaoCardiorespiratoria("AHA", 40, true, 0.0f), "");  // VO2max not measured
  // The missing VO2 is decided before the age: 12 is out of the band, yet the result is empty and
  // not the out-of-band text.
  EXPECT_EQ(AptidaoCardiorespiratoria("Cooper", 12, true, 0.0f), "");
}

TEST(ClassesResultados, NomesDosMarcadores) {
  const std::array<QString, 3> nomes{"A", "B", "C"};
  // The second argument is the index of the maximum's marker and the third that of the
  // threshold's, both counted from 0.
  EXPECT_EQ(NomesMarcadores(nomes, 2, 0), (std::array<QString, 3>{"A (L.A.)", "B", QStringLiteral("C (Máximo)")}));
  // When both fall on one marker, the suffix of the maximum comes first.
  EXPECT_EQ(NomesMarcadores(nomes, 0, 0)[0], QStringLiteral("A (Máximo) (L.A.)"));
  // Indices outside 0 to 2 mark nothing, so the names come back unchanged.
  EXPECT_EQ(NomesMarcadores(nomes, 3, -1), nomes);
}

// Runs the same limits through the stored columns. 23.7 is kept as a double and must be narrowed
// to float before it is compared, or it could miss its own limit. A null table is read as AHA: a
// man of 25 with 25.0 gets Fraca there, but would get Muito fraca under Cooper. The functional
// group does not depend on age, so the boy of 12 still gets IV.
TEST_F(CalculadoraResultadosTest, ClassesGravadasNaBase) {
  const struct {
    const char* sexo;
    int idade;
    double vo2;
    QVariant tabela;
    const char* aptidao;
    const char* grupo;
  } casos[] = {
      {"Feminino", 25, 23.7, "Cooper", "Fraca", "I"},
      {"Feminino", 25, 41.0, "Cooper", "Superior", "I"},
      {"Feminino", 35, 31.4, "Cooper", "Boa", "I"},
      {"Masculino", 35, 16.0, "AHA", "Muito fraca", "II"},
      {"Masculino", 25, 25.0, QVariant(), "Fraca", "I"},
      {"", 25, 10.0, "AHA", "Muito fraca", "III"},
      {"Masculino", 12, 9.99, "Cooper", "Fora da faixa etária", "IV"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.vo2);
    // CriaExame inserts the same exam and patient numbers each time, so the previous case is
    // removed first; on the first pass there is nothing to remove.
    ApagaExame();
    const auto [aptidao, grupo] = ClassesGravadas(c.sexo, c.idade, c.vo2, c.tabela);
    EXPECT_EQ(aptidao, QString::fromUtf8(c.aptidao));
    EXPECT_EQ(grupo, c.grupo);
    EXPECT_TRUE(erros.empty());
  }
}

// Worked example with a resting and a maximum value for most quantities, and with FCMAXAVAL and
// MVV left at 0 so that the results needing them stay empty beside the computed ones.
TEST_F(CalculadoraResultadosTest, IndicesDerivados) {
  CriaExame({{"IDADE", 40},         {"VO2RELMAXAVAL", 35.0}, {"PSMAX", 180},        {"PSPREESF", 120},
             {"PDMAX", 90},         {"PDPREESF", 80},        {"FCMAXAVAL", 0},      {"FCPREESF", 70},
             {"FCMAXPREV", 170},    {"MVV", 0.0},            {"VEMAXAVAL", 80.0},   {"VO2MAXRELPREV", 40.0},
             {"VO2RELLAAVAL", 20.0}, {"VO2ABSMAXAVAL", 2.5}, {"VO2MINIMO", 0.5},    {"POTMAXAVAL", 200.0},
             {"GRUPOALTERADO", 0},  {"TABELA", "AHA"}});
  ASSERT_TRUE(Calculadora().CalculaIndicesDerivados(true));
  // The row was browsing before the call, so the posting call must leave it browsing.
  EXPECT_EQ(dm.pTableErgometrias.State(), TDataSetState::dsBrowse);
  GravaERele();
  EXPECT_TRUE(Ergo("RESERVACRONO").IsNull());  // no maximum heart rate
  // The pressure rise is divided by the maximum VO2 in multiples of 3.5: 35 / 3.5 = 10, so (180 -
  // 120) / 10 = 6 here and (90 - 80) / 10 = 1 for the diastolic one.
  EXPECT_DOUBLE_EQ(Ergo("VARIACAOPAS").AsFloat(), 6.0);
  EXPECT_DOUBLE_EQ(Ergo("VARIACAOPAD").AsFloat(), 1.0);
  EXPECT_TRUE(Ergo("RFC").IsNull());
  EXPECT_TRUE(Ergo("RR").IsNull());  // no MVV
  // 35 of the predicted 40 is 87.5 percent.
  EXPECT_DOUBLE_EQ(Ergo("CT").AsFloat(), 87.5);
  // The threshold is taken against the predicted maximum, 20 / 40 = 50 percent, and not against
  // the 35 reached.
  EXPECT_DOUBLE_EQ(Ergo("RLA").AsFloat(), 50.0);
  // The VO2 gained over the minimum, (2.5 - 0.5) * 1000 = 2000 ml, over a power of 200 gives 10.
  EXPECT_DOUBLE_EQ(Ergo("RELACAOVO2POTENCIA").AsFloat(), 10.0);
  EXPECT_EQ(Ergo("GRUPOFUNCIONAL").AsString(), "I");
  EXPECT_EQ(Ergo("APTIDAOCARDIORESPIRATORIA").AsString(), "Boa");
}

// A pressure not taken (0, as a new exam starts it, or never stored) leaves empty the variation it
// belongs to, not a variation from 0 mmHg, and the printed pressure empty, not "0"; the other
// variation, with both of its pressures taken, is computed.
TEST_F(CalculadoraResultadosTest, VariacaoSoComAsDuasPressoes) {
  const QVariant nulo;
  const struct {
    const char* caso;
    QVariant psMax, psPre, pdMax, pdPre;
    bool pas, pad;
  } casos[] = {
      {"all taken", 180, 120, 90, 80, true, true},
      {"PAS max 0", 0, 120, 90, 80, false, true},
      {"PAS max null", nulo, 120, 90, 80, false, true},
      {"PAS pre 0", 180, 0, 90, 80, false, true},
      {"PAS pre null", 180, nulo, 90, 80, false, true},
      {"PAD max 0", 180, 120, 0, 80, true, false},
      {"PAD max null", 180, 120, nulo, 80, true, false},
      {"PAD pre 0", 180, 120, 90, 0, true, false},
      {"PAD pre null", 180, 120, 90, nulo, true, false},
      {"none taken", 0, nulo, 0, nulo, false, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    ApagaExame();
    // The row starts with old variations, so an empty result proves that the calculation cleared
    // the column and did not merely skip it.
    CriaExame({{"IDADE", 40}, {"VO2RELMAXAVAL", 35.0}, {"PSMAX", c.psMax}, {"PSPREESF", c.psPre},
               {"PDMAX", c.pdMax}, {"PDPREESF", c.pdPre}, {"VARIACAOPAS", -34.3}, {"VARIACAOPAD", -8.0}});
    ASSERT_TRUE(Calculadora().CalculaIndicesDerivados(true));
    GravaERele();
    EXPECT_EQ(Ergo("VARIACAOPAS").IsNull(), !c.pas);
    EXPECT_EQ(Ergo("VARIACAOPAD").IsNull(), !c.pad);
    if (c.pas) {
      EXPECT_DOUBLE_EQ(Ergo("VARIACAOPAS").AsFloat(), 6.0);
    }
    if (c.pad) {
      EXPECT_DOUBLE_EQ(Ergo("VARIACAOPAD").AsFloat(), 1.0);
    }
    // A stored 0 must show as empty text, just like a null.
    EXPECT_EQ(Ergo("PSMAX").DisplayText(), c.psMax.toInt() > 0 ? c.psMax.toString() : QString());
  }
  EXPECT_TRUE(erros.empty());
}

// Each input of the derived results in turn not measured (0, or never stored): every result that uses
// it is stored empty and the percentages show nothing; the others are computed.
TEST_F(CalculadoraResultadosTest, ResultadoVazioSemCadaEntrada) {
  for (const CasoNaoMedido& caso : CasosNaoMedidos()) {
    SCOPED_TRACE(caso.Descricao().toStdString());
    ApagaExame();
    CriaExame(caso.Colunas());
    ASSERT_TRUE(Calculadora().CalculaIndicesDerivados(true));
    GravaERele();
    // A new calculator reads the reopened row, so the percentages too come from stored values.
    const auto percentuais = Calculadora().Percentuais();
    // Stored results and expected texts go through the same formatter, so the two strings differ
    // only where a result does.
    const QString gravados = ResultadosEmLinhas([&](const ResultadoDerivado& r) -> QString {
      // Results named with PAINEL are not columns: the characters from position 7 on are the index
      // into the percentages.
      if (r.nome.startsWith("PAINEL")) return percentuais[r.nome.mid(7).toUInt()];
      const TField& campo = Ergo(r.nome.toLatin1().constData());
      // A column that shows nothing but is not null gets a text of its own; otherwise a stored 0
      // with blank display would pass as empty.
      return campo.IsNull() ? QString() : campo.DisplayText().isEmpty() ? "(not null)" : campo.DisplayText();
    });
    EXPECT_EQ(gravados.toStdString(),
              ResultadosEmLinhas([&](const ResultadoDerivado& r) { return caso.Texto(r); }).toStdString());
  }
  EXPECT_TRUE(erros.empty());
}

// The reverse of IndicesDerivados: heart rates and ventilation are known, while the maximum VO2
// and the predicted heart rate are 0.
TEST_F(CalculadoraResultadosTest, ReservaCronotropicaEVO2Zero) {
  CriaExame({{"IDADE", 40}, {"VO2RELMAXAVAL", 0.0}, {"PSMAX", 180}, {"PSPREESF", 120}, {"FCMAXAVAL", 150},
             {"FCPREESF", 70}, {"FCMAXPREV", 0}, {"MVV", 100.0}, {"VEMAXAVAL", 80.0}, {"VO2MAXRELPREV", 40.0}});
  ASSERT_TRUE(Calculadora().CalculaIndicesDerivados(true));
  // 150 - 70 = 80 needs no predicted heart rate, so it is computed although RFC below stays empty.
  EXPECT_EQ(Ergo("RESERVACRONO").AsInteger(), 80);
  // Both pressures are known, but without a maximum VO2 there is nothing to divide the rise by.
  EXPECT_TRUE(Ergo("VARIACAOPAS").IsNull());
  EXPECT_TRUE(Ergo("CT").IsNull());
  EXPECT_TRUE(Ergo("RFC").IsNull());
  // 80 is 80 percent of the 100 available, which leaves a reserve of 20 percent; the tolerance
  // allows for rounding in the calculation.
  EXPECT_NEAR(Ergo("RR").AsFloat(), 20.0, 1e-4);
  EXPECT_EQ(Ergo("GRUPOFUNCIONAL").AsString(), "");
  EXPECT_EQ(Ergo("APTIDAOCARDIORESPIRATORIA").AsString(), "");
}

// An exam without a gas analyzer keeps the values a new exam starts with at the maximum, the
// threshold and the markers (0) and the classes of a new exam; its pressures and predictions are
// known. Nothing derived from the missing values is written: the indices and classes are empty,
// stored over what an earlier computation left.
TEST_F(CalculadoraResultadosTest, ExameSemAnalisadorDeGasesFicaSemIndicesNemClasses) {
  // Besides the zeros, the row is given old classes and indices, such as RFC and RR at 100, which
  // the calculation has to replace with empty values.
  CriaExame({{"IDADE", 45}, {"TABELA", "AHA"}, {"GRUPOALTERADO", 0}, {"PESO", 80.0}, {"VO2RELMAXAVAL", 0.0},
             {"VO2ABSMAXAVAL", 0.0}, {"VO2RELLAAVAL", 0.0}, {"FCMAXAVAL", 0}, {"POTMAXAVAL", 0.0},
             {"VEMAXAVAL", 0.0}, {"FCMARCADOR1", 0}, {"FCMARCADOR3", 0}, {"FCPREESF", 75}, {"FCMAXPREV", 175},
             {"VO2MAXRELPREV", 32.0}, {"MVV", 120.0}, {"PSMAX", 170}, {"PSPREESF", 120}, {"PDMAX", 85},
             {"PDPREESF", 80}, {"APTIDAOCARDIORESPIRATORIA", "muito fraca"}, {"GRUPOFUNCIONAL", "IV"},
             {"RESERVACRONO", 0}, {"CT", 0.0}, {"RFC", 100.0}, {"RR", 100.0}});
  ASSERT_TRUE(Calculadora().CalculaIndicesDerivados(true));
  GravaERele();
  for (const char* coluna : {"RESERVACRONO", "VARIACAOPAS", "VARIACAOPAD", "CT", "RLA", "RR", "RFC",
                             "RELACAOVO2POTENCIA"}) {
    EXPECT_TRUE(Ergo(coluna).IsNull()) << coluna << " " << Ergo(coluna).AsString().toStdString();
    EXPECT_EQ(Ergo(coluna).DisplayText(), "") << coluna;
  }
  EXPECT_EQ(Ergo("APTIDAOCARDIORESPIRATORIA").AsString(), "");
  EXPECT_EQ(Ergo("GRUPOFUNCIONAL").AsString(), "");
  const auto percentuais = Calculadora().Percentuais();
  for (std::size_t i = 0; i < percentuais.size(); ++i) {
    // Entry 1 uses only predictions and the weight, so it is the one text that must not be empty.
    if (i == 1) continue;
    EXPECT_EQ(percentuais[i], "") << i;
  }
  // 32 * 80 / 175 = 14.63, shown with one decimal and the decimal comma set by the fixture.
  EXPECT_EQ(percentuais[1], "14,6");  // the predicted O2 pulse is known
  EXPECT_TRUE(erros.empty());
}

// GRUPOALTERADO 1 protects both classes from recalculation: a VO2 of 35 would give group I, yet IV
// stays. The numeric indices are still computed.
TEST_F(CalculadoraResultadosTest, GrupoAlteradoMantemClasses) {
  CriaExame({{"IDADE", 40}, {"VO2RELMAXAVAL", 35.0}, {"PSMAX", 180}, {"PSPREESF", 120}, {"GRUPOALTERADO", 1},
             {"APTIDAOCARDIORESPIRATORIA", "muito fraca"}, {"GRUPOFUNCIONAL", "IV"}});
  ASSERT_TRUE(Calculadora().CalculaIndicesDerivados(true));
  GravaERele();
  EXPECT_DOUBLE_EQ(Ergo("VARIACAOPAS").AsFloat(), 6.0);
  EXPECT_EQ(Ergo("APTIDAOCARDIORESPIRATORIA").AsString(), "muito fraca");
  EXPECT_EQ(Ergo("GRUPOFUNCIONAL").AsString(), "IV");
}

// A posting call: a browsing row stays browsing; a row in edit mode comes back in
// edit mode with its changes posted; without posting, only the fields change.
TEST_F(CalculadoraResultadosTest, EstadoDoDataset) {
  CriaExame({{"IDADE", 40}, {"VO2RELMAXAVAL", 35.0}, {"PSMAX", 180}, {"PSPREESF", 120}});
  TClientDataSet& ds = dm.pTableErgometrias;
  ds.Edit();
  Ergo("PSMAX").SetAsInteger(190);
  // Posts the 190 together with the variation computed from it, then opens a new edit on the row.
  ASSERT_TRUE(Calculadora().CalculaIndicesDerivados(true));
  EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
  ds.Cancel();  // the post before the new edit keeps the earlier changes
  EXPECT_EQ(Ergo("PSMAX").AsInteger(), 190);
  // (190 - 120) / 10 = 7 survives the cancel because it was posted before the second edit began.
  EXPECT_NEAR(Ergo("VARIACAOPAS").AsFloat(), 7.0, 1e-5);

  ds.Edit();
  Ergo("PSMAX").SetAsInteger(200);
  // With false nothing is posted, so the 8 from (200 - 120) / 10 lives only in the edit buffer and
  // the cancel below brings back the posted 7.
  ASSERT_TRUE(Calculadora().CalculaIndicesDerivados(false));
  EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
  EXPECT_NEAR(Ergo("VARIACAOPAS").AsFloat(), 8.0, 1e-5);
  ds.Cancel();
  EXPECT_NEAR(Ergo("VARIACAOPAS").AsFloat(), 7.0, 1e-5);
  EXPECT_TRUE(erros.empty());
}

// A failed post must return false and be reported exactly once, with the line number telling which
// of the two methods stopped. GRUPOALTERADO starts at 1 so that the classification does not post
// and the failure comes from the index calculation itself.
TEST_F(CalculadoraResultadosTest, FalhaNoPostParaNaLinha) {
  CriaExame({{"IDADE", 40}, {"VO2RELMAXAVAL", 35.0}, {"PSMAX", 180}, {"PSPREESF", 120}, {"GRUPOALTERADO", 1}});
  dm.pTableErgometrias.BeforePost = [](TClientDataSet&) { throw EDatabaseError("falha forçada"); };
  EXPECT_FALSE(Calculadora().CalculaIndicesDerivados(true));
  ASSERT_EQ(erros.size(), 1u);
  EXPECT_EQ(erros[0].linha, 211);
  EXPECT_EQ(erros[0].mensagem, QStringLiteral("falha forçada"));
  // Fields assigned before the failure stay in the buffer.
  EXPECT_DOUBLE_EQ(Ergo("VARIACAOPAS").AsFloat(), 6.0);

  erros.clear();
  // The failed post leaves the row in edit mode with its changes, so they are dropped before a new
  // edit prepares the second scenario.
  dm.pTableErgometrias.Cancel();
  dm.pTableErgometrias.Edit();
  Ergo("GRUPOALTERADO").SetAsInteger(0);
  EXPECT_FALSE(Calculadora().CalculaIndicesDerivados(true));
  ASSERT_EQ(erros.size(), 1u);
  EXPECT_EQ(erros[0].linha, 887);  // the classification posts first and the method stops there
  // The handler is removed so that no later post on this table throws.
  dm.pTableErgometrias.BeforePost = nullptr;
}

// Marker 1, the weight and the ventilation hold values, but the heart rates, the MVV and the
// maximum VO2 they would be divided by are 0. Each text must be empty rather than an infinity or a
// zero.
TEST_F(CalculadoraResultadosTest, PercentuaisSemDivisor) {
  CriaExame({{"VO2RELMAXAVAL", 35.0}, {"PESO", 70.0}, {"FCMAXAVAL", 0}, {"FCMAXPREV", 0}, {"MVV", 0.0},
             {"VEMAXAVAL", 50.0}, {"VO2MAXRELPREV", 0.0}, {"VO2ABSMAXAVAL", 0.0}, {"FCMARCADOR1", 100},
             {"VO2ABSMARCADOR1", 1.0}});
  for (const QString& texto : Calculadora().Percentuais()) EXPECT_EQ(texto, "");
}

TEST_F(CalculadoraResultadosTest, Percentuais) {
  CriaExame({{"VO2RELMAXAVAL", 35.0}, {"PESO", 70.0}, {"FCMAXAVAL", 175}, {"FCMAXPREV", 175}, {"MVV", 100.0},
             {"VEMAXAVAL", 50.0}, {"VO2MAXRELPREV", 40.0}, {"VO2ABSMAXAVAL", 2.45}, {"FCMARCADOR1", 140},
             {"VO2ABSMARCADOR2", 1.225}});
  const auto t = Calculadora().Percentuais();
  // Oxygen pulse reached: 2.45 * 1000 / 175 = 14.
  EXPECT_EQ(t[0], "14,0");
  // Predicted oxygen pulse: 40 * 70 / 175 = 16.
  EXPECT_EQ(t[1], "16,0");
  // This and the next are the reached values over the predicted ones: 14 / 16 and 35 / 40 both
  // make 87.5 percent.
  EXPECT_EQ(t[2], "87,5");
  EXPECT_EQ(t[3], "87,5");
  EXPECT_EQ(t[4], "100,0");
  // Ventilation of 50 over an MVV of 100.
  EXPECT_EQ(t[5], "50,0");
  // Heart rate at marker 1 over the maximum: 140 / 175 = 80 percent.
  EXPECT_EQ(t[6], "80,0");
  EXPECT_EQ(t[7], "");  // no heart rate at marker 2
  EXPECT_EQ(t[9], "");  // no VO2 at marker 1
  // VO2 at marker 2 over the maximum: 1.225 / 2.45 = 50 percent.
  EXPECT_EQ(t[10], "50,0");
}

// A value a marker or the maximum holds none of (never measured) is copied as empty, not as 0, either way.
TEST_F(CalculadoraResultadosTest, CopiaVazioComoVazio) {
  const struct {
    const char *marcador, *maximo;
    QVariant valor;
  } colunas[] = {{"TEMPOMARCADOR3", "TEMPOMAXAVAL", QTime(0, 9, 30)},
                 {"ESTAGIOMARCADOR3", "ESTAGIOMAXAVAL", "E3"},
                 {"VO2RELMARCADOR3", "VO2RELMAXAVAL", 35.5},
                 {"VO2ABSMARCADOR3", "VO2ABSMAXAVAL", 2.5},
                 {"FCMARCADOR3", "FCMAXAVAL", 170},
                 {"POTENCIAMARCADOR3", "POTMAXAVAL", 200.0},
                 {"POTENCIARELMARCADOR3", "POTRELMAXAVAL", 2.5},
                 {"DPMARCADOR3", "DPMAXAVAL", 30600},
                 {"VEMARCADOR3", "VEMAXAVAL", 90.5}};
  // Index 2 stands for the third marker, so both directions run over the same pairs of columns and
  // only source and target change places.
  for (const bool paraMarcador : {false, true}) {
    SCOPED_TRACE(paraMarcador ? "to the marker" : "to the maximum");
    // The copy's target holds a value, its source none.
    QVariantMap valores;
    for (const auto& c : colunas) valores.insert(paraMarcador ? c.marcador : c.maximo, c.valor);
    ApagaExame();
    CriaExame(valores);
    // The copies assign fields of the current row, so the row is put in edit mode first.
    dm.pTableErgometrias.Edit();
    if (paraMarcador)
      Calculadora().CopiaAvaliacaoParaMarcadores(2, 0);
    else
      Calculadora().CopiaMarcadoresParaAvaliacao(2, 0);
    for (const auto& c : colunas) {
      const char* alvo = paraMarcador ? c.marcador : c.maximo;
      EXPECT_TRUE(Ergo(alvo).IsNull()) << alvo << " " << Ergo(alvo).AsString().toStdString();
    }
  }
}

TEST_F(CalculadoraResultadosTest, CopiaDosMarcadores) {
  CriaExame({{"FCMARCADOR1", 120}, {"VO2RELMARCADOR1", 20.5}, {"ESTAGIOMARCADOR1", "E1"},
             {"FCMARCADOR3", 170}, {"VO2RELMARCADOR3", 35.5}, {"ESTAGIOMARCADOR3", "E3"}, {"DPMARCADOR3", 30000},
             {"TEMPOMARCADOR3", QTime(0, 9, 30)}, {"VEMARCADOR3", 90.5}});
  dm.pTableErgometrias.Edit();
  auto calc = Calculadora();
  // The first argument picks the marker for the maximum and the second the one for the threshold,
  // counted from 0: marker 3 fills the maximum columns and marker 1 the threshold columns.
  calc.CopiaMarcadoresParaAvaliacao(2, 0);
  EXPECT_EQ(Ergo("FCMAXAVAL").AsInteger(), 170);
  EXPECT_DOUBLE_EQ(Ergo("VO2RELMAXAVAL").AsFloat(), 35.5);
  EXPECT_EQ(Ergo("ESTAGIOMAXAVAL").AsString(), "E3");
  EXPECT_EQ(Ergo("DPMAXAVAL").AsInteger(), 30000);
  EXPECT_DOUBLE_EQ(Ergo("VEMAXAVAL").AsFloat(), 90.5);
  // The time is compared as text in minutes and seconds, which leaves any date part out of the
  // comparison.
  EXPECT_EQ(FormatDateTime("nn:ss", Ergo("TEMPOMAXAVAL").AsDateTime()), "09:30");
  EXPECT_EQ(Ergo("FCLAAVAL").AsInteger(), 120);
  EXPECT_EQ(Ergo("ESTAGIOLAAVAL").AsString(), "E1");

  // Both sets on one marker: the edited maximum reaches it and the threshold set does not overwrite it.
  Ergo("FCMAXAVAL").SetAsInteger(160);
  Ergo("FCLAAVAL").SetAsInteger(110);
  // The calculator reads the fields when it is called, so edits made after it was created are
  // copied. Marker 2 gets the maximum's 160 and not the threshold's 110.
  calc.CopiaAvaliacaoParaMarcadores(1, 1);
  EXPECT_EQ(Ergo("FCMARCADOR2").AsInteger(), 160);
  // With separate markers both sets are copied: 160 goes to marker 3 and 110 to marker 1.
  calc.CopiaAvaliacaoParaMarcadores(2, 0);
  EXPECT_EQ(Ergo("FCMARCADOR3").AsInteger(), 160);
  EXPECT_EQ(Ergo("FCMARCADOR1").AsInteger(), 110);
  // An index out of 0 to 2 copies nothing.
  calc.CopiaMarcadoresParaAvaliacao(3, -1);
  EXPECT_EQ(Ergo("FCMAXAVAL").AsInteger(), 160);
}

}  // namespace
