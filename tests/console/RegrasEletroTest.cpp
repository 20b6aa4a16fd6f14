/*
 * Checks the rules behind the ECG console on plain values, from the search for a module to the
 * texts, colours and channels shown, the printing of records and the entry of numbers. The
 * connection tests run the real TConexaoEletro on hooks served by a scripted factory, then compare
 * the constructions and waits it recorded with the expected ones. The fixture switches the number
 * format shared by the program to a decimal comma, which the expected texts and the typed speeds
 * depend on. Most tests sit on both sides of a limit, so a changed limit shows up as one failed
 * line.
 */
#include <gtest/gtest.h>

#include <QMap>

#include "ConexaoEletro.h"
#include "EntradasPressao.h"
#include "EstagioRegistro.h"
#include "ImpressaoOnLine.h"
#include "IndicadoresEletro.h"
#include "MedidasTela.h"
#include "Numbers.h"
#include "TSinalEletro.h"
#include "TipoEletroExame.h"

namespace {
// The format is global, so the one found is put back after each test, also after a fatal failure;
// otherwise the comma would leak into later tests.
class RegrasEletro : public ::testing::Test {
 protected:
  void SetUp() override {
    anterior_ = Formato();
    FormatoLocal pt = anterior_;
    pt.SeparadorDecimal = ',';
    DefineFormato(pt);
  }
  void TearDown() override { DefineFormato(anterior_); }
  FormatoLocal anterior_;
};

// A module factory answering from a script: the constructor error per kind and
// the connect error per kind and port; records every construction.
struct FabricaRoteirizada {
  QMap<int, int> ErroConstrutor;           // kind -> error (default 0)
  QMap<QString, int> ErroConexao;          // "kind@port" or "kind" -> error (default 0)
  QStringList Portas;
  QStringList Construcoes;                 // "kind@port"
  int Liberacoes = 0, Esperas = 0;
  // Conecta receives no arguments, so the module constructed last is remembered here to look up
  // its connect error.
  QString atual;

  // The hooks capture this object's address: the factory must outlive the connection that uses
  // them and must not be moved.
  TConexaoEletro::Ganchos Ganchos() {
    TConexaoEletro::Ganchos g;
    g.Cria = [this](int tipo, const QString& porta) {
      atual = QString::number(tipo) + "@" + porta;
      Construcoes << atual;
      return ErroConstrutor.value(tipo, 0);
    };
    g.Conecta = [this] {
      // An entry for kind and port wins over one for the kind alone, even when it holds 0. With
      // {"3", 5} and {"3@COM7:", 0}, kind 3 connects on COM7 and answers 5 elsewhere.
      if (ErroConexao.contains(atual)) return ErroConexao[atual];
      return ErroConexao.value(atual.section('@', 0, 0), 0);
    };
    g.Libera = [this] { ++Liberacoes; };
    g.EsperaNovaTentativa = [this] { ++Esperas; };
    g.ListaPortasCOM = [this] { return Portas; };
    return g;
  }
};
}  // namespace

TEST_F(RegrasEletro, PartidaEscolheOTipoEProcura) {
  {
    FabricaRoteirizada f;
    f.ErroConstrutor = {{2, 9}, {1, 9}};
    TConexaoEletro c(f.Ganchos());
    QString porta = "COM1:";
    int tipo = -1;
    EXPECT_EQ(c.Inicia(0, 0, porta, tipo), 0);
    EXPECT_EQ(tipo, 4);
    // The search tries 2, 1 and 4 once each and stops at 4, the first that both constructs and
    // connects.
    EXPECT_EQ(f.Construcoes, QStringList({"2@COM1:", "1@COM1:", "4@COM1:"}));
    EXPECT_TRUE(c.EletroSemFio);
  }
  {
    // The last kind on the charger: its message, no search.
    FabricaRoteirizada f;
    f.ErroConexao = {{"3", 11}};
    TConexaoEletro c(f.Ganchos());
    QString porta = "COM5:";
    int tipo = -1;
    EXPECT_EQ(c.Inicia(0, 3, porta, tipo), 11);
    EXPECT_EQ(f.Construcoes, QStringList({"3@COM5:"}));
  }
  {
    // The last kind is unplugged: the search finds another.
    FabricaRoteirizada f;
    f.ErroConstrutor = {{2, 9}, {1, 9}};
    TConexaoEletro c(f.Ganchos());
    QString porta = "COM1:";
    int tipo = -1;
    EXPECT_EQ(c.Inicia(0, 2, porta, tipo), 0);
    EXPECT_EQ(tipo, 4);
    // Four tries of the last kind, with three waits between them, then one more when the search
    // starts again from kind 2. The search itself adds no wait.
    EXPECT_EQ(f.Construcoes.count("2@COM1:"), 4 + 1);
    EXPECT_EQ(f.Esperas, 3);
  }
}

