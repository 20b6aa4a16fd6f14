/*
 * Wraps a client dataset so that closed or empty tables give neutral answers instead of reaching
 * the dataset: count 0, record number -1, end of file, value 0. Moves act on the dataset's own
 * cursor, so other users of it see them.
 */
#include "CursorTabela.h"

#include "TClientDataSet.h"

int TCursorTabela::RecordCount() const { return tabela_.Active() ? tabela_.RecordCount() : 0; }
int TCursorTabela::RecNo() const { return RecordCount() > 0 ? tabela_.RecNo() : -1; }
void TCursorTabela::SetRecNo(int n) {
  if (RecordCount() > 0) tabela_.SetRecNo(n);
}
void TCursorTabela::First() {
  if (tabela_.Active()) tabela_.First();
}
void TCursorTabela::Next() {
  if (tabela_.Active()) tabela_.Next();
}
void TCursorTabela::Prior() {
  if (tabela_.Active()) tabela_.Prior();
}
bool TCursorTabela::Eof() const { return !tabela_.Active() || tabela_.Eof(); }
double TCursorTabela::AsFloat(const QString& campo) const {
  if (RecordCount() == 0) return 0;
  const TField* f = tabela_.FindField(campo);
  // A missing column and a null both read as 0; IsNull is true only for an existing null field.
  return f && !f->IsNull() ? f->AsFloat() : 0.0;
}
bool TCursorTabela::IsNull(const QString& campo) const {
  if (RecordCount() == 0) return false;
  const TField* f = tabela_.FindField(campo);
  return f && f->IsNull();
}
