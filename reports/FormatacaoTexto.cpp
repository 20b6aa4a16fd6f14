/*
 * Builds the format controls of a rich text editor and keeps controls and selected text in step
 * both ways. A user's change goes through one of the Aplica methods, which writes it to the
 * selection; the editor's cursor, selection and format signals run Sincroniza, which sets the
 * controls from the text. AtualizandoBotoes is up while code sets the controls, so that their
 * signals do not write back into the text. A typed size has its own path: the event filter catches
 * Enter or the loss of focus, and the number is checked before it is applied.
 */
#include "FormatacaoTexto.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QTimer>
#include <QToolButton>

#include "Dialogs.h"

const char* const TFormatacaoTexto::MensagemTamanho = "O tamanho da fonte deve estar entre 6 e 30";

namespace {

// These limits also bound the spin box and are written out in MensagemTamanho, so the three change
// together.
constexpr int TamanhoFonteMinimo = 6;
constexpr int TamanhoFonteMaximo = 30;

QToolButton* BotaoFormatacao(QWidget* dono, const char* nome, const QString& texto, const QString& dica,
                             bool alterna) {
  auto* botao = new QToolButton(dono);
  botao->setObjectName(nome);
  botao->setText(texto);
  botao->setToolTip(dica);
  botao->setStatusTip(dica);
  botao->setCheckable(alterna);
  botao->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return botao;
}

// A format that names no family yields an empty string from value(0); the text is then drawn in
// the document's default font, so that family is returned.
QString FamiliaDoFormato(const QTextCharFormat& formato, const QTextDocument* documento) {
  const QString familia = formato.fontFamilies().toStringList().value(0);
  return familia.isEmpty() ? documento->defaultFont().family() : familia;
}

}  // namespace

int TamanhoFonteDigitado(const QString& texto) {
  bool ok = false;
  // Only a whole number passes: " 12 " gives 12, while "12pt", "10,5" and an empty text give 0.
  const int tamanho = texto.trimmed().toInt(&ok);
  return ok ? tamanho : 0;
}

bool TamanhoFonteValido(int tamanho) {
  return tamanho >= TamanhoFonteMinimo && tamanho <= TamanhoFonteMaximo;
}

QStringList ListaDeFontes() {
  QStringList fontes;
  for (const QString& familia : QFontDatabase::families())
    if (QFontDatabase::isScalable(familia) && !QFontDatabase::isPrivateFamily(familia)) fontes << familia;
  fontes.sort();
  return fontes;
}

