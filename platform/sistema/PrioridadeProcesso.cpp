/*
 * Maps priority codes to nice values, and reads or sets the nice of the calling thread by its
 * Linux thread id.
 */
#include "PrioridadeProcesso.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QtGlobal>
#include <cerrno>
#include <cstring>

int NiceDaPrioridade(int codigo) {
  switch (codigo) {
    case 1:
      return 19;
    case 2:
      return 0;
    case 4:
      return -20;
    default:
      return -10;
  }
}

int NiceDaThread() {
  // -1 is also a valid nice, so a cleared errno is what tells failure apart.
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  return errno == 0 ? nice : 0;
}

bool DefineNiceDaThread(int nice) {
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice) == 0) return true;
  qWarning("Prioridade do programa (nice %d) recusada: %s", nice, std::strerror(errno));
  return false;
}
