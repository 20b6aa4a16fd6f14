/*
 * Gives each test a new database and publishes the fixture's own objects through the global
 * pointers that the application code reads. SetUp must open the database before a helper can run
 * SQL, and TearDown clears the pointers while the objects still exist. The insert helpers write
 * straight to the database and bypass the open tables, so Recarrega has to follow them before a
 * test looks up a record through those tables.
 */
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QLocale>
#include <QTimer>

#include "../storage/AmbienteBase.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "Numbers.h"
#include "ServicosConsole.h"
#include "TErgometria.h"
#include "TPaciente.h"
#include "TRitmo.h"
#include "TestEnv.h"
#include "frmDialogoConfigGerais.h"

// A fresh database with the data module, the settings object, the current
// patient and exam objects and an idle console; pt_BR number format.
class BasePacientes : public ::testing::Test {
 protected:
  struct ConsoleFalso : TServicosConsole {
    int modo = 0;
    int fechamentos = 0;
    QString pasta = TestEnv::NovaPasta() + "/";
    void FechaExame() override { ++fechamentos; }
    int ModoDoExame() const override { return modo; }
    QString PastaTemporaria() const override { return pasta; }
  };

  void SetUp() override {
    DefineFormato(FormatoLocal{});
    GravaDBCLocal(NovaBaseVoran());
    ASSERT_TRUE(dm.IniciaBaseDeDados());
    dm.NumeroDerivacoes = 12;
    dm.Ergometro = "Esteira";
    config.BaseDeDados = &dm;
    pFrmDialogoConfigGerais = &config;
    pPaciente = &paciente;
    pServicosConsole = &console;
    pErgometria = &ergometria;
  }
  // Runs before the fixture's members are destroyed, so these globals are not left aimed at dead
  // objects. Only pRitmoOnLine is deleted here; the other pointers refer to members.
  void TearDown() override {
    delete pRitmoOnLine;
    pRitmoOnLine = nullptr;
    pErgometria = nullptr;
    pServicosConsole = nullptr;
    pPaciente = nullptr;
    pFrmDialogoConfigGerais = nullptr;
  }

  void Executa(const QString& sql, const QVariantList& parametros = {}) {
    dm.pDatabaseTolvex->ExecSQL(sql, parametros);
  }
  int Conta(const QString& sql, const QVariantList& parametros = {}) {
    return dm.pDatabaseTolvex->Consulta(sql, parametros).value(0).value(0).toInt();
  }
  void InserePaciente(int numero, const QString& nome, const QDate& nascimento, const QString& sexo = "Feminino",
                      const QString& registro = "R1") {
    // An empty sexo is bound as a null QVariant, so the column holds NULL and not an empty string.
    Executa("INSERT INTO PACIENTES (NOME, DATANASCIMENTO, NUMERO, SEXO, REGISTROCLINICO) VALUES (?, ?, ?, ?, ?)",
            {nome, nascimento, numero, sexo.isEmpty() ? QVariant() : QVariant(sexo), registro});
  }
  void InsereExame(int paciente, int exame) {
    Executa("INSERT INTO EXAMES (NUMEROEXAME, TIPOEXAME, NUMEROPACIENTE, DATA) VALUES (?, 'ERGOMETRIA', ?, ?)",
            {exame, paciente, QDate(2015, 6, 15)});
    Executa("INSERT INTO ERGOMETRIAS (NUMEROEXAME, PESO) VALUES (?, 70)", {exame});
  }
  // Reloads patients and exams after rows were written straight into the database.
  void Recarrega() {
    dm.pTableExames.Close();
    dm.pTablePacientes.Close();
    dm.pTablePacientes.Open();
    dm.pTableExames.Open();
  }

  // Runs acao inside the modal loop that entrada starts and returns entrada's result.
  template <class E>
  int Modal(std::function<void()> acao, E&& entrada) {
    // The zero timer is queued before entrada is called and fires once an event loop runs, so acao
    // finds the dialog already open.
    QTimer::singleShot(0, [acao] {
      acao();
      // A window the step left open ends with -1.
      if (auto* aberta = qobject_cast<QDialog*>(QApplication::activeModalWidget())) aberta->done(-1);
    });
    return entrada();
  }

  RespondedorFila respostas;
  TpDataModuleTolvex dm;
  // Holds a pointer to dm. Members are destroyed in reverse order, so dm must stay declared above
  // it.
  TpFrmDialogoConfigGerais config;
  TPaciente paciente;
  ConsoleFalso console;
  TErgometria ergometria;
};
