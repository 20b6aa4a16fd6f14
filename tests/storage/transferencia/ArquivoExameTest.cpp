/*
 * Tests the exam transfer file from both ends: the writer's exact bytes, the reader's primitive
 * reads, the check of a whole file against a schema, and the size rules for blobs. The file is
 * UTF-16 text, a header with one record count per table followed by table blocks, with raw blob
 * bytes in between. Small helpers build valid files, and the cases then damage one spot at a time,
 * expecting either a list of defects or a raised error with its exact text.
 */
#include <gtest/gtest.h>

#include "ArquivoExame.h"
#include "BaseTransferencia.h"

namespace {

// A small schema: two fields per table, a blob in table 3.
EsquemaArquivoExame EsquemaPequeno() {
  EsquemaArquivoExame e;
  for (int n = 0; n < TabelasArquivoExame; ++n) {
    e[n].Nome = NomeTabelaArquivoExame(n);
    // The flag marks a blob field. Table 3 gets the name AMOSTRAS because the size rules go by
    // table number and field name.
    e[n].Campos = {{"NUMERO", false}, {n == 3 ? "AMOSTRAS" : "NOME", n == 3}};
  }
  return e;
}

// Writes nine counts whatever the list holds; missing ones become 0, so {1, 1, 1} announces one
// record for tables 0 to 2 and none for 3 to 8.
QString Cabecalho(const QList<int>& contagens, const QString& inicio = "Voran;2.3;\n") {
  QString texto = inicio + "Registros por tabela: ";
  for (int i = 0; i < 9; ++i) texto += QString("Registros da tabela %1:%2;").arg(i).arg(contagens.value(i));
  return texto;
}

// Each field is name;length;value; and the default NOME holds the value a;b, so a reader that
// stops at the separator instead of counting 3 characters fails. The field count in the block head
// is fixed at 2; cases with another count write the block by hand.
QString Bloco(int n, const QString& campos = "NUMERO;1;7;NOME;3;a;b;") {
  return QString("\n\n\nTabela%1;2;\n\n").arg(n) + campos;
}

QByteArray ArquivoBasico(const QString& final = {}) {
  return U16(Cabecalho({1, 1, 1}) + Bloco(0) + Bloco(1) + Bloco(2) + final);
}

TEST(ArquivoExameTest, EscritorGravaUtf16SemMarcaComOsSeparadores) {
  QByteArray bytes;
  TEscritorArquivoExame e(bytes);
  e.Cabecalho();
  // Little-endian UTF-16, the low byte first: V is 56 00. The file starts with it directly,
  // without a byte order mark.
  const QByteArray inicio = QByteArray::fromHex("56006F00720061006E003B0032002E0033003B000A00");
  EXPECT_EQ(bytes.left(inicio.size()), inicio);
  EXPECT_EQ(bytes, U16("Voran;2.3;\nRegistros por tabela: "));
  bytes.clear();
  e.Contagem(6, 0);
  EXPECT_EQ(bytes, U16("Registros da tabela 6:0;"));
  bytes.clear();
  e.InicioBloco(3, 33);
  EXPECT_EQ(bytes, U16("\n\n\nTabela3;33;\n\n"));
  bytes.clear();
  e.CampoTexto("CV", "-1");
  // Lengths count characters, not bytes: 72,5 is 4, though it takes 8 bytes.
  e.CampoTexto("PESO", "72,5");
  e.CampoTexto("NOTA", "a;b\nc");
  EXPECT_EQ(bytes, U16("CV;2;-1;PESO;4;72,5;NOTA;5;a;b\nc;"));
  bytes.clear();
  // A blob's length is in bytes and leaves out the padding: 3 odd bytes are followed by one zero,
  // which keeps the text after them on an even offset. An empty blob gets no padding.
  e.CampoBlob("LAUDO", QByteArray("xyz"));
  EXPECT_EQ(bytes, U16("LAUDO;3;") + QByteArray("xyz") + QByteArray(1, '\0') + U16(";"));
  bytes.clear();
  e.CampoBlob("LAUDO", {});
  EXPECT_EQ(bytes, U16("LAUDO;0;;"));
}

TEST(ArquivoExameTest, LeitorLeElementosEAcusaOFimPrecoce) {
  TLeitorArquivoExame l(U16("  \tab;") + QByteArray("xyz") + QByteArray(1, '\0') + U16("c;d\ne;\n\n\nZ"));
  l.pulaEspacos();
  EXPECT_EQ(l.leAteSeparador(), "ab");
  EXPECT_EQ(l.leNumeroDeBytes(3), QByteArray("xyz"));
  // Skips the padding after the 3 blob bytes; without this the following characters would be read
  // one byte out of step.
  l.pulaBytes(1);
  EXPECT_EQ(l.leNumeroDeCaracteres(5), "c;d\ne");
  l.procuraProximoBloco();
  EXPECT_EQ(l.leNumeroDeCaracteres(1), "Z");
  const struct {
    std::function<void(TLeitorArquivoExame&)> leitura;
    const char* mensagem;
  } casos[] = {
      {[](TLeitorArquivoExame& x) { x.leAteSeparador(); }, "leAteSeparador: Final do arquivo encontrado precocemente."},
      {[](TLeitorArquivoExame& x) { x.leNumeroDeCaracteres(3); },
       "leNumeroDeCaracteres: Final do arquivo encontrado precocemente."},
      {[](TLeitorArquivoExame& x) { x.leNumeroDeCaracteres(0x7FFFFFFFFFFFLL); },
       "leNumeroDeCaracteres: Final do arquivo encontrado precocemente."},
      {[](TLeitorArquivoExame& x) { x.leNumeroDeBytes(6); }, "leNumeroDeBytes: Final do arquivo encontrado precocemente."},
      {[](TLeitorArquivoExame& x) { x.leNumeroDeBytes(-1); }, "leNumeroDeBytes: Final do arquivo encontrado precocemente."},
  };
  for (const auto& caso : casos) {
    // Five bytes in all, so 3 characters (6 bytes) and 6 bytes both run past the end. A huge count
    // and a negative one must end in the same error.
    TLeitorArquivoExame curto(U16("ab") + QByteArray(1, 'c'));  // odd length: the last byte is no character
    try {
      caso.leitura(curto);
      ADD_FAILURE() << caso.mensagem;
    } catch (const EErroArquivoExame& erro) {
      EXPECT_EQ(erro.Mensagem(), caso.mensagem);
    }
  }
  // Blanks up to the end: the next read starts at the end, never before the start.
  TLeitorArquivoExame vazio(QByteArray{});
  vazio.pulaEspacos();
  EXPECT_EQ(vazio.Posicao(), 0);
  TLeitorArquivoExame brancos(U16("   "));
  brancos.pulaEspacos();
  EXPECT_EQ(brancos.Restante(), 0);
}

// Read from the file itself: text and blobs longer than the reading window come whole, and a file
// cut short after the check is a reading error, never short data.
TEST(ArquivoExameTest, LeitorDeArquivoLeAlemDaJanelaEAcusaArquivoEncurtado) {
  // An odd size, so padding follows it. The byte pattern repeats only every 251 bytes, so a piece
  // read from a wrong offset shows up unless the shift is a multiple of 251.
  QByteArray blob(150001, Qt::Uninitialized);
  for (int i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>(i * 7 % 251);
  const QString longo(40000, QChar(u'\u00e7'));
  const QByteArray conteudo = U16(longo + ";") + blob + QByteArray(1, '\0') + U16("fim;");
  const QString caminho = TestEnv::NovaPasta() + "/longo.tcp";
  for (const bool encurtado : {false, true}) {
    SCOPED_TRACE(encurtado ? "encurtado" : "inteiro");
    {
      QFile escrita(caminho);
      ASSERT_TRUE(escrita.open(QIODevice::WriteOnly | QIODevice::Truncate));
      escrita.write(conteudo);
    }
    QFile arquivo(caminho);
    // Unbuffered, so that QFile does not serve bytes it fetched before the file was shortened.
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    TLeitorArquivoExame l(arquivo);
    EXPECT_EQ(l.Tamanho(), conteudo.size());
    EXPECT_EQ(l.leAteSeparador(), longo);
    if (encurtado) {
      // The 40000 characters and their separator take 80002 bytes, so the text stays whole and
      // only 1000 of the 150001 blob bytes remain. The reader measured the file before the cut,
      // and the error must be the reading failure, not the premature end.
      ASSERT_TRUE(QFile::resize(caminho, 80002 + 1000));
      try {
        l.leNumeroDeBytes(blob.size());
        ADD_FAILURE() << "leu além do fim do arquivo";
      } catch (const EErroArquivoExame& erro) {
        EXPECT_TRUE(erro.Mensagem().startsWith("Falha na leitura do arquivo")) << erro.what();
      }
      continue;
    }
    EXPECT_EQ(l.leNumeroDeBytes(blob.size()), blob);
    l.pulaBytes(1);
    EXPECT_EQ(l.leAteSeparador(), "fim");
    EXPECT_EQ(l.Restante(), 0);
  }
}

struct CasoVerificacao {
  const char* nome;
  QByteArray arquivo;
  bool valido;
  QString mensagem;  // the whole text, or the error raised
};

// A bad file may be reported in the result or by an exception, and the expected text covers both.
// An exception for a file marked valid is a failure.
void Verifica(const CasoVerificacao& caso) {
  SCOPED_TRACE(caso.nome);
  TLeitorArquivoExame l(caso.arquivo);
  try {
    const VerificacaoArquivoExame r = VerificaArquivoExame(l, EsquemaPequeno());
    EXPECT_EQ(r.Valido, caso.valido);
    EXPECT_EQ(r.Mensagem, caso.mensagem);
  } catch (const EErroArquivoExame& erro) {
    EXPECT_FALSE(caso.valido);
    EXPECT_EQ(erro.Mensagem(), caso.mensagem);
  }
}

TEST(ArquivoExameTest, CabecalhoAceitaERecusa) {
  const QString versao = "Formato do arquivo de importação diferente do formato aceito por essa versão do Tolvex.";
  // Versions 2.1 to 2.3 pass and the edition's case does not matter; 2.10 is refused, so it is not
  // read as the number 2.1. Tables 0 to 2 need at least one record, and the three zero counts are
  // reported together. A length of 99999999999 does not fit an int and fails as a number, while
  // 2147483647 fits and fails for lack of data.
  const CasoVerificacao casos[] = {
      {"basico", ArquivoBasico(), true, ""},
      {"edicao em maiusculas", U16(Cabecalho({1, 1, 1}, "VORAN;2.2;\n") + Bloco(0) + Bloco(1) + Bloco(2)), true, ""},
      {"versao 2.1 e brancos", U16(Cabecalho({1, 1, 1}, "voran;2.1; \r\n\t") + Bloco(0) + Bloco(1) + Bloco(2)),
       true, ""},
      {"outra edicao", U16(Cabecalho({1, 1, 1}, "Vorax;2.3;\n")), false,
       "O arquivo não contém um exame do Tolvex Voran."},
      {"2.0", U16(Cabecalho({1, 1, 1}, "Voran;2.0;\n")), false, versao},
      {"2.4", U16(Cabecalho({1, 1, 1}, "Voran;2.4;\n")), false, versao},
      {"2.10", U16(Cabecalho({1, 1, 1}, "Voran;2.10;\n")), false, versao},
      {"2.2x", U16(Cabecalho({1, 1, 1}, "Voran;2.2x;\n")), false, versao},
      {"contagens zero", U16(Cabecalho({0, 0, 0})), false,
       "\nArquivo inválido. Um exame exportado deve possuir ao menos 1 registro para a tabela Pacientes."
       "\nArquivo inválido. Um exame exportado deve possuir ao menos 1 registro para a tabela Exames."
       "\nArquivo inválido. Um exame exportado deve possuir ao menos 1 registro para a tabela Ergometrias."},
      {"contagem negativa", U16(Cabecalho({1, 1, 1, -4}) + Bloco(0) + Bloco(1) + Bloco(2)), false,
       "\nCabeçalho incorreto. Onde se esperava um número de registros para a tabela '3' encontrou-se o "
       "símbolo '-4'."},
      {"titulo errado",
       U16(QString(Cabecalho({1, 1, 1})).replace("Registros por tabela: ", "Registros por tabelaX ")), false,
       "\nCabeçalho incorreto. Não encontrado 'Registros por tabela: ' no começo do arquivo."},
      {"indice trocado", U16(QString(Cabecalho({1, 1, 1})).replace("tabela 4:0", "tabela 5:0")), false,
       "\nCabeçalho incorreto. Índice '5' encontrado ao invés de '4'."},
      {"indice simbolo", U16(QString(Cabecalho({1, 1, 1})).replace("tabela 4:0", "tabela x:0")), false,
       "\nCabeçalho incorreto. Onde se esperava um índice para a tabela '4' encontrou-se o símbolo 'x'."},
      {"sem dois pontos", U16(QString(Cabecalho({1, 1, 1})).replace("tabela 4:0", "tabela 40")), false,
       "\nCabeçalho incorreto. ':' não encontrado quando esperado."},
      {"falta um bloco apos brancos", ArquivoBasico().replace(U16("Registros da tabela 2:1;"), U16("Registros da tabela 2:2;")) + U16("  \n "),
       false, "leAteSeparador: Final do arquivo encontrado precocemente."},
      {"tamanho enorme", U16(Cabecalho({1, 1, 1}) + Bloco(0, "NUMERO;99999999999;7;NOME;0;;")), false,
       "'99999999999' não é um valor inteiro válido"},
      {"tamanho alem dos dados", U16(Cabecalho({1, 1, 1}) + Bloco(0, "NUMERO;2147483647;7;NOME;0;;")), false,
       "leNumeroDeCaracteres: Final do arquivo encontrado precocemente."},
      {"tabela fora", U16(Cabecalho({1, 1, 1}) + Bloco(9)), false,
       "Valor '9' não corresponde a nenhum indice de tabela."},
      {"tamanho impar do arquivo", ArquivoBasico() + QByteArray(1, 'x'), false,
       "\nArquivo inválido. O arquivo termina no meio de um caractere."},
  };
  for (const CasoVerificacao& caso : casos) Verifica(caso);
}

TEST(ArquivoExameTest, BlocosComDefeitoSaoListadosJuntos) {
  // The first number is the table's index, the second the block's place in the file counted from
  // 1, so table 2 in the third block reads 2 and 3.
  const QString erro = "\nErro encontrado na tabela 'Tabela%1' (a %2a do arquivo).";
  // A defective block does not stop the check: the first case lists blocks 1 and 3 with a sound
  // one between them. Tables 1 and 2 may have fewer fields than the schema, table 0 may not, and
  // table 2 is refused with more. Field names repeat regardless of case, as numero and NUMERO do.
  // The 4401-byte blob carries its padding byte, so only its size is at fault.
  const CasoVerificacao casos[] = {
      {"dois blocos",
       U16(Cabecalho({1, 1, 1}) + Bloco(0, "NUMERO;1;7;XPTO;0;;") + Bloco(1) + "\n\n\nTabela2;5;\n\n" +
           "NUMERO;1;7;NOME;0;;"),
       false,
       "2 tabelas com defeito:\n" + erro.arg(0).arg(1) +
           "\n\nTabela Pacientes: O campo de tabela 'XPTO' não corresponde a nenhum campo da tabela na base de "
           "dados." +
           erro.arg(2).arg(3) +
           "\n\nNumero de campos para a tabela 'Ergometrias' está incorreto. Encontrados '5' campos quando se "
           "esperava '2' campos."},
      {"tabelas 1 e 2 com um campo a menos",
       U16(Cabecalho({1, 1, 1}) + Bloco(0) + "\n\n\nTabela1;1;\n\nNUMERO;1;7;" + "\n\n\nTabela2;1;\n\nNOME;0;;"),
       true, ""},
      {"tabela 0 com um campo a menos", U16(Cabecalho({1, 1, 1}) + "\n\n\nTabela0;1;\n\nNUMERO;1;7;" + Bloco(1) + Bloco(2)),
       false,
       "1 tabelas com defeito:\n" + erro.arg(0).arg(1) +
           "\n\nNumero de campos para a tabela 'Pacientes' está incorreto. Encontrados '1' campos quando se "
           "esperava '2' campos."},
      {"tag", U16(Cabecalho({1, 1, 1}) + "\n\n\nTabuleiro;2;\n\n" + Bloco(1) + Bloco(2)), false,
       "1 tabelas com defeito:\n" + erro.arg(0).arg(1) +
           "\n\nBloco de tabela não começa com 'Tabela'. O bloco será rejeitado."},
      {"separador do cabecalho do bloco", U16(Cabecalho({1, 1, 1}) + "\n\n\nTabela0;2;\n \n" + Bloco(1) + Bloco(2)),
       false,
       "1 tabelas com defeito:\n" + erro.arg(0).arg(1) +
           "\n\nTabela Pacientes: Separador de cabecalho de tabela não encontrado. O restante da tabela será "
           "ignorado."},
      {"tamanho nao numerico", U16(Cabecalho({1, 1, 1}) + Bloco(0, "NUMERO;x;7;NOME;0;;") + Bloco(1) + Bloco(2)),
       false,
       "1 tabelas com defeito:\n" + erro.arg(0).arg(1) +
           "\n\nTabela Pacientes: O campo 'NUMERO' não apresenta tamanho no formato esperado. O valor 'x' foi "
           "encontrado no lugar de um número."},
      {"separador de campo", U16(Cabecalho({1, 1, 1}) + Bloco(0, "NUMERO;1;77NOME;0;;") + Bloco(1) + Bloco(2)),
       false,
       "1 tabelas com defeito:\n" + erro.arg(0).arg(1) +
           "\n\nTabela Pacientes: Separador de campos ';' não encontrado após o valor do campo. O restante da "
           "tabela será ignorado."},
      {"campo repetido", U16(Cabecalho({1, 1, 1}) + Bloco(0, "numero;1;7;NUMERO;1;8;") + Bloco(1) + Bloco(2)),
       false,
       "1 tabelas com defeito:\n" + erro.arg(0).arg(1) +
           "\n\nTabela Pacientes: O campo 'NUMERO' aparece mais de uma vez no bloco."},
      {"amostras de 4401 bytes",
       U16(Cabecalho({1, 1, 1, 1}) + Bloco(0) + Bloco(1) + Bloco(2) + Bloco(3, "NUMERO;1;7;AMOSTRAS;4401;")) +
           QByteArray(4402, '\1') + U16(";"),
       false,
       "1 tabelas com defeito:\n" + erro.arg(3).arg(4) +
           "\n\nTabela Registros: O tamanho do campo 'AMOSTRAS' não corresponde ao conteúdo esperado."},
      {"amostras de 4400 bytes",
       U16(Cabecalho({1, 1, 1, 1}) + Bloco(0) + Bloco(1) + Bloco(2) + Bloco(3, "NUMERO;1;7;AMOSTRAS;4400;")) +
           QByteArray(4400, '\1') + U16(";"),
       true, ""},
  };
  for (const CasoVerificacao& caso : casos) Verifica(caso);
}

TEST(ArquivoExameTest, TamanhosDosBlobsSeguemOLeiaute) {
  const struct {
    int tabela;
    QList<QPair<QString, qint64>> tamanhos;
    QString ruim;  // empty: accepted
  } casos[] = {
      {3, {{"AMOSTRAS", 12 * 4400}, {"MEDIAS", 13 * 480}}, ""},
      {3, {{"AMOSTRAS", 12 * 8800}, {"MEDIAS", 13 * 960}}, ""},
      {3, {{"AMOSTRAS", 3 * 8800}, {"MEDIAS", 3 * 960}}, ""},
      {3, {{"AMOSTRAS", 0}, {"MEDIAS", 0}, {"CORES", 0}}, ""},
      {3, {{"AMOSTRAS", 12 * 4400}, {"MEDIAS", 13 * 960}}, "MEDIAS"},
      {3, {{"AMOSTRAS", 4401}}, "AMOSTRAS"},
      {3, {{"CORES", 52}, {"SENSIBILIDADE", 13}, {"INCLST", 52}, {"NIVELST", 52}, {"NIVELPTJ", 52}, {"AMPLR", 52}}, ""},
      {3, {{"SENSIBILIDADE", 52}}, "SENSIBILIDADE"},
      {3, {{"AMPLR", 51}}, "AMPLR"},
      {6, {{"RITMO_1", 4400}, {"MEDIA_1", 480}, {"RITMO_13", 4400}}, ""},
      {6, {{"RITMO_1", 8800}, {"MEDIA_13", 960}}, ""},
      {6, {{"RITMO_1", 8800}, {"MEDIA_1", 480}}, "RITMO_1"},
      {6, {{"MEDIA_7", 100}}, "MEDIA_7"},
      {2, {{"AMOSTRASFC", 400}, {"AMOSTRASST", 0}, {"LAUDO", 3}}, ""},
      {2, {{"AMOSTRASST", 6}}, "AMOSTRASST"},
      {5, {{"AMOSTRA", 7}}, ""},
  };
  for (const auto& caso : casos) {
    QString campo;
    EXPECT_EQ(TamanhosBlobValidos(caso.tabela, caso.tamanhos, campo), caso.ruim.isEmpty()) << caso.ruim.toStdString();
    // The output names the refused field and must stay empty when the sizes are accepted.
    EXPECT_EQ(campo, caso.ruim);
  }
}

}  // namespace
