#include "TDBEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcutEvent>

#include "EDatabaseError.h"

QString MascaraQt(const QString& mascara, QChar* branco) {
  const QStringList partes = mascara.split(';');
  const QChar vazio = partes.size() > 2 && !partes[2].isEmpty() ? partes[2][0] : QChar('_');
  if (branco) *branco = vazio;
  QString qt;
  const QString& corpo = partes[0];
  for (int i = 0; i < corpo.size(); ++i) {
    const QChar c = corpo[i];
    switch (c.unicode()) {
      case '!':
        break;
      case '0':
        qt += '9';
        break;
      case '9':
        qt += '0';
        break;
      case 'L':
        qt += 'A';
        break;
      case 'l':
        qt += 'a';
        break;
      case 'A':
        qt += 'N';
        break;
      case 'a':
        qt += 'n';
        break;
      case 'C':
        qt += 'X';
        break;
      case 'c':
        qt += 'x';
        break;
      case '#':
        qt += '#';
        break;
      case '>':
      case '<':
        qt += c;
        break;
      case '\\':
        if (i + 1 < corpo.size()) qt += QString('\\') + corpo[++i];
        break;
      default:
        if (QString("AaNnXx9DdHhBb#;\\").contains(c)) qt += '\\';
        qt += c;
    }
  }
  return qt + ";" + vazio;
}

TDBEdit::TDBEdit(QWidget* pai) : QLineEdit(pai), vinculo_(new TVinculoCampo(this)) {
  BotoesTomamOFoco();
  vinculo_->Controla([this] { Carrega(); },
                     [this] {
                       TField* campo = Campo();
                       const QString texto = mascarado_ && Vazio() ? QString() : Texto();
                       campo->SetText(mascarado_ ? texto.trimmed() : texto);
                     },
                     [this](const std::exception& erro) {
                       if (TDataSource::TratadorTextoInvalido)
                         TDataSource::TratadorTextoInvalido(mascarado_ && Vazio() ? QString() : Texto(),
                                                            *Campo());
                       else
                         TDataSource::MostraErro(this, erro);
                     });
  connect(this, &QLineEdit::textEdited, this, [this] {
    if (!carregando_) vinculo_->Alterou();
  });
  connect(this, &QLineEdit::textChanged, this, &TDBEdit::Alterado);
  connect(this, &QLineEdit::editingFinished, this, [this] {
    if (!FocoNoBotaoCancelar()) GravaTexto();
  });
}

void TDBEdit::DefineCampo(TDataSource* fonte, const QString& campo) { vinculo_->Define(fonte, campo); }

void TDBEdit::DefineMascara(const QString& mascara) {
  carregando_ = true;
  mascarado_ = !mascara.isEmpty();
  setInputMask(mascarado_ ? MascaraQt(mascara, &branco_) : QString());
  carregando_ = false;
  vinculo_->Mostra();
}

QString TDBEdit::Texto() const {
  if (!mascarado_) return text();
  QString texto = displayText();
  return texto.replace(branco_, ' ');
}

