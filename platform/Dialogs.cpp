#include "Dialogs.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>

#include "CommonFolders.h"

namespace {

Respondedor& RespondedorAtual() {
  static Respondedor respondedor;
  return respondedor;
}

QWidget* PaiOuAtiva(QWidget* pai) { return pai ? pai : QApplication::activeWindow(); }

// File dialogs start in the program's data folder: no folder, or a file or folder name without a
// folder of its own, is taken from there.
QString PastaInicial(const QString& pasta) {
  if (QDir::isAbsolutePath(pasta)) return pasta;
  try {
    const QString dados = PastaDadosVoran();
    return pasta.isEmpty() ? dados : dados + "/" + pasta;
  } catch (const std::runtime_error&) {
    return pasta;  // a data folder that cannot be made: the dialog's own start
  }
}

struct Botao {
  int id;
  QMessageBox::StandardButton padrao;
  const char* texto;
};

QList<Botao> BotoesDe(TipoBotoes botoes) {
  const Botao ok{IDOK, QMessageBox::Ok, "OK"};
  const Botao cancelar{IDCANCEL, QMessageBox::Cancel, "Cancelar"};
  const Botao anular{IDABORT, QMessageBox::Abort, "&Anular"};
  const Botao repetir{IDRETRY, QMessageBox::Retry, "&Repetir"};
  const Botao ignorar{IDIGNORE, QMessageBox::Ignore, "&Ignorar"};
  const Botao sim{IDYES, QMessageBox::Yes, "&Sim"};
  const Botao nao{IDNO, QMessageBox::No, "&Não"};
  switch (botoes) {
    case MB_OKCANCEL:
      return {ok, cancelar};
    case MB_ABORTRETRYIGNORE:
      return {anular, repetir, ignorar};
    case MB_YESNOCANCEL:
      return {sim, nao, cancelar};
    case MB_YESNO:
      return {sim, nao};
    case MB_RETRYCANCEL:
      return {repetir, cancelar};
    case MB_OK:
      break;
  }
  return {ok};
}

QMessageBox::Icon IconeQt(IconeDialogo icone) {
  switch (icone) {
    case IconeDialogo::Informacao:
      return QMessageBox::Information;
    case IconeDialogo::Aviso:
      return QMessageBox::Warning;
    case IconeDialogo::Erro:
      return QMessageBox::Critical;
    case IconeDialogo::Pergunta:
      return QMessageBox::Question;
    case IconeDialogo::Nenhum:
      break;
  }
  return QMessageBox::NoIcon;
}

QColor CorQt(TColor cor) { return QColor(GetRValue(cor), GetGValue(cor), GetBValue(cor)); }

RespostaTeste Pergunta(PerguntaDialogo pergunta) { return RespondedorAtual()(pergunta); }

PerguntaDialogo PerguntaMensagem(const QString& texto, const QString& titulo, TipoBotoes botoes,
                                 IconeDialogo icone, int padrao) {
  PerguntaDialogo pergunta;
  pergunta.tipo = PerguntaDialogo::Tipo::Mensagem;
  pergunta.texto = texto;
  pergunta.titulo = titulo;
  pergunta.botoes = botoes;
  pergunta.icone = icone;
  pergunta.padrao = padrao;
  return pergunta;
}

// The answer of a message box left with Escape.
int RespostaEscape(TipoBotoes botoes) {
  switch (botoes) {
    case MB_OK:
      return IDOK;
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    case MB_YESNO:
      return IDNO;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
      break;
  }
  return IDCANCEL;
}

// Ends a modal window: a dialog is cancelled and, when its own rules refuse that, its loop ends anyway.
void EncerraModal(QWidget* janela) {
  auto* dialogo = qobject_cast<QDialog*>(janela);
  if (!dialogo) {
    janela->close();
    return;
  }
  QPointer<QDialog> vivo(dialogo);
  dialogo->reject();
  if (vivo && vivo->isVisible()) vivo->QDialog::done(QDialog::Rejected);
}

// While the dialogs are ended, ends each modal dialog as it opens (once its loop runs).
class TFimDosDialogos : public QObject {
 protected:
  bool eventFilter(QObject* alvo, QEvent* evento) override {
    if (evento->type() == QEvent::Show)
      if (auto* dialogo = qobject_cast<QDialog*>(alvo); dialogo && dialogo->isWindow() && dialogo->isModal())
        QTimer::singleShot(0, dialogo, [dialogo] {
          if (dialogo->isVisible()) EncerraModal(dialogo);
        });
    return false;
  }
};

// The states a window steps aside and comes back in.
constexpr Qt::WindowStates EstadosDaJanela = Qt::WindowMaximized | Qt::WindowFullScreen;

// A window kept on top of the others now (its window may be let down from that layer for a while),
// shown and not minimized.
bool NoTopo(const QWidget* janela) {
  const QWindow* nativa = janela->windowHandle();
  const Qt::WindowFlags flags = nativa ? nativa->flags() : janela->windowFlags();
  return janela->isVisible() && !janela->isMinimized() && !janela->isModal() &&
         (flags & Qt::WindowStaysOnTopHint) && janela->windowType() != Qt::Popup &&
         janela->windowType() != Qt::ToolTip;
}

// A modal window is shown above the window, as its own for the window system.
bool ModalAcima(const QWidget* janela) {
  const QWindow* nativa = janela->windowHandle();
  if (!nativa) return false;
  for (const QWidget* modal : QApplication::topLevelWidgets())
    if (modal->isVisible() && modal->isModal() && modal->windowHandle() &&
        modal->windowHandle()->transientParent() == nativa)
      return true;
  return false;
}

// The notices up now (MostraAviso).
QList<QPointer<QMessageBox>> avisosNaTela;

// Each notice up comes again above every window, after what the window system was asked so far.
void ErgueAvisos() {
  avisosNaTela.removeIf([](const QPointer<QMessageBox>& a) { return !a; });
  for (const QPointer<QMessageBox>& aviso : avisosNaTela)
    if (aviso->isVisible()) aviso->raise();
}

// The keyboard goes to the window at once, straight from the X server, not through the window
// manager, which takes its time and keeps its own idea of who should have it.
void DaOTeclado(const QWidget* janela) {
  if (!janela || !janela->isVisible() || janela->isMinimized() || !janela->windowHandle() ||
      QGuiApplication::platformName() != QLatin1String("xcb"))
    return;
  const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return;
  xcb_set_input_focus(x11->connection(), XCB_INPUT_FOCUS_PARENT,
                      static_cast<xcb_window_t>(janela->windowHandle()->winId()), XCB_CURRENT_TIME);
  xcb_flush(x11->connection());
}

std::unique_ptr<TFimDosDialogos> fimDosDialogos;
// The notices passed over while the dialogs are ended.
QList<std::function<void()>> avisosRetidos;

}  // namespace

