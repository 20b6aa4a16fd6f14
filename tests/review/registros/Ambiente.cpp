// The storage fixtures serve the records viewer tests too.
#include "../../storage/AmbienteBase.cpp"
