#include "Numbers.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// The four separators packed in one word so that any thread reads a consistent set.
std::uint64_t Empacota(const FormatoLocal& f) {
  return std::uint64_t(f.SeparadorDecimal.unicode()) | std::uint64_t(f.SeparadorMilhar.unicode()) << 16 |
         std::uint64_t(f.SeparadorData.unicode()) << 32 | std::uint64_t(f.SeparadorHora.unicode()) << 48;
}

std::atomic<std::uint64_t> formatoAtual{Empacota(FormatoLocal{})};

// A value as Delphi's TFloatRec: 0.d1d2d3... x 10^Expoente; no digits means zero.
struct Decimal {
  bool Negativo = false;
  int Expoente = 0;
  std::string Digitos;
};

// Digits of the value rounded to at most `precisao` significant digits and at most
// `decimais` digits after the point. The value is first written with 18 significant
// digits (what the class library reads from the floating-point unit) and then rounded
// half away from zero on that decimal text.
Decimal ParaDecimal(double valor, int precisao, int decimais) {
  Decimal d;
  if (valor == 0) return d;
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17e", std::fabs(valor));
  std::string todos;
  todos += buffer[0];
  const char* p = buffer + 2;
  while (*p != 'e') todos += *p++;
  const int expoente = std::atoi(p + 1) + 1;
  const long manter = std::min<long>(precisao, long(expoente) + decimais);
  if (manter < 0) return d;
  std::string digitos = todos.substr(0, std::size_t(manter));
  int exp = expoente;
  if (std::size_t(manter) < todos.size() && todos[std::size_t(manter)] >= '5') {
    int i = int(digitos.size()) - 1;
    while (i >= 0 && digitos[std::size_t(i)] == '9') digitos[std::size_t(i--)] = '0';
    if (i >= 0) {
      ++digitos[std::size_t(i)];
    } else {
      digitos.insert(digitos.begin(), '1');
      ++exp;
    }
  }
  while (!digitos.empty() && digitos.back() == '0') digitos.pop_back();
  if (digitos.empty()) return d;
  d.Negativo = valor < 0;
  d.Expoente = exp;
  d.Digitos = digitos;
  return d;
}

QString NaoFinito(double valor) {
  if (std::isnan(valor)) return "NAN";
  return valor < 0 ? "-INF" : "INF";
}

QString Expoente(int expoente, bool sinalSempre, int minimo) {
  QString texto = QString::number(std::abs(expoente)).rightJustified(minimo, '0');
  if (expoente < 0) return "-" + texto;
  return sinalSempre ? "+" + texto : texto;
}

// d[,ddd]E[-]x: the scientific form of the general format.
QString Cientifica(const Decimal& d, int digitosExpoente, QChar sep) {
  QString r = d.Negativo ? "-" : "";
  r += QChar(d.Digitos[0]);
  if (d.Digitos.size() > 1) r += sep + QString::fromLatin1(d.Digitos.substr(1));
  return r + "E" + Expoente(d.Expoente - 1, false, digitosExpoente);
}

QString ComMilhar(const QString& inteiro, QChar milhar) {
  QString r;
  for (int i = 0; i < inteiro.size(); ++i) {
    if (i > 0 && (inteiro.size() - i) % 3 == 0) r += milhar;
    r += inteiro[i];
  }
  return r;
}

// The sections of a pattern (positive;negative;zero), ';' inside quotes not counted.
QStringList Secoes(const QString& formato) {
  QStringList secoes;
  QString atual;
  QChar aspa;
  for (QChar c : formato) {
    if (aspa.isNull() && c == ';') {
      secoes << atual;
      atual.clear();
      continue;
    }
    if (c == '"' || c == '\'') {
      if (aspa.isNull())
        aspa = c;
      else if (aspa == c)
        aspa = QChar();
    }
    atual += c;
  }
  secoes << atual;
  return secoes;
}

struct Padrao {
  int Digitos = 0;        // placeholders '0' and '#'
  int PosicaoPonto = -1;  // placeholders before the decimal point
  int PrimeiroZero = -1;  // index of the first '0' placeholder
  int UltimoZero = -1;    // index of the last '0' placeholder
  bool Milhar = false;
  bool Cientifico = false;
};

