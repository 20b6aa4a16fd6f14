/*
 * Copies the old Paradox tables into Firebird and can take the patients and exams out again.
 * Transportar runs the steps in order; rows are read in a sorted or grouped order, written through
 * TInsercaoFirebird and reported to a progress callback that may throw to stop the run. Each
 * patient has its own transaction, with its exams and their rows, while lists of numbers and a
 * mark in the database record how far the copy got. DesfazPacientesEExames works from those lists
 * after a failure; DesfazTransporteInacabado rebuilds them with the mark's help in a later run.
 */
#include "TransporteTabelas.h"

#include <algorithm>

#include "DataModuleFirebird.h"
#include "DataModuleTolvex.h"
#include "DataModuleParadox.h"
#include "EDatabaseError.h"
#include "InsercaoFirebird.h"

namespace {

constexpr int CodigoChaveDuplicada = -803;

// The target tables of an exam's rows.
const char* const TabelasDoExame[] = {"ERGOMETRIAS", "REGISTROS", "RITMO", "REGISTROSRITMO", "REGISTROSPRESSAO",
                                      "AMOSTRASGAS"};

// Null and the empty string are treated alike, and other values pass unchanged.
QVariant TextoOuTraco(const QVariant& valor) {
  return valor.isNull() || valor.toString().isEmpty() ? QVariant(QString("-")) : valor;
}

// The NOME column of a target gets "-" for an empty legacy text.
void PreencheNome(QVariantList& valores, const TTabelaParadox& tabela, const TInsercaoFirebird& insercao) {
  // The same index serves the legacy field, its value and its target column. Callers that test for
  // blanks run this before DeixaDeFora, so a name filled with "-" counts as present.
  for (int i = 0; i < tabela.Campos().size(); ++i)
    if (tabela.Campos()[i].Texto() && insercao.Coluna(i) == "NOME") valores[i] = TextoOuTraco(valores[i]);
}

// A legacy value as the end message names it, with what follows a value; blank reads "em branco".
QString Texto(const QVariant& valor, const QString& depois = {}) {
  return valor.isNull() ? QString("em branco") : valor.toString() + depois;
}

}  // namespace

TTransporteTabelas::TTransporteTabelas(TpDataModuleParadox& paradox, TpDataModuleFirebird& firebird,
                                       Progresso mostrarProgresso)
    : paradox_(paradox),
      firebird_(firebird),
      mostrarProgresso_(std::move(mostrarProgresso)),
      catalogo_(*firebird.pDatabaseFirebird) {}

TTransporteTabelas::~TTransporteTabelas() = default;

// Keeps the name up to and including its dot and adds two more: "Ergometrias.DB" gives
// "Transportando Ergometrias...".
QString TTransporteTabelas::TextoPasso(const QString& arquivo) {
  return "Transportando " + arquivo.left(arquivo.indexOf('.') + 1) + "..";
}

// Counts a row and reports it without changing the step's text. The callback may throw, so each
// call is a point where the transport can stop.
void TTransporteTabelas::Avanca() { mostrarProgresso_(++Contador, {}); }

void TTransporteTabelas::Executa(const QStringList& comandos) {
  for (const QString& comando : comandos) firebird_.pDatabaseFirebird->ExecSQL(comando);
}

void TTransporteTabelas::Inicia() { firebird_.pDatabaseFirebird->StartTransaction(); }

void TTransporteTabelas::Aplica() { firebird_.pDatabaseFirebird->Commit(); }

