/*
 * Runs DICOM peers for tests: a worklist server, a storage server and a listener that stays
 * silent, plus a reader for stored attributes. The two servers are child processes that get a
 * fresh folder and a free port, and their constructors wait until the port accepts connections.
 * Worklist items are written as text, encoded and turned into .wl files by dump2dcm. Received
 * objects can be listed with Recebidos and inspected with ValorDicom.
 */
#include "PeersDicom.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QThread>

#include "TestEnv.h"
#include "TestRede.h"

namespace {

void PeersDicomAguarda(int porta) {
  // Up to 200 tries with 25 ms pauses, about 5 s, before the expectation below fails the test.
  for (int i = 0; i < 200 && !TestRede::Escutando(porta); ++i) QThread::msleep(25);
  EXPECT_TRUE(TestRede::Escutando(porta)) << "peer did not start on " << porta;
}

void PeersDicomPara(QProcess& processo) {
  if (processo.state() == QProcess::NotRunning) return;
  processo.kill();
  processo.waitForFinished(5000);
}

}  // namespace

ServidorWorklist::ServidorWorklist(const QStringList& opcoes)
    : pasta_(TestEnv::NovaPasta()), porta_(TestRede::PortaLivre()) {
  QDir().mkpath(pasta_ + "/" + AE());
  // wlmscpfs expects a file of this name in the folder of each AE title it serves.
  QFile trava(pasta_ + "/" + AE() + "/lockfile");
  trava.open(QIODevice::WriteOnly);
  trava.close();
  // A verbose server's log is read by ConsultaRecebida; otherwise its errors go to the test's output.
  servidor_.setProcessChannelMode(opcoes.contains("-v") ? QProcess::MergedChannels : QProcess::ForwardedErrorChannel);
  // The option -csk returns the character set named in the item's file, so the set given to
  // Adiciona reaches the client.
  servidor_.start("wlmscpfs", opcoes + QStringList{"-csk", "-dfp", pasta_, QString::number(porta_)});
  PeersDicomAguarda(porta_);
}

ServidorWorklist::~ServidorWorklist() { Para(); }

bool ServidorWorklist::ConsultaRecebida() {
  // Reading empties the process's buffer, so the output is gathered in saida_; a log line split
  // between two reads is still found, and later calls keep answering true.
  saida_ += servidor_.readAllStandardOutput();
  return saida_.contains("C-FIND RQ");
}

void ServidorWorklist::Para() { PeersDicomPara(servidor_); }

void ServidorWorklist::Adiciona(const ItemWorklistTeste& i, const QString& conjunto) {
  QString texto;
  // An empty set leaves the attribute out, which in DICOM means the default repertoire.
  if (!conjunto.isEmpty()) texto += "(0008,0005) CS [" + conjunto + "]\n";
  texto += "(0008,0050) SH [" + i.accession + "]\n(0010,0010) PN [" + i.nome + "]\n(0010,0020) LO [" + i.registro +
           "]\n(0010,0030) DA [" + i.nascimento + "]\n(0010,0040) CS [" + i.sexo + "]\n(0010,1020) DS [" + i.estatura +
           "]\n(0010,1030) DS [" + i.peso + "]\n(0020,000d) UI [" + i.uid + "]\n(0032,1032) PN [" + i.solicitante +
           "]\n(0032,1060) LO [" + i.procedimento + "]\n(0040,1001) SH [RP1]\n(0040,0100) SQ\n(fffe,e000) -\n" +
           "(0008,0060) CS [" + i.modalidade + "]\n(0040,0001) AE [" + AE() + "]\n(0040,0002) DA [" + i.data +
           "]\n(0040,0003) TM [" + i.hora + "]\n(0040,0006) PN []\n(0040,0007) LO [Ergometria]\n" +
           "(0040,0009) SH [SPS1]\n(fffe,e00d)\n(fffe,e0dd)\n";
  // The counter gives each item its own name: item1, item2 and so on.
  const QString base = pasta_ + "/" + AE() + "/item" + QString::number(++arquivos_);
  QFile dump(base + ".dump");
  ASSERT_TRUE(dump.open(QIODevice::WriteOnly));
  // Encoded by Qt's own converters, apart from the conversion under test.
  static const QMap<QString, const char*> codificacoes = {
      {"ISO_IR 101", "ISO-8859-2"}, {"ISO_IR 126", "ISO-8859-7"}, {"ISO_IR 192", "UTF-8"}};
  // Sets absent from the table, the empty one included, are encoded as Latin-1.
  QStringEncoder codifica(codificacoes.value(conjunto, "ISO-8859-1"));
  ASSERT_TRUE(codifica.isValid());
  const QByteArray bytes = codifica(texto);
  // A character the chosen set cannot express fails the test here instead of reaching the file as
  // a substitute.
  ASSERT_FALSE(codifica.hasError());
  dump.write(bytes);
  dump.close();
  QProcess dump2dcm;
  dump2dcm.start("dump2dcm", {"-q", "-g", base + ".dump", base + ".wl"});
  ASSERT_TRUE(dump2dcm.waitForFinished(30000));
  ASSERT_EQ(dump2dcm.exitCode(), 0) << dump2dcm.readAllStandardError().toStdString();
  QFile::remove(base + ".dump");
}

