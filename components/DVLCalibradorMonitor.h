#pragma once

#include <QObject>
#include <memory>

#include "FrmCalibracaoMonitor.h"
#include "TelaMonitor.h"

// Screen calibration: pixels per centimetre, automatic from the screen's reported
// size or measured by the user, and the trace scales derived from them. Keeps no
// state of its own; every value lives in its calibration dialog.
class TDVLCalibradorMonitor : public QObject {
  Q_OBJECT
 public:
  explicit TDVLCalibradorMonitor(QObject* owner = nullptr,
                                 std::shared_ptr<TTelaMonitor> tela = TelaDoSistema());
  ~TDVLCalibradorMonitor() override;

  // Shows the dialog modally; returns its result.
  int IniciaCalibracao();

  TEnumTipoCalibracao PegaTipoCalibracao() const;
  void AlteraTipoCalibracao(TEnumTipoCalibracao tipo);  // stores only
  int PegaTaxaDeAmostragem() const;
  void AlteraTaxaDeAmostragem(int taxa);  // runs the automatic computation
  int PegaAmplitude1mV() const;
  void AlteraAmplitude1mV(int amplitude);  // re-applies the calibration in force

  float PegaTaxaAmplitudeVideo_Amostra() const;  // sample units per vertical pixel
  float PegaEscalaDeDescarte() const;            // samples per horizontal pixel at 25 mm/s
  float PegaLinhaDeBase() const;
  float PegaPxPorCm_Altura() const;
  float PegaPxPorCm_Largura() const;

  void AlteraCalibracaoLargura(int milimetros);
  void AlteraCalibracaoAltura(int milimetros);
  int PegaCalibracaoLargura() const;  // 0 when the edit holds no whole number
  int PegaCalibracaoAltura() const;
  void AplicaCalibracaoManual();

  TpFrmCalibracaoMonitor* pFrmCalibracaoMonitor() const { return dialogo_.get(); }

 private:
  std::unique_ptr<TpFrmCalibracaoMonitor> dialogo_;
};
