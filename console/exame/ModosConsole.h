#pragma once

#include <QList>
#include <QString>

// Console modes (ModoDoExame).
enum ModoConsole { MODO_OCIOSO = 0, MODO_EXAME = 10, MODO_REVISAO = 20, MODO_FINALIZADO = 30 };

// What the enable rules of a mode change look at.
struct ContextoModo {
  bool Eletro = false;             // a module is connected
  bool Impressora = false;         // a printer exists
  bool PacientesExistem = false;   // PACIENTES holds a row
  bool Repouso = false;            // resting ECG
  bool RitmoGravado = false;       // RITMO holds a row (stored exam)
  bool RitmoNoGravador = false;    // the rhythm recorder holds a strip (live exam)
  bool AmostrasGas = false;        // AMOSTRASGAS holds a row
  bool Registros = false;          // REGISTROS holds a row
  bool DicomEnviavel = false;      // DICOM data with a study UID other than "Exame sem Worklist"
  int IndiceManobra = 1;
  int NumeroDerivacoes = 13;
  int TipoAnalisador = 7;
  bool UtilizarOximetro = false;
};

// One control's state after a mode change: enabled, or for pages shown.
struct EstadoControle {
  QString Nome;
  bool Ligado = false;
};

// Enabled state of the console's controls (menu items, toolbar buttons, the
// controls-panel buttons) for a mode; controls the mode leaves alone are absent.
QList<EstadoControle> HabilitacaoPorModo(int modo, const ContextoModo& c);
// Enabled state of the settings dialog's controls; pages by visibility and
// the protocol grids by "editable".
QList<EstadoControle> HabilitacaoConfiguracaoPorModo(int modo, const ContextoModo& c);

// Lead count radio item of the settings for a lead count.
int ItemRadioDerivacoes(int numeroDerivacoes);
// Caption of the short-record button.
QString LegendaRegistroCurto(int numeroDerivacoes);

// A resting 12-lead exam opened for review: every record of phase 5 (or none).
bool ExameDeRepousoGravado(int numeroDerivacoes, const QList<int>& fasesRegistros);

// Values stored in ERGOMETRIAS when the exam finishes (from the pressure and
// record rows), each unset when the rule leaves the field as it was.
struct PressaoRegistrada {
  int Fase = 0;
  int Estagio = 0;
  int PAS = 0;
  int PAD = 0;
};
struct PreEsforcoEMaximos {
  bool TemPreEsforco = false;
  int PSPreEsf = 0, PDPreEsf = 0;
  bool TemFCPreEsf = false;  // the first record is from before exercise (or there is none)
  int FCPreEsf = 0;
  bool TemMaximos = false;
  int PSMax = -1, PDMax = -1;
};
// fcPrimeiroRegistro / fasePrimeiroRegistro: 0 when there are no records.
PreEsforcoEMaximos CalculaPreEsforcoEMaximos(const QList<PressaoRegistrada>& pressoes, int fasePrimeiroRegistro,
                                             int fcPrimeiroRegistro);

// "HH:MM:SS" of a duration in seconds.
QString DuracaoDaProva(int segundos);

// Closing the current exam: the question for the mode (empty: none) and what each answer does.
QString PerguntaFechamento(int modo, bool salvarHabilitado);
struct PassosFechamento {
  bool Finaliza = false;       // enter mode 30 first
  bool Salva = false;          // SalvaExame
  bool Descarta = false;       // delete the new exam and give its number back
  bool CancelaEdicao = false;  // cancel the pending edits of a reviewed exam
  bool Ocioso = false;         // enter mode 0
};
// resposta: IDYES, IDNO or IDCANCEL; ignored when the mode asks nothing.
PassosFechamento DecideFechamento(int modo, bool salvarHabilitado, int resposta);
