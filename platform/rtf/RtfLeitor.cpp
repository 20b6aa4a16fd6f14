/*
 * Reads RTF in two passes: a byte-by-byte parse into paragraphs of formatted runs, then the
 * building of a QTextDocument from them. The parse keeps a current state (character format,
 * paragraph format, destination) that each opening brace saves and each closing brace restores, so
 * formatting and skipped groups end with their group. Control words and characters are routed by
 * the current destination: body text, font, colour and list tables, list labels or nothing. Fonts,
 * colours and lists are looked up when the document is built, and whether a label is kept is
 * settled when its paragraph's text begins. The target document is touched after a complete parse,
 * so a refused input leaves it as it was.
 */
#include "RtfLeitor.h"

#include <QColor>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextListFormat>
#include <QTextOption>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "RtfComum.h"

namespace rtf_leitor {

using Caractere = RtfCaractere;

struct Tab {
  int posicao;
  QTextOption::TabType tipo;
};

// Paragraph properties as read. Distances are in twips (1/20 point) until FormatoBloco converts
// them; primeira may be negative, for a hanging first line.
struct Paragrafo {
  Qt::Alignment alinhamento = Qt::AlignLeft;
  int esquerda = 0;
  int direita = 0;
  int primeira = 0;
  int antes = 0;
  int depois = 0;
  std::vector<Tab> tabs;
  // Alignment waiting for the next \tx: \tqr, \tqc and \tqdec come before the tab stop they
  // describe.
  QTextOption::TabType proximoTab = QTextOption::LeftTab;
  bool marcador = false;  // old-style bulleted paragraph (\pnlvlblt)
  int lista = 0;          // \ls: the list override of the paragraph
  int nivel = 0;          // \ilvl
};

// Rotulo: the number or bullet written before a list paragraph (\pntext, \listtext).
enum class Destino { Texto, TabelaFontes, TabelaCores, TabelaListas, TabelaSobreposicoes, Marcador, Rotulo, Ignora };

// Everything a group scopes. It is copied whole at '{' and put back at '}', so a new property that
// must end with its group belongs here, and one that must outlive it does not.
struct Estado {
  Caractere c;
  Paragrafo p;
  Destino destino = Destino::Texto;
  int uc = 1;
  bool oculto = false;  // \v
};

// A list of the list table: its id and the number format of each level (23 is a bullet).
constexpr int NiveisLista = 9;
constexpr int FormatoMarcador = 23;
struct ListaRtf {
  int id = 0;
  // Count of \listlevel words read so far; the level being filled is formato[niveis - 1].
  int niveis = 0;
  // -1 means no number format was read for that level.
  int formato[NiveisLista] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
};

struct SobreposicaoRtf {
  int lista = 0;
  int ls = 0;
};

struct Trecho {
  QString texto;
  Caractere c;
};

struct ParagrafoLido {
  Paragrafo p;
  std::vector<Trecho> trechos;
};

// Groups whose content never reaches the text.
bool DestinoIgnorado(const char* palavra) {
  // Names are compared whole, so \shp here does not also catch \shptxt or \shppict.
  static const char* const nomes[] = {
      "stylesheet", "info",      "pict",      "object",     "header",   "headerl",  "headerr",
      "headerf",    "footer",    "footerl",   "footerr",    "footerf",  "footnote",
      "nonesttables", "filetbl", "revtbl", "rsidtbl", "nonshppict",
      "shp",        "fldinst",   "xe",        "tc",         "txe",      "rxe",      "annotation",
      "atnid",      "atnauthor", "generator", "themedata",  "colorschememapping", "latentstyles",
      "datastore",  "xmlnstbl",  "pgdsctbl",  "template",   "comment"};
  for (const char* n : nomes)
    if (std::strcmp(n, palavra) == 0) return true;
  return false;
}

// Characters written as control words.
char16_t CaractereDaPalavra(const char* palavra) {
  // U+2028 is the Unicode line separator, which Qt treats as a line break inside the same block,
  // so \line does not start a paragraph.
  static const struct {
    const char* nome;
    char16_t c;
  } tabela[] = {{"tab", u'\t'},        {"line", 0x2028},      {"emdash", 0x2014},    {"endash", 0x2013},
                {"bullet", 0x2022},    {"lquote", 0x2018},    {"rquote", 0x2019},    {"ldblquote", 0x201C},
                {"rdblquote", 0x201D}, {"emspace", 0x2003},   {"enspace", 0x2002},   {"qmspace", 0x2005}};
  for (const auto& t : tabela)
    if (std::strcmp(t.nome, palavra) == 0) return t.c;
  // Zero doubles as "not a character word": PalavraDeTexto tests the result as a condition and
  // goes on to the other words.
  return 0;
}

int Limita(std::int64_t v, int minimo, int maximo) {
  return static_cast<int>(std::clamp<std::int64_t>(v, minimo, maximo));
}

// Serves one parse: call Le once and, if it returns true, Monta. The counters, tables and
// paragraphs are not reset between calls.
class Leitor {
 public:
  explicit Leitor(const QByteArray& rtf) : rtf_(rtf), d_(rtf.constData()), n_(rtf.size()) {}

