/*
 * Writes the open exam to a file and reads such a file back as new rows. Executa picks the
 * direction. The export asks each table for its block count, writes header and counts, then the
 * rows. The import has the file checked against the tables' fields and replays the blocks in table
 * order inside one transaction: the patient row yields NumeroPacienteImportado, the exam row
 * NumeroExameImportado, and later rows are tied to these. Sucesso is the shared flag: the helpers
 * clear it, the loops stop on it, and DesfazImportacao then undoes the rows.
 */
#include "TSerializacaoDeExame.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>

#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EDatabaseError.h"
#include "TSQLConnection.h"
#include "frmResolucaoDeConflitoDePaciente.h"

namespace {

const char* const TituloErroImportacao = "Importação - ERRO";
// Rows whose blobs still in the table (the rhythm's) one export query reads.
constexpr int LinhasPorLeitura = 16;

// A message of the transfer, never under the progress form that may be showing.
int SerializacaoMensagem(const QString& texto, const QString& titulo, TipoBotoes botoes,
                         IconeDialogo icone = IconeDialogo::Nenhum) {
  const TJanelasAfastadas afastadas(nullptr);
  return MostraMensagem(texto, titulo, botoes, icone);
}

// An exception of another type, or another error code, counts as no duplicate and leads to the
// unexpected-error path.
bool ChaveDuplicadaNaImportacao(const std::exception& erro) {
  const auto* cliente = dynamic_cast<const EDBClient*>(&erro);
  return cliente && cliente->ErrorCode() == CodigoViolacaoChave;
}

void MostraCancelamentoImportacao() {
  SerializacaoMensagem("A importação foi cancelada.", "Importação - Cancelando...", MB_OK);
}

}  // namespace

TSerializacaoDeExame::TSerializacaoDeExame(int operacao) : TSerializacaoDeExame(operacao, *pDataModuleTolvex) {}

TSerializacaoDeExame::TSerializacaoDeExame(int operacao, TpDataModuleTolvex& dm) : Operacao(operacao), dm_(dm) {}

TSerializacaoDeExame::~TSerializacaoDeExame() = default;

void TSerializacaoDeExame::Executa(const QString& caminho) {
  const QCursor* atual = QApplication::overrideCursor();
  CursorSalvo = atual ? atual->shape() : Qt::ArrowCursor;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  cursorTrocado_ = true;
  const auto restaura = qScopeGuard([this] { RestauraCursor(); });
  if (Operacao == 0)
    Exporta(caminho);
  else if (Operacao == 1)
    Importa(caminho);
}

// May run twice in one operation, early before an exception and again from the guard in Executa;
// cursorTrocado_ lets just the first call pop the override, so one set elsewhere is left alone.
void TSerializacaoDeExame::RestauraCursor() {
  if (!cursorTrocado_) return;
  cursorTrocado_ = false;
  QApplication::restoreOverrideCursor();
}

// These numbers are also the file's block order: patient before exam before the rest, because
// later rows need the numbers the earlier ones produced.
TClientDataSet& TSerializacaoDeExame::TabelaPorNumero(int n) {
  switch (n) {
    case 0: return dm_.pTablePacientes;
    case 1: return dm_.pTableExames;
    case 2: return dm_.pTableErgometrias;
    case 3: return dm_.pTableRegistros;
    case 4: return dm_.pTableRegistrosPressao;
    case 5: return dm_.pTableRegRitmo;
    case 6: return dm_.pTableRitmo;
    case 7: return dm_.pTableAmostrasGas;
    case 8: return dm_.pTableDICOMData;
    default:
      RestauraCursor();
      throw EErroArquivoExame(QString("Valor '%1' não corresponde a nenhum indice de tabela.").arg(n));
  }
}

EsquemaArquivoExame TSerializacaoDeExame::Esquema() {
  EsquemaArquivoExame esquema;
  for (int n = 0; n < TabelasArquivoExame; ++n) {
    TClientDataSet& tabela = TabelaPorNumero(n);
    if (!tabela.Active()) tabela.Open();
    esquema[n].Nome = NomeTabelaArquivoExame(n);
    esquema[n].Confere = [&tabela](const QString& nome, const QString& valor) {
      TField::ConfereTexto(tabela.FieldByName(nome).DataType, nome, valor);
    };
    for (int i = 0; i < tabela.FieldCount(); ++i) {
      const TField& campo = tabela.Fields(i);
      if (!campo.Calculated) esquema[n].Campos.append({campo.FieldName, campo.DataType == TFieldType::ftBlob});
    }
  }
  return esquema;
}

