// Phases, chronometer and protocol stages of the main window.
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <cmath>

#include "CommonFolders.h"
#include "ControlesConsole.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "DvlTimer.h"
#include "EDatabaseError.h"
#include "Numbers.h"
#include "ServicosJanelas.h"
#include "TEletro.h"
#include "TErgometria.h"
#include "TEsteira.h"
#include "TPaciente.h"
#include "TRitmo.h"
#include "WindowMessages.h"
#include "frmControles.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"

namespace {
// Speed in km/h, the unit SetVelocidade gets throughout; it equals 1.5 mph at 1.609344 km per
// mile. IniciaParaCrono sends it with grade 0 while VelRepousoAtiva holds.
constexpr float VelocidadeRepousoKmh = 2.414016f;
}

void TpJanelaMonitorECG::MostraPaginaFase(int pagina) { paginaFases_->setCurrentIndex(pagina); }

// Tries each widget kind in turn, since the text lives behind a different setter in each.
// qobject_cast gives null for a null pointer, so a null widget or one of another kind is passed
// over without an error.
void TpJanelaMonitorECG::TextoControle(const QString& nome, const QString& texto) {
  QWidget* w = Controle(nome);
  if (auto* e = qobject_cast<QLineEdit*>(w))
    e->setText(texto);
  else if (auto* l = qobject_cast<QLabel*>(w))
    l->setText(texto);
  else if (auto* b = qobject_cast<QPushButton*>(w))
    b->setText(texto);
  else if (auto* g = qobject_cast<QGroupBox*>(w))
    g->setTitle(texto);
}

// Reads back what TextoControle wrote, except for group boxes: for those, and for a null widget,
// the result is an empty string. Callers that need a number go through StrToFloatDef, so an empty
// text becomes 0.
QString TpJanelaMonitorECG::TextoDe(const QString& nome) const {
  QWidget* w = Controle(nome);
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<QPushButton*>(w)) return b->text();
  return {};
}

bool TpJanelaMonitorECG::ProtocoloRampa() const { return tipoProtocolo_ == "Rampa"; }
bool TpJanelaMonitorECG::EstagioEmMph() const { return tipoVelocidade_ == "mph"; }
// Both conditions must hold: a treadmill (TipoErgometro 0) and automatic control. The phase code
// uses this to choose between the treadmill pages and the plain stage page with its own buttons.
bool TpJanelaMonitorECG::EsteiraAutomatica() const {
  return config_.TipoErgometro == 0 && config_.ControleAutomatico;
}
bool TpJanelaMonitorECG::ExibeMph() const { return config_.UnidadeVelocidade == 0; }
bool TpJanelaMonitorECG::CronometroRodando() const { return timerCronometro_->Habilitado(); }
QString TpJanelaMonitorECG::TextoCronometroAtual() const { return TextoDe("pPanelCrono"); }

void TpJanelaMonitorECG::HabilitaControlesPressao(bool liga) {
  for (const char* nome : {"pBotaoRegistroPressao", "pBotaoPASAnterior", "pBotaoPASProxima", "pBotaoPADAnterior",
                           "pBotaoPADProxima", "pEditPAS", "pEditPAD"})
    Habilita(nome, liga);
}

// The console state the acquisition thread stores with each strip.
void TpJanelaMonitorECG::PublicaEstadoEletro() {
  // Every change of phase, stage, manoeuvre or clock state ends by calling this method, so what is
  // stored with a strip follows the console. Without an ECG object there is nobody to tell.
  if (!eletro_) return;
  TEntradaEstagioEletro e;
  e.Fase = Fase;
  e.IndiceManobra = IndiceManobra;
  // The index counts from 0 and the published number from 1: IndiceEstagio 0 is stage 1.
  e.NumeroEstagio = IndiceEstagio + 1;
  e.Esteira = config_.TipoErgometro == 0;
  e.ControleAutomatico = config_.ControleAutomatico;
  e.UnidadeMph = ExibeMph();
  e.TextoVelocidade = TextoDe("pEditVelocidade");
  e.TextoInclinacao = TextoDe("pEditInclinacao");
  if (esteira_) {
    e.VelocidadeEsteira = esteira_->VelocidadeAtual();
    e.InclinacaoEsteira = esteira_->InclinacaoAtual();
  }
  // With no stage list, or an index past its end, the stage speed and elevation keep the defaults
  // of the structure instead of reading outside the vector.
  if (IndiceEstagio < estagios_.size()) {
    e.VelocidadeEstagio = estagios_[IndiceEstagio].Velocidade;
    e.ElevacaoEstagio = estagios_[IndiceEstagio].Elevacao;
  }
  e.ProtocoloMph = EstagioEmMph();
  TEstadoConsoleEletro estado;
  AplicaEstagioEletro(e, estado);
  // The clock is read once, so the three values agree with each other: 125 seconds give 2 minutes,
  // 5 seconds and a total of 125.
  const int s = Cronometro.Segundos();
  estado.Minutos = s / 60;
  estado.Segundos = s % 60;
  estado.SegundosTotal = s;
  eletro_->PublicaEstadoConsole(estado);
}

// ---------------------------------------------------------------- protocol and stages

