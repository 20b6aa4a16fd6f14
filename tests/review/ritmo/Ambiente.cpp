// The storage fixtures serve the rhythm tests too.
#include "../../storage/AmbienteBase.cpp"