TFormatacaoTexto::TFormatacaoTexto(QTextEdit* editor, QWidget* dono) : QObject(dono), editor_(editor) {
  pBotaoNegrito = BotaoFormatacao(dono, "pBotaoNegrito", "Negrito", "Negrito|Texto em negrito", true);
  pBotaoItalico = BotaoFormatacao(dono, "pBotaoItalico", "Itálico", "Itálico|Texto em itálico", true);
  pBotaoSublinhado =
      BotaoFormatacao(dono, "pBotaoSublinhado", "Sublin.", "Sublinhado|Texto sublinhado", true);
  pBotaoAlinharEsquerda = BotaoFormatacao(dono, "pBotaoAlinharEsquerda", "Al.Esq.",
                                          "Alinhar à esquerda|Alinha o parágrafo à esquerda", true);
  pBotaoAlinharCentralizado = BotaoFormatacao(dono, "pBotaoAlinharCentralizado", "Centr.",
                                              "Centralizar|Centraliza o parágrafo", true);
  pBotaoAlinharDireita = BotaoFormatacao(dono, "pBotaoAlinharDireita", "Al.Dir.",
                                         "Alinhar à direita|Alinha o parágrafo à direita", true);
  pBotaoBullets = BotaoFormatacao(dono, "pBotaoBullets", "Tópic.", "Tópicos|Parágrafo com marcador", true);
  pBotaoFonte =
      BotaoFormatacao(dono, "pBotaoFonte", "&Fonte", "Fonte|Escolhe a fonte do texto selecionado", false);
  auto* alinhamento = new QButtonGroup(this);
  alinhamento->setExclusive(true);
  for (QToolButton* botao : {pBotaoAlinharEsquerda, pBotaoAlinharCentralizado, pBotaoAlinharDireita})
    alinhamento->addButton(botao);
  pBotaoAlinharEsquerda->setChecked(true);

  pComboBoxListaDeFontes = new QComboBox(dono);
  pComboBoxListaDeFontes->setObjectName("pComboBoxListaDeFontes");
  pComboBoxListaDeFontes->setEditable(false);  // chosen from the list only
  pComboBoxListaDeFontes->addItems(ListaDeFontes());
  pComboBoxListaDeFontes->setToolTip("Fonte|Fonte do texto selecionado");
  pComboBoxListaDeFontes->setStatusTip("Fonte do texto selecionado");
  pEditTamanhoFonte = new QLineEdit("8", dono);
  pEditTamanhoFonte->setObjectName("pEditTamanhoFonte");
  pEditTamanhoFonte->setMaximumWidth(36);
  pEditTamanhoFonte->setStatusTip("Tamanho da fonte do texto selecionado");
  // The filter sees the box's key presses and loss of focus before the box does.
  pEditTamanhoFonte->installEventFilter(this);
  pUpDownTamanhoFonte = new QSpinBox(dono);
  pUpDownTamanhoFonte->setObjectName("pUpDownTamanhoFonte");
  pUpDownTamanhoFonte->setRange(TamanhoFonteMinimo, TamanhoFonteMaximo);
  pUpDownTamanhoFonte->setValue(8);
  pUpDownTamanhoFonte->setMaximumWidth(18);

  // The signals are connected after the starting values are set, so those values do not reach the
  // text.
  for (QToolButton* botao : {pBotaoNegrito, pBotaoItalico, pBotaoSublinhado})
    connect(botao, &QToolButton::toggled, this, &TFormatacaoTexto::AplicaEstilo);
  // The alignment buttons use clicked, not toggled: setChecked in Sincroniza does not emit it, and
  // the button the group releases does not either.
  connect(pBotaoAlinharEsquerda, &QToolButton::clicked, this,
          [this] { AplicaAlinhamento(Qt::AlignLeft, pBotaoAlinharEsquerda); });
  connect(pBotaoAlinharCentralizado, &QToolButton::clicked, this,
          [this] { AplicaAlinhamento(Qt::AlignHCenter, pBotaoAlinharCentralizado); });
  connect(pBotaoAlinharDireita, &QToolButton::clicked, this,
          [this] { AplicaAlinhamento(Qt::AlignRight, pBotaoAlinharDireita); });
  connect(pBotaoBullets, &QToolButton::toggled, this, &TFormatacaoTexto::AplicaBullets);
  connect(pComboBoxListaDeFontes, &QComboBox::textActivated, this, &TFormatacaoTexto::AplicaFamilia);
  // The flag is tested here because AplicaTamanho does not test it; without this, Sincroniza
  // setting the spin box would write a rounded size into the text.
  connect(pUpDownTamanhoFonte, &QSpinBox::valueChanged, this, [this](int tamanho) {
    if (AtualizandoBotoes) return;
    pEditTamanhoFonte->setText(QString::number(tamanho));
    AplicaTamanho(tamanho);
  });
  connect(editor_, &QTextEdit::cursorPositionChanged, this, &TFormatacaoTexto::Sincroniza);
  connect(editor_, &QTextEdit::selectionChanged, this, &TFormatacaoTexto::Sincroniza);
  // A format can change while the cursor stays put, as when bold is pressed with nothing selected,
  // so the two signals above are not enough.
  connect(editor_, &QTextEdit::currentCharFormatChanged, this, &TFormatacaoTexto::Sincroniza);
}

QList<QWidget*> TFormatacaoTexto::Controles() const {
  return {pComboBoxListaDeFontes,
          pEditTamanhoFonte,
          pUpDownTamanhoFonte,
          pBotaoFonte,
          pBotaoNegrito,
          pBotaoItalico,
          pBotaoSublinhado,
          pBotaoAlinharEsquerda,
          pBotaoAlinharCentralizado,
          pBotaoAlinharDireita,
          pBotaoBullets};
}

