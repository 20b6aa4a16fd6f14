/*
 * Feeds damaged exam files to the import and demands that each is refused with a message and
 * unchanged row counts. Recusa does the checking for both tests: one reads the files of a corpus
 * folder, the other cuts a good export at its separators.
 */
#include <QDir>

#include "BaseTransferencia.h"

namespace {

class CorpusArquivoExameTest : public BaseTransferencia {
 protected:
  // Imports a hostile file: a message, nothing written, nothing pending.
  void Recusa(const QByteArray& bytes, const std::string& nome) {
    SCOPED_TRACE(nome);
    respostas.Limpa();
    const QString arquivo = NovoArquivo();
    Grava(arquivo, bytes);
    const QList<int> antes = Contagens();
    Roda(1, arquivo);
    EXPECT_FALSE(respostas.Textos().isEmpty());
    EXPECT_FALSE(respostas.Textos().contains("Importacao realizada com sucesso."));
    EXPECT_EQ(Contagens(), antes);
    SemPendencias();
  }
};

TEST_F(CorpusArquivoExameTest, CorpusDoFuzzerNaoPassaNemDerruba) {
  ExameConhecido("Maria Silva", QDate(1960, 2, 1), 0);
  dm.FechaTabelasDoExame();
  const QDir pasta(VORAN_CORPUS_EXAME);
  const QStringList arquivos = pasta.entryList(QDir::Files);
  // A missing folder lists as empty and would let the loop pass without trying a file.
  ASSERT_GT(arquivos.size(), 10);
  for (const QString& nome : arquivos) {
    QFile f(pasta.filePath(nome));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    Recusa(f.readAll(), nome.toStdString());
  }
}

TEST_F(CorpusArquivoExameTest, ArquivoCortadoEmCadaFronteira) {
  const QString caminho = ExportaExameConhecido("Maria Silva", QDate(1960, 2, 1), 1);
  dm.FechaTabelasDoExame();
  const QByteArray inteiro = Le(caminho);
  // Cuts fall before, inside and after a separator: for a ';' at byte 10 they are 10, 11 and 12. A
  // cut at the full size is left out, being the intact file.
  QList<qsizetype> cortes;
  for (const QByteArray& fronteira : {U16(";"), U16("\n\n\n")})
    for (qsizetype p = inteiro.indexOf(fronteira); p >= 0; p = inteiro.indexOf(fronteira, p + 1))
      for (qsizetype c : {p, p + 1, p + fronteira.size()})
        if (c < inteiro.size()) cortes << c;
  ASSERT_GT(cortes.size(), 1000);
  // Every header boundary, then a spread over the blocks.
  for (int i = 0; i < cortes.size(); i += cortes[i] < 600 ? 1 : 17)
    Recusa(inteiro.left(cortes[i]), "corte em " + std::to_string(cortes[i]));
  // Text units and padded blobs give the export an even size, so one more byte leaves half a
  // UTF-16 unit.
  Recusa(inteiro + QByteArray(1, '\0'), "tamanho ímpar");
}

}  // namespace
