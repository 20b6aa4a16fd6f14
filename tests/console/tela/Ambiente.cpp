// The storage and console fixtures and the bounded start are shared with this group.
#include "../../storage/AmbienteBase.cpp"
#include "../AmbienteConsole.cpp"
#include "../EntradaLimitada.cpp"
