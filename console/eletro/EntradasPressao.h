#pragma once

#include <QString>

// A digit typed into a numeric entry: the text the entry would show (digit at
// the caret, selection replaced) checked against the range.
struct TeclaNumerica {
  bool ForaDeFaixa = false;
  QString Texto;     // new text when in range
  int Cursor = 0;    // new caret when in range
};
TeclaNumerica DigitoNumerico(const QString& texto, int cursor, int inicioSelecao, int tamanhoSelecao, QChar digito,
                             int minimo, int maximo);
QString MensagemForaDeFaixa(int minimo, int maximo);

// Text of a pressure entry after a change (typing or pasting): the value it holds,
// or false when the text is not a whole number in 0..maximo.
bool ValorDaEntrada(const QString& texto, int maximo, int& valor);

// The "<" and ">" arrows of the pressure entries.
int PressaoAnterior(int valor, int passo);
int PressaoProxima(int valor, int passo);
// The Borg arrows (7..20).
int BorgAnterior(int valor);
int BorgProximo(int valor);
