/*
 * Holds the application's database connection and datasets, from wiring and opening them to
 * numbering exams and reporting errors. The constructor sets up indexes, master links, filters and
 * event rules while the tables are still closed; IniciaBaseDeDados then repeats
 * ConectarBaseDeDados until it connects or gives up, and opens the main tables. Connecting also
 * upgrades the schema, either while a new file is being filled or right after an existing one
 * opens. Library tables send their changes to the database from their After events, and refusals
 * come back through the post-error handlers as messages. ContadorExames is shared by the numbering
 * methods and has to move together with the exam sequence.
 */
#include "DataModuleTolvex.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QThread>

#include "CommonFolders.h"
#include "CriacaoBaseDeDados.h"
#include "Dialogs.h"
#include "EDatabaseError.h"
#include "Impressoras.h"
#include "IniFile.h"
#include "Numbers.h"
#include "SettingsStore.h"
#include "SinaisTermino.h"
#include "TDataSource.h"
#include "frmConfigurarBaseDeDados.h"
#include "frmDialogoConfigGerais.h"
#include "frmMensagemErro.h"

// Set at the end of the constructor; the destructor clears it only while it still points at that
// same module.
TpDataModuleTolvex* pDataModuleTolvex = nullptr;

namespace {

// Kept in the Windows spelling used by the connection file; LeLocalBaseDeDados passes it through
// MapeiaCaminhoWindows before a local file is opened.
const char* const LocalPadrao = ".\\DB\\TOLVEXVORAN.FDB";
const char* const TituloPadrao = "Teste de Esforço Cardiopulmonar";

// One factory row of MASCARAS. The id is fixed, because CriaMascaras compares it with the rows
// already there, and ordem is the place in the analyzer's list as ItensMascaras sorts it.
struct MascaraPadrao {
  int id;
  const char* nome;
  double espacoMorto;
  int analisador;
  int ordem;
};

// Factory masks of the gas analyzers 7 (IDs 1-19) and 6, 5, 4 (14 each).
QList<MascaraPadrao> MascarasPadrao() {
  QList<MascaraPadrao> lista = {
      {1, "Cortex Adulto Peq 4", 40.0, 7, 3},
      {2, "Cortex Adulto Med 5", 47.0, 7, 1},
      {3, "Cortex Adulto Grd 6", 49.0, 7, 2},
      {4, "Cortex Pediat Peq 2", 20.0, 7, 5},
      {5, "Cortex Pediat Grd 3", 32.0, 7, 4},
      {6, "Cortex Pessoal Med 5", 163.0, 7, 13},
      {7, "Cortex Pessoal Grd 6", 166.0, 7, 14},
      {8, "Cortex azul Petite 2", 78.0, 7, 15},
      {9, "Cortex azul extra Peq 3", 88.0, 7, 16},
      {10, "Cortex azul Peq 4", 99.0, 7, 17},
      {11, "Cortex azul Med 5", 125.0, 7, 18},
      {12, "Cortex azul Grd 6", 143.0, 7, 19},
      {13, "Bocal preto", 1.0, 7, 6},
      {14, "Bocal azul", 35.0, 7, 12},
      {15, "HR Transp Petite", 53.0, 7, 11},
      {16, "HR Transp Extra Peq", 62.0, 7, 10},
      {17, "HR Transp Peq", 73.0, 7, 9},
      {18, "HR Transp Med", 97.0, 7, 8},
      {19, "HR Transp Grd", 114.0, 7, 7},
  };
  // These names and dead spaces are repeated for each of the three analyzers below; the position
  // in this list, counted from 1, becomes ordem.
  const QList<QPair<const char*, double>> comuns = {
      {"Cortex Adulto Peq 4", 40.2},   {"Cortex Adulto Med 5", 46.7},   {"Cortex Adulto Grd 6", 49.1},
      {"Cortex Pediat Peq", 20},       {"Cortex Pediat Grd", 31.5},     {"Bocal Preto", 1.0},
      {"Cortex Azul Grd", 70.0},       {"Cortex Azul Med", 60.0},       {"Cortex Azul Peq", 45.0},
      {"Cortex Azul Extra Peq", 38.0}, {"Cortex Azul Petite", 33.0},    {"Bocal Azul", 35.0},
      {"Cortex Pessoal Med 5", 163.2}, {"Cortex Pessoal Grd 6", 165.6},
  };
  // Pairs of analyzer and ID base. With 14 common masks, base 19 gives IDs 20-33 for analyzer 6,
  // base 33 gives 34-47 for analyzer 5 and base 47 gives 48-61 for analyzer 4. Adding a mask to
  // the common list would make these ranges overlap.
  const QList<QPair<int, int>> analisadores = {{6, 19}, {5, 33}, {4, 47}};
  for (const auto& [analisador, base] : analisadores)
    for (int k = 1; k <= comuns.size(); ++k)
      lista.append({base + k, comuns[k - 1].first, comuns[k - 1].second, analisador, k});
  return lista;
}

// Checks names that go straight into DDL text, where parameters can't be bound. Lower case and
// quotes fail, and so does a name that starts with a digit.
bool Identificador(const QString& nome) {
  static const QRegularExpression valido("^[A-Z][A-Z0-9_$]*$");
  return valido.match(nome).hasMatch();
}

// The two classes with their own Mensagem are tried first; any other exception gives its what(),
// read as UTF-8.
QString MensagemDe(const std::exception& erro) {
  if (const auto* bd = dynamic_cast<const EDatabaseError*>(&erro)) return bd->Mensagem();
  if (const auto* conv = dynamic_cast<const EConvertError*>(&erro)) return conv->Mensagem();
  return QString::fromUtf8(erro.what());
}

}  // namespace

// ---------------------------------------------------------------- connection file

QString ArquivoDBC() { return PastaDadosVoran() + "/DBC.INI"; }

// Only the database and the password vary; the remaining lines are fixed, the user sysdba
// included.
QStringList ParametrosConexao(const QString& banco, const QString& senha) {
  return {"BlobSize=-1",       "CommitRetain=False",
          "Database=" + banco, "ErrorResourceFile=",
          "LocaleCode=0000",   "Password=" + senha,
          "RoleName=RoleName", "ServerCharSet=",
          "SQLDialect=3",      "Interbase TransIsolation=ReadCommited",
          "User_Name=sysdba",  "WaitOnLocks=False",
          "Trim Char=False"};
}

// A missing Tipo counts as local, and its case does not matter. A local path is mapped to this
// machine's folders; with any other Tipo the path belongs to the server, so it is joined to the
// address just as it was read.
LocalBaseDeDados LeLocalBaseDeDados(const TIniFile& dbc) {
  LocalBaseDeDados local;
  local.local = dbc.ReadString("DataBase", "Tipo", "Local").toUpper() == "LOCAL";
  local.senha = dbc.ReadString("DataBase", "Senha");
  const QString caminho = dbc.ReadString("DataBase", "Local", LocalPadrao);
  if (local.local) {
    local.banco = MapeiaCaminhoWindows(caminho, PastaDadosVoran());
    return local;
  }
  local.banco = DsnServidor(dbc.ReadString("DataBase", "Ip", "127.0.0.1"), caminho);
  return local;
}

QString DsnServidor(const QString& ip, const QString& caminho) {
  // The client library wants "host/port:path"; "host:port" is the file's spelling.
  static const QRegularExpression comPorta("^(.+):(\\d+)$");
  const QRegularExpressionMatch m = comPorta.match(ip.trimmed());
  return (m.hasMatch() ? m.captured(1) + "/" + m.captured(2) : ip.trimmed()) + ":" + caminho;
}

void GravaLocalDBC(TIniFile& dbc, bool local, const QString& ip, const QString& caminho) {
  dbc.WriteString("DataBase", "Tipo", local ? "Local" : "Rede");
  dbc.WriteString("DataBase", "Ip", local ? "0.0.0.0" : ip);
  dbc.WriteString("DataBase", "Local", caminho);
  // With a password inside, the file is left readable and writable by its owner alone.
  if (!dbc.ReadString("DataBase", "Senha").isEmpty())
    QFile::setPermissions(dbc.Arquivo(), QFile::ReadOwner | QFile::WriteOwner);
}

// ---------------------------------------------------------------- construction

TpDataModuleTolvex::TpDataModuleTolvex() : pDatabaseTolvex(std::make_unique<TSQLConnection>()) {
  // MostraRelatorioErro uses this form without a null test, so it must exist before any table or
  // rule can fail.
  frmMensagemErro_ = std::make_unique<TpFrmMensagemErro>();
  frmMensagemErro_->AbreArquivoLog(PastaDadosVoran() + "/VORANFB.LOG");
  // Stores the next exam number. While the settings dialog exists and has its store open, the
  // number goes through that same store; otherwise a short-lived one on the main key takes it.
  GravaExameNumeroSequencial = [](int numero) {
    if (pFrmDialogoConfigGerais && pFrmDialogoConfigGerais->ArquivoRegistro)
      pFrmDialogoConfigGerais->ArquivoRegistro->WriteInteger("Geral", "ExameNumeroSequencial", numero);
    else
      TSettingsStore(TSettingsStore::ChavePrincipal).WriteInteger("Geral", "ExameNumeroSequencial", numero);
  };
  ConfiguraTabelas();
  LigaRegrasExames();
  LigaRegrasBiblioteca();
  LigaRegrasProtocolos();
  LigaRegrasRegistros();
  pDataModuleTolvex = this;
  // Data-aware controls report through the application's rules.
  TDataSource::TratadorErro = [this](QObject* controle, const std::exception& erro) {
    AppException(controle, erro);
  };
  TDataSource::TratadorTextoInvalido = [this](const QString& texto, const TField& campo) {
    EntradaInvalidaCampo(texto, campo);
  };
}

