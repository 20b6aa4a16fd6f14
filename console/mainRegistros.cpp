// ECG records, pressure records and the Borg entry of the main window.
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <utility>

#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradasPressao.h"
#include "EstagioRegistro.h"
#include "Impressoras.h"
#include "Numbers.h"
#include "ServicosJanelas.h"
#include "TColagem.h"
#include "TEletro.h"
#include "TErgometria.h"
#include "TEsteira.h"
#include "TPaciente.h"
#include "TipoEletroExame.h"
#include "frmControles.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"

namespace {
// Takes an ECG record in two halves: EfetuaRegistro appends a row and asks the acquisition for
// samples, then RegistroConcluido has CompletaRegistro fill that same row, post it and print.
// Between the halves the row stays open in pTableRegistros and registroPendente_ is true, so later
// requests queue in registrosAdiados_, and those that fail are counted in registrosNaoGravados_
// for one notice. Pressure records need no samples and are posted at once from ValorPAS and
// ValorPAD, which the entry handlers keep in range.
constexpr int TamanhoEstagioNome = 18;
constexpr int TamanhoNota = 60;
// Upper limit for both pressure entries, applied to changed and pasted text alike.
constexpr int PressaoMaxima = 300;
// Cap on the rate stored in ECG and pressure rows: a measured 250 is written as 240.
constexpr int FCMaximaRegistrada = 240;
// The longest wait for the acquisition to write a record still pending when it stops.
constexpr int EsperaRegistroPendenteMs = 2000;

TDateTime TempoDoCronometro(const TCronometroExame& c) { return EncodeTime(c.Horas(), c.Minutos(), c.SegundosDoMinuto(), 0); }

QString AvisoRegistrosNaoGravados(int registros) {
  const QString motivo = ": o eletrocardiógrafo não enviou amostras novas.";
  if (registros == 1) return "O registro solicitado não foi gravado" + motivo;
  return "Os " + QString::number(registros) + " registros solicitados não foram gravados" + motivo;
}
}  // namespace

// IndiceEstagio counts from 0 and the code from 1, so index 0 is passed as stage 1. The leading ::
// reaches the free function that this member's name hides.
int TpJanelaMonitorECG::CodigoDoEstagio() const {
  return ::CodigoDoEstagio(Fase, IndiceManobra, IndiceEstagio + 1);
}

QString TpJanelaMonitorECG::TextoDoEstagio(int codigo, float velocidade, float inclinacao) const {
  return ::TextoDoEstagio(codigo, velocidade, inclinacao, config_.TipoErgometro != 0, ExibeMph());
}

// Gathers the state that could supply the speed and slope, and leaves the choice among them to the
// free function of the same name. Belt and stage values are filled in only when there is a belt
// object and the stage index is inside estagios_; otherwise the structure keeps its initial
// values.
void TpJanelaMonitorECG::PegaVelocidadeInclinacao(float& velocidade, float& inclinacao) const {
  TEntradaVelocidadeRegistro e;
  e.Fase = Fase;
  e.IndiceManobra = IndiceManobra;
  e.Esteira = config_.TipoErgometro == 0;
  e.ControleAutomatico = config_.ControleAutomatico;
  e.UnidadeMph = ExibeMph();
  e.TextoVelocidade = TextoDe("pEditVelocidade");
  e.TextoInclinacao = TextoDe("pEditInclinacao");
  if (esteira_) {
    e.VelocidadeEsteira = esteira_->VelocidadeAtual();
    e.InclinacaoEsteira = esteira_->InclinacaoAtual();
  }
  if (IndiceEstagio >= 0 && IndiceEstagio < estagios_.size()) {
    e.VelocidadeEstagio = estagios_[IndiceEstagio].Velocidade;
    e.ElevacaoEstagio = estagios_[IndiceEstagio].Elevacao;
  }
  e.ProtocoloMph = EstagioEmMph();
  e.Rampa = ProtocoloRampa();
  e.VelocidadeRampa = VelocidadeRampa;
  e.InclinacaoRampa = InclinacaoRampa;
  e.CargaAtual = CargaAtual;
  ::PegaVelocidadeInclinacao(e, velocidade, inclinacao);
}

// ---------------------------------------------------------------- ECG records

