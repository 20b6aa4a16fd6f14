/*
 * Drives the dialog that asks what to do when the patient of an imported exam already exists, with
 * no database involved. Some tests act on the form directly, others run exec() and act on it from
 * a zero-delay timer. The outcome is read through GetEscolha and GetNovoNome: the choice follows
 * the radio buttons at once, while the name stays empty until Ok accepts the dialog.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "frmResolucaoDeConflitoDePaciente.h"

namespace {

TEST(ConflitoDePacienteTest, FormaComoODesenho) {
  TfrmResolucaoDeConflitoDePaciente d(nullptr, "Maria Silva");
  EXPECT_EQ(d.windowTitle(), "Resolução de Conflitos");
  EXPECT_EQ(d.size(), QSize(326, 234));
  EXPECT_EQ(d.Label1->text(), "O paciente do exame sendo importado já existe na base de dados");
  EXPECT_EQ(d.GroupBox1->title(), "Selecione uma opção");
  EXPECT_EQ(d.pRadioButtonRelacionarAoExistente->text(), "Relacionar o exame ao paciente existente");
  EXPECT_EQ(d.pRadioButtonAlteraNomeDoPaciente->text(), "Alterar o nome do paciente");
  EXPECT_EQ(d.Ok->text(), "&Ok");
  EXPECT_EQ(d.Cancelar->text(), "&Cancelar");
  EXPECT_EQ(d.Ok->geometry(), QRect(16, 189, 75, 25));
  EXPECT_EQ(d.Cancelar->geometry(), QRect(238, 189, 75, 25));
  EXPECT_EQ(d.EditNovoNomePaciente->text(), "Maria Silva");
  EXPECT_FALSE(d.EditNovoNomePaciente->isEnabled());
  EXPECT_TRUE(d.pRadioButtonRelacionarAoExistente->isChecked());
  EXPECT_EQ(d.GetEscolha(), 0);
  // The box already shows the proposed name, yet the getter returns nothing because the dialog was
  // not accepted.
  EXPECT_EQ(d.GetNovoNome(), "");
}

TEST(ConflitoDePacienteTest, OkSemMexerEscolheVincularComONomeProposto) {
  TfrmResolucaoDeConflitoDePaciente d(nullptr, "Maria Silva");
  // exec() blocks, so the click is queued beforehand and fires inside the dialog's own event loop.
  QTimer::singleShot(0, &d, [&d] { QTest::mouseClick(d.Ok, Qt::LeftButton); });
  EXPECT_EQ(d.exec(), QDialog::Accepted);
  EXPECT_EQ(d.GetEscolha(), 0);
  EXPECT_EQ(d.GetNovoNome(), "Maria Silva");
}

TEST(ConflitoDePacienteTest, VoltarAoPrimeiroBotaoDesligaACaixaEGuardaOTexto) {
  TfrmResolucaoDeConflitoDePaciente d(nullptr, "Maria Silva");
  d.show();
  QTest::mouseClick(d.pRadioButtonAlteraNomeDoPaciente, Qt::LeftButton);
  EXPECT_EQ(d.GetEscolha(), 1);
  EXPECT_TRUE(d.EditNovoNomePaciente->isEnabled());
  // With the proposal selected, the typed text replaces it instead of being added to it.
  d.EditNovoNomePaciente->selectAll();
  QTest::keyClicks(d.EditNovoNomePaciente, "Maria S. Souza");
  QTest::mouseClick(d.pRadioButtonRelacionarAoExistente, Qt::LeftButton);
  EXPECT_EQ(d.GetEscolha(), 0);
  EXPECT_FALSE(d.EditNovoNomePaciente->isEnabled());
  EXPECT_FALSE(d.pRadioButtonAlteraNomeDoPaciente->isChecked());
  EXPECT_EQ(d.EditNovoNomePaciente->text(), "Maria S. Souza");
}

TEST(ConflitoDePacienteTest, EnterEEscNaoRespondemEFecharECancelar) {
  TfrmResolucaoDeConflitoDePaciente d(nullptr, "Maria Silva");
  QTimer::singleShot(0, &d, [&d] {
    QTest::keyClick(&d, Qt::Key_Return);
    QTest::keyClick(&d, Qt::Key_Escape);
    // Still visible after both keys, so it is close() that ends exec() with Rejected.
    EXPECT_TRUE(d.isVisible());
    d.close();
  });
  EXPECT_EQ(d.exec(), QDialog::Rejected);
  EXPECT_EQ(d.GetNovoNome(), "");
  QTimer::singleShot(0, &d, [&d] { QTest::mouseClick(d.Cancelar, Qt::LeftButton); });
  EXPECT_EQ(d.exec(), QDialog::Rejected);
}

}  // namespace
