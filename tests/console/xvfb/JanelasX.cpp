/*
 * Drives and inspects the program's Qt windows from outside: it runs X command-line tools as child
 * processes and parses their text, so a test can compare what Qt believes with what the X server
 * and the window manager report. The queries, clicks and keys all pass through SaidaFerramentaX.
 * The manager acts in its own time, so the helpers that need a result poll for it with EsperaAte
 * and a time limit. The stack and state queries need a running manager, which GerenteDeJanelas
 * starts; RespostaPeloMouse combines queries and clicks to answer message boxes from a timer.
 */
#include "JanelasX.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QWindow>

#include "Espera.h"

// Blocks until the tool ends, at most 20 seconds before it is killed. A tool that cannot start
// gives an empty string, which the callers parse as id 0, an empty list or the point (0, 0).
QString SaidaFerramentaX(const QString& programa, const QStringList& argumentos) {
  QProcess processo;
  processo.start(programa, argumentos);
  if (!processo.waitForFinished(20000)) {
    processo.kill();
    processo.waitForFinished();
  }
  return QString::fromLatin1(processo.readAllStandardOutput());
}

WId IdNoServidor(const QWidget* janela) {
  return janela->windowHandle() ? janela->windowHandle()->winId() : janela->winId();
}

WId AtivaNoGerente() {
  const QString saida = SaidaFerramentaX("xprop", {"-root", "_NET_ACTIVE_WINDOW"});
  static const QRegularExpression hexa("0x[0-9a-fA-F]+");
  // The "0x" prefix is accepted in base 16: "0x1400007" gives 20971527. With no match the captured
  // text is empty and the id is 0.
  return static_cast<WId>(hexa.match(saida).captured(0).toULongLong(nullptr, 16));
}

WId FocoNoServidor() {
  // xdotool prints the id in decimal, unlike xprop, so it is read in base 10.
  return static_cast<WId>(SaidaFerramentaX("xdotool", {"getwindowfocus"}).trimmed().toULongLong());
}

bool TemOTeclado(const QWidget* janela) {
  const WId id = IdNoServidor(janela);
  // Qt's own answer comes first: the two tools are run only when it already agrees.
  return QApplication::activeWindow() == janela && AtivaNoGerente() == id && FocoNoServidor() == id;
}

QString QuemTemOTeclado() {
  const auto nome = [](const QWidget* w) {
    return w ? QString("%1 \"%2\" (X %3)")
                   .arg(w->metaObject()->className(), w->windowTitle())
                   .arg(IdNoServidor(w), 0, 16)
             : QString("none");
  };
  // The two names go in by one arg call, so a "%4" inside the first window's title is not taken
  // for a place marker.
  return QString("manager: X %1, X focus %2; program: active %3, modal %4")
      .arg(AtivaNoGerente(), 0, 16)
      .arg(FocoNoServidor(), 0, 16)
      .arg(nome(QApplication::activeWindow()), nome(QApplication::activeModalWidget()));
}