void TpJanelaMonitorECG::CliqueRegistro(int tipo) {
  if (SemEletro) return;
  if (qobject_cast<QCheckBox*>(Controle("pCheckBoxImpressaoOnLine"))->isChecked()) {
    for (const char* nome :
         {"pBotaoRegistroCurto", "pBotaoRegistroLongo", "pBotaoRegistroDeRepouso", "pBotaoFase", "pBotaoControles"})
      Habilita(nome, false);
    // A rest record leaves the window's close commands enabled.
    if (tipo != 2) {
      Habilita("pToolbarButtonFechar", false);
      Habilita("pMenuItemFechar", false);
    }
  }
  EfetuaRegistro(tipo);
}

void TpJanelaMonitorECG::pBotaoRegistroCurtoClick() { CliqueRegistro(0); }
void TpJanelaMonitorECG::pBotaoRegistroLongoClick() { CliqueRegistro(1); }
void TpJanelaMonitorECG::pBotaoRegistroDeRepousoClick() { CliqueRegistro(2); }

// Starts a record or puts it off. The checks run in order: a silent module refuses the request, a
// pending record queues it, and only then is a row opened.
void TpJanelaMonitorECG::EfetuaRegistro(int tipo) {
  if (!eletro_) return;
  // No record from a silent module: what its buffers hold is no longer the patient's ECG. The silence
  // shows as a status; the request not stored is told once the module is back or the acquisition stops.
  if (eletro_->SemAmostras()) {
    MostraEletroSemAmostras(true);
    ++registrosNaoGravados_;
    // With a record still pending, the buttons wait for that record to end.
    if (!registroPendente_) ReabilitaBotoesRegistro();
    return;
  }
  // The table can hold only one open row, and it belongs to the pending record. RegistroConcluido
  // takes the queue up in order.
  if (registroPendente_) {
    registrosAdiados_.push_back(tipo);
    return;
  }
  // Placed after the queue test, so a request that waited takes its pressure when its turn comes
  // and not twice.
  if (config_.RegistroAutomaticoPressaoAtivo) pBotaoRegistroPressaoClick();
  TClientDataSet& t = dm_.pTableRegistros;
  try {
    // No record is pending here, so a row still open is a leftover; it goes before the count is
    // taken.
    if (t.State() != TDataSetState::dsBrowse) t.Cancel();
    // Counted before Append: with 4 rows stored the new one is number 5.
    const int numero = t.RecordCount() + 1;
    t.Append();
    float velocidade = 0, inclinacao = 0;
    PegaVelocidadeInclinacao(velocidade, inclinacao);
    const int estagio = CodigoDoEstagio();
    t.FieldByName("NUMEROEXAME").SetAsInteger(pErgometria->GetNumeroExame());
    t.FieldByName("NUMEROREGISTRO").SetAsInteger(numero);
    t.FieldByName("TIPOREGISTRO").SetAsInteger(tipo);
    t.FieldByName("MINUTOS").SetAsInteger(Cronometro.Minutos());
    t.FieldByName("SEGUNDOS").SetAsInteger(Cronometro.SegundosDoMinuto());
    t.FieldByName("TEMPO").SetAsDateTime(TempoDoCronometro(Cronometro));
    t.FieldByName("SEGUNDOSTOTAL").SetAsInteger(Cronometro.Segundos());
    t.FieldByName("DATAHORA").SetAsDateTime(Now());
    t.FieldByName("FASE").SetAsInteger(Fase);
    t.FieldByName("VELOCIDADEERGOMETRO").SetAsFloat(velocidade);
    t.FieldByName("ELEVACAOERGOMETRO").SetAsFloat(inclinacao);
    t.FieldByName("ESTAGIO").SetAsInteger(estagio);
    t.FieldByName("ESTAGIONOME").SetAsString(TextoDoEstagio(estagio, velocidade, inclinacao).left(TamanhoEstagioNome));
    // A rest record has its rhythm channel fixed at 1, whatever the configuration says.
    t.FieldByName("CANALRITMO").SetAsInteger(tipo == 2 ? 1 : static_cast<int>(config_.NumeroCanalRitmo));
    t.FieldByName("IMPRIME").SetAsInteger(1);
    t.FieldByName("NOTA").SetAsString(TextoNota.left(TamanhoNota));
    // A note belongs to one record; without this the next would carry it too.
    TextoNota.clear();
    // Gains and paper colours are stored with the row as they are now, so later changes to them do
    // not alter this record.
    int ganhos[13], cores[13];
    for (int c = 0; c < 13; ++c) {
      ganhos[c] = eletro_->GetGanho(c);
      cores[c] = config_.CanalPapel[c];
    }
    const QByteArray sensibilidade = BlobSensibilidade(ganhos), coresPapel = BlobCores(cores);
    dm_.GravaBlob(t.FieldByName("SENSIBILIDADE"), static_cast<int>(sensibilidade.size()), sensibilidade.constData());
    dm_.GravaBlob(t.FieldByName("CORES"), static_cast<int>(coresPapel.size()), coresPapel.constData());
    // Set before the request: if SolicitaRegistro throws, CancelaRegistroPendente finds the flag
    // and drops the row.
    registroPendente_ = true;
    // Types 1 and 2 both ask for the long strip; only type 0 asks for the short one.
    eletro_->SolicitaRegistro(tipo != 0);
  } catch (const std::exception& e) {
    dm_.MostraErroBD(e, &t, "main.cpp", 8884);
    CancelaRegistroPendente();
  }
}