void TpJanelaMonitorECG::CarregaEstagios() {
  // Cleared before the early return, so a protocol that is not found leaves an empty list. Other
  // methods compare IndiceEstagio with its size before they index it.
  estagios_.clear();
  TClientDataSet& e = dm_.pTableEstagios;
  if (!protocoloEncontrado_ || !e.Active()) return;
  e.First();
  while (!e.Eof()) {
    estagios_.push_back({e.FieldByName("TEMPO").AsString(), static_cast<float>(e.FieldByName("VELOCIDADE").AsFloat()),
                         static_cast<float>(e.FieldByName("ELEVACAO").AsFloat())});
    e.Next();
  }
  // The table cursor goes back to the first stage, since the loop left it past the last one.
  e.First();
}

void TpJanelaMonitorECG::SelecionaProtocoloAtivo() {
  TClientDataSet& p = dm_.pTableProtocolos;
  // The bicycle and the treadmill each keep their own active protocol number; the ergometer type
  // picks which one is looked up.
  const int numero = config_.TipoErgometro == 1 ? config_.ProtocoloAtivoBicicleta : config_.ProtocoloAtivoEsteira;
  // Active is tested first, so Locate runs only on an open table. The fields below are read only
  // after a successful Locate, because the cursor would otherwise stand on some other protocol.
  protocoloEncontrado_ = p.Active() && p.Locate("NUMERO", numero);
  nomeProtocolo_ = protocoloEncontrado_ ? p.FieldByName("NOME").AsString() : QString();
  tipoProtocolo_ = protocoloEncontrado_ ? p.FieldByName("TIPO").AsString() : QString();
  tipoVelocidade_ = protocoloEncontrado_ ? p.FieldByName("TIPO_VELOCIDADE").AsString() : QString();
  TextoControle("pEditNomeProtocolo", nomeProtocolo_);
  if (!protocoloEncontrado_) TextoControle("pEditManobraEstagio", {});
  CarregaEstagios();
  if (modo_ == MODO_EXAME) {
    try {
      TClientDataSet& erg = dm_.pTableErgometrias;
      // An edit or insert already under way on the exam row is continued, and its pending values
      // are posted together with these three fields.
      if (erg.State() != TDataSetState::dsEdit && erg.State() != TDataSetState::dsInsert) erg.Edit();
      erg.FieldByName("PROTOCOLO").SetAsString(nomeProtocolo_);
      erg.FieldByName("TIPOPROTOCOLO").SetAsString(tipoProtocolo_);
      erg.FieldByName("ERGOMETRO").SetAsString(dm_.Ergometro);
      erg.Post();
    } catch (const EDatabaseError& erro) {
      dm_.MostraErroBD(erro, &dm_.pTableErgometrias, "main", __LINE__);
      // The new stages are already loaded at this point; what is skipped is the update of the belt
      // lines, the speed entry, the current stage and the check of the stage list.
      return;
    }
    if (Fase == 30 && EsteiraAutomatica()) {
      if (protocoloEncontrado_)
        AtualizaLinhasEsteira(false, true, false);
      else
        AtualizaLinhasEsteira(false, false, false, true, true);
    }
    // These are the phases whose page shows the speed entry: pre-exercise for both ergometers,
    // recovery only with automatic treadmill control.
    if (Fase == 20 || (Fase == 40 && EsteiraAutomatica())) ReexprimeVelocidadeTreino();
    if (Fase == 30 && protocoloEncontrado_) RetomaEstagio();
  }
  // A faulty stage list only brings a warning here and the selection stands. pBotaoFaseClick
  // repeats the check and refuses to leave rest until it passes.
  const QString problema = protocoloEncontrado_ ? ProblemaEstagios(nomeProtocolo_, estagios_) : QString();
  if (!problema.isEmpty()) MostraMensagem(problema, "Atenção!", MB_OK, IconeDialogo::Aviso, 0, this);
}

// The pre-exercise or recovery speed entry follows a change of the display unit: the same
// belt speed, in the new unit.
void TpJanelaMonitorECG::ReexprimeVelocidadeTreino() {
  if (config_.TipoErgometro == 0) {
    // The unit label records the unit in which the entry was last written. Comparing it with the
    // display setting makes a second call harmless: 4.0 mph becomes 6.4 km/h once, and the next
    // call finds the units equal and converts nothing.
    const QString unidade = TextoDe("pUnidadeVelocidadeTreino");
    double valor = StrToFloatDef(TextoDe("pEditVelocidade"), 0);
    if (unidade == "mph" && !ExibeMph()) {
      valor *= KmPorMilha;
      TextoControle("pUnidadeVelocidadeTreino", "km/h");
    } else if (unidade != "mph" && ExibeMph()) {
      valor *= MilhasPorKm;
      TextoControle("pUnidadeVelocidadeTreino", "mph");
    }
    TextoControle("pEditVelocidade", FormatFloat("#0.0", valor));
  }
  AtualizaPotenciaEmVigor();
}

// The exercise stage kept across a protocol selection: its end time, its controls and, once
// exercise has started, the belt.
void TpJanelaMonitorECG::RetomaEstagio() {
  // The new protocol may have fewer stages than the one it replaces. An index beyond its end
  // leaves the controls and the belt as they are.
  if (IndiceEstagio >= estagios_.size()) return;
  const EstagioProtocolo& e = estagios_[IndiceEstagio];
  // FimDoEstagio is an output: the stage's time text is parsed into the value that
  // TrataTickCronometro hands to AvaliaTick.
  NumeroMMSS(e.Tempo, FimDoEstagio);
  const bool ultimo = IndiceEstagio + 1 >= estagios_.size();
  if (EsteiraAutomatica() && !ProtocoloRampa()) {
    // A hold keeps the advance off until its release.
    HabilitaAvancarEstagio(!ultimo && !LimitacaoAtiva && !VelRepousoAtiva);
    // Before exercise has started the belt is not commanded here; IniciaParaCrono sends the stage
    // when the clock starts.
    if (EsforcoIniciado) ComandaEstagio();
    AtualizaLinhasEsteira(true, false, false);
    return;
  }
  Habilita("pBotaoProximoEstagio", !ultimo);
  Habilita("pBotaoEstagioAnterior", false);
  TextoControle("pEditManobraEstagio", TextoEstagio(e, config_.TipoErgometro == 1, EstagioEmMph(), ExibeMph()));
  CalculaPotenciaEstagio(e);
}

