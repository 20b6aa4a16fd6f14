/*
 * Turns multichannel ECG samples into rings, display points, heart rate, averaged beats and ST
 * measures. ArmazenaQuadro filters a frame and stores it at the write position; ProcessaAmostra
 * then derives four channels, applies gain, feeds the strip recorder and the display counters,
 * advances the position and runs DetectaQRS. Accepted beats queue for CalculaMedias, which
 * measures ST and publishes a copy per block of 16. Rings and counters are used without locks on
 * the acquisition thread, so other threads send requests through atomics and receive results
 * through a display ring, a mutex-guarded copy or posted events.
 */
#include "TSinalEletro.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "BlocosRegistro.h"
#include "TFiltro50Hz.h"
#include "TFiltro50Hz600Hz.h"
#include "TFiltro60Hz.h"
#include "TFiltro60Hz600Hz.h"
#include "WindowMessages.h"

namespace {
// Copies the values in the host's byte order, so the blocks are little-endian where the host is.
template <typename T>
QByteArray Bytes(const T* dados, std::size_t n) {
  return QByteArray(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(n * sizeof(T)));
}
}  // namespace

TSinalEletro::TSinalEletro(const TConfiguracaoEletro& config, int amplitude1mV)
    : config_(config),
      f_(config.Fator()),
      S_(config.AmostrasRegistro()),
      M_(config.AmostrasMedia()),
      taxa_(config.Taxa),
      fatorDecaimento_(config.FatorDecaimento()),
      amplitude1mV_(amplitude1mV),
      aneis_(NCanais, std::vector<std::int16_t>(static_cast<std::size_t>(S_), 0)),
      escala_(config.EscalaDescarte(25)),
      derivacoesRegistro_(config.NumeroDerivacoes),
      canalRitmoRegistro_(config.NumeroCanalRitmo),
      canalQRS_(std::clamp(config.CanalFCMedia, 0, NCanais - 1)),
      somas_(NCanais, std::vector<std::int32_t>(static_cast<std::size_t>(M_), 0)),
      medias_(NCanais, std::vector<std::int16_t>(static_cast<std::size_t>(M_), 0)) {
  if (taxa_ == 600) {
    filtroMuscular_.Inicia600();
    if (config.FrequenciaRede == 60)
      filtroRede_ = std::make_unique<TFiltro60Hz600Hz>();
    else
      filtroRede_ = std::make_unique<TFiltro50Hz600Hz>();
  } else if (config.FrequenciaRede == 60) {
    filtroRede_ = std::make_unique<TFiltro60Hz>();
  } else {
    filtroRede_ = std::make_unique<TFiltro50Hz>();
  }
  for (int c = 0; c < NCanais; ++c) {
    codigoGanho_[static_cast<std::size_t>(c)] = 10;
    picoR_[static_cast<std::size_t>(c)] = 0;
  }
  acumEscrita_ = escala_;
  // The strip recorder is handed these pointers, so the rings must keep their size from here on.
  for (int c = 0; c < NCanais; ++c)
    ponteirosAneis_[static_cast<std::size_t>(c)] = aneis_[static_cast<std::size_t>(c)].data();
  // Sized once here: PublicaMedias copies into it by offset and does not resize.
  mediasPublicadas_.Medias.assign(static_cast<std::size_t>(NCanais * M_), 0);
  // Needs filtroRede_ in place, since it resets that filter.
  ReiniciaAquisicao(true);
  ReiniciaMedias();
}

TSinalEletro::~TSinalEletro() = default;

void TSinalEletro::ArmazenaQuadro(std::int16_t* v, std::uint32_t canais) {
  alignas(32) std::int16_t atrasados[TFiltro::Pistas];
  if (filtroMuscularLigado_.load(std::memory_order_relaxed)) filtroMuscular_.FiltraQuadro(v, canais);
  // The mains filter runs even when switched off, which keeps its state current for when it is
  // switched on; the ring then takes the filter's second output instead of v. amostraAtual_ takes
  // v in both cases, so the QRS detector does not depend on that switch.
  filtroRede_->FiltraQuadro(v, atrasados, canais);
  const std::int16_t* guardados = filtroRedeLigado_.load(std::memory_order_relaxed) ? v : atrasados;
  const auto w = static_cast<std::size_t>(posicaoEscrita_);
  recebidos_ |= canais;
  // Clearing the lowest set bit visits just the channels present: binary mask 10010 gives channel
  // 1, then 4.
  for (std::uint32_t m = canais; m != 0; m &= m - 1) {
    const auto c = static_cast<std::size_t>(__builtin_ctz(m));
    amostraAtual_[c] = v[c];
    ponteirosAneis_[c][w] = guardados[c];
  }
}