Padrao Analisa(const QString& secao) {
  Padrao p;
  for (int i = 0; i < secao.size(); ++i) {
    const QChar c = secao[i];
    if (c == '"' || c == '\'') {
      const int fim = secao.indexOf(c, i + 1);
      i = fim < 0 ? secao.size() : fim;
    } else if (c == '#') {
      ++p.Digitos;
    } else if (c == '0') {
      if (p.PrimeiroZero < 0) p.PrimeiroZero = p.Digitos;
      p.UltimoZero = p.Digitos++;
    } else if (c == '.') {
      if (p.PosicaoPonto < 0) p.PosicaoPonto = p.Digitos;
    } else if (c == ',') {
      p.Milhar = true;
    } else if ((c == 'E' || c == 'e') && i + 1 < secao.size() &&
               (secao[i + 1] == '+' || secao[i + 1] == '-')) {
      p.Cientifico = true;
      ++i;
      while (i + 1 < secao.size() && secao[i + 1] == '0') ++i;
    }
  }
  if (p.PosicaoPonto < 0) p.PosicaoPonto = p.Digitos;
  return p;
}

QString Aplica(const QString& secao, const Padrao& p, const Decimal& d, bool comSinal,
               const FormatoLocal& fmt) {
  const int nInteiros = p.PosicaoPonto;
  // Integer and fraction digits to print.
  std::string inteiro, fracao;
  int expoenteCientifico = 0;
  if (p.Cientifico) {
    std::string digitos = d.Digitos.empty() ? std::string("0") : d.Digitos;
    const int expoente = d.Digitos.empty() ? 1 : d.Expoente;
    if (int(digitos.size()) < nInteiros) digitos.append(std::size_t(nInteiros) - digitos.size(), '0');
    inteiro = digitos.substr(0, std::size_t(nInteiros));
    fracao = digitos.substr(std::size_t(nInteiros));
    expoenteCientifico = expoente - nInteiros;
  } else {
    if (d.Expoente > 0) {
      inteiro = d.Digitos.substr(0, std::min<std::size_t>(std::size_t(d.Expoente), d.Digitos.size()));
      inteiro.append(std::size_t(d.Expoente) - inteiro.size(), '0');
      fracao = d.Digitos.substr(inteiro.size() < d.Digitos.size() ? inteiro.size() : d.Digitos.size());
    } else {
      fracao = std::string(std::size_t(-d.Expoente), '0') + d.Digitos;
    }
  }
  if (p.PrimeiroZero >= 0 && p.PrimeiroZero < nInteiros) {
    const std::size_t minimo = std::size_t(nInteiros - p.PrimeiroZero);
    if (inteiro.size() < minimo) inteiro.insert(0, minimo - inteiro.size(), '0');
  }
  const int zerosFracao = p.UltimoZero >= nInteiros ? p.UltimoZero - nInteiros + 1 : 0;
  while (int(fracao.size()) > zerosFracao && !fracao.empty() && fracao.back() == '0') fracao.pop_back();
  if (int(fracao.size()) < zerosFracao) fracao.append(std::size_t(zerosFracao) - fracao.size(), '0');

  QString texto = QString::fromLatin1(inteiro);
  if (p.Milhar && !fmt.SeparadorMilhar.isNull()) texto = ComMilhar(texto, fmt.SeparadorMilhar);

  QString r = comSinal ? "-" : "";
  int lugar = 0;
  bool inteiroEscrito = false;
  bool pontoEscrito = false;
  auto escreveInteiro = [&] {
    if (!inteiroEscrito) r += texto;
    inteiroEscrito = true;
  };
  auto escrevePonto = [&] {
    escreveInteiro();
    if (!pontoEscrito && !fracao.empty()) r += fmt.SeparadorDecimal;
    pontoEscrito = true;
  };
  for (int i = 0; i < secao.size(); ++i) {
    const QChar c = secao[i];
    if (c == '"' || c == '\'') {
      const int fim = secao.indexOf(c, i + 1);
      r += secao.mid(i + 1, (fim < 0 ? secao.size() : fim) - i - 1);
      i = fim < 0 ? secao.size() : fim;
    } else if (c == '0' || c == '#') {
      if (lugar < nInteiros) {
        if (lugar == nInteiros - 1) escreveInteiro();
      } else {
        escrevePonto();
        const std::size_t j = std::size_t(lugar - nInteiros);
        if (j < fracao.size()) r += QChar(fracao[j]);
      }
      ++lugar;
    } else if (c == '.') {
      if (lugar == nInteiros) escrevePonto();
    } else if (c == ',') {
    } else if ((c == 'E' || c == 'e') && i + 1 < secao.size() &&
               (secao[i + 1] == '+' || secao[i + 1] == '-')) {
      escrevePonto();
      int minimo = 0;
      const bool sempre = secao[i + 1] == '+';
      ++i;
      while (i + 1 < secao.size() && secao[i + 1] == '0') {
        ++i;
        ++minimo;
      }
      r += c + Expoente(expoenteCientifico, sempre, std::min(minimo, 4));
    } else {
      r += c;
    }
  }
  escrevePonto();
  return r;
}

