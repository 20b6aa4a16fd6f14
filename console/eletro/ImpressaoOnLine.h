#pragma once

#include <QString>

// Which record section on-line printing prints when a record completes.
enum class SecaoOnLine { Nenhuma, Atual, Par, LoteUmaDerivacao };

// On-line printing of records: a short record waits for the next one and
// prints with it; one-lead exams print every fifth record.
class TImpressaoOnLine {
 public:
  // longo: event 250's value (long or rest record).
  SecaoOnLine RegistroConcluido(bool umaDerivacao, bool longo);
  // At the end of an exam: the records still waiting (a short record, or a
  // one-lead batch short of five, whose size is ContadorUmaDerivacao).
  SecaoOnLine Pendente(bool umaDerivacao) const;
  void Limpa();
  // An exam starts: nothing waits, and no print failure was said yet.
  void NovoExame();
  // Whether a print failure on that printer is said: the first of the exam, and the first after
  // the printer changed.
  bool AvisaFalha(const QString& impressora);

  static constexpr int RegistrosPorLote = 5;

  bool RegistroCurtoPendente = false;
  int ContadorUmaDerivacao = 0;

 private:
  bool falhaAvisada_ = false;
  QString impressoraAvisada_;
};
