/*
 * Drives the record and rhythm print dialogs and the picture export of the records window through
 * the real print centre. The fixture builds the centre, wraps it in the adapter the dialogs take
 * and registers that adapter in the shared review services. Tests insert rows, call Abre() and
 * then click. Results are read from the PDF files produced, the picture files written, or the
 * questions and warnings gathered in respostas. Answers to a file dialog must be queued before the
 * click that opens it.
 */
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>
#include <functional>
#include <memory>

#include "BaseImpressao.h"
#include "FrmCentralDeImpressao.h"
#include "ImpressaoRevisaoCentral.h"
#include "ImpressorasFalhas.h"
#include "ServicosRevisao.h"
#include "TestEnv.h"
#include "frmImpressaoRegistros.h"
#include "frmImpressaoRitmo.h"
#include "frmRegistros.h"

namespace {

// At 600 samples per second, 4400 samples last about 7.3 s and 480 last 0.8 s.
constexpr int RevisaoS = 4400, RevisaoM = 480;  // 600/s

// Runs the pdfinfo tool and returns what follows "campo:" on its line, so "Pages:   1" gives "1".
// If the tool is absent or the field is not listed the result is empty, and the caller's
// comparison fails.
QString RevisaoPdfinfo(const QString& arquivo, const QString& campo) {
  QProcess p;
  p.start("pdfinfo", {arquivo});
  p.waitForFinished(30000);
  const QRegularExpression re("^" + campo + ":\\s*(.*)$", QRegularExpression::MultilineOption);
  return re.match(QString::fromUtf8(p.readAllStandardOutput())).captured(1).trimmed();
}

QByteArray RevisaoAmostras(int blocos, int n) {
  std::vector<int16_t> a(static_cast<std::size_t>(blocos) * n);
  // A pulse of height 300 for the first 30 of each 600 samples, 50 ms once a second. The index
  // runs on across blocks: 4400 = 7 × 600 + 200, so the second block starts 200 samples into a
  // cycle.
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<int16_t>(((i % 600) < 30 ? 300 : 0));
  // The size is in bytes, two per sample, and QByteArray copies them before the vector is
  // destroyed.
  return QByteArray(reinterpret_cast<const char*>(a.data()), static_cast<qsizetype>(a.size() * 2));
}

// The review windows' print dialogs and picture export on the real print centre.
class ImpressaoRevisaoTest : public BaseImpressao {
 protected:
  // The order matters: the adapter is built on the centre, and the services hold a plain pointer
  // to the adapter, which the fixture owns.
  void SetUp() override {
    BaseImpressao::SetUp();
    config.TipoRegistroLongo = 0;
    config.ImpressaoMedias = true;
    central = std::make_unique<TpFrmCentralDeImpressao>(dm);
    impressao = std::make_unique<TImpressaoRevisaoCentral>(*central);
    ServicosRevisao().Impressao = impressao.get();
  }
  // Undoes SetUp() backwards. The services let go of the pointer before the adapter is destroyed,
  // and the adapter goes before the centre it refers to.
  void TearDown() override {
    ServicosRevisao() = {};
    impressao.reset();
    central.reset();
    BaseImpressao::TearDown();
  }
  // Both signals have 13 blocks, and COMPRIMENTOMEDIAS has to match the block length given to
  // MEDIAS. IMPRIME is 0, so the record carries no print mark.
  void RegistroEcg(int numero, int tipo) {
    Insere("REGISTROS", {{"NUMEROEXAME", 1}, {"NUMEROREGISTRO", numero}, {"TIPOREGISTRO", tipo},
                         {"IMPRIME", 0}, {"VELOCIDADE", 25}, {"FC", 80}, {"CANALRITMO", 1},
                         {"COMPRIMENTOMEDIAS", RevisaoM}, {"AMOSTRAS", RevisaoAmostras(13, RevisaoS)},
                         {"MEDIAS", RevisaoAmostras(13, RevisaoM)}});
  }