TEST_F(RegrasEletro, TentativasDoModuloComCabo) {
  struct Caso {
    int erro, construcoes, esperas;
  };
  // Of the errors listed, 5 alone is tried again: four constructions and three waits, as no wait
  // follows the last try. The others end the attempt at once.
  for (const Caso& caso : {Caso{5, 4, 3}, Caso{8, 1, 0}, Caso{6, 1, 0}, Caso{11, 1, 0}, Caso{0, 1, 0}}) {
    FabricaRoteirizada f;
    f.ErroConexao = {{"1", caso.erro}};
    TConexaoEletro c(f.Ganchos());
    QString porta = "COM1:";
    EXPECT_EQ(c.ConectaEletro(1, porta), caso.erro);
    EXPECT_EQ(f.Construcoes.size(), caso.construcoes) << caso.erro;
    EXPECT_EQ(f.Esperas, caso.esperas) << caso.erro;
  }
}

TEST_F(RegrasEletro, BluetoothProcuraOutraPortaMenosAsOcupadas) {
  FabricaRoteirizada f;
  f.Portas = {"COM1:", "COM2:", "COM5:", "COM7:"};
  f.ErroConexao = {{"3", 5}, {"3@COM7:", 0}};
  TConexaoEletro c(f.Ganchos());
  c.PortasOcupadas = {2};  // the treadmill's
  QString porta = "COM5:";
  EXPECT_EQ(c.ConectaEletro(3, porta), 0);
  QStringList esperado;
  // Three tries on the port given, then the list in order: COM1, not COM2 because it is taken,
  // COM5 once more, and COM7, which connects at the first try. That makes ten constructions, and
  // the caller's port is changed to the one found.
  for (const char* p : {"COM5:", "COM1:", "COM5:"})
    for (int i = 0; i < 3; ++i) esperado << QString("3@") + p;
  esperado << "3@COM7:";
  EXPECT_EQ(f.Construcoes, esperado);
  EXPECT_EQ(f.Esperas, 0);
  EXPECT_EQ(porta, "COM7:");
  EXPECT_EQ(NumeroDaPortaEletro(porta), 7);
  EXPECT_EQ(NumeroDaPortaEletro("COM12:"), 12);
  EXPECT_EQ(NumeroDaPortaEletro("COM"), 0);

  // A reconnect stays on its port.
  FabricaRoteirizada g;
  g.Portas = f.Portas;
  g.ErroConexao = {{"3", 7}};
  TConexaoEletro r(g.Ganchos());
  r.ReconectandoEletro = true;
  QString porta5 = "COM5:";
  EXPECT_EQ(r.ConectaEletro(3, porta5), 7);
  // Three tries as before, but no move to the other listed ports, although all of them are free
  // here.
  EXPECT_EQ(g.Construcoes, QStringList({"3@COM5:", "3@COM5:", "3@COM5:"}));

  // The search never opens the treadmill's port for the Bluetooth module.
  FabricaRoteirizada b;
  b.ErroConstrutor = {{2, 9}, {1, 9}, {4, 9}};
  TConexaoEletro busca(b.Ganchos());
  busca.PortasOcupadas = {1};
  QString portaEsteira = "COM1:";
  int achado = 0;
  // Kinds 2, 1 and 4 fail in their constructors and 3 is left out because its port is taken, so
  // the search returns the constructors' 9.
  EXPECT_EQ(busca.ProcuraEletro(achado, portaEsteira), 9);
  EXPECT_FALSE(b.Construcoes.join(",").contains("3@")) << b.Construcoes.join(",").toStdString();

  // The Skyvane receiver has no port to search.
  FabricaRoteirizada s;
  s.Portas = f.Portas;
  s.ErroConexao = {{"4", 5}};
  TConexaoEletro k(s.Ganchos());
  QString porta1 = "COM1:";
  EXPECT_EQ(k.ConectaEletro(4, porta1), 5);
  // Three tries on the port given, though four ports are listed.
  EXPECT_EQ(s.Construcoes.size(), 3);
}

