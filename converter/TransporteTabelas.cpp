#include "TransporteTabelas.h"

#include <algorithm>

#include "DataModuleFirebird.h"
#include "DataModuleTolvex.h"
#include "DataModuleParadox.h"
#include "EDatabaseError.h"
#include "InsercaoFirebird.h"

namespace {

constexpr int CodigoChaveDuplicada = -803;

QVariant TextoOuTraco(const QVariant& valor) {
  return valor.isNull() || valor.toString().isEmpty() ? QVariant(QString("-")) : valor;
}

// The NOME column of a target gets "-" for an empty legacy text.
void PreencheNome(QVariantList& valores, const TTabelaParadox& tabela, const TInsercaoFirebird& insercao) {
  for (int i = 0; i < tabela.Campos().size(); ++i)
    if (tabela.Campos()[i].Texto() && insercao.Coluna(i) == "NOME") valores[i] = TextoOuTraco(valores[i]);
}

// A legacy value as the end message names it; blank reads "em branco".
QString Texto(const QVariant& valor) { return valor.isNull() ? QString("em branco") : valor.toString(); }

}  // namespace

TTransporteTabelas::TTransporteTabelas(TpDataModuleParadox& paradox, TpDataModuleFirebird& firebird,
                                       Progresso mostrarProgresso)
    : paradox_(paradox), firebird_(firebird), mostrarProgresso_(std::move(mostrarProgresso)) {}

TTransporteTabelas::~TTransporteTabelas() = default;

QString TTransporteTabelas::TextoPasso(const QString& arquivo) {
  return "Transportando " + arquivo.left(arquivo.indexOf('.') + 1) + "..";
}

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
  firebird_.MarcaTransporte(*pacienteInicial_, *pacienteInicial_);
  marcou_ = true;
  alvo.DefineEscritaForcada(false);
  try {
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
      FalhaAoReligarEscrita = QString::fromUtf8(erro.what());
    }
    throw;
  }
  alvo.DefineEscritaForcada(true);
  firebird_.DesmarcaTransporte();
  marcou_ = false;
}

bool TTransporteTabelas::DeixaDeFora(const TInsercaoFirebird& insercao, const QVariantList& valores,
                                     const TTabelaParadox& tabela, int registro, const QString& contexto) {
  const QStringList semValor = insercao.SemValor(valores);
  if (semValor.isEmpty()) return false;
  NotaEmBranco(tabela, registro, contexto, semValor);
  return true;
}

void TTransporteTabelas::NotaEmBranco(const TTabelaParadox& tabela, int registro, const QString& contexto,
                                      const QStringList& campos) {
  LinhasEmBranco << QString("%1, registro %2%3: %4")
                        .arg(tabela.NomeArquivo())
                        .arg(registro + 1)
                        .arg(contexto.isEmpty() ? QString() : " (" + contexto + ")", campos.join(", "));
}

void TTransporteTabelas::NotaSemVinculo(TTabelaParadox& tabela, const QString& campo) {
  const int indice = tabela.IndiceCampo(campo);
  for (int registro = 0; registro < tabela.NumeroRegistros(); ++registro)
    if (tabela.LeCampo(registro, indice).isNull())
      NotaEmBranco(tabela, registro, {}, {tabela.Campos()[indice].nome});
}

void TTransporteTabelas::TransportarTabela(const QString& destino, TTabelaParadox& tabela,
                                           const QList<int>& registros, const QString& contexto) {
  mostrarProgresso_(Contador, TextoPasso(tabela.NomeArquivo()));
  TInsercaoFirebird insercao(*firebird_.pDatabaseFirebird, destino, tabela.Campos());
  for (int registro : registros) {
    Avanca();
    QVariantList valores = tabela.LeRegistro(registro);
    PreencheNome(valores, tabela, insercao);
    if (!DeixaDeFora(insercao, valores, tabela, registro, contexto)) insercao.Insere(valores);
  }
}

