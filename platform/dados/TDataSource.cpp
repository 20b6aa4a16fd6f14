/*
 * Carries dataset events to controls and typed text back to fields. TDataSource turns what its
 * listener receives into signals; TVinculoCampo turns those into reloads, state changes and write
 * requests for one control. A change in the control enters through Alterou, is held under
 * modificado_, and leaves through GravaPendente or is dropped by a reload. The flags modificado_,
 * recusado_ and carregando_ decide whether a reload may replace the text and whether a write is
 * tried.
 */
#include "TDataSource.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QWidget>

#include "Dialogs.h"
#include "EDatabaseError.h"

std::function<void(QObject*, const std::exception&)> TDataSource::TratadorErro;
std::function<void(const QString&, const TField&)> TDataSource::TratadorTextoInvalido;

TDataSource::TDataSource(TClientDataSet* dataSet, QObject* pai) : QObject(pai) { SetDataSet(dataSet); }

TDataSource::~TDataSource() {
  // The listener captures this, so it must not outlive the source.
  if (dataSet_) dataSet_->RemoveOuvinte(ouvinte_);
}

void TDataSource::SetDataSet(TClientDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  if (dataSet_) dataSet_->RemoveOuvinte(ouvinte_);
  dataSet_ = dataSet;
  ouvinte_ = 0;
  if (dataSet_) ouvinte_ = dataSet_->AdicionaOuvinte([this](TEventoDados e, TField* c) { Recebe(e, c); });
  emit EstadoAlterado();
  emit DadosAlterados();
}

bool TDataSource::Editando() const {
  return dataSet_ &&
         (dataSet_->State() == TDataSetState::dsEdit || dataSet_->State() == TDataSetState::dsInsert);
}

void TDataSource::Recebe(TEventoDados evento, TField* campo) {
  switch (evento) {
    case TEventoDados::Dados:
      emit DadosAlterados();
      break;
    case TEventoDados::Registro:
      emit RegistroAlterado();
      break;
    case TEventoDados::Estado:
      emit EstadoAlterado();
      break;
    case TEventoDados::Campo:
      emit CampoAlterado(campo);
      break;
    case TEventoDados::AtualizaRegistro:
      emit AtualizaRegistro();
      break;
    case TEventoDados::Destruido:
      // Forgotten before the signals go out: slots then find no dataset, and the destructor does
      // not call RemoveOuvinte on a dead object.
      dataSet_ = nullptr;
      ouvinte_ = 0;
      emit EstadoAlterado();
      emit DadosAlterados();
      break;
  }
}

void TDataSource::MostraErro(QObject* controle, const std::exception& erro) {
  // EAbort ends an action silently, as its cause has already been told.
  if (dynamic_cast<const EAbort*>(&erro)) return;
  if (TratadorErro) return TratadorErro(controle, erro);
  const auto* banco = dynamic_cast<const EDatabaseError*>(&erro);
  MostraMensagem(banco ? banco->Mensagem() : QString::fromUtf8(erro.what()),
                 QCoreApplication::applicationName(), MB_OK, IconeDialogo::Erro);
}

// ---------------------------------------------------------------- field binding

int TVinculoCampo::recusasEmCurso_ = 0;

// The control is the QObject parent, so it deletes the binding; parent() is also where errors are
// shown and focus returns.
TVinculoCampo::TVinculoCampo(QObject* controle) : QObject(controle) {}

