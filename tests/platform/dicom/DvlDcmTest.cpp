/*
 * Drives the DICOM client functions end to end against test peers on the loopback address:
 * worklist queries, JPEG and PDF conversion, storage and echo. The conversions write files next to
 * their sources, and the results are read back tag by tag or through DCMTK. A return of 0 is taken
 * as success and anything else as failure. The time-outs are set apart from the calls they govern
 * and outlast them, so a fixture sets them before the test body and resets them afterwards.
 */
#include <dcmtk/dcmdata/dctk.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include "DvlDcm.h"
#include "PeersDicom.h"
#include "TestEnv.h"

namespace {

// These literals are repeated as expected values in the conversion tests, so a change must be made
// in both places. The name and the procedure hold ã and é, which makes the declared character set
// matter.
TValoresDcm ValoresTeste() {
  TValoresDcm v;
  v.accessionNumber = "ACC1";
  v.nomePaciente = "Silva^João";
  v.idPaciente = "REG1";
  v.dataNascimento = "19800615";
  v.sexo = "O";
  v.estatura = "1.75";
  v.peso = "72.5";
  v.studyInstanceUID = "1.2.3";
  v.modalidade = "ECG";
  v.dataExame = "20200615";
  v.horaExame = "093000";
  v.solicitante = "Souza^Ana";
  v.procedimento = "Teste ergométrico";
  return v;
}

// Writes a solid picture and hands back its path, so a call can be nested in a conversion call.
// The sides differ, 248 wide and 350 high, so that swapped Rows and Columns would show in the tag
// checks.
QString JpegTeste(const QString& caminho, QColor cor) {
  QImage imagem(248, 350, QImage::Format_RGB32);
  imagem.fill(cor);
  QImageWriter escritor(caminho, "jpeg");
  escritor.setQuality(90);
  EXPECT_TRUE(escritor.write(imagem));
  return caminho;
}

// Returns the written bytes for a later comparison. They number 45, and DICOM values have an even
// length, so the converter has to add one pad byte.
QByteArray PdfTeste(const QString& caminho) {
  const QByteArray pdf = "%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n";  // odd length on purpose
  QFile f(caminho);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(pdf);
  return pdf;
}

class DvlDcmTest : public ::testing::Test {
 protected:
  void SetUp() override { dvlDcmDefineTempos({5, 5, 5}); }
  // Runs even when an assertion ends the test early, so limits a test chose for itself, such as
  // the one second in ServidorMudoEsgotaOTempo, do not carry over.
  void TearDown() override { dvlDcmDefineTempos({}); }
};

}  // namespace

TEST_F(DvlDcmTest, WorklistDevolveOs13CamposDecodificadosPeloConjunto) {
  for (const QString conjunto : {"ISO_IR 100", "ISO_IR 192"}) {
    SCOPED_TRACE(conjunto.toStdString());
    ServidorWorklist wl;
    wl.Adiciona({}, conjunto);
    ItemWorklistTeste segundo;
    // À is the single byte C0 in ISO_IR 100 and the two bytes C3 80 in ISO_IR 192, so decoding
    // with the wrong set would give another text.
    segundo.nome = "Àvila^Zoë";
    segundo.uid = "1.2.4";
    segundo.accession = "ACC2";
    segundo.hora = "101500";
    wl.Adiciona(segundo, conjunto);

    QList<TItemWorklist> itens;
    ASSERT_EQ(dvlDcmWorklist(itens, "127.0.0.1", wl.Porta(), "VORAN", wl.AE(), "ECG", "", ""), 0);
    ASSERT_EQ(itens.size(), 2);
    std::sort(itens.begin(), itens.end(),
              [](const TItemWorklist& a, const TItemWorklist& b) { return a[cwAccessionNumber] < b[cwAccessionNumber]; });
    // The values stand in the order of the cw field indexes, because the loop compares position by
    // position; a field added or moved there must be added or moved here.
    const TItemWorklist esperado = {"Silva^João", "M",    "19800615", "1.2.3",     "REG1",
                                    "ECG",        "20200615", "093000", "ACC1",    "1.75",
                                    "72.5",       "Souza^Ana", "Teste ergométrico"};
    for (int c = 0; c < NumeroCamposWorklist; ++c) EXPECT_EQ(itens[0][c], esperado[c]) << "field " << c;
    EXPECT_EQ(itens[1][cwNome], "Àvila^Zoë");
    EXPECT_EQ(itens[1][cwHoraInicio], "101500");
  }
}