// A record that will not complete: its row goes and the buttons it locked come back.
void TpJanelaMonitorECG::CancelaRegistroPendente() {
  // Remembered before the flag is cleared, since only a pending record's row may be cancelled
  // here. The buttons come back in either case, because CliqueRegistro may have locked them for a
  // request that never became pending.
  const bool havia = registroPendente_;
  registroPendente_ = false;
  TClientDataSet& t = dm_.pTableRegistros;
  if (havia && (t.State() == TDataSetState::dsInsert || t.State() == TDataSetState::dsEdit)) t.Cancel();
  ReabilitaBotoesRegistro();
}

// The record pending and the requests waiting behind it will not be stored: they go and are counted for
// the notice.
void TpJanelaMonitorECG::DescartaRegistrosSolicitados() {
  // One record pending with two waiting adds 3 to the count. The sum is taken before the queue is
  // emptied and the flag cleared.
  registrosNaoGravados_ += (registroPendente_ ? 1 : 0) + static_cast<int>(registrosAdiados_.size());
  registrosAdiados_.clear();
  CancelaRegistroPendente();
}

// Every request not stored since the last notice, said at once; held while the exam ends, so that the
// belt has stopped first.
void TpJanelaMonitorECG::AvisaRegistrosNaoGravados() {
  // While the notice is held the count is kept, so the next call after the hold reports it.
  if (avisoRegistrosRetido_ || registrosNaoGravados_ == 0) return;
  // The count is zeroed before the message shows, so a request that fails meanwhile counts towards
  // the next notice.
  const QString aviso = AvisoRegistrosNaoGravados(std::exchange(registrosNaoGravados_, 0));
  // Closing on a termination signal nobody is left to answer a notice: it goes to the log.
  if (semPerguntas_)
    qWarning("%s", qPrintable(aviso));
  else
    MostraMensagem(aviso, "Atenção!", MB_OK, IconeDialogo::Aviso, 0, this);
}

// Unlocks according to the present state and not to what was locked: record buttons need a live
// exam with ECG and a running acquisition, and the phase button a phase below 40 in an exam that
// is not at rest. The controls and close commands come back unconditionally.
void TpJanelaMonitorECG::ReabilitaBotoesRegistro() {
  for (const char* nome : {"pBotaoRegistroCurto", "pBotaoRegistroLongo", "pBotaoRegistroDeRepouso"})
    Habilita(nome, !SemEletro && modo_ == MODO_EXAME && !AquisicaoSuspensa());
  Habilita("pBotaoFase", !ExameDeRepouso && Fase < 40 && modo_ == MODO_EXAME);
  for (const char* nome : {"pBotaoControles", "pToolbarButtonFechar", "pMenuItemFechar"}) Habilita(nome, true);
}

// Finishes the pending record, then starts the next one waiting.
void TpJanelaMonitorECG::RegistroConcluido(int valor) {
  if (!eletro_) return;
  CompletaRegistro(eletro_->PegaRegistro(), valor);
  // The requests that waited follow in order; one that cannot be made gives the next its turn.
  while (!registroPendente_ && !registrosAdiados_.empty()) {
    const int proximo = registrosAdiados_.front();
    registrosAdiados_.pop_front();
    EfetuaRegistro(proximo);
  }
  // Comes after the loop, so one notice covers all the requests that failed in it.
  AvisaRegistrosNaoGravados();
}

