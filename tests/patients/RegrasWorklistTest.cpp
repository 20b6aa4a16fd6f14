/*
 * Pins down the rules behind the worklist: turning DICOM names, dates and times into display text,
 * filtering and ordering items, choosing a state's text and colour, and checking a Study Instance
 * UID. The rules are plain functions, called here without a window or a network. ItemRegras()
 * builds the items for the filter and ordering tests, which tell the results apart by name or by
 * UID.
 */
#include <gtest/gtest.h>

#include "RegrasWorklist.h"

namespace {
// Two fields are derived from the arguments, and the filter tests count on it: "Oliveira^Marcos"
// at 090000 gets the clinical record "reg-Oli" and the accession number "AcC090000".
TItemWorklist ItemRegras(const QString& nome, const QString& data = "20200615", const QString& hora = "093000",
                         const QString& uid = "1.2.3") {
  TItemWorklist i;
  i[cwNome] = nome;
  i[cwDataInicio] = data;
  i[cwHoraInicio] = hora;
  i[cwStudyInstanceUID] = uid;
  i[cwRegistroClinico] = "reg-" + nome.left(3);
  i[cwModalidade] = "ECG";
  i[cwAccessionNumber] = "AcC" + hora;
  return i;
}
}  // namespace

// A DICOM name is stored as family^given^middle^prefix^suffix and shown as prefix, given, middle,
// family, suffix. Empty components leave no double blanks, and a sixth one is dropped. A date or
// time too short to convert comes back unchanged, and a fraction of a second is cut off.
TEST(RegrasWorklist, Conversoes) {
  const struct {
    QString (*f)(const QString&);
    QString entrada, saida;
  } casos[] = {
      {ConverteNomeDicom, "Silva^Joao^Pedro^Dr^Jr", "Dr Joao Pedro Silva Jr"},
      {ConverteNomeDicom, "^Joao", "Joao"},
      {ConverteNomeDicom, "Silva", "Silva"},
      {ConverteNomeDicom, "Silva^^^^Jr", "Silva Jr"},
      {ConverteNomeDicom, "Silva^Joao^Pedro^Dr^Jr^Extra", "Dr Joao Pedro Silva Jr"},
      {ConverteNomeDicom, "", ""},
      // Component groups: only the first one that is not empty.
      {ConverteNomeDicom, "Wang^XiaoDong=王^小东", "XiaoDong Wang"},
      {ConverteNomeDicom, "Hong^Gildong=洪^吉洞=홍^길동", "Gildong Hong"},
      {ConverteNomeDicom, "=王^小东", "小东 王"},
      {ConverteNomeDicom, "==홍^길동", "길동 홍"},
      {ConverteNomeDicom, "Silva^Joao=", "Joao Silva"},
      {ConverteNomeDicom, "==", ""},
      {ConverteDataDicom, "20200615", "15/06/2020"},
      {ConverteDataDicom, "202006", "202006"},
      {ConverteDataDicom, "", ""},
      {ConverteHoraDicom, "093000", "09:30:00"},
      {ConverteHoraDicom, "093000.123", "09:30:00"},
      {ConverteHoraDicom, "0930", "0930"},
  };
  for (const auto& c : casos) EXPECT_EQ(c.f(c.entrada), c.saida) << c.entrada.toStdString();
}

