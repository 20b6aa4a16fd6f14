/*
 * Shows one window that asks whether to copy the old Paradox data into the Firebird database, then
 * runs the copy on the same thread. A click on ButtonTransporta leads to TransportarBaseDeDados,
 * which connects both databases, checks room and content, undoes a cut earlier run and hands the
 * rows to TTransporteTabelas. The copy reports back through MostrarProgresso, which repaints, lets
 * waiting events in and turns a requested stop into an exception. The outer catch block then
 * undoes the patients and exams already written. Meanwhile transportando_ keeps the window from
 * closing.
 */
#include "Main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QPushButton>
#include <QStorageInfo>
#include <QVBoxLayout>
#include <stdexcept>

#include "DataModuleFirebird.h"
#include "DataModuleParadox.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EDatabaseError.h"
#include "IniFile.h"
#include "TransporteTabelas.h"

namespace Conversor {

namespace {

constexpr int IntervaloPinturaMs = 50;

// Climbs from a folder that may not exist yet to its nearest existing parent, because free space
// has to be asked of a real path. With only /dados present, /dados/tolvex/novo becomes
// /dados/tolvex and then /dados. At a root absolutePath gives the same path back, which ends the
// loop.
QString PastaExistente(QString pasta) {
  while (!QFileInfo(pasta).isDir() && QFileInfo(pasta).absolutePath() != pasta)
    pasta = QFileInfo(pasta).absolutePath();
  return pasta;
}

// What the user can do when the rows of a cut transport cannot be undone: the converter
// again, into a new database.
QString SaidaDoTransporteInacabado() {
  const LocalBaseDeDados destino = LeLocalBaseDeDados(TIniFile(ArquivoDBC()));
  if (destino.local)
    return "Para transportar os dados, mova o arquivo\n" + destino.banco +
           "\npara outra pasta e execute o conversor novamente: ele criará uma nova base de dados nesse local.";
  return "Para transportar os dados, troque a base de dados\n" + destino.banco +
         "\npor uma nova, vazia, e execute o conversor novamente.";
}

}  // namespace

// The window hints leave the title and the close button, without minimise or maximise. Both data
// modules are kept by reference, so they must outlive the window.
TpFrmPrincipal::TpFrmPrincipal(TpDataModuleParadox& paradox, TpDataModuleFirebird& firebird, QWidget* pai)
    : QWidget(pai, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      paradox_(paradox),
      firebird_(firebird) {
  setWindowTitle("Tolvex Voran - Transporte de base de dados");
  pLabel = new QLabel("Deseja transportar os dados existentes para a nova base de dados?", this);
  pLabel->setWordWrap(true);
  pProgressBar = new QProgressBar(this);
  pProgressBar->setTextVisible(false);
  pProgressBar->setRange(0, 100);
  pProgressBar->setValue(0);
  pProgressBar->hide();
  MostraGauge(false);
  pLabelErro = new QLabel(this);
  pLabelErro->setWordWrap(true);
  ButtonTransporta = new QPushButton("&Sim", this);
  ButtonCancelar = new QPushButton("&Não", this);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  botoes->addWidget(ButtonTransporta);
  botoes->addWidget(ButtonCancelar);
  auto* layout = new QVBoxLayout(this);
  // The window grows with its texts (a message of several lines is never clipped).
  layout->setSizeConstraint(QLayout::SetMinimumSize);
  layout->addWidget(pLabel);
  layout->addWidget(pProgressBar);
  layout->addWidget(pLabelErro);
  layout->addLayout(botoes);
  connect(ButtonTransporta, &QPushButton::clicked, this, [this] { ButtonTransportaClick(); });
  connect(ButtonCancelar, &QPushButton::clicked, this, [this] { ButtonCancelarClick(); });
  EspacoLivre = [](const QString& pasta) { return static_cast<quint64>(QStorageInfo(pasta).bytesAvailable()); };
  // Started here because MostrarProgresso reads elapsed(), which is undefined on a timer that was
  // never started.
  ultimaPintura_.start();
}

// Both states share the lime chunk; the background tells them apart, red after a failure and the
// window's own colour otherwise. It writes to pProgressBar, so the constructor calls it after
// creating the bar.
void TpFrmPrincipal::MostraGauge(bool falha) {
  pProgressBar->setStyleSheet(
      QString("QProgressBar { background: %1; border: 1px solid gray; } QProgressBar::chunk { background: lime; }")
          .arg(falha ? "red" : palette().color(QPalette::Window).name()));
}

// An empty texto moves the gauge and leaves the label on the step shown before. The function can
// throw, so a caller with an open transaction must be ready to roll it back.
void TpFrmPrincipal::MostrarProgresso(int posicao, const QString& texto) {
  pProgressBar->setVisible(true);
  // QProgressBar ignores a value outside its range, so a count past the maximum is cut to it: 2050
  // of 2000 shows a full bar instead of staying at the last position accepted.
  pProgressBar->setValue(std::min(posicao, pProgressBar->maximum()));
  if (!texto.isEmpty()) {
    pLabel->setText(texto);
    pLabel->repaint();
  }
  // The gauge repaints at most every 50 ms; the window keeps answering.
  if (!texto.isEmpty() || ultimaPintura_.elapsed() >= IntervaloPinturaMs) {
    pProgressBar->repaint();
    ultimaPintura_.restart();
  }
  // Comes before the flag is tested, so a stop delivered as an event takes effect at this step and
  // not at the next one.
  QCoreApplication::processEvents();
  // A termination signal stops the transport once; its clean-up then runs to the end.
  if (interrompido_ && !interrupcaoLancada_) {
    interrupcaoLancada_ = true;
    throw std::runtime_error("Transporte interrompido.");
  }
}

bool TpFrmPrincipal::FaltaEspacoNoDestino() {
  const LocalBaseDeDados destino = LeLocalBaseDeDados(TIniFile(ArquivoDBC()));
  if (!destino.local) return false;
  // The comparison is strict: with an old base of 300 MB, 299 MB free is too little and exactly
  // 300 MB is enough.
  return EspacoLivre(PastaExistente(QFileInfo(destino.banco).absolutePath())) < paradox_.TamanhoBaseParadox();
}

// Returns true when the window may close, which includes a source without records, and false when
// it must stay open with its message.
bool TpFrmPrincipal::TransportarBaseDeDados() {
  // Declared outside the try, so the catch block can still read its lists and ask it to undo what
  // it wrote.
  TTransporteTabelas transporte(paradox_, firebird_, [this](int posicao, const QString& texto) {
    MostrarProgresso(posicao, texto);
  });
  try {
    MostrarProgresso(5, "Verificando base de dados...");
    if (paradox_.ConectarParadox() != 1) {
      MostrarProgresso(0, "Erro ao conectar à base de dados Paradox.");
      return false;
    }
    if (FaltaEspacoNoDestino()) {
      MostrarProgresso(0, "Espaço insuficiente em disco.");
      return false;
    }
    // The value 10 makes the loop call ConectarFirebird again, 1 means connected, and another
    // value ends the attempt below.
    int conexao = 10;
    try {
      while (conexao == 10) conexao = firebird_.ConectarFirebird();
    } catch (const EMotorSemResposta& erro) {
      // Nothing was transported: there is nothing to undo.
      paradox_.DesconectarParadox();
      pLabel->setText("Erro ao conectar à base de dados Firebird.");
      pLabelErro->setText(erro.Mensagem());
      return false;
    }
    if (conexao != 1) {
      MostrarProgresso(0, "Erro ao conectar à base de dados Firebird.");
      return false;
    }
    // The undo comes before the emptiness test, which then sees the database without the rows of
    // the cut run.
    if (firebird_.TransporteInacabado()) {
      try {
        transporte.DesfazTransporteInacabado();
      } catch (const std::exception& erro) {
        throw EDatabaseError(QString::fromUtf8(erro.what()) + "\n" + SaidaDoTransporteInacabado());
      }
    }
    if (!firebird_.BaseFirebirdVazia()) {
      paradox_.DesconectarParadox();
      MostrarProgresso(0, "A base de dados Firebird não está vazia.");
      return false;
    }
    const int registros = paradox_.ContarRegistrosParadox();
    if (registros == 0) {
      paradox_.DesconectarParadox();
      MostrarProgresso(0, "Não há dados para transporte.");
      return true;
    }
    // Positions up to here are steps on a scale of 100; from here they are record counts. With
    // 2000 records, a Contador of 500 fills a quarter of the bar.
    pProgressBar->setMaximum(registros);
    transporte.Contador = 0;
    transporte.Transportar();
    firebird_.DesconectarFirebird();
    paradox_.DesconectarParadox();
    MostrarProgresso(transporte.Contador, "Transporte realizado com sucesso!");
    QStringList avisos;
    if (!transporte.FrasesRecusadas.isEmpty())
      avisos << "Frases não transportadas (Grupo / Mnemonico repetidos): " +
                    transporte.FrasesRecusadas.join("; ");
    if (!transporte.LinhasEmBranco.isEmpty())
      avisos << "Linhas não transportadas (campos obrigatórios em branco): " +
                    transporte.LinhasEmBranco.join("; ");
    if (!transporte.ExamesSemPaciente.isEmpty())
      avisos << QString("Exames sem paciente, não transportados (%1): %2")
                    .arg(transporte.ExamesSemPaciente.size())
                    .arg(transporte.ExamesSemPaciente.join("; "));
    if (!avisos.isEmpty()) {
      // The window closes next: the list is shown before.
      pLabelErro->setText(avisos.join("\n"));
      MostraMensagem(pLabel->text() + "\n\n" + pLabelErro->text(), windowTitle(), MB_OK, IconeDialogo::Aviso);
    }
    return true;
  } catch (const std::exception& erro) {
    // The first failure leads the message, and problems met while cleaning up are added below it
    // instead of replacing it.
    QString mensagem = QString::fromUtf8(erro.what());
    if (!transporte.FalhaAoReligarEscrita.isEmpty())
      mensagem += "\nNão foi possível religar a escrita forçada da base de dados: " + transporte.FalhaAoReligarEscrita;
    try {
      transporte.DesfazPacientesEExames();
    } catch (const std::exception& desfazer) {
      mensagem += "\nNão foi possível remover os pacientes e exames já transportados: " +
                  QString::fromUtf8(desfazer.what());
    }
    paradox_.DesconectarParadox();
    MostrarProgresso(0, {});
    pLabelErro->setText(mensagem);
    return false;
  }
}

void TpFrmPrincipal::ButtonTransportaClick() {
  ButtonTransporta->setEnabled(false);
  ButtonCancelar->setEnabled(false);
  transportando_ = true;
  const bool fecha = TransportarBaseDeDados();
  // Must be false again before close() or Encerra(), since closeEvent refuses to close while it is
  // set.
  transportando_ = false;
  if (interrompido_) {
    // Nobody is left to read the window: why the stop fell short goes to the log.
    if (!fecha && !pLabelErro->text().isEmpty())
      MostraMensagem(pLabelErro->text(), windowTitle(), MB_OK, IconeDialogo::Aviso);
    return Encerra();
  }
  if (fecha) {
    close();
    return;
  }
  // After a failure only the cancel button comes back; ButtonTransporta stays disabled, so another
  // attempt needs a new run of the program.
  MostraGauge(true);
  ButtonCancelar->setText("Cancelar");
  ButtonCancelar->setEnabled(true);
}

void TpFrmPrincipal::ButtonCancelarClick() { close(); }

void TpFrmPrincipal::Centra() {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect moldura = frameGeometry();
  // Uses the frame and not the client area, so the title bar counts too. An area starting at 0 and
  // 1920 wide with a frame of 600 gives 960 - 300 = 660 for the left edge.
  move(area.left() + area.width() / 2 - moldura.width() / 2, area.top() + area.height() / 2 - moldura.height() / 2);
}

bool TpFrmPrincipal::event(QEvent* evento) {
  const bool tratado = QWidget::event(evento);
  // The labels wrap, so the height needed depends on the width. The window grows but is not shrunk
  // here: a need of 180 turns 150 into 180 and leaves 200 alone.
  if (evento->type() == QEvent::LayoutRequest && layout() && layout()->hasHeightForWidth()) {
    const int altura = layout()->totalHeightForWidth(width());
    if (altura > height()) resize(width(), altura);
  }
  return tratado;
}

// During a transport this sets just a flag; MostrarProgresso throws on it, the clean-up runs
// inside TransportarBaseDeDados, and ButtonTransportaClick then calls Encerra.
void TpFrmPrincipal::Interrompe() {
  if (transportando_) {
    interrompido_ = true;
    return;
  }
  Encerra();
}

void TpFrmPrincipal::Encerra() {
  close();
  // Also ends the loop of a dialog that may be open.
  QCoreApplication::exit(0);
}

void TpFrmPrincipal::closeEvent(QCloseEvent* evento) {
  // The transport runs inside this window's handlers: it cannot close under them.
  if (transportando_) {
    evento->ignore();
    return;
  }
  QWidget::closeEvent(evento);
}

}  // namespace Conversor
