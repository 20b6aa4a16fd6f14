/*
 * Fills in, displays, validates and deletes exam rows of a cardiopulmonary stress test database.
 * LigaRegrasExames hooks the handlers below to the dataset events, and the field hooks of
 * pTableErgometrias are set when that table opens. Deleting a patient or an exam runs as a
 * cascade: the before-delete handler removes the dependent rows inside a transaction, and the
 * after-delete handler applies the row itself and commits. The optional cascata_ carries the state
 * between those handlers: who started the transaction, whether a patient is being deleted, and the
 * bookmarks DesfazCascata needs to bring rows back.
 */
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTime>

#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EDatabaseError.h"
#include "Numbers.h"
#include "frmProgresso.h"

namespace {

const char* const UnidadeExames = "DataModuleTolvex";

// The cast goes through the reference to reach the derived type, which holds the error code. An
// error of another type gives a null pointer and so counts as no key violation.
bool ViolacaoDeChave(const EDatabaseError& erro) {
  const auto* cliente = dynamic_cast<const EDBClient*>(&erro);
  return cliente && cliente->ErrorCode() == CodigoViolacaoChave;
}

// A Yes/No question with No preselected; true only for Yes.
bool ConfirmaExclusaoDe(const QString& pergunta) {
  return MostraMensagem(pergunta, "Atenção!", MB_YESNO, IconeDialogo::Pergunta, IDNO) == IDYES;
}

// MVV, FEV1, CV and CI: one decimal from 0 up; not set (negative or empty) shows nothing.
void TextoMedidaRespiratoria(TField& campo, QString& texto) {
  // A new exam starts CV and CI at -1, which falls in the hidden range, while a typed 0 still
  // shows with its decimal.
  texto = campo.IsNull() || campo.AsFloat() < 0 ? QString()
                                                : FloatToStrF(campo.AsFloat(), TFloatFormat::ffFixed, 5, 1);
}

// Double products: the plain integer from 0 up; not set shows nothing.
void TextoDuploProduto(TField& campo, QString& texto) {
  texto = campo.IsNull() || campo.AsInteger() < 0 ? QString() : QString::number(campo.AsInteger());
}

// Values measured at the maximum, the anaerobic threshold and the markers (gas analyzer, heart
// rate, power) and the lowest VO2: 0 or less means not measured (an exam without a gas
// analyzer) and shows nothing.
void TextoValorMedido(TField& campo, QString& texto) {
  // The text is touched just to blank it; for a positive value it stays as the caller passed it
  // in.
  if (campo.IsNull() || campo.AsFloat() <= 0) texto.clear();
}

// Calories and grams: measured when their total is above 0, and then a share of 0 (no fat
// burnt at a respiratory quotient of 1 or more) shows as 0.
void TextoCalorimetria(const TField& campo, QString& texto, const TField& total) {
  // With a total of 120 and a fat share of 0 the text is left alone; with a total of 0 the shares
  // and the total itself go blank.
  if (campo.IsNull() || total.IsNull() || total.AsFloat() <= 0) texto.clear();
}

// Builds the column names from parts: "VO2REL" and "MAXAVAL" give VO2RELMAXAVAL, "FCMARCADOR" and
// 2 give FCMARCADOR2. That makes 12 names for the two points, 18 for the three markers and 5 fixed
// ones.
QStringList ColunasValoresMedidos() {
  QStringList colunas;
  for (const QString& ponto : {QString("MAXAVAL"), QString("LAAVAL")})
    for (const char* nome : {"VO2REL", "VO2ABS", "FC", "POT", "POTREL", "VE"}) colunas << nome + ponto;
  for (int m = 1; m <= 3; ++m)
    for (const char* nome :
         {"VO2RELMARCADOR", "VO2ABSMARCADOR", "FCMARCADOR", "POTENCIAMARCADOR", "POTENCIARELMARCADOR", "VEMARCADOR"})
      colunas << nome + QString::number(m);
  // A pressure of 0 was never taken (a new exam starts them at 0).
  colunas << "VO2MINIMO" << "PSMAX" << "PSPREESF" << "PDMAX" << "PDPREESF";
  return colunas;
}

}  // namespace

