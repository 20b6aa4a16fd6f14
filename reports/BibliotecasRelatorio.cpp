#include "BibliotecasRelatorio.h"

#include <QApplication>

#include "frmBiblioRespostaPA.h"
#include "frmBiblioSimples.h"
#include "frmBibliotecaDuasLinhas.h"

TBibliotecasRelatorio::TBibliotecasRelatorio() { pServicosBibliotecas = this; }

TBibliotecasRelatorio::~TBibliotecasRelatorio() {
  if (pServicosBibliotecas == this) pServicosBibliotecas = nullptr;
}

namespace {

template <class Dialogo>
void ExecutaBiblioteca(QPointer<Dialogo>& global, QWidget* dono, const QString& pagina) {
  Dialogo dialogo(dono);
  global = &dialogo;
  if constexpr (!std::is_same_v<Dialogo, TpFrmBiblioRespostaPA>) dialogo.SelecionaPagina(pagina);
  dialogo.exec();
  global = nullptr;
}

}  // namespace

void TBibliotecasRelatorio::AbreBiblioteca(Tipo tipo, const QString& pagina) {
  QWidget* dono = QApplication::activeWindow();
  if (tipo == Tipo::UmaLinha)
    ExecutaBiblioteca(pFrmBibliotecaUmaLinha, dono, pagina);
  else
    ExecutaBiblioteca(pFrmBibliotecaDuasLinhas, dono, pagina);
}

void AbreBibliotecaRespostaPA(QWidget* dono) { ExecutaBiblioteca(pFrmBiblioRespostaPA, dono, {}); }
