#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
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
#include "TDBComboBox.h"
#include "TDBEdit.h"
#include "TEsteira.h"
#include "TestEnv.h"
#include "frmAnamnese.h"
#include "frmConfirmacao.h"
#include "frmControles.h"
#include "frmNota.h"
#include "frmPaciente.h"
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
QString PreparaExame(bool rampa, bool impressaoOnLine) {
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
  return base;
}

// A new patient typed in the real patient window.
void PreenchePaciente(TpFrmPaciente* janela, const QString& nome) {
  QTest::keyClicks(janela->pDBEditNome, nome);
  QTest::mouseClick(janela->pDBEditDataNascimento, Qt::LeftButton, {}, QPoint(3, 5));
  QTest::keyClicks(janela->pDBEditDataNascimento, "20051970");
  QTest::keyClicks(janela->pDBEditRegistroClinico, "R1");
  janela->pDBComboBoxSexo->setCurrentIndex(0);
}

// The anamnesis of a new exam may be left once the weight and height are set.
void PreencheAnamnese(TpFrmAnamnese* janela) {
  TClientDataSet& ergometrias = pDataModuleTolvex->pTableErgometrias;
  ergometrias.FieldByName("PESO").SetAsFloat(70);
  ergometrias.FieldByName("ESTATURA").SetAsFloat(170);
  janela->AnamneseAlterada = true;
}

// A new exam from "Novo": the real patient window and anamnesis, left by their buttons.
void ExameNovo(TpJanelaMonitorECG& janela) {
  janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
  RoteiroModal roteiro({[](QWidget* w) {
                          auto* p = dynamic_cast<TpFrmPaciente*>(w);
                          ASSERT_NE(p, nullptr);
                          PreenchePaciente(p, "Paciente Teclado");
                          p->pBotaoNovoExame2->click();
                        },
                        [](QWidget* w) {
                          auto* a = dynamic_cast<TpFrmAnamnese*>(w);
                          ASSERT_NE(a, nullptr);
                          PreencheAnamnese(a);
                          a->pBotaoOk->click();
                        }});
  janela.Acao("pMenuItemNovo")->trigger();
}

// Alt+O through the X keyboard on a modal window once it has the keyboard.
std::function<void(QWidget*)> AltO() {
  return ComOTeclado([](QWidget*) { TeclasDoTeclado({"alt+o"}); });
}

// A click through the X mouse on a modal window's button once the window has the keyboard.
template <typename D>
std::function<void(QWidget*)> CliqueEm(QPushButton* D::*botao) {
  return ComOTeclado([botao](QWidget* w) { CliqueNoControle(dynamic_cast<D*>(w)->*botao); });
}

template <typename D>
bool Eh(QWidget* w) {
  return dynamic_cast<D*>(w) != nullptr;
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

// The note returns at once, modal: its answer is awaited until it has closed.
bool NotaRespondida(const RespostaModal& resposta) {
  return EsperaAte(
      [&] {
        if (resposta.Respondidas() == 0) return false;
        for (QWidget* w : QApplication::topLevelWidgets())
          if (dynamic_cast<TpFrmNota*>(w) && w->isVisible()) return false;
        return true;
      },
      60000);
}

using CasoTecla = std::tuple<bool, Dialogo>;  // a print-failure notice up, the dialog
class TeclaAposODialogo : public testing::TestWithParam<CasoTecla> {};

std::string NomeDoCasoDeTecla(const testing::TestParamInfo<CasoTecla>& info) {
  return std::string(std::get<0>(info.param) ? "ComAviso_" : "SemAviso_") +
         NomeDoDialogo(std::get<1>(info.param));
}

}  // namespace

