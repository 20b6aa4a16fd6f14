#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "../EntradaLimitada.h"
#include "../PassosExame.h"
#include "Dialogs.h"
#include "Espera.h"
#include "RespostaModal.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimEsteiraKT.h"
#include "SimModuloUSB.h"
#include "TEletro.h"
#include "TErgometria.h"
#include "TEsteira.h"
#include "TSQLConnection.h"
#include "main.h"

namespace {
const QString UmRegistro = "O registro solicitado não foi gravado: o eletrocardiógrafo não enviou amostras novas.";
const QString DoisRegistros =
    "Os 2 registros solicitados não foram gravados: o eletrocardiógrafo não enviou amostras novas.";

bool AvisoDeRegistros(const QString& texto) { return texto.contains("registro") && texto.contains("gravado"); }

int RegistrosDoExame(const QString& base, int exame) {
  ConexaoBase c(base);
  return c.Consulta("SELECT COUNT(*) FROM REGISTROS WHERE NUMEROEXAME = ?", {exame})[0][0].toInt();
}

// Record keys pressed right after the module's return from a silence, while it is silent again, and how
// the exam ends.
struct LinhaFimComRegistros {
  const char* Nome;
  QList<Qt::Key> Teclas;
  bool FimDeExame;  // "Fim de exame" in the controls before closing; else closing saves a live exam
  QString Aviso;
};

void PrintTo(const LinhaFimComRegistros& linha, std::ostream* os) { *os << linha.Nome; }
}  // namespace

// Records asked for and not stored when the exam ends are all said, in one notice, and only once the belt
// has stopped: the notice never opens over a belt still running.
class FimComRegistrosPendentes : public ::testing::TestWithParam<LinhaFimComRegistros> {};

TEST_P(FimComRegistrosPendentes, EsteiraParaAntesDoAvisoQueContaTodos) {
  const LinhaFimComRegistros& linha = GetParam();
  PastasNovas pastas;
  const QString base = PreparaBaseEConfiguracao();
  {
    TSettingsStore registro(TSettingsStore::ChavePrincipal);
    registro.WriteBool("Ergometro", "ControleAutomatico", true);
    registro.WriteBool("Registro", "RegistroAutomaticoAtivo", false);
    registro.WriteBool("Registro", "RegistroAutomaticoPressaoAtivo", false);
  }
  SimEsteiraKT esteira(3);
  ASSERT_TRUE(esteira.LigaPorta(3));
  SimModuloUSB modulo(ModuloRapido());
  modulo.TocaEcg({});
  SubstituiJanelasPaciente("Paciente Fim", 70);
  // Every question answered yes; at a notice of records, whether the belt has stopped.
  QStringList avisos;
  QList<bool> paradaAntesDoAviso;
  InstalaRespondedor([&](const PerguntaDialogo& p) {
    RespostaTeste r;
    r.botao = p.botoes == MB_OK ? IDOK : IDYES;
    if (AvisoDeRegistros(p.texto)) {
      avisos << p.texto;
      paradaAntesDoAviso << EsperaAte([&] { return esteira.Velocidade() == 0.0f; }, 15000);
    }
    return r;
  });
  int exame = 0;
  float correia = 0;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    TemposEsteira tempos;
    tempos.Aceleracao = 10;
    janela.Esteira()->DefineTempos(tempos);
    ComecaExame(janela);
    exame = pErgometria->GetNumeroExame();
    QTest::keyClick(&janela, Qt::Key_F1);
    EsperaAte([&] { return esteira.Velocidade() > 2.6f; }, 15000);
    correia = esteira.Velocidade();
    ASSERT_NO_FATAL_FAILURE(EsperaRegistroDeRepouso(janela));
    ASSERT_NO_FATAL_FAILURE(SilencioERetornoDoEletro(janela, modulo));
    avisos.clear();
    paradaAntesDoAviso.clear();
    modulo.Trava(true);
    for (Qt::Key tecla : linha.Teclas) QTest::keyClick(&janela, tecla);
    if (linha.FimDeExame) {
      RoteiroModal controles({[](QWidget* w) { w->findChild<QPushButton*>("pBotaoFimExame")->click(); }});
      QTest::mouseClick(janela.findChild<QPushButton*>("pBotaoControles"), Qt::LeftButton);
    }
    janela.Acao("pMenuItemFechar")->trigger();
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  InstalaRespondedor(nullptr);
  JanelasConsole() = {};
  EXPECT_GT(correia, 2.6f);
  EXPECT_EQ(avisos.join("|").toStdString(), linha.Aviso.toStdString());
  EXPECT_EQ(paradaAntesDoAviso, QList<bool>{true});
  // The baseline strip only.
  EXPECT_EQ(RegistrosDoExame(base, exame), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Registros, FimComRegistrosPendentes,
    ::testing::Values(LinhaFimComRegistros{"CurtoELongoAoSalvarEFechar", {Qt::Key_F8, Qt::Key_F9}, false, DoisRegistros},
                      LinhaFimComRegistros{"CurtoNoFimDeExame", {Qt::Key_F8}, true, UmRegistro}),
    [](const auto& info) { return std::string(info.param.Nome); });

// Records asked for while the ECG module is silent are not stored: the silence shows as a status only, and
// once the module is back one notice says every request it refused.
TEST(RegistrosNaoGravados, PedidosNoSilencioDitosNaVolta) {
  PastasNovas pastas;
  GravaBaseExameSimples("Paciente Silencio", 70);
  SimModuloUSB modulo(ModuloRapido());
  modulo.TocaEcg({});
  RespondedorFila respostas;
  bool silencio = false, voltou = false;
  QStringList noSilencio, naVolta, aoFechar;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    ComecaExame(janela);
    ASSERT_NE(janela.Eletro(), nullptr) << "the simulated module was not found";
    ASSERT_NO_FATAL_FAILURE(EsperaRegistroDeRepouso(janela));
    const auto semDados = [&] {
      janela.pWatchdogTimer();
      return janela.Controle("pLabelEletroSemDados")->isVisibleTo(&janela);
    };
    modulo.Trava(true);
    silencio = EsperaAte(semDados, 10000);
    respostas.Limpa();
    QTest::keyClick(&janela, Qt::Key_F8);
    QTest::keyClick(&janela, Qt::Key_F9);
    QCoreApplication::processEvents();
    semDados();
    noSilencio = respostas.Textos();
    modulo.Trava(false);
    voltou = EsperaAte([&] { return !semDados(); }, 10000);
    naVolta = respostas.Textos();
    respostas.Limpa();
    SalvaExameESai(janela, respostas);
    aoFechar = respostas.Textos();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_TRUE(silencio);
  EXPECT_TRUE(voltou);
  EXPECT_TRUE(noSilencio.isEmpty()) << noSilencio.join("|").toStdString();
  EXPECT_EQ(naVolta.join("|").toStdString(), DoisRegistros.toStdString());
  EXPECT_TRUE(std::none_of(aoFechar.begin(), aoFechar.end(), AvisoDeRegistros)) << aoFechar.join("|").toStdString();
}
