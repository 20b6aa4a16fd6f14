/*
 * Runs the review windows one after another, the code each leaves choosing the next. The loop
 * works only through TJanelasRevisao, and a class here implements that over the real forms and the
 * registered services. The overload taking a parent widget joins the two.
 */
#include "NavegacaoRevisao.h"

#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "ServicosRevisao.h"
#include "frmRegistros.h"
#include "frmRitmo.h"

void NavegaRevisao(int codigo, TJanelasRevisao& janelas) {
  while (true) {
    switch (codigo) {
      case 100:
        codigo = janelas.Registros();
        break;
      // Only a change in the count is noticed: 12 records before and 10 after trigger the notice,
      // which goes out before the next window opens.
      case 400: {
        const int antes = janelas.NumeroRegistros();
        codigo = janelas.Ritmo();
        if (janelas.NumeroRegistros() != antes) janelas.RegistrosMudaram();
        break;
      }
      case 200:
        janelas.Laudo();
        return;
      default:
        return;
    }
  }
}

namespace {

// Each modal form is a local object, built anew for each visit, so its code is read before it goes
// out of scope.
class JanelasRevisaoFormularios : public TJanelasRevisao {
 public:
  explicit JanelasRevisaoFormularios(QWidget* dono) : dono_(dono) {}
  int Registros() override {
    TpFrmRegistros registros(dono_);
    MostraModalAoDono(registros);
    return registros.CodigoDeNavegacao;
  }
  int Ritmo() override {
    TpFrmRitmo ritmo(dono_);
    ritmo.PaginaInicial = 0;
    MostraModalAoDono(ritmo);
    return ritmo.CodigoDeNavegacao;
  }
  void Laudo() override {
    if (ServicosRevisao().Laudo) ServicosRevisao().Laudo(dono_);
  }
  // A closed table counts as zero records, so comparing counts is possible without an open one.
  int NumeroRegistros() override {
    const TClientDataSet& registros = pDataModuleTolvex->pTableRegistros;
    return registros.Active() ? registros.RecordCount() : 0;
  }
  void RegistrosMudaram() override {
    if (ServicosRevisao().RegistrosMudaram) ServicosRevisao().RegistrosMudaram();
  }

 private:
  QWidget* dono_;
};

}  // namespace

void NavegaRevisao(QWidget* dono, int codigo) {
  JanelasRevisaoFormularios janelas(dono);
  NavegaRevisao(codigo, janelas);
}