void TFormatacaoTexto::Sincroniza() {
  AtualizandoBotoes = true;
  const QTextCursor cursor = editor_->textCursor();
  const QTextCharFormat formato = cursor.charFormat();
  // Only bold or heavier presses the button; a demi-bold text leaves it up.
  pBotaoNegrito->setChecked(formato.fontWeight() >= QFont::Bold);
  pBotaoItalico->setChecked(formato.fontItalic());
  pBotaoSublinhado->setChecked(formato.fontUnderline());
  pBotaoBullets->setChecked(cursor.currentList() != nullptr);
  // Vertical flags are masked off. Justified text, or text with no horizontal flag, ends at the
  // left button.
  const Qt::Alignment alinhamento = cursor.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
  if (alinhamento & Qt::AlignHCenter)
    pBotaoAlinharCentralizado->setChecked(true);
  else if (alinhamento & Qt::AlignRight)
    pBotaoAlinharDireita->setChecked(true);
  else
    pBotaoAlinharEsquerda->setChecked(true);
  // fontPointSize() is 0 when the text carries no size of its own.
  const qreal pontos =
      formato.fontPointSize() > 0 ? formato.fontPointSize() : editor_->document()->defaultFont().pointSizeF();
  // A size of 10.5 shows as 11. The spin box clamps to its range, so 36 points reads 36 in the
  // edit box and 30 in the spin box, while the text keeps its size.
  const int tamanho = qRound(pontos);
  pEditTamanhoFonte->setText(QString::number(tamanho));
  pUpDownTamanhoFonte->setValue(tamanho);
  const QString familia = FamiliaDoFormato(formato, editor_->document());
  // A family missing from the list clears the combo box instead of leaving the previous name
  // showing.
  const int indice = pComboBoxListaDeFontes->findText(familia);
  if (indice >= 0)
    pComboBoxListaDeFontes->setCurrentIndex(indice);
  else
    pComboBoxListaDeFontes->setCurrentIndex(-1);
  AtualizandoBotoes = false;
  // Sent with the flag down again, so a control changed by a slot acts on the text as a user's
  // change would.
  emit Sincronizado();
}

bool TFormatacaoTexto::Aplicavel() const { return !AtualizandoBotoes && !editor_->isReadOnly(); }

// Each of the three buttons writes all three properties, so the whole selection takes the state
// the buttons show together.
void TFormatacaoTexto::AplicaEstilo() {
  if (!Aplicavel()) return;
  QTextCharFormat formato;
  formato.setFontWeight(pBotaoNegrito->isChecked() ? QFont::Bold : QFont::Normal);
  formato.setFontItalic(pBotaoItalico->isChecked());
  formato.setFontUnderline(pBotaoSublinhado->isChecked());
  editor_->mergeCurrentCharFormat(formato);
}

void TFormatacaoTexto::AplicaAlinhamento(Qt::Alignment alinhamento, QToolButton* botao) {
  if (!Aplicavel()) return;
  editor_->setAlignment(alinhamento);
  // setChecked does not emit clicked, so this does not call the method again.
  botao->setChecked(true);
}

void TFormatacaoTexto::AplicaBullets() {
  if (!Aplicavel()) return;
  QTextCursor cursor = editor_->textCursor();
  // The edit block makes the list change and the indent change a single undo step.
  cursor.beginEditBlock();
  if (pBotaoBullets->isChecked()) {
    if (!cursor.currentList()) cursor.createList(QTextListFormat::ListDisc);
  } else if (QTextList* lista = cursor.currentList()) {
    // With paragraphs starting at 0, 10 and 25 and a selection from 12 to 25, the loop starts at
    // the one at 10 and still takes the one at 25. With no selection, both ends are the cursor and
    // one paragraph is removed.
    for (QTextBlock bloco = editor_->document()->findBlock(cursor.selectionStart());
         bloco.isValid() && bloco.position() <= cursor.selectionEnd(); bloco = bloco.next())
      lista->remove(bloco);
    // Read after the loop, when the paragraph has left the list, so the format written back does
    // not name the list again. The indent is cleared because leaving a list can leave its indent
    // on the paragraph.
    QTextBlockFormat formato = cursor.blockFormat();
    formato.setIndent(0);
    cursor.setBlockFormat(formato);
  }
  cursor.endEditBlock();
}

