#include "TSomBeepAlsa.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <vector>

namespace {
constexpr unsigned TaxaSom = 8000;
}

std::unique_ptr<TSomBeepAlsa> TSomBeepAlsa::Abre() {
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return nullptr;
  if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, TaxaSom, 1, 100000) <
      0) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  return std::unique_ptr<TSomBeepAlsa>(new TSomBeepAlsa(pcm));
}

TSomBeepAlsa::~TSomBeepAlsa() { snd_pcm_close(pcm_); }

void TSomBeepAlsa::Toca(int hz, int ms) {
  if (hz <= 0 || ms <= 0) return;
  const int quadros = static_cast<int>(TaxaSom) * ms / 1000;
  const int meioPeriodo = std::max(1, static_cast<int>(TaxaSom) / (2 * hz));
  std::vector<short> onda(static_cast<std::size_t>(quadros));
  for (int i = 0; i < quadros; ++i) onda[static_cast<std::size_t>(i)] = (i / meioPeriodo) % 2 ? -8000 : 8000;
  snd_pcm_prepare(pcm_);
  if (snd_pcm_writei(pcm_, onda.data(), static_cast<snd_pcm_uframes_t>(quadros)) < 0) return;
  snd_pcm_drain(pcm_);
}

std::unique_ptr<TSomBeep> CriaSomBeepDoSistema() {
  if (auto alsa = TSomBeepAlsa::Abre()) return alsa;
  return std::make_unique<TSomBeepSilencio>();
}
