/*
 * Converts between a column's stored value, its text and its numeric forms. Value() reads the
 * dataset's current row by indice_, and DefineValorCampo writes it. Written values pass through
 * Converte, which brings them to the column's type; Clear and raw blob bytes go straight to the
 * dataset. Typed text takes the path SetText, SetAsString, ValorDoTexto, unless OnSetText takes it
 * over, and a text refused there throws before the dataset is touched. Numeric date forms rest on
 * ParaTDateTime and DeTDateTime, which must stay inverse to each other.
 */
#include "TField.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "EDatabaseError.h"
#include "Numbers.h"
#include "TClientDataSet.h"

namespace {

// Day zero of TDateTime; a time without a date is placed on it, so its whole part is 0.
const QDate DataBase(1899, 12, 30);
constexpr qint64 MsPorDia = 86400000;

QString FormatoData() { return "dd/MM/yyyy"; }
QString FormatoHora() { return "HH:mm:ss"; }

QString NumeroComoTexto(double valor) {
  // Fifteen significant digits hide binary noise: 0.1 + 0.2 gives "0,3", not
  // "0,30000000000000004".
  QString texto = QString::number(valor, 'g', 15);
  return texto.replace('.', ',');
}

// At most n characters (code points) of a text.
QString CortaNoTamanho(const QString& texto, int n) {
  int caracteres = 0;
  for (int i = 0; i < texto.size(); ++i) {
    if (caracteres == n) return texto.left(i);
    // A surrogate pair counts as one character and is not split: for n = 2, a letter, an emoji and
    // a letter are cut after three QChars, keeping the emoji whole.
    if (texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate()) ++i;
    ++caracteres;
  }
  return texto;
}

double TextoComoNumero(const QString& texto, const QString& campo) {
  bool ok = false;
  // Comma and point both serve as decimal mark, so "1,5" and "1.5" give 1.5. Thousands separators
  // are refused: "1.234,5" becomes "1.234.5", which does not parse.
  const double valor = QString(texto).trimmed().replace(',', '.').toDouble(&ok);
  // Beyond single precision, in which the program computes, a number would be infinite.
  if (!ok || !std::isfinite(static_cast<float>(valor)))
    throw EDatabaseError("'" + texto + "' não é um valor válido para o campo " + campo);
  return valor;
}

// Decimal digits only, within the column's range: no fraction, exponent or rounding.
int TextoComoInteiro(const QString& texto, const QString& campo, TFieldType tipo) {
  bool ok = false;
  // Read as 64 bits so that the range test below sees the real number: "40000" parses, then fails
  // for a smallint, whose maximum is 32767.
  const qlonglong valor = texto.trimmed().toLongLong(&ok, 10);
  const qlonglong minimo = tipo == TFieldType::ftSmallint ? std::numeric_limits<qint16>::min()
                                                          : std::numeric_limits<qint32>::min();
  const qlonglong maximo = tipo == TFieldType::ftSmallint ? std::numeric_limits<qint16>::max()
                                                          : std::numeric_limits<qint32>::max();
  if (!ok || valor < minimo || valor > maximo)
    throw EDatabaseError("'" + texto + "' não é um valor inteiro válido para o campo " + campo);
  return static_cast<int>(valor);
}

// Exactly "dd/mm/yyyy", "hh:nn:ss" (or "hh:nn" for a time) and "dd/mm/yyyy hh:nn:ss" (or the
// date alone); an invalid part is never taken as midnight or as a default date.
QDate LeData(const QString& texto) {
  static const QRegularExpression forma("^[0-9]{2}/[0-9]{2}/[0-9]{4}$");
  // The pattern fixes the shape and fromString checks the calendar: "31/02/2024" matches but
  // yields an invalid date.
  return forma.match(texto).hasMatch() ? QDate::fromString(texto, FormatoData()) : QDate();
}

QTime LeHora(const QString& texto, bool aceitaMinutos) {
  static const QRegularExpression segundos("^[0-9]{2}:[0-9]{2}:[0-9]{2}$");
  static const QRegularExpression minutos("^[0-9]{2}:[0-9]{2}$");
  if (segundos.match(texto).hasMatch()) return QTime::fromString(texto, FormatoHora());
  if (aceitaMinutos && minutos.match(texto).hasMatch()) return QTime::fromString(texto, "HH:mm");
  return {};
}

// Returns an invalid QDateTime when a part fails, which ValorDoTexto turns into an error.
QDateTime LeDataHora(const QString& texto, TFieldType tipo) {
  if (tipo == TFieldType::ftTime) {
    const QTime hora = LeHora(texto, true);
    return hora.isValid() ? QDateTime(DataBase, hora) : QDateTime();
  }
  // Only a ftDateTime is split at the space; a ftDate text with a time attached stays whole and
  // fails the date pattern.
  const qsizetype espaco = tipo == TFieldType::ftDateTime ? texto.indexOf(' ') : -1;
  const QDate data = LeData(espaco < 0 ? texto : texto.left(espaco));
  // A missing time means midnight, but a time that is present needs its seconds: "01/02/2024
  // 10:30" is refused.
  const QTime hora = espaco < 0 ? QTime(0, 0) : LeHora(texto.mid(espaco + 1), false);
  return data.isValid() && hora.isValid() ? QDateTime(data, hora) : QDateTime();
}

// The value a text stands for in a column of this type; a text the column can't take throws.
QVariant ValorDoTexto(TFieldType tipo, const QString& texto, const QString& campo) {
  switch (tipo) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
      return TextoComoInteiro(texto, campo, tipo);
    case TFieldType::ftFloat:
      return TextoComoNumero(texto, campo);
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: {
      // The three date types share a QDateTime here; Converte later keeps just the date or the
      // time.
      const QDateTime lido = LeDataHora(texto.trimmed(), tipo);
      if (!lido.isValid())
        throw EDatabaseError("'" + texto + "' não é uma data ou hora válida para o campo " + campo);
      return lido;
    }
    default:
      return texto;
  }
}

}  // namespace

