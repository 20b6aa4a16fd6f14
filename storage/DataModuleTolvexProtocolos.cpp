// Rules of the protocol and stage tables.
#include <optional>

#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EDatabaseError.h"
#include "Numbers.h"

namespace {

struct TempoEstagio {
  int minutos = 0;
  int segundos = 0;
  // 03:30 gives 330. This is not a number of seconds, but it sorts in time order as long as the
  // seconds stay below 100.
  int Valor() const { return minutos * 100 + segundos; }
};

std::optional<int> Inteiro(const QString& texto) {
  bool ok = false;
  const int valor = texto.toInt(&ok, 10);
  return ok ? std::optional<int>(valor) : std::nullopt;
}

// "mm:ss": minutes in characters 1-2 and seconds in 4-5, ':' between them.
std::optional<TempoEstagio> LeTempo(const QString& texto) {
  // The positions are fixed, so "3:30" is not read, while "03:5" is read as 3 minutes and 5
  // seconds. A sign passes here ("-1:30" gives -1 and 30); BeforePost refuses it.
  if (texto.mid(2, 1) != ":") return std::nullopt;
  const auto minutos = Inteiro(texto.left(2));
  const auto segundos = Inteiro(texto.mid(3, 2));
  if (!minutos || !segundos) return std::nullopt;
  return TempoEstagio{*minutos, *segundos};
}

// semValor stands for a blank or unreadable time: callers pass -1 for a neighbouring stage,
// meaning no limit on that side, and 0 for the stage itself.
int ValorTempo(const TField& tempo, int semValor) {
  const auto lido = LeTempo(tempo.AsString());
  return lido ? lido->Valor() : semValor;
}

QString TextoTempo(int minutos, int segundos) {
  return QString("%1:%2").arg(minutos, 2, 10, QChar('0')).arg(segundos, 2, 10, QChar('0'));
}

// Abort leaves by exception, so a BeforePost rule that calls this stops the post and the code
// after the call does not run.
[[noreturn]] void Recusa(const QString& mensagem) {
  MostraMensagem(mensagem, "Atenção!");
  Abort();
}

// Typed speeds and grades keep one decimal.
void GravaUmaDecimal(TField& campo, const QString& texto) {
  // The text goes to a number, to one decimal and back, so what is stored is the rounded value and
  // not just its display: 5.26 is kept as 5.3.
  campo.SetAsFloat(StrToFloat(FormatFloat("#0.0", StrToFloat(texto))));
}

}  // namespace

void TpDataModuleTolvex::LigaRegrasProtocolos() {
  using namespace std::placeholders;
  TClientDataSet& p = pTableProtocolos;
  p.OnNewRecord = [this](TClientDataSet& ds) { pTableProtocolosNewRecord(ds); };
  p.BeforeInsert = [this](TClientDataSet& ds) { pTableProtocolosBeforeInsert(ds); };
  p.BeforeEdit = [this](TClientDataSet& ds) { pTableProtocolosBeforeEdit(ds); };
  p.BeforePost = [this](TClientDataSet& ds) { pTableProtocolosBeforePost(ds); };
  p.OnPostError = std::bind(&TpDataModuleTolvex::pTableProtocolosPostError, this, _1, _2, _3);
  p.BeforeDelete = [this](TClientDataSet& ds) { pTableProtocolosBeforeDelete(ds); };
  // Post, cancel and delete end in the same handler because a post or a delete may have stage
  // deletions waiting to be applied with it.
  p.AfterPost = p.AfterCancel = p.AfterDelete = [this](TClientDataSet& ds) { AplicaProtocolo(ds); };

  TClientDataSet& e = pTableEstagios;
  e.BeforeInsert = [this](TClientDataSet& ds) { pTableEstagiosBeforeInsert(ds); };
  e.OnNewRecord = [this](TClientDataSet& ds) { pTableEstagiosNewRecord(ds); };
  e.BeforeEdit = [this](TClientDataSet& ds) { pTableEstagiosBeforeEdit(ds); };
  e.BeforePost = [this](TClientDataSet& ds) { pTableEstagiosBeforePost(ds); };
  e.OnPostError = std::bind(&TpDataModuleTolvex::pTableEstagiosPostError, this, _1, _2, _3);
  e.AfterPost = e.AfterCancel = e.AfterDelete = [this](TClientDataSet& ds) {
    // While a whole protocol's stages are being deleted, their deletions stay in the change log;
    // AplicaProtocolo sends them later in one transaction. Applying them here would make them
    // final before the protocol's own change is known to succeed.
    if (!exclusaoEstagiosPendente_) AplicaAgora(ds);
  };
  e.AfterOpen = [this](TClientDataSet& ds) {
    for (const char* nome : {"TEMPO", "VELOCIDADE", "ELEVACAO"}) ds.FieldByName(nome).Required = true;
    for (const char* nome : {"VELOCIDADE", "ELEVACAO"}) ds.FieldByName(nome).MinValue = 0.0;
    ds.FieldByName("VELOCIDADE").OnSetText = [this](TField& c, const QString& t) {
      pTableEstagiosVelocidadeSetText(c, t);
    };
    ds.FieldByName("ELEVACAO").OnSetText = [this](TField& c, const QString& t) {
      pTableEstagiosElevacaoSetText(c, t);
    };
  };
}

