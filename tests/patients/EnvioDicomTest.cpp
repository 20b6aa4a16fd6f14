/*
 * Runs the DICOM send from exam record to storage server, with LadoEnvioTeste standing in for the
 * console and the printing. The fixture stores one exam, positions the tables on it and points the
 * configuration at the local machine; a test then sets the port and image type and calls Executa.
 * Results are read from four places: the counters in lado, the files left in pasta, the messages
 * in respostas and the exam's DICOM status. Status 0 is the starting value and 2 marks an exported
 * exam.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>

#include "BasePacientes.h"
#include "CommonFolders.h"
#include "EnvioDicom.h"
#include "PeersDicom.h"
#include "frmExamesWorklist.h"

namespace {

// The console and print side of the send, rendering generated A4 pages.
struct LadoEnvioTeste : TLadoEnvioDicom {
  // Answers the send will get; a test changes them before calling Executa to steer it into one
  // branch.
  bool selecao = true, salvarHabilitado = false, fecharHabilitado = true, imprimeOk = true, cancelada = false;
  int paginas = 2;
  int salvos = 0, fechados = 0, impressos = 0, voltas = 0, calculos = 0;
  QString titulo;
  bool SelecaoDeImpressao() override { return selecao; }
  bool SalvarHabilitado() const override { return salvarHabilitado; }
  void Salvar() override { ++salvos; }
  bool FecharHabilitado() const override { return fecharHabilitado; }
  void Fechar() override { ++fechados; }
  void EntregaGraficosConsole() override {}
  void CalculaIndicesDerivados() override { ++calculos; }
  bool ImprimePaginas(const QString& t, TPaginasExportacao& p) override {
    ++impressos;
    titulo = t;
    p.Quantidade = paginas;
    // Pages are drawn on request, at A4 size for 300 dpi. The bar sits 300 pixels lower on each
    // page, so no two pages are the same image.
    p.Pagina = [](int i) {
      QImage imagem(2480, 3508, QImage::Format_RGB32);
      imagem.fill(Qt::white);
      QPainter pintor(&imagem);
      pintor.fillRect(200, 200 + i * 300, 800, 200, Qt::darkBlue);
      return imagem;
    };
    // The pages are handed over even when the print is reported as failed, so a send that ignored
    // this result would leave files behind and be noticed.
    return imprimeOk;
  }
  bool ImpressaoCancelada() const override { return cancelada; }
  void VoltaModoImpressora() override { ++voltas; }
};

// Joins standard output and standard error, output first, so a check finds the text whichever
// stream the tool uses.
QString SaidaDe(const QString& programa, const QStringList& argumentos, int* codigo = nullptr) {
  QProcess p;
  p.start(programa, argumentos);
  p.waitForFinished(60000);
  if (codigo) *codigo = p.exitCode();
  return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

}  // namespace

// Adds one stored ergometry exam, number 7, to the base fixture, together with a send object bound
// to it. BasePacientes::SetUp has to come first because the inserts need the open database, and
// its TearDown comes last.
class EnvioDicomTest : public BasePacientes {
 protected:
  void SetUp() override {
    BasePacientes::SetUp();
    dvlDcmDefineTempos({5, 5, 5});
    // The empty sex is stored as NULL, which the send must turn into "O".
    InserePaciente(1, "Ana Souza", QDate(1980, 6, 15), "");
    Executa("INSERT INTO EXAMES (NUMEROEXAME, TIPOEXAME, NUMEROPACIENTE, DATA, HORA, SOLICITANTE) "
            "VALUES (7, 'ERGOMETRIA', 1, ?, ?, 'Dr. Caio')",
            {QDate(2020, 6, 15), QTime(9, 30, 5)});
    Executa("INSERT INTO ERGOMETRIAS (NUMEROEXAME, PESO, ESTATURA) VALUES (7, 72.5, 175)");
    Executa("INSERT INTO DICOMDATA (NUMEROEXAME, DCM_STATUSEXAME, DCM_STUDYINSTANCEUID, DCM_ACCESSIONNUMBER, "
            "DCM_PATIENTNAME, DCM_PROCEDIMENTO) VALUES (7, 0, '1.2.3', 'ACC1', 'Souza^Ana', 'Ergometria')");
    Executa("INSERT INTO REGISTROS (NUMEROEXAME, NUMEROREGISTRO, TIPOREGISTRO) VALUES (7, 1, 0)");
    // The rows above went in by SQL, so the tables are reopened before Locate can find them. Both
    // tables must stand on the right record before the exam's own tables are opened.
    Recarrega();
    ASSERT_TRUE(dm.pTablePacientes.Locate("NUMERO", 1));
    ASSERT_TRUE(dm.pTableExames.Locate("NUMEROEXAME", 7));
    dm.AbreTabelasDoExame();
    config.pEditServidorEnvio->setText("127.0.0.1");
    config.pEditLocalAEEnvio->setText("VORAN");
    config.pEditCalledAEEnvio->setText("ARQUIVO");
    config.pCheckBoxApagaArquivos->setChecked(false);
    config.pComboBoxTipoDeImagemDicom->setCurrentIndex(0);
    pasta = SubpastaDadosVoran("Dicom/Temp");
    envio.PausaFinalMs = 0;
  }
  void TearDown() override {
    QDir(pasta).removeRecursively();
    // Puts the default times back, since the setting is made through a free function and would
    // outlive this fixture.
    dvlDcmDefineTempos({});
    BasePacientes::TearDown();
  }
  // Asks the database itself, whereas the tests of a successful send read the field of the open
  // table.
  int Status() { return Conta("SELECT DCM_STATUSEXAME FROM DICOMDATA WHERE NUMEROEXAME = 7"); }
  QStringList Arquivos() { return QDir(pasta).entryList(QDir::Files, QDir::Name); }

  LadoEnvioTeste lado;
  // Built from dm and config of the base class and from lado, which must therefore stay declared
  // above it.
  TEnvioDicom envio{dm, config, lado};
  QString pasta;
};

TEST_F(EnvioDicomTest, ValoresDoExame) {
  // The name comes from the DICOM row, not from the patient's "Ana Souza", and the identifier is
  // the clinical record "R1", not the patient number 1. Height is stored as 175 cm and sent in
  // metres.
  const TValoresDcm v = envio.ValoresDoExame();
  EXPECT_EQ(v.accessionNumber, "ACC1");
  EXPECT_EQ(v.nomePaciente, "Souza^Ana");
  EXPECT_EQ(v.idPaciente, "R1");
  EXPECT_EQ(v.dataNascimento, "19800615");
  EXPECT_EQ(v.sexo, "O");  // no recorded sex
  EXPECT_EQ(v.estatura, "1.75");  // '.' whatever the locale
  EXPECT_EQ(v.peso, "72.5");
  EXPECT_EQ(v.studyInstanceUID, "1.2.3");
  EXPECT_EQ(v.modalidade, "ECG");
  EXPECT_EQ(v.dataExame, "20200615");
  EXPECT_EQ(v.horaExame, "093005");
  EXPECT_EQ(v.solicitante, "Dr. Caio");
  EXPECT_EQ(v.procedimento, "Ergometria");
}

// A port that is not a whole number: its conversion error comes before any page is rendered,
// so the print centre never leaves paper mode and no file is made.
TEST_F(EnvioDicomTest, PortaNaoNumericaRecusadaAntesDeRenderizar) {
  config.pEditPortaServidorEnvio->setText("54l19");
  // Both image types are tried because each takes its own path to the files.
  for (const int tipo : {0, 1}) {
    config.pComboBoxTipoDeImagemDicom->setCurrentIndex(tipo);
    QString erro;
    try {
      envio.Executa();
    } catch (const std::exception& e) {
      erro = QString::fromUtf8(e.what());
    }
    // If nothing is thrown, erro stays empty and this check fails.
    EXPECT_TRUE(erro.contains("54l19")) << erro.toStdString();
    EXPECT_EQ(lado.impressos, 0);
    EXPECT_EQ(lado.voltas, 0);
    EXPECT_EQ(Arquivos(), QStringList{});
    EXPECT_EQ(Status(), 0);
  }
}

TEST_F(EnvioDicomTest, RecusasAntesDeRenderizar) {
  // The three refusals are met one at a time: nothing selected, no port, then an exam already
  // exported. Each cause is removed before the next call, so the list of messages below also
  // proves their order.
  lado.selecao = false;
  EXPECT_FALSE(envio.Executa());
  lado.selecao = true;
  config.pEditPortaServidorEnvio->clear();
  EXPECT_FALSE(envio.Executa());
  config.pEditPortaServidorEnvio->setText("104");
  Executa("UPDATE DICOMDATA SET DCM_STATUSEXAME = 2 WHERE NUMEROEXAME = 7");
  // The status was changed by SQL, so the exam's tables are reopened to let the send see the 2.
  dm.FechaTabelasDoExame();
  dm.AbreTabelasDoExame();
  // Queued just before the call that asks whether to export again; answering no must leave the
  // status and the folder untouched.
  respostas.Responde(IDNO);
  EXPECT_FALSE(envio.Executa());
  EXPECT_EQ(respostas.Textos(),
            QStringList({"Erro: Nada foi selecionado para envio. Verifique as configurações de impressão.",
                         "Não foi possível acessar o Servidor de Envio.",
                         "Este Exame já foi exportado.\nDeseja realizar a exportação novamente?"}));
  EXPECT_EQ(respostas.Perguntas()[0].titulo, "Tolvex");
  EXPECT_EQ(lado.impressos, 0);
  EXPECT_EQ(Status(), 2);
  EXPECT_TRUE(Arquivos().isEmpty());
}

TEST_F(EnvioDicomTest, JpegArmazenadoMarcaEnviado) {
  ServidorArmazenamento scp;
  config.pEditPortaServidorEnvio->setText(QString::number(scp.Porta()));
  ASSERT_TRUE(envio.Executa());
  EXPECT_EQ(lado.titulo, "Prova Tolvex Voran - Ana Souza");
  EXPECT_EQ(lado.calculos, 1);  // also a stored exam without pending changes
  // Each page leaves a JPEG and the DICOM file made from it, named by the study UID and a page
  // index from 0.
  EXPECT_EQ(Arquivos(), QStringList({"1.2.3_0.dcm", "1.2.3_0.jpg", "1.2.3_1.dcm", "1.2.3_1.jpg"}));
  QStringList recebidos;
  // Joins the instance number, which starts at 1, to the patient's sex. The list is sorted so that
  // the check does not depend on the order of arrival.
  for (const QString& r : scp.Recebidos()) recebidos << ValorDicom(r, "0020,0013") + ValorDicom(r, "0010,0040");
  recebidos.sort();
  EXPECT_EQ(recebidos, QStringList({"1O", "2O"}));
  // The transfer syntax in the file header must be JPEG baseline, matching the compressed image
  // inside.
  EXPECT_EQ(ValorDicom(pasta + "/1.2.3_1.dcm", "0002,0010"), "1.2.840.10008.1.2.4.50");
  EXPECT_EQ(respostas.Textos(), QStringList{"As imagens foram exportadas com sucesso."});
  EXPECT_EQ(respostas.Perguntas()[0].titulo, "Tolvex Voran");
  EXPECT_EQ(lado.salvos, 1);
  EXPECT_EQ(lado.fechados, 1);
  EXPECT_EQ(lado.voltas, 1);
  EXPECT_EQ(dm.pTableDICOMData.FieldByName("DCM_STATUSEXAME").AsInteger(), 2);
}

TEST_F(EnvioDicomTest, PdfDeUmaPaginaA4) {
  ServidorArmazenamento scp;
  config.pEditPortaServidorEnvio->setText(QString::number(scp.Porta()));
  config.pComboBoxTipoDeImagemDicom->setCurrentIndex(1);
  lado.paginas = 1;
  ASSERT_TRUE(envio.Executa());
  EXPECT_EQ(lado.calculos, 1);
  // The PDF path goes through one TIFF per page, but yields a single PDF and a single DICOM file.
  EXPECT_EQ(Arquivos(), QStringList({"1.2.3.dcm", "1.2.3.pdf", "1.2.3_0.tif"}));
  const QString info = SaidaDe("pdfinfo", {pasta + "/1.2.3.pdf"});
  // The page size follows from pixels and resolution: 2480 / 300 × 72 = 595.2 points and 3508 /
  // 300 × 72 = 841.92.
  EXPECT_TRUE(info.contains("595.2 x 841.92 pts")) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression("PDF version: +1.4")));
  int codigo = -1;
  SaidaDe("qpdf", {"--check", pasta + "/1.2.3.pdf"}, &codigo);
  // qpdf exits with 0 only when it finds neither errors nor warnings.
  EXPECT_EQ(codigo, 0);
  const QString tiff = SaidaDe("tiffinfo", {pasta + "/1.2.3_0.tif"});
  EXPECT_TRUE(tiff.contains("Resolution: 300, 300 pixels/inch")) << tiff.toStdString();
  EXPECT_TRUE(tiff.contains("Bits/Sample: 8"));
  EXPECT_TRUE(tiff.contains("Photometric Interpretation: RGB color"));
  // Fatal on purpose, since the next line indexes the first received file.
  ASSERT_EQ(scp.Recebidos().size(), 1);
  EXPECT_EQ(ValorDicom(scp.Recebidos()[0], "0042,0012"), "application/pdf");
  // Posted for the console's save.
  EXPECT_EQ(dm.pTableDICOMData.FieldByName("DCM_STATUSEXAME").AsInteger(), 2);
}

TEST_F(EnvioDicomTest, FalhasMantemOStatus) {
  ServidorArmazenamento scp;
  config.pEditPortaServidorEnvio->setText(QString::number(scp.Porta()));
  // With deletion switched on, the folder must be empty after a failed send too.
  config.pCheckBoxApagaArquivos->setChecked(true);
  const QString erro =
      "Erro: As imagens não foram exportadas. Verifique suas configurações do módulo DICOM ou entre em contato com "
      "o administrador do sistema.";
  // The print stopped (page limit): nothing is converted.
  lado.imprimeOk = false;
  EXPECT_FALSE(envio.Executa());
  EXPECT_TRUE(Arquivos().isEmpty());
  // Cancelled: nothing is converted either, and the user, who cancelled it, is told of no error.
  lado.cancelada = true;
  EXPECT_FALSE(envio.Executa());
  EXPECT_TRUE(Arquivos().isEmpty());
  // Still a single message after two failed sends: the stopped print reported it and the cancelled
  // one stayed silent.
  EXPECT_EQ(respostas.Textos(), QStringList({erro}));
  lado.cancelada = false;
  lado.imprimeOk = true;
  // The server went away: the files made are deleted all the same.
  scp.Para();
  for (const int tipo : {0, 1}) {
    config.pComboBoxTipoDeImagemDicom->setCurrentIndex(tipo);
    EXPECT_FALSE(envio.Executa());
    EXPECT_TRUE(Arquivos().isEmpty()) << Arquivos().join(' ').toStdString();
  }
  EXPECT_EQ(respostas.Textos(), QStringList({erro, erro, erro}));
  EXPECT_EQ(Status(), 0);
  EXPECT_EQ(lado.salvos, 0);
  // During "Enviar Todos" the exam is closed after a failure as well.
  TpFrmExamesWorklist janela(dm, config);
  pFrmExamesWorklist = &janela;
  // The server is still stopped, so this send fails as well; only the flag makes it close the
  // exam, even with fecharHabilitado false.
  janela.EnviandoTodos = true;
  lado.fecharHabilitado = false;
  // Restarts the count so that the check below covers this last send alone.
  lado.fechados = 0;
  EXPECT_FALSE(envio.Executa());
  EXPECT_EQ(lado.fechados, 1);
}