void TTransporteTabelas::Transportar() {
  // The bulk copy runs with forced writes off; they are back on at every end.
  // The mark, written before, tells a later run that this one never ended.
  TSQLConnection& alvo = *firebird_.pDatabaseFirebird;
  pacienteInicial_ = firebird_.NumeroAtualPaciente();
  // Written with the start number as both first and last and with zero counts, so a run cut before
  // its first patient claims no rows.
  Marca(*pacienteInicial_);
  marcou_ = true;
  alvo.DefineEscritaForcada(false);
  try {
    // The patients' step looks up each exam's RESPONSAVEIS row by name, so that table has to be
    // filled before it.
    TransportarProtocolos();
    TransportarFrases();
    TransportarUsuarios();
    TransportarResponsaveis();
    TransportarSolicitantes();
    TransportarConvenios();
    TransportarPacientes();
  } catch (...) {
    try {
      alvo.DefineEscritaForcada(true);
    } catch (const std::exception& erro) {
      // Stored instead of thrown, so the error that stopped the copy is the one that goes up.
      // DesfazPacientesEExames also reads this text to decide whether the mark may go.
      FalhaAoReligarEscrita = QString::fromUtf8(erro.what());
    }
    throw;
  }
  alvo.DefineEscritaForcada(true);
  // The mark goes after forced writes are back, so a stop before this point leaves it for the next
  // run to find.
  firebird_.DesmarcaTransporte();
  marcou_ = false;
}

// Tests a row before it is inserted; true means a required column has no value, the row has been
// noted for the end message and the caller must skip it.
bool TTransporteTabelas::DeixaDeFora(const TInsercaoFirebird& insercao, const QVariantList& valores,
                                     const TTabelaParadox& tabela, int registro, const QString& contexto) {
  const QStringList semValor = insercao.SemValor(valores);
  if (semValor.isEmpty()) return false;
  NotaEmBranco(tabela, registro, contexto, semValor);
  return true;
}

void TTransporteTabelas::NotaEmBranco(const TTabelaParadox& tabela, int registro, const QString& contexto,
                                      const QStringList& campos) {
  // Records are counted from 1 for the reader, so index 4 reads "registro 5". The last two texts
  // share one arg call, which keeps a percent sign in a patient's name from being taken for a
  // place marker.
  LinhasEmBranco << QString("%1, registro %2%3: %4")
                        .arg(tabela.NomeArquivo())
                        .arg(registro + 1)
                        .arg(contexto.isEmpty() ? QString() : " (" + contexto + ")", campos.join(", "));
}

// Covers the rows that Agrupa drops for a blank key, which would otherwise vanish without a note.
// The field must exist; callers run Agrupa on it first, which fails if it does not.
void TTransporteTabelas::NotaSemVinculo(TTabelaParadox& tabela, const QString& campo) {
  const int indice = tabela.IndiceCampo(campo);
  for (int registro = 0; registro < tabela.NumeroRegistros(); ++registro)
    if (tabela.LeCampo(registro, indice).isNull())
      NotaEmBranco(tabela, registro, {}, {tabela.Campos()[indice].nome});
}

// Copies the given records and returns how many were inserted, without those left out, so the
// result can feed linhasGravadas_. It opens no transaction: the caller starts and ends it.
int TTransporteTabelas::TransportarTabela(const QString& destino, TTabelaParadox& tabela,
                                          const QList<int>& registros, const QString& contexto) {
  mostrarProgresso_(Contador, TextoPasso(tabela.NomeArquivo()));
  TInsercaoFirebird insercao(catalogo_, destino, tabela.Campos());
  int gravadas = 0;
  for (int registro : registros) {
    Avanca();
    QVariantList valores = tabela.LeRegistro(registro);
    PreencheNome(valores, tabela, insercao);
    if (DeixaDeFora(insercao, valores, tabela, registro, contexto)) continue;
    insercao.Insere(valores);
    ++gravadas;
  }
  return gravadas;
}

// pacienteInicial_ must be set. With a start of 40, last number 43, three patients, two exams and
// 90 exam rows, the mark holds 40, 43, 3, 2 and 90.
void TTransporteTabelas::Marca(int ultimoPaciente) {
  firebird_.MarcaTransporte({*pacienteInicial_, ultimoPaciente, static_cast<int>(pacientesGravados_.size()),
                             static_cast<int>(examesGravados_.size()), linhasGravadas_});
}

void TTransporteTabelas::CopiaSimples(const QString& destino, const QString& arquivo, const QStringList& ordem) {
  const auto tabela = paradox_.AbreTabela(arquivo);
  // Opening and sorting come before Inicia, so a table that cannot be read fails without a
  // transaction open.
  const QList<int> registros = tabela->Ordem(ordem);
  Inicia();
  TransportarTabela(destino, *tabela, registros);
  Aplica();
}