// A live exam whose on-line print failed ("não aceita impressões": a notice that takes no keyboard and
// stays up), or whose records are not printed: a window without a parent, opened as a window before it
// closed (or from the console), is closed by its key (Alt+O) and the exam's key is typed through the X
// keyboard at once after it, never waiting for the console to have the keyboard. The key acts: F1
// stops the clock and the belt, or starts them, after the ramp dialog (opened by F5 and "Sim", or by
// "Controles" and "Mudar rampa"); F7 takes a record after the new exam's anamnesis (opened by the
// patient window's "Novo exame"), the anamnesis of the menu and the "Nota".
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
    ExameNovo(janela);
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
    std::function<bool()> efeito;  // F7's, after the dialogs that are not the ramp's
    // The user works in the console.
    ASSERT_TRUE(DaOTeclado(&janela, 20000)) << QuemTemOTeclado().toStdString();
    switch (dialogo) {
      case Dialogo::RampaDaFase: {
        const RespostaModal confirmacao(Eh<TpFrmConfirmacao>, CliqueEm(&TpFrmConfirmacao::pBotaoSim));
        const RespostaModal rampa(Eh<TpFrmProtocoloRampa>, AltO());
        QTest::keyClick(&janela, Qt::Key_F5);
        respondido = confirmacao.Respondidas() == 1 && rampa.Respondidas() == 1;
        break;
      }
      case Dialogo::RampaDosControles: {
        ConfirmaFaseExame(janela, {[](QWidget* w) {
                            ASSERT_NE(dynamic_cast<TpFrmProtocoloRampa*>(w), nullptr);
                            dynamic_cast<TpFrmProtocoloRampa*>(w)->pBotaoOk->click();
                          }});
        if (!janela.CronometroRodando()) janela.pBotaoIniciaParaCronoClick();
        ASSERT_TRUE(EsperaAte([&] { return esteira.Velocidade() > 0; }, 30000)) << "the belt did not start";
        ASSERT_TRUE(DaOTeclado(&janela, 20000)) << QuemTemOTeclado().toStdString();
        const RespostaModal controles(Eh<TpFrmControles>, CliqueEm(&TpFrmControles::pBotaoMudaRampa));
        const RespostaModal rampa(Eh<TpFrmProtocoloRampa>, AltO());
        janela.findChild<QAbstractButton*>("pBotaoControles")->click();
        respondido = controles.Respondidas() == 1 && rampa.Respondidas() == 1;
        break;
      }
      case Dialogo::AnamneseDoExameNovo: {
        respostas.emplace();
        DescartaExame(janela, *respostas, {"impress"});
        respostas.reset();
        ASSERT_TRUE(DaOTeclado(&janela, 20000)) << QuemTemOTeclado().toStdString();
        // Another patient, "Novo exame" clicked; then the new exam's anamnesis.
        const RespostaModal paciente(Eh<TpFrmPaciente>, ComOTeclado([](QWidget* w) {
                                       auto* p = dynamic_cast<TpFrmPaciente*>(w);
                                       PreenchePaciente(p, "Paciente Seguinte");
                                       CliqueNoControle(p->pBotaoNovoExame2);
                                     }));
        const RespostaModal anamnese(Eh<TpFrmAnamnese>, ComOTeclado([](QWidget* w) {
                                       auto* a = dynamic_cast<TpFrmAnamnese*>(w);
                                       DigitaNoCampo(a->pEditPeso, "70");
                                       DigitaNoCampo(a->pEditEstatura, "170");
                                       TeclasDoTeclado({"alt+o"});
                                     }));
        janela.Acao("pMenuItemNovo")->trigger();
        respondido = paciente.Respondidas() == 1 && anamnese.Respondidas() == 1;
        efeito = [&] { return RegistrosDoExame(janela) == 1; };
        break;
      }
      case Dialogo::AnamneseDoMenu:
      case Dialogo::Nota: {
        const int registros = RegistrosDoExame(janela);
        const RespostaModal fecha(dialogo == Dialogo::Nota ? Eh<TpFrmNota> : Eh<TpFrmAnamnese>, AltO());
        if (dialogo == Dialogo::Nota) {
          janela.findChild<QAbstractButton*>("pBotaoNota")->click();
          NotaRespondida(fecha);
        } else {
          janela.Acao("pMenuItemAnamneseIndicacao")->trigger();
        }
        respondido = fecha.Respondidas() == 1;
        efeito = [&janela, registros] { return RegistrosDoExame(janela) == registros + 1; };
        break;
      }
    }
    // The dialog gone, the exam's key at once, with no wait for the console to have the keyboard: F1
    // stops the clock and the belt, or starts them.
    if (EhRampa(dialogo)) {
      const bool rodava = janela.CronometroRodando();
      efeito = [&janela, &esteira, rodava] {
        return janela.CronometroRodando() != rodava && (esteira.Velocidade() > 0) != rodava;
      };
    }
    TeclasDoTeclado({EhRampa(dialogo) ? "F1" : "F7"});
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
                                                          Dialogo::AnamneseDoExameNovo,
                                                          Dialogo::AnamneseDoMenu, Dialogo::Nota)),
                         NomeDoCasoDeTecla);

