#pragma once

struct TJanelasConsole;

// The trace windows of the console: the fiducial points of an averaged beat, where
// new trace colours apply and the look of a trend graph. A window already registered (a test's) is kept.
void RegistraJanelasTracado(TJanelasConsole& janelas);
