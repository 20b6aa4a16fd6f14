/*
 * Re-entrant calls only queue their value in adiadas_; the outermost Executa drains the queue with
 * its own muda, not with the muda they passed.
 */
#include "MudancasEmSerie.h"

void TMudancasEmSerie::Executa(int valor, const std::function<void(int)>& muda) {
  if (rodando_) {
    adiadas_.push_back(valor);
    return;
  }
  rodando_ = true;
  struct Fim {
    TMudancasEmSerie& m;
    ~Fim() {
      m.rodando_ = false;
      m.adiadas_.clear();
    }
  } fim{*this};
  muda(valor);
  while (!adiadas_.empty()) {
    const int proximo = adiadas_.front();
    adiadas_.pop_front();
    muda(proximo);
  }
}