TEST_F(RegrasEletro, VersaoDoFirmware) {
  struct Caso {
    const char* texto;
    AcaoFirmware acao;
  };
  // The limit depends on the prefix: V01 asks for the update at 18 and no longer at 19, while VP1
  // still asks at 19 and stops at 20. A text without a complete number asks for nothing.
  for (const Caso& c : {Caso{"V1.2", AcaoFirmware::AvisoSuporte}, Caso{"V01.18", AcaoFirmware::PerguntaAtualizacao},
                        Caso{"VP1.19", AcaoFirmware::PerguntaAtualizacao}, Caso{"V01.19", AcaoFirmware::Nenhuma},
                        Caso{"VP1.20", AcaoFirmware::Nenhuma}, Caso{"V1", AcaoFirmware::Nenhuma},
                        Caso{"V01.", AcaoFirmware::Nenhuma}, Caso{"", AcaoFirmware::Nenhuma}})
    EXPECT_EQ(VerificaVersaoFirmware(c.texto), c.acao) << c.texto;
}

TEST_F(RegrasEletro, IndicadoresDoWatchdog) {
  // Both limits belong to the lower band: 10 is still red and 50 still yellow.
  EXPECT_EQ(CorBateria(10), clRed);
  EXPECT_EQ(CorBateria(11), clYellow);
  EXPECT_EQ(CorBateria(50), clYellow);
  EXPECT_EQ(CorBateria(51), clLime);
  EXPECT_EQ(DicaBateria(3, 25), "3 horas e 25 minutos para acabar a bateria, aproximadamente");
  // Green covers 1200 give or take 5, both ends included. More samples than that are as red as
  // none.
  for (int a : {1194, 1206, 0}) EXPECT_EQ(CorRecepcao(a), clRed) << a;
  for (int a : {1195, 1200, 1205}) EXPECT_EQ(CorRecepcao(a), clGreen) << a;
  // Exactly ten minutes is still within the limit; the eleventh expires it.
  EXPECT_FALSE(InatividadeExpirada(600, 610));
  EXPECT_TRUE(InatividadeExpirada(600, 611));
  // Monotonic minutes: the day's end is no boundary.
  EXPECT_FALSE(InatividadeExpirada(1435, 1441));
  EXPECT_TRUE(InatividadeExpirada(1435, 1446));
  EXPECT_TRUE(FCMaxima(180, 180));
  EXPECT_FALSE(FCMaxima(179, 180));
}

