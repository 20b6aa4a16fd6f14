/*
 * Checks typed digits, pasted text and arrow clicks for numeric entries and works on plain values,
 * without a widget. DigitoNumerico judges a key from the text it would produce, ValorDaEntrada
 * judges a whole text after a change, and the arrow functions hold their results at fixed limits.
 */
#include "EntradasPressao.h"

#include <algorithm>

TeclaNumerica DigitoNumerico(const QString& texto, int cursor, int inicioSelecao, int tamanhoSelecao, QChar digito,
                             int minimo, int maximo) {
  TeclaNumerica r;
  QString novo = texto;
  int posicao = cursor;
  if (tamanhoSelecao > 0) {
    novo.remove(inicioSelecao, tamanhoSelecao);
    posicao = inicioSelecao;
  }
  novo.insert(posicao, digito);
  bool ok = false;
  const qlonglong n = novo.toLongLong(&ok);
  if (!ok || n < minimo || n > maximo) {
    r.ForaDeFaixa = true;
    return r;
  }
  r.Texto = QString::number(n);
  // Going through the number drops leading zeros, so the caret is capped: 5 typed after "0" makes
  // "05", shown as "5" with the caret at 1, not 2.
  r.Cursor = std::min(posicao + 1, static_cast<int>(r.Texto.size()));
  return r;
}

QString MensagemForaDeFaixa(int minimo, int maximo) {
  return "O valor digitado deve estar entre " + QString::number(minimo) + " e " + QString::number(maximo) + ".";
}

bool ValorDaEntrada(const QString& texto, int maximo, int& valor) {
  if (texto.isEmpty()) {
    valor = 0;
    return true;
  }
  // Nine digits fit an int, so toInt cannot overflow; on refusal valor keeps its earlier content.
  if (texto.size() > 9 || !std::all_of(texto.begin(), texto.end(), [](QChar c) { return c.isDigit(); }))
    return false;
  const int n = texto.toInt();
  if (n > maximo) return false;
  valor = n;
  return true;
}

int PressaoAnterior(int valor, int passo) { return valor > passo ? valor - passo : 0; }
int PressaoProxima(int valor, int passo) { return std::min(valor + passo, 300); }
int BorgAnterior(int valor) { return valor <= 7 ? 7 : valor - 1; }
int BorgProximo(int valor) { return std::min(valor + 1, 20); }