void EncerraDialogos(const QList<QPointer<QWidget>>& poupados) {
  if (!fimDosDialogos) {
    fimDosDialogos = std::make_unique<TFimDosDialogos>();
    if (qApp) qApp->installEventFilter(fimDosDialogos.get());
  }
  for (QWidget* ultimo = nullptr; QWidget* menu = QApplication::activePopupWidget(); ultimo = menu) {
    if (menu == ultimo) break;  // a popup that does not close
    menu->close();
  }
  QList<QPointer<QWidget>> modais;
  for (QWidget* janela : QApplication::topLevelWidgets())
    if (janela->isVisible() && janela->isModal() && !poupados.contains(janela)) modais.append(janela);
  for (const QPointer<QWidget>& janela : modais)
    if (janela && janela->isVisible()) EncerraModal(janela);
}

void RetomaDialogos(bool mostraAvisos) {
  fimDosDialogos.reset();
  const QList<std::function<void()>> avisos = std::exchange(avisosRetidos, {});
  if (mostraAvisos)
    for (const std::function<void()>& mostra : avisos) mostra();
}

bool DialogosEncerrados() { return fimDosDialogos != nullptr; }

TJanelasAfastadas::TJanelasAfastadas(QWidget* dono) : dono_(dono ? dono->window() : nullptr) {
  const QWidget* propria = dono_;
  for (QWidget* janela : QApplication::topLevelWidgets()) {
    // A window a modal window is shown above stays: the dialog comes up above that modal window.
    if (!NoTopo(janela) || ModalAcima(janela)) continue;
    bool dela = false;
    for (const QWidget* w = propria; w && !dela; w = w->parentWidget()) dela = w->window() == janela;
    if (dela) continue;
    // Its place without the frame: the frame's size may not be known yet when the window has just shown.
    afastadas_.append({janela, janela->geometry().topLeft(), janela->windowState() & EstadosDaJanela});
    janela->hide();
  }
}