// ---------------------------------------------------------------- export

void TSerializacaoDeExame::Exporta(const QString& caminho) {
  Sucesso = false;
  // The header counts the blocks, so each table's count (and the rhythm question) comes first;
  // the rows then go to the file as they are written.
  std::array<int, TabelasArquivoExame> blocos{};
  for (int n = 0; n < TabelasArquivoExame; ++n) blocos[n] = BlocosDaTabela(n);
  // QSaveFile replaces the target at commit(); a return or an exception before that leaves a file
  // already there unchanged.
  QSaveFile arquivo(caminho);
  if (!arquivo.open(QIODevice::WriteOnly)) {
    SerializacaoMensagem("Falha ao abrir o arquivo para exportação.", "Exportação - ERRO", MB_OK);
    return;
  }
  {
    TEscritorArquivoExame escritor(arquivo);
    EscreveCabecalho(escritor);
    for (int n = 0; n < TabelasArquivoExame; ++n) escritor.Contagem(n, blocos[n]);
    for (int n = 0; n < TabelasArquivoExame; ++n) {
      // Has to write exactly the number of blocks announced above, or the counts in the header
      // would not match the rows.
      ExportaTabela(escritor, n, blocos[n]);
      if (Progresso) Progresso((n + 1) * 100 / TabelasArquivoExame);
    }
  }
  if (!arquivo.commit()) throw EErroArquivoExame(arquivo.errorString());
  Sucesso = true;
}

void TSerializacaoDeExame::EscreveCabecalho(TEscritorArquivoExame& cabecalho) { cabecalho.Cabecalho(); }

// Tables 3 to 5 and 7 give one block per row, table 6 as well if the user agrees, the others one
// block for the current row; a closed or empty table gives 0. It may show a question, so it is
// called once per table and the result passed on.
int TSerializacaoDeExame::BlocosDaTabela(int tabela) {
  TClientDataSet& ds = TabelaPorNumero(tabela);
  if (!ds.Active() || ds.IsEmpty()) return 0;
  switch (tabela) {
    case 3:
    case 4:
    case 5:
    case 7:
      return ds.RecordCount();
    case 6:
      return SerializacaoMensagem("Deseja exportar o Ritmo também?", "Exportando o Ritmo", MB_YESNO) == IDYES
                 ? ds.RecordCount()
                 : 0;
    default:
      return 1;
  }
}

void TSerializacaoDeExame::ExportaTabela(TEscritorArquivoExame& dados, int tabela, int blocos) {
  if (blocos == 0) return;
  switch (tabela) {
    case 3:
    case 4:
    case 5:
    case 6:
    case 7: {
      TClientDataSet& ds = TabelaPorNumero(tabela);
      for (ds.First(); !ds.Eof(); ds.Next()) {
        ds.CarregaBlobs({}, LinhasPorLeitura);
        ExportaRegistro(dados, tabela);
      }
      break;
    }
    default:
      ExportaRegistro(dados, tabela);
  }
}

void TSerializacaoDeExame::ExportaRegistro(TEscritorArquivoExame& dados, int tabela) {
  TClientDataSet& ds = TabelaPorNumero(tabela);
  int campos = 0;
  for (int i = 0; i < ds.FieldCount(); ++i)
    if (!ds.Fields(i).Calculated) ++campos;
  dados.InicioBloco(tabela, campos);
  for (int i = 0; i < ds.FieldCount(); ++i) {
    const TField& campo = ds.Fields(i);
    if (campo.Calculated) continue;
    if (campo.DataType == TFieldType::ftBlob)
      dados.CampoBlob(campo.FieldName, campo.AsBytes());
    else
      dados.CampoTexto(campo.FieldName, campo.AsString());
  }
}

// ---------------------------------------------------------------- import

bool TSerializacaoDeExame::ExameComPendencias() {
  for (int n = 0; n < TabelasArquivoExame; ++n) {
    const TClientDataSet& ds = TabelaPorNumero(n);
    if (!ds.Active()) continue;
    if (ds.State() == TDataSetState::dsEdit || ds.State() == TDataSetState::dsInsert || ds.ChangeCount() > 0)
      return true;
  }
  return false;
}