// ---------------------------------------------------------------- protocols

void TpDataModuleTolvex::pTableProtocolosNewRecord(TClientDataSet& ds) {
  ds.FieldByName("ERGOMETRO").SetAsString(Ergometro);
  ds.FieldByName("TIPO").SetAsString("Estágios");
  ds.FieldByName("TIPO_VELOCIDADE").SetAsString("mph");
  ds.FieldByName("NUMERO").SetAsInteger(ProximoNumeroProtocolo());
}

void TpDataModuleTolvex::pTableProtocolosBeforeInsert(TClientDataSet& ds) {
  TipoProtocoloAnterior = ds.FieldByName("TIPO").AsString();
}

void TpDataModuleTolvex::pTableProtocolosBeforeEdit(TClientDataSet& ds) {
  TipoProtocoloAnterior = ds.FieldByName("TIPO").AsString();
}

// A change of type erases the stages, so it is confirmed first, against the type kept by
// BeforeEdit or BeforeInsert. A "no" aborts the post and leaves the record being edited with its
// stages untouched. A "yes" deletes them locally; the database sees it in AplicaProtocolo, after
// the post.
void TpDataModuleTolvex::pTableProtocolosBeforePost(TClientDataSet& ds) {
  const QString tipo = ds.FieldByName("TIPO").AsString();
  if (pTableEstagios.IsEmpty() || tipo == TipoProtocoloAnterior) return;
  if (!Confirma("Mudando para '" + tipo + "', todo o Protocolo será apagado!\nDeseja continuar?", "Atenção!"))
    Abort();
  marcaProtocolo_ = ds.GetBookmark();
  ApagaEstagiosDoProtocolo();
}

// Decides what follows a failed post. A missing value or a repeated name is explained and the post
// aborted, a clash of number gets a new number and another try, and other errors are passed on by
// daFail.
void TpDataModuleTolvex::pTableProtocolosPostError(TClientDataSet& ds, const EDatabaseError& erro,
                                                   TDataAction& acao) {
  const int codigo = CodigoErro(erro);
  if (codigo == CodigoValorRequerido) {
    if (ds.FieldByName("NOME").IsNull())
      MostraMensagem("O nome do protocolo não pode ficar em branco!", "Atenção!");
    acao = TDataAction::daAbort;
  } else if (codigo == CodigoViolacaoChave && ProtocoloComMesmoNome(ds)) {
    MostraMensagem("Já existe um protocolo com o mesmo nome cadastrado.", "Atenção!");
    acao = TDataAction::daAbort;
  } else if (codigo == CodigoViolacaoChave) {
    // The sequence moves on at every call, so this ends past the numbers in use.
    ds.FieldByName("NUMERO").SetAsInteger(ProximoNumeroProtocolo());
    acao = TDataAction::daRetry;
    // Leaves without DesfazExclusaoEstagios: the post is tried again, and stage deletions made by
    // a change of type must still be pending when it succeeds.
    return;
  } else {
    acao = TDataAction::daFail;
  }
  // The post was given up, so stages erased by BeforePost come back; otherwise the old protocol
  // would stay without them.
  DesfazExclusaoEstagios();
}

