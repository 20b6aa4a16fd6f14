/*
 * Keeps the single services record, built on first use and shared by all callers.
 */
#include "ServicosRevisao.h"

TServicosRevisao& ServicosRevisao() {
  static TServicosRevisao servicos;
  return servicos;
}

bool ExisteImpressoraRevisao() {
  TImpressaoRevisao* impressao = ServicosRevisao().Impressao;
  return impressao && impressao->ExisteImpressora();
}
