#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Read-only view of a dataset's rows, as the plot object walks them. The names follow
// the client datasets: RecNo is 1-based (-1 when empty); Next past the last row sets
// Eof and stays on it; Prior stays on the first row.
class ICursorDados {
 public:
  virtual ~ICursorDados() = default;
  virtual int RecordCount() const = 0;
  virtual int RecNo() const = 0;
  virtual void SetRecNo(int n) = 0;
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual void Prior() = 0;
  virtual bool Eof() const = 0;
  // Value of a column at the current row; 0 when null or when there is no row.
  virtual double AsFloat(const QString& campo) const = 0;
  // Whether the column is null (not measured) at the current row; false when there is no row.
  virtual bool IsNull(const QString& campo) const = 0;
};

// A column of a cursor: what a plot series reads.
struct TCampoCursor {
  ICursorDados* Dados = nullptr;
  QString Nome;
  bool Valido() const { return Dados != nullptr; }
  double AsFloat() const { return Dados ? Dados->AsFloat(Nome) : 0; }
  bool IsNull() const { return Dados && Dados->IsNull(Nome); }
  bool E(const char* nome) const { return Nome.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0; }
};

// Rows kept in memory.
class TCursorMemoria : public ICursorDados {
 public:
  explicit TCursorMemoria(QStringList colunas);
  void AdicionaLinha(const QVector<QVariant>& valores);  // one value per column; becomes current
  void AlteraValor(int recNo, const QString& campo, const QVariant& valor);

  int RecordCount() const override { return static_cast<int>(linhas_.size()); }
  int RecNo() const override { return linhas_.isEmpty() ? -1 : atual_ + 1; }
  void SetRecNo(int n) override;
  void First() override;
  void Next() override;
  void Prior() override;
  bool Eof() const override { return eof_; }
  double AsFloat(const QString& campo) const override;
  bool IsNull(const QString& campo) const override;

 private:
  int Coluna(const QString& campo) const;
  QStringList colunas_;
  QVector<QVector<QVariant>> linhas_;
  int atual_ = 0;
  bool eof_ = true;
};
