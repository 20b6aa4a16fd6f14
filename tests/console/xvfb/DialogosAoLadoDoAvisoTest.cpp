#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <optional>
#include <tuple>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "../EntradaLimitada.h"
#include "../PassosExame.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "Espera.h"
#include "Impressoras.h"
#include "ImpressorasFalhas.h"
#include "JanelasX.h"
#include "RespostaModal.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimEsteiraKT.h"
#include "SimModuloUSB.h"
#include "TEsteira.h"
#include "TestEnv.h"
#include "frmAnamnese.h"
#include "frmConfirmacao.h"
#include "frmControles.h"
#include "frmNota.h"
#include "frmParametrosRampa.h"
#include "main.h"

namespace {

const ImpressorasFalhas::Falha& Recusa = ImpressorasFalhas::Falhas[2];

QMessageBox* AvisoDeRecusa() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* caixa = qobject_cast<QMessageBox*>(w);
        caixa && caixa->isVisible() && caixa->text() == QString::fromUtf8(Recusa.aviso))
      return caixa;
  return nullptr;
}

int RegistrosDoExame(TpJanelaMonitorECG& janela) {
  return janela.findChild<QLabel*>("pPanelNumRegistros")->text().toInt();
}

// A database whose active treadmill protocol is a ramp from 1.6 km/h, or the protocol of stages of
// PreparaBaseEConfiguracao; the treadmill under automatic control, no automatic record, the phase change
// asked, and on-line printing on or off.
void PreparaExame(bool rampa, bool impressaoOnLine) {
  const QString base = PreparaBaseEConfiguracao();
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  if (rampa) {
    ConexaoBase c(base);
    c.ExecSQL(
        "INSERT INTO PROTOCOLOS (NOME, NUMERO, ERGOMETRO, TIPO, TIPO_VELOCIDADE) "
        "VALUES ('Rampa Teste', 70, 'Esteira', 'Rampa', 'km/h')");
    c.ExecSQL(
        "INSERT INTO ESTAGIOS (NUMEROPROTOCOLO, NUMEROESTAGIO, TEMPO, VELOCIDADE, ELEVACAO, TEMPORAMPAPROVA) "
        "VALUES (70, 1, '10:00', 1.6, 1, '10:00')");
    c.Close();
    registro.WriteInteger("Protocolo", "ProtocoloAtivoEsteira", 70);
  }
  registro.WriteBool("Ergometro", "ControleAutomatico", true);
  registro.WriteBool("Geral", "ConfirmarMudancaFase", true);
  registro.WriteBool("Registro", "RegistroAutomaticoAtivo", false);
  registro.WriteBool("Registro", "RegistroAutomaticoPressaoAtivo", false);
  registro.WriteBool("Registro", "ImpressaoOnLine", impressaoOnLine);
}

// A new exam from "Novo": the real anamnesis, its weight and height set, left by OK.
void ExameNovoComAnamnese(TpJanelaMonitorECG& janela) {
  janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
  RoteiroModal anamnese({[](QWidget* w) {
    auto* a = dynamic_cast<TpFrmAnamnese*>(w);
    ASSERT_NE(a, nullptr);
    TClientDataSet& ergometrias = pDataModuleTolvex->pTableErgometrias;
    ergometrias.FieldByName("PESO").SetAsFloat(70);
    ergometrias.FieldByName("ESTATURA").SetAsFloat(170);
    a->AnamneseAlterada = true;
    a->pBotaoOk->click();
  }});
  janela.Acao("pMenuItemNovo")->trigger();
}

// Alt+O through the X keyboard on a modal window once it is up and has the keyboard; typed once,
// however often it is polled.
std::function<void(QWidget*)> AltOComOTeclado(std::function<void(QWidget*)> antes = {}) {
  return [antes, feito = std::make_shared<bool>(false)](QWidget* w) {
    if (*feito || !NaPilhaDoGerente(w) || !TemOTeclado(w)) return;
    *feito = true;
    if (antes) antes(w);
    TeclasDoTeclado({"alt+o"});
  };
}

// A window without a parent that a live exam opens, closed by its key; the exam's key typed at once after.
enum class Dialogo { RampaDaFase, RampaDosControles, AnamneseDoExameNovo, AnamneseDoMenu, Nota };

const char* NomeDoDialogo(Dialogo d) {
  switch (d) {
    case Dialogo::RampaDaFase:
      return "RampaDaFase";
    case Dialogo::RampaDosControles:
      return "RampaDosControles";
    case Dialogo::AnamneseDoExameNovo:
      return "AnamneseDoExameNovo";
    case Dialogo::AnamneseDoMenu:
      return "AnamneseDoMenu";
    case Dialogo::Nota:
      break;
  }
  return "Nota";
}