QList<WId> PilhaDoGerente() {
  const QString saida = SaidaFerramentaX("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
  QList<WId> janelas;
  // The ids follow the '#'. Without one the property holds no window list, and the stack is given
  // as empty.
  const qsizetype inicio = saida.indexOf('#');
  if (inicio < 0) return janelas;
  static const QRegularExpression hexa("0x[0-9a-fA-F]+");
  for (auto m = hexa.globalMatch(saida.mid(inicio)); m.hasNext();)
    janelas << static_cast<WId>(m.next().captured(0).toULongLong(nullptr, 16));
  return janelas;
}

bool NoTopoDaPilha(const QWidget* janela) {
  const QList<WId> pilha = PilhaDoGerente();
  return janela && !pilha.isEmpty() && pilha.last() == IdNoServidor(janela);
}

bool NaPilhaDoGerente(const QWidget* janela) {
  return janela && janela->isVisible() && PilhaDoGerente().contains(IdNoServidor(janela));
}

QStringList EstadosDoGerente(const QWidget* janela) {
  const QString saida =
      SaidaFerramentaX("xprop", {"-id", QString::number(IdNoServidor(janela)), "_NET_WM_STATE"});
  QStringList estados;
  // The underscore after STATE keeps the property's own name, which xprop prints first, out of the
  // list.
  static const QRegularExpression atomo("_NET_WM_STATE_\\w+");
  for (auto m = atomo.globalMatch(saida); m.hasNext();) estados << m.next().captured(0);
  return estados;
}

bool MaximizadaPeloGerente(const QWidget* janela) {
  const QStringList estados = EstadosDoGerente(janela);
  return estados.contains("_NET_WM_STATE_MAXIMIZED_VERT") && estados.contains("_NET_WM_STATE_MAXIMIZED_HORZ");
}

bool AcimaDasOutras(const QWidget* janela) {
  return EstadosDoGerente(janela).contains("_NET_WM_STATE_ABOVE");
}

QPoint OrigemNaTela(const QWidget* janela) {
  const QString saida = SaidaFerramentaX("xwininfo", {"-id", QString::number(IdNoServidor(janela))});
  // The sign is optional because a window partly off the screen has negative coordinates.
  static const QRegularExpression x("Absolute upper-left X:\\s+(-?\\d+)"),
      y("Absolute upper-left Y:\\s+(-?\\d+)");
  return {x.match(saida).captured(1).toInt(), y.match(saida).captured(1).toInt()};
}

void CliqueDoMouse(const QPoint& ponto, int botao) {
  // No --sync: it waits seconds for a motion when the pointer already stands there. The server takes
  // the motion before the button, both from one connection.
  SaidaFerramentaX("xdotool", {"mousemove", QString::number(ponto.x()), QString::number(ponto.y()), "click",
                               QString::number(botao)});
}

void CliqueNoControle(const QWidget* controle, const QPoint& ponto, int botao) {
  const QWidget* janela = controle->window();
  // A window just mapped may still be moved by the manager: click once Qt has the place the X server
  // has, and has laid the window out there.
  QPoint origem;
  // The origin is kept outside the lambda, so if the two places never agree the click still uses
  // the last one the X server gave.
  EsperaAte(
      [&] {
        origem = OrigemNaTela(janela);
        return origem == janela->mapToGlobal(QPoint(0, 0));
      },
      10000);
  QCoreApplication::processEvents();
  // With the window at (60, 140) and the point at (100, 20) inside it, the click lands at (160,
  // 160).
  CliqueDoMouse(origem + controle->mapTo(janela, ponto), botao);
}

void CliqueNoControle(const QWidget* controle) { CliqueNoControle(controle, controle->rect().center()); }

void Assentada(const QWidget* janela) {
  EsperaAte(
      [&] {
        return PilhaDoGerente().contains(janela->winId()) && OrigemNaTela(janela) == janela->geometry().topLeft();
      },
      30000);
}

bool FocaPeloMouse(QWidget* controle) {
  // Each click lands 20 pixels from the one before: a busy server may deliver two clicks close together,
  // and at one place they would make a double click (which selects a word).
  static int vez = 0;
  return EsperaAte(
      [&] {
        // The counter is static, so the sides keep alternating from one call to the next, even
        // between controls. The control must reach more than 10 pixels to each side of its centre.
        // Each click gets 2 seconds to bring the focus before the next.
        CliqueNoControle(controle, controle->rect().center() + QPoint(vez++ % 2 ? 10 : -10, 0));
        return EsperaAte([&] { return controle->hasFocus() && controle->window()->isActiveWindow(); }, 2000);
      },
      30000);
}

void AtivaPeloGerente(const QWidget* janela) {
  SaidaFerramentaX("xdotool", {"windowactivate", QString::number(IdNoServidor(janela))});
}

bool DaOTeclado(const QWidget* janela, int prazoMs) {
  return EsperaAte(
      [&] {
        if (!QApplication::activeWindow()) TeclasDoTeclado({"shift"});
        AtivaPeloGerente(janela);
        return EsperaAte([&] { return TemOTeclado(janela); }, 1000);
      },
      prazoMs);
}

void DigitaNoTeclado(const QString& texto) { SaidaFerramentaX("xdotool", {"type", texto}); }

void TeclasDoTeclado(const QStringList& teclas) { SaidaFerramentaX("xdotool", QStringList{"key"} + teclas); }

void DigitaNoCampo(QLineEdit* edit, const QString& texto) {
  FocaPeloMouse(edit);
  QStringList teclas{"End"};
  // One BackSpace for each character, after End: "abc" sends End and three BackSpace in a single
  // xdotool call.
  for (qsizetype i = 0; i < edit->text().size(); ++i) teclas << "BackSpace";
  TeclasDoTeclado(teclas);
  // The old text must be gone before typing starts, or the comparison with the new text below
  // could not hold.
  EsperaAte([&] { return edit->text().isEmpty(); }, 10000);
  if (texto.isEmpty()) return;
  DigitaNoTeclado(texto);
  EsperaAte([&] { return edit->text() == texto; }, 10000);
}

GerenteDeJanelas::GerenteDeJanelas() {
  processo_.start("openbox", {"--sm-disable"});
  // Started is not enough: the manager is ready once it has announced itself on the root window,
  // which is what the property shows.
  pronto_ =
      processo_.waitForStarted(20000) &&
      EsperaAte(
          [] {
            return SaidaFerramentaX("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
          },
          30000);
}

GerenteDeJanelas::~GerenteDeJanelas() {
  processo_.terminate();
  // Waits for the real end, because an X server takes one window manager at a time and the next
  // object starts its own openbox.
  if (!processo_.waitForFinished(20000)) {
    processo_.kill();
    processo_.waitForFinished();
  }
}

bool CaixaAberta() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMessageBox*>(w) && w->isVisible()) return true;
  return false;
}