void TSerializacaoDeExame::Importa(const QString& caminho) {
  // The import ends by closing the exam's tables and, on failure, cancels pending changes in the
  // open ones; unsaved work would go with them.
  if (ExameComPendencias()) {
    SerializacaoMensagem("Salve ou feche o exame atual antes de importar um exame.", "Atenção!", MB_OK,
                   IconeDialogo::Aviso);
    return;
  }
  QFile arquivo(caminho);
  if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    SerializacaoMensagem("Arquivo para importação não encontrado.", TituloErroImportacao, MB_OK);
    return;
  }
  Sucesso = false;
  // -1 marks a row not yet imported; ImportaBloco checks it before it accepts rows that depend on
  // it.
  NumeroPacienteImportado = -1;
  NumeroExameImportado = -1;
  TLeitorArquivoExame leitor(arquivo);
  RegistrosPorTabela = std::make_unique<std::array<int, TabelasArquivoExame>>();
  RegistrosPorTabela->fill(0);
  // From here on each way out closes the exam's tables, after a good import too.
  const auto fim = qScopeGuard([this] {
    dm_.FechaTabelasDoExame();
    RegistrosPorTabela.reset();
  });

  QString mensagem;
  try {
    Sucesso = VerificaCabecalho(leitor, mensagem);
  } catch (const EFormatoArquivoExame& erro) {
    SerializacaoMensagem(erro.Mensagem(), "Erro na Importação", MB_OK);
    return;
  }
  if (!Sucesso) {
    if (!mensagem.isEmpty()) SerializacaoMensagem(mensagem, "Erro na Importação", MB_OK);
    return;
  }

  // The patients' own rules (apply at once, duplicate message, deletion
  // question) stay out of the way while the import posts its rows.
  TClientDataSet& pacientes = dm_.pTablePacientes;
  const auto aposPost = pacientes.AfterPost;
  const auto aposCancel = pacientes.AfterCancel;
  const auto antesDelete = pacientes.BeforeDelete;
  // Saved too, although it is not cleared here: PostaPaciente installs a handler that captures
  // this object, and it must not remain once the object is gone.
  const auto erroPost = pacientes.OnPostError;
  pacientes.AfterPost = nullptr;
  pacientes.AfterCancel = nullptr;
  pacientes.BeforeDelete = nullptr;
  const auto regras = qScopeGuard([&] {
    pacientes.AfterPost = aposPost;
    pacientes.AfterCancel = aposCancel;
    pacientes.BeforeDelete = antesDelete;
    pacientes.OnPostError = erroPost;
  });

  TSQLConnection& conexao = *dm_.pDatabaseTolvex;
  // Taken before the first row draws a number, so DesfazImportacao can put the numbering back.
  numeracaoAntes_ = dm_.NumeracaoAtual();
  try {
    conexao.StartTransaction();
    // Counts of 1, 1, 0, 40 read one patient, one exam and 40 rows of table 3. The first false
    // ends both loops, and the commit is then left out.
    for (int n = 0; n < TabelasArquivoExame && Sucesso; ++n) {
      for (int k = 0; k < (*RegistrosPorTabela)[n] && Sucesso; ++k) Sucesso = ImportaBloco(leitor);
      if (Progresso) Progresso((n + 1) * 100 / TabelasArquivoExame);
    }
    if (Sucesso) conexao.Commit();
  } catch (...) {
    DesfazImportacao();
    throw;
  }
  if (!Sucesso) {
    DesfazImportacao();
    return;
  }
  if (pacientes.Active()) pacientes.Locate("NUMERO", NumeroPacienteImportado);
  SerializacaoMensagem("Importacao realizada com sucesso.", "Importação de exames", MB_OK);
}

void TSerializacaoDeExame::DesfazImportacao() {
  Sucesso = false;
  TSQLConnection& conexao = *dm_.pDatabaseTolvex;
  try {
    // StartTransaction itself may have failed, in which case there is nothing to roll back.
    if (conexao.InTransaction()) conexao.Rollback();
    dm_.RestauraNumeracao(numeracaoAntes_);
  } catch (const EDatabaseError& erro) {
    dm_.MostraErroBD(erro, nullptr, "TSerializacaoDeExame", __LINE__);
  }
  // The datasets hold rows of their own that a rollback does not reach, so their pending changes
  // are dropped as well, even after a logged rollback error.
  for (int n = 0; n < TabelasArquivoExame; ++n) {
    TClientDataSet& ds = TabelaPorNumero(n);
    if (ds.Active()) ds.CancelUpdates();
  }
}

