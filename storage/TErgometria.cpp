/*
 * Creates, renumbers, saves and deletes the exercise test by working on the current rows of the
 * data module's datasets, so the objects here hold almost no exam data themselves. A new exam
 * posts its EXAMES row, opens the exam tables, fills and posts the ERGOMETRIAS row, and restarts
 * the rhythm recorder under the exam's number. The column accessors look their field up on each
 * call, which makes the current row the shared state and requires edit or insert state before a
 * write. Posted rows stay pending in the datasets until AplicaAlteracoes sends the tables to the
 * database in one transaction.
 */
#include "TErgometria.h"

#include <QScopeGuard>
#include <cmath>
#include <optional>

#include "DataModuleTolvex.h"
#include "EDatabaseError.h"
#include "Numbers.h"
#include "ServicosConsole.h"
#include "TPaciente.h"
#include "TRitmo.h"
#include "frmDialogoConfigGerais.h"

TErgometria* pErgometria = nullptr;

namespace {

const char* const UnidadeErgometria = "TErgometria";
// Used by PreparaExame for an exam whose title column is empty.
const char* const TituloPadraoErgometria = "Teste de Esforço Cardiopulmonar";

// Dereferences the global without a check, so the data module must exist before anything here is
// called.
TpDataModuleTolvex& DM() { return *pDataModuleTolvex; }
// The reference belongs to the row that is current now; fetching it again by name on each call
// keeps the accessors right after the table moves.
TField& Campo(const char* nome) { return DM().pTableErgometrias.FieldByName(nome); }

// Insert counts as well as edit, since a row being appended also has to be posted.
bool EmEdicao(const TClientDataSet& ds) {
  return ds.State() == TDataSetState::dsEdit || ds.State() == TDataSetState::dsInsert;
}

// A worklist weight or size: the last ',' or '.' is the decimal point. Only
// finite values within [minimo, maximo] are taken.
std::optional<double> NumeroDaLista(const QString& texto, double minimo, double maximo) {
  // With both marks present the later one wins, and with neither the maximum of the two indexes is
  // -1 and the text stays as it is. "1,75" becomes "1.75" and gives 1.75.
  QString t = texto;
  const qsizetype ponto = std::max(t.lastIndexOf(','), t.lastIndexOf('.'));
  if (ponto >= 0) t[ponto] = '.';
  double valor = 0;
  // The finite test is needed for NaN, which would pass both range comparisons because each is
  // false for it. The limits themselves are accepted.
  if (!TryStrToFloat(t, valor) || !std::isfinite(valor) || valor < minimo || valor > maximo)
    return std::nullopt;
  return valor;
}

}  // namespace

// ---------------------------------------------------------------- anamnesis and predicted values

int TAnamneseErgometria::GetIdade() const { return Campo("IDADE").AsInteger(); }
void TAnamneseErgometria::SetIdade(int idade) { Campo("IDADE").SetAsInteger(idade); }
float TAnamneseErgometria::GetPeso() const { return static_cast<float>(Campo("PESO").AsFloat()); }
void TAnamneseErgometria::SetPeso(float peso) { Campo("PESO").SetAsFloat(peso); }
float TAnamneseErgometria::GetEstatura() const { return static_cast<float>(Campo("ESTATURA").AsFloat()); }
void TAnamneseErgometria::SetEstatura(float estatura) { Campo("ESTATURA").SetAsFloat(estatura); }
QString TAnamneseErgometria::GetCondicionamento() const { return Campo("CONDICIONAMENTO").AsString(); }
void TAnamneseErgometria::SetCV(float cv) { Campo("CV").SetAsFloat(cv); }
void TAnamneseErgometria::SetCI(float ci) { Campo("CI").SetAsFloat(ci); }
QString TAnamneseErgometria::GetTituloDoRelatorio() const { return Campo("TITULODORELATORIO").AsString(); }
void TAnamneseErgometria::SetTituloDoRelatorio(const QString& titulo) {
  Campo("TITULODORELATORIO").SetAsString(titulo);
}

