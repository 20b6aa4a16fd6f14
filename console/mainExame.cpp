// Starting, opening, closing and saving exams; the mode changes of a live or stored exam.
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDateTime>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QPushButton>
#include <QScopedValueRollback>
#include <utility>

#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "DvlDcm.h"
#include "EDatabaseError.h"
#include "Numbers.h"
#include "ServicosJanelas.h"
#include "TEletro.h"
#include "TErgometria.h"
#include "TGrafico.h"
#include "TEsteira.h"
#include "TPaciente.h"
#include "TRitmo.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "UIDExame.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"

namespace {
// Every change of the exam's tables not yet applied goes, the edit in progress first.
void CancelaPendentesDoExame(TpDataModuleTolvex& dm) {
  for (TClientDataSet* t : {&dm.pTableRegistros, &dm.pTableRegistrosPressao, &dm.pTableRitmo, &dm.pTableRegRitmo,
                            &dm.pTableAmostrasGas, &dm.pTableErgometrias, &dm.pTableDICOMData, &dm.pTableExames}) {
    // A closed table holds neither an edit nor updates, so it is passed over.
    if (!t->Active()) continue;
    if (t->State() == TDataSetState::dsEdit || t->State() == TDataSetState::dsInsert) t->Cancel();
    t->CancelUpdates();
  }
}
}  // namespace

// The dialog's result steers NovoExame: 9 and 11 create an exam, 10 opens a stored one, and other
// results, including the 0 used when no dialog is registered, take the console back to idle. It is
// kept in a member because EntraModoExame reads it again to recognise a resting ECG.
void TpJanelaMonitorECG::pMenuItemNovoClick() {
  ConsoleOcioso = false;
  const TJanelasConsole& j = JanelasConsole();
  ResultadoSelecaoPaciente = j.NovoPaciente ? j.NovoPaciente(this, !SemEletro) : 0;
  NovoExame(ResultadoSelecaoPaciente);
}

void TpJanelaMonitorECG::pMenuItemAbrirClick() {
  ConsoleOcioso = false;
  const TJanelasConsole& j = JanelasConsole();
  ResultadoSelecaoPaciente = j.AbrirExame ? j.AbrirExame(this, !SemEletro) : 0;
  // The count is read after the dialog, so the open commands follow the patients that exist once
  // it has closed.
  const bool pacientes = dm_.pTablePacientes.RecordCount() > 0;
  Habilita("pToolbarButtonAbrir", pacientes);
  Habilita("pMenuItemAbrir", pacientes);
  NovoExame(ResultadoSelecaoPaciente);
}

