#include "CentraJanela.h"

#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <optional>

QWidget* JanelaPrincipalVisivel() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
  return nullptr;
}

namespace {

// What a window goes over: the shown main window, else (when it has one and may take it) its owner,
// else the screen.
struct Alvo {
  QRect area;                           // the rectangle whose centre the window takes
  const QScreen* tela = nullptr;        // the screen it must lie in
  const QWidget* comMoldura = nullptr;  // a shown window whose frame a window not shown yet will have
};

std::optional<Alvo> AlvoDe(const QWidget* dono, bool semPrincipalFica) {
  if (const QWidget* principal = JanelaPrincipalVisivel())
    return Alvo{principal->geometry(), principal->screen(), principal};
  if (semPrincipalFica) return std::nullopt;
  if (dono) return Alvo{dono->window()->frameGeometry(), dono->screen(), dono->window()};
  const QScreen* tela = QGuiApplication::primaryScreen();
  return Alvo{tela ? tela->geometry() : QRect(0, 0, 800, 600), tela, nullptr};
}

void Posiciona(QWidget* janela, const QWidget* dono, bool semPrincipalFica) {
  const std::optional<Alvo> alvo = AlvoDe(dono, semPrincipalFica);
  if (!alvo) return;
  // What its layout asked for is applied first: the size it will have.
  if (QLayout* disposicao = janela->layout()) disposicao->activate();
  // Its frame as the window manager drew it, else (not framed yet) the frame of the window it goes over.
  // Until it has its frame, a window is moved by its inside.
  const auto moldura = [](const QWidget* w) {
    const QRect fora = w->frameGeometry(), dentro = w->geometry();
    return QMargins(dentro.left() - fora.left(), dentro.top() - fora.top(), fora.right() - dentro.right(),
                    fora.bottom() - dentro.bottom());
  };
  QMargins margens = moldura(janela);
  const bool emoldurada = !margens.isNull();
  if (!emoldurada && alvo->comMoldura && !(janela->windowFlags() & Qt::FramelessWindowHint))
    margens = moldura(alvo->comMoldura);
  const QSize tamanho = janela->size().grownBy(margens);
  QPoint canto(alvo->area.left() + alvo->area.width() / 2 - tamanho.width() / 2,
               alvo->area.top() + alvo->area.height() / 2 - tamanho.height() / 2);
  // A window larger than the room beside that centre moves in, so that it stays on its screen.
  if (alvo->tela) {
    const QRect area = alvo->tela->availableGeometry();
    canto.setX(std::max(area.left(), std::min(canto.x(), area.right() + 1 - tamanho.width())));
    canto.setY(std::max(area.top(), std::min(canto.y(), area.bottom() + 1 - tamanho.height())));
  }
  janela->move(emoldurada ? canto : canto + QPoint(margens.left(), margens.top()));
}

// Placed now, and again once the window's own show handling is done: what that handling shows or
// writes may still change its size.
void PosicionaAgoraEDepois(QWidget* janela, const QWidget* dono, bool semPrincipalFica) {
  Posiciona(janela, dono, semPrincipalFica);
  QTimer::singleShot(0, janela, [janela, dono = QPointer<const QWidget>(dono), semPrincipalFica] {
    if (janela->isVisible()) Posiciona(janela, dono, semPrincipalFica);
  });
}

// Places a window not shown yet when it is shown: by then it has its size.
class CentragemNaExibicao : public QObject {
 public:
  CentragemNaExibicao(QWidget* janela, const QWidget* dono, bool semPrincipalFica)
      : QObject(janela), janela_(janela), dono_(dono), semPrincipalFica_(semPrincipalFica) {
    setObjectName(Nome);
    janela->installEventFilter(this);
  }
  void Define(const QWidget* dono, bool semPrincipalFica) {
    dono_ = dono;
    semPrincipalFica_ = semPrincipalFica;
  }
  static constexpr const char* Nome = "CentragemNaExibicao";

 protected:
  bool eventFilter(QObject* alvo, QEvent* evento) override {
    if (alvo == janela_ && evento->type() == QEvent::Show) {
      janela_->removeEventFilter(this);
      setObjectName(QString());
      PosicionaAgoraEDepois(janela_, dono_, semPrincipalFica_);
      deleteLater();
    }
    return false;
  }

 private:
  QWidget* janela_;
  QPointer<const QWidget> dono_;
  bool semPrincipalFica_;
};

void Centra(QWidget* janela, const QWidget* dono, bool semPrincipalFica) {
  if (janela->isVisible()) {
    PosicionaAgoraEDepois(janela, dono, semPrincipalFica);
    return;
  }
  auto* pendente = janela->findChild<QObject*>(CentragemNaExibicao::Nome, Qt::FindDirectChildrenOnly);
  if (pendente)
    static_cast<CentragemNaExibicao*>(pendente)->Define(dono, semPrincipalFica);
  else
    new CentragemNaExibicao(janela, dono, semPrincipalFica);
}

}  // namespace

void CentraNaJanelaPrincipal(QWidget* janela) { Centra(janela, nullptr, true); }

void CentraNaJanela(QWidget* janela, QWidget* dono) { Centra(janela, dono, false); }