// Protocols are renumbered in order of name, so their stages are grouped by the old number first
// and written under the new one. Both targets are emptied beforehand, which lets the step be
// repeated after a failure.
void TTransporteTabelas::TransportarProtocolos() {
  Executa({"DELETE FROM PROTOCOLOS", "DELETE FROM ESTAGIOS",
           "ALTER SEQUENCE NUMERO_PROXIMO_PROTOCOLO RESTART WITH 0"});
  const auto protocolos = paradox_.AbreTabela("Protocolos.db");
  const auto estagios = paradox_.AbreTabela("Estagios.db");
  const QList<int> ordem = protocolos->Ordem({"Nome"});
  const QHash<qint64, QList<int>> porProtocolo = estagios->Agrupa("NumeroProtocolo", estagios->Ordem({"NumeroProtocolo"}));
  // A stage without its protocol's number belongs to none.
  NotaSemVinculo(*estagios, "NumeroProtocolo");
  mostrarProgresso_(Contador, "Transportando Protocolos...");
  for (int registro : ordem) {
    Avanca();
    TransportarProtocolo(*protocolos, registro, *estagios, porProtocolo);
  }
}

void TTransporteTabelas::TransportarProtocolo(TTabelaParadox& protocolos, int registro, TTabelaParadox& estagios,
                                              const QHash<qint64, QList<int>>& estagiosPorProtocolo) {
  // Drawn for the new base; the legacy number serves only to find the stages. A protocol that was
  // number 7 takes its stages from group 7 and stores them under this number.
  const int numero = firebird_.ProximoNumeroProtocolo();
  QVariantList valores = protocolos.LeRegistro(registro);
  Inicia();
  TInsercaoFirebird insercao(catalogo_, "PROTOCOLOS", protocolos.Campos(), {"NUMERO"});
  PreencheNome(valores, protocolos, insercao);
  insercao.Insere(valores, {numero});
  Aplica();
  const int antigo = protocolos.IndiceCampo("Numero");
  // Without a legacy number the protocol is still stored, but with no stages, since there is no
  // key to look them up by.
  const QVariant numeroAntigo = antigo < 0 ? QVariant() : valores[antigo];
  TransportarEstagios(numero, estagios,
                      numeroAntigo.isNull() ? QList<int>() : estagiosPorProtocolo.value(numeroAntigo.toLongLong()));
}

// Uses a transaction of its own, after the protocol's has been committed. The new number is
// supplied for each stage through the extra column NUMEROPROTOCOLO.
void TTransporteTabelas::TransportarEstagios(int novoNumero, TTabelaParadox& estagios, const QList<int>& registros) {
  mostrarProgresso_(Contador, "Transportando Estagios...");
  Inicia();
  TInsercaoFirebird insercao(catalogo_, "ESTAGIOS", estagios.Campos(), {"NUMEROPROTOCOLO"});
  for (int registro : registros) {
    Avanca();
    const QVariantList valores = estagios.LeRegistro(registro);
    if (!DeixaDeFora(insercao, valores, estagios, registro, "protocolo " + QString::number(novoNumero) + " da nova base"))
      insercao.Insere(valores, {novoNumero});
  }
  Aplica();
}

void TTransporteTabelas::TransportarFrases() {
  Executa({"DELETE FROM FRASES"});
  const auto frases = paradox_.AbreTabela("frases.db");
  const QList<int> ordem = frases->Ordem({"SuperGrupo", "Grupo"});
  const int grupo = frases->IndiceCampo("Grupo");
  const int mnemonico = frases->IndiceCampo("Mnemonico");
  Inicia();
  TInsercaoFirebird insercao(catalogo_, "FRASES", frases->Campos());
  for (int registro : ordem) {
    Avanca();
    QVariantList valores = frases->LeRegistro(registro);
    // Both parts get "-" before the insert, so two phrases with both parts blank become the same
    // pair and can be refused as repeated.
    if (grupo >= 0) valores[grupo] = TextoOuTraco(valores[grupo]);
    if (mnemonico >= 0) valores[mnemonico] = TextoOuTraco(valores[mnemonico]);
    try {
      insercao.Insere(valores);
    } catch (const EDatabaseError& erro) {
      // A repeated key costs only that phrase: it is listed as "grupo / mnemonico" and the loop
      // goes on in the same transaction, keeping the one inserted earlier. Other errors go up and
      // stop the transport.
      if (erro.SqlCode() != CodigoChaveDuplicada) throw;
      FrasesRecusadas << QString("%1 / %2").arg(valores.value(grupo).toString(), valores.value(mnemonico).toString());
    }
  }
  Aplica();
}