  bool Le();
  void Monta(QTextDocument* destino) const;
  bool Figuras() const { return figuras_; }

 private:
  bool PalavraDeControle();
  void Palavra(const char* palavra, bool temParametro, int parametro);
  void PalavraDeTexto(const char* palavra, bool temParametro, int parametro);
  void Emite(char16_t c);
  void EmiteSimbolo(char16_t c);
  void FechaTexto();
  void NovoParagrafo();
  // A page, section or table-row break: a paragraph end unless one was just read.
  void FimDeBloco();
  void AplicaRotulo();
  bool Marcador(const Paragrafo& p) const;
  void PalavraDeLista(const char* palavra, int parametro);
  bool FechaEntradaCor(bool porChave);
  bool FechaEntradaFonte();
  QTextCharFormat FormatoCaractere(const Caractere& c) const;
  static QTextBlockFormat FormatoBloco(const Paragrafo& p);

  // A reference, with d_ pointing into the same bytes: the array must outlive the reader and stay
  // unchanged.
  const QByteArray& rtf_;
  const char* d_;
  qsizetype n_;
  int deff_ = 0;
  qsizetype i_ = 0;
  // The states saved by the groups now open; its size is the nesting depth.
  std::vector<Estado> pilha_;
  Estado atual_;
  bool asterisco_ = false;
  int fallback_ = 0;
  bool falhou_ = false;
  bool figuras_ = false;

  std::map<int, QString> fontes_;
  int entradasFontes_ = 0;
  int fonteTabela_ = 0;
  QString nomeFonte_;
  std::vector<QColor> cores_;
  int vermelho_ = 0, verde_ = 0, azul_ = 0;
  bool corDefinida_ = false;

  std::vector<ListaRtf> listas_;
  std::vector<SobreposicaoRtf> sobreposicoes_;
  // Label runs waiting for their paragraph; AplicaRotulo uses or drops them.
  std::vector<Trecho> rotulo_;
  bool tabDeCelula_ = false;  // the text read last is the tab of a \cell

