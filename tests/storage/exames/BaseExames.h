#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QPlainTextEdit>
#include <QPushButton>

#include "../AmbienteBase.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EDatabaseError.h"
#include "frmMensagemErro.h"

// A fresh database with the data module started; patients and exams with one
// row in every detail table are written straight into the database.
class BaseExames : public ::testing::Test {
 protected:
  void SetUp() override {
    GravaDBCLocal(NovaBaseVoran());
    ASSERT_TRUE(dm.IniciaBaseDeDados());
    dm.NumeroDerivacoes = 12;
    dm.Ergometro = "Esteira";
  }

  int Conta(const QString& sql, const QVariantList& parametros = {}) {
    return dm.pDatabaseTolvex->Consulta(sql, parametros).value(0).value(0).toInt();
  }
  void Executa(const QString& sql, const QVariantList& parametros = {}) {
    dm.pDatabaseTolvex->ExecSQL(sql, parametros);
  }

  void InserePaciente(int numero, const QString& nome) {
    Executa("INSERT INTO PACIENTES (NOME, DATANASCIMENTO, NUMERO, SEXO) VALUES (?, ?, ?, 'Feminino')",
            {nome, QDate(1970, 6, 15), numero});
  }
  void InsereExame(int paciente, int exame, int ritmos, const QString& tipo = "ERGOMETRIA") {
    Executa("INSERT INTO EXAMES (NUMEROEXAME, TIPOEXAME, NUMEROPACIENTE, DATA) VALUES (?, ?, ?, ?)",
            {exame, tipo, paciente, QDate(2015, 6, 15)});
    if (tipo != "ERGOMETRIA") return;
    Executa("INSERT INTO ERGOMETRIAS (NUMEROEXAME, PESO) VALUES (?, 70)", {exame});
    Executa("INSERT INTO REGISTROS (NUMEROEXAME, NUMEROREGISTRO, TIPOREGISTRO) VALUES (?, 1, 0)", {exame});
    Executa("INSERT INTO REGISTROSPRESSAO (NUMEROEXAME, NUMEROREGISTRO, PAS) VALUES (?, 1, 120)", {exame});
    Executa("INSERT INTO REGISTROSRITMO (NUMEROEXAME, NUMEROREGISTRO) VALUES (?, 1)", {exame});
    Executa("INSERT INTO AMOSTRASGAS (NUMEROEXAME, NUMEROAMOSTRA) VALUES (?, 1)", {exame});
    Executa("INSERT INTO DICOMDATA (NUMEROEXAME, DCM_STATUSEXAME) VALUES (?, 0)", {exame});
    for (int k = 1; k <= ritmos; ++k)
      Executa("INSERT INTO RITMO (NUMEROEXAME, NUMEROAMOSTRA, FC) VALUES (?, ?, 80)", {exame, k});
  }
  // Rows of the exam in EXAMES and its eight detail tables.
  int LinhasDoExame(int exame) {
    int total = 0;
    for (const char* tabela : {"EXAMES", "ERGOMETRIAS", "REGISTROS", "REGISTROSPRESSAO", "REGISTROSRITMO",
                               "AMOSTRASGAS", "DICOMDATA", "RITMO"})
      total += Conta(QString("SELECT COUNT(*) FROM %1 WHERE NUMEROEXAME = ?").arg(tabela), {exame});
    return total;
  }
  // Reloads patients and exams after rows were written straight into the database.
  void Recarrega(int paciente) {
    dm.pTableExames.Close();
    dm.pTablePacientes.Close();
    dm.pTablePacientes.Open();
    dm.pTableExames.Open();
    ASSERT_TRUE(dm.pTablePacientes.Locate("NUMERO", paciente));
  }
  // A trigger that makes every matching change of the table fail.
  void FalhaEm(const QString& tabela, const QString& evento, const QString& condicao = "1 = 1") {
    if (Conta("SELECT COUNT(*) FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = 'FALHA_TESTE'") == 0)
      Executa("CREATE EXCEPTION FALHA_TESTE 'falha forçada'");
    Executa(
        QString("CREATE TRIGGER FALHA_%1 FOR %1 BEFORE %2 AS BEGIN IF (%3) THEN EXCEPTION FALHA_TESTE; END")
            .arg(tabela, evento, condicao));
  }
  void RetiraFalha(const QString& tabela) { Executa("DROP TRIGGER FALHA_" + tabela); }

  // Closes every database error form that comes up, keeping its text.
  struct ErrosBD {
    explicit ErrosBD(TpDataModuleTolvex& dm)
        : roteiro(QList<std::function<void(QWidget*)>>(8, [this, &dm](QWidget*) {
            textos << dm.pFrmMensagemErro()->pMemoMensagem->toPlainText();
            dm.pFrmMensagemErro()->done(0);
          })) {}
    QStringList textos;
    RoteiroModal roteiro;
  };

  RespondedorFila respostas;
  TpDataModuleTolvex dm;
};
