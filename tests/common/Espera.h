#pragma once

#include <functional>

// Processes events until `pronto` holds or `ms` milliseconds have passed; returns whether it holds.
// A test may drop the result when it checks what it waited for afterwards.
bool EsperaAte(const std::function<bool()>& pronto, int ms);