void TpJanelaMonitorECG::CalculaPotenciaEstagio(const EstagioProtocolo& e) {
  // For a bicycle the stage's Velocidade field holds the load, so it goes in without unit
  // conversion and with grade 0. For a treadmill it is a speed in the protocol's own unit and is
  // turned into km/h first.
  if (config_.TipoErgometro == 1)
    CalculaPotencia(e.Velocidade, 0);
  else
    CalculaPotencia(VelocidadeKmh(e.Velocidade, EstagioEmMph()), e.Elevacao);
}

// Finds the stage for the elapsed seconds through the free function of the same name, hence the
// leading colons, and stores the index and end time it returns. The result is a phase code:
// EntraEsforco stays in exercise on 30 and goes to recovery on 40. Outside an exam's exercise
// phase it is 0 and nothing changes.
int TpJanelaMonitorECG::VerificaEstagio() {
  if (modo_ != MODO_EXAME || Fase != 30) return 0;
  const BuscaEstagio b = ::VerificaEstagio(estagios_, Cronometro.Segundos(), IndiceEstagio);
  // The mark that a stage's end was handled belongs to one stage, so it is dropped only when the
  // index moves.
  if (b.Indice != IndiceEstagio) fimEstagioFeito_ = false;
  IndiceEstagio = b.Indice;
  FimDoEstagio = b.FimDoEstagio;
  return b.Resultado;
}

// Sends the current stage's speed in km/h and its grade to the belt. Without a treadmill or a
// valid stage it does nothing, so callers need not test for either.
void TpJanelaMonitorECG::ComandaEstagio() {
  if (!esteira_ || IndiceEstagio >= estagios_.size()) return;
  const EstagioProtocolo& e = estagios_[IndiceEstagio];
  esteira_->SetVelocidade(VelocidadeKmh(e.Velocidade, EstagioEmMph()));
  esteira_->SetInclinacao(e.Elevacao);
}

void TpJanelaMonitorECG::AvancaEstagio() {
  // The last stage has no successor: with 3 stages, index 2 returns here. It serves both the
  // button and the chronometer tick.
  if (modo_ != MODO_EXAME || Fase != 30 || IndiceEstagio + 1 >= estagios_.size()) return;
  ++IndiceEstagio;
  // Cleared so that the end of the new stage can act in its turn; TrataTickCronometro sets it
  // again when that end is reached.
  fimEstagioFeito_ = false;
  NumeroMMSS(estagios_[IndiceEstagio].Tempo, FimDoEstagio);
  const bool ultimo = IndiceEstagio + 1 == estagios_.size();
  if (!EsteiraAutomatica()) {
    const EstagioProtocolo& e = estagios_[IndiceEstagio];
    TextoControle("pEditManobraEstagio", TextoEstagio(e, config_.TipoErgometro == 1, EstagioEmMph(), ExibeMph()));
    CalculaPotenciaEstagio(e);
    if (ultimo) Habilita("pBotaoProximoEstagio", false);
  } else {
    ComandaEstagio();
    AtualizaLinhasEsteira(true, true, false);
    if (ultimo) HabilitaAvancarEstagio(false);
  }
  FixaProtocoloPadrao();
  PublicaEstadoEletro();
}

void TpJanelaMonitorECG::pBotaoEstagioAnteriorClick() {
  if (Fase != 5 && Fase != 10) return;
  // The manoeuvre index stays between 0 and the last entry of ListaManobras, and each button goes
  // off when its end of the list is reached.
  IndiceManobra = std::max(0, IndiceManobra - 1);
  TextoControle("pEditManobraEstagio", ListaManobras[IndiceManobra]);
  Habilita("pBotaoEstagioAnterior", IndiceManobra > 0);
  Habilita("pBotaoProximoEstagio", true);
  PublicaEstadoEletro();
}

void TpJanelaMonitorECG::pBotaoProximoEstagioClick() {
  // The same button serves two lists: stages during exercise, manoeuvres during the two rest
  // phases. In other phases it has no effect.
  if (Fase == 30) {
    AvancaEstagio();
    return;
  }
  if (Fase != 5 && Fase != 10) return;
  IndiceManobra = std::min<int>(ListaManobras.size() - 1, IndiceManobra + 1);
  TextoControle("pEditManobraEstagio", ListaManobras[IndiceManobra]);
  Habilita("pBotaoProximoEstagio", IndiceManobra + 1 < ListaManobras.size());
  Habilita("pBotaoEstagioAnterior", true);
  PublicaEstadoEletro();
}

