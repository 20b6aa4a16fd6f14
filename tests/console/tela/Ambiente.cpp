// The storage and console fixtures, the exam steps and the bounded start are shared with this group.
#include "../../storage/AmbienteBase.cpp"
#include "../AmbienteConsole.cpp"
#include "../PassosExame.cpp"
#include "../EntradaLimitada.cpp"