TJanelasAfastadas::~TJanelasAfastadas() {
  // A splash that gave way to a question has done its part: the program is up behind it.
  for (const Afastada& a : afastadas_) {
    if (!a.janela || a.janela->windowType() == Qt::SplashScreen) continue;
    const Qt::WindowStates estado = a.janela->windowState();
    if ((estado & EstadosDaJanela) != a.estado)
      a.janela->setWindowState((estado & ~EstadosDaJanela) | a.estado);
    // Shown without taking the keyboard, which stays with the window the dialog was opened from (the
    // window system is told so by the native window's property).
    QWindow* nativa = a.janela->windowHandle();
    if (nativa) nativa->setProperty("_q_showWithoutActivating", true);
    a.janela->show();
    if (nativa) nativa->setProperty("_q_showWithoutActivating", QVariant());
    // A normal window that places itself as it shows stays where it was. A maximized or full-screen
    // one is not moved: a window manager takes a move for the end of that state.
    if (a.estado == Qt::WindowNoState && a.janela->geometry().topLeft() != a.posicao)
      a.janela->setGeometry(QRect(a.posicao, a.janela->size()));
  }
  // A window shown again is activated by the window system: the keyboard goes back to the window the
  // dialog was opened from.
  if (!afastadas_.isEmpty() && dono_ && dono_->isVisible() && !dono_->isMinimized()) dono_->activateWindow();
}

namespace {

// A window of its own (not a dialog, a progress form or a splash) kept on top by its flags.
bool PropriaNoTopo(const QWidget* janela) {
  return janela->windowType() == Qt::Window && (janela->windowFlags() & Qt::WindowStaysOnTopHint);
}

// Input reaching a window while the program counts none active: the window system's focus came back
// to a window that already had it (a dialog gone before the program saw the focus leave), which sends
// no focus event. That window is the active one again.
void RetomaJanelaAtiva(QObject* alvo) {
  if (QApplication::activeWindow()) return;
  const auto* controle = qobject_cast<QWidget*>(alvo);
  if (!controle) return;
  QWidget* janela = controle->window();
  if (!janela->isVisible() || janela->isMinimized() || (janela->windowFlags() & Qt::WindowDoesNotAcceptFocus) ||
      janela->windowType() == Qt::Popup || janela->windowType() == Qt::ToolTip)
    return;
  if (const QWidget* modal = QApplication::activeModalWidget(); modal && modal != janela) return;
  QApplication::setActiveWindow(janela);
}

// An application-modal window showing while a window kept on top is up belongs, for the window
// system, to that window (its transient parent), so that it comes up in its layer, above it; hidden,
// it belongs again to the window it had. It blocks every other window all the same.
// While a window modal toward its owner is up (a review window), the windows of their own kept on
// top (the report editor), shown then or later, are let down from that layer: the window opened comes
// up above them and each comes forward when it is used. They are kept on top again when the last of
// those windows hides. Input reaching a window while none is active makes it active (RetomaJanelaAtiva).
class TFiltroModaisNoTopo : public QObject {
 protected:
  bool eventFilter(QObject* alvo, QEvent* evento) override {
    if (evento->type() == QEvent::KeyPress || evento->type() == QEvent::MouseButtonPress) {
      RetomaJanelaAtiva(alvo);
      return false;
    }
    if (evento->type() != QEvent::Show && evento->type() != QEvent::Hide) return false;
    auto* janela = qobject_cast<QWidget*>(alvo);
    if (!janela || !janela->isWindow() || !janela->windowHandle()) return false;
    const bool mostrada = evento->type() == QEvent::Show;
    // A window kept on top, shown again, once mapped is not above the notices.
    if (mostrada && !qobject_cast<QMessageBox*>(janela) && !janela->isModal() &&
        (janela->windowFlags() & Qt::WindowStaysOnTopHint))
      QTimer::singleShot(0, qApp, ErgueAvisos);
    if (mostrada && janela->isModal()) DevolveAoFechar(janela);
    switch (janela->windowModality()) {
      case Qt::ApplicationModal:
        if (mostrada)
          DaDono(janela);
        else
          DevolveDono(janela->windowHandle());
        break;
      case Qt::WindowModal:
        abertas_.removeIf(
            [janela](const QPointer<QWidget>& a) { return !a || a == janela || !a->isVisible(); });
        if (mostrada) {
          abertas_.append(janela);
          for (QWidget* outra : QApplication::topLevelWidgets())
            if (outra->isVisible() && PropriaNoTopo(outra)) Baixa(outra);
        } else if (abertas_.isEmpty()) {
          Ergue();
        }
        break;
      case Qt::NonModal:
        abertas_.removeIf([](const QPointer<QWidget>& a) { return !a || !a->isVisible(); });
        if (mostrada && PropriaNoTopo(janela) && !abertas_.isEmpty()) Baixa(janela);
        break;
    }
    return false;
  }

