#pragma once

#include <QProcessEnvironment>
#include <QString>

// Folders made for one test program; removed when it ends.
namespace TestEnv {
QString Raiz();       // temporary root of this test program
QString NovaPasta();  // a fresh, empty folder under the root
QString PastaCurta();  // a fresh, empty folder with a short path (for local sockets)
// The environment for this test program started again on one test: it keeps this program's
// folders (data, settings, temporary), without the shard of a run split into parts, which would
// leave that test out.
QProcessEnvironment AmbienteDoFilho();
}  // namespace TestEnv