// A newer module has already put its own pointer and handlers in these globals, and they must
// survive the end of an older one. The current module does clear them: both handlers capture this
// and would otherwise be called on a destroyed object.
TpDataModuleTolvex::~TpDataModuleTolvex() {
  if (pDataModuleTolvex != this) return;
  pDataModuleTolvex = nullptr;
  TDataSource::TratadorErro = nullptr;
  TDataSource::TratadorTextoInvalido = nullptr;
}

// Runs from the constructor, before any table opens. The list pairs each dataset with its SQL
// table name, and the formats find their dataset by that name, so a format row for a table that is
// not listed has no effect.
void TpDataModuleTolvex::ConfiguraTabelas() {
  struct Tabela {
    TClientDataSet* dataSet;
    const char* nome;
  };
  const QList<Tabela> tabelas = {
      {&pTablePacientes, "PACIENTES"},
      {&pTableExames, "EXAMES"},
      {&pTableErgometrias, "ERGOMETRIAS"},
      {&pTableRegistros, "REGISTROS"},
      {&pTableRegRitmo, "REGISTROSRITMO"},
      {&pTableAmostrasGas, "AMOSTRASGAS"},
      {&pTableRitmo, "RITMO"},
      {&pTableRegistrosPressao, "REGISTROSPRESSAO"},
      {&pTableDICOMData, "DICOMDATA"},
      {&pTableProtocolos, "PROTOCOLOS"},
      {&pTableEstagios, "ESTAGIOS"},
      {&pTableProtocolosDefault, "PROTOCOLOSDEF"},
      {&pTableEstagiosDefault, "ESTAGIOSDEF"},
      {&pTableFrases, "FRASES"},
      {&pTableUsuarios, "USUARIOS"},
      {&pTableResponsaveis, "RESPONSAVEIS"},
      {&pTableSolicitantes, "SOLICITANTES"},
      {&pTableConvenios, "CONVENIOS"},
      {&pTableNutricao, "NUTRICAO"},
      {&pTableTitulosDoRelatorio, "TITULOSDORELATORIO"},
      {&pTableMascaras, "MASCARAS"},
  };
  for (const Tabela& t : tabelas) {
    t.dataSet->Connection = pDatabaseTolvex.get();
    t.dataSet->CommandText = t.nome;
  }
  // Display format, edit format and edit mask of one column; empty strings are handed to
  // DefineFormatoCampo as they are.
  struct FormatoCampo {
    const char* tabela;
    const char* campo;
    const char* exibicao;
    const char* edicao;
    const char* mascara;
  };
  static const FormatoCampo formatos[] = {
      {"PACIENTES", "DATANASCIMENTO", "", "", "!99/99/0000;1;_"},
      {"ERGOMETRIAS", "ESTATURA", "##0", "", ""},
      {"ERGOMETRIAS", "PESO", "##0.0", "", ""},
      {"ERGOMETRIAS", "DURACAODAPROVA", "hh:nn:ss", "", "!00:00:00;1;_"},
      {"ERGOMETRIAS", "DISTANCIAPERCORRIDA", "##0.00", "", ""},
      {"ERGOMETRIAS", "VARIACAOPAS", "##0.0", "", ""},
      {"ERGOMETRIAS", "VARIACAOPAD", "##0.0", "", ""},
      {"ERGOMETRIAS", "UMIDADE", "##0.0", "", ""},
      {"ERGOMETRIAS", "TEMPERATURA", "##0.0", "", ""},
      {"ERGOMETRIAS", "IMC", "##0.0", "", ""},
      {"ERGOMETRIAS", "TEMPOMARCADOR1", "nn:ss", "", "!99:90:00;1;_"},
      {"ERGOMETRIAS", "VO2ABSMARCADOR1", "##0.00", "", ""},
      {"ERGOMETRIAS", "TEMPOMARCADOR2", "nn:ss", "", "!99:90:00;1;_"},
      {"ERGOMETRIAS", "VO2ABSMARCADOR2", "##0.00", "", ""},
      {"ERGOMETRIAS", "TEMPOMARCADOR3", "nn:ss", "", "!99:90:00;1;_"},
      {"ERGOMETRIAS", "VO2ABSMARCADOR3", "##0.00", "", ""},
      {"ERGOMETRIAS", "TEMPOMARCADOR4", "nn:ss", "", "!99:90:00;1;_"},
      {"ERGOMETRIAS", "TEMPOMARCADOR5", "nn:ss", "", "!99:90:00;1;_"},
      {"ERGOMETRIAS", "TEMPOMARCADOR6", "nn:ss", "", "!99:90:00;1;_"},
      {"ERGOMETRIAS", "VEMAXAVAL", "##0.00", "", ""},
      {"ERGOMETRIAS", "VO2LARELPREV", "##0.00", "", ""},
      {"ERGOMETRIAS", "VO2MAXRELPREV", "##0.00", "", ""},
      {"ERGOMETRIAS", "VO2RELMARCADOR1", "##0.00", "", ""},
      {"ERGOMETRIAS", "VO2RELMARCADOR2", "##0.00", "", ""},
      {"ERGOMETRIAS", "VO2RELMARCADOR3", "##0.00", "", ""},
      {"ERGOMETRIAS", "MVV", "##0.0", "", ""},
      {"ERGOMETRIAS", "FEV1", "##0.0", "", ""},
      {"ERGOMETRIAS", "CT", "##0.0", "", ""},
      {"ERGOMETRIAS", "RR", "##0.0", "", ""},
      {"ERGOMETRIAS", "RFC", "##0.0", "", ""},
      {"ERGOMETRIAS", "RLA", "##0.0", "", ""},
      {"ERGOMETRIAS", "CALORIASFAT", "##0.0", "", ""},
      {"ERGOMETRIAS", "CALORIASCHO", "##0.0", "", ""},
      {"ERGOMETRIAS", "CALORIASTOT", "##0.0", "", ""},
      {"ERGOMETRIAS", "GRAMASFAT", "##0.0", "", ""},
      {"ERGOMETRIAS", "GRAMASCHO", "##0.0", "", ""},
      {"ERGOMETRIAS", "GRAMASTOT", "##0.0", "", ""},
      {"ERGOMETRIAS", "CV", "##0.00", "", ""},
      {"ERGOMETRIAS", "CI", "##0.00", "", ""},
      {"ERGOMETRIAS", "POTENCIAMARCADOR1", "##0.0", "", ""},
      {"ERGOMETRIAS", "POTENCIAMARCADOR2", "##0.0", "", ""},
      {"ERGOMETRIAS", "POTENCIAMARCADOR3", "##0.0", "", ""},
      {"ERGOMETRIAS", "POTENCIARELMARCADOR1", "##0.00", "", ""},
      {"ERGOMETRIAS", "POTENCIARELMARCADOR2", "##0.00", "", ""},
      {"ERGOMETRIAS", "POTENCIARELMARCADOR3", "##0.00", "", ""},
      {"ERGOMETRIAS", "RELACAOVO2POTENCIA", "##0.0", "", ""},
      {"ERGOMETRIAS", "VO2MINIMO", "##0.00", "", ""},
      {"ERGOMETRIAS", "VM", "##0.0", "", ""},
      {"ERGOMETRIAS", "TEMPOMAXAVAL", "nn:ss", "", "!90:00;1;_"},
      {"ERGOMETRIAS", "VO2RELMAXAVAL", "##0.00", "", ""},
      {"ERGOMETRIAS", "VO2ABSMAXAVAL", "##0.00", "", ""},
      {"ERGOMETRIAS", "POTMAXAVAL", "##0.0", "", ""},
      {"ERGOMETRIAS", "POTRELMAXAVAL", "##0.00", "", ""},
      {"ERGOMETRIAS", "VEMARCADOR1", "##0.0", "", ""},
      {"ERGOMETRIAS", "VEMARCADOR2", "##0.0", "", ""},
      {"ERGOMETRIAS", "VEMARCADOR3", "##0.0", "", ""},
      {"ERGOMETRIAS", "VEMARCADOR4", "##0.0", "", ""},
      {"ERGOMETRIAS", "VEMARCADOR5", "##0.0", "", ""},
      {"ERGOMETRIAS", "VEMARCADOR6", "##0.0", "", ""},
      {"ERGOMETRIAS", "VCO2MARCADOR4", "##0.00", "", ""},
      {"ERGOMETRIAS", "VCO2MARCADOR5", "##0.00", "", ""},
      {"ERGOMETRIAS", "VCO2MARCADOR6", "##0.00", "", ""},
      {"ERGOMETRIAS", "VELAAVAL", "##0.00", "", ""},
      {"ERGOMETRIAS", "TEMPOLAAVAL", "nn:ss", "", "!90:00;1;_"},
      {"ERGOMETRIAS", "VO2RELLAAVAL", "##0.00", "", ""},
      {"ERGOMETRIAS", "VO2ABSLAAVAL", "##0.00", "", ""},
      {"ERGOMETRIAS", "POTLAAVAL", "##0.0", "", ""},
      {"ERGOMETRIAS", "POTRELLAAVAL", "##0.00", "", ""},
      {"ERGOMETRIAS", "INDICEVAGALCARDIACO", "##0.00", "", ""},
      {"ERGOMETRIAS", "INTERVALORRB", "###0", "", ""},
      {"ERGOMETRIAS", "INTERVALORRC", "###0", "", ""},
      {"ERGOMETRIAS", "INCLINACAOVEXVCO2", "##0.00", "", ""},
      {"ERGOMETRIAS", "CORRELACAOVEXVCO2", "##0.00", "", ""},
      {"ERGOMETRIAS", "OFFSETVEXVCO2", "##0.00", "", ""},
      {"REGISTROS", "VELOCIDADEERGOMETRO", "##0.00", "", ""},
      {"REGISTROS", "ELEVACAOERGOMETRO", "##0.00", "", ""},
      {"REGISTROS", "TEMPO", "nn:ss", "", ""},
      {"REGISTROS", "NIVELPTJRITMO", "##0.00", "", ""},
      {"REGISTROS", "INCLSTRITMO", "##0.00", "", ""},
      {"REGISTROS", "NIVELSTRITMO", "##0.00", "", ""},
      {"REGISTROS", "AMPLRRITMO", "##0.00", "", ""},
      {"REGISTROS", "VELOCIDADE", "##0.00", "", ""},
      {"REGISTROS", "DATAHORA", "dd/mm/yyyy hh:nn:ss", "", ""},
      {"AMOSTRASGAS", "VO2", "##0.00", "", ""},
      {"AMOSTRASGAS", "VCO2", "##0.00", "", ""},
      {"AMOSTRASGAS", "TEMPO", "nn:ss", "", ""},
      {"AMOSTRASGAS", "FC", "", "##0", ""},
      {"AMOSTRASGAS", "VE", "##0.0", "", ""},
      {"AMOSTRASGAS", "TEMPOMINUTOS", "nn:ss", "", ""},
      {"AMOSTRASGAS", "VEVO2", "##0.0", "", ""},
      {"AMOSTRASGAS", "VEVCO2", "##0.0", "", ""},
      {"AMOSTRASGAS", "QR", "##0.00", "", ""},
      {"AMOSTRASGAS", "FEO2", "##0.00", "", ""},
      {"AMOSTRASGAS", "FECO2", "##0.00", "", ""},
      {"AMOSTRASGAS", "VO2HR", "##0.0", "", ""},
      {"AMOSTRASGAS", "VO2REL", "##0.00", "", ""},
      {"AMOSTRASGAS", "VCO2REL", "##0.00", "", ""},
      {"AMOSTRASGAS", "SPO2", "##0.00", "", ""},
      {"AMOSTRASGAS", "FR", "##0.00", "", ""},
      {"AMOSTRASGAS", "POTENCIA", "##0.0", "", ""},
      {"AMOSTRASGAS", "POTENCIAREL", "##0.00", "", ""},
      {"AMOSTRASGAS", "CALFAT", "##0.0", "", ""},
      {"AMOSTRASGAS", "CALCHO", "##0.0", "", ""},
      {"AMOSTRASGAS", "CALTOT", "##0.0", "", ""},
      {"AMOSTRASGAS", "STMM", "##0.0", "", ""},
      {"AMOSTRASGAS", "STMV", "##0.00", "", ""},
      {"AMOSTRASGAS", "VC", "##0.00", "", ""},
      {"AMOSTRASGAS", "VMVC", "##0.00", "", ""},
      {"REGISTROSPRESSAO", "TEMPO", "nn:ss", "", ""},
      {"REGISTROSPRESSAO", "SEGUNDOSTOTAL", "", "###0", ""},
      {"ESTAGIOS", "VELOCIDADE", "##0.00", "", ""},
      {"ESTAGIOS", "ELEVACAO", "##0.00", "", ""},
      {"MASCARAS", "ESPACO_MORTO", "###.0", "", ""},
  };
  for (const FormatoCampo& f : formatos)
    for (const Tabela& t : tabelas)
      if (qstrcmp(t.nome, f.tabela) == 0)
        t.dataSet->DefineFormatoCampo(f.campo, f.exibicao, f.edicao, f.mascara);
  // Primary and case-insensitive together: under such an index "Ana" and "ANA" are the same key.
  const unsigned semCaixa = ixPrimary | ixCaseInsensitive;
  pTablePacientes.AddIndex("IndiceNomeDataNasc", {"NOME", "DATANASCIMENTO"}, semCaixa);
  pTablePacientes.AddIndex("IndiceNumero", {"NUMERO"}, ixUnique);
  // Holds only until IniciaBaseDeDados selects the name index, just before the table opens.
  pTablePacientes.SetIndexName("IndiceNumero");
  pTableExames.AddIndex("Primario", {"NUMEROEXAME", "TIPOEXAME"}, ixPrimary);
  // NUMEROPACIENTE leads the order because the master link on the next line selects the exams of
  // one patient by it.
  pTableExames.SetIndexFieldNames("NUMEROPACIENTE;NUMEROEXAME");
  pTableExames.SetMaster(&pTablePacientes, {"NUMEROPACIENTE"}, {"NUMERO"});
  // Exams of another type stay in the database but are not seen through this dataset.
  pTableExames.SetFilter("TIPOEXAME='ERGOMETRIA'");
  pTableExames.SetFiltered(true);
  pTableErgometrias.AddIndex("Primario", {"NUMEROEXAME"}, ixPrimary);
  pTableRegistros.AddIndex("Primario", {"NUMEROEXAME", "NUMEROREGISTRO", "TIPOREGISTRO"}, ixPrimary);
  // Orders the records of an exam by number alone, whatever their TIPOREGISTRO, unlike the primary
  // index above.
  pTableRegistros.SetIndexFieldNames("NUMEROEXAME;NUMEROREGISTRO");
  pTableRegRitmo.AddIndex("Primario", {"NUMEROEXAME", "NUMEROREGISTRO"}, ixPrimary);
  pTableAmostrasGas.AddIndex("Primario", {"NUMEROEXAME", "NUMEROAMOSTRA"}, ixPrimary);
  pTableRitmo.AddIndex("Primario", {"NUMEROEXAME", "NUMEROAMOSTRA"}, ixPrimary);
  pTableRitmo.BlobsSobDemanda = true;  // a long rhythm opens at once; review reads the strips it shows
  pTableRegistrosPressao.AddIndex("Primario", {"NUMEROEXAME", "NUMEROREGISTRO"}, ixPrimary);
  pTableDICOMData.AddIndex("Primario", {"NUMEROEXAME"}, ixPrimary);
  // These seven hang on the current exam, and the exam hangs on the current patient, so moving
  // either cursor changes what they show. Each of them has NUMEROEXAME as the first field of its
  // primary index.
  for (TClientDataSet* detalhe : {&pTableErgometrias, &pTableRegistros, &pTableRegRitmo, &pTableAmostrasGas,
                                  &pTableRitmo, &pTableRegistrosPressao, &pTableDICOMData})
    detalhe->SetMaster(&pTableExames, {"NUMEROEXAME"}, {"NUMEROEXAME"});
  pTableProtocolos.AddIndex("Primario", {"NOME"}, semCaixa);
  pTableProtocolos.AddIndex("NumeroProtocolo", {"NUMERO"}, ixUnique);
  pTableEstagios.AddIndex("Primario", {"NUMEROPROTOCOLO", "NUMEROESTAGIO"}, ixPrimary);
  pTableEstagios.SetMaster(&pTableProtocolos, {"NUMEROPROTOCOLO"}, {"NUMERO"});
  pTableProtocolosDefault.ReadOnly = true;
  pTableEstagiosDefault.AddIndex("Primario", {"NUMEROPROTOCOLO", "NUMEROESTAGIO"}, ixPrimary);
  pTableEstagiosDefault.SetMaster(&pTableProtocolosDefault, {"NUMEROPROTOCOLO"}, {"NUMERO"});
  pTableEstagiosDefault.ReadOnly = true;
  pTableFrases.AddIndex("Primario", {"GRUPO", "MNEMONICO"}, ixPrimary);
  pTableFrases.SetFiltered(true);
  // A report group without phrases keeps one row with an empty MNEMONICO.
  pTableFrases.MantemTextoVazio("MNEMONICO");
  pTableUsuarios.AddIndex("Primario", {"NUMERO", "NOME"}, ixPrimary);
  for (TClientDataSet* nomes : {&pTableResponsaveis, &pTableSolicitantes, &pTableConvenios})
    nomes->AddIndex("Primario", {"NOME"}, semCaixa);
  pTableNutricao.AddIndex("Primario", {"RQ"}, ixPrimary);
  pTableNutricao.ReadOnly = true;
  pTableTitulosDoRelatorio.AddIndex("Primario", {"TITULO"}, ixPrimary);

  // An exam without a DICOMDATA row does not appear, because the join is an inner one. IS DISTINCT
  // FROM 2 keeps rows whose status is null, which a plain <> 2 would drop; their status text also
  // comes out null, as no WHEN matches. ORDER BY 4 sorts by the fourth column, IDPACIENTE.
  pClientDataSetAndamento.Connection = pDatabaseTolvex.get();
  pClientDataSetAndamento.CommandText =
      "SELECT EXAMES.NUMEROEXAME, EXAMES.DATA, EXAMES.HORA, PACIENTES.NUMERO AS IDPACIENTE,"
      " PACIENTES.REGISTROCLINICO, PACIENTES.NOME, PACIENTES.DATANASCIMENTO,"
      " DICOMDATA.DCM_ACCESSIONNUMBER, DICOMDATA.DCM_STUDYINSTANCEUID,"
      " CAST(CASE DICOMDATA.DCM_STATUSEXAME WHEN 0 THEN 'Iniciado' WHEN 1 THEN 'Laudado' END AS VARCHAR(8))"
      " AS DCM_STATUSEXAME"
      " FROM EXAMES JOIN PACIENTES ON EXAMES.NUMEROPACIENTE = PACIENTES.NUMERO"
      " JOIN DICOMDATA ON DICOMDATA.NUMEROEXAME = EXAMES.NUMEROEXAME"
      " WHERE DICOMDATA.DCM_STATUSEXAME IS DISTINCT FROM 2 ORDER BY 4";
  pClientDataSetAndamento.ReadOnly = true;

  // Tables that write through: each post or deletion is applied at once and doesn't wait for a
  // later save. The call after a cancel sends whatever is still pending from before.
  for (TClientDataSet* imediata : {&pTablePacientes, &pTableProtocolos, &pTableEstagios, &pTableFrases,
                                   &pTableUsuarios, &pTableResponsaveis, &pTableSolicitantes,
                                   &pTableConvenios, &pTableTitulosDoRelatorio, &pTableMascaras}) {
    imediata->AfterPost = [this](TClientDataSet& ds) { AplicaAgora(ds); };
    imediata->AfterCancel = [this](TClientDataSet& ds) { AplicaAgora(ds); };
    imediata->AfterDelete = [this](TClientDataSet& ds) { AplicaAgora(ds); };
  }
  // For exams only a deletion goes out at once; a posted exam is not applied from here.
  pTableExames.AfterDelete = [this](TClientDataSet& ds) { AplicaAgora(ds); };
}

