/*
 * Leaves the anamnesis window in four different ways while a long record is still pending, and
 * checks what the database then holds for the record and the weight. The AoIniciar hook acts
 * inside the running console: it stores a reference record, holds the next one back, answers the
 * window, releases the record, saves the exam and reads the rows into locals of the test. The
 * stored values are judged after EntradaVoran returns, by comparing the held record with the
 * reference.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <optional>

#include "../AmbienteConsole.h"
#include "../PassosExame.h"
#include "CommonFolders.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "Espera.h"
#include "RespostaModal.h"
#include "SimModuloUSB.h"
#include "TErgometria.h"
#include "TSQLConnection.h"
#include "frmAnamnese.h"
#include "main.h"

namespace {

enum class Saida { Esc, Cancelar, OKSemMudar, OKComPeso };

struct CasoAnamnese {
  // Becomes the last part of the generated test name, so it must be unique and hold just letters,
  // digits or underscores.
  const char* nome;
  Saida saida;
};

class AnamneseDuranteRegistro : public ::testing::TestWithParam<CasoAnamnese> {};

}  // namespace

// A long record not yet stored (the acquisition's word that it is complete held back) when "Anamnese e
// Indicação" is opened in exercise and left: the record is stored whole once that word comes, with no
// database error, and what the anamnesis kept is stored with the exam.
TEST_P(AnamneseDuranteRegistro, RegistroGravadoInteiro) {
  const CasoAnamnese caso = GetParam();
  PastasNovas pastas;
  FimServicosEImpressora fim;
  GravaBaseExameSimples("Paciente Anamnese", 70);
  SimModuloUSB modulo(ModuloRapido());
  modulo.TocaEcg({});
  JanelasConsole().Anamnese = {};  // the real anamnesis; the new exam's one is answered below
  RespondedorFila respostas;
  int exame = 0, antes = 0;
  bool pendente = false;
  QList<QVariantList> registros, peso;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    ComecaExameComAnamnese(janela, 70);
    ASSERT_EQ(janela.Fase, 30);
    EsperaRegistroDeRepouso(janela);
    exame = pErgometria->GetNumeroExame();
    // Also the index of the reference in the rows read back in record order: with 1 record stored
    // so far, the reference is row 1 and the held record row 2.
    antes = pDataModuleTolvex->pTableRegistros.RecordCount();
    GravaRegistroLongo(janela, antes + 1);  // the reference
    std::optional<RegistroRetido> retido(std::in_place, &janela);
    janela.findChild<QPushButton*>("pBotaoRegistroLongo")->click();
    // Set up before the trigger, because the window has to be answered while trigger() is still
    // running.
    RoteiroModal roteiro({[&](QWidget* w) {
      auto* a = dynamic_cast<TpFrmAnamnese*>(w);
      ASSERT_NE(a, nullptr);
      // Read before the window is left; dsInsert means the held record is still an unposted row.
      pendente = pDataModuleTolvex->pTableRegistros.State() == TDataSetState::dsInsert;
      switch (caso.saida) {
        case Saida::Esc:
          QTest::keyClick(a, Qt::Key_Escape);
          break;
        case Saida::Cancelar:
          a->pBotaoCancelar->click();
          break;
        case Saida::OKSemMudar:
          a->pBotaoOk->click();
          break;
        case Saida::OKComPeso:
          // The weight goes straight into the dataset field and not through an edit control, so
          // the changed flag is set by hand before OK.
          pDataModuleTolvex->pTableErgometrias.FieldByName("PESO").SetAsFloat(81);
          a->AnamneseAlterada = true;
          a->pBotaoOk->click();
          break;
      }
    }});
    janela.Acao("pMenuItemAnamneseIndicacao")->trigger();
    EXPECT_EQ(roteiro.Executados(), 1);
    retido.reset();
    auto* contagem = janela.findChild<QLabel*>("pPanelNumRegistros");
    EXPECT_TRUE(EsperaAte([&] { return contagem->text() == QString::number(antes + 2); }, 15000));
    SalvaExame(janela, respostas);
    // Sizes are enough here: a record stored before its signal was complete would have blobs of
    // another length than the reference.
    registros = pDataModuleTolvex->pDatabaseTolvex->Consulta(
        "SELECT FC, OCTET_LENGTH(AMOSTRAS), OCTET_LENGTH(MEDIAS) FROM REGISTROS WHERE NUMEROEXAME = ? "
        "ORDER BY NUMEROREGISTRO",
        {exame});
    peso = pDataModuleTolvex->pDatabaseTolvex->Consulta("SELECT PESO FROM ERGOMETRIAS WHERE NUMEROEXAME = ?",
                                                        {exame});
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_TRUE(pendente) << "the record was not pending when the anamnesis was left";
  for (const QString& texto : respostas.Textos())
    EXPECT_FALSE(texto.contains("Erro na Base de Dados")) << texto.toStdString();
  QFile log(PastaDadosVoran() + "/VORANFB.LOG");
  // A missing log counts as no error; one that exists must be blank.
  if (log.open(QIODevice::ReadOnly)) {
    EXPECT_TRUE(log.readAll().trimmed().isEmpty());
  }
  ASSERT_EQ(registros.size(), antes + 2);
  const QVariantList& referencia = registros[antes];
  const QVariantList& tomado = registros[antes + 1];
  EXPECT_FALSE(tomado[0].isNull()) << "FC";
  EXPECT_EQ(tomado[1], referencia[1]) << "samples";
  EXPECT_EQ(tomado[2], referencia[2]) << "averages";
  ASSERT_EQ(peso.size(), 1);
  EXPECT_DOUBLE_EQ(peso[0][0].toDouble(), caso.saida == Saida::OKComPeso ? 81 : 70);
}

INSTANTIATE_TEST_SUITE_P(Saidas, AnamneseDuranteRegistro,
                         ::testing::Values(CasoAnamnese{"Esc", Saida::Esc},
                                           CasoAnamnese{"Cancelar", Saida::Cancelar},
                                           CasoAnamnese{"OKSemMudar", Saida::OKSemMudar},
                                           CasoAnamnese{"OKComPeso", Saida::OKComPeso}),
                         [](const auto& info) { return std::string(info.param.nome); });