// Has to run before pTableErgometrias is opened, because its display and input rules are attached
// in AfterOpen.
void TpDataModuleTolvex::LigaRegrasExames() {
  using namespace std::placeholders;
  pTablePacientes.OnNewRecord = [this](TClientDataSet& ds) { pTablePacientesNewRecord(ds); };
  // The placeholders pass the arguments on by reference, so the action chosen by the handler
  // reaches the dataset that raised the event.
  pTablePacientes.OnPostError = std::bind(&TpDataModuleTolvex::pTablePacientesPostError, this, _1, _2, _3);
  pTablePacientes.BeforeDelete = [this](TClientDataSet& ds) { pTablePacientesBeforeDelete(ds); };
  pTablePacientes.AfterDelete = [this](TClientDataSet& ds) { pTablePacientesAfterDelete(ds); };
  pTableExames.OnNewRecord = [this](TClientDataSet& ds) { pTableExamesNewRecord(ds); };
  pTableExames.OnPostError = std::bind(&TpDataModuleTolvex::pTableExamesPostError, this, _1, _2, _3);
  pTableExames.BeforeDelete = [this](TClientDataSet& ds) { pTableExamesBeforeDelete(ds); };
  pTableExames.AfterDelete = [this](TClientDataSet& ds) { pTableExamesAfterDelete(ds); };
  pTableErgometrias.OnNewRecord = [this](TClientDataSet& ds) { pTableErgometriasNewRecord(ds); };
  pTableErgometrias.OnPostError =
      std::bind(&TpDataModuleTolvex::pTableErgometriasPostError, this, _1, _2, _3);
  // The fields are looked up by name at each opening, and a column the table lacks is skipped.
  pTableErgometrias.AfterOpen = [this](TClientDataSet& ds) {
    using Texto = void (TpDataModuleTolvex::*)(TField&, QString&, bool);
    const QList<QPair<const char*, Texto>> textos = {
        {"MVV", &TpDataModuleTolvex::pTableErgometriasMVVGetText},
        {"FEV1", &TpDataModuleTolvex::pTableErgometriasFEV1GetText},
        {"CV", &TpDataModuleTolvex::pTableErgometriasCVGetText},
        {"CI", &TpDataModuleTolvex::pTableErgometriasCIGetText},
        {"DPMAXAVAL", &TpDataModuleTolvex::pTableErgometriasDPMaxAvalGetText},
        {"DPLAAVAL", &TpDataModuleTolvex::pTableErgometriasDPLAAvalGetText},
    };
    for (const auto& [nome, regra] : textos)
      if (TField* campo = ds.FindField(nome)) campo->OnGetText = std::bind(regra, this, _1, _2, _3);
    for (const QString& nome : ColunasValoresMedidos())
      if (TField* campo = ds.FindField(nome)) campo->OnGetText = [](TField& c, QString& t, bool) { TextoValorMedido(c, t); };
    // Each group needs its TOT field, since the hooks keep a pointer to it and read the total of
    // the current row when a text is asked for. TOT is also one of the parts, so the total is
    // tested against itself.
    for (const QString& grupo : {QString("CALORIAS"), QString("GRAMAS")})
      if (TField* total = ds.FindField(grupo + "TOT"))
        for (const char* parte : {"FAT", "CHO", "TOT"})
          if (TField* campo = ds.FindField(grupo + parte))
            campo->OnGetText = [total](TField& c, QString& t, bool) { TextoCalorimetria(c, t, *total); };
    // A marker's time is shown as mm:ss, with its hours before them past an hour (h:mm:ss), and typed
    // as m:ss, mm:ss or h:mm:ss; a marker that was never placed (no position, the time left at zero)
    // has no time.
    for (int m = 1; ds.FindField(QString("TEMPOMARCADOR%1").arg(m)); ++m)
      if (TField* posicao = ds.FindField(QString("POSICAOMARCADOR%1").arg(m))) {
        TField& tempo = ds.FieldByName(QString("TEMPOMARCADOR%1").arg(m));
        tempo.OnGetText = [posicao](TField& c, QString& t, bool) {
          // Time zero alone doesn't mean unplaced: with position 5 it shows as 00:00, with
          // position -1 or null it shows nothing.
          if (c.IsNull() || (c.AsDateTime() == 0.0 && (posicao->IsNull() || posicao->AsInteger() < 1))) {
            t.clear();
            return;
          }
          int horas = 0, minutos = 0, segundos = 0, ms = 0;
          DecodeTime(c.AsDateTime(), horas, minutos, segundos, ms);
          // In this format "nn" stands for minutes. 125 seconds show as 02:05 and 3725 seconds as
          // 1:02:05.
          t = FormatDateTime(horas > 0 ? "h:nn:ss" : "nn:ss", c.AsDateTime());
        };
        tempo.OnSetText = [](TField& c, const QString& t) {
          // The hours group is optional: for "2:05" it is captured empty, converts to 0 and gives
          // 0:02:05. The pattern limits just the number of digits, so "75:00" matches too and is
          // turned down later, when QTime finds 75 minutes invalid.
          static const QRegularExpression forma("^(?:([0-9]{1,2}):)?([0-9]{1,2}):([0-9]{2})$");
          const QRegularExpressionMatch partes = forma.match(t.trimmed());
          const QTime hora = partes.hasMatch() ? QTime(partes.captured(1).toInt(), partes.captured(2).toInt(),
                                                       partes.captured(3).toInt())
                                               : QTime();
          // Anything else is refused by the field as a time it can't take.
          if (hora.isValid())
            c.SetValue(hora);
          else
            c.SetAsString(t);
        };
      }
    // The cardiac vagal index follows its two R-R intervals: B / C when both are above 0.
    for (const char* nome : {"INTERVALORRB", "INTERVALORRC"})
      if (TField* campo = ds.FindField(nome))
        campo->OnValidate = [](TField& c) {
          // Hooked to both intervals, so a change in either one recalculates the index: 0.9 and
          // 1.2 give 0.75. If one of them is 0, negative or empty the index is cleared, so a
          // result from earlier values doesn't stay in the row and nothing is divided by zero.
          TClientDataSet& d = *c.DataSet();
          TField* indice = d.FindField("INDICEVAGALCARDIACO");
          if (!indice) return;
          const double b = d.FieldByName("INTERVALORRB").AsFloat(), rc = d.FieldByName("INTERVALORRC").AsFloat();
          if (b > 0 && rc > 0)
            indice->SetAsFloat(b / rc);
          else
            indice->Clear();
        };
  };
  pTableRegRitmo.OnNewRecord = [this](TClientDataSet& ds) { pTableRegRitmoNewRecord(ds); };
  pTableDICOMData.OnNewRecord = [this](TClientDataSet& ds) { pTableDICOMDataNewRecord(ds); };
}