// Each answer is decoded by its own Specific Character Set; one whose set cannot be converted is left
// out and named by its accession number.
TEST_F(DvlDcmTest, WorklistConverteCadaConjuntoOuRecusaOItem) {
  // The first name holds Polish and Greek letters together, which among these sets UTF-8 alone can
  // carry; the = separates two component groups of a person name. ISO_IR 999 is no defined set and
  // gives the refused case.
  const struct {
    const char* conjunto;
    QString nome;
    bool convertido;
  } casos[] = {
      {"ISO_IR 192", "Świętosława^Żółć=Αλέξανδρος", true},
      {"ISO_IR 100", "Müller^Jürgen", true},
      {"ISO_IR 101", "Świętosława^Żółć", true},
      {"ISO_IR 126", "Αλέξανδρος^Παπαδόπουλος", true},
      {"ISO_IR 999", "Müller^Jürgen", false},
  };
  ServidorWorklist wl;
  int n = 0;
  for (const auto& caso : casos) {
    ItemWorklistTeste item;
    item.nome = caso.nome;
    item.solicitante = caso.nome;
    item.procedimento = "Ergometria";
    item.accession = "ACC" + QString::number(++n);
    item.uid = "1.2." + QString::number(n);
    wl.Adiciona(item, caso.conjunto);
  }
  QList<TItemWorklist> itens;
  // Starts with a leftover entry, so the exact comparison below also shows that the call discards
  // the old content.
  QStringList recusados{"anterior"};
  ASSERT_EQ(dvlDcmWorklist(itens, "127.0.0.1", wl.Porta(), "VORAN", wl.AE(), "", "", "", &recusados), 0);
  QStringList esperados;
  n = 0;
  for (const auto& caso : casos) {
    const QString accession = "ACC" + QString::number(++n);
    if (!caso.convertido) {
      // Compares the whole list with one entry, so this holds while a single row of casos is
      // marked false.
      EXPECT_EQ(recusados, QStringList{accession});
      continue;
    }
    SCOPED_TRACE(caso.conjunto);
    const auto item = std::find_if(itens.begin(), itens.end(),
                                   [&](const TItemWorklist& i) { return i[cwAccessionNumber] == accession; });
    ASSERT_NE(item, itens.end());
    EXPECT_EQ((*item)[cwNome], caso.nome);
    EXPECT_EQ((*item)[cwSolicitante], caso.nome);
    EXPECT_EQ((*item)[cwProcedimento], "Ergometria");
    esperados << accession;
  }
  EXPECT_EQ(itens.size(), esperados.size());
}

TEST_F(DvlDcmTest, WorklistSemConjuntoLeTextoAscii) {
  ServidorWorklist wl;
  ItemWorklistTeste item;
  // Name and procedure are replaced by plain ASCII, because without a declared set DICOM falls
  // back to its default repertoire, which has no ã or é.
  item.nome = "Silva^Joao";
  item.procedimento = "Ergometria";
  wl.Adiciona(item, "");
  QList<TItemWorklist> itens;
  ASSERT_EQ(dvlDcmWorklist(itens, "127.0.0.1", wl.Porta(), "VORAN", wl.AE(), "", "", ""), 0);
  ASSERT_EQ(itens.size(), 1);
  EXPECT_EQ(itens[0][cwNome], "Silva^Joao");
  EXPECT_EQ(itens[0][cwProcedimento], "Ergometria");
}

