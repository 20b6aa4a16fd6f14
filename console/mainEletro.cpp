// The ECG module of the main window: start-up, monitoring, live traces and acquisition events.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EsperaEventos.h"
#include "ServicosJanelas.h"
#include "TCanalECG.h"
#include "TConfiguracaoEletro.h"
#include "TEletroUSB.h"
#include "TPanel.h"
#include "TRitmo.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"

namespace {
constexpr int TentativasEletroCabo = 4;
constexpr int CodigoEventoRegistro = 250;
constexpr int CodigoEventoRitmo = 251;
constexpr int CodigoEventoFC = 254;
}  // namespace

// The first USB module is the only kind this system connects; the automatic
// choice (0) and kind 1 try it, the other kinds report that no module was found.
int TpJanelaMonitorECG::ConectaEletro() {
  const int versao = config_.VersaoEletro != 0 ? config_.VersaoEletro : config_.VersaoEletroAtual;
  if (versao != 0 && versao != 1) return ErroNaoEncontrado;
  int erro = ErroNaoEncontrado;
  for (int tentativa = 0; tentativa < TentativasEletroCabo; ++tentativa) {
    if (tentativa > 0) {
      eletro_.reset();
      EsperaProcessandoEventos(200);
    }
    eletro_ = std::make_unique<TEletroUSB>(TConfiguracaoEletro::DasConfiguracoes(config_));
    erro = eletro_->CodigoErro();
    if (erro == ErroEletroOk) {
      eletro_->SetIntervaloLeitura(config_.IntervaloTimerEletro);
      eletro_->SetJanelaNotificada(this);
      QThread::msleep(100);
      eletro_->Sincroniza();
      erro = eletro_->CodigoErro();
      if (erro == ErroEletroOk) {
        QThread::msleep(100);
        eletro_->Comando(ComandoAposSincronia);
        QThread::msleep(100);
        eletro_->LeInformacoes();
        erro = eletro_->CodigoErro();
      }
      if (erro == ErroEletroOk) {
        QThread::msleep(100);
        eletro_->Calibra();
        erro = eletro_->CodigoErro();
      }
    }
    if (erro == ErroEletroOk || erro == ErroTempoInformacoes || erro == ErroCalibracao || erro == ErroCarregador)
      break;
  }
  return erro;
}

void TpJanelaMonitorECG::IniciaEletro() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  eletro_.reset();
  const int erro = ConectaEletro();
  QApplication::restoreOverrideCursor();
  if (erro != ErroEletroOk) {
    MostraMensagem(eletro_ ? eletro_->GetMensagemErro() : TEletro::MensagemErro(erro), "Atenção!", MB_OK,
                   IconeDialogo::Nenhum, 0, this);
    eletro_.reset();
    SemEletro = true;
    if (auto* b = qobject_cast<QPushButton*>(Controle("pSpeedButtonMonitor"))) b->setChecked(false);
    return;
  }
  config_.VersaoEletroAtual = 1;
  if (config_.ArquivoRegistro) config_.ArquivoRegistro->WriteInteger("Geral", "Versao Eletro Atual", 1);
  eletro_->SetModoJY(config_.TempoAposY_MedidaST);
  eletro_->SetCanalRitmo(config_.NumeroCanalRitmo);
  eletro_->Comando(ComandoSinalNormal);
  if (config_.Simulador != 0) eletro_->Comando(ComandoSimulador);
  eletro_->DefinePrioridadeTracado(config_.PrioridadeTracado);
  eletro_->SetRitmoOnLine(pRitmoOnLine);
  SemEletro = false;
}

void TpJanelaMonitorECG::CriaCanais(bool comEletro) {
  if (!comEletro) {
    for (const char* nome : {"pBotaoControles", "pCheckBoxRegistroAutomatico", "pCheckBoxImpressaoOnLine",
                             "pSpeedButtonBase", "pSpeedButtonCongelar", "pMenuItemVelocidade", "pMenuItemTendencias",
                             "pMenuItemMedidas", "pMenuItemMedias", "pToolbarButtonTendencias",
                             "pToolbarButtonMedias", "pToolbarButtonMedidas"})
      Habilita(nome, false);
    return;
  }
  canaisECG_.clear();
  for (int c = 0; c < 13; ++c) {
    canaisECG_.push_back(std::make_unique<TCanalECG>(config_.NomeCanal13Derivacoes[c], c, painelRitmo_, 0,
                                                     static_cast<TColor>(static_cast<int>(config_.CanalTela[c]))));
  }
  canaisECG_[12]->AlteraCanal(config_.NumeroCanalRitmo);
  for (int c : {0, 6, 12}) canaisECG_[c]->LigaBarraApagadora(config_.EspessuraBarraApagadora);
  DistribuiCanais();
  IniciaMonitorizacao();
}