// ---------------------------------------------------------------- exam tables

void TpDataModuleTolvex::AbreTabelasDoExame() {
  // Each table has its own try block, so one that fails to open is reported and the rest are still
  // opened. The database error is shown here and not passed on to the caller.
  for (TClientDataSet* tabela :
       {&pTableRegistros, &pTableRegistrosPressao, &pTableRitmo, &pTableRegRitmo, &pTableErgometrias,
        &pTableAmostrasGas, &pTableDICOMData, &pTableTitulosDoRelatorio}) {
    try {
      tabela->Open();
    } catch (const EDatabaseError& erro) {
      MostraErroBD(erro, tabela, UnidadeExames, __LINE__);
    }
  }
}

// Closes the same tables that AbreTabelasDoExame opens, again reporting a database error per table
// and going on. A table added to one list belongs in the other.
void TpDataModuleTolvex::FechaTabelasDoExame() {
  for (TClientDataSet* tabela :
       {&pTableRegistros, &pTableRegistrosPressao, &pTableRitmo, &pTableRegRitmo, &pTableErgometrias,
        &pTableAmostrasGas, &pTableDICOMData, &pTableTitulosDoRelatorio}) {
    try {
      tabela->Close();
    } catch (const EDatabaseError& erro) {
      MostraErroBD(erro, tabela, UnidadeExames, __LINE__);
    }
  }
}

// ---------------------------------------------------------------- new rows

void TpDataModuleTolvex::pTablePacientesNewRecord(TClientDataSet& ds) {
  ds.FieldByName("SEXO").SetAsString("Masculino");
  ds.FieldByName("NUMERO").SetAsInteger(ProximoNumeroPaciente());
}

