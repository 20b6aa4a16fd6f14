/*
 * Round trips of Paradox tables: GravaTabelaLegada writes one to a fresh folder, TTabelaParadox
 * opens it by folder and file name, and what LeRegistro returns is compared with what went in.
 * Blobs, ordering and grouping have tests of their own. The last two tests change the files
 * between writing and reading and expect a std::runtime_error. Padrao makes blob contents that can
 * be computed again, so the expected bytes need no storage.
 */
#include <gtest/gtest.h>
// pxlib's header has no C++ linkage block of its own.
extern "C" {
#include <paradox.h>
}

#include <QDate>
#include <QFile>
#include <QTime>

#include "BaseLegada.h"
#include "TabelaParadox.h"
#include "TestEnv.h"

namespace {

// The position here is the index into the list LeRegistro returns, and the checks use those
// numbers (6 is "Niveis"), so a field put in the middle shifts them.
const QList<CampoLegado> CamposMistos = {
    {"Nome", pxfAlpha, 30},      {"Numero", pxfLong, 4},     {"Nascimento", pxfDate, 4},
    {"Hora", pxfTime, 4},        {"Peso", pxfNumber, 8},     {"Ativo", pxfLogical, 1},
    {"Niveis", pxfBytes, 8},     {"Dados", pxfBLOb, 20},     {"Logo", pxfGraphic, 20},
};

// Padrao(5, 1) is 1, 8, 15, 22, 29. As 7 is odd, the values repeat only after 256 bytes, and seeds
// from 0 to 255 differ from each other at every position.
QByteArray Padrao(int n, int semente) {
  QByteArray bytes(n, '\0');
  for (int i = 0; i < n; ++i) bytes[i] = static_cast<char>(i * 7 + semente);
  return bytes;
}

TEST(TabelaParadoxTest, ValoresVoltamComoForamGravados) {
  const QString pasta = TestEnv::NovaPasta();
  // The length is given because the first byte is zero: without it the literal would be taken as
  // an empty C string.
  const QByteArray niveis("\0\x01\x02\x03\x04\x05\x06\x07", 8);
  GravaTabelaLegada(pasta, "Mista.DB", CamposMistos,
                    {{{"Nome", "Conceição"},
                      {"Numero", 42},
                      {"Nascimento", QDate(1950, 3, 14)},
                      {"Hora", QTime(13, 45, 30)},
                      {"Peso", 72.5},
                      {"Ativo", true},
                      {"Niveis", niveis},
                      {"Dados", Padrao(5, 1)},
                      {"Logo", Padrao(300, 2)}},
                     {{"Ativo", false}, {"Dados", Padrao(3000, 3)}, {"Logo", Padrao(9000, 4)}},
                     {}});
  QFile arquivo(pasta + "/Mista.DB");
  ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
  EXPECT_TRUE(arquivo.readAll().contains("Concei\xe7\xe3o"));  // the table's code page, 1252
  // The file was written as "Mista.DB", so opening it as "MISTA.db" shows that the name is found
  // whatever its case; the field lookup below does the same with "NIVEIS".
  TTabelaParadox tabela(pasta, "MISTA.db");
  ASSERT_EQ(tabela.NumeroRegistros(), 3);
  EXPECT_EQ(tabela.IndiceCampo("NIVEIS"), 6);

  const QVariantList cheio = tabela.LeRegistro(0);
  EXPECT_EQ(cheio[0].toString(), "Conceição");
  EXPECT_EQ(cheio[1].toInt(), 42);
  EXPECT_EQ(cheio[2].toDate(), QDate(1950, 3, 14));
  EXPECT_EQ(cheio[3].toTime(), QTime(13, 45, 30));
  EXPECT_DOUBLE_EQ(cheio[4].toDouble(), 72.5);
  EXPECT_EQ(cheio[5].toInt(), 1);
  EXPECT_EQ(cheio[6].toByteArray(), niveis);  // a leading zero byte is kept
  EXPECT_EQ(cheio[7].toByteArray(), Padrao(5, 1));
  EXPECT_EQ(cheio[8].toByteArray(), Padrao(300, 2));

  const QVariantList grandes = tabela.LeRegistro(1);
  EXPECT_EQ(grandes[5].toInt(), 0);
  EXPECT_EQ(grandes[7].toByteArray(), Padrao(3000, 3));
  EXPECT_EQ(grandes[8].toByteArray(), Padrao(9000, 4));

  // Blank Long, Date and Time arrive as empty values, a blank logical as 0.
  const QVariantList vazio = tabela.LeRegistro(2);
  for (int i : {0, 1, 2, 3, 4, 7, 8}) EXPECT_TRUE(vazio[i].isNull()) << i;
  EXPECT_EQ(vazio[5], QVariant(0));
}

// Blobs in blocks of their own, as the large-database writer lays them past pxlib's reach, read
// back like pxlib's: inline, one block, several blocks, graphics without their prefix, none.
TEST(TabelaParadoxTest, BlobsEmBlocosPropriosVoltamComoForamGravados) {
  // The fields are 20 bytes wide, so 5 bytes fit inside the record and 40 do not; 70000 bytes need
  // more than 17 blocks of 4096.
  const QList<QByteArray> dados = {Padrao(5, 1), Padrao(40, 2), Padrao(4087, 3), Padrao(70000, 4), {}};
  for (const BlobsLegados modo : {BlobsLegados::Pxlib, BlobsLegados::BlocosProprios}) {
    SCOPED_TRACE(modo == BlobsLegados::Pxlib ? "pxlib" : "blocos proprios");
    const QString pasta = TestEnv::NovaPasta();
    GravaTabelaLegada(
        pasta, "Blocos.DB", {{"Numero", pxfLong, 4}, {"Dados", pxfBLOb, 20}, {"Logo", pxfGraphic, 20}},
        static_cast<int>(dados.size()),
        [&](int i) {
          // Logo takes the list backwards, so both blob fields see every size: record 0 pairs 5
          // bytes with none, record 3 pairs 70000 with 40, and the middle record has 4087 in both.
          return QVariantMap{{"Numero", i}, {"Dados", dados[i]}, {"Logo", dados[dados.size() - 1 - i]}};
        },
        modo);
    TTabelaParadox tabela(pasta, "Blocos.DB");
    ASSERT_EQ(tabela.NumeroRegistros(), dados.size());
    for (int i = 0; i < dados.size(); ++i) {
      const QVariantList linha = tabela.LeRegistro(i);
      EXPECT_EQ(linha[1].toByteArray(), dados[i]) << i;
      EXPECT_EQ(linha[2].toByteArray(), dados[dados.size() - 1 - i]) << i;
    }
  }
}

TEST(TabelaParadoxTest, OrdemSemCaixaDepoisPelosBytesEGrupos) {
  const QString pasta = TestEnv::NovaPasta();
  GravaTabelaLegada(pasta, "Ordem.db", {{"Nome", pxfAlpha, 20}, {"Grupo", pxfLong, 4}},
                    {{{"Nome", "beta"}, {"Grupo", 2}},
                     {{"Nome", "Alfa"}, {"Grupo", 1}},
                     {{"Nome", "alfa"}, {"Grupo", 2}},
                     {{"Grupo", 1}},
                     {{"Nome", "Beta"}, {"Grupo", 2}}});
  TTabelaParadox tabela(pasta, "Ordem.db");
  // The result holds record indexes. The blank name (3) comes first; "Alfa" (1) and "alfa" (2) are
  // equal without case, so the bytes decide and the capital, 0x41 against 0x61, wins; "Beta" (4)
  // precedes "beta" (0) likewise.
  const QList<int> ordem = tabela.Ordem({"Nome"});
  EXPECT_EQ(ordem, (QList<int>{3, 1, 2, 4, 0}));
  // Grouping keeps the order it is handed: 3, 1, 2, 4, 0 splits into 3, 1 for group 1 and 2, 4, 0
  // for group 2.
  const auto grupos = tabela.Agrupa("Grupo", ordem);
  EXPECT_EQ(grupos.value(1), (QList<int>{3, 1}));
  EXPECT_EQ(grupos.value(2), (QList<int>{2, 4, 0}));
}

// Damaged files end in an error, never in blank rows or reads outside the file.
TEST(TabelaParadoxTest, ArquivosDanificadosSaoRecusados) {
  struct Caso {
    const char* nome;
    std::function<void(const QString& pasta)> dano;
  };
  const QList<Caso> casos = {
      {"tabela cortada", [](const QString& p) { QFile(p + "/Dano.DB").resize(QFile(p + "/Dano.DB").size() - 3000); }},
      {"blobs cortados", [](const QString& p) { QFile(p + "/Dano.MB").resize(4096 * 2); }},
      {"blobs ausentes", [](const QString& p) { QFile::remove(p + "/Dano.MB"); }},
      {"bloco de outro tipo",
       [](const QString& p) {
         QFile mb(p + "/Dano.MB");
         mb.open(QIODevice::ReadWrite);
         // Starts at 4096 to leave the first block as it is; each later block gets another first
         // byte.
         for (qint64 bloco = 4096; bloco < mb.size(); bloco += 4096) {
           mb.seek(bloco);
           mb.write("\x04", 1);
         }
       }},
  };
  for (const Caso& caso : casos) {
    const QString pasta = TestEnv::NovaPasta();
    QList<QVariantMap> linhas;
    for (int i = 0; i < 200; ++i) linhas.append({{"Numero", i}, {"Dados", Padrao(i < 190 ? 40 : 5000, i)}});
    GravaTabelaLegada(pasta, "Dano.DB", {{"Numero", pxfLong, 4}, {"Dados", pxfBLOb, 20}}, linhas);
    caso.dano(pasta);
    // Opening and reading are both inside, since the refusal may come from the constructor or from
    // a later record.
    EXPECT_THROW(
        {
          TTabelaParadox tabela(pasta, "Dano.DB");
          for (int n = 0; n < tabela.NumeroRegistros(); ++n) tabela.LeRegistro(n);
        },
        std::runtime_error)
        << caso.nome;
  }
}

// A blob the blob file cannot give is a refusal naming the table, the record and the field;
// the records before it read whole.
TEST(TabelaParadoxTest, BlobForaDoAlcanceNomeiaTabelaRegistroECampo) {
  struct Caso {
    const char* nome;
    std::function<void(const QString& pasta)> dano;
    bool primeiroLido;  // records before the damage still read
    QString motivo;     // after the pasta's path is put in for %1
  };
  const QList<Caso> casos = {
      {"blobs cortados", [](const QString& p) { QFile(p + "/Dano.MB").resize(4096 * 2); }, true,
       "Arquivo de blobs %1/Dano.MB danificado ou incompleto."},
      {"blobs ausentes", [](const QString& p) { QFile::remove(p + "/Dano.MB"); }, false,
       "Arquivo de blobs não encontrado."},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const QString pasta = TestEnv::NovaPasta();
    QList<QVariantMap> linhas;
    for (int i = 0; i < 200; ++i) linhas.append({{"Numero", i}, {"Dados", Padrao(i < 190 ? 40 : 5000, i)}});
    GravaTabelaLegada(pasta, "Dano.DB", {{"Numero", pxfLong, 4}, {"Dados", pxfBLOb, 20}}, linhas);
    caso.dano(pasta);
    // Opened outside the try block: even with the blob file gone the constructor has to succeed,
    // and the error belongs to the first record read.
    TTabelaParadox tabela(pasta, "Dano.DB");
    int n = 0;
    try {
      // The expected 40 bytes hold only for records below 190, so the refusal has to come before
      // the 5000-byte blobs.
      for (; n < tabela.NumeroRegistros(); ++n)
        EXPECT_EQ(tabela.LeRegistro(n).value(1).toByteArray(), Padrao(40, n));
      ADD_FAILURE() << "nenhum registro recusado";
    } catch (const std::runtime_error& erro) {
      EXPECT_EQ(n > 0, caso.primeiroLido);
      // Records are counted from 1 in the message, so a failure at n = 0 reads "registro 1". The
      // two texts are filled before they are joined because both use %1: a single arg on the
      // joined text would put the record number where the path belongs.
      EXPECT_EQ(std::string(erro.what()),
                (QString("Erro ao ler a tabela Dano.DB: registro %1, campo Dados: ").arg(n + 1) +
                 QString(caso.motivo).arg(pasta))
                    .toStdString());
    }
  }
}

}  // namespace
