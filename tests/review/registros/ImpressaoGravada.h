/*
 * Stands in for a printer in tests: callers choose sections and entries as they would for real
 * output, and Imprime turns the current choice into one line of text instead of printing. Sections
 * and entries are kept apart, so clearing one leaves the other, and both persist from one job to
 * the next until changed. Output modes, orientation and saved pictures go to a separate list in
 * call order.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <set>
#include <vector>

#include "ServicosRevisao.h"

// A print driver that records every job as "title|sections|selected entries"
// (" sem progresso" / " paisagem" appended when the job asks so).
class ImpressaoGravada : public TImpressaoRevisao {
 public:
  bool Impressora = true;
  std::vector<bool> Marcas;  // IMPRIME of records 1..n for CarregaRegistrosMarcados
  std::vector<bool> Selecao;
  int Numero = 0;
  std::set<Secao> Secoes;
  QStringList Trabalhos;
  QStringList Saidas;  // "ModoImagem", "SalvaImagem arquivo formato", ...
  int RegistroAtual = 0;

  bool ExisteImpressora() override { return Impressora; }
  void LimpaSelecao() override { Secoes.clear(); }
  void MarcaSecao(Secao secao, bool valor) override {
    if (valor)
      Secoes.insert(secao);
    else
      Secoes.erase(secao);
  }
  void RecriaSelecao(int registros) override {
    Numero = registros;
    // Entries count from 1, so one extra place is made and index 0 stays unused by records.
    // Earlier choices are lost.
    Selecao.assign(static_cast<std::size_t>(registros + 1), false);
  }
  void DefineSelecao(int indice, bool valor) override {
    // An index outside the current selection is ignored, so RecriaSelecao has to come first.
    if (indice >= 0 && indice < static_cast<int>(Selecao.size())) Selecao[static_cast<std::size_t>(indice)] = valor;
  }
  int NumeroSelecao() const override { return Numero; }
  void CarregaRegistrosMarcados() override {
    RecriaSelecao(static_cast<int>(Marcas.size()));
    // Marcas {true, false, true} sets entries 1 and 3, which a job shows as "1 3".
    for (std::size_t k = 0; k < Marcas.size(); ++k) Selecao[k + 1] = Marcas[k];
  }
  bool Imprime(const QString& titulo, bool mostraProgresso, bool restauraRetrato) override {
    // Indexed by the value of Secao, so the order here must follow that enumeration.
    static const char* const nomes[] = {"TodoRitmo", "TrechoRitmo", "RegistrosRitmo", "RegTodos",
                                        "RegSelecionados1", "RegAtual", "RegMarcados"};
    QStringList secoes, entradas;
    // The set is sorted, so names come out in enumeration order however they were marked.
    for (Secao s : Secoes) secoes << nomes[static_cast<int>(s)];
    for (std::size_t i = 0; i < Selecao.size(); ++i)
      if (Selecao[i]) entradas << QString::number(i);
    QString t = titulo + "|" + secoes.join(' ') + "|" + entradas.join(' ');
    if (!mostraProgresso) t += " sem progresso";
    if (!restauraRetrato) t += " paisagem";
    Trabalhos << t;
    return true;
  }
  void DefineRegistroAtual(int numero) override { RegistroAtual = numero; }
  void ModoImagem() override { Saidas << "ModoImagem"; }
  void ModoImpressora() override { Saidas << "ModoImpressora"; }
  bool SalvaImagem(const QString& arquivo, int formato) override {
    Saidas << QString("SalvaImagem %1 %2").arg(arquivo).arg(formato);
    return true;
  }
  void AjustaOrientacao(bool paisagem) override { Saidas << (paisagem ? "Paisagem" : "Retrato"); }
  bool SelecaoVazia() const {
    for (bool b : Selecao)
      if (b) return false;
    return true;
  }
};
