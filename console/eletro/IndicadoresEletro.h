#pragma once

#include <QString>
#include <array>

#include "Types.h"

// What the firmware text of a wireless module asks of the console.
enum class AcaoFirmware { Nenhuma, AvisoSuporte, PerguntaAtualizacao };
// The firmware check on the module's version text ("V01.18", "VP1.19", "V1.2"); a
// text too short for the characters the check reads asks nothing.
AcaoFirmware VerificaVersaoFirmware(const QString& versao);

// Battery gauge colour for a charge in percent: red to 10, yellow to 50, lime above.
TColor CorBateria(int porcento);
QString DicaBateria(int horas, int minutos);
// Reception panel colour for the samples between two status reports (nominal 1200).
TColor CorRecepcao(int amostrasEntreStatus);
// Minutes of a monotonic clock: the module stops when more than ten passed since the stamp.
bool InatividadeExpirada(int carimbo, int agora);

// Panel colours of an electrode status word (bit 15 saturation, 0x0FF0 all electrodes: reference off).
struct PaineisEletrodos {
  static constexpr int N = 11;
  static const std::array<const char*, N> Nomes;  // PanelBD .. PanelPD
  std::array<TColor, N> Cores{};
  TColor Saturacao = clGreen;
};
PaineisEletrodos CoresEletrodos(int palavra);

// Heart-rate bar colours: the maximal pair from the predicted maximum on.
bool FCMaxima(int valor, int maximo);