void TpJanelaMonitorECG::AtualizaLinhasEsteira(bool linha1, bool linha2, bool zeraDistancia, bool limpaLinha1,
                                               bool limpaLinha2) {
  if (zeraDistancia) Distancia = 0;
  const float v = esteira_ ? esteira_->VelocidadeAtual() : 0, g = esteira_ ? esteira_->InclinacaoAtual() : 0;
  if (limpaLinha1)
    TextoControle("pLinhaControlaEsteira1", {});
  else if (linha1)
    TextoControle("pLinhaControlaEsteira1", LinhaEsteira1(v, g, Distancia, ExibeMph()));
  if (limpaLinha2)
    TextoControle("pLinhaControlaEsteira2", {});
  else if (linha2)
    TextoControle("pLinhaControlaEsteira2", LinhaEsteira2(nomeProtocolo_, ProtocoloRampa(), EstadoEsteira, IndiceEstagio));
  CalculaPotencia(v, g);
}

// On a bicycle the stage field shows the present load in watts, and the same value goes to
// CalculaPotencia as its first argument with grade 0.
void TpJanelaMonitorECG::AtualizaCargaBicicleta() {
  TextoControle("pEditManobraEstagio", FormatFloat("###0", CargaAtual) + " W");
  CalculaPotencia(CargaAtual, 0);
}

void TpJanelaMonitorECG::AtualizaPotenciaEmVigor() {
  float velocidade = 0, inclinacao = 0;
  PegaVelocidadeInclinacao(velocidade, inclinacao);
  CalculaPotencia(velocidade, inclinacao);
}

// Disabling a timer waits for a tick in flight, so no tick runs after this.
void TpJanelaMonitorECG::PausaRampa() {
  timerRampaVelocidade_->Desabilitar();
  timerRampaInclinacao_->Desabilitar();
}

// Timers stop before the values are zeroed, so no tick can step the ramp on from 0. The grade is
// cleared only for a treadmill. Whoever still needs the reached values has to copy them first, as
// EntraRecuperacao does.
void TpJanelaMonitorECG::ParaRampa() {
  PausaRampa();
  VelocidadeRampa = 0;
  if (config_.TipoErgometro == 0) InclinacaoRampa = 0;
}

void TpJanelaMonitorECG::HabilitaBotoesRampa(bool habilitados) {
  if (!pFrmControles) return;
  pFrmControles->pBotaoAjustaRampa->setEnabled(habilitados);
  pFrmControles->pBotaoMudaRampa->setEnabled(habilitados);
}

// ---------------------------------------------------------------- phases

// A change asked for while one runs (the stage set-up's switch to recovery, a tick
// let in by a modal dialog) runs after it, in the order asked.
void TpJanelaMonitorECG::MudaFase(int fase) {
  mudancasFase_.Executa(fase, [this](int f) {
    // The comparison is made when the queued change runs, not when it was asked for, so two
    // requests for the same phase enter it once.
    if (f != Fase) EntraFase(f);
  });
}

void TpJanelaMonitorECG::EntraFase(int fase) {
  const int anterior = Fase;
  // Set before any control is touched, because the methods called below, such as IniciaParaCrono
  // and VerificaEstagio, decide by the new phase.
  Fase = fase;
  // Ticks already posted carry the old generation, and TrataTickCronometro drops them; otherwise a
  // late tick could write the previous phase's time on the panel.
  Cronometro.NovaGeracao();
  // Stops the clock only if it runs, as the click is a toggle and would start a stopped one. It
  // comes before the zeroing, which restarts a running timer.
  const auto para = [this] {
    if (CronometroRodando()) pBotaoIniciaParaCronoClick();
  };
  switch (fase) {
    case 0:
      if (eletro_) eletro_->LogRR().PedeFechamento();
      para();
      pBotaoZeraCronoClick();
      IndiceManobra = 1;
      MostraPaginaFase(0);
      for (const char* nome : {"pLabelManobraEstagio", "pEditManobraEstagio", "pEditFase"}) TextoControle(nome, {});
      Habilita("pBotaoEstagioAnterior", false);
      Habilita("pBotaoProximoEstagio", false);
      if (esteira_ && esteira_->Habilitada()) esteira_->Habilita(false);
      CalculaPotencia(0, 0);
      SoltaSegurasEsteira();
      HabilitaAvancarEstagio(false);
      ParaRampa();
      // The functions in JanelasConsole are optional: each is tested before it is called, and an
      // unset one is skipped.
      if (JanelasConsole().AtualizarArvoreLaudo) JanelasConsole().AtualizarArvoreLaudo(true);
      break;
    case 5:
    case 10:
      para();
      pBotaoZeraCronoClick();
      MostraPaginaFase(0);
      TextoControle("pLabelManobraEstagio", "Manobra");
      Controle("pEditNomeProtocolo")->setVisible(fase == 10);
      Controle("pEditFase")->setVisible(fase == 10);
      TextoControle("pEditFase", fase == 10 ? "Repouso" : QString());
      TextoControle("pGroupBoxProtocolo", fase == 5 ? "ECG de Repouso" : "Protocolo");
      // Phase 5 starts at the first manoeuvre and phase 10 at the second, so on entry the previous
      // button is enabled only in phase 10. Without an ECG both buttons stay off.
      IndiceManobra = fase == 5 ? 0 : 1;
      HabilitaAvancarEstagio(false);
      TextoControle("pEditManobraEstagio", ListaManobras[IndiceManobra]);
      Habilita("pBotaoProximoEstagio", !SemEletro);
      Habilita("pBotaoEstagioAnterior", !SemEletro && IndiceManobra > 0);
      break;
    case 20:
      para();
      pBotaoZeraCronoClick();
      MostraPaginaFase(2);
      TextoControle("pGroupBoxTreino", "Pré-esforço");
      Controle("pBotaoPararRecuperacao")->setVisible(false);
      HabilitaAvancarEstagio(false);
      // Starting the clock in this phase sends these two values to an enabled belt, so they begin
      // at 0 whatever an earlier phase left there.
      VelocidadeTreino = InclinacaoTreino = 0;
      if (config_.TipoErgometro == 1) {
        TextoControle("pLabelVelocidadeTreino", "Carga");
        TextoControle("pEditVelocidade", "0");
        TextoControle("pUnidadeVelocidadeTreino", "W");
        Controle("pEditInclinacao")->setVisible(false);
      } else {
        TextoControle("pLabelVelocidadeTreino", "Velocidade");
        Controle("pEditInclinacao")->setVisible(true);
        TextoControle("pEditVelocidade", FormatFloat("0.0", 0));
        TextoControle("pEditInclinacao", FormatFloat("0.0", 0));
        TextoControle("pUnidadeVelocidadeTreino", ExibeMph() ? "mph" : "km/h");
        if (JanelasConsole().AtualizarArvoreLaudo) JanelasConsole().AtualizarArvoreLaudo(false);
      }
      Habilita("pEditVelocidade", true);
      Habilita("pEditInclinacao", true);
      AtualizaPotenciaEmVigor();
      PreparaAnalisador();
      break;
    case 30:
      // Coming from pre-exercise the analyzer was already prepared in phase 20. Preparing it again
      // would restart the sample numbering.
      if (anterior == 10) PreparaAnalisador();
      EntraEsforco(anterior);
      break;
    case 40:
      EntraRecuperacao();
      break;
    default:
      break;
  }
  // Published once the entry is complete, so the stored state has the new phase together with its
  // stage and manoeuvre.
  PublicaEstadoEletro();
}

