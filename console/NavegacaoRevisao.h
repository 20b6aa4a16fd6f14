#pragma once

// The review loop around the open exam: the records viewer and the rhythm
// window leave a code that says where to go next (99 and 300 leave, 100 the
// records viewer, 200 the report editor and leave, 400 the rhythm window;
// any other code leaves).
class TJanelasRevisao {
 public:
  virtual ~TJanelasRevisao() = default;
  // The records viewer on a notebook page, shown modally; its return code.
  virtual int Registros(int pagina) = 0;
  // The rhythm window on page 0, shown modally; its return code.
  virtual int Ritmo() = 0;
  // The report editor, not modal.
  virtual void Laudo() = 0;
  virtual int NumeroRegistros() = 0;
  // Records were cut from the rhythm while its window was open.
  virtual void RegistrosMudaram() = 0;
};

// Notebook page of the records viewer: 2 for one lead, 1 for three, else 0.
int PaginaVisualizadorRegistros(int derivacoes);

void NavegaRevisao(int codigo, TJanelasRevisao& janelas, int derivacoes);
