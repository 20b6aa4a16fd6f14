/*
 * Turns a QTextDocument into RTF bytes, walking it twice. The first walk, in Tabelas, collects
 * fonts and colours and writes their tables; the second sends each block to Paragrafo, or a whole
 * table to Tabela, and both pass the text runs through Formato and Texto. The order matters
 * because the body refers to fonts and colours by their index in those tables. Two pieces of state
 * run through the output: estado_, the character format the reader has at that point, and
 * delimitar_, whether a control word still needs a blank before literal text.
 */
#include "RtfEscritor.h"

#include <QBrush>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QTextTable>
#include <algorithm>
#include <vector>

#include "RtfComum.h"

namespace rtf_escritor {

bool Marcador(const QTextList* lista) {
  if (!lista) return false;
  const QTextListFormat::Style estilo = lista->format().style();
  return estilo == QTextListFormat::ListDisc || estilo == QTextListFormat::ListCircle ||
         estilo == QTextListFormat::ListSquare;
}

// Gives the innermost table around the block, or null outside tables.
QTextTable* TabelaDo(const QTextBlock& bloco) { return QTextCursor(bloco).currentTable(); }

class Escritor {
 public:
  explicit Escritor(const QTextDocument* d) : doc_(d) {}
  QByteArray Escreve();

 private:
  void Tabelas();
  int Fonte(const QTextCharFormat& f);
  int Cor(const QTextCharFormat& f) const;
  QString Familia(const QTextCharFormat& f) const;
  void Paragrafo(const QTextBlock& bloco);
  void Rotulo(const QTextBlock& bloco, const QTextList& lista);
  void Tabela(const QTextTable& tabela);
  void Trechos(const QTextBlock& bloco);
  void Formato(const QTextCharFormat& f);
  void Palavra(const char* palavra);
  void Palavra(const char* palavra, int parametro);
  void Texto(const QString& texto);
  // A point is 20 twips, so 36 points give 720. Clamping comes before rounding, so a huge margin
  // cannot overflow the int.
  static int Twips(qreal pontos) {
    return qRound(std::clamp(pontos * 20, qreal(-RtfMaxTwips), qreal(RtfMaxTwips)));
  }

  const QTextDocument* doc_;
  QByteArray s_;
  bool delimitar_ = false;
  QStringList fontes_;
  std::vector<QRgb> cores_;
  int simbolo_ = -1;
  RtfCaractere estado_;
};

QString Escritor::Familia(const QTextCharFormat& f) const {
  QString nome = f.fontFamilies().toStringList().value(0);
  if (nome.isEmpty()) nome = doc_->defaultFont().family();
  // A semicolon would end the font table entry early, and Texto would turn a tab or 0x2028 into a
  // control word inside the name.
  nome = RtfTextoAceito(nome).remove(u';').remove(u'\t').remove(QChar(0x2028)).left(RtfMaxNomeFonte).trimmed();
  return nome.isEmpty() ? QStringLiteral("Arial") : nome;
}

int Escritor::Fonte(const QTextCharFormat& f) {
  const QString nome = Familia(f);
  qsizetype i = fontes_.indexOf(nome);
  if (i < 0) {
    fontes_.append(nome);
    i = fontes_.size() - 1;
  }
  return static_cast<int>(i);
}

// Result 0 is the automatic colour, the empty first entry of the colour table; cores_[0] is
// therefore colour 1.
int Escritor::Cor(const QTextCharFormat& f) const {
  if (!f.hasProperty(QTextFormat::ForegroundBrush) || f.foreground().style() == Qt::NoBrush) return 0;
  const auto i = std::find(cores_.begin(), cores_.end(), f.foreground().color().rgb() | 0xFF000000u);
  return i == cores_.end() ? 0 : static_cast<int>(i - cores_.begin()) + 1;
}

void Escritor::Tabelas() {
  bool marcadores = false;
  for (QTextBlock b = doc_->begin(); b != doc_->end(); b = b.next()) {
    marcadores = marcadores || Marcador(b.textList());
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      Fonte(f);
      if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush) {
        const QRgb c = f.foreground().color().rgb() | 0xFF000000u;
        if (std::find(cores_.begin(), cores_.end(), c) == cores_.end()) cores_.push_back(c);
      }
    }
  }
  // A document without text still gets a font 0, which \deff0 in the header refers to.
  if (fontes_.isEmpty()) Fonte(QTextCharFormat());
  // simbolo_ stays -1 without bulleted lists, so no font is then marked with charset 2.
  if (marcadores) {
    simbolo_ = static_cast<int>(fontes_.indexOf(QStringLiteral("Symbol")));
    if (simbolo_ < 0) {
      fontes_.append(QStringLiteral("Symbol"));
      simbolo_ = static_cast<int>(fontes_.size()) - 1;
    }
  }
  s_ += "{\\fonttbl";
  for (qsizetype i = 0; i < fontes_.size(); ++i) {
    s_ += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset" + (i == simbolo_ ? "2" : "0");
    // A name starting with a digit would otherwise be read as part of the \fcharset number.
    delimitar_ = true;
    Texto(fontes_[i]);
    s_ += ";}";
  }
  s_ += "}\r\n{\\colortbl ;";
  for (QRgb c : cores_)
    s_ += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) + "\\blue" +
          QByteArray::number(qBlue(c)) + ";";
  s_ += "}\r\n";
}

