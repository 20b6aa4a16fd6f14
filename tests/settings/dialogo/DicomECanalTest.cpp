#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include "Dialogs.h"
#include "DvlDcm.h"
#include "PeersDicom.h"
#include "TAmostraCor.h"
#include "frmDialogoConfigCanal.h"
#include "TelaDialogoTeste.h"
#include "frmDialogoConfigGerais.h"
#include "frmModuleServerConfig.h"

namespace {

// The settings dialog shown on its DICOM page, without a database.
class DicomConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    dvlDcmDefineTempos({1, 1, 1});
    dlg = std::make_unique<TpFrmDialogoConfigGerais>(nullptr, "Teste " + QUuid::createUuid().toString(QUuid::Id128),
                                                     std::make_shared<TelaDialogoTeste>());
    dlg->CarregaConfiguracoes();
    dlg->show();
    QApplication::setActiveWindow(dlg.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    dlg->pPageControlConfig->setCurrentWidget(dlg->pTabSheetConfigDicom);
  }
  void TearDown() override {
    dlg.reset();
    dvlDcmDefineTempos({});
  }
  // Types the server's texts into the worklist group's edits.
  void Servidor(const QString& endereco, const QString& porta) {
    for (auto [edit, texto] : {std::pair{dlg->pEditServidorWorklist, endereco}, {dlg->pEditPortaServidorWorklist, porta},
                               {dlg->pEditLocalAEWorklist, QString("VORAN")},
                               {dlg->pEditCalledAEWorklist, QString("ARQUIVO")}}) {
      edit->clear();
      QTest::keyClicks(edit, texto);
    }
  }
  void Testa() { QTest::mouseClick(dlg->pButtonTestarWorklist, Qt::LeftButton); }
  bool Online() const { return !dlg->pLabelOnWorklist->isHidden() && dlg->pLabelOffWorklist->isHidden(); }
  bool Offline() const { return dlg->pLabelOnWorklist->isHidden() && !dlg->pLabelOffWorklist->isHidden(); }

  RespondedorFila respostas;
  std::unique_ptr<TpFrmDialogoConfigGerais> dlg;
};

TEST_F(DicomConfig, TesteDoServidorPeloEco) {
  EXPECT_TRUE(dlg->pLabelOnWorklist->isHidden());
  EXPECT_TRUE(dlg->pLabelOffWorklist->isHidden());
  ServidorArmazenamento scp;
  Servidor("127.0.0.1", QString::number(scp.Porta()));
  Testa();
  EXPECT_TRUE(Online());
  EXPECT_TRUE(dlg->pLabelOnEnvio->isHidden());  // the other server's labels stay as they were
  scp.Para();
  Testa();
  EXPECT_TRUE(Offline());
  // A listener that never answers is given up within the time-outs.
  OuvinteMudo mudo;
  Servidor("127.0.0.1", QString::number(mudo.Porta()));
  Testa();
  EXPECT_TRUE(Offline());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
}

TEST_F(DicomConfig, PortaVaziaOuNaoNumerica) {
  ServidorArmazenamento scp;
  Servidor("127.0.0.1", QString::number(scp.Porta()));
  Testa();
  ASSERT_TRUE(Online());
  // No port: offline without any connection.
  dlg->pEditPortaServidorWorklist->clear();
  Testa();
  EXPECT_TRUE(Offline());
  Servidor("127.0.0.1", QString::number(scp.Porta()));
  Testa();
  ASSERT_TRUE(Online());
  Servidor("127.0.0.1", "10x4");
  Testa();
  EXPECT_EQ(respostas.Perguntas().size(), 1);
  EXPECT_TRUE(respostas.Textos().value(0).contains("10x4"));
  EXPECT_TRUE(Online());  // the labels are left as they were
  // The send group runs the same test on its own edits.
  dlg->pEditServidorEnvio->setText("127.0.0.1");
  dlg->pEditPortaServidorEnvio->setText(QString::number(scp.Porta()));
  dlg->pEditLocalAEEnvio->setText("VORAN");
  dlg->pEditCalledAEEnvio->setText("ARQUIVO");
  QTest::mouseClick(dlg->pButtonTestarEnvio, Qt::LeftButton);
  EXPECT_FALSE(dlg->pLabelOnEnvio->isHidden());
}

