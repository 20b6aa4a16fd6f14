/*
 * Imports exam files and checks what reaches the database, what is refused and how a patient
 * conflict is settled. Most tests export a known exam, switch to a fresh database or alter the
 * stored patient, and then call Roda with operation 1. Refusals are judged by the message shown,
 * by row counts equal to those taken before and often by the numbering sequences and
 * SemPendencias. Conflict tests hand RoteiroModal one function for each dialog expected, so its
 * count tells whether the dialog appeared.
 */
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <limits>

#include "BaseTransferencia.h"
#include "frmProgresso.h"
#include "frmResolucaoDeConflitoDePaciente.h"

namespace {

class ImportacaoTest : public BaseTransferencia {
 protected:
  // Rows of one exam's table in key order, with the numbers that tie them blanked.
  QList<QVariantList> LinhasSemNumeros(int t, int exame) {
    // ORDER BY takes column positions here. A fixed order is needed because the lists are compared
    // row by row, and SQL promises none without it.
    const QString ordem = t == 3 ? "2, 3" : t == 1 || t == 2 || t == 8 ? "1" : "2";
    auto linhas = dm.pDatabaseTolvex->Consulta(
        QString("SELECT * FROM %1 WHERE NUMEROEXAME = ? ORDER BY %2").arg(TabelasDoExame[t], ordem), {exame});
    for (QVariantList& linha : linhas) {
      // Column 0 is blanked in each table and column 2 in EXAMES as well, since the import gives
      // new exam and patient numbers and the rest must match exactly.
      linha[0] = QVariant();
      if (t == 1) linha[2] = QVariant();
    }
    return linhas;
  }
  QVariantList PacienteSemNumero(int numero) {
    // An unknown number yields an empty list, which the guard below keeps from being indexed.
    QVariantList linha =
        dm.pDatabaseTolvex->Consulta("SELECT * FROM PACIENTES WHERE NUMERO = ?", {numero}).value(0);
    if (!linha.isEmpty()) linha[2] = QVariant();
    return linha;
  }
  static TfrmResolucaoDeConflitoDePaciente* Dialogo(QWidget* w) {
    // Another kind of window gives null and a recorded failure, so callers must test the result.
    // EXPECT is used because ASSERT cannot return from a function that has a value to give.
    auto* d = dynamic_cast<TfrmResolucaoDeConflitoDePaciente*>(w);
    EXPECT_NE(d, nullptr);
    return d;
  }
  // The conflict dialog answered: choice, name typed (when renaming) and OK or Cancel.
  static std::function<void(QWidget*)> Responde(int escolha, const QString& nome = {}, bool ok = true) {
    // Captures by copy, because the function runs later, when the dialog opens and the arguments
    // are gone.
    return [=](QWidget* w) {
      TfrmResolucaoDeConflitoDePaciente* d = Dialogo(w);
      if (!d) return;
      // Choice 0 needs no click, as the dialog starts with that option checked.
      if (escolha == 1) {
        d->pRadioButtonAlteraNomeDoPaciente->click();
        d->EditNovoNomePaciente->setText(nome);
      }
      (ok ? d->Ok : d->Cancelar)->click();
    };
  }
  // The file's patient "MARIA SILVA" born 01/02/1960 meets the stored "Maria Silva".
  QString ConflitoMaria() {
    // The file keeps the capitals it was exported with while the stored name changes afterwards,
    // so the two meet only if the comparison ignores case.
    const QString caminho = ExportaExameConhecido("MARIA SILVA", QDate(1960, 2, 1), 1);
    Executa("UPDATE PACIENTES SET NOME = 'Maria Silva' WHERE NUMERO = 1");
    dm.FechaTabelasDoExame();
    // The update went straight to the database, so the patient is reloaded before the import looks
    // at the dataset.
    Recarrega(1);
    return caminho;
  }
};

TEST_F(ImportacaoTest, ExameVaiParaOutraBaseComNumerosNovos) {
  const QString caminho = ExportaExameConhecido("Maria Silva", QDate(1960, 2, 1), 2, 77);
  QList<QList<QVariantList>> origem;
  // The source rows are read now because TrocaDeBase closes this database. Table t is kept at
  // position t - 1, as the patient is held apart.
  for (int t = 1; t < 9; ++t) origem << LinhasSemNumeros(t, 40);
  const QVariantList pacienteOrigem = PacienteSemNumero(77);

  TrocaDeBase();
  // A stored exam holds the number the sequence gives next.
  const int tomado = Conta("SELECT GEN_ID(NUMERO_PROXIMO_EXAME, 0) + 1 FROM RDB$DATABASE");
  InserePacienteEm(5, "Outro", QDate(1950, 1, 1));
  InsereExame(5, tomado, 1);
  const int linhasDoTomado = LinhasDoExame(tomado);
  Recarrega(5);
  const FormatoLocal antes = Formato();

  Roda(1, caminho);
  EXPECT_EQ(respostas.Textos(), QStringList{"Importacao realizada com sucesso."});
  EXPECT_EQ(respostas.Perguntas().value(0).titulo, "Importação de exames");
  EXPECT_EQ(progresso, (QList<int>{11, 22, 33, 44, 55, 66, 77, 88, 100}));
  EXPECT_EQ(Formato().SeparadorDecimal, antes.SeparadorDecimal);
  EXPECT_EQ(Formato().SeparadorMilhar, antes.SeparadorMilhar);

  const int paciente = Conta("SELECT NUMERO FROM PACIENTES WHERE NOME = 'Maria Silva'");
  EXPECT_NE(paciente, 77);
  EXPECT_EQ(PacienteSemNumero(paciente), pacienteOrigem);
  const int exame = Conta("SELECT NUMEROEXAME FROM EXAMES WHERE NUMEROPACIENTE = ?", {paciente});
  // The number next in line belongs to the exam of patient 5, so the import has to pass over it;
  // the 40 of the file is not reused either.
  EXPECT_NE(exame, tomado);
  EXPECT_NE(exame, 40);
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM EXAMES WHERE NUMEROPACIENTE = ?", {paciente}), 1);
  for (int t = 1; t < 9; ++t) EXPECT_EQ(LinhasSemNumeros(t, exame), origem[t - 1]) << TabelasDoExame[t];
  // The exam that held the number neither gained nor lost rows.
  EXPECT_EQ(LinhasDoExame(tomado), linhasDoTomado);
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM RITMO WHERE NUMEROEXAME = ?", {exame}), 2);
  SemPendencias();
  // The import leaves the patient dataset on the patient it brought in.
  EXPECT_EQ(dm.pTablePacientes.FieldByName("NUMERO").AsInteger(), paciente);
}

TEST_F(ImportacaoTest, ArquivoRecusadoNaoMudaABase) {
  const QString caminho = ExportaExameConhecido("Maria Silva", QDate(1960, 2, 1), 1);
  const QByteArray original = Le(caminho);
  // A field with no value: the name, length 0 and nothing between the last two separators.
  const QByteArray sem = U16("ID_RESPONSAVEL;0;;");
  ASSERT_EQ(original.count(sem), 1);
  QByteArray exames9 = original;
  // The block's field count goes down together with the field removed, so the block stays
  // consistent. Nine fields are accepted at the end of this test, while eight are refused in the
  // loop.
  exames9.replace(U16("Tabela1;10;"), U16("Tabela1;9;")).replace(sem, {});
  QByteArray exames8 = exames9;
  exames8.replace(U16("Tabela1;9;"), U16("Tabela1;8;")).replace(U16("CRM;0;;"), {});
  QByteArray amostras = original;
  const qsizetype a = amostras.indexOf(U16("AMOSTRAS;13200;"));
  ASSERT_GT(a, 0);
  // The original 13200 bytes are 3 times 4400, and 4401 is no multiple of that. Being odd, 4401
  // needs a padding byte, hence the 4402 written; the block stays readable and only the length is
  // wrong.
  amostras.replace(a, U16("AMOSTRAS;13200;").size() + 13200, U16("AMOSTRAS;4401;") + QByteArray(4402, '\1'));
  // One block more than the header counts: the count of one table lowered, or a copy of the last block.
  ASSERT_EQ(original.count(U16("tabela 4:1;")), 1);
  // The copy matters: replace changes the array it is called on, and original serves the other
  // cases.
  const QByteArray contagemMenor = QByteArray(original).replace(U16("tabela 4:1;"), U16("tabela 4:0;"));
  const qsizetype ultimo = original.lastIndexOf(U16("\n\n\nTabela"));
  ASSERT_GT(ultimo, 0);
  // Repeats everything from the last block header to the end, so the file has one block more than
  // the header announces.
  const QByteArray blocoAMais = original + original.mid(ultimo);
  const QString sobra =
      "\nArquivo inválido. O arquivo contém dados depois do último bloco contado no cabeçalho.";
  const QString versao = "Formato do arquivo de importação diferente do formato aceito por essa versão do Tolvex.";
  // Each case spoils one thing in a good file. The two bad PESO lengths fail differently:
  // 99999999999 does not fit a 32-bit integer, while 400000000 does but runs past the end of the
  // data. With table 8 counted as 2, the reader looks for a second block and finds only white
  // space.
  const struct {
    const char* nome;
    QByteArray arquivo;
    QString mensagem;
    QString titulo;
  } casos[] = {
      {"2.0", QByteArray(original).replace(U16("2.3;"), U16("2.0;")), versao, "Erro na Importação"},
      {"2.10", QByteArray(original).replace(U16("2.3;"), U16("2.10;")), versao, "Erro na Importação"},
      {"8 campos em EXAMES", exames8,
       "1 tabelas com defeito:\n\nErro encontrado na tabela 'Tabela1' (a 2a do arquivo).\n\nNumero de campos para a "
       "tabela 'Exames' está incorreto. Encontrados '8' campos quando se esperava '10' campos.",
       "Erro na Importação"},
      {"AMOSTRAS de 4401 bytes", amostras,
       "1 tabelas com defeito:\n\nErro encontrado na tabela 'Tabela3' (a 4a do arquivo).\n\nTabela Registros: O "
       "tamanho do campo 'AMOSTRAS' não corresponde ao conteúdo esperado.",
       "Erro na Importação"},
      {"tamanho enorme", QByteArray(original).replace(U16("PESO;4;"), U16("PESO;99999999999;")),
       "'99999999999' não é um valor inteiro válido", "Voran"},
      {"tamanho alem dos dados", QByteArray(original).replace(U16("PESO;4;"), U16("PESO;400000000;")),
       "leNumeroDeCaracteres: Final do arquivo encontrado precocemente.", "Voran"},
      {"falta um bloco", QByteArray(original).replace(U16("tabela 8:1;"), U16("tabela 8:2;")) + U16(" \n\t "),
       "leAteSeparador: Final do arquivo encontrado precocemente.", "Voran"},
      {"contagem um abaixo das linhas", contagemMenor, sobra, "Erro na Importação"},
      {"bloco a mais depois do ultimo", blocoAMais, sobra, "Erro na Importação"},
      {"texto depois do ultimo bloco", original + U16("\r\nx;"), sobra, "Erro na Importação"},
  };
  // A fresh database has no Maria Silva, so a refusal comes from the file and not from a patient
  // conflict.
  TrocaDeBase();
  const QList<int> antes = Contagens();
  const QList<int> numeros = Sequencias();
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    respostas.Limpa();
    const QString arquivo = NovoArquivo();
    Grava(arquivo, caso.arquivo);
    Roda(1, arquivo);
    EXPECT_EQ(respostas.Textos(), QStringList{caso.mensagem});
    // Cases marked Voran have only their message checked, not the title.
    if (caso.titulo != "Voran") {
      EXPECT_EQ(respostas.Perguntas().value(0).titulo, caso.titulo);
    }
    EXPECT_EQ(Contagens(), antes);
    // A refused file must not use up a patient or exam number either.
    EXPECT_EQ(Sequencias(), numeros);
    SemPendencias();
  }
  // One field fewer in EXAMES: the missing column keeps its new-row value. White space after the last
  // block is no data.
  respostas.Limpa();
  const QString arquivo = NovoArquivo();
  Grava(arquivo, exames9 + U16(" \r\n\t"));
  Roda(1, arquivo);
  EXPECT_EQ(respostas.Textos(), QStringList{"Importacao realizada com sucesso."});
  // Index 1 is EXAMES. The counts taken before the loop still serve, as each refusal left them
  // unchanged.
  EXPECT_EQ(Contagens()[1], antes[1] + 1);
}

