/*
 * Parses a filter text once into a tree and evaluates that tree for each row asked about.
 * AnalisaExpressao cuts the text into symbols, Leitor builds No nodes by recursive descent, and
 * AvaliaNo walks them, fetching field values through the caller's LeitorCampo. Syntax errors throw
 * EDatabaseError from the constructor, so Avalia works on a complete tree.
 */
#include "TFiltroExpressao.h"

#include <QDate>
#include <QDateTime>
#include <QList>

#include "EDatabaseError.h"

// E and Ou use both children and Nao just a. The other kinds are leaves: comparisons use both
// operands and the operator, null tests the left operand alone.
struct TFiltroExpressao::No {
  enum Tipo { E, Ou, Nao, Comparacao, Nulo, NaoNulo } tipo = Comparacao;
  std::unique_ptr<No> a, b;
  QString operador;
  // Operands: a field name, or a literal.
  bool campoEsq = false, campoDir = false;
  // Holds the field's name when the matching flag is set, else the literal itself.
  QVariant esq, dir;
};

namespace {

struct Simbolo {
  enum Tipo { Nome, Texto, Numero, Operador, Abre, Fecha, Fim } tipo;
  QString texto;
};

QList<Simbolo> AnalisaExpressao(const QString& s) {
  QList<Simbolo> lista;
  int i = 0;
  while (i < s.size()) {
    const QChar c = s[i];
    if (c.isSpace()) {
      ++i;
    } else if (c == '\'') {
      QString texto;
      ++i;
      for (;;) {
        if (i >= s.size()) throw EDatabaseError("Filtro com texto não terminado: " + s);
        if (s[i] == '\'') {
          // A doubled quote stands for one quote inside the text: 'a''b' reads as a'b.
          if (i + 1 < s.size() && s[i + 1] == '\'') {
            texto += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        texto += s[i++];
      }
      lista.append(Simbolo{Simbolo::Texto, texto});
    } else if (c.isDigit() || (c == '-' && i + 1 < s.size() && s[i + 1].isDigit())) {
      // A minus sign gets here only when a digit follows, as part of the number; there is no
      // subtraction.
      int j = i + 1;
      while (j < s.size() && (s[j].isDigit() || s[j] == '.')) ++j;
      lista.append(Simbolo{Simbolo::Numero, s.mid(i, j - i)});
      i = j;
    } else if (c.isLetter() || c == '_') {
      // AND, OR, NOT, IS and NULL also come out as Nome; the parser recognises them by position,
      // in either case.
      int j = i + 1;
      while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == '_')) ++j;
      lista.append(Simbolo{Simbolo::Nome, s.mid(i, j - i)});
      i = j;
    } else if (c == '(') {
      lista.append(Simbolo{Simbolo::Abre, "("});
      ++i;
    } else if (c == ')') {
      lista.append(Simbolo{Simbolo::Fecha, ")"});
      ++i;
    } else if (QString("=<>").contains(c)) {
      QString op(c);
      // Two-character operators are tried first, or "<=" would be read as "<" followed by "=".
      if (i + 1 < s.size() && (s.mid(i, 2) == "<>" || s.mid(i, 2) == "<=" || s.mid(i, 2) == ">="))
        op = s.mid(i, 2);
      lista.append(Simbolo{Simbolo::Operador, op});
      i += op.size();
    } else {
      throw EDatabaseError("Filtro inválido: " + s);
    }
  }
  // The parser reads simbolos_[pos_] without a bounds check; it relies on this closing symbol,
  // which it never steps past.
  lista.append(Simbolo{Simbolo::Fim, {}});
  return lista;
}

class Leitor {
 public:
  Leitor(const QString& texto) : texto_(texto), simbolos_(AnalisaExpressao(texto)) {}

  // OR binds loosest, since its operands are whole AND chains: A=1 OR B=2 AND C=3 becomes A=1 OR
  // (B=2 AND C=3). Equal operators group from the left.
  std::unique_ptr<TFiltroExpressao::No> Expressao() {
    auto no = Termo();
    while (PalavraAtual("OR")) {
      ++pos_;
      auto novo = std::make_unique<TFiltroExpressao::No>();
      novo->tipo = TFiltroExpressao::No::Ou;
      novo->a = std::move(no);
      novo->b = Termo();
      no = std::move(novo);
    }
    return no;
  }

  void Fim() {
    // Refuses what is left after a full expression, such as the extra parenthesis in "A=1)".
    if (simbolos_[pos_].tipo != Simbolo::Fim) Erro();
  }

 private:
  [[noreturn]] void Erro() const { throw EDatabaseError("Filtro inválido: " + texto_); }

  bool PalavraAtual(const char* palavra) const {
    return simbolos_[pos_].tipo == Simbolo::Nome &&
           simbolos_[pos_].texto.compare(palavra, Qt::CaseInsensitive) == 0;
  }

  std::unique_ptr<TFiltroExpressao::No> Termo() {
    auto no = Fator();
    while (PalavraAtual("AND")) {
      ++pos_;
      auto novo = std::make_unique<TFiltroExpressao::No>();
      novo->tipo = TFiltroExpressao::No::E;
      novo->a = std::move(no);
      novo->b = Fator();
      no = std::move(novo);
    }
    return no;
  }

