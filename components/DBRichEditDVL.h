#pragma once

#include "RichEditDVL.h"
#include "TDataSource.h"

// Rich edit bound to a BLOB field holding RTF. The field is written (as RTF)
// only when the text was modified: a text opened and left alone keeps its
// stored bytes. Stored bytes without "{\rtf" are shown as cp1252 plain text; an
// RTF that cannot be read is not shown: the control says so, stays read-only
// and never writes over the field.
class TDBRichEditDVL : public TRichEditDVL {
 public:
  static const char* const TextoIlegivel;

  explicit TDBRichEditDVL(QWidget* pai = nullptr);

  void DefineCampo(TDataSource* fonte, const QString& campo);
  TField* Campo() const { return vinculo_->Campo(); }
  // Read-only by choice (the stored text's and the dataset's state may add to it).
  void DefineSomenteLeitura(bool valor);
  bool Ilegivel() const { return ilegivel_; }
  // The stored text held pictures, which are not shown and would not be saved.
  bool FigurasDescartadas() const { return figuras_; }
  // The text changed since it was loaded or the flag was cleared.
  bool Modified() const { return document()->isModified(); }
  void SetModified(bool valor) { document()->setModified(valor); }
  // Writes a pending text into the field; false when the field refused it.
  bool GravaTexto();

 protected:
  void focusOutEvent(QFocusEvent* evento) override;

 private:
  void Carrega();
  void AjustaLeitura();
  TVinculoCampo* vinculo_;
  bool somenteLeitura_ = false;
  bool ilegivel_ = false;
  bool figuras_ = false;
  bool gravando_ = false;
};
