#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QThread>

#include "ApoioEletro.h"
#include "SimModuloUSB.h"
#include "TEletroUSB.h"

namespace {
// Nice value of a thread of this process.
int NiceDe(int tid) {
  errno = 0;
  return getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
}

// Starts acquisition on an in-memory link and waits for the thread's kernel id.
int Inicia(TEletroUSB& e) {
  e.Comando(ComandoIniciar);
  QElapsedTimer t;
  t.start();
  while (e.IdSistema() == 0 && t.elapsed() < 2000) QThread::msleep(1);
  return e.IdSistema();
}

// Drops CAP_SYS_NICE from the calling thread's effective set (threads it creates inherit that) and puts it
// back when destroyed.
class SemCapNice {
 public:
  SemCapNice() {
    syscall(SYS_capget, &cabecalho_, dados_);
    __user_cap_data_struct sem[2] = {dados_[0], dados_[1]};
    sem[0].effective &= ~(1u << CAP_SYS_NICE);
    syscall(SYS_capset, &cabecalho_, sem);
  }
  ~SemCapNice() { syscall(SYS_capset, &cabecalho_, dados_); }

 private:
  __user_cap_header_struct cabecalho_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct dados_[2] = {};
};
}  // namespace

// Every setting value, given before the start and again while running: the thread's nice value follows the
// table; where the system refuses a raise the thread keeps its priority and acquisition goes on.
TEST(PrioridadeTracado, NiceDaThreadPelaConfiguracao) {
  const struct {
    int valor, nice;
  } tabela[] = {{1, 19}, {2, 10}, {3, 5}, {4, 0}, {5, -5}, {6, -10}, {7, -20}, {0, 5}, {9, 5}, {-1, 5}};
  for (const auto& k : tabela) {
    SCOPED_TRACE(k.valor);
    EXPECT_EQ(TEletro::NicePrioridadeTracado(k.valor), k.nice);
    TEletroUSB e(ConfigEletro(600), std::make_unique<TransporteMemoriaEletro>());
    EXPECT_TRUE(e.DefinePrioridadeTracado(k.valor));  // not running yet: kept for the start
    const int tid = Inicia(e);
    ASSERT_NE(tid, 0);
    const int nice = NiceDe(tid);
    EXPECT_TRUE(nice == k.nice || (k.nice < 0 && nice == 0)) << nice;
    // Changed while running: applied at once (lowering never needs a privilege).
    ASSERT_TRUE(e.DefinePrioridadeTracado(1));
    EXPECT_EQ(NiceDe(tid), 19);
    e.Comando(ComandoParar);
  }
}

TEST(PrioridadeTracado, RecusaSemPrivilegioFicaNoLogEAAquisicaoSegue) {
  std::vector<std::string> avisos;
  static std::vector<std::string>* destino;
  destino = &avisos;
  const QtMessageHandler anterior = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& m) { destino->push_back(m.toStdString()); });
  {
    SemCapNice semPrivilegio;
    auto transporte = std::make_unique<TransporteMemoriaEletro>();
    TransporteMemoriaEletro& t = *transporte;
    TConfiguracaoEletro cfg = ConfigEletro(600);
    cfg.IntervaloLeitura = 2;
    TEletroUSB e(cfg, std::move(transporte));
    e.DefinePrioridadeTracado(7);
    // Refused raises leave the thread where it started: the test program's own nice value.
    const int inicial = NiceDe(0);
    const int tid = Inicia(e);
    ASSERT_NE(tid, 0);
    EXPECT_EQ(NiceDe(tid), inicial);
    EXPECT_FALSE(e.DefinePrioridadeTracado(6));
    EXPECT_EQ(NiceDe(tid), inicial);
    TParametrosEcg p;
    SimEcgSintetico ecg(p);
    t.Empurra(SimModuloUSB::Quadros(ecg, 600));
    QElapsedTimer relogio;
    relogio.start();
    while (e.AmostrasProcessadas() < 600 && relogio.elapsed() < 5000) QThread::msleep(2);
    EXPECT_EQ(e.AmostrasProcessadas(), 600);
    EXPECT_TRUE(e.AquisicaoRodando());
    e.Comando(ComandoParar);
  }
  qInstallMessageHandler(anterior);
  ASSERT_EQ(avisos.size(), 2u);
  for (const std::string& a : avisos) EXPECT_NE(a.find("nice -"), std::string::npos) << a;
}