  // Starts with one paragraph, so back() is valid before any text is read.
  std::vector<ParagrafoLido> paragrafos_{1};
  // A paragraph has ended and the next is not created yet. It appears with the next text or
  // paragraph end, so a closing \par leaves no empty paragraph behind.
  bool quebraPendente_ = false;
  QString texto_;
  // Format of the characters gathered in texto_, which may differ from atual_.c until the next
  // character arrives.
  Caractere formatoTexto_;
};

bool Leitor::Le() {
  if (n_ > RtfLimites::TamanhoMaximo) return false;
  // Bytes before the group are skipped. Starting on its brace also means the stack holds at least
  // one state for the whole loop.
  i_ = rtf_.indexOf("{\\rtf");
  if (i_ < 0) return false;
  while (i_ < n_ && !falhou_) {
    const char ch = d_[i_];
    if (ch == '{') {
      if (static_cast<int>(pilha_.size()) >= RtfLimites::ProfundidadeMaxima) return false;
      pilha_.push_back(atual_);
      fallback_ = 0;
      ++i_;
    } else if (ch == '}') {
      // The last colour may lack its ';', so it is stored before the state is restored.
      if (atual_.destino == Destino::TabelaCores && !FechaEntradaCor(true)) return false;
      fallback_ = 0;
      ++i_;
      if (pilha_.size() == 1) {
        FechaTexto();
        // Last paragraph without a \par: it takes the properties in force at the final brace. In
        // "{\rtf1 a\par b}" the b is closed here; had the text ended in \par, NovoParagrafo would
        // have done it already.
        if (!quebraPendente_) paragrafos_.back().p = atual_.p;
        return true;
      }
      atual_ = pilha_.back();
      pilha_.pop_back();
    } else if (ch == '\\') {
      if (!PalavraDeControle()) return false;
    } else {
      ++i_;
      // Line ends in the source are layout of the file, not text, and do not use up a fallback
      // character.
      if (ch == '\r' || ch == '\n') continue;
      if (fallback_ > 0) {
        --fallback_;
        continue;
      }
      Emite(RtfCp1252ParaUnicode(static_cast<unsigned char>(ch)));
    }
  }
  // Reached when the bytes run out before the outer group closes, or when a table bound set
  // falhou_.
  return false;
}

bool HexaRtf(char c, int& v) {
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  else return false;
  return true;
}

// Reads one control symbol or control word starting at the backslash and leaves i_ after it. False
// means truncated input or a passed bound, and ends the parse.
bool Leitor::PalavraDeControle() {
  ++i_;
  if (i_ >= n_) return false;
  const char ch = d_[i_];
  if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))) {
    ++i_;
    if (ch == '\'') {
      if (i_ + 2 > n_) return false;
      int alto = 0, baixo = 0;
      // With bad digits just the \' is dropped; the characters after it are read again as ordinary
      // text.
      if (!HexaRtf(d_[i_], alto) || !HexaRtf(d_[i_ + 1], baixo)) return true;
      i_ += 2;
      // For \'e9 the digits give 14 * 16 + 9 = 233, which is é in cp1252.
      EmiteSimbolo(RtfCp1252ParaUnicode(static_cast<unsigned char>(alto * 16 + baixo)));
    } else if (ch == '\\' || ch == '{' || ch == '}') {
      EmiteSimbolo(static_cast<char16_t>(ch));
    } else if (ch == '~') {
      EmiteSimbolo(0x00A0);
    } else if (ch == '_') {
      EmiteSimbolo(0x2011);
    } else if (ch == '*') {
      // Remembered until the next control word, since that word decides whether the marked group
      // is known or skipped.
      asterisco_ = true;
    } else if (ch == '\r' || ch == '\n') {
      Palavra("par", false, 0);
    }
    return true;
  }
  char palavra[33];
  int tamanho = 0;
  while (i_ < n_ && ((d_[i_] >= 'a' && d_[i_] <= 'z') || (d_[i_] >= 'A' && d_[i_] <= 'Z'))) {
    // Letters past the 32nd are consumed but not stored, so a long word cannot overrun the buffer
    // nor leak its tail into the text.
    if (tamanho < 32) palavra[tamanho++] = d_[i_];
    ++i_;
  }
  palavra[tamanho] = 0;
  bool negativo = false;
  // A minus sign belongs to the word just when a digit follows; otherwise it stays as text.
  if (i_ + 1 < n_ && d_[i_] == '-' && d_[i_ + 1] >= '0' && d_[i_ + 1] <= '9') {
    negativo = true;
    ++i_;
  }
  bool temParametro = false;
  std::int64_t valor = 0;
  while (i_ < n_ && d_[i_] >= '0' && d_[i_] <= '9') {
    temParametro = true;
    // Accumulation stops once the value passes INT32_MAX, so 64 bits cannot overflow. In
    // \fs99999999999 it stops at 9999999999, which Limita then brings down to 2147483647.
    if (valor <= INT32_MAX) valor = valor * 10 + (d_[i_] - '0');
    ++i_;
  }
  if (negativo) valor = -valor;
  const int parametro = Limita(valor, INT32_MIN, INT32_MAX);
  // One space ends the word and is part of it; a second one is text.
  if (i_ < n_ && d_[i_] == ' ') ++i_;
  // The bytes after \binN are raw and may hold braces or backslashes, so they are jumped over
  // before anything else looks at them. A negative length counts as zero.
  if (std::strcmp(palavra, "bin") == 0) {
    const qsizetype bytes = std::max(parametro, 0);
    if (bytes > n_ - i_) return false;
    i_ += bytes;
    return true;
  }
  // A whole control word counts as one fallback character.
  if (fallback_ > 0) {
    --fallback_;
    return true;
  }
  Palavra(palavra, temParametro, parametro);
  return !falhou_;
}

