#include "TFifo.h"

#include <algorithm>
#include <cstring>

TFifo::TFifo(int limiar) : limiar_(limiar) { dados_.reserve(static_cast<std::size_t>(limiar) * 2); }

int TFifo::Escreve(const void* buffer, int n) {
  if (n > 0) {
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    dados_.insert(dados_.end(), p, p + n);
  }
  contagem_ = static_cast<int>(dados_.size()) - leitura_;
  return contagem_;
}

int TFifo::Le(void* buffer, int n) {
  if (n <= 0 || leitura_ >= static_cast<int>(dados_.size())) return 0;
  const int lidos = std::min(n, static_cast<int>(dados_.size()) - leitura_);
  std::memcpy(buffer, dados_.data() + leitura_, static_cast<std::size_t>(lidos));
  leitura_ += lidos;
  DepoisDeLer();
  return lidos;
}

void TFifo::Descarta(int n) {
  leitura_ += std::clamp(n, 0, contagem_);
  DepoisDeLer();
}

void TFifo::DepoisDeLer() {
  if (leitura_ >= limiar_) Compacta();
  contagem_ = static_cast<int>(dados_.size()) - leitura_;
}

void TFifo::Limpa() {
  if (contagem_ == 0) return;
  dados_.clear();
  contagem_ = 0;
  leitura_ = 0;
}

void TFifo::Compacta() {
  dados_.erase(dados_.begin(), dados_.begin() + leitura_);
  leitura_ = 0;
  contagem_ = static_cast<int>(dados_.size());
}
