#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "DadosRegistro.h"

class TRitmoOffLine;

// One strip of the stored rhythm: the rhythm channel's samples and its labels.
struct FaixaRitmoLida {
  std::vector<std::int16_t> Amostras;
  int Fase = 0, Minutos = 0, Segundos = 0, Canal = 0;
  bool Rede = false, Muscular = false;
};
// Reads strip k; false beyond the rhythm or on a read error.
using LeitorFaixaRitmo = std::function<bool(int k, FaixaRitmoLida& faixa)>;
// Over the RITMO rows or the recorder's file.
LeitorFaixaRitmo LeitorDeRitmo(TRitmoOffLine& ritmo);

struct InfoFaixaRitmo {
  int Fase = 0, Canal = 0;
  QString Tempo;  // "mm:ss "
  bool Rede = false, Muscular = false;
};
struct TrechoRitmoLido {
  int Lidas = 0;
  std::vector<InfoFaixaRitmo> Faixas;      // strips taken, in order
  int InicioFaixa2 = 0, InicioFaixa3 = 0;  // buffer positions; 0 when absent
};
// The consecutive samples from position p up to fim, at most capacidade (2 S
// for a line, S for a strip); the rest of the buffer holds the no-data value.
// p moves past what was read.
TrechoRitmoLido LeTrechoRitmo(const LeitorFaixaRitmo& leitor, int s, int& p, int fim, int capacidade,
                              std::vector<std::int16_t>& buffer, std::int16_t semDados);

// Lines of the compressed rhythm (two strips each) for a range of samples.
int LinhasRitmoComprimido(int amostras, int s);
// What a compressed line does: page break, separators, footer after it.
struct PlanoLinhaRitmo {
  bool NovaPagina = false, SeparadorTopo = false, SeparadorBase = false, Rodape = false;
};
PlanoLinhaRitmo PlanoLinha(int i, int linhas);
// Blocks of the excerpt at 25 mm/s.
int BlocosTrechoNormal(int inicio, int fim, int s);
// The excerpt's flags inside the rhythm; an empty range when either is missing.
struct FaixaAmostras {
  int Inicio = 0, Fim = 0;
};
FaixaAmostras TrechoDasBandeiras(int bandeiraInicio, int bandeiraFim, int total);

// The up to three strip labels of a compressed line: texts and x positions.
struct RotulosLinhaRitmo {
  std::array<QString, 3> Texto;
  std::array<int, 3> X{};
};
struct PosicaoRotulosRitmo {
  int X1 = 0;                // label 1's x
  int DireitaSeparador = 0;  // the top separator's right edge
  double ResolucaoX = 300;
  int Taxa = 600;
  std::function<int(const QString&)> Largura;
};
// ultimaFase and ultimoCanal carry from line to line (-300 at the start).
RotulosLinhaRitmo MontaRotulosLinha(const TrechoRitmoLido& trecho, int& ultimaFase, int& ultimoCanal,
                                    const std::array<QString, CanaisImpressao>& nomes,
                                    const PosicaoRotulosRitmo& pos);

// Data label of an excerpt block at 25 mm/s and of a record cut from the rhythm.
QString TextoBlocoTrecho(const TrechoRitmoLido& trecho, const std::array<QString, CanaisImpressao>& nomes);
QString TextoRegistroRitmo(int fase, int minutos, int segundos, const QString& nomeCanal, int sensibilidade,
                           int fc, bool muscular, bool rede);