TEST_F(RegrasEletro, PalavraDosEletrodos) {
  // Collects the names of the red panels in panel order, with the saturation mark last, so each
  // expected list also proves that no other panel is red.
  const auto vermelhos = [](int palavra) {
    QStringList r;
    const PaineisEletrodos p = CoresEletrodos(palavra);
    for (int i = 0; i < PaineisEletrodos::N; ++i)
      if (p.Cores[std::size_t(i)] == clRed) r << PaineisEletrodos::Nomes[std::size_t(i)];
    if (p.Saturacao == clRed) r << "saturacao";
    return r;
  };
  // All the bits of 0x0FF0 together turn PanelPD red in place of the single electrodes. The next
  // word adds 0x0002, which counts in 0x0012 but is hidden here.
  EXPECT_EQ(vermelhos(0x0FF0), QStringList({"PanelPD"}));
  EXPECT_EQ(vermelhos(0x0FF2), QStringList({"PanelPD"}));
  EXPECT_EQ(vermelhos(0x0012), QStringList({"PanelBE", "PanelMA"}));
  EXPECT_EQ(vermelhos(0x8000), QStringList({"saturacao"}));
  EXPECT_EQ(vermelhos(0x0004 | 0x0020 | 0x0040 | 0x0800), QStringList({"PanelBD", "PanelPE", "PanelV1", "PanelV6"}));
  // The bits of 0x7009 turn nothing red.
  EXPECT_EQ(vermelhos(0x7009), QStringList());
}

TEST_F(RegrasEletro, MedidasST) {
  EXPECT_EQ(FormataMedidaTela(-0.153f), "-0,15");
  // The text has two decimals, but 1.234 gives 1,20 and not 1,23, so a plain two-decimal format
  // would fail here.
  EXPECT_EQ(FormataMedidaTela(1.234f), "1,20");
  EXPECT_EQ(FormataMedidaTela(0), "0,00");
  TMedidaST m;
  m.AmplR = 1.5f;
  m.NivelST = -0.1f;
  m.NivelPTJ = 0.2f;
  m.InclST = 0.7f;
  // With the flag set, the three amplitudes are multiplied by ten, 1.5 becoming 15, while the
  // slope at index 3 stays as it is.
  EXPECT_FLOAT_EQ(ValorMedidaTela(0, m, true), 15);
  EXPECT_FLOAT_EQ(ValorMedidaTela(1, m, true), -1);
  EXPECT_FLOAT_EQ(ValorMedidaTela(2, m, true), 2);
  EXPECT_FLOAT_EQ(ValorMedidaTela(3, m, true), 0.7f);
  EXPECT_FLOAT_EQ(ValorMedidaTela(0, m, false), 1.5f);
  EXPECT_EQ(LegendaMedidaTela(3), "IncST");
  EXPECT_EQ(LegendaMedidaTela(4), "");
}

TEST_F(RegrasEletro, LinhaDoCliqueEDoBalde) {
  // Height 600: rows of 100, a boundary belongs to the row above.
  struct Caso {
    int y, linha;
  };
  for (const Caso& c : {Caso{0, 0}, Caso{100, 0}, Caso{101, 1}, Caso{300, 2}, Caso{501, 5}, Caso{599, 5}})
    EXPECT_EQ(LinhaDaColunaMedias(c.y, 600), c.linha) << c.y;
  // 301 lies in row 3, and the 1 that follows the height adds six channels: 3 + 6 = 9.
  EXPECT_EQ(CanalDoBalde(301, 600, 1, false), 9);
  // With the last argument true the limits are 200 and 400, again part of the band above. The
  // channels are 0, 1 and then 6, so they do not follow the band's number.
  EXPECT_EQ(CanalDoBalde(401, 600, 0, true), 6);
  EXPECT_EQ(CanalDoBalde(400, 600, 0, true), 1);
  EXPECT_EQ(CanalDoBalde(200, 600, 0, true), 0);
}

// At 50 mm/s the rhythm strip skips the first row after a cleared toggle, then every
// second one; the toggle keeps its state across a return to 25 mm/s.
TEST_F(RegrasEletro, FaixaDeRitmoA50mmPorSegundo) {
  bool alterna = false;
  QList<bool> linhas;
  for (int i = 0; i < 5; ++i) linhas << RitmoRecebeLinha(true, alterna);
  EXPECT_EQ(linhas, (QList<bool>{false, true, false, true, false}));
  // The five calls left the toggle set. The call at 25 mm/s takes its row without changing it, so
  // the next one at 50 takes its row too; a cleared toggle would have skipped it.
  EXPECT_TRUE(RitmoRecebeLinha(false, alterna));
  EXPECT_TRUE(alterna);
  EXPECT_TRUE(RitmoRecebeLinha(true, alterna));
}