// The value of one field of the file replaced by another text (the field's
// name preceded by the separator or line feed that starts it).
QByteArray TrocaValor(QByteArray arquivo, const QString& campo, const QString& texto) {
  // The separator before the name is part of the search, since HORA alone would also match the end
  // of DATAHORA. A block's first field follows a line feed instead, hence the second attempt. Only
  // the first occurrence is changed, so with two strips just the first is touched.
  qsizetype i = arquivo.indexOf(U16(";" + campo + ";"));
  if (i < 0) i = arquivo.indexOf(U16("\n" + campo + ";"));
  EXPECT_GE(i, 0) << campo.toStdString();
  // Skips the leading mark and the separator after the name, two bytes each, to land on the
  // length.
  const qsizetype inicio = i + U16(campo).size() + 4;
  const qsizetype fimTamanho = arquivo.indexOf(U16(";"), inicio);
  const int tamanho = QString::fromUtf16(reinterpret_cast<const char16_t*>(arquivo.constData() + inicio),
                                         (fimTamanho - inicio) / 2)
                          .toInt();
  const QByteArray novo = U16(QString::number(texto.size()) + ";" + texto);
  // Replaces the length, its separator and the value at two bytes per character, so it suits text
  // fields and not blobs. For NOME, '11;Maria Silva' takes 28 bytes and becomes '10;Paciente 1'
  // with 26; the separator that closes the field is kept.
  return arquivo.replace(inicio, fimTamanho + 2 + 2 * tamanho - inicio, novo);
}