void TSinalEletro::ProcessaAmostra() {
  const auto w = static_cast<std::size_t>(posicaoEscrita_);
  const std::int16_t I = aneis_[0][w], II = aneis_[1][w];
  aneis_[2][w] = static_cast<std::int16_t>(II - I);
  aneis_[3][w] = static_cast<std::int16_t>(-(I >> 1) - (II >> 1));
  aneis_[4][w] = static_cast<std::int16_t>(I - (II >> 1));
  aneis_[5][w] = static_cast<std::int16_t>(II - (I >> 1));
  const std::int32_t i0 = amostraAtual_[0], i1 = amostraAtual_[1];
  amostraAtual_[2] = i1 - i0;
  amostraAtual_[3] = -(i0 >> 1) - (i1 >> 1);
  amostraAtual_[4] = i0 - (i1 >> 1);
  amostraAtual_[5] = i1 - (i0 >> 1);

  // The gain applies once to each value stored for this sample: a channel
  // missing from a short frame keeps what it had instead of being scaled again.
  const std::uint32_t frescos = recebidos_ | 0x3Cu;
  recebidos_ = 0;
  std::uint32_t escalados = frescos;
  // A pulse value is newly stored in the ring, so it takes the gain too, even in a channel that
  // did not arrive.
  if (pulsoCalibracao_.load(std::memory_order_relaxed)) escalados |= AvancaPulso();
  for (std::uint32_t m = escalados & canaisComGanho_.load(std::memory_order_relaxed); m != 0; m &= m - 1) {
    const int c = __builtin_ctz(m);
    const auto i = static_cast<std::size_t>(c);
    std::int16_t& s = aneis_[i][w];
    switch (codigoGanho_[i].load(std::memory_order_relaxed)) {
      case 5:
        s = static_cast<std::int16_t>(s >> 1);
        // The pulse goes to the ring alone. Without a fresh value, amostraAtual_ still holds an
        // older one that has already been through this step.
        if ((frescos >> c) & 1u) amostraAtual_[i] >>= 1;
        break;
      case 20:
        s = static_cast<std::int16_t>(s * 2);
        if ((frescos >> c) & 1u) amostraAtual_[i] *= 2;
        break;
      default:
        break;
    }
  }

  if (TRitmoOnLine* r = ritmo_.load(std::memory_order_acquire);
      r && r->FaixaAtiva.load(std::memory_order_relaxed) &&
      r->AdicionaAmostra(ponteirosAneis_.data(), static_cast<int>(w)))
    PublicaFaixa(*r);

  // acumEscrita_ is the sample count at which the next display point falls due, kept as a fraction
  // so a non-integer step does not drift. With escala_ = 2.5 the points fall at counts 2, 5, 7 and
  // 10.
  if (static_cast<int>(acumEscrita_) == contadorAmostras_) {
    acumEscrita_ += escala_;
    ++amostrasTelaPendentes_;
  }
  // Both counters drop by S_ together, so the distance to the next due point is unchanged.
  if (++contadorAmostras_ == S_) {
    contadorAmostras_ -= S_;
    acumEscrita_ -= static_cast<float>(S_);
  }
  // For the first second nothing is displayed: due points are discarded and the read accumulator
  // is held one step behind the write accumulator, so the first step after warm-up lands on the
  // next due sample.
  if (aquecimento_ < taxa_) {
    amostrasTelaPendentes_ = 0;
    recuperacao_ = 0;
    acumLeitura_ = acumEscrita_ > 0 ? acumEscrita_ - escala_ : static_cast<float>(S_) - escala_;
    ++aquecimento_;
  }
  // Advanced before DetectaQRS, which therefore sees the slot after the sample it examines.
  if (++posicaoEscrita_ == S_) posicaoEscrita_ = 0;
  amostrasProcessadas_.fetch_add(1, std::memory_order_relaxed);

  DetectaQRS();
  // The plain load spares an atomic exchange per sample; the exchange clears the request. The
  // reset happens here because the sums and averages belong to this thread.
  if (reiniciarMedias_.load(std::memory_order_relaxed) && reiniciarMedias_.exchange(false)) ReiniciaMedias();
}

// Writes a low, high, low pulse over the ring. The counter advances once per channel, so a phase
// of 780 f_ counts spread over 13 channels lasts 60 f_ samples. Once the third phase ends, counter
// and phase return to zero and the request is cleared, ready for another pulse.
std::uint32_t TSinalEletro::AvancaPulso() {
  const auto w = static_cast<std::size_t>(posicaoEscrita_);
  const int periodoPulso = 780 * f_;
  std::uint32_t pulsados = 0;
  for (int c = 0; c < NCanais; ++c) {
    if (++contadorPulso_ % periodoPulso == 0) ++fasePulso_;
    if (fasePulso_ > 2) {
      fasePulso_ = contadorPulso_ = 0;
      pulsoCalibracao_ = false;
      break;
    }
    aneis_[static_cast<std::size_t>(c)][w] = static_cast<std::int16_t>(fasePulso_ == 1 ? amplitude1mV_ : 0);
    pulsados |= 1u << c;
  }
  return pulsados;
}