void Leitor::Palavra(const char* palavra, bool temParametro, int parametro) {
  const bool asterisco = asterisco_;
  asterisco_ = false;
  // Nested groups copy this destination, so a skipped group is skipped to its closing brace,
  // tables and pictures inside it included.
  if (atual_.destino == Destino::Ignora) return;
  if (std::strcmp(palavra, "pn") == 0) {
    atual_.destino = Destino::Marcador;
    return;
  }
  if (std::strcmp(palavra, "listtable") == 0 || std::strcmp(palavra, "listoverridetable") == 0) {
    // The fifth letter tells the two words apart: 't' in listtable, 'o' in listoverridetable.
    atual_.destino = palavra[4] == 't' ? Destino::TabelaListas : Destino::TabelaSobreposicoes;
    return;
  }
  if (std::strcmp(palavra, "pntext") == 0 || std::strcmp(palavra, "listtext") == 0) {
    atual_.destino = Destino::Rotulo;
    // A new label replaces one that no paragraph took.
    rotulo_.clear();
    return;
  }
  // Pictures, objects and drawn shapes: none reaches the document.
  for (const char* figura : {"pict", "object", "shp", "shppict", "nonshppict"})
    if (std::strcmp(figura, palavra) == 0) figuras_ = true;
  // Must come after the destinations tested above: they are often written with \* and would
  // otherwise be thrown away here.
  if (asterisco || DestinoIgnorado(palavra)) {
    atual_.destino = Destino::Ignora;
    return;
  }
  if (std::strcmp(palavra, "u") == 0) {
    int v = parametro;
    if (v < 0) v += 65536;
    if (v >= 0 && v <= 0xFFFF) Emite(static_cast<char16_t>(v));
    fallback_ = atual_.uc;
    return;
  }
  switch (atual_.destino) {
    case Destino::Marcador:
      // Written to the state saved when the \pn group opened, because atual_ is thrown away at
      // that group's closing brace and the flag would go with it.
      if (std::strcmp(palavra, "pnlvlblt") == 0) pilha_.back().p.marcador = true;
      return;
    case Destino::TabelaFontes:
      if (std::strcmp(palavra, "f") == 0) {
        fonteTabela_ = parametro;
        nomeFonte_.clear();
      }
      return;
    case Destino::TabelaCores:
      if (std::strcmp(palavra, "red") == 0) vermelho_ = Limita(parametro, 0, 255);
      else if (std::strcmp(palavra, "green") == 0) verde_ = Limita(parametro, 0, 255);
      else if (std::strcmp(palavra, "blue") == 0) azul_ = Limita(parametro, 0, 255);
      else return;
      corDefinida_ = true;
      return;
    case Destino::TabelaListas:
    case Destino::TabelaSobreposicoes:
      PalavraDeLista(palavra, parametro);
      return;
    case Destino::Texto:
    case Destino::Rotulo:
      PalavraDeTexto(palavra, temParametro, parametro);
      return;
    case Destino::Ignora:
      return;
  }
}

// Fills the last entry of the list or override table, relying on the order of the words: \list or
// \listoverride opens an entry, the rest describe it. Words that come before the first entry are
// ignored.
void Leitor::PalavraDeLista(const char* p, int parametro) {
  const auto e = [p](const char* nome) { return std::strcmp(p, nome) == 0; };
  if (atual_.destino == Destino::TabelaSobreposicoes) {
    if (e("listoverride") && static_cast<int>(sobreposicoes_.size()) < RtfLimites::EntradasMaximas)
      sobreposicoes_.emplace_back();
    else if (e("listid") && !sobreposicoes_.empty())
      sobreposicoes_.back().lista = parametro;
    else if (e("ls") && !sobreposicoes_.empty())
      sobreposicoes_.back().ls = parametro;
    return;
  }
  if (e("list") && static_cast<int>(listas_.size()) < RtfLimites::EntradasMaximas) {
    listas_.emplace_back();
  } else if (listas_.empty()) {
    return;
  } else if (e("listlevel")) {
    ++listas_.back().niveis;
  } else if (e("levelnfc") || e("levelnfcn")) {
    ListaRtf& l = listas_.back();
    // The first format read for a level wins, whether \levelnfc or \levelnfcn, and levels past the
    // ninth are not stored.
    if (l.niveis >= 1 && l.niveis <= NiveisLista && l.formato[l.niveis - 1] < 0) l.formato[l.niveis - 1] = parametro;
  } else if (e("listid")) {
    listas_.back().id = parametro;
  }
}

