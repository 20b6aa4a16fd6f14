#pragma once

#include "TBeep.h"

struct _snd_pcm;

// Square-wave beep on the ALSA default playback device.
class TSomBeepAlsa : public TSomBeep {
 public:
  // Null when the device cannot be opened.
  static std::unique_ptr<TSomBeepAlsa> Abre();
  ~TSomBeepAlsa() override;
  void Toca(int hz, int ms) override;

 private:
  explicit TSomBeepAlsa(_snd_pcm* pcm) : pcm_(pcm) {}
  _snd_pcm* pcm_;
};
