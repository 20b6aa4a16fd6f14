#include "CursorDados.h"

#include <stdexcept>

TCursorMemoria::TCursorMemoria(QStringList colunas) : colunas_(std::move(colunas)) {}

int TCursorMemoria::Coluna(const QString& campo) const {
  for (int i = 0; i < colunas_.size(); ++i)
    if (colunas_[i].compare(campo, Qt::CaseInsensitive) == 0) return i;
  throw std::invalid_argument("campo inexistente: " + campo.toStdString());
}

void TCursorMemoria::AdicionaLinha(const QVector<QVariant>& valores) {
  QVector<QVariant> linha = valores;
  linha.resize(colunas_.size());
  linhas_.append(linha);
  atual_ = static_cast<int>(linhas_.size()) - 1;
  eof_ = false;
}

void TCursorMemoria::AlteraValor(int recNo, const QString& campo, const QVariant& valor) {
  linhas_[recNo - 1][Coluna(campo)] = valor;
}

void TCursorMemoria::SetRecNo(int n) {
  if (n < 1 || n > linhas_.size()) return;
  atual_ = n - 1;
  eof_ = false;
}

void TCursorMemoria::First() {
  atual_ = 0;
  eof_ = linhas_.isEmpty();
}

void TCursorMemoria::Next() {
  if (atual_ + 1 < linhas_.size())
    ++atual_;
  else
    eof_ = true;
}

void TCursorMemoria::Prior() {
  eof_ = false;
  if (atual_ > 0) --atual_;
}

double TCursorMemoria::AsFloat(const QString& campo) const {
  if (linhas_.isEmpty()) return 0;
  const QVariant& v = linhas_[atual_][Coluna(campo)];
  return v.isNull() ? 0 : v.toDouble();
}

bool TCursorMemoria::IsNull(const QString& campo) const {
  return !linhas_.isEmpty() && linhas_[atual_][Coluna(campo)].isNull();
}
