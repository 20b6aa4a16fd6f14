/*
 * Defines the shared console pointer and the default temporary folder.
 */
#include "ServicosConsole.h"

#include "CommonFolders.h"

TServicosConsole* pServicosConsole = nullptr;

// Without the leading :: the method would call itself.
QString TServicosConsole::PastaTemporaria() const { return ::PastaTemporaria() + "/"; }