void TFormatacaoTexto::AplicaFamilia(const QString& familia) {
  if (!Aplicavel()) return;
  QTextCharFormat formato;
  formato.setFontFamilies(QStringList{familia});
  editor_->mergeCurrentCharFormat(formato);
}

// Tests only for a read-only text: both callers deal with AtualizandoBotoes themselves before they
// get here.
void TFormatacaoTexto::AplicaTamanho(int tamanho) {
  if (editor_->isReadOnly()) return;
  QTextCharFormat formato;
  formato.setFontPointSize(tamanho);
  editor_->mergeCurrentCharFormat(formato);
}

bool TFormatacaoTexto::EscolheFonte() {
  if (editor_->isReadOnly()) return false;
  const QTextCharFormat atual = editor_->textCursor().charFormat();
  QFont fonte = atual.font();
  // Family and size that the text does not carry are filled in from the document, so the dialog
  // opens on the font the user sees.
  fonte.setFamily(FamiliaDoFormato(atual, editor_->document()));
  if (atual.fontPointSize() <= 0) fonte.setPointSizeF(editor_->document()->defaultFont().pointSizeF());
  const QColor corAtual = atual.hasProperty(QTextFormat::ForegroundBrush) ? atual.foreground().color() : QColor(Qt::black);
  TColor cor = RGB(corAtual.red(), corAtual.green(), corAtual.blue());
  // The leading :: picks the free dialog function; without it the name would mean this method. On
  // cancel the text is untouched.
  if (!::EscolheFonte(fonte, cor, editor_->window())) return false;
  QTextCharFormat formato;
  // Copies only the attributes set on the font. Family and size are then written explicitly, as
  // these are the properties Sincroniza reads back.
  formato.setFont(fonte, QTextCharFormat::FontPropertiesSpecifiedOnly);
  formato.setFontFamilies(QStringList{fonte.family()});
  formato.setFontPointSize(fonte.pointSizeF());
  formato.setForeground(QColor(GetRValue(cor), GetGValue(cor), GetBValue(cor)));
  editor_->mergeCurrentCharFormat(formato);
  return true;
}

void TFormatacaoTexto::ConfirmaTamanhoDigitado() {
  const int tamanho = TamanhoFonteDigitado(pEditTamanhoFonte->text());
  if (!TamanhoFonteValido(tamanho)) {
    MostraMensagem(QString::fromUtf8(MensagemTamanho), "Voran", MB_OK, IconeDialogo::Nenhum, 0,
                   editor_->window());
    // The call may come from inside the box's own focus-out event, so the focus is returned from
    // the event loop once that event is done. The refused text stays in the box.
    QTimer::singleShot(0, pEditTamanhoFonte, [this] { pEditTamanhoFonte->setFocus(); });
  } else {
    // The flag keeps the spin box handler quiet and the size is applied directly. This also covers
    // a spin box already at that value, which emits nothing: text of 10.5 points shows 11, and
    // confirming 11 still sets 11.
    AtualizandoBotoes = true;
    pUpDownTamanhoFonte->setValue(tamanho);
    AtualizandoBotoes = false;
    AplicaTamanho(tamanho);
  }
}

bool TFormatacaoTexto::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto == pEditTamanhoFonte && evento->type() == QEvent::FocusOut) ConfirmaTamanhoDigitado();
  // Enter applies the size typed at once; the focus stays in the box.
  if (objeto == pEditTamanhoFonte && evento->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      ConfirmaTamanhoDigitado();
      // Enter is consumed here, so it does not go on to press a dialog's default button. The
      // focus-out event above is passed on, as the box needs it too.
      return true;
    }
  }
  return QObject::eventFilter(objeto, evento);
}
