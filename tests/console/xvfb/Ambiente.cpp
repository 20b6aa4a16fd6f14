// The storage and console fixtures and the exam steps are shared with this group.
#include "../../storage/AmbienteBase.cpp"
#include "../AmbienteConsole.cpp"
#include "../EntradaLimitada.cpp"
#include "../PassosExame.cpp"
