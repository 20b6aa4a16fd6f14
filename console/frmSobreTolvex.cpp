/*
 * Draws the product picture and builds the two windows that show it, the about box and the splash.
 * Both have the same fixed size and lay the painted picture under white labels. The about box is
 * filled in two steps: the constructor creates the module labels empty, and MostraEletro then sets
 * their texts and hides those with nothing to show.
 */
#include "frmSobreTolvex.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "CustomVersao.h"

TQuadroProduto::TQuadroProduto(QWidget* pai) : QWidget(pai) {}

void TQuadroProduto::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient fundo(0, 0, 0, height());
  fundo.setColorAt(0, QColor(16, 48, 96));
  fundo.setColorAt(1, QColor(4, 16, 40));
  p.fillRect(rect(), fundo);
  p.setPen(QPen(QColor(64, 220, 96), 3));
  // The baseline sits a third of the way down and x scales with the width, but the spikes have
  // fixed heights: in a 480-pixel window the baseline is at 160 and the tallest peak reaches 80.
  const int y = height() / 3, l = width();
  const QPointF traco[] = {{0.0, y * 1.0},          {l * 0.35, y * 1.0}, {l * 0.40, y - 10.0}, {l * 0.45, y + 40.0},
                           {l * 0.50, y - 80.0},    {l * 0.55, y + 20.0}, {l * 0.60, y * 1.0}, {l * 1.0, y * 1.0}};
  p.drawPolyline(traco, 8);
  p.setPen(Qt::white);
  QFont fonte = font();
  fonte.setPointSize(36);
  fonte.setBold(true);
  p.setFont(fonte);
  p.drawText(rect().adjusted(0, height() / 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop, "Voran");
}

TpFrmSobreTolvex::TpFrmSobreTolvex(QWidget* pai) : QDialog(pai) {
  // Without a title bar the dialog has no close button, so Ok or Esc ends it.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setFixedSize(624, 480);
  // Created first and kept out of the layout, so it fills the dialog and stays behind the labels,
  // which are later siblings and stack above it.
  auto* quadro = new TQuadroProduto(this);
  quadro->setGeometry(rect());
  auto* layout = new QVBoxLayout(this);
  layout->addStretch(1);
  for (const char* texto : {"Teste de Esforço", "Cardiopulmonar"}) {
    auto* l = new QLabel(texto, this);
    l->setStyleSheet("color: white;");
    layout->addWidget(l);
  }
  auto* versao = new TCustomVersao(this);
  versao->setText("Versão " + versao->PegaVersao());
  versao->setStyleSheet("color: white;");
  layout->addWidget(versao);
  pLabelEletro = new QLabel(this);
  pLabelFWVersion = new QLabel(this);
  for (QLabel* l : {pLabelEletro, pLabelFWVersion}) {
    l->setStyleSheet("color: white;");
    layout->addWidget(l);
  }
  auto* ok = new QPushButton("&Ok", this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(ok, 0, Qt::AlignRight);
}

void TpFrmSobreTolvex::MostraEletro(const QString& numeroDeSerie, const QString& firmware) {
  // A firmware text alone shows nothing: its label also needs a serial number.
  pLabelEletro->setVisible(!numeroDeSerie.isEmpty());
  pLabelEletro->setText("Ecg #" + numeroDeSerie);
  pLabelFWVersion->setVisible(!numeroDeSerie.isEmpty() && !firmware.isEmpty());
  pLabelFWVersion->setText("Firmware: " + firmware);
}

TpFrmSplashTolvex::TpFrmSplashTolvex() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint |
                                                             Qt::WindowStaysOnTopHint) {
  setFixedSize(624, 480);
  auto* quadro = new TQuadroProduto(this);
  quadro->setGeometry(rect());
  auto* versao = new TCustomVersao(this);
  versao->setText("Versão " + versao->PegaVersao());
  versao->setStyleSheet("color: white;");
  versao->move(16, height() - 32);
  setCursor(Qt::WaitCursor);
  // A disabled window takes no mouse or keyboard input.
  setEnabled(false);
}
