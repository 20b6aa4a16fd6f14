#pragma once

#include "ServicosBibliotecas.h"

class QWidget;

// The library dialogs as the anamnesis reaches them: each call creates the
// dialog, assigns its global object, activates the page of that caption, shows
// it modally and frees it. While an object lives it is pServicosBibliotecas and
// the results window's blood-pressure response library.
class TBibliotecasRelatorio : public TServicosBibliotecas {
 public:
  TBibliotecasRelatorio();
  ~TBibliotecasRelatorio() override;
  TBibliotecasRelatorio(const TBibliotecasRelatorio&) = delete;
  TBibliotecasRelatorio& operator=(const TBibliotecasRelatorio&) = delete;

  void AbreBiblioteca(Tipo tipo, const QString& pagina) override;
};

// The blood-pressure response library, as the results window opens it.
void AbreBibliotecaRespostaPA(QWidget* dono);
