#include <gtest/gtest.h>

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "Numbers.h"
#include "TEntradaNumerica.h"

namespace {
// A form whose number edit counts the times the focus left it.
struct FormularioNumero : QDialog {
  FormularioNumero() {
    auto* l = new QVBoxLayout(this);
    numero = new QLineEdit(this);
    outro = new QLineEdit(this);
    l->addWidget(numero);
    l->addWidget(outro);
    entrada = new TEntradaNumerica(numero);
    entrada->AoSair = [this] { ++saidas; };
    show();
    activateWindow();
    numero->setFocus();
  }
  QLineEdit* numero = nullptr;
  QLineEdit* outro = nullptr;
  TEntradaNumerica* entrada = nullptr;
  int saidas = 0;
};
}  // namespace

// Leaving the edit for another control runs the handler; the form hidden or destroyed with the edit
// focused does not (the form's handler must not run on a form being destroyed).
TEST(EntradaNumerica, SaidaSoQuandoOFocoVaiAOutroControle) {
  int saidasAoDestruir = -1;
  {
    auto formulario = std::make_unique<FormularioNumero>();
    ASSERT_TRUE(QTest::qWaitForWindowActive(formulario.get()));
    ASSERT_TRUE(formulario->numero->hasFocus());
    formulario->outro->setFocus();
    EXPECT_EQ(formulario->saidas, 1);
    formulario->numero->setFocus();
    formulario->reject();
    EXPECT_EQ(formulario->saidas, 1);
  }
  {
    auto formulario = std::make_unique<FormularioNumero>();
    ASSERT_TRUE(QTest::qWaitForWindowActive(formulario.get()));
    ASSERT_TRUE(formulario->numero->hasFocus());
    saidasAoDestruir = 0;
    formulario->entrada->AoSair = [&saidasAoDestruir] { ++saidasAoDestruir; };
    formulario.reset();
  }
  EXPECT_EQ(saidasAoDestruir, 0);
}

// Text pasted with Ctrl+V over the whole text of a number edit limited to 5 characters is judged once,
// whole: a line break, tab or control character inside, or more than the edit holds, leaves the edit as
// it was (digits never joined, never cut); one trailing line break, as a copied cell carries, is dropped;
// the other characters go through the typed-key rule.
TEST(EntradaNumerica, ColagemJulgadaInteiraNoLimiteDoCampo) {
  const QString separador(Formato().SeparadorDecimal);
  const struct {
    const char* nome;
    QString colado;
    QString texto;  // the edit's text after the paste
  } casos[] = {
      {"20,000 digits", QString(20000, '1'), "12"},
      {"6 digits", "123456", "12"},
      {"a line break inside", "1\n5", "12"},
      {"a tab inside", "1\t5", "12"},
      {"control bytes inside",
       QString::fromLatin1("1\x01\x1b"
                           "5"),
       "12"},
      {"two trailing line breaks", "150\n\n", "12"},
      {"a cell's trailing line break", "150\n", "150"},
      {"a cell's trailing CR LF", "150\r\n", "150"},
      {"a number", "150", "150"},
      {"5 characters", "1.525", "1" + separador + "525"},
      {"a sign, dropped as typed", "-5", "5"},
  };
  FormularioNumero formulario;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&formulario));
  formulario.numero->setMaxLength(5);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    formulario.numero->setText("12");
    formulario.numero->selectAll();
    QGuiApplication::clipboard()->setText(c.colado);
    QTest::keyClick(formulario.numero, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(formulario.numero->text().toStdString(), c.texto.toStdString());
  }
  EXPECT_EQ(formulario.saidas, 0);
}