// Zero is the number of errors tolerated. A database error ends here in the report, so the Post,
// Cancel or Delete that fired the event still returns normally to its caller; nobody above learns
// of the refusal by an exception.
void TpDataModuleTolvex::AplicaAgora(TClientDataSet& dataSet) {
  try {
    dataSet.ApplyUpdates(0);
  } catch (const EDatabaseError& erro) {
    MostraErroBD(erro, &dataSet, Unidade, __LINE__);
  }
}

QString TpDataModuleTolvex::CaminhoDadosComuns() { return PastaPublica(); }

// ---------------------------------------------------------------- connect, open, close

void ConectaPeloDBC(TSQLConnection& conexao, const std::function<void()>& completaNova) {
  TIniFile dbc(ArquivoDBC());
  if (!dbc.Existe()) {
    // First start: the defaults are written and then read back below like those of an existing
    // file, which leads to a local database at LocalPadrao.
    dbc.WriteString("DataBase", "TIPO", "LOCAL");
    dbc.WriteString("DataBase", "IP", "127.0.0.1:3050");
    dbc.WriteString("DataBase", "LOCAL", LocalPadrao);
    dbc.WriteString("DLLS", "DRIVER", "dbxfb4d12.dll");
    dbc.WriteString("DLLS", "SERVER", "fbclient.Dll");
    dbc.WriteString("DLLS", "LOCAL", "fbclient.Dll");
  }
  const LocalBaseDeDados local = LeLocalBaseDeDados(dbc);
  // Closed before the Params change, so the next opening uses the new ones even if the connection
  // was in use.
  conexao.Close();
  conexao.Params = ParametrosConexao(local.banco, local.senha);
  // A new file is created and scripted over this connection, which then stays open.
  if (local.local && !QFile::exists(local.banco))
    CriaBaseVoran(conexao, local.banco, "SYSDBA", local.senha, completaNova);
  else
    conexao.Open();
}

