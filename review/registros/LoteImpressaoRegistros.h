#pragma once

#include <array>

class TImpressaoRevisao;

// The record print dialog's choices as print jobs: a short multi-lead record
// is kept back until a second one fills the page, 1-lead records until five
// do; what is kept is printed when the records viewer closes.
class LoteImpressaoRegistros {
 public:
  static constexpr int PorPagina = 5;

  int RegistroCorrente = 0;      // the viewer's position, 0 after each OK
  int TipoRegistroCorrente = 0;  // 0 short (or a 1- or 3-lead layout), 1 long, 2 rest
  int RegistroPendente = 0;      // a short multi-lead record kept back, 0 none
  std::array<int, PorPagina> LoteRegistros{};
  int NumeroLote = 0;

  // OK with "Todos os registros" (apenasAtual false) or "Apenas o registro
  // atual"; derivacoes is the exam's lead count, registros the row count.
  // True when the record was kept back (the caller tells the user).
  bool Confirma(TImpressaoRevisao& impressao, int derivacoes, int registros, bool apenasAtual);
  // Prints what was kept back, with the current record when one is set.
  void ImprimePendentes(TImpressaoRevisao& impressao, int derivacoes, int registros);

 private:
  void ImprimeLote(TImpressaoRevisao& impressao, int registros);
};
