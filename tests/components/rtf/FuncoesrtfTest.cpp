/*
 * Checks moving RTF in and out of rich text controls, through a QBuffer with the free functions
 * and through plain memory with TRichEditDVL. Most tests fill a shown control with italic lines,
 * insert a bold red phrase, then look at text, formats, caret and scroll position. The phrase is
 * itself produced by PegaRTF, so writer and reader are exercised together. Accepted input returns
 * its size in bytes; refused input returns -1 and must leave the control as it was.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <cstring>
#include <vector>

#include "Funcoesrtf.h"
#include "RichEditDVL.h"
#include "RtfEscritor.h"
#include "RtfLeitor.h"

namespace {

QTextCharFormat Fmt(bool negrito, bool italico, QColor cor = QColor()) {
  QTextCharFormat f;
  f.setFontFamilies({"Arial"});
  f.setFontPointSize(10);
  f.setFontWeight(negrito ? QFont::Bold : QFont::Normal);
  f.setFontItalic(italico);
  // Without a valid colour the property stays unset, which lets a test tell "no colour" from an
  // inherited red.
  if (cor.isValid()) f.setForeground(cor);
  return f;
}

QTextCharFormat FormatoEm(const QTextDocument* d, int posicao) {
  QTextCursor c(const_cast<QTextDocument*>(d));
  // A cursor reports the format of the character before it, so one is added to get the character
  // at posicao.
  c.setPosition(posicao + 1);
  return c.charFormat();
}

// A report of many italic lines, shown, with the caret at posicao.
void Laudo(QTextEdit& e, int linhas, int posicao) {
  e.resize(400, 200);
  e.show();
  QTextCursor c(e.document());
  for (int i = 0; i < linhas; ++i) {
    // Blocks go between lines only, so the document has exactly linhas blocks and no empty one at
    // the end.
    if (i) c.insertBlock();
    c.insertText(QString("Linha %1 do laudo").arg(i), Fmt(false, true));
  }
  c.setPosition(posicao);
  e.setTextCursor(c);
  // Caret and scroll checks need a window that has really been laid out.
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&e));
}

QByteArray FraseNegritoVermelha() {
  QTextEdit frase;
  QTextCursor(frase.document()).insertText("FRASE", Fmt(true, false, Qt::red));
  QBuffer m;
  m.open(QIODevice::ReadWrite);
  const int tamanho = PegaRTF(&frase, m, false);
  EXPECT_EQ(tamanho, m.size());
  // PegaRTF rewinds the device after writing, so a caller can read it straight away.
  EXPECT_EQ(m.pos(), 0);
  return m.data();
}

bool CursorVisivel(const QTextEdit& e) { return e.viewport()->rect().contains(e.cursorRect()); }

}  // namespace

TEST(Funcoesrtf, InsereFraseNoMeioDoLaudo) {
  QTextEdit e;
  Laudo(e, 60, 0);
  QTextCursor c = e.textCursor();
  c.movePosition(QTextCursor::End);
  c.movePosition(QTextCursor::StartOfBlock);
  c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 5);
  c.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 3);  // " 59"
  e.setTextCursor(c);
  // Scrolled to the top, far from the caret in the last line, so the caret is visible later only
  // if the insertion scrolls to it.
  e.verticalScrollBar()->setValue(0);
  const int inicio = c.selectionStart();
  QBuffer m;
  m.setData(FraseNegritoVermelha());
  m.open(QIODevice::ReadWrite);
  // Left at the end on purpose: InsereRTF must read from the start whatever the current position
  // is.
  m.seek(m.size());
  EXPECT_EQ(InsereRTF(&e, m), m.size());
  EXPECT_EQ(m.pos(), 0);
  EXPECT_EQ(e.document()->lastBlock().text(), "LinhaFRASE do laudo");
  // The phrase joins the existing paragraph; an extra block would split the line.
  EXPECT_EQ(e.document()->blockCount(), 60);
  EXPECT_EQ(e.textCursor().position(), inicio + 5);
  EXPECT_TRUE(CursorVisivel(e));
  // The character before the phrase, its first one and the one just after it: the surrounding
  // italic must not change and the red must not spill over.
  const QTextCharFormat antes = FormatoEm(e.document(), inicio - 1), inserido = FormatoEm(e.document(), inicio),
                        depois = FormatoEm(e.document(), inicio + 5);
  EXPECT_TRUE(antes.fontItalic());
  EXPECT_EQ(antes.fontWeight(), QFont::Normal);
  EXPECT_EQ(inserido.fontWeight(), QFont::Bold);
  EXPECT_FALSE(inserido.fontItalic());
  EXPECT_EQ(inserido.foreground().color(), QColor(Qt::red));
  EXPECT_TRUE(depois.fontItalic());
  EXPECT_EQ(depois.fontWeight(), QFont::Normal);
  EXPECT_FALSE(depois.hasProperty(QTextFormat::ForegroundBrush));
}

// Plain text and refused RTF leave the control as it was.
TEST(Funcoesrtf, InsereRecusado) {
  // Plain text, groups nested 100000 deep, a binary length far beyond the data, and a valid phrase
  // with its last 20 bytes cut off.
  const QByteArray casos[] = {"FRASE simples", "{\\rtf1 " + QByteArray(100000, '{'), "{\\rtf1 a\\bin999999999 b}",
                              FraseNegritoVermelha().chopped(20)};
  for (const QByteArray& rtf : casos) {
    SCOPED_TRACE(rtf.left(30).toStdString());
    QTextEdit e;
    Laudo(e, 3, 4);
    QTextCursor c = e.textCursor();
    c.setPosition(8, QTextCursor::KeepAnchor);
    e.setTextCursor(c);
    const QByteArray antes = EscreveRTF(e.document());
    // A refused insertion may not leave an undo step behind, not even one that changes nothing.
    const int passos = e.document()->availableUndoSteps();
    QBuffer m;
    m.setData(rtf);
    m.open(QIODevice::ReadWrite);
    EXPECT_EQ(InsereRTF(&e, m), -1);
    EXPECT_EQ(EscreveRTF(e.document()), antes);
    EXPECT_EQ(e.textCursor().selectionStart(), 4);
    EXPECT_EQ(e.textCursor().selectionEnd(), 8);
    EXPECT_EQ(e.document()->availableUndoSteps(), passos);
  }
}

TEST(Funcoesrtf, PegaSelecao) {
  QTextEdit e;
  Laudo(e, 3, 6);
  QTextCursor c = e.textCursor();
  c.setPosition(12, QTextCursor::KeepAnchor);
  e.setTextCursor(c);
  QBuffer m;
  m.open(QIODevice::ReadWrite);
  PegaRTF(&e, m, true);
  QTextDocument d;
  ASSERT_TRUE(LeRTF(m.data(), &d));
  // Positions 6 to 12 of "Linha 0 do laudo".
  EXPECT_EQ(d.toPlainText(), "0 do l");
  EXPECT_TRUE(FormatoEm(&d, 0).fontItalic());
  // QBuffer overwrites without shortening; the full document is longer than the selection, so no
  // old bytes remain after it.
  m.seek(0);
  PegaRTF(&e, m, false);
  ASSERT_TRUE(LeRTF(m.data(), &d));
  EXPECT_EQ(d.toPlainText(), e.toPlainText());
}

TEST(RichEditDVL, InserePorPosicao) {
  const QByteArray frase = FraseNegritoVermelha();
  const struct {
    int posicao;
    int onde;
  } casos[] = {{-5, 0}, {0, 0}, {7, 7}, {16, 16}, {1000, 16}};
  // Positions outside the text are brought to its nearest end: -5 becomes 0, and 1000 becomes 16,
  // the length of the line.
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.posicao);
    TRichEditDVL e;
    Laudo(e, 1, 3);
    EXPECT_EQ(e.InsereRTF(frase.constData(), caso.posicao), frase.size());
    EXPECT_EQ(e.toPlainText(), QString("Linha 0 do laudo").insert(caso.onde, "FRASE"));
    EXPECT_EQ(e.textCursor().position(), caso.onde + 5);
    EXPECT_EQ(FormatoEm(e.document(), caso.onde).fontWeight(), QFont::Bold);
    EXPECT_TRUE(CursorVisivel(e));
  }
}

TEST(RichEditDVL, InsereApagaSelecaoEMantemPrimeiraLinha) {
  TRichEditDVL e;
  Laudo(e, 80, 0);
  e.verticalScrollBar()->setValue(e.verticalScrollBar()->maximum() / 2);
  const int primeira = e.cursorForPosition(QPoint(0, 0)).block().blockNumber();
  // The start of the second visible line, so the insertion happens on screen without touching the
  // first visible one.
  const int alvo = e.cursorForPosition(QPoint(0, 0)).block().next().position();
  QTextCursor c = e.textCursor();
  c.setPosition(alvo);
  // Selects "Linha", which the phrase replaces; the space before the line number remains and
  // follows FRASE.
  c.setPosition(alvo + 5, QTextCursor::KeepAnchor);
  e.setTextCursor(c);
  const QByteArray frase = FraseNegritoVermelha();
  EXPECT_EQ(e.InsereRTF(frase.constData(), alvo), frase.size());
  EXPECT_TRUE(e.document()->findBlock(alvo).text().startsWith("FRASE "));
  // The view may not jump: the same line must still be at the top.
  EXPECT_EQ(e.cursorForPosition(QPoint(0, 0)).block().blockNumber(), primeira);
  EXPECT_EQ(e.textCursor().position(), alvo + 5);
}

TEST(RichEditDVL, InsereRecusado) {
  for (const char* rtf : {"FRASE simples", "{\\rtf1 {{{ truncado"}) {
    SCOPED_TRACE(rtf);
    TRichEditDVL e;
    Laudo(e, 2, 3);
    const QByteArray antes = EscreveRTF(e.document());
    EXPECT_EQ(e.InsereRTF(rtf, 3), -1);
    EXPECT_EQ(EscreveRTF(e.document()), antes);
    EXPECT_EQ(e.textCursor().position(), 3);
  }
}

// Asked with null for the size, then with a buffer of that size: filled exactly,
// terminating zero included, even past one stream chunk.
TEST(RichEditDVL, PegaRTFEmBuffer) {
  for (int linhas : {1, 3000}) {
    SCOPED_TRACE(linhas);
    TRichEditDVL e;
    Laudo(e, linhas, 0);
    const int tamanho = e.PegaRTF(nullptr, false);
    // Eight spare bytes filled with '#' reveal any write past the reported size.
    std::vector<char> buffer(static_cast<size_t>(tamanho) + 8, '#');
    EXPECT_EQ(e.PegaRTF(buffer.data(), false), tamanho);
    EXPECT_EQ(buffer[static_cast<size_t>(tamanho) - 1], '\0');
    // The first zero is the final one, so the text holds none inside and can be used as a C
    // string.
    EXPECT_EQ(std::strlen(buffer.data()), static_cast<size_t>(tamanho) - 1);
    EXPECT_EQ(buffer[static_cast<size_t>(tamanho)], '#');
    const QByteArray rtf(buffer.data());
    EXPECT_EQ(rtf, EscreveRTF(e.document()));
    if (linhas > 1) {
      // Confirms that the long case really exceeds 65536 bytes.
      EXPECT_GT(rtf.size(), 65536);
    }
  }
}