// Before the acquisition stops, a record still pending gets its samples and is stored.
void TpJanelaMonitorECG::ConcluiRegistroPendente() {
  // Polls for the strip every 2 ms for up to 2 seconds, holding the calling thread. If nothing
  // arrives, the null record makes CompletaRegistro discard the request. Requests waiting in the
  // queue are not started here.
  if (!registroPendente_ || !eletro_) return;
  std::unique_ptr<TRegistroEletro> r = eletro_->PegaRegistro();
  for (QDeadlineTimer prazo(EsperaRegistroPendenteMs); !r && !prazo.hasExpired(); r = eletro_->PegaRegistro())
    QThread::msleep(2);
  // Read before the move on the next line, which leaves r empty.
  const int valor = r && r->Longo ? 1 : 0;
  CompletaRegistro(std::move(r), valor);
}

// Stores the row of the pending record with what the acquisition wrote.
void TpJanelaMonitorECG::CompletaRegistro(std::unique_ptr<TRegistroEletro> r, int valor) {
  TClientDataSet& t = dm_.pTableRegistros;
  // A strip that waited for fresh samples past the end of an exercise stage is not of the stage its row is
  // stamped with.
  const bool outroEstagio = registroPendente_ && r && r->AposOPedido && t.FieldByName("FASE").AsInteger() == 30 &&
                            (Fase != 30 || t.FieldByName("ESTAGIO").AsInteger() != CodigoDoEstagio());
  if (!registroPendente_ || !r || !r->Sucesso || outroEstagio) {
    if (r) eletro_->DevolveRegistro(std::move(r));
    // Requests waiting behind the failed record go with it. A strip that arrives with no record
    // pending is only handed back.
    if (registroPendente_) DescartaRegistrosSolicitados();
    return;
  }
  registroPendente_ = false;
  try {
    const auto blob = [&](const char* campo, const QByteArray& b) {
      dm_.GravaBlob(t.FieldByName(campo), static_cast<int>(b.size()), b.constData());
    };
    blob("AMOSTRAS", r->Amostras);
    blob("MEDIAS", r->Medias);
    t.FieldByName("COMPRIMENTOMEDIAS").SetAsInteger(r->ComprimentoMedias);
    // Only the upper end is limited; a lower rate is stored as it came.
    t.FieldByName("FC").SetAsInteger(std::min(r->FC, FCMaximaRegistrada));
    t.FieldByName("FILTROMUSCULAR").SetAsInteger(r->FiltroMuscular);
    t.FieldByName("FILTRO60HZ").SetAsInteger(r->Filtro60Hz);
    blob("INCLST", r->InclST);
    blob("NIVELST", r->NivelST);
    blob("NIVELPTJ", r->NivelPTJ);
    blob("AMPLR", r->AmplR);
    t.FieldByName("INCLSTRITMO").SetAsFloat(r->InclSTRitmo);
    t.FieldByName("NIVELSTRITMO").SetAsFloat(r->NivelSTRitmo);
    t.FieldByName("NIVELPTJRITMO").SetAsFloat(r->NivelPTJRitmo);
    t.FieldByName("AMPLRRITMO").SetAsFloat(r->AmplRRitmo);
    t.FieldByName("VELOCIDADE").SetAsInteger(r->Velocidade);
    // Handed back once its last field is copied, before the post, so the acquisition does not wait
    // for the database.
    eletro_->DevolveRegistro(std::move(r));
    if (t.State() == TDataSetState::dsInsert || t.State() == TDataSetState::dsEdit) t.Post();
  } catch (const std::exception& e) {
    // Skips a record already handed back above, when it was the post that failed.
    if (r) eletro_->DevolveRegistro(std::move(r));
    dm_.MostraErroBD(e, &t, "main.cpp", 9087);
    CancelaRegistroPendente();
    return;
  }
  TextoControle("pPanelNumRegistros", QString::number(t.RecordCount()));
  // The record is complete: the exam's controls are back before its print, which does not hold them.
  ReabilitaBotoesRegistro();
  Habilita("pToolbarButtonRegistros", true);
  Habilita("pMenuItemRegistros", true);
  ImprimeRegistroOnLine(valor == 1);
  // Both flags stay set once set here, so a later record in another phase does not lift a lock.
  // Phase 30 fixes the protocol, and phases 30 and 40 rule out marking a default.
  if (modo_ == MODO_EXAME) {
    protocoloFixo_ = protocoloFixo_ || Fase == 30;
    protocoloPadraoFixo_ = protocoloPadraoFixo_ || Fase == 30 || Fase == 40;
    AplicaTravasProtocolo();
  }
}