void TAnamneseErgometria::SetMascara(strmascara mascara) {
  // Only the ID of the argument is used; the other fields of Mascara come from the MASCARAS row.
  // CarregaMascara has to run before the dead space is loaded, because that call reads the ID from
  // the member.
  Campo("MASCARA").SetAsInteger(mascara.ID);
  CarregaMascara(mascara.ID);
  pFrmDialogoConfigGerais->CarregaEspacoMorto(Mascara.ID);
}

void TAnamneseErgometria::CarregaMascara(int32_t id) {
  // The query does not filter on FOI_DELETADA, so an exam that uses a mask marked as deleted still
  // gets its data.
  const auto linhas = DM().pDatabaseTolvex->Consulta(
      "SELECT NOME, ESPACO_MORTO, ANALISADOR, ORDEM, SISTEMA, FOI_DELETADA FROM MASCARAS WHERE ID = ?", {id});
  if (linhas.isEmpty()) return;
  const QVariantList& linha = linhas.first();
  Mascara.ID = id;
  // The indexes follow the column order of the SELECT, not the field order of strmascara, where
  // ORDEM comes before ANALISADOR. A change to the query must be repeated here.
  Mascara.NOME = linha.value(0).toString();
  Mascara.ESPACO_MORTO = linha.value(1).toFloat();
  Mascara.ANALISADOR = linha.value(2).toInt();
  Mascara.ORDEM = linha.value(3).toInt();
  Mascara.SISTEMA = linha.value(4).toInt() != 0;
  Mascara.FOI_DELETADA = linha.value(5).toInt() != 0;
}

int TPrevistosErgometria::GetFCMaxPrev() const { return Campo("FCMAXPREV").AsInteger(); }
void TPrevistosErgometria::SetFCMaxPrev(int fc) { Campo("FCMAXPREV").SetAsInteger(fc); }
float TPrevistosErgometria::GetVO2MaxRelPrev() const {
  return static_cast<float>(Campo("VO2MAXRELPREV").AsFloat());
}
void TPrevistosErgometria::SetVO2MaxRelPrev(float vo2) { Campo("VO2MAXRELPREV").SetAsFloat(vo2); }

// ---------------------------------------------------------------- the exam

TErgometria::TErgometria()
    : Anamnese(std::make_unique<TAnamneseErgometria>()),
      Previstos(std::make_unique<TPrevistosErgometria>()) {}

TErgometria::~TErgometria() = default;

int TErgometria::GetNumeroDerivacoes() const { return Campo("NUMERODERIVACOES").AsInteger(); }

// Takes the age at the exam's date, not at today's, so SetData must have run and the patient's row
// must be current. The predicted maximum heart rate is 220 minus the age: 40 years give 180.
void TErgometria::IdadeEFCMaxPrevista() {
  const TDateTime nascimento = DM().pTablePacientes.FieldByName("DATANASCIMENTO").AsDateTime();
  const int idade = IdadeEmAnos(nascimento, GetData());
  Anamnese->SetIdade(idade);
  Previstos->SetFCMaxPrev(220 - idade);
}

void TErgometria::NomesDosCanaisEEletro() {
  const TpFrmDialogoConfigGerais& config = *pFrmDialogoConfigGerais;
  // Columns count from 1 and the settings arrays from 0: index 0 goes to NOMECANAL1_13DER and
  // index 12 to NOMECANAL13_13DER.
  for (int i = 0; i < 13; ++i)
    Campo(qPrintable(QString("NOMECANAL%1_13DER").arg(i + 1))).SetAsString(config.NomeCanal13Derivacoes[i]);
  for (int i = 0; i < 3; ++i)
    Campo(qPrintable(QString("NOMECANAL%1_3DER").arg(i + 1))).SetAsString(config.NomeCanal3Derivacoes[i]);
  Campo("NOME1DERIVACAO").SetAsString(config.Nome1Derivacao);
  // Without console services the serial number column is left untouched.
  if (pServicosConsole) Campo("ELETRO").SetAsString(pServicosConsole->NumeroDeSerieEletro());
}

