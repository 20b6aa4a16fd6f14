#pragma once

#include <QString>

// The phrase and list libraries the anamnesis opens. The report subsystem
// implements it and sets pServicosBibliotecas; while none is set the library
// buttons do nothing.
class TServicosBibliotecas {
 public:
  enum class Tipo { UmaLinha, DuasLinhas };
  virtual ~TServicosBibliotecas() = default;
  // Creates the library form, activates the page of that caption, shows it modally and frees it.
  virtual void AbreBiblioteca(Tipo tipo, const QString& pagina) = 0;
};

extern TServicosBibliotecas* pServicosBibliotecas;