// Once a record exists in exercise the protocol can no longer change; after one in exercise or
// recovery no protocol is marked as the default.
void TpJanelaMonitorECG::AplicaTravasProtocolo() {
  if (modo_ != MODO_EXAME) return;
  if (protocoloFixo_) {
    Habilita("pMenuItemProtocolo", false);
    // The controls window may not exist, while the protocol page of the configuration is hidden in
    // any case.
    if (pFrmControles) pFrmControles->pBotaoEscolheProtocolo->setEnabled(false);
    config_.pPageControlConfig->setTabVisible(config_.pPageControlConfig->indexOf(config_.pTabSheetProtocolos), false);
  }
  if (protocoloPadraoFixo_) config_.pBotaoDefineProtocoloDefault->setEnabled(false);
}

// Blocks marking a default without waiting for a record; the protocol itself can still be changed.
void TpJanelaMonitorECG::FixaProtocoloPadrao() {
  protocoloPadraoFixo_ = true;
  AplicaTravasProtocolo();
}

// Prints only when the box is checked, a printer exists and the printing function has been
// supplied. ImpressaoOnLine then decides from the lead count and strip length which section is
// due, if any.
void TpJanelaMonitorECG::ImprimeRegistroOnLine(bool longo) {
  if (!qobject_cast<QCheckBox*>(Controle("pCheckBoxImpressaoOnLine"))->isChecked()) return;
  const TJanelasConsole& j = JanelasConsole();
  // These members are replaceable functions, so each is tested before it is called.
  if (!j.ExisteImpressora || !j.ExisteImpressora() || !j.ImprimeRegistroOnLine) return;
  const SecaoOnLine secao = ImpressaoOnLine.RegistroConcluido(pErgometria->GetNumeroDerivacoes() == 1, longo);
  // Copied before the return below, so the flag is up to date even when nothing prints yet.
  RegistroCurtoPendente = ImpressaoOnLine.RegistroCurtoPendente;
  if (secao == SecaoOnLine::Nenhuma) return;
  j.ImprimeRegistroOnLine(this, static_cast<int>(secao), "Registro Voran - " + (pPaciente ? pPaciente->GetNome() : QString()),
                          TImpressaoOnLine::RegistrosPorLote);
}

void TpJanelaMonitorECG::AvisaFalhaImpressaoOnLine(const QString& falha) {
  // ImpressaoOnLine decides for the current printer whether this failure is to be told; if not,
  // nothing is shown or logged.
  if (!ImpressaoOnLine.AvisaFalha(TImpressora::Instancia().Atual())) return;
  if (semPerguntas_)
    qWarning("%s", qPrintable(falha));
  else
    MostraAviso(falha, "Atenção!", IconeDialogo::Aviso, this);
}

// Prints what the batch still holds. With the box unchecked or no printer it returns early and
// leaves the batch as it was.
void TpJanelaMonitorECG::ImprimeRegistrosOnLinePendentes() {
  if (!qobject_cast<QCheckBox*>(Controle("pCheckBoxImpressaoOnLine"))->isChecked()) return;
  const TJanelasConsole& j = JanelasConsole();
  if (!j.ExisteImpressora || !j.ExisteImpressora() || !j.ImprimeRegistroOnLine) return;
  const SecaoOnLine secao = ImpressaoOnLine.Pendente(pErgometria->GetNumeroDerivacoes() == 1);
  // Section and count are both taken before Limpa, so they describe the batch as it stood.
  const int registros = ImpressaoOnLine.ContadorUmaDerivacao;
  ImpressaoOnLine.Limpa();
  RegistroCurtoPendente = false;
  if (secao == SecaoOnLine::Nenhuma) return;
  j.ImprimeRegistroOnLine(this, static_cast<int>(secao), "Registro Voran - " + (pPaciente ? pPaciente->GetNome() : QString()),
                          registros);
}

// ---------------------------------------------------------------- pressure and Borg

