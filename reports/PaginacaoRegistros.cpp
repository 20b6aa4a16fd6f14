/*
 * Turns a running count of blocks on the page into footer and page-break decisions, which the
 * caller carries out. Fim must close each loop, as it settles a partly filled page and resets the
 * count for the next run.
 */
#include "PaginacaoRegistros.h"

TAcoesPagina TPaginacaoRegistros::Antes(bool meiaPagina) {
  TAcoesPagina a;
  if (!meiaPagina && meiasNaPagina_ == 1) a = {true, true};
  if (!meiaPagina) meiasNaPagina_ = 0;
  return a;
}

TAcoesPagina TPaginacaoRegistros::Depois(bool meiaPagina) {
  if (!meiaPagina) return {};
  if (++meiasNaPagina_ < 2) return {};
  meiasNaPagina_ = 0;
  return {true, false};
}

TAcoesPagina TPaginacaoRegistros::Fim(bool modoImagem) {
  const bool sozinho = meiasNaPagina_ == 1;
  meiasNaPagina_ = 0;
  return {sozinho && !modoImagem, true};
}

TAcoesPagina TLoteUmaDerivacao::Depois() {
  if (++naPagina_ < PorPagina) return {};
  naPagina_ = 0;
  return {true, true};
}

TAcoesPagina TLoteUmaDerivacao::Fim() {
  const bool algum = naPagina_ > 0;
  naPagina_ = 0;
  return {algum, algum};
}
