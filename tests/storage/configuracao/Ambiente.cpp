// The shared database helpers, built into this test program.
#include "../AmbienteBase.cpp"