void TpJanelaMonitorECG::NovoExame(int resultado) {
  if (resultado == 10) {
    // The exam is prepared before the mode changes, since entering review reads its lead count and
    // its records. The physician comes last: that step may open the anamnesis, whose confirmation
    // enables saving only in review or finalized mode.
    ergometria_->PreparaExame();
    MudaModo(MODO_REVISAO);
    AtualizaResponsavel();
    return;
  }
  if (resultado != 9 && resultado != 11) {
    // Undoes the false set by the menu handlers before their dialog, as no exam follows.
    ConsoleOcioso = true;
    const bool pacientes = dm_.pTablePacientes.RecordCount() > 0;
    Habilita("pToolbarButtonAbrir", pacientes);
    Habilita("pMenuItemAbrir", pacientes);
    return;
  }
  // A resting ECG is a 12-lead exam whatever the layout in use.
  if (resultado == 11) dm_.NumeroDerivacoes = 12;
  // Entering exam mode calls this again; the second call does nothing while the monitor button
  // stays pressed.
  PressionaMonitor();
  const QString prefixo =
      PrefixoUID(RaizUIDVoran, resultado == 9 ? 4 : 1, eletro_ ? eletro_->GetNroDeSerie() : QString());
  const QString acesso = NumeroDeAcesso(QDateTime::currentDateTime());
  // With worklist association on, the exam carries the ExameSemWorklist marker in place of a
  // generated UID.
  const QString uid = config_.AssociarWorklist ? QString(ExameSemWorklist) : dvlDcmMakeUID(prefixo.toLatin1());
  try {
    ergometria_->NovoExameDICOM(acesso, uid, 0, paciente_->GetNome(), {}, {}, {}, {});
    // Only result 9 gets its date, age and predicted maximum here. A resting ECG, result 11, gets
    // them in EntraModoExame.
    if (resultado == 9) {
      TClientDataSet& exames = dm_.pTableExames;
      TClientDataSet& erg = dm_.pTableErgometrias;
      exames.Edit();
      erg.Edit();
      ergometria_->SetData(Date());
      // The age is taken at the exam's date, so SetData has to come first; the predicted maximum
      // heart rate then follows from that age.
      const int idade = IdadeEmAnos(paciente_->GetDataNascimento(), ergometria_->GetData());
      ergometria_->Anamnese->SetIdade(idade);
      ergometria_->Previstos->SetFCMaxPrev(config_.CalculaFCMaxPrevista(idade));
      erg.Post();
      exames.Post();
      AplicaFCMaximaPrevista();
    }
  } catch (const EDatabaseError& erro) {
    dm_.MostraErroBD(erro, &dm_.pTableErgometrias, "main.cpp", resultado == 9 ? 6705 : 6529);
    return AbandonaNovoExame();
  }
  // A refused anamnesis has already abandoned the exam and set the idle mode, so nothing may
  // follow it. A resting ECG skips the question.
  if (resultado == 9 && !AnamneseDoNovoExame()) return;
  MudaModo(MODO_EXAME);
}

// The refusal comes back through a flag: cleared here, raised by AnamneseRecusada while the dialog
// runs, then read and cleared in one step. This relies on the dialog call returning only after the
// user has decided. Without a registered dialog the exam simply goes on.
bool TpJanelaMonitorECG::AnamneseDoNovoExame() {
  if (!JanelasConsole().Anamnese) return true;
  anamneseRecusada_ = false;
  JanelasConsole().Anamnese(this, true);
  if (!std::exchange(anamneseRecusada_, false)) return true;
  AbandonaNovoExame();
  return false;
}

void TpJanelaMonitorECG::AbandonaNovoExame() {
  // Nothing of the new exam stays pending: its rows and its number go back.
  CancelaPendentesDoExame(dm_);
  dm_.DesfazNumeroExame();
  // The new exam is given up before MODO_EXAME is set, so modo_ still holds the mode from before
  // it; -1 replaces that value ahead of the change to idle.
  modo_ = -1;
  MudaModo(MODO_OCIOSO);
}

void TpJanelaMonitorECG::AnamneseRecusada() { anamneseRecusada_ = true; }

// Presses the monitor button only when there is an electrocardiograph and the button is not yet
// down. setChecked does not emit clicked, so the monitoring is started explicitly.
void TpJanelaMonitorECG::PressionaMonitor() {
  if (auto* monitor = qobject_cast<QPushButton*>(Controle("pSpeedButtonMonitor"));
      !SemEletro && monitor && !monitor->isChecked()) {
    monitor->setChecked(true);
    IniciaMonitorizacao();
  }
}

// ---------------------------------------------------------------- closing and saving

void TpJanelaMonitorECG::HabilitaSalvar() {
  Habilita("pToolbarButtonSalvar", true);
  Habilita("pMenuItemSalvar", true);
}