bool TSerializacaoDeExame::VerificaCabecalho(TLeitorArquivoExame& leitor, QString& mensagem) {
  try {
    const VerificacaoArquivoExame r = VerificaArquivoExame(leitor, Esquema());
    *RegistrosPorTabela = r.Contagens;
    mensagem = r.Mensagem;
    return r.Valido;
  } catch (...) {
    // Importa answers a format error with a message, so the wait cursor goes before the exception
    // does.
    RestauraCursor();
    throw;
  }
}

void TSerializacaoDeExame::FalhaInesperada() {
  SerializacaoMensagem("Falha na importação. Erro inesperado. A importação será interrompida.", TituloErroImportacao,
                 MB_OK);
  Sucesso = false;
}

bool TSerializacaoDeExame::ImportaBloco(TLeitorArquivoExame& leitor) {
  leitor.pulaEspacos();
  const QString tag = leitor.leAteSeparador();
  const int n = InteiroArquivoExame(tag.mid(6));
  if (n < 0 || n >= TabelasArquivoExame) {
    leitor.procuraProximoBloco();
    return Sucesso = false;
  }
  // A row that needs the patient's or the exam's number before it exists.
  if ((n == 1 && NumeroPacienteImportado < 0) || (n >= 2 && NumeroExameImportado < 0)) {
    FalhaInesperada();
    return false;
  }
  if (n >= 2) dm_.AbreTabelasDoExame();
  leitor.pulaEspacos();
  const int campos = InteiroArquivoExame(leitor.leAteSeparador());
  leitor.pulaEspacos();

  TClientDataSet& ds = TabelaPorNumero(n);
  ds.Append();
  int naTabela = 0;
  for (int i = 0; i < ds.FieldCount(); ++i)
    if (!ds.Fields(i).Calculated) ++naTabela;
  // A block with fewer fields than the table leaves the remaining ones as Append set them.
  for (int i = 0; i < qMin(campos, naTabela); ++i)
    if (!ImportaCampo(leitor, ds, n)) {
      leitor.procuraProximoBloco();
      FalhaInesperada();
      return false;
    }
  // ImportaCampo skipped these columns, so the links are set here to the numbers of the imported
  // or linked patient and of the new exam.
  if (n == 1) ds.FieldByName("NUMEROPACIENTE").SetAsInteger(NumeroPacienteImportado);
  if (n >= 2) ds.FieldByName("NUMEROEXAME").SetAsInteger(NumeroExameImportado);

  if (n == 0) {
    PostaPaciente(ds);
    return Sucesso;
  }
  if (n == 1) {
    // Exams of other patients are not in the dataset: the clash rule looks at the database.
    int numero = ds.FieldByName("NUMEROEXAME").AsInteger();
    while (dm_.NumeroExameNaBase(numero)) numero = dm_.ProximoNumeroExame();
    ds.FieldByName("NUMEROEXAME").SetAsInteger(numero);
    LigaResponsavelLocal(ds);
  }
  if (!PostaLinha(ds)) return Sucesso = false;
  // Read after posting, so the later rows carry the number really stored.
  if (n == 1) NumeroExameImportado = ds.FieldByName("NUMEROEXAME").AsInteger();
  return Sucesso;
}

// The file's physician key belongs to the exporting database: the exam keeps the name and CRM it
// carries, linked to the physician of this database with the same name and CRM, else to none.
void TSerializacaoDeExame::LigaResponsavelLocal(TClientDataSet& exames) {
  TField& id = exames.FieldByName("ID_RESPONSAVEL");
  const QString nome = exames.FieldByName("RESPONSAVEL").AsString();
  // An empty name skips the query and gives no link. COALESCE lets a physician stored with a null
  // CRM match an exam whose CRM reads as empty text; of several matches the first is taken.
  const auto linhas =
      nome.isEmpty() ? QList<QVariantList>()
                     : dm_.pDatabaseTolvex->Consulta("SELECT ID FROM RESPONSAVEIS WHERE NOME = ? AND COALESCE(CRM, '') = ?",
                                                     {nome, exames.FieldByName("CRM").AsString()});
  if (linhas.isEmpty())
    id.Clear();
  else
    id.SetAsInteger(linhas.first().value(0).toInt());
}