// The blank is only noted here, and Texto writes it if a plain character follows. Another control
// word starts with a backslash and needs none, and the numbered overload can still append its
// parameter: \fs24 followed by A becomes "\fs24 A".
void Escritor::Palavra(const char* palavra) {
  s_ += '\\';
  s_ += palavra;
  delimitar_ = true;
}

void Escritor::Palavra(const char* palavra, int parametro) {
  Palavra(palavra);
  s_ += QByteArray::number(parametro);
}

void Escritor::Texto(const QString& texto) {
  for (const QChar q : RtfTextoAceito(texto)) {
    const char16_t c = q.unicode();
    if (c == u'\t') {
      Palavra("tab");
    } else if (c == 0x2028) {
      Palavra("line");
    } else if (c >= 0x20 && c < 0x7F) {
      if (delimitar_) s_ += ' ';
      delimitar_ = false;
      if (c == u'\\' || c == u'{' || c == u'}') s_ += '\\';
      s_ += static_cast<char>(c);
    } else if (const unsigned char b = c < 0x80 ? 0 : RtfUnicodeParaCp1252(c)) {
      // An e with acute accent, 0xE9, becomes \'e9. The two hex digits have a fixed length, so no
      // blank is needed after them.
      s_ += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
      delimitar_ = false;
    } else {
      s_ += "\\u" + QByteArray::number(c > 0x7FFF ? c - 0x10000 : c) + '?';
      delimitar_ = false;
    }
  }
}

// Writes only what differs from estado_, so each change of format must go through here or the
// following runs lose or keep attributes wrongly. The initial estado_ matches RTF's defaults, font
// 0 at 24 half-points.
void Escritor::Formato(const QTextCharFormat& f) {
  RtfCaractere e;
  e.fonte = Fonte(f);
  const qreal pontos = f.fontPointSize() > 0 ? f.fontPointSize()
                       : doc_->defaultFont().pointSizeF() > 0 ? doc_->defaultFont().pointSizeF()
                                                              : 12;
  // RTF counts font sizes in half-points: 10.5 points become 21.
  e.meiosPontos = qRound(std::clamp(pontos * 2, qreal(RtfMinMeiosPontos), qreal(RtfMaxMeiosPontos)));
  e.negrito = f.fontWeight() >= QFont::DemiBold;
  e.italico = f.fontItalic();
  e.sublinhado = f.fontUnderline();
  e.riscado = f.fontStrikeOut();
  e.cor = Cor(f);
  if (e.fonte != estado_.fonte) Palavra("f", e.fonte);
  if (e.meiosPontos != estado_.meiosPontos) Palavra("fs", e.meiosPontos);
  if (e.negrito != estado_.negrito) Palavra(e.negrito ? "b" : "b0");
  if (e.italico != estado_.italico) Palavra(e.italico ? "i" : "i0");
  if (e.sublinhado != estado_.sublinhado) Palavra(e.sublinhado ? "ul" : "ulnone");
  if (e.riscado != estado_.riscado) Palavra(e.riscado ? "strike" : "strike0");
  if (e.cor != estado_.cor) Palavra("cf", e.cor);
  estado_ = e;
}

