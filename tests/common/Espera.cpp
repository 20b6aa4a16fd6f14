/*
 * Waits through Qt Test's qWaitFor, which keeps events running meanwhile.
 */
#include "Espera.h"

#include <QTest>

bool EsperaAte(const std::function<bool()>& pronto, int ms) { return QTest::qWaitFor(pronto, ms); }
