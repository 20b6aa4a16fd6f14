/*
 * Exports a known exam and checks the bytes of the file, the question asked about the rhythm
 * strips and the failure to create the file. The file is UTF-16LE text: a header with the row
 * count of each table, then one block per row with its fields as name, length and value. Each test
 * stores the exam, opens it and calls Roda with operation 0, then compares the file with text
 * built by U16.
 */
#include "BaseTransferencia.h"

namespace {

class ExportacaoTest : public BaseTransferencia {};

TEST_F(ExportacaoTest, ArquivoTrazOsValoresCrusDoExame) {
  ExameConhecido("Maria Silva", QDate(1960, 2, 1), 0);
  // The file uses a decimal comma, so the separators in force are noted here and compared at the
  // end to show the export leaves them as they were.
  const FormatoLocal antes = Formato();
  const QString caminho = NovoArquivo();
  Roda(0, caminho);
  EXPECT_TRUE(respostas.Perguntas().isEmpty()) << respostas.Textos().join('|').toStdString();
  EXPECT_TRUE(sucesso);
  // The progress of the nine tables, up to the whole.
  EXPECT_EQ(progresso, (QList<int>{11, 22, 33, 44, 55, 66, 77, 88, 100}));
  const QByteArray arquivo = Le(caminho);
  // Literal bytes, independent of U16: 11 characters at two bytes each, the low byte first,
  // starting at the V with no byte order mark.
  EXPECT_EQ(arquivo.left(22), QByteArray::fromHex("56006F00720061006E003B0032002E0033003B000A00"));
  const QByteArray inicio = U16(
      "Voran;2.3;\nRegistros por tabela: Registros da tabela 0:1;Registros da tabela 1:1;Registros da tabela 2:1;"
      "Registros da tabela 3:1;Registros da tabela 4:1;Registros da tabela 5:1;Registros da tabela 6:0;"
      "Registros da tabela 7:1;Registros da tabela 8:1;\n\n\nTabela0;13;\n\nNOME;11;Maria Silva;"
      "DATANASCIMENTO;10;01/02/1960;NUMERO;1;1;");
  EXPECT_EQ(arquivo.left(inicio.size()), inicio);
  // Table index and field count of each block expected once. Table 0 was checked with the header,
  // and table 6 has no rows here.
  const struct {
    int tabela, campos;
  } blocos[] = {{1, 10}, {2, 158}, {3, 33}, {4, 11}, {5, 12}, {7, 32}, {8, 8}};
  for (const auto& b : blocos)
    EXPECT_EQ(arquivo.count(U16(QString("\n\n\nTabela%1;%2;\n\n").arg(b.tabela).arg(b.campos))), 1) << b.tabela;
  // A table without rows is counted as 0 in the header but gets no block.
  EXPECT_FALSE(arquivo.contains(U16("Tabela6;")));
  // The length counts characters and is what delimits a value: NOTA holds a separator and a line
  // feed within its 5 characters, so splitting at ';' would break it.
  for (const char* entrada : {"CV;2;-1;", "PESO;4;72,5;", "DURACAODAPROVA;8;00:12:30;", "NOTA;5;a;b\nc;",
                              "DATAHORA;19;15/06/2015 10:20:30;", "NUMEROEXAME;2;40;"})
    EXPECT_TRUE(arquivo.contains(U16(entrada))) << entrada;
  // A blob's length counts bytes. The 3 bytes of LAUDO are followed by one zero byte to stay on a
  // two-byte boundary, while the 52 of CORES need none.
  EXPECT_TRUE(arquivo.contains(U16("LAUDO;3;") + QByteArray("abc") + QByteArray(1, '\0') + U16(";")));
  EXPECT_TRUE(arquivo.contains(U16("CORES;52;") + QByteArray(52, '\x33') + U16(";")));
  const FormatoLocal depois = Formato();
  EXPECT_EQ(depois.SeparadorDecimal, antes.SeparadorDecimal);
  EXPECT_EQ(depois.SeparadorMilhar, antes.SeparadorMilhar);
}

// A small exam without blobs: the whole file equals the text written from the
// layout and the creation script's columns (every field of the nine tables).
TEST_F(ExportacaoTest, ArquivoInteiroIgualAoFixture) {
  InserePacienteEm(1, "Maria Silva", QDate(1960, 2, 1));
  InsereExame(1, 40, 0);
  Executa("UPDATE EXAMES SET HORA = '09:05:07' WHERE NUMEROEXAME = 40");
  Executa("UPDATE ERGOMETRIAS SET CV = -1, PESO = 72.5, ESTATURA = 168, DURACAODAPROVA = '00:12:30' "
          "WHERE NUMEROEXAME = 40");
  Executa("UPDATE REGISTROS SET NOTA = ? WHERE NUMEROEXAME = 40", {QString("a;b\nc")});
  AbreExame(1, 40);
  const QString caminho = NovoArquivo();
  Roda(0, caminho);
  EXPECT_TRUE(respostas.Perguntas().isEmpty()) << respostas.Textos().join('|').toStdString();
  QFile fixture(QString(VORAN_FIXTURES) + "/transferencia/exame_pequeno.txt");
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  // The fixture is kept as UTF-8 and converted here, so it can be read and edited as plain text.
  const QByteArray esperado = U16(QString::fromUtf8(fixture.readAll()));
  const QByteArray arquivo = Le(caminho);
  ASSERT_EQ(arquivo.size(), esperado.size());
  EXPECT_TRUE(arquivo == esperado);
}

TEST_F(ExportacaoTest, RitmoSoComAConcordanciaDoUsuario) {
  ExameConhecido("Maria Silva", QDate(1960, 2, 1), 2);
  for (const int resposta : {IDNO, IDYES}) {
    SCOPED_TRACE(resposta);
    respostas.Limpa();
    // The exam has two strips, so the export asks once; the answer must be queued before Roda.
    respostas.Responde(resposta);
    const QString caminho = NovoArquivo();
    Roda(0, caminho);
    ASSERT_EQ(respostas.Perguntas().size(), 1);
    EXPECT_EQ(respostas.Perguntas()[0].texto, "Deseja exportar o Ritmo também?");
    EXPECT_EQ(respostas.Perguntas()[0].titulo, "Exportando o Ritmo");
    EXPECT_EQ(respostas.Perguntas()[0].botoes, MB_YESNO);
    const QByteArray arquivo = Le(caminho);
    const int ritmos = resposta == IDYES ? 2 : 0;
    EXPECT_TRUE(arquivo.contains(U16(QString("Registros da tabela 6:%1;").arg(ritmos))));
    EXPECT_EQ(arquivo.count(U16("\n\n\nTabela6;104;\n\n")), ritmos);
  }
}

TEST_F(ExportacaoTest, ArquivoQueNaoPodeSerCriadoNaoGravaNada) {
  ExameConhecido("Maria Silva", QDate(1960, 2, 1), 0);
  // The parent folders do not exist, so opening the file for writing fails.
  const QString caminho = TestEnv::NovaPasta() + "/sem/pasta/exame.tcp";
  Roda(0, caminho);
  EXPECT_EQ(respostas.Textos(), QStringList{"Falha ao abrir o arquivo para exportação."});
  EXPECT_EQ(respostas.Perguntas().value(0).titulo, "Exportação - ERRO");
  EXPECT_FALSE(QFile::exists(caminho));
  EXPECT_FALSE(sucesso);
}

}  // namespace
