#include "Unit1.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QVBoxLayout>

#include "ControleServicos.h"
#include "Dialogs.h"
#include "ExecutorProcessos.h"

namespace Zokrin {

TpFrmPrincipal::TpFrmPrincipal(IControleServicos& servicos, IExecutorProcessos& executor, QWidget* pai)
    : QWidget(pai, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), servicos_(servicos), executor_(executor) {
  setWindowTitle("Dravolen Instaler DataBase");
  setWindowOpacity(200.0 / 255.0);
  QFont fonte("Segoe UI");
  fonte.setBold(true);
  setFont(fonte);
  Label2 = new QLabel("Aguarde ...", this);
  Label2->setAlignment(Qt::AlignCenter);
  Label1 = new QLabel("Verificando e Instalando servidor de banco de dados", this);
  Label1->setAlignment(Qt::AlignCenter);
  Edit1 = new QLineEdit(
      "/SP- /SILENT /COMPONENTS=\"SuperServerComponent, ServerComponent, DevAdminCOmponent, ClientComponent\" "
      "/COPYFBCLIENT /NOICONS",
      this);
  Edit1->hide();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label2);
  layout->addWidget(Label1);
  pTimerDispara.setInterval(1000);
  connect(&pTimerDispara, &QTimer::timeout, this, [this] { pTimerDisparaTimer(); });
  // Queued, so that an end asked for before the event loop runs still ends it.
  Encerra = [](int codigo) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [codigo] { QCoreApplication::exit(codigo); }, Qt::QueuedConnection);
  };
}

void TpFrmPrincipal::showEvent(QShowEvent* evento) {
  QWidget::showEvent(evento);
  FormShow();
}

void TpFrmPrincipal::FormShow() {
  // A window shown again (restored, re-shown) must not start a second check or setup.
  if (mostrado_) return;
  mostrado_ = true;
  if (LinhaDeComando.join(' ').isEmpty()) {
    MostraMensagem("Este programa só pode ser executado por um outro programa da dravolen", windowTitle());
    Encerra(CodigoSaida);
    return;
  }
  pTimerDispara.start();
}

void TpFrmPrincipal::pTimerDisparaTimer() {
  pTimerDispara.stop();
  VerificaInstalacao();
}

int TpFrmPrincipal::GetExistsServices(const QString& servico) { return servicos_.Existe(servico); }

int TpFrmPrincipal::GetServicesState(const QString& servico) { return servicos_.Estado(servico); }

int TpFrmPrincipal::StartServiceA(const QString& servico) { return servicos_.Inicia(servico); }

int TpFrmPrincipal::InstalarFirebird(const QString& programa, const QStringList& argumentos, bool, bool espera) {
  return executor_.Executa(programa, argumentos, espera);
}

QString TpFrmPrincipal::ProgramaInstalador() const { return LinhaDeComando.join(' ').remove('"'); }

QStringList TpFrmPrincipal::ArgumentosInstalador() const { return QProcess::splitCommand(Edit1->text()); }

void TpFrmPrincipal::VerificaInstalacao() {
  bool servidorOk = false;
  if (GetExistsServices(NomeServico) == 1) {
    if (GetServicesState(NomeServico) == 4) {
      servidorOk = true;
    } else {
      const int partida = StartServiceA(NomeServico);
      servidorOk = partida == 1 || partida == 1056;
    }
  }
  if (servidorOk) {
    Label2->clear();
    Label1->setText("Servidor de banco de dados OK!");
  } else {
    Label1->setText("Instalando servidor de banco de dados.");
    InstalarFirebird(ProgramaInstalador(), ArgumentosInstalador(), false, true);
  }
  // The outcome stays on screen a moment, the window still answering.
  QEventLoop laco;
  QTimer::singleShot(PausaFinalMs, &laco, &QEventLoop::quit);
  laco.exec();
  Encerra(CodigoSaida);
}

}  // namespace Zokrin