// Applies the row at once, so a key violation shows at the row that caused it. A row that failed
// in Post is cancelled here; one that failed in ApplyUpdates is no longer in insert state and is
// left to DesfazImportacao.
bool TSerializacaoDeExame::PostaLinha(TClientDataSet& ds) {
  try {
    ds.Post();
    ds.ApplyUpdates(0);
    return true;
  } catch (const std::exception& erro) {
    if (ds.State() == TDataSetState::dsInsert) ds.Cancel();
    if (ChaveDuplicadaNaImportacao(erro)) {
      SerializacaoMensagem("Falha na importação. Violação de chaves. A importação será interrompida.",
                     TituloErroImportacao, MB_OK);
      Sucesso = false;
    } else {
      FalhaInesperada();
    }
    return false;
  }
}

// Two places can report the same patient: Post, through the OnPostError handler, and ApplyUpdates,
// through the loop below. Both end in EscolheConflito. On return Sucesso tells whether the import
// goes on, and NumeroPacienteImportado is then the new or the linked patient.
void TSerializacaoDeExame::PostaPaciente(TClientDataSet& pacientes) {
  conflitoResolvido_ = false;
  pacientes.OnPostError = [this](TClientDataSet& ds, const EDatabaseError& erro, TDataAction& acao) {
    ResolveConflitoPaciente(ds, erro, acao);
  };
  try {
    pacientes.Post();
  } catch (const std::exception&) {
    if (pacientes.State() == TDataSetState::dsInsert) pacientes.Cancel();
    // Three ways lead here: an unsettled error fails the import, a link leaves Sucesso true and
    // moves to the stored patient, and a cancellation has already shown its message.
    if (!conflitoResolvido_)
      FalhaInesperada();
    else if (Sucesso)
      pacientes.Locate("NUMERO", NumeroPacienteImportado);
    return;
  }
  // Posted: the row reaches the database, where another workstation may have stored the same patient.
  for (;;) {
    // Repeats after a rename, since the new name may clash again by the time it is applied.
    try {
      pacientes.ApplyUpdates(0);
      NumeroPacienteImportado = pacientes.FieldByName("NUMERO").AsInteger();
      pacientes.Locate("NUMERO", NumeroPacienteImportado);
      return;
    } catch (const std::exception& erro) {
      if (!ChaveDuplicadaNaImportacao(erro)) {
        FalhaInesperada();
        return;
      }
    }
    QString novoNome;
    const QString nome = pacientes.FieldByName("NOME").AsString();
    const QDate nascimento = pacientes.FieldByName("DATANASCIMENTO").Value().toDate();
    switch (EscolheConflito(nome, nascimento, novoNome)) {
      case Conflito::Vincula:
        pacientes.CancelUpdates();
        pacientes.Locate("NUMERO", NumeroPacienteImportado);
        return;
      case Conflito::Renomeia:
        // The row is already posted, so unlike in ResolveConflitoPaciente it has to be put back
        // into edit state for the new name.
        pacientes.Edit();
        pacientes.FieldByName("NOME").SetAsString(novoNome);
        pacientes.Post();
        break;
      case Conflito::Cancela:
        pacientes.CancelUpdates();
        return;
      case Conflito::Falha:
        pacientes.CancelUpdates();
        FalhaInesperada();
        return;
    }
  }
}

void TSerializacaoDeExame::ResolveConflitoPaciente(TClientDataSet& ds, const EDatabaseError& erro,
                                                   TDataAction& acao) {
  // The default for what is not settled below: conflitoResolvido_ stays false and PostaPaciente
  // reports the failure.
  acao = TDataAction::daFail;
  if (!ChaveDuplicadaNaImportacao(erro)) return;  // not a conflict: the import fails
  QString novoNome;
  const QString nome = ds.FieldByName("NOME").AsString();
  const QDate nascimento = ds.FieldByName("DATANASCIMENTO").Value().toDate();
  switch (EscolheConflito(nome, nascimento, novoNome)) {
    case Conflito::Vincula:
      conflitoResolvido_ = true;
      acao = TDataAction::daAbort;
      ds.Cancel();
      return;
    case Conflito::Renomeia:
      // The row is still being inserted, so the name is changed in place and Post tries again.
      ds.FieldByName("NOME").SetAsString(novoNome);
      acao = TDataAction::daRetry;
      return;
    case Conflito::Cancela:
      conflitoResolvido_ = true;
      acao = TDataAction::daAbort;
      ds.Cancel();
      return;
    case Conflito::Falha:
      return;
  }
}