// Makes the one global recorder ready for an exam: created on first use, reused afterwards.
// Without console services there is no temporary folder to record in, and nothing happens.
void TErgometria::NovoRitmo(int32_t numeroExame) {
  if (!pServicosConsole) return;
  // Started over in place: the acquisition thread may be writing to the recorder.
  if (pRitmoOnLine)
    pRitmoOnLine->Reinicia();
  else
    pRitmoOnLine = new TRitmoOnLine(pServicosConsole->PastaTemporaria());
  // Written after the restart, so that the recording begins with the header of this exam's number.
  pRitmoOnLine->GravaCabecalho(numeroExame);
}

void TErgometria::NovoExame() {
  TpDataModuleTolvex& dm = DM();
  try {
    dm.pTableExames.Append();
  } catch (const EDatabaseError& erro) {
    dm.MostraErroBD(erro, &dm.pTableExames, UnidadeErgometria, __LINE__);
    // Ends here because the setters below need the new row in insert state.
    return;
  }
  SetTipoExame("ERGOMETRIA");
  SetNumeroPaciente(pPaciente->GetNumero());
  SetData(Date());
  SetHora(Now());
  // The setters above wrote to the row still being inserted, and it is posted before the exam
  // tables are opened and ERGOMETRIAS gets its row.
  dm.pTableExames.Post();
  dm.AbreTabelasDoExame();
  try {
    dm.pTableErgometrias.Append();
  } catch (const EDatabaseError& erro) {
    dm.MostraErroBD(erro, &dm.pTableErgometrias, UnidadeErgometria, __LINE__);
    return;
  }
  // Needs the ERGOMETRIAS row just appended, for the age and heart rate columns, and the exam date
  // set earlier.
  IdadeEFCMaxPrevista();
  NomesDosCanaisEEletro();
  // The first row of the titles table supplies the default title.
  dm.pTableTitulosDoRelatorio.First();
  Anamnese->SetTituloDoRelatorio(dm.pTableTitulosDoRelatorio.FieldByName("TITULO").AsString());
  strmascara mascara;
  mascara.ID = pFrmDialogoConfigGerais->IdMascaraDefault;
  Anamnese->SetMascara(mascara);
  try {
    dm.pTableErgometrias.Post();
  } catch (const EDatabaseError& erro) {
    dm.MostraErroBD(erro, &dm.pTableErgometrias, UnidadeErgometria, __LINE__);
    return;
  }
  NovoRitmo(GetNumeroExame());
}

