#include "BibliotecasRelatorio.h"

#include <QApplication>

#include "frmBiblioRespostaPA.h"
#include "frmBiblioSimples.h"
#include "frmBibliotecaDuasLinhas.h"
#include "frmResultados.h"

TBibliotecasRelatorio::TBibliotecasRelatorio() {
  pServicosBibliotecas = this;
  TpFrmCalculos::BibliotecaRespostaPA() = AbreBibliotecaRespostaPA;
}

TBibliotecasRelatorio::~TBibliotecasRelatorio() {
  if (pServicosBibliotecas == this) pServicosBibliotecas = nullptr;
  TpFrmCalculos::BibliotecaRespostaPA() = {};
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
