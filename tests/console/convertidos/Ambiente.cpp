// The storage, console and legacy-table fixtures are shared with this group.
#include "../../converter/BaseLegada.cpp"
#include "../../storage/AmbienteBase.cpp"
#include "../AmbienteConsole.cpp"