void TSinalEletro::PublicaFaixa(TRitmoOnLine& r) {
  {
    // Held just for the copy, so the console's PublicaEstadoConsole is not kept waiting by the
    // rest of the strip work.
    std::lock_guard<std::mutex> trava(mutexEstado_);
    r.Minutos = estadoConsole_.Minutos;
    r.Segundos = estadoConsole_.Segundos;
    r.SegundosTotal = estadoConsole_.SegundosTotal;
    r.Fase = estadoConsole_.Fase;
    r.Estagio = estadoConsole_.Estagio;
    r.Velocidade = estadoConsole_.Velocidade;
    r.Elevacao = estadoConsole_.Elevacao;
  }
  r.FC = fcAtual_;
  r.CanalRitmo = canalRitmoAtual_;
  // The finished strip keeps the channel it was recorded under; a change asked for meanwhile takes
  // effect from the next one.
  canalRitmoAtual_ = canalRitmoPendente_.load();
  r.Filtro60Hz = filtroRedeLigado_ ? 1 : 0;
  r.FiltroMuscular = filtroMuscularLigado_ ? 1 : 0;
  for (int c = 0; c < NCanais; ++c) {
    const auto i = static_cast<std::size_t>(c);
    r.Sensibilidades[i] = codigoGanho_[i];
    std::vector<std::int16_t>& destino = r.Medias[i];
    // A recorder buffer shorter than M_ takes just what fits.
    std::copy_n(medias_[i].begin(), std::min(medias_[i].size(), destino.size()), destino.begin());
  }
  r.AmplitudeR = amplR_;
  r.NivelPTJ = nivelPTJ_;
  r.NivelST = nivelST_;
  r.InclinacaoST = inclST_;
  r.PublicaFaixa();
  Posta(EventoFaixaRitmo, 0);
}

bool TSinalEletro::ProduzUmaAmostraTela(AmostraTela& out) {
  float passo;
  // Points already pending when the sweep changed are read with the old step, so they cover the
  // stretch they were counted for. recuperacao_ stays at or below amostrasTelaPendentes_, as both
  // go down together here.
  if (recuperacao_ > 0) {
    passo = escalaAntiga_;
    --recuperacao_;
  } else if (amostrasTelaPendentes_ > 0) {
    passo = escala_;
  } else {
    return false;
  }
  --amostrasTelaPendentes_;
  int inicio = leituraTela_ + 1;
  if (inicio >= S_) inicio = 0;
  acumLeitura_ += passo;
  leituraTela_ = static_cast<int>(acumLeitura_);
  if (leituraTela_ >= S_) {
    leituraTela_ -= S_;
    acumLeitura_ -= static_cast<float>(S_);
  }
  // The largest magnitude (the first of equals) from inicio up to the new read
  // position, that one excluded, or the sample at inicio alone; in at most two
  // runs that do not wrap.
  int n = leituraTela_ - inicio;
  // A negative span means the read position wrapped. With S_ = 1000, inicio = 998 and a new
  // position of 3, n = -995 + 1000 = 5: two samples at the ring's end, then 0 to 2.
  if (n <= 0) n = n == 0 ? 1 : n + S_;
  const int n1 = std::min(n, S_ - inicio), n2 = n - n1;
  const auto melhorDe = [](const std::int16_t* a, int quantos, std::int16_t melhor) {
    int maior = std::abs(melhor);
    for (int k = 0; k < quantos; ++k)
      if (std::abs(a[k]) > maior) {
        melhor = a[k];
        maior = std::abs(melhor);
      }
    return melhor;
  };
  // Picking the extreme instead of the last sample keeps narrow R peaks visible after decimation.
  // The run at the ring's end is the older one, so it is searched first and wins ties; the sign is
  // kept.
  for (int c = 0; c < NCanais; ++c) {
    const std::int16_t* anel = aneis_[static_cast<std::size_t>(c)].data();
    out[static_cast<std::size_t>(c)] = melhorDe(anel, n2, melhorDe(anel + inicio + 1, n1 - 1, anel[inicio]));
  }
  return true;
}

// Stops when the display ring is full. Points not produced stay counted as pending and are taken
// up at a later call.
void TSinalEletro::ProduzAmostrasTela() {
  AmostraTela a;
  while ((recuperacao_ > 0 || amostrasTelaPendentes_ > 0) && tela_.Tamanho() < tela_.Capacidade()) {
    if (!ProduzUmaAmostraTela(a)) break;
    tela_.Push(a);
  }
}

bool TSinalEletro::PegaAmostraTela(AmostraTela& out) { return tela_.Pop(out); }

void TSinalEletro::PedeVelocidade(int mmPorSegundo, float escala) {
  // The scale is stored before the speed because a non-zero speed is the signal AplicaPedidos acts
  // on; the other order could pair a new speed with an old scale.
  escalaPedida_ = escala;
  velocidadePedida_ = mmPorSegundo;
}

void TSinalEletro::AplicaPedidos() {
  // Zero means no request, and the exchange consumes the pending one. With two requests between
  // turns, the later speed is the one applied.
  if (const int v = velocidadePedida_.exchange(0)) {
    velocidade50_ = v == 50;
    recuperacao_ = amostrasTelaPendentes_;
    escalaAntiga_ = escala_;
    const float pedida = escalaPedida_;
    escala_ = pedida > 0 ? pedida : config_.EscalaDescarte(static_cast<float>(v));
  }
  logRR_.Atualiza();
}

