#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "../AmbienteConsole.h"
#include "../PassosExame.h"
#include "CommonFolders.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "Espera.h"
#include "Impressoras.h"
#include "RespostaModal.h"
#include "SettingsStore.h"
#include "SimModuloUSB.h"
#include "TErgometria.h"
#include "TSQLConnection.h"
#include "TestEnv.h"
#include "TrabalhoSaida.h"
#include "frmImpressao.h"
#include "main.h"

namespace {

constexpr int RegistrosAntes = 3;

enum class Trabalho { Imprimir, RegistroOnLine };
enum class Momento { PrimeiroPonto, MeioDoTrabalho, SilencioDoModulo };

struct Resultado {
  int pontos = 0;                // points where the job let events through
  bool pedido = false;           // the record was asked inside the job
  QString contador;              // the console's record counter at the end
  int antes = -1;                // rows before the print
  int linhas = -1;               // rows of the records table at the end
  QList<QVariantList> gravados;  // FC, samples and averages of each stored row
  QStringList mensagens;         // what the program said
  QString registroErros;         // the database error log
};

// An exam in exercise with records 1..3, then the console's "Imprimir" of its records or the on-line print
// of a fourth; at the point asked for (0: none) the exam's clock reaches the stage's end, which asks a
// record (the module silent from then until half the job's points when so asked), without waiting for it.
Resultado Roda(Trabalho trabalho, Momento momento, int ponto, int pontosReferencia) {
  PastasNovas pastas;
  FimServicosEImpressora fim;
  GravaBaseExameSimples("Paciente Registro", 70);
  ImprimeSoDadosDoExame();
  TSettingsStore(TSettingsStore::ChavePrincipal).WriteBool("Impressao", "Registros", true);
  // Automatic records on, as by default.
  TSettingsStore(TSettingsStore::ChavePrincipal).WriteBool("Registro", "RegistroAutomaticoAtivo", true);
  auto backend = std::make_unique<TBackendImpressaoPdf>(
      QList<TImpressoraPdf>{{"Laser Recepção", TestEnv::NovaPasta(), 300, QPoint(25, 40)}});
  TBackendImpressaoPdf* pdf = backend.get();
  TImpressora::Instancia().InstalaBackend(std::move(backend));
  SimModuloUSB modulo(ModuloRapido());
  modulo.TocaEcg({});
  RespondedorFila respostas;
  Resultado r;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    ComecaExame(janela);
    ASSERT_EQ(janela.Fase, 30);
    ASSERT_TRUE(EsperaAte([&] { return janela.Eletro()->AmostrasProcessadas() >= 12 * 600; }, 15000));
    janela.findChild<QCheckBox*>("pCheckBoxImpressaoOnLine")->setChecked(false);
    EsperaRegistroDeRepouso(janela);
    const int repouso = pDataModuleTolvex->pTableRegistros.RecordCount();
    for (int n = 1; n <= RegistrosAntes; ++n) GravaRegistroLongo(janela, repouso + n);
    r.antes = repouso + RegistrosAntes + (trabalho == Trabalho::RegistroOnLine ? 1 : 0);
    const int exame = pErgometria->GetNumeroExame();
    TTrabalhoSaida::AoDeixarEventos = [&] {
      ++r.pontos;
      if (r.pontos == ponto) {
        if (momento == Momento::SilencioDoModulo) modulo.Trava(true);
        // The exam's clock ends the stage: its automatic record, as the exam's rules take it now.
        r.pedido = janela.findChild<QCheckBox*>("pCheckBoxRegistroAutomatico")->isChecked() &&
                   janela.findChild<QPushButton*>("pBotaoRegistroLongo")->isEnabled() &&
                   janela.findChild<QPushButton*>("pBotaoRegistroCurto")->isEnabled();
        janela.FimDoEstagio = 0;
        janela.OnTimerCronometro();
      }
      if (momento == Momento::SilencioDoModulo && r.pontos == std::max(ponto + 1, pontosReferencia / 2))
        modulo.Trava(false);
    };
    auto* contagem = janela.findChild<QLabel*>("pPanelNumRegistros");
    if (trabalho == Trabalho::Imprimir) {
      const RespostaModal imprime(
          [](QWidget* w) { return dynamic_cast<TpFrmImpressao*>(w) != nullptr; },
          [](QWidget* w) { dynamic_cast<TpFrmImpressao*>(w)->pBotaoImprimir->click(); });
      janela.Acao("pMenuItemImprimir")->trigger();
    } else {
      // A record printed on line as it completes.
      janela.findChild<QCheckBox*>("pCheckBoxImpressaoOnLine")->setChecked(true);
      janela.findChild<QPushButton*>("pBotaoRegistroLongo")->click();
      EXPECT_TRUE(EsperaAte([&] { return !pdf->Arquivos().isEmpty(); }, 15000));
    }
    EXPECT_FALSE(pdf->Arquivos().isEmpty());
    modulo.Trava(false);
    EsperaAte([&] { return contagem->text() == QString::number(r.antes + (r.pedido ? 1 : 0)); }, 15000);
    // The print of that record, if any, is out too.
    EXPECT_TRUE(EsperaAte([] { return !TTrabalhoSaida::EmAndamento(); }, 30000));
    QCoreApplication::processEvents();
    TTrabalhoSaida::AoDeixarEventos = {};
    r.contador = contagem->text();
    r.linhas = pDataModuleTolvex->pTableRegistros.RecordCount();
    SalvaExame(janela, respostas);
    r.gravados = pDataModuleTolvex->pDatabaseTolvex->Consulta(
        "SELECT NUMEROREGISTRO, FC, OCTET_LENGTH(AMOSTRAS), OCTET_LENGTH(MEDIAS) FROM REGISTROS "
        "WHERE NUMEROEXAME = ? ORDER BY NUMEROREGISTRO",
        {exame});
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  r.mensagens = respostas.Textos();
  QFile log(PastaDadosVoran() + "/VORANFB.LOG");
  if (log.open(QIODevice::ReadOnly)) r.registroErros = QString::fromUtf8(log.readAll());
  return r;
}

}  // namespace

