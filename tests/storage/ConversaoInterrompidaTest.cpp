/*
 * Starts the workstation on a database that carries the converter's mark and checks that it stays
 * unused and unchanged. Each case writes the mark through a connection of its own, points DBC.INI
 * at the file and scripts the message answers and the location dialog before IniciaBaseDeDados
 * runs, since that call blocks on both. Afterwards the marked file is opened again directly to
 * compare its description, write mode and rows.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "AmbienteBase.h"
#include "CommonFolders.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "IniFile.h"
#include "frmConfigurarBaseDeDados.h"

namespace {

// A database whose conversion from the legacy tables was cut short (the converter's mark,
// forced writes off) is not used: the workstation names the file and the reason, leaves the
// database as it is, and lets the user choose another one or end.
TEST(ConversaoInterrompidaTest, BaseMarcadaNaoEUsada) {
  const struct {
    const char* nome;
    bool outraBase;
  } casos[] = {{"cancela", false}, {"escolhe outra base", true}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const QString marcada = NovaBaseVoran();
    const QString outra = NovaBaseVoran();
    const QString marca = "ConversorDBVoran: transporte em andamento\npacientes 0 1";
    {
      // The inner scope destroys this connection before the workstation opens the same file.
      ConexaoBase conexao(marcada);
      conexao.ExecSQL("COMMENT ON DATABASE IS '" + marca + "'");
      conexao.ExecSQL("INSERT INTO PACIENTES (NOME, DATANASCIMENTO, NUMERO) VALUES ('Ana', '1970-01-02', 1)");
      conexao.DefineEscritaForcada(false);
    }
    GravaDBCLocal(marcada);
    RespondedorFila respostas;
    respostas.Responde(IDOK);
    // The first queued answer closes the opening error; only the cancelling case also needs a Yes,
    // for the question about leaving without configuring.
    if (!caso.outraBase) respostas.Responde(IDYES);
    TpDataModuleTolvex dm;
    RoteiroModal roteiro({[&](QWidget* janela) {
      auto* dialogo = dynamic_cast<TpFrmConfigurarBaseDeDados*>(janela);
      ASSERT_NE(dialogo, nullptr);
      // Rejecting ends the start with false, while the other branch tests the new path first
      // because the test is what enables OK.
      if (!caso.outraBase) return dialogo->reject();
      dialogo->pEditCaminhoLocal->setText(outra);
      QTest::mouseClick(dialogo->pBotaoTestar, Qt::LeftButton);
      QTest::mouseClick(dialogo->pBotaoOK, Qt::LeftButton);
    }});
    EXPECT_EQ(dm.IniciaBaseDeDados(), caso.outraBase);
    ASSERT_FALSE(respostas.Perguntas().isEmpty());
    EXPECT_EQ(respostas.Perguntas()[0].texto,
              "Não foi possível abrir a base de dados\n" + marcada +
                  "\n\nA conversão da base de dados antiga para esta base de dados foi interrompida.\n"
                  "Execute o conversor (ConversorDBVoran) novamente antes de usar esta base de dados.");
    // A failed start has no open database to name, so that case compares two empty strings.
    EXPECT_EQ(dm.pDatabaseTolvex->Connected() ? dm.pDatabaseTolvex->Param("Database") : QString(),
              caso.outraBase ? outra : QString());
    dm.FechaBaseDeDados();
    ConexaoBase conexao(marcada);
    EXPECT_EQ(conexao.Consulta("SELECT RDB$DESCRIPTION FROM RDB$DATABASE").value(0).value(0).toString(),
              marca);
    EXPECT_FALSE(conexao.EscritaForcada());
    EXPECT_EQ(conexao.Consulta("SELECT COUNT(*) FROM PACIENTES").value(0).value(0).toInt(), 1);
  }
}

}  // namespace