int TSinalEletro::AmostrasParaRegistroNovo() const {
  int muscular = static_cast<int>(std::size(TConjuntoMuscular600::C));
  for (int l : TConjuntoMuscular600::L) muscular += l;
  return S_ + filtroRede_->Atraso() + muscular;
}

// Clears what depends on ring positions or elapsed samples. The averages, their sums and the
// fiducial points are left to ReiniciaMedias, and gains and filter switches keep their settings.
void TSinalEletro::ReiniciaAquisicao(bool zeraAquecimento) {
  acumEscrita_ = escala_;
  acumLeitura_ = 0;
  // One before the first slot, so the first display point starts reading at 0.
  leituraTela_ = -1;
  contadorAmostras_ = 0;
  amostrasTelaPendentes_ = 0;
  recuperacao_ = 0;
  posicaoEscrita_ = 0;
  if (zeraAquecimento) aquecimento_ = 0;
  for (auto& anel : aneis_) std::fill(anel.begin(), anel.end(), std::int16_t{0});
  filtroRede_->Reinicia();

  limiarQRS_ = refratario_ = 0;
  h0_ = h1_ = h2_ = inclinacao_ = 0;
  janelaDefinida_ = false;
  anelRR_.fill(0);
  indiceRR_ = preenchidoRR_ = 0;
  contadorQRS_ = batimentoContador_ = 0;
  novaSequenciaQRS_ = false;
  // A starting guess that serves until measured intervals replace it.
  mediaRR_ = 900 * f_;
  batimentosVistos_ = 0;
  candidato_ = -1;
  semBatimento_ = 0;
  rrAnterior_ = 0;
  fcAtual_ = 0;
  semQRS_ = false;
  rrIrregular_ = false;
  // Queued beats are ring positions, meaningless once the ring restarts; -1 marks a slot with no
  // beat.
  anelBatimentos_.fill(-1);
  escritaBatimentos_ = leituraBatimentos_ = 0;
}

void TSinalEletro::SetGanho(int canal, int codigo) {
  if (canal < 0 || canal >= NCanais) return;
  // The code goes in before the mask bit. While the two disagree, ProcessaAmostra either skips the
  // channel or meets a code of 10 and leaves the value as it is.
  codigoGanho_[static_cast<std::size_t>(canal)] = codigo;
  const std::uint32_t bit = 1u << canal;
  if (codigo == 5 || codigo == 20)
    canaisComGanho_.fetch_or(bit);
  else
    canaisComGanho_.fetch_and(~bit);
}

int TSinalEletro::GetGanho(int canal) const {
  return canal >= 0 && canal < NCanais ? codigoGanho_[static_cast<std::size_t>(canal)].load() : 10;
}

// With no strip in progress the change is immediate; otherwise PublicaFaixa applies it at the end
// of the strip, so one strip does not mix two channels in its label.
void TSinalEletro::SetCanalRitmo(int canal) {
  canalRitmoPendente_ = canal;
  const TRitmoOnLine* r = ritmo_.load();
  if (!r || !r->FaixaAtiva) canalRitmoAtual_ = canal;
}

void TSinalEletro::PublicaEstadoConsole(const TEstadoConsoleEletro& estado) {
  std::lock_guard<std::mutex> trava(mutexEstado_);
  estadoConsole_ = estado;
  // A separate atomic copy lets DetectaQRS read the phase at a beat without taking the mutex.
  faseConsole_ = estado.Fase;
}

void TSinalEletro::SetDerivacoesRegistro(int numeroDerivacoes, int canalRitmo) {
  derivacoesRegistro_ = numeroDerivacoes;
  canalRitmoRegistro_ = std::clamp(canalRitmo, 0, NCanais - 1);
}

void TSinalEletro::CriaBeep(std::unique_ptr<TSomBeep> som, int frequencia, bool ligado) {
  beep_ = std::make_unique<TBeep>(std::move(som), frequencia);
  beepLigado_ = ligado;
}

void TSinalEletro::Posta(int codigo, int valor) {
  if (QObject* j = janela_.load()) PostaMensagem(j, WM_EVENTO_ELETRO, codigo, valor);
}