TEST_F(ImportacaoTest, TextosDosCamposConvertidosOuRecusados) {
  const QString caminho = ExportaExameConhecido("Maria Silva", QDate(1960, 2, 1), 2);
  const QByteArray original = Le(caminho);
  // The cases mark the edges of each conversion. Integers stop at 32 bits: -2147483648 is stored
  // and 2147483648 refused. An exponent is accepted in the decimal PESO (1e2 gives 100) but not in
  // the integer PAS. Times and dates need two digits in each part, and times take no fraction or
  // AM mark.
  const struct {
    const char* tabela;
    const char* campo;
    QString texto;
    QVariant guardado;           // null: the file is refused
    bool chaveRepetida = false;  // refused for a duplicate key
  } casos[] = {
      {"EXAMES", "HORA", "08:47:12", QTime(8, 47, 12)},
      {"EXAMES", "HORA", "25:00:00", {}},
      {"EXAMES", "HORA", "abc", {}},
      {"EXAMES", "HORA", "8:47:12", {}},
      {"EXAMES", "HORA", "08:47:12.500", {}},
      {"EXAMES", "HORA", "08:47:12 AM", {}},
      {"AMOSTRASGAS", "TEMPOMINUTOS", "00:03:15", QTime(0, 3, 15)},
      {"AMOSTRASGAS", "TEMPOMINUTOS", "00:61:00", {}},
      {"REGISTROSPRESSAO", "PAS", "135", 135},
      {"REGISTROSPRESSAO", "PAS", "-2147483648", std::numeric_limits<int>::min()},
      {"REGISTROSPRESSAO", "PAS", "99999999999", {}},
      {"REGISTROSPRESSAO", "PAS", "2147483648", {}},
      {"REGISTROSPRESSAO", "PAS", "12,7", {}},
      {"REGISTROSPRESSAO", "PAS", "1e3", {}},
      {"ERGOMETRIAS", "PESO", "72,25", 72.25},
      {"ERGOMETRIAS", "PESO", "1e2", 100.0},
      {"ERGOMETRIAS", "PESO", "nan", {}},
      {"ERGOMETRIAS", "PESO", "inf", {}},
      {"ERGOMETRIAS", "PESO", "-inf", {}},
      {"EXAMES", "DATA", "31/02/2015", {}},
      {"EXAMES", "DATA", "15/6/2015", {}},
      {"REGISTROS", "DATAHORA", "16/06/2015 07:08:09", QDateTime(QDate(2015, 6, 16), QTime(7, 8, 9))},
      {"REGISTROS", "DATAHORA", "16/06/2015 7:08:09", {}},
      // The first strip takes the second one's number: the file is refused for its duplicate key.
      {"RITMO", "NUMEROAMOSTRA", "2", {}, true},
      {"RITMO", "NUMEROAMOSTRA", "3", 3},
  };
  TrocaDeBase();
  // Numbers the patient names, so that files accepted into the same database do not meet an
  // earlier patient and open the conflict dialog.
  int paciente = 0;
  for (const auto& caso : casos) {
    SCOPED_TRACE(QString("%1.%2 = '%3'").arg(caso.tabela, caso.campo, caso.texto).toStdString());
    respostas.Limpa();
    const QList<int> antes = Contagens();
    const QList<int> numeros = Sequencias();
    const QString arquivo = NovoArquivo();
    Grava(arquivo, TrocaValor(TrocaValor(original, "NOME", QString("Paciente %1").arg(++paciente)),
                              caso.campo, caso.texto));
    Roda(1, arquivo);
    SemPendencias();
    if (caso.guardado.isNull()) {
      ASSERT_EQ(respostas.Textos().size(), 1);
      if (caso.chaveRepetida) {
        EXPECT_EQ(respostas.Textos()[0],
                  "Falha na importação. Violação de chaves. A importação será interrompida.");
      } else {
        // The message must quote the rejected text and end with the field's name, so the user can
        // find it in the file.
        EXPECT_TRUE(respostas.Textos()[0].contains("'" + caso.texto + "'"))
            << respostas.Textos()[0].toStdString();
        EXPECT_TRUE(respostas.Textos()[0].endsWith(caso.campo)) << respostas.Textos()[0].toStdString();
      }
      EXPECT_EQ(Contagens(), antes);
      EXPECT_EQ(Sequencias(), numeros);
      continue;
    }
    EXPECT_EQ(respostas.Textos(), QStringList{"Importacao realizada com sucesso."});
    // Exam numbers grow within this database, so the highest is the exam just imported.
    const int exame = Conta("SELECT MAX(NUMEROEXAME) FROM EXAMES");
    // Descending order puts the changed strip first: with strips 3 and 2 stored, the query gives
    // 3.
    const QVariant lido = dm.pDatabaseTolvex
                              ->Consulta(QString("SELECT %1 FROM %2 WHERE NUMEROEXAME = ? ORDER BY %1 DESC")
                                             .arg(caso.campo, caso.tabela),
                                         {exame})
                              .value(0)
                              .value(0);
    EXPECT_EQ(lido, caso.guardado);
  }
}