void TpJanelaMonitorECG::EntraEsforco(int faseAnterior) {
  // The log's own failure is told once and never stops the phase entry.
  if (GravaRR && eletro_) {
    try {
      eletro_->LogRR().PedeAbertura(PastaDadosVoran() + "/", paciente_->GetNome());
    } catch (const std::exception&) {
      AvisaFalhaRR();
    }
  }
  // From rest the clock is stopped and exercise waits for the operator to start it. From
  // pre-exercise it keeps running and is only set back to zero below.
  if (faseAnterior == 10 && CronometroRodando()) pBotaoIniciaParaCronoClick();
  EsforcoIniciado = false;
  pBotaoZeraCronoClick();
  // Exercise counts as started here only if the clock is already running, which means an entry
  // from pre-exercise. Otherwise IniciaParaCrono sets EsforcoIniciado when the clock starts.
  const auto fimComum = [this] {
    if (CronometroRodando() && modo_ == MODO_EXAME) {
      if (pRitmoOnLine) pRitmoOnLine->IniciaGravacao();
      EsforcoIniciado = true;
      FaseEsforcoMetaSoft(1);
    }
  };
  // A ramp does not go through the stage list, so its preparation replaces the stage search.
  if (ProtocoloRampa()) {
    PreparaRampa(faseAnterior);
    fimComum();
    return;
  }
  IndiceEstagio = 0;
  fimEstagioFeito_ = false;
  // Called after the clock was zeroed, so the search starts from second 0 and index 0.
  const int r = VerificaEstagio();
  if (r == 40) {
    if (CronometroRodando() && modo_ == MODO_EXAME && pRitmoOnLine) pRitmoOnLine->IniciaGravacao();
    // This runs inside a phase change, so recovery is queued and entered after the present entry
    // has finished.
    MudaFase(40);
    return;
  }
  if (r != 30) return;
  if (EsteiraAutomatica()) {
    MostraPaginaFase(1);
    HabilitaAvancarEstagio(estagios_.size() > 1);
    SoltaSegurasEsteira();
    if (CronometroRodando() && modo_ == MODO_EXAME && esteira_ && esteira_->Habilitada()) {
      ComandaEstagio();
      EstadoEsteira = "Ativa";
    } else {
      EstadoEsteira = "Parada";
    }
    AtualizaLinhasEsteira(true, true, true);
  } else {
    MostraPaginaFase(0);
    TextoControle("pLabelManobraEstagio", "Estágio");
    TextoControle("pEditFase", "Esforço");
    Habilita("pBotaoProximoEstagio", estagios_.size() > 1);
    Habilita("pBotaoEstagioAnterior", false);
    TextoControle("pEditManobraEstagio", TextoEstagio(estagios_[IndiceEstagio], config_.TipoErgometro == 1,
                                                      EstagioEmMph(), ExibeMph(), " %"));
    CalculaPotenciaEstagio(estagios_[IndiceEstagio]);
  }
  fimComum();
}

