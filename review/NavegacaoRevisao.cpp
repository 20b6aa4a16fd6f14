#include "NavegacaoRevisao.h"

#include "ServicosRevisao.h"
#include "frmRegistros.h"
#include "frmRitmo.h"

void NavegaRevisao(QWidget* dono, int codigo) {
  while (true) {
    if (codigo == 400) {
      TpFrmRitmo ritmo(dono);
      ritmo.PaginaInicial = 0;
      ritmo.exec();
      codigo = ritmo.CodigoDeNavegacao;
    } else if (codigo == 100) {
      TpFrmRegistros registros(dono);
      registros.exec();
      codigo = registros.CodigoDeNavegacao;
    } else {
      if (codigo == 200 && ServicosRevisao().Laudo) ServicosRevisao().Laudo(dono);
      return;
    }
  }
}
