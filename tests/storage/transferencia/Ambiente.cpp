// The storage fixtures are shared with the tests of the folder above.
#include "../AmbienteBase.cpp"