void TpJanelaMonitorECG::EntraRecuperacao() {
  // Taken before the clock is zeroed below, since the duration of the exercise would be lost with
  // it.
  TempoFimEsforco = Cronometro.Segundos();
  if (ProtocoloRampa() && config_.TipoErgometro == 0) SoltaSegurasEsteira();
  // Copies of the ramp's last speed and grade, because ParaRampa clears them and the recovery
  // percentages are worked out from them.
  const float velocidadeRampa = VelocidadeRampa, inclinacaoRampa = InclinacaoRampa;
  ParaRampa();
  pBotaoZeraCronoClick();
  HabilitaBotoesRampa(false);
  Habilita("pBotaoFase", false);
  FixaProtocoloPadrao();
  HabilitaAvancarEstagio(false);
  FaseEsforcoMetaSoft(2);
  if (!EsteiraAutomatica()) {
    MostraPaginaFase(0);
    TextoControle("pLabelManobraEstagio", "Estágio");
    TextoControle("pEditManobraEstagio", "Recuperação");
    TextoControle("pEditFase", "Pós-Esforço");
    Habilita("pBotaoEstagioAnterior", false);
    Habilita("pBotaoProximoEstagio", false);
    AtualizaPotenciaEmVigor();
    return;
  }
  MostraPaginaFase(2);
  TextoControle("pGroupBoxTreino", "Recuperação");
  Controle("pBotaoPararRecuperacao")->setVisible(true);
  Habilita("pBotaoPararRecuperacao", true);
  Habilita("pEditVelocidade", true);
  Habilita("pEditInclinacao", true);
  Controle("pEditInclinacao")->setVisible(true);
  TextoControle("pLabelVelocidadeTreino", "Velocidade");
  SoltaSegurasEsteira();
  const bool mph = ExibeMph();
  if (config_.RecuperacaoFixa) {
    // The fixed recovery speed is configured in km/h; 4.0 is shown as 2.5 when the display is in
    // mph.
    const float v = config_.VelocRecuperacao;
    TextoControle("pEditVelocidade", FormatFloat("#0.0", mph ? v * MilhasPorKm : v));
    TextoControle("pEditInclinacao", FormatFloat("#0.0", config_.InclRecuperacao));
  } else {
    float base = 0, baseInclinacao = 0;
    if (ProtocoloRampa()) {
      base = mph ? velocidadeRampa * MilhasPorKm : velocidadeRampa;
      baseInclinacao = inclinacaoRampa;
    } else if (IndiceEstagio < estagios_.size()) {
      // The stage speed is brought to the display unit before the percentage is applied. A stage
      // of 3.4 mph shown in km/h is 5.47, and 50% of it is written as 2.7.
      base = VelocidadeExibida(estagios_[IndiceEstagio].Velocidade, EstagioEmMph(), mph);
      baseInclinacao = estagios_[IndiceEstagio].Elevacao;
    }
    TextoControle("pEditVelocidade", FormatFloat("#0.0", 0.01 * config_.PercVelocRecuperacao * base));
    TextoControle("pEditInclinacao", FormatFloat("#0.0", 0.01 * config_.PercInclRecuperacao * baseInclinacao));
  }
  TextoControle("pUnidadeVelocidadeTreino", mph ? "mph" : "km/h");
  // The belt values are read back from the text, so the belt follows the rounded number the
  // operator sees: 2.5 mph becomes 4.02 km/h. The limits of the treadmill model are applied
  // afterwards, before anything is sent.
  VelocidadeTreino = static_cast<float>(StrToFloatDef(TextoDe("pEditVelocidade"), 0));
  if (mph) VelocidadeTreino *= KmPorMilha;
  InclinacaoTreino = static_cast<float>(StrToFloatDef(TextoDe("pEditInclinacao"), 0));
  LimitaTreinoAoModelo();
  if (esteira_ && esteira_->Habilitada()) {
    // With the clock stopped only the grade is sent. The speed waits in VelocidadeTreino until
    // IniciaParaCrono starts the clock.
    if (CronometroRodando()) esteira_->SetVelocidade(VelocidadeTreino);
    esteira_->SetInclinacao(InclinacaoTreino);
    AtualizaLinhasEsteira(false, false, false);
  }
  AtualizaPotenciaEmVigor();
}

void TpJanelaMonitorECG::pBotaoFaseClick() {
  const TJanelasConsole& j = JanelasConsole();
  if (config_.ConfirmarMudancaFase && j.ConfirmaMudancaFase && !j.ConfirmaMudancaFase(this)) return;
  switch (Fase) {
    case 10: {
      // Both values are checked before returning, so a patient lacking weight and height gets both
      // messages and then the form once. The negated comparison also catches zero.
      bool falta = false;
      if (!(dm_.pTableErgometrias.FieldByName("PESO").AsFloat() > 0)) {
        MostraMensagem("O peso do paciente deve ter um valor positivo.", "Atenção!", MB_OK, IconeDialogo::Aviso, 0,
                       this);
        falta = true;
      }
      if (!(dm_.pTableErgometrias.FieldByName("ESTATURA").AsInteger() > 0)) {
        MostraMensagem("A estatura do paciente deve ter um valor positivo.", "Atenção!", MB_OK, IconeDialogo::Aviso,
                       0, this);
        falta = true;
      }
      if (falta) {
        pMenuItemAnamneseIndicacaoClick();
        return;
      }
      if (!ProtocoloRampa()) {
        // A ramp needs no stage list and skips this. For the others a missing protocol and a
        // faulty list both block the way out of rest.
        const QString problema =
            protocoloEncontrado_ ? ProblemaEstagios(nomeProtocolo_, estagios_) : "Nenhum protocolo selecionado.";
        if (!problema.isEmpty()) {
          MostraMensagem(problema, "Atenção!", MB_OK, IconeDialogo::Aviso, 0, this);
          return;
        }
      }
      // The exam's first record: the baseline strip of rest.
      if (dm_.pTableRegistros.Active() && dm_.pTableRegistros.IsEmpty() && !registroPendente_)
        RegistroDoTipoAutomatico();
      MudaFase(FaseAposRepouso(config_.UtilizarTreinamento, config_.TipoErgometro, config_.ControleAutomatico));
      break;
    }
    case 20:
      MudaFase(30);
      break;
    case 30:
      // The clock starts again first; the belt gets the recovery speed, not the stage's.
      if (EstadoEsteira == "Par Ex") IniciaParaCrono(false);
      MudaFase(40);
      break;
    default:
      break;
  }
}

