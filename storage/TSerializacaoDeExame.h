#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "ArquivoExame.h"
#include "DataModuleTolvex.h"
#include "TClientDataSet.h"

class EDatabaseError;

// Writes the current exam (patient, exam, exam data and every detail row) to
// an exam file, or adds the exam of such a file to the database as a new exam.
// The import checks the whole file first and inserts in one transaction: any
// failure or cancel leaves the database and the datasets as they were.
class TSerializacaoDeExame {
 public:
  // operacao: 0 export, 1 import.
  explicit TSerializacaoDeExame(int operacao);
  TSerializacaoDeExame(int operacao, TpDataModuleTolvex& dm);
  virtual ~TSerializacaoDeExame();

  // Hourglass for the run; the cursor comes back on every way out.
  void Executa(const QString& caminho);
  // Told the share of the tables done (0 to 100) as the run goes.
  std::function<void(int percentual)> Progresso;

  // The dataset of table n (0 to 8); raises for any other number.
  TClientDataSet& TabelaPorNumero(int n);

  // The fields of the nine datasets, as the file names them.
  EsquemaArquivoExame Esquema();

  // Export.
  void Exporta(const QString& caminho);
  void EscreveCabecalho(TEscritorArquivoExame& cabecalho);
  // Blocks table n puts in the file; asks whether the rhythm goes too.
  int BlocosDaTabela(int tabela);
  void ExportaTabela(TEscritorArquivoExame& dados, int tabela, int blocos);
  void ExportaRegistro(TEscritorArquivoExame& dados, int tabela);

  // Import.
  void Importa(const QString& caminho);
  bool VerificaCabecalho(TLeitorArquivoExame& leitor, QString& mensagem);
  bool ImportaBloco(TLeitorArquivoExame& leitor);
  bool ImportaCampo(TLeitorArquivoExame& leitor, TClientDataSet& tabela, int n);
  void ResolveConflitoPaciente(TClientDataSet& tabela, const EDatabaseError& erro, TDataAction& acao);

  int Operacao;
  std::unique_ptr<std::array<int, TabelasArquivoExame>> RegistrosPorTabela;
  int NumeroPacienteImportado = -1;
  int NumeroExameImportado = -1;
  bool Sucesso = false;
  Qt::CursorShape CursorSalvo = Qt::ArrowCursor;

 private:
  enum class Conflito { Vincula, Renomeia, Cancela, Falha };
  // Asks until the user links, renames to a free name or cancels.
  Conflito EscolheConflito(const QString& nome, const QDate& nascimento, QString& novoNome);
  std::optional<int> PacienteNaBase(const QString& nome, const QDate& nascimento);
  void PostaPaciente(TClientDataSet& pacientes);
  bool PostaLinha(TClientDataSet& tabela);
  void LigaResponsavelLocal(TClientDataSet& exames);
  bool ExameComPendencias();
  void DesfazImportacao();
  void FalhaInesperada();
  void RestauraCursor();

  TpDataModuleTolvex& dm_;
  TpDataModuleTolvex::Numeracao numeracaoAntes_;  // a refused import gives its numbers back
  bool cursorTrocado_ = false;
  bool conflitoResolvido_ = false;  // the patient post ended by the conflict handler
};
