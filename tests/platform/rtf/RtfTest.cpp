/*
 * Checks that rich text survives the way between a QTextDocument and RTF, where LeRTF parses bytes
 * into a document and EscreveRTF turns a document into bytes. Many tests go round the loop: write,
 * read, compare a textual description, then write again and compare the bytes, so that the written
 * form must reproduce itself. Descreve covers formats and Paragrafos just the paragraph text. The
 * inputs are documents built with a cursor or from HTML, fixture files, a corpus folder and
 * malformed strings. A refused input has to leave the target document as it was.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <QTextList>
#include <functional>

#include "RtfEscritor.h"
#include "RtfLeitor.h"

namespace {

// Weight, italic and underline are set even when false. A missing colour leaves the foreground
// property unset, which Descreve prints as auto; an explicit black would be described differently.
QTextCharFormat Fmt(const QString& familia, qreal pontos, bool b = false, bool i = false, bool u = false,
                    QColor cor = QColor()) {
  QTextCharFormat f;
  f.setFontFamilies({familia});
  f.setFontPointSize(pontos);
  f.setFontWeight(b ? QFont::Bold : QFont::Normal);
  f.setFontItalic(i);
  f.setFontUnderline(u);
  if (cor.isValid()) f.setForeground(cor);
  return f;
}

// The whole left indent of a block's text: margin, indent levels and its list's indent.
qreal Recuo(const QTextBlock& b) {
  // A block can owe its indent to a margin, to its own level or to its list's level, and the
  // levels count in steps of the document's indentWidth. Adding them up lets two documents agree
  // when they show the same indent by different means.
  const int niveis = b.blockFormat().indent() + (b.textList() ? b.textList()->format().indent() : 0);
  return b.blockFormat().leftMargin() + niveis * b.document()->indentWidth();
}

// One line per block (alignment, list, left indent, first line, tabs) and per run of equal format.
QString Descreve(const QTextDocument& d) {
  QString s;
  for (QTextBlock b = d.begin(); b != d.end(); b = b.next()) {
    const QTextBlockFormat bf = b.blockFormat();
    // The number is Qt's own flag: 1 left, 2 right, 4 centre, 8 justified. The mask drops the
    // vertical alignment bits.
    s += QString("[%1 %2 li%3 fi%4").arg(int(bf.alignment() & Qt::AlignHorizontal_Mask)).arg(b.textList() ? "lista" : "-")
             .arg(Recuo(b)).arg(bf.textIndent());
    for (const QTextOption::Tab& t : bf.tabPositions()) s += QString(" tab%1/%2").arg(t.position).arg(int(t.type));
    s += "]\n";
    QString chave, texto;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      const QString k = QString("%1 %2 %3%4%5 %6")
                            .arg(f.fontFamilies().toStringList().value(0))
                            .arg(f.fontPointSize())
                            .arg(f.fontWeight() >= QFont::DemiBold ? "b" : "-")
                            .arg(f.fontItalic() ? "i" : "-")
                            .arg(f.fontUnderline() ? "u" : "-")
                            .arg(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name() : "auto");
      // Neighbouring fragments with the same key are joined and written out when the key changes.
      // Qt may split text over properties that are not part of the key, and without joining,
      // documents that look alike would be described differently.
      if (k != chave && !texto.isEmpty()) {
        s += "  (" + chave + ") " + texto + "\n";
        texto.clear();
      }
      chave = k;
      texto += it.fragment().text();
    }
    // The last run of a block has no change of key after it, so it is written here.
    if (!texto.isEmpty()) s += "  (" + chave + ") " + texto + "\n";
  }
  return s;
}

QByteArray Arquivo(const QString& nome) {
  QFile f(QString(VORAN_FIXTURES) + "/rtf/" + nome);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
  return f.readAll();
}

struct CasoIda {
  const char* nome;
  std::function<void(QTextCursor&)> monta;
};

void Paragrafo(QTextCursor& c, Qt::Alignment a = Qt::AlignLeft) {
  QTextBlockFormat f;
  f.setAlignment(a);
  c.insertBlock(f);
}

// The paragraphs of a document joined by '|', "• " before a bulleted one.
std::string Paragrafos(const QTextDocument& d) {
  QStringList linhas;
  for (QTextBlock b = d.begin(); b != d.end(); b = b.next())
    linhas << (b.textList() ? QString::fromUtf8("• ") : QString()) + b.text();
  return linhas.join(u'|').toStdString();
}
}  // namespace

// Document -> RTF -> document keeps text and formats, and writing again gives the same bytes.
TEST(Rtf, IdaEVolta) {
  const QColor vermelho(255, 0, 0), azul(0, 0, 128);
  const CasoIda casos[] = {
      {"acentos", [](QTextCursor& c) { c.insertText(QString::fromUtf8("Função preservada, ≥ 50 %"), Fmt("Arial", 10)); }},
      {"formatos",
       [&](QTextCursor& c) {
         c.insertText("Normal ", Fmt("Arial", 10));
         c.insertText("negrito ", Fmt("Arial", 10, true));
         c.insertText("italico ", Fmt("Times New Roman", 12, false, true));
         c.insertText("sublinhado ", Fmt("Courier New", 9.5, false, false, true));
         c.insertText("vermelho", Fmt("Arial", 14, true, true, true, vermelho));
         Paragrafo(c);
         c.insertText(QString::fromUtf8("azul çãé"), Fmt("Arial", 8, false, false, false, azul));
       }},
      {"alinhamentos",
       [](QTextCursor& c) {
         QTextBlockFormat f;
         f.setAlignment(Qt::AlignHCenter);
         c.setBlockFormat(f);
         c.insertText("centro", Fmt("Arial", 10));
         Paragrafo(c, Qt::AlignRight);
         c.insertText("direita", Fmt("Arial", 10));
         Paragrafo(c, Qt::AlignJustify);
         c.insertText("justificado", Fmt("Arial", 10));
         // Two calls in a row leave an empty paragraph between the texts, which must survive the
         // trip.
         Paragrafo(c);
         Paragrafo(c);
         c.insertText("depois de um vazio", Fmt("Arial", 10));
       }},
      {"marcadores",
       [](QTextCursor& c) {
         c.insertText("Lista:", Fmt("Arial", 10));
         Paragrafo(c);
         QTextListFormat lf;
         lf.setStyle(QTextListFormat::ListDisc);
         lf.setIndent(1);
         QTextList* l = c.createList(lf);
         c.insertText("um", Fmt("Arial", 10));
         Paragrafo(c);
         // Paragrafo inserts a block with a fresh format that belongs to no list, so the second
         // bullet has to join l by hand. The block for fim is left out on purpose and must come
         // back without a bullet.
         l->add(c.block());
         c.insertText("dois", Fmt("Arial", 10, true));
         Paragrafo(c);
         c.insertText("fim", Fmt("Arial", 10));
       }},
      {"tabs e quebras",
       [](QTextCursor& c) {
         QTextBlockFormat f;
         f.setTabPositions({QTextOption::Tab(72, QTextOption::LeftTab), QTextOption::Tab(216, QTextOption::RightTab)});
         f.setLeftMargin(18);
         f.setTextIndent(-9);
         c.setBlockFormat(f);
         // U+2028 breaks the line inside the paragraph, so it must come back as one block and not
         // two.
         c.insertText(QString("FC:\t165\t92") + QChar(0x2028) + "Dupla:\t28050", Fmt("Arial", 10));
       }},
      {"caracteres do RTF", [](QTextCursor& c) { c.insertText("{chave} \\barra\\ \\par", Fmt("Arial", 10)); }},
      {"fora do cp1252",
       [](QTextCursor& c) { c.insertText(QString::fromUtf8("Δ ST ≤ −1 mm → 😀 € ™"), Fmt("Arial", 10)); }},
      {"documento vazio", [](QTextCursor&) {}},
      {"texto de mais de 64 KB",
       [&](QTextCursor& c) {
         // Bold, italic, alignment and colour change with periods of 2, 3, 4 and 5, so a
         // combination repeats after 60 paragraphs and the long text is not one uniform run.
         for (int i = 0; i < 700; ++i) {
           c.insertText(QString::fromUtf8("Parágrafo %1 do laudo: ").arg(i), Fmt("Arial", 10));
           c.insertText(QString::fromUtf8("conclusão normal, função preservada."),
                        Fmt("Times New Roman", 11, i % 2, i % 3 == 0, false, i % 5 ? QColor() : vermelho));
           Paragrafo(c, i % 4 ? Qt::AlignLeft : Qt::AlignJustify);
         }
       }},
  };
  for (const CasoIda& caso : casos) {
    SCOPED_TRACE(caso.nome);
    QTextDocument original;
    QTextCursor c(&original);
    caso.monta(c);
    const QByteArray rtf = EscreveRTF(&original);
    QTextDocument lido;
    ASSERT_TRUE(LeRTF(rtf, &lido));
    // The description shows where a format went wrong, and the byte comparison after it also
    // catches differences Descreve does not print. Writing the original a second time shows that
    // the writer gives a repeatable result and left the document as it was.
    EXPECT_EQ(Descreve(lido).toStdString(), Descreve(original).toStdString());
    EXPECT_EQ(EscreveRTF(&lido), rtf);
    EXPECT_EQ(EscreveRTF(&original), rtf);
  }
}

TEST(Rtf, EscritaEmCp1252EUnicode) {
  QTextDocument d;
  QTextCursor(&d).insertText(QString::fromUtf8("Função preservada, ≥ 50 %"), Fmt("Arial", 12));
  const QByteArray rtf = EscreveRTF(&d);
  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}"));
  // ç and ã have cp1252 codes and are written as the hex escapes e7 and e3. ≥ has none, so it goes
  // out as its decimal code point, 8805, followed by a ? for readers that do not know Unicode
  // escapes.
  EXPECT_TRUE(rtf.contains("Fun\\'e7\\'e3o preservada, \\u8805? 50 %\\par")) << rtf.toStdString();
  // The cast matters: where char is signed, a byte such as 0xE7 is negative and would pass the
  // comparison unnoticed.
  for (char c : rtf) EXPECT_TRUE(static_cast<unsigned char>(c) < 0x80);
}

// Bullets and line breaks as the Windows rich edit writes them.
TEST(Rtf, EscritaDeMarcadores) {
  QTextDocument d;
  QTextCursor c(&d);
  QTextListFormat lf;
  lf.setStyle(QTextListFormat::ListDisc);
  c.createList(lf);
  c.insertText(QString("um") + QChar(0x2028) + "dois", Fmt("Arial", 10));
  const QByteArray rtf = EscreveRTF(&d);
  EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset2 Symbol;}}"));
  // The list format has Qt's default indent of one level, 40 points, and RTF measures in
  // twentieths of a point, hence li800. The negative fi hangs the bullet to the left of the text.
  // fs counts half points, so 20 is the 10 point font.
  EXPECT_TRUE(rtf.contains("\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}"
                           "\\li800\\fi-360\\fs20 um\\line dois\\par\r\n}"))
      << rtf.toStdString();
}

TEST(Rtf, LaudoDoRichEdit) {
  QTextDocument d;
  ASSERT_TRUE(LeRTF(Arquivo("laudo_richedit.rtf"), &d));
  // Lines in brackets describe a paragraph, with li in points. A tab shows its position and Qt's
  // type, so tab216/1 is a right tab at 216 points. The lines below give the runs as family, size,
  // flags and colour.
  const QString esperado = QString::fromUtf8(
      "[4 - li0 fi0]\n"
      "  (Arial 14 b-- auto) Laudo do Teste Ergométrico\n"
      "[1 - li0 fi0]\n"
      "  (Arial 10 --- auto) Paciente em repouso, ritmo sinusal. Frequência cardíaca de 72 bpm.\n"
      "[1 - li0 fi0]\n"
      "  (Arial 10 b-- #ff0000) Conclusão:\n"
      "  (Arial 10 --- auto)  exame eletrocardiograficamente \n"
      "  (Arial 10 -i- #000080) normal\n"
      "  (Arial 10 --- auto) .\n"
      "[1 lista li36 fi0]\n"
      "  (Arial 10 --- auto) Ausência de arritmias;\n"
      "[1 lista li36 fi0]\n"
      "  (Arial 10 --- auto) Pressão arterial com comportamento fisiológico;\n"
      "[1 lista li36 fi0]\n"
      "  (Arial 10 --- auto) Capacidade funcional ≥10 METs.\n"
      "[1 - li0 fi0 tab72/0 tab216/1]\n"
      "  (Arial 10 --- auto) FC máx:\t165 bpm\t92 %\u2028Dupla:\t28050\n");
  EXPECT_EQ(Descreve(d).toStdString(), esperado.toStdString());
  // Counting from 0, these are blocks 3 and 4, the first two bullets. They must share one
  // QTextList and not each start a list of their own.
  EXPECT_EQ(d.begin().next().next().next().textList(), d.begin().next().next().next().next().textList());
}

// A bullet's text starts at its \li, on screen as in the file, and the bullets the editor
// makes are written with the indent they show.
TEST(Rtf, RecuoDeMarcadoresNosDoisSentidos) {
  QTextDocument lido;
  ASSERT_TRUE(LeRTF(Arquivo("laudo_richedit.rtf"), &lido));
  const QTextBlock marcado = lido.begin().next().next().next();
  ASSERT_TRUE(marcado.textList());
  lido.setTextWidth(600);
  // Qt lays out text on demand. Asking for the rectangle forces the layout of this block; without
  // it lineAt(0) might have no line to report.
  lido.documentLayout()->blockBoundingRect(marcado);
  EXPECT_EQ(marcado.layout()->lineAt(0).x(), 36);

  QTextDocument feito;
  QTextCursor c(&feito);
  c.insertText("um");
  c.createList(QTextListFormat::ListDisc);  // as the bullet button does
  const qreal mostrado = feito.indentWidth();
  const QByteArray rtf = EscreveRTF(&feito);
  // The indent shown on screen is turned into twips: with Qt's default width of 40 points this
  // looks for li800.
  EXPECT_TRUE(rtf.contains("\\li" + QByteArray::number(qRound(mostrado * 20)) + "\\fi-360")) << rtf.toStdString();
  QTextDocument relido;
  ASSERT_TRUE(LeRTF(rtf, &relido));
  EXPECT_EQ(Recuo(relido.begin()), mostrado);
  EXPECT_EQ(EscreveRTF(&relido), rtf);
}

TEST(Rtf, FraseDeOutroProcessador) {
  QTextDocument d;
  ASSERT_TRUE(LeRTF(Arquivo("frase_processador.rtf"), &d));
  // In the two bulleted paragraphs the tab stop at 36 points stays in the paragraph format next to
  // the equal indent; the closing line is justified, flag 8.
  const QString esperado = QString::fromUtf8(
      "[1 - li0 fi0]\n"
      "  (Tahoma 11 --- auto) Teste interrompido por \n"
      "  (Tahoma 11 b-- #ff0000) exaustão\n"
      "  (Tahoma 11 --- auto) , sem precordialgia.\n"
      "[1 lista li36 fi0 tab36/0]\n"
      "  (Tahoma 11 --- auto) Infradesnivelamento de ST de 1,5 mm;\n"
      "[1 lista li36 fi0 tab36/0]\n"
      "  (Tahoma 11 --u auto) Recuperação\n"
      "  (Tahoma 11 --- auto)  lenta.\n"
      "[8 - li0 fi0]\n"
      "  (Tahoma 11 --- auto) 1 – ver anexo\n");
  EXPECT_EQ(Descreve(d).toStdString(), esperado.toStdString());
}

// Fixtures read, written and read again keep their description and bytes.
TEST(Rtf, FixturesReescritas) {
  for (const char* nome : {"laudo_richedit.rtf", "frase_processador.rtf"}) {
    SCOPED_TRACE(nome);
    QTextDocument d, d2;
    ASSERT_TRUE(LeRTF(Arquivo(nome), &d));
    // The comparisons start from what was read, not from the bytes of the fixture, because the
    // writer uses its own layout and need not reproduce another editor's.
    const QByteArray rtf = EscreveRTF(&d);
    ASSERT_TRUE(LeRTF(rtf, &d2));
    EXPECT_EQ(Descreve(d2).toStdString(), Descreve(d).toStdString());
    EXPECT_EQ(EscreveRTF(&d2), rtf);
  }
}

// Structures other editors write, read as plain paragraphs ("• " marks a bulleted one):
// table cells apart by a tab and rows by a paragraph end, list numbers kept as text,
// hidden text dropped, page and section breaks as paragraph ends. Saved and read
// again, the same.
TEST(Rtf, EstruturasDeOutrosEditores) {
  const struct {
    const char* arquivo;
    const char* esperado;
  } casos[] = {
      {"tabela_duas_linhas.rtf", "Antes|FC\tPA\tCarga|150\t180/90\t100 W|Fim\t\t|Depois"},
      {"lista_numerada_pn.rtf", "Conclusões:|1.\tRitmo sinusal|2.\tSem arritmias|• Marcador|Fim"},
      {"lista_numerada_ls.rtf", "Achados:|1.\tRitmo sinusal|2.\tSem arritmias|• Subitem|• Marcador|Fim"},
      {"oculto_e_quebras.rtf",
       "Visível, fim.|Linha seguinte visível volta|Primeira página|Segunda página|Terceira|Quarta"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.arquivo);
    QTextDocument lido, relido;
    ASSERT_TRUE(LeRTF(Arquivo(caso.arquivo), &lido));
    EXPECT_EQ(Paragrafos(lido), caso.esperado);
    // The second pass shows that a list number, once kept as text, is not numbered again and that
    // empty table cells keep their tabs.
    ASSERT_TRUE(LeRTF(EscreveRTF(&lido), &relido));
    EXPECT_EQ(Paragrafos(relido), caso.esperado);
  }
}

TEST(Rtf, EntradasHostis) {
  const QByteArray laudo = Arquivo("laudo_richedit.rtf");
  QByteArray tabelaEnorme = "{\\rtf1{\\fonttbl";
  for (int i = 0; i < 5000; ++i) tabelaEnorme += "{\\f" + QByteArray::number(i) + " F;}";
  tabelaEnorme += "} x}";
  // A row states whether the input is accepted and which text results. Nesting of 200 groups must
  // work and 100,000 must be refused, so the reader's limit has to lie between them. In the
  // accepted bin row the two bytes after the space are raw data: their braces are skipped without
  // opening a group, and ab remains.
  const struct {
    const char* nome;
    QByteArray rtf;
    bool aceito;
    // Codes above 32767 appear as negative numbers in RTF. -10179 and -8704 are D83D and DE00, a
    // surrogate pair that makes U+1F600; the first alone is dropped. -560 and -559 are FDD0 and
    // FDD1, which Qt uses inside a document to mark frames, so letting them in as text would upset
    // its structure. 65532 is the object replacement character and is dropped too.
    const char* texto;
  } casos[] = {
      {"100 000 chaves", "{\\rtf1 " + QByteArray(100000, '{'), false, ""},
      {"100 000 chaves fechadas", "{\\rtf1 " + QByteArray(100000, '{') + QByteArray(100000, '}') + "}", false, ""},
      {"bin além da entrada", "{\\rtf1 a\\bin999999999 bc}", false, ""},
      {"bin dentro da entrada", "{\\rtf1 a\\bin2 {}b}", true, "ab"},
      {"arquivo truncado", laudo.left(laudo.size() / 2), false, ""},
      {"hexa truncado", "{\\rtf1 a\\'e", false, ""},
      {"sem rtf", "texto simples", false, ""},
      {"maior que o limite", "{\\rtf1 " + QByteArray(RtfLimites::TamanhoMaximo, 'a') + "}", false, ""},
      {"tabela de fontes enorme", tabelaEnorme, false, ""},
      {"u-1", "{\\rtf1 a\\u-1?b}", true, "ab"},
      {"par de substitutos", "{\\rtf1 \\u-10179?\\u-8704?}", true, "\xF0\x9F\x98\x80"},
      {"substituto sozinho", "{\\rtf1 a\\u-10179?b}", true, "ab"},
      {"marcas de quadro", "{\\rtf1 a\\u-560?\\u-559?\\u65532?b}", true, "ab"},
      {"parametro enorme", "{\\rtf1\\f99999999999999999999\\li-99999999999 x}", true, "x"},
      {"200 grupos", "{\\rtf1 " + QByteArray(200, '{') + "x" + QByteArray(200, '}') + "}", true, "x"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    QTextDocument d;
    // Known content from before the call: a refused input must leave it there, and an accepted one
    // must replace it and not append to it.
    d.setPlainText("anterior");
    EXPECT_EQ(LeRTF(caso.rtf, &d), caso.aceito);
    EXPECT_EQ(d.toPlainText().toStdString(), caso.aceito ? caso.texto : "anterior");
  }
}

// The fs value counts half points, so 21 gives 10.5. Zero and negative sizes are raised to 1 point
// and huge ones held at 1638, even when the number itself does not fit an integer.
TEST(Rtf, TamanhoDeFonteLimitado) {
  const struct {
    const char* rtf;
    qreal pontos;
  } casos[] = {{"{\\rtf1\\fs99999999999 x}", 1638}, {"{\\rtf1\\fs-5 x}", 1}, {"{\\rtf1\\fs0 x}", 1}, {"{\\rtf1\\fs21 x}", 10.5}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.rtf);
    QTextDocument d;
    ASSERT_TRUE(LeRTF(caso.rtf, &d));
    EXPECT_EQ(d.begin().begin().fragment().charFormat().fontPointSize(), caso.pontos);
  }
}

// The fuzzer's corpus: every accepted input's written form reads back to the same bytes.
TEST(Rtf, CorpusDoFuzzer) {
  const QStringList arquivos = QDir(VORAN_CORPUS_RTF).entryList(QDir::Files, QDir::Name);
  // Without this check an empty or misplaced folder would let the loop run zero times and the test
  // pass.
  ASSERT_GE(arquivos.size(), 4);
  for (const QString& nome : arquivos) {
    SCOPED_TRACE(nome.toStdString());
    QFile f(QString(VORAN_CORPUS_RTF) + "/" + nome);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QTextDocument d;
    // A refusal is a fair outcome for a corpus entry; the byte comparison applies to those the
    // reader accepts.
    if (!LeRTF(f.readAll(), &d)) continue;
    const QByteArray rtf = EscreveRTF(&d);
    QTextDocument d2;
    ASSERT_TRUE(LeRTF(rtf, &d2));
    EXPECT_EQ(EscreveRTF(&d2), rtf);
  }
}

// Numbered lists are written numbered: each paragraph carries its number (decimal,
// letters, roman) as label text, which the reader keeps as the paragraph's text; a
// table is written as the reader reads one, cells apart by tabs and a paragraph a row.
// Read back and written again, the same bytes.
TEST(Rtf, ListasNumeradasETabelasEscritas) {
  const struct {
    const char* nome;
    const char* html;
    const char* esperado;
    // An RTF keyword that must occur in the first written form. It tells the numbering styles
    // apart, which the paragraph text alone would not do for a real list and a typed number.
    const char* palavra;
  } casos[] = {
      {"decimal", "<ol><li>Ritmo sinusal</li><li>Sem arritmias</li></ol>",
       "1.\tRitmo sinusal|2.\tSem arritmias", "\\pndec"},
      {"letras", "<ol type=\"a\"><li>Um</li><li>Dois</li></ol>", "a.\tUm|b.\tDois", "\\pnlcltr"},
      {"maiúsculas", "<ol type=\"A\"><li>Um</li></ol>", "A.\tUm", "\\pnucltr"},
      {"romanos", "<ol type=\"i\"><li>Um</li><li>Dois</li></ol>", "i.\tUm|ii.\tDois", "\\pnlcrm"},
      {"marcadores", "<ul><li>Um</li><li>Dois</li></ul>", "• Um|• Dois", "\\pnlvlblt"},
      {"tabela",
       "<p>Antes</p><table><tr><td>FC</td><td>PA</td><td>Carga</td></tr>"
       "<tr><td>150</td><td>180/90</td><td>100 W</td></tr><tr><td>Fim</td><td></td><td></td></tr></table>"
       "<p>Depois</p>",
       "Antes|FC\tPA\tCarga|150\t180/90\t100 W|Fim\t\t|Depois", "\\tab"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    QTextDocument original;
    original.setHtml(QString::fromUtf8(caso.html));
    const QByteArray rtf = EscreveRTF(&original);
    EXPECT_TRUE(rtf.contains(caso.palavra)) << rtf.toStdString();
    QTextDocument lido, relido;
    ASSERT_TRUE(LeRTF(rtf, &lido));
    EXPECT_EQ(Paragrafos(lido), caso.esperado);
    // The labels of numbered lists are now ordinary text, so this second form may differ from rtf,
    // which still held list markup. The byte comparison therefore starts from reescrito, from
    // where the form must stay the same.
    const QByteArray reescrito = EscreveRTF(&lido);
    ASSERT_TRUE(LeRTF(reescrito, &relido));
    EXPECT_EQ(Paragrafos(relido), caso.esperado);
    EXPECT_EQ(EscreveRTF(&relido), reescrito);
  }
}

// Pictures, objects and drawn shapes never reach the document, and the reader says
// it left them out.
TEST(Rtf, FigurasDescartadasAvisadas) {
  const struct {
    const char* nome;
    QByteArray rtf;
    bool figuras;
    const char* texto;
  } casos[] = {
      {"sem figura", "{\\rtf1 Antes\\par Depois\\par}", false, "Antes\nDepois"},
      {"pict", "{\\rtf1 Antes{\\pict\\pngblip\\picw10\\pich10 89504e470d0a}Depois\\par}", true,
       "AntesDepois"},
      {"shppict",
       "{\\rtf1 Antes{\\*\\shppict{\\pict\\jpegblip ffd8}}{\\nonshppict{\\pict\\wmetafile8 "
       "0100}}Depois\\par}",
       true, "AntesDepois"},
      {"objeto", "{\\rtf1 Antes{\\object\\objemb{\\*\\objdata 0105}}Depois\\par}", true, "AntesDepois"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    QTextDocument d;
    // Starts as the opposite of the expected value, so the reader has to set the flag in both
    // directions; leaving it untouched fails the test.
    bool figuras = !caso.figuras;
    ASSERT_TRUE(LeRTF(caso.rtf, &d, &figuras));
    EXPECT_EQ(figuras, caso.figuras);
    // The text on both sides of a dropped picture closes up in one paragraph, without a
    // placeholder or a break.
    EXPECT_EQ(d.toPlainText().toStdString(), caso.texto);
  }
}

// Paragraph alignments as Qt's HTML import sets them (pasted text) survive writing.
TEST(Rtf, AlinhamentosDeTextoColado) {
  QTextDocument colado, relido;
  colado.setHtml("<p align=\"right\">A</p><p style=\"text-align:right\">B</p><p align=\"center\">C</p>"
                 "<p align=\"justify\">D</p><p align=\"left\">E</p><p>F</p>");
  ASSERT_TRUE(LeRTF(EscreveRTF(&colado), &relido));
  const Qt::Alignment esperado[] = {Qt::AlignRight, Qt::AlignRight, Qt::AlignHCenter,
                                    Qt::AlignJustify, Qt::AlignLeft, Qt::AlignLeft};
  QTextBlock b = relido.begin();
  for (const Qt::Alignment a : esperado) {
    // Stops the test when the document has fewer paragraphs than expected, before the block is
    // used.
    ASSERT_TRUE(b.isValid());
    // Qt's HTML import may add AlignAbsolute to left and right. The horizontal mask keeps that
    // bit, so equality also requires that the document read back has the plain alignment.
    EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, a) << b.text().toStdString();
    b = b.next();
  }
}