bool TDBEdit::Vazio() const {
  const QString texto = Texto();
  return std::none_of(texto.begin(), texto.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

void TDBEdit::Carrega() {
  TField* campo = Campo();
  QString texto;
  // A text field's size bounds the edit; any other keeps the limit its form gave it.
  if (campo && !mascarado_ && campo->DataType == TFieldType::ftString && campo->Size > 0)
    setMaxLength(campo->Size);
  if (campo && campo->DataSet()->ReadOnly) setReadOnly(true);
  // A read-only edit is never edited: it shows the value as displayed, in the display format.
  if (campo) texto = vinculo_->Editando() && !isReadOnly() ? campo->Text() : campo->DisplayText();
  const QString atual = mascarado_ ? (Vazio() ? QString() : Texto()) : text();
  if (atual == texto) return;
  setText(texto);
}

bool TDBEdit::GravaTexto() {
  const bool pendente = vinculo_->Modificado();
  if (!vinculo_->GravaPendente()) return false;
  if (pendente && !vinculo_->Modificado()) Carrega();
  return true;
}

bool TDBEdit::GravaDigitados(const QWidget* janela, bool descartaRecusados) {
  if (TVinculoCampo::RecusaEmCurso()) return false;
  const QList<TDBEdit*> edits = janela->findChildren<TDBEdit*>();
  for (TDBEdit* e : edits)
    if (e->Pendente() && !e->Recusado() && !e->GravaTexto()) return false;
  for (TDBEdit* e : edits) {
    if (!e->Recusado()) continue;
    if (!descartaRecusados) {
      e->setFocus();
      return false;
    }
    e->Desfaz();
  }
  return true;
}

void MarcaBotaoCancelar(QWidget* botao) { botao->setProperty("BotaoCancelar", true); }

bool FocoNoBotaoCancelar() {
  const QWidget* foco = QApplication::focusWidget();
  return foco && foco->property("BotaoCancelar").toBool();
}

namespace {

// Enter as a dialog takes it: Return or Enter without modifiers (the keypad's Enter included).
bool EEnter(const QKeyEvent& tecla) {
  const bool enter = tecla.key() == Qt::Key_Return || tecla.key() == Qt::Key_Enter;
  return enter &&
         (!tecla.modifiers() || (tecla.modifiers() & Qt::KeypadModifier && tecla.key() == Qt::Key_Enter));
}

// The button a dialog clicks for this key: its default one for Enter, as QDialog picks it.
QPushButton* BotaoPadrao(const QDialog& dialogo, const QKeyEvent& tecla) {
  if (!EEnter(tecla)) return nullptr;
  for (QPushButton* botao : dialogo.findChildren<QPushButton*>())
    if (botao->isDefault() && botao->isVisible()) return botao;
  return nullptr;
}

// Qt makes every push button of a dialog a possible default (the first in the focus order, or the last
// one focused, then takes Enter from the fields). Off before the dialog or the button shows: a default
// is one the form names (setDefault), or the accept button of a standard button box.
void SemPadraoAutomatico(QObject* alvo) {
  QList<QPushButton*> botoes;
  if (auto* dialogo = qobject_cast<QDialog*>(alvo))
    botoes = dialogo->findChildren<QPushButton*>();
  else if (auto* botao = qobject_cast<QPushButton*>(alvo))
    botoes = {botao};
  for (QPushButton* botao : botoes)
    if (botao->autoDefault() && !qobject_cast<QDialogButtonBox*>(botao->parentWidget()))
      botao->setAutoDefault(false);
}

class FocoAntesDoBotao : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* alvo, QEvent* evento) override {
    QAbstractButton* botao = nullptr;
    if (evento->type() == QEvent::Show) {
      SemPadraoAutomatico(alvo);
      return false;
    }
    if (evento->type() == QEvent::Shortcut) {
      if (!static_cast<QShortcutEvent*>(evento)->isAmbiguous()) botao = qobject_cast<QAbstractButton*>(alvo);
    } else if (evento->type() == QEvent::KeyPress) {
      const auto& tecla = *static_cast<QKeyEvent*>(evento);
      // Reached by a key the focused field let through to its dialog.
      if (const auto* dialogo = qobject_cast<QDialog*>(alvo)) botao = BotaoPadrao(*dialogo, tecla);
      // Enter on a focused button of a dialog presses that button, not the dialog's default.
      auto* focado = qobject_cast<QPushButton*>(alvo);
      if (focado && EEnter(tecla) && !focado->isDefault() && !focado->autoDefault() &&
          qobject_cast<QDialog*>(focado->window())) {
        focado->click();
        return true;
      }
    }
    if (!botao || !botao->isEnabled() || !botao->isVisible() || !(botao->focusPolicy() & Qt::ClickFocus))
      return false;
    QWidget* janela = botao->window();
    const QWidget* foco = janela->focusWidget();
    if (!foco || foco == botao || !janela->isActiveWindow()) return false;
    const QPointer<QAbstractButton> guarda(botao);
    botao->setFocus(Qt::ShortcutFocusReason);
    return !guarda || janela->focusWidget() != botao;
  }
};

}  // namespace

void BotoesTomamOFoco() {
  static QPointer<QObject> filtro;
  if (filtro || !qApp) return;
  filtro = new FocoAntesDoBotao(qApp);
  qApp->installEventFilter(filtro);
}

void TDBEdit::changeEvent(QEvent* evento) {
  QLineEdit::changeEvent(evento);
  if (evento->type() == QEvent::ReadOnlyChange) Carrega();
}

void TDBEdit::keyPressEvent(QKeyEvent* evento) {
  if (evento->key() == Qt::Key_Escape && vinculo_->Modificado()) {
    vinculo_->Descarta();
    evento->accept();
    return;
  }
  const bool enter = evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter;
  const bool recusadoAntes = Recusado();
  QLineEdit::keyPressEvent(evento);
  // A text refused by this Enter keeps the window's default button from being pressed, as a refusal on
  // leaving the edit keeps a click.
  if (enter && !recusadoAntes && Recusado()) evento->accept();
}