void TTransporteTabelas::TransportarUsuarios() {
  Executa({"DELETE FROM USUARIOS"});
  CopiaSimples("USUARIOS", "Usuarios.db", {"Numero", "Nome"});
}

void TTransporteTabelas::TransportarResponsaveis() {
  Executa({"DELETE FROM RESPONSAVEIS", "ALTER SEQUENCE GEN_RESPONSAVEIS_ID RESTART WITH 0"});
  const auto responsaveis = paradox_.AbreTabela("Responsaveis.db");
  const QList<int> ordem = responsaveis->Ordem({"Nome"});
  const int nome = responsaveis->IndiceCampo("Nome");
  mostrarProgresso_(Contador, "Transportando Responsaveis...");
  Inicia();
  TInsercaoFirebird insercao(catalogo_, "RESPONSAVEIS", responsaveis->Campos(), {"ID"});
  for (int registro : ordem) {
    Avanca();
    const QVariantList valores = responsaveis->LeRegistro(registro);
    // A row without a name is passed over before it draws an id, so the ids follow the named rows
    // in order.
    if (valores.value(nome).toString().isEmpty()) continue;
    insercao.Insere(valores, {firebird_.ProximoIdResponsavel()});
  }
  Aplica();
}

void TTransporteTabelas::TransportarSolicitantes() {
  Executa({"DELETE FROM SOLICITANTES"});
  CopiaSimples("SOLICITANTES", "Solicitantes.db", {"Nome"});
}

void TTransporteTabelas::TransportarConvenios() {
  Executa({"DELETE FROM CONVENIOS"});
  CopiaSimples("CONVENIOS", "convenios.db", {"Nome"});
}

// Groups the exams by legacy patient number and six detail tables by exam number, once, so that
// each patient and exam later finds its rows by a hash lookup instead of a scan. TransportarExames
// relies on these members being filled.
void TTransporteTabelas::AbreExamesLegados() {
  exames_ = paradox_.AbreTabela("Exames.DB");
  examesPorPaciente_ = exames_->Agrupa("NumeroPaciente", exames_->Ordem({"NumeroPaciente"}));
  const QList<QPair<QString, QString>> detalhes = {
      {"ERGOMETRIAS", "Ergometrias.DB"},   {"REGISTROS", "Registros.db"},
      {"RITMO", "Ritmo.DB"},               {"REGISTROSRITMO", "RegistrosRitmo.db"},
      {"REGISTROSPRESSAO", "RegistrosPressao.db"}, {"AMOSTRASGAS", "AmostrasGas.DB"}};
  tabelasDoExame_.clear();
  for (const auto& [destino, arquivo] : detalhes) {
    TabelaDoExame detalhe{destino, paradox_.AbreTabela(arquivo), {}};
    // Record numbers in file order, so the rows of an exam are copied in the order in which the
    // legacy table holds them.
    QList<int> todos;
    for (int n = 0; n < detalhe.tabela->NumeroRegistros(); ++n) todos << n;
    detalhe.porExame = detalhe.tabela->Agrupa("NumeroExame", todos);
    tabelasDoExame_.push_back(std::move(detalhe));
  }
}

