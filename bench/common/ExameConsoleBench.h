#pragma once

// An exercise test in the console for the benchmarks: 13 leads, the treadmill of model 3 on COM3, no
// analyzer, every question answered yes, a new patient for each exam and the anamnesis filled in
// without windows.

#include <QPushButton>

#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "Numbers.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "TClientDataSet.h"
#include "TPaciente.h"
#include "TSQLConnection.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"

inline void PreparaExameConsole() {
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  registro.WriteInteger("Ergometro", "Modelo", 3);
  registro.WriteInteger("Ergometro", "PortaSerial", 3);
  registro.WriteInteger("Geral", "Tipo Analisador", 0);
  registro.WriteInteger("Geral", "NumeroDerivacoes", 13);
  registro.WriteInteger("Geral", "ConfirmarMudancaFase", 0);
  InstalaRespondedor([](const PerguntaDialogo& p) {
    RespostaTeste r;
    r.botao = p.botoes == MB_YESNO || p.botoes == MB_YESNOCANCEL ? IDYES : IDOK;
    return r;
  });
  TJanelasConsole& j = JanelasConsole();
  // Each exam a new patient: a second one of the same name and birth date is refused.
  j.NovoPaciente = [](QWidget*, bool) {
    static int pacientes = 0;
    pPaciente->Novo();
    pPaciente->SetNome(QString("Paciente %1").arg(++pacientes));
    pPaciente->SetDataNascimento(EncodeDate(1970, 1, 1));
    pPaciente->SetSexo("Masculino");
    pPaciente->Grava();
    return 9;
  };
  j.Anamnese = [](QWidget*, bool) {
    TClientDataSet& erg = pDataModuleTolvex->pTableErgometrias;
    erg.Edit();
    erg.FieldByName("PESO").SetAsFloat(70);
    erg.FieldByName("ESTATURA").SetAsFloat(170);
    erg.Post();
  };
}

// A long protocol (one stage of ten minutes) made the active one, so the whole run stays in exercise.
inline void ProtocoloLongoAtivo(TpJanelaMonitorECG& janela) {
  TSQLConnection& c = *pDataModuleTolvex->pDatabaseTolvex;
  c.ExecSQL(
      "UPDATE OR INSERT INTO PROTOCOLOS (NOME, NUMERO, ERGOMETRO, TIPO, TIPO_VELOCIDADE) "
      "VALUES ('Longo', 50, 'Esteira', 'Estagios', 'km/h') MATCHING (NUMERO)");
  c.ExecSQL(
      "UPDATE OR INSERT INTO ESTAGIOS (NUMEROPROTOCOLO, NUMEROESTAGIO, TEMPO, VELOCIDADE, ELEVACAO) "
      "VALUES (50, 1, '10:00', 4.0, 5) MATCHING (NUMEROPROTOCOLO, NUMEROESTAGIO)");
  for (TClientDataSet* t : {&pDataModuleTolvex->pTableProtocolos, &pDataModuleTolvex->pTableEstagios}) {
    t->Close();
    t->Open();
  }
  pFrmDialogoConfigGerais->ProtocoloAtivoEsteira = 50;
  janela.SelecionaProtocoloAtivo();
}

// The questions and windows of the console as they were.
inline void FimExameConsole() {
  JanelasConsole() = {};
  InstalaRespondedor(nullptr);
}