// The path is read again from the connection file, since the exception need not name the database
// it is about.
void MostraBaseNaoAberta(const std::exception& erro) {
  // The engine's reason first: a damaged or read-only file is no question of configuration.
  const QString banco = LeLocalBaseDeDados(TIniFile(ArquivoDBC())).banco;
  MostraMensagem("Não foi possível abrir a base de dados\n" + banco + "\n\n" + MensagemDe(erro), "Atenção", MB_OK,
                 IconeDialogo::Erro);
}

// Looked for at the start of the database's own description. Code that sets the mark has to use
// this same text, or ConversaoInterrompida won't recognise it.
const QString MarcaTransporteConversor = "ConversorDBVoran: transporte em andamento";

// RDB$DATABASE has a single row. A null description becomes an empty string, which does not start
// with the mark, so an ordinary database gives false.
bool ConversaoInterrompida(TSQLConnection& conexao) {
  return conexao.Consulta("SELECT RDB$DESCRIPTION FROM RDB$DATABASE")
      .value(0)
      .value(0)
      .toString()
      .startsWith(MarcaTransporteConversor);
}

// Firebird reports no network protocol for an embedded attachment. Null therefore means the engine
// runs inside this process, and RestauraNumeracao takes that as leave to move the sequences back.
bool NumeracaoExclusiva(TSQLConnection& conexao) {
  return conexao.Consulta("SELECT RDB$GET_CONTEXT('SYSTEM', 'NETWORK_PROTOCOL') FROM RDB$DATABASE")
      .value(0)
      .value(0)
      .isNull();
}

namespace {

// A half-converted database is not used: it is let go, and the user is told why.
void RecusaConversaoInterrompida(TSQLConnection& conexao) {
  if (!ConversaoInterrompida(conexao)) return;
  // Closed before the throw; otherwise the connection would stay open on a database the user is
  // being told not to use.
  conexao.Close();
  throw EDatabaseError(
      "A conversão da base de dados antiga para esta base de dados foi interrompida.\n"
      "Execute o conversor (ConversorDBVoran) novamente antes de usar esta base de dados.");
}

// A database found with forced writes off (a bulk copy cut short) gets them back.
void LigaEscritaForcada(TSQLConnection& conexao) {
  // A failure is only logged: the database can still be used with forced writes off, so the start
  // goes on.
  try {
    if (conexao.EscritaForcada()) return;
    qWarning("Base de dados sem escrita forçada: religada em %s", qPrintable(conexao.Param("Database")));
    conexao.DefineEscritaForcada(true);
  } catch (const EDatabaseError& erro) {
    qWarning("Base de dados: não foi possível religar a escrita forçada: %s", erro.what());
  }
}

}  // namespace

// Makes one attempt. Returns 1 when connected, 4 when the user accepted the configuration dialog
// and the caller should try again, and 2 when the user gave up. An engine that does not answer
// leaves as an exception.
int TpDataModuleTolvex::ConectarBaseDeDados() {
  int resultado = 1;
  bool atualizada = false;
  // Handed to ConectaPeloDBC for a new file and called directly for an existing one. atualizada
  // records that it ran to the end, so a freshly created database is not upgraded twice.
  const auto atualiza = [&] {
    AtualizaErgometrias();
    CriaTitulosDoRelatorio();
    AjustaRegistroClinico();
    CriaMascaras();
    atualizada = true;
  };
  try {
    // A new file is upgraded while it is filled, before its forced writes go on.
    ConectaPeloDBC(*pDatabaseTolvex, atualiza);
    RecusaConversaoInterrompida(*pDatabaseTolvex);
  } catch (const EMotorSemResposta&) {
    // No other database helps while the engine does not answer: the program ends.
    throw;
  } catch (const std::exception& erro) {
    // Other failures, a refused half-converted database among them, let the user choose another
    // database in the dialog.
    MostraBaseNaoAberta(erro);
    TpFrmConfigurarBaseDeDados dialogo;
    dialogo.DefinirNaoConfigurado(true);
    resultado = dialogo.exec() == QDialog::Accepted ? 4 : 2;
  }
  // Comes after the refusal above, so an existing half-converted database is not altered. An
  // exception from the upgrade is outside the try here and reaches IniciaBaseDeDados, which ends
  // the start.
  if (resultado == 1 && !atualizada) atualiza();
  if (resultado == 1) LigaEscritaForcada(*pDatabaseTolvex);
  return resultado;
}

bool TpDataModuleTolvex::IniciaBaseDeDados() {
  // Starting from 4 gets the first attempt made; the loop then goes on for as long as the user
  // accepts the configuration dialog.
  int resultado = 4;
  QString falha;
  try {
    while (resultado == 4) resultado = ConectarBaseDeDados();
  } catch (const std::exception& erro) {
    // The exception's own text replaces the general message below, and result 2 takes the same way
    // out as a user who gave up.
    falha = MensagemDe(erro);
    resultado = 2;
  }
  if (resultado != 1) {
    // A termination signal ends the start without a word.
    if (TSinaisTermino::Pedido()) return false;
    MostraMensagem(falha.isEmpty()
                       ? "Não foi possível conectar à base de dados.\nO Tolvex Voran será finalizado."
                       : falha,
                   "Atenção", MB_OK, IconeDialogo::Informacao);
    QCoreApplication::processEvents();
    return false;
  }
  // Selected while the table is closed. LocalizaPaciente depends on it: its key is the name
  // followed by the birth date.
  pTablePacientes.SetIndexName("IndiceNomeDataNasc");
  // Masters come before their details: patients before exams, protocols before stages, and the
  // same for the default pair. The tables that hang on a single exam are not opened here.
  for (TClientDataSet* tabela :
       {&pTablePacientes, &pTableExames, &pTableProtocolos, &pTableEstagios, &pTableProtocolosDefault,
        &pTableEstagiosDefault, &pTableFrases, &pTableUsuarios, &pTableSolicitantes, &pTableConvenios,
        &pTableResponsaveis, &pTableNutricao, &pTableMascaras}) {
    // Each table has its own try, so one that won't open is reported while the others still open,
    // and the method returns true all the same.
    try {
      tabela->Open();
    } catch (const EDatabaseError& erro) {
      MostraErroBD(erro, tabela, Unidade, __LINE__);
    }
  }
  ConfirmaExclusao = true;
  AlterandoNumeroExame = false;
  ExameDeRepouso = false;
  return true;
}