TEST_F(RegrasEletro, CodigoETextoDoEstagio) {
  EXPECT_EQ(CodigoDoEstagio(10, 1, 0), -3);
  EXPECT_EQ(TextoDoEstagio(-3, 0, 0, false, true), "Em Pé");
  EXPECT_EQ(CodigoDoEstagio(20, 0, 0), -7);
  EXPECT_EQ(TextoDoEstagio(-7, 0, 0, false, true), "Pré-esforço");
  EXPECT_EQ(CodigoDoEstagio(40, 0, 0), -8);
  EXPECT_EQ(TextoDoEstagio(-8, 0, 0, false, true), "Recuperação");
  // In phase 30 the code is the stage number itself. In phase 0 the same stage 4 gives -1, whose
  // text is empty.
  EXPECT_EQ(CodigoDoEstagio(30, 0, 4), 4);
  EXPECT_EQ(CodigoDoEstagio(0, 0, 4), -1);
  EXPECT_EQ(TextoDoEstagio(-1, 0, 0, false, true), "");
  EXPECT_EQ(TextoDoEstagio(-9, 0, 0, false, true), "");

  TEntradaVelocidadeRegistro e;
  e.Fase = 30;
  e.ProtocoloMph = true;
  e.VelocidadeEstagio = 3.0f;
  e.ElevacaoEstagio = 12;
  float v = 0, i = 0;
  ASSERT_TRUE(PegaVelocidadeInclinacao(e, v, i));
  // The protocol's 3.0 mph comes out in km/h, 3 * 1.609344 = 4.828032, and TextoDoEstagio turns it
  // back when mph is asked for.
  EXPECT_FLOAT_EQ(v, 4.828032f);
  EXPECT_EQ(TextoDoEstagio(3, v, i, false, true), "3,0 mph  12,0 %");
  EXPECT_EQ(TextoDoEstagio(3, v, i, false, false), "4,8 km/h  12,0 %");

  TEntradaVelocidadeRegistro ciclo;
  ciclo.Fase = 30;
  ciclo.Esteira = false;
  ciclo.Rampa = true;
  ciclo.CargaAtual = 127.6f;
  ASSERT_TRUE(PegaVelocidadeInclinacao(ciclo, v, i));
  EXPECT_FLOAT_EQ(v, 127.6f);
  // The variable still holds the 12 of the treadmill case, so this shows that the cycle's call
  // writes a zero. The load travels in the speed's place and is rounded for the text, 127.6 to
  // 128.
  EXPECT_EQ(i, 0);
  EXPECT_EQ(TextoDoEstagio(0, v, i, true, false), "128 W");

  TEntradaVelocidadeRegistro manual;
  manual.Fase = 20;
  manual.ControleAutomatico = false;
  manual.TextoVelocidade = "2,5";
  manual.TextoInclinacao = "10";
  ASSERT_TRUE(PegaVelocidadeInclinacao(manual, v, i));
  // Without automatic control the values come from the texts on screen. The comma of "2,5" is read
  // in the fixture's format and the speed is converted from mph, giving 4.02336.
  EXPECT_FLOAT_EQ(v, 2.5f * 1.609344f);
  EXPECT_FLOAT_EQ(i, 10);
  manual.Fase = 0;
  EXPECT_FALSE(PegaVelocidadeInclinacao(manual, v, i));
}