void TpJanelaMonitorECG::pBotaoPararRecuperacaoClick() {
  // The disabled state is also a record: IniciaParaCrono sends the recovery speed in phase 40 only
  // while this button is enabled, so restarting the clock does not set the belt moving again.
  Habilita("pBotaoPararRecuperacao", false);
  Habilita("pEditVelocidade", false);
  Habilita("pEditInclinacao", false);
  if (esteira_) esteira_->Reinicia();
}

void TpJanelaMonitorECG::pBotaoNotaClick() {
  if (!JanelasConsole().Nota) return;
  // The note may come back after the window is gone, so the callback holds a QPointer, which turns
  // null when the window is destroyed. The text is cut to 60 characters.
  JanelasConsole().Nota(this, TextoNota, [janela = QPointer<TpJanelaMonitorECG>(this)](const QString& texto) {
    if (janela) janela->TextoNota = texto.left(60);
  });
}

// ---------------------------------------------------------------- chronometer

void TpJanelaMonitorECG::OnTimerCronometro() {
  const TCronometroExame::Tick t = Cronometro.Conta();
  // The tick only counts and posts; the widgets are updated in TrataTickCronometro. The generation
  // travels along so the receiver can tell whether a zero came in between.
  PostaMensagem(this, WM_TICK_CRONOMETRO, t.Segundos, static_cast<std::intptr_t>(t.Geracao));
}

void TpJanelaMonitorECG::pBotaoZeraCronoClick() {
  const bool rodando = CronometroRodando();
  // The timer is off while the count is cleared, so no tick counts half way through, and it is
  // turned on again only if it was running.
  if (rodando) timerCronometro_->Desabilitar();
  Cronometro.Zera();
  fimEstagioFeito_ = false;
  TextoControle("pPanelCrono", "00:00");
  if (rodando) timerCronometro_->Habilitar();
}

void TpJanelaMonitorECG::pBotaoIniciaParaCronoClick() { IniciaParaCrono(true); }

void TpJanelaMonitorECG::AvisaFalhaRR() {
  if (avisoRR_) return;
  // Set before the message, because a tick let in while the dialog is open may find the same
  // failure and would open a second one.
  avisoRR_ = true;
  MostraMensagem("Não foi possível criar o arquivo de intervalos R-R.", "Atenção!", MB_OK, IconeDialogo::Aviso, 0,
                 this);
}

// Toggles the clock and brings the belt, ramp, rhythm recording and analyzer program into line
// with it. With comandaEstagio false a start leaves the belt without the stage's speed, which
// pBotaoFaseClick uses when recovery follows at once.
void TpJanelaMonitorECG::IniciaParaCrono(bool comandaEstagio) {
  const bool rampaCorrendo = ProtocoloRampa() && Fase == 30;
  const bool bicicleta = config_.TipoErgometro != 0;
  const bool estavaRodando = CronometroRodando();
  // A function rather than a stored value, because the belt can be enabled further down and the
  // later tests must see that.
  const auto habilitada = [this] { return esteira_ && esteira_->Habilitada(); };
  // Exercise on a treadmill: the rest speed the panel holds, or the ramp's or the stage's speed and grade.
  const auto comandaEsforco = [&] {
    if (VelRepousoAtiva) {
      esteira_->SetVelocidade(VelocidadeRepousoKmh);
      esteira_->SetInclinacao(0);
      EstadoEsteira = "V.Rep.";
      return;
    }
    if (rampaCorrendo) {
      esteira_->SetVelocidade(VelocidadeRampa);
      esteira_->SetInclinacao(InclinacaoRampa);
    } else if (comandaEstagio) {
      ComandaEstagio();
    }
    EstadoEsteira = LimitacaoAtiva ? "Limit." : "Ativa";
  };
  if (estavaRodando) {
    timerCronometro_->Desabilitar();
    TextoControle("pBotaoIniciaParaCrono", "Iniciar (F1)");
    if (pRitmoOnLine) pRitmoOnLine->PararGravacao();
    // The ramp stops first: no step of it reaches the belt after its speed 0.
    if (rampaCorrendo) {
      HabilitaBotoesRampa(false);
      PausaRampa();
    }
    if (habilitada()) {
      esteira_->SetVelocidade(0);
      if (Fase == 30) EstadoEsteira = "Par Ex";
    } else if (rampaCorrendo) {
      // A ramp without automatic control: what the console shows and stores stops with the clock.
      if (esteira_) esteira_->SetVelocidade(0);
      if (!bicicleta) EstadoEsteira = "Par Ex";
    }
    FaseEsforcoMetaSoft(3);
  } else {
    TextoControle("pBotaoIniciaParaCrono", "Parar (F1)");
    // The analyzer program is told first and the timer starts after that call returns, so time
    // spent in it is not counted as exercise.
    IniciaEsforcoMetaSoft();
    timerCronometro_->Habilitar();
    Habilita("pToolbarButtonRitmo", false);
    Habilita("pMenuItemRitmo", false);
    if (modo_ == MODO_EXAME && Fase >= 20) {
      if (pRitmoOnLine) pRitmoOnLine->IniciaGravacao();
      if (Fase == 30) EsforcoIniciado = true;
    } else if (dm_.ExameDeRepouso && pRitmoOnLine) {
      pRitmoOnLine->IniciaGravacao();
    }
    // The belt is enabled at the first start after rest, before the speeds below are sent, as
    // those depend on it being enabled.
    if (modo_ == MODO_EXAME && Fase > 10 && EsteiraAutomatica() && esteira_ && !esteira_->Habilitada())
      esteira_->Habilita(true);
    if (habilitada()) {
      if (Fase == 20) {
        esteira_->SetVelocidade(VelocidadeTreino);
        esteira_->SetInclinacao(InclinacaoTreino);
      } else if (Fase == 30) {
        comandaEsforco();
      } else if (Fase == 40 && Habilitado("pBotaoPararRecuperacao")) {
        esteira_->SetVelocidade(VelocidadeTreino);
        esteira_->SetInclinacao(InclinacaoTreino);
      }
    } else if (rampaCorrendo) {
      // Without automatic control the ramp's values are still those the console shows and stores.
      if (bicicleta)
        CargaAtual = VelocidadeRampa;
      else if (esteira_)
        comandaEsforco();
    }
  }
  // The ramp starts after its present speed and grade were sent, so it goes on from where it
  // paused. On a treadmill a limitation or rest speed hold keeps it stopped; on a bicycle these
  // holds do not matter.
  if (!estavaRodando && rampaCorrendo && modo_ == MODO_EXAME &&
      (bicicleta || (!LimitacaoAtiva && !VelRepousoAtiva))) {
    HabilitaBotoesRampa(true);
    IniciaRampa();
  }
  if (habilitada()) {
    AtualizaLinhasEsteira(Fase == 30, Fase == 30, false);
  } else if (rampaCorrendo) {
    if (bicicleta)
      AtualizaCargaBicicleta();
    else
      AtualizaLinhasEsteira(true, true, false);
  }
  PublicaEstadoEletro();
}

