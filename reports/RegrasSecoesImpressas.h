#pragma once

#include <QString>
#include <array>

// Computed labels of the printed result sections (single precision, "0.0"); a label whose
// value is not measured (0 or less) or whose divisor is not known is empty.
struct TValoresPrevAval {
  float FCMAXAVAL = 0, FCMAXPREV = 0, VO2RELMAXAVAL = 0, VO2MAXRELPREV = 0, PESO = 0, VEMAXAVAL = 0, MVV = 0;
};
struct TRotulosPrevAval {
  QString PulsoMaxAval, PulsoMaxPrev, PorcPulsoMax, PorcFCMax, PorcVO2Max, PorcVEMax;
};
TRotulosPrevAval CalculaRotulosPrevAval(const TValoresPrevAval& v);

// Percent of the maximum heart rate and of the maximum VO2 at one marker.
struct TRotulosMarcador {
  QString PorcFC, PorcVO2;
};
TRotulosMarcador CalculaRotulosMarcador(float fcMarcador, float fcMaxAval, float vo2AbsMarcador, float vo2AbsMaxAval);

// Distance walked: km with unidadeVelocidade not 0, else miles; empty when never stored (0).
QString TextoDistanciaPercorrida(double distanciaKm, int unidadeVelocidade);
// The fitness class and its table; empty without a class.
QString TextoAptidao(const QString& aptidao, const QString& tabela);

// Titles of the three markers and the marker holding the maximum and the
// anaerobic-threshold tags (-1: none).
struct TTitulosMarcadores {
  std::array<QString, 3> Titulos;
  int Maximo = -1, LA = -1;
};
TTitulosMarcadores CalculaTitulosMarcadores(const std::array<QString, 3>& nomes, int marcadorMaximo,
                                            int marcadorLA);

// Conditioning programme: the class from VO2RELMAXAVAL (-1: not measured, no programme) and its table.
int ClasseCondicionamento(double vo2RelMaxAval);
struct TEtapaCondicionamento {
  int Distancia;
  int Tempo;
  const char* Frequencia;
};
struct TTabelaCondicionamento {
  const char* Bloco;
  const char* Capacidade;
  int Etapas;
  std::array<TEtapaCondicionamento, 10> Linhas;
};
// Any class other than 1 or 2 gives the lowest table.
const TTabelaCondicionamento& TabelaCondicionamento(int classe);

// A value of the records table: in mm (x 10) with unidadeAmplitude 1, else mV; "0.00".
QString TextoValorTabelaRegistros(double valorMv, int unidadeAmplitude);
QString UnidadeTabelaRegistros(int unidadeAmplitude);