// Tells whether a paragraph is bulleted: by its own \pn flag, or by following \ls to an override,
// its list id to a list, and \ilvl to that level's format. An \ls of 5 whose override names list
// 77 is a bullet when list 77 has 23 at that level. A broken link means no bullet.
bool Leitor::Marcador(const Paragrafo& p) const {
  if (p.marcador) return true;
  if (p.lista <= 0) return false;
  for (const SobreposicaoRtf& s : sobreposicoes_) {
    if (s.ls != p.lista) continue;
    // The level indexes formato without a check here because \ilvl is limited to 0..8 when read.
    for (const ListaRtf& l : listas_)
      if (l.id == s.lista) return l.formato[p.nivel] == FormatoMarcador;
    return false;
  }
  return false;
}

void Leitor::PalavraDeTexto(const char* p, bool temParametro, int parametro) {
  const auto e = [p](const char* nome) { return std::strcmp(p, nome) == 0; };
  // Toggle words: \b and \b1 turn the property on, \b0 turns it off.
  const bool ligado = !temParametro || parametro != 0;
  Caractere& c = atual_.c;
  Paragrafo& par = atual_.p;
  // Labels share the formatting words with the body but must not end paragraphs or add cells.
  const bool texto = atual_.destino == Destino::Texto;
  if (e("fonttbl")) atual_.destino = Destino::TabelaFontes;
  else if (e("colortbl")) atual_.destino = Destino::TabelaCores;
  else if (e("par")) {
    if (texto && !atual_.oculto) NovoParagrafo();
  } else if (e("page") || e("sect")) {
    if (texto) FimDeBloco();
  } else if (e("cell") || e("nestcell")) {
    // Cells of a row are separated by a tab; the row ends the paragraph.
    if (!texto || atual_.oculto) return;
    Emite(u'\t');
    // Set after Emite, which clears it for every body character it accepts.
    tabDeCelula_ = true;
  } else if (e("row") || e("nestrow")) {
    if (!texto) return;
    // Removes the tab of the last cell, so "a\cell b\cell\row" gives a, tab, b. A real \tab at the
    // end stays, since it cleared the flag.
    if (tabDeCelula_ && texto_.endsWith(u'\t')) texto_.chop(1);
    tabDeCelula_ = false;
    FimDeBloco();
  } else if (const char16_t simbolo = CaractereDaPalavra(p)) Emite(simbolo);
  else if (e("uc")) atual_.uc = Limita(parametro, 0, 255);
  else if (e("v")) atual_.oculto = ligado;
  else if (e("plain")) {
    // Back to the defaults but with the document's default font; uc is left alone.
    c = Caractere{.fonte = deff_};
    atual_.oculto = false;
  }
  else if (e("pard")) par = Paragrafo{};
  else if (e("deff")) c.fonte = deff_ = parametro;
  else if (e("f")) c.fonte = parametro;
  else if (e("fs")) c.meiosPontos = temParametro ? Limita(parametro, RtfMinMeiosPontos, RtfMaxMeiosPontos) : 24;
  else if (e("b")) c.negrito = ligado;
  else if (e("i")) c.italico = ligado;
  else if (e("ul")) c.sublinhado = ligado;
  else if (e("ulnone")) c.sublinhado = false;
  else if (e("strike")) c.riscado = ligado;
  else if (e("cf")) c.cor = parametro;
  else if (e("ql")) par.alinhamento = Qt::AlignLeft;
  else if (e("qc")) par.alinhamento = Qt::AlignHCenter;
  else if (e("qr")) par.alinhamento = Qt::AlignRight;
  else if (e("qj")) par.alinhamento = Qt::AlignJustify;
  else if (e("li")) par.esquerda = Limita(parametro, -RtfMaxTwips, RtfMaxTwips);
  else if (e("ri")) par.direita = Limita(parametro, -RtfMaxTwips, RtfMaxTwips);
  else if (e("fi")) par.primeira = Limita(parametro, -RtfMaxTwips, RtfMaxTwips);
  else if (e("sb")) par.antes = Limita(parametro, 0, RtfMaxTwips);
  else if (e("sa")) par.depois = Limita(parametro, 0, RtfMaxTwips);
  else if (e("tqr")) par.proximoTab = QTextOption::RightTab;
  else if (e("tqc")) par.proximoTab = QTextOption::CenterTab;
  else if (e("tqdec")) par.proximoTab = QTextOption::DelimiterTab;
  else if (e("tx")) {
    // Tab stops past the limit are dropped without failing the read. The pending alignment applies
    // to one stop and then returns to left.
    if (static_cast<int>(par.tabs.size()) < RtfMaxTabs) par.tabs.push_back({Limita(parametro, 0, RtfMaxTwips), par.proximoTab});
    par.proximoTab = QTextOption::LeftTab;
  } else if (e("ls")) par.lista = parametro;
  else if (e("ilvl")) par.nivel = Limita(parametro, 0, NiveisLista - 1);
}