// Runs once per sample in two halves: the first compares the rectified signal with a decaying
// threshold and may set candidato_, the second turns a candidate into an interval, a rate and a
// queued beat, or counts the silence.
void TSinalEletro::DetectaQRS() {
  ++contadorQRS_;
  h0_ = h1_;
  h1_ = h2_;
  h2_ = std::abs(amostraAtual_[static_cast<std::size_t>(canalQRS_)]);
  if (refratario_ == 0) {
    // The threshold shrinks by fatorDecaimento_ / 2^17 per sample; the 64-bit product keeps a
    // large threshold from overflowing.
    limiarQRS_ = static_cast<int>((static_cast<std::int64_t>(fatorDecaimento_) * limiarQRS_) >> 17);
    if (limiarQRS_ < h2_) {
      inclinacao_ = h2_ - h0_;
      if (!janelaDefinida_) {
        // Limits for the rise over two samples, scaled to 1 mV and divided by f_ because a higher
        // rate makes that rise smaller. With amplitude1mV_ = 400 and f_ = 2 they are 40 and 200,
        // so rises of 41 to 199 count as QRS; slower waves and steeper spikes are passed over.
        janelaBaixa_ = static_cast<int>(amplitude1mV_ * 0.005 * 40 / f_ + 0.5);
        janelaAlta_ = static_cast<int>(amplitude1mV_ * 0.005 * 200 / f_ + 0.5);
        janelaDefinida_ = true;
      }
      if (janelaBaixa_ < inclinacao_ && inclinacao_ < janelaAlta_) {
        limiarQRS_ = h2_;
        // 80 ms without a new detection, 48 samples at 600 per second, so one complex is not
        // counted twice.
        refratario_ = taxa_ * 80 / 1000;
        if (beep_ && beepLigado_.load(std::memory_order_relaxed)) beep_->Bipa(50);
        candidato_ = posicaoEscrita_;
      }
    } else {
      // Replaces a smaller magnitude with the threshold, so the next rises are measured from the
      // threshold and not from the baseline.
      h2_ = limiarQRS_;
    }
  } else {
    // During the refractory time the threshold follows the peak upwards and does not decay, so it
    // starts decaying from the height of this complex.
    if (h2_ > limiarQRS_)
      limiarQRS_ = h2_;
    else
      h2_ = limiarQRS_;
    --refratario_;
  }

  if (candidato_ < 0) {
    // Silence is not timed until two intervals have been seen.
    if (batimentosVistos_ < 2) return;
    if (++semBatimento_ > 3 * taxa_) {
      // Restarting the count makes the zero rate and the cleared averages repeat about every three
      // seconds while the silence lasts.
      semBatimento_ = 0;
      semQRS_ = true;
      novaSequenciaQRS_ = true;
      fcAtual_ = 0;
      Posta(EventoFC, 0);
      CalculaMedias();
    }
    return;
  }

  semBatimento_ = 0;
  semQRS_ = false;
  // The interval from a running sample count: a pause longer than the ring keeps its length.
  const std::int64_t decorrido = contadorQRS_ - batimentoContador_;
  batimentoContador_ = contadorQRS_;
  const int rr = static_cast<int>(std::min<std::int64_t>(decorrido, std::numeric_limits<int>::max()));
  const int fase = faseConsole_.load(std::memory_order_relaxed);
  // Logged before the new-run check, so the log also holds the interval that spans a pause. At 600
  // samples per second, 450 samples are written as 750 ms.
  if (fase > 20) logRR_.Escreve(static_cast<int>(decorrido * 1000 / taxa_), fase);
  if (novaSequenciaQRS_) {
    // The first beat after a pause starts a new run: no interval spanning the pause is averaged.
    novaSequenciaQRS_ = false;
    anelRR_.fill(0);
    indiceRR_ = preenchidoRR_ = 0;
    mediaRR_ = 900 * f_;
    batimentosVistos_ = 0;
    rrAnterior_ = 0;
    candidato_ = -1;
    CalculaMedias();
    return;
  }
  // Irregular intervals enter the mean as well; the check below only decides whether the beat is
  // averaged.
  anelRR_[static_cast<std::size_t>(indiceRR_)] = rr;
  if (batimentosVistos_ < 2) {
    ++batimentosVistos_;
  } else {
    const int m = mediaRR_;
    // Compared with the mean before this interval. With m = 500, an interval above 550 is
    // irregular; one below 450 is irregular just when it makes up for the previous one, as 560
    // followed by 440 does. A short interval after a normal one can thus pass as a faster rhythm.
    const bool irregular =
        rr > m + m / 10 || (rr < m - m / 10 && std::abs(rrAnterior_ + rr - 2 * m) < 30 * f_);
    rrIrregular_ = irregular;
    if (!irregular && rr > 75 * f_) {
      // The index advances before the write while CalculaMedias reads before advancing, so a beat
      // is read when the next accepted one is queued. By then the samples following its R peak
      // have been stored.
      escritaBatimentos_ = (escritaBatimentos_ + 1) % 9;
      anelBatimentos_[static_cast<std::size_t>(escritaBatimentos_)] = candidato_;
    }
  }
  rrAnterior_ = rr;
  candidato_ = -1;
  int soma = 0;
  // preenchidoRR_ is raised after the mean, so the sum covers one interval at first and eight once
  // the ring is full.
  for (int i = 0; i <= preenchidoRR_; ++i) soma += anelRR_[static_cast<std::size_t>(i)];
  mediaRR_ = soma / (preenchidoRR_ + 1);
  indiceRR_ = (indiceRR_ + 1) % 8;
  if (preenchidoRR_ < 7) ++preenchidoRR_;
  if (batimentosVistos_ >= 2) {
    // Beats per minute: at 600 samples per second a mean of 450 gives 36000 / 450 = 80.
    fcAtual_ = mediaRR_ == 0 ? 0 : std::min(240, taxa_ * 60 / mediaRR_);
    Posta(EventoFC, fcAtual_);
  }
  CalculaMedias();
}

