#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "Impressoras.h"
#include "ServicosBaseDeDados.h"
#include "TClientDataSet.h"
#include "TSQLConnection.h"

class QLineEdit;
class QWidget;
class TIniFile;
class TpFrmMensagemErro;
struct TTextoColado;

// Exit code of the program when it ends for lack of a database.
constexpr int CodigoSaidaSemBase = 1;

// The 13 connection parameter lines for a database (file path or server DSN).
QStringList ParametrosConexao(const QString& banco, const QString& senha);

// The database named by DBC.INI: local mode gives the file path (relative
// paths under the common data folder), server mode "host/port:path" (or
// "host:path" when Ip carries no port).
struct LocalBaseDeDados {
  bool local = true;
  QString banco;
  QString senha;
};
LocalBaseDeDados LeLocalBaseDeDados(const TIniFile& dbc);
// Server DSN of a server name (maybe "host:port") and the path on the server.
QString DsnServidor(const QString& ip, const QString& caminho);
// <data folder>/DBC.INI
QString ArquivoDBC();
// Writes the DataBase section as the location dialog does; mode 0600 when a password is kept.
void GravaLocalDBC(TIniFile& dbc, bool local, const QString& ip, const QString& caminho);
// Reads DBC.INI (writing its defaults when it is missing), sets the connection's
// parameters, creates a missing local database file and connects. A new file gets
// completaNova before forced writes go on (see CriaBaseVoran). Throws on failure.
void ConectaPeloDBC(TSQLConnection& conexao, const std::function<void()>& completaNova = {});
// Tells that the database of DBC.INI could not be opened: its name and the engine's reason.
void MostraBaseNaoAberta(const std::exception& erro);
// The database's comment while the converter's transport runs; a database that
// still carries it holds a conversion cut short (the converter adds its own lines).
extern const QString MarcaTransporteConversor;
bool ConversaoInterrompida(TSQLConnection& conexao);
// True when the database is reached through the embedded engine: no other
// attachment can draw from its sequences.
bool NumeracaoExclusiva(TSQLConnection& conexao);

// The data module: the connection, one client dataset per table, the rules
// shared by every window, the sequences and the database error reporting.
// GUI thread only (MostraErroBD may also be called from other threads).
class TpDataModuleTolvex : public QObject, public TServicosBaseDeDados {
 public:
  // Throws std::runtime_error when the log file cannot be created.
  TpDataModuleTolvex();
  ~TpDataModuleTolvex() override;

  std::unique_ptr<TSQLConnection> pDatabaseTolvex;

  TClientDataSet pTablePacientes{"pTablePacientes"};
  TClientDataSet pTableExames{"pTableExames"};
  TClientDataSet pTableErgometrias{"pTableErgometrias"};
  TClientDataSet pTableRegistros{"pTableRegistros"};
  TClientDataSet pTableRegRitmo{"pTableRegRitmo"};
  TClientDataSet pTableAmostrasGas{"pTableAmostrasGas"};
  TClientDataSet pTableRitmo{"pTableRitmo"};
  TClientDataSet pTableRegistrosPressao{"pTableRegistrosPressao"};
  TClientDataSet pTableDICOMData{"pTableDICOMData"};
  TClientDataSet pTableProtocolos{"pTableProtocolos"};
  TClientDataSet pTableEstagios{"pTableEstagios"};
  TClientDataSet pTableProtocolosDefault{"pTableProtocolosDefault"};
  TClientDataSet pTableEstagiosDefault{"pTableEstagiosDefault"};
  TClientDataSet pTableFrases{"pTableFrases"};
  TClientDataSet pTableUsuarios{"pTableUsuarios"};
  TClientDataSet pTableResponsaveis{"pTableResponsaveis"};
  TClientDataSet pTableSolicitantes{"pTableSolicitantes"};
  TClientDataSet pTableConvenios{"pTableConvenios"};
  TClientDataSet pTableNutricao{"pTableNutricao"};
  TClientDataSet pTableTitulosDoRelatorio{"pTableTitulosDoRelatorio"};
  TClientDataSet pTableMascaras{"pTableMascaras"};
  TClientDataSet pClientDataSetAndamento{"pClientDataSetAndamento"};

