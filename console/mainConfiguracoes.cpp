// The settings dialog of the main window and what follows it.
#include <QAction>
#include <QCheckBox>
#include <QTabWidget>

#include "AplicacaoConfiguracoes.h"
#include "ModosConsole.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "ServicosJanelas.h"
#include "TDBGrid.h"
#include "TEsteira.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"

void TpJanelaMonitorECG::AplicaConfiguracoes(const QString& pagina) {
  const TInstantaneoConfiguracao antes = InstantaneoConfiguracao(config_);
  const bool telaGraficosAntes = config_.TelaGraficosVisivel;
  config_.PermiteRampaAtiva =
      PermiteRampaAtivaNoDialogo(dm_.pTableProtocolos.Active() && !dm_.pTableProtocolos.IsEmpty(), modo_, Fase);
  if (JanelasConsole().Configuracoes) JanelasConsole().Configuracoes(this, pagina);
  const TInstantaneoConfiguracao depois = InstantaneoConfiguracao(config_);
  if (EletroAlterado(antes, depois))
    MostraMensagem("Você deve reiniciar o Tolvex Voran para que a nova configuração do eletro tenha efeito.",
                   "Atenção", MB_OK, IconeDialogo::Aviso, 0, this);
  AplicaProtocoloConfigurado(antes, depois);
  if (!config_.AlteracoesPendentes) return;
  if (DispositivosAlterados(antes, depois)) AplicaDispositivos(antes, depois);
  AplicaIntervaloAnalisador();
  const bool variasDerivacoes = config_.NumeroDerivacoes != 1;
  Habilita("pMenuItemBarradeFerramentas", variasDerivacoes);
  Habilita("pMenuItemBarradeDetalhes", variasDerivacoes);
  if (modo_ == MODO_EXAME && !GravaNomeDerivacaoNoExame()) return;
  AlteraNumeroDerivacoes(config_.NumeroDerivacoes);
  AtualizaNomesCanais();
  AtualizaFaixasGraficos();
  minimizacaoInstalada_ = config_.PararECGAoMinimizar;
  AplicaControlesConfigurados();
  AplicaConfiguracoesGraficos(antes, depois);
  // A changed setting of the metabolic screen shows or hides it (the 1-lead layout keeps it on, a
  // live resting ECG off).
  if (config_.TelaGraficosVisivel != telaGraficosAntes && config_.NumeroDerivacoes != 1 &&
      !(modo_ == MODO_EXAME && ExameDeRepouso) &&
      Acao("pMenuItemGraficosMet")->isChecked() != config_.TelaGraficosVisivel)
    pMenuItemGraficosMetClick();
  if (modo_ == MODO_REVISAO || modo_ == MODO_FINALIZADO) HabilitaSalvarComPendencias();
}

// A protocol change zeroes the stage and the clock; the active protocol is selected again,
// except that a running ramp exercise keeps its ramp.
void TpJanelaMonitorECG::AplicaProtocoloConfigurado(const TInstantaneoConfiguracao& antes,
                                                    const TInstantaneoConfiguracao& depois) {
  if (ProtocoloAlterado(antes, depois)) {
    IndiceEstagio = 0;
    pBotaoZeraCronoClick();
  }
  if (!(modo_ == MODO_EXAME && Fase == 30 && config_.ProtocoloAtivoERampa())) SelecionaProtocoloAtivo();
}

void TpJanelaMonitorECG::AplicaDispositivos(const TInstantaneoConfiguracao& antes,
                                            const TInstantaneoConfiguracao& depois) {
  AbreOximetro(false);
  if (antes.TipoAnalisador != depois.TipoAnalisador) SubstituiAnalisador();
  AplicaEsteiraConfigurada(antes, depois);
  ReabreOximetroAposConfiguracao();
}

// The treadmill follows its settings; it is reopened (which resets the belt) only when
// the ergometer, the automatic control, the port or the model changed.
void TpJanelaMonitorECG::AplicaEsteiraConfigurada(const TInstantaneoConfiguracao& antes,
                                                  const TInstantaneoConfiguracao& depois) {
  if (!esteira_) return;
  QAction* kelvanor = Acao("pMenuItemKelvanor300");
  if (depois.TipoErgometro != 0 || !depois.ControleAutomatico) {
    esteira_->Habilita(false);
    kelvanor->setVisible(false);
    return;
  }
  if (antes.Modelo != depois.Modelo) {
    esteira_->SetModelo(depois.Modelo);
    config_.VelocidadeMaximaEsteira = esteira_->VelocidadeMaxima();
    config_.InclinacaoMaximaEsteira = esteira_->InclinacaoMaxima();
    config_.ConfereRecuperacaoNoModelo();
  }
  kelvanor->setVisible(esteira_->ModeloConfigurado() == ESTEIRA_KELVANOR_300 && depois.LubrificacaoAutomatica);
  if (antes.PortaSerial != depois.PortaSerial) {
    esteira_->SetPorta(depois.PortaSerial);
    AtualizaLinhasEsteira(false, false, false, false, false);
  }
  if (!EsteiraAlterada(antes, depois)) return;
  if (!esteira_->Abre())
    MostraMensagem(QString("A porta serial de comunicação com a esteira - COM%1 - não pode ser aberta.\n"
                           "Certifique-se de que ela se encontra instalada corretamente\n"
                           "e que não esteja sendo usada por um outro dispositivo.")
                       .arg(esteira_->NumeroPorta()),
                   "Erro", MB_OK, IconeDialogo::Erro, 0, this);
  // The reopened belt holds nothing: the stage clock no longer skips its stage ends.
  SoltaSegurasEsteira();
}

