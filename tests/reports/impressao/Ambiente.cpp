// The storage fixtures are shared with the storage tests.
#include "../../storage/AmbienteBase.cpp"
