#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "InsercaoFirebird.h"
#include "TabelaParadox.h"

class TpDataModuleParadox;
class TpDataModuleFirebird;
struct MarcaDoTransporte;

// The copy of the legacy tables into the target, in the transport's order,
// with the renumbering of protocols, patients and physicians. Every legacy
// row handled adds one to Contador. Failures are thrown to the caller.
class TTransporteTabelas {
 public:
  using Progresso = std::function<void(int posicao, const QString& texto)>;
  TTransporteTabelas(TpDataModuleParadox& paradox, TpDataModuleFirebird& firebird, Progresso mostrarProgresso);
  ~TTransporteTabelas();

  int Contador = 0;
  // Phrases the target refused as a repeated GRUPO + MNEMONICO ("Grupo / Mnemonico").
  QStringList FrasesRecusadas;
  // Legacy rows left out for a blank value their target cannot take
  // ("file, registro n (context): fields").
  QStringList LinhasEmBranco;
  // Exercise exams whose patient was not transported ("exame n (paciente m)").
  QStringList ExamesSemPaciente;
  // Set when a failed transport could not turn forced writes back on.
  QString FalhaAoReligarEscrita;

  // Every table in order; the patient step ends with AjustarSequenciaExames.
  void Transportar();
  void TransportarProtocolos();
  void TransportarFrases();
  void TransportarUsuarios();
  void TransportarResponsaveis();
  void TransportarSolicitantes();
  void TransportarConvenios();
  void TransportarPacientes();

  // True once a patient or exam of this run reached the target.
  bool GravouPacientesOuExames() const { return !pacientesGravados_.isEmpty() || !examesGravados_.isEmpty(); }
  // Drops what is pending and deletes, in one transaction, the patients, exams
  // and exam rows this run wrote, giving their numbers back; a transport of this
  // run that is undone whole, with forced writes back on, loses its mark. Throws
  // when that fails.
  void DesfazPacientesEExames();
  // Forced writes come back on; the rows of a transport that never ended go as a
  // failed one's would, and the mark goes. Throws, removing nothing, when the
  // target holds a patient, exam or exam row that transport did not write.
  void DesfazTransporteInacabado();

 private:
  struct TabelaDoExame {
    QString destino;
    std::unique_ptr<TTabelaParadox> tabela;
    QHash<qint64, QList<int>> porExame;
  };
  void TransportarProtocolo(TTabelaParadox& protocolos, int registro, TTabelaParadox& estagios,
                            const QHash<qint64, QList<int>>& estagiosPorProtocolo);
  void TransportarEstagios(int novoNumero, TTabelaParadox& estagios, const QList<int>& registros);
  void TransportarExames(int novoNumero, const QList<int>& registros);
  // The legacy exams and the six exam tables, grouped by patient and by exam.
  void AbreExamesLegados();
  // Takes as this run's the patients, exams and exam rows of the cut transport its mark
  // names; throws when anything else is there.
  void ConfereLinhasDoTransporte(const MarcaDoTransporte& marca);
  void DevolveNumerosDosPacientes();
  // The plain copy of the rows into the target table; returns the rows stored.
  int TransportarTabela(const QString& destino, TTabelaParadox& tabela, const QList<int>& registros,
                         const QString& contexto = {});
  // True, with the row noted in LinhasEmBranco, when a blank value keeps it out.
  bool DeixaDeFora(const TInsercaoFirebird& insercao, const QVariantList& valores,
                   const TTabelaParadox& tabela, int registro, const QString& contexto = {});
  void NotaEmBranco(const TTabelaParadox& tabela, int registro, const QString& contexto,
                    const QStringList& campos);
  // Notes the rows whose link to their parent row (an integer field) is blank.
  void NotaSemVinculo(TTabelaParadox& tabela, const QString& campo);
  void CopiaSimples(const QString& destino, const QString& arquivo, const QStringList& ordem);
  void Executa(const QStringList& comandos);
  // The mark names the patients drawn up to ultimoPaciente and what this run stored.
  void Marca(int ultimoPaciente);
  void Avanca();
  void Inicia();
  void Aplica();
  static QString TextoPasso(const QString& arquivo);

  TpDataModuleParadox& paradox_;
  TpDataModuleFirebird& firebird_;
  Progresso mostrarProgresso_;
  TInsercaoFirebird::Catalogo catalogo_;  // read once per run
  std::unique_ptr<TTabelaParadox> exames_;
  QHash<qint64, QList<int>> examesPorPaciente_;
  QSet<int> examesVistos_;  // legacy exam records handled with their patient
  std::vector<TabelaDoExame> tabelasDoExame_;
  QList<int> pacientesGravados_;
  QList<int> examesGravados_;
  int linhasGravadas_ = 0;  // rows of the exams in examesGravados_
  bool marcou_ = false;
  std::optional<int> pacienteInicial_;  // the patient sequence before the transport
};
