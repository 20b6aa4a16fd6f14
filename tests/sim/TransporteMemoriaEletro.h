#pragma once

#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

#include "TCommEletro.h"

// In-memory link of an acquisition module for tests, benchmarks and the fuzz
// target: the caller pushes the module's bytes, or one block is served over
// and over; whatever is written to the module is accepted and kept.
// Header only: the simulator library does not depend on the instruments.
class TransporteMemoriaEletro : public TCommEletro {
 public:
  TransporteMemoriaEletro() = default;
  // Serves repetido endlessly, with 32768 bytes always waiting.
  explicit TransporteMemoriaEletro(QByteArray repetido) : repetido_(std::move(repetido)) {}

  void Empurra(const QByteArray& b) {
    std::lock_guard<std::mutex> t(m_);
    fila_.insert(fila_.end(), b.begin(), b.end());
  }
  // Reads return at most n bytes (0: no limit).
  void LimitaLeitura(unsigned n) { limite_ = n; }
  // Everything written so far, taken.
  QByteArray PegaEscritos() {
    std::lock_guard<std::mutex> t(m_);
    return std::exchange(escritos_, {});
  }
  std::size_t Pendentes() {
    std::lock_guard<std::mutex> t(m_);
    return fila_.size();
  }
  // How many times the reader has asked what is waiting: an acquisition thread asks once a turn.
  unsigned long long Consultas() const { return consultas_; }

  int Abre() override { return 0; }
  void Fecha() override {}
  int Descarrega(bool, bool) override { return 0; }
  int Purga() override { return 0; }
  int Le(void* buffer, unsigned n, unsigned& lidos) override {
    auto* p = static_cast<char*>(buffer);
    if (!repetido_.isEmpty()) {
      for (lidos = 0; lidos < n;) {
        const unsigned k = std::min<unsigned>(n - lidos, static_cast<unsigned>(repetido_.size()) - posicao_);
        std::memcpy(p + lidos, repetido_.constData() + posicao_, k);
        lidos += k;
        posicao_ = (posicao_ + k) % static_cast<unsigned>(repetido_.size());
      }
      return 0;
    }
    std::lock_guard<std::mutex> t(m_);
    if (limite_ > 0) n = std::min(n, limite_);
    lidos = static_cast<unsigned>(std::min<std::size_t>(n, fila_.size()));
    std::copy(fila_.begin(), fila_.begin() + lidos, p);
    fila_.erase(fila_.begin(), fila_.begin() + lidos);
    return 0;
  }
  int Escreve(const void* buffer, unsigned n, unsigned& escritos) override {
    std::lock_guard<std::mutex> t(m_);
    escritos_.append(static_cast<const char*>(buffer), static_cast<qsizetype>(n));
    escritos = n;
    return 0;
  }
  int EscreveByte(std::uint8_t byte) override {
    unsigned escritos = 0;
    return Escreve(&byte, 1, escritos);
  }
  int Reconecta() override { return 0; }
  int BytesDisponiveis(unsigned& n, unsigned& status) override {
    ++consultas_;
    n = repetido_.isEmpty() ? static_cast<unsigned>(Pendentes()) : 32768;
    status = 0;
    return 0;
  }

 private:
  QByteArray repetido_;
  unsigned posicao_ = 0, limite_ = 0;
  QByteArray escritos_;
  std::mutex m_;
  std::deque<char> fila_;
  std::atomic<unsigned long long> consultas_{0};
};
