#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <array>
#include <cmath>
#include <memory>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "../EntradaLimitada.h"
#include "../PassosExame.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "Espera.h"
#include "ExportacaoGas.h"
#include "Impressoras.h"
#include "ModosConsole.h"
#include "RespostaModal.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimTeem.h"
#include "TEletro.h"
#include "TErgometria.h"
#include "TGrafico.h"
#include "TSerializacaoDeExame.h"
#include "TSQLConnection.h"
#include "TestEnv.h"
#include "dvlGraph.h"
#include "frmResolucaoDeConflitoDePaciente.h"
#include "main.h"

namespace {

// The columns of a gas row the ECG and the pressures give, as stored (NULL: an invalid QVariant).
const QStringList ColunasDoEletro = {"FC", "VO2HR", "STMM", "STMV", "DP"};

QList<QVariantList> NaoMedidoLinhas(int exame) {
  return pDataModuleTolvex->pDatabaseTolvex->Consulta(
      "SELECT NUMEROAMOSTRA, TEMPO, " + ColunasDoEletro.join(", ") +
          " FROM AMOSTRASGAS WHERE NUMEROEXAME = ? ORDER BY NUMEROAMOSTRA",
      {exame});
}

bool NaoMedidoSemEletro(TpJanelaMonitorECG& janela) {
  janela.pWatchdogTimer();
  return janela.findChild<QLabel*>("pLabelEletroSemDados")->isVisibleTo(&janela);
}

}  // namespace