TDateTime ComoTDateTime(std::int64_t dias, std::int64_t ms) {
  const double hora = double(ms) / 86400000.0;
  return dias < 0 ? double(dias) - hora : double(dias) + hora;
}

// Whole days and milliseconds of the day (time of day counted forward for negative values too).
void Separa(TDateTime data, std::int64_t& dias, std::int64_t& ms) {
  if (data >= 0) {
    const std::int64_t total = std::llround(data * 86400000.0);
    dias = total / 86400000;
    ms = total % 86400000;
  } else {
    dias = std::int64_t(std::trunc(data));
    ms = std::min<std::int64_t>(std::llround(std::fabs(data - double(dias)) * 86400000.0), 86399999);
  }
}

// Days from 30/12/1899 to a civil date (proleptic Gregorian calendar).
std::int64_t DiasDesde1899(int ano, int mes, int dia) {
  const std::int64_t a = ano - (mes <= 2);
  const std::int64_t era = (a >= 0 ? a : a - 399) / 400;
  const std::int64_t anoEra = a - era * 400;
  const std::int64_t diaAno = (153 * (mes + (mes > 2 ? -3 : 9)) + 2) / 5 + dia - 1;
  const std::int64_t diaEra = anoEra * 365 + anoEra / 4 - anoEra / 100 + diaAno;
  return era * 146097 + diaEra - 719468 + 25569;
}

void DataCivil(std::int64_t dias, int& ano, int& mes, int& dia) {
  const std::int64_t z = dias - 25569 + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t diaEra = z - era * 146097;
  const std::int64_t anoEra = (diaEra - diaEra / 1460 + diaEra / 36524 - diaEra / 146096) / 365;
  const std::int64_t diaAno = diaEra - (365 * anoEra + anoEra / 4 - anoEra / 100);
  const std::int64_t mp = (5 * diaAno + 2) / 153;
  dia = int(diaAno - (153 * mp + 2) / 5 + 1);
  mes = int(mp < 10 ? mp + 3 : mp - 9);
  ano = int(anoEra + era * 400 + (mes <= 2));
}

bool Bissexto(int ano) { return (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0; }

int DiasNoMes(int ano, int mes) {
  static const int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return mes == 2 && Bissexto(ano) ? 29 : dias[mes - 1];
}

bool DataValida(int ano, int mes, int dia) {
  return ano >= 1 && ano <= 9999 && mes >= 1 && mes <= 12 && dia >= 1 && dia <= DiasNoMes(ano, mes);
}

}  // namespace

const FormatoLocal& Formato() {
  thread_local FormatoLocal copia;
  const std::uint64_t v = formatoAtual.load(std::memory_order_acquire);
  copia.SeparadorDecimal = QChar(char16_t(v & 0xFFFF));
  copia.SeparadorMilhar = QChar(char16_t(v >> 16 & 0xFFFF));
  copia.SeparadorData = QChar(char16_t(v >> 32 & 0xFFFF));
  copia.SeparadorHora = QChar(char16_t(v >> 48 & 0xFFFF));
  return copia;
}

void DefineFormato(const FormatoLocal& formato) {
  formatoAtual.store(Empacota(formato), std::memory_order_release);
}

QString FormatFloat(const QString& formato, double valor) {
  if (!std::isfinite(valor)) return NaoFinito(valor);
  if (formato.isEmpty()) return FloatToStr(valor);
  const FormatoLocal fmt = Formato();
  const QStringList secoes = Secoes(formato);
  auto secao = [&](int n) { return n < secoes.size() && !secoes[n].isEmpty() ? n : 0; };
  int indice = valor > 0 ? 0 : valor < 0 ? secao(1) : secao(2);
  Padrao p = Analisa(secoes[indice]);
  auto decimal = [&] {
    return p.Cientifico ? ParaDecimal(valor, std::max(p.Digitos, 1), 9999)
                        : ParaDecimal(valor, 18, p.Digitos - p.PosicaoPonto);
  };
  Decimal d = decimal();
  if (!p.Cientifico && d.Expoente >= 18) return FloatToStrF(valor, TFloatFormat::ffGeneral, 15, 0);
  if (d.Digitos.empty() && secao(2) == 2 && indice != 2) {
    // Rounded to zero: the zero section, when there is one.
    indice = 2;
    p = Analisa(secoes[indice]);
    d = decimal();
  }
  return Aplica(secoes[indice], p, d, d.Negativo && indice == 0, fmt);
}

