/*
 * Runs print tests against a new database and a printer that writes PDF files. SetUp opens the
 * data module, points the global settings pointer at the fixture's own dialog and hands a PDF
 * backend to the printer singleton. Tests then insert rows through SQL and call Abre before
 * printing. Database error dialogs raised meanwhile are collected, and TearDown fails the test if
 * there were any.
 */
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVariantMap>
#include <memory>

#include "../../storage/AmbienteBase.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "Impressoras.h"
#include "TestEnv.h"
#include "Numbers.h"
#include "TRitmo.h"
#include "frmDialogoConfigGerais.h"
#include "frmMensagemErro.h"

// A fresh database with one patient and one exam; the data module open on it.
class BaseImpressao : public ::testing::Test {
 protected:
  void SetUp() override {
    DefineFormato(FormatoLocal{});
    UsaTaxa(600);
    GravaDBCLocal(NovaBaseVoran());
    ASSERT_TRUE(dm.IniciaBaseDeDados());
    config.BaseDeDados = &dm;
    pFrmDialogoConfigGerais = &config;
    config.ArquivoRegistro->EraseSection("Impressao");
    pasta = TestEnv::NovaPasta();
    auto backend = std::make_unique<TBackendImpressaoPdf>(pasta);
    // Taken before the move below leaves the unique_ptr empty.
    pdf = backend.get();
    TImpressora::Instancia().InstalaBackend(std::move(backend));
    // The printer is a singleton, so a landscape setting left by one test would carry into the
    // next.
    TImpressora::Instancia().AlteraPaisagem(false);
    // A modal error box would block the test; the timer still fires in its event loop, keeps the
    // message and closes it.
    QObject::connect(&vigia, &QTimer::timeout, [this] {
      if (QApplication::activeModalWidget() != dm.pFrmMensagemErro()) return;
      errosBD << dm.pFrmMensagemErro()->pMemoMensagem->toPlainText();
      dm.pFrmMensagemErro()->done(0);
    });
    vigia.start(5);
  }
  void TearDown() override {
    TImpressora::Instancia().InstalaBackend(nullptr);
    EXPECT_EQ(errosBD, QStringList());
    // The global would otherwise point at a destroyed member.
    pFrmDialogoConfigGerais = nullptr;
  }

  void Executa(const QString& sql, const QVariantList& parametros = {}) {
    dm.pDatabaseTolvex->ExecSQL(sql, parametros);
  }
  // One pass builds names, marks and values, so they stay aligned in key order: FC and IMPRIME
  // give "(FC,IMPRIME) VALUES (?,?)".
  void Insere(const QString& tabela, const QVariantMap& colunas) {
    QStringList nomes, marcas;
    QVariantList valores;
    for (auto it = colunas.begin(); it != colunas.end(); ++it) {
      nomes << it.key();
      marcas << "?";
      valores << it.value();
    }
    Executa("INSERT INTO " + tabela + " (" + nomes.join(',') + ") VALUES (" + marcas.join(',') + ")", valores);
  }
  // Patient, exam and ERGOMETRIAS row (NUMEROEXAME 1) with the given columns.
  void CriaExame(QVariantMap colunas) {
    Executa("INSERT INTO PACIENTES (NOME, DATANASCIMENTO, NUMERO, SEXO, REGISTROCLINICO) VALUES (?, ?, 1, ?, 'R1')",
            {QString("Paciente Teste"), QDate(1980, 1, 1), QString("Feminino")});
    Executa("INSERT INTO EXAMES (NUMEROEXAME, TIPOEXAME, NUMEROPACIENTE, DATA) VALUES (1, 'ERGOMETRIA', 1, ?)",
            {QDate(2015, 6, 15)});
    // Overrides any exam number passed in, keeping the row tied to exam 1.
    colunas.insert("NUMEROEXAME", 1);
    Insere("ERGOMETRIAS", colunas);
  }
  void Registro(int numero, int tipo = 0, int imprime = 1) {
    Insere("REGISTROS", {{"NUMEROEXAME", 1}, {"NUMEROREGISTRO", numero}, {"TIPOREGISTRO", tipo},
                         {"IMPRIME", imprime}, {"VELOCIDADE", 25}, {"FC", 100}});
  }
  void Pressao(int numero) {
    Insere("REGISTROSPRESSAO", {{"NUMEROEXAME", 1}, {"NUMEROREGISTRO", numero}, {"PAS", 120}, {"PAD", 80}});
  }
  void Gas(int numero) {
    Insere("AMOSTRASGAS", {{"NUMEROEXAME", 1}, {"NUMEROAMOSTRA", numero}, {"VO2", 1.5}, {"FC", 120}});
  }
  // Call after inserting: reopening makes the tables read rows written by direct SQL. Patients
  // open before exams, and exam details last.
  void Abre() {
    dm.FechaTabelasDoExame();
    dm.pTableExames.Close();
    dm.pTablePacientes.Close();
    dm.pTablePacientes.Open();
    dm.pTableExames.Open();
    dm.AbreTabelasDoExame();
  }

  QString pasta;
  TBackendImpressaoPdf* pdf = nullptr;
  RespondedorFila respostas;
  TpDataModuleTolvex dm;
  TpFrmDialogoConfigGerais config;
  QTimer vigia;
  QStringList errosBD;
};