// Live traces on their panels for the lead layout: 0..5 left, 6..11 right (3 leads: 0, 1 and 6 left), 12 below.
void TpJanelaMonitorECG::DistribuiCanais() {
  if (canaisECG_.empty()) return;
  const bool tres = config_.NumeroDerivacoes == 3;
  const auto coloca = [](TCanalECG& canal, TPanel* painel, int numerador, int denominador) {
    canal.AlteraPainel(painel);
    canal.AlteraLinhaDeBase(painel->height() * numerador / denominador);
  };
  if (tres) {
    const int ordem[] = {0, 1, 6};
    for (int i = 0; i < 3; ++i) coloca(*canaisECG_[ordem[i]], painelEsquerdo_, 2 * i + 1, 6);
  } else {
    for (int c = 0; c < 12; ++c) coloca(*canaisECG_[c], c < 6 ? painelEsquerdo_ : painelDireito_, 2 * (c % 6) + 1, 12);
  }
  coloca(*canaisECG_[12], painelRitmo_, 2, 3);
  painelDireito_->setVisible(!tres);
}

void TpJanelaMonitorECG::IniciaMonitorizacao() {
  if (SemEletro) {
    IniciaEletro();
    LayoutDerivacoesAtual = -1;
    CriaCanais(!SemEletro);
    if (modo_ == MODO_OCIOSO) {
      modo_ = -1;
      MudaModo(MODO_OCIOSO);
    }
    return;
  }
  for (auto& canal : canaisECG_) canal->RestauraCaneta();
  DesenhaAmostra();
  for (const char* nome : {"pSpeedButtonMonitor"}) {
    auto* b = qobject_cast<QPushButton*>(Controle(nome));
    b->setChecked(true);
    b->setToolTip("Parar ECG");
  }
  if (modo_ == MODO_EXAME)
    for (const char* nome : {"pBotaoRegistroCurto", "pBotaoRegistroLongo", "pBotaoRegistroDeRepouso", "pBotaoNota"})
      Habilita(nome, true);
  eletro_->LeInformacoes();
  if (eletro_->CodigoErro() != ErroEletroOk) {
    qobject_cast<QPushButton*>(Controle("pSpeedButtonMonitor"))->setChecked(false);
    return;
  }
  eletro_->Comando(ComandoIniciar);
  timerTela_->start();
}

void TpJanelaMonitorECG::ParaMonitorizacao() {
  if (SemEletro || !eletro_ || !eletro_->AquisicaoRodando()) return;
  eletro_->Comando(ComandoPausar);
  timerTela_->stop();
  DesenhaAmostra();
  auto* b = qobject_cast<QPushButton*>(Controle("pSpeedButtonMonitor"));
  b->setChecked(false);
  b->setToolTip("Iniciar ECG");
  if (modo_ == MODO_EXAME)
    for (const char* nome : {"pBotaoRegistroCurto", "pBotaoRegistroLongo", "pBotaoRegistroDeRepouso", "pBotaoNota"})
      Habilita(nome, false);
  for (auto& canal : canaisECG_) {
    canal->ApagaBarra();
    canal->ZeraPontos();
  }
}

void TpJanelaMonitorECG::pSpeedButtonMonitorClick() {
  auto* b = qobject_cast<QPushButton*>(Controle("pSpeedButtonMonitor"));
  if (b->isChecked()) {
    IniciaMonitorizacao();
    return;
  }
  if (MostraMensagem("Deseja realmente suspender a aquisição?", "Atenção!", MB_YESNO, IconeDialogo::Pergunta, 0,
                     this) != IDYES) {
    b->setChecked(true);
    return;
  }
  ParaMonitorizacao();
}

// The display samples the acquisition thread left in its ring, drawn on the GUI thread.
void TpJanelaMonitorECG::DesenhaAmostra() {
  if (!eletro_ || canaisECG_.empty()) return;
  TSinalEletro::AmostraTela amostra;
  const bool tres = config_.NumeroDerivacoes == 3;
  while (eletro_->PegaAmostraTela(amostra)) {
    if (tres) {
      for (int c : {0, 1, 6}) canaisECG_[c]->AdicionaAmostra(amostra.data());
    } else {
      for (int c = 0; c < 12; ++c) canaisECG_[c]->AdicionaAmostra(amostra.data());
    }
    if (Velocidade50) {
      alternaRitmo_ = !alternaRitmo_;
      if (!alternaRitmo_) continue;
    }
    canaisECG_[12]->AdicionaAmostra(amostra.data());
  }
}

void TpJanelaMonitorECG::TrataMensagemEletro(int codigo, int valor) {
  switch (codigo) {
    case CodigoEventoRitmo:
      if (!pRitmoOnLine) break;
      pRitmoOnLine->GravaRegistro();
      if (!pRitmoOnLine->FaixaAtiva) {
        Habilita("pToolbarButtonRitmo", true);
        Habilita("pMenuItemRitmo", true);
      }
      break;
    case CodigoEventoFC:
      if (modo_ == MODO_REVISAO) break;
      FrequenciaCardiaca = FCAtual = valor;
      TextoControle("pLabelFC", QString::number(valor));
      break;
    case CodigoEventoRegistro:
    default:
      break;
  }
}
