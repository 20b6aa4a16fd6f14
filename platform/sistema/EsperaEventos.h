#pragma once

#include <QEventLoop>
#include <functional>

// Waits up to ms, processing the GUI thread's events of the kinds in eventos (when called there),
// until pronto() holds. True when pronto() held; false when the time ran out. Every
// event-processing wait of the program goes through here; inside a print, export or send it lets
// through only what the job allows.
bool EsperaProcessandoEventos(int ms, const std::function<bool()>& pronto = {},
                              QEventLoop::ProcessEventsFlags eventos = QEventLoop::AllEvents);