namespace {

// A modal window the console opens in a live exam.
enum class ModalDoExame { Nota, TemCerteza, Controles };

const char* NomeDoModalDoExame(const testing::TestParamInfo<ModalDoExame>& info) {
  switch (info.param) {
    case ModalDoExame::Nota:
      return "Nota";
    case ModalDoExame::TemCerteza:
      return "TemCerteza";
    case ModalDoExame::Controles:
      break;
  }
  return "Controles";
}

class CliqueAoLadoDoAviso : public testing::TestWithParam<ModalDoExame> {};

const QString NotaAoLadoDoAviso = "Dor precordial leve";

}  // namespace

// A live exam: a record is asked, on-line printing is switched on and a modal window is opened at once
// ("Nota", the phase's "Tem certeza?" or "Controles"); the record's print fails while it is up and the
// notice ("não aceita impressões") shows beside it, clear of it. Both take real clicks of the X mouse: the
// notice's OK closes it, then the modal window's button closes that window (the note typed first is stored
// with the next record).
TEST_P(CliqueAoLadoDoAviso, AmbasAsJanelasAtendem) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  const ModalDoExame aberta = GetParam();
  GerenteDeJanelas gerente;
  ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
  PastasNovas pastas;
  FimServicosEImpressora fim;
  const QString base = PreparaExame(false, false);
  TImpressora::Instancia().InstalaBackend(
      std::make_unique<TBackendImpressaoPdf>(QList<TImpressoraPdf>{Recusa.Impressora()}));
  SimEsteiraKT esteira(3);
  ASSERT_TRUE(esteira.LigaPorta(3));
  SimModuloUSB modulo(ModuloRapido());
  modulo.TocaEcg({});
  bool avisoVisto = false, avisoAoLado = false, avisoFechado = false, modalFechada = false;
  QString teclado;  // who had the keyboard when the modal window had not
  std::optional<RespondedorFila> respostas(std::in_place);
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    respostas->Responde(RespostaTeste{IDOK, "Laser Recepção"});
    janela.Acao("pMenuItemConfigurarImpressao")->trigger();
    ExameNovo(janela);
    ASSERT_EQ(janela.ModoDoExame(), MODO_EXAME);
    respostas.reset();  // the notice is the real one
    ASSERT_TRUE(DaOTeclado(&janela, 20000)) << QuemTemOTeclado().toStdString();
    const int registros = RegistrosDoExame(janela);
    // The modal window up and with the keyboard, the notice beside it: its OK clicked, then the window's
    // own button.
    const auto responde = [&](QWidget* modal, QAbstractButton* botao) {
      avisoVisto = EsperaAte([] { return AvisoDeRecusa() && NaPilhaDoGerente(AvisoDeRecusa()); }, 30000);
      if (!avisoVisto) return;
      const QPointer<QMessageBox> aviso(AvisoDeRecusa());
      // Where the X server has it, clear of the modal window, as the program has it.
      avisoAoLado = EsperaAte(
          [&] {
            const QPoint origem = OrigemNaTela(aviso);
            return origem == aviso->mapToGlobal(QPoint(0, 0)) &&
                   !QRect(origem, aviso->size()).intersects(QRect(OrigemNaTela(modal), modal->size()));
          },
          10000);
      CliqueNoControle(aviso->button(QMessageBox::Ok));
      avisoFechado = EsperaAte([&] { return !aviso || !aviso->isVisible(); }, 10000);
      if (!TemOTeclado(modal)) teclado = QuemTemOTeclado();
      if (aberta == ModalDoExame::Nota) DigitaNoTeclado(NotaAoLadoDoAviso);
      CliqueNoControle(botao);
      modalFechada = EsperaAte([&] { return !modal->isVisible(); }, 10000);
    };
    std::optional<RespostaModal> modal;
    switch (aberta) {
      case ModalDoExame::Nota:
        modal.emplace(Eh<TpFrmNota>, ComOTeclado([&](QWidget* w) {
                        auto* nota = dynamic_cast<TpFrmNota*>(w);
                        EsperaAte([&] { return nota->pEditNota->hasFocus(); }, 10000);
                        responde(w, nota->pBotaoOk);
                      }));
        break;
      case ModalDoExame::TemCerteza:
        modal.emplace(Eh<TpFrmConfirmacao>, ComOTeclado([&](QWidget* w) {
                        responde(w, dynamic_cast<TpFrmConfirmacao*>(w)->pBotaoNao);
                      }));
        break;
      case ModalDoExame::Controles:
        modal.emplace(Eh<TpFrmControles>, ComOTeclado([&](QWidget* w) {
                        responde(w, dynamic_cast<TpFrmControles*>(w)->pBotaoOK);
                      }));
        break;
    }
    // The record asked, the on-line printing switched on and the window opened before the record is
    // taken: its print fails while the window is up.
    janela.findChild<QAbstractButton*>("pBotaoRegistroLongo")->click();
    janela.findChild<QCheckBox*>("pCheckBoxImpressaoOnLine")->setChecked(true);
    switch (aberta) {
      case ModalDoExame::Nota:
        janela.findChild<QAbstractButton*>("pBotaoNota")->click();
        NotaRespondida(*modal);
        break;
      case ModalDoExame::TemCerteza:
        QTest::keyClick(&janela, Qt::Key_F5);
        break;
      case ModalDoExame::Controles:
        janela.findChild<QAbstractButton*>("pBotaoControles")->click();
        break;
    }
    modal.reset();
    ASSERT_TRUE(EsperaAte([&] { return RegistrosDoExame(janela) == registros + 1; }, 30000));
    // The note goes with the next record.
    janela.findChild<QAbstractButton*>("pBotaoRegistroLongo")->click();
    ASSERT_TRUE(EsperaAte([&] { return RegistrosDoExame(janela) == registros + 2; }, 30000));
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* caixa = qobject_cast<QMessageBox*>(w); caixa && caixa->isVisible()) caixa->close();
    respostas.emplace();
    SalvaExameESai(janela, *respostas, {"impress"});
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  respostas.reset();
  JanelasConsole() = {};
  EXPECT_TRUE(avisoVisto) << "no notice of the failed print while the window was up";
  EXPECT_TRUE(avisoAoLado) << "the notice covered the modal window";
  EXPECT_TRUE(avisoFechado) << "the notice's OK did not take the click";
  EXPECT_TRUE(teclado.isEmpty()) << "the modal window lost the keyboard: " << teclado.toStdString();
  EXPECT_TRUE(modalFechada) << "the modal window's button did not take the click";
  ConexaoBase c(base);
  QStringList notas;
  for (const QVariantList& linha :
       c.Consulta("SELECT NOTA FROM REGISTROS WHERE NOTA <> '' ORDER BY NUMEROREGISTRO"))
    notas << linha.value(0).toString();
  c.Close();
  EXPECT_EQ(notas.join('|').toStdString(),
            aberta == ModalDoExame::Nota ? NotaAoLadoDoAviso.toStdString() : std::string());
}

INSTANTIATE_TEST_SUITE_P(DialogosAoLadoDoAviso, CliqueAoLadoDoAviso,
                         testing::Values(ModalDoExame::Nota, ModalDoExame::TemCerteza,
                                         ModalDoExame::Controles),
                         NomeDoModalDoExame);
