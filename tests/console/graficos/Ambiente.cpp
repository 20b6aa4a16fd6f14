// The storage fixtures and the exam steps are shared with the console tests.
#include "../../storage/AmbienteBase.cpp"
#include "../AmbienteConsole.cpp"
#include "../PassosExame.cpp"