// Each patient is one transaction: the patient's row, its exams with their detail rows, and the
// updated mark. A failure in the middle rolls back that patient, and those committed earlier are
// left for DesfazPacientesEExames.
void TTransporteTabelas::TransportarPacientes() {
  const auto pacientes = paradox_.AbreTabela("pacientes.db");
  const QList<int> ordem = pacientes->Ordem({"Nome", "DataNascimento"});
  AbreExamesLegados();
  const int numeroAntigo = pacientes->IndiceCampo("Numero");
  mostrarProgresso_(Contador, "Transportando Paciente...");
  const int nome = pacientes->IndiceCampo("Nome");
  examesVistos_.clear();
  // A row of an exam table without its exam's number belongs to none.
  for (TabelaDoExame& detalhe : tabelasDoExame_) NotaSemVinculo(*detalhe.tabela, "NumeroExame");
  for (int registro : ordem) {
    Avanca();
    QVariantList valores = pacientes->LeRegistro(registro);
    Inicia();
    TInsercaoFirebird insercao(catalogo_, "PACIENTES", pacientes->Campos(), {"NUMERO"});
    PreencheNome(valores, *pacientes, insercao);
    // Left out before it draws a number: the numbers stay as without it.
    if (DeixaDeFora(insercao, valores, *pacientes, registro, valores.value(nome).toString())) {
      // Ends the transaction just opened, in which nothing was written, so the next patient can
      // start its own.
      Aplica();
      continue;
    }
    const int numero = firebird_.ProximoNumeroPaciente();
    insercao.Insere(valores, {numero});
    // Noted before the commit. If this transaction is rolled back instead, the later delete for
    // this number simply finds no row.
    pacientesGravados_ << numero;
    const QVariant antigo = numeroAntigo < 0 ? QVariant() : valores[numeroAntigo];
    // Exams are looked up by the legacy number and stored under the new one; a patient without a
    // legacy number gets none.
    TransportarExames(numero, antigo.isNull() ? QList<int>() : examesPorPaciente_.value(antigo.toLongLong()));
    // A patient reaches the target whole, with its exams and the mark that counts them.
    Marca(numero);
    Aplica();
  }
  const int tipo = exames_->IndiceCampo("TipoExame");
  const int numeroExame = exames_->IndiceCampo("NumeroExame");
  const int paciente = exames_->IndiceCampo("NumeroPaciente");
  // What TransportarExames did not reach belongs to a patient that is blank, absent or was itself
  // left out. Exams of another type are not reported, as they are not copied in any case.
  for (int registro = 0; registro < exames_->NumeroRegistros(); ++registro)
    if (!examesVistos_.contains(registro) && tipo >= 0 &&
        exames_->LeCampo(registro, tipo).toString() == "ERGOMETRIA")
      ExamesSemPaciente << QString("exame %1 (paciente %2)")
                               .arg(Texto(exames_->LeCampo(registro, numeroExame)),
                                    Texto(paciente < 0 ? QVariant() : exames_->LeCampo(registro, paciente),
                                          " da base antiga"));
  // Exams are inserted with their legacy numbers, so the sequence is adjusted after the last of
  // them is in.
  firebird_.AjustarSequenciaExames();
}

