#pragma once

#include <QString>

// The user's own subfolder "voran-<uid>" of pasta (pasta ends with a separator),
// mode 0700, ending with a separator; empty when it cannot be made or is not
// private to this user.
QString PastaPrivada(const QString& pasta);
