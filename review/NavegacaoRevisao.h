#pragma once

class QWidget;

// The review windows in turn from a first navigation code, each leaving the
// next: 400 the rhythm window (one-lead page), 200 the report editor (not
// modal, then the end); 99, 300 and a code without its window end the loop.
void NavegaRevisao(QWidget* dono, int codigo);
