/*
 * Shows a small form of exam commands and hands the choice to its opener as the dialog's result
 * code. Each button except the restart just closes the form with its code; the restart first calls
 * the function the owner has set. Whenever the form is shown, it is placed again over the main
 * window.
 */
#include "frmControles.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QShowEvent>

TpFrmControles* pFrmControles = nullptr;

TpFrmControles::TpFrmControles(QWidget* dono) : QDialog(dono) {
  setObjectName("pFrmControles");
  setWindowTitle("Controles");
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  auto* grade = new QGridLayout(this);
  const auto botao = [this](const char* nome, const char* legenda) {
    auto* b = new QPushButton(QString::fromUtf8(legenda), this);
    b->setObjectName(nome);
    return b;
  };
  pBotaoAjustaRampa = botao("pBotaoAjustaRampa", "&Ajustar rampa");
  pBotaoMudaRampa = botao("pBotaoMudaRampa", "&Mudar rampa");
  pBotaoFimExame = botao("pBotaoFimExame", "&Fim de exame");
  pBotaoEscolheProtocolo = botao("pBotaoEscolheProtocolo", "&Escolher protocolo");
  pButtonReiniciarEsteira = botao("pButtonReiniciarEsteira", "&Reiniciar Esteira");
  pBotaoOK = botao("pBotaoOK", "&OK");
  pCheckBoxBeep = new QCheckBox("Beep de batimento acionado", this);
  pCheckBoxBeep->setObjectName("pCheckBoxBeep");
  grade->addWidget(pBotaoAjustaRampa, 0, 0);
  grade->addWidget(pBotaoMudaRampa, 0, 1);
  grade->addWidget(pBotaoFimExame, 1, 0);
  grade->addWidget(pBotaoEscolheProtocolo, 1, 1);
  grade->addWidget(pButtonReiniciarEsteira, 2, 0);
  grade->addWidget(pCheckBoxBeep, 3, 0, 1, 2);
  grade->addWidget(pBotaoOK, 4, 1);
  connect(pBotaoAjustaRampa, &QPushButton::clicked, this, [this] { done(600); });
  connect(pBotaoMudaRampa, &QPushButton::clicked, this, [this] { done(700); });
  connect(pBotaoFimExame, &QPushButton::clicked, this, [this] { done(9); });
  connect(pBotaoEscolheProtocolo, &QPushButton::clicked, this, [this] { done(500); });
  connect(pButtonReiniciarEsteira, &QPushButton::clicked, this, [this] {
    // Calling an empty std::function throws, hence the test. The restart has been called by the
    // time the form closes, so the result is the neutral 1, as for OK.
    if (ReiniciarEsteira) ReiniciarEsteira();
    done(1);
  });
  connect(pBotaoOK, &QPushButton::clicked, this, [this] { done(1); });
}

// Centred on the main window, its bottom 10 pixels above the window's bottom edge.
void TpFrmControles::FormShow() {
  QWidget* principal = parentWidget() ? parentWidget()->window() : nullptr;
  // Without a parent there is nothing to align to, and the position is left alone.
  if (!principal) return;
  const QRect r = principal->frameGeometry();
  // With a main window at left 100, 1000 wide, bottom 799, and a form of 300 by 200, this gives x
  // = 100 + 700 / 2 = 450 and y = 799 - 10 - 200 = 589.
  move(r.left() + (r.width() - frameGeometry().width()) / 2, r.bottom() - 10 - frameGeometry().height());
}

void TpFrmControles::showEvent(QShowEvent* e) {
  // FormShow runs on each showing, so the form follows a main window that was moved or resized in
  // between.
  QDialog::showEvent(e);
  FormShow();
}