// Asks until there is a usable answer. Choice 0 links to the stored patient and sets
// NumeroPacienteImportado; otherwise the new name is looked up with the same birth date, and a
// further clash brings the dialog back if the user agrees. Closing the dialog or declining clears
// Sucesso.
TSerializacaoDeExame::Conflito TSerializacaoDeExame::EscolheConflito(const QString& nome, const QDate& nascimento,
                                                                     QString& novoNome) {
  for (;;) {
    const TJanelasAfastadas afastadas(nullptr);
    TfrmResolucaoDeConflitoDePaciente dialogo(QApplication::activeWindow(), nome);
    if (dialogo.exec() != QDialog::Accepted) {
      MostraCancelamentoImportacao();
      Sucesso = false;
      return Conflito::Cancela;
    }
    if (dialogo.GetEscolha() == 0) {
      // The stored patient as the dataset's index sees it: letter case ignored.
      const std::optional<int> existente = PacienteNaBase(nome, nascimento);
      if (!existente) return Conflito::Falha;
      NumeroPacienteImportado = *existente;
      return Conflito::Vincula;
    }
    novoNome = dialogo.GetNovoNome();
    if (!PacienteNaBase(novoNome, nascimento)) return Conflito::Renomeia;
    if (SerializacaoMensagem("O novo nome escolhido para o paciente também causa conflito com os pacientes da base. "
                       "Tentar resolver novamente?",
                       TituloErroImportacao, MB_YESNO) != IDYES) {
      MostraCancelamentoImportacao();
      Sucesso = false;
      return Conflito::Cancela;
    }
  }
}

// Name in any letter case plus the exact birth date identify a patient; no row or a null number
// gives nullopt.
std::optional<int> TSerializacaoDeExame::PacienteNaBase(const QString& nome, const QDate& nascimento) {
  const auto linhas = dm_.pDatabaseTolvex->Consulta(
      "SELECT NUMERO FROM PACIENTES WHERE UPPER(NOME) = UPPER(?) AND DATANASCIMENTO = ?", {nome, nascimento});
  if (linhas.isEmpty() || linhas.first().value(0).isNull()) return std::nullopt;
  return linhas.first().value(0).toInt();
}

// Reads name, length, value and one closing character. False for a field the table lacks or
// calculates, which fails the import.
bool TSerializacaoDeExame::ImportaCampo(TLeitorArquivoExame& leitor, TClientDataSet& tabela, int n) {
  const QString nome = leitor.leAteSeparador();
  TField* campo = tabela.FindField(nome);
  if (!campo || campo->Calculated) return false;
  const int tamanho = InteiroArquivoExame(leitor.leAteSeparador());
  if (campo->DataType == TFieldType::ftBlob) {
    if (tamanho > 0) {
      campo->SetAsBytes(leitor.leNumeroDeBytes(tamanho));
      // Blobs are padded to an even length: 5 bytes are followed by one filler byte, 4 by none.
      leitor.pulaBytes(tamanho % 2);
    }
  } else {
    const QString valor = leitor.leNumeroDeCaracteres(tamanho);
    const QString coluna = campo->FieldName.toUpper();
    // The numbers that tie the rows together come from the new rows, never from the file.
    const bool numero = (n == 0 && coluna == "NUMERO") || (n == 1 && coluna == "NUMEROPACIENTE") ||
                        (n >= 1 && coluna == "NUMEROEXAME");
    // The text was read above even for these columns, because the reader has to move past it.
    if (!numero) {
      // An empty text means no value: clearing keeps a number or date column from having to
      // convert it.
      if (valor.isEmpty())
        campo->Clear();
      else
        campo->SetAsString(valor);
    }
  }
  leitor.leNumeroDeCaracteres(1);
  return true;
}
