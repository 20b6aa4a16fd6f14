#include <gtest/gtest.h>

#include "AmbienteBase.h"
#include "DataModuleTolvex.h"
#include "TSQLConnection.h"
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
  Protocolo("Meu", 3, "Bicicleta");
  Protocolo("Bruce", 7, "Esteira");
  Protocolo("Outro", 9, "Esteira");
  Protocolo("Astrand", 2, "Esteira");
  struct Caso {
    int tipo, pedido, ativo;
  };
  for (const Caso& caso : std::vector<Caso>{{0, 9, 9},  // the requested one
                                            {0, 3, 7},  // of the other type: Bruce
                                            {0, 0, 7},  // none requested: Bruce
                                            {1, 3, 3},
                                            {1, 7, 3},   // no Astrand of its own: the type's first row
                                            {1, 2, 3}})  // never the other type's
    EXPECT_EQ(dm.DefineProtocoloAtivo(caso.tipo, caso.pedido), caso.ativo) << caso.tipo << " " << caso.pedido;
  dm.pDatabaseTolvex->ExecSQL("DELETE FROM PROTOCOLOS WHERE NOME = 'Bruce'");
  EXPECT_EQ(dm.DefineProtocoloAtivo(0, 0), 9);
}

// Names, types and numbers of the protocols in the database.
QList<QVariantList> ProtocolosGravados(TpDataModuleTolvex& dm) {
  return dm.pDatabaseTolvex->Consulta("SELECT NOME, ERGOMETRO, NUMERO FROM PROTOCOLOS ORDER BY NUMERO");
}

TEST_F(ServicosTest, TipoSemProtocolosRecebeOsDeFabrica) {
  ASSERT_TRUE(ProtocolosGravados(dm).isEmpty());
  const int ativo = dm.DefineProtocoloAtivo(0, 50);
  const auto gravados = ProtocolosGravados(dm);
  ASSERT_EQ(gravados.size(), 7);
  for (const QVariantList& linha : gravados) EXPECT_EQ(linha.value(1).toString(), "Esteira");
  EXPECT_EQ(gravados.first().value(0).toString(), "Bruce");
  EXPECT_EQ(ativo, gravados.first().value(2).toInt());
  const auto estagios = dm.pDatabaseTolvex->Consulta(
      "SELECT COUNT(*) FROM ESTAGIOS E JOIN PROTOCOLOS P ON P.NUMERO = E.NUMEROPROTOCOLO WHERE P.NOME = 'Bruce'");
  EXPECT_EQ(estagios.first().value(0).toInt(), 7);
  EXPECT_FALSE(dm.pTableProtocolos.Filtered());
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
  // Committed: nothing pending, and another connection sees every row.
  EXPECT_FALSE(dm.pDatabaseTolvex->InTransaction());
  EXPECT_FALSE(dm.pTableProtocolos.UpdatesPending());
  EXPECT_FALSE(dm.pTableEstagios.UpdatesPending());
  TSQLConnection outra;
  outra.Params = dm.pDatabaseTolvex->Params;
  outra.Open();
  EXPECT_EQ(outra.Consulta("SELECT COUNT(*) FROM ESTAGIOS").value(0).value(0).toInt(),
            dm.pDatabaseTolvex->Consulta("SELECT COUNT(*) FROM ESTAGIOS").value(0).value(0).toInt());
  EXPECT_EQ(outra.Consulta("SELECT COUNT(*) FROM PROTOCOLOS").value(0).value(0).toInt(), 7);
}

TEST_F(ServicosTest, RestauracaoDeFabricaSoDoTipo) {
  dm.RestauraProtocolosDeFabrica(1);
  const int ciclo = ProtocolosGravados(dm).size();
  ASSERT_EQ(ciclo, 3);
  Protocolo("Caminhada", 40, "Esteira");
  dm.pTableProtocolos.Close();
  dm.pTableProtocolos.Open();
  dm.FiltraProtocolos(0);
  dm.RestauraProtocolosDeFabrica(0);
  EXPECT_TRUE(dm.pTableProtocolos.Filtered());
  const auto gravados = ProtocolosGravados(dm);
  QStringList ciclos, esteiras;
  int maiorCiclo = 0, menorEsteira = 1 << 30;
  for (const QVariantList& l : gravados) {
    if (l.value(1).toString() == "Bicicleta") {
      ciclos << l.value(0).toString();
      maiorCiclo = std::max(maiorCiclo, l.value(2).toInt());
    } else {
      esteiras << l.value(0).toString();
      menorEsteira = std::min(menorEsteira, l.value(2).toInt());
    }
  }
  EXPECT_EQ(ciclos, (QStringList{"Astrand", "Balke (masculino)", "Balke (feminino)"}));
  EXPECT_EQ(esteiras.size(), 7);
  EXPECT_FALSE(esteiras.contains("Caminhada"));
  EXPECT_EQ(menorEsteira, maiorCiclo + 1);  // numbering goes on above every protocol that was left
  EXPECT_EQ(dm.DefineProtocoloAtivo(0, -1), menorEsteira);
}

TEST_F(ServicosTest, ExameGuardaNomeDeProtocoloInteiro) {
  for (const QString& nome : {QString("Balke (masculino)"), QString(20, 'P')}) {
    dm.pDatabaseTolvex->ExecSQL("DELETE FROM ERGOMETRIAS");
    dm.pDatabaseTolvex->ExecSQL("INSERT INTO ERGOMETRIAS (NUMEROEXAME, PROTOCOLO) VALUES (1, ?)", {nome});
    EXPECT_EQ(dm.pDatabaseTolvex->Consulta("SELECT PROTOCOLO FROM ERGOMETRIAS").value(0).value(0).toString(), nome);
  }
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