// Goes the opposite way from the opening: the exam's tables first, then stages before protocols
// and exams before patients, so a master does not close under an open detail. The connection goes
// last, and a table that fails to close with a database error is reported without keeping the rest
// open.
void TpDataModuleTolvex::FechaBaseDeDados() {
  FechaTabelasDoExame();
  for (TClientDataSet* tabela :
       {&pTableConvenios, &pTableSolicitantes, &pTableResponsaveis, &pTableUsuarios, &pTableFrases,
        &pTableEstagiosDefault, &pTableProtocolosDefault, &pTableEstagios, &pTableProtocolos, &pTableNutricao,
        &pTableMascaras, &pTableExames, &pTablePacientes, &pClientDataSetAndamento}) {
    try {
      if (tabela->Active()) tabela->Close();
    } catch (const EDatabaseError& erro) {
      MostraErroBD(erro, tabela, Unidade, __LINE__);
    }
  }
  pDatabaseTolvex->Close();
}

// ---------------------------------------------------------------- printer, blobs, lookups

const TInfoImpressora* TpDataModuleTolvex::GetDCImpressora() {
  // Looked up on first use and kept until ApagaDCImpressora. Without a usable printer nothing is
  // kept, so the next call tries again. The pointer leads into the stored value and must not be
  // held across CriaDCImpressora or ApagaDCImpressora.
  if (!dcImpressora_) CriaDCImpressora();
  return dcImpressora_ ? &*dcImpressora_ : nullptr;
}

std::optional<std::pair<int, int>> TpDataModuleTolvex::ResolucaoImpressora() {
  const TInfoImpressora* impressora = GetDCImpressora();
  if (!impressora) return std::nullopt;
  return std::make_pair(impressora->ResolucaoX, impressora->ResolucaoY);
}

void TpDataModuleTolvex::CriaDCImpressora() {
  // Emptied first, so a printer without a resolution leaves nothing behind instead of the data of
  // the previous one.
  ApagaDCImpressora();
  // A printer chosen and taken out since has no context.
  const TInfoImpressora info = TImpressora::Instancia().Info();
  if (info.ResolucaoX > 0 && info.ResolucaoY > 0) dcImpressora_ = info;
}

void TpDataModuleTolvex::ApagaDCImpressora() { dcImpressora_.reset(); }

// Copies at most n bytes and returns how many. For n = 10 and a blob of 4 bytes it copies 4 and
// leaves the rest of the buffer untouched; a longer blob is cut at n, and a negative n copies
// nothing. The buffer needs room for n bytes.
int TpDataModuleTolvex::LeBlob(char* buffer, int n, TField& campo) {
  const QByteArray dados = campo.AsBytes();
  const int lidos = static_cast<int>(std::min<qsizetype>(std::max(n, 0), dados.size()));
  std::copy_n(dados.constData(), lidos, buffer);
  return lidos;
}

int TpDataModuleTolvex::GravaBlob(TField& campo, int n, const char* buffer) {
  // QByteArray takes a negative size as "up to the first zero byte", so n is raised to 0 before it
  // gets there.
  const int gravados = std::max(n, 0);
  campo.SetAsBytes(QByteArray(buffer, gravados));
  return gravados;
}

// Returns 0 when no exam has this UID. If several had it, the first row the engine delivers would
// win, as the query sets no order.
int TpDataModuleTolvex::ProcuraExamePorStudyUID(const QString& uid) {
  const auto linhas =
      pDatabaseTolvex->Consulta("SELECT NUMEROEXAME FROM DICOMDATA WHERE DCM_STUDYINSTANCEUID = ?", {uid});
  return linhas.isEmpty() ? 0 : linhas.first().value(0).toInt();
}

// The date has to be day, month and year with slashes; one that does not exist, such as
// 31/02/2020, throws instead of giving false. False means a valid date but no such patient. A hit
// leaves the table on that patient, and the search runs on the active index.
bool TpDataModuleTolvex::LocalizaPaciente(const QString& nome, const QString& dataNascimento) {
  const QDate data = QDate::fromString(dataNascimento.trimmed(), "dd/MM/yyyy");
  if (!data.isValid()) throw EDatabaseError("'" + dataNascimento + "' não é uma data válida");
  return pTablePacientes.FindKey({nome, data});
}

// ---------------------------------------------------------------- upgrades

void TpDataModuleTolvex::AtualizaErgometrias() {
  // The system tables tell whether a column is there, so each step below runs only while it is
  // needed and a later start changes nothing.
  const QString existe =
      "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'ERGOMETRIAS' AND RDB$FIELD_NAME = "
      "?";
  // Three separate tries, so a step that fails with a database error is reported and the next one
  // still runs.
  try {
    if (pDatabaseTolvex->Consulta(existe, {"TITULODORELATORIO"}).value(0).value(0).toInt() == 0) {
      pDatabaseTolvex->ExecSQL("ALTER TABLE ERGOMETRIAS ADD TITULODORELATORIO VARCHAR(50)");
      // Tied to the creation of the column: it gives the existing exams the default title once,
      // and titles emptied later are not filled again.
      pDatabaseTolvex->ExecSQL("UPDATE ERGOMETRIAS SET TITULODORELATORIO = ?", {TituloPadrao});
    }
  } catch (const EDatabaseError& erro) {
    MostraErroBD(erro, &pTableErgometrias, Unidade, __LINE__);
  }
  try {
    if (pDatabaseTolvex->Consulta(existe, {"MASCARA"}).value(0).value(0).toInt() == 0)
      pDatabaseTolvex->ExecSQL("ALTER TABLE ERGOMETRIAS ADD MASCARA INTEGER");
  } catch (const EDatabaseError& erro) {
    MostraErroBD(erro, &pTableErgometrias, Unidade, __LINE__);
  }
  // Protocol names have up to 20 characters.
  try {
    if (!TamanhoDoCampoConfere("ERGOMETRIAS", "PROTOCOLO", 20))
      AlteraTipoDoCampo("ERGOMETRIAS", "PROTOCOLO", "VARCHAR", 20);
  } catch (const EDatabaseError& erro) {
    MostraErroBD(erro, &pTableErgometrias, Unidade, __LINE__);
  }
}

void TpDataModuleTolvex::CriaTitulosDoRelatorio() {
  // The default title goes in with the table only: a user may delete every title.
  try {
    const int tabela =
        pDatabaseTolvex
            ->Consulta("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TITULOSDORELATORIO'")
            .value(0)
            .value(0)
            .toInt();
    if (tabela > 0) return;
    pDatabaseTolvex->ExecSQL(
        "CREATE TABLE TITULOSDORELATORIO (\n"
        "TITULO VARCHAR(50) NOT NULL,\n"
        "CONSTRAINT \"TITULOSDORELATORIO_PK          \" PRIMARY KEY (TITULO));");
    pDatabaseTolvex->ExecSQL("INSERT INTO TITULOSDORELATORIO(TITULO) VALUES(?)", {TituloPadrao});
  } catch (const EDatabaseError& erro) {
    MostraErroBD(erro, &pTableTitulosDoRelatorio, Unidade, __LINE__);
  }
}

// Has no try of its own, so its failure travels up. With an existing database it ends the start in
// IniciaBaseDeDados; while a new file is being created it undoes the creation and brings up the
// configuration dialog.
void TpDataModuleTolvex::AjustaRegistroClinico() {
  if (!TamanhoDoCampoConfere("PACIENTES", "REGISTROCLINICO", 30))
    AlteraTipoDoCampo("PACIENTES", "REGISTROCLINICO", "VARCHAR", 30);
}

// The length in characters comes first because the length in bytes depends on the character set: a
// VARCHAR(20) in UTF8 takes 80 bytes. Bytes are used only where the engine keeps no character
// length. A missing column gives false, so the caller's ALTER then fails with the engine's
// message.
bool TpDataModuleTolvex::TamanhoDoCampoConfere(const QString& tabela, const QString& coluna, int tamanho) {
  const auto linhas = pDatabaseTolvex->Consulta(
      "SELECT b.RDB$CHARACTER_LENGTH AS TAMANHO, b.RDB$FIELD_LENGTH AS BYTES\n"
      "FROM RDB$RELATION_FIELDS a JOIN RDB$FIELDS b ON a.RDB$FIELD_SOURCE = b.RDB$FIELD_NAME\n"
      "WHERE a.RDB$RELATION_NAME = ? AND a.RDB$FIELD_NAME = ?",
      {tabela, coluna});
  if (linhas.isEmpty()) return false;
  const QVariant caracteres = linhas.first().value(0);
  const int atual = caracteres.isNull() ? linhas.first().value(1).toInt() : caracteres.toInt();
  return atual >= tamanho;  // never shrinks a wider column
}