  // State shared with the table rules and the neighbouring windows.
  int UltimoNumeroEstagio = 0;
  int TempoEstagioAtual = 0;
  int TempoEstagioAnterior = 0;
  int TempoEstagioPosterior = 0;
  QString MnemonicoNovaFrase;
  QString TipoProtocoloAnterior;
  bool ConfirmaExclusao = false;
  bool AlterandoNumeroExame = false;
  bool ExameDeRepouso = false;
  int ContadorExames = 1;
  int NumeroDerivacoes = 0;
  int ProtocoloAtivoBicicleta = 0;
  int ProtocoloAtivoEsteira = 0;
  QString Ergometro;
  QString TextoAnteriorEdit;
  std::array<QString, 13> NomesCanais;

  // Writes the setting "ExameNumeroSequencial" (section Geral) at once: through
  // the settings object's open store when it exists (so its later writes keep
  // the value), else straight into the settings store.
  std::function<void(int)> GravaExameNumeroSequencial;

  // What the settings object asks of the database side.
  void DefineContadorExames(int proximoExame) override { ContadorExames = proximoExame; }
  void DefineNumeroDerivacoes(int numeroDerivacoes) override { NumeroDerivacoes = numeroDerivacoes; }
  void DefineErgometro(const QString& ergometro) override { Ergometro = ergometro; }
  void DefineProtocolosAtivos(int esteira, int bicicleta) override;
  // The requested protocol of the type, else its "Bruce"/"Astrand", else the first
  // protocol of the type (-1 when there is none); pTableProtocolos moves to it. A type
  // without protocols gets the factory set first.
  int DefineProtocoloAtivo(int tipoErgometro, int numero) override;
  std::optional<int> NumeroUsuarioAtual() override;
  std::optional<double> EspacoMortoDaMascara(int id) override;
  QStringList ItensMascaras(int tipoAnalisador) override;
  TClientDataSet& TabelaProtocolos() override { return pTableProtocolos; }
  TClientDataSet& TabelaEstagios() override { return pTableEstagios; }
  TClientDataSet& TabelaUsuarios() override { return pTableUsuarios; }
  std::optional<std::pair<int, int>> ResolucaoImpressora() override;
  // The protocol tables of one ergometer type (0 treadmill, 1 cycle ergometer).
  void FiltraProtocolos(int tipoErgometro) override;
  void RemoveFiltrosProtocolos() override;
  // Replaces the protocols of the type by the factory set; the other type's stay.
  void RestauraProtocolosDeFabrica(int tipoErgometro) override;

  // Connection and tables.
  int ConectarBaseDeDados();  // 1 connected, 4 try again, 2 cancelled
  // Connects (offering the location dialog after each failure) and opens the
  // main tables. False when there is no database: the message was shown and
  // the program entry ends with CodigoSaidaSemBase.
  bool IniciaBaseDeDados();
  void FechaBaseDeDados();
  void FechaTabelasDoExame();
  static QString CaminhoDadosComuns();

  // Printer of the printing code; null when no printer is installed.
  // The current printer's information context (resolution, printable-area offsets);
  // none when no printer is installed or the printer chosen was taken out.
  const TInfoImpressora* GetDCImpressora();
  void CriaDCImpressora();
  void ApagaDCImpressora();

  int LeBlob(char* buffer, int n, TField& campo);
  int GravaBlob(TField& campo, int n, const char* buffer);
  int ProcuraExamePorStudyUID(const QString& uid);
  bool LocalizaPaciente(const QString& nome, const QString& dataNascimento);

  // Library table rules (bound to the datasets by the constructor).
  void pTableFrasesBeforeInsert(TClientDataSet& ds);
  void pTableFrasesAfterInsert(TClientDataSet& ds);
  void pTableFrasesBeforePost(TClientDataSet& ds);
  void pTableFrasesBeforeDelete(TClientDataSet& ds);
  void pTableFrasesPostError(TClientDataSet& ds, const EDatabaseError& erro, TDataAction& acao);
  void pTableResponsaveisBeforePost(TClientDataSet& ds);
  void pTableResponsaveisBeforeDelete(TClientDataSet& ds);
  void pTableResponsaveisPostError(TClientDataSet& ds, const EDatabaseError& erro, TDataAction& acao);
  void pTableSolicitantesBeforeDelete(TClientDataSet& ds);
  void pTableSolicitantesPostError(TClientDataSet& ds, const EDatabaseError& erro, TDataAction& acao);
  void pTableConveniosBeforeDelete(TClientDataSet& ds);
  void pTableConveniosPostError(TClientDataSet& ds, const EDatabaseError& erro, TDataAction& acao);
  void pTableUsuariosPostError(TClientDataSet& ds, const EDatabaseError& erro, TDataAction& acao);