ServidorArmazenamento::ServidorArmazenamento() : pasta_(TestEnv::NovaPasta()), porta_(TestRede::PortaLivre()) {
  servidor_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  servidor_.start("storescp", {"-q", "+xa", "-od", pasta_, QString::number(porta_)});
  PeersDicomAguarda(porta_);
}

ServidorArmazenamento::~ServidorArmazenamento() { Para(); }

void ServidorArmazenamento::Para() {
  PeersDicomPara(servidor_);
  // Waits up to about 5 s for the port to stop answering, so that a test can count on refused
  // connections afterwards.
  for (int i = 0; i < 200 && TestRede::Escutando(porta_); ++i) QThread::msleep(25);
}

QStringList ServidorArmazenamento::Recebidos() const {
  QStringList lista;
  // Sorted by file name, which need not be the order of arrival.
  for (const QString& nome : QDir(pasta_).entryList(QDir::Files, QDir::Name)) lista << pasta_ + "/" + nome;
  return lista;
}

OuvinteMudo::OuvinteMudo() {
  // The kernel completes connections to a listening socket by itself; since accept is never
  // called, a client connects and then gets no answer.
  soquete_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  auto* geral = reinterpret_cast<sockaddr*>(&endereco);
  socklen_t tamanho = sizeof endereco;
  EXPECT_EQ(bind(soquete_, geral, tamanho), 0);
  EXPECT_EQ(listen(soquete_, 8), 0);
  // The port was left at 0 for bind, so the kernel chose one; this reads back which.
  getsockname(soquete_, geral, &tamanho);
  porta_ = ntohs(endereco.sin_port);
}

OuvinteMudo::~OuvinteMudo() { Fecha(); }

bool OuvinteMudo::ConexaoPendente() const {
  // With a zero timeout poll returns at once, and a listening socket is readable when a connection
  // waits to be accepted.
  pollfd p{soquete_, POLLIN, 0};
  return soquete_ >= 0 && poll(&p, 1, 0) == 1;
}

void OuvinteMudo::Fecha() {
  if (soquete_ >= 0) close(soquete_);
  // Marks the socket closed, so the destructor's call after an explicit Fecha does not close a
  // descriptor number reused meanwhile.
  soquete_ = -1;
}

QString ValorDicom(const QString& arquivo, const QString& tag) {
  QProcess dcmdump;
  // With -Un, UIDs are printed as numbers, not as their well-known names.
  dcmdump.start("dcmdump", {"-q", "-M", "-Un", "+P", tag, arquivo});
  dcmdump.waitForFinished(30000);
  const QString saida = QString::fromUtf8(dcmdump.readAllStandardOutput());
  // "(0010,0010) PN [Silva^João]  # ...", "(0028,0010) US 350  # ..." or "(no value available)"
  const QRegularExpressionMatch m = QRegularExpression(R"(^\([0-9a-f,]+\) \w\w (?:\[(.*)\]|([^\s(]+)))",
                                                       QRegularExpression::MultilineOption)
                                        .match(saida);
  // Bracketed text such as [Silva^João] lands in group 1 and a bare value such as 350 in group 2.
  // "(no value available)" starts with a parenthesis, which group 2 excludes, so nothing matches
  // and the result is empty.
  if (!m.hasMatch()) return {};
  return m.capturedLength(1) ? m.captured(1) : m.captured(2);
}