// Builds, for example, "ALTER TABLE ERGOMETRIAS ALTER COLUMN PROTOCOLO TYPE VARCHAR(20)". The
// names become part of the statement, so each must pass Identificador first. False means nothing
// was run; a refusal by the engine throws.
bool TpDataModuleTolvex::AlteraTipoDoCampo(const QString& tabela, const QString& coluna, const QString& tipo,
                                           int tamanho) {
  if (!Identificador(tabela) || !Identificador(coluna) || !Identificador(tipo) || tamanho <= 0) return false;
  pDatabaseTolvex->ExecSQL("ALTER TABLE " + tabela + "\nALTER COLUMN " + coluna + " TYPE " + tipo + "(" +
                           QString::number(tamanho) + ")");
  return true;
}

void TpDataModuleTolvex::CriaMascaras() {
  // The sequence is made last, in one statement with its start: while it is
  // missing the upgrade did not finish and every missing piece is made again.
  try {
    // One row with four counts, in this order: table, primary key, index, sequence. value(0) to
    // value(3) below rely on it.
    const QVariantList estado =
        pDatabaseTolvex
            ->Consulta(
                "SELECT\n"
                " (SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'MASCARAS'),\n"
                " (SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = "
                "'PK_MASCARAS'),\n"
                " (SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'MASCARAS_ANALISADOR_IDX'),\n"
                " (SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_MASCARAS_ID')\n"
                "FROM RDB$DATABASE")
            .value(0);
    if (estado.value(0).toInt() == 0)
      pDatabaseTolvex->ExecSQL(
          "CREATE TABLE MASCARAS (\n"
          "ID INTEGER NOT NULL,\n"
          "NOME VARCHAR(40),\n"
          "ESPACO_MORTO FLOAT DEFAULT 0 NOT NULL,\n"
          "ANALISADOR INTEGER NOT NULL,\n"
          "ORDEM SMALLINT NOT NULL,\n"
          "SISTEMA SMALLINT DEFAULT 0,\n"
          "FOI_DELETADA SMALLINT DEFAULT 0);");
    if (estado.value(1).toInt() == 0)
      pDatabaseTolvex->ExecSQL("ALTER TABLE MASCARAS ADD CONSTRAINT PK_MASCARAS PRIMARY KEY (ID);");
    if (estado.value(2).toInt() == 0)
      pDatabaseTolvex->ExecSQL("CREATE INDEX MASCARAS_ANALISADOR_IDX ON MASCARAS (ANALISADOR,ORDEM);");
    // From here on the factory masks are no longer looked at, so one removed after the upgrade
    // finished does not come back at the next start.
    if (estado.value(3).toInt() > 0) return;
    // Factory rows left by an unfinished upgrade are kept and skipped. 61 is the last factory ID,
    // the base 47 plus 14 masks, and has to follow any change in MascarasPadrao.
    QSet<int> existentes;
    for (const QVariantList& linha : pDatabaseTolvex->Consulta("SELECT ID FROM MASCARAS WHERE ID <= 61"))
      existentes.insert(linha.value(0).toInt());
    // The missing masks go in together or not at all. The rollback comes before the rethrow, so no
    // transaction is open when the handler below reports the error.
    pDatabaseTolvex->StartTransaction();
    try {
      for (const MascaraPadrao& m : MascarasPadrao())
        if (!existentes.contains(m.id))
          pDatabaseTolvex->ExecSQL(
              "INSERT INTO MASCARAS (ID, NOME, ESPACO_MORTO, ANALISADOR, ORDEM, SISTEMA, FOI_DELETADA)"
              " VALUES (?, ?, ?, ?, ?, 1, 0)",
              {m.id, QString::fromUtf8(m.nome), m.espacoMorto, m.analisador, m.ordem});
      pDatabaseTolvex->Commit();
    } catch (...) {
      pDatabaseTolvex->Rollback();
      throw;
    }
    // Starting at 1000 keeps IDs drawn from the sequence clear of the factory range 1-61.
    pDatabaseTolvex->ExecSQL("CREATE SEQUENCE GEN_MASCARAS_ID START WITH 1000;");
  } catch (const EDatabaseError& erro) {
    MostraErroBD(erro, &pTableMascaras, Unidade, __LINE__);
  }
}

// ---------------------------------------------------------------- numbering

int TpDataModuleTolvex::ValorSequencia(const QString& sql) {
  const auto linhas = pDatabaseTolvex->Consulta(sql);
  // No row means no number; throwing keeps the callers from using a made-up 0.
  if (linhas.isEmpty()) throw EDatabaseError("Sequência sem valor: " + sql);
  return linhas.first().value(0).toInt();
}

// Draws from the database and treats ContadorExames as the lowest number allowed. With the counter
// at 100, a drawn 120 becomes the counter and is returned; a drawn 5 restarts the sequence with
// 100, and 100 is returned. The number after the returned one goes to the settings in both cases.
int TpDataModuleTolvex::ProximoNumeroExame() {
  const int n =
      ValorSequencia("SELECT NEXT VALUE FOR NUMERO_PROXIMO_EXAME AS PROXIMO_EXAME_NRO FROM RDB$DATABASE");
  if (n < ContadorExames)
    pDatabaseTolvex->ExecSQL("ALTER SEQUENCE NUMERO_PROXIMO_EXAME RESTART WITH " +
                             QString::number(ContadorExames));
  else
    ContadorExames = n;
  GravaExameNumeroSequencial(ContadorExames + 1);
  return ContadorExames;
}

int TpDataModuleTolvex::ProximoNumeroPaciente() {
  // Remembered so that RestauraNumeracao can tell whether the sequence still stands on a number
  // drawn through this module.
  ultimoPaciente_ = ValorSequencia(
      "SELECT NEXT VALUE FOR NUMERO_PROXIMO_PACIENTE AS PROXIMO_PACIENTE_NRO FROM RDB$DATABASE");
  return ultimoPaciente_;
}

int TpDataModuleTolvex::ProximoNumeroProtocolo() {
  return ValorSequencia(
      "SELECT NEXT VALUE FOR NUMERO_PROXIMO_PROTOCOLO AS PROXIMO_PROTOCOLO_NRO FROM RDB$DATABASE");
}

// GEN_ID with step 0 reads the sequence without drawing. With the sequence at 50 proximo is 51, so
// 40 or 50 changes nothing, while 51 or 80 restarts the sequence. The counter and the stored
// number then follow it, since ProximoNumeroExame compares its draw with the counter.
void TpDataModuleTolvex::AjustaNumeroExame(int numero) {
  const int proximo =
      ValorSequencia("SELECT GEN_ID(NUMERO_PROXIMO_EXAME, 0) AS ULTIMO_EXAME_NRO FROM RDB$DATABASE") + 1;
  if (numero < proximo) return;  // never moves the sequence back
  pDatabaseTolvex->ExecSQL("ALTER SEQUENCE NUMERO_PROXIMO_EXAME RESTART WITH " + QString::number(numero));
  ContadorExames = numero;
  GravaExameNumeroSequencial(numero + 1);
}

void TpDataModuleTolvex::DesfazNumeroExame() {
  // Only while no other workstation drew a number after ours.
  const int atual = ValorSequencia("SELECT GEN_ID(NUMERO_PROXIMO_EXAME, 0) FROM RDB$DATABASE");
  if (atual != ContadorExames) return;
  // Stored before the counter goes down. With the sequence and the counter both at 120, the
  // settings get 120 as the next number, and then the counter becomes 119 and the sequence is
  // restarted with 119.
  GravaExameNumeroSequencial(ContadorExames);
  ContadorExames = ContadorExames - 1;
  pDatabaseTolvex->ExecSQL("ALTER SEQUENCE NUMERO_PROXIMO_EXAME RESTART WITH " +
                           QString::number(ContadorExames));
}

// A snapshot to hand to RestauraNumeracao later. Reading with step 0 draws nothing, so taking it
// leaves no gap.
TpDataModuleTolvex::Numeracao TpDataModuleTolvex::NumeracaoAtual() {
  return {ValorSequencia("SELECT GEN_ID(NUMERO_PROXIMO_PACIENTE, 0) FROM RDB$DATABASE"),
          ValorSequencia("SELECT GEN_ID(NUMERO_PROXIMO_EXAME, 0) FROM RDB$DATABASE"), ContadorExames};
}

void TpDataModuleTolvex::RestauraNumeracao(const Numeracao& antes) {
  // On a server another workstation may draw between the check and the restart: the gap stays.
  if (!NumeracaoExclusiva(*pDatabaseTolvex)) return;
  const Numeracao agora = NumeracaoAtual();
  // Two conditions: the sequence moved since the snapshot, and it stands on the number last drawn
  // through this module. Any other value came from elsewhere and is left alone.
  if (agora.paciente != antes.paciente && agora.paciente == ultimoPaciente_)
    pDatabaseTolvex->ExecSQL("ALTER SEQUENCE NUMERO_PROXIMO_PACIENTE RESTART WITH " +
                             QString::number(antes.paciente));
  if (agora.exame != antes.exame && agora.exame == ContadorExames) {
    pDatabaseTolvex->ExecSQL("ALTER SEQUENCE NUMERO_PROXIMO_EXAME RESTART WITH " +
                             QString::number(antes.exame));
    // Taken from the snapshot and not from the sequence, as the two can differ; the stored next
    // number is then worked out from the counter again.
    ContadorExames = antes.contadorExames;
    GravaExameNumeroSequencial(ContadorExames + 1);
  }
}

// ---------------------------------------------------------------- services of the settings

