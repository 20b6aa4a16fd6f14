/*
 * Defines the shared pointer to the library service, initially null.
 */
#include "ServicosBibliotecas.h"

TServicosBibliotecas* pServicosBibliotecas = nullptr;
