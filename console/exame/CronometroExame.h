#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <mutex>

// The exam chronometer's counts. Tick runs on the timer thread; every other
// operation on the GUI thread. Each tick carries the elapsed seconds it made
// and the generation in force, which zero and every phase entry bump, so a
// late tick still counts once and a stale one (from before a zero) counts nothing.
class TCronometroExame {
 public:
  struct Tick {
    int Segundos = 0;  // elapsed seconds e after this tick
    unsigned Geracao = 0;
  };

  // Timer thread: one second more (the gas clock too when it runs).
  Tick Conta();
  // Back to 00:00 (hours, minutes, seconds); a new generation.
  void Zera();
  // A new generation without touching the counts (phase entry).
  unsigned NovaGeracao();
  unsigned Geracao() const;
  int Horas() const;
  int Minutos() const;
  int SegundosDoMinuto() const;
  int Segundos() const;  // e

  void LigaRelogioGas(bool liga);
  void ZeraRelogioGas();
  int MinutosGas() const;
  int SegundosGas() const;

 private:
  mutable std::mutex trava_;
  int horas_ = 0, minutos_ = 0, segundos_ = 0;
  int minutosGas_ = 0, segundosGas_ = 0;
  bool relogioGas_ = false;
  unsigned geracao_ = 0;
};

// "MM:SS" of the chronometer (hours are not shown).
QString TextoCronometro(int segundosDecorridos);

// mmss number of a stage time "MM:SS" (12:30 → 1230); false when not two
// digits, a colon and two digits.
bool NumeroMMSS(const QString& tempo, int& mmss);
// Seconds of an mmss number.
constexpr int SegundosMMSS(int mmss) { return mmss % 100 + mmss / 100 * 60; }

// What a tick asks of the console (the tick's own e decides).
struct EstadoTick {
  int Modo = 0;
  int Fase = 0;
  int Segundos = 0;               // the tick's e
  bool Atual = true;              // the tick's generation is the one in force
  int ContadorTendencia = 0;      // ticks counted before this one
  bool Rampa = false;             // PROTOCOLOS.TIPO "Rampa"
  int IntervaloRegistroRampa = 0; // mmss
  int FimDoEstagio = 0;           // mmss of the current stage
  bool FimDoEstagioFeito = false; // the current stage's end was already handled
  bool UltimoEstagio = false;
  bool Limitacao = false;         // LimitacaoAtiva or VelRepousoAtiva
  int IntervaloRecuperacao = 2;   // minutes between recovery records
  float VelocidadeAtual = 0;      // km/h of the treadmill driver
};

struct AcoesTick {
  bool ContaTendencia = false;     // ContadorTendencia + 1
  bool PontoTendencia = false;     // append and draw a trend point
  bool PrimeiroPonto = false;      // its first-point argument
  float Distancia = 0;             // km to add
  bool Registro = false;           // automatic record (when the box is checked)
  bool FimDoEstagio = false;       // the current stage ended
  bool Recuperacao = false;        // then enter phase 40
  bool AvancaEstagio = false;      // else advance
  bool AtualizaLinha1 = false;
};

AcoesTick AvaliaTick(const EstadoTick& t);

// A recovery interval outside 1..9 minutes taken as the nearest valid one.
int IntervaloRecuperacaoValido(int minutos);

// The trend streams: int32 heart rates and float32 ST levels, little-endian.
void AnexaInt32(QByteArray& stream, std::int32_t valor);
void AnexaFloat32(QByteArray& stream, float valor);
