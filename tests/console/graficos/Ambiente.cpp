// The storage fixtures are shared with the console tests.
#include "../../storage/AmbienteBase.cpp"
#include "../AmbienteConsole.cpp"