 private:
  void DaDono(QWidget* modal) {
    QWindow* nativa = modal->windowHandle();
    donos_.removeIf([](const Dono& d) { return !d.modal; });
    if (std::any_of(donos_.cbegin(), donos_.cend(), [nativa](const Dono& d) { return d.modal == nativa; }) ||
        (modal->windowFlags() & Qt::WindowStaysOnTopHint))
      return;
    for (QWidget* janela : QApplication::topLevelWidgets())
      if (janela != modal && NoTopo(janela)) {
        donos_.append(Dono{nativa, nativa->transientParent(), QApplication::activeWindow()});
        nativa->setTransientParent(janela->windowHandle());
        return;
      }
  }

  // As a modal window hides, the window it was opened from has the keyboard before the window system
  // sees it go: a key typed at once after reaches that window, not the one the manager would choose
  // (the window kept on top it was attached to, a window shown again meanwhile).
  static void DevolveAoFechar(QWidget* modal) {
    QWidget* abriu = QApplication::activeWindow();
    if ((!abriu || abriu == modal) && modal->parentWidget()) abriu = modal->parentWidget()->window();
    if (!abriu || abriu == modal) return;
    // Its window turns visible just after the Show event: the change awaited is the one that hides it.
    auto ligacao = std::make_shared<QMetaObject::Connection>();
    *ligacao =
        QObject::connect(modal->windowHandle(), &QWindow::visibleChanged, modal,
                         [modal, abriu = QPointer<QWidget>(abriu), ligacao](bool visivel) {
                           if (visivel) return;
                           QObject::disconnect(*ligacao);
                           // Another modal window up keeps it.
                           for (const QWidget* outra : QApplication::topLevelWidgets())
                             if (outra != modal && outra != abriu && outra->isVisible() && outra->isModal())
                               return;
                           DaOTeclado(abriu);
                         });
  }

  // The window system gives the keyboard to the owner it knew, the window kept on top: it goes back to
  // the window the modal window was opened from.
  void DevolveDono(QWindow* nativa) {
    const auto dado =
        std::find_if(donos_.begin(), donos_.end(), [nativa](const Dono& d) { return d.modal == nativa; });
    if (dado == donos_.end()) return;
    nativa->setTransientParent(dado->anterior);
    const QPointer<QWidget> abriu = dado->abriu;
    donos_.erase(dado);
    if (abriu && abriu->isVisible() && !abriu->isMinimized()) abriu->activateWindow();
  }