RespostaPeloMouse::RespostaPeloMouse() {
  // The timer fires only while events are processed, so a box is answered from inside its own
  // modal loop.
  QObject::connect(&vigia_, &QTimer::timeout, [this] { Procura(); });
  vigia_.start(50);
}

void RespostaPeloMouse::Procura() {
  // Responde can wait for many seconds; a tick that comes meanwhile must not start on another box
  // or the same one.
  if (ocupado_) return;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* caixa = qobject_cast<QMessageBox*>(w);
    if (!caixa || !caixa->isVisible() || vistas_.contains(caixa)) continue;
    ocupado_ = true;
    // Marked before it is answered, so a box is handled once. The pointers become null when their
    // box is deleted, so a new box at the same address still counts as new.
    vistas_ << caixa;
    Responde(caixa);
    ocupado_ = false;
    // One box per tick: the list of widgets was taken before Responde, and widgets in it may have
    // been deleted since.
    return;
  }
}

void RespostaPeloMouse::Responde(QMessageBox* caixa) {
  // The box can be closed and deleted during any of the waits below, so its texts are copied first
  // and the guarded pointer is tested again after each wait.
  const QPointer<QMessageBox> viva(caixa);
  MensagemNaTela m;
  m.Titulo = caixa->windowTitle();
  m.Texto = caixa->text();
  // Shown once the window manager keeps it in its stack; a stack still settling gets its time.
  EsperaAte([&] { return viva && PilhaDoGerente().contains(IdNoServidor(viva)); }, 30000);
  m.NoTopo = EsperaAte([&] { return NoTopoDaPilha(viva); }, 10000);
  if (viva) {
    QAbstractButton* botao = nullptr;
    if (!Botoes.isEmpty()) {
      // The text is used up even if no button has it. It must match exactly, with the '&' of the
      // shortcut, as in "&Não".
      const QString texto = Botoes.takeFirst();
      for (QAbstractButton* b : viva->buttons())
        if (b->text() == texto) botao = b;
    }
    if (!botao) botao = viva->defaultButton();
    if (!botao) botao = viva->buttons().value(0);
    // Clicked where the X server has it (Qt may not know yet where the manager put it), and
    // clicked again while it stays, as a user does, where the button is by then (its box may still
    // be laying it out).
    m.Respondida = EsperaAte(
        [&] {
          // Each round reads the origin again, clicks, and gives the box 3 seconds to go, so there
          // are about ten clicks at most in the 30 seconds.
          if (!viva || !viva->isVisible()) return true;
          CliqueDoMouse(OrigemNaTela(viva) + botao->mapTo(viva, botao->rect().center()));
          return EsperaAte([&] { return !viva || !viva->isVisible(); }, 3000);
        },
        30000);
    // Respondida is already set, so it stays false for a box closed this way.
    if (viva && viva->isVisible()) botao->click();
  }
  // Added last, so a test that waits for Mensagens to fill knows the box has been dealt with.
  Mensagens << m;
}
