// Treadmill control of the main window: the driver, the speed and grade entries,
// the ramp ticks and the restart of a lost treadmill.
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "ControlesConsole.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "DvlTimer.h"
#include "EntradaDecimal.h"
#include "Numbers.h"
#include "RegrasEsteira.h"
#include "TEntradaNumerica.h"
#include "TEsteira.h"
#include "frmEsteira.h"
#include "frmK300.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"

// A new driver on the configured port and model, disabled.
void TpJanelaMonitorECG::CriaEsteira() {
  esteira_ = new TEsteira(this);
  // A port lost under automatic control stops the clock (and with it the belt commands).
  esteira_->OnFalha = [this](TEsteira*, FalhaEsteira falha) {
    if (falha == FalhaEsteira::PortaPerdida && CronometroRodando())
      dm_.Protege(this, [this] { pBotaoIniciaParaCronoClick(); });
  };
  esteira_->OnResposta = [](TEsteira* sender, const std::uint8_t* bytes, int quantidade) {
    if (pFrmK300) pFrmK300->TrataResposta(sender, bytes, quantidade);
  };
  esteira_->SetPorta(config_.PortaSerial);
  esteira_->SetModelo(config_.Modelo);
  config_.VelocidadeMaximaEsteira = esteira_->VelocidadeMaxima();
  config_.InclinacaoMaximaEsteira = esteira_->InclinacaoMaxima();
  config_.ConfereRecuperacaoNoModelo();
}

void TpJanelaMonitorECG::AbreEsteiraConfigurada() {
  if (!esteira_->Abre())
    MostraMensagem(QString("A porta serial de comunicação com a esteira ( COM%1 ) não pode ser aberta.\n"
                           "Certifique-se de que ela se encontra instalada corretamente\n"
                           "e que não esteja sendo usada por um outro dispositivo.")
                       .arg(esteira_->NumeroPorta()),
                   "Atenção!", MB_OK, IconeDialogo::Aviso, 0, this);
}

void TpJanelaMonitorECG::AbreEsteira() {
  CriaEsteira();
  QAction* kelvanor = Acao("pMenuItemKelvanor300");
  if (config_.TipoErgometro != 0 || !config_.ControleAutomatico) {
    kelvanor->setVisible(false);
    return;
  }
  kelvanor->setVisible(config_.Modelo == ESTEIRA_KELVANOR_300 && config_.LubrificacaoAutomatica);
  AbreEsteiraConfigurada();
}

// The notice of a treadmill that stopped answering, last in the console's controls, and its check.
void TpJanelaMonitorECG::CriaAvisoEsteira() {
  QWidget* controles = Controle("pBotaoRegistroPressao")->parentWidget();
  NovoAviso(controles, "pLabelEsteiraSemResposta", "A esteira não está respondendo.");
  timerRespostaEsteira_ = new QTimer(this);
  timerRespostaEsteira_->setInterval(1000);
  connect(timerRespostaEsteira_, &QTimer::timeout, this,
          [this] { dm_.Protege(this, [this] { VerificaRespostaEsteira(); }); });
  timerRespostaEsteira_->start();
}

// The driver notes when the treadmill under automatic control stops answering, and a valid answer
// clears it; the console only reads that here, on its own thread.
void TpJanelaMonitorECG::VerificaRespostaEsteira() {
  const bool semResposta =
      esteira_ && config_.TipoErgometro == 0 && config_.ControleAutomatico && esteira_->SemResposta();
  QWidget* aviso = Controle("pLabelEsteiraSemResposta");
  if (aviso->isHidden() == semResposta) aviso->setVisible(semResposta);
}

// The holds of the treadmill panel are released; the panel's toggles show it at once.
void TpJanelaMonitorECG::SoltaSegurasEsteira() {
  LimitacaoAtiva = VelRepousoAtiva = false;
  if (pFrmEsteira) pFrmEsteira->MostraSeguras();
}

// The panel's "&Avançar estágio": on only while a stage protocol has a next stage to go to.
void TpJanelaMonitorECG::HabilitaAvancarEstagio(bool habilitado) {
  if (pFrmEsteira) pFrmEsteira->pBotaoAvancaEstagio->setEnabled(habilitado);
}

// The recovery speed and grade never go above what the treadmill model takes.
void TpJanelaMonitorECG::LimitaTreinoAoModelo() {
  const float velocidade = config_.VelocidadeMaximaEsteira, inclinacao = config_.InclinacaoMaximaEsteira;
  if (velocidade > 0 && VelocidadeTreino > velocidade) {
    VelocidadeTreino = velocidade;
    TextoControle("pEditVelocidade", FormatFloat("#0.0", ExibeMph() ? velocidade * MilhasPorKm : velocidade));
  }
  if (inclinacao > 0 && InclinacaoTreino > inclinacao) {
    InclinacaoTreino = inclinacao;
    TextoControle("pEditInclinacao", FormatFloat("#0.0", inclinacao));
  }
}

