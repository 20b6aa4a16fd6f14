// Channel names and gain labels of the main window: the lead buttons beside the
// traces, the names of the exam on screen and the gains of the module.
#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "Canvas.h"
#include "DataModuleTolvex.h"
#include "EDatabaseError.h"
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
    auto* linhas = new QVBoxLayout(painel);
    linhas->setContentsMargins(0, 0, 0, 0);
    QPushButton* botao = NovoBotao(painel, QString("pBotaoConfiguraCanal%1").arg(c), {});
    botao->setProperty("Tag", c);
    auto* ganho = new QLabel(painel);
    Registra(QString("pLabelSensibilidade") + SufixosCanaisConsole[c], ganho);
    auto* unidades = new QLabel("mm\nmV", painel);
    unidades->setObjectName(QString("pLabelUnidade") + SufixosCanaisConsole[c]);
    for (QLabel* l : {ganho, unidades}) {
      l->setAlignment(Qt::AlignCenter);
      linhas->addWidget(l);
    }
    vertical->addWidget(painel, 1);
  }
  return coluna;
}

// The names of the exam on screen (the settings' while idle) into the data module and every caption.
void TpJanelaMonitorECG::AtualizaNomesCanais() {
  TClientDataSet& erg = dm_.pTableErgometrias;
  if (modo_ == MODO_EXAME) {
    try {
      if (erg.State() == TDataSetState::dsBrowse) erg.Edit();
      for (int i = 0; i < 13; ++i)
        erg.FieldByName(QString("NOMECANAL%1_13DER").arg(i + 1)).SetAsString(config_.NomeCanal13Derivacoes[i]);
      for (int i = 0; i < 3; ++i)
        erg.FieldByName(QString("NOMECANAL%1_3DER").arg(i + 1)).SetAsString(config_.NomeCanal3Derivacoes[i]);
      erg.FieldByName("NOME1DERIVACAO").SetAsString(config_.Nome1Derivacao);
      erg.Post();
    } catch (const EDatabaseError& erro) {
      dm_.MostraErroBD(erro, &erg, "main.cpp", 3386);
      return;
    }
  }
  const bool doExame = modo_ != MODO_OCIOSO && erg.Active();
  const auto nome = [&](const QString& campo, const QString& configurado) {
    return doExame ? erg.FieldByName(campo).AsString() : configurado;
  };
  std::array<QString, 13>& nomes = dm_.NomesCanaisExame;
  nomes.fill({});
  const int derivacoes = config_.NumeroDerivacoes;
  if (derivacoes == 1) {
    nomes[0] = nome("NOME1DERIVACAO", config_.Nome1Derivacao);
  } else if (derivacoes == 3) {
    for (int i = 0; i < 3; ++i)
      nomes[static_cast<std::size_t>(i)] =
          nome(QString("NOMECANAL%1_3DER").arg(i + 1), config_.NomeCanal3Derivacoes[i]);
  } else {
    for (int i = 0; i < 13; ++i)
      nomes[static_cast<std::size_t>(i)] =
          nome(QString("NOMECANAL%1_13DER").arg(i + 1), config_.NomeCanal13Derivacoes[i]);
  }
  const int ritmo = config_.NumeroCanalRitmo;
  const int k = derivacoes == 3 && ritmo == 6 ? 2 : ritmo;
  if (k >= 0 && k < 13) nomes[12] = nomes[static_cast<std::size_t>(k)];

  if (derivacoes == 1) {
    TextoControle("pBotaoConfiguraCanalGraficos0", nomes[0]);
    TextoControle("pStaticTextNomeCanalGraficos", nomes[0]);
  } else if (derivacoes == 3) {
    const int tracos[] = {0, 1, 6};
    for (int i = 0; i < 3; ++i) {
      const QString& n = nomes[static_cast<std::size_t>(i)];
      if (TCanalECG* canal = CanalDaFaixa(tracos[i])) canal->AlteraNome(n);
      TextoControle(QString("pBotaoConfiguraCanal%1").arg(i), n);
      TextoControle(QString("pStaticTextNomeCanal%1").arg(i + 1), n);
    }
  } else {
    for (int c : {0, 1, 6})
      if (TCanalECG* canal = CanalDaFaixa(c)) canal->AlteraNome(nomes[static_cast<std::size_t>(c)]);
    for (int c = 0; c < 12; ++c) {
      const QString& n = nomes[static_cast<std::size_t>(c)];
      const QString sufixo = SufixosCanaisConsole[c];
      TextoControle(QString("pBotaoConfiguraCanal%1").arg(c), n);
      TextoControle("pLabelMedida" + sufixo, n);
      TextoControle("pStaticText" + sufixo, n);
    }
  }
  for (const char* rotulo : {"pBotaoConfiguraCanal12", "pLabelNomeCM5", "pStaticTextCM5"}) TextoControle(rotulo, nomes[12]);
  if (SemEletro || canaisECG_.empty()) return;
  canaisECG_[12]->AlteraNome(nomes[12]);
  AtualizaNomeCanalFC();
  if (derivacoes == 1) return;
  for (int i = 0; i < 3; ++i)
    if (TCanalECG* canal = CanalDaFaixa(config_.CanalGrafico[i]))
      TextoControle(QString("pBotaoConfiguraCanalGraficos%1").arg(i), canal->PegaNome());
  if (TCanalECG* canal = CanalDaFaixa(config_.CanalGrafico[0]))
    TextoControle("pStaticTextNomeCanalGraficos", canal->PegaNome());
}

// The heart-rate channel labels show the name of that channel's live trace.
void TpJanelaMonitorECG::AtualizaNomeCanalFC() {
  const TCanalECG* canal = CanalDaFaixa(config_.NumeroCanalFCMedia);
  if (!canal) return;
  for (const char* rotulo :
       {"pLabelCanalFCMediaBarraEsq", "pLabelNomeCanalFCMediaBarraSup", "pLabelNomeCanalFCMediaGraficos"})
    TextoControle(rotulo, canal->PegaNome());
}

// Each gain label shows its channel's gain in mm/mV, readable on the window's colour.
void TpJanelaMonitorECG::AtualizaRotulosCanais() {
  if (SemEletro || !eletro_) return;
  const bool fundoBranco = static_cast<int>(config_.CorDoFundoDoEletro) == 0xFFFFFF;
  const QColor contraste = fundoBranco ? Qt::black : Qt::white;
  const int derivacoes = config_.NumeroDerivacoes;
  const auto mostra = [&](const QString& sufixo, int canal) {
    auto* ganho = qobject_cast<QLabel*>(Controle("pLabelSensibilidade" + sufixo));
    if (!ganho) return;
    ganho->setText(QString::number(eletro_->GetGanho(canal)));
    QWidget* painel = ganho->parentWidget();
    for (QLabel* l : {ganho, painel->findChild<QLabel*>("pLabelUnidade" + sufixo)}) {
      if (!l) continue;
      QPalette p = l->palette();
      p.setColor(QPalette::WindowText, contraste);
      l->setPalette(p);
    }
  };
  mostra("DI", 0);
  mostra("DII", 1);
  if (derivacoes == 3) {
    mostra("DIII", 6);
  } else {
    for (int c = 2; c < 12; ++c) mostra(SufixosCanaisConsole[c], c);
  }
  mostra("Ritmo", derivacoes == 13 ? 12 : static_cast<int>(config_.NumeroCanalRitmo));
  AtualizaNomeCanalFC();
}
