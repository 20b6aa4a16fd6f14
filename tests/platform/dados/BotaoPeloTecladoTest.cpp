#include <gtest/gtest.h>

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "Espera.h"
#include "TDBEdit.h"

namespace {

// A dialog whose edit does its work only when the focus leaves it, as the forms' weight or speed
// fields do: "x" is refused there (the focus is put back), anything else is taken. "Calcular" comes
// first in the focus order, as a form's tool button does; OK is the default button unless told;
// "Cancelar" carries the cancel mark.
class Janela : public QDialog {
 public:
  explicit Janela(bool okPadrao = true) {
    auto* linha = new QHBoxLayout(this);
    linha->addWidget(&edit);
    linha->addWidget(&calcula);
    linha->addWidget(&ok);
    linha->addWidget(&cancela);
    ok.setDefault(okPadrao);
    MarcaBotaoCancelar(&cancela);
    connect(&calcula, &QPushButton::clicked, this, [this] { Passos << "Calcular"; });
    connect(&ok, &QPushButton::clicked, this, [this] { Passos << "OK"; });
    connect(&cancela, &QPushButton::clicked, this, [this] { Passos << "Cancelar"; });
    edit.installEventFilter(this);
    BotoesTomamOFoco();
  }
  // The edit loses the focus as it goes: nothing is written down by then.
  ~Janela() override { edit.removeEventFilter(this); }
  QLineEdit edit;
  QPushButton calcula{"C&alcular"}, ok{"&OK"}, cancela{"&Cancelar"};
  QStringList Passos;

 protected:
  bool eventFilter(QObject* alvo, QEvent* evento) override {
    if (alvo == &edit && evento->type() == QEvent::FocusOut) {
      if (FocoNoBotaoCancelar()) {
        Passos << "deixado para Cancelar";
      } else if (edit.text() == "x") {
        Passos << "recusado";
        edit.setFocus();
      } else {
        Passos << "deixado " + edit.text();
      }
    }
    return QDialog::eventFilter(alvo, evento);
  }
};

}  // namespace

// OK pressed by its mnemonic or by Enter (the default button) with the focus in the edit: the edit's
// exit work runs first, as for a click, and a refusal there stops the press with the focus kept in the
// edit. "Cancelar" by its mnemonic is left for as a click leaves for it: nothing is written.
TEST(BotaoPeloTeclado, SaidaDoCampoAntesDoBotaoEARecusaParaOBotao) {
  const struct {
    const char* texto;
    Qt::Key tecla;
    Qt::KeyboardModifiers modificadores;
    QStringList passos;
  } casos[] = {
      {"1", Qt::Key_O, Qt::AltModifier, {"deixado 1", "OK"}},
      {"x", Qt::Key_O, Qt::AltModifier, {"recusado"}},
      {"1", Qt::Key_Return, Qt::NoModifier, {"deixado 1", "OK"}},
      {"x", Qt::Key_Return, Qt::NoModifier, {"recusado"}},
      {"x", Qt::Key_C, Qt::AltModifier, {"deixado para Cancelar", "Cancelar"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.texto) + ", " + QKeySequence(c.tecla | c.modificadores).toString().toStdString());
    Janela janela;
    janela.show();
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    janela.edit.setFocus();
    QTest::keyClicks(&janela.edit, c.texto);
    QTest::keyClick(&janela.edit, c.tecla, c.modificadores);
    // A mnemonic holds its button down and clicks it a moment later.
    EsperaAte([&] { return !janela.ok.isDown() && !janela.cancela.isDown(); }, 5000);
    EXPECT_EQ(janela.Passos.join(" / ").toStdString(), c.passos.join(" / ").toStdString());
    if (c.passos.last() == "recusado") {
      EXPECT_TRUE(janela.edit.hasFocus());
    }
  }
}

// Enter presses the button the form names as default, or the focused button, never one Qt would take
// for a default (the first in the focus order, or the last one focused): with no default named, Enter
// in the edit presses nothing, before and after the focus went through "Calcular".
TEST(BotaoPeloTeclado, EnterSoNoBotaoNomeadoOuFocado) {
  enum class Foco { Edit, EditAposCalcular, Cancelar };
  const struct {
    bool okPadrao;
    Foco foco;
    QStringList passos;
  } casos[] = {
      {false, Foco::Edit, {}},
      {false, Foco::EditAposCalcular, {"deixado 1"}},
      {false, Foco::Cancelar, {"deixado para Cancelar", "Cancelar"}},
      {true, Foco::Edit, {"deixado 1", "OK"}},
      {true, Foco::EditAposCalcular, {"deixado 1", "deixado 1", "OK"}},
      {true, Foco::Cancelar, {"deixado para Cancelar", "Cancelar"}},
  };
  const char* const nomes[] = {"edit", "edit after Calcular", "Cancelar"};
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.okPadrao ? "OK named, " : "none named, ") + nomes[static_cast<int>(c.foco)]);
    Janela janela(c.okPadrao);
    janela.show();
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    janela.edit.setFocus();
    QTest::keyClicks(&janela.edit, "1");
    QWidget* alvo = &janela.edit;
    if (c.foco == Foco::EditAposCalcular) {
      janela.calcula.setFocus(Qt::TabFocusReason);
      janela.edit.setFocus(Qt::BacktabFocusReason);
    } else if (c.foco == Foco::Cancelar) {
      janela.cancela.setFocus(Qt::TabFocusReason);
      alvo = &janela.cancela;
    }
    ASSERT_TRUE(alvo->hasFocus());
    QTest::keyClick(alvo, Qt::Key_Return);
    EXPECT_EQ(janela.Passos.join(" / ").toStdString(), c.passos.join(" / ").toStdString());
  }
}