// IDCANCEL tells the caller that the exam stays open, whether the user cancelled, the report
// window did not close or the save failed. DecideFechamento turns mode, pending changes and answer
// into the steps run below, and their order matters.
int TpJanelaMonitorECG::FechaExame() {
  const TJanelasConsole& j = JanelasConsole();
  // A visible report must close first; one that refuses, or has no close function registered,
  // stops the closing before any question is asked.
  if (j.LaudoVisivel && j.LaudoVisivel() && !(j.FechaLaudo && j.FechaLaudo())) return IDCANCEL;
  if (modo_ == MODO_OCIOSO) return IDYES;
  // Read before anything is saved, because GravaRitmoEAplica disables this item as its first step.
  const bool salvar = Habilitado("pMenuItemSalvar");
  const QString pergunta = PerguntaFechamento(modo_, salvar);
  int resposta = IDYES;
  if (!pergunta.isEmpty())
    resposta = semPerguntas_ ? IDYES
                             : MostraMensagem(pergunta, "Atenção!", MB_YESNOCANCEL, IconeDialogo::Pergunta, 0, this);
  const PassosFechamento p = DecideFechamento(modo_, salvar, resposta);
  // Finalizing precedes saving: it writes the totals, trends and duration into the exam's tables,
  // and the save then applies them together with the rest.
  if (p.Finaliza) MudaModo(MODO_FINALIZADO);
  if (p.Salva && !GravaRitmoEAplica()) {
    // Nothing was written: the exam stays open with everything pending.
    Habilita("pToolbarButtonSalvar", true);
    Habilita("pMenuItemSalvar", true);
    return IDCANCEL;
  }
  if (p.CancelaEdicao) CancelaPendentesDoExame(dm_);
  if (p.Descarta) DescartaExame();
  if (p.Ocioso) MudaModo(MODO_OCIOSO);
  return p.Ocioso || resposta != IDCANCEL ? resposta : IDCANCEL;
}

void TpJanelaMonitorECG::DescartaExame() {
  // The flag is down only while the exam is deleted and goes up again for later deletions.
  dm_.ConfirmaExclusao = false;
  ergometria_->Apaga();
  dm_.ConfirmaExclusao = true;
  dm_.DesfazNumeroExame();
  // The next exam's rhythm has to be copied anew, so the mark of this one goes, and the recorder
  // drops its strips.
  ritmoCopiado_ = false;
  if (pRitmoOnLine) pRitmoOnLine->Reinicia();
}

void TpJanelaMonitorECG::SalvaExame() {
  if (modo_ != MODO_REVISAO && modo_ != MODO_FINALIZADO) return;
  // GravaRitmoEAplica turns both save commands off; after a failure they come back so the user can
  // try again.
  if (!GravaRitmoEAplica()) {
    Habilita("pToolbarButtonSalvar", true);
    Habilita("pMenuItemSalvar", true);
  }
}

// The rhythm into RITMO (asked once), then every pending change in one
// transaction; the recorder starts afresh only after the commit. False when
// the apply failed: everything stays pending, the recorder and its file too.
bool TpJanelaMonitorECG::GravaRitmoEAplica() {
  Habilita("pToolbarButtonSalvar", false);
  Habilita("pMenuItemSalvar", false);
  const int strips = pRitmoOnLine ? pRitmoOnLine->NumeroRegistros : 0;
  // A copied rhythm stays marked until the commit, so a retry after a failed apply neither asks
  // nor copies it a second time. With no recorder the strip count is 0 and the question is
  // skipped.
  if (strips > 0 && !ritmoCopiado_) {
    const TValoresAmostragem& v = TValoresProporcionaisAAmostragem::PegaInstancia()->PegaValores();
    const qint64 kb = KbytesRitmo(TamanhoRitmo(v.AmostrasRegistro, v.AmostrasMedia, strips));
    const bool sim = semPerguntas_ || MostraMensagem("Deseja gravar o Ritmo (" + QString::number(kb) + " Kbytes)?",
                                                     "Atenção!", MB_YESNO, IconeDialogo::Pergunta, 0, this) == IDYES;
    // A termination signal that closed the question keeps the rhythm as well.
    if (sim || semPerguntas_) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      // The reader works on the recorder's own handle, so the copy must be done before Reinicia
      // below.
      TRitmoOffLine leitor(pRitmoOnLine->GetHandle(), strips);
      leitor.SalvaRitmo();
      QApplication::restoreOverrideCursor();
      ritmoCopiado_ = true;
    }
  }
  try {
    ergometria_->AplicaAlteracoes();
  } catch (const std::exception& erro) {
    // The message names the table whose apply failed, or the ergometry table when none is known.
    const TClientDataSet* tabela = ergometria_->TabelaComFalha();
    dm_.MostraErroBD(erro, tabela ? tabela : &dm_.pTableErgometrias, "main.cpp", __LINE__);
    return false;
  }
  ritmoCopiado_ = false;
  padroesDoExame_.clear();
  if (pRitmoOnLine) {
    pRitmoOnLine->Reinicia();
    // The restarted recorder gets a fresh header with this exam's number, so later strips still
    // belong to it.
    pRitmoOnLine->GravaCabecalho(ergometria_->GetNumeroExame());
  }
  return true;
}

