/*
 * Checks that rhythm strips saved through TRegistrosRitmo get the right fields, samples, note
 * length and number. The fixture opens a new base with one patient and exams 12 and 11, then opens
 * the exam tables. A strip goes to the exam that is current when it is saved, so tests that care
 * pick the exam first. It stays pending in the table until ApplyUpdates, and only then can SQL see
 * it. The sampling rate is set outside the strip and must be chosen before the strip is built.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QPlainTextEdit>
#include <QtEndian>
#include <memory>

#include "../AmbienteBase.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "TRegistrosRitmo.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "frmMensagemErro.h"

namespace {

class RegistrosRitmoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UsaTaxa(300);
    GravaDBCLocal(NovaBaseVoran());
    ASSERT_TRUE(dm.IniciaBaseDeDados());
    dm.pTablePacientes.Append();
    dm.pTablePacientes.FieldByName("NOME").SetAsString("Paciente Faixas");
    dm.pTablePacientes.FieldByName("DATANASCIMENTO").SetValue(QDate(1960, 3, 1));
    dm.pTablePacientes.Post();
    for (int numero : {12, 11}) NovoExame(numero);
    dm.AbreTabelasDoExame();
  }

  void NovoExame(int numero) {
    dm.pTableExames.Append();
    dm.pTableExames.FieldByName("NUMEROEXAME").SetAsInteger(numero);
    dm.pTableExames.FieldByName("TIPOEXAME").SetAsString("ERGOMETRIA");
    dm.pTableExames.Post();
    dm.pTableExames.ApplyUpdates(0);
  }

  // Moving the exam table is enough to switch strips, since the strip table follows the current
  // exam.
  void VaiParaExame(int numero) { ASSERT_TRUE(dm.pTableExames.Locate("NUMEROEXAME", numero)); }

  // Stores a strip with the given note and returns its NUMEROREGISTRO.
  int Grava(const QString& nota = {}) {
    TRegistrosRitmo faixa;
    faixa.NOTA = nota;
    faixa.Grava();
    // Grava leaves the table on the strip just stored, so its number is read from the current row.
    return dm.pTableRegRitmo.FieldByName("NUMEROREGISTRO").AsInteger();
  }

  // Closes every database error report shown while it lives, keeping their texts.
  std::unique_ptr<RoteiroModal> FechaRelatorios(QStringList& textos) {
    // The list is held by reference, so the caller declares it before the returned script and it
    // outlives the script.
    const auto fecha = [this, &textos](QWidget*) {
      textos << dm.pFrmMensagemErro()->pMemoMensagem->toPlainText();
      dm.pFrmMensagemErro()->done(QDialog::Rejected);
    };
    // Eight closings are scripted, so up to eight reports can be taken during one test.
    return std::make_unique<RoteiroModal>(QList<std::function<void(QWidget*)>>(8, fecha));
  }

  QVariantList Linha(const QString& sql) {
    const auto linhas = dm.pDatabaseTolvex->Consulta(sql, {});
    return linhas.isEmpty() ? QVariantList() : linhas.first();
  }

  RespondedorFila respostas;
  TpDataModuleTolvex dm;
};

TEST_F(RegistrosRitmoTest, GravaOsCamposEAsAmostrasDoExameAtual) {
  struct Caso {
    int taxa, amostras;
  };
  VaiParaExame(11);
  int numero = 0;
  // The sample count grows with the rate: 4400 / 600 and 2200 / 300 are both about 7.33.
  for (const Caso caso : {Caso{600, 4400}, Caso{300, 2200}}) {
    SCOPED_TRACE(caso.taxa);
    UsaTaxa(caso.taxa);
    // The strip takes its size when it is built, so the rate is set just before, and the size is
    // checked before Grava runs.
    TRegistrosRitmo faixa;
    ASSERT_EQ(faixa.AMOSTRA.size(), static_cast<std::size_t>(caso.amostras));
    EXPECT_TRUE(faixa.NOTA.isEmpty());
    faixa.FC = 142;
    faixa.CANALRITMO = 11;
    faixa.SENSIBILIDADE = 2;
    faixa.MINUTOS = 9;
    faixa.SEGUNDOS = 41;
    faixa.FASE = 30;
    faixa.NOTA = "Extrassístole ventricular isolada";
    faixa.FILTRO60HZ = 1;
    faixa.FILTROMUSCULAR = 0;
    // Even places hold i and odd places hold -i, so place 7 holds -7. The largest value, 4399,
    // fits in 16 bits. The cast to int comes before the minus because size_t is unsigned.
    for (std::size_t i = 0; i < faixa.AMOSTRA.size(); ++i)
      faixa.AMOSTRA[i] = static_cast<int16_t>(i % 2 ? -static_cast<int>(i) : static_cast<int>(i));
    faixa.Grava();
    // Follows the number the strip should get: 1 in the first pass, 2 in the second.
    ++numero;
    EXPECT_EQ(dm.pTableRegRitmo.State(), TDataSetState::dsBrowse);
    // The count is 1 in the second pass too, because the first strip was applied at the end of its
    // pass.
    EXPECT_EQ(dm.pTableRegRitmo.ChangeCount(), 1) << "pending until the exam is saved";
    dm.pTableRegRitmo.ApplyUpdates(0);

    const QVariantList linha =
        Linha(QString("SELECT NUMEROEXAME, FC, CANALRITMO, SENSIBILIDADE, MINUTOS, SEGUNDOS,"
                      " FASE, NOTA, FILTRO60HZ, FILTROMUSCULAR, AMOSTRA FROM REGISTROSRITMO"
                      " WHERE NUMEROREGISTRO = %1")
                  .arg(numero));
    ASSERT_EQ(linha.size(), 11);
    EXPECT_EQ(linha[0].toInt(), 11);
    EXPECT_EQ(linha[1].toInt(), 142);
    EXPECT_EQ(linha[2].toInt(), 11);
    EXPECT_EQ(linha[3].toInt(), 2);
    EXPECT_EQ(linha[4].toInt(), 9);
    EXPECT_EQ(linha[5].toInt(), 41);
    EXPECT_EQ(linha[6].toInt(), 30);
    EXPECT_EQ(linha[7].toString(), "Extrassístole ventricular isolada");
    EXPECT_EQ(linha[8].toInt(), 1);
    EXPECT_EQ(linha[9].toInt(), 0);
    const QByteArray bytes = linha[10].toByteArray();
    // Two bytes per sample: 4400 samples make 8800 bytes.
    ASSERT_EQ(bytes.size(), 2 * caso.amostras);
    // Samples are stored low byte first, so they are read that way whatever the machine. Place 7
    // starts at byte 14 and shows that the sign is kept.
    EXPECT_EQ(qFromLittleEndian<int16_t>(bytes.constData() + 2 * 7), -7);
    EXPECT_EQ(qFromLittleEndian<int16_t>(bytes.constData() + 2 * (caso.amostras - 2)), caso.amostras - 2);
  }
  UsaTaxa(300);
}

TEST_F(RegistrosRitmoTest, NotaCortadaEmSessentaCaracteresTambemNoObjeto) {
  // The piece has 20 characters including its last space, so three make exactly 60. The kept text
  // ends in a space, which must not be trimmed.
  const QString sessenta = QString("ST infradesnivelado ").repeated(3);
  ASSERT_EQ(sessenta.size(), 60);
  struct Caso {
    QString nota, gravada;
  };
  for (const Caso& caso : {Caso{sessenta, sessenta}, Caso{sessenta + "X", sessenta}, Caso{"", ""}}) {
    TRegistrosRitmo faixa;
    faixa.NOTA = caso.nota;
    faixa.Grava();
    // With 61 characters the object's own note is cut too, so object and row agree after saving.
    EXPECT_EQ(faixa.NOTA, caso.gravada);
    EXPECT_EQ(dm.pTableRegRitmo.FieldByName("NOTA").AsString(), caso.gravada);
  }
  dm.pTableRegRitmo.ApplyUpdates(0);
  EXPECT_EQ(Linha("SELECT NOTA FROM REGISTROSRITMO WHERE NUMEROREGISTRO = 2").value(0).toString(), sessenta);
}

TEST_F(RegistrosRitmoTest, NumeracaoPorExameSegueOMaiorNumeroMesmoAposExclusao) {
  QStringList erros;
  // An error such as a repeated key would be closed and noted here, and the last check demands
  // that there were none.
  const auto roteiro = FechaRelatorios(erros);
  VaiParaExame(12);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(Grava(), k);
  dm.pTableRegRitmo.ApplyUpdates(0);

  VaiParaExame(11);
  EXPECT_EQ(Grava(), 1) << "other exams' strips do not count";
  EXPECT_EQ(Grava(), 2);

  // Deleting an early strip, applied or still pending, must not make the next number collide.
  VaiParaExame(12);
  ASSERT_TRUE(dm.pTableRegRitmo.Locate("NUMEROREGISTRO", 2));
  dm.pTableRegRitmo.Delete();
  dm.pTableRegRitmo.ApplyUpdates(0);
  // Strips 1, 3 and 4 remain, so counting rows would give 4, which is taken; the highest number
  // plus one gives 5.
  EXPECT_EQ(Grava(), 5);
  ASSERT_TRUE(dm.pTableRegRitmo.Locate("NUMEROREGISTRO", 1));
  dm.pTableRegRitmo.Delete();
  EXPECT_EQ(Grava(), 6);
  dm.pTableRegRitmo.ApplyUpdates(0);
  // Six numbers were given and strips 1 and 2 deleted, which leaves four rows with 6 as the
  // highest.
  EXPECT_EQ(Linha("SELECT COUNT(*), MAX(NUMEROREGISTRO) FROM REGISTROSRITMO WHERE NUMEROEXAME = 12"),
            (QVariantList{4, 6}));
  EXPECT_EQ(Linha("SELECT COUNT(*) FROM REGISTROSRITMO WHERE NUMEROEXAME = 11").value(0).toInt(), 2);
  EXPECT_TRUE(erros.isEmpty()) << erros.join("\n").toStdString();
}

TEST_F(RegistrosRitmoTest, FalhaDaBaseERelatadaComAUnidade) {
  dm.FechaTabelasDoExame();
  QStringList textos;
  const auto roteiro = FechaRelatorios(textos);
  TRegistrosRitmo faixa;
  // With the exam tables closed the save fails, and the failure shows as one report, not as an
  // exception to the caller.
  faixa.Grava();
  ASSERT_EQ(textos.size(), 1);
  EXPECT_TRUE(textos[0].contains("Tabela : REGISTROSRITMO")) << textos[0].toStdString();
  EXPECT_TRUE(textos[0].contains("Arquivo : TRegRitmo")) << textos[0].toStdString();
}

}  // namespace
