#pragma once

class TpDataModuleTolvex;
class TpJanelaMonitorECG;

// The console's exam file commands: "&Exportar Exame" (asks to save a
// changed exam first) and "&Importar Exame". Monitoring stops before either
// transfer; the serializer reports its own failures.
void ExportaExameDoConsole(TpJanelaMonitorECG& janela, TpDataModuleTolvex& dm);
void ImportaExameDoConsole(TpJanelaMonitorECG& janela, TpDataModuleTolvex& dm);