QString FloatToStrF(double valor, TFloatFormat formato, int precisao, int digitos) {
  if (!std::isfinite(valor)) return NaoFinito(valor);
  const QChar sep = Formato().SeparadorDecimal;
  precisao = std::clamp(precisao, 1, 18);
  switch (formato) {
    case TFloatFormat::ffGeneral: {
      const Decimal d = ParaDecimal(valor, precisao, 9999);
      if (d.Digitos.empty()) return "0";
      if (d.Expoente > precisao || d.Expoente < -3) return Cientifica(d, std::clamp(digitos, 0, 4), sep);
      QString r = d.Negativo ? "-" : "";
      if (d.Expoente <= 0) {
        r += "0" + QString(sep) + QString(-d.Expoente, '0') + QString::fromLatin1(d.Digitos);
      } else {
        const std::string inteiro =
            d.Digitos.substr(0, std::min<std::size_t>(std::size_t(d.Expoente), d.Digitos.size()));
        r += QString::fromLatin1(inteiro) + QString(d.Expoente - int(inteiro.size()), '0');
        if (d.Digitos.size() > inteiro.size())
          r += sep + QString::fromLatin1(d.Digitos.substr(inteiro.size()));
      }
      return r;
    }
    case TFloatFormat::ffExponent: {
      const Decimal d = ParaDecimal(valor, precisao, 9999);
      std::string mantissa = d.Digitos;
      mantissa.append(std::size_t(precisao) - mantissa.size(), '0');
      QString r = d.Negativo ? "-" : "";
      r += QChar(mantissa[0]);
      if (precisao > 1) r += sep + QString::fromLatin1(mantissa.substr(1));
      return r + "E" + Expoente(d.Digitos.empty() ? 0 : d.Expoente - 1, true, std::clamp(digitos, 0, 4));
    }
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber: {
      digitos = std::clamp(digitos, 0, 18);
      const Decimal d = ParaDecimal(valor, precisao, digitos);
      if (d.Expoente > precisao) return Cientifica(d, 0, sep);
      QString inteiro = "0";
      std::string fracao;
      if (d.Expoente > 0) {
        const std::string parte =
            d.Digitos.substr(0, std::min<std::size_t>(std::size_t(d.Expoente), d.Digitos.size()));
        inteiro = QString::fromLatin1(parte) + QString(d.Expoente - int(parte.size()), '0');
        fracao = d.Digitos.substr(parte.size());
      } else {
        fracao = std::string(std::size_t(-d.Expoente), '0') + d.Digitos;
      }
      if (formato == TFloatFormat::ffNumber) inteiro = ComMilhar(inteiro, Formato().SeparadorMilhar);
      QString r = (d.Negativo ? "-" : "") + inteiro;
      if (digitos > 0) {
        fracao.resize(std::size_t(digitos), '0');
        r += sep + QString::fromLatin1(fracao);
      }
      return r;
    }
  }
  return QString();
}

QString FloatToStr(double valor) { return FloatToStrF(valor, TFloatFormat::ffGeneral, 15, 0); }

QString IntToStr(std::int64_t valor) { return QString::number(valor); }

std::int64_t Trunc(double valor) {
  if (std::isnan(valor)) return 0;
  constexpr double limite = 9223372036854775808.0;  // 2^63
  if (valor >= limite) return std::numeric_limits<std::int64_t>::max();
  if (valor < -limite) return std::numeric_limits<std::int64_t>::min();
  return std::int64_t(valor);
}

std::int64_t Round(double valor) {
  const double abaixo = std::floor(valor);
  const double resto = valor - abaixo;
  double r = abaixo;
  if (resto > 0.5 || (resto == 0.5 && std::fmod(abaixo, 2.0) != 0)) r = abaixo + 1;
  return Trunc(r);
}

std::int64_t Arredonda(double valor) { return Trunc(valor + 0.5); }

EConvertError::EConvertError(QString mensagem) : mensagem_(std::move(mensagem)), utf8_(mensagem_.toUtf8()) {}

