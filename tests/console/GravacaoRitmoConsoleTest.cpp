#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <vector>

#include "../storage/AmbienteBase.h"
#include "AmbienteConsole.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "PassosExame.h"
#include "ServicosJanelas.h"
#include "TRitmo.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "main.h"

namespace {
// One whole strip handed over by the acquisition side.
void CompletaFaixa(TRitmoOnLine& r) {
  const int s = TValoresProporcionaisAAmostragem::PegaInstancia()->PegaAmostrasRegistro();
  std::array<int16_t, CanaisRitmo> amostra{};
  std::array<const int16_t*, CanaisRitmo> ponteiros{};
  for (int c = 0; c < CanaisRitmo; ++c) ponteiros[c] = &amostra[c];
  for (int i = 0; i < s; ++i)
    if (r.AdicionaAmostra(ponteiros.data(), 0)) r.PublicaFaixa();
}

// The disk state, the strips completed, then the strip events the console handles.
struct PassoGravacao {
  bool PastaCheia;
  int Faixas;
  int Eventos;
  int AvisosAte;  // messages shown so far
};
}  // namespace

// The rhythm file on a full disk: "O ritmo deixou de ser gravado…" once per run of failed strips, whatever
// the number of strip events that find nothing left to write; only a strip written re-arms it.
TEST(GravacaoRitmoConsole, PastaCheiaAvisaUmaVezPorSequenciaDeFalhas) {
  PastasNovas pastas;
  GravaDBCLocal(NovaBaseVoran());
  SubstituiJanelasPaciente("Paciente Ritmo", 70);
  const std::vector<PassoGravacao> passos = {
      {true, 2, 2, 1},   // two strips lost, the second event finds the queue empty
      {true, 1, 1, 1},   // still full: already said
      {true, 0, 3, 1},   // events with nothing to write
      {false, 1, 1, 1},  // room again: a strip written
      {true, 1, 1, 2},   // a new run of failures
  };
  RespondedorFila respostas;
  std::vector<int> avisos;
  QStringList mensagens;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    ComecaExame(janela);
    TRitmoOnLine& r = *pRitmoOnLine;
    r.IniciaGravacao();
    const int arquivo = dup(r.GetHandle());
    const int cheio = open("/dev/full", O_WRONLY | O_CLOEXEC);
    respostas.Limpa();
    for (const PassoGravacao& p : passos) {
      dup2(p.PastaCheia ? cheio : arquivo, r.GetHandle());
      for (int f = 0; f < p.Faixas; ++f) CompletaFaixa(r);
      for (int e = 0; e < p.Eventos; ++e) janela.TrataMensagemEletro(251, 0);
      avisos.push_back(static_cast<int>(respostas.Textos().size()));
    }
    dup2(arquivo, r.GetHandle());
    close(arquivo);
    close(cheio);
    mensagens = respostas.Textos();
    DescartaExameESai(janela, respostas);
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  std::vector<int> esperados;
  for (const PassoGravacao& p : passos) esperados.push_back(p.AvisosAte);
  EXPECT_EQ(avisos, esperados) << mensagens.join("|").toStdString();
  ASSERT_EQ(mensagens.size(), 2);
  for (const QString& m : mensagens) {
    EXPECT_TRUE(m.startsWith("O ritmo deixou de ser gravado em\n")) << m.toStdString();
    EXPECT_TRUE(m.endsWith(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << m.toStdString();
  }
}
