#pragma once

#include <QString>

// Folders made for one test program; removed when it ends.
namespace TestEnv {
QString Raiz();       // temporary root of this test program
QString NovaPasta();  // a fresh, empty folder under the root
QString PastaCurta();  // a fresh, empty folder with a short path (for local sockets)
}  // namespace TestEnv
