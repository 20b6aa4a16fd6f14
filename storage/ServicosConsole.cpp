#include "ServicosConsole.h"

TServicosConsole* pServicosConsole = nullptr;
