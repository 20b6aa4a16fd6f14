#include "DVLCalibradorMonitor.h"

#include <QComboBox>
#include <QLineEdit>

TDVLCalibradorMonitor::TDVLCalibradorMonitor(QObject* owner, std::shared_ptr<TTelaMonitor> tela)
    : QObject(owner), dialogo_(std::make_unique<TpFrmCalibracaoMonitor>(std::move(tela))) {
  dialogo_->CalculaCalibracaoAutomatica();
}

TDVLCalibradorMonitor::~TDVLCalibradorMonitor() = default;

int TDVLCalibradorMonitor::IniciaCalibracao() { return dialogo_->exec(); }

TEnumTipoCalibracao TDVLCalibradorMonitor::PegaTipoCalibracao() const { return dialogo_->TipoCalibracao; }

void TDVLCalibradorMonitor::AlteraTipoCalibracao(TEnumTipoCalibracao tipo) {
  dialogo_->TipoCalibracao = tipo;
}

int TDVLCalibradorMonitor::PegaTaxaDeAmostragem() const { return dialogo_->TaxaDeAmostragem; }

void TDVLCalibradorMonitor::AlteraTaxaDeAmostragem(int taxa) {
  dialogo_->TaxaDeAmostragem = taxa;
  dialogo_->CalculaCalibracaoAutomatica();
}

int TDVLCalibradorMonitor::PegaAmplitude1mV() const { return static_cast<int>(dialogo_->Amplitude1mV); }

void TDVLCalibradorMonitor::AlteraAmplitude1mV(int amplitude) {
  dialogo_->Amplitude1mV = static_cast<float>(amplitude);
  dialogo_->TaxaAmplitudeVideo_Amostra = dialogo_->Amplitude1mV / dialogo_->PxPorCm_Altura;
  if (dialogo_->TipoCalibracao == Manual)
    AplicaCalibracaoManual();
  else
    dialogo_->CalculaCalibracaoAutomatica();
}

float TDVLCalibradorMonitor::PegaTaxaAmplitudeVideo_Amostra() const {
  return dialogo_->TaxaAmplitudeVideo_Amostra;
}
float TDVLCalibradorMonitor::PegaEscalaDeDescarte() const { return dialogo_->EscalaDeDescarte; }
float TDVLCalibradorMonitor::PegaLinhaDeBase() const { return dialogo_->LinhaDeBase; }
float TDVLCalibradorMonitor::PegaPxPorCm_Altura() const { return dialogo_->PxPorCm_Altura; }
float TDVLCalibradorMonitor::PegaPxPorCm_Largura() const { return dialogo_->PxPorCm_Largura; }

void TDVLCalibradorMonitor::AlteraCalibracaoLargura(int milimetros) {
  dialogo_->pEditLargura->setText(QString::number(milimetros));
}

void TDVLCalibradorMonitor::AlteraCalibracaoAltura(int milimetros) {
  dialogo_->pEditAltura->setText(QString::number(milimetros));
}

int TDVLCalibradorMonitor::PegaCalibracaoLargura() const { return dialogo_->pEditLargura->text().toInt(); }

int TDVLCalibradorMonitor::PegaCalibracaoAltura() const { return dialogo_->pEditAltura->text().toInt(); }

void TDVLCalibradorMonitor::AplicaCalibracaoManual() {
  dialogo_->TipoCalibracao = Manual;
  dialogo_->pComboBoxTipoCalibracao->setCurrentIndex(Manual);
  dialogo_->pBotaoAplicarClick();
}
