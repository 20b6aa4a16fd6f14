/*
 * Holds back single-record prints until there are enough to share a page. Confirma either prints
 * at once or stores the current record's position and returns true to say it was held. One-lead
 * records collect in LoteRegistros up to PorPagina, while other lead counts wait in
 * RegistroPendente for a second record. ImprimePendentes flushes whichever of the two is waiting.
 */
#include "LoteImpressaoRegistros.h"

#include "ServicosRevisao.h"

namespace {

using SecaoLote = TImpressaoRevisao::Secao;

void ImprimeRegistrosLote(TImpressaoRevisao& impressao, SecaoLote secao, const char* titulo) {
  impressao.LimpaSelecao();
  impressao.MarcaSecao(secao, true);
  impressao.Imprime(titulo, true, true);
}

}  // namespace

bool LoteImpressaoRegistros::Confirma(TImpressaoRevisao& impressao, int derivacoes, int registros,
                                      bool apenasAtual) {
  bool retido = false;
  if (derivacoes == 1) {
    if (apenasAtual) {
      // The record that fills the last slot also triggers the print, so a full batch goes out
      // within the same call.
      if (NumeroLote < PorPagina) LoteRegistros[static_cast<std::size_t>(NumeroLote++)] = RegistroCorrente;
      if (NumeroLote == PorPagina)
        ImprimeLote(impressao, registros);
      else
        retido = true;
    } else {
      impressao.LimpaSelecao();
      impressao.MarcaSecao(SecaoLote::RegSelecionados1, true);
      impressao.RecriaSelecao(registros);
      for (int k = 1; k <= registros; ++k) impressao.DefineSelecao(k, true);
      impressao.Imprime("Registros", true, true);
    }
  } else if (!apenasAtual) {
    ImprimeRegistrosLote(impressao, SecaoLote::RegTodos, "Registros");
    // The print of all records replaces the pending one, so it is no longer kept waiting.
    RegistroPendente = 0;
  } else if (RegistroPendente > 0) {
    // A record already waiting is printed together with the current one, whatever
    // TipoRegistroCorrente says.
    ImprimePendentes(impressao, derivacoes, registros);
  } else if (TipoRegistroCorrente != 0) {
    ImprimeRegistrosLote(impressao, SecaoLote::RegAtual, "Registro");
  } else {
    RegistroPendente = RegistroCorrente;
    retido = true;
  }
  // Zero matches no position in ImprimePendentes, whose loop starts at 1, so a later flush does
  // not pick this record again as the current one.
  RegistroCorrente = 0;
  return retido;
}

void LoteImpressaoRegistros::ImprimePendentes(TImpressaoRevisao& impressao, int derivacoes, int registros) {
  if (derivacoes != 1 && RegistroPendente > 0) {
    impressao.CarregaRegistrosMarcados();
    const int total = impressao.NumeroSelecao();
    bool algum = false;
    for (int k = 1; k <= total; ++k) {
      const bool marca = k == RegistroPendente || k == RegistroCorrente;
      impressao.DefineSelecao(k - 1, marca);
      algum = algum || marca;
    }
    // Nothing is printed when neither position lies within the total, but the pending record is
    // dropped all the same.
    if (algum) ImprimeRegistrosLote(impressao, SecaoLote::RegMarcados, "Registros");
    RegistroPendente = 0;
    for (int k = 0; k <= total; ++k) impressao.DefineSelecao(k, false);
  } else if (derivacoes == 1 && NumeroLote > 0) {
    ImprimeLote(impressao, registros);
  }
}

void LoteImpressaoRegistros::ImprimeLote(TImpressaoRevisao& impressao, int registros) {
  impressao.LimpaSelecao();
  impressao.MarcaSecao(SecaoLote::RegSelecionados1, true);
  impressao.RecriaSelecao(registros);
  // Only the first NumeroLote entries are valid; later slots may hold positions from an earlier
  // batch.
  for (int i = 0; i < NumeroLote; ++i) impressao.DefineSelecao(LoteRegistros[static_cast<std::size_t>(i)], true);
  // Emptied once the positions are handed over, so the next held record starts again at slot 0.
  NumeroLote = 0;
  impressao.Imprime("Registros", true, true);
}