TEST_F(RegrasEletro, ImpressaoOnLine) {
  struct Caso {
    const char* sequencia;  // S short, L long
    QList<SecaoOnLine> esperado;
    SecaoOnLine pendente;  // what the end of the exam prints
  };
  using S = SecaoOnLine;
  // A short record waits for a partner, and the next record completes the pair, short or long. A
  // long one with nothing waiting is printed alone at once. In "LSSS" the last short has no
  // partner and is left for the end of the exam.
  for (const Caso& c :
       {Caso{"SS", {S::Nenhuma, S::Par}, S::Nenhuma}, Caso{"L", {S::Atual}, S::Nenhuma},
        Caso{"SL", {S::Nenhuma, S::Par}, S::Nenhuma}, Caso{"SSL", {S::Nenhuma, S::Par, S::Atual}, S::Nenhuma},
        Caso{"S", {S::Nenhuma}, S::Atual}, Caso{"LSSS", {S::Atual, S::Nenhuma, S::Par, S::Nenhuma}, S::Atual}}) {
    TImpressaoOnLine p;
    QList<SecaoOnLine> r;
    for (const char* k = c.sequencia; *k; ++k) r << p.RegistroConcluido(false, *k == 'L');
    EXPECT_EQ(r, c.esperado) << c.sequencia;
    EXPECT_EQ(p.Pendente(false), c.pendente) << c.sequencia;
  }
  TImpressaoOnLine um;
  QList<SecaoOnLine> r;
  // Short and long records alternate here to show that length does not matter with a single lead:
  // the fifth and the tenth complete a batch.
  for (int k = 0; k < 10; ++k) r << um.RegistroConcluido(true, k % 2 == 0);
  EXPECT_EQ(r, QList<SecaoOnLine>({S::Nenhuma, S::Nenhuma, S::Nenhuma, S::Nenhuma, S::LoteUmaDerivacao, S::Nenhuma,
                                   S::Nenhuma, S::Nenhuma, S::Nenhuma, S::LoteUmaDerivacao}));
  EXPECT_EQ(um.Pendente(true), S::Nenhuma);
  // Twelve records: two batches of five, then the last two at the end.
  um.RegistroConcluido(true, false);
  um.RegistroConcluido(true, false);
  EXPECT_EQ(um.Pendente(true), S::LoteUmaDerivacao);
  // Asking what is pending does not clear it: the counter still holds the two records until Limpa.
  EXPECT_EQ(um.ContadorUmaDerivacao, 2);
  um.Limpa();
  EXPECT_EQ(um.Pendente(true), S::Nenhuma);
}

TEST_F(RegrasEletro, EntradasDePressaoEBorg) {
  EXPECT_EQ(PressaoAnterior(120, 5), 115);
  // A step down stops at 0 and a step up at 300, so 298 does not become 303. The Borg values stay
  // within 7 and 20, and a 5 from below the range is raised to 7.
  EXPECT_EQ(PressaoAnterior(5, 5), 0);
  EXPECT_EQ(PressaoAnterior(3, 5), 0);
  EXPECT_EQ(PressaoProxima(298, 5), 300);
  EXPECT_EQ(BorgAnterior(7), 7);
  EXPECT_EQ(BorgAnterior(5), 7);
  EXPECT_EQ(BorgProximo(20), 20);
  EXPECT_EQ(BorgProximo(12), 13);

  // The digit is applied first and the result is then checked: "30" with a 1 at its end would be
  // 301, above 300.
  EXPECT_TRUE(DigitoNumerico("30", 2, 2, 0, '1', 0, 300).ForaDeFaixa);
  // The selection covers the whole "120", so the digit replaces it and the cursor ends after the
  // 7.
  const TeclaNumerica sete = DigitoNumerico("120", 3, 0, 3, '7', 0, 300);
  EXPECT_FALSE(sete.ForaDeFaixa);
  EXPECT_EQ(sete.Texto, "7");
  EXPECT_EQ(sete.Cursor, 1);
  EXPECT_EQ(DigitoNumerico("", 0, 0, 0, '0', 0, 300).Texto, "0");
  const TeclaNumerica meio = DigitoNumerico("12", 1, 1, 0, '5', 0, 300);
  EXPECT_EQ(meio.Texto, "152");
  EXPECT_EQ(meio.Cursor, 2);
  // A lone zero gives way to the digit; plain insertion would leave "05".
  EXPECT_EQ(DigitoNumerico("0", 1, 1, 0, '5', 0, 300).Texto, "5");
  EXPECT_EQ(MensagemForaDeFaixa(0, 300), "O valor digitado deve estar entre 0 e 300.");

  int valor = -1;
  // An empty entry is accepted as 0; valor starts at -1 to show that it is written.
  EXPECT_TRUE(ValorDaEntrada("", 300, valor));
  EXPECT_EQ(valor, 0);
  EXPECT_TRUE(ValorDaEntrada("140", 300, valor));
  EXPECT_EQ(valor, 140);
  // Whole numbers up to the maximum are accepted, so "1,5" is refused even though the comma is the
  // decimal separator here.
  for (const char* t : {"5000", "12a", "-5", "1,5"}) EXPECT_FALSE(ValorDaEntrada(t, 300, valor)) << t;
}

