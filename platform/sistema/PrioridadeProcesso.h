#pragma once

// Scheduling priority of the calling thread; threads it starts afterwards inherit it.
// The program's priority classes by the setting's code: 1 idle, 2 normal, 4 real
// time, any other high. Raising the priority needs the privilege to do so: without
// it the priority stays as it was and the refusal is logged.
int NiceDaPrioridade(int codigo);
int NiceDaThread();
bool DefineNiceDaThread(int nice);