// For characters written as escapes: each counts as one fallback character, as a plain byte does
// in Le.
void Leitor::EmiteSimbolo(char16_t c) {
  if (fallback_ > 0) {
    --fallback_;
    return;
  }
  Emite(c);
}

// Sends one character to the current destination: body text, a table entry, a label or nowhere.
void Leitor::Emite(char16_t c) {
  switch (atual_.destino) {
    case Destino::Texto:
      if (atual_.oculto) return;
      tabDeCelula_ = false;
      // The new paragraph must exist before AplicaRotulo, which adds the label to the last one.
      if (quebraPendente_) {
        FechaTexto();
        paragrafos_.emplace_back();
        quebraPendente_ = false;
      }
      AplicaRotulo();
      // A run has a single format, so the gathered text is stored under the old one before the new
      // one takes over.
      if (!(atual_.c == formatoTexto_)) {
        FechaTexto();
        formatoTexto_ = atual_.c;
      }
      texto_ += QChar(c);
      return;
    case Destino::TabelaFontes:
      // Passing the entry bound sets falhou_, which stops the loop in Le.
      if (c == u';') falhou_ = !FechaEntradaFonte();
      else if (nomeFonte_.size() < RtfMaxNomeFonte && RtfCaractereAceito(c)) nomeFonte_ += QChar(c);
      return;
    case Destino::TabelaCores:
      if (c == u';') falhou_ = !FechaEntradaCor(false);
      return;
    case Destino::Rotulo:
      if (atual_.oculto) return;
      if (rotulo_.empty() || !(rotulo_.back().c == atual_.c)) rotulo_.push_back({QString(), atual_.c});
      rotulo_.back().texto += QChar(c);
      return;
    case Destino::TabelaListas:
    case Destino::TabelaSobreposicoes:
    case Destino::Marcador:
    case Destino::Ignora:
      return;
  }
}

// The label read before a paragraph: a number stays as the paragraph's first text, a
// bullet is the paragraph's list.
void Leitor::AplicaRotulo() {
  // Waits until text or a paragraph end because the label is usually written before the \pard and
  // \ls words that tell whether its paragraph is bulleted.
  if (rotulo_.empty()) return;
  if (!Marcador(atual_.p)) {
    FechaTexto();
    for (const Trecho& t : rotulo_) paragrafos_.back().trechos.push_back(t);
  }
  rotulo_.clear();
}

bool Leitor::FechaEntradaFonte() {
  // Counts entries rather than distinct font numbers, so repeated numbers also use up the bound;
  // the last name read for a number stays.
  if (++entradasFontes_ > RtfLimites::EntradasMaximas) return false;
  fontes_[fonteTabela_] = RtfTextoAceito(nomeFonte_).trimmed();
  nomeFonte_.clear();
  return true;
}

// A colour entry ends at its ';'; components left before a closing brace make one too.
bool Leitor::FechaEntradaCor(bool porChave) {
  if (porChave && !corDefinida_) return true;
  if (static_cast<int>(cores_.size()) >= RtfLimites::EntradasMaximas) return false;
  // An entry without components is kept as an invalid colour to hold its place. With
  // "\colortbl;\red255\green0\blue0;" entry 0 is the automatic colour and \cf1 finds red.
  cores_.push_back(corDefinida_ ? QColor(vermelho_, verde_, azul_) : QColor());
  vermelho_ = verde_ = azul_ = 0;
  corDefinida_ = false;
  return true;
}

void Leitor::FechaTexto() {
  if (texto_.isEmpty()) return;
  paragrafos_.back().trechos.push_back({texto_, formatoTexto_});
  texto_.clear();
}

