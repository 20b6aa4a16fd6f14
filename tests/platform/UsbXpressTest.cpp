#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "EnderecoUnix.h"
#include "TestEnv.h"
#include "TestRede.h"
#include "UsbXpress.h"

namespace {
// A folder whose device sockets "3f2a_0004_<serial>.sock" have exactly `tamanho` bytes.
QString PastaComCaminhoDe(int tamanho, const QString& serie) {
  QString pasta = TestEnv::PastaCurta() + "/";
  const auto nome = "3f2a_0004_" + serie + ".sock";
  const int resto = tamanho - static_cast<int>(pasta.size() + nome.size());
  pasta += QString(resto - 1, 'p') + "/";
  QDir().mkpath(pasta);
  return pasta;
}

struct BarramentoEm {
  explicit BarramentoEm(const QString& pasta) : antes(qgetenv("VORAN_USBXPRESS")) {
    qputenv("VORAN_USBXPRESS", QFile::encodeName(pasta));
  }
  ~BarramentoEm() { qputenv("VORAN_USBXPRESS", antes); }
  QByteArray antes;
};
}  // namespace

TEST(EnderecoUnix, CaminhoQueNaoCabeEhRecusado) {
  sockaddr_un endereco;
  EXPECT_TRUE(EnderecoUnix(QByteArray(107, 'a'), endereco));
  EXPECT_EQ(QByteArray(endereco.sun_path), QByteArray(107, 'a'));
  EXPECT_FALSE(EnderecoUnix(QByteArray(108, 'a'), endereco));
  EXPECT_FALSE(EnderecoUnix(QByteArray(), endereco));
}

// A device is opened only when its socket, and its latch channel when it has one, can be reached:
// a latch kept here for a channel that exists would never reach the device.
TEST(UsbXpress, DispositivoComCanalForaDoEnderecoNaoAbre) {
  const struct {
    int tamanho;
    bool latch;
    SI_STATUS esperado;
  } casos[] = {
      {60, false, SI_SUCCESS},
      {101, true, SI_SUCCESS},           // the latch channel takes 107 bytes
      {102, true, SI_DEVICE_NOT_FOUND},  // the latch channel would take 108
      {107, false, SI_SUCCESS},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tamanho);
    const QString pasta = PastaComCaminhoDe(c.tamanho, "S1");
    const BarramentoEm barramento(pasta);
    const QString caminho = pasta + "3f2a_0004_S1.sock";
    ASSERT_EQ(QFile::encodeName(caminho).size(), c.tamanho);
    const int dados = TestRede::SocketLocal(QFile::encodeName(caminho));
    ASSERT_GE(dados, 0);
    int latch = -1;
    if (c.latch) {
      latch = TestRede::SocketLocal(QFile::encodeName(caminho + ".latch"));
      if (latch < 0) {
        QFile arquivo(caminho + ".latch");
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
      }
    }
    unsigned n = 0;
    ASSERT_EQ(SI_GetNumDevices(&n), SI_SUCCESS);
    ASSERT_EQ(n, 1u);
    SI_HANDLE h = -1;
    EXPECT_EQ(SI_Open(0, &h), c.esperado);
    EXPECT_EQ(h >= 0, c.esperado == SI_SUCCESS);
    if (h >= 0) SI_Close(h);
    close(dados);
    if (latch >= 0) close(latch);
  }
}