void TpDataModuleTolvex::pTableExamesNewRecord(TClientDataSet& ds) {
  ds.FieldByName("NUMEROEXAME").SetAsInteger(ProximoNumeroExame());
}

// Takes the exam number from the current row of pTableExames, so that table must already stand on
// the exam this row belongs to. The remaining columns get the values that the display rules read
// as "not measured" or the usual answers of the questionnaire.
void TpDataModuleTolvex::pTableErgometriasNewRecord(TClientDataSet& ds) {
  const auto inteiro = [&](const QString& nome, int valor) { ds.FieldByName(nome).SetAsInteger(valor); };
  const auto real = [&](const QString& nome, double valor) { ds.FieldByName(nome).SetAsFloat(valor); };
  const auto texto = [&](const QString& nome, const QString& valor) {
    ds.FieldByName(nome).SetAsString(valor);
  };
  const auto zeroHora = [&](const QString& nome) { ds.FieldByName(nome).SetValue(QTime(0, 0)); };

  inteiro("NUMEROEXAME", pTableExames.FieldByName("NUMEROEXAME").AsInteger());
  inteiro("NUMERODERIVACOES", NumeroDerivacoes);
  texto("ERGOMETRO", Ergometro);

  // The active protocol of the ergometer; its stages ready for the test.
  QString protocolo, tipo;
  if (pTableProtocolos.Active()) {
    // Any ergometer other than "Bicicleta" uses the treadmill's active protocol.
    const int ativo = Ergometro == "Bicicleta" ? ProtocoloAtivoBicicleta : ProtocoloAtivoEsteira;
    // FindKey searches by the current index, so the protocol number index has to be chosen first.
    // The bookmark is taken while the cursor is on the found row, because the index is put back
    // afterwards and the cursor is then placed again. If the number isn't found, the table goes to
    // its first row and the protocol name and type stay empty.
    pTableProtocolos.SetIndexName("NumeroProtocolo");
    const bool achou = pTableProtocolos.FindKey({ativo});
    const TBookmark marca = achou ? pTableProtocolos.GetBookmark() : 0;
    if (achou) {
      protocolo = pTableProtocolos.FieldByName("NOME").AsString();
      tipo = pTableProtocolos.FieldByName("TIPO").AsString();
    }
    pTableProtocolos.SetIndexName({});
    if (achou)
      pTableProtocolos.GotoBookmark(marca);
    else
      pTableProtocolos.First();
    if (pTableEstagios.Active()) pTableEstagios.First();
  }
  texto("PROTOCOLO", protocolo);
  texto("TIPOPROTOCOLO", tipo);

  inteiro("BANDEIRAINICIO", -1);
  inteiro("BANDEIRAFIM", -1);

  texto("CONDICIONAMENTO", "Sedentário");
  texto("ASSINTOMATICO", "Sim");
  for (const char* nao : {"REVASCULARIZACAO", "INFARTO", "VALVOPATIA"}) texto(nao, "Não");
  texto("PRECORDIALGIA", "Nenhuma");
  for (const char* nao : {"CINECORONARIOGRAFIA", "DIABETES", "HIPERTENSAO", "OBESIDADE", "TABAGISMO",
                          "DISLIPDEMIA", "ESTRESSE"})
    texto(nao, "Não");
  real("PESO", 0);
  real("ESTATURA", 0);

  zeroHora("DURACAODAPROVA");
  for (const char* zero : {"FCPREESF", "PSMAX", "PSPREESF", "PDMAX", "PDPREESF"}) inteiro(zero, 0);
  real("DISTANCIAPERCORRIDA", 0);
  texto("APTIDAOCARDIORESPIRATORIA", "muito fraca");
  texto("GRUPOFUNCIONAL", "IV");
  inteiro("MVVALTERADO", 0);

  for (int m = 1; m <= 3; ++m) {
    const QString n = QString::number(m);
    // A position below 1 together with a zero time is what makes the marker's time display as
    // blank.
    inteiro("POSICAOMARCADOR" + n, -1);
    zeroHora("TEMPOMARCADOR" + n);
    texto("ESTAGIOMARCADOR" + n, {});
    for (const char* zero :
         {"VO2RELMARCADOR", "VO2ABSMARCADOR", "POTENCIAMARCADOR", "POTENCIARELMARCADOR", "VEMARCADOR"})
      real(zero + n, 0);
    inteiro("FCMARCADOR" + n, 0);
    // Double products use -1 for "not set", because TextoDuploProduto shows 0 as a real value.
    inteiro("DPMARCADOR" + n, -1);
  }

  // Maximum (MAXAVAL) and anaerobic threshold (LAAVAL) evaluated.
  for (const QString& ponto : {QString("MAXAVAL"), QString("LAAVAL")}) {
    zeroHora("TEMPO" + ponto);
    texto("ESTAGIO" + ponto, {});
    for (const char* zero : {"VO2REL", "VO2ABS", "POT", "POTREL", "VE"}) real(zero + ponto, 0);
    inteiro("FC" + ponto, 0);
    inteiro("DP" + ponto, -1);
  }

  // Zero would be displayed as a measurement by TextoMedidaRespiratoria, so a negative value marks
  // these as not set.
  real("CV", -1.0);
  real("CI", -1.0);
}

