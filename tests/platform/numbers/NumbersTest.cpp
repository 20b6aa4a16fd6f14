/*
 * Checks how numbers, dates and times are formatted, parsed, rounded and turned into ages, mostly
 * with tables that pair an input with its exact result. Formatting reads its separators from one
 * setting shared by the whole process. Tests whose text depends on it pin it with a ComFormato
 * object, which puts the earlier setting back when the scope ends. The last test changes that
 * setting in one thread while another one formats, to show that a reader gets a matching set of
 * separators.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "Numbers.h"

namespace {

// The members are, in order, the decimal, thousands, date and time separators.
const FormatoLocal kPtBr{',', '.', '/', ':'};
const FormatoLocal kPonto{'.', ',', '/', ':'};

// Pins the separators for one test and restores the previous ones afterwards.
class ComFormato {
 public:
  // The member initialiser reads the current separators before the body replaces them. Give the
  // object a name: an unnamed temporary would restore them at the end of its own statement.
  explicit ComFormato(const FormatoLocal& f) : anterior_(Formato()) { DefineFormato(f); }
  ~ComFormato() { DefineFormato(anterior_); }

 private:
  FormatoLocal anterior_;
};

struct CasoFormat {
  const char* formato;
  double valor;
  const char* esperado;
};

TEST(FormatFloat, PatternsUnderBrazilianSeparators) {
  ComFormato pt(kPtBr);
  // A 0 forces a digit and a # writes one only when it is significant: 12.5 in 000.0 gives 012,5
  // and 0.5 in ###.0 gives ,5. The point and comma of a pattern are marks that come out as the
  // separators in force. Semicolons part the positive, negative and zero sections. Rounding goes
  // by the binary value held: 2.25 is an exact tie and gives 2,3, while 2.675 lies just below its
  // tie and gives 2,67.
  const CasoFormat casos[] = {
      {"#0.0", 12.34, "12,3"},
      {"#0.0", 0.05, "0,1"},
      {"#0.0", 2.25, "2,3"},  // half away from zero, not to even
      {"#0.0", -2.25, "-2,3"},
      {"#0.0", 1234.56, "1234,6"},
      {"#0.0", 0, "0,0"},
      {"###0", 1234.5, "1235"},
      {"###0", 123456.4, "123456"},  // more digits than placeholders
      {"###0", 0, "0"},
      {"##0", 7.5, "8"},
      {"##0", 0.4, "0"},
      {"###", 0, ""},  // optional digits only: zero writes nothing
      {"###", 0.4, ""},
      {"###", 120, "120"},
      {"#######", 12345, "12345"},
      {"0.00", 3.14159, "3,14"},
      {"0.00", 0.125, "0,13"},
      {"0.00", 2.675, "2,67"},  // the double is 2.67499999999999982...
      {"0.00", 1.005, "1,00"},  // the double is 1.00499999999999989...
      {"0.00", -0.005, "-0,01"},
      {"#0.00", 1.75, "1,75"},
      {"##0.00", 99.999, "100,00"},
      {"##0.000", 0.0005, "0,001"},
      {"#,##0.00", 1234567.891, "1.234.567,89"},
      {"#,##0.00", 999.999, "1.000,00"},
      {"#,##0.00", -1234.5, "-1.234,50"},
      {"#,##0.00", 0, "0,00"},
      {"####0.0", 98765.43, "98765,4"},
      {"###0.00", 0.5, "0,50"},
      {"###0.0", 3, "3,0"},
      {"###.0", 150, "150,0"},
      {"###.0", 0.5, ",5"},
      {"###.0", 0, ",0"},
      {"000.0", 12.5, "012,5"},
      {"000.0", 5.06, "005,1"},
      {"000.0", 1234.5, "1234,5"},
      {"0000", 42, "0042"},
      {"0000", 47.6, "0048"},
      {"000", 7, "007"},
      {"0", 0.5, "1"},
      {"#.##", 0.5, ",5"},
      {"#.##", 1234, "1234"},
      {"#.##", 0, ""},
      {"0.##", 1.5, "1,5"},
      {"0.##", 1, "1"},
      {"\"R$ \"#,##0.00", 5, "R$ 5,00"},
      {"0' km'", 5, "5 km"},
      {"\"x\"0", -5, "-x5"},
      {"#,##0.00;(#,##0.00)", -1234, "(1.234,00)"},
      {"#,##0.00;;Zero", 0, "Zero"},
      {"#,##0.00;;Zero", -3, "-3,00"},      // empty negative section: the positive one with a sign
      {"0.0;-0.0;\"zero\"", 0.01, "zero"},  // rounds to zero: the zero section
      {"0.000E+00", 1234, "1,234E+03"},
      {"0.000E+00", -1234, "-1,234E+03"},
      {"0.000E+00", 0.5, "5,000E-01"},
      {"0.000E+00", 0, "0,000E+00"},
      {"#.###E-0", 1234, "1,234E3"},
      {"#.###E-0", 0.5, "5E-1"},
      {"#.###E-0", 0, "0E0"},
      {"0.00", 1e20, "1E20"},  // beyond 18 integer digits: general format
      {"", 1.5, "1,5"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(FormatFloat(c.formato, c.valor), QString::fromUtf8(c.esperado))
        << c.formato << " with " << c.valor;
}

// A negative value that rounds to zero prints without its sign, as the class library does
// (its decimal conversion clears the sign of a result without digits).
TEST(FormatFloat, NegativeValueRoundingToZeroHasNoSign) {
  ComFormato pt(kPtBr);
  // The row with -0.0 has its sign bit set although it equals zero, so testing for a value below
  // zero would not cover it.
  const CasoFormat casos[] = {
      {"0.0", -0.04, "0,0"}, {"#0.0", -0.04, "0,0"}, {"0", -0.4, "0"},
      {"###", -0.4, ""},     {"0.00", -0.0, "0,00"}, {"#,##0.00", -0.001, "0,00"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(FormatFloat(c.formato, c.valor), c.esperado) << c.formato << " " << c.valor;
}

TEST(FormatFloat, PatternsUnderPointSeparator) {
  ComFormato ponto(kPonto);
  const CasoFormat casos[] = {
      {"#0.0", 12.34, "12.3"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"000.0", 12.5, "012.5"},
      {"0.000E+00", 1234, "1.234E+03"},
  };
  for (const auto& c : casos) EXPECT_EQ(FormatFloat(c.formato, c.valor), c.esperado) << c.formato;
}

TEST(FormatFloat, NotFiniteValues) {
  EXPECT_EQ(FormatFloat("#0.0", std::numeric_limits<double>::quiet_NaN()), "NAN");
  EXPECT_EQ(FormatFloat("#0.0", std::numeric_limits<double>::infinity()), "INF");
  EXPECT_EQ(FormatFloat("#0.0", -std::numeric_limits<double>::infinity()), "-INF");
}

// precisao counts significant digits. digitos counts decimals for ffFixed and ffNumber, but the
// least number of exponent digits for ffExponent and ffGeneral: 1.5e-7 with 3 gives 1,5E-007.
struct CasoStrF {
  double valor;
  TFloatFormat formato;
  int precisao;
  int digitos;
  const char* esperado;
};

TEST(FloatToStrF, FormatsWithPrecisionAndDigits) {
  ComFormato pt(kPtBr);
  using enum TFloatFormat;
  // The value is cut to precisao significant digits first and laid out afterwards: 1.234 with 2
  // and 2 becomes 1.2 and then 1,20. ffGeneral changes to an exponent when the integer part needs
  // more digits than precisao, so with 4 digits 1234 stays as it is and 123456 gives 1,235E5, and
  // also for small values, between 0.0001 and 0.00001.
  const CasoStrF casos[] = {
      {1.234, ffFixed, 2, 2, "1,20"},  // two significant digits, two decimals
      {-0.153, ffFixed, 2, 2, "-0,15"},
      {45.3, ffFixed, 5, 1, "45,3"},
      {3.456, ffFixed, 5, 1, "3,5"},
      {2.5, ffFixed, 15, 0, "3"},
      {0, ffFixed, 5, 2, "0,00"},
      {-0.001, ffFixed, 5, 2, "0,00"},
      {12345.6, ffFixed, 5, 0, "12346"},
      {123456.7, ffFixed, 5, 1, "1,2346E5"},  // more integer digits than the precision
      {1234567.891, ffNumber, 15, 2, "1.234.567,89"},
      {-1234.5, ffNumber, 15, 1, "-1.234,5"},
      {999, ffNumber, 15, 0, "999"},
      {1.5, ffGeneral, 15, 0, "1,5"},
      {100, ffGeneral, 15, 0, "100"},
      {-2.5, ffGeneral, 15, 2, "-2,5"},
      {0.1, ffGeneral, 15, 0, "0,1"},
      {1.0 / 3, ffGeneral, 15, 0, "0,333333333333333"},
      {0.0001, ffGeneral, 15, 0, "0,0001"},
      {0.00001, ffGeneral, 15, 0, "1E-5"},
      {1e20, ffGeneral, 15, 0, "1E20"},
      {1.5e-7, ffGeneral, 15, 3, "1,5E-007"},
      {123456, ffGeneral, 4, 0, "1,235E5"},
      {1234, ffGeneral, 4, 0, "1234"},
      {0, ffGeneral, 15, 0, "0"},
      {1234.5, ffExponent, 4, 2, "1,235E+03"},
      {-0.00123, ffExponent, 3, 0, "-1,23E-3"},
      {0, ffExponent, 3, 2, "0,00E+00"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(FloatToStrF(c.valor, c.formato, c.precisao, c.digitos), c.esperado)
        << c.valor << " format " << int(c.formato) << " " << c.precisao << "/" << c.digitos;
}

TEST(FloatToStr, FifteenSignificantDigits) {
  ComFormato pt(kPtBr);
  // The sum is held as 0.30000000000000004; fifteen digits hide the tail. Below, 999999999999999
  // just fits into fifteen digits, while 1e15 needs sixteen and turns to an exponent.
  EXPECT_EQ(FloatToStr(0.1 + 0.2), "0,3");
  EXPECT_EQ(FloatToStr(1.1), "1,1");
  EXPECT_EQ(FloatToStr(double(12.5f)), "12,5");
  EXPECT_EQ(FloatToStr(999999999999999.0), "999999999999999");
  EXPECT_EQ(FloatToStr(1e15), "1E15");
  EXPECT_EQ(FloatToStr(-75), "-75");
  // Overrides pt for the rest of the scope. Destructors run in reverse order, so the separators
  // return to pt's first and then to those from before the test.
  ComFormato ponto(kPonto);
  EXPECT_EQ(FloatToStr(1.75), "1.75");
  EXPECT_EQ(IntToStr(-123456789012LL), "-123456789012");
}

TEST(Rounding, TruncRoundAndArredonda) {
  struct Caso {
    double valor;
    std::int64_t trunc, round, arredonda;
  };
  // Round sends ties to the even neighbour, so 0.5 gives 0 and 2.5 gives 2. The arredonda column
  // equals Trunc(valor + 0.5): 2.5 gives 3, but -2.6 becomes -2.1 and gives -2, so negative values
  // do not mirror positive ones.
  const Caso casos[] = {
      {0.5, 0, 0, 1},     {1.5, 1, 2, 2},     {2.5, 2, 2, 3},     {2.6, 2, 3, 3},     {-0.5, 0, 0, 0},
      {-1.5, -1, -2, -1}, {-2.5, -2, -2, -2}, {-2.6, -2, -3, -2}, {-2.7, -2, -3, -2}, {7, 7, 7, 7},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(Trunc(c.valor), c.trunc) << c.valor;
    EXPECT_EQ(Round(c.valor), c.round) << c.valor;
    EXPECT_EQ(Arredonda(c.valor), c.arredonda) << c.valor;
  }
  // Converting NaN or an out-of-range double to an integer is undefined in C++, so Trunc has to
  // settle these cases itself: 0 for NaN, the nearest limit otherwise.
  EXPECT_EQ(Trunc(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(Trunc(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(Trunc(-1e300), std::numeric_limits<std::int64_t>::min());
}

TEST(StrToFloat, AcceptsPointAndCommaWhateverTheLocale) {
  for (const FormatoLocal& f : {kPtBr, kPonto}) {
    ComFormato fixo(f);
    const std::pair<const char*, double> bons[] = {
        {"1,5", 1.5},  {"1.5", 1.5},      {" 2,25 ", 2.25}, {"-3", -3}, {"+4,0", 4},
        {"1e3", 1000}, {"1,5E-2", 0.015}, {",5", 0.5},      {"5,", 5},  {"0", 0},
        {"3e38", 3e38}, {"-3e38", -3e38},
    };
    for (const auto& [texto, valor] : bons) {
      EXPECT_DOUBLE_EQ(StrToFloat(texto), valor) << texto;
      // No row has the value -1, so a match shows that the output was really written.
      double lido = -1;
      EXPECT_TRUE(TryStrToFloat(texto, lido)) << texto;
      EXPECT_DOUBLE_EQ(lido, valor);
    }
    // A point and a comma together are refused, as in 1.234,5: either may be the decimal mark, and
    // thousands separators are not accepted in input.
    for (const char* texto :
         {"", " ", "abc", "1,2,3", "1.2.3", "1.234,5", "1,5x", "--1", "1e", "NaN", "INF", ",", "1 5",
          // beyond single precision, the program's
          "1e300", "-4e38", "1e999"}) {
      double lido = 42;
      EXPECT_FALSE(TryStrToFloat(texto, lido)) << texto;
      EXPECT_EQ(lido, 42) << "failed parse must not touch the output";
      EXPECT_THROW(StrToFloat(texto), EConvertError) << texto;
      EXPECT_EQ(StrToFloatDef(texto, -7.5), -7.5);
    }
  }
  try {
    StrToFloat("abc");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Mensagem(), QString::fromUtf8("'abc' não é um valor de ponto flutuante válido"));
    EXPECT_STREQ(e.what(), "'abc' não é um valor de ponto flutuante válido");
  }
}

TEST(StrToInt, DecimalAndHexadecimal) {
  const std::pair<const char*, int> bons[] = {
      {"42", 42},
      {" -7 ", -7},
      {"+3", 3},
      {"$FF", 255},
      {"0x10", 16},
      {"-2147483648", -2147483648},
      {"2147483647", 2147483647},
  };
  for (const auto& [texto, valor] : bons) EXPECT_EQ(StrToInt(texto), valor) << texto;
  // Includes the values one step outside the 32-bit range, a $ without digits, and Arabic-Indic
  // digits, which a Unicode-aware digit test would let through.
  for (const char* texto : {"", "4.2", "abc", "2147483648", "-2147483649", "$", "1 2", "١٢"}) {
    EXPECT_THROW(StrToInt(texto), EConvertError) << texto;
    EXPECT_EQ(StrToIntDef(texto, -1), -1) << texto;
  }
  try {
    StrToInt("x1");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Mensagem(), QString::fromUtf8("'x1' não é um valor inteiro válido"));
  }
}

TEST(TDateTime, EncodeDateCountsDaysFromThe30thOfDecember1899) {
  struct Caso {
    int ano, mes, dia;
    double valor;
  };
  const Caso casos[] = {
      {1899, 12, 30, 0},   {1899, 12, 31, 1},    {1900, 1, 1, 2},    {1899, 12, 29, -1},
      {2000, 1, 1, 36526}, {2024, 2, 29, 45351}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(EncodeDate(c.ano, c.mes, c.dia), c.valor) << c.ano << "-" << c.mes << "-" << c.dia;
    int a, m, d;
    DecodeDate(c.valor, a, m, d);
    EXPECT_EQ(a * 10000 + m * 100 + d, c.ano * 10000 + c.mes * 100 + c.dia);
  }
  for (auto [a, m, d] :
       {std::tuple{2023, 2, 29}, {2024, 13, 1}, {2024, 0, 1}, {0, 1, 1}, {2024, 4, 31}, {10000, 1, 1}})
    EXPECT_THROW(EncodeDate(a, m, d), EConvertError);
}

TEST(TDateTime, DecodeDateAgreesWithQtCalendarOverTheWholeRange) {
  const QDate base(1899, 12, 30);
  // Runs from 1 January of year 1 to 31 December 9999. Steps of 97 days reach changing days and
  // months while keeping the run to about 37,650 dates.
  for (int n = -693593; n <= 2958465; n += 97) {
    int a, m, d;
    // The whole part is the day and the fraction counts forward on both sides of zero, so 18:00 on
    // day -5 is -5.75 and not -4.25.
    DecodeDate(n < 0 ? n - 0.75 : n + 0.75, a, m, d);  // time of day 18:00
    ASSERT_EQ(QDate(a, m, d), base.addDays(n)) << n;
    ASSERT_EQ(EncodeDate(a, m, d), n);
  }
}

TEST(TDateTime, TimeOfDayAndNegativeValues) {
  const TDateTime t = EncodeTime(13, 45, 30, 250);
  int h, n, s, ms;
  DecodeTime(t, h, n, s, ms);
  EXPECT_EQ(std::tuple(h, n, s, ms), std::tuple(13, 45, 30, 250));
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);

  // A whisker before midnight rounds to the next day, not to 24:00.
  int a, m, d;
  // The gap to midnight is 1e-10 of a day, about 0.009 ms, which rounds away at millisecond
  // resolution. Both functions must carry alike, or the result would be midnight of the wrong day.
  DecodeDate(1.9999999999, a, m, d);
  DecodeTime(1.9999999999, h, n, s, ms);
  EXPECT_EQ(QDate(a, m, d), QDate(1900, 1, 1));
  EXPECT_EQ(std::tuple(h, n, s, ms), std::tuple(0, 0, 0, 0));

  // Before the epoch the time of day is the fraction counted forward.
  DecodeDate(-1.25, a, m, d);
  // Day -1 is 29 December 1899 and 0.25 of a day is 6 hours; rounding down to -2 would give the
  // wrong date.
  DecodeTime(-1.25, h, n, s, ms);
  EXPECT_EQ(QDate(a, m, d), QDate(1899, 12, 29));
  EXPECT_EQ(h, 6);

  const QDateTime instante(QDate(2024, 3, 5), QTime(7, 8, 9, 45));
  EXPECT_EQ(ParaQDateTime(DeQDateTime(instante)), instante);
  EXPECT_EQ(ParaQDateTime(DeQDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0)))),
            QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
  EXPECT_DOUBLE_EQ(DeQDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
  EXPECT_LE(std::abs(Now() - DeQDateTime(QDateTime::currentDateTime())), 1.0 / 86400);
  EXPECT_EQ(Date(), std::trunc(Now()));
}

TEST(FormatDateTime, PatternsOfTheSystem) {
  ComFormato pt(kPtBr);
  const TDateTime instante = EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 45);
  // The parts of the instant have one digit each, apart from the year and the milliseconds, so d
  // and dd or h and hh give different text. Quoted text is copied as it stands.
  const std::pair<const char*, const char*> casos[] = {
      {"dd/mm/yyyy hh:nn:ss", "05/03/2024 07:08:09"},
      {"d/m/yy h:n:s", "5/3/24 7:8:9"},
      {"yyyymmdd", "20240305"},
      {"hhmmss", "070809"},  // m right after h is minutes
      {"YYYYMMDD_hhmmss", "20240305_070809"},
      {"nn:ss", "08:09"},
      {"hh:mm", "07:08"},
      {"mm:ss", "03:09"},  // m without an h before it is the month
      {"hh:nn:ss.zzz", "07:08:09.045"},
      {"'Hora:' hh", "Hora: 07"},
      {"\"dd\" dd", "dd 05"},
  };
  for (const auto& [formato, esperado] : casos)
    EXPECT_EQ(FormatDateTime(formato, instante), esperado) << formato;
  EXPECT_EQ(DateToStr(instante), "05/03/2024");
  EXPECT_EQ(TimeToStr(instante), "07:08:09");
  EXPECT_EQ(DateTimeToStr(instante), "05/03/2024 07:08:09");
  // At exact midnight the time part is left out.
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), "05/03/2024");

  // The / and : of a pattern stand for the date and time separators and are not copied literally.
  ComFormato outro({'.', ',', '-', '.'});
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", instante), "05-03-2024 07.08");
}

TEST(StrToDate, DayMonthYear) {
  ComFormato pt(kPtBr);
  EXPECT_EQ(StrToDate("05/03/2024"), EncodeDate(2024, 3, 5));
  EXPECT_EQ(StrToDate(" 5/3/2024 "), EncodeDate(2024, 3, 5));
  const int seculo = QDate::currentDate().year() - 50;
  // Two-digit years fall in the hundred years that begin 50 years before today. In 2024 the window
  // starts at 1974, so 80 means 1980; in 2031 it starts at 1981, 1980 lies before it, and 80 means
  // 2080.
  int esperado = seculo / 100 * 100 + 80;
  if (esperado < seculo) esperado += 100;
  EXPECT_EQ(StrToDate("05/03/80"), EncodeDate(esperado, 3, 5));
  for (const char* texto :
       {"31/02/2024", "abc", "", "05/03", "05-03-2024", "5/3/2024/1", "aa/03/2024", "05/03/20245"})
    EXPECT_THROW(StrToDate(texto), EConvertError) << texto;
}

TEST(IdadeEmAnos, CompletedCalendarYears) {
  struct Caso {
    int anoN, mesN, diaN, ano, mes, dia, idade;
  };
  // A birthday counts once month and day are reached. Someone born on 29 February therefore turns
  // a year older on 1 March in common years: 4 on 28 February 2005 and 5 the day after. A date
  // before the birth gives 0, not a negative age.
  const Caso casos[] = {
      {1970, 6, 15, 2015, 6, 14, 44},  // the day before the birthday
      {1970, 6, 15, 2015, 6, 15, 45},  // on the birthday
      {1970, 6, 15, 2015, 6, 17, 45}, {1970, 6, 15, 2015, 7, 1, 45},
      {1970, 6, 15, 2016, 5, 31, 45}, {2015, 6, 15, 2015, 6, 15, 0},  // newborn
      {2015, 6, 14, 2015, 6, 15, 0},  {2015, 6, 13, 2016, 6, 12, 0},
      {1910, 3, 1, 2015, 3, 1, 105},  // past 100 no wrap
      {1915, 3, 2, 2015, 3, 1, 99},   {1915, 3, 1, 2015, 3, 1, 100},
      {2000, 2, 29, 2004, 2, 29, 4},  // 29 February birthdays
      {2000, 2, 29, 2004, 2, 28, 3},  {2000, 2, 29, 2005, 2, 28, 4},
      {2000, 2, 29, 2005, 3, 1, 5},   {2001, 3, 1, 2004, 2, 29, 2},
      {1999, 12, 31, 2000, 1, 1, 0},  {1899, 12, 29, 1999, 12, 29, 100},  // before the day count's origin
      {2015, 6, 16, 2015, 6, 15, 0},                                      // a date before the birth
  };
  for (const Caso& c : casos)
    EXPECT_EQ(IdadeEmAnos(EncodeDate(c.anoN, c.mesN, c.diaN), EncodeDate(c.ano, c.mes, c.dia)), c.idade)
        << c.diaN << "/" << c.mesN << "/" << c.anoN << " em " << c.dia << "/" << c.mes << "/" << c.ano;
  // Times of day do not move the count.
  EXPECT_EQ(IdadeEmAnos(EncodeDate(1970, 6, 15) + 0.99, EncodeDate(2015, 6, 15) + 0.01), 45);
  // Late on the eve of the birthday the age must still be 44; rounding the day count would make it
  // 45.
  EXPECT_EQ(IdadeEmAnos(EncodeDate(1970, 6, 15), EncodeDate(2015, 6, 14) + 0.99), 44);
}

TEST(Formato, SeparatorsReadFromAnotherThreadAreNeverMixed) {
  ComFormato pt(kPtBr);
  std::atomic<bool> parar{false};
  std::atomic<int> misturados{0};
  std::thread leitor([&] {
    while (!parar) {
      // This value shows both separators at once, so taking one from each setting would give
      // 1.234.5 or 1,234,5 and be counted.
      const QString t = FormatFloat("#,##0.0", 1234.5);
      if (t != "1.234,5" && t != "1,234.5") ++misturados;
    }
  });
  for (int i = 0; i < 20000; ++i) DefineFormato(i % 2 ? kPtBr : kPonto);
  parar = true;
  // Joining comes before the counter is read and before pt restores the separators; a thread still
  // joinable at its destructor would end the program.
  leitor.join();
  EXPECT_EQ(misturados, 0);
}

}  // namespace
