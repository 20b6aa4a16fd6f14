#pragma once

class QWidget;

// The review windows in turn from a first navigation code, each leaving the
// next: 400 the rhythm window (one-lead page), 100 the stored-records viewer,
// 200 the report editor (not modal, then the end); 99 and 300 end the loop.
void NavegaRevisao(QWidget* dono, int codigo);
