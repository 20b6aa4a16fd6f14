#pragma once

// Which record section on-line printing prints when a record completes.
enum class SecaoOnLine { Nenhuma, Atual, Par, LoteUmaDerivacao };

// On-line printing of records: a short record waits for the next one and
// prints with it; one-lead exams print every fifth record.
class TImpressaoOnLine {
 public:
  // longo: event 250's value (long or rest record).
  SecaoOnLine RegistroConcluido(bool umaDerivacao, bool longo);
  void Limpa();

  bool RegistroCurtoPendente = false;
  int ContadorUmaDerivacao = 0;
};
