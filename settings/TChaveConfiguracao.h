#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <climits>
#include <functional>
#include <variant>

#include "TAtomico.h"

// How a setting is kept as registry text.
enum class TTipoChave {
  Inteiro,    // decimal, optionally negative
  Booleano,   // "1" / "0"; read as an integer, any non-zero is true
  Cor,        // decimal of the 0x00BBGGRR value
  Milesimos,  // decimal of value x 1000, held as a 32-bit float
  Texto,      // as is
  Texto8,     // as is, held as 8-bit text
};

// A setting held somewhere other than a plain field (read and written as an integer).
struct TAcessorInteiro {
  std::function<int()> Le;
  std::function<void(int)> Grava;
};

using TCampoChave =
    std::variant<TAtomico<int>*, TAtomico<bool>*, TAtomico<float>*, QString*, QByteArray*, TAcessorInteiro>;

// One stored setting: where it lives in the store, its default as stored text, the
// field that holds it and the range of values that may reach that field.
struct TChaveConfiguracao {
  TChaveConfiguracao(QString secao, QString chave, TTipoChave tipo, QString padrao, TCampoChave campo)
      : Secao(std::move(secao)),
        Chave(std::move(chave)),
        Tipo(tipo),
        Padrao(std::move(padrao)),
        Campo(std::move(campo)) {}

  QString Secao;
  QString Chave;
  TTipoChave Tipo;
  QString Padrao;
  TCampoChave Campo;
  bool Salva = true;  // false: read by the loader only
  int Minimo = INT_MIN;
  int Maximo = INT_MAX;
  QList<int> Permitidos;  // when not empty, the only valid values
  QString Invalido;       // loaded instead of stored text that is not a valid value; empty: the default

  // The field formatted as the store keeps it.
  QString TextoDoCampo() const;
  enum class Leitura { Aceita, NaoNumerica, ForaDaFaixa };
  // Parses stored text into the field; the field is untouched unless the text is
  // a value of this kind inside the valid values.
  Leitura DefineDoTexto(const QString& texto) const;
};

TChaveConfiguracao ChaveInteira(const QString& secao, const QString& chave, int padrao, TCampoChave campo);
TChaveConfiguracao ChaveFaixa(const QString& secao, const QString& chave, int padrao, TCampoChave campo,
                              int minimo, int maximo);
TChaveConfiguracao ChaveBooleana(const QString& secao, const QString& chave, bool padrao, TCampoChave campo);
TChaveConfiguracao ChaveCor(const QString& secao, const QString& chave, int padrao, TAtomico<int>* campo);
TChaveConfiguracao ChaveMilesimos(const QString& secao, const QString& chave, int padrao,
                                  TAtomico<float>* campo);
// Thousandths inside minimo..maximo (both in thousandths).
TChaveConfiguracao ChaveFaixaMilesimos(const QString& secao, const QString& chave, int padrao,
                                       TAtomico<float>* campo, int minimo, int maximo);
TChaveConfiguracao ChaveTexto(const QString& secao, const QString& chave, const QString& padrao,
                              QString* campo);

// A key that other code reads and writes itself through the open settings key,
// with the default it reads it with.
struct TChaveDireta {
  const char* Secao;
  const char* Chave;
  TTipoChave Tipo;
  int Padrao;
};
