#pragma once

#include <QLineEdit>

#include "TDataSource.h"

// Edit bound to one field. Typing puts the dataset into edit state; the text
// goes into the field when the edit is left, on Enter (a refusal then keeps the
// Enter from the window's default button) and before the dataset posts. Esc puts
// the field's value back. A text field limits the typing to its
// size. Shown: the field's display text, its edit text while the row is edited.
class TDBEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TDBEdit(QWidget* pai = nullptr);

  void DefineCampo(TDataSource* fonte, const QString& campo);
  TField* Campo() const { return vinculo_->Campo(); }
  TDataSource* Fonte() const { return vinculo_->Fonte(); }
  // The class library's mask form ("!99/99/0000;1;_": '0' digit, '9' optional
  // digit, 'L'/'l' letter, 'A'/'a' letter or digit, 'C'/'c' any, '\' literal);
  // empty removes the mask.
  void DefineMascara(const QString& mascara);
  // The text as the class library reads it: a masked edit's blanks are spaces.
  QString Texto() const;
  // Writes a typed text into the field; false when the field refuses it (the
  // invalid-text handler ran and the focus came back) or refused it before
  // (nothing is said again).
  bool GravaTexto();
  // A typed text that the field has not taken yet.
  bool Pendente() const { return vinculo_->Modificado(); }
  // The typed text it holds was refused by the field, and the refusal said.
  bool Recusado() const { return vinculo_->Recusado(); }
  // Drops the typed text and shows the field's value again, as Esc does.
  void Desfaz() { vinculo_->Descarta(); }
  // Before a window posts what its edits show: each edit still holding a text
  // not tried yet writes it, and one the field refuses now is said once and
  // keeps the focus. A text refused before is then dropped, as Esc drops it
  // (descartaRecusados), or gets the focus back without a word. False, the
  // window to stay open, when a text stays refused or a refusal is being said.
  static bool GravaDigitados(const QWidget* janela, bool descartaRecusados);

 signals:
  void Alterado();  // the text changed, typed or loaded

 protected:
  void keyPressEvent(QKeyEvent* evento) override;
  void changeEvent(QEvent* evento) override;

 private:
  void Carrega();
  bool Vazio() const;
  TVinculoCampo* vinculo_;
  QChar branco_ = ' ';
  bool mascarado_ = false;
  bool carregando_ = false;  // while the mask is set
};

// The Qt form of a class-library edit mask and its blank character.
QString MascaraQt(const QString& mascara, QChar* branco = nullptr);

// Marks the button that cancels its window: an edit left for it writes nothing,
// so that a click on it always cancels.
void MarcaBotaoCancelar(QWidget* botao);
// The focus goes to such a button (asked while an edit loses the focus).
bool FocoNoBotaoCancelar();

// A button pressed from the keyboard (its mnemonic, or Enter for its window's default button) takes
// the focus first, as a click does: the field left runs its exit handling, and a field that keeps the
// focus (its value refused) stops the press. Enter in a dialog presses the focused button, else only
// the button its form names as default (Qt's automatic defaults are off), else nothing. Set up once
// for the application; every entry asks for it.
void BotoesTomamOFoco();