// A record asked by the exam's clock while the console's "Imprimir" or an on-line record print prints the
// records of an exam in exercise (at the job's first event point, half way through its records, or while
// the module is silent): it is stored whole, with no database error, and the counter shows the rows stored.
TEST(RegistroDuranteImpressao, GravadoInteiro) {
  for (const Trabalho trabalho : {Trabalho::Imprimir, Trabalho::RegistroOnLine}) {
    SCOPED_TRACE(trabalho == Trabalho::Imprimir ? "Imprimir" : "on-line record print");
    const Resultado ref = Roda(trabalho, Momento::PrimeiroPonto, 0, 0);
    ASSERT_GE(ref.pontos, 2) << "the job let too few events through";
    ASSERT_EQ(ref.linhas, ref.antes);
    const struct {
      const char* caso;
      Momento momento;
      int ponto;
    } momentos[] = {{"first event point", Momento::PrimeiroPonto, 1},
                    {"half way", Momento::MeioDoTrabalho, ref.pontos / 2},
                    {"module silent", Momento::SilencioDoModulo, 1}};
    for (const auto& m : momentos) {
      SCOPED_TRACE(m.caso);
      const Resultado r = Roda(trabalho, m.momento, m.ponto, ref.pontos);
      EXPECT_TRUE(r.pedido) << "the automatic record was not enabled during the print";
      for (const QString& texto : r.mensagens)
        EXPECT_FALSE(texto.contains("Erro na Base de Dados")) << texto.toStdString();
      EXPECT_TRUE(r.registroErros.trimmed().isEmpty()) << r.registroErros.toStdString();
      EXPECT_EQ(r.contador, QString::number(r.linhas));
      ASSERT_EQ(r.gravados.size(), r.linhas);
      // A strip the silence keeps past the stage's end is refused, as the exam's rules say; else it is
      // stored.
      if (m.momento == Momento::SilencioDoModulo)
        EXPECT_TRUE(r.linhas == r.antes || r.linhas == r.antes + 1) << r.linhas << " rows after " << r.antes;
      else
        EXPECT_EQ(r.linhas, r.antes + 1);
      for (const QVariantList& g : r.gravados) {
        SCOPED_TRACE("record " + g[0].toString().toStdString());
        EXPECT_FALSE(g[1].isNull()) << "FC";
        EXPECT_GT(g[2].toInt(), 0) << "samples";
        EXPECT_GT(g[3].toInt(), 0) << "averages";
      }
    }
  }
}