bool TpDataModuleTolvex::ProtocoloComMesmoNome(TClientDataSet& protocolos) {
  TClientDataSet outros;
  // The search runs on a clone because moving the table's own cursor would disturb the record
  // being posted.
  outros.CloneCursor(protocolos);
  if (!outros.Locate("NOME", protocolos.FieldByName("NOME").Value(), loCaseInsensitive)) return false;
  // During an insert the new record is not among the stored rows, so a hit is another protocol.
  // During an edit the hit may be the record itself, for instance when only the case of its name
  // changed, and the bookmarks tell them apart.
  return protocolos.State() == TDataSetState::dsInsert || outros.GetBookmark() != protocolos.GetBookmark();
}

void TpDataModuleTolvex::pTableProtocolosBeforeDelete(TClientDataSet& ds) {
  if (ConfirmaExclusao && !Confirma("Deseja deletar este protocolo e todos os seus estágios?", "Atenção!"))
    Abort();
  // Marked before the stages go, so that AplicaProtocolo can return to this protocol if the
  // database refuses the deletion.
  marcaProtocolo_ = ds.GetBookmark();
  ApagaEstagiosDoProtocolo();
}

void TpDataModuleTolvex::ApagaEstagiosDoProtocolo() {
  // Must be set before the first Delete, since the stages' AfterDelete looks at it to hold back
  // the apply.
  exclusaoEstagiosPendente_ = true;
  try {
    while (!pTableEstagios.IsEmpty()) {
      pTableEstagios.First();
      pTableEstagios.Delete();
    }
  } catch (const EDatabaseError& erro) {
    DesfazExclusaoEstagios();
    MostraErroBD(erro, &pTableEstagios, Unidade, __LINE__);
    // The Abort also stops the post or delete of the protocol that called this, so the protocol
    // does not change when its stages could not be deleted.
    Abort();
  }
}

void TpDataModuleTolvex::DesfazExclusaoEstagios() {
  // Without a pending deletion there is nothing to undo, and CancelUpdates would drop whatever
  // else is in the stages' change log. This makes the call harmless after an ordinary failed post.
  if (!exclusaoEstagiosPendente_) return;
  exclusaoEstagiosPendente_ = false;
  pTableEstagios.CancelUpdates();
}

// The stages deleted with a protocol (or by its change of type) and the
// protocol's own change reach the database together or not at all.
void TpDataModuleTolvex::AplicaProtocolo(TClientDataSet& protocolos) {
  if (!exclusaoEstagiosPendente_) return AplicaAgora(protocolos);
  // Cleared before the work, so that after a failure the next change of a stage or protocol is
  // applied in the ordinary way.
  exclusaoEstagiosPendente_ = false;
  TSQLConnection& conexao = *pDatabaseTolvex;
  // Follows the table being applied, so the error message names the one that failed.
  TClientDataSet* tabela = &pTableEstagios;
  try {
    conexao.StartTransaction();
    // Stages go first, so the protocol row is not removed while its stages are still in the
    // database. The 0 allows no errors: the first one ends the apply.
    pTableEstagios.ApplyUpdates(0);
    tabela = &protocolos;
    protocolos.ApplyUpdates(0);
    conexao.Commit();
  } catch (const EDatabaseError& erro) {
    // StartTransaction may itself be what failed, and then there is nothing to roll back.
    if (conexao.InTransaction()) conexao.Rollback();
    // The rollback reaches only the database. The local change logs are dropped too, or the failed
    // changes would be sent again with the next apply.
    pTableEstagios.CancelUpdates();
    protocolos.CancelUpdates();
    if (protocolos.BookmarkValid(marcaProtocolo_)) protocolos.GotoBookmark(marcaProtocolo_);
    MostraErroBD(erro, tabela, Unidade, __LINE__);
  }
}

