#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include "Types.h"

class TClientDataSet;

enum class TFieldType { ftString, ftSmallint, ftInteger, ftFloat, ftDate, ftTime, ftDateTime, ftBlob };

// One column of a client dataset's current row. Values live in the dataset;
// a field only reads and writes its column of the current row.
//
// Empty text written to a text field stores NULL, as the class library does,
// unless the field keeps empty text (a NOT NULL column whose empty text is a
// value); a longer text than the field's Size keeps its first Size characters.
// Text form of dates and times: "dd/mm/yyyy", "hh:nn:ss"; integers are decimal
// digits within the column's range and floats finite numbers.
class TField {
 public:
  TField(TClientDataSet* dataSet, int indice, QString nome, TFieldType tipo, int tamanho, bool calculado);
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  const QString FieldName;
  const TFieldType DataType;
  const int Size;
  const bool Calculated;
  bool Required = false;
  bool MantemTextoVazio = false;  // text fields: '' stays '' (read, written, searched)
  std::optional<double> MinValue;
  QString DisplayFormat;  // FormatFloat / FormatDateTime pattern of DisplayText
  QString EditFormat;     // FormatFloat pattern of Text (numbers)
  QString EditMask;       // kept for the entry widgets

  // Text shown for the value: (field, text in/out, displayText).
  std::function<void(TField&, QString&, bool)> OnGetText;
  // Text typed by the user (SetText); default stores it with SetAsString.
  std::function<void(TField&, const QString&)> OnSetText;
  // Called after a new value is stored; a throw puts the old value back.
  std::function<void(TField&)> OnValidate;

  TClientDataSet* DataSet() const { return dataSet_; }
  int Index() const { return indice_; }

  QVariant Value() const;
  void SetValue(const QVariant& valor);
  bool IsNull() const;
  void Clear();

  QString AsString() const;
  int AsInteger() const;
  double AsFloat() const;
  TDateTime AsDateTime() const;
  QByteArray AsBytes() const;
  void SetAsString(const QString& valor);
  void SetAsInteger(int valor);
  void SetAsFloat(double valor);
  void SetAsDateTime(TDateTime valor);
  void SetAsBytes(const QByteArray& valor);

  QString Text() const;         // edit text (OnGetText with displayText false)
  QString DisplayText() const;  // shown text (OnGetText with displayText true)
  void SetText(const QString& texto);

  // Throws the error SetAsString would raise for this text in a column of that type.
  static void ConfereTexto(TFieldType tipo, const QString& campo, const QString& texto);

  // Converts a value to this field's stored type (NULL stays NULL).
  QVariant Converte(const QVariant& valor) const;

 private:
  friend class TClientDataSet;
  QString Formatado(const QString& formato) const;
  TClientDataSet* dataSet_;
  int indice_;
};

// TDateTime (days since 30/12/1899) and Qt date/time values.
TDateTime ParaTDateTime(const QDateTime& valor);
QDateTime DeTDateTime(TDateTime valor);
