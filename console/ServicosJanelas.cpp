/*
 * Holds the one registration shared by all callers, created on first use.
 */
#include "ServicosJanelas.h"

TJanelasConsole& JanelasConsole() {
  static TJanelasConsole janelas;
  return janelas;
}