// Runs inside the patient's transaction. It adds to examesGravados_ and linhasGravadas_, which the
// mark written right afterwards counts.
void TTransporteTabelas::TransportarExames(int novoNumero, const QList<int>& registros) {
  const int tipo = exames_->IndiceCampo("TipoExame");
  const int numeroExame = exames_->IndiceCampo("NumeroExame");
  const int responsavel = exames_->IndiceCampo("Responsavel");
  const int crm = exames_->IndiceCampo("CRM");
  mostrarProgresso_(Contador, "Transportando Exame...");
  for (int registro : registros) {
    if (tipo < 0 || exames_->LeCampo(registro, tipo).toString() != "ERGOMETRIA") continue;
    // Marked as seen before the test for blanks, so an exam left out for a missing value is not
    // listed a second time as one without a patient.
    examesVistos_ << registro;
    Avanca();
    const QVariantList valores = exames_->LeRegistro(registro);
    TInsercaoFirebird insercao(catalogo_, "EXAMES", exames_->Campos(),
                               {"NUMEROPACIENTE", "ID_RESPONSAVEL"});
    if (DeixaDeFora(insercao, valores, *exames_, registro, "paciente " + QString::number(novoNumero) + " da nova base"))
      continue;
    const QString nome = valores.value(responsavel).toString();
    // A blank name is bound as null, and since an SQL comparison with null matches no row, it goes
    // on to IncluirResponsavel like a name not found.
    const QList<QVariantList> achado = firebird_.pDatabaseFirebird->Consulta(
        "SELECT ID FROM RESPONSAVEIS WHERE NOME=?", {nome.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : nome});
    const int id = achado.isEmpty() ? firebird_.IncluirResponsavel(nome, valores.value(crm).toString())
                                    : achado.first().value(0).toInt();
    insercao.Insere(valores, {novoNumero, id});
    // One number serves three uses: it is the key of the detail rows in the legacy tables, names
    // the exam in notes and identifies it for an undo.
    const int numero = valores.value(numeroExame).toInt();
    examesGravados_ << numero;
    for (TabelaDoExame& detalhe : tabelasDoExame_)
      linhasGravadas_ += TransportarTabela(detalhe.destino, *detalhe.tabela, detalhe.porExame.value(numero),
                                           "exame " + QString::number(numero));
  }
}

void TTransporteTabelas::DesfazPacientesEExames() {
  TSQLConnection& banco = *firebird_.pDatabaseFirebird;
  // Drops the transaction that the failure left open, so what remains to remove is what earlier
  // patients had committed.
  banco.Rollback();
  if (GravouPacientesOuExames()) {
    // The whole undo is one transaction, with detail rows first, then exams, then patients. If a
    // delete fails, the rows stay as they were and the lists keep their numbers, because they are
    // cleared only after the commit.
    banco.StartTransaction();
    try {
      for (int exame : examesGravados_) {
        for (const char* tabela : TabelasDoExame)
          banco.ExecSQL(QString("DELETE FROM %1 WHERE NUMEROEXAME = ?").arg(tabela), {exame});
        banco.ExecSQL("DELETE FROM EXAMES WHERE NUMEROEXAME = ? AND TIPOEXAME = 'ERGOMETRIA'", {exame});
      }
      for (int paciente : pacientesGravados_) banco.ExecSQL("DELETE FROM PACIENTES WHERE NUMERO = ?", {paciente});
      banco.Commit();
    } catch (...) {
      banco.Rollback();
      throw;
    }
    pacientesGravados_.clear();
    examesGravados_.clear();
    linhasGravadas_ = 0;
  }
  // Called after the deletes because it gives the numbers back only when no patient above the
  // start remains.
  DevolveNumerosDosPacientes();
  // The mark is cleared only if this run wrote it and forced writes came back. Otherwise it stays,
  // and the next run begins by turning forced writes on.
  if (marcou_ && FalhaAoReligarEscrita.isEmpty()) {
    firebird_.DesmarcaTransporte();
    marcou_ = false;
  }
}

void TTransporteTabelas::DevolveNumerosDosPacientes() {
  // A run done again numbers its patients as the first would have: only where no other
  // attachment can draw, and when no patient holds a number past the transport's start.
  TSQLConnection& banco = *firebird_.pDatabaseFirebird;
  // Nothing is done when no start is known or the sequence has not moved. With a start of 40 and
  // the sequence at 43, it returns to 40 once no patient above 40 is left.
  if (!pacienteInicial_ || firebird_.NumeroAtualPaciente() == *pacienteInicial_ || !NumeracaoExclusiva(banco))
    return;
  if (banco.Consulta("SELECT COUNT(*) FROM PACIENTES WHERE NUMERO > ?", {*pacienteInicial_})
          .value(0)
          .value(0)
          .toInt() > 0)
    return;
  banco.ExecSQL(QString("ALTER SEQUENCE NUMERO_PROXIMO_PACIENTE RESTART WITH %1").arg(*pacienteInicial_));
}

