// A 20-page report (A4 at 300 dpi) sent to a local storescp as JPEG objects
// and as one PDF object: seconds per page and the peak resident memory.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "DvlDcm.h"
#include "ExportaPDF.h"

namespace {

constexpr int PaginasBench = 20;

// Leaves sin_port at zero so that bind picks a free loopback port, then reads the choice back with
// getsockname. The socket is closed before returning so that storescp can bind the same number.
int EnvioBenchPortaLivre() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in e{};
  e.sin_family = AF_INET;
  e.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof e;
  bind(s, reinterpret_cast<sockaddr*>(&e), n);
  getsockname(s, reinterpret_cast<sockaddr*>(&e), &n);
  close(s);
  return ntohs(e.sin_port);
}

QImage EnvioBenchPagina(int i) {
  // At 4 bytes per pixel one page takes 2480 x 3508 x 4 bytes, about 33 MB, while it is alive.
  QImage imagem(2480, 3508, QImage::Format_RGB32);
  imagem.fill(Qt::white);
  QPainter p(&imagem);
  // The left end moves down by the page index, so pages differ. On page 0 the line at y = 300 runs
  // from 300 to 360, because 300 % 7 is 6.
  for (int y = 300; y < 3300; y += 120) p.drawLine(200, y + i, 2280, y + (y % 7) * 10);
  p.drawText(300, 250, QString("Página %1").arg(i + 1));
  return imagem;
}

TValoresDcm EnvioBenchValores() {
  TValoresDcm v;
  v.accessionNumber = "ACC1";
  v.nomePaciente = "Bench^Paciente";
  v.idPaciente = "R1";
  v.dataNascimento = "19600201";
  v.sexo = "M";
  v.estatura = "1.75";
  v.peso = "72.5";
  v.studyInstanceUID = "1.2.3";
  v.modalidade = "ECG";
  v.dataExame = "20200615";
  v.horaExame = "093000";
  return v;
}

struct EnvioBenchServidor {
  QTemporaryDir pasta;
  int porta = EnvioBenchPortaLivre();
  QProcess processo;
  EnvioBenchServidor() {
    // start() does not wait for storescp to listen; the pause gives it time to open the port
    // before the first send.
    processo.start("storescp", {"-q", "+xa", "-od", pasta.path(), QString::number(porta)});
    QThread::msleep(300);
  }
  // This body runs before the members are destroyed, so the process is killed and waited for
  // before pasta removes the folder it writes to.
  ~EnvioBenchServidor() {
    processo.kill();
    processo.waitForFinished(5000);
  }
};

void EnvioBenchMemoria(benchmark::State& state) {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  // Linux reports ru_maxrss in KiB, as the highest value since the process started. RUSAGE_SELF
  // leaves storescp out.
  state.counters["pico_MB"] = static_cast<double>(uso.ru_maxrss) / 1024.0;
}

void BM_EnvioJpeg(benchmark::State& state) {
  EnvioBenchServidor scp;
  QTemporaryDir pasta;
  const TValoresDcm v = EnvioBenchValores();
  for (auto _ : state) {
    QStringList dicoms;
    for (int i = 0; i < PaginasBench; ++i) {
      const QString jpg = pasta.path() + "/u_" + QString::number(i) + ".jpg";
      QImageWriter escritor(jpg, "jpeg");
      escritor.setQuality(90);
      escritor.write(EnvioBenchPagina(i));
      // Page 0 passes 0 and an empty path; later pages pass 1 and the previous page's .dcm, so the
      // pages must be converted in order.
      dvlDcmJpg2Dcm(jpg, v, QString::number(i + 1), i ? 1 : 0, i ? dicoms.last() : QString());
      dicoms << pasta.path() + "/u_" + QString::number(i) + ".dcm";
    }
    if (dvlDcmSendFile(dicoms, "127.0.0.1", scp.porta, "VORAN", "ARQUIVO") != 0) state.SkipWithError("send failed");
  }
  // Rate plus invert gives elapsed time divided by pages: one iteration of 10 s is 10 / 20 = 0.5 s
  // per page.
  state.counters["s_por_pagina"] =
      benchmark::Counter(static_cast<double>(state.iterations() * PaginasBench), benchmark::Counter::kIsRate |
                                                                                   benchmark::Counter::kInvert);
  EnvioBenchMemoria(state);
}

void BM_EnvioPdf(benchmark::State& state) {
  EnvioBenchServidor scp;
  QTemporaryDir pasta;
  const TValoresDcm v = EnvioBenchValores();
  const TPaginasExportacao paginas{PaginasBench, EnvioBenchPagina};
  for (auto _ : state) {
    const QString base = pasta.path() + "/u";
    // The steps share one base name and short-circuit: a failed export or conversion skips the
    // send.
    if (!ExportaPDF(paginas, base) || dvlDcmPdf2Dcm(base + ".pdf", v) != 0 ||
        dvlDcmSendFile({base + ".dcm"}, "127.0.0.1", scp.porta, "VORAN", "ARQUIVO") != 0)
      state.SkipWithError("export or send failed");
  }
  state.counters["s_por_pagina"] =
      benchmark::Counter(static_cast<double>(state.iterations() * PaginasBench), benchmark::Counter::kIsRate |
                                                                                   benchmark::Counter::kInvert);
  EnvioBenchMemoria(state);
}

}  // namespace

// Wall-clock time is used because waiting for storescp costs this thread no CPU time.
BENCHMARK(BM_EnvioJpeg)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EnvioPdf)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