// ---------------------------------------------------------------- entries

bool TpJanelaMonitorECG::FiltroEntradasEsteira(QObject* alvo, QEvent* e) {
  const bool velocidade = alvo == Controle("pEditVelocidade");
  if (!velocidade && alvo != Controle("pEditInclinacao")) return false;
  // A text that is not a number is reported against the entry, which gets the value in force back.
  const auto sai = [this, velocidade, alvo] {
    dm_.Protege(alvo, [&] {
      if (velocidade)
        pEditVelocidadeExit();
      else
        pEditInclinacaoExit();
    });
  };
  if (e->type() == QEvent::FocusOut) {
    // A message box or menu taking the focus is not leaving the entry.
    if (!SaidaDaEntrada(static_cast<QFocusEvent*>(e)->reason())) return false;
    sai();
    return false;
  }
  if (e->type() != QEvent::KeyPress) return false;
  const auto* tecla = static_cast<QKeyEvent*>(e);
  if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
    sai();
    return true;
  }
  return FiltraTeclaEntradaEsteira(qobject_cast<QLineEdit*>(alvo), tecla);
}

void TpJanelaMonitorECG::pEditVelocidadeExit() {
  auto* edit = qobject_cast<QLineEdit*>(Controle("pEditVelocidade"));
  const bool bicicleta = config_.TipoErgometro != 0;
  dm_.TextoAnteriorEdit = TextoVelocidadeEmVigor(VelocidadeTreino, bicicleta, config_.UnidadeVelocidade);
  const double numero = StrToFloat(edit->text());
  const TEntradaEsteira r = AvaliaEntradaVelocidade(numero, VelocidadeTreino, bicicleta, config_.UnidadeVelocidade,
                                                    esteira_ ? esteira_->VelocidadeMaxima() : 0);
  // The previous text is back before the message takes the focus (whose loss runs this again).
  edit->setText(r.Texto);
  if (!r.Aceita) {
    MostraMensagem(r.Mensagem, "Voran", MB_OK, IconeDialogo::Erro, 0, this);
    return;
  }
  VelocidadeTreino = r.Valor;
  if (!bicicleta && CronometroRodando() && esteira_) {
    esteira_->SetVelocidade(VelocidadeTreino);
    AtualizaLinhasEsteira(false, false, false);
  }
  AtualizaPotenciaEmVigor();
}

void TpJanelaMonitorECG::pEditInclinacaoExit() {
  auto* edit = qobject_cast<QLineEdit*>(Controle("pEditInclinacao"));
  dm_.TextoAnteriorEdit = TextoInclinacaoEmVigor(InclinacaoTreino);
  const double numero = StrToFloat(edit->text());
  const TEntradaEsteira r = AvaliaEntradaInclinacao(numero, InclinacaoTreino, config_.InclinacaoMaximaEsteira);
  edit->setText(r.Texto);
  if (!r.Aceita) {
    MostraMensagem(r.Mensagem, "Voran", MB_OK, IconeDialogo::Erro, 0, this);
    return;
  }
  InclinacaoTreino = r.Valor;
  if (CronometroRodando() && esteira_) esteira_->SetInclinacao(InclinacaoTreino);
  AtualizaLinhasEsteira(false, false, false);
  AtualizaPotenciaEmVigor();
}

// ---------------------------------------------------------------- ramp ticks (timer thread)

void TpJanelaMonitorECG::OnTimerRampaVelocidade() {
  const TParametrosRampa& p = ParametrosRampa;
  float valor = VelocidadeRampa;
  if (config_.TipoErgometro != 0) {
    if (!PassoRampaCarga(valor, p.CargaFinal, p.PassosCarga)) return;
    VelocidadeRampa = CargaAtual = valor;
  } else {
    if (!esteira_ || !PassoRampaVelocidade(valor, p.VelocidadeFinal, p.PassosVelocidade, esteira_->VelocidadeMaxima()))
      return;
    VelocidadeRampa = valor;
    esteira_->SetVelocidade(valor);
  }
  QMetaObject::invokeMethod(this, [this] { AtualizaPainelRampa(); }, Qt::QueuedConnection);
}

void TpJanelaMonitorECG::OnTimerRampaInclinacao() {
  const TParametrosRampa& p = ParametrosRampa;
  float valor = InclinacaoRampa;
  if (!esteira_ ||
      !PassoRampaInclinacao(valor, p.InclinacaoFinal, p.PassosInclinacao, config_.InclinacaoMaximaEsteira))
    return;
  InclinacaoRampa = valor;
  esteira_->SetInclinacao(valor);
  QMetaObject::invokeMethod(this, [this] { AtualizaPainelRampa(); }, Qt::QueuedConnection);
}