void TpDataModuleTolvex::pTableRegRitmoNewRecord(TClientDataSet& ds) {
  ds.FieldByName("NUMEROEXAME").SetAsInteger(pTableExames.FieldByName("NUMEROEXAME").AsInteger());
}

void TpDataModuleTolvex::pTableDICOMDataNewRecord(TClientDataSet& ds) {
  ds.FieldByName("NUMEROEXAME").SetAsInteger(pTableExames.FieldByName("NUMEROEXAME").AsInteger());
}

// ---------------------------------------------------------------- display texts

void TpDataModuleTolvex::pTableErgometriasMVVGetText(TField& campo, QString& texto, bool) {
  TextoMedidaRespiratoria(campo, texto);
}

void TpDataModuleTolvex::pTableErgometriasFEV1GetText(TField& campo, QString& texto, bool) {
  TextoMedidaRespiratoria(campo, texto);
}

void TpDataModuleTolvex::pTableErgometriasCVGetText(TField& campo, QString& texto, bool) {
  TextoMedidaRespiratoria(campo, texto);
}

void TpDataModuleTolvex::pTableErgometriasCIGetText(TField& campo, QString& texto, bool) {
  TextoMedidaRespiratoria(campo, texto);
}

void TpDataModuleTolvex::pTableErgometriasDPMaxAvalGetText(TField& campo, QString& texto, bool) {
  TextoDuploProduto(campo, texto);
}

void TpDataModuleTolvex::pTableErgometriasDPLAAvalGetText(TField& campo, QString& texto, bool) {
  TextoDuploProduto(campo, texto);
}

// ---------------------------------------------------------------- failed posts

void TpDataModuleTolvex::pTablePacientesPostError(TClientDataSet&, const EDatabaseError& erro,
                                                  TDataAction& acao) {
  RecusaDuplicado(erro, acao, "Já existe um paciente com mesmo nome e data de nascimento cadastrado.",
                  &pTablePacientes);
}

void TpDataModuleTolvex::pTableExamesPostError(TClientDataSet& ds, const EDatabaseError& erro,
                                               TDataAction& acao) {
  PostErrorExame(ds, erro, acao);
}

void TpDataModuleTolvex::pTableErgometriasPostError(TClientDataSet& ds, const EDatabaseError& erro,
                                                    TDataAction& acao) {
  PostErrorExame(ds, erro, acao);
}

