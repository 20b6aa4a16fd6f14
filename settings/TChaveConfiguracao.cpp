#include "TChaveConfiguracao.h"

#include <cmath>
#include <limits>

namespace {
template <class... F>
struct Visitante : F... {
  using F::operator()...;
};
template <class... F>
Visitante(F...) -> Visitante<F...>;  // clang 14 has no deduction for aggregates

bool LeInteiro(const QString& texto, int& valor) {
  bool ok = false;
  valor = texto.trimmed().toInt(&ok, 10);
  return ok;
}

// The nearest integer to value x 1000, kept inside 32 bits.
int ParaMilesimos(float valor) {
  const double milesimos = std::round(static_cast<double>(valor) * 1000.0);
  if (!(milesimos >= std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (milesimos > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(milesimos);
}
}  // namespace

QString TChaveConfiguracao::TextoDoCampo() const {
  return std::visit(Visitante{
                        [&](TAtomico<int>* c) { return QString::number(static_cast<int>(*c)); },
                        [&](TAtomico<bool>* c) { return QString(*c ? "1" : "0"); },
                        [&](TAtomico<float>* c) { return QString::number(ParaMilesimos(*c)); },
                        [&](QString* c) { return *c; },
                        [&](QByteArray* c) { return QString::fromLatin1(*c); },
                        [&](const TAcessorInteiro& c) {
                          return Tipo == TTipoChave::Booleano ? QString(c.Le() ? "1" : "0")
                                                              : QString::number(c.Le());
                        },
                    },
                    Campo);
}

TChaveConfiguracao::Leitura TChaveConfiguracao::DefineDoTexto(const QString& texto) const {
  if (Tipo == TTipoChave::Texto) {
    *std::get<QString*>(Campo) = texto;
    return Leitura::Aceita;
  }
  if (Tipo == TTipoChave::Texto8) {
    *std::get<QByteArray*>(Campo) = texto.toLatin1();
    return Leitura::Aceita;
  }
  int valor = 0;
  if (!LeInteiro(texto, valor)) return Leitura::NaoNumerica;
  if (valor < Minimo || valor > Maximo || (!Permitidos.isEmpty() && !Permitidos.contains(valor)))
    return Leitura::ForaDaFaixa;
  std::visit(
      Visitante{
          [&](TAtomico<int>* c) { *c = valor; },
          [&](TAtomico<bool>* c) { *c = valor != 0; },
          [&](TAtomico<float>* c) { *c = static_cast<float>(valor * 0.001); },
          [&](QString*) {},
          [&](QByteArray*) {},
          [&](const TAcessorInteiro& c) { c.Grava(Tipo == TTipoChave::Booleano ? valor != 0 : valor); },
      },
      Campo);
  return Leitura::Aceita;
}

TChaveConfiguracao ChaveInteira(const QString& secao, const QString& chave, int padrao, TCampoChave campo) {
  return {secao, chave, TTipoChave::Inteiro, QString::number(padrao), std::move(campo)};
}

TChaveConfiguracao ChaveFaixa(const QString& secao, const QString& chave, int padrao, TCampoChave campo,
                              int minimo, int maximo) {
  TChaveConfiguracao c = ChaveInteira(secao, chave, padrao, std::move(campo));
  c.Minimo = minimo;
  c.Maximo = maximo;
  return c;
}

TChaveConfiguracao ChaveBooleana(const QString& secao, const QString& chave, bool padrao, TCampoChave campo) {
  return {secao, chave, TTipoChave::Booleano, padrao ? "1" : "0", std::move(campo)};
}

TChaveConfiguracao ChaveCor(const QString& secao, const QString& chave, int padrao, TAtomico<int>* campo) {
  return {secao, chave, TTipoChave::Cor, QString::number(padrao), campo};
}

TChaveConfiguracao ChaveMilesimos(const QString& secao, const QString& chave, int padrao,
                                  TAtomico<float>* campo) {
  return {secao, chave, TTipoChave::Milesimos, QString::number(padrao), campo};
}

TChaveConfiguracao ChaveFaixaMilesimos(const QString& secao, const QString& chave, int padrao,
                                       TAtomico<float>* campo, int minimo, int maximo) {
  TChaveConfiguracao c = ChaveMilesimos(secao, chave, padrao, campo);
  c.Minimo = minimo;
  c.Maximo = maximo;
  return c;
}

TChaveConfiguracao ChaveTexto(const QString& secao, const QString& chave, const QString& padrao,
                              QString* campo) {
  return {secao, chave, TTipoChave::Texto, padrao, campo};
}
