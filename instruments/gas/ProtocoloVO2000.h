#pragma once

#include <QString>
#include <array>

#include "TParserAnalisador.h"

// The VO 2000 text protocol (types 2, and 3 with the breathing frequency): the display
// text between braces and the command dialogue of states 0 to 140.
class ProtocoloVO2000 : public TParserAnalisador {
 public:
  explicit ProtocoloVO2000(bool comFR) : comFR_(comFR) {}

  QString TextoStatus;  // TextoStatusAnalisador
  QString LinhaDados;   // LinhaDadosAnalisador

  void Recebe(std::uint8_t byte) override;
  using TParserAnalisador::Recebe;
  // A data line or display text cut by the loss is dropped: the next begins at its own mark.
  void Retoma() override;
  // Reads VO2, VCO2, VE (and FR) from a data line; a field that does not convert ends it.
  void InterpretaLinha(const QString& linha);

 private:
  void Comando(std::uint8_t byte);

  bool comFR_;
  bool coletando_ = false;
  bool pula_ = false;
  int sequenciaFF_ = 0;
};

// The display text in 20-character pieces: 1-20 line 1, 21-40 line 3, 41-60 line 2,
// 61-80 line 4 (index 0 is line 1); lines beyond the text are empty.
std::array<QString, 4> LinhasDisplayVO2000(const QString& texto);
