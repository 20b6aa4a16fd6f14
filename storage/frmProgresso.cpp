/*
 * Shows a small gauge and label that stay on top of other windows during long work.
 * MostrarProgresso feeds both widgets, while showEvent places the form each time it is shown. The
 * position comes from the splash form while that is visible, otherwise from the parent's window or
 * the active one.
 */
#include "frmProgresso.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

QPointer<QWidget> pFrmSplashTolvex;
TpFrmProgresso* pFrmProgresso = nullptr;

TpFrmProgresso::TpFrmProgresso(QWidget* pai) : QDialog(pai) {
  setWindowTitle("Tolvex Voran");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint);
  setFont(QFont("Arial", 10));
  pLabel = new QLabel("Salvando Ritmo", this);
  pProgressBar = new QProgressBar(this);
  pProgressBar->setFixedSize(272, 18);
  pProgressBar->setRange(0, 100);
  pProgressBar->setTextVisible(false);
  pProgressBar->setStyleSheet("QProgressBar::chunk { background: lime; }");
  pProgressBar->setValue(0);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pLabel);
  layout->addWidget(pProgressBar);
}

void TpFrmProgresso::MostrarProgresso(int posicao, const QString& texto) {
  // QProgressBar ignores a value outside the 0 to 100 range set in the constructor.
  pProgressBar->setValue(posicao);
  if (!texto.isEmpty()) {
    pLabel->setText(texto);
    // Paints at once, so the text appears even if the caller keeps the event loop waiting.
    pLabel->repaint();
  }
}

void TpFrmProgresso::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  QWidget* splash = pFrmSplashTolvex;
  if (splash && splash->isVisible()) {
    const QRect s = splash->frameGeometry();
    // A splash at left 100, 600 wide, puts a 300 wide form at 100 + 300 - 150 = 250.
    move(s.left() + s.width() / 2 - frameGeometry().width() / 2,
         s.top() + s.height() - frameGeometry().height());
    return;
  }
  QWidget* principal = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
  if (!principal || principal == this) return;
  const QRect p = principal->frameGeometry();
  move(p.left() + p.width() / 2 - frameGeometry().width() / 2,
       p.top() + p.height() / 2 - frameGeometry().height() / 2);
}
