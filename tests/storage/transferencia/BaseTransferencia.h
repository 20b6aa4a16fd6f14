#pragma once

#include <QFile>

#include "../exames/BaseExames.h"
#include "Numbers.h"
#include "TSerializacaoDeExame.h"
#include "TestEnv.h"

// UTF-16LE text built apart from the exam file writer.
inline QByteArray U16(const QString& texto) {
  QByteArray bytes;
  for (const QChar c : texto) {
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
    bytes.append(static_cast<char>(c.unicode() >> 8));
  }
  return bytes;
}

inline const char* const TabelasDoExame[9] = {"PACIENTES",   "EXAMES",         "ERGOMETRIAS",
                                              "REGISTROS",   "REGISTROSPRESSAO", "REGISTROSRITMO",
                                              "RITMO",       "AMOSTRASGAS",    "DICOMDATA"};

// A stored exam opened as the console opens one, exported and imported.
class BaseTransferencia : public BaseExames {
 protected:
  void InserePacienteEm(int numero, const QString& nome, const QDate& nascimento) {
    Executa("INSERT INTO PACIENTES (NOME, DATANASCIMENTO, NUMERO, SEXO) VALUES (?, ?, ?, 'Feminino')",
            {nome, nascimento, numero});
    while (dm.ProximoNumeroPaciente() < numero) {
    }
  }
  void AbreExame(int paciente, int exame) {
    Recarrega(paciente);
    ASSERT_TRUE(dm.pTableExames.Locate("NUMEROEXAME", exame));
    dm.AbreTabelasDoExame();
  }
  QString NovoArquivo() const { return TestEnv::NovaPasta() + "/exame.tcp"; }
  // Runs the export (0) or import (1), noting the progress told and whether it went through.
  void Roda(int operacao, const QString& caminho) {
    TSerializacaoDeExame s(operacao, dm);
    progresso.clear();
    s.Progresso = [this](int p) { progresso << p; };
    dm.Protege(nullptr, [&] { s.Executa(caminho); });
    sucesso = s.Sucesso;
  }
  QList<int> progresso;
  bool sucesso = false;
  QByteArray Le(const QString& caminho) {
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }
  void Grava(const QString& caminho, const QByteArray& bytes) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  // Rows of the nine tables.
  QList<int> Contagens() {
    QList<int> c;
    for (const char* tabela : TabelasDoExame) c << Conta(QString("SELECT COUNT(*) FROM %1").arg(tabela));
    return c;
  }
  // The patient and exam numbering sequences.
  QList<int> Sequencias() {
    return {Conta("SELECT GEN_ID(NUMERO_PROXIMO_PACIENTE, 0) FROM RDB$DATABASE"),
            Conta("SELECT GEN_ID(NUMERO_PROXIMO_EXAME, 0) FROM RDB$DATABASE")};
  }
  // Nothing pending in the nine datasets and the exam tables closed.
  void SemPendencias() {
    for (TClientDataSet* ds : {&dm.pTablePacientes, &dm.pTableExames}) {
      EXPECT_EQ(ds->ChangeCount(), 0) << ds->Name.toStdString();
      EXPECT_EQ(ds->State(), TDataSetState::dsBrowse) << ds->Name.toStdString();
    }
    for (TClientDataSet* ds : {&dm.pTableErgometrias, &dm.pTableRegistros, &dm.pTableRegistrosPressao,
                               &dm.pTableRegRitmo, &dm.pTableRitmo, &dm.pTableAmostrasGas, &dm.pTableDICOMData})
      EXPECT_FALSE(ds->Active()) << ds->Name.toStdString();
  }
  // A small exam of patient 1 with number 40 and known values.
  void ExameConhecido(const QString& nome, const QDate& nascimento, int ritmos, int paciente = 1) {
    InserePacienteEm(paciente, nome, nascimento);
    InsereExame(paciente, 40, ritmos);
    Executa("UPDATE ERGOMETRIAS SET CV = -1, PESO = 72.5, LAUDO = ?, DURACAODAPROVA = '00:12:30' WHERE NUMEROEXAME = 40",
            {QByteArray("abc")});
    Executa("UPDATE REGISTROS SET NOTA = ?, AMOSTRAS = ?, MEDIAS = ?, CORES = ?, DATAHORA = ? WHERE NUMEROEXAME = 40",
            {QString("a;b\nc"), QByteArray(3 * 4400, '\x11'), QByteArray(3 * 480, '\x22'), QByteArray(52, '\x33'),
             QDateTime(QDate(2015, 6, 15), QTime(10, 20, 30))});
    Executa("UPDATE RITMO SET RITMO_1 = ?, MEDIA_1 = ? WHERE NUMEROEXAME = 40",
            {QByteArray(4400, '\x44'), QByteArray(480, '\x55')});
    AbreExame(paciente, 40);
  }
  // Exports that exam and leaves the patient and the exam open.
  QString ExportaExameConhecido(const QString& nome, const QDate& nascimento, int ritmos, int paciente = 1) {
    ExameConhecido(nome, nascimento, ritmos, paciente);
    const QString caminho = NovoArquivo();
    if (ritmos > 0) respostas.Responde(IDYES);
    Roda(0, caminho);
    respostas.Limpa();
    return caminho;
  }
  // Starts over on a fresh database.
  void TrocaDeBase() {
    dm.FechaBaseDeDados();
    GravaDBCLocal(NovaBaseVoran());
    ASSERT_TRUE(dm.IniciaBaseDeDados());
  }
};