void TTransporteTabelas::ConfereLinhasDoTransporte(const MarcaDoTransporte& marca) {
  // The mark tells what the cut transport stored whole: its patients by their numbers, then
  // their exams and those exams' rows. Past its counts, or elsewhere, rows came from another program.
  TSQLConnection& banco = *firebird_.pDatabaseFirebird;
  QList<int> proprios;
  int outrosPacientes = 0;
  for (const QVariantList& linha : banco.Consulta("SELECT NUMERO FROM PACIENTES")) {
    const QVariant numero = linha.value(0);
    // The start itself is excluded and the last number included: with 40 and 45, patients 41 to 45
    // are taken as the transport's.
    if (!numero.isNull() && numero.toInt() > marca.inicial && numero.toInt() <= marca.ultimo)
      proprios << numero.toInt();
    else
      ++outrosPacientes;
  }
  // Counts a surplus inside the range as foreign too: four patients where the mark says three add
  // one. Fewer than the mark says is accepted and adds nothing.
  outrosPacientes += std::max(0, static_cast<int>(proprios.size()) - marca.pacientes);
  const QSet<int> dosProprios(proprios.begin(), proprios.end());
  QList<int> exames;
  int outrosExames = 0;
  for (const QVariantList& linha :
       banco.Consulta("SELECT NUMEROEXAME, NUMEROPACIENTE FROM EXAMES WHERE TIPOEXAME = 'ERGOMETRIA'")) {
    // An exam belongs to the transport through its patient, not through its own number, which came
    // from the old base.
    if (!linha.value(1).isNull() && dosProprios.contains(linha.value(1).toInt()))
      exames << linha.value(0).toInt();
    else
      ++outrosExames;
  }
  outrosExames += std::max(0, static_cast<int>(exames.size()) - marca.exames);
  const QSet<int> doTransporte(exames.begin(), exames.end());
  // Counts a table's rows for the transport's exams; rows of other exams do not enter the sum.
  auto linhasDosExames = [&](const QString& tabela) {
    int linhas = 0;
    for (const QVariantList& linha :
         banco.Consulta(QString("SELECT NUMEROEXAME, COUNT(*) FROM %1 GROUP BY 1").arg(tabela)))
      if (doTransporte.contains(linha.value(0).toInt())) linhas += linha.value(1).toInt();
    return linhas;
  };
  // Summed over the six tables and compared once with the mark's single count: 92 found against 90
  // leaves 2 foreign rows, and one DICOMDATA row makes it 3.
  int linhas = 0;
  for (const char* tabela : TabelasDoExame) linhas += linhasDosExames(tabela);
  // The transport stores no DICOM data.
  const int outrasLinhas = std::max(0, linhas - marca.linhas) + linhasDosExames("DICOMDATA");
  if (outrosPacientes + outrosExames + outrasLinhas > 0)
    throw EDatabaseError(
        QString("O transporte anterior foi interrompido e a base de dados Firebird tem dados que ele "
                "não gravou (pacientes: %1, exames: %2, linhas de exames: %3). Nada foi removido.")
            .arg(outrosPacientes)
            .arg(outrosExames)
            .arg(outrasLinhas));
  // Filled only after the check has passed. When it throws, these lists receive nothing, so the
  // clean-up that the caller still runs does not delete the doubtful rows.
  pacientesGravados_ = proprios;
  examesGravados_ = exames;
}

void TTransporteTabelas::DesfazTransporteInacabado() {
  // Forced writes come back first, also when the undo stops. Only the rows the cut transport
  // wrote go; anything else stops the undo before it removes a row. A mark without its
  // numbers takes no row as the transport's.
  firebird_.pDatabaseFirebird->DefineEscritaForcada(true);
  const std::optional<MarcaDoTransporte> marca = firebird_.LeMarcaTransporte();
  ConfereLinhasDoTransporte(marca.value_or(MarcaDoTransporte{}));
  // Gives DevolveNumerosDosPacientes the start number of the cut run, without which it would leave
  // the sequence where it stopped.
  if (marca) pacienteInicial_ = marca->inicial;
  DesfazPacientesEExames();
  // Removed here because marcou_ covers only a mark written by this object. If the undo throws,
  // this line is not reached and the next run finds the mark again.
  firebird_.DesmarcaTransporte();
}
