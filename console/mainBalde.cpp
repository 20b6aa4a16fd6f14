// Monitor-page trace controls: repaint of the trace boxes and the paint bucket.
#include <QCursor>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "MedidasTela.h"
#include "TCanalECG.h"
#include "TCanalPanel.h"
#include "TPanel.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"

namespace {
// A left click on a colour swatch.
class MainBaldeCliqueAmostra : public QObject {
 public:
  MainBaldeCliqueAmostra(std::function<void()> clique, QObject* dono) : QObject(dono), clique_(std::move(clique)) {}
  bool eventFilter(QObject* alvo, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
      if (auto* w = qobject_cast<QWidget*>(alvo); w && w->isEnabled()) clique_();
      return true;
    }
    return QObject::eventFilter(alvo, e);
  }

 private:
  std::function<void()> clique_;
};
}  // namespace

void TpJanelaMonitorECG::CriaBalde() {
  // Repaint of a trace box: each of its traces once in the background colour, once in its own.
  const auto repinta = [this](TPanel* painel, std::initializer_list<int> canais) {
    painel->OnPaint = [this, painel, canais = std::vector<int>(canais)](TPanel*) {
      if (SemEletro) return;
      for (int c : canais) {
        if (config_.NumeroDerivacoes == 3 && painel == painelEsquerdo_ && c > 1 && c != 6) continue;
        TCanalECG* canal = CanalDaFaixa(c);
        if (!canal || canal->Painel() != painel) continue;
        canal->UsaCorDeFundo();
        canal->RestauraCaneta();
      }
    };
  };
  repinta(painelEsquerdo_, {6, 5, 4, 3, 2, 1, 0});
  repinta(painelDireito_, {11, 10, 9, 8, 7, 6});
  repinta(painelRitmo_, {12});

  // The monitor page's bucket and swatch in the detail bar, the graphs page's after its strips.
  auto* graficos = new QWidget(Controle("pPanelECGGraficos"));
  graficos->setObjectName("pPanelBaldeGraficos");
  new QVBoxLayout(graficos);
  graficos->layout()->setContentsMargins(0, 0, 0, 0);
  Controle("pPanelECGGraficos")->layout()->addWidget(graficos);
  for (const char* nome : {"pBotaoBalde", "pBotaoBaldeGraficos"}) {
    QPushButton* b = NovoBotao(nome == QString("pBotaoBalde") ? barraDetalhes_ : graficos, nome, "Balde");
    b->setCheckable(true);
    b->setToolTip("Colorir o traçado");
    Liga(nome, [this, n = QString(nome)] { pBotaoBaldeClick(n); }, [] { return bool(JanelasConsole().CorDoTracado); });
  }
  for (const char* nome : {"pPanelCorTracado", "pPanelCorTracadoGraficos"}) {
    QWidget* pai = nome == QString("pPanelCorTracado") ? barraDetalhes_ : graficos;
    auto* cor = new QLabel(pai);
    cor->setFixedSize(20, 20);
    cor->setAutoFillBackground(true);
    cor->setToolTip("Selecionar Cor do Traçado");
    Registra(nome, cor);
    pai->layout()->addWidget(cor);
    const auto clique = [this] { dm_.Protege(this, [this] { pPanelCorTracadoClick(); }); };
    cor->installEventFilter(new MainBaldeCliqueAmostra(clique, cor));
    PintaPainel(nome, clYellow);
  }
  static_cast<QVBoxLayout*>(graficos->layout())->addStretch(1);
}

// The colour dialog, preset to the swatch's colour; a confirmed colour goes to both swatches.
void TpJanelaMonitorECG::pPanelCorTracadoClick() {
  auto cor = static_cast<TColor>(Controle("pPanelCorTracado")->property("Color").toUInt());
  if (!EscolheCor(cor, this)) return;
  for (const char* nome : {"pPanelCorTracado", "pPanelCorTracadoGraficos"}) PintaPainel(nome, cor);
}

