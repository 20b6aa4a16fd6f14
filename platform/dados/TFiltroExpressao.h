#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

// A dataset filter expression: comparisons (= <> < > <= >=) of field names
// with quoted texts, numbers or other fields, IS [NOT] NULL, joined with AND,
// OR, NOT and parentheses. Field names are case-insensitive; text comparisons
// are case-sensitive.
class TFiltroExpressao {
 public:
  // Throws EDatabaseError when the text is malformed.
  explicit TFiltroExpressao(const QString& texto);
  ~TFiltroExpressao();
  using LeitorCampo = std::function<QVariant(const QString& campo)>;
  bool Avalia(const LeitorCampo& campo) const;

  struct No;

 private:
  std::unique_ptr<No> raiz_;
};
