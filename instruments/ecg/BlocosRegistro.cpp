#include "BlocosRegistro.h"

#include <algorithm>

BlocosRegistro BlocosDoRegistro(int derivacoes, int canalRitmo) {
  BlocosRegistro b;
  if (derivacoes == 13) {
    for (int c = 0; c < 13; ++c) b.Amostras.push_back(c);
    b.Medias = b.Amostras;
  } else if (derivacoes == 12) {
    for (int c = 0; c < 12; ++c) b.Amostras.push_back(c);
    b.Medias = b.Amostras;
    b.Medias.push_back(std::clamp(canalRitmo, 0, 12));
  } else if (derivacoes == 3) {
    b.Amostras = b.Medias = {0, 1, 6};
  } else {
    b.Amostras = b.Medias = {0};
  }
  return b;
}

int CanalIncompleto(const BlocosRegistro& blocos, int bytesAmostras, int bytesMedias, int s, int m) {
  const auto cortado = [](int bytes, int bloco, const std::vector<int>& canais) {
    if (bytes <= 0 || bloco <= 0) return -1;
    const auto inteiros = static_cast<std::size_t>(bytes / (2 * bloco));
    return inteiros < canais.size() ? canais[inteiros] : -1;
  };
  const int canal = cortado(bytesAmostras, s, blocos.Amostras);
  return canal >= 0 ? canal : cortado(bytesMedias, m, blocos.Medias);
}

QString TextoRegistroIncompleto(int canal) { return QString("Registro incompleto no canal %1").arg(canal + 1); }

QString TextoRegistroSemAmostras() { return QStringLiteral("Registro sem amostras"); }

int VelocidadeDoRegistro(int velocidade) { return velocidade == 50 ? 50 : 25; }

QString TextoVelocidadeDoRegistro(int velocidade) {
  return QString::number(VelocidadeDoRegistro(velocidade)) + " mm/s";
}
