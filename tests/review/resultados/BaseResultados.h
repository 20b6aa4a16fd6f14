#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QVariantMap>

#include "../../storage/AmbienteBase.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "Numbers.h"
#include "frmDialogoConfigGerais.h"

// A fresh database with one patient and one exercise exam whose ERGOMETRIAS row
// holds the given columns; the data module with the exam's tables open on it.
class BaseResultados : public ::testing::Test {
 protected:
  void SetUp() override {
    DefineFormato(FormatoLocal{});
    GravaDBCLocal(NovaBaseVoran());
    ASSERT_TRUE(dm.IniciaBaseDeDados());
    config.BaseDeDados = &dm;
    pFrmDialogoConfigGerais = &config;
  }
  void TearDown() override {
    pFrmDialogoConfigGerais = nullptr;
    DefineFormato(FormatoLocal{});
  }

  void Executa(const QString& sql, const QVariantList& parametros = {}) {
    dm.pDatabaseTolvex->ExecSQL(sql, parametros);
  }

  // Writes the patient, the exam and its row, then opens them in the data module.
  void CriaExame(const QVariantMap& colunas, const QString& sexo = "Feminino") {
    Executa("INSERT INTO PACIENTES (NOME, DATANASCIMENTO, NUMERO, SEXO, REGISTROCLINICO) VALUES (?, ?, 1, ?, 'R1')",
            {QString("Paciente Teste"), QDate(1980, 1, 1), sexo.isEmpty() ? QVariant() : QVariant(sexo)});
    Executa("INSERT INTO EXAMES (NUMEROEXAME, TIPOEXAME, NUMEROPACIENTE, DATA) VALUES (1, 'ERGOMETRIA', 1, ?)",
            {QDate(2015, 6, 15)});
    Insere("ERGOMETRIAS", {{"NUMEROEXAME", 1}}, colunas);
    Abre();
  }
  // One row written straight into the database.
  void Insere(const QString& tabela, const QVariantMap& chaves, const QVariantMap& colunas) {
    QVariantMap todas = colunas;
    todas.insert(chaves);
    QStringList nomes, marcas;
    QVariantList valores;
    for (auto it = todas.begin(); it != todas.end(); ++it) {
      nomes << it.key();
      marcas << "?";
      valores << it.value();
    }
    Executa("INSERT INTO " + tabela + " (" + nomes.join(',') + ") VALUES (" + marcas.join(',') + ")", valores);
  }
  // Removes the exam and the patient so that CriaExame may run again.
  void ApagaExame() {
    dm.FechaTabelasDoExame();
    dm.pTableExames.Close();
    dm.pTablePacientes.Close();
    for (const char* tabela : {"ERGOMETRIAS", "AMOSTRASGAS", "REGISTROSPRESSAO", "EXAMES", "PACIENTES"})
      Executa(QString("DELETE FROM ") + tabela);
  }
  void Abre() {
    dm.FechaTabelasDoExame();
    dm.pTableExames.Close();
    dm.pTablePacientes.Close();
    dm.pTablePacientes.Open();
    dm.pTableExames.Open();
    dm.AbreTabelasDoExame();
  }
  // Applies the exam row's changes and reads it back from the database.
  void GravaERele() {
    dm.pTableErgometrias.ApplyUpdates(0);
    Abre();
  }
  TField& Ergo(const char* campo) { return dm.pTableErgometrias.FieldByName(campo); }

  RespondedorFila respostas;
  TpDataModuleTolvex dm;
  TpFrmDialogoConfigGerais config;
};
