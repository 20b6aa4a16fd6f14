// The storage and console fixtures, the exam steps and the X server's tools are shared with this group.
#include "../../storage/AmbienteBase.cpp"
#include "../AmbienteConsole.cpp"
#include "../PassosExame.cpp"
#include "../xvfb/JanelasX.cpp"
