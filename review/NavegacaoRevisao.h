#pragma once

class QWidget;

// The review windows in turn, each leaving a code that says where to go next:
// 400 the rhythm window (one-lead page), 100 the stored-records viewer, 200 the
// report editor (not modal, then the end); 99, 300 and any other code end it.
class TJanelasRevisao {
 public:
  virtual ~TJanelasRevisao() = default;
  // Each shown modally; its navigation code.
  virtual int Registros() = 0;
  virtual int Ritmo() = 0;
  virtual void Laudo() = 0;
  virtual int NumeroRegistros() = 0;
  // Records were cut from the rhythm while its window was open.
  virtual void RegistrosMudaram() = 0;
};

void NavegaRevisao(int codigo, TJanelasRevisao& janelas);
// The loop over the review forms of the open exam.
void NavegaRevisao(QWidget* dono, int codigo);