// Shared by the exam row and its exam-data row. Errors other than a key violation are shown and
// the post fails. For a key violation the outcome depends on AlterandoNumeroExame: a clash outside
// a number change gives the exam row a new number and retries, and a clash during a change undoes
// the change in both tables.
void TpDataModuleTolvex::PostErrorExame(TClientDataSet& ds, const EDatabaseError& erro, TDataAction& acao) {
  acao = TDataAction::daFail;
  if (!ViolacaoDeChave(erro)) {
    MostraErroBD(erro, &ds, UnidadeExames, __LINE__);
    return;
  }
  if (!AlterandoNumeroExame) {
    // Just the exam row may draw a new number; the exam-data row takes its number from the exam,
    // so here its post fails.
    if (&ds != &pTableExames) return;
    ds.FieldByName("NUMEROEXAME").SetAsInteger(ProximoNumeroExame());
    acao = TDataAction::daRetry;
    return;
  }
  // The requested number belongs to another exam: both rows keep the old one.
  const int pedido = ds.FieldByName("NUMEROEXAME").AsInteger();
  MostraMensagem("Já existe um exame com o número " + QString::number(pedido), "Atenção!");
  // The requested number was read before this point, since Cancel brings the old number back into
  // the rows. That old number is what the repair below reads from pTableExames.
  pTableErgometrias.Cancel();
  pTableExames.Cancel();
  if (&ds == &pTableExames) {
    // The exam-data row already took the number: give it the old one back.
    TClientDataSet dados;
    // A cloned cursor finds and edits the row without moving pTableErgometrias from its own
    // position.
    dados.CloneCursor(pTableErgometrias);
    if (dados.Locate("NUMEROEXAME", pedido)) {
      dados.Edit();
      dados.FieldByName("NUMEROEXAME").SetAsInteger(pTableExames.FieldByName("NUMEROEXAME").AsInteger());
      dados.Post();
    }
  }
  // Both rows go back into edit mode with the old number, ready for another entry. The action is
  // then daAbort, as the user has already seen the message.
  pTableErgometrias.Edit();
  pTableExames.Edit();
  AlterandoNumeroExame = false;
  acao = TDataAction::daAbort;
}

// A number counts as taken if either table has it, even if an exam-data row exists without its
// exam. RDB$DATABASE is Firebird's one-row system table, so the sum comes back as a single value:
// 0 exams and 1 exam-data row give 1, which is true. The number is passed twice, once for each
// placeholder.
bool TpDataModuleTolvex::NumeroExameNaBase(int numero) {
  const auto linhas = pDatabaseTolvex->Consulta(
      "SELECT (SELECT COUNT(*) FROM EXAMES WHERE NUMEROEXAME = ?) +"
      " (SELECT COUNT(*) FROM ERGOMETRIAS WHERE NUMEROEXAME = ?) FROM RDB$DATABASE",
      {numero, numero});
  return !linhas.isEmpty() && linhas.first().value(0).toInt() > 0;
}

// ---------------------------------------------------------------- deletions

void TpDataModuleTolvex::pTableExamesBeforeDelete(TClientDataSet& ds) {
  // ConfirmaExclusao is off while a patient is being deleted, so the user isn't asked again for
  // each exam.
  if (ConfirmaExclusao &&
      !ConfirmaExclusaoDe("Deseja excluir o Exame nº " + ds.FieldByName("NUMEROEXAME").AsString() + " ?"))
    Abort();
  // A cascade that already exists was started by pTablePacientesBeforeDelete. In that case this
  // handler adds to it and leaves the undoing to the patient handler.
  const bool aninhada = cascata_.has_value();
  if (!aninhada) cascata_ = CascataExclusao();  // not emplace(): clang 14 rejects it for this nested type
  // Passed by reference to the deletion steps, which point it at the table they are working on, so
  // an error is reported against that table.
  TClientDataSet* tabela = &ds;
  try {
    // A transaction that is already open belongs to the caller. transacaoPropria records that this
    // cascade started its own, and only then do the later steps commit it or roll it back.
    if (!pDatabaseTolvex->InTransaction()) {
      pDatabaseTolvex->StartTransaction();
      cascata_->transacaoPropria = true;
    }
    AbreTabelasDoExame();
    ApagaRitmoDoExame(tabela);
    ApagaDetalhesDoExame(tabela);
  } catch (const std::exception& erro) {
    // Abort raises an exception that stops the deletion of the exam row. When nested, it reaches
    // the catch block of pTablePacientesBeforeDelete, which undoes the whole cascade.
    FechaTabelasDoExame();
    if (!aninhada) DesfazCascata();
    MostraErroBD(erro, tabela, UnidadeExames, __LINE__);
    Abort();
  }
  FechaTabelasDoExame();
  // The bookmark is taken while the row still exists; DesfazCascata uses it to restore the exam if
  // a later step fails.
  cascata_->exames.append(ds.GetBookmark());
}