  // Only the window system's flags change: the widget keeps its own, and stays shown.
  void Baixa(QWidget* janela) {
    QWindow* nativa = janela->windowHandle();
    if (!nativa || !(nativa->flags() & Qt::WindowStaysOnTopHint)) return;
    nativa->setFlags(nativa->flags() & ~Qt::WindowStaysOnTopHint);
    baixadas_.append(nativa);
  }

  void Ergue() {
    for (const QPointer<QWindow>& nativa : std::exchange(baixadas_, {}))
      if (nativa) nativa->setFlags(nativa->flags() | Qt::WindowStaysOnTopHint);
    ErgueAvisos();
  }

  // The modal windows given a window kept on top as owner, with the owner they had and the window
  // active as they showed.
  struct Dono {
    QPointer<QWindow> modal, anterior;
    QPointer<QWidget> abriu;
  };
  QList<Dono> donos_;
  // The windows modal toward their owner that are up, and the windows let down meanwhile.
  QList<QPointer<QWidget>> abertas_;
  QList<QPointer<QWindow>> baixadas_;
};

}  // namespace

TModaisAcimaDoTopo::TModaisAcimaDoTopo() : filtro_(std::make_unique<TFiltroModaisNoTopo>()) {
  qApp->installEventFilter(filtro_.get());
}

TModaisAcimaDoTopo::~TModaisAcimaDoTopo() = default;

int MostraModalAoDono(QDialog& janela) {
  if (janela.parentWidget()) janela.setWindowModality(Qt::WindowModal);
  return janela.exec();
}

void MostraAoRetomar(std::function<void()> mostra) {
  if (DialogosEncerrados()) avisosRetidos.append(std::move(mostra));
}

int MostraMensagem(const QString& texto, const QString& titulo, TipoBotoes botoes, IconeDialogo icone,
                   int padrao, QWidget* pai) {
  if (DialogosEncerrados()) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(titulo), texto.toUtf8().constData());
    if (botoes == MB_OK)
      MostraAoRetomar([texto, titulo, icone, padrao, dono = QPointer<QWidget>(pai)] {
        MostraMensagem(texto, titulo, MB_OK, icone, padrao, dono);
      });
    return RespostaEscape(botoes);
  }
  const TJanelasAfastadas afastadas(PaiOuAtiva(pai));
  if (RespondedorAtual()) return Pergunta(PerguntaMensagem(texto, titulo, botoes, icone, padrao)).botao;

  QMessageBox caixa(IconeQt(icone), titulo, texto, QMessageBox::NoButton, PaiOuAtiva(pai));
  caixa.setTextFormat(Qt::PlainText);
  const QList<Botao> lista = BotoesDe(botoes);
  QList<std::pair<QAbstractButton*, int>> ids;
  for (const Botao& b : lista) {
    QPushButton* botao = caixa.addButton(b.padrao);
    botao->setText(QString::fromUtf8(b.texto));
    ids.append({botao, b.id});
    if (b.id == padrao) caixa.setDefaultButton(botao);
  }
  if (!caixa.defaultButton()) caixa.setDefaultButton(static_cast<QPushButton*>(ids.first().first));
  // Escape answers Cancel when there is one, OK on a lone OK; otherwise Qt's choice.
  for (const auto& [botao, id] : ids)
    if (id == IDCANCEL || lista.size() == 1) caixa.setEscapeButton(botao);
  caixa.exec();
  for (const auto& [botao, id] : ids)
    if (caixa.clickedButton() == botao) return id;
  return RespostaEscape(botoes);  // closed without a button
}

