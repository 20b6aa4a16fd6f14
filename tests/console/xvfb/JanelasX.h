#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class QLineEdit;
class QMessageBox;

// The X server as a user reaches it: its tools (xprop, xwininfo, xdotool), the window manager's
// stack, the real mouse and keyboard.

// Runs one of the X tools and gives what it printed.
QString SaidaFerramentaX(const QString& programa, const QStringList& argumentos);

// The window the X server shows for the widget's window now (Qt makes a new one when a window kept on
// top is shown again after its layer changed; the widget's own id stays the first).
WId IdNoServidor(const QWidget* janela);
// The window that has the X server's keyboard, as the window manager tells it.
WId AtivaNoGerente();
// The window that has the X server's input focus, where its keys go.
WId FocoNoServidor();
// The window has the keyboard for the program, the window manager and the X server.
bool TemOTeclado(const QWidget* janela);
// Who has the keyboard, for a test's message: the manager's active window and the program's active and
// modal windows.
QString QuemTemOTeclado();
// The windows the window manager keeps, from the bottom of its stack to the top.
QList<WId> PilhaDoGerente();
bool NoTopoDaPilha(const QWidget* janela);
// Mapped and kept in the window manager's stack.
bool NaPilhaDoGerente(const QWidget* janela);

// The states the window manager gives the window (_NET_WM_STATE), as the atoms' names.
QStringList EstadosDoGerente(const QWidget* janela);
bool MaximizadaPeloGerente(const QWidget* janela);
// The window manager keeps the window above the others (its stay-on-top state).
bool AcimaDasOutras(const QWidget* janela);

// Where the X server has the window's top left corner on the screen.
QPoint OrigemNaTela(const QWidget* janela);

// A real click of the X server's mouse at that point of the screen, with that button (1 left, 2 middle,
// 3 right).
void CliqueDoMouse(const QPoint& ponto, int botao = 1);
// A real click at a point of a control (its middle when none), where the X server has its window (Qt
// may not know yet where the manager put it).
void CliqueNoControle(const QWidget* controle, const QPoint& ponto, int botao = 1);
void CliqueNoControle(const QWidget* controle);
// Up where the window manager put it: in its stack, the X server's origin where Qt has it.
void Assentada(const QWidget* janela);
// Real clicks in the control, again while the focus has not come to it in its active window, as a user
// does. Whether it came.
bool FocaPeloMouse(QWidget* controle);
// Brings the window forward as a task bar does: the window manager is asked to activate it.
void AtivaPeloGerente(const QWidget* janela);
// The window given the keyboard by the window manager, asked again while a window just shown still
// takes it. When the program has lost its active window the manager, which still has the window active,
// changes nothing: a key no window acts on is pressed, as a user would. Whether it came within prazoMs.
bool DaOTeclado(const QWidget* janela, int prazoMs = 30000);
// Real keys of the X server's keyboard, to the window that has its focus: text typed, or key names.
void DigitaNoTeclado(const QString& texto);
void TeclasDoTeclado(const QStringList& teclas);
// A real click in the edit, its text taken away with the keyboard and the new one typed.
void DigitaNoCampo(QLineEdit* edit, const QString& texto);

// A window manager (openbox) on the test's X server while the object lives.
class GerenteDeJanelas {
 public:
  GerenteDeJanelas();
  ~GerenteDeJanelas();
  GerenteDeJanelas(const GerenteDeJanelas&) = delete;
  GerenteDeJanelas& operator=(const GerenteDeJanelas&) = delete;
  bool Pronto() const { return pronto_; }

 private:
  QProcess processo_;
  bool pronto_ = false;
};

// A message box is up.
bool CaixaAberta();

struct MensagemNaTela {
  QString Titulo, Texto;
  bool NoTopo = false;      // the top window of the manager's stack
  bool Respondida = false;  // closed by the mouse's click on its button
};

// Answers each message box as a user does: looks whether it is the top window and clicks a button
// with the mouse, the one whose text comes next in Botoes or, when none is left, the default one.
// One the click cannot reach is answered from the program, so the test goes on.
class RespostaPeloMouse {
 public:
  RespostaPeloMouse();
  void Para() { vigia_.stop(); }
  QStringList Botoes;
  QList<MensagemNaTela> Mensagens;

 private:
  void Procura();
  void Responde(QMessageBox* caixa);
  QTimer vigia_;
  QList<QPointer<QMessageBox>> vistas_;
  bool ocupado_ = false;
};