void Escritor::Paragrafo(const QTextBlock& bloco) {
  const QTextBlockFormat f = bloco.blockFormat();
  // Clears the paragraph properties of the paragraph before but leaves character format alone,
  // which is why estado_ carries over.
  Palavra("pard");
  if (bloco.textList() && !Marcador(bloco.textList())) {
    Rotulo(bloco, *bloco.textList());
  } else if (bloco.textList()) {
    // Readers that know \pn use the second group; the others show the literal bullet of \pntext.
    // The font change stays inside the braces, so estado_ is not touched.
    s_ += "{\\pntext\\f" + QByteArray::number(simbolo_) + "\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf" +
          QByteArray::number(simbolo_) + "\\pnindent0{\\pntxtb\\'b7}}";
    delimitar_ = false;
  }
  // Qt's HTML import adds AlignAbsolute to "left" and "right".
  const Qt::Alignment alinhamento = f.alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute;
  if (alinhamento == Qt::AlignHCenter) Palavra("qc");
  else if (alinhamento == Qt::AlignRight) Palavra("qr");
  else if (alinhamento == Qt::AlignJustify) Palavra("qj");
  const QTextList* lista = bloco.textList();
  const int niveis = f.indent() + (lista ? lista->format().indent() : 0);
  const int esquerda = Twips(f.leftMargin() + niveis * doc_->indentWidth());
  // The hang is limited to the left indent, so the bullet cannot start left of the margin. With an
  // indent width of 40, a list at level 1 has 800 twips and a first line of -360; an indent of 200
  // gives -200.
  const int primeira = lista ? -std::clamp(esquerda, 0, RtfRecuoMarcadorTwips) : Twips(f.textIndent());
  const struct {
    const char* palavra;
    int twips;
  } medidas[] = {{"li", esquerda},
                 {"ri", Twips(f.rightMargin())},
                 {"fi", primeira},
                 {"sb", std::max(Twips(f.topMargin()), 0)},
                 {"sa", std::max(Twips(f.bottomMargin()), 0)}};
  // \pard has already set these to zero, so zeros are left out.
  for (const auto& m : medidas)
    if (m.twips != 0) Palavra(m.palavra, m.twips);
  const QList<QTextOption::Tab> tabs = f.tabPositions();
  for (qsizetype i = 0; i < std::min<qsizetype>(tabs.size(), RtfMaxTabs); ++i) {
    // The kind of a tab stop applies to the \tx that follows, so it has to come first; a left tab
    // needs no word.
    if (tabs[i].type == QTextOption::RightTab) Palavra("tqr");
    else if (tabs[i].type == QTextOption::CenterTab) Palavra("tqc");
    else if (tabs[i].type == QTextOption::DelimiterTab) Palavra("tqdec");
    Palavra("tx", std::clamp(Twips(tabs[i].position), 0, RtfMaxTwips));
  }
  Trechos(bloco);
  Palavra("par");
  s_ += "\r\n";
  delimitar_ = false;
}

void Escritor::Trechos(const QTextBlock& bloco) {
  for (auto it = bloco.begin(); !it.atEnd(); ++it) {
    const QTextFragment trecho = it.fragment();
    Formato(trecho.charFormat());
    Texto(trecho.text());
  }
}

