/*
 * Drives the rhythm review window, and the zoom, note, print, record and measurement windows
 * reached from it, by clicks and keys on top of a database prepared in SetUp. GravaRitmo records
 * strips whose samples come from the formula in AmostraGravada, so a test can compute which strip,
 * channel and position any sample it finds came from. The strips reach the window either through
 * the global pRitmoOnLine, which points at the recorder and its temporary file, or through the
 * RITMO table. Modal windows block the call that opens them, so their scripted steps and queued
 * answers are set up before the click. Globals and services that point at a test's locals have to
 * be reset before those locals go.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QImage>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <cstring>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "../../storage/AmbienteBase.h"
#include "RespostaModal.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "NavegacaoRevisao.h"
#include "ServicosRevisao.h"
#include "TPanel.h"
#include "TRitmo.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "TestEnv.h"
#include "../registros/ImpressaoGravada.h"
#include "frmImpressaoRitmo.h"
#include "FrmMedidas.h"
#include "ServicosConsole.h"
#include "TCanalMedidas.h"
#include "TErgometria.h"
#include "frmNota.h"
#include "frmRegistros.h"
#include "frmDialogoConfigGerais.h"
#include "frmRitmo.h"
#include "frmZoomRitmo.h"
#include "TCanalMedidasRitmo.h"
#include "TDBEdit.h"
#include <QCheckBox>

namespace {

// Samples of one channel in one strip. Record sizes follow from it: 13 leads of 16-bit samples
// take 13 * 2200 * 2 = 57200 bytes.
constexpr int SFrm = 2200;  // 300/s

// Shown on its toolbar (possibly in the toolbar's overflow).
bool NaBarra(QToolButton* b) {
  // The button has to be a direct child of a toolbar, as the cast result is used without a check.
  // The action's visibility is asked, not the button's, because a button pushed into the overflow
  // is hidden while its action stays visible.
  auto* barra = qobject_cast<QToolBar*>(b->parentWidget());
  for (QAction* a : barra->actions())
    if (barra->widgetForAction(a) == b) return a->isVisible();
  // The toolbar has no action for this button, which counts as not being on it.
  return false;
}

// The three terms can't be confused: i % 40 stays under the channel step of 50, and 12 * 50 + 39 =
// 639 stays under the strip step of 1000. Strip 1, channel 6, sample 45 gives 1000 + 300 + 5 =
// 1305. The cast to 16 bits holds up to strip 32, far above the few strips recorded here.
int16_t AmostraGravada(int faixa, int canal, int i) { return static_cast<int16_t>(faixa * 1000 + canal * 50 + i % 40); }

// A rhythm recorded strip by strip as the acquisition thread records it.
void GravaRitmo(TRitmoOnLine& r, int strips) {
  // The header gets an exam number, 999, unlike the 5 of the exam that SetUp opens, so a test can
  // tell which of the two a record was given.
  r.GravaCabecalho(999);
  r.IniciaGravacao();
  std::array<int16_t, CanaisRitmo> valores{};
  std::array<const int16_t*, CanaisRitmo> ponteiros{};
  // faixa is the strip being filled and i the position in it; both feed AmostraGravada, so they
  // must follow the recorder's own progress.
  int faixa = 0, i = 0;
  while (faixa < strips) {
    // The recorder takes one pointer per channel, so the values sit in an array that outlives the
    // call.
    for (int c = 0; c < CanaisRitmo; ++c) {
      valores[c] = AmostraGravada(faixa, c, i);
      ponteiros[c] = &valores[c];
    }
    // A true result means that the strip is complete. Its data is filled in before PublicaFaixa,
    // and only then do the counters move to the next strip.
    if (r.AdicionaAmostra(ponteiros.data(), 0)) {
      // The values that depend on faixa let tests recognise a strip by its texts: strip 1 has FC
      // 61, time 02:17, total 107 s and the muscular filter on, while strip 0 has FC 60, 02:10,
      // 100 s and that filter off.
      r.FC = 60 + faixa;
      r.CanalRitmo = 1;
      r.Minutos = 2;
      r.Segundos = 10 + 7 * faixa;
      r.SegundosTotal = 100 + 7 * faixa;
      r.Fase = 30;
      r.Estagio = 1;
      r.Velocidade = 5;
      r.Elevacao = 10;
      r.Filtro60Hz = 1;
      r.FiltroMuscular = faixa % 2;
      for (int c = 0; c < CanaisRitmo; ++c) {
        r.Sensibilidades[c] = 10;
        for (auto& m : r.Medias[c]) m = static_cast<int16_t>(c);
      }
      r.PublicaFaixa();
      ++faixa;
      i = 0;
    } else if (r.FaixaAtiva) {
      // The position moves on only while a strip is active. Otherwise the same sample is offered
      // again, so the first one kept in a strip is still number 0.
      i = (i + 1) % SFrm;
    }
  }
  // A failed ASSERT leaves only this helper; the calling test goes on with the failure recorded.
  ASSERT_TRUE(r.GravaRegistro());
}

// The recorder needs the sampling rate before the fixture's members.
struct Taxa300 {
  // Works through construction order: base classes are built before any member, so the rate is set
  // by the time the fixture creates its TRitmoOnLine. Setting it in the fixture's constructor body
  // or in SetUp would be too late.
  Taxa300() { UsaTaxa(300); }
};

// Each test gets a new fixture with its own database, one patient, one exam numbered 5 and a
// recorder, but no strips: the test chooses how many to record and whether they go to the table.
// Taxa300 must stay a base class and not become a member declared after the recorder.
class FrmRitmoTest : public ::testing::Test, Taxa300 {
 protected:
  FrmRitmoTest() : gravador_(std::make_unique<TRitmoOnLine>(TestEnv::NovaPasta() + "/")) {}
  void SetUp() override {
    // The order matters from here on: the database is named before it is started, and the patient
    // is posted and applied before the exam, which is in turn applied before its own tables are
    // opened.
    GravaDBCLocal(NovaBaseVoran());
    ASSERT_TRUE(dm.IniciaBaseDeDados());
    dm.pTablePacientes.Append();
    dm.pTablePacientes.FieldByName("NOME").SetAsString("Paciente Ritmo");
    dm.pTablePacientes.FieldByName("DATANASCIMENTO").SetValue(QDate(1970, 6, 15));
    dm.pTablePacientes.FieldByName("NUMERO").SetAsInteger(41);
    dm.pTablePacientes.Post();
    dm.pTablePacientes.ApplyUpdates(0);
    dm.pTableExames.Append();
    dm.pTableExames.FieldByName("NUMEROEXAME").SetAsInteger(5);
    dm.pTableExames.FieldByName("TIPOEXAME").SetAsString("ERGOMETRIA");
    dm.pTableExames.Post();
    dm.pTableExames.ApplyUpdates(0);
    // Opens the tables of the exam just stored, which is why the records cut by the tests carry
    // NUMEROEXAME 5.
    dm.AbreTabelasDoExame();
    dm.pTableErgometrias.Append();
    // derivacoes already has the value of the derived fixture here, since GoogleTest calls SetUp
    // only after the whole object is constructed.
    dm.pTableErgometrias.FieldByName("NUMERODERIVACOES").SetAsInteger(derivacoes);
    dm.pTableErgometrias.FieldByName("ERGOMETRO").SetAsString("Esteira");
    // The 13-lead names start with D and the 3-lead names with T, so a label shows which set of
    // columns the window read.
    for (int k = 1; k <= 13; ++k)
      dm.pTableErgometrias.FieldByName(QString("NOMECANAL%1_13DER").arg(k)).SetAsString(QString("D%1").arg(k));
    for (int k = 1; k <= 3; ++k)
      dm.pTableErgometrias.FieldByName(QString("NOMECANAL%1_3DER").arg(k)).SetAsString(QString("T%1").arg(k));
    dm.pTableErgometrias.Post();
  }
  // Runs even after a failed ASSERT has cut the test short, so the global is not left pointing at
  // a recorder that is destroyed with the fixture.
  void TearDown() override { pRitmoOnLine = nullptr; }
  // Records n strips and stores them in RITMO.
  void RitmoSalvo(int n) {
    // The strips go first to the recorder's temporary file; a reader on the same handle then
    // copies them to the table, one row for each strip.
    GravaRitmo(gravador, n);
    TRitmoOffLine leitor(gravador.GetHandle(), gravador.NumeroRegistros);
    leitor.SalvaRitmo();
    ASSERT_EQ(dm.pTableRitmo.RecordCount(), n);
  }
  void Abre(int pagina = 0) {
    // The new window is built before the one it replaces is destroyed, so a test that opens twice
    // has both alive for a moment.
    janela = std::make_unique<TpFrmRitmo>();
    // Page 0 shows the rhythm lead alone and page 1 shows every lead. It is set before show() so
    // that the window opens on that page.
    janela->PaginaInicial = pagina;
    janela->show();
    // Lets the pending layout and paint events run before a test reads positions, sizes or pixels.
    QApplication::processEvents();
  }
  // The rhythm stored in the database and read back from it, as when a saved exam is reviewed.
  void RitmoNaBase(int n) {
    RitmoSalvo(n);
    // Without applying, closing and opening again, the rows would be the ones still held in memory
    // by the dataset, and reading back from the database would not be tested.
    dm.pTableRitmo.ApplyUpdates(0);
    dm.pTableRitmo.Close();
    dm.pTableRitmo.Open();
  }
  // Row r of the page shown, from its first segment: the samples of channel canais[r] of the strip.
  void ConfereTracos(const std::vector<int>& canais) {
    // canais lists the recorded channel expected in each row from the top: {1} for the rhythm lead
    // alone, {0, 1, 6} for a 3-lead exam.
    for (std::size_t r = 0; r < canais.size(); ++r) {
      SCOPED_TRACE(r);
      const TCanalRitmo& c = *janela->Segmentos[r * PaginadorRitmo::PorLinha];
      ASSERT_TRUE(c.Visivel);
      std::vector<int16_t> amostras(static_cast<std::size_t>(c.AmostrasDesenhadas));
      // Rebuilds the samples from the recording formula, using the strip and start position that
      // the segment says it shows.
      for (int i = 0; i < c.AmostrasDesenhadas; ++i)
        amostras[static_cast<std::size_t>(i)] =
            AmostraGravada(c.IndiceRegistro, canais[r], c.InicioNoRegistro + i);
      std::vector<int16_t> colunas(amostras.size());
      // The expected columns come from DizimaTracado too, so this checks which samples reached the
      // trace and not how they are reduced to pixels. The output buffer is as long as the input,
      // for the case where nothing is reduced.
      const int n = DizimaTracado(amostras, c.AmostrasPorPixel, c.PegaLargura(), colunas.data());
      ASSERT_GT(n, 0);
      ASSERT_EQ(c.NumPontos(), n);
      // Points are compared by height, after the canvas has turned the sample value into a y
      // position with AlturaDe.
      for (int j = 0; j < n; ++j)
        ASSERT_EQ(c.Ponto(j).y(), c.AlturaDe(colunas[static_cast<std::size_t>(j)])) << j;
    }
  }
  int Linhas(const QString& tabela) {
    return dm.pDatabaseTolvex->Consulta("SELECT COUNT(*) FROM " + tabela)[0][0].toInt();
  }
  // The buttons that move through the 1-lead page. They belong to the current window, so call this
  // after Abre and again for each new window.
  std::vector<QToolButton*> Navegacao1D() {
    return {janela->pToolbarButtonPagAnterior1D, janela->pToolbarButtonAnterior1D, janela->pToolbarButtonEsquerda1D,
            janela->pToolbarButtonDireita1D,     janela->pToolbarButtonProximo1D,  janela->pToolbarButtonProxPagina1D};
  }

  // Derived fixtures change it in their constructors; a later change has no effect on the row that
  // SetUp writes.
  int derivacoes = 13;
  // Answers the message dialogs in place of a user and keeps their texts. An answer has to be
  // queued before the click that raises the question.
  RespondedorFila respostas;
  TpDataModuleTolvex dm;
  std::unique_ptr<TRitmoOnLine> gravador_;
  // Declared after gravador_, which it dereferences: members are initialised in the order of
  // declaration.
  TRitmoOnLine& gravador = *gravador_;
  // Kept last so that it is destroyed first, while the data module and the recorder that it reads
  // are still there.
  std::unique_ptr<TpFrmRitmo> janela;
};

// Follows strip 0 from the table to the panel, status bar and buttons, then moves the highlight by
// keyboard. The rhythm lead was recorded as channel 1 counting from 0, so the first status panel
// shows D2.
TEST_F(FrmRitmoTest, AbreDaTabelaComCabecalhoEBotoes) {
  RitmoSalvo(3);
  Abre();
  EXPECT_EQ(janela->windowTitle(), "Ritmo - 1 Derivação");
  EXPECT_LE(janela->width(), 1036);
  EXPECT_LE(janela->height(), 744);
  EXPECT_EQ(janela->CodigoDeNavegacao, 99);
  // Strip 0 highlighted: its end time, rate, filters and rhythm lead.
  EXPECT_EQ(janela->pPanelCrono1D->text(), "02:10");
  EXPECT_EQ(janela->pStatusBarRitmo1DPaineis[0]->text(), "D2");
  EXPECT_EQ(janela->pStatusBarRitmo1DPaineis[1]->text(), "Esforço 02:10");
  EXPECT_EQ(janela->pStatusBarRitmo1DPaineis[2]->text(), "Vel: 12,5 mm/s Sens: 5 mm/mV");
  EXPECT_EQ(janela->pStatusBarRitmo1DPaineis[3]->text(), "Filtros: Rede");
  EXPECT_EQ(janela->pStatusBarRitmo1DPaineis[4]->text(), "FC: 60 bpm");
  EXPECT_FALSE(janela->pToolbarButtonAnterior1D->isEnabled());
  EXPECT_TRUE(janela->pToolbarButtonProximo1D->isEnabled());
  EXPECT_FALSE(janela->pToolbarButtonImprime1D->isEnabled());
  EXPECT_FALSE(janela->pToolbarButtonTelaRegistro->isEnabled());
  EXPECT_EQ(janela->pToolbarButton13Derivacoes->text(), "13 Deriv.");
  EXPECT_TRUE(NaBarra(janela->pToolbarButton13Derivacoes));
  EXPECT_FALSE(NaBarra(janela->pToolbarButtonRegistro1D));
  // The trace is on the panel: some pixels are no longer navy.
  const QImage& img = janela->pPanelTracado1D->Imagem();
  // The bottom right pixel stands for the background, so it must stay free of trace. Only the
  // first 300 columns are scanned, and a count over 100 rules out a few stray pixels.
  int tracado = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < 300; ++x) tracado += img.pixel(x, y) != img.pixel(img.width() - 1, img.height() - 1);
  EXPECT_GT(tracado, 100);

  QTest::keyClick(janela.get(), Qt::Key_Right);  // "Próximo"
  EXPECT_EQ(janela->Paginador->RegistroAtual, 1);
  EXPECT_EQ(janela->pPanelCrono1D->text(), "02:17");
  EXPECT_EQ(janela->pStatusBarRitmo1DPaineis[3]->text(), "Filtros: Rede Muscular");
  EXPECT_EQ(janela->pStatusBarRitmo1DPaineis[4]->text(), "FC: 61 bpm");
  QTest::keyClick(janela.get(), Qt::Key_Left, Qt::ShiftModifier);  // "Desloca" left
  // The highlight was at the start of strip 1, sample 2200, and one step left takes 6 samples off
  // it: 2194, which lies inside strip 0.
  EXPECT_EQ(janela->Paginador->InicioDoDestaque(), SFrm - 6);
  janela->pToolbarButtonSair1D->click();
  EXPECT_EQ(janela->result(), 1);
  EXPECT_EQ(janela->CodigoDeNavegacao, 99);
}

// The 1-lead page reads only the rhythm lead of its strips, from the temporary file as from the
// database; the page of every lead then shows each lead's own samples.
TEST_F(FrmRitmoTest, RitmoLeAsDerivacoesQuandoMostradas) {
  // Goes from one lead to all of them and back, on another strip, so samples loaded for one page
  // can't pass for those of the other. It closes its window at the end because the next source
  // needs a window that starts from nothing.
  const auto confere = [this] {
    Abre();
    ConfereTracos({1});
    janela->pToolbarButton13Derivacoes->click();
    ConfereTracos({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    janela->pToolbarButtonProximo->click();
    janela->pToolbarButton1Derivacao->click();
    ConfereTracos({1});
    janela.reset();
  };
  {
    SCOPED_TRACE("arquivo");
    // Nothing is copied to the table here, so the window can find the strips only through
    // pRitmoOnLine.
    GravaRitmo(gravador, 3);
    pRitmoOnLine = &gravador;
    confere();
    // With the pointer cleared, the second round has only the database to read from.
    pRitmoOnLine = nullptr;
  }
  SCOPED_TRACE("base");
  // Saves the strips already recorded for the first round instead of recording them again, then
  // reopens the table as RitmoNaBase does.
  TRitmoOffLine(gravador.GetHandle(), gravador.NumeroRegistros).SalvaRitmo();
  dm.pTableRitmo.ApplyUpdates(0);
  dm.pTableRitmo.Close();
  dm.pTableRitmo.Open();
  confere();
}

// With one strip there is nowhere to move, so the navigation buttons are off. With none, whatever
// needs a strip is off as well, while leaving and erasing remain possible.
TEST_F(FrmRitmoTest, UmaFaixaENenhuma) {
  RitmoSalvo(1);
  Abre();
  for (QToolButton* b : Navegacao1D()) EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  janela.reset();
  while (!dm.pTableRitmo.IsEmpty()) dm.pTableRitmo.Delete();
  Abre();
  for (QToolButton* b : Navegacao1D()) EXPECT_FALSE(b->isEnabled());
  EXPECT_FALSE(janela->pStatusBarRitmo1D->isVisible());
  EXPECT_FALSE(janela->pToolbarButtonNota1D->isEnabled());
  EXPECT_FALSE(janela->pToolbarButtonRegistroRitmo->isEnabled());
  EXPECT_FALSE(janela->pToolbarButtonSelecao->isEnabled());
  EXPECT_FALSE(janela->pToolbarButton13Derivacoes->isEnabled());
  EXPECT_TRUE(janela->pToolbarButtonSair1D->isEnabled());
  EXPECT_TRUE(janela->pToolbarButtonApagaRitmo->isEnabled());
}

// Cuts a short record on the page of every lead and checks the stored row field by field, after a
// check that the lead names can be read over the traces.
TEST_F(FrmRitmoTest, RegistroCurtoNaPaginaDeTodasAsDerivacoes) {
  RitmoSalvo(3);
  Abre();
  janela->pToolbarButton13Derivacoes->click();
  EXPECT_EQ(janela->windowTitle(), "Ritmo - 13 Derivações");
  EXPECT_EQ(janela->pNotebookRitmo->currentIndex(), 1);
  EXPECT_TRUE(janela->pLabelCanal[12]->isVisibleTo(janela.get()));
  EXPECT_EQ(janela->pLabelCanal[0]->text(), "D1");
  // Each lead's name stays readable over the traces: only its yellow letters on the navy
  // background (and their blends) where it stands, no trace drawn through it.
  QCoreApplication::processEvents();
  for (QLabel* rotulo : janela->pLabelCanal) {
    if (!rotulo->isVisible()) continue;
    // Grabbed from the window and not from the label, so that traces drawn beneath or across the
    // name are in the picture.
    const QImage img = janela->grab(QRect(rotulo->mapTo(janela.get(), QPoint(0, 0)), rotulo->size()))
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
    int estranhos = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QRgb p = img.pixel(x, y);
        const int r = qRed(p), g = qGreen(p), b = qBlue(p);
        // A blend of yellow (255, 255, 0) and navy (0, 0, 128) has equal red and green, and blue
        // falling as red rises: with red 128, blue should be 128 * 127 / 255 = 63. A pixel more
        // than 40 away from either rule belongs to something else.
        if (std::abs(r - g) > 40 || std::abs(b - 128 * (255 - r) / 255) > 40) ++estranhos;
      }
    EXPECT_EQ(estranhos, 0) << rotulo->text().toStdString();
    // The label must be at least as wide as its text, or the name would be cut.
    EXPECT_GE(rotulo->width(), rotulo->fontMetrics().horizontalAdvance(rotulo->text())) << rotulo->text().toStdString();
  }
  // Moves to strip 1, so the values expected below differ from those of the strip shown on
  // opening.
  janela->pToolbarButtonProximo->click();
  janela->Nota = "corte";
  janela->pToolbarButtonRegistroCurto->click();
  // The note goes into the record and is then cleared, so the next record does not inherit it.
  EXPECT_TRUE(janela->Nota.isEmpty());
  EXPECT_TRUE(janela->pToolbarButtonTelaRegistro->isEnabled());
  ASSERT_EQ(dm.pTableRegistros.RecordCount(), 1);
  TClientDataSet& r = dm.pTableRegistros;
  EXPECT_EQ(r.FieldByName("NUMEROEXAME").AsInteger(), 5);
  EXPECT_EQ(r.FieldByName("NUMEROREGISTRO").AsInteger(), 1);
  EXPECT_EQ(r.FieldByName("TIPOREGISTRO").AsInteger(), 0);
  EXPECT_EQ(r.FieldByName("FC").AsInteger(), 61);
  EXPECT_EQ(r.FieldByName("NOTA").AsString(), "corte");
  EXPECT_EQ(r.FieldByName("ESTAGIONOME").AsString(), "5,0 km/h  10,0%");
  EXPECT_EQ(r.FieldByName("SEGUNDOSTOTAL").AsInteger(), 107);
  const QByteArray amostras = r.FieldByName("AMOSTRAS").AsBytes();
  // The channels are stored one after the other, SFrm samples each, so channel c starts at c *
  // SFrm.
  ASSERT_EQ(amostras.size(), 13 * SFrm * 2);
  const auto* a = reinterpret_cast<const int16_t*>(amostras.constData());
  // Looks at the first, a middle and the last channel, at both ends of each. For channel 6 the
  // ends are 1000 + 300 + 0 = 1300 and, as 2199 % 40 is 39, 1339.
  for (int c : {0, 6, 12}) {
    EXPECT_EQ(a[c * SFrm], AmostraGravada(1, c, 0)) << c;
    EXPECT_EQ(a[c * SFrm + SFrm - 1], AmostraGravada(1, c, SFrm - 1)) << c;
  }
  // Back on page 0 the highlight starts where it was.
  janela->pToolbarButton1Derivacao->click();
  EXPECT_EQ(janela->Paginador->InicioDoDestaque(), SFrm);
  // The records button leaves code 100.
  janela->pToolbarButton13Derivacoes->click();
  janela->pToolbarButtonTelaRegistro->click();
  // Code 100 asks the navigation loop for the record viewer, while 99 ends the loop.
  EXPECT_EQ(janela->CodigoDeNavegacao, 100);
  EXPECT_EQ(janela->result(), 2);
}

// Each click with the selection on sets the next flag: the start, then the end, and a third
// accepted click clears both. A value of -1 means no flag.
TEST_F(FrmRitmoTest, BandeirasPorCliques) {
  RitmoSalvo(3);
  Abre();
  TClientDataSet& ergo = dm.pTableErgometrias;
  // The panel is divided into 13 rows, and half a row down is the middle of the first one, where
  // strip 0 begins.
  const int linha = janela->pPanelTracado1D->height() / 13;
  janela->pToolbarButtonSelecao->click();
  ASSERT_TRUE(janela->pToolbarButtonSelecao->isChecked());
  QTest::mouseClick(janela->pPanelTracado1D, Qt::LeftButton, {}, QPoint(100, linha / 2));
  // A pixel on this page is 6 samples, so the click at x = 100 stores 600.
  EXPECT_EQ(ergo.FieldByName("BANDEIRAINICIO").AsInteger(), 100 * 6);
  EXPECT_TRUE(janela->pImageBandeiraInicio->isVisible());
  // An end to the left of the start is refused with a message and the start is kept, so the next
  // click still sets the end.
  QTest::mouseClick(janela->pPanelTracado1D, Qt::LeftButton, {}, QPoint(50, linha / 2));
  EXPECT_EQ(respostas.Textos(), QStringList{"Ponto final da seleção deve ser maior\nque o ponto inicial!"});
  EXPECT_EQ(respostas.Perguntas().first().titulo, "Atenção!");
  EXPECT_EQ(ergo.FieldByName("BANDEIRAFIM").AsInteger(), -1);
  QTest::mouseClick(janela->pPanelTracado1D, Qt::LeftButton, {}, QPoint(200, linha / 2));
  EXPECT_EQ(ergo.FieldByName("BANDEIRAFIM").AsInteger(), 200 * 6);
  EXPECT_TRUE(janela->pImageBandeiraFim->isVisible());
  QTest::mouseClick(janela->pPanelTracado1D, Qt::LeftButton, {}, QPoint(300, linha / 2));
  EXPECT_EQ(ergo.FieldByName("BANDEIRAINICIO").AsInteger(), -1);
  EXPECT_EQ(ergo.FieldByName("BANDEIRAFIM").AsInteger(), -1);
  EXPECT_FALSE(janela->pImageBandeiraInicio->isVisible());
  // Without "Seleção" a click sets nothing.
  janela->pToolbarButtonSelecao->click();
  QTest::mouseClick(janela->pPanelTracado1D, Qt::LeftButton, {}, QPoint(100, linha / 2));
  EXPECT_EQ(ergo.FieldByName("BANDEIRAINICIO").AsInteger(), -1);
}

// Stores only the rhythm lead of the highlighted strip, in a table of its own, together with the
// note typed beforehand.
TEST_F(FrmRitmoTest, RegistroDoRitmoENota) {
  RitmoSalvo(2);
  Abre();
  {
    // Registered before the click, as the note window is modal and the click returns only once it
    // has closed.
    const auto resposta = RespondeA<TpFrmNota>([](TpFrmNota* nota) {
      nota->pEditNota->setText("trecho");
      nota->pBotaoOk->click();
    });
    janela->pToolbarButtonNota1D->click();
    EXPECT_EQ(resposta.Respondidas(), 1);
  }
  EXPECT_EQ(janela->Nota, "trecho");
  janela->pToolbarButtonRegistroRitmo->click();
  EXPECT_TRUE(janela->Nota.isEmpty());
  TClientDataSet& rr = dm.pTableRegRitmo;
  ASSERT_EQ(rr.RecordCount(), 1);
  EXPECT_EQ(rr.FieldByName("NOTA").AsString(), "trecho");
  EXPECT_EQ(rr.FieldByName("CANALRITMO").AsInteger(), 1);
  EXPECT_EQ(rr.FieldByName("FC").AsInteger(), 60);
  const QByteArray amostra = rr.FieldByName("AMOSTRA").AsBytes();
  ASSERT_EQ(amostra.size(), SFrm * 2);
  // Sample 5 of strip 0 on channel 1 is 0 + 50 + 5 = 55; a value under 50 would mean that channel
  // 0 was stored.
  EXPECT_EQ(reinterpret_cast<const int16_t*>(amostra.constData())[5], AmostraGravada(0, 1, 5));
}

// Refusing must leave the window and the rows as they were; accepting empties the table and closes
// the window with the code that ends navigation. The default button is No.
TEST_F(FrmRitmoTest, ApagarORitmo) {
  RitmoSalvo(2);
  Abre();
  respostas.Responde(IDNO);
  janela->pToolbarButtonApagaRitmo->click();
  EXPECT_TRUE(janela->isVisible());
  EXPECT_EQ(dm.pTableRitmo.RecordCount(), 2);
  const PerguntaDialogo& p = respostas.Perguntas().first();
  EXPECT_EQ(p.titulo, "Atenção!");
  EXPECT_EQ(p.botoes, MB_YESNO);
  EXPECT_EQ(p.padrao, IDNO);
  EXPECT_TRUE(p.texto.startsWith("Você está prestes a APAGAR definitivamente\n"));
  EXPECT_TRUE(p.texto.endsWith("\n\nVocê tem certeza que deseja APAGAR O RITMO GRAVADO?"));
  respostas.Responde(IDYES);
  janela->pToolbarButtonApagaRitmo->click();
  EXPECT_FALSE(janela->isVisible());
  EXPECT_EQ(janela->result(), 1);
  EXPECT_EQ(janela->CodigoDeNavegacao, 99);
  EXPECT_EQ(dm.pTableRitmo.RecordCount(), 0);
}

// The table is empty and the strips are only in the recorder's file, as during an exam not yet
// saved.
TEST_F(FrmRitmoTest, ExameEmGravacaoLeOArquivoTemporario) {
  GravaRitmo(gravador, 4);
  pRitmoOnLine = &gravador;
  ASSERT_EQ(dm.pTableRitmo.RecordCount(), 0);
  Abre();
  EXPECT_EQ(janela->Paginador->Registros(), 4);
  janela->pToolbarButtonProximo1D->click();
  janela->pToolbarButtonProximo1D->click();
  EXPECT_EQ(janela->pStatusBarRitmo1DPaineis[4]->text(), "FC: 62 bpm");
  // A record cut now belongs to the open exam, not to the file header's 999.
  janela->pToolbarButton13Derivacoes->click();
  janela->pToolbarButtonRegistroCurto->click();
  ASSERT_EQ(dm.pTableRegistros.RecordCount(), 1);
  EXPECT_EQ(dm.pTableRegistros.FieldByName("NUMEROEXAME").AsInteger(), 5);
  EXPECT_EQ(dm.pTableRegistros.FieldByName("FC").AsInteger(), 62);
  // Deleting the rhythm of an unsaved exam drops the recorder's strips.
  respostas.Responde(IDYES);
  janela->pToolbarButtonApagaRitmo->click();
  EXPECT_EQ(gravador.NumeroRegistros, 0);
}

// The index is INTERVALORRB / INTERVALORRC, updated as soon as either field is set, without a
// Post: 1000 / 800 = 1.25. It is null, not 0, while an interval is missing or RRB is 0.
TEST_F(FrmRitmoTest, IndiceVagalCardiacoSegueOsIntervalos) {
  TClientDataSet& ergo = dm.pTableErgometrias;
  ergo.Edit();
  ergo.FieldByName("INTERVALORRB").SetAsFloat(1000.0);
  EXPECT_TRUE(ergo.FieldByName("INDICEVAGALCARDIACO").IsNull());
  ergo.FieldByName("INTERVALORRC").SetAsFloat(800.0);
  EXPECT_DOUBLE_EQ(ergo.FieldByName("INDICEVAGALCARDIACO").AsFloat(), 1.25);
  ergo.FieldByName("INTERVALORRB").SetAsFloat(0);
  EXPECT_TRUE(ergo.FieldByName("INDICEVAGALCARDIACO").IsNull());
  // Drops the edit, so the row keeps its stored values.
  ergo.Cancel();
}

// Runs the navigation loop itself, where the code left by one window decides which opens next.
// Each scripted step handles one modal window, and Executados tells how many were reached.
TEST_F(FrmRitmoTest, LacoDeNavegacao) {
  RitmoSalvo(2);
  RoteiroModal roteiro({[](QWidget* w) {
    auto* ritmo = dynamic_cast<TpFrmRitmo*>(w);
    ASSERT_NE(ritmo, nullptr);
    ritmo->pToolbarButton13Derivacoes->click();
    ritmo->pToolbarButtonRegistroCurto->click();
    ritmo->pToolbarButtonSair->click();
  }});
  NavegaRevisao(nullptr, 400);
  EXPECT_EQ(roteiro.Executados(), 1);
  EXPECT_EQ(dm.pTableRegistros.RecordCount(), 1);
  // "Registros" goes on to the viewer, which shows the record cut and ends the loop.
  QString mostrado;
  RoteiroModal seguinte({[](QWidget* w) {
                           auto* ritmo = dynamic_cast<TpFrmRitmo*>(w);
                           ASSERT_NE(ritmo, nullptr);
                           ritmo->pToolbarButton13Derivacoes->click();
                           ritmo->pToolbarButtonTelaRegistro->click();
                         },
                         [&mostrado](QWidget* w) {
                           auto* registros = dynamic_cast<TpFrmRegistros*>(w);
                           ASSERT_NE(registros, nullptr);
                           mostrado = registros->pPanelRegistro->text();
                           registros->pToolbarButtonSair->click();
                         }});
  NavegaRevisao(nullptr, 400);
  EXPECT_EQ(seguinte.Executados(), 2);
  EXPECT_EQ(mostrado, "1/1");
  int laudos = 0;
  // The report is replaced by a counter: code 200 must call it once and code 99 must end the loop
  // without calling it.
  ServicosRevisao().Laudo = [&](QWidget*) { ++laudos; };
  NavegaRevisao(nullptr, 200);
  NavegaRevisao(nullptr, 99);
  // The counter is a local captured by reference, so the service is removed before the test
  // returns.
  ServicosRevisao() = {};
  EXPECT_EQ(laudos, 1);
}

// Everything on the zoom window is checked from inside its modal loop, while the rhythm window
// stays open behind it and shares its position.
TEST_F(FrmRitmoTest, JanelaDeZoom) {
  RitmoSalvo(3);
  TpFrmDialogoConfigGerais config;
  pFrmDialogoConfigGerais = &config;
  config.CursorMedidasRitmo = 5;
  // Sets how many sample units make 1 mV, so the cursor values 384 and 0 below are exactly 1 mV
  // apart.
  config.Amplitude1mV = 384.0f;
  Abre();
  bool executado = false;
  RoteiroModal roteiro({[&](QWidget* w) {
    auto* zoom = dynamic_cast<TpFrmZoomRitmo*>(w);
    ASSERT_NE(zoom, nullptr);
    executado = true;
    EXPECT_EQ(zoom->windowTitle(), "Zoom");
    EXPECT_EQ(zoom->pPanelCrono->text(), "02:10");
    EXPECT_EQ(zoom->pStatusBarRitmo[4]->text(), "FC: 60 bpm");
    EXPECT_EQ(zoom->pStatusBarRitmo[2]->text(), "Vel: 25 mm/s Sens: 10 mm/mV");
    EXPECT_EQ(zoom->Amostras[5], AmostraGravada(0, 1, 5));
    EXPECT_FALSE(zoom->pToolbarButtonAnterior->isEnabled());
    // The rhythm window's "Próximo" and a reload.
    zoom->pToolbarButtonProximo->click();
    EXPECT_EQ(janela->Paginador->RegistroAtual, 1);
    EXPECT_EQ(zoom->pPanelCrono->text(), "02:17");
    EXPECT_EQ(zoom->Amostras[5], AmostraGravada(1, 1, 5));
    // Cursor differences at 300/s and the R-R intervals.
    zoom->Tracado->PrimeiraAmostra = 400;
    zoom->Tracado->SegundaAmostra = 100;
    zoom->Tracado->PrimeiroValor = 384;
    zoom->Tracado->SegundoValor = 0;
    zoom->MostraMedidas();
    EXPECT_EQ(zoom->pLabelMedidaDeltaX->text(), "Delta X:  1000 ms");
    EXPECT_EQ(zoom->pLabelMedidaDeltaY->text(), "Delta Y:  -1,00 mV");
    zoom->GravaIntervaloRR();  // neither box: nothing stored
    EXPECT_TRUE(dm.pTableErgometrias.FieldByName("INTERVALORRB").IsNull());
    zoom->pCheckBoxMedirRRB->click();
    // The two boxes exclude each other: ticking RRC unticks RRB.
    zoom->pCheckBoxMedirRRC->click();
    EXPECT_FALSE(zoom->pCheckBoxMedirRRB->isChecked());
    zoom->pCheckBoxMedirRRB->click();
    zoom->GravaIntervaloRR();
    // Storing an interval unticks its box, so another call does not overwrite it by accident.
    EXPECT_FALSE(zoom->pCheckBoxMedirRRB->isChecked());
    EXPECT_DOUBLE_EQ(dm.pTableErgometrias.FieldByName("INTERVALORRB").AsFloat(), 1000.0);
    // The index stays empty until the second interval is stored too.
    EXPECT_TRUE(zoom->pDBEditIVC->text().isEmpty());
    // The cursors are now 640 - 400 = 240 samples apart, which is 800 ms, and the index becomes
    // 1000 / 800 = 1,25.
    zoom->Tracado->SegundaAmostra = 640;
    zoom->pCheckBoxMedirRRC->click();
    zoom->GravaIntervaloRR();
    EXPECT_DOUBLE_EQ(dm.pTableErgometrias.FieldByName("INTERVALORRC").AsFloat(), 800.0);
    EXPECT_EQ(zoom->pDBEditIVC->text(), "1,25");
    // Ten zoom levels at most.
    for (int k = 0; k < 10; ++k) zoom->FimDoZoom();
    EXPECT_FALSE(zoom->pToolbarButtonZoomMais->isEnabled());
    EXPECT_TRUE(zoom->pToolbarButtonZoomMenos->isEnabled());
    zoom->pToolbarButtonZoomMenos->click();
    EXPECT_TRUE(zoom->pToolbarButtonZoomMais->isEnabled());
    // Cursor kind 5 goes back to 0, in the setting too.
    EXPECT_EQ(zoom->Tracado->PegaTipoMedida(), 5);
    zoom->pToolbarButtonCursor->click();
    EXPECT_EQ(zoom->Tracado->PegaTipoMedida(), 0);
    EXPECT_EQ(static_cast<int>(config.CursorMedidasRitmo), 0);
    EXPECT_TRUE(config.AlteracoesPendentes);
    zoom->pToolbarButtonSair->click();
  }});
  janela->pToolbarButtonZoom->click();
  // config is a local of this test, so the global must not outlive it.
  pFrmDialogoConfigGerais = nullptr;
  // Without this the test would pass even if the zoom window never opened, as the checks above
  // would not have run.
  EXPECT_TRUE(executado);
}

// Covers the print button with and without a printer, then the dialog's boxes and the job that
// each choice produces.
TEST_F(FrmRitmoTest, ImpressaoDoRitmo) {
  RitmoSalvo(3);
  ImpressaoGravada impressao;
  impressao.Impressora = false;
  ServicosRevisao().Impressao = &impressao;
  Abre();
  EXPECT_FALSE(janela->pToolbarButtonImprime1D->isEnabled());
  // A disabled button ignores clicks, so the handler is called directly to reach its message.
  janela->pToolbarButtonImprime1DClick();
  EXPECT_EQ(respostas.Textos(), QStringList{"Não há impressora instalada."});
  impressao.Impressora = true;
  // Opens another window after the printer becomes available, and checks the button there.
  Abre();
  ASSERT_TRUE(janela->pToolbarButtonImprime1D->isEnabled());
  // A step per showing: the boxes that can be chosen, then the boxes ticked.
  struct CasoImpressaoRitmo {
    bool trechoHabilitado, registrosHabilitado;
    std::vector<bool> marcados;  // trecho, completo, registros
    QString trabalho;
  };
  // In a job the parts chosen stand between the bars, separated by spaces. With no box ticked the
  // job is still made, with that part empty. The last case prints an excerpt and the strip
  // records, which need both flags and a stored record.
  const std::vector<CasoImpressaoRitmo> casos = {
      {false, false, {false, true, false}, "Ritmo Tolvex - Paciente Ritmo|TodoRitmo|"},
      {false, false, {false, false, false}, "Ritmo Tolvex - Paciente Ritmo||"},
      {true, true, {true, false, true}, "Ritmo Tolvex - Paciente Ritmo|TrechoRitmo RegistrosRitmo|"},
  };
  const int linha = janela->pPanelTracado1D->height() / 13;
  for (std::size_t i = 0; i < casos.size(); ++i) {
    SCOPED_TRACE(i);
    const CasoImpressaoRitmo& c = casos[i];
    if (i == 2) {
      // Both flags set and a rhythm-strip record made.
      janela->pToolbarButtonSelecao->click();
      QTest::mouseClick(janela->pPanelTracado1D, Qt::LeftButton, {}, QPoint(100, linha / 2));
      QTest::mouseClick(janela->pPanelTracado1D, Qt::LeftButton, {}, QPoint(200, linha / 2));
      janela->pToolbarButtonRegistroRitmo->click();
    }
    // Jobs pile up in the list, so it is emptied to compare just the one from this round.
    impressao.Trabalhos.clear();
    RoteiroModal roteiro({[&c](QWidget* w) {
      auto* dialogo = dynamic_cast<TpFrmImpressaoRitmo*>(w);
      ASSERT_NE(dialogo, nullptr);
      EXPECT_EQ(dialogo->windowTitle(), "Impressão do Ritmo");
      EXPECT_EQ(dialogo->pCheckBoxTrechoRitmo->isEnabled(), c.trechoHabilitado);
      EXPECT_TRUE(dialogo->pCheckBoxRitmo->isEnabled());
      EXPECT_EQ(dialogo->pCheckBoxRegistrosRitmo->isEnabled(), c.registrosHabilitado);
      QCheckBox* caixas[] = {dialogo->pCheckBoxTrechoRitmo, dialogo->pCheckBoxRitmo,
                             dialogo->pCheckBoxRegistrosRitmo};
      for (std::size_t k = 0; k < 3; ++k) {
        // The boxes start unticked at every showing, whatever was chosen in the one before.
        EXPECT_FALSE(caixas[k]->isChecked());
        if (c.marcados[k]) caixas[k]->click();
      }
      dialogo->pBotaoImprimir->click();
    }});
    janela->pToolbarButtonImprime1D->click();
    EXPECT_EQ(roteiro.Executados(), 1);
    EXPECT_EQ(impressao.Trabalhos, QStringList{c.trabalho});
  }
  // The window goes before the print service, which is a local object of this test.
  janela.reset();
  ServicosRevisao() = {};
}

class FrmRitmo3Test : public FrmRitmoTest {
 protected:
  // The constructor body runs after the base fixture is built and before SetUp, in time for the
  // count to be stored with the exam.
  FrmRitmo3Test() { derivacoes = 3; }
};

// With 3 leads the third row comes from recorded channel 6 and not from channel 2. This case
// checks it on rows read back from the database.
TEST_F(FrmRitmo3Test, DaBaseATerceiraDerivacaoEOCanal6) {
  RitmoNaBase(2);
  Abre(1);
  ConfereTracos({0, 1, 6});
}

// The name T3 goes with channel 6 in the window, while in the record the channels are packed, so
// channel 6 takes the third place.
TEST_F(FrmRitmo3Test, TresDerivacoesComOCanal6) {
  RitmoSalvo(2);
  Abre(1);
  EXPECT_EQ(janela->windowTitle(), "Ritmo - 3 Derivações");
  EXPECT_EQ(janela->pLabelCanal[2]->text(), "T3");
  EXPECT_FALSE(janela->pLabelCanal[3]->isVisibleTo(janela.get()));
  EXPECT_FALSE(NaBarra(janela->pToolbarButtonRegistroLongo));
  EXPECT_EQ(janela->NomesDosCanais[6], "T3");
  janela->pToolbarButtonRegistroCurto->click();
  const QByteArray amostras = dm.pTableRegistros.FieldByName("AMOSTRAS").AsBytes();
  ASSERT_EQ(amostras.size(), 3 * SFrm * 2);
  // Place 2, sample 3 holds 0 + 6 * 50 + 3 = 303; channel 2 would have given 103.
  EXPECT_EQ(reinterpret_cast<const int16_t*>(amostras.constData())[2 * SFrm + 3], AmostraGravada(0, 6, 3));
}

}  // namespace

namespace {

// A console reviewing a stored exam.
class ConsoleEmRevisao : public TServicosConsole {
 public:
  void FechaExame() override {}
  int ModoDoExame() const override { return 20; }
};

class FrmRitmo1Test : public FrmRitmoTest {
 protected:
  FrmRitmo1Test() { derivacoes = 1; }
};

// From the rhythm window through the zoom window's cut to the viewer, a
// measurement saved with the exam and read back from the database.
TEST_F(FrmRitmo1Test, DoRitmoAoRegistroMedidoESalvoComOExame) {
  TpFrmDialogoConfigGerais config;
  pFrmDialogoConfigGerais = &config;
  // With 200 units to 1 mV, the cursor values 0 and 200 set later measure exactly 1,00.
  config.Amplitude1mV = 200.0f;
  config.UnidadeAmplitude = 0;
  config.PosAutomaticoCampoMedidas = true;
  ConsoleEmRevisao console;
  pServicosConsole = &console;
  RitmoSalvo(3);
  TClientDataSet& ergo = dm.pTableErgometrias;
  ergo.Edit();
  ergo.FieldByName("NOME1DERIVACAO").SetAsString("DII");
  ergo.Post();
  dm.pTableErgometrias.ApplyUpdates(0);

  // Kept outside the steps so that the last one can check that it got the same window back, and
  // not a new one.
  TpFrmRitmo* ritmo = nullptr;
  // Three steps for two windows: the rhythm window opens the zoom, the zoom cuts the record and
  // closes, and the rhythm window is handled once more to leave it.
  RoteiroModal rotaRitmo({[&](QWidget* w) {
                            ritmo = dynamic_cast<TpFrmRitmo*>(w);
                            ASSERT_NE(ritmo, nullptr);
                            ritmo->pToolbarButtonProximo1D->click();
                            ritmo->pToolbarButtonZoom->click();
                          },
                          [&](QWidget* w) {
                            auto* zoom = dynamic_cast<TpFrmZoomRitmo*>(w);
                            ASSERT_NE(zoom, nullptr);
                            // The zoom shows the rhythm lead, channel 1, so sample 5 of strip 1 is
                            // 1000 + 50 + 5 = 1055.
                            EXPECT_EQ(zoom->Amostras[5], AmostraGravada(1, 1, 5));
                            ASSERT_TRUE(NaBarra(zoom->pToolbarButtonRegistro1D));
                            zoom->pToolbarButtonRegistro1D->click();
                            zoom->pToolbarButtonSair->click();
                          },
                          [&](QWidget* w) {
                            // Back on top after the zoom window closed.
                            EXPECT_EQ(w, ritmo);
                            ritmo->pToolbarButtonSair1D->click();
                          }});
  NavegaRevisao(nullptr, 400);
  ASSERT_EQ(rotaRitmo.Executados(), 3);
  ASSERT_EQ(dm.pTableRegistros.RecordCount(), 1);
  EXPECT_EQ(dm.pTableRegistros.FieldByName("SEGUNDOSTOTAL").AsInteger(), 107);

  QString letras;
  RoteiroModal rotaRegistros(
      {[&](QWidget* w) {
         auto* registros = dynamic_cast<TpFrmRegistros*>(w);
         ASSERT_NE(registros, nullptr);
         EXPECT_EQ(registros->pPanelRegistro->text(), "1/1");
         EXPECT_EQ(registros->Layout.Disposicao, 1);
         // The record of a 1-lead exam holds channel 0, so the same sample is 1005 here, against
         // the 1055 seen in the zoom.
         EXPECT_EQ(registros->AmostrasRegistro[5], AmostraGravada(1, 0, 5));
         // Joins the texts of all labels on the 1-lead panel, so the final comparison also fails
         // if any other label there has text.
         for (const QLabel* l : registros->findChild<QWidget*>("pPanel1D")->findChildren<QLabel*>()) letras += l->text();
         registros->pToolbarButtonMedidas->click();
       },
       [&](QWidget* w) {
         auto* medidas = dynamic_cast<TpFrmMedidas*>(w);
         ASSERT_NE(medidas, nullptr);
         EXPECT_EQ(medidas->pComboBoxDerivacoes->itemText(0), "DII");
         EXPECT_EQ(medidas->DerivacaoAtual, 0);
         TCanalMedidas& c = *medidas->CanalMedia;
         // STJ: 1 mV between the isoelectric and the J point.
         c.PrimeiraAmostra = 100;
         c.PrimeiroValor = 0;
         c.SegundaAmostra = 160;
         c.SegundoValor = 200;
         medidas->CompletaMedida();
         EXPECT_EQ(medidas->Campos[0]->text(), "1,00");
         // FC: two R-R intervals of 1 s at 300/s.
         medidas->EscolheCampo(4);
         c.PrimeiraAmostra = 0;
         // 600 samples at 300/s are 2 s, and two intervals in 2 s give 60 beats a minute.
         c.SegundaAmostra = 600;
         medidas->CompletaMedida();
         EXPECT_EQ(medidas->Campos[4]->text(), "60");
         // Queued before leaving, because the measurement window asks a question on the way out
         // and the answer must be waiting.
         respostas.Responde(IDYES);
         medidas->pToolbarButtonSair->click();
       },
       [&](QWidget* w) {
         auto* registros = dynamic_cast<TpFrmRegistros*>(w);
         ASSERT_NE(registros, nullptr);
         registros->pToolbarButtonSair->click();
       }});
  NavegaRevisao(nullptr, 100);
  ASSERT_EQ(rotaRegistros.Executados(), 3);
  EXPECT_EQ(letras, "DII");

  // Sends the pending changes to the database; the query after it reads the stored row and not the
  // dataset in memory.
  TErgometria().AplicaAlteracoes();
  const auto linhas = dm.pDatabaseTolvex->Consulta(
      "SELECT NUMEROEXAME, NUMEROREGISTRO, FC, NIVELPTJ, AMOSTRAS FROM REGISTROS");
  ASSERT_EQ(linhas.size(), 1);
  EXPECT_EQ(linhas[0][0].toInt(), 5);
  EXPECT_EQ(linhas[0][1].toInt(), 1);
  // The strip was recorded with FC 61, so 60 shows that the measured value replaced it.
  EXPECT_EQ(linhas[0][2].toInt(), 60);
  const QByteArray nivel = linhas[0][3].toByteArray();
  // Room for 13 floats of 4 bytes, one per possible lead, even in a 1-lead exam. The measured lead
  // is the first.
  ASSERT_EQ(nivel.size(), 52);
  float stj = 0;
  // Copied bytewise, as the byte array gives no promise of alignment for a float.
  std::memcpy(&stj, nivel.constData(), 4);
  EXPECT_FLOAT_EQ(stj, 1.0f);
  const QByteArray amostras = linhas[0][4].toByteArray();
  ASSERT_EQ(amostras.size(), SFrm * 2);
  EXPECT_EQ(reinterpret_cast<const int16_t*>(amostras.constData())[5], AmostraGravada(1, 0, 5));
  // Both globals point at locals of this test and are cleared before those are destroyed.
  pServicosConsole = nullptr;
  pFrmDialogoConfigGerais = nullptr;
}

}  // namespace