void TpJanelaMonitorECG::pBotaoBaldeClick(const QString& nome) {
  auto* clicado = qobject_cast<QPushButton*>(Controle(nome));
  auto* outro = qobject_cast<QPushButton*>(Controle(nome == "pBotaoBalde" ? "pBotaoBaldeGraficos" : "pBotaoBalde"));
  const bool baixo = clicado->isChecked();
  outro->setChecked(baixo);
  ondeAplicarCor_ = -1;
  if (baixo) {
    const auto& janela = JanelasConsole().CorDoTracado;
    const int escolha = janela ? janela(this) : -1;
    if (escolha < 0) {
      clicado->setChecked(false);
      outro->setChecked(false);
      return;
    }
    ondeAplicarCor_ = escolha;
  }
  QList<QWidget*> alvos = {painelEsquerdo_, painelRitmo_, painelDireito_, Controle("pPanelCorTracado"),
                           Controle("pPanelCorTracadoGraficos"), this};
  for (int k = 1; k <= 3; ++k)
    if (QWidget* caixa = telas_->widget(1)->findChild<QWidget*>(QString("pPanelCanal%1Graficos").arg(k)))
      alvos << caixa;
  for (QWidget* w : alvos) {
    if (baixo)
      w->setCursor(Qt::CrossCursor);
    else
      w->unsetCursor();
  }
}

// A click on a trace box while the bucket is down colours the lead under it (tag: 0 left, 1 right,
// 2 rhythm strip, 3..5 the graphs-page strips).
void TpJanelaMonitorECG::pPaintBoxEsquerdoMouseDown(int tag, int y) {
  auto* balde = qobject_cast<QPushButton*>(Controle("pBotaoBalde"));
  if (!balde->isChecked() || ondeAplicarCor_ < 0) return;
  const int n = config_.NumeroDerivacoes;
  int c = 0;
  if (tag >= 3)
    c = n == 1 ? 0 : static_cast<int>(config_.CanalGrafico[tag - 3]);
  else if (tag == 2)
    c = config_.NumeroCanalRitmo;
  else
    c = CanalDoBalde(y, painelEsquerdo_->height(), tag, n == 3);
  if (c < 0 || c >= 13) return;
  const auto k = static_cast<TColor>(Controle("pPanelCorTracado")->property("Color").toUInt());
  if (ondeAplicarCor_ == 1 || ondeAplicarCor_ == 2) {
    config_.AlteracoesPendentes = true;
    config_.CanalPapel[c] = static_cast<int>(k);
  }
  if (ondeAplicarCor_ == 0 || ondeAplicarCor_ == 2) {
    config_.AlteracoesPendentes = true;
    config_.CanalTela[c] = static_cast<int>(k);
    PintaCanal(c);
  }
}

// The screen colour of lead c on its live trace and beats (the rhythm lead also on the strip,
// the CM5 beat and the doubled beat).
void TpJanelaMonitorECG::PintaCanal(int c) {
  if (SemEletro || canaisECG_.empty()) return;
  const auto k = static_cast<TColor>(static_cast<int>(config_.CanalTela[c]));
  const int n = config_.NumeroDerivacoes;
  CanalDaFaixa(c)->AlteraCor(k);
  if (TCanalPanel* m = Media(c)) {
    m->AlteraCor(k);
    m->Redesenha(false, 0, 0);
  }
  if (c == static_cast<int>(config_.NumeroCanalRitmo)) {
    if (n == 3 || n == 12) {
      canaisECG_[12]->AlteraCor(k);
      if (TCanalPanel* m = Media(12)) {
        m->AlteraCor(k);
        m->Redesenha(false, 0, 0);
      }
    }
    if (mediaDobrada_) {
      mediaDobrada_->AlteraCor(k);
      mediaDobrada_->Redesenha(false, 0, 0);
    }
  }
  painelEsquerdo_->Repinta();
  if (n == 12 || n == 13) painelDireito_->Repinta();
}
