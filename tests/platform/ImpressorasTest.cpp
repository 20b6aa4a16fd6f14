#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <optional>

#include "Canvas.h"
#include "Dialogs.h"
#include "Impressoras.h"
#include "PaginasImagem.h"
#include "RespostaModal.h"
#include "TestEnv.h"

namespace {

QString Pdfinfo(const QString& arquivo) {
  QProcess p;
  p.start("pdfinfo", {arquivo});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

QString CampoPdfinfo(const QString& info, const QString& campo) {
  const QRegularExpression re("^" + campo + ":\\s*(.*)$", QRegularExpression::MultilineOption);
  return re.match(info).captured(1).trimmed();
}

// Page n (from 1) of a PDF at 300 dpi.
QImage PaginaPdf(const QString& arquivo, int n) {
  const QString prefixo = QFileInfo(arquivo).absolutePath() + "/p";
  QProcess p;
  p.start("pdftoppm", {"-r", "300", "-f", QString::number(n), "-l", QString::number(n), "-png", "-singlefile",
                       arquivo, prefixo});
  p.waitForFinished(60000);
  return QImage(prefixo + ".png");
}

mode_t Modo(const QString& caminho) {
  struct stat info {};
  stat(QFile::encodeName(caminho).constData(), &info);
  return info.st_mode & 0777;
}

class ImpressorasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pasta = TestEnv::NovaPasta();
    auto backend = std::make_unique<TBackendImpressaoPdf>(pasta, QPoint(25, 40));
    pdf = backend.get();
    TImpressora::Instancia().InstalaBackend(std::move(backend));
    TImpressora::Instancia().AlteraPaisagem(false);
  }
  void TearDown() override { TImpressora::Instancia().InstalaBackend(nullptr); }
  QString pasta;
  TBackendImpressaoPdf* pdf = nullptr;
};

}  // namespace

TEST_F(ImpressorasTest, JobsBecomePdfsTitledAndPagedAtThePrinterResolution) {
  TImpressora& impressora = TImpressora::Instancia();
  EXPECT_TRUE(impressora.TemImpressora());
  EXPECT_EQ(impressora.Impressoras(), QStringList{"PDF de teste"});
  EXPECT_EQ(impressora.Info().ResolucaoX, 300);
  EXPECT_EQ(impressora.Info().Deslocamento, QPoint(25, 40));
  EXPECT_EQ(impressora.Canvas(), nullptr);
  impressora.Titulo = "Relatório Voran - Fulano";
  ASSERT_TRUE(impressora.BeginDoc());
  ASSERT_NE(impressora.Canvas(), nullptr);
  EXPECT_TRUE(impressora.Canvas()->IsPrinter());
  EXPECT_EQ(impressora.Canvas()->LogPixelsY(), 300);
  TCanvas* c = impressora.Canvas();
  c->Brush.Color = clBlack;
  c->FillRect(QRect(100, 200, 118, 59));  // 10 x 5 mm, drawn from the printable corner
  impressora.NewPage();
  impressora.Canvas()->TextOut(0, 0, "segunda");
  EXPECT_TRUE(impressora.EndDoc());
  EXPECT_FALSE(impressora.Imprimindo());

  ASSERT_EQ(pdf->Arquivos().size(), 1);
  const QString info = Pdfinfo(pdf->Arquivos()[0]);
  EXPECT_EQ(CampoPdfinfo(info, "Title"), "Relatório Voran - Fulano");
  EXPECT_EQ(CampoPdfinfo(info, "Pages"), "2");
  const QImage pagina = PaginaPdf(pdf->Arquivos()[0], 1);
  ASSERT_EQ(pagina.width(), 2480);
  ASSERT_NEAR(pagina.height(), 3508, 1);
  int esquerda = -1, topo = -1, direita = -1, base = -1;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x)
      if (qGray(pagina.pixel(x, y)) < 128) {
        if (esquerda < 0 || x < esquerda) esquerda = x;
        if (topo < 0) topo = y;
        direita = std::max(direita, x);
        base = y;
      }
  EXPECT_EQ(esquerda, 125);
  EXPECT_EQ(topo, 240);
  EXPECT_NEAR(direita - esquerda + 1, 118, 1);
  EXPECT_NEAR(base - topo + 1, 59, 1);
}