bool TryStrToFloat(const QString& texto, double& valor) {
  const QString t = texto.trimmed();
  std::string s;
  int i = 0;
  const int n = int(t.size());
  if (i < n && (t[i] == '+' || t[i] == '-')) s += char(t[i++].unicode());
  int digitos = 0;
  while (i < n && t[i] >= '0' && t[i] <= '9') s += char(t[i++].unicode()), ++digitos;
  if (i < n && (t[i] == '.' || t[i] == ',')) {
    s += '.';
    ++i;
    while (i < n && t[i] >= '0' && t[i] <= '9') s += char(t[i++].unicode()), ++digitos;
  }
  if (digitos == 0) return false;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    s += 'e';
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) s += char(t[i++].unicode());
    int expoente = 0;
    while (i < n && t[i] >= '0' && t[i] <= '9') s += char(t[i++].unicode()), ++expoente;
    if (expoente == 0) return false;
  }
  if (i != n) return false;
  const char* inicio = s.data() + (s[0] == '+' ? 1 : 0);
  double lido = 0;
  const auto [fim, erro] = std::from_chars(inicio, s.data() + s.size(), lido);
  if (erro != std::errc() || fim != s.data() + s.size()) return false;
  // The program computes in single precision: a number beyond it would be infinite there.
  if (!std::isfinite(static_cast<float>(lido))) return false;
  valor = lido;
  return true;
}

double StrToFloat(const QString& texto) {
  double valor = 0;
  if (!TryStrToFloat(texto, valor))
    throw EConvertError(QString("'%1' não é um valor de ponto flutuante válido").arg(texto));
  return valor;
}

double StrToFloatDef(const QString& texto, double padrao) {
  double valor = 0;
  return TryStrToFloat(texto, valor) ? valor : padrao;
}

bool TryStrToInt(const QString& texto, int& valor) {
  QString t = texto.trimmed();
  bool negativo = false;
  if (!t.isEmpty() && (t[0] == '+' || t[0] == '-')) {
    negativo = t[0] == '-';
    t.remove(0, 1);
  }
  int base = 10;
  if (t.startsWith('$')) {
    base = 16;
    t.remove(0, 1);
  } else if (t.startsWith("0x", Qt::CaseInsensitive)) {
    base = 16;
    t.remove(0, 2);
  }
  if (t.isEmpty()) return false;
  for (QChar c : t)
    if (!(base == 10 ? c.isDigit() && c.unicode() < 128
                     : QStringLiteral("0123456789abcdefABCDEF").contains(c)))
      return false;
  bool ok = false;
  const qint64 lido = t.toLongLong(&ok, base);
  if (!ok) return false;
  const qint64 comSinal = negativo ? -lido : lido;
  if (comSinal < std::numeric_limits<int>::min() || comSinal > std::numeric_limits<int>::max()) return false;
  valor = int(comSinal);
  return true;
}

int StrToInt(const QString& texto) {
  int valor = 0;
  if (!TryStrToInt(texto, valor))
    throw EConvertError(QString("'%1' não é um valor inteiro válido").arg(texto));
  return valor;
}

int StrToIntDef(const QString& texto, int padrao) {
  int valor = 0;
  return TryStrToInt(texto, valor) ? valor : padrao;
}

TDateTime EncodeDate(int ano, int mes, int dia) {
  if (!DataValida(ano, mes, dia)) throw EConvertError("Argumento inválido para codificar data");
  return double(DiasDesde1899(ano, mes, dia));
}

TDateTime EncodeTime(int hora, int minuto, int segundo, int milissegundo) {
  if (hora < 0 || hora > 23 || minuto < 0 || minuto > 59 || segundo < 0 || segundo > 59 || milissegundo < 0 ||
      milissegundo > 999)
    throw EConvertError("Argumento inválido para codificar hora");
  return double(((hora * 60 + minuto) * 60 + segundo) * 1000 + milissegundo) / 86400000.0;
}

void DecodeDate(TDateTime data, int& ano, int& mes, int& dia) {
  std::int64_t dias = 0, ms = 0;
  Separa(data, dias, ms);
  DataCivil(dias, ano, mes, dia);
}

void DecodeTime(TDateTime data, int& hora, int& minuto, int& segundo, int& milissegundo) {
  std::int64_t dias = 0, ms = 0;
  Separa(data, dias, ms);
  milissegundo = int(ms % 1000);
  segundo = int(ms / 1000 % 60);
  minuto = int(ms / 60000 % 60);
  hora = int(ms / 3600000);
}

TDateTime DeQDateTime(const QDateTime& data) {
  if (!data.isValid()) return 0;
  const QDate d = data.date();
  const QTime t = data.time();
  return ComoTDateTime(DiasDesde1899(d.year(), d.month(), d.day()), t.msecsSinceStartOfDay());
}