bool EhRampa(Dialogo d) { return d == Dialogo::RampaDaFase || d == Dialogo::RampaDosControles; }

using CasoTecla = std::tuple<bool, Dialogo>;  // a print-failure notice up, the dialog
class TeclaAposODialogo : public testing::TestWithParam<CasoTecla> {};

std::string NomeDoCasoDeTecla(const testing::TestParamInfo<CasoTecla>& info) {
  return std::string(std::get<0>(info.param) ? "ComAviso_" : "SemAviso_") +
         NomeDoDialogo(std::get<1>(info.param));
}

}  // namespace

// A live exam whose on-line print failed ("não aceita impressões": a notice that takes no keyboard and
// stays up), or whose records are not printed: a window without a parent closed by its key (Alt+O),
// with the exam's key typed through the X keyboard at once after it, never waiting for the console to
// have the keyboard. The key acts: F1 stops the belt after the ramp dialog (opened by F5 and "Sim", or
// by "Controles" and "Mudar rampa"); F7 takes a record after the new exam's anamnesis, the anamnesis of
// the menu and the "Nota".
TEST_P(TeclaAposODialogo, ChegaAoConsole) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  const auto [aviso, dialogo] = GetParam();
  GerenteDeJanelas gerente;
  ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
  PastasNovas pastas;
  FimServicosEImpressora fim;
  PreparaExame(EhRampa(dialogo), aviso);
  TImpressora::Instancia().InstalaBackend(
      std::make_unique<TBackendImpressaoPdf>(QList<TImpressoraPdf>{Recusa.Impressora()}));
  SimEsteiraKT esteira(3);
  ASSERT_TRUE(esteira.LigaPorta(3));
  SimModuloUSB modulo(ModuloRapido());
  modulo.TocaEcg({});
  SubstituiJanelasPaciente("Paciente Teclado", 70);
  JanelasConsole().Anamnese = {};  // the real one
  bool avisoVisto = false, respondido = false, agiu = false;
  QString teclado;  // who had the keyboard when the key did not act
  std::optional<RespondedorFila> respostas(std::in_place);
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    TemposEsteira tempos;
    tempos.Aceleracao = 10;
    janela.Esteira()->DefineTempos(tempos);
    respostas->Responde(RespostaTeste{IDOK, "Laser Recepção"});
    janela.Acao("pMenuItemConfigurarImpressao")->trigger();
    ExameNovoComAnamnese(janela);
    ASSERT_EQ(janela.ModoDoExame(), MODO_EXAME);
    respostas.reset();  // the notice is the real one
    // A record of rest, printed on line when asked: the print fails and says so.
    const int antes = RegistrosDoExame(janela);
    janela.findChild<QAbstractButton*>("pBotaoRegistroLongo")->click();
    ASSERT_TRUE(EsperaAte([&] { return RegistrosDoExame(janela) == antes + 1; }, 30000));
    if (aviso) {
      avisoVisto = EsperaAte([] { return AvisoDeRecusa() && NaPilhaDoGerente(AvisoDeRecusa()); }, 30000);
      ASSERT_TRUE(avisoVisto) << "no notice of the failed print";
    }
    const QPointer<QMessageBox> viva(AvisoDeRecusa());
    std::function<bool()> efeito;
    QString tecla = "F7";
    // The user works in the console.
    ASSERT_TRUE(DaOTeclado(&janela, 20000)) << QuemTemOTeclado().toStdString();
    switch (dialogo) {
      case Dialogo::RampaDaFase: {
        const RespostaModal confirmacao(
            [](QWidget* w) { return dynamic_cast<TpFrmConfirmacao*>(w) != nullptr; },
            [](QWidget* w) { dynamic_cast<TpFrmConfirmacao*>(w)->pBotaoSim->click(); });
        const RespostaModal rampa([](QWidget* w) { return dynamic_cast<TpFrmProtocoloRampa*>(w) != nullptr; },
                                  AltOComOTeclado());
        QTest::keyClick(&janela, Qt::Key_F5);
        respondido = confirmacao.Respondidas() == 1 && rampa.Respondidas() == 1;
        tecla = "F1";
        efeito = [&] { return !janela.CronometroRodando() && esteira.Velocidade() == 0; };
        break;
      }
      case Dialogo::RampaDosControles: {
        ConfirmaFaseExame(janela, {[](QWidget* w) {
                            ASSERT_NE(dynamic_cast<TpFrmProtocoloRampa*>(w), nullptr);
                            dynamic_cast<TpFrmProtocoloRampa*>(w)->pBotaoOk->click();
                          }});
        if (!janela.CronometroRodando()) janela.pBotaoIniciaParaCronoClick();
        ASSERT_TRUE(EsperaAte([&] { return esteira.Velocidade() > 0; }, 30000)) << "the belt did not start";
        const RespostaModal controles(
            [](QWidget* w) { return dynamic_cast<TpFrmControles*>(w) != nullptr; },
            [](QWidget* w) { dynamic_cast<TpFrmControles*>(w)->pBotaoMudaRampa->click(); });
        const RespostaModal rampa([](QWidget* w) { return dynamic_cast<TpFrmProtocoloRampa*>(w) != nullptr; },
                                  AltOComOTeclado());
        janela.findChild<QAbstractButton*>("pBotaoControles")->click();
        respondido = controles.Respondidas() == 1 && rampa.Respondidas() == 1;
        tecla = "F1";
        efeito = [&] { return !janela.CronometroRodando() && esteira.Velocidade() == 0; };
        break;
      }
      case Dialogo::AnamneseDoExameNovo: {
        respostas.emplace();
        DescartaExame(janela, *respostas, {"impress"});
        respostas.reset();
        // Another patient; the anamnesis stays the real one.
        const auto anamneseReal = JanelasConsole().Anamnese;
        SubstituiJanelasPaciente("Paciente Seguinte", 70);
        JanelasConsole().Anamnese = anamneseReal;
        ASSERT_TRUE(DaOTeclado(&janela, 20000)) << QuemTemOTeclado().toStdString();
        const RespostaModal anamnese([](QWidget* w) { return dynamic_cast<TpFrmAnamnese*>(w) != nullptr; },
                                     AltOComOTeclado([](QWidget* w) {
                                       TClientDataSet& ergometrias = pDataModuleTolvex->pTableErgometrias;
                                       ergometrias.FieldByName("PESO").SetAsFloat(70);
                                       ergometrias.FieldByName("ESTATURA").SetAsFloat(170);
                                       dynamic_cast<TpFrmAnamnese*>(w)->AnamneseAlterada = true;
                                     }));
        janela.Acao("pMenuItemNovo")->trigger();
        respondido = anamnese.Respondidas() == 1;
        efeito = [&] { return RegistrosDoExame(janela) == 1; };
        break;
      }
      case Dialogo::AnamneseDoMenu:
      case Dialogo::Nota: {
        const bool nota = dialogo == Dialogo::Nota;
        const int registros = RegistrosDoExame(janela);
        const RespostaModal fecha(
            [nota](QWidget* w) {
              return nota ? dynamic_cast<TpFrmNota*>(w) != nullptr
                          : dynamic_cast<TpFrmAnamnese*>(w) != nullptr;
            },
            AltOComOTeclado());
        if (nota)
          janela.findChild<QAbstractButton*>("pBotaoNota")->click();
        else
          janela.Acao("pMenuItemAnamneseIndicacao")->trigger();
        respondido = fecha.Respondidas() == 1;
        efeito = [&janela, registros] { return RegistrosDoExame(janela) == registros + 1; };
        break;
      }
    }
    // The dialog gone, the exam's key at once, with no wait for the console to have the keyboard.
    TeclasDoTeclado({tecla});
    agiu = EsperaAte(efeito, 30000);
    if (!agiu) teclado = QuemTemOTeclado();
    if (viva) viva->close();
    if (janela.CronometroRodando()) janela.pBotaoIniciaParaCronoClick();
    respostas.emplace();
    DescartaExameESai(janela, *respostas, {"impress"});
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  respostas.reset();
  JanelasConsole() = {};
  EXPECT_EQ(avisoVisto, aviso);
  EXPECT_TRUE(respondido) << "the dialog did not come up with the keyboard";
  EXPECT_TRUE(agiu) << "the key typed after the dialog was lost; the keyboard: " << teclado.toStdString();
}

INSTANTIATE_TEST_SUITE_P(DialogosAoLadoDoAviso, TeclaAposODialogo,
                         testing::Combine(testing::Bool(),
                                          testing::Values(Dialogo::RampaDaFase, Dialogo::RampaDosControles,
                                                          Dialogo::AnamneseDoMenu, Dialogo::Nota)),
                         NomeDoCasoDeTecla);