TEST_F(ImpressorasTest, AnOrientationChangeEndsTheJobAndStartsAnother) {
  TImpressora& impressora = TImpressora::Instancia();
  impressora.Titulo = "Registro Longo Paisagem";
  ASSERT_TRUE(impressora.BeginDoc());
  impressora.Canvas()->TextOut(10, 10, "retrato");
  impressora.AlteraPaisagem(true);
  EXPECT_TRUE(impressora.Imprimindo());
  impressora.Canvas()->TextOut(10, 10, "paisagem");
  impressora.EndDoc();
  impressora.AlteraPaisagem(true);  // no job: nothing to restart
  ASSERT_EQ(pdf->Arquivos().size(), 2);
  EXPECT_EQ(CampoPdfinfo(Pdfinfo(pdf->Arquivos()[0]), "Page size"), "595 x 842 pts (A4)");
  const QString segundo = Pdfinfo(pdf->Arquivos()[1]);
  EXPECT_EQ(CampoPdfinfo(segundo, "Page size"), "842 x 595 pts (A4)");
  EXPECT_EQ(CampoPdfinfo(segundo, "Title"), "Registro Longo Paisagem");
  EXPECT_EQ(pdf->Arquivos().size(), 2);
}

// Two printers, the second at twice the resolution with the same printable corner: the set-up
// dialog, preset with the current printer, decides where every later job goes and at what resolution;
// a cancelled dialog, or a printer that is not installed, leaves the current one.
TEST(ImpressoraEscolhida, TheSetUpSendsLaterJobsToThePrinterChosen) {
  const QString pastaA = TestEnv::NovaPasta(), pastaB = TestEnv::NovaPasta();
  const auto instala = [&] {
    TImpressora::Instancia().InstalaBackend(std::make_unique<TBackendImpressaoPdf>(QList<TImpressoraPdf>{
        {"Laser Recepção", pastaA, 300, QPoint(25, 40)}, {"Jato Ergometria", pastaB, 600, QPoint(50, 80)}}));
  };
  const struct {
    const char* caso;
    std::optional<RespostaTeste> resposta;  // none: no set-up
    const char* atual;
    int resolucao;
  } casos[] = {
      {"no set-up: the default", std::nullopt, "Laser Recepção", 300},
      {"the second chosen", RespostaTeste{IDOK, "Jato Ergometria", 0, true}, "Jato Ergometria", 600},
      {"set-up cancelled", RespostaTeste{IDOK, "Jato Ergometria", 0, false}, "Laser Recepção", 300},
      {"a printer not installed", RespostaTeste{IDOK, "Removida", 0, true}, "Laser Recepção", 300},
  };
  TImpressora& impressora = TImpressora::Instancia();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    instala();
    RespondedorFila respostas;
    if (c.resposta) {
      respostas.Responde(*c.resposta);
      EXPECT_EQ(impressora.Configura(nullptr), c.resposta->aceito && QString(c.atual) == c.resposta->texto);
      ASSERT_EQ(respostas.Perguntas().size(), 1);
      EXPECT_EQ(respostas.Perguntas()[0].tipo, PerguntaDialogo::Tipo::Impressora);
      EXPECT_EQ(respostas.Perguntas()[0].texto, "Laser Recepção");
    }
    EXPECT_EQ(impressora.Atual(), c.atual);
    EXPECT_EQ(impressora.Info().Nome, c.atual);
    EXPECT_EQ(impressora.Info().ResolucaoY, c.resolucao);
    impressora.Titulo = c.caso;
    ASSERT_TRUE(impressora.BeginDoc());
    EXPECT_EQ(impressora.Canvas()->LogPixelsY(), c.resolucao);
    const int k = c.resolucao / 300;
    impressora.Canvas()->Brush.Color = clBlack;
    impressora.Canvas()->FillRect(QRect(100 * k, 200 * k, 118 * k, 59 * k));
    impressora.EndDoc();
    auto* pdf = dynamic_cast<TBackendImpressaoPdf*>(&impressora.Backend());
    ASSERT_EQ(pdf->Arquivos().size(), 1);
    EXPECT_EQ(QFileInfo(pdf->Arquivos()[0]).absolutePath(), c.resolucao == 600 ? pastaB : pastaA);
    EXPECT_EQ(CampoPdfinfo(Pdfinfo(pdf->Arquivos()[0]), "Title"), c.caso);
    // The same corner of the paper at either resolution.
    const QImage pagina = PaginaPdf(pdf->Arquivos()[0], 1);
    EXPECT_LT(qGray(pagina.pixel(130, 245)), 128);
    EXPECT_GT(qGray(pagina.pixel(120, 245)), 128);
    EXPECT_GT(qGray(pagina.pixel(130, 235)), 128);
  }
  // A new backend forgets the printer chosen on the one before.
  instala();
  RespondedorFila respostas;
  respostas.Responde(RespostaTeste{IDOK, "Jato Ergometria", 0, true});
  ASSERT_TRUE(impressora.Configura(nullptr));
  instala();
  EXPECT_EQ(impressora.Atual(), "Laser Recepção");
  impressora.InstalaBackend(nullptr);
}

