#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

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
