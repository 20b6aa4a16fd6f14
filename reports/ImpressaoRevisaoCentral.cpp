/*
 * Passes the review windows' print requests on to the print centre. Sections, selection and
 * current record are state set by separate calls, so they have to be in place before Imprime.
 */
#include "ImpressaoRevisaoCentral.h"

#include "FrmCentralDeImpressao.h"

bool TImpressaoRevisaoCentral::ExisteImpressora() { return central_.ExisteImpressora(); }

void TImpressaoRevisaoCentral::LimpaSelecao() { central_.LimpaSelecao(); }

// Changes one flag and leaves the others, so earlier marks persist until cleared.
void TImpressaoRevisaoCentral::MarcaSecao(Secao secao, bool valor) {
  TSecoesDaImpressao& s = central_.SecoesDaImpressao;
  switch (secao) {
    case Secao::TodoRitmo: s.TodoRitmo = valor; break;
    case Secao::TrechoRitmo: s.TrechoRitmo = valor; break;
    case Secao::RegistrosRitmo: s.RegistrosRitmo = valor; break;
    case Secao::RegTodos: s.RegTodos = valor; break;
    case Secao::RegSelecionados1: s.RegSelecionados1 = valor; break;
    case Secao::RegAtual: s.RegAtual = valor; break;
    case Secao::RegMarcados: s.RegMarcados = valor; break;
  }
}

// The selection and its count are updated together; changing one alone would make NumeroSelecao
// disagree with the list.
void TImpressaoRevisaoCentral::RecriaSelecao(int registros) {
  central_.SelecaoRegistros.Recria(registros);
  central_.NumeroSelecao = registros;
}

void TImpressaoRevisaoCentral::DefineSelecao(int indice, bool valor) {
  central_.SelecaoRegistros.Define(indice, valor ? 1 : 0);
}

int TImpressaoRevisaoCentral::NumeroSelecao() const { return central_.NumeroSelecao; }

void TImpressaoRevisaoCentral::CarregaRegistrosMarcados() { central_.CarregaRegistrosMarcados(); }

bool TImpressaoRevisaoCentral::Imprime(const QString& titulo, bool mostraProgresso, bool restauraRetrato) {
  // The named record is requested only if it is positive and RegAtual is marked; otherwise
  // RegistrosPedidos stays untouched. registroAtual_ is not reset after printing.
  if (registroAtual_ > 0 && central_.SecoesDaImpressao.RegAtual)
    central_.RegistrosPedidos = std::vector<int>{registroAtual_};
  return central_.Imprime(titulo, mostraProgresso, restauraRetrato);
}

void TImpressaoRevisaoCentral::ModoImagem() { central_.ModoImagem(); }

void TImpressaoRevisaoCentral::ModoImpressora() { central_.ModoImpressora(); }

bool TImpressaoRevisaoCentral::SalvaImagem(const QString& arquivo, int formato) {
  return central_.SalvaImagem(arquivo, formato);
}

void TImpressaoRevisaoCentral::AjustaOrientacao(bool paisagem) { central_.AjustaOrientacao(paisagem); }