void TpJanelaMonitorECG::pBotaoRegistroPressaoClick() {
  TClientDataSet& t = dm_.pTableRegistrosPressao;
  float velocidade = 0, inclinacao = 0;
  PegaVelocidadeInclinacao(velocidade, inclinacao);
  const int estagio = CodigoDoEstagio();
  try {
    const int numero = t.RecordCount() + 1;
    t.Append();
    t.FieldByName("NUMEROEXAME").SetAsInteger(pErgometria->GetNumeroExame());
    t.FieldByName("NUMEROREGISTRO").SetAsInteger(numero);
    t.FieldByName("FASE").SetAsInteger(Fase);
    t.FieldByName("ESTAGIO").SetAsInteger(estagio);
    t.FieldByName("ESTAGIONOME").SetAsString(TextoDoEstagio(estagio, velocidade, inclinacao).left(TamanhoEstagioNome));
    t.FieldByName("TEMPO").SetAsDateTime(TempoDoCronometro(Cronometro));
    t.FieldByName("SEGUNDOSTOTAL").SetAsInteger(Cronometro.Segundos());
    t.FieldByName("PAS").SetAsInteger(ValorPAS);
    t.FieldByName("PAD").SetAsInteger(ValorPAD);
    // A heart rate not measured leaves the row's rate and double product empty.
    if (FrequenciaCardiaca > 0) {
      // The product uses the rate before the cap: 200 with a rate of 250 gives 50000, though FC is
      // stored as 240.
      t.FieldByName("DP").SetAsInteger(ValorPAS * FrequenciaCardiaca);
      t.FieldByName("FC").SetAsInteger(std::min(FrequenciaCardiaca, FCMaximaRegistrada));
    }
    UltimaPAS = static_cast<float>(ValorPAS);
    UltimaPAD = static_cast<float>(ValorPAD);
  } catch (const std::exception& e) {
    dm_.MostraErroBD(e, &t, "main.cpp", 8668);
    // The unfinished row is dropped, so it cannot be posted by a later record.
    if (t.State() == TDataSetState::dsInsert) t.Cancel();
    return;
  }
  // Posting is tried apart from the filling; if it fails, the double product, trend and sample are
  // not updated with a pressure that was not stored.
  try {
    t.Post();
  } catch (const std::exception& e) {
    dm_.MostraErroBD(e, &t, "main.cpp", 8709);
    return;
  }
  // The entries' values are stored: a digit refused later gives back what they show now.
  EntradaDigitada = nullptr;
  if (Fase == 30 || Fase == 40) AtualizaDuploProduto();
  if (!ExameDeRepouso) {
    // The argument is true for the exam's first pressure record.
    AdicionaPressaoTendencia(t.RecordCount() <= 1);
    GravaPressaoNaAmostra();
  }
}

// Multiplies the systolic pressure of the table's current row by the present heart rate, so 150 at
// 120 gives 18000. It does nothing before the first pressure record, and without a measured rate
// the panel is blank.
void TpJanelaMonitorECG::AtualizaDuploProduto() {
  TClientDataSet& t = dm_.pTableRegistrosPressao;
  if (t.RecordCount() == 0) return;
  DuploProduto = t.FieldByName("PAS").AsInteger() * FrequenciaCardiaca;
  TextoControle("pPanelDP", FrequenciaCardiaca > 0 ? QString::number(DuploProduto) : QString());
}

// Changes only the text; ValorPAS or ValorPAD follows through the change handler, so a step beyond
// the range is turned back like typed text.
void TpJanelaMonitorECG::MudaPressao(const QString& edit, int valor) {
  qobject_cast<QLineEdit*>(Controle(edit))->setText(QString::number(valor));
}

// The arrows step from the stored value and not from the text on show.
void TpJanelaMonitorECG::pBotaoPASAnteriorClick() { MudaPressao("pEditPAS", PressaoAnterior(ValorPAS, config_.IncrementoDaPressao)); }
void TpJanelaMonitorECG::pBotaoPASProximaClick() { MudaPressao("pEditPAS", PressaoProxima(ValorPAS, config_.IncrementoDaPressao)); }
void TpJanelaMonitorECG::pBotaoPADAnteriorClick() { MudaPressao("pEditPAD", PressaoAnterior(ValorPAD, config_.IncrementoDaPressao)); }
void TpJanelaMonitorECG::pBotaoPADProximaClick() { MudaPressao("pEditPAD", PressaoProxima(ValorPAD, config_.IncrementoDaPressao)); }