void TVinculoCampo::Define(TDataSource* fonte, const QString& campo) {
  // Without this the previous source would go on reloading and writing the control.
  for (const auto& ligacao : ligacoes_) disconnect(ligacao);
  ligacoes_.clear();
  fonte_ = fonte;
  nomeCampo_ = campo;
  if (fonte) {
    ligacoes_ << connect(fonte, &TDataSource::DadosAlterados, this, &TVinculoCampo::Recarrega)
              << connect(fonte, &TDataSource::RegistroAlterado, this, &TVinculoCampo::Recarrega)
              << connect(fonte, &TDataSource::EstadoAlterado, this, &TVinculoCampo::EstadoAlterado)
              << connect(fonte, &TDataSource::CampoAlterado, this,
                         [this](TField* f) {
                           if (f == Campo()) emit Recarrega();
                         })
              << connect(fonte, &TDataSource::AtualizaRegistro, this, &TVinculoCampo::Grava);
    ligacoes_ << connect(fonte, &QObject::destroyed, this, [this] {
      fonte_ = nullptr;
      emit Recarrega();
    });
  }
  emit EstadoAlterado();
  emit Recarrega();
}

TField* TVinculoCampo::Campo() const {
  // Looked up by name at each call instead of kept, so a swapped or closed dataset leaves no stale
  // field pointer.
  if (!fonte_ || !fonte_->DataSet() || !fonte_->DataSet()->Active() || nomeCampo_.isEmpty()) return nullptr;
  return fonte_->DataSet()->FindField(nomeCampo_);
}

bool TVinculoCampo::Edita() {
  if (!Campo()) return false;
  if (Editando()) return true;
  if (!fonte_->AutoEdit || fonte_->DataSet()->ReadOnly) return false;
  try {
    fonte_->DataSet()->Edit();
  } catch (const std::exception& erro) {
    TDataSource::MostraErro(parent(), erro);
    return false;
  }
  return Editando();
}

void TVinculoCampo::Controla(std::function<void()> mostra, std::function<void()> grava,
                             std::function<void(const std::exception&)> recusa) {
  mostra_ = std::move(mostra);
  grava_ = std::move(grava);
  recusa_ = std::move(recusa);
  // Each call adds connections, so call Controla once per binding, before Define, whose closing
  // signals make the first load.
  connect(this, &TVinculoCampo::Recarrega, this, [this] {
    modificado_ = false;
    Mostra();
  });
  connect(this, &TVinculoCampo::EstadoAlterado, this, [this] {
    // Leaving edit state, by post or cancel, drops the pending text; while still editing the flag
    // stays and Mostra leaves the text alone.
    if (!Editando()) modificado_ = false;
    Mostra();
  });
  connect(this, &TVinculoCampo::Grava, this, [this] {
    if (!GravaPendente()) Abort();
  });
}

void TVinculoCampo::Mostra() {
  if (modificado_ || !mostra_) return;
  carregando_ = true;
  try {
    mostra_();
  } catch (...) {
    // Reset on a throw too, or Alterou would ignore later typing.
    carregando_ = false;
    throw;
  }
  carregando_ = false;
}

void TVinculoCampo::Alterou() {
  if (carregando_) return;
  // Set before Edita: the state change it causes comes back through EstadoAlterado to Mostra,
  // which would otherwise overwrite what was just typed.
  modificado_ = true;
  recusado_ = false;
  if (!Edita()) Descarta();
}

void TVinculoCampo::Descarta() {
  // Cleared first, since Mostra does nothing while a text is pending.
  modificado_ = false;
  Mostra();
}

bool TVinculoCampo::GravaPendente() {
  // Nothing to write counts as success, so a post is not held up by an untouched control.
  if (!Campo() || !modificado_ || !Editando() || !grava_) return true;
  if (recusado_) return false;
  try {
    grava_();
  } catch (const std::exception& erro) {
    // Marked before it is said: what runs while the message is up does not write it again.
    recusado_ = true;
    ++recusasEmCurso_;
    // A counter, as one refusal can occur while another is shown; the guard lowers it even if the
    // handler throws.
    const auto dita = qScopeGuard([] { --recusasEmCurso_; });
    if (recusa_)
      recusa_(erro);
    else
      TDataSource::MostraErro(parent(), erro);
    if (auto* controle = qobject_cast<QWidget*>(parent())) controle->setFocus();
    return false;
  }
  modificado_ = false;
  return true;
}
