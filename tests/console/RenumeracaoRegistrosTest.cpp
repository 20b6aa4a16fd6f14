/*
 * Checks against a new database that deleting a record from an exam closes the gap in the
 * numbering and leaves the other data with its record. Rows are inserted by SQL, edited through
 * the data module's tables, and read back by SQL once the updates are applied.
 */
#include <gtest/gtest.h>

#include "../storage/AmbienteBase.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "RenumeracaoRegistros.h"

namespace {

TEST(RenumeracaoRegistrosTest, ApagarORegistro2De5DeixaDe1A4) {
  RespondedorFila respostas;
  GravaDBCLocal(NovaBaseVoran());
  TpDataModuleTolvex dm;
  ASSERT_TRUE(dm.IniciaBaseDeDados());
  TSQLConnection& c = *dm.pDatabaseTolvex;
  c.ExecSQL("INSERT INTO PACIENTES (NOME, DATANASCIMENTO, NUMERO) VALUES ('Ana', '1970-01-01', 1)");
  c.ExecSQL("INSERT INTO EXAMES (NUMEROEXAME, TIPOEXAME, NUMEROPACIENTE) VALUES (8, 'ERGOMETRIA', 1)");
  // FC is 100 plus the first number, so each record can be recognised after its number changes.
  for (int r = 1; r <= 5; ++r)
    c.ExecSQL("INSERT INTO REGISTROS (NUMEROEXAME, NUMEROREGISTRO, TIPOREGISTRO, FC) VALUES (8, ?, 0, ?)",
              {r, 100 + r});
  // Closing and reopening the tables makes them read the rows that were inserted directly through
  // the connection.
  dm.pTableExames.Close();
  dm.pTablePacientes.Close();
  dm.pTablePacientes.Open();
  dm.pTableExames.Open();
  ASSERT_TRUE(dm.pTablePacientes.Locate("NUMERO", 1));
  dm.AbreTabelasDoExame();
  TClientDataSet& r = dm.pTableRegistros;
  ASSERT_TRUE(r.Locate("NUMEROREGISTRO", 2));
  r.Delete();
  ASSERT_TRUE(RenumeraRegistros(dm));
  // The deletion and the new numbers must be applied before the query below, which reads the
  // database and not the table's pending changes.
  r.ApplyUpdates(0);
  const auto linhas = c.Consulta("SELECT NUMEROREGISTRO, FC FROM REGISTROS WHERE NUMEROEXAME = 8 ORDER BY 1");
  // Record 3 becomes 2 but keeps its FC of 103; 102 went with the deleted record.
  const QList<QVariantList> esperadas = {{1, 101}, {2, 103}, {3, 104}, {4, 105}};
  ASSERT_EQ(linhas.size(), esperadas.size());
  for (int i = 0; i < linhas.size(); ++i) {
    EXPECT_EQ(linhas[i][0].toInt(), esperadas[i][0].toInt());
    EXPECT_EQ(linhas[i][1].toInt(), esperadas[i][1].toInt());
  }
}

}  // namespace
