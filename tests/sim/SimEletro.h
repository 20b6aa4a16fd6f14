#pragma once

#include <QString>
#include <memory>

#include "SimEcgSintetico.h"

// An ECG module of a kind numbered as the settings' "Versao Eletro" (1 the first USB module, 2 the
// USB module revision 2, 3 the wireless module on a pseudo-terminal linked as COM<porta>, 4 the
// wireless module behind its USB receiver) playing the patient, running until released; none when
// the kind is unknown or its port cannot be linked. A serial number given replaces the module's own
// (for the wireless module, its receiver's).
std::shared_ptr<void> CriaSimEletro(int tipo, int porta, const QString& serie, double velocidade,
                                    const TParametrosEcg& paciente);