// The status line after a ramp step, on the GUI thread.
void TpJanelaMonitorECG::AtualizaPainelRampa() {
  if (config_.TipoErgometro == 0)
    AtualizaLinhasEsteira(true, false, false);
  else
    AtualizaCargaBicicleta();
}

// ---------------------------------------------------------------- restart

void TpJanelaMonitorECG::ReiniciarEsteira() {
  if (!esteira_) return;
  const std::uint8_t sonda = 0;
  const int resultado = esteira_->EnviaComandoK300(&sonda, 1);
  if (resultado != ENVIO_PORTA_PERDIDA && resultado != ENVIO_PORTA_INUTILIZAVEL) return;
  // No ramp tick may reach the driver being released; the clock's start resumes the ramp.
  PausaRampa();
  if (resultado == ENVIO_PORTA_PERDIDA) QThread::msleep(static_cast<unsigned long>(PausaReinicioEsteiraMs));
  delete esteira_;
  esteira_ = nullptr;
  CriaEsteira();
  if (config_.TipoErgometro == 0 && config_.ControleAutomatico) AbreEsteiraConfigurada();
}

// ---------------------------------------------------------------- ramp protocol

// Entering exercise with a ramp protocol: the ramp dialog gives the initial values,
// the finals and the seconds per step.
void TpJanelaMonitorECG::PreparaRampa(int faseAnterior) {
  const bool bicicleta = config_.TipoErgometro != 0;
  if (!estagios_.isEmpty()) {
    const QString& tempo = estagios_.first().Tempo;
    IntervaloRegistroRampa = (tempo.mid(0, 2) + tempo.mid(3, 2)).toInt();
  }
  const bool relogio = CronometroRodando();
  if (relogio) timerCronometro_->Desabilitar();
  TParametrosRampa p;
  if (faseAnterior == 20) {
    if (bicicleta) {
      p.CargaInicial = VelocidadeTreino;
    } else {
      p.VelocidadeInicial = VelocidadeTreino;
      p.InclinacaoInicial = InclinacaoTreino;
    }
  }
  if (JanelasConsole().ProtocoloRampa) JanelasConsole().ProtocoloRampa(this, p);
  if (relogio) timerCronometro_->Habilitar();
  ParametrosRampa = p;
  if (bicicleta) {
    timerRampaVelocidade_->AjustarFiIntervalo(IntervaloRampaMs(p.SegundosPorPassoCarga));
    VelocidadeRampa = p.CargaInicial;
    MostraPaginaFase(0);
    TextoControle("pLabelManobraEstagio", "Estágio");
    TextoControle("pEditFase", "Esforço");
    TextoControle("pEditNomeProtocolo", nomeProtocolo_);
    Habilita("pBotaoProximoEstagio", false);
    Habilita("pBotaoEstagioAnterior", false);
  } else {
    timerRampaVelocidade_->AjustarFiIntervalo(IntervaloRampaMs(p.SegundosPorPassoVelocidade));
    timerRampaInclinacao_->AjustarFiIntervalo(IntervaloRampaMs(p.SegundosPorPassoInclinacao));
    VelocidadeRampa = p.VelocidadeInicial;
    InclinacaoRampa = p.InclinacaoInicial;
    MostraPaginaFase(1);
    HabilitaAvancarEstagio(false);
    SoltaSegurasEsteira();
  }
  FixaProtocoloPadrao();
  if (bicicleta) CargaAtual = VelocidadeRampa;
  const bool rodando = CronometroRodando() && modo_ == MODO_EXAME;
  HabilitaBotoesRampa(rodando);
  if (rodando) {
    if (!bicicleta) {
      if (esteira_) {
        esteira_->SetVelocidade(VelocidadeRampa);
        esteira_->SetInclinacao(InclinacaoRampa);
      }
      EstadoEsteira = "Ativa";
    }
    IniciaRampa();
  } else if (!bicicleta) {
    EstadoEsteira = "Parada";
  }
  // The ramp's first load or speed is in force from now on, as after each of its steps.
  if (bicicleta)
    AtualizaCargaBicicleta();
  else
    AtualizaLinhasEsteira(true, true, true);
}

// The ramp timers run again (a timer without a step, interval 0, does not start).
void TpJanelaMonitorECG::IniciaRampa() {
  if (!timerRampaVelocidade_->Habilitado()) timerRampaVelocidade_->Habilitar();
  if (config_.TipoErgometro == 0 && !timerRampaInclinacao_->Habilitado()) timerRampaInclinacao_->Habilitar();
}