void MostraAviso(const QString& texto, const QString& titulo, IconeDialogo icone, QWidget* pai) {
  if (DialogosEncerrados()) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(titulo), texto.toUtf8().constData());
    MostraAoRetomar(
        [texto, titulo, icone, dono = QPointer<QWidget>(pai)] { MostraAviso(texto, titulo, icone, dono); });
    return;
  }
  if (RespondedorAtual()) {
    PerguntaDialogo pergunta = PerguntaMensagem(texto, titulo, MB_OK, icone, 0);
    pergunta.espera = false;
    Pergunta(pergunta);
    return;
  }
  auto* caixa = new QMessageBox(IconeQt(icone), titulo, texto, QMessageBox::Ok, PaiOuAtiva(pai));
  caixa->setTextFormat(Qt::PlainText);
  caixa->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
  caixa->setAttribute(Qt::WA_DeleteOnClose);
  caixa->setWindowModality(Qt::NonModal);
  // It never takes the keyboard, shown or clicked: the keys typed go on to the window they were meant
  // for. Kept on top, and owned for the window system by a window kept on top that is up (the report
  // editor), it comes up above every window, and again above a window kept on top shown or lifted later.
  caixa->setAttribute(Qt::WA_ShowWithoutActivating);
  caixa->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
  caixa->setWindowFlag(Qt::WindowStaysOnTopHint);
  caixa->winId();
  for (QWidget* janela : QApplication::topLevelWidgets())
    if (janela != caixa && NoTopo(janela) && janela->windowHandle()) {
      caixa->windowHandle()->setTransientParent(janela->windowHandle());
      break;
    }
  avisosNaTela.append(caixa);
  caixa->show();
}

