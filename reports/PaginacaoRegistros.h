#pragma once

// What the record loops do around one record: paint the footer strip below
// the page's content, then make the next block open a page.
struct TAcoesPagina {
  bool Rodape = false;
  bool NovaPagina = false;
};

// Record loops A and B: half-page records (short and 3-lead) go two to a page,
// the footer below the second; a full-page record after a lone half-page one
// closes that page first. Full-page layouts close their own page.
class TPaginacaoRegistros {
 public:
  TAcoesPagina Antes(bool meiaPagina);
  TAcoesPagina Depois(bool meiaPagina);
  // After the loop; image pages get no footer below a lone half-page record.
  TAcoesPagina Fim(bool modoImagem);

 private:
  int meiasNaPagina_ = 0;
};

// 1-lead batches: five strips a page, footer and page break after every
// fifth and after the last when the page holds any.
class TLoteUmaDerivacao {
 public:
  static constexpr int PorPagina = 5;
  TAcoesPagina Depois();
  TAcoesPagina Fim();

 private:
  int naPagina_ = 0;
};