// ---------------------------------------------------------------- stages

void TpDataModuleTolvex::PostaProtocoloEmEdicao() {
  const TDataSetState estado = pTableProtocolos.State();
  if (estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert) pTableProtocolos.Post();
}

// Prepares what NewRecord and BeforePost use: the last stage number and the time the new stage
// must exceed. With stages 1, 2 and 4, the last at 09:00, the new one gets number 5 and must be
// later than 900. In an empty protocol the number starts at 1 and -1 removes the lower limit.
void TpDataModuleTolvex::pTableEstagiosBeforeInsert(TClientDataSet& ds) {
  PostaProtocoloEmEdicao();
  if (ds.IsEmpty()) {
    UltimoNumeroEstagio = 0;
    TempoEstagioAnterior = -1;
    TempoEstagioAtual = 0;
  } else {
    // A "Rampa" protocol has a single stage, so a second insert is dropped without a message.
    if (pTableProtocolos.FieldByName("TIPO").AsString() == "Rampa") Abort();
    // The highest stage number, whatever the order the rows are shown in.
    ds.First();
    TBookmark ultimo = ds.GetBookmark();
    int maior = ds.FieldByName("NUMEROESTAGIO").AsInteger();
    for (ds.Next(); !ds.Eof(); ds.Next())
      if (ds.FieldByName("NUMEROESTAGIO").AsInteger() > maior) {
        maior = ds.FieldByName("NUMEROESTAGIO").AsInteger();
        ultimo = ds.GetBookmark();
      }
    // The cursor must be back on the highest stage before its TEMPO is read below; the loop left
    // it at the end.
    ds.GotoBookmark(ultimo);
    UltimoNumeroEstagio = maior;
    TempoEstagioAnterior = ValorTempo(ds.FieldByName("TEMPO"), -1);
  }
  // A new stage goes after the existing ones, so no later time limits it.
  TempoEstagioPosterior = -1;
}

void TpDataModuleTolvex::pTableEstagiosNewRecord(TClientDataSet& ds) {
  ds.FieldByName("NUMEROPROTOCOLO").SetValue(pTableProtocolos.FieldByName("NUMERO").Value());
  ds.FieldByName("NUMEROESTAGIO").SetAsInteger(UltimoNumeroEstagio + 1);
  // ELEVACAO is a required field, so on a bicycle it is filled in here to keep the post from
  // failing on it.
  if (Ergometro == "Bicicleta") ds.FieldByName("ELEVACAO").SetAsFloat(0);
  if (pTableProtocolos.FieldByName("TIPO").AsString() == "Estágios")
    ds.FieldByName("TEMPORAMPAPROVA").SetAsString("00:00");
}

// Finds the times of the stages before and after the edited one, which BeforePost uses as limits.
// With 03:00, 06:00 and 09:00, editing the second gives 300, 600 and 900 for previous, current and
// next. The clone lets it walk the rows without moving the cursor the user sees.
void TpDataModuleTolvex::pTableEstagiosBeforeEdit(TClientDataSet& ds) {
  PostaProtocoloEmEdicao();
  TClientDataSet cursor;
  cursor.CloneCursor(ds);
  // Limits the walk to this protocol, so the first and last stages do not take a neighbour from
  // another one.
  cursor.SetFilter("NUMEROPROTOCOLO = " + QString::number(ds.FieldByName("NUMEROPROTOCOLO").AsInteger()));
  cursor.SetFiltered(true);
  cursor.GotoBookmark(ds.GetBookmark());
  TempoEstagioAtual = ValorTempo(cursor.FieldByName("TEMPO"), 0);
  cursor.Prior();
  // On the first stage Prior does not move and just sets Bof, so the Next in the other branch,
  // which comes back to the edited stage, must not run here.
  if (cursor.Bof()) {
    TempoEstagioAnterior = -1;
  } else {
    TempoEstagioAnterior = ValorTempo(cursor.FieldByName("TEMPO"), -1);
    cursor.Next();
  }
  cursor.Next();
  TempoEstagioPosterior = cursor.Eof() ? -1 : ValorTempo(cursor.FieldByName("TEMPO"), -1);
}

