/*
 * Turns the buttons of a small panel into calls on Comandos and copies the treadmill's state back
 * onto the two toggles. Commands flow from a click or toggle through Comandos, while the state
 * shown is read straight from servicos_ at each show. In the other direction, Comandos enables or
 * disables the next-stage button through a callback.
 */
#include "frmEsteira.h"

#include <QGridLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>

#include "ServicosEsteira.h"

TpFrmEsteira* pFrmEsteira = nullptr;

// Comandos and servicos_ refer to the same services object, which the caller owns and which must
// outlive the dialog.
TpFrmEsteira::TpFrmEsteira(TServicosEsteira& servicos, QWidget* dono)
    : QDialog(dono), Comandos(servicos), servicos_(servicos) {
  setObjectName("pFrmEsteira");
  setWindowTitle("Controles da Esteira");
  setFixedSize(347, 157);
  auto* grade = new QGridLayout(this);
  const auto botao = [this](const char* nome, const QString& legenda, bool alterna) {
    auto* b = new QPushButton(legenda, this);
    b->setObjectName(nome);
    b->setCheckable(alterna);
    return b;
  };
  pBotaoAvancaEstagio = botao("pBotaoAvancaEstagio", QString::fromUtf8("&Avançar estágio"), false);
  pBotaoZeraDistancia = botao("pBotaoZeraDistancia", QString::fromUtf8("&Zerar distância"), false);
  pSpeedButtonLimitacao = botao("pSpeedButtonLimitacao", "Limitar", true);
  pSpeedButtonVelRepouso = botao("pSpeedButtonVelRepouso", "Veloc. de repouso", true);
  pBotaoOK = botao("pBotaoOK", "&OK", false);
  pBotaoAvancaEstagio->setEnabled(false);  // the console enables it while a next stage exists
  grade->addWidget(pBotaoAvancaEstagio, 0, 0);
  grade->addWidget(pBotaoZeraDistancia, 0, 1);
  grade->addWidget(pSpeedButtonLimitacao, 1, 0);
  grade->addWidget(pSpeedButtonVelRepouso, 1, 1);
  grade->addWidget(pBotaoOK, 2, 1);
  // The callback captures this; Comandos is a member, so the callback is stored in the dialog it
  // points to.
  Comandos.HabilitaAvancar = [this](bool habilitado) { pBotaoAvancaEstagio->setEnabled(habilitado); };
  connect(pSpeedButtonLimitacao, &QPushButton::toggled, this, [this](bool baixo) { Comandos.Limitar(baixo); });
  connect(pSpeedButtonVelRepouso, &QPushButton::toggled, this,
          [this](bool baixo) { Comandos.VelocidadeRepouso(baixo); });
  connect(pBotaoAvancaEstagio, &QPushButton::clicked, this, [this] { Comandos.AvancaEstagio(); });
  connect(pBotaoZeraDistancia, &QPushButton::clicked, this, [this] { Comandos.ZeraDistancia(); });
  connect(pBotaoOK, &QPushButton::clicked, this, [this] { done(1); });
}

void TpFrmEsteira::MostraSeguras() {
  // setChecked emits toggled when the state changes, which would send the command again; the
  // blockers hold that back until the function returns.
  const QSignalBlocker limitacao(pSpeedButtonLimitacao), repouso(pSpeedButtonVelRepouso);
  pSpeedButtonLimitacao->setChecked(servicos_.EsteiraLimitada());
  pSpeedButtonVelRepouso->setChecked(servicos_.EmVelocidadeRepouso());
}

// Centred on the main window at each show, its toggles as the console holds the belt.
void TpFrmEsteira::showEvent(QShowEvent* e) {
  MostraSeguras();
  QDialog::showEvent(e);
  // The fixed 347 by 157 panel has its centre at (173, 78), so a main window centred at (800, 450)
  // puts its corner at (627, 372).
  if (QWidget* principal = parentWidget() ? parentWidget()->window() : nullptr)
    move(principal->frameGeometry().center() - rect().center());
}