  std::unique_ptr<TFiltroExpressao::No> Fator() {
    if (PalavraAtual("NOT")) {
      ++pos_;
      auto no = std::make_unique<TFiltroExpressao::No>();
      no->tipo = TFiltroExpressao::No::Nao;
      // NOT takes just the next factor: NOT A=1 AND B=2 means (NOT A=1) AND B=2.
      no->a = Fator();
      return no;
    }
    if (simbolos_[pos_].tipo == Simbolo::Abre) {
      ++pos_;
      auto no = Expressao();
      if (simbolos_[pos_].tipo != Simbolo::Fecha) Erro();
      ++pos_;
      return no;
    }
    auto no = std::make_unique<TFiltroExpressao::No>();
    Operando(no->campoEsq, no->esq);
    if (PalavraAtual("IS")) {
      ++pos_;
      // A null test has no right operand, so it returns before an operator is demanded.
      no->tipo = TFiltroExpressao::No::Nulo;
      if (PalavraAtual("NOT")) {
        ++pos_;
        no->tipo = TFiltroExpressao::No::NaoNulo;
      }
      if (!PalavraAtual("NULL")) Erro();
      ++pos_;
      return no;
    }
    if (simbolos_[pos_].tipo != Simbolo::Operador) Erro();
    no->operador = simbolos_[pos_++].texto;
    Operando(no->campoDir, no->dir);
    return no;
  }

  void Operando(bool& campo, QVariant& valor) {
    const Simbolo& s = simbolos_[pos_];
    switch (s.tipo) {
      case Simbolo::Nome:
        campo = true;
        valor = s.texto;
        break;
      case Simbolo::Texto:
        valor = s.texto;
        break;
      case Simbolo::Numero:
        valor = s.texto.toDouble();
        break;
      default:
        Erro();
    }
    ++pos_;
  }

  QString texto_;
  QList<Simbolo> simbolos_;
  int pos_ = 0;
};

// Callers may use only the sign of the result. One numeric side is enough for a numeric comparison
// if both convert: the text "10" against 9 is greater, though as text it would sort before "9".
int ComparaValores(const QVariant& a, const QVariant& b) {
  const auto numerico = [](const QVariant& v) {
    switch (v.typeId()) {
      case QMetaType::Int:
      case QMetaType::Double:
      case QMetaType::LongLong:
      case QMetaType::Float:
      case QMetaType::Short:
        return true;
      default:
        return false;
    }
  };
  if (numerico(a) || numerico(b)) {
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    if (okA && okB) return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QString) {
    // A date on the left is compared by calendar with a dd/MM/yyyy literal: 02/01/2024 comes
    // before 01/02/2024, which text order would reverse.
    const QDate d = QDate::fromString(b.toString(), "dd/MM/yyyy");
    return a.toDate() < d ? -1 : (a.toDate() > d ? 1 : 0);
  }
  return QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
}

bool AvaliaNo(const TFiltroExpressao::No& no, const TFiltroExpressao::LeitorCampo& campo) {
  using No = TFiltroExpressao::No;
  switch (no.tipo) {
    case No::E:
      return AvaliaNo(*no.a, campo) && AvaliaNo(*no.b, campo);
    case No::Ou:
      return AvaliaNo(*no.a, campo) || AvaliaNo(*no.b, campo);
    case No::Nao:
      return !AvaliaNo(*no.a, campo);
    case No::Nulo:
    case No::NaoNulo: {
      const QVariant v = no.campoEsq ? campo(no.esq.toString()) : no.esq;
      return v.isNull() == (no.tipo == No::Nulo);
    }
    case No::Comparacao: {
      const QVariant a = no.campoEsq ? campo(no.esq.toString()) : no.esq;
      const QVariant b = no.campoDir ? campo(no.dir.toString()) : no.dir;
      // A comparison with NULL is false, even for "<>", and NOT turns that into true: for a NULL
      // A, A<>1 rejects the row while NOT A=1 accepts it.
      if (a.isNull() || b.isNull()) return false;
      const int c = ComparaValores(a, b);
      if (no.operador == "=") return c == 0;
      if (no.operador == "<>") return c != 0;
      if (no.operador == "<") return c < 0;
      if (no.operador == ">") return c > 0;
      if (no.operador == "<=") return c <= 0;
      // The tokenizer produces six operators, so ">=" is the one left.
      return c >= 0;
    }
  }
  return false;
}

}  // namespace

TFiltroExpressao::TFiltroExpressao(const QString& texto) {
  Leitor leitor(texto);
  raiz_ = leitor.Expressao();
  // Must follow Expressao, which stops at the first symbol it cannot use without complaining.
  leitor.Fim();
}

// Defined where No is complete, as deleting the tree requires.
TFiltroExpressao::~TFiltroExpressao() = default;

bool TFiltroExpressao::Avalia(const LeitorCampo& campo) const { return AvaliaNo(*raiz_, campo); }
