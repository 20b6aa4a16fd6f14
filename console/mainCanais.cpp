// Channel names and gain labels of the main window: the lead buttons beside the
// traces, the names of the exam on screen and the gains of the module.
#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "Canvas.h"
#include "CoresRotulosCanais.h"
#include "DataModuleTolvex.h"
#include "LayoutFluxo.h"
#include "TCanalECG.h"
#include "TEletro.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"

namespace {
// Suffix of the button panel and gain label of each channel; 12 is the rhythm strip.
constexpr const char* SufixosCanaisConsole[13] = {"DI", "DII", "DIII", "AVR", "AVL", "AVF", "V1",
                                                  "V2", "V3", "V4", "V5", "V6", "Ritmo"};
}  // namespace

// A column of lead buttons, each with its gain label and units, for channels primeiro..primeiro+quantos-1.
QWidget* TpJanelaMonitorECG::CriaBotoesCanais(QWidget* pai, const QString& nome, int primeiro, int quantos) {
  auto* coluna = new QWidget(pai);
  coluna->setObjectName(nome);
  auto* vertical = new QVBoxLayout(coluna);
  vertical->setContentsMargins(0, 0, 0, 0);
  vertical->setSpacing(0);
  for (int c = primeiro; c < primeiro + quantos; ++c) {
    auto* painel = new QWidget(coluna);
    painel->setObjectName(QString("pPanel") + SufixosCanaisConsole[c]);
    // The lead button over one line of gain and unit, so that six panels fit a short screen.
    auto* linhas = new QGridLayout(painel);
    linhas->setContentsMargins(0, 0, 0, 0);
    linhas->setSpacing(0);
    QPushButton* botao = NovoBotao(painel, QString("pBotaoConfiguraCanal%1").arg(c), {});
    botao->setProperty("Tag", c);
    linhas->addWidget(botao, 0, 0, 1, 2);
    auto* ganho = new QLabel(painel);
    Registra(QString("pLabelSensibilidade") + SufixosCanaisConsole[c], ganho);
    ganho->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    linhas->addWidget(ganho, 1, 0);
    auto* unidades = new QLabel("mm/mV", painel);
    unidades->setObjectName(QString("pLabelUnidade") + SufixosCanaisConsole[c]);
    linhas->addWidget(unidades, 1, 1);
    linhas->setRowStretch(2, 1);
    vertical->addWidget(painel, 1);
  }
  return coluna;
}

// The heart-rate channel's name beside each heart-rate display: detail bar, upper bar, graphs page.
void TpJanelaMonitorECG::CriaRotulosCanalFC() {
  const struct {
    const char* display;
    const char* rotulo;
  } rotulos[] = {{"pLabelFC", "pLabelCanalFCMediaBarraEsq"},
                 {"pLabelFCBarraSuperior", "pLabelNomeCanalFCMediaBarraSup"},
                 {"pPanelHR", "pLabelNomeCanalFCMediaGraficos"}};
  for (const auto& r : rotulos) {
    QWidget* display = Controle(r.display);
    QLayout* linha = display->parentWidget()->layout();
    auto* nome = new QLabel(display->parentWidget());
    nome->setAlignment(Qt::AlignCenter);
    Registra(r.rotulo, nome);
    const int depois = linha->indexOf(display) + 1;
    if (auto* fluxo = dynamic_cast<TLayoutFluxo*>(linha))
      fluxo->InsereWidget(depois, nome);
    else
      qobject_cast<QBoxLayout*>(linha)->insertWidget(depois, nome);
  }
}

// The heart-rate channel labels show the name of that channel's live trace.
void TpJanelaMonitorECG::AtualizaNomeCanalFC() {
  const TCanalECG* canal = CanalDaFaixa(config_.NumeroCanalFCMedia);
  if (!canal) return;
  for (const char* rotulo :
       {"pLabelCanalFCMediaBarraEsq", "pLabelNomeCanalFCMediaBarraSup", "pLabelNomeCanalFCMediaGraficos"})
    TextoControle(rotulo, canal->PegaNome());
}

void TpJanelaMonitorECG::CorDoTexto(QLabel* rotulo, const QColor& cor) {
  QPalette p = rotulo->palette();
  p.setColor(QPalette::WindowText, cor);
  rotulo->setPalette(p);
}

void TpJanelaMonitorECG::MostraGanho(QLabel* ganho, QLabel* unidade, int canal) {
  ganho->setText(QString::number(eletro_->GetGanho(canal)));
  const QColor cor = ParaQColor(CorContrasteRotulos(static_cast<TColor>(static_cast<int>(config_.CorDoFundoDoEletro))));
  for (QLabel* l : {ganho, unidade})
    if (l) CorDoTexto(l, cor);
}

// Each gain label shows its channel's gain in mm/mV; names and measure values stay readable on the window's colour.
void TpJanelaMonitorECG::AtualizaRotulosCanais() {
  if (SemEletro || !eletro_) return;
  const auto janela = static_cast<TColor>(static_cast<int>(config_.CorDoFundoDoEletro));
  const int derivacoes = config_.NumeroDerivacoes;
  const auto mostra = [&](const QString& sufixo, int canal) {
    if (auto* ganho = qobject_cast<QLabel*>(Controle("pLabelSensibilidade" + sufixo)))
      MostraGanho(ganho, ganho->parentWidget()->findChild<QLabel*>("pLabelUnidade" + sufixo), canal);
  };
  mostra("DI", 0);
  mostra("DII", 1);
  if (derivacoes == 3) {
    mostra("DIII", 6);
  } else {
    for (int c = 2; c < 12; ++c) mostra(SufixosCanaisConsole[c], c);
  }
  mostra("Ritmo", derivacoes == 13 ? 12 : static_cast<int>(config_.NumeroCanalRitmo));

  const auto corDe = [](const QLabel* l) { return DeQColor(l->palette().color(QPalette::WindowText)); };
  const auto* nomeDI = qobject_cast<QLabel*>(Controle("pStaticTextDI"));
  if (nomeDI && corDe(nomeDI) == janela)
    for (const QString& nome : RotulosNomesCanais())
      if (auto* l = qobject_cast<QLabel*>(Controle(nome))) CorDoTexto(l, ParaQColor(CorContrasteRotulos(janela)));
  for (const QString& nome : RotulosValoresMedidas(derivacoes))
    if (auto* l = qobject_cast<QLabel*>(Controle(nome))) CorDoTexto(l, ParaQColor(CorValorMedida(corDe(l), janela)));
  AtualizaNomeCanalFC();
}