  std::unique_ptr<TpFrmCentralDeImpressao> central;
  std::unique_ptr<TImpressaoRevisaoCentral> impressao;
};

TEST_F(ImpressaoRevisaoTest, CurtoRetidoEOSeguinteNumaPagina) {
  CriaExame({{"NUMERODERIVACOES", 12}});
  RegistroEcg(1, 0);
  RegistroEcg(2, 0);
  RegistroEcg(3, 0);
  Abre();
  TpFrmImpressaoRegistros dialogo(*impressao);
  // The first short record is held: one question is asked and no document comes out. Printing
  // record 3 next releases both on a single page.
  dialogo.Lote.RegistroCorrente = 1;
  dialogo.pRadioAtual->setChecked(true);
  dialogo.pBotaoOKClick();
  EXPECT_EQ(respostas.Perguntas().size(), 1);
  EXPECT_TRUE(pdf->Arquivos().isEmpty());
  dialogo.Lote.RegistroCorrente = 3;
  dialogo.pBotaoOKClick();
  ASSERT_EQ(pdf->Arquivos().size(), 1);
  EXPECT_EQ(RevisaoPdfinfo(pdf->Arquivos()[0], "Title"), "Registros");
  EXPECT_EQ(RevisaoPdfinfo(pdf->Arquivos()[0], "Pages"), "1");
  // "Todos os registros" follows the print marks: none marked, no document.
  dialogo.pRadioTodos->setChecked(true);
  dialogo.pBotaoOKClick();
  EXPECT_EQ(pdf->Arquivos().size(), 1);
}

TEST_F(ImpressaoRevisaoTest, RegistrosDoRitmoPeloDialogoDoRitmo) {
  CriaExame({{"NUMERODERIVACOES", 12}});
  // Two rhythm records and no RITMO row: the stretch box stays disabled while the rhythm records
  // box is enabled.
  for (int n = 1; n <= 2; ++n)
    Insere("REGISTROSRITMO", {{"NUMEROEXAME", 1}, {"NUMEROREGISTRO", n}, {"FC", 90}, {"CANALRITMO", 1},
                              {"SENSIBILIDADE", 10}, {"MINUTOS", 2}, {"SEGUNDOS", 5}, {"FASE", 30},
                              {"AMOSTRA", RevisaoAmostras(1, RevisaoS)}});
  Abre();
  TpFrmImpressaoRitmo dialogo(*impressao);
  // show() does not block, unlike a modal run, so the clicks below need no timer.
  dialogo.show();
  EXPECT_FALSE(dialogo.pCheckBoxTrechoRitmo->isEnabled());
  ASSERT_TRUE(dialogo.pCheckBoxRegistrosRitmo->isEnabled());
  dialogo.pCheckBoxRegistrosRitmo->click();
  dialogo.pBotaoImprimir->click();
  EXPECT_FALSE(dialogo.isVisible());
  ASSERT_EQ(pdf->Arquivos().size(), 1);
  EXPECT_EQ(RevisaoPdfinfo(pdf->Arquivos()[0], "Title"), "Ritmo Tolvex - Paciente Teste");
  EXPECT_EQ(RevisaoPdfinfo(pdf->Arquivos()[0], "Pages"), "1");
}

// A rhythm or record print the printer does not start or does not finish, or that its queue does not
// take, is said, naming the printer.
TEST_F(ImpressaoRevisaoTest, ImpressaoQueNaoComecaOuNaoTerminaEDita) {
  CriaExame({{"NUMERODERIVACOES", 12}});
  // Type 1, because a lone type 0 record is held back as in the first test and one click would not
  // reach the printer.
  RegistroEcg(1, 1);
  Insere("REGISTROSRITMO", {{"NUMEROEXAME", 1},
                            {"NUMEROREGISTRO", 1},
                            {"FC", 90},
                            {"CANALRITMO", 1},
                            {"SENSIBILIDADE", 10},
                            {"MINUTOS", 2},
                            {"SEGUNDOS", 5},
                            {"FASE", 30},
                            {"AMOSTRA", RevisaoAmostras(1, RevisaoS)}});
  Abre();
  // Kept as functions so that every failing printer meets a newly built dialog on both paths.
  const struct {
    const char* nome;
    std::function<void()> imprime;
  } caminhos[] = {
      {"rhythm",
       [&] {
         TpFrmImpressaoRitmo dialogo(*impressao);
         dialogo.show();
         dialogo.pCheckBoxRegistrosRitmo->click();
         dialogo.pBotaoImprimir->click();
       }},
      {"record",
       [&] {
         TpFrmImpressaoRegistros dialogo(*impressao);
         dialogo.Lote.RegistroCorrente = 1;
         dialogo.Lote.TipoRegistroCorrente = 1;
         dialogo.pRadioAtual->setChecked(true);
         dialogo.pBotaoOKClick();
       }},
  };
  for (const auto& c : ImpressorasFalhas::Falhas) {
    SCOPED_TRACE(c.caso);
    // Replaces the installed backend with one whose sole printer fails in this way. The checks
    // therefore read the warnings and not the fixture's PDF list.
    TImpressora::Instancia().InstalaBackend(std::make_unique<TBackendImpressaoPdf>(
        QList<TImpressoraPdf>{c.Impressora()}));
    for (const auto& caminho : caminhos) {
      SCOPED_TRACE(caminho.nome);
      respostas.Limpa();
      caminho.imprime();
      QStringList avisos;
      for (const PerguntaDialogo& p : respostas.Avisos()) avisos << p.texto;
      // Compares the joined text, so a missing warning or a second one fails as well as a wrong
      // one.
      EXPECT_EQ(avisos.join('\n').toStdString(), c.aviso);
    }
  }
}

TEST_F(ImpressaoRevisaoTest, FiguraDoRegistroNosTresFormatos) {
  CriaExame({{"NUMERODERIVACOES", 12}});
  RegistroEcg(1, 0);
  RegistroEcg(2, 0);
  Abre();
  // Moves to record 2, so the check at the end can tell that exporting left the table where it
  // was.
  dm.pTableRegistros.Last();
  TpFrmRegistros janela;
  janela.resize(1000, 700);
  janela.show();
  QApplication::processEvents();
  ASSERT_TRUE(janela.pToolbarButtonExportar->isEnabled());
  const QString pasta = TestEnv::NovaPasta();
  struct Caso {
    QString arquivo;
    QByteArray formato;
  };
  for (const Caso& c : {Caso{"a.jpg", "jpeg"}, Caso{"b.bmp", "bmp"}, Caso{"c.gif", "gif"}}) {
    SCOPED_TRACE(c.arquivo.toStdString());
    respostas.Responde(RespostaTeste{IDOK, pasta + "/" + c.arquivo});
    janela.pToolbarButtonExportar->click();
    QImageReader leitor(pasta + "/" + c.arquivo);
    // The reader gives an empty format for data it cannot read, so this shows that the file's
    // contents follow the chosen extension.
    EXPECT_EQ(leitor.format(), c.formato);
    const QImage figura = leitor.read();
    ASSERT_FALSE(figura.isNull()) << leitor.errorString().toStdString();
    // The picture is a whole printed page, not a copy of the 1000 by 700 window.
    EXPECT_EQ(figura.size(), QSize(2480, 3508));
    // The page holds the record: not blank.
    int escuros = 0;
    // Looks at one pixel in four both ways, 620 × 877 = 543,740 points; more than 500 dark ones,
    // about 0.1%, is enough to rule out a blank page.
    for (int y = 0; y < figura.height(); y += 4)
      for (int x = 0; x < figura.width(); x += 4) escuros += qGray(figura.pixel(x, y)) < 100;
    EXPECT_GT(escuros, 500);
  }
  EXPECT_TRUE(pdf->Arquivos().isEmpty());
  EXPECT_EQ(dm.pTableRegistros.RecNo(), 2);
  EXPECT_EQ(central->UltimaPagina, nullptr);  // back to printer mode
}

}  // namespace

