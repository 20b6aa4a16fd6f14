#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "TSQLConnection.h"

// What a transport had stored whole when it last wrote its mark: the patient numbers it
// drew (after inicial, up to ultimo) and how many patients, exams and exam rows it wrote.
struct MarcaDoTransporte {
  int inicial = 0;
  int ultimo = 0;
  int pacientes = 0;
  int exames = 0;
  int linhas = 0;
};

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
  // left its mark in it: the database's own comment, which also names what it stored.
  bool TransporteInacabado();
  void MarcaTransporte(const MarcaDoTransporte& marca);
  void DesmarcaTransporte();
  // The numbers a mark names; none in a mark without them.
  std::optional<MarcaDoTransporte> LeMarcaTransporte();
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
