#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <optional>

#include "ComboBoxSeriais.h"
#include "TestEnv.h"

namespace {

// Each test gets its own ports folder holding the given entries.
class ComboBoxSeriaisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pasta_ = TestEnv::NovaPasta() + "/portas";
    QDir().mkpath(pasta_);
    qputenv("VORAN_PORTAS", QFile::encodeName(pasta_));
  }
  void TearDown() override { qunsetenv("VORAN_PORTAS"); }

  void CriaPortas(const QStringList& nomes) {
    for (const QString& nome : nomes)
      ASSERT_EQ(::symlink("/dev/null", QFile::encodeName(pasta_ + "/" + nome).constData()), 0);
  }

  // The folder's own listing order, read independently of the code under test.
  QStringList OrdemDaPasta() const {
    QStringList nomes;
    DIR* dir = opendir(QFile::encodeName(pasta_).constData());
    while (const dirent* e = readdir(dir))
      if (e->d_name[0] != '.') nomes << QString::fromLocal8Bit(e->d_name);
    closedir(dir);
    return nomes;
  }

  static QStringList Itens(const QComboBox& caixa) {
    QStringList itens;
    for (int i = 0; i < caixa.count(); ++i) itens << caixa.itemText(i);
    return itens;
  }

  QString pasta_;
};

}  // namespace

TEST_F(ComboBoxSeriaisTest, WithoutPortsTheBoxIsEmptyAndSelectsNothing) {
  for (const QStringList& entradas : {QStringList{}, QStringList{"0"}}) {
    SCOPED_TRACE(entradas.join(",").toStdString());
    for (const QString& nome : QDir(pasta_).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
      QFile::remove(pasta_ + "/" + nome);
    CriaPortas(entradas);
    QWidget janela;
    TComboBoxSeriais caixa(&janela);
    EXPECT_EQ(caixa.count(), 0);
    EXPECT_EQ(caixa.GetSelectedPort(), -1);
    EXPECT_FALSE(caixa.SetSelectedPort(1));
    EXPECT_EQ(caixa.currentIndex(), -1);
  }
}

TEST_F(ComboBoxSeriaisTest, ItemsFollowTheFolderOrderWithoutZeroAndNothingSelected) {
  CriaPortas({"COM10", "COM3", "0", "COM1", "COM22", "COM2"});
  QWidget janela;
  TComboBoxSeriais caixa(&janela);
  QStringList esperado = OrdemDaPasta();
  esperado.removeAll("0");
  EXPECT_EQ(Itens(caixa), esperado);
  EXPECT_EQ(caixa.currentIndex(), -1);
  EXPECT_EQ(caixa.GetSelectedPort(), -1);
  EXPECT_EQ(caixa.parentWidget(), &janela);
  EXPECT_EQ(caixa.width(), 100);
  EXPECT_FALSE(caixa.isEditable()) << "the user can only pick an item";

  // Items put in before (as a form would) are replaced by the ports found.
  caixa.addItem("COM99");
  ::unlink(QFile::encodeName(pasta_ + "/COM22").constData());
  caixa.EnumeraSeriais();
  esperado.removeAll("COM22");
  EXPECT_EQ(Itens(caixa), esperado);
}

TEST(ComboBoxSeriais, PortNumberIsTheIntegerAfterTheFirstCOM) {
  const std::pair<const char*, std::optional<int>> casos[] = {
      {"COM12", 12},
      {"com3", 3},
      {"Com7", 7},
      {"COM", std::nullopt},
      {"COMX", std::nullopt},
      {"COM3A", std::nullopt},
      {"COM 3", std::nullopt},
      {"", std::nullopt},
      {"ttyUSB0", std::nullopt},
      {"xCOM5", 5},
      {"COM007", 7},
      {"COM99999999999", std::nullopt},
      {"COM-2", -2},
  };
  for (const auto& [texto, numero] : casos)
    EXPECT_EQ(TComboBoxSeriais::NumeroDaPorta(texto), numero) << texto;
}

TEST_F(ComboBoxSeriaisTest, SetSelectedPortTakesTheExactNumberAndClearsWhenAbsent) {
  CriaPortas({"COM10", "COM1", "COM3", "ttyUSB0"});
  TComboBoxSeriais caixa;
  QSignalSpy mudancas(&caixa, &TComboBoxSeriais::Change);
  for (const int porta : {1, 10, 3}) {
    ASSERT_TRUE(caixa.SetSelectedPort(porta));
    EXPECT_EQ(caixa.currentText(), "COM" + QString::number(porta));
    EXPECT_EQ(caixa.GetSelectedPort(), porta);
  }
  // A saved port that is no longer present leaves no selection.
  for (const int ausente : {7, 0, -1}) {
    caixa.SetSelectedPort(3);
    EXPECT_FALSE(caixa.SetSelectedPort(ausente)) << ausente;
    EXPECT_EQ(caixa.currentIndex(), -1);
    EXPECT_EQ(caixa.GetSelectedPort(), -1);
  }
  EXPECT_EQ(mudancas.count(), 0) << "selection in code is not a user's change";
}

TEST_F(ComboBoxSeriaisTest, AUsersPickFiresChangeAndIsReadBack) {
  CriaPortas({"COM4", "COM8", "ttyUSB0"});
  QWidget janela;
  TComboBoxSeriais caixa(&janela);
  janela.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
  QSignalSpy mudancas(&caixa, &TComboBoxSeriais::Change);
  const QStringList itens = Itens(caixa);

  auto numero = [&](int i) { return TComboBoxSeriais::NumeroDaPorta(itens[i]).value_or(-1); };

  // Keyboard: from no selection, each arrow press picks the next item.
  EXPECT_FALSE(caixa.SetSelectedPort(99));
  for (int i = 0; i < 2; ++i) {
    QTest::keyClick(&caixa, Qt::Key_Down);
    EXPECT_EQ(mudancas.count(), i + 1);
    EXPECT_EQ(caixa.currentIndex(), i);
    EXPECT_EQ(caixa.GetSelectedPort(), numero(i));
  }

  // Mouse: open the list and click each item.
  for (int i = 0; i < itens.size(); ++i) {
    SCOPED_TRACE(itens[i].toStdString());
    QTest::mouseClick(&caixa, Qt::LeftButton);
    QAbstractItemView* lista = caixa.view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lista->isVisible(); }, 2000));
    // The list ignores a release until a timer of its own, started at its opening, has fired: on a
    // busy machine that can be later than any fixed wait, so the item is clicked until the list takes it.
    const QRect onde = lista->visualRect(lista->model()->index(i, 0));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, onde.center());
          return QTest::qWaitFor([&] { return !lista->isVisible(); }, QApplication::doubleClickInterval() + 50);
        },
        20000));
    EXPECT_EQ(mudancas.count(), 3 + i);
    EXPECT_EQ(caixa.currentIndex(), i);
    EXPECT_EQ(caixa.GetSelectedPort(), numero(i));
  }
}
