#include "SimEsteiraKT.h"

SimEsteiraKT::SimEsteiraKT(int modelo) : modelo_(modelo) { Inicia(); }

SimEsteiraKT::~SimEsteiraKT() { Para(); }

std::vector<SimEsteiraKT::Quadro> SimEsteiraKT::Quadros() const {
  std::lock_guard trava(mutex_);
  return quadros_;
}

int SimEsteiraKT::Reinicios() const {
  std::lock_guard trava(mutex_);
  return reinicios_;
}

void SimEsteiraKT::Recebe(std::uint8_t byte) {
  if (!dentro_) {
    if (byte == 0xA0) {
      dentro_ = true;
      quadro_.clear();
    } else if (byte == 0xAA) {
      ++reinicios_;
      AjustaCorreia(0, 0);
    }
    return;
  }
  quadro_.push_back(byte);
  const size_t tamanho = modelo_ == 4 ? 3 : 2;
  if (quadro_.size() < tamanho) return;
  dentro_ = false;
  const int velocidade = modelo_ == 4 ? (quadro_[0] << 8) | quadro_[1] : quadro_[0];
  const int inclinacao = quadro_.back();
  quadros_.push_back({velocidade, inclinacao});
  const float kmh = modelo_ <= 2 ? velocidade / 15.0f : velocidade / 10.0f;
  AjustaCorreia(kmh, inclinacao * 0.5f);
}
