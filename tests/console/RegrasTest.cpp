/*
 * Checks the console's decision rules as plain function calls: each test passes in a state and
 * compares the returned value, without opening a window. The rules cover protocol stages, exam
 * identifiers, record sizes, enabled controls per mode, closing questions, key routing, screen
 * geometry and ramp control. The modes 0, 10, 20 and 30 link several of them, since the same
 * numbers select the enabled controls and the closing steps. The fixture holds the shared number
 * format at a decimal comma during each test, which the expected texts depend on.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "Dialogs.h"
#include "ControlesConsole.h"
#include "DvlDcm.h"
#include "EstagiosProtocolo.h"
#include "GeometriaTelas.h"
#include "ModosConsole.h"
#include "Numbers.h"
#include "TeclasConsole.h"
#include "UIDExame.h"

namespace {
class RegrasConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    anterior_ = Formato();
    // Starting from a copy of the current format means that the decimal separator is the one
    // setting that differs during the test.
    FormatoLocal pt = anterior_;
    pt.SeparadorDecimal = ',';
    DefineFormato(pt);
  }
  // The format outlives the test, so without this step later tests in the same program would also
  // get the comma.
  void TearDown() override { DefineFormato(anterior_); }
  FormatoLocal anterior_;
};

// The times are the moments at which each stage ends, counted from the start of the protocol, not
// the lengths of the stages.
QList<EstagioProtocolo> Bruce() { return {{"03:00", 1.7f, 10}, {"06:00", 2.5f, 12}, {"09:00", 3.4f, 14}}; }
}  // namespace

TEST_F(RegrasConsole, BuscaDeEstagio) {
  struct Caso {
    int segundos, indiceAtual, resultado, estagio;
  };
  // A stage ends exactly at its time: 360 s is 06:00, so the second stage is over and the third is
  // current. At 540 s, or 09:00, no stage is left and the result is 40. The last case starts from
  // index 2 with 30 s and stays on stage 3, so the search does not go back to earlier stages.
  for (const Caso& c : {Caso{0, 0, 30, 1}, Caso{360, 0, 30, 3}, Caso{430, 0, 30, 3}, Caso{540, 0, 40, 3},
                        Caso{30, 2, 30, 3}}) {
    const BuscaEstagio b = VerificaEstagio(Bruce(), c.segundos, c.indiceAtual);
    EXPECT_EQ(b.Resultado, c.resultado) << c.segundos;
    // The index is compared just for result 30; the stage given in the 540 s case is a filler.
    if (b.Resultado == 30) {
      EXPECT_EQ(b.Indice + 1, c.estagio) << c.segundos;
    }
  }
  // The 09:00 end comes back as 900, the digits of the time, and not as 540 seconds.
  EXPECT_EQ(VerificaEstagio(Bruce(), 30, 2).FimDoEstagio, 900);
  EXPECT_EQ(VerificaEstagio({{"00:00", 1, 0}}, 0, 0).Resultado, 40);
}

TEST_F(RegrasConsole, EstagiosInvalidosSaoRecusados) {
  EXPECT_TRUE(ProblemaEstagios("Bruce", Bruce()).isEmpty());
  EXPECT_FALSE(ProblemaEstagios("Vazio", {}).isEmpty());
  // The times still rise here, but 6:00 lacks the leading zero that the accepted list has.
  EXPECT_FALSE(ProblemaEstagios("Ruim", {{"03:00", 1, 0}, {"6:00", 2, 0}}).isEmpty());
}

TEST_F(RegrasConsole, TextosDeEstagioELinhasDaEsteira) {
  const EstagioProtocolo kmh{"03:00", 2.7f, 10};
  const EstagioProtocolo mph{"03:00", 1.7f, 10};
  // The second flag tells that the stage's speed is in miles and the third that it is shown in
  // miles. With the second alone, 1.7 mph is converted: 1.7 * 1.609344 = 2.736, shown as 2,7 km/h.
  // The first flag turns the same field into watts and drops the inclination.
  EXPECT_EQ(TextoEstagio(kmh, false, false, false), "2,7 km/h  10,0%");
  EXPECT_EQ(TextoEstagio(mph, false, true, true), "1,7 mph  10,0%");
  EXPECT_EQ(TextoEstagio(mph, false, true, false, " %"), "2,7 km/h  10,0 %");
  EXPECT_EQ(TextoEstagio({"03:00", 150, 0}, true, false, false), "150 W");
  // The stage index counts from 0 and is shown from 1. On a ramp the word Rampa takes the place of
  // the number, so index 4 does not appear.
  EXPECT_EQ(LinhaEsteira2("Bruce", false, "Ativa", 0), "Bruce    Ativa    1");
  EXPECT_EQ(LinhaEsteira2("X", true, "Ativa", 4), "X  Ativa  Rampa");
  EXPECT_TRUE(LinhaEsteira1(10, 5, 1.0f, true).endsWith("0,62 Milhas"));
  EXPECT_EQ(LinhaEsteira1(10, 5, 1.0f, false), "10,0 km/h  5,0%  1,00 km");
  EXPECT_FLOAT_EQ(VelocidadeKmh(1.7f, true), 1.7f * 1.609344f);
}

TEST_F(RegrasConsole, PrefixoEUIDDoExame) {
  const QDateTime inicio(QDate(2024, 3, 5), QTime(7, 8, 9));
  EXPECT_EQ(NumeroDeAcesso(inicio), "20240305_070809");
  // The digits of the serial text are joined to 001234 and lose their leading zeros, because a
  // DICOM UID component may not start with 0 unless it is 0 itself. A text with no digits, or with
  // zeros alone, gives 0.
  EXPECT_EQ(PrefixoUID("1.2.3", 4, "RVB-0012-34"), "1.2.3.4.1234");
  EXPECT_EQ(PrefixoUID("1.2.3", 1, "ABC"), "1.2.3.1.0");
  EXPECT_EQ(PrefixoUID("1.2.3", 1, "000"), "1.2.3.1.0");
  const QString prefixo = PrefixoUID(RaizUIDVoran, 4, "RVB-0012-34");
  const QString uid = dvlDcmMakeUID(prefixo.toLatin1());
  EXPECT_TRUE(uid.startsWith(prefixo + ".")) << uid.toStdString();
  // DICOM limits a UID to 64 characters. Two calls with the same prefix must still differ, as each
  // generated UID has to be unique.
  EXPECT_LE(uid.size(), 64);
  EXPECT_NE(uid, dvlDcmMakeUID(prefixo.toLatin1()));
  // A prefix of 50 characters gives an empty result instead of a shortened UID, so callers have to
  // check for it.
  EXPECT_TRUE(dvlDcmMakeUID(QByteArray(50, '1')).isEmpty());
  const QByteArray longo = "1.2.826.0.1.3680043.10.1473.4.12345678901";
  // This prefix has 41 characters, which leaves 23 for the rest. The result fills the limit
  // exactly, and the next check makes sure that the part cut to fit still varies between calls.
  EXPECT_EQ(dvlDcmMakeUID(longo).size(), 64);
  EXPECT_NE(dvlDcmMakeUID(longo), dvlDcmMakeUID(longo));
}

TEST_F(RegrasConsole, TamanhoDoRitmo) {
  // Halving the first two arguments does not quite halve the size: 127178 / 2 is 63589, but 63738
  // is expected.
  EXPECT_EQ(TamanhoRitmo(4800, 80, 1), 127178);
  EXPECT_EQ(TamanhoRitmo(2400, 40, 1), 63738);
  // Kilobytes are rounded up: 127178 / 1024 is 124.2, which gives 125.
  EXPECT_EQ(KbytesRitmo(127178), 125);
}

TEST_F(RegrasConsole, TabelaDeHabilitacaoPorModo) {
  ContextoModo c;
  c.Eletro = true;
  c.PacientesExistem = true;
  // Returns 1 for on, 0 for off and -1 when the list does not name the control. Keeping -1 apart
  // from 0 matters, since an unlisted control keeps the state it had before.
  const auto estado = [](const QList<EstadoControle>& l, const QString& nome) {
    for (const EstadoControle& e : l)
      if (e.Nome == nome) return e.Ligado ? 1 : 0;
    return -1;  // not changed by the mode
  };
  struct Linha {
    const char* nome;
    int m0, m10, m20, m30;
  };
  // The columns are modes 0, 10, 20 and 30, in the order of modos below. For example,
  // pBotaoFimExame is on in mode 10, off in 0 and 30, and left alone in 20.
  const Linha linhas[] = {
      {"pMenuItemNovo", 1, 0, 0, 0},          {"pToolbarButtonAbrir", 1, 0, 0, 0},
      {"pMenuItemExportarExame", 0, 0, 1, 1}, {"pMenuItemImportarExame", 1, 0, 0, 0},
      {"pMenuItemImprimir", 0, 1, 1, 1},      {"pMenuItemTabelas", 0, 0, 1, 1},
      {"pMenuItemGraficos", 0, 0, 1, 1},      {"pMenuItemErgometro", 1, 0, 0, 0},
      {"pMenuItemSalvar", 0, 0, 0, 1},        {"pMenuItemFechar", 0, 1, 1, 1},
      {"pSpeedButtonMonitor", 1, 1, 0, 1},    {"pBotaoControles", 1, 1, 0, 1},
      {"pBotaoFase", 0, 1, 0, 0},             {"pBotaoRegistroCurto", 0, 1, 0, 0},
      {"pMenuItemMarcadores", 0, 0, 0, -1},   {"pBotaoFimExame", 0, 1, -1, 0},
      {"pMenuItemConfigurarImpressao", 1, 1, 1, 1},
  };
  for (const Linha& l : linhas) {
    const int esperado[] = {l.m0, l.m10, l.m20, l.m30};
    const int modos[] = {0, 10, 20, 30};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(estado(HabilitacaoPorModo(modos[i], c), l.nome), esperado[i]) << l.nome << " " << modos[i];
  }
  // Resting ECG and no module.
  c.Repouso = true;
  EXPECT_EQ(estado(HabilitacaoPorModo(10, c), "pBotaoFase"), 0);
  EXPECT_EQ(estado(HabilitacaoPorModo(10, c), "pMenuItemProtocolo"), 0);
  EXPECT_EQ(estado(HabilitacaoPorModo(20, c), "pMenuItemGraficos"), 0);
  c.Repouso = false;
  c.Eletro = false;
  for (const char* nome : {"pBotaoRegistroCurto", "pBotaoNota", "pBotaoProximoEstagio", "pBotaoControles"})
    EXPECT_EQ(estado(HabilitacaoPorModo(10, c), nome), 0) << nome;
  // Without a module pBotaoControles goes off in mode 10 but stays on in mode 30.
  EXPECT_EQ(estado(HabilitacaoPorModo(30, c), "pBotaoControles"), 1);
  // Records and DICOM send.
  c.Registros = true;
  EXPECT_EQ(estado(HabilitacaoPorModo(20, c), "pMenuItemEnviarDicom"), 0);
  c.DicomEnviavel = true;
  EXPECT_EQ(estado(HabilitacaoPorModo(20, c), "pMenuItemEnviarDicom"), 1);
  EXPECT_EQ(estado(HabilitacaoPorModo(20, c), "pMenuItemRegistros"), 1);

  c.TipoAnalisador = 4;
  const auto cfg0 = HabilitacaoConfiguracaoPorModo(0, c);
  EXPECT_EQ(estado(cfg0, "pComboBoxPortaSerialAnalisador"), 1);
  EXPECT_EQ(estado(cfg0, "pComboBoxIntervaloAnalisador"), 1);
  // Adding a protocol and seeing the protocols tab are separate rules with opposite results: mode
  // 10 shows the tab with the button off, and mode 20 has the button on with the tab off.
  EXPECT_EQ(estado(HabilitacaoConfiguracaoPorModo(10, c), "pBotaoAdicionaProtocolo"), 0);
  EXPECT_EQ(estado(HabilitacaoConfiguracaoPorModo(20, c), "pBotaoAdicionaProtocolo"), 1);
  EXPECT_EQ(estado(HabilitacaoConfiguracaoPorModo(10, c), "pTabSheetProtocolos"), 1);
  EXPECT_EQ(estado(HabilitacaoConfiguracaoPorModo(20, c), "pTabSheetProtocolos"), 0);
  EXPECT_EQ(estado(HabilitacaoConfiguracaoPorModo(10, c), "pTabSheetErgometros"), 0);
}

TEST_F(RegrasConsole, ECGDeRepousoPreEsforcoEMaximos) {
  // With 12 as the first argument, a list of 5s or an empty list counts as a rest exam. One 30
  // among them is enough to refuse it, and so is 13 as the first argument.
  EXPECT_TRUE(ExameDeRepousoGravado(12, {5, 5, 5}));
  EXPECT_FALSE(ExameDeRepousoGravado(12, {5, 30}));
  EXPECT_TRUE(ExameDeRepousoGravado(12, {}));
  EXPECT_FALSE(ExameDeRepousoGravado(13, {5}));
  // The pre-effort pressures come from the row that starts with 10. The maxima are taken
  // separately, 170 from the third row and 85 from the second. The 200/100 row, whose second value
  // is 0, and the row that starts with 40 do not count, although their pressures are higher.
  const PreEsforcoEMaximos p = CalculaPreEsforcoEMaximos(
      {{10, -3, 120, 80}, {30, 1, 150, 85}, {30, 2, 170, 80}, {30, 0, 200, 100}, {40, -8, 190, 90}}, 0, 0);
  EXPECT_TRUE(p.TemPreEsforco);
  EXPECT_EQ(p.PSPreEsf, 120);
  EXPECT_EQ(p.PDPreEsf, 80);
  EXPECT_EQ(p.PSMax, 170);
  EXPECT_EQ(p.PDMax, 85);
  const PreEsforcoEMaximos vazio = CalculaPreEsforcoEMaximos({}, 0, 0);
  EXPECT_FALSE(vazio.TemPreEsforco || vazio.TemMaximos);
  // With no rows and both last arguments 0, a pre-effort FC of 0 is still reported as present;
  // with 30 and 90 it is absent.
  EXPECT_TRUE(vazio.TemFCPreEsf);
  EXPECT_EQ(vazio.FCPreEsf, 0);
  EXPECT_FALSE(CalculaPreEsforcoEMaximos({}, 30, 90).TemFCPreEsf);
}

TEST_F(RegrasConsole, FechamentoPorModoEResposta) {
  EXPECT_TRUE(PerguntaFechamento(0, true).isEmpty());
  EXPECT_TRUE(PerguntaFechamento(20, false).isEmpty());
  // Mode 10 asks even when the second argument is false, whereas mode 20 then has no question.
  EXPECT_EQ(PerguntaFechamento(10, false), "O exame atual não foi salvo!\nDeseja salvá-lo?");
  EXPECT_EQ(PerguntaFechamento(20, true),
            "As alterações feitas para o exame atual não foram salvas!\nDeseja salvá-las?");
  struct Caso {
    int modo;
    bool salvar;
    int resposta;
    bool finaliza, salva, descarta, cancela, ocioso;
  };
  // Ocioso is false just where the user cancels a question, which keeps the exam open. Answering
  // No discards in modes 10 and 30 but cancels the edit in mode 20. The cases with salvar false in
  // modes 20 and 30 pass IDCANCEL, yet they still end idle.
  for (const Caso& c : {Caso{10, false, IDYES, true, true, false, false, true},
                        Caso{10, false, IDNO, true, false, true, false, true},
                        Caso{10, false, IDCANCEL, false, false, false, false, false},
                        Caso{20, true, IDYES, false, true, false, false, true},
                        Caso{20, true, IDNO, false, false, false, true, true},
                        Caso{20, false, IDCANCEL, false, false, false, true, true},
                        Caso{30, true, IDNO, false, false, true, false, true},
                        Caso{30, true, IDCANCEL, false, false, false, false, false},
                        Caso{30, false, IDCANCEL, false, false, false, false, true}}) {
    const PassosFechamento p = DecideFechamento(c.modo, c.salvar, c.resposta);
    EXPECT_EQ(p.Finaliza, c.finaliza) << c.modo << c.resposta;
    EXPECT_EQ(p.Salva, c.salva) << c.modo << c.resposta;
    EXPECT_EQ(p.Descarta, c.descarta) << c.modo << c.resposta;
    EXPECT_EQ(p.CancelaEdicao, c.cancela) << c.modo << c.resposta;
    EXPECT_EQ(p.Ocioso, c.ocioso) << c.modo << c.resposta;
  }
}

TEST_F(RegrasConsole, RoteamentoDeTeclas) {
  EstadoTeclas e;
  e.Fase = true;
  // The state is captured by reference, so every change to e below applies to the calls after it
  // and the checks depend on their order.
  const auto acoes = [&](int tecla, Qt::KeyboardModifiers mod, Qt::MouseButtons b = Qt::NoButton) {
    return RoteiaTecla(tecla, mod, b, e).Acoes;
  };
  e.NumeroDerivacoes = 3;
  EXPECT_TRUE(acoes(Qt::Key_F2, Qt::ShiftModifier).isEmpty());
  e.NumeroDerivacoes = 13;
  EXPECT_EQ(acoes(Qt::Key_F1, Qt::ShiftModifier | Qt::ControlModifier), QList<AcaoTecla>{AcaoTecla::Tendencias});
  e.TelaMetabolicaVisivel = true;
  // The order of the list is part of the rule: the metabolic screen is left before the trends are
  // opened.
  EXPECT_EQ(acoes(Qt::Key_F1, Qt::ShiftModifier),
            (QList<AcaoTecla>{AcaoTecla::SaiTelaMetabolica, AcaoTecla::Tendencias}));
  e.MarcadoresHabilitados = true;
  EXPECT_EQ(acoes(Qt::Key_F1, Qt::ControlModifier), QList<AcaoTecla>{AcaoTecla::Marcadores});
  e.NumeroDerivacoes = 1;
  EXPECT_TRUE(acoes(Qt::Key_F3, Qt::ShiftModifier).isEmpty());
  EXPECT_EQ(acoes(Qt::Key_F1, Qt::NoModifier), QList<AcaoTecla>{AcaoTecla::IniciaParaCrono});
  EXPECT_EQ(acoes(Qt::Key_F5, Qt::NoModifier), QList<AcaoTecla>{AcaoTecla::Fase});
  EXPECT_TRUE(acoes(Qt::Key_F7, Qt::NoModifier).isEmpty());  // hidden rest record
  EXPECT_TRUE(acoes(Qt::Key_F1, Qt::AltModifier).isEmpty());
  // A held left button blocks the key, while a held right button lets it through.
  EXPECT_TRUE(acoes(Qt::Key_F1, Qt::NoModifier, Qt::LeftButton).isEmpty());
  EXPECT_EQ(acoes(Qt::Key_F1, Qt::NoModifier, Qt::RightButton), QList<AcaoTecla>{AcaoTecla::IniciaParaCrono});
  // Typed characters are not the table's: they reach the focused entry.
  EXPECT_FALSE(RoteiaTecla(Qt::Key_5, Qt::NoModifier, Qt::NoButton, e).DaTabela);
  EXPECT_TRUE(RoteiaTecla(Qt::Key_F3, Qt::NoModifier, Qt::NoButton, e).DaTabela);
}

TEST_F(RegrasConsole, GeometriaELayouts) {
  EXPECT_EQ(CalculaGeometriaMetabolica(580, 1024, 100, 465, 276).AlturaGraficos, 465);
  EXPECT_EQ(CalculaGeometriaMetabolica(580, 1024, 100, 465, 276).LarguraBaseEsquerda, 276);
  EXPECT_EQ(CalculaGeometriaMetabolica(580, 1024, 100, 465, 276).DivisaoYPequenos, 17);
  // The third argument decides whether there is a page at all: when it is false the result is -1.
  EXPECT_EQ(PaginaLateralAposLayout(3, 2, true), 3);
  EXPECT_EQ(PaginaLateralAposLayout(12, 3, true), 1);
  EXPECT_EQ(PaginaLateralAposLayout(13, 0, true), 0);
  EXPECT_EQ(PaginaLateralAposLayout(3, 2, false), -1);
  EXPECT_EQ(CanalRitmoDoLayout(13), 12);
  EXPECT_EQ(CanalRitmoDoLayout(12), 1);
  EXPECT_EQ(CanalRitmoDoLayout(3), 0);
  const GeometriaMonitor g = CalculaGeometriaMonitor(12, 1000, 600, 40, 480, 20);
  EXPECT_EQ(g.LarguraEsquerdo, 480);
  EXPECT_EQ(g.AlturaRitmo, 100);
  EXPECT_EQ(g.AlturaLinha, 80);
  EXPECT_EQ(g.AlturaSobreDI, 30);
  // Six rows share a height of 480, so each is 80 high and its baseline lies in the middle: 40,
  // then 80 more for each row. Three rows in 450 are 150 high and start at 75.
  EXPECT_EQ(g.LinhasDeBase, (QList<int>{40, 120, 200, 280, 360, 440}));
  EXPECT_EQ(CalculaGeometriaMonitor(3, 1000, 600, 40, 450, 20).LinhasDeBase, (QList<int>{75, 225, 375}));
  EXPECT_EQ(LarguraFaixa(1000, 10, 90), 300);
}

TEST_F(RegrasConsole, PainelDeControlesEBotaoDeFase) {
  EXPECT_EQ(DecideBeep(true, false).Liga, true);
  EXPECT_TRUE(DecideBeep(true, false).AlteraConfiguracao);
  EXPECT_FALSE(DecideBeep(false, false).AlteraConfiguracao);
  EXPECT_TRUE(DecideBeep(false, true).AlteraConfiguracao);
  struct Caso {
    float rampa, final, ajustada, finalEsperado;
    int passos;
  };
  // The final speed never ends below the adjusted one: 9 lifts a final of 8 to 9. Going below the
  // current ramp speed, from 6 to 5, pulls the final speed down to 5 as well. Otherwise it stays,
  // and the gap is covered in steps of 0.1: from 7 to 8 takes 10.
  for (const Caso& c : {Caso{6, 8, 5, 5, 0}, Caso{6, 8, 7, 8, 10}, Caso{8, 8, 9, 9, 0}}) {
    const AjusteRampa a = AjustaRampa(c.rampa, c.final, c.ajustada);
    EXPECT_FLOAT_EQ(a.VelocidadeFinal, c.finalEsperado) << c.ajustada;
    EXPECT_FLOAT_EQ(a.VelocidadeRampa, c.ajustada);
    EXPECT_EQ(a.PassosVelocidade, c.passos) << c.ajustada;
  }
  EXPECT_EQ(IntervaloRampaMs(7.5f), 7500);
  // Training, cycle ergometer, automatic control.
  EXPECT_EQ(FaseAposRepouso(false, 0, true), 30);
  EXPECT_EQ(FaseAposRepouso(true, 1, false), 20);
  EXPECT_EQ(FaseAposRepouso(true, 0, true), 20);
  EXPECT_EQ(FaseAposRepouso(true, 0, false), 30);
}