TDateTime ParaTDateTime(const QDateTime& valor) {
  const qint64 dias = DataBase.daysTo(valor.date());
  const double fracao = valor.time().msecsSinceStartOfDay() / double(MsPorDia);
  // Before day zero the fraction is subtracted, because it counts the time of day forward whatever
  // the sign: 29/12/1899 06:00 is day -1 plus 0.25 of a day and gives -1.25, while 31/12/1899
  // 06:00 gives 1.25.
  return dias >= 0 ? dias + fracao : dias - fracao;
}

QDateTime DeTDateTime(TDateTime valor) {
  // Truncation, not floor, undoes ParaTDateTime: -1.25 splits into day -1 and 0.25, giving
  // 29/12/1899 06:00.
  const double inteiro = std::trunc(valor);
  const qint64 ms = std::llround(std::fabs(valor - inteiro) * MsPorDia);
  QDate data = DataBase.addDays(static_cast<qint64>(inteiro));
  // Rounding can reach a full day, which QTime cannot hold: 1.9999999999 rounds to 86400000 ms and
  // becomes day 2 at midnight.
  if (ms >= MsPorDia) return QDateTime(data.addDays(1), QTime(0, 0));
  return QDateTime(data, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

TField::TField(TClientDataSet* dataSet, int indice, QString nome, TFieldType tipo, int tamanho,
               bool calculado)
    : FieldName(std::move(nome)),
      DataType(tipo),
      Size(tamanho),
      Calculated(calculado),
      dataSet_(dataSet),
      indice_(indice) {}

QVariant TField::Value() const { return dataSet_->ValorCampo(indice_); }

// Conversion comes first, so when it throws the stored value is unchanged.
void TField::SetValue(const QVariant& valor) { dataSet_->DefineValorCampo(indice_, Converte(valor)); }

bool TField::IsNull() const { return Value().isNull(); }

void TField::Clear() { dataSet_->DefineValorCampo(indice_, QVariant()); }

// Gives the value the type the column stores. Text for a number is parsed strictly and may throw,
// other sources use QVariant's own conversion, and NULL passes for each type.
QVariant TField::Converte(const QVariant& valor) const {
  if (valor.isNull() || !valor.isValid()) return {};
  switch (DataType) {
    case TFieldType::ftString: {
      // A text keeps at most the column's characters, as the database would refuse more.
      const QString texto = Size > 0 ? CortaNoTamanho(valor.toString(), Size) : valor.toString();
      return texto.isEmpty() && !MantemTextoVazio ? QVariant() : QVariant(texto);
    }
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
      if (valor.typeId() == QMetaType::QString) return ValorDoTexto(DataType, valor.toString(), FieldName);
      return valor.toInt();
    case TFieldType::ftFloat:
      if (valor.typeId() == QMetaType::QString) return ValorDoTexto(DataType, valor.toString(), FieldName);
      return valor.toDouble();
    case TFieldType::ftDate:
      // The time part is dropped here, as the date part is for ftTime below; parsed text and
      // SetAsDateTime both arrive as QDateTime.
      if (valor.typeId() == QMetaType::QDateTime) return valor.toDateTime().date();
      return valor.toDate();
    case TFieldType::ftTime:
      if (valor.typeId() == QMetaType::QDateTime) return valor.toDateTime().time();
      return valor.toTime();
    case TFieldType::ftDateTime:
      // A plain date becomes midnight of that day.
      if (valor.typeId() == QMetaType::QDate) return QDateTime(valor.toDate(), QTime(0, 0));
      return valor.toDateTime();
    case TFieldType::ftBlob:
      return valor.toByteArray();
  }
  return {};
}

QString TField::AsString() const {
  const QVariant valor = Value();
  if (valor.isNull()) return {};
  switch (DataType) {
    case TFieldType::ftFloat:
      return NumeroComoTexto(valor.toDouble());
    case TFieldType::ftDate:
      return valor.toDate().toString(FormatoData());
    case TFieldType::ftTime:
      return valor.toTime().toString(FormatoHora());
    case TFieldType::ftDateTime:
      return valor.toDateTime().toString(FormatoData() + " " + FormatoHora());
    case TFieldType::ftBlob:
      return QString::fromLatin1(valor.toByteArray());
    default:
      return valor.toString();
  }
}

// NULL reads as 0, so callers who must tell them apart ask IsNull. Fractions round half away from
// zero, 2.5 to 3 and -2.5 to -3; a text that is not a number throws.
int TField::AsInteger() const {
  const QVariant valor = Value();
  if (valor.isNull()) return 0;
  if (DataType == TFieldType::ftFloat) return static_cast<int>(std::lround(valor.toDouble()));
  if (DataType == TFieldType::ftString)
    return static_cast<int>(std::lround(TextoComoNumero(valor.toString(), FieldName)));
  return valor.toInt();
}

double TField::AsFloat() const {
  const QVariant valor = Value();
  if (valor.isNull()) return 0.0;
  switch (DataType) {
    case TFieldType::ftString:
      return TextoComoNumero(valor.toString(), FieldName);
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
      // AsFloat and AsDateTime call each other for the types they do not handle. The date types
      // must stay listed in both switches, or the two would recurse without end.
      return AsDateTime();
    default:
      return valor.toDouble();
  }
}

TDateTime TField::AsDateTime() const {
  const QVariant valor = Value();
  if (valor.isNull()) return 0.0;
  switch (DataType) {
    case TFieldType::ftDate:
      return ParaTDateTime(QDateTime(valor.toDate(), QTime(0, 0)));
    case TFieldType::ftTime:
      // A time is a fraction of a day: 18:00 gives 0.75.
      return valor.toTime().msecsSinceStartOfDay() / double(MsPorDia);
    case TFieldType::ftDateTime:
      return ParaTDateTime(valor.toDateTime());
    default:
      return AsFloat();
  }
}

QByteArray TField::AsBytes() const {
  const QVariant valor = Value();
  if (valor.isNull()) return {};
  return DataType == TFieldType::ftBlob ? valor.toByteArray() : AsString().toUtf8();
}

void TField::SetAsString(const QString& valor) {
  switch (DataType) {
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: {
      const QString texto = valor.trimmed();
      // Blank text means NULL; passed on, it would be refused as an invalid date.
      if (texto.isEmpty()) return Clear();
      return SetValue(ValorDoTexto(DataType, texto, FieldName));
    }
    case TFieldType::ftBlob:
      return SetValue(valor.toUtf8());
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftFloat:
      // An empty text clears a number.
      if (valor.trimmed().isEmpty()) return Clear();
      return SetValue(valor);
    default:
      return SetValue(valor);
  }
}

// Runs the same parse as a write and discards the result. Blank text passes because SetAsString
// clears the field for it; text and blob columns accept whatever they get.
void TField::ConfereTexto(TFieldType tipo, const QString& campo, const QString& texto) {
  if (!texto.trimmed().isEmpty()) ValorDoTexto(tipo, texto, campo);
}

void TField::SetAsInteger(int valor) { SetValue(valor); }

// Takes the number to the column's own kind: text with a decimal comma, a rounded integer, or a
// date from its TDateTime value.
void TField::SetAsFloat(double valor) {
  if (DataType == TFieldType::ftString) return SetValue(NumeroComoTexto(valor));
  if (DataType == TFieldType::ftSmallint || DataType == TFieldType::ftInteger)
    return SetValue(static_cast<int>(std::lround(valor)));
  if (DataType == TFieldType::ftDate || DataType == TFieldType::ftTime || DataType == TFieldType::ftDateTime)
    return SetAsDateTime(valor);
  SetValue(valor);
}

// Converte then reduces the QDateTime to what a date or time column stores.
void TField::SetAsDateTime(TDateTime valor) { SetValue(DeTDateTime(valor)); }

void TField::SetAsBytes(const QByteArray& valor) {
  // Blob bytes are stored untouched; other types read them as UTF-8 text and convert that.
  dataSet_->DefineValorCampo(
      indice_, DataType == TFieldType::ftBlob ? QVariant(valor) : Converte(QString::fromUtf8(valor)));
}

QString TField::Formatado(const QString& formato) const {
  // NULL must leave here as empty text: AsFloat would turn it into 0 and the pattern would show a
  // number.
  if (formato.isEmpty() || IsNull()) return AsString();
  switch (DataType) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftFloat:
      return FormatFloat(formato, AsFloat());
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
      return FormatDateTime(formato, AsDateTime());
    default:
      return AsString();
  }
}

QString TField::Text() const {
  // A number without an edit format is edited as it is shown.
  const bool numero = DataType == TFieldType::ftSmallint || DataType == TFieldType::ftInteger ||
                      DataType == TFieldType::ftFloat;
  QString texto = Formatado(EditFormat.isEmpty() && numero ? DisplayFormat : EditFormat);
  // The handler receives the formatted text and may replace it; false tells it that this is the
  // edit text. The cast is there because handlers take a non-const field.
  if (OnGetText) OnGetText(const_cast<TField&>(*this), texto, false);
  return texto;
}

QString TField::DisplayText() const {
  QString texto = Formatado(DisplayFormat);
  if (OnGetText) OnGetText(const_cast<TField&>(*this), texto, true);
  return texto;
}

void TField::SetText(const QString& texto) {
  if (OnSetText)
    OnSetText(*this, texto);
  else
    SetAsString(texto);
}