// Ends the current paragraph. If one had just ended, an empty one is created first: "a\par\par b"
// gives a, an empty paragraph and b.
void Leitor::NovoParagrafo() {
  tabDeCelula_ = false;
  if (quebraPendente_) {
    FechaTexto();
    paragrafos_.emplace_back();
  }
  AplicaRotulo();
  FechaTexto();
  // The properties in force at the end of the paragraph count, not those at its first character.
  paragrafos_.back().p = atual_.p;
  quebraPendente_ = true;
}

void Leitor::FimDeBloco() {
  if (quebraPendente_) {
    tabDeCelula_ = false;
    return;
  }
  NovoParagrafo();
}

QTextCharFormat Leitor::FormatoCaractere(const Caractere& c) const {
  QTextCharFormat f;
  // An unknown font number or an empty name leaves the family unset, and the document's default
  // applies.
  const auto fonte = fontes_.find(c.fonte);
  if (fonte != fontes_.end() && !fonte->second.isEmpty()) f.setFontFamilies(QStringList{fonte->second});
  // \fs counts half points: 24 is 12 points.
  f.setFontPointSize(c.meiosPontos / 2.0);
  f.setFontWeight(c.negrito ? QFont::Bold : QFont::Normal);
  f.setFontItalic(c.italico);
  f.setFontUnderline(c.sublinhado);
  f.setFontStrikeOut(c.riscado);
  if (c.cor > 0 && c.cor < static_cast<int>(cores_.size()) && cores_[static_cast<size_t>(c.cor)].isValid())
    f.setForeground(cores_[static_cast<size_t>(c.cor)]);
  return f;
}

// Converts twips to points, so \li720 becomes a margin of 36. The comma is the character that
// \tqdec stops align on.
QTextBlockFormat Leitor::FormatoBloco(const Paragrafo& p) {
  QTextBlockFormat f;
  f.setAlignment(p.alinhamento);
  f.setLeftMargin(p.esquerda / 20.0);
  f.setRightMargin(p.direita / 20.0);
  f.setTextIndent(p.primeira / 20.0);
  f.setTopMargin(p.antes / 20.0);
  f.setBottomMargin(p.depois / 20.0);
  QList<QTextOption::Tab> tabs;
  for (const Tab& t : p.tabs) tabs.append(QTextOption::Tab(t.posicao / 20.0, t.tipo, QChar(u',')));
  if (!tabs.isEmpty()) f.setTabPositions(tabs);
  return f;
}

void Leitor::Monta(QTextDocument* destino) const {
  const bool desfazer = destino->isUndoRedoEnabled();
  // Keeps the building steps out of the undo history; the caller's setting is restored at the end.
  destino->setUndoRedoEnabled(false);
  destino->clear();
  QTextCursor cursor(destino);
  QTextList* lista = nullptr;
  for (size_t k = 0; k < paragrafos_.size(); ++k) {
    const ParagrafoLido& par = paragrafos_[k];
    const bool marcador = Marcador(par.p);
    QTextBlockFormat formato = FormatoBloco(par.p);
    // The list draws the bullet, and with its own indent at 0 below, the left margin alone places
    // the paragraph.
    if (marcador) formato.setTextIndent(0);
    // A cleared document already has one block, so the first paragraph reuses it; inserting would
    // leave an empty block on top.
    if (k == 0) cursor.setBlockFormat(formato);
    else cursor.insertBlock(formato);
    if (!marcador) {
      // Ordinary text between bullets ends the list, and the next bullet starts another.
      lista = nullptr;
    } else if (lista) {
      lista->add(cursor.block());
    } else {
      QTextListFormat formatoLista;
      formatoLista.setStyle(QTextListFormat::ListDisc);
      formatoLista.setIndent(0);
      lista = cursor.createList(formatoLista);
    }
    for (const Trecho& t : par.trechos) cursor.insertText(RtfTextoAceito(t.texto), FormatoCaractere(t.c));
  }
  destino->setUndoRedoEnabled(desfazer);
}

}  // namespace rtf_leitor

bool LeRTF(const QByteArray& rtf, QTextDocument* destino, bool* figurasDescartadas) {
  rtf_leitor::Leitor leitor(rtf);
  if (!leitor.Le()) return false;
  leitor.Monta(destino);
  if (figurasDescartadas) *figurasDescartadas = leitor.Figuras();
  return true;
}
