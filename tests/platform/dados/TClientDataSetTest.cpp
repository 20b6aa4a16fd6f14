/*
 * Exercises TClientDataSet and its connection against a real database made for each fixture test.
 * Rows are edited in memory: Append or Edit opens a record, Post checks it and adds it to the
 * pending changes, and ApplyUpdates writes those to the tables. For that reason many tests close
 * and reopen the dataset, or query with plain SQL, to tell stored values from remembered ones. A
 * second connection to the same database plays another user where a test needs one. Blobs on
 * demand, clones, master and detail links and caller transactions are checked in the same way.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>

#include "BaseTeste.h"
#include "EDatabaseError.h"
#include "TClientDataSet.h"

namespace {

// Each element ends at a comma, and the adjacent literals between commas join into one statement.
// PESSOAS puts no unique constraint on NUMERO, so a refusal of a repeated number comes from the
// dataset's own index and not from the database.
const QStringList Esquema = {
    "CREATE TABLE PESSOAS (NOME VARCHAR(60) NOT NULL, NASC DATE NOT NULL, NUMERO INTEGER, PESO DOUBLE "
    "PRECISION,"
    " HORA TIME, QUANDO TIMESTAMP, FOTO BLOB SUB_TYPE 0, CONSTRAINT PK_PESSOAS PRIMARY KEY (NOME, NASC))",
    "CREATE TABLE ITENS (NUMEROPESSOA INTEGER NOT NULL, ITEM INTEGER NOT NULL, TEXTO VARCHAR(20),"
    " CONSTRAINT PK_ITENS PRIMARY KEY (NUMEROPESSOA, ITEM))",
    "CREATE TABLE ROTULOS (GRUPO VARCHAR(20) NOT NULL, NOME VARCHAR(20) NOT NULL,"
    " CONSTRAINT PK_ROTULOS PRIMARY KEY (GRUPO, NOME))",
    "CREATE TABLE FAIXAS (EXAME INTEGER NOT NULL, FAIXA INTEGER NOT NULL, A BLOB SUB_TYPE 0, B BLOB SUB_TYPE "
    "0,"
    " NOTA VARCHAR(20), CONSTRAINT PK_FAIXAS PRIMARY KEY (EXAME, FAIXA))",
};

// Bytes of every value, different for each row and field.
QByteArray BytesDaFaixa(int faixa, char campo) {
  // The length and the starting byte both depend on the row, and the field shifts every byte, so a
  // value read from the wrong row or column can't compare equal. For row 1, field 'A' gives 301
  // bytes starting with 13 + 65 = 78, while field 'B' starts with 79.
  QByteArray b;
  for (int i = 0; i < 300 + faixa; ++i) b.append(static_cast<char>((i * 7 + faixa * 13 + campo) & 0xff));
  return b;
}

// Counts what the given connection can see. Rows that another connection has written but not
// committed are left out, which the transaction test relies on. The table name is joined into the
// SQL text, so pass only fixed names.
int ContaLinhas(TSQLConnection& conexao, const QString& tabela) {
  QSqlQuery q(conexao.Banco());
  q.exec("SELECT COUNT(*) FROM " + tabela);
  q.next();
  return q.value(0).toInt();
}

// Google Test builds a new fixture object for each test, so no test sees rows, handlers or filters
// left by another one.
class DataSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    conexao = NovaBaseTeste(Esquema, &caminho);
    pessoas.Connection = conexao.get();
    pessoas.CommandText = "PESSOAS";
    // The index ignores case although the table's key declares no such rule, so "Maria" and
    // "MARIA" with the same birth date already collide in Post, before anything is sent to the
    // database.
    pessoas.AddIndex("Primario", {"NOME", "NASC"}, ixPrimary | ixCaseInsensitive);
    pessoas.AddIndex("IndiceNumero", {"NUMERO"}, ixUnique);
    pessoas.Open();
  }

  // The people read anew, and their items opened as their detail.
  void AbreItens(TClientDataSet& itens) {
    // Rows that a test inserts by SQL after SetUp are not in the open dataset, so it must be
    // reopened to see them. Call this after those inserts. The link pairs NUMEROPESSOA in the
    // detail with NUMERO in the master.
    pessoas.Close();
    pessoas.Open();
    itens.Connection = conexao.get();
    itens.CommandText = "ITENS";
    itens.AddIndex("Primario", {"NUMEROPESSOA", "ITEM"}, ixPrimary);
    itens.SetMaster(&pessoas, {"NUMEROPESSOA"}, {"NUMERO"});
    itens.Open();
  }

  // The new row is posted but not applied: it stays current and counts as a pending change until
  // ApplyUpdates. The default birth date is the same for everyone, so the name alone then decides
  // whether two keys clash.
  void NovaPessoa(const QString& nome, int numero, QDate nasc = QDate(1970, 1, 1)) {
    pessoas.Append();
    pessoas.FieldByName("NOME").SetAsString(nome);
    pessoas.FieldByName("NASC").SetValue(nasc);
    pessoas.FieldByName("NUMERO").SetAsInteger(numero);
    pessoas.Post();
  }

  // Kept so that tests can open a second connection to the same database with ConectaBase.
  QString caminho;
  // Declared before pessoas because members are destroyed in reverse order: the dataset holds a
  // raw pointer to this connection and has to go first.
  std::unique_ptr<TSQLConnection> conexao;
  TClientDataSet pessoas{"pTablePessoas"};
};

TEST_F(DataSetTest, TiposVoltamDaBaseComoForamGravados) {
  // The explicit length is needed because the first byte is zero; without it the constructor would
  // stop there and give an empty array.
  const QByteArray foto("\x00\x01\xfe\xff", 4);
  pessoas.Append();
  pessoas.FieldByName("NOME").SetAsString("João Ação");
  // Text goes in as day/month/year and decimals use a comma. 1980 is a leap year, so 29 February
  // is accepted here, while 31 February is refused further down.
  pessoas.FieldByName("NASC").SetAsString("29/02/1980");
  pessoas.FieldByName("NUMERO").SetAsInteger(7);
  pessoas.FieldByName("PESO").SetAsString("72,5");
  pessoas.FieldByName("HORA").SetAsString("13:45:10");
  pessoas.FieldByName("QUANDO").SetValue(QDateTime(QDate(2024, 3, 1), QTime(8, 9, 10)));
  pessoas.FieldByName("FOTO").SetAsBytes(foto);
  pessoas.Post();
  pessoas.ApplyUpdates(0);
  // Closing and reopening makes the checks below read what the database returned rather than the
  // values still in memory.
  pessoas.Close();
  pessoas.Open();
  ASSERT_EQ(pessoas.RecordCount(), 1);
  EXPECT_EQ(pessoas.FieldByName("NOME").AsString(), "João Ação");
  EXPECT_EQ(pessoas.FieldByName("NASC").AsString(), "29/02/1980");
  // Dates count days from 30/12/1899. 1 January 1980 is day 29221, and 59 days later (31 in
  // January, 28 in February) comes 29280.
  EXPECT_DOUBLE_EQ(pessoas.FieldByName("NASC").AsDateTime(), 29280.0);
  EXPECT_DOUBLE_EQ(pessoas.FieldByName("PESO").AsFloat(), 72.5);
  EXPECT_EQ(pessoas.FieldByName("PESO").AsString(), "72,5");
  EXPECT_EQ(pessoas.FieldByName("HORA").AsString(), "13:45:10");
  EXPECT_EQ(pessoas.FieldByName("QUANDO").AsString(), "01/03/2024 08:09:10");
  EXPECT_EQ(pessoas.FieldByName("FOTO").AsBytes(), foto);
  EXPECT_TRUE(pessoas.FieldByName("NOME").Required);
  EXPECT_FALSE(pessoas.FieldByName("PESO").Required);
  EXPECT_EQ(pessoas.FieldByName("NOME").Size, 60);  // characters, not bytes
  // Text that names no valid date is refused.
  pessoas.Edit();
  EXPECT_THROW(pessoas.FieldByName("NASC").SetAsString("31/02/1980"), EDatabaseError);
  pessoas.Cancel();
}

TEST_F(DataSetTest, EventosNaOrdemDaBiblioteca) {
  QStringList eventos;
  // The returned handler copies the name pointer, because the parameter is gone once anota
  // returns, and refers to the list, which outlives every call made in this test.
  const auto anota = [&](const char* nome) { return [&eventos, nome](TClientDataSet&) { eventos << nome; }; };
  pessoas.BeforeInsert = anota("BeforeInsert");
  // A value set in this handler acts as a default: the new record carries 99 but still reports
  // itself as not modified, as the first case checks.
  pessoas.OnNewRecord = [&](TClientDataSet& ds) {
    eventos << "OnNewRecord";
    ds.FieldByName("NUMERO").SetAsInteger(99);
  };
  pessoas.AfterInsert = anota("AfterInsert");
  pessoas.BeforeEdit = anota("BeforeEdit");
  pessoas.BeforePost = anota("BeforePost");
  pessoas.AfterPost = anota("AfterPost");
  pessoas.BeforeDelete = anota("BeforeDelete");
  pessoas.AfterDelete = anota("AfterDelete");
  pessoas.AfterCancel = anota("AfterCancel");

  struct Caso {
    std::function<void()> acao;
    QStringList esperado;
  };
  // The cases run in order on the same dataset. The first leaves row "A" posted, the second edits
  // and cancels it, the third adds a second record and drops it, the fourth deletes "A", and the
  // last calls Cancel with nothing being edited. Reordering them changes the events.
  const std::vector<Caso> casos = {
      {[&] {
         pessoas.Append();
         EXPECT_EQ(pessoas.FieldByName("NUMERO").AsInteger(), 99);
         EXPECT_FALSE(pessoas.Modified());
         pessoas.FieldByName("NOME").SetAsString("A");
         pessoas.FieldByName("NASC").SetValue(QDate(2000, 1, 1));
         pessoas.Post();
       },
       {"BeforeInsert", "OnNewRecord", "AfterInsert", "BeforePost", "AfterPost"}},
      {[&] {
         pessoas.Edit();
         pessoas.FieldByName("PESO").SetAsFloat(1.5);
         pessoas.Cancel();
       },
       {"BeforeEdit", "AfterCancel"}},
      {[&] {
         // Deleting a record that was never posted just abandons the insert, so AfterCancel fires
         // and neither delete event does.
         pessoas.Append();
         pessoas.Delete();
       },
       {"BeforeInsert", "OnNewRecord", "AfterInsert", "AfterCancel"}},
      {[&] { pessoas.Delete(); }, {"BeforeDelete", "AfterDelete"}},
      {[&] { pessoas.Cancel(); }, {}},
  };
  for (const Caso& caso : casos) {
    eventos.clear();
    caso.acao();
    EXPECT_EQ(eventos, caso.esperado);
  }
  EXPECT_TRUE(pessoas.IsEmpty());
  EXPECT_EQ(pessoas.ChangeCount(), 0);  // inserted and deleted before any apply
}

TEST_F(DataSetTest, PostRecusadoComOCodigoDoErro) {
  NovaPessoa("Maria", 1);
  // The limit is checked in Post and not in the setter: below, SetAsFloat(-0.5) sits outside the
  // try block and has to succeed.
  pessoas.FieldByName("PESO").MinValue = 0.0;
  struct Caso {
    QString nome;
    int numero;
    double peso;
    int codigo;
  };
  // Each case breaks one rule only, so the code can't come from another check. "Ana" with number 1
  // has a new key but repeats Maria's number; "Ana" with number 2 is free of clashes and fails on
  // the weight alone.
  const std::vector<Caso> casos = {
      {"MARIA", 2, 1.0, CodigoViolacaoChave},  // primary key, without regard to case
      {"Ana", 1, 1.0, CodigoViolacaoChave},    // unique NUMERO
      {"Ana", 2, -0.5, CodigoAbaixoMinimo},    // below MinValue
      {"", 2, 1.0, CodigoValorRequerido},      // empty text is NULL
  };
  for (const Caso& caso : casos) {
    pessoas.Append();
    pessoas.FieldByName("NOME").SetAsString(caso.nome);
    pessoas.FieldByName("NASC").SetValue(QDate(1970, 1, 1));
    pessoas.FieldByName("NUMERO").SetAsInteger(caso.numero);
    pessoas.FieldByName("PESO").SetAsFloat(caso.peso);
    try {
      pessoas.Post();
      ADD_FAILURE() << "post accepted: " << caso.nome.toStdString();
    } catch (const EDBClient& erro) {
      EXPECT_EQ(erro.ErrorCode(), caso.codigo) << caso.nome.toStdString();
    }
    // A refused post leaves the record open with its values, so the caller can correct it or give
    // up. Cancel drops it here, which keeps the row count at 1 after all four cases.
    EXPECT_EQ(pessoas.State(), TDataSetState::dsInsert);
    pessoas.Cancel();
  }
  EXPECT_EQ(pessoas.RecordCount(), 1);
}

TEST_F(DataSetTest, ErroDePostComRepetirEAbandonar) {
  NovaPessoa("Maria", 1);
  int chamadas = 0;
  // The handler runs while the record is still open, so it can correct the fields, and what it
  // puts in acao decides how Post goes on. The cast to a reference throws if the error is of
  // another class, which fails the test.
  pessoas.OnPostError = [&](TClientDataSet& ds, const EDatabaseError& erro, TDataAction& acao) {
    ++chamadas;
    ASSERT_EQ(dynamic_cast<const EDBClient&>(erro).ErrorCode(), CodigoViolacaoChave);
    if (ds.FieldByName("NOME").AsString() == "Abandona") {
      acao = TDataAction::daAbort;
      return;
    }
    // Pedro arrives with number 1, which Maria has. The handler raises it to 2 and asks for a
    // retry, the second attempt passes, and so the handler is called once. A retry without a
    // change would meet the same clash again.
    ds.FieldByName("NUMERO").SetAsInteger(ds.FieldByName("NUMERO").AsInteger() + 1);
    acao = TDataAction::daRetry;
  };
  NovaPessoa("Pedro", 1);  // takes the next number and posts again
  EXPECT_EQ(chamadas, 1);
  EXPECT_EQ(pessoas.FieldByName("NUMERO").AsInteger(), 2);
  EXPECT_EQ(pessoas.State(), TDataSetState::dsBrowse);

  pessoas.Append();
  pessoas.FieldByName("NOME").SetAsString("Abandona");
  pessoas.FieldByName("NASC").SetValue(QDate(1970, 1, 1));
  pessoas.FieldByName("NUMERO").SetAsInteger(1);
  // Abandoning raises EAbort from Post instead of the original error, and the record stays in
  // insert state until it is cancelled.
  EXPECT_THROW(pessoas.Post(), EAbort);
  EXPECT_EQ(pessoas.State(), TDataSetState::dsInsert);
  pessoas.Cancel();
}

TEST_F(DataSetTest, OrdemLocateChaveEFavoritos) {
  // Names and numbers are given in different orders so that each index yields its own sequence:
  // Ana, Bruno, carlos by name, but Bruno (1), Ana (2), carlos (3) by number.
  NovaPessoa("carlos", 3);
  NovaPessoa("Ana", 2);
  NovaPessoa("Bruno", 1);
  QStringList nomes;
  for (pessoas.First(); !pessoas.Eof(); pessoas.Next()) nomes << pessoas.FieldByName("NOME").AsString();
  EXPECT_EQ(nomes, QStringList({"Ana", "Bruno", "carlos"}));  // primary index, without regard to case

  pessoas.SetIndexName("IndiceNumero");
  pessoas.First();
  EXPECT_EQ(pessoas.FieldByName("NOME").AsString(), "Bruno");
  // RecNo counts from 1 in the order of the active index, so number 3 is the third row. The failed
  // search for 9 leaves the position where it was.
  EXPECT_TRUE(pessoas.FindKey({3}));
  EXPECT_EQ(pessoas.RecNo(), 3);
  EXPECT_FALSE(pessoas.FindKey({9}));
  EXPECT_EQ(pessoas.RecNo(), 3);

  pessoas.SetIndexName({});
  // FindKey takes its values in the order of the index fields, here name and date, and follows the
  // index in ignoring case.
  EXPECT_TRUE(pessoas.FindKey({"CARLOS", QDate(1970, 1, 1)}));
  // Both options are needed to reach "Bruno": partial matching accepts the two-letter prefix, and
  // ignoring case lets "br" match "Br". With partial matching alone, the next search finds
  // nothing.
  EXPECT_TRUE(pessoas.Locate("NOME", "br", loCaseInsensitive | loPartialKey));
  EXPECT_EQ(pessoas.FieldByName("NUMERO").AsInteger(), 1);
  EXPECT_FALSE(pessoas.Locate("NOME", "br", loPartialKey));
  EXPECT_TRUE(pessoas.Locate(QStringList{"NOME", "NUMERO"}, {"Ana", 2}));

  const TBookmark marca = pessoas.GetBookmark();
  pessoas.Last();
  EXPECT_TRUE(pessoas.Eof());
  pessoas.GotoBookmark(marca);
  EXPECT_EQ(pessoas.FieldByName("NOME").AsString(), "Ana");
  // Deleting the marked row makes its bookmark invalid, and the row after it becomes current. The
  // refused GotoBookmark doesn't move the dataset from there.
  pessoas.Delete();
  EXPECT_FALSE(pessoas.BookmarkValid(marca));
  EXPECT_THROW(pessoas.GotoBookmark(marca), EDatabaseError);
  EXPECT_EQ(pessoas.FieldByName("NOME").AsString(), "Bruno");  // the next row
}

TEST_F(DataSetTest, Filtros) {
  NovaPessoa("Ana", 1);
  NovaPessoa("Bruno", 2);
  NovaPessoa("Carla", 3, QDate(1990, 5, 5));
  // NovaPessoa leaves its row current, so this edit gives a weight to Carla only; Ana and Bruno
  // keep a null PESO for the IS NULL cases.
  pessoas.Edit();
  pessoas.FieldByName("PESO").SetAsFloat(60);
  pessoas.Post();
  struct Caso {
    QString filtro;
    QStringList nomes;
  };
  // Field names match in any case, and a doubled quote inside a literal stands for one quote. In
  // the second case number >= 2 keeps Bruno and Carla, then NOT removes Bruno.
  const std::vector<Caso> casos = {
      {"NOME='Ana'", {"Ana"}},
      {"numero >= 2 AND NOT (Nome = 'Bruno')", {"Carla"}},
      {"NUMERO=1 OR NUMERO=3", {"Ana", "Carla"}},
      {"PESO IS NULL", {"Ana", "Bruno"}},
      {"PESO IS NOT NULL AND PESO < 60.5", {"Carla"}},
      {"NOME <> 'O''Neil'", {"Ana", "Bruno", "Carla"}},
      {"", {"Ana", "Bruno", "Carla"}},
  };
  // Filtering is on before any expression is set, so each SetFilter below acts at once on the
  // visible rows.
  pessoas.SetFiltered(true);
  for (const Caso& caso : casos) {
    pessoas.SetFilter(caso.filtro);
    QStringList nomes;
    for (pessoas.First(); !pessoas.Eof(); pessoas.Next()) nomes << pessoas.FieldByName("NOME").AsString();
    EXPECT_EQ(nomes, caso.nomes) << caso.filtro.toStdString();
  }
  // A malformed expression is refused when it is set, before any row is tested against it.
  EXPECT_THROW(pessoas.SetFilter("NOME = "), EDatabaseError);
  // A row must pass both the expression and the handler: NUMERO > 1 keeps Bruno and Carla, and the
  // handler drops Carla. RecordCount counts visible rows only, and turning filtering off lifts
  // both conditions.
  pessoas.OnFilterRecord = [](TClientDataSet& ds) { return ds.FieldByName("NOME").AsString() != "Carla"; };
  pessoas.SetFilter("NUMERO > 1");
  pessoas.First();
  EXPECT_EQ(pessoas.RecordCount(), 1);
  EXPECT_EQ(pessoas.FieldByName("NOME").AsString(), "Bruno");
  pessoas.SetFiltered(false);
  EXPECT_EQ(pessoas.RecordCount(), 3);
}

TEST_F(DataSetTest, CamposCalculadosEValidacao) {
  TClientDataSet ds("pTableCalc");
  ds.Connection = conexao.get();
  ds.CommandText = "PESSOAS";
  // The calculated field is added before Open, and the reference is still used after it, so
  // opening must not move or recreate the field. DOBRO is no column of PESSOAS, so ApplyUpdates
  // has to leave it out of the SQL.
  TField& dobro = ds.AddCalcField("DOBRO", TFieldType::ftInteger);
  ds.OnCalcFields = [](TClientDataSet& d) {
    d.FieldByName("DOBRO").SetAsInteger(d.FieldByName("NUMERO").AsInteger() * 2);
  };
  ds.Open();
  // The handler sees the proposed value, and throwing from it undoes the assignment: after the
  // attempt with -5 the field still holds 21.
  ds.FieldByName("NUMERO").OnValidate = [](TField& f) {
    if (f.AsInteger() < 0) throw EDatabaseError("negativo");
  };
  ds.FieldByName("NUMERO").OnGetText = [](TField& f, QString& texto, bool) {
    if (f.AsInteger() == -1) texto.clear();
  };
  ds.Append();
  ds.FieldByName("NOME").SetAsString("X");
  ds.FieldByName("NASC").SetValue(QDate(2001, 1, 1));
  ds.FieldByName("NUMERO").SetAsInteger(21);
  // The calculation runs as soon as NUMERO changes, while the record is still unposted: 21 * 2 =
  // 42.
  EXPECT_EQ(dobro.AsInteger(), 42);
  EXPECT_THROW(ds.FieldByName("NUMERO").SetAsInteger(-5), EDatabaseError);
  EXPECT_EQ(ds.FieldByName("NUMERO").AsInteger(), 21);
  ds.Post();
  ds.ApplyUpdates(0);
  EXPECT_EQ(ContaLinhas(*conexao, "PESSOAS"), 1);
  EXPECT_EQ(dobro.AsInteger(), 42);
  EXPECT_THROW(ds.FieldByName("NOME").SetAsString("Y"), EDatabaseError);  // not editing
}

TEST_F(DataSetTest, CloneCompartilhaAlteracoesPendentes) {
  NovaPessoa("Ana", 1);
  TClientDataSet clone("clone");
  // The clone works on the same rows, indexes and pending changes as its source, but has its own
  // current row and its own choice of index.
  clone.CloneCursor(pessoas);
  EXPECT_EQ(clone.RecordCount(), 1);
  clone.Append();
  clone.FieldByName("NOME").SetAsString("Beto");
  clone.FieldByName("NASC").SetValue(QDate(1980, 1, 1));
  clone.FieldByName("NUMERO").SetAsInteger(1);
  EXPECT_THROW(clone.Post(), EDBClient);  // unique index shared with the source
  // The refused insert is still open, so correcting the number is enough to post it.
  clone.FieldByName("NUMERO").SetAsInteger(2);
  clone.Post();
  EXPECT_EQ(pessoas.RecordCount(), 2);
  // Ana came through the source and Beto through the clone; both are counted in the one shared
  // list, which also survives the clone's Close.
  EXPECT_EQ(pessoas.ChangeCount(), 2);
  clone.SetIndexName("IndiceNumero");
  clone.Last();
  EXPECT_EQ(clone.FieldByName("NOME").AsString(), "Beto");
  EXPECT_EQ(pessoas.FieldByName("NOME").AsString(), "Ana");  // own position
  clone.Close();
  EXPECT_EQ(pessoas.ChangeCount(), 2);
  pessoas.ApplyUpdates(0);
  EXPECT_EQ(ContaLinhas(*conexao, "PESSOAS"), 2);
}

TEST_F(DataSetTest, MestreDetalhe) {
  conexao->ExecSQL("INSERT INTO PESSOAS (NOME, NASC, NUMERO) VALUES ('Ana', '1970-01-01', 1)");
  conexao->ExecSQL("INSERT INTO PESSOAS (NOME, NASC, NUMERO) VALUES ('Bia', '1970-01-01', 2)");
  for (int i = 1; i <= 3; ++i) conexao->ExecSQL("INSERT INTO ITENS VALUES (1, ?, 'a')", {i});
  TClientDataSet itens("pTableItens");
  AbreItens(itens);
  EXPECT_EQ(itens.RecordCount(), 3);
  itens.Last();
  itens.Edit();
  itens.FieldByName("TEXTO").SetAsString("mudado");
  itens.Post();

  // Moving the master changes which detail rows are visible. Bia has none, so the count drops from
  // 3 to 0 with no call on the detail.
  pessoas.Next();  // Bia
  EXPECT_EQ(itens.RecordCount(), 0);
  // Append fills the linked field from the master's current NUMERO, so only the rest of the key
  // has to be set.
  itens.Append();
  EXPECT_EQ(itens.FieldByName("NUMEROPESSOA").AsInteger(), 2);
  itens.FieldByName("ITEM").SetAsInteger(1);
  itens.Post();

  pessoas.First();  // back to Ana: her pending change is kept
  EXPECT_EQ(itens.RecordCount(), 3);
  itens.Last();
  EXPECT_EQ(itens.FieldByName("TEXTO").AsString(), "mudado");
  // The count covers changes under every master, not just the visible ones: the edited item 3 of
  // Ana and the new item of Bia. Applying both gives 3 + 1 = 4 rows.
  EXPECT_EQ(itens.ChangeCount(), 2);
  itens.ApplyUpdates(0);
  EXPECT_EQ(ContaLinhas(*conexao, "ITENS"), 4);
  QSqlQuery q(conexao->Banco());
  q.exec("SELECT TEXTO FROM ITENS WHERE NUMEROPESSOA = 1 AND ITEM = 3");
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "mudado");
}

// A detail's pending insert or edit outlives its master's post or cancel on the same row (another form
// leaving the master's edit); moving the master to another row posts it.
TEST_F(DataSetTest, PendenteDoDetalheFicaAoDeixarAEdicaoDoMestre) {
  conexao->ExecSQL("INSERT INTO PESSOAS (NOME, NASC, NUMERO) VALUES ('Ana', '1970-01-01', 1)");
  conexao->ExecSQL("INSERT INTO PESSOAS (NOME, NASC, NUMERO) VALUES ('Bia', '1970-01-01', 2)");
  conexao->ExecSQL("INSERT INTO ITENS VALUES (1, 1, 'a')");
  enum class Mestre { PostMesmaLinha, CancelMesmaLinha, OutraLinha };
  struct Caso {
    const char* nome;
    Mestre mestre;
    bool insercao;
    TDataSetState estadoDepois;
  };
  const Caso casos[] = {
      {"insert, master posted", Mestre::PostMesmaLinha, true, TDataSetState::dsInsert},
      {"insert, master cancelled", Mestre::CancelMesmaLinha, true, TDataSetState::dsInsert},
      {"edit, master posted", Mestre::PostMesmaLinha, false, TDataSetState::dsEdit},
      {"edit, master cancelled", Mestre::CancelMesmaLinha, false, TDataSetState::dsEdit},
      {"insert, master on another row", Mestre::OutraLinha, true, TDataSetState::dsBrowse},
      {"edit, master on another row", Mestre::OutraLinha, false, TDataSetState::dsBrowse},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    TClientDataSet itens("pTableItens");
    // The master is read again for each case. Its own changes are never applied in this test, so
    // the name "Anabela" doesn't reach the database.
    AbreItens(itens);
    if (c.insercao) {
      itens.Append();
      // Item 1 of Ana already exists, so the insert needs number 2; the edit cases change item 1
      // instead.
      itens.FieldByName("ITEM").SetAsInteger(2);
    } else {
      itens.Edit();
    }
    itens.FieldByName("TEXTO").SetAsString("pendente");
    if (c.mestre == Mestre::OutraLinha) {
      pessoas.Next();
    } else {
      pessoas.Edit();
      // The edit touches the name and not NUMERO, so the linked value stays the same and the
      // detail has no reason to leave its record.
      pessoas.FieldByName("NOME").SetAsString("Anabela");
      c.mestre == Mestre::PostMesmaLinha ? pessoas.Post() : pessoas.Cancel();
    }
    EXPECT_EQ(itens.State(), c.estadoDepois);
    if (c.mestre != Mestre::OutraLinha) {
      EXPECT_EQ(itens.FieldByName("TEXTO").AsString(), "pendente");
      itens.FieldByName("TEXTO").SetAsString("completo");
      itens.Post();
    }
    // When the master moved, the detail was posted on the way out, and its change is written here
    // although Ana's items are no longer the visible ones.
    itens.ApplyUpdates(0);
    QSqlQuery q(conexao->Banco());
    q.exec(QString("SELECT TEXTO FROM ITENS WHERE NUMEROPESSOA = 1 AND ITEM = %1").arg(c.insercao ? 2 : 1));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), c.mestre == Mestre::OutraLinha ? "pendente" : "completo");
    itens.Close();
    // Puts the table back to the single item with text 'a', since the next case starts from the
    // same rows.
    conexao->ExecSQL("DELETE FROM ITENS WHERE ITEM = 2");
    conexao->ExecSQL("UPDATE ITENS SET TEXTO = 'a'");
  }
}

TEST_F(DataSetTest, ChaveAlteradaGravaPelaChaveOriginal) {
  NovaPessoa("Ana", 1);
  NovaPessoa("Bia", 2);
  pessoas.ApplyUpdates(0);
  ASSERT_TRUE(pessoas.Locate("NOME", "Ana"));
  pessoas.Edit();
  pessoas.FieldByName("NOME").SetAsString("Anabela");
  pessoas.Post();
  // The rename must be written before this insert: until then the table still holds the key "Ana"
  // with the same date, and the insert would violate the primary key.
  NovaPessoa("Ana", 3);  // the old key is reused by a new row
  ASSERT_TRUE(pessoas.Locate("NOME", "Bia"));
  pessoas.Edit();
  pessoas.FieldByName("NUMERO").SetAsInteger(20);
  pessoas.Post();
  // Bia was edited and then deleted before any apply, so what matters is the deletion of the
  // stored row; the number 20 never has to appear in the table.
  pessoas.Delete();  // deleted by its original key
  pessoas.ApplyUpdates(0);
  EXPECT_EQ(pessoas.ChangeCount(), 0);
  QSqlQuery q(conexao->Banco());
  q.exec("SELECT NOME, NUMERO FROM PESSOAS ORDER BY NOME");
  QStringList linhas;
  while (q.next()) linhas << q.value(0).toString() + ":" + q.value(1).toString();
  EXPECT_EQ(linhas, QStringList({"Ana:3", "Anabela:1"}));
}

// Blobs read on demand: a row reads its stored blobs the first time one is used, once; rows never
// used cost no blob reads, and edits and deletions of such rows still reach the database whole.
TEST_F(DataSetTest, BlobsSobDemandaLidosNoPrimeiroUso) {
  for (int n = 1; n <= 4; ++n)
    conexao->ExecSQL("INSERT INTO PESSOAS (NOME, NASC, NUMERO, FOTO) VALUES (?, ?, ?, ?)",
                     {QString("P%1").arg(n), QDate(1970, 1, n), n, QByteArray(n * 1000, char('a' + n))});
  pessoas.Close();
  // Set while the dataset is closed, so that it is in force when Open reads the rows.
  pessoas.BlobsSobDemanda = true;
  pessoas.Open();
  ASSERT_EQ(pessoas.RecordCount(), 4);
  ASSERT_TRUE(pessoas.Locate("NUMERO", 1));
  // This first use fetches the 1000 bytes and keeps them, so the update that follows doesn't
  // change what row 1 shows.
  EXPECT_EQ(pessoas.FieldByName("FOTO").AsBytes(), QByteArray(1000, 'b'));
  // Changes stored after the open: a row already read keeps what it read, the others read them now.
  conexao->ExecSQL("UPDATE PESSOAS SET FOTO = ? WHERE NUMERO <> 4", {QByteArray("nova")});
  conexao->ExecSQL("DELETE FROM PESSOAS WHERE NUMERO = 4");
  const struct {
    int numero;
    QByteArray foto;
  } leituras[] = {{1, QByteArray(1000, 'b')}, {2, "nova"}};
  for (const auto& l : leituras) {
    SCOPED_TRACE(l.numero);
    ASSERT_TRUE(pessoas.Locate("NUMERO", l.numero));
    EXPECT_EQ(pessoas.FieldByName("FOTO").AsBytes(), l.foto);
  }
  EXPECT_EQ(pessoas.ValorNaLinha(2, "FOTO").toByteArray(), "nova");  // read without moving there
  // A row gone from the database before its blobs were read says so.
  ASSERT_TRUE(pessoas.Locate("NUMERO", 4));
  EXPECT_THROW(pessoas.FieldByName("FOTO").AsBytes(), EDatabaseError);

  conexao->ExecSQL("DELETE FROM PESSOAS");
  for (int n = 1; n <= 2; ++n)
    conexao->ExecSQL("INSERT INTO PESSOAS (NOME, NASC, NUMERO, FOTO) VALUES (?, ?, ?, ?)",
                     {QString("P%1").arg(n), QDate(1970, 1, n), n, QByteArray(n * 1000, char('a' + n))});
  pessoas.Close();
  pessoas.Open();
  ASSERT_TRUE(pessoas.Locate("NUMERO", 1));
  pessoas.Edit();
  // FOTO is still unread when this row is changed. The update must not write it as null, which the
  // direct query below confirms by finding all 1000 bytes.
  pessoas.FieldByName("PESO").SetAsFloat(80);
  pessoas.Post();
  ASSERT_TRUE(pessoas.Locate("NUMERO", 2));
  pessoas.Delete();
  pessoas.ApplyUpdates(0);
  QSqlQuery q(conexao->Banco());
  q.exec("SELECT NUMERO, PESO, FOTO FROM PESSOAS");
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 1);
  EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 80);
  EXPECT_EQ(q.value(2).toByteArray(), QByteArray(1000, 'b'));
  EXPECT_FALSE(q.next());
  // A filter on a blob sees the stored value of rows not read yet.
  pessoas.Close();
  pessoas.Open();
  pessoas.SetFilter("FOTO IS NOT NULL");
  pessoas.SetFiltered(true);
  EXPECT_EQ(pessoas.RecordCount(), 1);
}

// Blob fields of a row read on demand one by one: each reads what is stored when it is first
// used, byte for byte; a row gone by then says so; edits never lose a field not read yet.
TEST_F(DataSetTest, BlobsSobDemandaLidosCampoACampo) {
  // Row 5 gets a null B, to check that a null blob read on demand is reported as null. Both
  // branches are wrapped in QVariant because the conditional operator needs one common type.
  for (int f = 1; f <= 5; ++f)
    conexao->ExecSQL("INSERT INTO FAIXAS (EXAME, FAIXA, A, B) VALUES (1, ?, ?, ?)",
                     {f, BytesDaFaixa(f, 'A'), f == 5 ? QVariant() : QVariant(BytesDaFaixa(f, 'B'))});
  TClientDataSet faixas("pTableFaixas");
  faixas.Connection = conexao.get();
  faixas.CommandText = "FAIXAS";
  faixas.BlobsSobDemanda = true;
  faixas.Open();
  auto outra = ConectaBase(caminho);  // another workstation

  // Reading A leaves B in the table: B is read when first used.
  ASSERT_TRUE(faixas.Locate("FAIXA", 1));
  EXPECT_EQ(faixas.FieldByName("A").AsBytes(), BytesDaFaixa(1, 'A'));
  outra->ExecSQL("UPDATE FAIXAS SET B = ? WHERE FAIXA = 1", {QByteArray("novo")});
  EXPECT_EQ(faixas.FieldByName("B").AsBytes(), "novo");
  EXPECT_EQ(faixas.FieldByName("A").AsBytes(), BytesDaFaixa(1, 'A'));
  ASSERT_TRUE(faixas.Locate("FAIXA", 5));
  EXPECT_TRUE(faixas.FieldByName("B").IsNull());
  EXPECT_EQ(faixas.FieldByName("A").AsBytes(), BytesDaFaixa(5, 'A'));

  // A row deleted elsewhere after one of its fields was read: the next field says so.
  ASSERT_TRUE(faixas.Locate("FAIXA", 2));
  EXPECT_EQ(faixas.FieldByName("A").AsBytes(), BytesDaFaixa(2, 'A'));
  outra->ExecSQL("DELETE FROM FAIXAS WHERE FAIXA = 2");
  // Caught by hand rather than with EXPECT_THROW because the message matters too: it starts with
  // the dataset's name.
  try {
    faixas.FieldByName("B").AsBytes();
    ADD_FAILURE() << "a blob of a deleted row was read";
  } catch (const EDatabaseError& erro) {
    EXPECT_EQ(QString::fromUtf8(erro.what()),
              "pTableFaixas: registro não encontrado ou alterado por outro usuário");
  }

  // Edits: of a row with B unread, of a blob, and of a row with nothing read.
  ASSERT_TRUE(faixas.Locate("FAIXA", 3));
  EXPECT_EQ(faixas.FieldByName("A").AsBytes(), BytesDaFaixa(3, 'A'));
  faixas.Edit();
  faixas.FieldByName("NOTA").SetAsString("editada");
  EXPECT_EQ(faixas.FieldByName("B").AsBytes(), BytesDaFaixa(3, 'B'));  // the edit sees the stored value
  faixas.Post();
  ASSERT_TRUE(faixas.Locate("FAIXA", 4));
  // Nothing of row 4 has been read when A is replaced, so B has to keep its stored bytes through
  // the update.
  faixas.Edit();
  faixas.FieldByName("A").SetAsBytes("trocado");
  faixas.Post();
  faixas.ApplyUpdates(0);
  // Row 1 was never edited through the dataset and shows what the other connection wrote. A null
  // NOTA converts to an empty string, which is why it is compared with "".
  const struct {
    int faixa;
    QString nota;
    QByteArray a, b;
  } gravadas[] = {{1, "", BytesDaFaixa(1, 'A'), "novo"},
                  {3, "editada", BytesDaFaixa(3, 'A'), BytesDaFaixa(3, 'B')},
                  {4, "", "trocado", BytesDaFaixa(4, 'B')}};
  for (const auto& g : gravadas) {
    SCOPED_TRACE(g.faixa);
    const auto linhas = conexao->Consulta("SELECT NOTA, A, B FROM FAIXAS WHERE FAIXA = ?", {g.faixa});
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0][0].toString(), g.nota);
    EXPECT_EQ(linhas[0][1].toByteArray(), g.a);
    EXPECT_EQ(linhas[0][2].toByteArray(), g.b);
  }
}

// CarregaBlobs reads the fields asked for of the current row and of the rows that follow it in
// one go: those rows keep what was stored then; a following row gone is no error, the current
// one is; fields not asked for and rows beyond the count stay unread.
TEST_F(DataSetTest, CarregaBlobsLeAsLinhasSeguintesDeUmaVez) {
  for (int f = 1; f <= 8; ++f)
    conexao->ExecSQL("INSERT INTO FAIXAS (EXAME, FAIXA, A, B) VALUES (1, ?, ?, ?)",
                     {f, BytesDaFaixa(f, 'A'), BytesDaFaixa(f, 'B')});
  // Shares its FAIXA number with the row deleted below but belongs to another exam. Matching rows
  // by FAIXA alone would load this one by mistake; the last entry of the table of expected values
  // shows that it stays unread.
  conexao->ExecSQL("INSERT INTO FAIXAS (EXAME, FAIXA, A, B) VALUES (2, 4, ?, ?)", {BytesDaFaixa(9, 'A'), {}});
  TClientDataSet faixas("pTableFaixas");
  faixas.Connection = conexao.get();
  faixas.CommandText = "FAIXAS";
  // This index decides which rows follow the current one, so the block read goes on by FAIXA
  // within the exam.
  faixas.AddIndex("Primario", {"EXAME", "FAIXA"}, ixPrimary);
  faixas.BlobsSobDemanda = true;
  faixas.Open();
  auto outra = ConectaBase(caminho);

  outra->ExecSQL("DELETE FROM FAIXAS WHERE EXAME = 1 AND FAIXA = 4");
  ASSERT_TRUE(faixas.Locate(QStringList{"EXAME", "FAIXA"}, {1, 2}));
  // The count includes the current row and the missing one: in memory the four rows are 2, 3, 4
  // and 5, so row 6 is not reached. It can't be replaced by looking further ahead.
  faixas.CarregaBlobs({"A"}, 4);  // rows 2, 3, 5 (4 is gone)
  // Overwrites every stored blob, so a value that still has the old bytes must have been loaded
  // before this point.
  outra->ExecSQL("UPDATE FAIXAS SET A = ?, B = ?", {QByteArray("depois"), QByteArray("depois")});
  const struct {
    int exame, faixa;
    QByteArray a, b;
  } lidas[] = {{1, 2, BytesDaFaixa(2, 'A'), "depois"},
               {1, 3, BytesDaFaixa(3, 'A'), "depois"},
               {1, 5, BytesDaFaixa(5, 'A'), "depois"},
               {1, 6, "depois", "depois"},
               {2, 4, "depois", "depois"}};
  for (const auto& l : lidas) {
    SCOPED_TRACE(l.faixa);
    ASSERT_TRUE(faixas.Locate(QStringList{"EXAME", "FAIXA"}, {l.exame, l.faixa}));
    EXPECT_EQ(faixas.FieldByName("A").AsBytes(), l.a);
    EXPECT_EQ(faixas.FieldByName("B").AsBytes(), l.b);
  }
  ASSERT_TRUE(faixas.Locate(QStringList{"EXAME", "FAIXA"}, {1, 4}));
  EXPECT_THROW(faixas.CarregaBlobs({}, 3), EDatabaseError);

  // A key whose last field is not an integer (a name and a date) names each row.
  for (int n = 1; n <= 3; ++n)
    conexao->ExecSQL("INSERT INTO PESSOAS (NOME, NASC, NUMERO, FOTO) VALUES (?, ?, ?, ?)",
                     {QString("P%1").arg(n), QDate(1970, 1, n), n, BytesDaFaixa(n, 'F')});
  pessoas.Close();
  pessoas.BlobsSobDemanda = true;
  pessoas.Open();
  ASSERT_TRUE(pessoas.Locate("NUMERO", 1));
  // An empty field list still loads FOTO. The count of 2 covers P1 and P2, so P3 reads the later
  // value.
  pessoas.CarregaBlobs({}, 2);
  outra->ExecSQL("UPDATE PESSOAS SET FOTO = ?", {QByteArray("depois")});
  for (int n = 1; n <= 3; ++n) {
    ASSERT_TRUE(pessoas.Locate("NUMERO", n));
    EXPECT_EQ(pessoas.FieldByName("FOTO").AsBytes(), n < 3 ? BytesDaFaixa(n, 'F') : QByteArray("depois"))
        << n;
  }
}

TEST_F(DataSetTest, AplicacaoNaTransacaoDoChamador) {
  TClientDataSet itens("pTableItens");
  itens.Connection = conexao.get();
  itens.CommandText = "ITENS";
  itens.Open();
  NovaPessoa("Ana", 1);
  itens.Append();
  itens.FieldByName("NUMEROPESSOA").SetAsInteger(1);
  itens.FieldByName("ITEM").SetAsInteger(1);
  itens.Post();
  // Another workstation wrote the same key behind the dataset's back.
  auto outra = ConectaBase(caminho);
  outra->ExecSQL("INSERT INTO ITENS (NUMEROPESSOA, ITEM) VALUES (1, 1)");

  conexao->StartTransaction();
  pessoas.ApplyUpdates(0);
  try {
    itens.ApplyUpdates(0);
    ADD_FAILURE() << "apply accepted a duplicate key";
  } catch (const EDBClient& erro) {
    EXPECT_EQ(erro.ErrorCode(), CodigoViolacaoChave);
  }
  // The caller owns the transaction, so one failed dataset undoes the other's writes too. Both
  // keep their pending change and can be applied again once the conflicting row is removed.
  conexao->Rollback();
  EXPECT_EQ(pessoas.ChangeCount(), 1);
  EXPECT_EQ(itens.ChangeCount(), 1);
  EXPECT_EQ(ContaLinhas(*outra, "PESSOAS"), 0);

  outra->ExecSQL("DELETE FROM ITENS");
  conexao->StartTransaction();
  pessoas.ApplyUpdates(0);
  itens.ApplyUpdates(0);
  EXPECT_EQ(pessoas.ChangeCount(), 1);  // cleared only by the commit
  // The second connection doesn't see the uncommitted rows. Commit makes them visible and clears
  // the pending changes of both datasets.
  EXPECT_EQ(ContaLinhas(*outra, "PESSOAS"), 0);
  conexao->Commit();
  EXPECT_EQ(pessoas.ChangeCount(), 0);
  EXPECT_EQ(itens.ChangeCount(), 0);
  EXPECT_EQ(ContaLinhas(*outra, "PESSOAS"), 1);
  EXPECT_EQ(ContaLinhas(*outra, "ITENS"), 1);
}

TEST_F(DataSetTest, TextoDoUsuarioVaiComoParametro) {
  // Joined into the SQL text, the quote would end the literal and the rest would run as
  // statements. The name is also part of the key, so the later delete has to bind it in its
  // condition as well.
  const QString nome = "x'); DROP TABLE PESSOAS; --";
  NovaPessoa(nome, 1);
  pessoas.ApplyUpdates(0);
  pessoas.Edit();
  pessoas.FieldByName("PESO").SetAsFloat(3);
  pessoas.Post();
  pessoas.Delete();
  pessoas.ApplyUpdates(0);
  EXPECT_EQ(ContaLinhas(*conexao, "PESSOAS"), 0);
}

// Uses TEST rather than TEST_F because no database is needed: the path doesn't exist, and a failed
// Open must leave the connection closed.
TEST(ConexaoTest, BaseInexistenteFalhaComMensagem) {
  TSQLConnection conexao;
  conexao.Params = {"Database=/nao/existe/base.fdb", "User_Name=SYSDBA"};
  EXPECT_THROW(conexao.Open(), EDatabaseError);
  EXPECT_FALSE(conexao.Connected());
}

}  // namespace

// A NOT NULL text column whose empty text is a value: '' is written, read back,
// searched, updated by and deleted by; the other text columns keep '' as NULL.
TEST_F(DataSetTest, TextoVazioMantidoSoOndePedido) {
  TClientDataSet rotulos("pTableRotulos");
  rotulos.Connection = conexao.get();
  rotulos.CommandText = "ROTULOS";
  rotulos.AddIndex("Primario", {"GRUPO", "NOME"}, ixPrimary);
  // Asked for by field and before Open. GRUPO is not named, so the same empty text counts as
  // missing there and Post refuses it.
  rotulos.MantemTextoVazio("NOME");
  rotulos.Open();
  rotulos.Append();
  rotulos.FieldByName("GRUPO").SetAsString("G1");
  rotulos.FieldByName("NOME").SetAsString("");
  EXPECT_FALSE(rotulos.FieldByName("NOME").IsNull());
  rotulos.Post();
  rotulos.Append();
  rotulos.FieldByName("GRUPO").SetAsString("");  // not kept: NULL, refused as required
  rotulos.FieldByName("NOME").SetAsString("x");
  try {
    rotulos.Post();
    ADD_FAILURE() << "empty GRUPO accepted";
  } catch (const EDBClient& erro) {
    EXPECT_EQ(erro.ErrorCode(), CodigoValorRequerido);
  }
  rotulos.Cancel();
  rotulos.ApplyUpdates(0);
  QSqlQuery q(conexao->Banco());
  // Comparing with '' in SQL is never true for a null, so a count of 1 shows that an empty text
  // was really stored.
  ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM ROTULOS WHERE GRUPO = 'G1' AND NOME = ''") && q.next());
  EXPECT_EQ(q.value(0).toInt(), 1);

  rotulos.Close();
  rotulos.Open();
  TClientDataSet clone("clone");
  clone.CloneCursor(rotulos);
  // The clone was never told to keep empty text in NOME, so finding the row through it shows that
  // it takes this from its source. The loop also leaves rotulos on the row edited next.
  for (TClientDataSet* ds : {&rotulos, &clone}) {
    ASSERT_TRUE(ds->Locate({"GRUPO", "NOME"}, {"G1", ""})) << ds->Name.toStdString();
    EXPECT_FALSE(ds->FieldByName("NOME").IsNull());
  }
  rotulos.Edit();
  rotulos.FieldByName("GRUPO").SetAsString("G2");
  rotulos.Post();
  rotulos.ApplyUpdates(0);  // found by its original key, empty NOME included
  ASSERT_TRUE(q.exec("SELECT GRUPO FROM ROTULOS WHERE NOME = ''") && q.next());
  EXPECT_EQ(q.value(0).toString(), "G2");
  // The key to look for is now "G2": after a successful apply the new values become the original
  // ones. Searching by "G1" would delete nothing.
  rotulos.Delete();
  rotulos.ApplyUpdates(0);
  EXPECT_EQ(ContaLinhas(*conexao, "ROTULOS"), 0);
}
