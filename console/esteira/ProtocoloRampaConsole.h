#pragma once

struct TParametrosRampa;
class TpFrmProtocoloRampa;

// Shows the ramp dialog primed with the console's values and reads its ramp back.
// An initial value of -1 makes the dialog take it from the active protocol; a ramp
// in course starts from the given initial values towards the console's finals.
// Returns the dialog's modal result.
int MostraProtocoloRampa(TpFrmProtocoloRampa& dialogo, TParametrosRampa& rampa);