// A cardiopulmonary exam with the TEEM 100 measuring from the start: two samples before any beat (a flat
// ECG), one with the heart rate and ST but before the first pressure, one after it, one in an ECG silence,
// one after the silence. The samples store no heart rate, VO2/FC, ST or double product that was not
// measured (NULL, never 0 or an older value); the VO2/FC panel is empty and the FC, VO2/FC and STY graphs
// draw no point there; the printed "Tabela de Dados Metabólicos" and the export leave those cells empty; a
// marker on such a sample takes no heart rate nor double product, nor does the threshold it gives; and an
// exam file carries the rows out and in unchanged.
TEST(AmostrasNaoMedidas, SoOQueOEletroMediuVaiParaAAmostra) {
  PastasNovas pastas;
  GravaBaseExameSimples("Paciente Nao Medido", 75);
  TSettingsStore(TSettingsStore::ChavePrincipal).WriteInteger("Geral", "Porta Analisador", 6);
  SimModuloUSB modulo(ModuloRapido());
  modulo.TocaFonte([] { return std::array<int, 9>{}; });  // a flat line: no beat, no averaged beat
  SimTeem teem(false);
  ASSERT_TRUE(teem.LigaPorta(6));
  RespondedorFila respostas;
  const QString pasta = TestEnv::NovaPasta();
  auto* pdf = new TBackendImpressaoPdf(pasta);
  TImpressora::Instancia().InstalaBackend(std::unique_ptr<TBackendImpressao>(pdf));

  int exame = 0, conflitos = 0;
  QList<QVariantList> gravadas, importadas;
  QList<int> semFC, semST, semDP;  // samples (1-based) not measured, as the ECG and the pressures went
  QMap<QString, QString> graficos;   // graph: X of the points drawn at samples without a value
  QStringList exportadas, impressas, paineisVO2FC;
  QVariantMap marcador;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    ComecaExame(janela);
    exame = pErgometria->GetNumeroExame();
    ASSERT_NE(janela.Eletro(), nullptr) << "the simulated module was not found";
    ASSERT_TRUE(EsperaAte([&] { return janela.Eletro()->AmostrasProcessadas() >= 600; }, 15000));
    teem.Comeca();
    ASSERT_TRUE(EsperaAte([&] { return janela.RelogioGasAtivo; }, 5000));
    if (!janela.CronometroRodando()) QTest::keyClick(&janela, Qt::Key_F1);
    TClientDataSet& amostras = pDataModuleTolvex->pTableAmostrasGas;
    const auto amostra = [&](int n) {
      for (int s = 0; s < 6; ++s) Tica(janela);
      teem.EnviaQuadro(100 + 10 * n, 90 + 10 * n, 3000);
      ASSERT_TRUE(EsperaAte([&] { return amostras.RecordCount() == n; }, 10000)) << "sample " << n;
      paineisVO2FC << qobject_cast<QLabel*>(janela.Controle("pPanelVO2FC"))->text();
    };
    const auto medindo = [&] {
      janela.pWatchdogTimer();
      return !janela.findChild<QLabel*>("pLabelFC")->text().isEmpty() && !std::isnan(janela.NivelSTDoCanalRitmo());
    };
    amostra(1);
    amostra(2);
    semFC << 1 << 2, semST << 1 << 2, semDP << 1 << 2;
    modulo.TocaEcg({});
    ASSERT_TRUE(EsperaAte(medindo, 20000)) << "no heart rate or ST level measured";
    amostra(3);
    janela.findChild<QLineEdit*>("pEditPAS")->setText("150");
    QTest::keyClick(&janela, Qt::Key_F6);  // the pressure goes to sample 3 with its double product
    amostra(4);
    modulo.Trava(true);
    ASSERT_TRUE(EsperaAte([&] { return NaoMedidoSemEletro(janela); }, 10000));
    amostra(5);
    semFC << 5, semST << 5;
    modulo.Trava(false);
    ASSERT_TRUE(EsperaAte([&] { return !NaoMedidoSemEletro(janela) && medindo(); }, 20000));
    amostra(6);
    teem.EnviaParada();
    ASSERT_TRUE(EsperaAte([&] { return !janela.RelogioGasAtivo; }, 5000));

    // The live metabolic graphs.
    QList<double> tempos;
    for (amostras.First(); !amostras.Eof(); amostras.Next()) tempos << amostras.FieldByName("TEMPO").AsFloat();
    const std::pair<const char*, const QList<int>*> series[] = {
        {"pSLGgraphFCPAMet", &semFC}, {"pSLGgraphVO2FCMet", &semFC}, {"pSLGgraphSTMet", &semST}};
    for (int i = 0; i < TpJanelaMonitorECG::GraficoCentral; ++i) {
      TdvlGraph* g = janela.Grafico(i)->Grafico;
      for (const auto& [nome, lacunas] : series) {
        if (g->objectName() != nome) continue;
        QStringList achados;
        for (const double x : XDesenhados(g))
          for (const int n : *lacunas)
            if (std::abs(x - tempos[n - 1]) < 1e-4) achados << QString::number(x);
        graficos[nome] = achados.join(' ');
      }
    }

    // The markers (Ctrl+F1) placed on samples 2, 3 and 6; marker 1 gives the threshold, marker 3 the maximum.
    QTest::keyClick(&janela, Qt::Key_F1, Qt::ControlModifier);
    const TClientDataSet& erg = pDataModuleTolvex->pTableErgometrias;
    for (const char* coluna : {"POSICAOMARCADOR1", "FCMARCADOR1", "DPMARCADOR1", "FCLAAVAL", "DPLAAVAL",
                               "FCMARCADOR3", "FCMAXAVAL"})
      marcador[coluna] = erg.FieldByName(coluna).IsNull() ? QVariant() : QVariant(erg.FieldByName(coluna).AsFloat());

    janela.MudaModo(MODO_FINALIZADO);

    // The export and the printed tables.
    const QString arquivo = pasta + "/dados.txt";
    QString erro;
    ASSERT_TRUE(ExportaAmostrasGas(arquivo, amostras, {}, erro)) << erro.toStdString();
    QFile exportado(arquivo);
    ASSERT_TRUE(exportado.open(QIODevice::ReadOnly));
    exportadas = QString::fromLatin1(exportado.readAll()).split("\r\n", Qt::SkipEmptyParts).mid(1);
    impressas = LinhasImpressasTabelaMetabolica(*pdf);

    // The exam file, written from the finished exam and read back as a new exam of the same patient.
    const QString exameArquivo = pasta + "/exame.tcp";
    if (!pDataModuleTolvex->pTableRitmo.IsEmpty()) respostas.Responde(IDNO);
    const auto transfere = [](int operacao, const QString& caminho) {
      TSerializacaoDeExame s(operacao, *pDataModuleTolvex);
      pDataModuleTolvex->Protege(nullptr, [&] { s.Executa(caminho); });
      return s.Sucesso;
    };
    EXPECT_TRUE(transfere(0, exameArquivo));
    SalvaExame(janela, respostas);
    gravadas = NaoMedidoLinhas(exame);
    RoteiroModal vincula({[&](QWidget* w) {
      if (auto* d = dynamic_cast<TfrmResolucaoDeConflitoDePaciente*>(w)) d->Ok->click();
    }});
    EXPECT_TRUE(transfere(1, exameArquivo));
    conflitos = vincula.Executados();
    const QList<QVariantList> outros = pDataModuleTolvex->pDatabaseTolvex->Consulta(
        "SELECT NUMEROEXAME FROM EXAMES WHERE NUMEROEXAME <> ?", {exame});
    if (outros.size() == 1) importadas = NaoMedidoLinhas(outros[0][0].toInt());
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  TImpressora::Instancia().InstalaBackend(nullptr);

  // Stored: NULL where nothing was measured, a measured value (never 0) elsewhere.
  ASSERT_EQ(gravadas.size(), 6);
  for (const QVariantList& linha : gravadas) {
    const int n = linha[0].toInt();
    for (int c = 0; c < ColunasDoEletro.size(); ++c) {
      const QString& coluna = ColunasDoEletro[c];
      const QList<int>& nulas = coluna == "DP" ? semDP : coluna.startsWith("ST") ? semST : semFC;
      const QVariant& v = linha[2 + c];
      EXPECT_EQ(v.isNull(), nulas.contains(n)) << "sample " << n << " " << coluna.toStdString() << " "
                                               << v.toString().toStdString();
      if (!v.isNull() && coluna != "STMM" && coluna != "STMV") {
        EXPECT_GT(v.toDouble(), 0) << n << " " << coluna.toStdString();
      }
    }
  }
  ASSERT_EQ(paineisVO2FC.size(), 6);
  for (int n = 1; n <= 6; ++n)
    EXPECT_EQ(paineisVO2FC[n - 1].isEmpty(), semFC.contains(n)) << n << " " << paineisVO2FC[n - 1].toStdString();
  for (const auto& [nome, achados] : graficos.asKeyValueRange()) EXPECT_EQ(achados.toStdString(), "") << nome.toStdString();
  EXPECT_EQ(graficos.size(), 3);

  // The marker on sample 2 and the threshold it gives hold no heart rate nor double product.
  EXPECT_EQ(marcador.value("POSICAOMARCADOR1").toInt(), 2);
  for (const char* coluna : {"FCMARCADOR1", "DPMARCADOR1", "FCLAAVAL", "DPLAAVAL"})
    EXPECT_TRUE(marcador.value(coluna).isNull()) << coluna << " " << marcador.value(coluna).toString().toStdString();
  EXPECT_GT(marcador.value("FCMARCADOR3").toDouble(), 0);
  EXPECT_EQ(marcador.value("FCMAXAVAL"), marcador.value("FCMARCADOR3"));

  // Export: FC (3rd field), DP (6th) and VO2/FC (16th) empty where not measured.
  ASSERT_EQ(exportadas.size(), 6);
  for (int n = 1; n <= 6; ++n) {
    const QStringList campos = exportadas[n - 1].split(';');
    ASSERT_EQ(campos.size(), 19) << n;
    EXPECT_EQ(campos[2].trimmed().isEmpty(), semFC.contains(n)) << n << " FC '" << campos[2].toStdString() << "'";
    EXPECT_EQ(campos[15].trimmed().isEmpty(), semFC.contains(n)) << n << " VO2/FC '" << campos[15].toStdString() << "'";
    EXPECT_EQ(campos[5].trimmed().isEmpty(), semDP.contains(n)) << n << " DP '" << campos[5].toStdString() << "'";
  }

  // Printed tables: the rows without a heart rate miss their FC and VO2/FC cells ("Tabela de Dados
  // Metabólicos", where no cell prints 0) or their FC cell (the continued table).
  ASSERT_EQ(impressas.size(), 12) << impressas.join('\n').toStdString();
  for (const int tabela : {0, 1}) {
    const QStringList linhas = impressas.mid(6 * tabela, 6);
    qsizetype maisCampos = 0;
    for (const QString& linha : linhas) maisCampos = std::max(maisCampos, linha.split(' ').size());
    for (int n = 1; n <= 6; ++n) {
      const QStringList campos = linhas[n - 1].split(' ');
      EXPECT_EQ(campos.size(), maisCampos - (semFC.contains(n) ? 2 - tabela : 0)) << linhas[n - 1].toStdString();
      if (tabela > 0) continue;
      for (const char* zero : {"0", "0,0", "0,00"}) EXPECT_FALSE(campos.contains(zero)) << linhas[n - 1].toStdString();
    }
  }

  // The exam file round trip keeps every value and every value not measured.
  EXPECT_EQ(conflitos, 1);
  ASSERT_EQ(importadas.size(), gravadas.size());
  for (int i = 0; i < gravadas.size(); ++i)
    for (int c = 2; c < gravadas[i].size(); ++c) {
      EXPECT_EQ(importadas[i][c].isNull(), gravadas[i][c].isNull()) << i + 1 << " " << c;
      if (!gravadas[i][c].isNull()) {
        EXPECT_NEAR(importadas[i][c].toDouble(), gravadas[i][c].toDouble(), 1e-4);
      }
    }
}