// Writes into the open exam's row; false when the database refused it (shown and logged).
bool TpJanelaMonitorECG::GravaNoExame(const std::function<void(TClientDataSet&)>& grava) {
  TClientDataSet& erg = dm_.pTableErgometrias;
  try {
    if (erg.State() != TDataSetState::dsEdit && erg.State() != TDataSetState::dsInsert) erg.Edit();
    grava(erg);
    erg.Post();
  } catch (const std::exception& erro) {
    dm_.MostraErroBD(erro, &erg, "main.cpp", __LINE__);
    return false;
  }
  return true;
}

// The first lead's name goes to the open exam.
bool TpJanelaMonitorECG::GravaNomeDerivacaoNoExame() {
  return GravaNoExame(
      [this](TClientDataSet& erg) { erg.FieldByName("NOME1DERIVACAO").SetAsString(config_.Nome1Derivacao); });
}

// On-line printing is on when the setting asks for it and a printer exists to print on.
bool TpJanelaMonitorECG::ImpressaoOnLineConfigurada() const {
  const TJanelasConsole& j = JanelasConsole();
  return config_.ImpressaoOnLine && j.ExisteImpressora && j.ExisteImpressora();
}

// Filters and the record and on-line printing boxes follow the settings.
void TpJanelaMonitorECG::AplicaControlesConfigurados() {
  auto* musc = qobject_cast<QCheckBox*>(Controle("pCheckBoxFilMusc"));
  if (musc && config_.pCheckBoxFiltroMuscular && musc->isChecked() != config_.pCheckBoxFiltroMuscular->isChecked()) {
    musc->setChecked(config_.pCheckBoxFiltroMuscular->isChecked());
    AplicaFiltroMuscular();
  }
  auto* rede = qobject_cast<QCheckBox*>(Controle("pCheckBoxFiltroRede"));
  if (rede && config_.pCheckBoxFiltroRede && rede->isChecked() != config_.pCheckBoxFiltroRede->isChecked()) {
    rede->setChecked(config_.pCheckBoxFiltroRede->isChecked());
    AplicaFiltroRede();
  }
  const struct {
    const char* Nome;
    bool Valor;
  } caixas[] = {{"pCheckBoxRegistroAutomatico", config_.RegistroAutomaticoAtivo},
                {"pCheckBoxImpressaoOnLine", ImpressaoOnLineConfigurada()}};
  for (const auto& c : caixas)
    if (auto* caixa = qobject_cast<QCheckBox*>(Controle(c.Nome)); caixa && caixa->isChecked() != c.Valor)
      caixa->setChecked(c.Valor);
}

void TpJanelaMonitorECG::HabilitaSalvarComPendencias(bool comDicom) {
  for (TClientDataSet* t : {&dm_.pTableErgometrias, &dm_.pTableExames, &dm_.pTableRegRitmo, &dm_.pTableRegistros,
                            &dm_.pTableRegistrosPressao, &dm_.pTableAmostrasGas, &dm_.pTableDICOMData})
    if ((comDicom || t != &dm_.pTableDICOMData) && AlteradaNaRevisao(*t)) {
      HabilitaSalvar();
      return;
    }
}

// The settings dialog's pages are shown or hidden, its other controls enabled or disabled,
// by the console's mode.
void TpJanelaMonitorECG::AplicaHabilitacaoConfiguracao() {
  for (const EstadoControle& e : HabilitacaoConfiguracaoPorModo(modo_, Contexto())) {
    QWidget* w = config_.findChild<QWidget*>(e.Nome);
    if (!w) continue;
    if (e.Nome.startsWith("pTabSheet")) {
      config_.pPageControlConfig->setTabVisible(config_.pPageControlConfig->indexOf(w), e.Ligado);
    } else if (auto* grade = qobject_cast<TDBGrid*>(w)) {
      // A live exam chooses among the protocols without editing them: the selection still moves.
      // Out of it the stage grids follow the editor's own rule for the current protocol.
      if (!e.Ligado || e.Nome.startsWith("pDBGridNomes")) grade->DefineEditavel(e.Ligado);
    } else {
      w->setEnabled(e.Ligado);
    }
  }
  AplicaTravasProtocolo();
}