// ---------------------------------------------------------------- modes of an exam

void TpJanelaMonitorECG::ReiniciaDadosDoExame() {
  // Gas-graph markers hidden and never placed; every graph back on its configured scales.
  Acao("pMenuItemMarcadores")->setChecked(false);
  qobject_cast<QPushButton*>(Controle("pSpeedButtonMarcadores"))->setChecked(false);
  for (auto& g : graficos_) {
    g->ReiniciaEscalas();
    g->MarcadoresMostrados = false;
    g->MarcadoresNuncaPosicionados = true;
  }
  // The trend points and their graphs; the heart-rate bars at 0.
  StreamFC.reset();
  // Null streams mean no trend is kept. EntraModoExame creates new ones for an exam that is not a
  // resting ECG, and finalizing stores them only if both exist.
  StreamST.reset();
  RedesenhaTendencias();
  for (const char* nome : {"pDSProgressFCMAX", "pDSProgressFCMAXBarraSup", "pDSProgressFCMAXGraficos"}) {
    qobject_cast<QProgressBar*>(Controle(nome))->setValue(0);
    PintaPainel(nome, static_cast<TColor>(static_cast<int>(config_.CorBarraFCSubMax)));
  }
  // The analyzer's sums, minimum and numbering, and the pressures not yet in a sample.
  TGasConsole& gas = *gas_;
  gas.NumeroAmostraGas = 0;
  gas.PrimeiraAmostraGas = true;
  gas.VO2Minimo.Reinicia();
  gas.Calorimetria.Zera();
  UltimaPAS = UltimaPAD = -1;
}

void TpJanelaMonitorECG::EntraModoExame() {
  // Kept before a resting ECG forces 12 leads; the rhythm channel and the averages setting are
  // likewise kept before being overwritten.
  NumeroDerivacoesSalvo = config_.NumeroDerivacoes;
  ConsoleOcioso = false;
  ExameDeRepouso = ResultadoSelecaoPaciente == 11;
  if (ExameDeRepouso) {
    config_.NumeroDerivacoes = 12;
    numeroCanalRitmoSalvo_ = config_.NumeroCanalRitmo;
    config_.NumeroCanalRitmo = 1;
    impressaoMediasSalvo_ = config_.ImpressaoMedias;
    config_.ImpressaoMedias = false;
    try {
      TClientDataSet& exames = dm_.pTableExames;
      TClientDataSet& erg = dm_.pTableErgometrias;
      // Edit is called only from browse, so a table already being edited or inserted keeps the
      // values entered so far.
      if (exames.State() == TDataSetState::dsBrowse) exames.Edit();
      if (erg.State() == TDataSetState::dsBrowse) erg.Edit();
      ergometria_->SetData(Date());
      const int idade = IdadeEmAnos(paciente_->GetDataNascimento(), ergometria_->GetData());
      ergometria_->Anamnese->SetIdade(idade);
      ergometria_->Previstos->SetFCMaxPrev(config_.CalculaFCMaxPrevista(idade));
      ergometria_->SetHora(Now());
      // Saved once date, age, predicted maximum and time are all set, so the stored row has them
      // together.
      ergometria_->Grava();
      AplicaFCMaximaPrevista();
    } catch (const EDatabaseError& erro) {
      dm_.MostraErroBD(erro, &dm_.pTableErgometrias, "main.cpp", 2286);
      return;
    }
    dm_.ExameDeRepouso = true;
    // A resting ECG is watched on the monitor screen; the metabolic one stays closed.
    SaiDaTelaMetabolica();
  } else {
    StreamFC = std::make_unique<QByteArray>();
    StreamST = std::make_unique<QByteArray>();
  }
  config_.PermiteRampaAtiva = false;
  protocoloFixo_ = protocoloPadraoFixo_ = false;
  MudaFase(ExameDeRepouso ? 5 : 10);
  PressionaMonitor();
  if (!SemEletro) {
    qobject_cast<QCheckBox*>(Controle("pCheckBoxRegistroAutomatico"))->setChecked(config_.RegistroAutomaticoAtivo);
    qobject_cast<QCheckBox*>(Controle("pCheckBoxImpressaoOnLine"))->setChecked(ImpressaoOnLineConfigurada());
  }
  // Distance and effort time start from zero here and end up in DISTANCIAPERCORRIDA and
  // DURACAODAPROVA when the exam is finalized.
  Distancia = 0;
  TempoFimEsforco = 0;
  RegistroCurtoPendente = false;
  ImpressaoOnLine.Limpa();
  if (modo_ == MODO_EXAME) SelecionaProtocoloAtivo();
}