bool InstalaTraducaoQt() {
  static QTranslator traducao;
  if (!traducao.isEmpty()) return true;
  if (!traducao.load(QLocale(QLocale::Portuguese, QLocale::Brazil), "qtbase", "_",
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  return QCoreApplication::installTranslator(&traducao);
}

QString FiltroQt(const QString& filtro) {
  if (!filtro.contains('|')) return filtro;
  const QStringList partes = filtro.split('|');
  QStringList filtros;
  for (qsizetype i = 0; i + 1 < partes.size(); i += 2) {
    QString padroes = partes[i + 1];
    padroes.replace(';', ' ');
    padroes.replace("*.*", "*");
    filtros << partes[i] + " (" + padroes + ")";
  }
  return filtros.join(";;");
}

QString EscolheArquivoParaAbrir(const QString& titulo, const QString& filtro, const QString& pasta,
                                QWidget* pai) {
  if (DialogosEncerrados()) return {};
  const TJanelasAfastadas afastadas(PaiOuAtiva(pai));
  if (RespondedorAtual()) {
    PerguntaDialogo pergunta;
    pergunta.tipo = PerguntaDialogo::Tipo::AbrirArquivo;
    pergunta.texto = filtro;
    pergunta.titulo = titulo;
    pergunta.pasta = PastaInicial(pasta);
    return Pergunta(pergunta).texto;
  }
  return QFileDialog::getOpenFileName(PaiOuAtiva(pai), titulo, PastaInicial(pasta), FiltroQt(filtro));
}

QString EscolheArquivoParaSalvar(const QString& titulo, const QString& filtro, const QString& pasta,
                                 QWidget* pai, const QString& extensaoPadrao) {
  if (DialogosEncerrados()) return {};
  const TJanelasAfastadas afastadas(PaiOuAtiva(pai));
  if (RespondedorAtual()) {
    PerguntaDialogo pergunta;
    pergunta.tipo = PerguntaDialogo::Tipo::SalvarArquivo;
    pergunta.texto = filtro;
    pergunta.titulo = titulo;
    pergunta.pasta = PastaInicial(pasta);
    return Pergunta(pergunta).texto;
  }
  QFileDialog dialogo(PaiOuAtiva(pai), titulo, PastaInicial(pasta), FiltroQt(filtro));
  dialogo.setAcceptMode(QFileDialog::AcceptSave);
  dialogo.setFileMode(QFileDialog::AnyFile);
  dialogo.setDefaultSuffix(extensaoPadrao);
  if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return {};
  return dialogo.selectedFiles().first();
}

QString EscolhePasta(const QString& titulo, const QString& pasta, QWidget* pai) {
  if (DialogosEncerrados()) return {};
  const TJanelasAfastadas afastadas(PaiOuAtiva(pai));
  if (RespondedorAtual()) {
    PerguntaDialogo pergunta;
    pergunta.tipo = PerguntaDialogo::Tipo::Pasta;
    pergunta.titulo = titulo;
    pergunta.pasta = pasta;
    return Pergunta(pergunta).texto;
  }
  return QFileDialog::getExistingDirectory(PaiOuAtiva(pai), titulo, pasta);
}

bool EscolheCor(TColor& cor, QWidget* pai) {
  if (DialogosEncerrados()) return false;
  const TJanelasAfastadas afastadas(PaiOuAtiva(pai));
  if (RespondedorAtual()) {
    PerguntaDialogo pergunta;
    pergunta.tipo = PerguntaDialogo::Tipo::Cor;
    pergunta.cor = cor;
    const RespostaTeste resposta = Pergunta(pergunta);
    if (resposta.aceito) cor = resposta.cor;
    return resposta.aceito;
  }
  const QColor escolhida = QColorDialog::getColor(CorQt(cor), PaiOuAtiva(pai));
  if (!escolhida.isValid()) return false;
  cor = RGB(escolhida.red(), escolhida.green(), escolhida.blue());
  return true;
}

bool EscolheImpressora(QString& impressora, const QList<ImpressoraDisponivel>& impressoras, QWidget* pai) {
  if (DialogosEncerrados()) return false;
  const TJanelasAfastadas afastadas(PaiOuAtiva(pai));
  if (RespondedorAtual()) {
    PerguntaDialogo pergunta;
    pergunta.tipo = PerguntaDialogo::Tipo::Impressora;
    pergunta.texto = impressora;
    const RespostaTeste resposta = Pergunta(pergunta);
    if (resposta.aceito && !resposta.texto.isEmpty()) impressora = resposta.texto;
    return resposta.aceito;
  }
  QDialog dialogo(PaiOuAtiva(pai));
  dialogo.setWindowTitle(QStringLiteral("Configurar Impressão"));
  auto* lista = new QComboBox(&dialogo);
  lista->setObjectName("pComboBoxImpressora");
  for (const ImpressoraDisponivel& i : impressoras) lista->addItem(i.nome);
  auto* tipo = new QLabel(&dialogo);
  tipo->setObjectName("pLabelTipo");
  auto* local = new QLabel(&dialogo);
  local->setObjectName("pLabelLocal");
  auto* estado = new QLabel(&dialogo);
  estado->setObjectName("pLabelEstado");
  // The lines below the list describe the printer it shows.
  const auto descreve = [tipo, local, estado, &impressoras](int i) {
    const bool ha = i >= 0 && i < impressoras.size();
    tipo->setText(ha ? impressoras[i].tipo : QString());
    local->setText(ha ? impressoras[i].local : QString());
    estado->setText(ha ? impressoras[i].estado : QString());
  };
  QObject::connect(lista, &QComboBox::currentIndexChanged, &dialogo, descreve);
  lista->setCurrentIndex(std::max(0, static_cast<int>(lista->findText(impressora))));
  descreve(lista->currentIndex());
  auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialogo);
  botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
  QObject::connect(botoes, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
  QObject::connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
  auto* campos = new QFormLayout;
  campos->addRow(QStringLiteral("Impressora:"), lista);
  campos->addRow(QStringLiteral("Tipo:"), tipo);
  campos->addRow(QStringLiteral("Local:"), local);
  campos->addRow(QStringLiteral("Estado:"), estado);
  auto* layout = new QVBoxLayout(&dialogo);
  layout->addLayout(campos);
  layout->addWidget(botoes);
  if (dialogo.exec() != QDialog::Accepted) return false;
  impressora = lista->currentText();
  return true;
}

bool EscolheFonte(QFont& fonte, TColor& cor, QWidget* pai) {
  if (DialogosEncerrados()) return false;
  const TJanelasAfastadas afastadas(PaiOuAtiva(pai));
  if (RespondedorAtual()) {
    PerguntaDialogo pergunta;
    pergunta.tipo = PerguntaDialogo::Tipo::Fonte;
    pergunta.texto = fonte.toString();
    pergunta.cor = cor;
    const RespostaTeste resposta = Pergunta(pergunta);
    if (resposta.aceito && !resposta.texto.isEmpty()) fonte.fromString(resposta.texto);
    if (resposta.aceito) cor = resposta.cor;
    return resposta.aceito;
  }
  static const struct {
    const char* nome;
    TColor cor;
  } cores[] = {
      {"Preto", clBlack},       {"Marrom", clMaroon},  {"Verde", clGreen},        {"Verde-oliva", clOlive},
      {"Azul-marinho", clNavy}, {"Roxo", clPurple},    {"Azul-petróleo", clTeal}, {"Cinza", clGray},
      {"Prata", clSilver},      {"Vermelho", clRed},   {"Verde-limão", clLime},   {"Amarelo", clYellow},
      {"Azul", clBlue},         {"Fúcsia", clFuchsia}, {"Azul-piscina", clAqua},  {"Branco", clWhite}};
  QDialog dialogo(PaiOuAtiva(pai));
  dialogo.setWindowTitle(QStringLiteral("Fonte"));
  auto* fontes = new QFontDialog(fonte, &dialogo);
  fontes->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog | QFontDialog::ScalableFonts);
  fontes->setWindowFlags(Qt::Widget);
  auto* listaCores = new QComboBox(&dialogo);
  for (const auto& c : cores) {
    QPixmap amostra(16, 16);
    amostra.fill(CorQt(c.cor));
    listaCores->addItem(QIcon(amostra), QString::fromUtf8(c.nome), static_cast<uint>(c.cor));
  }
  const int atual = listaCores->findData(static_cast<uint>(cor));
  if (atual < 0) listaCores->addItem(CorQt(cor).name(), static_cast<uint>(cor));
  listaCores->setCurrentIndex(atual < 0 ? listaCores->count() - 1 : atual);
  auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialogo);
  QObject::connect(botoes, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
  QObject::connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
  auto* linhaCor = new QFormLayout;
  linhaCor->addRow(QStringLiteral("Cor:"), listaCores);
  auto* layout = new QVBoxLayout(&dialogo);
  layout->addWidget(fontes);
  layout->addLayout(linhaCor);
  layout->addWidget(botoes);
  if (dialogo.exec() != QDialog::Accepted) return false;
  fonte = fontes->currentFont();
  cor = listaCores->currentData().toUInt();
  return true;
}

void InstalaRespondedor(Respondedor respondedor) { RespondedorAtual() = std::move(respondedor); }

RespondedorFila::RespondedorFila() : anterior_(RespondedorAtual()) {
  InstalaRespondedor([this](const PerguntaDialogo& pergunta) {
    perguntas_.append(pergunta);
    // A notice with only OK does not take an answer queued for a question: a notice the test did
    // not foresee leaves the answers to the questions it did.
    const bool soOk = pergunta.tipo == PerguntaDialogo::Tipo::Mensagem && pergunta.botoes == MB_OK;
    if (!fila_.isEmpty() && !(soOk && fila_.first().botao != IDOK)) return fila_.takeFirst();
    if (soOk) avisos_.append(pergunta);
    RespostaTeste resposta;
    resposta.cor = pergunta.cor;
    return resposta;
  });
}

RespondedorFila::~RespondedorFila() { InstalaRespondedor(std::move(anterior_)); }

void RespondedorFila::Responde(int botao) {
  RespostaTeste resposta;
  resposta.botao = botao;
  fila_.append(resposta);
}

void RespondedorFila::Responde(const RespostaTeste& resposta) { fila_.append(resposta); }

QStringList RespondedorFila::Textos() const {
  QStringList textos;
  for (const PerguntaDialogo& p : perguntas_) textos << p.texto;
  return textos;
}
