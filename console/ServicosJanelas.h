#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QWidget;
class TdvlGraph;

// Values exchanged with the ramp-protocol dialog (-1: take it from the protocol's stage row).
struct TParametrosRampa {
  float VelocidadeInicial = -1, InclinacaoInicial = -1, CargaInicial = -1;
  float VelocidadeFinal = 0, InclinacaoFinal = 0, CargaFinal = 0;
  float SegundosPorPassoVelocidade = 0, SegundosPorPassoInclinacao = 0, SegundosPorPassoCarga = 0;
  int PassosVelocidade = 0, PassosInclinacao = 0, PassosCarga = 0;
  bool RampaEmCurso = false;
};

// What the controls form answers: its modal result and its beep box.
struct TResultadoControles {
  int Resultado = 1;
  bool Beep = false;
};

// What the fiducial-point window edits on one averaged beat (offsets from the R peak, samples).
struct TDadosFiduciais {
  int FrequenciaCardiaca = 0, PicoR = 0;
  int PosicaoISP = 0, PosicaoPTJ = 0, DistanciaJY = 0, ModoJY = 2;
  std::vector<std::int16_t> Media;
};

// How the console reaches the windows of the review, patients and reports
// subsystems. The program entry registers what exists; a console command whose
// window is not registered stays disabled, and a call into a missing one is skipped.
struct TJanelasConsole {
  // Patient window (modal result: 9 new exercise test, 10 open the selected
  // exam, 11 new resting ECG, anything else nothing). permiteNovoExame is false
  // without an acquisition module.
  std::function<int(QWidget* dono, bool permiteNovoExame)> NovoPaciente;
  std::function<int(QWidget* dono, bool permiteNovoExame)> AbrirExame;
  // Anamnesis window of the current exam; novoExame disables its Cancel.
  std::function<void(QWidget* dono, bool novoExame)> Anamnese;
  // Settings dialog on one of its pages (tab sheet name).
  std::function<void(QWidget* dono, const QString& pagina)> Configuracoes;
  // Review and results. NavegaRevisao runs the review windows from a navigation
  // code (100 records, 200 report editor, 400 rhythm) until one leaves.
  std::function<void(QWidget* dono)> Tabelas, Calculos, GraficosResultado;
  std::function<void(QWidget* dono, int codigo)> NavegaRevisao;
  std::function<void(QWidget* dono)> InclinacaoVExVCO2;
  std::function<void()> CalculaIndicesDerivados;
  // Exam transfers.
  std::function<void(QWidget* dono)> ExportarExame, ImportarExame;
  // Reports and printing.
  std::function<void(QWidget* dono)> Laudo;
  std::function<bool()> ExisteImpressora;
  std::function<void(QWidget* dono, int modo)> Imprimir;
  // Every change of the console's mode (0, 10, 20, 30).
  std::function<void(int modo)> ModoAlterado;
  // Printer set-up dialog over the main window; the printer chosen takes the later prints.
  std::function<void(QWidget* dono)> ConfiguraImpressora;
  // On-line printing of records: the section (SecaoOnLine) under a title; a one-lead
  // batch prints the given number of most recent records.
  std::function<void(QWidget* dono, int secao, const QString& titulo, int registros)> ImprimeRegistroOnLine;
  // Report editor: visible, and asked to close (true when it closed).
  std::function<bool()> LaudoVisivel;
  std::function<bool()> FechaLaudo;
  // Report editor's tree refresh command enabled (true) or disabled.
  std::function<void(bool habilita)> AtualizarArvoreLaudo;
  // DICOM.
  std::function<void(QWidget* dono)> Worklist, EnviarDicom;
  // "Tem certeza?" before a phase change: true for "&Sim".
  std::function<bool(QWidget* dono)> ConfirmaMudancaFase;
  // Note of the next records, opened with texto: returns at once, so that a print it was asked during goes
  // on while it is up; confirmada takes the text when it is left by OK.
  std::function<void(QWidget* dono, const QString& texto, std::function<void(const QString&)> confirmada)>
      Nota;
  // Ramp-protocol dialog (modal result).
  std::function<int(QWidget* dono, TParametrosRampa& rampa)> ProtocoloRampa;
  // Treadmill command panel.
  std::function<void(QWidget* dono)> ComandosEsteira;
  // Controls form (its beep box preset from beepLigado).
  std::function<TResultadoControles(QWidget* dono, bool beepLigado)> Controles;
  // Ramp-adjust dialog: speed (km/h), grade (%) and load (W); true on OK.
  std::function<bool(QWidget* dono, float& velocidade, float& inclinacao, float& carga)> AjusteDaRampa;
  // Caption of a label of the report page (pLabelVEMaximo, pLabelTabelaVE, ...).
  std::function<void(const QString& rotulo, const QString& texto)> RotuloRelatorio;
  // Fiducial-point window on an averaged beat (caption titulo): true on OK, dados edited.
  std::function<bool(QWidget* dono, const QString& titulo, TDadosFiduciais& dados)> AjusteFiduciais;
  // Where new trace colours apply: 0 screen, 1 paper, 2 both; -1 when not confirmed.
  std::function<int(QWidget* dono)> CorDoTracado;
  // Treadmill maintenance dialog.
  std::function<void(QWidget* dono)> Kelvanor300;
  // Look (colours, pen width) of one of the console's trend graphs: true on OK, the
  // graph then carries the new look.
  std::function<bool(QWidget* dono, TdvlGraph* grafico)> ConfigGrafico;
};

// The registration the console reads; the entry (or a test) fills it before the window exists.
TJanelasConsole& JanelasConsole();