TEST_F(ImportacaoTest, FalhaNoUltimoRitmoDeixaTudoComoEstava) {
  const QString caminho = ExportaExameConhecido("Maria Silva", QDate(1960, 2, 1), 3);
  TrocaDeBase();
  // Strips 1 and 2 go in and the third fails, so the error comes after rows of the same exam were
  // already sent.
  FalhaEm("RITMO", "INSERT", "NEW.NUMEROAMOSTRA = 3");
  const QList<int> antes = Contagens();
  const int proximoPaciente = Conta("SELECT GEN_ID(NUMERO_PROXIMO_PACIENTE, 0) FROM RDB$DATABASE");
  Roda(1, caminho);
  EXPECT_EQ(respostas.Textos(),
            QStringList{"Falha na importação. Erro inesperado. A importação será interrompida."});
  EXPECT_EQ(respostas.Perguntas().value(0).titulo, "Importação - ERRO");
  EXPECT_EQ(Contagens(), antes);
  // Firebird sequences stand outside transactions, so a rollback alone would not return a number
  // already drawn.
  EXPECT_EQ(Conta("SELECT GEN_ID(NUMERO_PROXIMO_PACIENTE, 0) FROM RDB$DATABASE"), proximoPaciente);
  SemPendencias();
  // The dataset in memory must drop the patient too, not just the database.
  EXPECT_TRUE(dm.pTablePacientes.IsEmpty());
  // The same file goes in once the failure is gone.
  RetiraFalha("RITMO");
  respostas.Limpa();
  Roda(1, caminho);
  EXPECT_EQ(respostas.Textos(), QStringList{"Importacao realizada com sucesso."});
  // Index 6 is RITMO: the three strips, with nothing left behind by the failed attempt to get in
  // the way.
  EXPECT_EQ(Contagens()[6], 3);
}

