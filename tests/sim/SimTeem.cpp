#include "SimTeem.h"

void SimTeem::EnviaQuadro(int vo2, int vco2, int ve) {
  QByteArray q(1, '\x02');
  for (int v : {vo2, vco2, ve}) {
    q.append(static_cast<char>(v & 0xFF));
    q.append(static_cast<char>((v >> 8) & 0xFF));
  }
  if (kb1c_) q.append(QByteArray(4, '\0'));
  Envia(q);
}
