#include "TDBEdit.h"

#include <QKeyEvent>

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
      case '0': qt += '9'; break;
      case '9': qt += '0'; break;
      case 'L': qt += 'A'; break;
      case 'l': qt += 'a'; break;
      case 'A': qt += 'N'; break;
      case 'a': qt += 'n'; break;
      case 'C': qt += 'X'; break;
      case 'c': qt += 'x'; break;
      case '#': qt += '#'; break;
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
  connect(vinculo_, &TVinculoCampo::Recarrega, this, [this] {
    modificado_ = false;
    Carrega();
  });
  connect(vinculo_, &TVinculoCampo::EstadoAlterado, this, [this] {
    if (!vinculo_->Editando()) modificado_ = false;
    if (!modificado_) Carrega();
  });
  connect(vinculo_, &TVinculoCampo::Grava, this, [this] {
    if (!GravaTexto()) Abort();
  });
  connect(this, &QLineEdit::textEdited, this, [this] {
    if (carregando_) return;
    modificado_ = true;
    if (!vinculo_->Edita()) {
      modificado_ = false;
      Carrega();
    }
  });
  connect(this, &QLineEdit::textChanged, this, &TDBEdit::Alterado);
  connect(this, &QLineEdit::editingFinished, this, [this] { GravaTexto(); });
}

void TDBEdit::DefineCampo(TDataSource* fonte, const QString& campo) { vinculo_->Define(fonte, campo); }

void TDBEdit::DefineMascara(const QString& mascara) {
  carregando_ = true;
  mascarado_ = !mascara.isEmpty();
  setInputMask(mascarado_ ? MascaraQt(mascara, &branco_) : QString());
  carregando_ = false;
  Carrega();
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
  if (campo) texto = vinculo_->Editando() ? campo->Text() : campo->DisplayText();
  if (campo && !mascarado_)
    setMaxLength(campo->DataType == TFieldType::ftString && campo->Size > 0 ? campo->Size : 32767);
  if (campo && campo->DataSet()->ReadOnly) setReadOnly(true);
  const QString atual = mascarado_ ? (Vazio() ? QString() : Texto()) : text();
  if (atual == texto) return;
  carregando_ = true;
  setText(texto);
  carregando_ = false;
}

bool TDBEdit::GravaTexto() {
  TField* campo = Campo();
  if (!campo || !modificado_ || !vinculo_->Editando()) return true;
  const QString texto = mascarado_ && Vazio() ? QString() : Texto();
  try {
    campo->SetText(mascarado_ ? texto.trimmed() : texto);
  } catch (const std::exception& erro) {
    if (TDataSource::TratadorTextoInvalido)
      TDataSource::TratadorTextoInvalido(texto, *campo);
    else
      TDataSource::MostraErro(this, erro);
    setFocus();
    return false;
  }
  modificado_ = false;
  Carrega();
  return true;
}

void TDBEdit::keyPressEvent(QKeyEvent* evento) {
  if (evento->key() == Qt::Key_Escape && modificado_) {
    modificado_ = false;
    Carrega();
    evento->accept();
    return;
  }
  QLineEdit::keyPressEvent(evento);
}