// Follows the course of NovoExame with a DICOMDATA row added between the two others. It sets
// neither title nor mask; PreparaExame later fills a title that is still empty.
void TErgometria::NovoExameDICOM(const QString& accessionNumber, const QString& studyInstanceUID, int32_t status,
                                 const QString& patientName, const QString& patientWeight,
                                 const QString& patientSize, const QString& solicitante,
                                 const QString& procedimento) {
  TpDataModuleTolvex& dm = DM();
  try {
    dm.pTableExames.Append();
  } catch (const EDatabaseError& erro) {
    dm.MostraErroBD(erro, &dm.pTableExames, UnidadeErgometria, __LINE__);
  }
  SetTipoExame("ERGOMETRIA");
  SetNumeroPaciente(pPaciente->GetNumero());
  SetData(Date());
  SetHora(Now());
  SetSolicitante(solicitante);
  dm.pTableExames.Post();
  dm.AbreTabelasDoExame();
  try {
    dm.pTableDICOMData.Append();
    SetAccessionNumber(accessionNumber);
    SetStudyInstanceUID(studyInstanceUID);
    SetStatusExame(status);
    SetPatientName(patientName);
    // Size and weight are stored here as the worklist's own text, whether or not they can be read
    // as numbers further down.
    SetPatientSize(patientSize);
    SetPatientWeight(patientWeight);
    SetProcedimento(procedimento);
    dm.pTableDICOMData.Post();
  } catch (const EDatabaseError& erro) {
    dm.MostraErroBD(erro, &dm.pTableDICOMData, UnidadeErgometria, __LINE__);
  }
  try {
    dm.pTableErgometrias.Append();
  } catch (const EDatabaseError& erro) {
    dm.MostraErroBD(erro, &dm.pTableErgometrias, UnidadeErgometria, __LINE__);
  }
  IdadeEFCMaxPrevista();
  // A weight outside 5 to 500 kg leaves both columns alone, a height outside 0.5 to 3 m the height.
  if (const auto peso = NumeroDaLista(patientWeight, 5, 500)) {
    Campo("PESO").SetAsFloat(*peso);
    // The worklist gives metres and the column takes the value times 100: 1.75 becomes 175.
    if (const auto altura = NumeroDaLista(patientSize, 0.5, 3.0)) Campo("ESTATURA").SetAsFloat(*altura * 100);
  }
  NomesDosCanaisEEletro();
  try {
    dm.pTableErgometrias.Post();
  } catch (const EDatabaseError& erro) {
    dm.MostraErroBD(erro, &dm.pTableErgometrias, UnidadeErgometria, __LINE__);
  }
  NovoRitmo(GetNumeroExame());
}

void TErgometria::PreparaExame() {
  TpDataModuleTolvex& dm = DM();
  dm.AbreTabelasDoExame();
  NovoRitmo(GetNumeroExame());
  // An exam that already has a title is not put into edit, so preparing it adds no change to be
  // saved.
  if (!Anamnese->GetTituloDoRelatorio().isEmpty()) return;
  dm.pTableErgometrias.Edit();
  Anamnese->SetTituloDoRelatorio(TituloPadraoErgometria);
  dm.pTableErgometrias.Post();
}

// Renumbers the ERGOMETRIAS row first, then the EXAMES row, then the detail rows, and restarts the
// recorder only after all of them succeeded. The guard clears AlterandoNumeroExame on every way
// out, exceptions included.
bool TErgometria::AlteraNumeroExame(int32_t numero) {
  TpDataModuleTolvex& dm = DM();
  TClientDataSet& dados = dm.pTableErgometrias;
  TClientDataSet& exames = dm.pTableExames;
  dm.AlterandoNumeroExame = true;
  const auto limpa = qScopeGuard([&dm] { dm.AlterandoNumeroExame = false; });
  // The data row shows again once the exam row holds the new number too, so
  // both go back into edit at the end.
  const bool dadosEmEdicao = EmEdicao(dados), exameEmEdicao = EmEdicao(exames);
  const auto gravaNumero = [&](TClientDataSet& ds) {
    try {
      ds.Edit();
      ds.FieldByName("NUMEROEXAME").SetAsInteger(numero);
      // Asked only for the ERGOMETRIAS row, which goes first, so a taken number is refused before
      // the EXAMES row is touched.
      if (&ds == &dados && dm.NumeroExameNaBase(numero)) {
        // Taken by an exam that is not loaded: refused as a key violation of the post.
        TDataAction acao = TDataAction::daFail;
        // The table's own error handler is called by hand, so the user is told as for a duplicate
        // among the loaded rows. Abort then raises EAbort, which passes the lambda's catch and
        // makes the outer one return false.
        ds.OnPostError(ds, EDBClient("Key violation.", CodigoViolacaoChave), acao);
        Abort();
      }
      ds.Post();
    } catch (const EDatabaseError& erro) {
      dm.MostraErroBD(erro, &ds, UnidadeErgometria, __LINE__);
      return false;
    }
    return true;
  };
  // Must be read before the EXAMES row changes: MoveDetalhes finds the detail rows by this old
  // number.
  const int antigo = GetNumeroExame();
  try {
    if (!gravaNumero(dados) || !gravaNumero(exames)) return false;
    if (!MoveDetalhes(antigo, numero)) return false;
    if (exameEmEdicao) exames.Edit();
    if (dadosEmEdicao) dados.Edit();
    dm.AjustaNumeroExame(numero);
  } catch (const EAbort&) {
    return false;  // the number is taken: the data module told the user
  } catch (const EDatabaseError& erro) {
    dm.MostraErroBD(erro, &exames, UnidadeErgometria, __LINE__);
    return false;
  }
  NovoRitmo(numero);
  return true;
}

