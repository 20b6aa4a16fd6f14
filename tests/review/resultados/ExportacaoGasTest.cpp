/*
 * Checks the text export of gas samples down to the byte: a title line, then one line per sample
 * with padded fields parted by semicolons. The fixture stores samples, exports them to a new
 * folder and reads the raw file back, so encoding, padding and line ends are all compared. Other
 * tests cover progress steps, replacing an old file and failures, which must return false with a
 * message and leave no file behind.
 */
#include <QDir>
#include <QFile>
#include <QTime>

#include "BaseResultados.h"
#include "ExportacaoGas.h"
#include "TestEnv.h"

namespace {

class ExportacaoGasTest : public BaseResultados {
 protected:
  // Writes straight to the database; a test has to call Abre afterwards for the open table to show
  // the sample.
  void InsereAmostra(int numero, const QVariantMap& colunas) {
    Insere("AMOSTRASGAS", {{"NUMEROEXAME", 1}, {"NUMEROAMOSTRA", numero}}, colunas);
  }
  // Returns the raw bytes of the exported file. No text mode is used, which would hide a wrong
  // line end on some platforms.
  QByteArray Exporta(bool esperaSucesso = true) {
    const QString arquivo = TestEnv::NovaPasta() + "/dados.txt";
    QString erro;
    EXPECT_EQ(ExportaAmostrasGas(arquivo, dm.pTableAmostrasGas, {}, erro), esperaSucesso) << erro.toStdString();
    QFile f(arquivo);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }
  // The accented letters are single Latin-1 bytes, and the line ends in CR LF.
  static QByteArray Titulos() {
    return "Est\xE1gio;Tempo;FC;Sis;Dia;DP;Borg;VE BTPS;VO2;O2/kg;VCO2;CO2/kg;R;VE/VO2;VE/VCO2;VO2/FC;FeO2;FeCO2;"
           "Coment\xE1rio\r\n";
  }
};

TEST_F(ExportacaoGasTest, SemAmostrasSoOsTitulos) {
  CriaExame({});
  EXPECT_EQ(Exporta(), Titulos());
}

TEST_F(ExportacaoGasTest, LinhasByteAByte) {
  CriaExame({});
  InsereAmostra(1, {{"ESTAGIO", QStringLiteral("Recuperação")}, {"TEMPOMINUTOS", QTime(0, 12, 5)}, {"FC", 95.0},
                    {"PAS", 0.0}, {"PAD", 0.0}, {"DP", 0}, {"BORG", 13.0}, {"VE", 45.3}, {"VO2", 1.5},
                    {"VO2REL", 21.428}, {"VCO2", 1.2}, {"VCO2REL", 17.14}, {"QR", 0.8}, {"VEVO2", 30.2},
                    {"VEVCO2", 37.75}, {"VO2HR", 15.79}, {"FEO2", 16.2}, {"FECO2", 4.03}});
  InsereAmostra(2, {{"ESTAGIO", QString(18, 'x')}, {"TEMPOMINUTOS", QTime(0, 0, 0)}, {"FC", 1000.0},
                    {"PAS", 120.0}, {"PAD", 80.0}, {"DP", 12000}});
  Abre();
  // The cursor is moved off the first sample so that the check on RecNo can tell a restored
  // position from a reset one.
  dm.pTableAmostrasGas.Last();
  // The stage is padded to 50 characters, 11 + 39 here. Pressures and DP of 0 become blanks, and
  // the decimals depend on the column: 21.428 gives 21,43 and 37.75 gives 37,8. The last field,
  // the comment, is empty and not padded.
  const QByteArray linha1 = QByteArray("Recupera\xE7\xE3o") + QByteArray(39, ' ') +
                            ";12:05 ;95  ;    ;    ;        ;13       ;45,3    ;1,50    ;21,43   ;1,20    ;17,14   ;"
                            "0,80    ;30,2   ;37,8   ;15,8   ;16,2   ;4,0    ;\r\n";
  // The columns the second sample holds no value in (NULL) are empty fields.
  const QByteArray linha2 = QByteArray(18, 'x') + QByteArray(32, ' ') +
                            ";00:00 ;1000;120 ;80  ;12000   ;         ;        ;        ;        ;        ;        ;"
                            "        ;       ;       ;       ;       ;       ;\r\n";
  EXPECT_EQ(Exporta(), Titulos() + linha1 + linha2);
  EXPECT_EQ(dm.pTableAmostrasGas.RecNo(), 2);  // the cursor goes back where it was

  DefineFormato(FormatoLocal{'.', ','});
  QByteArray ponto = linha1;
  // In this line commas occur only as decimal separators, so replacing them all gives the expected
  // text for the new format.
  ponto.replace(',', '.');
  EXPECT_TRUE(Exporta().contains(ponto));
}

TEST_F(ExportacaoGasTest, ProgressoPorLinha) {
  CriaExame({});
  for (int i = 1; i <= 4; ++i) InsereAmostra(i, {{"FC", 90.0 + i}});
  Abre();
  QList<int> passos;
  QString erro;
  ASSERT_TRUE(ExportaAmostrasGas(TestEnv::NovaPasta() + "/p.txt", dm.pTableAmostrasGas,
                                 [&](int p) { passos << p; }, erro));
  // Four samples give five calls: the first reports 0 and not 25, and 100 comes twice, for the
  // last sample and at the end.
  EXPECT_EQ(passos, (QList<int>{0, 50, 75, 100, 100}));
}

TEST_F(ExportacaoGasTest, ArquivoExistenteSubstituido) {
  CriaExame({});
  const QString arquivo = TestEnv::NovaPasta() + "/velho.txt";
  QFile velho(arquivo);
  ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
  // The old content is longer than the title line, so any bytes not truncated would show in the
  // comparison.
  velho.write(QByteArray(5000, 'z'));
  velho.close();
  QString erro;
  ASSERT_TRUE(ExportaAmostrasGas(arquivo, dm.pTableAmostrasGas, {}, erro));
  QFile novo(arquivo);
  novo.open(QIODevice::ReadOnly);
  EXPECT_EQ(novo.readAll(), Titulos());
}

TEST_F(ExportacaoGasTest, FalhasNaoDeixamArquivo) {
  CriaExame({});
  InsereAmostra(1, {{"FC", 90.0}});
  Abre();
  // A folder that cannot hold the file (a plain file in its place; a read-only folder
  // stops every user but root).
  const QString pasta = TestEnv::NovaPasta();
  QFile(pasta + "/arquivo").open(QIODevice::WriteOnly);
  QString erro;
  EXPECT_FALSE(ExportaAmostrasGas(pasta + "/arquivo/dados.txt", dm.pTableAmostrasGas, {}, erro));
  EXPECT_FALSE(erro.isEmpty());
  EXPECT_FALSE(QFile::exists(pasta + "/arquivo/dados.txt"));
  QFile::setPermissions(pasta, QFile::ReadOwner | QFile::ExeOwner);
  // Tries the folder first, because root can write despite the permissions and the export would
  // then succeed.
  if (!QFile(pasta + "/teste").open(QIODevice::WriteOnly)) {
    erro.clear();
    EXPECT_FALSE(ExportaAmostrasGas(pasta + "/dados.txt", dm.pTableAmostrasGas, {}, erro));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_FALSE(QFile::exists(pasta + "/dados.txt"));
  }
  // Write permission is given back so that the folder can be cleaned up later.
  QFile::setPermissions(pasta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  // A full device: the write fails, is reported, and the device itself is left alone.
  if (QFile::exists("/dev/full")) {
    erro.clear();
    EXPECT_FALSE(ExportaAmostrasGas("/dev/full", dm.pTableAmostrasGas, {}, erro));
    EXPECT_FALSE(erro.isEmpty());
    // Removing the partial output after a failure must not extend to a device.
    EXPECT_TRUE(QFile::exists("/dev/full"));
  }
}

TEST(ExportacaoGasNomes, CamposENomeProposto) {
  // A field has an exact width: short text is filled with blanks on the right and long text is
  // cut, so 12345 in 4 becomes 1234.
  EXPECT_EQ(CampoExportacao("95", 4), "95  ");
  EXPECT_EQ(CampoExportacao("12345", 4), "1234");
  EXPECT_EQ(CampoExportacao("", 0), "");
  // The slash and the control characters, tab and 0x1F, each become an underscore.
  EXPECT_EQ(NomeArquivoExportacao(QString("Ana/Maria\tSilva") + QChar(0x1F)), "Ana_Maria_Silva_");
}

}  // namespace
