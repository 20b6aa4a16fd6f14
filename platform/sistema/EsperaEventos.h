#pragma once

#include <functional>

// Waits up to ms, processing the GUI thread's events (when called there), until pronto()
// holds. True when pronto() held; false when the time ran out. Every event-processing wait
// of the program goes through here.
bool EsperaProcessandoEventos(int ms, const std::function<bool()>& pronto = {});
