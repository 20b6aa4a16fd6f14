#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

#include "RelogioDestaque.h"

class TClientDataSet;
class TRitmoOffLine;

// A piece of the highlighted section: the strip and the samples taken from it.
struct TrechoFaixa {
  int Registro = 0;
  int InicioNoRegistro = 0;  // the segment's first sample within the strip
  int InicioDestaque = 0;    // from the segment's first sample
  int Tamanho = 0;           // samples
};

// Everything a record cut from the rhythm needs besides the strips.
struct ParametrosCorte {
  int TipoRegistro = 0;     // 0 short, 1 long
  int NumeroExame = 0;      // the exam now open
  int Derivacoes = 1;       // the exam's lead count
  int CanalRitmoRegistro = 0;  // the setting's rhythm channel (12-lead MEDIAS)
  int AmostrasPorSegundo = 600;
  int AmostrasRegistro = 4400;
  int AmostrasMedia = 480;
  int FimDaMedia = 0;       // value that ends a stored averaged beat
  std::array<int32_t, 13> Cores{};
  bool Esteira = true;      // the ergometer is a treadmill
  int UnidadeVelocidade = 1;  // 0 mph, 1 km/h
  QString Nota;
};

// The columns of a REGISTROS row cut from the rhythm.
struct RegistroCortado {
  int NumeroExame = 0, TipoRegistro = 0;
  int Fase = 0, Estagio = 0;
  double Velocidade = 0, Elevacao = 0;
  int Minutos = 0, Segundos = 0, SegundosTotal = 0;
  int Horas = 0;  // TEMPO's hours (minutes past 59 carried)
  int FC = 0;
  QByteArray InclST, NivelST, NivelPTJ, AmplR;
  double InclSTRitmo = 0, NivelSTRitmo = 0, NivelPTJRitmo = 0, AmplRRitmo = 0;
  QString EstagioNome, Nota;
  int FiltroMuscular = 0, Filtro60Hz = 0;
  QByteArray Sensibilidade, Cores;
  int CanalRitmo = 0;
  QByteArray Medias, Amostras;
  int ComprimentoMedias = 0;
};

// Stage text of a record by stage number.
QString NomeEstagioRegistro(int estagio, double velocidade, double elevacao, bool esteira, int unidadeVelocidade);

// Gathers the highlighted section (up to three pieces, in order) from the
// reader into 13 channel buffers of S samples and builds the record's
// columns. False, with nothing built, when a strip cannot be read.
bool MontaRegistroDoRitmo(TRitmoOffLine& leitor, const std::vector<TrechoFaixa>& trechos,
                          const ParametrosCorte& p, RegistroCortado& registro);

// The highlighted section of the strips' rhythm channel, zero-filled up to S,
// and the clock of its end (for a rhythm-strip record). False when a strip
// cannot be read.
bool MontaAmostraRitmo(TRitmoOffLine& leitor, const std::vector<TrechoFaixa>& trechos, int s, int r,
                       std::vector<int16_t>& amostra, TempoDestaque& tempo, int& fc, int& canal,
                       int& sensibilidade, int& filtroRede, int& filtroMuscular);

// Inserts the record in time order: the later rows move up by one (from the
// last), the record takes the first freed number or count + 1. All or
// nothing: on a database error the moved rows get their numbers back, the
// error goes to erro, and the result is false.
bool InsereRegistroEmOrdem(TClientDataSet& registros, const RegistroCortado& r,
                           const std::function<void(const std::exception&)>& erro);