void TpDataModuleTolvex::DefineProtocolosAtivos(int esteira, int bicicleta) {
  ProtocoloAtivoEsteira = esteira;
  ProtocoloAtivoBicicleta = bicicleta;
}

// Chooses in this order: the protocol with the wanted number, the one with the default name, the
// first of the right ergometer. Type 1 is the bicycle, with Astrand as default; any other value is
// taken as the treadmill, with Bruce. A numero of 0 or less states no wish. Returns -1 when the
// ergometer has no protocol at all.
int TpDataModuleTolvex::DefineProtocoloAtivo(int tipoErgometro, int numero) {
  const QString palavra = tipoErgometro == 1 ? "Bicicleta" : "Esteira";
  const QString padrao = tipoErgometro == 1 ? "Astrand" : "Bruce";
  // A filter still set for the other ergometer would hide the chosen row from the Locate at the
  // end.
  if (pTableProtocolos.Active() && pTableProtocolos.Filtered()) FiltraProtocolos(tipoErgometro);
  // Kept as a lambda because it runs a second time after the factory protocols are restored.
  const auto doTipo = [&] {
    return pDatabaseTolvex->Consulta("SELECT NUMERO, NOME FROM PROTOCOLOS WHERE ERGOMETRO = ?", {palavra});
  };
  auto protocolos = doTipo();
  // Restoring is tried only with the protocol table open; with it closed an empty list ends in -1.
  if (protocolos.isEmpty() && pTableProtocolos.Active()) {
    RestauraProtocolosDeFabrica(tipoErgometro);
    protocolos = doTipo();
  }
  // Gives the number of the first row that passes the test; an empty result lets the next rule
  // have its turn.
  const auto procura = [&](auto&& aceita) -> std::optional<int> {
    for (const QVariantList& linha : protocolos)
      if (aceita(linha)) return linha.value(0).toInt();
    return std::nullopt;
  };
  std::optional<int> escolhido;
  if (numero > 0) escolhido = procura([&](const QVariantList& l) { return l.value(0).toInt() == numero; });
  if (!escolhido) escolhido = procura([&](const QVariantList& l) { return l.value(1).toString() == padrao; });
  // Never a protocol of the other ergometer: its speeds would be read as loads.
  if (!escolhido && !protocolos.isEmpty()) escolhido = protocolos.first().value(0).toInt();
  const int ativo = escolhido.value_or(-1);
  // Leaves the open table on the active protocol, and with it the stages that hang on it. With -1
  // the cursor stays where it is.
  if (pTableProtocolos.Active() && ativo > 0) pTableProtocolos.Locate("NUMERO", ativo);
  return ativo;
}

// The user is whatever row pTableUsuarios stands on, so moving that cursor changes the answer.
// Empty when the table is closed or has no rows.
std::optional<int> TpDataModuleTolvex::NumeroUsuarioAtual() {
  if (!pTableUsuarios.Active() || pTableUsuarios.IsEmpty()) return std::nullopt;
  return pTableUsuarios.FieldByName("NUMERO").AsInteger();
}

// Asks the database and not pTableMascaras, so it works with that table closed and moves no
// cursor. FOI_DELETADA is not tested: a mask marked as deleted still gives its value. An unknown
// ID gives no value, which keeps it apart from a real dead space of 0.
std::optional<double> TpDataModuleTolvex::EspacoMortoDaMascara(int id) {
  if (!pDatabaseTolvex->Connected()) return std::nullopt;
  const auto linhas = pDatabaseTolvex->Consulta("SELECT ESPACO_MORTO FROM MASCARAS WHERE ID = ?", {id});
  if (linhas.isEmpty()) return std::nullopt;
  return linhas.first().value(0).toDouble();
}

// An item is the name, 45 blanks, "=" and the ID, so the mask with ID 13 ends in "=13". Masks
// marked as deleted are left out, and the ID settles the order where ORDEM is equal.
QStringList TpDataModuleTolvex::ItensMascaras(int tipoAnalisador) {
  QStringList itens;
  if (!pDatabaseTolvex->Connected()) return itens;
  for (const QVariantList& linha : pDatabaseTolvex->Consulta(
           "SELECT NOME, ID FROM MASCARAS WHERE FOI_DELETADA = 0 AND ANALISADOR = ? ORDER BY ORDEM, ID",
           {tipoAnalisador}))
    itens << linha.value(0).toString() + QString(45, ' ') + "=" + QString::number(linha.value(1).toInt());
  return itens;
}

// ---------------------------------------------------------------- error reporting

void TpDataModuleTolvex::MostraErroBD(const std::exception& erro, const TClientDataSet* dataSet,
                                      const QString& unidade, int linha) {
  // For a dataset on a table this is the table's name; one built on a query, such as
  // pClientDataSetAndamento, shows its whole SQL text.
  const QString tabela = dataSet ? dataSet->CommandText : QString();
  QStringList linhas{MensagemDe(erro)};
  // Errors from the database client also carry a code, printed in hexadecimal.
  if (const auto* cliente = dynamic_cast<const EDBClient*>(&erro)) {
    linhas << "Codigo : " + QString::number(cliente->ErrorCode(), 16) << "Tabela : " + tabela
           << "Arquivo: " + unidade << "Linha  : " + QString::number(linha);
  } else {
    linhas << "Tabela : " + tabela << "Arquivo : " + unidade << "Linha   : " + QString::number(linha);
  }
  // The report is a window and must be shown in the module's own thread. From another thread the
  // finished lines are copied into a queued call, so neither the exception nor the dataset is
  // needed once this method returns, and the worker does not wait for the user.
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(
        this, [this, linhas] { MostraRelatorioErro(linhas); }, Qt::QueuedConnection);
    return;
  }
  MostraRelatorioErro(linhas);
}

void TpDataModuleTolvex::MostraRelatorioErro(const QStringList& linhas) { frmMensagemErro_->Mostra(linhas); }

// ---------------------------------------------------------------- invalid entries

void TpDataModuleTolvex::EntradaIncompleta() {
  MostraMensagem("Valor inválido!\n\nUse a tecla 'ESC' para desfazer as alterações.", "Voran", MB_OK,
                 IconeDialogo::Erro);
}

void TpDataModuleTolvex::EntradaInvalidaCampo(const QString& texto, const TField& campo) {
  // Stays empty only on the path that leaves through TextoInvalido, which shows a message of its
  // own; dates and times are worded here.
  QString sufixo;
  if (campo.DataType == TFieldType::ftDate)
    sufixo = " não é uma data válida!\n\nUse a tecla 'ESC' para desfazer as alterações.";
  else if (campo.DataType == TFieldType::ftTime)
    sufixo = " não é um tempo válido!\n\nUse a tecla 'ESC' para desfazer as alterações.";
  else
    return TextoInvalido(texto);
  MostraMensagem(texto + sufixo, "Voran", MB_OK, IconeDialogo::Erro);
}

void TpDataModuleTolvex::TextoInvalido(const QString& texto) {
  MostraMensagem(texto + " não é um valor válido!", "Voran", MB_OK, IconeDialogo::Erro);
}

// Puts TextoAnteriorEdit back into the field and returns the focus to it, so that member must hold
// the text from before the edit. A widget that is not a line edit, or a null one, only gets the
// message, with 'Branco' for its text.
void TpDataModuleTolvex::EntradaInvalida(QWidget* edit) {
  auto* linha = qobject_cast<QLineEdit*>(edit);
  const QString texto = linha ? linha->text() : QString();
  TextoInvalido(texto.trimmed().isEmpty() ? "'Branco'" : texto);
  if (linha) {
    linha->setText(TextoAnteriorEdit);
    linha->setFocus();
  }
}

void TpDataModuleTolvex::AppException(QObject* sender, const std::exception& erro) {
  // Tested first: the Before handlers below call Abort after the user has declined or has already
  // seen a message.
  if (dynamic_cast<const EAbort*>(&erro)) return;  // a silent abandonment
  const bool conversao =
      dynamic_cast<const EConvertError*>(&erro) || dynamic_cast<const EDatabaseError*>(&erro);
  // A conversion or database error coming from a line edit is taken as bad typing: the message
  // quotes the text and the old value returns. From any other sender the error's own text is
  // shown.
  if (conversao && qobject_cast<QLineEdit*>(sender)) return EntradaInvalida(qobject_cast<QLineEdit*>(sender));
  MostraMensagem(MensagemDe(erro), QCoreApplication::applicationName(), MB_OK, IconeDialogo::Erro);
}

// ---------------------------------------------------------------- library tables

namespace {

// One phrase library. The Tag of pTableFrases is the index into the list below, so Tag 2 gives
// SUPERGRUPO "Medicamen" and GRUPO "Medicamentos". The order of the list must agree with the code
// that sets Tag.
struct Biblioteca {
  const char* superGrupo;
  const char* grupo;
};
const Biblioteca Bibliotecas[] = {
    {"Indicação", "Indicação"},     {"Avaliação", "Avaliação"}, {"Medicamen", "Medicamentos"},
    {"RiscoFam", "Risco Familiar"}, {"RespPA", "Resposta PA"},  {"Laudo", ""},
};
// Position of "Laudo" in the list and also the highest valid Tag; it has to change if entries are
// added or moved.
constexpr int TagLaudo = 5;

}  // namespace

// 0 when the error did not come from the database client and so has no code to compare.
int TpDataModuleTolvex::CodigoErro(const EDatabaseError& erro) {
  const auto* cliente = dynamic_cast<const EDBClient*>(&erro);
  return cliente ? cliente->ErrorCode() : 0;
}