TEST_F(ImportacaoTest, ExameComAlteracoesPendentesRecusaAImportacao) {
  const QString caminho = ExportaExameConhecido("Maria Silva", QDate(1960, 2, 1), 0);
  dm.pTableErgometrias.Edit();
  dm.pTableErgometrias.FieldByName("PESO").SetAsFloat(80);
  // Post keeps the edit in the dataset's change log and does not send it to the database, so it
  // counts as one pending change.
  dm.pTableErgometrias.Post();
  const QList<int> antes = Contagens();
  Roda(1, caminho);
  EXPECT_EQ(respostas.Textos(), QStringList{"Salve ou feche o exame atual antes de importar um exame."});
  EXPECT_EQ(respostas.Perguntas().value(0).titulo, "Atenção!");
  EXPECT_EQ(Contagens(), antes);
  EXPECT_EQ(dm.pTableErgometrias.ChangeCount(), 1);
  // The refusal must not discard what the user typed.
  EXPECT_EQ(dm.pTableErgometrias.FieldByName("PESO").AsFloat(), 80);
}

TEST_F(ImportacaoTest, ArquivoInexistente) {
  Roda(1, TestEnv::NovaPasta() + "/nao.tcp");
  EXPECT_EQ(respostas.Textos(), QStringList{"Arquivo para importação não encontrado."});
  EXPECT_EQ(respostas.Perguntas().value(0).titulo, "Importação - ERRO");
}