TEST_F(DvlDcmTest, FiltrosChegamAoServidor) {
  ServidorWorklist wl;
  ItemWorklistTeste a, b, c, d;
  // The items start from the same defaults; c departs in modality and d in date, so a filter that
  // fails to reach the server lets a known extra item through.
  a.accession = "ACC1";
  b.accession = "ACC2";
  b.uid = "1.2.4";
  c.accession = "ACC3";
  c.uid = "1.2.5";
  c.modalidade = "MR";
  d.accession = "ACC4";
  d.uid = "1.2.6";
  d.data = "20200616";
  for (const ItemWorklistTeste& i : {a, b, c, d}) wl.Adiciona(i, "ISO_IR 100");

  struct Caso {
    QString modalidade, data, accession;
    QStringList esperados;
  };
  // An empty string places no restriction. ECG drops ACC3, the date then drops ACC4, and the
  // accession number leaves ACC2 alone. The last row matches nothing, which counts as success with
  // an empty list.
  const Caso casos[] = {
      {"", "", "", {"ACC1", "ACC2", "ACC3", "ACC4"}},
      {"ECG", "", "", {"ACC1", "ACC2", "ACC4"}},
      {"ECG", "20200615", "", {"ACC1", "ACC2"}},
      {"ECG", "20200615", "ACC2", {"ACC2"}},
      {"MR", "20200615", "", {"ACC3"}},
      {"ECG", "20200101", "", {}},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE((caso.modalidade + "|" + caso.data + "|" + caso.accession).toStdString());
    QList<TItemWorklist> itens;
    ASSERT_EQ(dvlDcmWorklist(itens, "127.0.0.1", wl.Porta(), "VORAN", wl.AE(), caso.modalidade, caso.data,
                             caso.accession),
              0);
    QStringList recebidos;
    for (const TItemWorklist& i : itens) recebidos << i[cwAccessionNumber];
    recebidos.sort();
    EXPECT_EQ(recebidos, caso.esperados);
  }
}

TEST_F(DvlDcmTest, DuasPaginasJpegFormamUmaSerie) {
  const QString pasta = TestEnv::NovaPasta();
  const QString p0 = JpegTeste(pasta + "/1.2.3_0.jpg", Qt::white);
  const QString p1 = JpegTeste(pasta + "/1.2.3_1.jpg", Qt::gray);
  const TValoresDcm v = ValoresTeste();
  // Page 0 needs no reference file. Page 1 names the DICOM file made from page 0, whose series it
  // must share, so the conversions have to run in this order.
  ASSERT_EQ(dvlDcmJpg2Dcm(p0, v, "1", 0, ""), 0);
  ASSERT_EQ(dvlDcmJpg2Dcm(p1, v, "2", 1, pasta + "/1.2.3_0.dcm"), 0);
  const QString d0 = pasta + "/1.2.3_0.dcm", d1 = pasta + "/1.2.3_1.dcm";

  struct Esperado {
    const char* tag;
    QString valor;
  };
  const Esperado comuns[] = {
      {"0002,0010", "1.2.840.10008.1.2.4.50"},  // JPEG Baseline kept
      {"0008,0016", UID_SecondaryCaptureImageStorage},
      {"0008,0005", "ISO_IR 192"},
      {"0008,0050", "ACC1"},
      {"0010,0010", "Silva^João"},
      {"0010,0020", "REG1"},
      {"0010,0030", "19800615"},
      {"0010,0040", "O"},
      {"0010,1020", "1.75"},
      {"0010,1030", "72.5"},
      {"0020,000d", "1.2.3"},
      {"0008,0060", "ECG"},
      {"0008,0020", "20200615"},
      {"0008,0030", "093000"},
      {"0008,0090", "Souza^Ana"},
      {"0008,1030", "Teste ergométrico"},
      {"0028,0010", "350"},
      {"0028,0011", "248"},
  };
  for (const QString& d : {d0, d1})
    for (const Esperado& e : comuns) EXPECT_EQ(ValorDicom(d, e.tag), e.valor) << d.toStdString() << " " << e.tag;
  EXPECT_EQ(ValorDicom(d0, "0020,0013"), "1");
  EXPECT_EQ(ValorDicom(d1, "0020,0013"), "2");
  // Checked first because two files without the tag would also compare as equal in the next line.
  EXPECT_FALSE(ValorDicom(d0, "0020,000e").isEmpty());
  EXPECT_EQ(ValorDicom(d0, "0020,000e"), ValorDicom(d1, "0020,000e"));
  EXPECT_NE(ValorDicom(d0, "0008,0018"), ValorDicom(d1, "0008,0018"));
}

