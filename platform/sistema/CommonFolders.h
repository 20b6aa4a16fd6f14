#pragma once

#include <QString>

// All-users data folder: $PUBLIC when set, else $XDG_DATA_HOME (default ~/.local/share).
// Unset, empty or relative variables count as unset.
QString PastaPublica();
// Folders are returned without a trailing separator.
// <PastaPublica>/Dravolen/Voran FB, created on demand; std::runtime_error when it cannot be.
QString PastaDadosVoran();
// A sub-folder of PastaDadosVoran ("DB", "Dicom/Temp"), created on demand; a path that
// leaves PastaDadosVoran gives std::invalid_argument.
QString SubpastaDadosVoran(const QString& relativa);
// The user's temporary folder ($TMPDIR, else /tmp).
QString PastaTemporaria();