TEST_F(DicomConfig, ShiftF11AbreAModalidade) {
  TpFrmModuleServerConfig modalidade;
  pFrmModuleServerConfig = &modalidade;
  dlg->DCM_MODALITY = "ECG";
  dlg->AssociarWorklist = true;
  dlg->DialogoAlterado = false;
  int aberturas = 0;
  // The modal dialog is answered from the event loop it runs.
  const auto responde = [&](bool ok, const QString& modalidadeNova) {
    QTimer::singleShot(0, &modalidade, [&, ok, modalidadeNova] {
      ++aberturas;
      EXPECT_EQ(modalidade.pDcmModality->text(), QString::fromLatin1(dlg->DCM_MODALITY));
      EXPECT_EQ(modalidade.pCheckBoxAssociarWorklist->isChecked(), static_cast<bool>(dlg->AssociarWorklist));
      EXPECT_EQ(modalidade.pos(), QPoint(dlg->x() + modalidade.width() / 2, dlg->y() + modalidade.height() / 2));
      modalidade.pDcmModality->setText(modalidadeNova);
      modalidade.pCheckBoxAssociarWorklist->setChecked(false);
      QTest::mouseClick(ok ? modalidade.Button1 : modalidade.Button2, Qt::LeftButton);
    });
  };
  for (const Qt::KeyboardModifiers teclas : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::ControlModifier | Qt::ShiftModifier})
    QTest::keyClick(dlg->pPageControlConfig, Qt::Key_F11, teclas);
  EXPECT_EQ(aberturas, 0);
  responde(false, "XA");
  QTest::keyClick(dlg->pPageControlConfig, Qt::Key_F11, Qt::ShiftModifier);
  EXPECT_EQ(aberturas, 1);
  EXPECT_EQ(dlg->DCM_MODALITY, "ECG");
  EXPECT_TRUE(dlg->AssociarWorklist);
  EXPECT_FALSE(dlg->DialogoAlterado);
  responde(true, "XA");
  QApplication::setActiveWindow(dlg.get());  // back from the modal dialog
  QTest::keyClick(dlg->pPageControlConfig, Qt::Key_F11, Qt::ShiftModifier);
  EXPECT_EQ(aberturas, 2);
  EXPECT_EQ(dlg->DCM_MODALITY, "XA");
  EXPECT_FALSE(dlg->AssociarWorklist);
  EXPECT_TRUE(dlg->DialogoAlterado);
  // The loader shows the association in the modality dialog too.
  dlg->CarregaConfiguracoes();
  EXPECT_TRUE(modalidade.pCheckBoxAssociarWorklist->isChecked());
}

TEST(DialogoConfigCanal, CoresEscolhidasECancelar) {
  QWidget principal;
  principal.setGeometry(100, 50, 1000, 800);
  TpFrmDialogoConfigCanal canal(&principal);
  EXPECT_EQ(canal.windowTitle(), "Canal DI");
  EXPECT_EQ(canal.pos(), QPoint(principal.frameGeometry().left() + principal.frameGeometry().width() / 2 -
                                    canal.width() / 2,
                                principal.frameGeometry().top() + principal.frameGeometry().height() / 2 -
                                    canal.height() / 2));
  EXPECT_EQ(canal.pComboBoxSensibilidade->count(), 3);
  EXPECT_EQ(canal.pComboBoxSensibilidade->itemText(2), "20 mm/mV");
  EXPECT_EQ(canal.pShapeCorTracadoPapel->Cor(), clBlack);
  canal.pShapeCorTracadoTela->DefineCor(clLime);
  RespondedorFila respostas;
  RespostaTeste cancelada;
  cancelada.aceito = false;
  cancelada.cor = clRed;
  RespostaTeste azul;
  azul.cor = clBlue;
  respostas.Responde(cancelada);
  respostas.Responde(azul);
  QTest::mouseClick(canal.pBotaoAlterarCorTela, Qt::LeftButton);
  EXPECT_EQ(canal.pShapeCorTracadoTela->Cor(), clLime);
  QTest::mouseClick(canal.pBotaoAlterarCorPapel, Qt::LeftButton);
  EXPECT_EQ(canal.pShapeCorTracadoPapel->Cor(), clBlue);
  ASSERT_EQ(respostas.Perguntas().size(), 2);
  EXPECT_EQ(respostas.Perguntas()[0].cor, clLime);  // preset with the shape's colour
  EXPECT_EQ(respostas.Perguntas()[1].cor, clBlack);
  QTimer::singleShot(0, &canal, [&canal] { QTest::mouseClick(canal.pBotaoCancelar, Qt::LeftButton); });
  EXPECT_EQ(canal.exec(), QDialog::Rejected);
  QTimer::singleShot(0, &canal, [&canal] { QTest::keyClick(&canal, Qt::Key_Return); });
  EXPECT_EQ(canal.exec(), QDialog::Accepted);
}
}  // namespace
