/*
 * Covers the local socket channel that carries numbered records between two programs, and the
 * conversion of text to Windows-1252. A record is built by MontaRegistroCanal() and taken apart by
 * LeitorRegistrosCanal, which has to cope with data arriving in arbitrary pieces. TCanalCopyData
 * connects to a named socket in the channels' folder, after checking the folder and the socket's
 * owner, and reports records and disconnection through callbacks. The tests play the other program
 * themselves, on the same thread.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cstring>
#include <vector>

#include "CanalCopyData.h"
#include "CodigoAnsi.h"
#include "EsperaEventos.h"
#include "TestEnv.h"
#include "TestRede.h"

namespace {
// A listening socket at caminho, as the other program holds one; -1 on failure.
int EscutaCanalTeste(const QByteArray& caminho) { return TestRede::SocketLocal(caminho); }
}  // namespace

TEST(CanalCopyData, RegistrosAtravesDasChegadas) {
  // The size is given because the data begins with zero bytes, which would otherwise end the
  // string at once.
  const QByteArray a = MontaRegistroCanal(802, QByteArray("\x00\x00\x00\x00\x01\x00", 6));
  const QByteArray b = MontaRegistroCanal(809, {});
  // The header is eight bytes, code then length, each low byte first: 802 is 0x0322 and gives 22
  // 03 00 00, and the six data bytes give 06 00 00 00.
  EXPECT_EQ(a.left(8).toHex(' '), "22 03 00 00 06 00 00 00");
  const QByteArray fluxo = a + b + a;
  // The stream is 14 + 8 + 14 = 36 bytes, cut at each place from 0 to 36. That splits headers and
  // data alike and includes an empty first or last piece; the three records must come out the
  // same.
  for (int corte = 0; corte <= fluxo.size(); ++corte) {
    LeitorRegistrosCanal leitor;
    std::vector<RegistroCopyData> saida;
    ASSERT_TRUE(leitor.Acrescenta(fluxo.constData(), static_cast<std::size_t>(corte), saida));
    ASSERT_TRUE(
        leitor.Acrescenta(fluxo.constData() + corte, static_cast<std::size_t>(fluxo.size() - corte), saida));
    ASSERT_EQ(saida.size(), 3u) << corte;
    EXPECT_EQ(saida[0].Codigo, 802u);
    EXPECT_EQ(saida[0].Dados, a.mid(8));
    EXPECT_EQ(saida[1].Codigo, 809u);
    EXPECT_TRUE(saida[1].Dados.isEmpty());
  }
}

TEST(CanalCopyData, ComprimentoExcessivoInvalidaOLeitor) {
  LeitorRegistrosCanal leitor;
  std::vector<RegistroCopyData> saida;
  QByteArray cabecalho = MontaRegistroCanal(808, {});
  const std::uint32_t grande = TamanhoMaximoRegistroCanal + 1;
  // Overwrites the length field, which begins at byte 4. The reader has to refuse on the header
  // alone, as no data follows.
  std::memcpy(cabecalho.data() + 4, &grande, 4);
  EXPECT_FALSE(leitor.Acrescenta(cabecalho.constData(), 8, saida));
  const QByteArray depois = MontaRegistroCanal(802, {});
  // A well-formed record is refused too: once a length is wrong, the reader can no longer tell
  // where the next record begins.
  EXPECT_FALSE(leitor.Acrescenta(depois.constData(), 8, saida));
  EXPECT_TRUE(saida.empty());
}

namespace {
// The channels' folder of one test; the program's own comes back after it.
struct CanaisEm {
  explicit CanaisEm(const QString& pasta) : antes(qgetenv("VORAN_CANAIS")) {
    qputenv("VORAN_CANAIS", pasta.toLocal8Bit());
  }
  ~CanaisEm() { qputenv("VORAN_CANAIS", antes); }
  QByteArray antes;
};
}  // namespace

// The folder must be ours and closed to others; a socket that is not ours is not used.
TEST(CanalCopyData, PastaESocketDoUsuario) {
  const QString pasta = TestEnv::PastaCurta() + "/canais";
  // Declared before the channel, so the folder setting lasts until the channel is gone. A Unix
  // socket's path must fit in sun_path, 108 bytes on Linux, so the folder's path counts towards
  // that.
  const CanaisEm canais(pasta);
  ASSERT_TRUE(PreparaPastaCanais());
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(pasta).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ::chmod(QFile::encodeName(pasta).constData(), 0755);
  EXPECT_FALSE(PreparaPastaCanais());
  TCanalCopyData canal;
  // Connecting checks the folder again, so loosening its mode after it was prepared is enough to
  // refuse the channel.
  EXPECT_FALSE(canal.Conecta("TfrmMS2Main"));
  ::chmod(QFile::encodeName(pasta).constData(), 0700);
  EXPECT_TRUE(PreparaPastaCanais());
  EXPECT_FALSE(canal.Conecta("TfrmMS2Main"));  // no socket
  QFile arquivo(CaminhoCanal("TfrmMS2Main"));
  ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
  arquivo.close();
  EXPECT_FALSE(canal.Conecta("TfrmMS2Main"));  // not a socket
  // Giving a file to another user takes root, so this part runs only there. The plain file has to
  // go first, because the socket is made at the same path.
  if (::geteuid() == 0) {
    // A listening socket of another user's in our folder.
    arquivo.remove();
    const QByteArray caminho = QFile::encodeName(CaminhoCanal("TfrmMS2Main"));
    const int escuta = EscutaCanalTeste(caminho);
    ASSERT_GE(escuta, 0);
    ASSERT_EQ(::chown(caminho.constData(), 65534, 65534), 0);
    EXPECT_FALSE(canal.Conecta("TfrmMS2Main"));
    ::close(escuta);
  }
}

// Records both ways over a connected pair; the peer's records reach OnRegistro on this
// thread, and its going away is told.
TEST(CanalCopyData, IdaEVolta) {
  const QString pasta = TestEnv::PastaCurta() + "/canais";
  const CanaisEm canais(pasta);
  ASSERT_TRUE(PreparaPastaCanais());
  const int escuta = EscutaCanalTeste(QFile::encodeName(CaminhoCanal("Janela")));
  ASSERT_GE(escuta, 0);
  TCanalCopyData canal;
  std::vector<RegistroCopyData> recebidos;
  bool perdido = false;
  canal.OnRegistro = [&](const RegistroCopyData& r) { recebidos.push_back(r); };
  canal.OnDesconexao = [&] { perdido = true; };
  ASSERT_TRUE(canal.Conecta("Janela"));
  // connect() is complete once the kernel has queued it on the listening socket, so one thread can
  // connect first and accept afterwards.
  const int peer = ::accept(escuta, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  EXPECT_TRUE(PeerDoMesmoUsuario(peer));
  ASSERT_TRUE(canal.Envia(800, QByteArray("\x01\x02\x03\x04", 4), 1000));
  char bloco[12];
  // Eight header bytes and four of data; MSG_WAITALL waits for all twelve even if they come in
  // pieces.
  ASSERT_EQ(::recv(peer, bloco, sizeof bloco, MSG_WAITALL), 12);
  EXPECT_EQ(QByteArray(bloco, 12), MontaRegistroCanal(800, QByteArray("\x01\x02\x03\x04", 4)));
  const QByteArray resposta = MontaRegistroCanal(810, QByteArray(12, '\x05'));
  ASSERT_EQ(::send(peer, resposta.constData(), resposta.size(), 0), resposta.size());
  ::close(peer);
  // The peer has sent a record and closed already. Callbacks run while events are processed, and
  // the record must be delivered before the channel gives itself up as lost.
  EsperaProcessandoEventos(3000, [&] { return perdido; });
  ASSERT_EQ(recebidos.size(), 1u);
  EXPECT_EQ(recebidos[0].Codigo, 810u);
  EXPECT_TRUE(perdido);
  EXPECT_FALSE(canal.Conectado());
  EXPECT_FALSE(canal.Envia(800, {}, 100));
  ::close(escuta);
}

TEST(CodigoAnsi, TextoEmCP1252) {
  // ç, ã, €, Š and Æ each become one byte; € is 0x80 in CP1252, where Latin-1 has no such sign. A
  // character the code page lacks, such as Ω, becomes a question mark.
  EXPECT_EQ(ParaCP1252(QString::fromUtf8("Conceição €ŠÆ")), QByteArray("Concei\xE7\xE3o \x80\x8A\xC6"));
  EXPECT_EQ(ParaCP1252(QString::fromUtf8("Ωx")), QByteArray("?x"));
}
