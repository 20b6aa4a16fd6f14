#pragma once

#include "EntradaVoran.h"

// Starts the program with the test's steps; when a failed assertion ends the steps before
// they close the main window, the program's loop is ended instead of waiting for ever.
int EntradaVoranLimitada(OpcoesEntradaVoran opcoes);