// Adds queued beats to the sums, aligned on each channel's own peak, and after 16 of them produces
// averages, measures ST and publishes. During silence it clears sums and averages instead and
// publishes zeros.
void TSinalEletro::CalculaMedias() {
  if (semQRS_) {
    for (int c = 0; c < NCanais; ++c) {
      std::fill(medias_[static_cast<std::size_t>(c)].begin(), medias_[static_cast<std::size_t>(c)].end(),
                std::int16_t{0});
      std::fill(somas_[static_cast<std::size_t>(c)].begin(), somas_[static_cast<std::size_t>(c)].end(), 0);
    }
    batimentosSomados_ = 0;
    janelaMedia_ = M_;
    comprimentoMedias_ = M_;
    CalculaST();
    PublicaMedias();
    Posta(EventoMedias, 0);
    Posta(EventoST, 0);
    return;
  }
  // Corrects by one lap, enough because the offsets used stay within one ring length.
  const auto envolve = [this](int p) { return p < 0 ? p + S_ : p >= S_ ? p - S_ : p; };
  while (leituraBatimentos_ != escritaBatimentos_) {
    const int p = anelBatimentos_[static_cast<std::size_t>(leituraBatimentos_)];
    leituraBatimentos_ = (leituraBatimentos_ + 1) % 9;
    // Slot 0 still holds -1 when the first beat after a reset is queued, which gives the one-beat
    // delay its start.
    if (p < 0) continue;
    const int inicio = envolve(p - 20 * f_);
    std::array<int, NCanais> pico, magnitude;
    for (int c = 0; c < NCanais; ++c) {
      pico[static_cast<std::size_t>(c)] = p;
      magnitude[static_cast<std::size_t>(c)] =
          std::abs(aneis_[static_cast<std::size_t>(c)][static_cast<std::size_t>(p)]);
    }
    for (int j = 0; j < 30 * f_; ++j) {
      const int pos = envolve(inicio + j);
      for (int c = 0; c < NCanais; ++c) {
        const int v = aneis_[static_cast<std::size_t>(c)][static_cast<std::size_t>(pos)];
        // Starting from the magnitude at p, just a larger positive value moves the peak; a channel
        // without one is aligned at p itself.
        if (v > magnitude[static_cast<std::size_t>(c)]) {
          pico[static_cast<std::size_t>(c)] = pos;
          magnitude[static_cast<std::size_t>(c)] = v;
        }
      }
    }
    for (int c = 0; c < NCanais; ++c) {
      const std::int16_t* anel = aneis_[static_cast<std::size_t>(c)].data();
      std::int32_t* soma = somas_[static_cast<std::size_t>(c)].data();
      // In runs up to the ring's end, so the sums vectorise.
      for (int j = 0, pos = envolve(pico[static_cast<std::size_t>(c)] - preR_); j < janelaMedia_; pos = 0) {
        const int n = std::min(janelaMedia_ - j, S_ - pos);
        for (int k = 0; k < n; ++k) soma[j + k] += anel[pos + k];
        j += n;
      }
    }
    // Sixteen beats make the division a shift by 4.
    if (++batimentosSomados_ < 16) continue;
    batimentosSomados_ = 0;
    for (int c = 0; c < NCanais; ++c) {
      std::int16_t* media = medias_[static_cast<std::size_t>(c)].data();
      std::int32_t* soma = somas_[static_cast<std::size_t>(c)].data();
      // Slots past the window were not summed and get the limit value; comprimentoMedias_ tells
      // readers where the valid part ends.
      for (int j = 0; j < M_; ++j)
        media[j] = j < janelaMedia_ ? static_cast<std::int16_t>(soma[j] >> 4) : config_.LimiteAmostra;
      std::fill(soma, soma + M_, 0);
    }
    // The length just used is kept before the next one is chosen, since CalculaST must measure
    // with the window these beats were summed in. The window changes only between blocks, so 16
    // beats share one length and alignment.
    comprimentoMedias_ = janelaMedia_;
    janelaMedia_ = JanelaMedia(f_, fcAtual_, M_);
    // 40% of the window lies before the R peak. MedeST looks for the peak around this same
    // fraction, so the two must change together.
    preR_ = janelaMedia_ * 10 / 25;
    CalculaST();
    PublicaMedias();
    Posta(EventoMedias, 0);
    Posta(EventoST, 0);
    return;
  }
}

int TSinalEletro::JanelaMedia(int f, int fc, int M) {
  // A faster rate gets a shorter window, which keeps the next beat out. With f = 2 and fc = 60, 2
  // * (265.7 - 44.1) gives 443 samples; at fc = 0 the result is 531 before the limit M.
  return std::clamp(static_cast<int>(static_cast<float>(f) * (265.7f - 0.735f * static_cast<float>(fc))), 0,
                    M);
}

int TSinalEletro::DistanciaJYPorModo(int modo, int fc, int taxa, int f, int atual) {
  switch (modo) {
    case 0:
      // A sixteenth of the beat interval, an eighth in mode 1: at 600 samples per second and 60
      // beats per minute, 37 and 75 samples. Without a rate both fall back to the fixed distance
      // of mode 2.
      return fc > 0 ? taxa * 60 / (fc * 16) : 24 * f;
    case 1:
      return fc > 0 ? taxa * 60 / (fc * 8) : 24 * f;
    case 2:
      return 24 * f;
    default:
      return atual;
  }
}