// The text a new exam keeps of its module names the module's amplitude kind: the USB modules by their
// serial strings, a wireless module, which numbers itself by digits, by its kind put before them.
TEST_F(RegrasEletro, TextoDoEletroDoExameDizOTipo) {
  struct Caso {
    const char* Serie;
    int TipoConectado;
    const char* Texto;
    int TipoAoRever;
  };
  // A serial that already carries the prefix does not get it twice. In the last case the serial
  // has 13 characters and is cut to 12, while the 12 of the case before fit whole.
  for (const Caso& c : {Caso{"DVW USB 1001", 1, "DVW USB 1001", 1}, Caso{"DVW USBR2 2001", 2, "DVW USBR2 2001", 3},
                        Caso{"12345", 3, "DVW-100M 12345", 3}, Caso{"12345", 4, "DVW-100M 12345", 3},
                        Caso{"DVW-100M 77", 3, "DVW-100M 77", 3}, Caso{"A12345678901", 4, "DVW-100M A12345678901", 3},
                        Caso{"A123456789012", 4, "DVW-100M A12345678901", 3}}) {
    SCOPED_TRACE(c.Serie);
    EXPECT_EQ(TextoEletroDoExame(c.Serie, c.TipoConectado), c.Texto);
    // The text does not bring back the connected kind itself: 2 and 4 are both read back as 3.
    EXPECT_EQ(TipoEletroDoTexto(TextoEletroDoExame(c.Serie, c.TipoConectado)), c.TipoAoRever);
  }
}

TEST_F(RegrasEletro, TipoDoEletroDoExame) {
  // This text also contains "USB", which alone gives 1, so the longer mark has to win.
  EXPECT_EQ(TipoEletroDoTexto("ABC-USBR2-0012"), 3);
  EXPECT_EQ(TipoEletroDoTexto("USB-0001"), 1);
  EXPECT_EQ(TipoEletroDoTexto("SERIAL"), 5);
  EXPECT_EQ(TipoEletroDoTexto("DVW-100M 77"), 3);
  EXPECT_EQ(TipoEletroDoTexto("outro"), 0);
  EXPECT_EQ(TipoEletroDasAmostras(12 * 4400, 4400).Texto, "SERIAL");
  EXPECT_EQ(TipoEletroDasAmostras(12 * 4400, 4400).Tipo, 5);
  // 105600 is 24 * 4400, twice the amount above; the ratio of the two arguments tells the kinds
  // apart.
  EXPECT_EQ(TipoEletroDasAmostras(105600, 4400).Texto, "USB");
  EXPECT_EQ(TipoEletroDasAmostras(105600, 4400).Tipo, 1);

  int ganhos[13], cores[13];
  for (int c = 0; c < 13; ++c) {
    ganhos[c] = c == 3 ? 20 : 10;
    cores[c] = c == 1 ? 0x0000FF : 0;
  }
  const QByteArray s = BlobSensibilidade(ganhos);
  ASSERT_EQ(s.size(), 13);
  EXPECT_EQ(s[3], 20);
  const QByteArray k = BlobCores(cores);
  // Four bytes for each of 13 channels make 52, lowest byte first, so the 0xFF of channel 1 is at
  // index 4. The cast is needed where char is signed and that byte would read as -1.
  ASSERT_EQ(k.size(), 52);
  EXPECT_EQ(static_cast<unsigned char>(k[4]), 0xFF);
  EXPECT_EQ(k[5], 0);
}