void TpDataModuleTolvex::pTableEstagiosBeforePost(TClientDataSet& ds) {
  TField& campoTempo = ds.FieldByName("TEMPO");
  // A blank time is left to the required-field check, whose error pTableEstagiosPostError turns
  // into a message.
  if (campoTempo.IsNull()) return;
  const bool rampa = pTableProtocolos.FieldByName("TIPO").AsString() == "Rampa";
  const QString nomeCampo = rampa ? "Tempo entre Registros" : "Tempo";
  int tempo = TempoEstagioAtual;
  if (const auto lido = LeTempo(campoTempo.AsString())) {
    if (lido->minutos < 0 || lido->segundos < 0)
      Recusa("Valor do campo '" + nomeCampo + "' não pode ser negativo!");
    // Beyond 59 the mmss values would no longer compare as times: 02:75 would be 275, below 03:00
    // at 300, though it lasts longer.
    if (lido->segundos > 59) Recusa("Os segundos do campo '" + nomeCampo + "' devem estar entre 00 e 59!");
    campoTempo.SetAsString(TextoTempo(lido->minutos, lido->segundos));
    tempo = lido->Valor();
  } else {
    // An unreadable time is replaced by the one held in TempoEstagioAtual: 330 is split into 3 and
    // 30 and written as "03:30".
    campoTempo.SetAsString(TextoTempo(TempoEstagioAtual / 100, TempoEstagioAtual % 100));
  }
  // Equal times are refused too: after a stage at 03:00, a value of 300 fails and 03:01, as 301,
  // passes.
  if (TempoEstagioAnterior != -1 && TempoEstagioAnterior >= tempo)
    Recusa("Campo 'Tempo' deve ter valor maior que o registro anterior!");
  if (TempoEstagioPosterior != -1 && TempoEstagioPosterior <= tempo)
    Recusa("Campo 'Tempo' deve ter valor menor que o registro posterior!");
}

// Handles the two field-check errors, a value below the minimum and a missing one, by naming the
// field at fault. Other errors are shown as database errors and fail the post.
void TpDataModuleTolvex::pTableEstagiosPostError(TClientDataSet& ds, const EDatabaseError& erro,
                                                 TDataAction& acao) {
  const int codigo = CodigoErro(erro);
  if (codigo != CodigoAbaixoMinimo && codigo != CodigoValorRequerido) {
    MostraErroBD(erro, &ds, Unidade, __LINE__);
    acao = TDataAction::daFail;
    return;
  }
  const bool rampa = pTableProtocolos.FieldByName("TIPO").AsString() == "Rampa";
  // On a bicycle the VELOCIDADE field is presented to the user as the load.
  const QString velocidade = Ergometro == "Bicicleta" ? "Carga" : "Velocidade";
  const QString tempo = rampa ? "Tempo entre Registros" : "Tempo";
  const TField& campoTempo = ds.FieldByName("TEMPO");
  const TField& campoVelocidade = ds.FieldByName("VELOCIDADE");
  const TField& campoElevacao = ds.FieldByName("ELEVACAO");
  struct Teste {
    bool falha;
    QString mensagem;
  };
  QList<Teste> testes;
  if (codigo == CodigoAbaixoMinimo) {
    const auto juntos = Inteiro(campoTempo.AsString().left(2) + campoTempo.AsString().mid(3, 2));
    const Teste t{juntos && *juntos < 0, "Valor do campo '" + tempo + "' não pode ser negativo!"};
    const Teste v{!campoVelocidade.IsNull() && campoVelocidade.AsFloat() < 0,
                  "Valor do campo '" + velocidade + "' não pode ser negativo!"};
    const Teste e{!campoElevacao.IsNull() && campoElevacao.AsFloat() < 0,
                  "Valor do campo 'Elevação' não pode ser negativo!"};
    testes = rampa ? QList<Teste>{v, e, t} : QList<Teste>{t, v, e};
  } else {
    const Teste t{campoTempo.IsNull(), "Campo '" + tempo + "' não pode ficar em branco!"};
    const Teste v{campoVelocidade.IsNull(), "Campo '" + velocidade + "' não pode ficar em branco!"};
    const Teste e{campoElevacao.IsNull(), "Campo 'Elevação' não pode ficar em branco!"};
    // The order decides which field is named when several fail, as just the first is reported.
    // With time and speed both blank, "Rampa" names the speed and other types the time.
    testes = rampa ? QList<Teste>{v, e, t} : QList<Teste>{t, v, e};
  }
  for (const Teste& teste : testes)
    if (teste.falha) {
      MostraMensagem(teste.mensagem, "Atenção!");
      break;
    }
  // The user has been told already, so the post ends without a second error message.
  acao = TDataAction::daAbort;
}

