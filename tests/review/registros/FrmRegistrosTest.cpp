/*
 * Drives the record viewer, mostly through clicks, typing and mouse moves, and checks its labels,
 * drawn pixels, messages and the table fields it writes. The fixture builds a new database with
 * one patient and exam 5; a test then calls Exame, Registro for the records it wants, and Abre, in
 * that order, so the window finds its data on opening. Window and test share the data module, so
 * the current record at Abre decides which one is shown first. Messages and modal dialogs are
 * answered by helpers that must be in place before the action that raises them.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include "CommonFolders.h"
#include "../../storage/AmbienteBase.h"
#include "RespostaModal.h"
#include "ControlesRevisao.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "TCanalPanel.h"
#include "TDBEdit.h"
#include "TPanel.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "ImpressaoGravada.h"
#include "ServicosRevisao.h"
#include "frmImpressaoRegistros.h"
#include "frmMensagemErro.h"
#include "frmNota.h"
#include "frmRegistros.h"

namespace {

// Samples per lead block in AMOSTRAS and in MEDIAS: at 600/s, 4400 last about 7.33 s and 480 last
// 0.8 s. A full 13-lead record thus holds 57200 samples, or 114400 bytes.
constexpr int SReg = 4400, MReg = 480;  // 600/s

class FrmRegistrosTest : public ::testing::Test {
 protected:
  // The order matters: the connection is stored before IniciaBaseDeDados runs, and patient and
  // exam are applied before the exam's tables are opened. A failed start ends here, and the test
  // body is then not run.
  void SetUp() override {
    UsaTaxa(600);
    GravaDBCLocal(NovaBaseVoran());
    ASSERT_TRUE(dm.IniciaBaseDeDados());
    dm.pTablePacientes.Append();
    dm.pTablePacientes.FieldByName("NOME").SetAsString("Ana");
    dm.pTablePacientes.FieldByName("DATANASCIMENTO").SetValue(QDate(1970, 6, 15));
    dm.pTablePacientes.FieldByName("NUMERO").SetAsInteger(41);
    dm.pTablePacientes.Post();
    dm.pTablePacientes.ApplyUpdates(0);
    dm.pTableExames.Append();
    dm.pTableExames.FieldByName("NUMEROEXAME").SetAsInteger(5);
    dm.pTableExames.FieldByName("TIPOEXAME").SetAsString("ERGOMETRIA");
    dm.pTableExames.Post();
    dm.pTableExames.ApplyUpdates(0);
    dm.AbreTabelasDoExame();
  }
  // All 13 name fields are filled whatever derivacoes is; a position missing from nomes falls back
  // to D1 to D13, so an empty list gives the default set.
  void Exame(int derivacoes, const QStringList& nomes = {}) {
    dm.pTableErgometrias.Append();
    dm.pTableErgometrias.FieldByName("NUMERODERIVACOES").SetAsInteger(derivacoes);
    dm.pTableErgometrias.FieldByName("PROTOCOLO").SetAsString("Bruce");
    for (int k = 1; k <= 13; ++k)
      dm.pTableErgometrias.FieldByName(QString("NOMECANAL%1_13DER").arg(k))
          .SetAsString(nomes.value(k - 1, QString("D%1").arg(k)));
    dm.pTableErgometrias.Post();
  }
  // A record of blocos lead blocks whose samples tell record, block and index apart.
  void Registro(int numero, int blocos, int amostras = SReg, int canalRitmo = 0) {
    // Post leaves the cursor on the record just added. A test can therefore edit that record at
    // once, but with several records it must call First() to open the window on the first.
    TClientDataSet& r = dm.pTableRegistros;
    r.Append();
    r.FieldByName("NUMEROEXAME").SetAsInteger(5);
    r.FieldByName("NUMEROREGISTRO").SetAsInteger(numero);
    r.FieldByName("TIPOREGISTRO").SetAsInteger(0);
    r.FieldByName("FC").SetAsInteger(100 + numero);
    r.FieldByName("VELOCIDADE").SetAsInteger(25);
    r.FieldByName("FILTRO60HZ").SetAsInteger(1);
    r.FieldByName("FILTROMUSCULAR").SetAsInteger(0);
    r.FieldByName("NOTA").SetAsString(QString("nota %1").arg(numero));
    r.FieldByName("CANALRITMO").SetAsInteger(canalRitmo);
    r.FieldByName("COMPRIMENTOMEDIAS").SetAsInteger(MReg);
    r.FieldByName("IMPRIME").SetAsInteger(1);
    std::vector<int16_t> a(static_cast<std::size_t>(blocos) * amostras);
    // Block b starts at index b * amostras, with no padding up to SReg. Record 2 with 1000 samples
    // a block holds 200 at 0 to 999 and 201 from 1000 on. With amostras 0 nothing is written and
    // the blob is empty, while MEDIAS is still full.
    for (int b = 0; b < blocos; ++b)
      for (int i = 0; i < amostras; ++i) a[static_cast<std::size_t>(b * amostras + i)] = static_cast<int16_t>(numero * 100 + b);
    // The length is in bytes, two per sample. QByteArray makes its own copy, so the field does not
    // depend on the local vector.
    r.FieldByName("AMOSTRAS").SetAsBytes(QByteArray(reinterpret_cast<const char*>(a.data()), static_cast<qsizetype>(a.size() * 2)));
    std::vector<int16_t> m(static_cast<std::size_t>(blocos) * MReg, static_cast<int16_t>(numero));
    r.FieldByName("MEDIAS").SetAsBytes(QByteArray(reinterpret_cast<const char*>(m.data()), static_cast<qsizetype>(m.size() * 2)));
    r.Post();
  }
  // Events are processed so that showing and painting happen before the checks. When a test calls
  // this again, the new window is built before the old one is destroyed, because the assignment
  // releases the old one last.
  void Abre() {
    janela = std::make_unique<TpFrmRegistros>();
    janela->resize(1000, 700);
    janela->show();
    QApplication::processEvents();
  }
  // Members are destroyed in reverse order: the window goes first, then the data module it works
  // on, then the responder, so both of the others have what they use until the end. Keep this
  // order.
  RespondedorFila respostas;
  TpDataModuleTolvex dm;
  std::unique_ptr<TpFrmRegistros> janela;
};

TEST_F(FrmRegistrosTest, PercorreOsRegistros) {
  Exame(13);
  Registro(1, 13);
  Registro(2, 13, 1000);  // a short blob after a full one
  Registro(3, 13);
  dm.pTableRegistros.First();
  Abre();
  EXPECT_EQ(janela->Layout.Disposicao, 13);
  EXPECT_EQ(janela->pNotebookRegistros->currentIndex(), 0);
  EXPECT_EQ(janela->pPanelRegistro->text(), "1/3");
  EXPECT_FALSE(janela->pToolbarButtonAnterior->isEnabled());
  EXPECT_TRUE(janela->pToolbarButtonProximo->isEnabled());
  EXPECT_EQ(janela->pStatusBarRegistro[0]->text(), "Vel: 25 mm/s");
  EXPECT_EQ(janela->pStatusBarRegistro[1]->text(), "Filtros: 60Hz");
  EXPECT_EQ(janela->pStatusBarRegistro[2]->text(), "nota 1");
  EXPECT_EQ(janela->pDBEditFC->text(), "101");
  EXPECT_EQ(janela->pDBEditProtocolo->text(), "Bruce");
  EXPECT_EQ(janela->pToolbarButtonSelecaoImpressao->text(), "Selec.");
  // This test registers no print driver, so printing and exporting stay disabled;
  // ImpressaoEFiguraPeloDriver covers the case with one.
  EXPECT_FALSE(janela->pToolbarButtonImprimir->isEnabled());
  EXPECT_FALSE(janela->pToolbarButtonExportar->isEnabled());
  EXPECT_FALSE(janela->pToolbarButtonLaudo->isEnabled());
  // The last sample of the thirteenth block, index 57199, holds 1 * 100 + 12 = 112, which shows
  // that the whole blob of record 1 was loaded.
  EXPECT_EQ(janela->AmostrasRegistro[12 * SReg + SReg - 1], 112);
  EXPECT_TRUE(respostas.Textos().isEmpty()) << respostas.Textos().join("|").toStdString();
  janela->pToolbarButtonProximo->click();
  EXPECT_EQ(janela->pPanelRegistro->text(), "2/3");
  // 13 x 1000 samples fill two blocks of 4400 and part of the third.
  EXPECT_EQ(respostas.Textos(), QStringList{"Registro incompleto no canal 3"});
  EXPECT_EQ(respostas.Perguntas().value(0).titulo, "Voran");
  EXPECT_EQ(janela->AmostrasRegistro[0], 200);
  EXPECT_EQ(janela->AmostrasRegistro[999], 200);
  EXPECT_EQ(janela->AmostrasRegistro[1000], 201);  // block 1 of the short blob starts here
  // Index 57199 lies past the 13000 samples supplied. It must read 0 and not the 112 that record 1
  // had there, so moving to a short record may not leave old samples behind.
  EXPECT_EQ(janela->AmostrasRegistro[12 * SReg + SReg - 1], 0);
  janela->pToolbarButtonProximo->click();
  EXPECT_FALSE(janela->pToolbarButtonProximo->isEnabled());
  EXPECT_TRUE(janela->pToolbarButtonAnterior->isEnabled());
  janela->pToolbarButtonSair->click();
  EXPECT_EQ(janela->result(), 1);
  EXPECT_EQ(janela->CodigoDeNavegacao, 99);
  // Closing keeps the table on the record last shown, so the caller finds the cursor at 3 and not
  // back at the first.
  EXPECT_EQ(dm.pTableRegistros.RecNo(), 3);
}

// A heart rate its field refuses (letters pasted in) is said once when the field is left, with no
// database error, then and at "Sair": the window leaves with the record's heart rate as it was.
TEST_F(FrmRegistrosTest, FCRecusadaDitaUmaVez) {
  Exame(13);
  Registro(1, 13);
  dm.pTableRegistros.First();
  Abre();
  int errosBD = 0;
  // Counts database error dialogs and rejects each one, so an unexpected dialog shows up as a
  // failed count instead of blocking the test in its modal loop. It stays in force until the test
  // ends, covering the click on "Sair" too.
  const RespostaModal erro = RespondeA<TpFrmMensagemErro>([&errosBD](TpFrmMensagemErro* f) {
    ++errosBD;
    f->reject();
  });
  // Focus changes take effect only in the active window. Without this, moving to the next field
  // would not count as leaving the heart rate, and nothing would be checked.
  QApplication::setActiveWindow(janela.get());
  janela->pDBEditFC->setFocus();
  janela->pDBEditFC->selectAll();
  janela->pDBEditFC->insert("1a");
  janela->pDBEditEstagio->setFocus();
  EXPECT_EQ(respostas.Textos().join(" / ").toStdString(), "1a não é um valor válido!");
  janela->pToolbarButtonSair->click();
  // The answers are not cleared in between, so the same single text here proves that "Sair" did
  // not repeat the message.
  EXPECT_EQ(respostas.Textos().join(" / ").toStdString(), "1a não é um valor válido!");
  EXPECT_EQ(errosBD, 0);
  EXPECT_FALSE(janela->isVisible());
  EXPECT_EQ(dm.pTableRegistros.FieldByName("FC").AsInteger(), 101);
}

// The record's heart rate corrected in the window goes to the pressure entry taken with it; emptied (not
// measured), it leaves the entry without a rate and without the double product computed from it, never 0.
TEST_F(FrmRegistrosTest, FCDoRegistroSegueParaAPressaoTomadaComEle) {
  for (const QString digitado : {"120", ""}) {
    SCOPED_TRACE(digitado.toStdString());
    // The tables are closed before the rows are replaced by SQL and opened again afterwards, so
    // each pass reads the new pressure row instead of the one loaded earlier. The inserted DP is
    // 140 x 101 = 14140.
    dm.FechaTabelasDoExame();
    dm.pDatabaseTolvex->ExecSQL("DELETE FROM REGISTROS");
    dm.pDatabaseTolvex->ExecSQL("DELETE FROM ERGOMETRIAS");
    dm.pDatabaseTolvex->ExecSQL(
        "INSERT INTO REGISTROSPRESSAO (NUMEROEXAME, NUMEROREGISTRO, FASE, SEGUNDOSTOTAL, PAS, PAD, FC, DP)"
        " VALUES (5, 1, 1, 120, 140, 80, 101, 14140)");
    dm.AbreTabelasDoExame();
    Exame(13);
    Registro(1, 13);
    // The record just posted is still current. Phase 1 and 120 seconds equal the values of the
    // pressure row inserted above, as do exam 5 and record 1, which makes the two belong together.
    dm.pTableRegistros.Edit();
    dm.pTableRegistros.FieldByName("FASE").SetAsInteger(1);
    dm.pTableRegistros.FieldByName("SEGUNDOSTOTAL").SetAsInteger(120);
    dm.pTableRegistros.Post();
    Abre();
    QApplication::setActiveWindow(janela.get());
    janela->pDBEditFC->setFocus();
    janela->pDBEditFC->selectAll();
    // Backspace removes the selected text, so the second pass, which types nothing, really leaves
    // the field empty.
    QTest::keyClick(janela->pDBEditFC, Qt::Key_Backspace);
    QTest::keyClicks(janela->pDBEditFC, digitado);
    janela->pDBEditEstagio->setFocus();
    janela->pToolbarButtonSair->click();
    // A null is turned into "(null)" so that a cleared column cannot be mistaken for a stored 0 or
    // an empty text.
    const auto gravado = [&](const char* coluna) {
      const TField& campo = dm.pTableRegistrosPressao.FieldByName(coluna);
      return (campo.IsNull() ? QString("(null)") : campo.AsString()).toStdString();
    };
    EXPECT_EQ(gravado("FC"), digitado.isEmpty() ? "(null)" : digitado.toStdString());
    // A replaced rate leaves the stored product at 14140; only an emptied rate clears it.
    EXPECT_EQ(gravado("DP"), digitado.isEmpty() ? "(null)" : "14140");
    EXPECT_TRUE(respostas.Textos().isEmpty()) << respostas.Textos().join("|").toStdString();
    // Drops the pending edits of this pass, which would otherwise still be waiting when the tables
    // are closed and filled again for the next value.
    dm.pTableRegistros.CancelUpdates();
    dm.pTableRegistrosPressao.CancelUpdates();
    dm.pDatabaseTolvex->ExecSQL("DELETE FROM REGISTROSPRESSAO");
  }
}

// A record whose samples blob is empty or missing is said, not shown as a flat signal:
// no strip and no beat is drawn on the grid (traces are black, the grid pink).
TEST_F(FrmRegistrosTest, RegistroSemAmostrasAvisa) {
  Exame(13);
  Registro(1, 13);
  // Zero samples a block gives an empty blob here, while record 3 gets a null field below: the two
  // ways of having no samples.
  Registro(2, 13, 0);
  Registro(3, 13);
  dm.pTableRegistros.Edit();
  dm.pTableRegistros.FieldByName("AMOSTRAS").Clear();
  dm.pTableRegistros.Post();
  dm.pTableRegistros.First();
  Abre();
  // Counts pure black pixels, with the mask dropping the alpha byte. The image is fetched again on
  // each call, so the count belongs to the record shown at that moment.
  const auto pretos = [&] {
    const QImage& imagem = janela->PaintBoxAtivo()->Imagem();
    int n = 0;
    for (int y = 0; y < imagem.height(); ++y)
      for (int x = 0; x < imagem.width(); ++x) n += (imagem.pixel(x, y) & 0xFFFFFF) == 0;
    return n;
  };
  EXPECT_TRUE(respostas.Textos().isEmpty()) << respostas.Textos().join("|").toStdString();
  // Record 1 must draw some black; otherwise the zero counts below would also pass with a window
  // that paints nothing.
  EXPECT_GT(pretos(), 0);
  for (const char* posicao : {"2/3", "3/3"}) {
    respostas.Limpa();
    janela->pToolbarButtonProximo->click();
    EXPECT_EQ(janela->pPanelRegistro->text(), posicao);
    EXPECT_EQ(respostas.Textos(), QStringList{"Registro sem amostras"});
    EXPECT_EQ(respostas.Perguntas().value(0).titulo, "Voran");
    EXPECT_EQ(pretos(), 0);
    for (std::size_t k = 0; k < 13; ++k) {
      EXPECT_EQ(janela->CanaisRegistro[k]->NumPontos(), 0) << k;
      // MEDIAS is full in both records, so empty average channels mean that the averages are held
      // back when the samples are missing.
      EXPECT_EQ(janela->CanaisMedia[k]->NumPontos(), 0) << k;
    }
  }
}

TEST_F(FrmRegistrosTest, NotaMarcaTipoECores) {
  Exame(13);
  Registro(1, 13);
  Abre();
  QString notaAntes;
  {
    // The responder must exist before the click, since the click does not return until the dialog
    // closes. The isNull test keeps the first text seen, so a second dialog could not overwrite it
    // with "revista".
    const auto resposta = RespondeA<TpFrmNota>([&](TpFrmNota* nota) {
      if (notaAntes.isNull()) notaAntes = nota->pEditNota->text();
      nota->pEditNota->setText("revista");
      nota->pBotaoOk->click();
    });
    janela->pToolbarButtonNota->click();
    EXPECT_EQ(resposta.Respondidas(), 1);
  }
  EXPECT_EQ(notaAntes, "nota 1");
  EXPECT_EQ(janela->pStatusBarRegistro[2]->text(), "revista");
  EXPECT_EQ(dm.pTableRegistros.FieldByName("NOTA").AsString(), "revista");
  janela->pToolbarButtonSelecaoImpressao->click();
  EXPECT_EQ(janela->pToolbarButtonSelecaoImpressao->text(), "Não sel.");
  EXPECT_EQ(dm.pTableRegistros.FieldByName("IMPRIME").AsInteger(), 0);
  // The record starts with type 0. The first click leaves it at 0 with the label "Curto", the
  // second moves it to 1, and EscolheTipo sets 2 directly.
  janela->pToolbarButtonSelecaoTipo->click();
  EXPECT_EQ(dm.pTableRegistros.FieldByName("TIPOREGISTRO").AsInteger(), 0);
  EXPECT_EQ(janela->pToolbarButtonSelecaoTipo->text(), "Curto");
  janela->pToolbarButtonSelecaoTipo->click();
  EXPECT_EQ(dm.pTableRegistros.FieldByName("TIPOREGISTRO").AsInteger(), 1);
  janela->EscolheTipo(2);
  EXPECT_EQ(dm.pTableRegistros.FieldByName("TIPOREGISTRO").AsInteger(), 2);
  // Colouring: the row under the mouse takes the panel's colour.
  janela->pToolbarButtonBalde->click();
  TPanel* p = janela->PaintBoxAtivo();
  // The point lies just inside the third of seven equal bands and in the right half of the panel,
  // which selects row 8, counted from 0. The move comes before the press because the row follows
  // the mouse.
  QTest::mouseMove(p, QPoint(p->width() / 2 + 50, p->height() * 2 / 7 + 2));
  QTest::mousePress(p, Qt::LeftButton, {}, QPoint(p->width() / 2 + 50, p->height() * 2 / 7 + 2));
  EXPECT_EQ(janela->LinhaSelecionada, 8);
  const QByteArray cores = dm.pTableRegistros.FieldByName("CORES").AsBytes();
  // Four bytes for each of 13 rows make 52. This must be asserted before the bytes are read as
  // colours, or a short field would be read past its end. Row 7 staying 0 shows that its neighbour
  // was not coloured.
  ASSERT_EQ(cores.size(), 52);
  EXPECT_EQ(reinterpret_cast<const TColor*>(cores.constData())[8], janela->pPanelCor->Color);
  EXPECT_EQ(reinterpret_cast<const TColor*>(cores.constData())[7], 0u);
}

// A record is drawn at 50 mm/s when stored as 50, else at 25 (a speed never stored or out of
// use, as converted and imported records carry, included), and the status bar names the speed
// drawn. Measured on the screen from a 1 mV pulse every 0.2 s in lead 1, at the screen's
// calibration.
TEST_F(FrmRegistrosTest, VelocidadeNomeadaEADesenhada) {
  const struct {
    QVariant gravada;
    int desenhada;
  } casos[] = {{25, 25}, {50, 50}, {QVariant(), 25}, {0, 25}, {100, 25}, {12, 25}};
  Exame(13);
  std::vector<int16_t> pulsos(static_cast<std::size_t>(13 * SReg), 0);
  // A period of 120 samples is 0.2 s at 600/s, and the first 24 of them, 40 ms, are high. Pulses
  // thus lie 5 mm apart at 25 mm/s and 10 mm apart at 50. Only the first block gets them; the
  // other leads stay flat.
  for (std::size_t i = 0; i < SReg; ++i) pulsos[i] = i % 120 < 24 ? 150 : 0;
  const QByteArray amostras(reinterpret_cast<const char*>(pulsos.data()),
                            static_cast<qsizetype>(pulsos.size() * 2));
  int numero = 0;
  // Records are numbered in the order of casos, so the later loop can pair each case with the
  // record reached by the next button.
  for (const auto& c : casos) {
    Registro(++numero, 13);
    TClientDataSet& r = dm.pTableRegistros;
    r.Edit();
    if (c.gravada.isNull())
      r.FieldByName("VELOCIDADE").Clear();
    else
      r.FieldByName("VELOCIDADE").SetAsInteger(c.gravada.toInt());
    r.FieldByName("AMOSTRAS").SetAsBytes(amostras);
    r.Post();
  }
  dm.pTableRegistros.First();
  Abre();
  const double pixelsPorMm = EscalasDaTela().PxPorCm_Largura / 10.0;
  const QRegularExpression formato("^Vel: (\\d+) mm/s$");
  for (const auto& c : casos) {
    SCOPED_TRACE((c.gravada.isNull() ? QString("NULL") : c.gravada.toString()).toStdString() +
                 " mm/s stored");
    // A text that does not fit the pattern gives -1, which matches no expected speed and so fails
    // the check.
    const QRegularExpressionMatch lido = formato.match(janela->pStatusBarRegistro[0]->text());
    const int nomeada = lido.hasMatch() ? lido.captured(1).toInt() : -1;
    EXPECT_EQ(nomeada, c.desenhada) << janela->pStatusBarRegistro[0]->text().toStdString();
    // Lead 1's trace is black on the pink grid; a pulse starts where a column reaching the
    // pulses' top follows one that does not.
    const QImage& imagem = janela->PaintBoxAtivo()->Imagem();
    const QRect q = janela->Layout.Linhas[0].Tracado;
    const int fundo = imagem.height() / 7;
    const auto preto = [&](int x, int y) { return (imagem.pixel(x, y) & 0xFFFFFF) == 0; };
    // Finds the highest black pixel in the top seventh of the image, which is the level of the
    // pulse tops. Both loops stop at the first hit.
    int topo = -1;
    for (int y = 0; y < fundo && topo < 0; ++y)
      for (int x = q.left(); x < q.right() && topo < 0; ++x)
        if (preto(x, y)) topo = y;
    ASSERT_GE(topo, 0);
    std::vector<int> inicios;
    bool antes = false;
    for (int x = q.left(); x < q.right(); ++x) {
      // The row below is accepted too, so a top drawn one pixel lower through rounding still
      // counts as a pulse.
      const bool alto = preto(x, topo) || preto(x, topo + 1);
      if (alto && !antes) inicios.push_back(x);
      antes = alto;
    }
    // Three starts give at least two intervals and keep the division below away from zero.
    ASSERT_GE(inicios.size(), 3u);
    // Averaging from the first start to the last spreads the pixel rounding over all the
    // intervals. A mean of 5 mm over 0.2 s gives 25 mm/s, and the tolerance of 1 mm/s allows 0.2
    // mm of error.
    const double mm = static_cast<double>(inicios.back() - inicios.front()) /
                      static_cast<double>(inicios.size() - 1) / pixelsPorMm;
    EXPECT_NEAR(mm / 0.2, nomeada, 1.0);
    // The button is disabled on the last record, so the loop ends there without another click.
    if (janela->pToolbarButtonProximo->isEnabled()) janela->pToolbarButtonProximo->click();
  }
}

TEST_F(FrmRegistrosTest, DozeDerivacoesMostramOCanalDeRitmoNaLinha13) {
  Exame(12);
  Registro(1, 12, SReg, 4);
  Registro(2, 12, SReg, 40);  // out of range: clamped
  dm.pTableRegistros.First();
  Abre();
  EXPECT_EQ(janela->CanalRitmo, 4);
  janela->pToolbarButtonProximo->click();
  // Channels count from 0, so with 12 leads the stored 40 becomes 11, the last one, while 4 is
  // kept as it is.
  EXPECT_EQ(janela->CanalRitmo, 11);
}

// Each lead name reads one letter a line, top to bottom, inside its panel: every letter as tall as
// its font and none drawn over another.
TEST_F(FrmRegistrosTest, NomesDasDerivacoesLegiveisLetraALetra) {
  const QStringList nomes = {"DI", "DII", "DIII", "aVR", "aVL", "aVF", "V1", "V2", "V3", "V4", "V5", "V6", "CM5"};
  Exame(13, nomes);
  Registro(1, 13);
  dm.pTableRegistros.First();
  Abre();
  for (int k = 0; k < 13; ++k) {
    SCOPED_TRACE(nomes[k].toStdString());
    auto* painel = janela->findChild<QWidget*>(QString("pPanel%1").arg(k + 1));
    ASSERT_NE(painel, nullptr);
    QString lido;
    // First free pixel row below the previous letter. A letter may start exactly there but not
    // above it, which checks both the top-to-bottom order and the absence of overlap.
    int fimAnterior = 0;
    for (QLabel* letra : painel->findChildren<QLabel*>()) {
      // Hidden or empty labels are skipped, so a short name such as "V1" may leave spare labels in
      // its panel.
      if (!letra->isVisible() || letra->text().isEmpty()) continue;
      lido += letra->text();
      EXPECT_GE(letra->height(), letra->fontMetrics().height()) << letra->text().toStdString();
      EXPECT_GE(letra->y(), fimAnterior) << letra->text().toStdString();
      EXPECT_TRUE(painel->rect().contains(letra->geometry())) << letra->text().toStdString();
      // QRect's bottom() is the last row inside the rectangle, hence the added 1.
      fimAnterior = letra->geometry().bottom() + 1;
    }
    EXPECT_EQ(lido, nomes[k]);
  }
}

TEST_F(FrmRegistrosTest, ImpressaoEFiguraPeloDriver) {
  Exame(12);
  for (int n = 1; n <= 3; ++n) Registro(n, 13);
  dm.pTableRegistros.First();
  ImpressaoGravada impressao;
  impressao.Marcas = {false, false, false};
  // The service keeps a pointer to a local object, so it has to be registered before Abre, which
  // sets the buttons by it, and removed before this function returns.
  ServicosRevisao().Impressao = &impressao;
  Abre();
  EXPECT_TRUE(janela->pToolbarButtonImprimir->isEnabled());
  EXPECT_TRUE(janela->pToolbarButtonExportar->isEnabled());
  janela->pToolbarButtonProximo->click();
  // The picture of the shown record: one page rendered twice, saved in the format of its name.
  respostas.Responde(RespostaTeste{IDOK, "/pasta/figura.gif"});
  janela->pToolbarButtonExportar->click();
  ASSERT_EQ(respostas.Perguntas().size(), 1);
  EXPECT_EQ(respostas.Perguntas()[0].titulo, "Salvar o registro corrente como imagem");
  EXPECT_EQ(respostas.Perguntas()[0].pasta, PastaDadosVoran() + "/Ana");
  EXPECT_EQ(impressao.Saidas,
            QStringList({"ModoImagem", "SalvaImagem /pasta/figura.gif 3", "Retrato", "ModoImpressora"}));
  // Both jobs have an empty title and no selected entries; the current record is passed through
  // DefineRegistroAtual instead. Each asks for no progress display and leaves the page in
  // landscape, which is why "Retrato" appears once among the outputs, after saving.
  EXPECT_EQ(impressao.Trabalhos, QStringList(2, "|RegAtual| sem progresso paisagem"));
  EXPECT_EQ(impressao.RegistroAtual, 2) << "the record printed is named by the viewer";
  EXPECT_EQ(dm.pTableRegistros.RecNo(), 2);
  // A short record is kept back and printed when the viewer closes.
  impressao.Trabalhos.clear();
  respostas.Limpa();
  // The script is installed before the print click because the dialog runs inside it. Checking
  // Executados afterwards proves that the dialog did open and that its checks ran.
  RoteiroModal roteiro({[](QWidget* w) {
    auto* dialogo = dynamic_cast<TpFrmImpressaoRegistros*>(w);
    ASSERT_NE(dialogo, nullptr);
    EXPECT_EQ(dialogo->windowTitle(), "Impressão de Registros");
    EXPECT_EQ(dialogo->Lote.RegistroCorrente, 2);
    dialogo->pRadioAtual->click();
    dialogo->pBotaoOK->click();
  }});
  janela->pToolbarButtonImprimir->click();
  EXPECT_EQ(roteiro.Executados(), 1);
  EXPECT_EQ(respostas.Textos(), QStringList{"Este registro só será impresso quando a página estiver inteiramente\n"
                                            "preenchida ou quando se sair da Tela de Registros."});
  EXPECT_TRUE(impressao.Trabalhos.isEmpty());
  janela->pToolbarButtonSair->click();
  // The job appears only on leaving. Neither suffix is present, so it shows progress and restores
  // portrait, unlike the picture jobs.
  EXPECT_EQ(impressao.Trabalhos, QStringList{"Registros|RegMarcados|1"});
  // Without a printer only the picture export stays.
  impressao.Impressora = false;
  Abre();
  EXPECT_FALSE(janela->pToolbarButtonImprimir->isEnabled());
  EXPECT_TRUE(janela->pToolbarButtonExportar->isEnabled());
  // The window belongs to the fixture and would outlive the local driver, so it is destroyed
  // first, while the driver still exists. Clearing the services then keeps later tests from
  // finding a dangling pointer.
  janela.reset();
  ServicosRevisao() = {};
}

TEST_F(FrmRegistrosTest, SemRegistroFechaAoAbrir) {
  Exame(13);
  Abre();
  // A second round of events lets a close that was queued during opening take place before the
  // window is checked.
  QApplication::processEvents();
  EXPECT_FALSE(janela->isVisible());
  EXPECT_EQ(janela->CodigoDeNavegacao, 99);
}

}  // namespace
