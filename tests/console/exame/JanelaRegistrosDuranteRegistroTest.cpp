/*
 * Runs the console against a simulated ECG module and a PDF printer, once per row of the parameter
 * table at the end, and drives the records viewer through a scripted modal step. The startup hook
 * performs the exam and leaves its findings in locals captured by reference; most checks on them
 * come after EntradaVoran returns. Order matters: a reference record is stored first, the optional
 * second one is held back before the viewer opens, and it is released and counted before the exam
 * is saved and its rows are read back.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <optional>

#include "../AmbienteConsole.h"
#include "../PassosExame.h"
#include "CommonFolders.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "Espera.h"
#include "FrmMedidas.h"
#include "Impressoras.h"
#include "RespostaModal.h"
#include "SimModuloUSB.h"
#include "TErgometria.h"
#include "TSQLConnection.h"
#include "TestEnv.h"
#include "TrabalhoSaida.h"
#include "frmImpressaoRegistros.h"
#include "frmRegistros.h"
#include "main.h"

namespace {

enum class Acao { Esc, Sair, Imprimir, Figura, Laudo, Medidas };

// One row of the test table; nome becomes the last part of the test's name, so it must be unique
// and hold only characters GoogleTest accepts there.
struct CasoJanelaRegistros {
  const char* nome;
  Acao acao;
  bool pendente;  // a record still taking its samples when the viewer acts
};

class JanelaRegistrosDuranteRegistro : public ::testing::TestWithParam<CasoJanelaRegistros> {};

}  // namespace

// "Registros" opened in exercise, beside a record still taking its samples (the acquisition's word that it
// is complete held back) or with every record stored, and left by Esc or "Sair", or used for "Imprimir"
// (the current record), "Figura", "Laudo" or "Medidas" before the record completes: every record is
// stored whole, with no database error, and what was asked is printed, saved or measured on the record
// shown.
TEST_P(JanelaRegistrosDuranteRegistro, RegistrosGravadosInteiros) {
  const CasoJanelaRegistros caso = GetParam();
  PastasNovas pastas;
  FimServicosEImpressora fim;
  GravaBaseExameSimples("Paciente Registros", 70);
  auto backend = std::make_unique<TBackendImpressaoPdf>(
      QList<TImpressoraPdf>{{"Laser Recepção", TestEnv::NovaPasta(), 300, QPoint(25, 40)}});
  // Taken before the move below gives the backend away, because the test still needs it to count
  // the PDF files.
  TBackendImpressaoPdf* pdf = backend.get();
  TImpressora::Instancia().InstalaBackend(std::move(backend));
  const QString figura = TestEnv::NovaPasta() + "/registro.jpg";
  SimModuloUSB modulo(ModuloRapido());
  modulo.TocaEcg({});
  RespondedorFila respostas;
  int exame = 0, antes = 0, medido = 0;
  // Starts at -1 so that a run stopped before the count cannot pass for one that printed nothing.
  qsizetype impressos = -1;
  bool pendente = false;
  QList<QVariantList> registros;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    ComecaExame(janela);
    ASSERT_EQ(janela.Fase, 30);
    // On-line printing would add a PDF for a completing record and spoil the count of what the
    // viewer printed.
    janela.findChild<QCheckBox*>("pCheckBoxImpressaoOnLine")->setChecked(false);
    EsperaRegistroDeRepouso(janela);
    exame = pErgometria->GetNumeroExame();
    // Counted after the wait for the resting record, so the records made below are numbered from
    // antes + 1.
    antes = pDataModuleTolvex->pTableRegistros.RecordCount();
    GravaRegistroLongo(janela, antes + 1);  // the reference
    const int total = antes + (caso.pendente ? 2 : 1);
    std::optional<RegistroRetido> retido;
    if (caso.pendente) {
      // The hold is in place before the click, so the new record cannot complete ahead of the
      // viewer's action.
      retido.emplace(&janela);
      janela.findChild<QPushButton*>("pBotaoRegistroLongo")->click();
    }
    auto* contagem = janela.findChild<QLabel*>("pPanelNumRegistros");
    // Lets the held record go and waits for the console's counter to reach the total. It may run
    // twice in a case: resetting an empty optional does nothing, and the second wait finds the
    // count already there.
    const auto completa = [&] {
      retido.reset();
      EXPECT_TRUE(EsperaAte([&] { return contagem->text() == QString::number(total); }, 15000));
    };
    const qsizetype pdfsAntes = pdf->Arquivos().size();
    RoteiroModal roteiro({[&](QWidget* w) {
      auto* r = dynamic_cast<TpFrmRegistros*>(w);
      ASSERT_NE(r, nullptr);
      // Read before any button is used: a record still being taken leaves the table in insert
      // state. The check after the run uses this to prove that the case met the state it is named
      // for.
      pendente = pDataModuleTolvex->pTableRegistros.State() == TDataSetState::dsInsert;
      // The last record stored shown, wherever the viewer opened.
      while (r->pToolbarButtonProximo->isEnabled()) r->pToolbarButtonProximo->click();
      switch (caso.acao) {
        case Acao::Esc:
          QTest::keyClick(r, Qt::Key_Escape);
          // Esc and "Sair" leave with the record still held; the call to completa after the menu
          // action releases it.
          return;
        case Acao::Sair:
          r->pToolbarButtonSair->click();
          return;
        case Acao::Imprimir: {
          // Armed before the click that opens the dialog, and kept in this scope until that click
          // returns.
          const RespostaModal atual = RespondeA<TpFrmImpressaoRegistros>([](TpFrmImpressaoRegistros* d) {
            d->pRadioAtual->click();
            d->pBotaoOK->click();
          });
          r->pToolbarButtonImprimir->click();
          break;
        }
        case Acao::Figura: {
          RespostaTeste arquivo;
          arquivo.texto = figura;
          // The file name is queued first, since the export asks for it during the click.
          respostas.Responde(arquivo);
          r->pToolbarButtonExportar->click();
          break;
        }
        case Acao::Laudo:
          r->pToolbarButtonLaudo->click();
          break;
        case Acao::Medidas: {
          const RespostaModal medidas = RespondeA<TpFrmMedidas>([&](TpFrmMedidas* m) {
            medido = m->RegistroMedido;
            m->pToolbarButtonSair->click();
          });
          r->pToolbarButtonMedidas->click();
          break;
        }
      }
      // The record completes while the viewer is still open; then it is left.
      completa();
      r->pToolbarButtonSair->click();
    }});
    janela.Acao("pMenuItemRegistros")->trigger();
    EXPECT_EQ(roteiro.Executados(), 1);
    completa();
    // Output may still be in progress after the viewer closes, so the files are counted only once
    // no job remains.
    EXPECT_TRUE(EsperaAte([] { return !TTrabalhoSaida::EmAndamento(); }, 30000));
    impressos = pdf->Arquivos().size() - pdfsAntes;
    if (JanelasConsole().FechaLaudo) JanelasConsole().FechaLaudo();
    SalvaExame(janela, respostas);
    registros = pDataModuleTolvex->pDatabaseTolvex->Consulta(
        "SELECT FC, OCTET_LENGTH(AMOSTRAS), OCTET_LENGTH(MEDIAS) FROM REGISTROS WHERE NUMEROEXAME = ? "
        "ORDER BY NUMEROREGISTRO",
        {exame});
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  // The window hooks are global; clearing them keeps this case's from reaching the next test.
  JanelasConsole() = {};
  EXPECT_EQ(pendente, caso.pendente) << "the record was not pending as the viewer acted";
  for (const QString& texto : respostas.Textos())
    EXPECT_FALSE(texto.contains("Erro na Base de Dados")) << texto.toStdString();
  QFile log(PastaDadosVoran() + "/VORANFB.LOG");
  if (log.open(QIODevice::ReadOnly)) {
    EXPECT_TRUE(log.readAll().trimmed().isEmpty());
  }
  // Guards the indexing below. With antes = 1, a pending case needs 3 rows: index 1 is the
  // reference and index 2 the record that was held.
  ASSERT_EQ(registros.size(), antes + (caso.pendente ? 2 : 1));
  const QVariantList& referencia = registros[antes];
  for (qsizetype i = antes; i < registros.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i + 1));
    EXPECT_FALSE(registros[i][0].isNull()) << "FC";
    // Stored sizes are compared with the reference's, so a record cut short by the viewer's action
    // shows up as a different length.
    EXPECT_EQ(registros[i][1], referencia[1]) << "samples";
    EXPECT_EQ(registros[i][2], referencia[2]) << "averages";
  }
  EXPECT_EQ(impressos, caso.acao == Acao::Imprimir ? 1 : 0) << "PDF files printed";
  if (caso.acao == Acao::Medidas) {
    // In a pending case the held record would be antes + 2, so this also shows that the viewer
    // stayed on the last one stored.
    EXPECT_EQ(medido, antes + 1) << "the record measured is the one shown";
  }
  if (caso.acao == Acao::Figura) {
    // QFileInfo gives size 0 for a file that does not exist, so a picture never written fails here
    // too.
    EXPECT_GT(QFileInfo(figura).size(), 0) << "the picture saved";
  }
}

// Each of the six actions runs twice, with the record held and with every record stored.
INSTANTIATE_TEST_SUITE_P(Acoes, JanelaRegistrosDuranteRegistro,
                         ::testing::Values(CasoJanelaRegistros{"EscPendente", Acao::Esc, true},
                                           CasoJanelaRegistros{"EscGravado", Acao::Esc, false},
                                           CasoJanelaRegistros{"SairPendente", Acao::Sair, true},
                                           CasoJanelaRegistros{"SairGravado", Acao::Sair, false},
                                           CasoJanelaRegistros{"ImprimirPendente", Acao::Imprimir, true},
                                           CasoJanelaRegistros{"ImprimirGravado", Acao::Imprimir, false},
                                           CasoJanelaRegistros{"FiguraPendente", Acao::Figura, true},
                                           CasoJanelaRegistros{"FiguraGravado", Acao::Figura, false},
                                           CasoJanelaRegistros{"LaudoPendente", Acao::Laudo, true},
                                           CasoJanelaRegistros{"LaudoGravado", Acao::Laudo, false},
                                           CasoJanelaRegistros{"MedidasPendente", Acao::Medidas, true},
                                           CasoJanelaRegistros{"MedidasGravado", Acao::Medidas, false}),
                         [](const auto& info) { return std::string(info.param.nome); });