void TpDataModuleTolvex::pTableEstagiosVelocidadeSetText(TField& campo, const QString& texto) {
  GravaUmaDecimal(campo, texto);
}

void TpDataModuleTolvex::pTableEstagiosElevacaoSetText(TField& campo, const QString& texto) {
  GravaUmaDecimal(campo, texto);
}

void TpDataModuleTolvex::FiltraProtocolos(int tipoErgometro) {
  // 1 selects the bicycle and any other value the treadmill. Both tables get the same filter,
  // which keeps the factory copy to the type whose protocols were deleted.
  const QString filtro = QString("Ergometro = '%1'").arg(tipoErgometro == 1 ? "Bicicleta" : "Esteira");
  for (TClientDataSet* ds : {&pTableProtocolos, &pTableProtocolosDefault}) {
    ds->SetFiltered(false);
    ds->SetFilter(filtro);
    ds->SetFiltered(true);
  }
}

void TpDataModuleTolvex::RemoveFiltrosProtocolos() {
  for (TClientDataSet* ds : {&pTableProtocolos, &pTableProtocolosDefault}) {
    ds->SetFiltered(false);
    ds->SetFilter({});
  }
}

// Only the protocols of the type are replaced, filtered or not: the filter of the
// type is put in place for the work and the previous one given back after it.
void TpDataModuleTolvex::RestauraProtocolosDeFabrica(int tipoErgometro) {
  const QString filtroAnterior = pTableProtocolos.Filter();
  const bool filtrado = pTableProtocolos.Filtered();
  FiltraProtocolos(tipoErgometro);
  const bool confirmava = ConfirmaExclusao;
  // Keeps BeforeDelete from asking about each protocol in the loop. Both kinds of exception
  // expected from the loop are caught, so the setting is given back below.
  ConfirmaExclusao = false;
  try {
    // A delete that leaves its row (undone after a failure) ends the loop.
    for (int restantes = pTableProtocolos.RecordCount(); restantes > 0;) {
      pTableProtocolos.First();
      pTableProtocolos.Delete();
      const int agora = pTableProtocolos.RecordCount();
      // AplicaProtocolo reports a database failure itself and throws nothing, so the unchanged row
      // count is the sign of it: 5 rows before and 5 after ends the loop, which would otherwise
      // retry the same row for ever.
      if (agora >= restantes) break;
      restantes = agora;
    }
  } catch (const EDatabaseError& erro) {
    MostraErroBD(erro, &pTableProtocolos, Unidade, __LINE__);
  } catch (const EAbort&) {
  }
  ConfirmaExclusao = confirmava;
  // The maximum is taken over the whole table, not the filtered type, because protocols of the
  // other type keep their numbers. With no rows left it is 0.
  const auto maximo = pDatabaseTolvex->Consulta("SELECT MAX(NUMERO) FROM PROTOCOLOS");
  const int maior = maximo.isEmpty() ? 0 : maximo.first().value(0).toInt();
  pDatabaseTolvex->ExecSQL("SET GENERATOR NUMERO_PROXIMO_PROTOCOLO TO " + QString::number(maior));
  // Each posted row is applied at once, all of them under one commit.
  const bool transacaoPropria = !pDatabaseTolvex->InTransaction();
  if (transacaoPropria) pDatabaseTolvex->StartTransaction();
  try {
    CopiaProtocolosDeFabrica();
  } catch (...) {
    // Database errors of single rows are handled inside the copy; whatever else comes out of it
    // undoes the copy as a whole.
    if (transacaoPropria) pDatabaseTolvex->Rollback();
    throw;
  }
  if (transacaoPropria) {
    try {
      pDatabaseTolvex->Commit();
    } catch (const EDatabaseError& erro) {
      pDatabaseTolvex->Rollback();
      // Reported and not thrown, so that the previous filter is still given back.
      MostraErroBD(erro, &pTableProtocolos, Unidade, __LINE__);
    }
  }
  if (filtrado) {
    for (TClientDataSet* ds : {&pTableProtocolos, &pTableProtocolosDefault}) {
      ds->SetFiltered(false);
      ds->SetFilter(filtroAnterior);
      ds->SetFiltered(true);
    }
  } else {
    RemoveFiltrosProtocolos();
  }
}