TMedidaST TSinalEletro::MedeST(const std::int16_t* B, int L, int f, int isp, int ptj, int djy,
                               int amplitude1mV, int taxa, int codigoGanho) {
  // A length or distance below 1 is raised to 1, which keeps the clamp bounds ordered and the
  // slope division defined.
  L = std::max(L, 1);
  djy = std::max(djy, 1);
  const auto limita = [L](int p) { return std::clamp(p, 0, L - 1); };
  const int c0 = L * 10 / 25;
  // The R peak is sought within 10 f of where CalculaMedias aligned the beats; of equal maxima the
  // earliest is taken.
  const int de = limita(c0 - 10 * f), ate = limita(c0 + 10 * f - 1);
  TMedidaST m;
  m.PicoR = de;
  for (int p = de + 1; p <= ate; ++p)
    if (B[p] > B[m.PicoR]) m.PicoR = p;
  const int base = B[limita(m.PicoR + isp)], J = B[limita(m.PicoR + ptj)], Y = B[limita(m.PicoR + ptj + djy)];
  // Undoes the channel gain: code 5 halved the samples, so the measures are doubled, and code 20
  // the reverse.
  const double escala = codigoGanho == 5 ? 2.0 : codigoGanho == 20 ? 0.5 : 1.0;
  const double a = amplitude1mV;
  m.AmplR = static_cast<float>((B[m.PicoR] - base) / a * escala);
  m.NivelPTJ = static_cast<float>((J - base) / a * escala);
  m.NivelST = static_cast<float>((Y - base) / a * escala);
  // Slope in mV per second: a rise of 20 with 400 per mV over 48 samples at 600 per second gives
  // 0.05 * 600 / 48 = 0.625.
  m.InclST = static_cast<float>((Y - J) / a * taxa / djy * escala);
  return m;
}

std::uint64_t TSinalEletro::EmpacotaFiduciais(const TFiduciais& f) {
  const auto p = [](int v, int deslocamento) {
    // Going through an unsigned 16-bit value stops a negative offset from spreading its sign bits
    // over the neighbouring fields: -34 is packed as FFDE. Values must fit in 16 signed bits.
    return static_cast<std::uint64_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))) << deslocamento;
  };
  return p(f.ModoJY, 0) | p(f.PosicaoISP, 16) | p(f.PosicaoPTJ, 32) | p(f.DistanciaJY, 48);
}

TFiduciais TSinalEletro::DesempacotaFiduciais(std::uint64_t v) {
  const auto d = [v](int deslocamento) { return static_cast<int>(static_cast<std::int16_t>(v >> deslocamento)); };
  return {d(0), d(16), d(32), d(48)};
}

void TSinalEletro::SetModoJY(int modo) {
  std::uint64_t atual = fiduciais_.load();
  TFiduciais f;
  // Retries if the set changed in between, so a distance stored by CalculaST or a whole new set is
  // not overwritten with old fields.
  do {
    f = DesempacotaFiduciais(atual);
    f.ModoJY = modo;
  } while (!fiduciais_.compare_exchange_weak(atual, EmpacotaFiduciais(f)));
}

void TSinalEletro::CalculaST() {
  std::uint64_t lido = fiduciais_.load();
  TFiduciais fd = DesempacotaFiduciais(lido);
  const int djy = std::max(DistanciaJYPorModo(fd.ModoJY, fcAtual_, taxa_, f_, fd.DistanciaJY), 1);
  if (djy != fd.DistanciaJY) {
    fd.DistanciaJY = djy;
    // A set the console stored meanwhile wins; it is measured at the next beat.
    fiduciais_.compare_exchange_strong(lido, EmpacotaFiduciais(fd));
  }
  // Keeps the set these measures really use, even if the exchange lost, so PublicaMedias reports
  // matching points.
  fiduciaisMedidos_ = fd;
  for (int c = 0; c < NCanais; ++c) {
    const auto i = static_cast<std::size_t>(c);
    const TMedidaST m = MedeST(medias_[i].data(), comprimentoMedias_, f_, fd.PosicaoISP, fd.PosicaoPTJ, djy,
                               amplitude1mV_, taxa_, codigoGanho_[i]);
    picoR_[i] = m.PicoR;
    amplR_[i] = m.AmplR;
    nivelPTJ_[i] = m.NivelPTJ;
    nivelST_[i] = m.NivelST;
    inclST_[i] = m.InclST;
  }
}

