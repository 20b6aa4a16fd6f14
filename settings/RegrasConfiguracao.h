#pragma once

#include <QString>
#include <optional>

// Checks and conversions of the settings dialog that need no widget.

// Port a device uses after OK: the selected one, else the one the setting keeps.
int PortaEfetiva(int selecionada, int mantida);

struct TUsoPortas {
  bool esteira = false, analisador = false, oximetro = false;  // device on a serial port
  int portaEsteira = -1, portaAnalisador = -1, portaOximetro = -1;
};
// Two devices on a port with the same number; -1 (no port) never conflicts.
bool HaConflitoDePortas(const TUsoPortas& uso);

// Codes of the checked measure boxes (R amplitude 0, Y level 1, J level 2, ST slope 3)
// when exactly two are checked.
std::optional<std::pair<int, int>> MedidasEscolhidas(const bool marcadas[4]);

// Pressure increment typed in its two-character edit: blank gives 0.
// Throws std::invalid_argument when the trimmed text is not an integer.
int IncrementoDoTexto(const QString& texto);

// NumeroDerivacoes of an index of the lead-count group, and back.
int DerivacoesDoIndice(int indice);
int IndiceDasDerivacoes(int derivacoes);
