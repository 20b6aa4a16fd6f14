#pragma once

struct TJanelasConsole;

// The trace windows of the console: the fiducial points of an averaged beat and
// where new trace colours apply. A window already registered (a test's) is kept.
void RegistraJanelasTracado(TJanelasConsole& janelas);
