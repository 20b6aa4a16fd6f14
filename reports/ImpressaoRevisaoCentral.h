/*
 * Adapts the print centre to the interface the review windows use, keeping only the current record
 * number itself until Imprime hands it over.
 */
#pragma once

#include "ServicosRevisao.h"

class TpFrmCentralDeImpressao;

// The review windows' print operations on the print centre.
class TImpressaoRevisaoCentral : public TImpressaoRevisao {
 public:
  explicit TImpressaoRevisaoCentral(TpFrmCentralDeImpressao& central) : central_(central) {}

  bool ExisteImpressora() override;
  void LimpaSelecao() override;
  void MarcaSecao(Secao secao, bool valor) override;
  void RecriaSelecao(int registros) override;
  void DefineSelecao(int indice, bool valor) override;
  int NumeroSelecao() const override;
  void CarregaRegistrosMarcados() override;
  bool Imprime(const QString& titulo, bool mostraProgresso, bool restauraRetrato) override;
  void DefineRegistroAtual(int numero) override { registroAtual_ = numero; }
  void ModoImagem() override;
  void ModoImpressora() override;
  bool SalvaImagem(const QString& arquivo, int formato) override;
  void AjustaOrientacao(bool paisagem) override;

 private:
  // Held by reference and not owned: the print centre must outlive this object.
  TpFrmCentralDeImpressao& central_;
  int registroAtual_ = 0;  // 0: none named, the records table's current row
};
