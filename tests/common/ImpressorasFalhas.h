#pragma once

#include <QPoint>
#include <QString>

#include "Impressoras.h"

// Folders for PDF printers (TBackendImpressaoPdf) whose jobs fail for real.
namespace ImpressorasFalhas {
// A file stands where the folder should be: no job file opens, so no job starts.
QString PastaQueNaoComeca();
// Each job file, from trabalho-<primeiro>.pdf on, is a link to /dev/full, which takes no write: the
// jobs start and never finish.
QString PastaQueNaoTermina(int primeiro = 1);

// A printer named "Laser Recepção" whose jobs fail in one of those ways, or whose queue does not take
// jobs, and what the program says.
struct Falha {
  const char* caso;
  QString (*pasta)();
  const char* aviso;
  bool aceita = true;
  // That printer, its printable area's corner at deslocamento.
  TImpressoraPdf Impressora(QPoint deslocamento = {}) const;
};
extern const Falha Falhas[3];
}  // namespace ImpressorasFalhas