// Rhythm rows are deleted apart from the other details so that a progress window can follow them.
// The early return also keeps the total used as divisor from being 0.
void TpDataModuleTolvex::ApagaRitmoDoExame(TClientDataSet*& tabela) {
  if (pTableRitmo.IsEmpty()) return;
  tabela = &pTableRitmo;
  const auto progresso = std::make_unique<TpFrmProgresso>();
  pFrmProgresso = progresso.get();
  // Declared after the window, so it is destroyed first: the global pointer is cleared before the
  // window it points to goes away, also when a deletion throws.
  const auto solta = qScopeGuard([] { pFrmProgresso = nullptr; });
  progresso->show();
  progresso->MostrarProgresso(0, "Deletando Ritmo...");
  progresso->repaint();
  const int total = pTableRitmo.RecordCount();
  int apagadas = 0;
  while (!pTableRitmo.IsEmpty()) {
    pTableRitmo.First();
    pTableRitmo.Delete();
    // Multiplying before dividing keeps the integer percentage useful: row 50 of 200 gives 5000 /
    // 200 = 25, while 50 / 200 alone would be 0.
    progresso->MostrarProgresso(++apagadas * 100 / total, {});
  }
  pTableRitmo.ApplyUpdates(0);
}

// Empties each detail table from its first row and then applies its deletions before moving to the
// next one. The rhythm rows were already handled by ApagaRitmoDoExame.
void TpDataModuleTolvex::ApagaDetalhesDoExame(TClientDataSet*& tabela) {
  for (TClientDataSet* detalhe : {&pTableRegistros, &pTableRegistrosPressao, &pTableErgometrias,
                                  &pTableRegRitmo, &pTableAmostrasGas, &pTableDICOMData}) {
    tabela = detalhe;
    while (!detalhe->IsEmpty()) {
      detalhe->First();
      detalhe->Delete();
    }
    detalhe->ApplyUpdates(0);
  }
}

// Second half of the exam deletion: applies the removed row and, for an exam deleted on its own,
// commits and ends the cascade. During a patient deletion neither happens, so the cascade goes on
// collecting exams and the transaction stays open until the patient row is applied.
void TpDataModuleTolvex::pTableExamesAfterDelete(TClientDataSet& ds) {
  try {
    ds.ApplyUpdates(0);
    if (!cascata_->paciente && cascata_->transacaoPropria) pDatabaseTolvex->Commit();
  } catch (const EDatabaseError& erro) {
    if (cascata_->paciente) throw;  // the patient deletion puts everything back
    DesfazCascata();
    MostraErroBD(erro, &ds, UnidadeExames, __LINE__);
    return;
  }
  if (!cascata_->paciente) cascata_.reset();
}

// All the checks and the question come before the transaction starts, so refusing leaves no rows
// to restore. After that, each exam is deleted through pTableExames, whose own handlers remove its
// details.
void TpDataModuleTolvex::pTablePacientesBeforeDelete(TClientDataSet& ds) {
  QList<QVariantList> exames;
  try {
    exames = pDatabaseTolvex->Consulta("SELECT TIPOEXAME FROM EXAMES WHERE NUMEROPACIENTE = ?",
                                       {ds.FieldByName("NUMERO").AsInteger()});
  } catch (const EDatabaseError& erro) {
    MostraErroBD(erro, &ds, UnidadeExames, __LINE__);
    Abort();
  }
  // One exam of another type is enough to refuse the whole deletion, before the user is asked
  // anything.
  for (const QVariantList& exame : exames)
    if (exame.value(0).toString() != "ERGOMETRIA") {
      MostraMensagem(QString("Não é permitido a exclusão deste paciente,\n") +
                         "pois o mesmo possui exames de outros tipos que não de ERGOMETRIA.\n",
                     "Atenção!", MB_OK, IconeDialogo::Aviso);
      Abort();
    }
  if (!exames.isEmpty() && !ConfirmaExclusaoDe(QString("Este paciente possui exames.\n") +
                                               "Os mesmos serão apagados também!\n" + "Deseja continuar?")) {
    FechaTabelasDoPaciente();
    Abort();
  }
  cascata_ = CascataExclusao();
  cascata_->paciente = true;
  cascata_->linhaPaciente = ds.GetBookmark();
  // Must be switched on again on every way out: the normal path does it below, and the failing
  // path does it through FechaTabelasDoPaciente.
  ConfirmaExclusao = false;
  try {
    if (!pDatabaseTolvex->InTransaction()) {
      pDatabaseTolvex->StartTransaction();
      cascata_->transacaoPropria = true;
    }
    if (!exames.isEmpty()) {
      pTableExames.Open();  // closed when an earlier deletion was abandoned
      pTableExames.First();
      AbreTabelasDoExame();
      while (!pTableExames.IsEmpty()) {
        pTableExames.First();
        pTableExames.Delete();
      }
    }
  } catch (const std::exception& erro) {
    // The undo comes before the closing, because DesfazCascata restores exam rows just while
    // pTableExames is open.
    DesfazCascata();
    FechaTabelasDoPaciente();
    // An EAbort means the exam handler has already shown its error, so a second message is left
    // out.
    if (!dynamic_cast<const EAbort*>(&erro)) MostraErroBD(erro, &pTableExames, UnidadeExames, __LINE__);
    Abort();
  }
  ConfirmaExclusao = true;
  // Closed until the transaction ends: the deletion must not make it read the next patient's exams.
  pTableExames.Close();
}

