#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>

#include "../storage/AmbienteBase.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "Numbers.h"
#include "TestEnv.h"
#include "frmMensagemErro.h"

// A fresh database with the data module open; pt_BR number format.
class BaseRelatorio : public ::testing::Test {
 protected:
  void SetUp() override {
    DefineFormato(FormatoLocal{});
    GravaDBCLocal(NovaBaseVoran());
    ASSERT_TRUE(dm.IniciaBaseDeDados());
    // A database error report is modal: record it and close it.
    QObject::connect(&vigia, &QTimer::timeout, [this] {
      if (QApplication::activeModalWidget() != dm.pFrmMensagemErro()) return;
      errosBD << dm.pFrmMensagemErro()->pMemoMensagem->toPlainText();
      dm.pFrmMensagemErro()->done(0);
    });
    vigia.start(5);
  }
  void TearDown() override { EXPECT_EQ(errosBD, QStringList()); }

  void Executa(const QString& sql, const QVariantList& parametros = {}) {
    dm.pDatabaseTolvex->ExecSQL(sql, parametros);
  }
  QVariantList Linha(const QString& sql, const QVariantList& parametros = {}) {
    return dm.pDatabaseTolvex->Consulta(sql, parametros).value(0);
  }
  int Conta(const QString& sql, const QVariantList& parametros = {}) {
    return Linha(sql, parametros).value(0).toInt();
  }
  // Reopens a table after rows were written straight into the database.
  static void Reabre(TClientDataSet& tabela) {
    tabela.Close();
    tabela.Open();
  }

  RespondedorFila respostas;
  TpDataModuleTolvex dm;
  QTimer vigia;
  QStringList errosBD;
};