TEST_F(ImportacaoTest, VincularAoPacienteExistente) {
  const QString caminho = ConflitoMaria();
  const QList<int> antes = Contagens();
  RoteiroModal roteiro({Responde(0)});
  Roda(1, caminho);
  EXPECT_EQ(roteiro.Executados(), 1);
  EXPECT_EQ(respostas.Textos(), QStringList{"Importacao realizada com sucesso."});
  EXPECT_EQ(Contagens()[0], antes[0]);
  // Exam 40, already stored, plus the imported one; no exam may be left tied to patient 0, as
  // checked next.
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM EXAMES WHERE NUMEROPACIENTE = 1"), 2);
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM EXAMES WHERE NUMEROPACIENTE = 0"), 0);
  SemPendencias();
}

// The progress form, on top of every window, steps aside for the conflict dialog and the closing
// notice and comes back where it was, not where it places itself when first shown.
TEST_F(ImportacaoTest, FormaDeProgressoSaiDaFrenteEVoltaOndeEstava) {
  const QString caminho = ConflitoMaria();
  QWidget principal;
  principal.setGeometry(100, 100, 800, 600);
  principal.show();
  TpFrmProgresso forma(&principal);
  pFrmProgresso = &forma;
  // Declared after the form and so destroyed before it: the global pointer is cleared while the
  // form still exists, even if the test ends early.
  const auto restaura = qScopeGuard([] { pFrmProgresso = nullptr; });
  forma.show();
  // Moves the form away from where it first placed itself, so that coming back to its initial
  // place would show as a difference.
  forma.move(forma.pos() + QPoint(-70, 150));
  const QPoint lugar = forma.pos();
  // Starts as true so that the check below fails if the dialog never opens.
  bool vistaNoConflito = true;
  const auto responde = Responde(0);
  // Looks at the form while the dialog is up, then answers it; afterwards would be too late, as
  // the form is back by then.
  RoteiroModal roteiro({[&](QWidget* w) {
    vistaNoConflito = forma.isVisible();
    responde(w);
  }});
  Roda(1, caminho);
  EXPECT_EQ(roteiro.Executados(), 1);
  EXPECT_EQ(respostas.Textos(), QStringList{"Importacao realizada com sucesso."});
  EXPECT_FALSE(vistaNoConflito);
  EXPECT_TRUE(forma.isVisible());
  EXPECT_EQ(forma.pos(), lugar);
}