bool TErgometria::MoveDetalhes(int32_t antigo, int32_t numero) {
  TpDataModuleTolvex& dm = DM();
  for (TClientDataSet* detalhe : {&dm.pTableRegistros, &dm.pTableRegistrosPressao, &dm.pTableRegRitmo,
                                  &dm.pTableRitmo, &dm.pTableAmostrasGas, &dm.pTableDICOMData}) {
    if (!detalhe->Active()) continue;
    try {
      TClientDataSet linhas;  // sees the rows of every exam
      linhas.CloneCursor(*detalhe);
      // Searches again from scratch after each post; the loop ends because a renumbered row no
      // longer matches the old number.
      while (linhas.Locate("NUMEROEXAME", antigo)) {
        linhas.Edit();
        linhas.FieldByName("NUMEROEXAME").SetAsInteger(numero);
        linhas.Post();
      }
    } catch (const EDatabaseError& erro) {
      dm.MostraErroBD(erro, detalhe, UnidadeErgometria, __LINE__);
      return false;
    }
  }
  return true;
}

void TErgometria::Grava() {
  TpDataModuleTolvex& dm = DM();
  // The state test keeps Post away from rows with nothing to save. Failures are not caught here
  // but reach the caller.
  if (EmEdicao(dm.pTableExames)) dm.pTableExames.Post();
  if (EmEdicao(dm.pTableErgometrias)) dm.pTableErgometrias.Post();
}

void TErgometria::Cancela() {
  TpDataModuleTolvex& dm = DM();
  for (TClientDataSet* tabela : {&dm.pTableErgometrias, &dm.pTableExames})
    if (tabela->Active()) tabela->Cancel();
}

void TErgometria::AplicaAlteracoes() {
  if (!pServicosConsole) return;
  const int modo = pServicosConsole->ModoDoExame();
  // In other modes the changes simply stay pending, and no error tells the caller so.
  if (modo != 20 && modo != 30) return;
  TpDataModuleTolvex& dm = DM();
  TSQLConnection& conexao = *dm.pDatabaseTolvex;
  conexao.StartTransaction();
  tabelaComFalha_ = nullptr;
  try {
    for (TClientDataSet* tabela :
         {&dm.pTableExames, &dm.pTableErgometrias, &dm.pTableAmostrasGas, &dm.pTableRegRitmo, &dm.pTableRitmo,
          &dm.pTableRegistros, &dm.pTableRegistrosPressao, &dm.pTableDICOMData}) {
      // Set before the table is written, so that after an exception it still names the table at
      // fault.
      tabelaComFalha_ = tabela;
      if (tabela->Active()) tabela->ApplyUpdates(0);
    }
    // Cleared before the commit: when the commit itself fails, no single table is to blame and
    // TabelaComFalha gives null.
    tabelaComFalha_ = nullptr;
    conexao.Commit();
  } catch (...) {
    // Catches every exception type, so the transaction is never left open, and raises the same
    // exception again for the caller.
    conexao.Rollback();
    throw;
  }
}

void TErgometria::Apaga() {
  TpDataModuleTolvex& dm = DM();
  try {
    dm.pTableExames.Delete();
    // Posts the exam rows only if one is still in edit or insert after the deletion.
    Grava();
  } catch (const EAbort&) {
    // Refused or answered No: nothing more to do.
  } catch (const EDatabaseError& erro) {
    dm.MostraErroBD(erro, &dm.pTableExames, UnidadeErgometria, __LINE__);
  }
}