// The set-up says what it does, set-up and not print, and offers only what the program honours: the
// printer, described (type, location, state) as the one its list shows. Preset with the second printer,
// it describes the second; another printer picked in the list is then described; OK chooses it for
// the later jobs, "Cancelar" keeps the printer there was.
TEST(ImpressoraEscolhida, TheSetUpDialogChoosesThePrinterItDescribes) {
  const QString pastaA = TestEnv::NovaPasta(), pastaB = TestEnv::NovaPasta();
  TImpressora& impressora = TImpressora::Instancia();
  impressora.InstalaBackend(std::make_unique<TBackendImpressaoPdf>(
      QList<TImpressoraPdf>{{"Laser Recepção", pastaA, 300, {}}, {"Jato Ergometria", pastaB, 600, {}}}));
  {
    RespondedorFila respostas;
    respostas.Responde(RespostaTeste{IDOK, "Jato Ergometria", 0, true});
    ASSERT_TRUE(impressora.Configura(nullptr));
  }
  InstalaRespondedor(nullptr);
  QWidget dono;
  dono.show();
  const struct {
    const char* caso;
    bool aceita;
    const char* atual;
  } casos[] = {{"another printer picked, cancelled", false, "Jato Ergometria"},
               {"another printer picked, OK", true, "Laser Recepção"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    QWidget* pai = nullptr;
    QString titulo;
    QStringList botoes, itens, descricaoPreset, descricaoEscolhida, perguntasDeMais;
    QString preset;
    {
      const auto resposta = RespondeA<QDialog>([&](QDialog* d) {
        if (pai) return;  // answered already, closing
        pai = d->parentWidget();
        titulo = d->windowTitle();
        for (const QAbstractButton* b : d->findChildren<QAbstractButton*>()) botoes << b->text();
        // No copies, page range, paper or orientation to choose.
        for (QWidget* w : d->findChildren<QWidget*>())
          if (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QLineEdit*>(w) || w->inherits("QGroupBox"))
            perguntasDeMais << w->metaObject()->className();
        auto* lista = d->findChild<QComboBox*>();
        if (!lista) return;
        for (int i = 0; i < lista->count(); ++i) itens << lista->itemText(i);
        preset = lista->currentText();
        const auto descricao = [d] {
          QStringList linhas;
          for (const char* nome : {"pLabelTipo", "pLabelLocal", "pLabelEstado"})
            if (const auto* rotulo = d->findChild<QLabel*>(nome)) linhas << rotulo->text();
          return linhas;
        };
        descricaoPreset = descricao();
        lista->setCurrentIndex(lista->findText("Laser Recepção"));
        descricaoEscolhida = descricao();
        if (c.aceita)
          d->accept();
        else
          d->reject();
      });
      EXPECT_EQ(impressora.Configura(&dono), c.aceita);
    }
    EXPECT_EQ(pai, &dono);
    EXPECT_EQ(titulo.toStdString(), "Configurar Impressão");
    EXPECT_EQ(botoes.join('|').toStdString(), "OK|Cancelar");
    EXPECT_TRUE(perguntasDeMais.isEmpty()) << perguntasDeMais.join(", ").toStdString();
    EXPECT_EQ(itens, QStringList({"Laser Recepção", "Jato Ergometria"}));
    EXPECT_EQ(preset.toStdString(), "Jato Ergometria");
    EXPECT_EQ(descricaoPreset, QStringList({"PDF, 600 ppp", pastaB, "Pronta"}));
    EXPECT_EQ(descricaoEscolhida, QStringList({"PDF, 300 ppp", pastaA, "Pronta"}));
    EXPECT_EQ(impressora.Atual().toStdString(), c.atual);
  }
  impressora.InstalaBackend(nullptr);
}

TEST(PaginasImagem, OnlyThePageBeingDrawnStaysInMemoryOthersAreFilesOfTheUser) {
  const QString tmp = TestEnv::NovaPasta();
  QString arquivo;
  {
    TPaginasImagem paginas(tmp);
    QImage* p1 = paginas.Abre(0, QSize(2480, 3508));
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1->dotsPerMeterX(), 11811);
    EXPECT_EQ(p1->pixel(5, 5), qRgb(255, 255, 255));
    p1->setPixel(100, 200, qRgb(255, 0, 0));
    EXPECT_TRUE(paginas.Arquivo(0).isEmpty());  // still being drawn
    QImage* p2 = paginas.Abre(1, QSize(3508, 2480));
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(paginas.IndiceAtual(), 1);
    arquivo = paginas.Arquivo(0);
    ASSERT_FALSE(arquivo.isEmpty());
    EXPECT_EQ(Modo(arquivo), 0600u);
    EXPECT_EQ(Modo(QFileInfo(arquivo).absolutePath()), 0700u);
    EXPECT_EQ(Modo(QFileInfo(QFileInfo(arquivo).absolutePath()).absolutePath()), 0700u);
    EXPECT_LT(QFileInfo(arquivo).size(), 2480 * 3508 / 20);  // compressed
    const QImage lida = paginas.Pagina(0);
    EXPECT_EQ(lida.size(), QSize(2480, 3508));
    EXPECT_EQ(lida.pixel(100, 200), qRgb(255, 0, 0));
    EXPECT_EQ(lida.dotsPerMeterY(), 11811);
    EXPECT_EQ(paginas.Pagina(1).size(), QSize(3508, 2480));
    EXPECT_TRUE(paginas.Ocupada(1));
    EXPECT_FALSE(paginas.Ocupada(2));
    EXPECT_TRUE(paginas.Pagina(2).isNull());
    EXPECT_EQ(paginas.Abre(150, QSize(10, 10)), nullptr);
    EXPECT_EQ(paginas.Abre(-1, QSize(10, 10)), nullptr);
    paginas.Limpa();
    EXPECT_FALSE(QFileInfo::exists(arquivo));
    EXPECT_FALSE(paginas.Ocupada(0));
    paginas.Abre(0, QSize(20, 20));
    paginas.Guarda();
    arquivo = paginas.Arquivo(0);
    EXPECT_TRUE(QFileInfo::exists(arquivo));
  }
  EXPECT_FALSE(QFileInfo::exists(arquivo));  // removed with the pages
}

// The set-up's "Estado" says whether the queue takes jobs and prints them: one that rejects jobs is not
// ready whatever it is doing, one stopped holds the jobs it takes until it is enabled.
TEST(ImpressoraEscolhida, OEstadoDizSeAFilaRecebeEImprime) {
  const struct {
    bool aceita;
    int estadoIpp;
    const char* estado;
  } filas[] = {
      {true, 3, "Pronta"},
      {true, 4, "Imprimindo"},
      {true, 5, "Pausada: as impressões esperam na fila"},
      {false, 3, "Não aceita impressões"},
      {false, 5, "Não aceita impressões"},
  };
  for (const auto& f : filas) {
    SCOPED_TRACE(f.estado);
    TImpressoraPdf impressora{"Fila", TestEnv::NovaPasta(), 300, {}};
    impressora.Aceita = f.aceita;
    impressora.EstadoIpp = f.estadoIpp;
    const TBackendImpressaoPdf backend(QList<TImpressoraPdf>{impressora});
    EXPECT_EQ(backend.Descricao("Fila").estado.toStdString(), f.estado);
  }
}
