#include <gtest/gtest.h>

#include "AmbienteBase.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "SettingsStore.h"
#include "TSQLConnection.h"

namespace {

int Configuracao() { return TSettingsStore().ReadInteger("Geral", "ExameNumeroSequencial", -1); }

class NumeracaoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GravaDBCLocal(NovaBaseVoran());
    ASSERT_EQ(dm.ConectarBaseDeDados(), 1);
  }
  void Sequencia(int valor) {
    dm.pDatabaseTolvex->ExecSQL("ALTER SEQUENCE NUMERO_PROXIMO_EXAME RESTART WITH " + QString::number(valor));
  }
  int Proxima() {
    const int proxima =
        dm.pDatabaseTolvex->Consulta("SELECT GEN_ID(NUMERO_PROXIMO_EXAME, 0) FROM RDB$DATABASE")
            .value(0)
            .value(0)
            .toInt() +
        1;
    return proxima;
  }
  RespondedorFila respostas;
  TpDataModuleTolvex dm;
};

TEST_F(NumeracaoTest, ProximoExame) {
  struct Caso {
    int contador, sequencia, exame, configuracao, proxima;
  };
  const std::vector<Caso> casos = {
      {1, 40, 41, 42, 42},       // fresh settings
      {500, 40, 500, 501, 501},  // database restored from an older copy
  };
  for (const Caso& caso : casos) {
    dm.ContadorExames = caso.contador;
    Sequencia(caso.sequencia);
    EXPECT_EQ(dm.ProximoNumeroExame(), caso.exame);
    EXPECT_EQ(Configuracao(), caso.configuracao);
    EXPECT_EQ(Proxima(), caso.proxima);
  }
}

TEST_F(NumeracaoTest, DesfazDevolveONumero) {
  dm.ContadorExames = 1;
  Sequencia(76);
  EXPECT_EQ(dm.ProximoNumeroExame(), 77);
  dm.DesfazNumeroExame();
  EXPECT_EQ(Configuracao(), 77);
  EXPECT_EQ(dm.ContadorExames, 76);
  EXPECT_EQ(dm.ProximoNumeroExame(), 77);

  // Another workstation drew a number in between: nothing is given back.
  dm.pDatabaseTolvex->Consulta("SELECT NEXT VALUE FOR NUMERO_PROXIMO_EXAME FROM RDB$DATABASE");
  dm.DesfazNumeroExame();
  EXPECT_EQ(dm.ContadorExames, 77);
  EXPECT_EQ(Configuracao(), 78);
  EXPECT_EQ(Proxima(), 79);
}

TEST_F(NumeracaoTest, AjustaNumeroExame) {
  struct Caso {
    int numero, proximaAntes, proximaDepois, configuracao;
  };
  const std::vector<Caso> casos = {
      {300, 120, 301, 301},
      {90, 120, 120, -1},    // below the sequence: nothing moves
      {120, 120, 121, 121},  // the very next number is taken too
  };
  for (const Caso& caso : casos) {
    TSettingsStore().DeleteKey("Geral", "ExameNumeroSequencial");
    Sequencia(caso.proximaAntes - 1);
    dm.AjustaNumeroExame(caso.numero);
    EXPECT_EQ(Proxima(), caso.proximaDepois) << caso.numero;
    EXPECT_EQ(Configuracao(), caso.configuracao) << caso.numero;
  }
}

TEST_F(NumeracaoTest, PacientesEProtocolosConsomemASequencia) {
  const int paciente = dm.ProximoNumeroPaciente();
  EXPECT_EQ(dm.ProximoNumeroPaciente(), paciente + 1);
  const int protocolo = dm.ProximoNumeroProtocolo();
  EXPECT_EQ(dm.ProximoNumeroProtocolo(), protocolo + 1);
}

}  // namespace