  // Protocol and stage rules (bound to the datasets by the constructor).
  void pTableProtocolosNewRecord(TClientDataSet& ds);
  void pTableProtocolosBeforeInsert(TClientDataSet& ds);
  void pTableProtocolosBeforeEdit(TClientDataSet& ds);
  void pTableProtocolosBeforePost(TClientDataSet& ds);
  void pTableProtocolosPostError(TClientDataSet& ds, const EDatabaseError& erro, TDataAction& acao);
  void pTableProtocolosBeforeDelete(TClientDataSet& ds);
  void pTableEstagiosBeforeInsert(TClientDataSet& ds);
  void pTableEstagiosNewRecord(TClientDataSet& ds);
  void pTableEstagiosBeforeEdit(TClientDataSet& ds);
  void pTableEstagiosBeforePost(TClientDataSet& ds);
  void pTableEstagiosPostError(TClientDataSet& ds, const EDatabaseError& erro, TDataAction& acao);
  void pTableEstagiosVelocidadeSetText(TField& campo, const QString& texto);
  void pTableEstagiosElevacaoSetText(TField& campo, const QString& texto);

  // Record, pressure, gas-sample and mask rules (bound to the datasets by the constructor).
  // Key-press range check of a whole-number edit; tecla becomes 0 when the key is consumed.
  void VerificaFaixa(QLineEdit* edit, QChar& tecla, int& minimo, int& maximo, bool aceitaAbaixo);
  // Text put into such a field (typed, pasted, dropped): the field's text with it must be a whole
  // number within the limits, else the range message and the field unchanged.
  void VerificaFaixaTexto(QLineEdit* edit, const TTextoColado& texto, int minimo, int maximo,
                          bool aceitaAbaixo);
  // The pressure entry taken with a record follows its corrected heart rate; a rate not measured
  // (empty) leaves the entry without a rate and without the double product computed from it.
  void AtualizaFCRegistroPressao(int numeroExame, int fase, int segundosTotal, std::optional<int> fc);
  // Index of the analyzer chosen in the masks page of the library window, read
  // when a new mask is posted; unset, the row keeps the analyzer it was given.
  std::function<int()> AnalisadorEscolhidoMascaras;
  void pTableRegistrosBeforePost(TClientDataSet& ds);
  void pTableAmostrasGasSpO2GetText(TField& campo, QString& texto, bool exibicao);
  void pTableAmostrasGasPASGetText(TField& campo, QString& texto, bool exibicao);
  void pTableAmostrasGasPADGetText(TField& campo, QString& texto, bool exibicao);
  void pTableMascarasBeforeDelete(TClientDataSet& ds);
  void pTableMascarasBeforePost(TClientDataSet& ds);

  // Upgrades.
  void AtualizaErgometrias();
  void CriaTitulosDoRelatorio();
  void AjustaRegistroClinico();
  void CriaMascaras();
  bool TamanhoDoCampoConfere(const QString& tabela, const QString& coluna, int tamanho);
  bool AlteraTipoDoCampo(const QString& tabela, const QString& coluna, const QString& tipo, int tamanho);

  // Numbering.
  int ProximoNumeroExame();
  int ProximoNumeroPaciente();
  int ProximoNumeroProtocolo();
  void AjustaNumeroExame(int numero);
  void DesfazNumeroExame();
  // The patient and exam sequences as they stand, and their return to such a state: only on the
  // embedded database (NumeracaoExclusiva), each one while the last number it gave was drawn here.
  struct Numeracao {
    int paciente = 0, exame = 0, contadorExames = 0;
  };
  Numeracao NumeracaoAtual();
  void RestauraNumeracao(const Numeracao& antes);

  // Patient, exam and exam-data rows (DataModuleTolvexExames.cpp). A patient
  // or exam deletion runs with its cascade in one transaction: on a failure
  // nothing is deleted, the rows are put back and the error is shown.
  void AbreTabelasDoExame();
  void pTablePacientesNewRecord(TClientDataSet& ds);
  void pTablePacientesPostError(TClientDataSet& ds, const EDatabaseError& erro, TDataAction& acao);
  void pTablePacientesBeforeDelete(TClientDataSet& ds);
  void pTablePacientesAfterDelete(TClientDataSet& ds);
  void pTableExamesNewRecord(TClientDataSet& ds);
  void pTableExamesPostError(TClientDataSet& ds, const EDatabaseError& erro, TDataAction& acao);
  void pTableExamesBeforeDelete(TClientDataSet& ds);
  void pTableExamesAfterDelete(TClientDataSet& ds);
  void pTableErgometriasNewRecord(TClientDataSet& ds);
  void pTableErgometriasPostError(TClientDataSet& ds, const EDatabaseError& erro, TDataAction& acao);
  void pTableErgometriasMVVGetText(TField& campo, QString& texto, bool exibicao);
  void pTableErgometriasFEV1GetText(TField& campo, QString& texto, bool exibicao);
  void pTableErgometriasCVGetText(TField& campo, QString& texto, bool exibicao);
  void pTableErgometriasCIGetText(TField& campo, QString& texto, bool exibicao);
  void pTableErgometriasDPMaxAvalGetText(TField& campo, QString& texto, bool exibicao);
  void pTableErgometriasDPLAAvalGetText(TField& campo, QString& texto, bool exibicao);
  void pTableRegRitmoNewRecord(TClientDataSet& ds);
  void pTableDICOMDataNewRecord(TClientDataSet& ds);
  // True when another exam holds the number in the database.
  bool NumeroExameNaBase(int numero);

