// The storage and console fixtures are shared with this group.
#include "../../storage/AmbienteBase.cpp"
#include "../AmbienteConsole.cpp"
#include "../EntradaLimitada.cpp"
#include "../PassosExame.cpp"
