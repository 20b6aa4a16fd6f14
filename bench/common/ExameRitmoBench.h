#pragma once

// A 13-lead exam of a fresh embedded database, its rhythm written as the console writes it.

#include <QDate>
#include <array>
#include <stdexcept>

#include "BaseLocalBench.h"
#include "DataModuleTolvex.h"
#include "TClientDataSet.h"
#include "TRitmo.h"
#include "TValoresProporcionaisAAmostragem.h"

// The rate of the current modules, 600 samples/s; the samples of a strip.
inline int AmostrasPorFaixaA600() {
  if (TValoresProporcionaisAAmostragem::Existe())
    TValoresProporcionaisAAmostragem::PegaInstancia()->AlteraTaxaDeAmostragem(600);
  else
    TValoresProporcionaisAAmostragem::CriaInstancia(600);
  return TValoresProporcionaisAAmostragem::PegaInstancia()->PegaAmostrasRegistro();
}

// Strips of 4400 samples at 600/s: 246 in 30 minutes.
inline int FaixasDosMinutos(int minutos) { return minutos * 246 / 30; }

// The recorder of exam 1 armed, faixas strips of s samples appended to its file, each with its measures.
inline void GravaRitmoBench(TRitmoOnLine& ritmo, int s, int faixas) {
  ritmo.GravaCabecalho(1);
  ritmo.IniciaGravacao();
  std::array<int16_t, CanaisRitmo> amostra{};
  std::array<const int16_t*, CanaisRitmo> canais{};
  for (int c = 0; c < CanaisRitmo; ++c) canais[c] = &amostra[c];
  for (int k = 0; k < faixas; ++k)
    for (int i = 0; i < s; ++i) {
      for (int c = 0; c < CanaisRitmo; ++c)
        amostra[c] = static_cast<int16_t>((k * 31 + c * 7 + i) % 400 - 200);
      if (!ritmo.AdicionaAmostra(canais.data(), 0)) continue;
      ritmo.FC = 60 + k % 120;
      ritmo.Minutos = k * 22 / 180;
      ritmo.Segundos = k * 22 / 3 % 60;
      ritmo.SegundosTotal = k * 22 / 3;
      ritmo.Fase = 30;
      ritmo.PublicaFaixa();
      if (!ritmo.GravaRegistro()) throw std::runtime_error("falha ao gravar o arquivo de ritmo");
    }
}

// A new database with patient "Paciente Ritmo" and exam 1 of 13 leads, the data module open on it;
// false when the database cannot be opened.
inline bool AbreExameDeRitmo(TpDataModuleTolvex& dm) {
  CriaBaseLocalBench(PastaDadosVoran() + "/DB/TOLVEXVORAN.FDB");
  if (!dm.IniciaBaseDeDados()) return false;
  dm.pTablePacientes.Append();
  dm.pTablePacientes.FieldByName("NOME").SetAsString("Paciente Ritmo");
  dm.pTablePacientes.FieldByName("DATANASCIMENTO").SetValue(QDate(1970, 6, 15));
  dm.pTablePacientes.Post();
  dm.pTableExames.Append();
  dm.pTableExames.FieldByName("NUMEROEXAME").SetAsInteger(1);
  dm.pTableExames.FieldByName("TIPOEXAME").SetAsString("ERGOMETRIA");
  dm.pTableExames.Post();
  dm.pTableExames.ApplyUpdates(0);
  dm.AbreTabelasDoExame();
  dm.pTableErgometrias.Append();
  dm.pTableErgometrias.FieldByName("NUMERODERIVACOES").SetAsInteger(13);
  dm.pTableErgometrias.Post();
  return true;
}