TEST(RegrasWorklist, Filtros) {
  const QList<TItemWorklist> itens = {ItemRegras("Silva^Ana", "20200615", "080000"),
                                      ItemRegras("Oliveira^Marcos", "20200616", "090000"),
                                      ItemRegras("Vasilva^Ilse", "20200615", "100000")};
  // Gives the names of the items that pass, in list order, so one comparison checks both what was
  // kept and what was left out.
  const auto nomes = [&itens](const TFiltrosWorklist& f) {
    QStringList r;
    for (const TItemWorklist& i : itens)
      if (PassaFiltrosWorklist(i, f)) r << i[cwNome];
    return r;
  };
  TFiltrosWorklist f;
  // A filter with nothing filled in lets every item through.
  EXPECT_EQ(nomes(f).size(), 3);
  f.Nome = "ilv";  // three letters, anywhere, case folded
  EXPECT_EQ(nomes(f), QStringList({"Silva^Ana", "Vasilva^Ilse"}));
  // Starting again from an empty filter matters, because the filled fields are combined and an
  // earlier name would still narrow the result.
  f = {};
  f.RegistroClinico = "REG-OLI";
  EXPECT_EQ(nomes(f), QStringList({"Oliveira^Marcos"}));
  f = {};
  f.AccessionNumber = "AcC09";  // case-sensitive
  EXPECT_EQ(nomes(f), QStringList({"Oliveira^Marcos"}));
  f.AccessionNumber = "ACC09";
  EXPECT_TRUE(nomes(f).isEmpty());
  f = {};
  f.Modalidade = "ecg";
  f.StudyInstanceUID = "2.3";
  EXPECT_EQ(nomes(f).size(), 3);
  // The date counts only once UsaData is set; the day then excludes the item of the 16th.
  f.UsaData = true;
  f.Data = QDate(2020, 6, 15);
  EXPECT_EQ(nomes(f), QStringList({"Silva^Ana", "Vasilva^Ilse"}));
  // Only a to z fold: "é" does not match "É".
  f = {};
  f.Nome = "é";
  EXPECT_FALSE(PassaFiltrosWorklist(ItemRegras("JOSÉE"), f));
  EXPECT_TRUE(PassaFiltrosWorklist(ItemRegras("Josée"), f));
}

// The UIDs number the items by their place in the input, so the expected list shows the moves.
// Items 4, 5 and 7 tie on name, date and time, "^ana" counting as "ANA", and must stay in input
// order. Item 3 follows for its later hour and item 1 for its later day.
TEST(RegrasWorklist, OrdemPorChaveDataEHora) {
  const QList<TItemWorklist> itens = {
      ItemRegras("ANA", "20200616", "080000", "1"),   ItemRegras("ÁLVARO", "20200615", "080000", "2"),
      ItemRegras("ANA", "20200615", "090000", "3"),   ItemRegras("ANA", "20200615", "080000", "4"),
      ItemRegras("ANA", "20200615", "080000", "5"),   ItemRegras("AN", "20200615", "080000", "6"),
      ItemRegras("^ana", "20200615", "080000", "7"),
  };
  QStringList ordem;
  for (const TItemWorklist& i : SelecionaItensWorklist(itens, {})) ordem << i[cwStudyInstanceUID];
  // Accented first, then a text before the longer ones it begins; equal keys keep their order.
  EXPECT_EQ(ordem, QStringList({"2", "6", "4", "5", "7", "3", "1"}));
}

TEST(RegrasWorklist, EstadosECores) {
  EXPECT_EQ(EstadoItemWorklist(true, 0), "");
  EXPECT_EQ(EstadoItemWorklist(false, 0), "0");
  EXPECT_EQ(EstadoItemWorklist(false, 37), "37");
  EXPECT_EQ(CorEstadoWorklist(""), QColor(Qt::yellow));
  // QColor::rgb() carries the alpha in its top byte, so the mask leaves only the 24 colour bits.
  EXPECT_EQ(CorEstadoWorklist("0").rgb() & 0xFFFFFF, 0xFFBBAAu);
  EXPECT_EQ(CorEstadoWorklist("37").rgb() & 0xFFFFFF, 0xC9FF93u);
  // The colour values as BGR words: 11189247 and 9699273.
  const auto bgr = [](const QColor& c) { return c.red() | c.green() << 8 | c.blue() << 16; };
  EXPECT_EQ(bgr(CorWorklistPendente), 11189247);
  EXPECT_EQ(bgr(CorWorklistRealizado), 9699273);
}

TEST(RegrasWorklist, StudyInstanceUIDValido) {
  EXPECT_TRUE(StudyInstanceUIDValido("1.2.3"));
  // 64 characters is the longest UID accepted; one more is refused. Letters, blanks and slashes
  // are refused at any length, and so is an empty text.
  EXPECT_TRUE(StudyInstanceUIDValido(QString(64, '1')));
  EXPECT_FALSE(StudyInstanceUIDValido(QString(65, '1')));
  EXPECT_FALSE(StudyInstanceUIDValido(""));
  EXPECT_FALSE(StudyInstanceUIDValido("Exame sem Worklist"));
  EXPECT_FALSE(StudyInstanceUIDValido("../../etc"));
  EXPECT_FALSE(StudyInstanceUIDValido("1.2/3"));
}