TEST_F(DvlDcmTest, ConversoesFalhamSemArquivo) {
  const QString pasta = TestEnv::NovaPasta();
  const TValoresDcm v = ValoresTeste();
  EXPECT_NE(dvlDcmJpg2Dcm(pasta + "/falta.jpg", v, "1", 0, ""), 0);
  const QString p1 = JpegTeste(pasta + "/p_1.jpg", Qt::gray);
  // The picture itself is good here, so the missing first page is what must make the call fail.
  EXPECT_NE(dvlDcmJpg2Dcm(p1, v, "2", 1, pasta + "/falta.dcm"), 0);
  QFile naoJpeg(pasta + "/texto.jpg");
  ASSERT_TRUE(naoJpeg.open(QIODevice::WriteOnly));
  naoJpeg.write("not a picture");
  naoJpeg.close();
  EXPECT_NE(dvlDcmJpg2Dcm(naoJpeg.fileName(), v, "1", 0, ""), 0);
  EXPECT_NE(dvlDcmPdf2Dcm(pasta + "/falta.pdf", v), 0);
  EXPECT_NE(dvlDcmPdf2Dcm(naoJpeg.fileName(), v), 0);
  EXPECT_FALSE(QFile::exists(pasta + "/texto.dcm"));
}

TEST_F(DvlDcmTest, PdfEncapsuladoGuardaOsBytesDoPdf) {
  const QString pasta = TestEnv::NovaPasta();
  const QByteArray pdf = PdfTeste(pasta + "/1.2.3.pdf");
  ASSERT_EQ(dvlDcmPdf2Dcm(pasta + "/1.2.3.pdf", ValoresTeste()), 0);
  const QString dcm = pasta + "/1.2.3.dcm";
  EXPECT_EQ(ValorDicom(dcm, "0008,0016"), UID_EncapsulatedPDFStorage);
  EXPECT_EQ(ValorDicom(dcm, "0042,0012"), "application/pdf");
  EXPECT_EQ(ValorDicom(dcm, "0020,000d"), "1.2.3");
  EXPECT_EQ(ValorDicom(dcm, "0010,0010"), "Silva^João");
  EXPECT_EQ(ValorDicom(dcm, "0008,0090"), "Souza^Ana");

  DcmFileFormat ff;
  ASSERT_TRUE(ff.loadFile(OFFilename(dcm.toLocal8Bit().constData())).good());
  // The pointer goes into the dataset held by ff and stays valid while ff lives and the element is
  // unchanged.
  const Uint8* bytes = nullptr;
  unsigned long n = 0;
  ASSERT_TRUE(ff.getDataset()->findAndGetUint8Array(DCM_EncapsulatedDocument, bytes, &n).good());
  // The 45 bytes of PDF are stored as 46, the last being the zero pad. The separate length element
  // keeps 45, which tells a reader where the PDF ends.
  ASSERT_EQ(n, static_cast<unsigned long>(pdf.size() + 1));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes), pdf.size()), pdf);
  EXPECT_EQ(bytes[pdf.size()], 0);
  Uint32 tamanho = 0;
  ASSERT_TRUE(ff.getDataset()->findAndGetUint32(DCM_EncapsulatedDocumentLength, tamanho).good());
  EXPECT_EQ(tamanho, static_cast<Uint32>(pdf.size()));
}