// Adds the factory rows through the normal events, so numbering, checks and the immediate apply
// work as for typed data. A protocol that fails is reported, cancelled and skipped with its
// stages; a stage that fails is skipped alone.
void TpDataModuleTolvex::CopiaProtocolosDeFabrica() {
  for (pTableProtocolosDefault.First(); !pTableProtocolosDefault.Eof(); pTableProtocolosDefault.Next()) {
    try {
      pTableProtocolos.Append();
      for (const char* campo : {"NOME", "ERGOMETRO", "TIPO", "TIPO_VELOCIDADE"})
        pTableProtocolos.FieldByName(campo).SetAsString(pTableProtocolosDefault.FieldByName(campo).AsString());
      pTableProtocolos.Post();
    } catch (const EDatabaseError& erro) {
      MostraErroBD(erro, &pTableProtocolos, Unidade, __LINE__);
      pTableProtocolos.Cancel();
      continue;
    }
    // Read after the post, because pTableProtocolosPostError may have changed the number to get
    // past a key violation.
    const int numero = pTableProtocolos.FieldByName("NUMERO").AsInteger();
    // Relies on this table showing the stages of the factory protocol the outer loop is on.
    for (pTableEstagiosDefault.First(); !pTableEstagiosDefault.Eof(); pTableEstagiosDefault.Next()) {
      try {
        pTableEstagios.Append();
        // NUMEROESTAGIO is not copied: the insert events number the stages again from 1 in the
        // order read.
        pTableEstagios.FieldByName("NUMEROPROTOCOLO").SetAsInteger(numero);
        for (const char* campo : {"TEMPO", "TEMPORAMPAPROVA"})
          pTableEstagios.FieldByName(campo).SetAsString(pTableEstagiosDefault.FieldByName(campo).AsString());
        for (const char* campo : {"VELOCIDADE", "ELEVACAO"}) {
          const TField& origem = pTableEstagiosDefault.FieldByName(campo);
          // A null is not copied, so the value given by NewRecord, such as the bicycle's elevation
          // of 0, remains.
          if (!origem.IsNull()) pTableEstagios.FieldByName(campo).SetAsFloat(origem.AsFloat());
        }
        pTableEstagios.Post();
      } catch (const EDatabaseError& erro) {
        MostraErroBD(erro, &pTableEstagios, Unidade, __LINE__);
        pTableEstagios.Cancel();
      }
    }
  }
}