void TpJanelaMonitorECG::EntraModoRevisao() {
  ParaMonitorizacao();
  MudaFase(0);
  NumeroDerivacoesSalvo = config_.NumeroDerivacoes;
  // A stored exam is shown with the lead count it was recorded with; the configured count is kept
  // first.
  config_.NumeroDerivacoes = ergometria_->GetNumeroDerivacoes();
  AplicaFCMaximaPrevista();
  QList<int> fases;
  TClientDataSet& registros = dm_.pTableRegistros;
  if (registros.Active()) {
    registros.First();
    while (!registros.Eof()) {
      fases << registros.FieldByName("FASE").AsInteger();
      registros.Next();
    }
    // The loop leaves the cursor past the last record, so it goes back to the first one.
    registros.First();
  }
  // A stored exam does not remember which dialog result created it, so the resting kind is deduced
  // from its leads and the phases of its records.
  ExameDeRepouso = ExameDeRepousoGravado(config_.NumeroDerivacoes, fases);
  dm_.ExameDeRepouso = ExameDeRepouso;
  AjustaEletroDoExame();
}

void TpJanelaMonitorECG::EntraModoFinalizado() {
  {
    // The belt stops first, without waiting for a record still pending; records not stored are said
    // once every step of the end is done.
    const QScopedValueRollback retido(avisoRegistrosRetido_, true);
    // The click toggles the clock, so it is made only while the clock runs; otherwise it would
    // start it.
    if (CronometroRodando()) pBotaoIniciaParaCronoClick();
    ParaMonitorizacao();
    // The exam passes through phase 40 before phase 0, unless it is already there.
    if (Fase != 40) MudaFase(40);
    MudaFase(0);
    if (esteira_) esteira_->Reinicia();
    Habilita("pBotaoPararRecuperacao", false);
    Habilita("pEditVelocidade", false);
    Habilita("pEditInclinacao", false);
    ParaRampa();
    ImprimeRegistrosOnLinePendentes();
    // This posts the ergometry row itself, which is why the block below opens the edit again.
    AtualizaPreEsforcoEMaximos();
    try {
      TClientDataSet& erg = dm_.pTableErgometrias;
      if (erg.State() == TDataSetState::dsBrowse) erg.Edit();
      if (!ExameDeRepouso && StreamFC && StreamST) {
        erg.FieldByName("AMOSTRASFC").SetAsBytes(*StreamFC);
        erg.FieldByName("AMOSTRASST").SetAsBytes(*StreamST);
      }
      erg.FieldByName("DISTANCIAPERCORRIDA").SetAsFloat(Distancia);
      // Values of TabelaAtiva other than 0 and 1 leave TABELA as it is.
      if (config_.TabelaAtiva == 0) erg.FieldByName("TABELA").SetAsString("AHA");
      if (config_.TabelaAtiva == 1) erg.FieldByName("TABELA").SetAsString("Cooper");
      // Seconds split into a time of day: 3725 gives 1 hour, 62 % 60 = 2 minutes and 5 seconds.
      // The % 24 keeps the hour valid for EncodeTime, so 86400 seconds wraps to 00:00:00.
      erg.FieldByName("DURACAODAPROVA")
          .SetAsDateTime(EncodeTime(TempoFimEsforco / 3600 % 24, TempoFimEsforco / 60 % 60, TempoFimEsforco % 60, 0));
      // Cleared only after AtualizaPreEsforcoEMaximos has read it, as a nonzero value there means
      // the stored values must not be recalculated.
      erg.FieldByName("PICODOESFORCOALTERADO").SetAsInteger(0);
      erg.FieldByName("GRUPOALTERADO").SetAsInteger(0);
      const TCalorimetria& calorias = gas_->Calorimetria;
      erg.FieldByName("CALORIASFAT").SetAsFloat(calorias.KcalFAT);
      erg.FieldByName("CALORIASCHO").SetAsFloat(calorias.KcalCHO);
      erg.FieldByName("CALORIASTOT").SetAsFloat(calorias.KcalTotal());
      erg.FieldByName("GRAMASFAT").SetAsFloat(calorias.GramasFAT);
      erg.FieldByName("GRAMASCHO").SetAsFloat(calorias.GramasCHO);
      erg.FieldByName("GRAMASTOT").SetAsFloat(calorias.GramasTotal());
      erg.FieldByName("VO2MINIMO").SetAsFloat(gas_->VO2Minimo.Valor());
      erg.Post();
    } catch (const EDatabaseError& erro) {
      dm_.MostraErroBD(erro, &dm_.pTableErgometrias, "main.cpp", 2691);
    }
    RecalculaIndicesDerivados();
    if (JanelasConsole().AtualizarArvoreLaudo) JanelasConsole().AtualizarArvoreLaudo(true);
  }
  // The block above has ended, so the notice is no longer held back when this runs.
  AvisaRegistrosNaoGravados();
}

