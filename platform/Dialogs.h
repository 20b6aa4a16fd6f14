#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "Types.h"

class QDialog;
class QWidget;

class QFont;

// Every message box of the program goes through MostraMensagem. Buttons and
// results use the system's values so that code reads as the message rules say.
enum TipoBotoes {
  MB_OK = 0,
  MB_OKCANCEL = 1,
  MB_ABORTRETRYIGNORE = 2,
  MB_YESNOCANCEL = 3,
  MB_YESNO = 4,
  MB_RETRYCANCEL = 5,
};

enum RespostaDialogo {
  IDOK = 1,
  IDCANCEL = 2,
  IDABORT = 3,
  IDRETRY = 4,
  IDIGNORE = 5,
  IDYES = 6,
  IDNO = 7,
};

enum class IconeDialogo { Nenhum, Informacao, Aviso, Erro, Pergunta };

// Shows a modal message box and returns the pressed button (an IDxxx value).
// padrao: the default button's IDxxx, 0 for the first button.
int MostraMensagem(const QString& texto, const QString& titulo, TipoBotoes botoes = MB_OK,
                   IconeDialogo icone = IconeDialogo::Nenhum, int padrao = 0, QWidget* pai = nullptr);

// A notice (a message with only OK) that waits on nobody: it shows above the program's windows, and
// above a window kept on top shown or lifted later, without ever taking the keyboard from them (not
// even clicked); they stay usable meanwhile, and it goes when its OK is pressed. While the dialogs are
// ended it is kept as MostraMensagem keeps a notice.
void MostraAviso(const QString& texto, const QString& titulo, IconeDialogo icone = IconeDialogo::Nenhum,
                 QWidget* pai = nullptr);

// While it lives, every window kept on top of all others (a splash, a progress form, the report
// editor) that is shown, not minimized, not modal, not the window given (nor one it sits in) and not
// below a modal window kept above it (see TModaisAcimaDoTopo) steps aside, so that a dialog opened
// over that window is never under it; each but a splash comes back when it ends in the state it had:
// maximized or full screen as it was, a normal window where it was, and the window given (the one the
// dialog was opened from) keeps the keyboard. Every dialog of this layer does this, also while a test
// responder answers it.
class TJanelasAfastadas {
 public:
  explicit TJanelasAfastadas(QWidget* dono);
  ~TJanelasAfastadas();
  TJanelasAfastadas(const TJanelasAfastadas&) = delete;
  TJanelasAfastadas& operator=(const TJanelasAfastadas&) = delete;

 private:
  struct Afastada {
    QPointer<QWidget> janela;
    QPoint posicao;
    Qt::WindowStates estado;
  };
  QPointer<QWidget> dono_;
  QList<Afastada> afastadas_;
};

// While it lives, no modal window is under a window kept on top (the report editor, a progress
// form): an application-modal window shown while one is up comes up above it, in its layer, until it
// hides, and stays above it through the dialogs it asks. The window kept on top stays shown where it
// is. Every modal window, as it hides and before the window system sees it go, gives the keyboard
// back to the window that was active as it showed (else its parent's window), unless another modal
// window is up: a key typed at once after reaches that window. While a window modal toward its owner is up (a
// review window), a window of its own kept on top (the report editor) is an ordinary window: the review
// window comes up above it and each comes forward when it is used.
class TModaisAcimaDoTopo {
 public:
  TModaisAcimaDoTopo();
  ~TModaisAcimaDoTopo();
  TModaisAcimaDoTopo(const TModaisAcimaDoTopo&) = delete;
  TModaisAcimaDoTopo& operator=(const TModaisAcimaDoTopo&) = delete;

 private:
  std::unique_ptr<QObject> filtro_;
};

// Modal toward the console that opened it: the windows shown without blocking while it is open (the
// report editor, a print's progress with its "Cancelar") stay usable beside it, as does an editor
// already open. Without an owner it blocks the whole program. Gives the dialog's result.
int MostraModalAoDono(QDialog& janela);

// A program ending on a termination signal: every modal dialog open ends at once as if cancelled,
// whatever its own rules allow (its reject() runs first, then its loop ends), a popup menu closes, and
// a modal dialog opened later ends as it opens. Messages and file, colour and print dialogs are not
// asked meanwhile: messages go to the standard error and answer as Escape would; the others cancel.
// A notice (a message with only OK) is also kept. Lasts until RetomaDialogos. The modal windows of
// poupados stay open (a job runs inside them: they end once it has).
void EncerraDialogos(const QList<QPointer<QWidget>>& poupados = {});
// The dialogs are asked again. With mostraAvisos the notices kept while they were ended are shown
// now, in order (the program did not end after all, and the user is to know why); without, they go.
void RetomaDialogos(bool mostraAvisos = false);
bool DialogosEncerrados();
// While the dialogs are ended, keeps a notice of a window of the program's own (one that is not a
// message) to show as RetomaDialogos shows the others.
void MostraAoRetomar(std::function<void()> mostra);

