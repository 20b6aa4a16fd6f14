#pragma once

#include <QString>

// Folders made for one test program; removed when it ends.
namespace TestEnv {
QString Raiz();       // temporary root of this test program
QString NovaPasta();  // a fresh, empty folder under the root
}  // namespace TestEnv
