#include <gtest/gtest.h>

#include "AmbienteBase.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"

namespace {

class ServicosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GravaDBCLocal(NovaBaseVoran());
    ASSERT_TRUE(dm.IniciaBaseDeDados());
  }
  void Protocolo(const QString& nome, int numero, const QString& ergometro) {
    dm.pDatabaseTolvex->ExecSQL("INSERT INTO PROTOCOLOS (NOME, NUMERO, ERGOMETRO) VALUES (?, ?, ?)",
                                {nome, numero, ergometro});
  }
  RespondedorFila respostas;
  TpDataModuleTolvex dm;
};

TEST_F(ServicosTest, ProtocoloAtivo) {
  EXPECT_EQ(dm.DefineProtocoloAtivo(0, 5), 0);  // no protocol at all
  Protocolo("Meu", 3, "Bicicleta");
  Protocolo("Bruce", 7, "Esteira");
  Protocolo("Outro", 9, "Esteira");
  struct Caso {
    int tipo, pedido, ativo;
  };
  for (const Caso& caso : std::vector<Caso>{{0, 9, 9},  // the requested one
                                            {0, 3, 7},  // of the other type: Bruce
                                            {0, 0, 7},  // none requested: Bruce
                                            {1, 3, 3},
                                            {1, 7, 3}})  // no Astrand: the first row
    EXPECT_EQ(dm.DefineProtocoloAtivo(caso.tipo, caso.pedido), caso.ativo) << caso.tipo << " " << caso.pedido;
}

TEST_F(ServicosTest, UsuarioEMascara) {
  EXPECT_FALSE(dm.NumeroUsuarioAtual().has_value());
  dm.pTableUsuarios.Append();
  dm.pTableUsuarios.FieldByName("NUMERO").SetAsInteger(4);
  dm.pTableUsuarios.FieldByName("NOME").SetAsString("Clínica");
  dm.pTableUsuarios.Post();
  EXPECT_EQ(dm.NumeroUsuarioAtual(), 4);
  ASSERT_TRUE(dm.EspacoMortoDaMascara(2).has_value());
  EXPECT_NEAR(*dm.EspacoMortoDaMascara(2), 47.0, 1e-6);
  EXPECT_FALSE(dm.EspacoMortoDaMascara(999).has_value());
  dm.DefineContadorExames(33);
  dm.DefineErgometro("Bicicleta");
  EXPECT_EQ(dm.ContadorExames, 33);
  EXPECT_EQ(dm.Ergometro, "Bicicleta");
}

}  // namespace

namespace {

TEST_F(ServicosTest, FormatosDosCampos) {
  dm.pTableExames.Append();
  dm.pTableExames.FieldByName("NUMEROEXAME").SetAsInteger(3);
  dm.pTableExames.FieldByName("TIPOEXAME").SetAsString("ERGOMETRIA");
  dm.pTableExames.Post();
  dm.pTableErgometrias.Open();
  dm.pTableErgometrias.Append();
  TClientDataSet& e = dm.pTableErgometrias;
  struct Caso {
    const char* campo;
    QVariant valor;
    QString texto;
  };
  for (const Caso& caso : std::vector<Caso>{{"PESO", 72.46, "72,5"},
                                            {"ESTATURA", 170.4, "170"},
                                            {"DISTANCIAPERCORRIDA", 1.5, "1,50"},
                                            {"DURACAODAPROVA", QTime(0, 12, 5), "00:12:05"},
                                            {"TEMPOMARCADOR1", QTime(0, 7, 9), "07:09"},
                                            {"IDADE", 40, "40"}}) {
    e.FieldByName(caso.campo).SetValue(caso.valor);
    EXPECT_EQ(e.FieldByName(caso.campo).DisplayText(), caso.texto) << caso.campo;
  }
  EXPECT_EQ(e.FieldByName("DURACAODAPROVA").EditMask, "!00:00:00;1;_");
  EXPECT_EQ(dm.pTablePacientes.FieldByName("DATANASCIMENTO").EditMask, "!99/99/0000;1;_");
  e.Cancel();
}

}  // namespace
