#include "ServicosRevisao.h"

TServicosRevisao& ServicosRevisao() {
  static TServicosRevisao servicos;
  return servicos;
}