QDateTime ParaQDateTime(TDateTime data) {
  int ano, mes, dia, hora, minuto, segundo, ms;
  DecodeDate(data, ano, mes, dia);
  DecodeTime(data, hora, minuto, segundo, ms);
  return QDateTime(QDate(ano, mes, dia), QTime(hora, minuto, segundo, ms));
}

TDateTime Now() { return DeQDateTime(QDateTime::currentDateTime()); }

TDateTime Date() { return std::trunc(Now()); }

QString FormatDateTime(const QString& formato, TDateTime data) {
  const FormatoLocal fmt = Formato();
  int ano, mes, dia, hora, minuto, segundo, ms;
  DecodeDate(data, ano, mes, dia);
  DecodeTime(data, hora, minuto, segundo, ms);
  auto numero = [](int v, int largura) { return QString::number(v).rightJustified(largura, '0'); };
  QString r;
  QChar ultimo;
  for (int i = 0; i < formato.size();) {
    const QChar c = formato[i];
    if (c == '"' || c == '\'') {
      const int fim = formato.indexOf(c, i + 1);
      r += formato.mid(i + 1, (fim < 0 ? formato.size() : fim) - i - 1);
      i = fim < 0 ? formato.size() : fim + 1;
      continue;
    }
    QChar token = c.toUpper();
    if (!QStringLiteral("YMDHNSZ").contains(token)) {
      if (c.isLetter()) ultimo = token;
      r += c == '/' ? fmt.SeparadorData : c == ':' ? fmt.SeparadorHora : c;
      ++i;
      continue;
    }
    int n = 1;
    while (i + n < formato.size() && formato[i + n].toUpper() == token) ++n;
    i += n;
    if (token == 'M' && ultimo == 'H') token = 'N';
    ultimo = token;
    switch (token.unicode()) {
      case 'Y':
        r += n <= 2 ? numero(ano % 100, 2) : numero(ano, 4);
        break;
      case 'M':
        r += numero(mes, n >= 2 ? 2 : 1);
        break;
      case 'D':
        r += numero(dia, n >= 2 ? 2 : 1);
        break;
      case 'H':
        r += numero(hora, n >= 2 ? 2 : 1);
        break;
      case 'N':
        r += numero(minuto, n >= 2 ? 2 : 1);
        break;
      case 'S':
        r += numero(segundo, n >= 2 ? 2 : 1);
        break;
      case 'Z':
        r += numero(ms, n >= 3 ? 3 : 1);
        break;
    }
  }
  return r;
}

QString DateToStr(TDateTime data) { return FormatDateTime("dd/mm/yyyy", data); }

QString TimeToStr(TDateTime data) { return FormatDateTime("hh:nn:ss", data); }

QString DateTimeToStr(TDateTime data) {
  std::int64_t dias = 0, ms = 0;
  Separa(data, dias, ms);
  return ms == 0 ? DateToStr(data) : DateToStr(data) + " " + TimeToStr(data);
}

TDateTime StrToDate(const QString& texto) {
  const QStringList partes = texto.trimmed().split(Formato().SeparadorData);
  int valores[3] = {0, 0, 0};
  bool ok = partes.size() == 3;
  for (int i = 0; ok && i < 3; ++i) {
    const QString& p = partes[i];
    ok = !p.isEmpty() && p.size() <= (i == 2 ? 4 : 2) &&
         std::all_of(p.begin(), p.end(), [](QChar c) { return c >= '0' && c <= '9'; });
    if (ok) valores[i] = p.toInt();
  }
  int ano = valores[2];
  if (ok && partes[2].size() <= 2) {
    // Two-digit years fall within 50 years of the current year.
    const int atual = QDate::currentDate().year() - 50;
    ano += atual / 100 * 100;
    if (ano < atual) ano += 100;
  }
  if (!ok || !DataValida(ano, valores[1], valores[0]))
    throw EConvertError(QString("'%1' não é uma data válida").arg(texto));
  return EncodeDate(ano, valores[1], valores[0]);
}

int IdadeEmAnos(TDateTime nascimento, TDateTime data) {
  int anoN, mesN, diaN, ano, mes, dia;
  DecodeDate(nascimento, anoN, mesN, diaN);
  DecodeDate(data, ano, mes, dia);
  const int anos = ano - anoN - (mes < mesN || (mes == mesN && dia < diaN) ? 1 : 0);
  return std::max(anos, 0);
}