void TTransporteTabelas::CopiaSimples(const QString& destino, const QString& arquivo, const QStringList& ordem) {
  const auto tabela = paradox_.AbreTabela(arquivo);
  const QList<int> registros = tabela->Ordem(ordem);
  Inicia();
  TransportarTabela(destino, *tabela, registros);
  Aplica();
}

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
  const int numero = firebird_.ProximoNumeroProtocolo();
  QVariantList valores = protocolos.LeRegistro(registro);
  Inicia();
  TInsercaoFirebird insercao(*firebird_.pDatabaseFirebird, "PROTOCOLOS", protocolos.Campos(), {"NUMERO"});
  PreencheNome(valores, protocolos, insercao);
  insercao.Insere(valores, {numero});
  Aplica();
  const int antigo = protocolos.IndiceCampo("Numero");
  const QVariant numeroAntigo = antigo < 0 ? QVariant() : valores[antigo];
  TransportarEstagios(numero, estagios,
                      numeroAntigo.isNull() ? QList<int>() : estagiosPorProtocolo.value(numeroAntigo.toLongLong()));
}

void TTransporteTabelas::TransportarEstagios(int novoNumero, TTabelaParadox& estagios, const QList<int>& registros) {
  mostrarProgresso_(Contador, "Transportando Estagios...");
  Inicia();
  TInsercaoFirebird insercao(*firebird_.pDatabaseFirebird, "ESTAGIOS", estagios.Campos(), {"NUMEROPROTOCOLO"});
  for (int registro : registros) {
    Avanca();
    const QVariantList valores = estagios.LeRegistro(registro);
    if (!DeixaDeFora(insercao, valores, estagios, registro, "protocolo " + QString::number(novoNumero)))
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
  TInsercaoFirebird insercao(*firebird_.pDatabaseFirebird, "FRASES", frases->Campos());
  for (int registro : ordem) {
    Avanca();
    QVariantList valores = frases->LeRegistro(registro);
    if (grupo >= 0) valores[grupo] = TextoOuTraco(valores[grupo]);
    if (mnemonico >= 0) valores[mnemonico] = TextoOuTraco(valores[mnemonico]);
    try {
      insercao.Insere(valores);
    } catch (const EDatabaseError& erro) {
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
  TInsercaoFirebird insercao(*firebird_.pDatabaseFirebird, "RESPONSAVEIS", responsaveis->Campos(), {"ID"});
  for (int registro : ordem) {
    Avanca();
    const QVariantList valores = responsaveis->LeRegistro(registro);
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
    QList<int> todos;
    for (int n = 0; n < detalhe.tabela->NumeroRegistros(); ++n) todos << n;
    detalhe.porExame = detalhe.tabela->Agrupa("NumeroExame", todos);
    tabelasDoExame_.push_back(std::move(detalhe));
  }
}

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
    TInsercaoFirebird insercao(*firebird_.pDatabaseFirebird, "PACIENTES", pacientes->Campos(), {"NUMERO"});
    PreencheNome(valores, *pacientes, insercao);
    // Left out before it draws a number: the numbers stay as without it.
    if (DeixaDeFora(insercao, valores, *pacientes, registro, valores.value(nome).toString())) {
      Aplica();
      continue;
    }
    const int numero = firebird_.ProximoNumeroPaciente();
    insercao.Insere(valores, {numero});
    pacientesGravados_ << numero;
    const QVariant antigo = numeroAntigo < 0 ? QVariant() : valores[numeroAntigo];
    TransportarExames(numero, antigo.isNull() ? QList<int>() : examesPorPaciente_.value(antigo.toLongLong()));
    // A patient reaches the target whole, with its exams and the mark that names its number.
    firebird_.MarcaTransporte(*pacienteInicial_, numero);
    Aplica();
  }
  const int tipo = exames_->IndiceCampo("TipoExame");
  const int numeroExame = exames_->IndiceCampo("NumeroExame");
  const int paciente = exames_->IndiceCampo("NumeroPaciente");
  for (int registro = 0; registro < exames_->NumeroRegistros(); ++registro)
    if (!examesVistos_.contains(registro) && tipo >= 0 &&
        exames_->LeCampo(registro, tipo).toString() == "ERGOMETRIA")
      ExamesSemPaciente << QString("exame %1 (paciente %2)")
                               .arg(Texto(exames_->LeCampo(registro, numeroExame)),
                                    Texto(paciente < 0 ? QVariant() : exames_->LeCampo(registro, paciente)));
  firebird_.AjustarSequenciaExames();
}

void TTransporteTabelas::TransportarExames(int novoNumero, const QList<int>& registros) {
  const int tipo = exames_->IndiceCampo("TipoExame");
  const int numeroExame = exames_->IndiceCampo("NumeroExame");
  const int responsavel = exames_->IndiceCampo("Responsavel");
  const int crm = exames_->IndiceCampo("CRM");
  mostrarProgresso_(Contador, "Transportando Exame...");
  for (int registro : registros) {
    if (tipo < 0 || exames_->LeCampo(registro, tipo).toString() != "ERGOMETRIA") continue;
    examesVistos_ << registro;
    Avanca();
    const QVariantList valores = exames_->LeRegistro(registro);
    TInsercaoFirebird insercao(*firebird_.pDatabaseFirebird, "EXAMES", exames_->Campos(),
                               {"NUMEROPACIENTE", "ID_RESPONSAVEL"});
    if (DeixaDeFora(insercao, valores, *exames_, registro, "paciente " + QString::number(novoNumero)))
      continue;
    const QString nome = valores.value(responsavel).toString();
    const QList<QVariantList> achado = firebird_.pDatabaseFirebird->Consulta(
        "SELECT ID FROM RESPONSAVEIS WHERE NOME=?", {nome.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : nome});
    const int id = achado.isEmpty() ? firebird_.IncluirResponsavel(nome, valores.value(crm).toString())
                                    : achado.first().value(0).toInt();
    insercao.Insere(valores, {novoNumero, id});
    const int numero = valores.value(numeroExame).toInt();
    examesGravados_ << numero;
    for (TabelaDoExame& detalhe : tabelasDoExame_)
      TransportarTabela(detalhe.destino, *detalhe.tabela, detalhe.porExame.value(numero),
                        "exame " + QString::number(numero));
  }
}

void TTransporteTabelas::DesfazPacientesEExames() {
  TSQLConnection& banco = *firebird_.pDatabaseFirebird;
  banco.Rollback();
  if (GravouPacientesOuExames()) {
    banco.StartTransaction();
    try {
      for (int exame : examesGravados_) {
        for (const char* tabela :
             {"ERGOMETRIAS", "REGISTROS", "RITMO", "REGISTROSRITMO", "REGISTROSPRESSAO", "AMOSTRASGAS"})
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
  }
  DevolveNumerosDosPacientes();
  if (marcou_ && FalhaAoReligarEscrita.isEmpty()) {
    firebird_.DesmarcaTransporte();
    marcou_ = false;
  }
}

void TTransporteTabelas::DevolveNumerosDosPacientes() {
  // A run done again numbers its patients as the first would have: only where no other
  // attachment can draw, and when no patient holds a number past the transport's start.
  TSQLConnection& banco = *firebird_.pDatabaseFirebird;
  if (!pacienteInicial_ || firebird_.NumeroAtualPaciente() == *pacienteInicial_ || !NumeracaoExclusiva(banco))
    return;
  if (banco.Consulta("SELECT COUNT(*) FROM PACIENTES WHERE NUMERO > ?", {*pacienteInicial_})
          .value(0)
          .value(0)
          .toInt() > 0)
    return;
  banco.ExecSQL(QString("ALTER SEQUENCE NUMERO_PROXIMO_PACIENTE RESTART WITH %1").arg(*pacienteInicial_));
}

void TTransporteTabelas::ConfereLinhasDoTransporte(int inicial, int ultimo) {
  // What the cut transport wrote, as the legacy tables tell it: its patients in their order,
  // each with the legacy exams of that patient and at most their legacy rows.
  TSQLConnection& banco = *firebird_.pDatabaseFirebird;
  const auto pacientes = paradox_.AbreTabela("pacientes.db");
  AbreExamesLegados();
  TInsercaoFirebird insercao(banco, "PACIENTES", pacientes->Campos(), {"NUMERO"});
  const int nome = pacientes->IndiceCampo("Nome");
  const int nascimento = pacientes->IndiceCampo("DataNascimento");
  const int numeroAntigo = pacientes->IndiceCampo("Numero");
  QList<QVariantList> legados;
  for (int registro : pacientes->Ordem({"Nome", "DataNascimento"})) {
    QVariantList valores = pacientes->LeRegistro(registro);
    PreencheNome(valores, *pacientes, insercao);
    if (insercao.SemValor(valores).isEmpty()) legados << valores;
  }
  const int tipo = exames_->IndiceCampo("TipoExame");
  const int numeroExame = exames_->IndiceCampo("NumeroExame");

  int outrosPacientes = 0;
  int outrosExames = 0;
  int outrasLinhas = 0;
  QHash<int, QSet<int>> examesDoPaciente;  // own patient -> its legacy exam numbers
  QList<int> proprios;
  for (const QVariantList& linha :
       banco.Consulta("SELECT NUMERO, NOME, DATANASCIMENTO FROM PACIENTES ORDER BY NUMERO")) {
    const QVariant numero = linha.value(0);
    const QVariantList legado = legados.value(proprios.size());
    if (numero.isNull() || numero.toInt() <= inicial || numero.toInt() > ultimo || legado.isEmpty() ||
        linha.value(1).toString() != legado.value(nome).toString() ||
        linha.value(2).toDate() != legado.value(nascimento).toDate()) {
      ++outrosPacientes;
      continue;
    }
    QSet<int>& exames = examesDoPaciente[numero.toInt()];
    const QVariant antigo = legado.value(numeroAntigo);
    if (!antigo.isNull())
      for (int registro : examesPorPaciente_.value(antigo.toLongLong()))
        if (exames_->LeCampo(registro, tipo).toString() == "ERGOMETRIA" &&
            !exames_->LeCampo(registro, numeroExame).isNull())
          exames << exames_->LeCampo(registro, numeroExame).toInt();
    proprios << numero.toInt();
  }
  QList<int> exames;
  for (const QVariantList& linha :
       banco.Consulta("SELECT NUMEROEXAME, NUMEROPACIENTE FROM EXAMES WHERE TIPOEXAME = 'ERGOMETRIA'")) {
    if (linha.value(1).isNull() ||
        !examesDoPaciente.value(linha.value(1).toInt()).contains(linha.value(0).toInt())) {
      ++outrosExames;
      continue;
    }
    exames << linha.value(0).toInt();
  }
  // Rows past the legacy ones of an exam of the transport, and any DICOM data, came from elsewhere.
  const QSet<int> doTransporte(exames.begin(), exames.end());
  auto conta = [&](const QString& tabela, const std::function<int(int)>& legadas) {
    for (const QVariantList& linha :
         banco.Consulta(QString("SELECT NUMEROEXAME, COUNT(*) FROM %1 GROUP BY 1").arg(tabela)))
      if (doTransporte.contains(linha.value(0).toInt()))
        outrasLinhas += std::max(0, linha.value(1).toInt() - legadas(linha.value(0).toInt()));
  };
  for (const TabelaDoExame& detalhe : tabelasDoExame_)
    conta(detalhe.destino,
          [&detalhe](int exame) { return static_cast<int>(detalhe.porExame.value(exame).size()); });
  conta("DICOMDATA", [](int) { return 0; });
  if (outrosPacientes + outrosExames + outrasLinhas > 0)
    throw EDatabaseError(
        QString("O transporte anterior foi interrompido e a base de dados Firebird tem dados que ele "
                "não gravou (pacientes: %1, exames: %2, linhas de exames: %3). Nada foi removido.")
            .arg(outrosPacientes)
            .arg(outrosExames)
            .arg(outrasLinhas));
  pacientesGravados_ = proprios;
  examesGravados_ = exames;
}

void TTransporteTabelas::DesfazTransporteInacabado() {
  // Only the rows the cut transport wrote go; anything else stops the undo before it removes a row.
  TSQLConnection& banco = *firebird_.pDatabaseFirebird;
  const auto marca = firebird_.PacientesDaMarca();
  ConfereLinhasDoTransporte(marca ? marca->first : 0, marca ? marca->second : 0);
  if (marca) pacienteInicial_ = marca->first;
  DesfazPacientesEExames();
  banco.DefineEscritaForcada(true);
  firebird_.DesmarcaTransporte();
}
