#pragma once

#include <QChar>
#include <QString>
#include <cstdint>

#include "Types.h"

// Number and date helpers with the class library's rules. The decimal and
// thousands separators come from one injectable locale (pt_BR: ',' and '.').
struct FormatoLocal {
  QChar SeparadorDecimal = ',';
  QChar SeparadorMilhar = '.';
  QChar SeparadorData = '/';
  QChar SeparadorHora = ':';
};
const FormatoLocal& Formato();
void DefineFormato(const FormatoLocal& formato);  // any thread; readers always see one whole set

// FormatFloat patterns: '0' digit, '#' optional digit, '.' decimal point, ',' thousands,
// "E+00" exponent, ';' sections (positive;negative;zero), quoted literals. Rounds half away from zero
// on the value's 18-digit decimal text; a negative value that rounds to zero has no sign.
QString FormatFloat(const QString& formato, double valor);

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber };
QString FloatToStrF(double valor, TFloatFormat formato, int precisao, int digitos);
QString FloatToStr(double valor);  // ffGeneral, 15 significant digits
QString IntToStr(std::int64_t valor);

std::int64_t Trunc(double valor);      // NaN gives 0; out of range saturates
std::int64_t Round(double valor);      // banker's rounding (half to even)
std::int64_t Arredonda(double valor);  // trunc(valor + 0.5), the "rounded" of the rules

// Accept '.' and ',' alike as the decimal point; surrounding blanks ignored; a number
// beyond single precision is bad text. Throw EConvertError on bad text (message in
// Portuguese, names the text).
double StrToFloat(const QString& texto);
bool TryStrToFloat(const QString& texto, double& valor);
double StrToFloatDef(const QString& texto, double padrao);
int StrToInt(const QString& texto);
bool TryStrToInt(const QString& texto, int& valor);
int StrToIntDef(const QString& texto, int padrao);

class EConvertError : public std::exception {
 public:
  explicit EConvertError(QString mensagem);
  const char* what() const noexcept override { return utf8_.constData(); }
  QString Mensagem() const { return mensagem_; }

 private:
  QString mensagem_;
  QByteArray utf8_;
};

// TDateTime: days since 30/12/1899 with the time of day as fraction.
TDateTime EncodeDate(int ano, int mes, int dia);
TDateTime EncodeTime(int hora, int minuto, int segundo, int milissegundo);
void DecodeDate(TDateTime data, int& ano, int& mes, int& dia);
void DecodeTime(TDateTime data, int& hora, int& minuto, int& segundo, int& milissegundo);
TDateTime Now();
TDateTime Date();
class QDateTime;
TDateTime DeQDateTime(const QDateTime& data);
QDateTime ParaQDateTime(TDateTime data);
// FormatDateTime patterns: d dd m mm yy yyyy h hh n nn s ss z zzz, "/" and ":" take the
// locale separators, quoted text literal. As in the class library, m/mm right after h/hh
// is the minute and elsewhere the month ("mm:ss" shows the month; use "nn:ss").
QString FormatDateTime(const QString& formato, TDateTime data);
QString DateToStr(TDateTime data);  // dd/mm/yyyy
QString TimeToStr(TDateTime data);  // hh:nn:ss
QString DateTimeToStr(TDateTime data);
TDateTime StrToDate(const QString& texto);  // dd/mm/yyyy; throws EConvertError
// Completed calendar years from nascimento to data (times of day ignored). A 29 February
// birthday completes its year on 1 March in common years; a data before nascimento gives 0.
int IdadeEmAnos(TDateTime nascimento, TDateTime data);