// Applies the patient row and commits the transaction that also holds the exam deletions, so they
// take effect together when the cascade owns it.
void TpDataModuleTolvex::pTablePacientesAfterDelete(TClientDataSet& ds) {
  // Runs on both the normal and the failing return, after the commit or the rollback, so the exam
  // table is read again with the final state of the data.
  const auto reabre = qScopeGuard([this] {
    try {
      pTableExames.Open();
    } catch (const EDatabaseError& erro) {
      MostraErroBD(erro, &pTableExames, UnidadeExames, __LINE__);
    }
  });
  try {
    ds.ApplyUpdates(0);
    if (cascata_->transacaoPropria) pDatabaseTolvex->Commit();
  } catch (const EDatabaseError& erro) {
    DesfazCascata();
    MostraErroBD(erro, &ds, UnidadeExames, __LINE__);
    return;
  }
  cascata_.reset();
}

// Needs an active cascade, since cascata_ is read without a test. It rolls back the database first
// and then restores the rows in the local datasets.
void TpDataModuleTolvex::DesfazCascata() {
  // Copied because the reset destroys the original. Clearing cascata_ at the start means that
  // later handlers find no cascade in progress, even if the rollback reports an error.
  const CascataExclusao cascata = *cascata_;
  cascata_.reset();
  if (cascata.transacaoPropria) {
    try {
      pDatabaseTolvex->Rollback();
    } catch (const EDatabaseError& erro) {
      MostraErroBD(erro, &pTableExames, UnidadeExames, __LINE__);
    }
  }
  // The table is closed when the patient row itself fails to apply; its rows then come back when
  // pTablePacientesAfterDelete opens it again.
  if (pTableExames.Active())
    for (TBookmark exame : cascata.exames) pTableExames.DesfazExclusao(exame);
  // A bookmark of 0 means that no patient row was being deleted. If the row is restored, the
  // cursor returns to it.
  if (cascata.linhaPaciente != 0 && pTablePacientes.DesfazExclusao(cascata.linhaPaciente))
    pTablePacientes.GotoBookmark(cascata.linhaPaciente);
}

// Used when a patient deletion is abandoned, either by the user's answer or by an error.
// pTableExames stays closed afterwards, which is why the next patient deletion opens it before
// going through the exams.
void TpDataModuleTolvex::FechaTabelasDoPaciente() {
  for (TClientDataSet* tabela : {&pTableExames, &pTableRegistros, &pTableRegistrosPressao, &pTableRitmo,
                                 &pTableRegRitmo, &pTableErgometrias, &pTableDICOMData}) {
    try {
      tabela->Close();
    } catch (const EDatabaseError& erro) {
      MostraErroBD(erro, tabela, UnidadeExames, __LINE__);
    }
  }
  // Restores the question for single exams, which the patient deletion had switched off.
  ConfirmaExclusao = true;
}