// Qt's own dialogs (files, colours, fonts, printing) and buttons in Portuguese, the program's only
// language, whatever the system's language; false when Qt's Portuguese translation is not installed.
bool InstalaTraducaoQt();

// File, colour and print dialogs behind the same seam.
// Empty string / false when the user cancels.
// filtro: Qt form ("Texto (*.txt);;Todos (*)") or the pairs form "Texto|*.txt|Todos|*.*".
// pasta: the starting folder, or a file path to preselect that file; empty, or a name without a
// folder of its own, starts in the program's data folder (PastaDadosVoran).
// extensaoPadrao (without the dot) is appended to a saved name typed without extension.
QString EscolheArquivoParaAbrir(const QString& titulo, const QString& filtro, const QString& pasta = {},
                                QWidget* pai = nullptr);
QString EscolheArquivoParaSalvar(const QString& titulo, const QString& filtro, const QString& pasta = {},
                                 QWidget* pai = nullptr, const QString& extensaoPadrao = {});
// Converts a "Descrição|padrões|..." filter to Qt's form; a Qt filter is returned as is.
QString FiltroQt(const QString& filtro);
QString EscolhePasta(const QString& titulo, const QString& pasta = {}, QWidget* pai = nullptr);
bool EscolheCor(TColor& cor, QWidget* pai = nullptr);
// A printer as the set-up dialog describes it.
struct ImpressoraDisponivel {
  QString nome, tipo, local, estado;
};
// Printer set-up ("Configurar Impressão"): the printers given, each with its type, location and
// state, preset with the printer named impressora (else the first), which on OK takes the name of the
// printer chosen (empty when there is none). Only the printer is chosen: paper, orientation, copies
// and pages are the program's.
bool EscolheImpressora(QString& impressora, const QList<ImpressoraDisponivel>& impressoras,
                       QWidget* pai = nullptr);
// Font dialog (scalable faces, with effects: underline, strike-out and the text
// colour among the 16 basic ones) starting at fonte and cor; both take the choice.
bool EscolheFonte(QFont& fonte, TColor& cor, QWidget* pai = nullptr);

// One question asked of the user, as seen by a test responder.
struct PerguntaDialogo {
  enum class Tipo { Mensagem, AbrirArquivo, SalvarArquivo, Pasta, Cor, Impressora, Fonte };
  Tipo tipo = Tipo::Mensagem;
  QString texto;   // message text, the file dialog's filter, the preset font (QFont::toString) or printer
  QString titulo;  // caption
  QString pasta;   // file and folder dialogs: the starting folder or file
  TColor cor = 0;  // colour and font dialogs: the preset colour
  TipoBotoes botoes = MB_OK;
  IconeDialogo icone = IconeDialogo::Nenhum;
  int padrao = 0;
  bool espera = true;  // messages: the program waits for the answer (false: MostraAviso)
};

// What a responder answers: the button for messages; text for file dialogs
// (empty = cancelled); colour and accepted flag for colour/print dialogs, and for
// the print dialog the printer chosen in text (empty keeps the preset); for
// the font dialog the accepted flag and the font (QFont::toString, empty keeps the preset).
struct RespostaTeste {
  int botao = IDOK;
  QString texto;
  TColor cor = 0;
  bool aceito = true;
};

// Replaces every dialog while installed; nullptr restores the real dialogs.
using Respondedor = std::function<RespostaTeste(const PerguntaDialogo&)>;
void InstalaRespondedor(Respondedor respondedor);

// A responder for tests: answers from a queue in order and records every
// question. A message with only OK (a notice) takes a queued answer only when it
// is IDOK; otherwise it answers IDOK itself and records the notice in Avisos().
// With the queue empty it answers IDOK, cancels file and folder dialogs, and
// accepts colour (keeping the preset) and print dialogs.
class RespondedorFila {
 public:
  RespondedorFila();
  ~RespondedorFila();
  RespondedorFila(const RespondedorFila&) = delete;
  RespondedorFila& operator=(const RespondedorFila&) = delete;

  void Responde(int botao);
  void Responde(const RespostaTeste& resposta);
  const QList<PerguntaDialogo>& Perguntas() const { return perguntas_; }
  QStringList Textos() const;
  // The notices it answered itself, not from the queue.
  const QList<PerguntaDialogo>& Avisos() const { return avisos_; }
  void Limpa() {
    perguntas_.clear();
    avisos_.clear();
  }

 private:
  Respondedor anterior_;  // restored by the destructor
  QList<RespostaTeste> fila_;
  QList<PerguntaDialogo> perguntas_;
  QList<PerguntaDialogo> avisos_;
};