namespace {

// A record picture that cannot be written is said, naming the file: a full disk, a folder that is gone.
TEST_F(ImpressaoRevisaoTest, FiguraQueNaoSeGravaEDita) {
  CriaExame({{"NUMERODERIVACOES", 12}});
  RegistroEcg(1, 0);
  Abre();
  TpFrmRegistros janela;
  janela.resize(1000, 700);
  janela.show();
  QApplication::processEvents();
  const QString cheio = TestEnv::NovaPasta() + "/cheio.bmp";
  // On Linux /dev/full can be opened but refuses writes as if the disk were full. The link gives
  // it a name ending in .bmp, so the export fails while writing and not on opening.
  ASSERT_TRUE(QFile::link("/dev/full", cheio));
  // The folder "apagada" is not created, so this file cannot even be opened.
  const QString semPasta = TestEnv::NovaPasta() + "/apagada/figura.jpg";
  for (const QString& arquivo : {cheio, semPasta}) {
    SCOPED_TRACE(arquivo.toStdString());
    respostas.Limpa();
    respostas.Responde(RespostaTeste{IDOK, arquivo});
    janela.pToolbarButtonExportar->click();
    QStringList avisos;
    // The list also holds the file dialog's own question, so just the messages are kept before
    // comparing.
    for (const PerguntaDialogo& p : respostas.Perguntas())
      if (p.tipo == PerguntaDialogo::Tipo::Mensagem) avisos << p.titulo + ": " + p.texto;
    EXPECT_EQ(avisos.join('\n').toStdString(),
              ("Atenção!: Não foi possível gravar o arquivo " + arquivo + ".").toStdString());
  }
}

}  // namespace