// A change (typed, pasted or set by an arrow): a text that is no value in range goes back.
void TpJanelaMonitorECG::MudancaPressao(const QString& nome, int& valor) {
  auto* e = qobject_cast<QLineEdit*>(Controle(nome));
  // A change that does not come from ValidaTeclaNumerica ends the run of typed digits, so its
  // saved text is no longer used.
  if (!Digitando) EntradaDigitada = nullptr;
  int novo = 0;
  if (!ValorDaEntrada(e->text(), PressaoMaxima, novo)) {
    // Without the blocker, putting the old value back would call this change handler again.
    const QSignalBlocker bloqueio(e);
    e->setText(QString::number(valor));
    return;
  }
  valor = novo;
}

void TpJanelaMonitorECG::pEditPASChange() { MudancaPressao("pEditPAS", ValorPAS); }
void TpJanelaMonitorECG::pEditPADChange() { MudancaPressao("pEditPAD", ValorPAD); }

void TpJanelaMonitorECG::pEditPASExit(const QString& nome) {
  auto* e = qobject_cast<QLineEdit*>(Controle(nome));
  // An entry left empty counts as 0, so the field and the stored value agree once the focus
  // leaves.
  if (e->text().isEmpty()) e->setText("0");
  MudancaPressao(nome, nome == "pEditPAS" ? ValorPAS : ValorPAD);
}

// Accepts a paste only if it is a number from 0 to 300; otherwise the entry keeps its text and the
// message tells the range.
void TpJanelaMonitorECG::ColaPressao(QLineEdit* edit, const TTextoColado& colado) {
  EntradaDigitada = nullptr;
  int valor = 0;
  if (!colado.Numero || !ValorDaEntrada(colado.Texto, PressaoMaxima, valor)) {
    MostraMensagem(MensagemForaDeFaixa(0, PressaoMaxima), "Valor fora de faixa", MB_OK, IconeDialogo::Nenhum, 0, this);
    return;
  }
  edit->setText(QString::number(valor));
  // Comes after setText, which moves the cursor to the end.
  edit->setCursorPosition(colado.Cursor);
}

// A key of a numeric entry: digits build an in-range value, backspace passes, the rest is swallowed.
bool TpJanelaMonitorECG::ValidaTeclaNumerica(QLineEdit* edit, QChar tecla, int minimo, int maximo) {
  if (tecla == QChar('\b')) return false;
  if (tecla.isDigit()) {
    const TeclaNumerica r = DigitoNumerico(edit->text(), edit->cursorPosition(), edit->selectionStart(),
                                           static_cast<int>(edit->selectedText().size()), tecla, minimo, maximo);
    if (r.ForaDeFaixa) {
      // The digits typed so far go: the text before them is back before the message shows.
      if (EntradaDigitada == edit) edit->setText(TextoAntesDaDigitacao);
      MostraMensagem(MensagemForaDeFaixa(minimo, maximo), "Valor fora de faixa", MB_OK, IconeDialogo::Nenhum, 0, this);
    } else {
      // The first digit of a run saves the text before it is changed; the digits that follow keep
      // that same saved text.
      if (EntradaDigitada != edit) {
        EntradaDigitada = edit;
        TextoAntesDaDigitacao = edit->text();
      }
      // Tells MudancaPressao that this change is a typed digit; otherwise it would end the run
      // after each key.
      Digitando = true;
      edit->setText(r.Texto);
      Digitando = false;
      edit->setCursorPosition(r.Cursor);
    }
  }
  return true;
}

// The step and its limits come from BorgAnterior; here the value is only kept and shown, not
// written to a table.
void TpJanelaMonitorECG::pBotaoBorgAnteriorClick() {
  ValorBorg = BorgAnterior(ValorBorg);
  TextoControle("pPanelBorg", QString::number(ValorBorg));
}

void TpJanelaMonitorECG::pBotaoBorgProximaClick() {
  ValorBorg = BorgProximo(ValorBorg);
  TextoControle("pPanelBorg", QString::number(ValorBorg));
}

void TpJanelaMonitorECG::HabilitaBorg(bool liga) {
  Habilita("pBotaoBorgAnterior", liga);
  Habilita("pBotaoBorgProxima", liga);
}