void TpJanelaMonitorECG::AutomaticoRegistro() {
  // The operator's check box governs only records made by the tick; the baseline strip in
  // pBotaoFaseClick calls RegistroDoTipoAutomatico directly.
  if (!qobject_cast<QCheckBox*>(Controle("pCheckBoxRegistroAutomatico"))->isChecked()) return;
  RegistroDoTipoAutomatico();
}

// A long record when the automatic kind is long and the layout has more than 3 leads, else a
// short one; only while its button is enabled and visible.
void TpJanelaMonitorECG::RegistroDoTipoAutomatico() {
  const int derivacoes = config_.NumeroDerivacoes;
  const bool longo = config_.TipoRegistroAutomatico == 1 && derivacoes != 1 && derivacoes != 3;
  const QString botao = longo ? "pBotaoRegistroLongo" : "pBotaoRegistroCurto";
  // The record goes through the button's own action, found by name, so an automatic record takes
  // the same path as a manual one.
  if (Habilitado(botao) && Controle(botao)->isVisible()) Executa(botao);
}

void TpJanelaMonitorECG::TrataTickCronometro(int segundos, unsigned geracao) {
  // A tick counted before the last zero or phase entry shows nothing.
  if (geracao != Cronometro.Geracao()) return;
  TextoControle("pPanelCrono", TextoCronometro(segundos));
  if (modo_ != MODO_EXAME) return;
  if (GravaRR && eletro_ && eletro_->LogRR().Falhou()) AvisaFalhaRR();
  EstadoTick t;
  t.Modo = modo_;
  t.Fase = Fase;
  t.Segundos = segundos;
  // Compared a second time because the R-R warning above can open a dialog, during which the clock
  // may be zeroed or the phase changed.
  t.Atual = geracao == Cronometro.Geracao();
  t.ContadorTendencia = ContadorTendencia;
  t.Rampa = ProtocoloRampa();
  t.IntervaloRegistroRampa = IntervaloRegistroRampa;
  t.FimDoEstagio = FimDoEstagio;
  t.FimDoEstagioFeito = fimEstagioFeito_;
  t.UltimoEstagio = IndiceEstagio + 1 >= estagios_.size();
  // Either hold on the belt, limitation or rest speed, counts the same for the tick's rules.
  t.Limitacao = LimitacaoAtiva || VelRepousoAtiva;
  t.IntervaloRecuperacao = config_.TempoEntreRegistrosRecuperacao;
  t.VelocidadeAtual = esteira_ ? esteira_->VelocidadeAtual() : 0;
  const AcoesTick a = AvaliaTick(t);
  if (a.ContaTendencia) ++ContadorTendencia;
  // Both streams must exist, so that heart rate and ST level are appended in pairs and the same
  // position in each belongs to the same moment.
  if (a.PontoTendencia && StreamFC && StreamST) {
    AnexaInt32(*StreamFC, FCAtual);
    // A point without an ST level measured holds none.
    AnexaFloat32(*StreamST, NivelSTDoCanalRitmo());
    AdicionaPontoTendencia(ContadorTendencia < 29);
  }
  Distancia += a.Distancia;
  if (a.Registro) AutomaticoRegistro();
  if (a.FimDoEstagio) {
    // Marked before acting, so the same stage end is not handled again at the next second.
    // AvancaEstagio clears it for the following stage; on entering recovery it is cleared with the
    // clock.
    fimEstagioFeito_ = true;
    if (a.Recuperacao)
      MudaFase(40);
    else if (a.AvancaEstagio)
      AvancaEstagio();
  }
  if (a.AtualizaLinha1 && paginaFases_->currentIndex() == 1) AtualizaLinhasEsteira(true, false, false);
  PublicaEstadoEletro();
}