 private:
  struct CascataExclusao {
    bool transacaoPropria = false;  // started by this cascade
    bool paciente = false;          // a patient deletion with its exams
    TBookmark linhaPaciente = 0;
    QList<TBookmark> exames;  // EXAMES rows deleted so far
  };
  void LigaRegrasExames();
  void PostErrorExame(TClientDataSet& ds, const EDatabaseError& erro, TDataAction& acao);
  // The failing table is left in tabela.
  void ApagaRitmoDoExame(TClientDataSet*& tabela);
  void ApagaDetalhesDoExame(TClientDataSet*& tabela);
  void DesfazCascata();
  void FechaTabelasDoPaciente();
  // The factory protocols of the filtered type and their stages, row by row.
  void CopiaProtocolosDeFabrica();
  std::optional<CascataExclusao> cascata_;

 public:
  // Error reporting. Called from another thread, the report is shown later
  // on the GUI thread and the caller does not wait.
  void MostraErroBD(const std::exception& erro, const TClientDataSet* dataSet, const QString& unidade,
                    int linha) override;
  TpFrmMensagemErro* pFrmMensagemErro() const { return frmMensagemErro_.get(); }

  // The application's rules for invalid entries (in place of a global
  // exception handler, the entry code and handler boundaries call these).
  // A plain edit: "<text> não é um valor válido!", its last accepted text back.
  void EntradaInvalida(QWidget* edit);
  // "<texto> não é um valor válido!".
  void TextoInvalido(const QString& texto);
  // A data-aware edit whose text does not fit its field.
  void EntradaInvalidaCampo(const QString& texto, const TField& campo);
  // A data-aware edit whose mask is not filled.
  void EntradaIncompleta();
  // Any other failure at a handler boundary: the standard error box.
  void AppException(QObject* sender, const std::exception& erro);
  // Runs a handler so that no exception leaves it.
  template <class F>
  void Protege(QObject* sender, F&& manipulador) {
    try {
      manipulador();
    } catch (const std::exception& erro) {
      AppException(sender, erro);
    }
  }

 private:
  void ConfiguraTabelas();
  void LigaRegrasBiblioteca();
  static int CodigoErro(const EDatabaseError& erro);
  // A Yes/No question; true only for Yes.
  static bool Confirma(const QString& pergunta, const QString& titulo);
  static constexpr const char* Unidade = "DataModuleTolvex";

  // Protocols and stages.
  void LigaRegrasProtocolos();
  void PostaProtocoloEmEdicao();
  void ApagaEstagiosDoProtocolo();
  void DesfazExclusaoEstagios();
  void AplicaProtocolo(TClientDataSet& protocolos);
  bool ProtocoloComMesmoNome(TClientDataSet& protocolos);
  // Stage deletions kept pending until the protocol's own change is applied with them.
  bool exclusaoEstagiosPendente_ = false;
  TBookmark marcaProtocolo_ = 0;

  // Records, pressures, gas samples and masks.
  void LigaRegrasRegistros();
  void RecusaDuplicado(const EDatabaseError& erro, TDataAction& acao, const QString& mensagem,
                       TClientDataSet* tabela);
  void AplicaAgora(TClientDataSet& dataSet);
  void MostraRelatorioErro(const QStringList& linhas);
  int ValorSequencia(const QString& sql);
  int ultimoPaciente_ = -1;  // the last patient number drawn here

  std::unique_ptr<TpFrmMensagemErro> frmMensagemErro_;
  std::optional<TInfoImpressora> dcImpressora_;
};

extern TpDataModuleTolvex* pDataModuleTolvex;