void TpJanelaMonitorECG::AtualizaPreEsforcoEMaximos() {
  TClientDataSet& erg = dm_.pTableErgometrias;
  if (!erg.Active() || erg.FieldByName("PICODOESFORCOALTERADO").AsInteger() != 0) return;
  QList<PressaoRegistrada> pressoes;
  TClientDataSet& pressao = dm_.pTableRegistrosPressao;
  if (pressao.Active()) {
    pressao.First();
    while (!pressao.Eof()) {
      pressoes.push_back({pressao.FieldByName("FASE").AsInteger(), pressao.FieldByName("ESTAGIO").AsInteger(),
                          pressao.FieldByName("PAS").AsInteger(), pressao.FieldByName("PAD").AsInteger()});
      pressao.Next();
    }
    pressao.First();
  }
  TClientDataSet& registros = dm_.pTableRegistros;
  int fase = 0, fc = 0;
  if (registros.Active() && !registros.IsEmpty()) {
    registros.First();
    fase = registros.FieldByName("FASE").AsInteger();
    fc = registros.FieldByName("FC").AsInteger();
  }
  // With no records, phase and heart rate go in as 0. The result says which values exist: fields
  // without a pre-effort value, or with a negative maximum, keep their contents.
  const PreEsforcoEMaximos r = CalculaPreEsforcoEMaximos(pressoes, fase, fc);
  try {
    if (erg.State() == TDataSetState::dsBrowse) erg.Edit();
    if (r.TemPreEsforco) {
      erg.FieldByName("PSPREESF").SetAsInteger(r.PSPreEsf);
      erg.FieldByName("PDPREESF").SetAsInteger(r.PDPreEsf);
    }
    if (r.TemFCPreEsf) erg.FieldByName("FCPREESF").SetAsInteger(r.FCPreEsf);
    if (r.PSMax >= 0) erg.FieldByName("PSMAX").SetAsInteger(r.PSMax);
    if (r.PDMax >= 0) erg.FieldByName("PDMAX").SetAsInteger(r.PDMax);
    erg.Post();
  } catch (const EDatabaseError& erro) {
    dm_.MostraErroBD(erro, &dm_.pTableErgometrias, "main.cpp", 3196);
  }
}

