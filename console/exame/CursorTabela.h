#pragma once

#include "CursorDados.h"

class TClientDataSet;

// A client dataset as the plot objects read it: the same cursor, so the plot objects see
// the row just appended as current and the rows moved to by the console.
class TCursorTabela : public ICursorDados {
 public:
  explicit TCursorTabela(TClientDataSet& tabela) : tabela_(tabela) {}
  int RecordCount() const override;
  int RecNo() const override;
  void SetRecNo(int n) override;
  void First() override;
  void Next() override;
  void Prior() override;
  bool Eof() const override;
  double AsFloat(const QString& campo) const override;
  bool IsNull(const QString& campo) const override;

 private:
  TClientDataSet& tabela_;
};
