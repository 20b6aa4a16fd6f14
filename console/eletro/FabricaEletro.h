#pragma once

#include <QString>
#include <memory>

class TEletro;
struct TConfiguracaoEletro;

// The module object of a kind: 1 first USB, 3 Bluetooth on the port text
// ("COM12:" opens the device of COM12), 4 Skyvane; any other kind USB revision 2.
std::unique_ptr<TEletro> CriaEletroDoTipo(int tipo, const QString& porta, const TConfiguracaoEletro& config);