// The responsible physician of an opened exam follows RESPONSAVEIS.
void TpJanelaMonitorECG::AtualizaResponsavel() {
  TClientDataSet& exames = dm_.pTableExames;
  TField& id = exames.FieldByName("ID_RESPONSAVEL");
  // AsInteger gives 0 for a null id too, so this covers every exam with a typed name but no linked
  // physician.
  if (id.AsInteger() == 0 && !exames.FieldByName("RESPONSAVEL").AsString().isEmpty()) {
    // The physician picked there is the user's change.
    GuardaPadroesDoExame();
    if (JanelasConsole().Anamnese) JanelasConsole().Anamnese(this, false);
    return;
  }
  // Runs on each return below and when an exception leaves, so the defaults are taken after the
  // texts have been brought up to date.
  const auto guarda = qScopeGuard([this] { GuardaPadroesDoExame(); });
  if (id.IsNull()) return;
  QString crm, nome;
  TClientDataSet& responsaveis = dm_.pTableResponsaveis;
  if (responsaveis.Active() && responsaveis.Locate("ID", id.AsInteger())) {
    crm = responsaveis.FieldByName("CRM").AsString();
    nome = responsaveis.FieldByName("NOME").AsString();
  }
  if (exames.FieldByName("CRM").AsString() == crm && exames.FieldByName("RESPONSAVEL").AsString() == nome) return;
  // Only an edit opened here is posted here; one already in progress receives the new texts and
  // stays open.
  const bool abriu = exames.State() == TDataSetState::dsBrowse;
  try {
    if (abriu) exames.Edit();
  } catch (const EDatabaseError& erro) {
    dm_.MostraErroBD(erro, &exames, "main.cpp", 15943);
    return;
  }
  exames.FieldByName("CRM").SetAsString(crm);
  exames.FieldByName("RESPONSAVEL").SetAsString(nome);
  if (!abriu) return;
  // Shown as the physician's row has them; the exam keeps its own texts unless the user saves a change.
  try {
    exames.Post();
  } catch (...) {
    // A failed post must not leave the table in edit, so the edit is dropped before the error goes
    // on to the caller.
    exames.Cancel();
    throw;
  }
}

// The heart-rate bars reach their end at the exam's predicted maximum, which their labels show.
void TpJanelaMonitorECG::AplicaFCMaximaPrevista() {
  const int maxima = ergometria_ ? ergometria_->Previstos->GetFCMaxPrev() : 0;
  for (const char* nome : {"pLabelFCMAX", "pLabelFCMAX2", "pLabelFCMAX3"}) TextoControle(nome, QString::number(maxima));
  // The labels show 0 but the bars keep their previous range: a QProgressBar with minimum and
  // maximum both 0 turns into a busy indicator.
  if (maxima <= 0) return;
  for (const char* nome : {"pDSProgressFCMAX", "pDSProgressFCMAXBarraSup", "pDSProgressFCMAXGraficos"})
    if (auto* barra = qobject_cast<QProgressBar*>(Controle(nome))) barra->setMaximum(maxima);
}

void TpJanelaMonitorECG::AnamneseConfirmada(bool dadosAlterados) {
  if (modo_ == MODO_REVISAO || modo_ == MODO_FINALIZADO)
    for (TClientDataSet* t : {&dm_.pTableErgometrias, &dm_.pTableExames})
      if (AlteradaNaRevisao(*t)) {
        // One altered table is enough to enable saving, so the search ends there.
        HabilitaSalvar();
        break;
      }
  AplicaFCMaximaPrevista();
  if (!dadosAlterados || modo_ == MODO_OCIOSO) return;
  RedesenhaGraficosGas();
}

void TpJanelaMonitorECG::RedesenhaGraficosGas() {
  for (auto& g : graficos_) RedesenhaGrafico(*g);
  // The sample values shown beside the central graph follow its marker, so they are refreshed
  // after the redraw, only for a stored or finished exam with markers visible.
  TGrafico& central = *Grafico(GraficoCentral);
  if ((modo_ == MODO_REVISAO || modo_ == MODO_FINALIZADO) && central.MarcadoresMostrados)
    MostraValoresAmostraGas(central.PegaRegistroMarcador());
}