// Copies averages, measures and their fiducial points under one lock, so a reader gets one
// consistent block. Callers run CalculaST first and post the events afterwards.
void TSinalEletro::PublicaMedias() {
  std::lock_guard<std::mutex> trava(mutexMedias_);
  TMediasEletro& m = mediasPublicadas_;
  for (int c = 0; c < NCanais; ++c) {
    const auto i = static_cast<std::size_t>(c);
    std::copy(medias_[i].begin(), medias_[i].end(), m.Medias.begin() + c * M_);
    m.PicoR[i] = picoR_[i];
  }
  m.ComprimentoMedias = comprimentoMedias_;
  m.PosicaoISP = fiduciaisMedidos_.PosicaoISP;
  m.PosicaoPTJ = fiduciaisMedidos_.PosicaoPTJ;
  m.DistanciaJY = fiduciaisMedidos_.DistanciaJY;
  m.AmplR = amplR_;
  m.NivelPTJ = nivelPTJ_;
  m.NivelST = nivelST_;
  m.InclST = inclST_;
  mediasDisponiveis_ = true;
}

bool TSinalEletro::PegaMedias(TMediasEletro& out) const {
  std::lock_guard<std::mutex> trava(mutexMedias_);
  // Until the first block is published out is left untouched. ReiniciaMedias does not clear the
  // published copy, so the last block stays available after a reset.
  if (!mediasDisponiveis_) return false;
  out = mediasPublicadas_;
  return true;
}

// Discards a partly summed block along with the queued beats, and puts back the default fiducial
// points, replacing a set chosen earlier.
void TSinalEletro::ReiniciaMedias() {
  janelaMedia_ = M_;
  batimentosSomados_ = 0;
  preR_ = M_ * 10 / 25;
  anelBatimentos_.fill(-1);
  leituraBatimentos_ = escritaBatimentos_ = 0;
  fiduciaisMedidos_ = {2, -17 * f_, 18 * f_, 24 * f_};
  fiduciais_ = EmpacotaFiduciais(fiduciaisMedidos_);
  amplR_.fill(0);
  nivelPTJ_.fill(0);
  nivelST_.fill(0);
  inclST_.fill(0);
  comprimentoMedias_ = M_;
  for (int c = 0; c < NCanais; ++c) {
    std::fill(medias_[static_cast<std::size_t>(c)].begin(), medias_[static_cast<std::size_t>(c)].end(),
              std::int16_t{0});
    std::fill(somas_[static_cast<std::size_t>(c)].begin(), somas_[static_cast<std::size_t>(c)].end(), 0);
  }
}

// The result is an index into the averaged beat, not into the ring. Unlike GetGanho, a bad channel
// throws.
int TSinalEletro::GetPicoR(int canal) const {
  if (canal < 0 || canal >= NCanais)
    throw std::out_of_range("Não é possível pegar o valor do Pico R para o canal '" + std::to_string(canal) +
                            "' quando só se tem '" + std::to_string(NCanais) + "' canais.");
  return picoR_[static_cast<std::size_t>(canal)];
}

// Must run between samples on the acquisition thread, as it reads the rings and measures without a
// lock.
void TSinalEletro::GravaRegistro(TRegistroEletro& r) {
  // Lead count and rhythm channel are loaded once, so the block list and the rhythm measures below
  // use the same channel.
  const int n = derivacoesRegistro_;
  const int ritmo = canalRitmoRegistro_;
  const BlocosRegistro b = BlocosDoRegistro(n, ritmo);
  const std::vector<int>& blocos = b.Amostras;
  const std::vector<int>& blocosMedias = b.Medias;
  const auto i = static_cast<std::size_t>(ritmo);
  r.FC = std::min(fcAtual_.load(), 240);
  r.FiltroMuscular = filtroMuscularLigado_ ? 1 : 0;
  r.Filtro60Hz = filtroRedeLigado_ ? 1 : 0;
  r.InclST = Bytes(inclST_.data(), NCanais);
  r.InclSTRitmo = inclST_[i];
  r.NivelST = Bytes(nivelST_.data(), NCanais);
  r.NivelSTRitmo = nivelST_[i];
  r.NivelPTJ = Bytes(nivelPTJ_.data(), NCanais);
  r.NivelPTJRitmo = nivelPTJ_[i];
  r.AmplR = Bytes(amplR_.data(), NCanais);
  r.AmplRRitmo = amplR_[i];
  r.Velocidade = velocidade50_ ? 50 : 25;
  // Oldest sample first: the ring from the write position on, then its start.
  const auto w = static_cast<std::size_t>(posicaoEscrita_);
  r.Amostras.clear();
  r.Amostras.reserve(static_cast<qsizetype>(blocos.size() * static_cast<std::size_t>(S_) * 2));
  for (int c : blocos) {
    const std::vector<std::int16_t>& anel = aneis_[static_cast<std::size_t>(c)];
    // With S_ = 6000 and a write position of 1500, samples 1500 to 5999 come first, then 0 to
    // 1499.
    r.Amostras.append(Bytes(anel.data() + w, static_cast<std::size_t>(S_) - w));
    r.Amostras.append(Bytes(anel.data(), w));
  }
  r.Medias.clear();
  for (int c : blocosMedias)
    r.Medias.append(Bytes(medias_[static_cast<std::size_t>(c)].data(), static_cast<std::size_t>(M_)));
  // The blocks have the full M_ samples; this is how many of them are valid.
  r.ComprimentoMedias = comprimentoMedias_;
  r.Sucesso = true;
}