// A numbered paragraph: its number as label text, in the paragraph's first format,
// and the numbering for readers that number (ours keeps the label as text).
void Escritor::Rotulo(const QTextBlock& bloco, const QTextList& lista) {
  // The label is written inside a group, and its closing brace returns the reader to the earlier
  // format; estado_ is put back to match.
  const RtfCaractere antes = estado_;
  s_ += "{\\pntext";
  delimitar_ = true;
  // An empty paragraph has no fragment to take the format from.
  Formato(bloco.begin().atEnd() ? bloco.charFormat() : bloco.begin().fragment().charFormat());
  Texto(lista.itemText(bloco));
  Palavra("tab");
  s_ += '}';
  estado_ = antes;
  const char* tipo = "pndec";
  switch (lista.format().style()) {
    case QTextListFormat::ListLowerAlpha:
      tipo = "pnlcltr";
      break;
    case QTextListFormat::ListUpperAlpha:
      tipo = "pnucltr";
      break;
    case QTextListFormat::ListLowerRoman:
      tipo = "pnlcrm";
      break;
    case QTextListFormat::ListUpperRoman:
      tipo = "pnucrm";
      break;
    default:
      break;
  }
  s_ += QByteArray("{\\*\\pn\\pnlvlbody\\pnindent0\\") + tipo + "{\\pntxta";
  delimitar_ = true;
  Texto(lista.format().numberSuffix());
  s_ += "}}";
  delimitar_ = false;
}

// A table as the reader reads one: a paragraph per row, its cells apart by tabs
// (the paragraphs of a cell apart by a blank).
void Escritor::Tabela(const QTextTable& tabela) {
  for (int linha = 0; linha < tabela.rows(); ++linha) {
    Palavra("pard");
    for (int coluna = 0; coluna < tabela.columns(); ++coluna) {
      if (coluna > 0) Palavra("tab");
      const QTextTableCell celula = tabela.cellAt(linha, coluna);
      // cellAt returns the merged cell for each position it covers, so only its top left position
      // writes text. The tab is already out, which keeps later columns in place: with the first
      // two of three columns merged, the row reads A, tab, tab, C.
      if (celula.row() != linha || celula.column() != coluna) continue;  // covered by a merged cell
      const int fim = celula.lastCursorPosition().block().blockNumber();
      for (QTextBlock b = celula.firstCursorPosition().block(); b.isValid() && b.blockNumber() <= fim;
           b = b.next()) {
        if (b != celula.firstCursorPosition().block()) Texto(QStringLiteral(" "));
        // Only the runs are written, so alignment, indents and list labels inside cells are left
        // out. Paragraphs of a nested table fall within this block range and join the cell's text.
        Trechos(b);
      }
    }
    Palavra("par");
    s_ += "\r\n";
    delimitar_ = false;
  }
}

QByteArray Escritor::Escreve() {
  s_ = "{\\rtf1\\ansi\\ansicpg1252\\deff0";
  Tabelas();
  s_ += "\\viewkind4\\uc1";
  delimitar_ = true;
  for (QTextBlock b = doc_->begin(); b != doc_->end(); b = b.next()) {
    if (const QTextTable* tabela = TabelaDo(b)) {
      // Climbs to the outermost table, so that a nested one in the first cell is not taken for the
      // whole.
      while (const QTextTable* externa = qobject_cast<const QTextTable*>(tabela->parentFrame()))
        tabela = externa;
      Tabela(*tabela);
      // Moves to the table's last block; the loop's own step then continues with the block after
      // it.
      b = tabela->lastCursorPosition().block();
      continue;
    }
    Paragrafo(b);
  }
  s_ += "}\r\n";
  return s_;
}

}  // namespace rtf_escritor

QByteArray EscreveRTF(const QTextDocument* documento) { return rtf_escritor::Escritor(documento).Escreve(); }
