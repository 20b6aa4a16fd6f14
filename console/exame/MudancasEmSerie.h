#pragma once

#include <deque>
#include <functional>

// Runs changes one at a time: a change asked for while one runs (a modal box lets events in, a
// step asks for the next change) runs after it, in the order asked, never nested and never lost.
// An error ends the run and drops what waited.
class TMudancasEmSerie {
 public:
  void Executa(int valor, const std::function<void(int)>& muda);

 private:
  bool rodando_ = false;
  std::deque<int> adiadas_;
};
