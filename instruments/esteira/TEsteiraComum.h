#pragma once

// What the treadmill driver's units share: the reply watchdog's times, the command codes of the
// queued protocols, the messages and two small helpers. Only the driver's own units include it.

#include <QByteArray>
#include <chrono>
#include <cstdint>

#include "TEsteira.h"

namespace EsteiraComum {
inline constexpr std::chrono::milliseconds PERIODO_VIGIA{1500};
inline constexpr int PASSO_VIGIA_MS = 100;  // the watchdog looks at the deadline this often
inline constexpr int TENTATIVAS_VIGIA = 3;
inline constexpr std::uint8_t STATUS_RECUSA = 0x15;

// Command codes of the queued protocols.
inline constexpr int CMD_VELOCIDADE = 10;
inline constexpr int CMD_INCLINACAO = 20;
inline constexpr int CMD_HABILITA = 30;  // RT300 enable/disable; KR320 start
inline constexpr int CMD_PARA = 40;      // RT300 reset; KR320 stop

inline constexpr const char* MSG_PORTA_PERDIDA =
    "A comunicação com a porta serial da esteira foi perdida. \nVerifique a conexão e click em Controles -> "
    "Reiniciar Esteira.";
inline constexpr const char* MSG_DESCONECTADA = "A esteira foi desconectada indevidamente, verifique a conexão.";
inline constexpr const char* MSG_DESCONECTADA_FIM =
    "A esteira foi desconectada indevidamente, pressione OK para fechar o TOLVEX.";

inline QByteArray Byte(std::uint8_t b) { return QByteArray(1, static_cast<char>(b)); }
inline bool ModeloKT(int m) { return m >= ESTEIRA_KT_10 && m <= ESTEIRA_KT_SATL; }
}  // namespace EsteiraComum
