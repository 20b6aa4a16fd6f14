#pragma once

#include <QString>

// All-users data folder: $PUBLIC when set, else $XDG_DATA_HOME (default ~/.local/share).
QString PastaPublica();
// <PastaPublica>/Dravolen/Voran FB, created on demand.
QString PastaDadosVoran();
// A sub-folder of PastaDadosVoran ("DB", "Dicom/Temp"), created on demand.
QString SubpastaDadosVoran(const QString& relativa);
// The user's temporary folder ($TMPDIR, else /tmp).
QString PastaTemporaria();
