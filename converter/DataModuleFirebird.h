#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <utility>

#include "TSQLConnection.h"

// The target database: the one DBC.INI names, reached as the workstation
// reaches it (the schema upgrades stay the workstation's).
class TpDataModuleFirebird {
 public:
  TpDataModuleFirebird();
  std::unique_ptr<TSQLConnection> pDatabaseFirebird;

  // 1 connected, 10 the user changed the location (connect again), 2 cancelled.
  int ConectarFirebird();
  void DesconectarFirebird();
  // No patient and no exercise exam.
  bool BaseFirebirdVazia();
  // A transport that began on this database and never ended (killed, power cut)
  // left its mark in it: the database's own comment, which also names the patient
  // numbers the transport drew (after inicial, up to ultimo).
  bool TransporteInacabado();
  void MarcaTransporte(int inicial, int ultimo);
  void DesmarcaTransporte();
  // The numbers a mark names; none in a mark without them.
  std::optional<std::pair<int, int>> PacientesDaMarca();
  // The last number the patient sequence gave.
  int NumeroAtualPaciente();

  int ProximoNumeroProtocolo();
  int ProximoNumeroPaciente();
  int ProximoIdResponsavel();
  // Adds a physician (seen at once by the next lookup of the same connection);
  // an empty name gives ResponsavelPadrao.
  int IncluirResponsavel(const QString& nome, const QString& crm);
  // The physician "-", added with CRM "-" when missing.
  int ResponsavelPadrao();
  // The exam sequence restarts at the highest exam number (0 without exams).
  void AjustarSequenciaExames();

 private:
  int Sequencia(const QString& sql);
};

extern TpDataModuleFirebird* pDataModuleFirebird;
