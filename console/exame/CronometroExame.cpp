/*
 * Keeps the exam and gas clocks under one mutex and decides what each second of the exam must
 * trigger. Conta advances the counts and returns the elapsed seconds with the generation;
 * AvaliaTick then turns a snapshot of the console's state into a set of actions, touching no
 * shared state itself. The remaining functions convert times to and from text and serialise trend
 * values.
 */
#include "CronometroExame.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

TCronometroExame::Tick TCronometroExame::Conta() {
  std::lock_guard<std::mutex> g(trava_);
  // The gas clock runs only while switched on and wraps from 99:59 to 00:00, independently of the
  // exam clock.
  if (relogioGas_ && ++segundosGas_ > 59) {
    segundosGas_ = 0;
    if (++minutosGas_ > 99) minutosGas_ = 0;
  }
  if (++segundos_ > 59) {
    segundos_ = 0;
    if (++minutos_ > 59) {
      minutos_ = 0;
      if (++horas_ > 24) horas_ = 0;
    }
  }
  // Seconds and generation are taken under the same lock as the increment, so a concurrent Zera
  // cannot pair an old count with a new generation.
  return {horas_ * 3600 + minutos_ * 60 + segundos_, geracao_};
}

void TCronometroExame::Zera() {
  std::lock_guard<std::mutex> g(trava_);
  horas_ = minutos_ = segundos_ = 0;
  ++geracao_;
}

unsigned TCronometroExame::NovaGeracao() {
  std::lock_guard<std::mutex> g(trava_);
  return ++geracao_;
}

unsigned TCronometroExame::Geracao() const {
  std::lock_guard<std::mutex> g(trava_);
  return geracao_;
}

int TCronometroExame::Horas() const {
  std::lock_guard<std::mutex> g(trava_);
  return horas_;
}

int TCronometroExame::Minutos() const {
  std::lock_guard<std::mutex> g(trava_);
  return minutos_;
}

int TCronometroExame::SegundosDoMinuto() const {
  std::lock_guard<std::mutex> g(trava_);
  return segundos_;
}

int TCronometroExame::Segundos() const {
  std::lock_guard<std::mutex> g(trava_);
  return horas_ * 3600 + minutos_ * 60 + segundos_;
}

void TCronometroExame::LigaRelogioGas(bool liga) {
  std::lock_guard<std::mutex> g(trava_);
  relogioGas_ = liga;
}

void TCronometroExame::ZeraRelogioGas() {
  std::lock_guard<std::mutex> g(trava_);
  // The generation stays as it is, so ticks already on their way remain current.
  minutosGas_ = segundosGas_ = 0;
}

int TCronometroExame::MinutosGas() const {
  std::lock_guard<std::mutex> g(trava_);
  return minutosGas_;
}

int TCronometroExame::SegundosGas() const {
  std::lock_guard<std::mutex> g(trava_);
  return segundosGas_;
}

QString TextoCronometro(int segundosDecorridos) {
  // 3725 s is 62 minutes and 5 seconds; the second modulo drops the hour and gives "02:05".
  const int minutos = segundosDecorridos / 60 % 60, segundos = segundosDecorridos % 60;
  return QString("%1:%2").arg(minutos, 2, 10, QChar('0')).arg(segundos, 2, 10, QChar('0'));
}

bool NumeroMMSS(const QString& tempo, int& mmss) {
  // The length test comes first because the indexing below relies on it. On failure mmss keeps its
  // previous value.
  if (tempo.size() != 5 || tempo[2] != ':') return false;
  for (int i : {0, 1, 3, 4})
    if (tempo[i] < '0' || tempo[i] > '9') return false;
  mmss = (tempo[0].unicode() - '0') * 1000 + (tempo[1].unicode() - '0') * 100 + (tempo[3].unicode() - '0') * 10 +
         (tempo[4].unicode() - '0');
  return true;
}

int IntervaloRecuperacaoValido(int minutos) { return std::clamp(minutos, 1, 9); }

AcoesTick AvaliaTick(const EstadoTick& t) {
  AcoesTick a;
  // A stale tick, or one outside mode 10, returns the default actions, which ask for nothing.
  if (t.Modo != 10 || !t.Atual) return a;
  const int e = t.Segundos;
  if (t.Fase == 30 || t.Fase == 40) {
    a.ContaTendencia = true;
    const int contador = t.ContadorTendencia + 1;
    // Points fall on counts 15, 30, 45 and so on; only the one at 15 is below 29 and is flagged as
    // first.
    if (contador % 15 == 0) {
      a.PontoTendencia = true;
      a.PrimeiroPonto = contador < 29;
    }
  }
  if (t.Fase == 30) {
    // One tick is one second, so km/h divided by 3600 is the distance in km: 9 km/h adds 0.0025.
    a.Distancia = t.VelocidadeAtual * (1.0f / 3600.0f);
    if (t.Rampa) {
      const int g = SegundosMMSS(t.IntervaloRegistroRampa);
      // An interval of 130 (mmss) is 90 s and records at 90, 180, 270. The g > 0 test also
      // prevents a modulo by zero.
      a.Registro = g > 0 && e > 0 && e % g == 0;
    } else if (!t.Limitacao && !t.FimDoEstagioFeito && e >= SegundosMMSS(t.FimDoEstagio)) {
      // The >= test still catches a stage end whose exact second was skipped, and
      // FimDoEstagioFeito keeps it from firing again on later ticks.
      a.Registro = true;
      a.FimDoEstagio = true;
      a.Recuperacao = t.UltimoEstagio;
      a.AvancaEstagio = !t.UltimoEstagio;
    }
    a.AtualizaLinha1 = true;
  } else if (t.Fase == 40) {
    const int intervalo = IntervaloRecuperacaoValido(t.IntervaloRecuperacao) * 60;
    // With a 2-minute interval, records fall at 60, 120, 240 and 360 s. The clamp keeps the
    // divisor at 60 or more.
    a.Registro = e == 60 || (e > 0 && e % intervalo == 0);
  }
  return a;
}

void AnexaInt32(QByteArray& stream, std::int32_t valor) {
  char bytes[4];
  qToLittleEndian(valor, bytes);
  stream.append(bytes, 4);
}

void AnexaFloat32(QByteArray& stream, float valor) {
  std::uint32_t bits;
  // Copies the bit pattern instead of converting the number, so 1.0f is stored as the bytes 00 00
  // 80 3F.
  std::memcpy(&bits, &valor, 4);
  char bytes[4];
  qToLittleEndian(bits, bytes);
  stream.append(bytes, 4);
}