TEST_F(ImportacaoTest, RenomearParaNomeLivreCriaPaciente) {
  const QString caminho = ConflitoMaria();
  const QList<int> antes = Contagens();
  RoteiroModal roteiro({Responde(1, "Maria Silva Souza")});
  Roda(1, caminho);
  EXPECT_EQ(respostas.Textos(), QStringList{"Importacao realizada com sucesso."});
  EXPECT_EQ(Contagens()[0], antes[0] + 1);
  const int novo = Conta("SELECT NUMERO FROM PACIENTES WHERE NOME = 'Maria Silva Souza'");
  // Patient 1 keeps the original name and exam, while the renamed patient gets a number of its
  // own.
  EXPECT_GT(novo, 1);
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM EXAMES WHERE NUMEROPACIENTE = ?", {novo}), 1);
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM EXAMES WHERE NUMEROPACIENTE = 1"), 1);
}

TEST_F(ImportacaoTest, RecusasDoConflitoCancelamASemMudarABase) {
  const QString cancelada = "A importação foi cancelada.";
  const QString tomado =
      "O novo nome escolhido para o paciente também causa conflito com os pacientes da base. Tentar resolver "
      "novamente?";
  const QString caminho = ConflitoMaria();
  const QList<int> antes = Contagens();
  // Each case lists the dialog answers, the message box buttons and the texts expected in order. A
  // name differing only in case still counts as taken; No cancels at once, while Yes opens the
  // dialog again.
  const struct {
    const char* nome;
    QList<std::function<void(QWidget*)>> passos;
    QList<int> botoes;
    QStringList textos;
  } casos[] = {
      {"cancelar", {Responde(0, {}, false)}, {}, {cancelada}},
      {"nome tomado e nao", {Responde(1, "maria silva")}, {IDNO}, {tomado, cancelada}},
      {"nome tomado, sim e cancelar", {Responde(1, "MARIA SILVA"), Responde(1, {}, false)}, {IDYES}, {tomado, cancelada}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    respostas.Limpa();
    // Queued before the import, because the message box takes its answer while Roda is running.
    for (int b : caso.botoes) respostas.Responde(b);
    Recarrega(1);
    RoteiroModal roteiro(caso.passos);
    Roda(1, caminho);
    // Equal counts show that the dialog came back exactly as often as the case foresees: twice
    // after Yes, once otherwise.
    EXPECT_EQ(roteiro.Executados(), caso.passos.size());
    EXPECT_EQ(respostas.Textos(), caso.textos);
    EXPECT_EQ(respostas.Perguntas().last().titulo, "Importação - Cancelando...");
    EXPECT_EQ(Contagens(), antes);
    SemPendencias();
  }
}

TEST_F(ImportacaoTest, OutraFalhaDoPacienteNaoAbreODialogo) {
  const QString caminho = ExportaExameConhecido("Maria Silva", QDate(1960, 2, 1), 0);
  TrocaDeBase();
  // Each patient insert fails for a reason other than a duplicate, so the import must report an
  // error and not offer to resolve a conflict.
  FalhaEm("PACIENTES", "INSERT");
  const QList<int> antes = Contagens();
  // The answer is there only to catch a dialog opened by mistake; the count of 0 shows it was not
  // used.
  RoteiroModal roteiro({Responde(0)});
  Roda(1, caminho);
  EXPECT_EQ(roteiro.Executados(), 0);
  EXPECT_EQ(respostas.Textos(),
            QStringList{"Falha na importação. Erro inesperado. A importação será interrompida."});
  EXPECT_EQ(Contagens(), antes);
  SemPendencias();
}

TEST_F(ImportacaoTest, PacienteGravadoPorOutraEstacaoAbreODialogoAoAplicar) {
  const QString caminho = ExportaExameConhecido("Maria Silva", QDate(1960, 2, 1), 0);
  TrocaDeBase();
  // Stored after the patients were read: only the database knows it.
  InserePacienteEm(3, "Maria Silva", QDate(1960, 2, 1));
  // There is no reload before the import, on which the case depends: the patient dataset does not
  // show the clash, and it comes up only when the insert is applied.
  RoteiroModal roteiro({Responde(0)});
  Roda(1, caminho);
  EXPECT_EQ(roteiro.Executados(), 1);
  EXPECT_EQ(respostas.Textos(), QStringList{"Importacao realizada com sucesso."});
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM PACIENTES"), 1);
  // The new exam is tied to the patient the other station stored, and no second Maria Silva is
  // created.
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM EXAMES WHERE NUMEROPACIENTE = 3"), 1);
}

}  // namespace
