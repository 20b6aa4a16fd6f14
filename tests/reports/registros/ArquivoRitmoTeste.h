#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QtEndian>
#include <memory>

#include "TRitmo.h"
#include "TestEnv.h"

// A recorder file of n strips of s samples: strip k in channel 2 (channel 7 from
// strip 3 on), phase 30 before strip 2 and 40 from it, time k:07; a sample
// counts its position in the rhythm (modulo 30000).
class ArquivoRitmoTeste {
 public:
  ArquivoRitmoTeste(int faixas, int s, int m) {
    const QString nome = TestEnv::NovaPasta() + "/ritmo.tmp";
    QFile f(nome);
    f.open(QIODevice::WriteOnly);
    char cabecalho[4];
    qToLittleEndian<std::int32_t>(77, cabecalho);
    f.write(cabecalho, 4);
    QByteArray registro(TamanhoRegistroRitmo(s, m), 0);
    for (int k = 0; k < faixas; ++k) {
      TFaixaRitmo t;
      t.Aloca(s, m);
      t.CanalRitmo = k >= 3 ? 7 : 2;
      for (int i = 0; i < s; ++i)
        t.Amostras[static_cast<std::size_t>(t.CanalRitmo)][static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>((k * s + i) % 30000);
      t.Fase = k >= 2 ? 40 : 30;
      t.Minutos = k;
      t.Segundos = 7;
      t.Serializa(registro.data());
      f.write(registro);
    }
    f.close();
    fd_ = ::open(nome.toLocal8Bit().constData(), O_RDONLY);
    Ritmo = std::make_unique<TRitmoOffLine>(fd_, faixas);
  }
  ~ArquivoRitmoTeste() {
    Ritmo.reset();
    if (fd_ > 0) ::close(fd_);
  }
  ArquivoRitmoTeste(const ArquivoRitmoTeste&) = delete;
  ArquivoRitmoTeste& operator=(const ArquivoRitmoTeste&) = delete;

  std::unique_ptr<TRitmoOffLine> Ritmo;

 private:
  int fd_ = -1;
};