TEST_F(DvlDcmTest, EnvioArmazenaCadaArquivo) {
  const QString pasta = TestEnv::NovaPasta();
  const TValoresDcm v = ValoresTeste();
  ASSERT_EQ(dvlDcmJpg2Dcm(JpegTeste(pasta + "/u_0.jpg", Qt::white), v, "1", 0, ""), 0);
  ASSERT_EQ(dvlDcmJpg2Dcm(JpegTeste(pasta + "/u_1.jpg", Qt::gray), v, "2", 1, pasta + "/u_0.dcm"), 0);
  PdfTeste(pasta + "/u.pdf");
  ASSERT_EQ(dvlDcmPdf2Dcm(pasta + "/u.pdf", v), 0);
  const QStringList arquivos{pasta + "/u_0.dcm", pasta + "/u_1.dcm", pasta + "/u.dcm"};

  ServidorArmazenamento scp;
  ASSERT_EQ(dvlDcmSendFile(arquivos, "127.0.0.1", scp.Porta(), "VORAN", "ARQUIVO"), 0);
  QStringList enviados, recebidos;
  // Files are matched by SOP Instance UID, so neither the names the server gives them nor their
  // arrival order matters.
  for (const QString& a : arquivos) enviados << ValorDicom(a, "0008,0018");
  for (const QString& r : scp.Recebidos()) recebidos << ValorDicom(r, "0008,0018");
  enviados.sort();
  recebidos.sort();
  EXPECT_EQ(recebidos, enviados);

  EXPECT_EQ(dvlDcmEchoServer("127.0.0.1", scp.Porta(), "VORAN", "ARQUIVO"), 0);
  scp.Para();
  EXPECT_NE(dvlDcmSendFile(arquivos, "127.0.0.1", scp.Porta(), "VORAN", "ARQUIVO"), 0);
  EXPECT_NE(dvlDcmEchoServer("127.0.0.1", scp.Porta(), "VORAN", "ARQUIVO"), 0);
}

TEST_F(DvlDcmTest, EntradasInvalidasFalham) {
  ServidorArmazenamento scp;
  const QString pasta = TestEnv::NovaPasta();
  ASSERT_EQ(dvlDcmJpg2Dcm(JpegTeste(pasta + "/u_0.jpg", Qt::white), ValoresTeste(), "1", 0, ""), 0);
  const QStringList um{pasta + "/u_0.dcm"};
  // Starts with one item, so the isEmpty check at the end shows that a failed query clears the
  // list.
  QList<TItemWorklist> itens{TItemWorklist{}};
  EXPECT_NE(dvlDcmSendFile({}, "127.0.0.1", scp.Porta(), "VORAN", "ARQUIVO"), 0);
  EXPECT_NE(dvlDcmSendFile({pasta + "/u_0.jpg"}, "127.0.0.1", scp.Porta(), "VORAN", "ARQUIVO"), 0);
  EXPECT_NE(dvlDcmSendFile(um, "", scp.Porta(), "VORAN", "ARQUIVO"), 0);
  EXPECT_NE(dvlDcmSendFile(um, "127.0.0.1", 0, "VORAN", "ARQUIVO"), 0);
  // Ports end at 65535. Cut down to 16 bits, 70000 would become 4464, a port that looks valid.
  EXPECT_NE(dvlDcmSendFile(um, "127.0.0.1", 70000, "VORAN", "ARQUIVO"), 0);
  EXPECT_NE(dvlDcmEchoServer("", scp.Porta(), "VORAN", "ARQUIVO"), 0);
  // A peer that is not a worklist server refuses the query.
  EXPECT_NE(dvlDcmWorklist(itens, "127.0.0.1", scp.Porta(), "VORAN", "ARQUIVO", "ECG", "", ""), 0);
  EXPECT_TRUE(itens.isEmpty());
  EXPECT_TRUE(scp.Recebidos().isEmpty());
}

TEST_F(DvlDcmTest, ServidorMudoEsgotaOTempo) {
  OuvinteMudo mudo;
  dvlDcmDefineTempos({1, 1, 1});
  const QString pasta = TestEnv::NovaPasta();
  ASSERT_EQ(dvlDcmJpg2Dcm(JpegTeste(pasta + "/u_0.jpg", Qt::white), ValoresTeste(), "1", 0, ""), 0);
  QList<TItemWorklist> itens;
  QElapsedTimer relogio;
  // Started after the conversion, so the clock covers just the three network calls.
  relogio.start();
  EXPECT_NE(dvlDcmEchoServer("127.0.0.1", mudo.Porta(), "VORAN", "MUDO"), 0);
  EXPECT_NE(dvlDcmWorklist(itens, "127.0.0.1", mudo.Porta(), "VORAN", "MUDO", "ECG", "", ""), 0);
  EXPECT_NE(dvlDcmSendFile({pasta + "/u_0.dcm"}, "127.0.0.1", mudo.Porta(), "VORAN", "MUDO"), 0);
  // Three calls of one-second time-outs; 30 s would mean a default leaked through.
  EXPECT_LT(relogio.elapsed(), 15000);
}
