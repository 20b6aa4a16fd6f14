/*
 * Plays sequences of print dialog confirmations against LoteImpressaoRegistros and compares the
 * jobs that reach a recording printer. Confirma either prints or holds the current record, and
 * ImprimePendentes sends what is still held when the viewer closes. Each case starts with a fresh
 * batch and printer, so held records carry over between steps but not between cases.
 */
#include <gtest/gtest.h>

#include "ImpressaoGravada.h"
#include "LoteImpressaoRegistros.h"

namespace {

// One OK of the record print dialog ('A' current record n of type t, 'T' all
// records) or 'F' the viewer closing.
struct PassoLote {
  char acao;
  int registro = 0, tipo = 0;
};

struct CasoLote {
  const char* nome;
  int derivacoes, registros;
  std::vector<PassoLote> passos;
  // How many Confirma calls must return true, which they do when the record is held instead of
  // printed.
  int retidos;
  // Expected jobs in order, the last part of each listing the records. The list counts from 1 in
  // RegSelecionados1 but from 0 in RegMarcados, so records 2 and 5 appear there as 1 4.
  QStringList trabalhos;
  std::vector<bool> marcas = {};
};

TEST(LoteImpressaoRegistros, ModosESelecaoPorCaso) {
  const QStringList todos1 = {"Registros|RegSelecionados1|1 2 3 4 5 6"};
  const CasoLote casos[] = {
      {"quatro de 1 derivação esperam a saída", 1, 6, {{'A', 1}, {'A', 2}, {'A', 4}, {'A', 6}, {'F'}}, 4,
       {"Registros|RegSelecionados1|1 2 4 6"}},
      {"o quinto de 1 derivação imprime a página", 1, 6, {{'A', 1}, {'A', 2}, {'A', 3}, {'A', 4}, {'A', 5}, {'F'}}, 4,
       {"Registros|RegSelecionados1|1 2 3 4 5"}},
      {"todos de 1 derivação mantêm o lote", 1, 6, {{'A', 3}, {'T'}, {'F'}}, 1,
       {todos1[0], "Registros|RegSelecionados1|3"}},
      {"nada retido: a saída não imprime", 1, 6, {{'F'}}, 0, {}},
      {"curto e depois longo na mesma página", 12, 6, {{'A', 2, 0}, {'A', 5, 1}, {'F'}}, 1,
       {"Registros|RegMarcados|1 4"}},
      {"curto retido sai sozinho", 12, 6, {{'A', 2, 0}, {'F'}}, 1, {"Registros|RegMarcados|1"}},
      {"todos descarta o retido", 12, 6, {{'A', 2, 0}, {'T'}, {'F'}}, 1, {"Registros|RegTodos|"}},
      {"longo sozinho", 13, 6, {{'A', 3, 1}}, 0, {"Registro|RegAtual|"}},
      {"repouso sozinho", 12, 6, {{'A', 3, 2}}, 0, {"Registro|RegAtual|"}},
      {"três derivações em pares", 3, 6, {{'A', 1}, {'A', 6}, {'A', 2}, {'F'}}, 2,
       {"Registros|RegMarcados|0 5", "Registros|RegMarcados|1"}},
      // The print marks of the records do not join the pair.
      {"marcas dos registros ignoradas", 12, 4, {{'A', 2, 0}, {'A', 3, 0}}, 1, {"Registros|RegMarcados|1 2"},
       {true, false, false, false}},
  };
  for (const CasoLote& c : casos) {
    SCOPED_TRACE(c.nome);
    ImpressaoGravada impressao;
    // A case without marks gets one false per record.
    impressao.Marcas = c.marcas.empty() ? std::vector<bool>(static_cast<std::size_t>(c.registros), false) : c.marcas;
    LoteImpressaoRegistros lote;
    int retidos = 0;
    for (const PassoLote& p : c.passos) {
      if (p.acao == 'F') {
        lote.ImprimePendentes(impressao, c.derivacoes, c.registros);
        continue;
      }
      // Confirma puts the current record back to 0, so it has to be set again before each
      // confirmation.
      lote.RegistroCorrente = p.registro;
      lote.TipoRegistroCorrente = p.tipo;
      retidos += lote.Confirma(impressao, c.derivacoes, c.registros, p.acao == 'A') ? 1 : 0;
      EXPECT_EQ(lote.RegistroCorrente, 0);
    }
    EXPECT_EQ(retidos, c.retidos);
    EXPECT_EQ(impressao.Trabalhos, c.trabalhos);
    // This also holds for the cases without a closing step, whose record is printed at once.
    EXPECT_EQ(lote.RegistroPendente, 0);
    if (c.derivacoes != 1) {
      EXPECT_TRUE(impressao.SelecaoVazia());
    }
  }
}

}  // namespace