bool TpDataModuleTolvex::Confirma(const QString& pergunta, const QString& titulo) {
  return MostraMensagem(pergunta, titulo, MB_YESNO) == IDYES;
}

// The Before handlers refuse an operation through Abort, while the post-error handlers answer
// through their action argument. This only hooks up the rules; the writing itself is hooked up in
// ConfiguraTabelas.
void TpDataModuleTolvex::LigaRegrasBiblioteca() {
  using namespace std::placeholders;
  pTableFrases.BeforeInsert = [this](TClientDataSet& ds) { pTableFrasesBeforeInsert(ds); };
  pTableFrases.AfterInsert = [this](TClientDataSet& ds) { pTableFrasesAfterInsert(ds); };
  pTableFrases.BeforeDelete = [this](TClientDataSet& ds) { pTableFrasesBeforeDelete(ds); };
  pTableFrases.BeforePost = [this](TClientDataSet& ds) { pTableFrasesBeforePost(ds); };
  pTableFrases.OnPostError = std::bind(&TpDataModuleTolvex::pTableFrasesPostError, this, _1, _2, _3);
  pTableResponsaveis.BeforePost = [this](TClientDataSet& ds) { pTableResponsaveisBeforePost(ds); };
  pTableResponsaveis.BeforeDelete = [this](TClientDataSet& ds) { pTableResponsaveisBeforeDelete(ds); };
  pTableResponsaveis.OnPostError =
      std::bind(&TpDataModuleTolvex::pTableResponsaveisPostError, this, _1, _2, _3);
  for (TClientDataSet* nomes : {&pTableSolicitantes, &pTableTitulosDoRelatorio}) {
    nomes->BeforeDelete = [this](TClientDataSet& ds) { pTableSolicitantesBeforeDelete(ds); };
    nomes->OnPostError = std::bind(&TpDataModuleTolvex::pTableSolicitantesPostError, this, _1, _2, _3);
  }
  pTableConvenios.BeforeDelete = [this](TClientDataSet& ds) { pTableConveniosBeforeDelete(ds); };
  pTableConvenios.OnPostError = std::bind(&TpDataModuleTolvex::pTableConveniosPostError, this, _1, _2, _3);
  pTableUsuarios.OnPostError = std::bind(&TpDataModuleTolvex::pTableUsuariosPostError, this, _1, _2, _3);
}

// Finds a free name for the new phrase and leaves it in MnemonicoNovaFrase for the insert handler.
// The search starts at the row count plus one and goes up: with "Medicamentos 1" and "Medicamentos
// 3" it tries 3, finds it taken and settles on 4. Gaps are not filled, and Laudo or a Tag out of
// range gets no name.
void TpDataModuleTolvex::pTableFrasesBeforeInsert(TClientDataSet& ds) {
  if (ds.Tag < 0 || ds.Tag >= TagLaudo) return;
  const QString grupo = QString::fromUtf8(Bibliotecas[ds.Tag].grupo);
  // Locate moves the cursor, so it works on a clone and the dataset about to insert keeps its
  // place.
  TClientDataSet todas;
  todas.CloneCursor(ds);
  int n = ds.RecordCount() + 1;
  while (todas.Locate({"GRUPO", "MNEMONICO"}, {grupo, grupo + " " + QString::number(n)})) ++n;
  MnemonicoNovaFrase = grupo + " " + QString::number(n);
}

void TpDataModuleTolvex::pTableFrasesAfterInsert(TClientDataSet& ds) {
  if (ds.Tag < 0 || ds.Tag > TagLaudo) return;
  ds.FieldByName("SUPERGRUPO").SetAsString(QString::fromUtf8(Bibliotecas[ds.Tag].superGrupo));
  // Laudo is let in above, unlike in the handler before the insert, but gets only its SUPERGRUPO;
  // GRUPO and MNEMONICO are not filled here.
  if (ds.Tag == TagLaudo) return;
  ds.FieldByName("GRUPO").SetAsString(QString::fromUtf8(Bibliotecas[ds.Tag].grupo));
  ds.FieldByName("MNEMONICO").SetAsString(MnemonicoNovaFrase);
}

void TpDataModuleTolvex::pTableFrasesBeforePost(TClientDataSet& ds) {
  // Only a report group's placeholder row has an empty name; elsewhere it is a blank name.
  TField& mnemonico = ds.FieldByName("MNEMONICO");
  // ConfiguraTabelas makes MNEMONICO keep an empty text as it is. Turning it into null is what
  // lets the required-value error arise, which pTableFrasesPostError then words for the user.
  if (ds.FieldByName("SUPERGRUPO").AsString() != "Laudo" && mnemonico.AsString().isEmpty()) mnemonico.Clear();
}

void TpDataModuleTolvex::pTableFrasesBeforeDelete(TClientDataSet& ds) {
  // Rows of the report groups go without a question from here, the placeholder row included.
  if (ds.FieldByName("SUPERGRUPO").AsString() == "Laudo") return;
  if (!Confirma("Deseja excluir esta frase?", "Atenção!")) Abort();
}

void TpDataModuleTolvex::pTableFrasesPostError(TClientDataSet& ds, const EDatabaseError& erro,
                                               TDataAction& acao) {
  const int codigo = CodigoErro(erro);
  // A repeated or a missing name is the user's to correct and gets a short message. Any other code
  // goes to the full report and fails the post.
  if (codigo != CodigoViolacaoChave && codigo != CodigoValorRequerido) {
    MostraErroBD(erro, &ds, Unidade, __LINE__);
    acao = TDataAction::daFail;
    return;
  }
  MostraMensagem(codigo == CodigoViolacaoChave
                     ? "Este mnemônico já está sendo usado.\nPor favor, escolha um outro."
                     : "O menemônico não pode ficar em branco.\nPor favor, escolha um outro.",
                 "Atenção!");
  // The edit is thrown away here, so the phrase has to be entered again. daAbort then ends the
  // post quietly, as the message has already been shown.
  ds.Cancel();
  acao = TDataAction::daAbort;
}

void TpDataModuleTolvex::pTableResponsaveisBeforePost(TClientDataSet& ds) {
  // Trimmed for the test only: a name of blanks is refused, but blanks around a real name are
  // stored.
  if (ds.FieldByName("NOME").AsString().trimmed().isEmpty()) {
    MostraMensagem("O nome não pode ficar vazio.", "Atenção!");
    Abort();
  }
  TField& id = ds.FieldByName("ID");
  // Drawn only for a row without an ID, so editing keeps the old one. As it comes after the name
  // test, a refused row uses up no number.
  if (id.IsNull())
    id.SetAsInteger(
        ValorSequencia("SELECT NEXT VALUE FOR GEN_RESPONSAVEIS_ID AS PROXIMO_ID_NRO FROM RDB$DATABASE"));
}

// The last chance to stop: once the row is gone, AfterDelete sends the deletion to the database at
// once.
void TpDataModuleTolvex::pTableResponsaveisBeforeDelete(TClientDataSet&) {
  if (!Confirma("Deseja realmente excluir o nome selecionado?", "Voran")) Abort();
}

void TpDataModuleTolvex::pTableResponsaveisPostError(TClientDataSet&, const EDatabaseError& erro,
                                                     TDataAction& acao) {
  RecusaDuplicado(erro, acao, "Já existe um responsável com o mesmo nome cadastrado.", &pTableResponsaveis);
}

void TpDataModuleTolvex::pTableSolicitantesBeforeDelete(TClientDataSet&) {
  if (!Confirma("Deseja realmente excluir o nome selecionado?", "Voran")) Abort();
}

void TpDataModuleTolvex::pTableSolicitantesPostError(TClientDataSet&, const EDatabaseError& erro,
                                                     TDataAction& acao) {
  RecusaDuplicado(erro, acao, "Já existe um solicitante com o mesmo nome cadastrado.", &pTableSolicitantes);
}

void TpDataModuleTolvex::pTableConveniosBeforeDelete(TClientDataSet&) {
  if (!Confirma("Deseja realmente excluir o convênio selecionado?", "Voran")) Abort();
}

void TpDataModuleTolvex::pTableConveniosPostError(TClientDataSet&, const EDatabaseError& erro,
                                                  TDataAction& acao) {
  RecusaDuplicado(erro, acao, "Já existe um convênio com o mesmo nome cadastrado.", &pTableConvenios);
}

void TpDataModuleTolvex::pTableUsuariosPostError(TClientDataSet&, const EDatabaseError& erro,
                                                 TDataAction& acao) {
  // For any other code the action is left as the dataset set it, and nothing is shown from here.
  if (CodigoErro(erro) != CodigoValorRequerido) return;
  MostraMensagem("O nome do usuário não pode ficar em branco.", "Atenção!");
  acao = TDataAction::daAbort;
}

// Shared by the post-error handlers of the name lists. A duplicate gets the given message and a
// quiet daAbort; the edit is not cancelled here, unlike with phrases. Any other error goes to the
// full report under the given table and fails the post.
void TpDataModuleTolvex::RecusaDuplicado(const EDatabaseError& erro, TDataAction& acao,
                                         const QString& mensagem, TClientDataSet* tabela) {
  if (CodigoErro(erro) == CodigoViolacaoChave) {
    MostraMensagem(mensagem, "Atenção!");
    acao = TDataAction::daAbort;
    return;
  }
  MostraErroBD(erro, tabela, Unidade, __LINE__);
  acao = TDataAction::daFail;
}
