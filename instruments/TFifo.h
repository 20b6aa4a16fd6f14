#pragma once

#include <cstdint>
#include <vector>

// First-in first-out byte queue. Read bytes are dropped lazily: the unread
// bytes move to the front only when the read position reaches the threshold.
class TFifo {
 public:
  explicit TFifo(int limiar);

  int Escreve(const void* buffer, int n);  // returns the unread count
  int Le(void* buffer, int n);             // returns the bytes read
  // The unread bytes in place (Contagem() of them) and dropping n of them:
  // the parsers read a whole turn without a call per byte.
  const std::uint8_t* Dados() const { return dados_.data() + leitura_; }
  void Descarta(int n);
  void Limpa();
  void Compacta();

  int Contagem() const { return contagem_; }
  int PosicaoLeitura() const { return leitura_; }
  int Limiar() const { return limiar_; }

 private:
  void DepoisDeLer();

  std::vector<std::uint8_t> dados_;
  int limiar_;
  int leitura_ = 0;
  int contagem_ = 0;
};
