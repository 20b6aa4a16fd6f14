/*
 * Drives the anamnesis window over a real patient database and checks what it computes, refuses
 * and stores. The fixture prepares one patient and one undated exam; each test shows the window,
 * types into its entries and ends it with done(1) for OK or with reject(). Message boxes are
 * normally caught by the scripted answers in respostas, which also keep their texts for checking.
 * The window edits the shared datasets of dm directly, so results are read from the current
 * records. The last test does the same for the signature picture in the responsible person's
 * editor.
 */
#include <QFocusEvent>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "BasePacientes.h"
#include "Dialogs.h"
#include "RespostaModal.h"
#include "ServicosBibliotecas.h"
#include "TDBComboBox.h"
#include "TDBImage.h"
#include "TDBLookupComboBox.h"
#include "Frmalteracaoresponsavel.h"
#include "frmAnamnese.h"

namespace {

// Stands in for the phrase libraries: it opens no window and notes each request, "1:" for the
// one-line kind and "2:" for the other, followed by the page asked for.
struct BibliotecasFalsas : TServicosBibliotecas {
  QStringList paginas;
  void AbreBiblioteca(Tipo tipo, const QString& pagina) override {
    paginas << QString(tipo == Tipo::UmaLinha ? "1:" : "2:") + pagina;
  }
};

class AnamneseTest : public BasePacientes {
 protected:
  void SetUp() override {
    BasePacientes::SetUp();
    // Counted back from today, so the age is 40 on whatever day the test runs.
    nascimento = QDate::currentDate().addYears(-40);
    InserePaciente(1, "Rui", nascimento, "Masculino");
    Recarrega();
    // The new exam is made for the patient the cursor is on, so this must come before NovoExame.
    dm.pTablePacientes.Locate("NUMERO", 1);
    ergometria.NovoExame();
    dm.pTableExames.Edit();
    // An empty date is what makes the window treat the exam as new and compute the age and the
    // predicted values when shown.
    dm.pTableExames.FieldByName("DATA").Clear();
    dm.pTableExames.Post();
    Executa("INSERT INTO RESPONSAVEIS (NOME, CRM, ID) VALUES ('Dr. Luz', '123', 7)");
    // The row was inserted by SQL, behind the back of the open dataset; reopening makes it visible
    // to the lookup.
    dm.pTableResponsaveis.Close();
    dm.pTableResponsaveis.Open();
    pServicosBibliotecas = &bibliotecas;
    console.modo = 10;
  }
  void TearDown() override {
    // The global pointer refers to a member of this fixture, so it is cleared before the fixture
    // goes away.
    pServicosBibliotecas = nullptr;
    BasePacientes::TearDown();
  }
  // Types a text as a user would and commits it, either with Return or by leaving the field. The
  // second way sends the focus event directly, so it works even when the window system gives the
  // window no focus.
  void Entra(QLineEdit* edit, const QString& texto, bool enter = true) {
    edit->clear();
    QTest::keyClicks(edit, texto);
    if (enter) {
      QTest::keyClick(edit, Qt::Key_Return);
    } else {
      QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
      QApplication::sendEvent(edit, &saida);
    }
  }
  TField& Ergo(const char* campo) { return dm.pTableErgometrias.FieldByName(campo); }

  QDate nascimento;
  BibliotecasFalsas bibliotecas;
  TpFrmAnamnese janela;
};

TEST_F(AnamneseTest, MostrarCalculaIdadeEPrevistos) {
  janela.ModoAquisicao = true;
  janela.show();
  EXPECT_EQ(dm.pTableExames.State(), TDataSetState::dsEdit);
  EXPECT_EQ(dm.pTableErgometrias.State(), TDataSetState::dsEdit);
  EXPECT_EQ(Ergo("IDADE").AsInteger(), 40);
  // 220 less the age of 40.
  EXPECT_EQ(Ergo("FCMAXPREV").AsInteger(), 180);
  EXPECT_EQ(dm.pTableExames.FieldByName("DATA").Value().toDate(), QDate::currentDate());
  EXPECT_FALSE(janela.pEditNumero->isReadOnly());
  EXPECT_FALSE(janela.AnamneseAlterada);
  // An exam with a date keeps its age and predicted maximum rate.
  janela.done(2);
  dm.pTableExames.Edit();
  dm.pTableExames.FieldByName("DATA").SetValue(QDate(2020, 1, 1));
  dm.pTableExames.Post();
  dm.pTableErgometrias.Edit();
  // The patient is 40 today, so a stored 33 shows whether the window recomputes the age of a dated
  // exam.
  Ergo("IDADE").SetAsInteger(33);
  dm.pTableErgometrias.Post();
  janela.ModoAquisicao = false;
  janela.show();
  EXPECT_EQ(Ergo("IDADE").AsInteger(), 33);
  EXPECT_TRUE(janela.pEditNumero->isReadOnly());
}

// An entry typed into a field at OK and the message it brings (none when accepted).
struct CasoEntrada {
  QLineEdit* TpFrmAnamnese::*edit;
  QString texto;
  QString mensagem;
};

TEST_F(AnamneseTest, FaixasDePesoEstaturaECVCI) {
  janela.show();
  const QString peso = "O Peso deve ter um valor entre 5 e 500 kg.";
  const QString estatura = "A Estatura deve ter um valor entre 50 e 300 cm.";
  // Both ends of the range are accepted, 5 and 500, and the nearest tenth outside is refused. The
  // order matters: the last two cases leave 175 cm and 72.5 kg in the record for the checks after
  // the loop.
  for (const CasoEntrada& caso : std::vector<CasoEntrada>{{&TpFrmAnamnese::pEditPeso, "5", ""},
                                            {&TpFrmAnamnese::pEditPeso, "500", ""},
                                            {&TpFrmAnamnese::pEditPeso, "4.9", peso},
                                            {&TpFrmAnamnese::pEditPeso, "500.1", peso},
                                            {&TpFrmAnamnese::pEditEstatura, "49.9", estatura},
                                            {&TpFrmAnamnese::pEditEstatura, "300.1", estatura},
                                            {&TpFrmAnamnese::pEditEstatura, "175", ""},
                                            {&TpFrmAnamnese::pEditPeso, "72.5", ""}}) {
    SCOPED_TRACE(caso.texto.toStdString());
    respostas.Limpa();
    Entra(janela.*caso.edit, caso.texto);
    EXPECT_EQ(respostas.Textos(), caso.mensagem.isEmpty() ? QStringList() : QStringList({caso.mensagem}));
    if (!caso.mensagem.isEmpty()) {
      EXPECT_EQ(respostas.Perguntas()[0].titulo, "Atenção!");
    }
  }
  // Typed with a point, shown with the decimal comma.
  EXPECT_EQ(janela.pEditPeso->text(), "72,5");
  EXPECT_DOUBLE_EQ(Ergo("PESO").AsFloat(), 72.5);
  EXPECT_NEAR(Ergo("IMC").AsFloat(), 72.5 / (1.75 * 1.75), 1e-4);
  // For a man of 40 and 175 cm: (0.04301 * 175 - 0.029 * 40 - 2.492) * 37.5 = 145.303. The weight
  // has no part in it.
  EXPECT_NEAR(Ergo("MVV").AsFloat(), 145.303, 1e-3);

  // CV and CI on OK.
  struct Litros {
    QString cv, ci;
    bool fecha;
  };
  // CI is compared with CV only when both are given: 3,0 over 2,0 is refused, but with CV empty
  // the same CI passes.
  for (const Litros& l : std::vector<Litros>{{"2,0", "3,0", false}, {"", "3,0", true}}) {
    respostas.Limpa();
    janela.show();
    janela.pEditCV->setText(l.cv);
    janela.pEditCI->setText(l.ci);
    janela.done(1);
    EXPECT_EQ(janela.isVisible(), !l.fecha);
    if (!l.fecha) {
      EXPECT_EQ(respostas.Textos(), QStringList({"CI não pode ser maior que CV."}));
      // Focus can be checked only if the window really became active, which not every platform
      // grants.
      EXPECT_TRUE(janela.pEditCV->hasFocus() || !janela.isActiveWindow());
    }
  }
}

// An ambient value that is not a number keeps the window open at OK with one message naming
// the entry, and the focus on it; numbers are written.
TEST_F(AnamneseTest, ValoresAmbientesInvalidosNomeadosNoOk) {
  const QString temperatura = "A Temperatura deve ter um valor numérico.";
  const QString umidade = "A Umidade deve ter um valor numérico.";
  const QString pressao = QString::fromUtf8("A Pressão deve ter um valor numérico inteiro.");
  for (const CasoEntrada& caso : std::vector<CasoEntrada>{{&TpFrmAnamnese::pEditTemperatura, "x2", temperatura},
                                            {&TpFrmAnamnese::pEditUmidade, "6o", umidade},
                                            {&TpFrmAnamnese::pEditPressao, "7a0", pressao},
                                            {&TpFrmAnamnese::pEditPressao, "700,5", pressao}}) {
    SCOPED_TRACE(caso.texto.toStdString());
    janela.show();
    QApplication::setActiveWindow(&janela);
    // Weight and height are filled in with valid values, so that the ambient entry is the only
    // thing OK can object to.
    Entra(janela.pEditPeso, "70");
    Entra(janela.pEditEstatura, "170");
    respostas.Limpa();
    (janela.*caso.edit)->setText(caso.texto);
    janela.done(1);
    EXPECT_TRUE(janela.isVisible());
    EXPECT_EQ(respostas.Textos(), QStringList({caso.mensagem}));
    EXPECT_TRUE((janela.*caso.edit)->hasFocus());
    (janela.*caso.edit)->clear();
  }
  respostas.Limpa();
  janela.pEditTemperatura->setText("23,5");
  janela.pEditUmidade->setText("60");
  janela.pEditPressao->setText("700");
  janela.done(1);
  EXPECT_FALSE(janela.isVisible());
  EXPECT_EQ(respostas.Textos(), QStringList());
  EXPECT_DOUBLE_EQ(Ergo("TEMPERATURA").AsFloat(), 23.5);
  EXPECT_EQ(Ergo("PRESSAO").AsInteger(), 700);
}

// A text that is not a number, left with Tab for the next entry, as a person does it with the
// real message box: one message, about that entry, whose last value comes back; the next entry,
// which the message box took the focus from, says nothing.
TEST_F(AnamneseTest, TextoInvalidoDaUmaSoMensagem) {
  janela.show();
  QApplication::setActiveWindow(&janela);
  Entra(janela.pEditPeso, "70");
  // Takes out the scripted answers so that the real QMessageBox opens; its stealing the focus is
  // what this test is about.
  InstalaRespondedor(nullptr);
  QStringList mensagens;
  {
    // The handler presses OK on the box. Equal texts in a row are noted once, so the list shows
    // which different messages appeared.
    const auto resposta = RespondeA<QMessageBox>([&](QMessageBox* caixa) {
      if (mensagens.isEmpty() || mensagens.last() != caixa->text()) mensagens << caixa->text();
      caixa->button(QMessageBox::Ok)->click();
    });
    janela.pEditPeso->setFocus();
    janela.pEditPeso->selectAll();
    QTest::keyClicks(janela.pEditPeso, "abc");
    QTest::keyClick(janela.pEditPeso, Qt::Key_Tab);
    // Still inside the block, while the handler lives, so that a late message from the next entry
    // would be caught too.
    QApplication::processEvents();
  }
  EXPECT_EQ(mensagens, QStringList({QStringLiteral("abc não é um valor válido!")}));
  EXPECT_EQ(janela.pEditPeso->text(), "70");
  EXPECT_DOUBLE_EQ(Ergo("PESO").AsFloat(), 70.0);
}

TEST_F(AnamneseTest, MVVCongeladoAoPassarPeloEditECalcularDescongela) {
  janela.show();
  Entra(janela.pEditEstatura, "175");
  Entra(janela.pEditPeso, "70");
  EXPECT_NEAR(Ergo("MVV").AsFloat(), 145.303, 1e-3);
  QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
  // Merely leaving the MVV entry, with nothing typed, marks the value as the user's own; from then
  // on a new height no longer changes it.
  QApplication::sendEvent(janela.pEditMVV, &saida);
  EXPECT_EQ(Ergo("MVVALTERADO").AsInteger(), 1);
  Entra(janela.pEditEstatura, "180");
  EXPECT_NEAR(Ergo("MVV").AsFloat(), 145.303, 1e-3);
  janela.pBotaoCalcular->click();
  EXPECT_EQ(Ergo("MVVALTERADO").AsInteger(), 0);
  // Calculating clears the mark and uses the current height: (7.7418 - 1.16 - 2.492) * 37.5 =
  // 153.37.
  EXPECT_NEAR(Ergo("MVV").AsFloat(), (0.04301 * 180 - 0.029 * 40 - 2.492) * 37.5, 1e-3);
  // A typed MVV sets FEV1 from it while not yet typed.
  janela.pBotaoCalcular->click();
  Entra(janela.pEditMVV, "150");
  // The same factor read backwards: 150 / 37.5 = 4.0.
  EXPECT_NEAR(Ergo("FEV1").AsFloat(), 4.0, 1e-4);
  EXPECT_TRUE(janela.AnamneseAlterada);

  // OK computes and posts the predictions.
  janela.done(1);
  EXPECT_FALSE(janela.isVisible());
  EXPECT_EQ(dm.pTableErgometrias.State(), TDataSetState::dsBrowse);
  EXPECT_NEAR(Ergo("IMC").AsFloat(), 21.6049, 1e-3);
  // (60 - 22) * 1.11 = 42.18; the threshold value below is 55% of it, 23.2.
  EXPECT_NEAR(Ergo("VO2MAXRELPREV").AsFloat(), (60 - 0.55 * 40) * 1.11, 1e-3);
  EXPECT_NEAR(Ergo("VO2LARELPREV").AsFloat(), (60 - 0.55 * 40) * 1.11 * 0.55, 1e-3);
  // CV was left empty, and an empty entry is stored as -1.
  EXPECT_EQ(Ergo("CV").AsFloat(), -1.0);
}

// Birth dates from a newborn's to 126 years: OK of a new exam's anamnesis never stores nor shows a
// negative predicted value; one the formulas cannot give is left empty and the user is told.
TEST_F(AnamneseTest, PrevistosNuncaNegativosEmQualquerIdade) {
  const struct {
    QDate nascimento;
    int idade;
    const char* estatura;
    // At 126 years 60 - 0.55 * 126 = -9.3, so the VO2 predictions have no usable value, while at
    // 100 years 60 - 55 = 5 still has. For the newborn it is the height term: 0.04301 * 50 = 2.15
    // does not cover the 2.492 taken off for MVV.
    bool emBranco;  // some predicted value is left empty
  } casos[] = {{QDate::currentDate().addMonths(-3), 0, "50", true},
               {QDate::currentDate().addYears(-5), 5, "110", false},
               {QDate::currentDate().addYears(-100), 100, "165", false},
               {QDate::currentDate().addYears(-126), 126, "165", true}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.idade);
    dm.pTablePacientes.Edit();
    dm.pTablePacientes.FieldByName("DATANASCIMENTO").SetValue(caso.nascimento);
    dm.pTablePacientes.Post();
    dm.pTableExames.Edit();
    // Without clearing the date the exam would count as dated from the second case on and keep the
    // previous age.
    dm.pTableExames.FieldByName("DATA").Clear();
    dm.pTableExames.Post();
    respostas.Limpa();
    janela.show();
    EXPECT_EQ(Ergo("IDADE").AsInteger(), caso.idade);
    Entra(janela.pEditPeso, "20");
    Entra(janela.pEditEstatura, caso.estatura);
    janela.done(1);
    EXPECT_FALSE(janela.isVisible());
    for (const char* campo : {"VO2MAXRELPREV", "VO2LARELPREV", "MVV", "FEV1", "FCMAXPREV"}) {
      SCOPED_TRACE(campo);
      // Null is the accepted form of "no prediction"; zero fails just as a negative number does.
      EXPECT_TRUE(Ergo(campo).IsNull() || Ergo(campo).AsFloat() > 0) << Ergo(campo).AsFloat();
      EXPECT_FALSE(Ergo(campo).DisplayText().contains('-'));
    }
    for (QLineEdit* e : {janela.pEditMVV, janela.pEditFEV1}) EXPECT_FALSE(e->text().contains('-'));
    // One message covers all the values left empty, and it names the age.
    EXPECT_EQ(respostas.Textos().size(), caso.emBranco ? 1 : 0) << respostas.Textos().join('|').toStdString();
    if (caso.emBranco) {
      EXPECT_TRUE(respostas.Textos().value(0).contains(QString("%1 anos").arg(caso.idade)));
    }
  }
}

TEST_F(AnamneseTest, CancelarDesabilitadoSoSaiPeloOk) {
  janela.pBotaoCancelar->setEnabled(false);
  janela.show();
  // reject() is also where Escape leads in a QDialog, so a disabled Cancel button has to block it
  // as well.
  janela.reject();
  EXPECT_TRUE(janela.isVisible());
  janela.pBotaoCancelar->setEnabled(true);
  janela.reject();
  EXPECT_FALSE(janela.isVisible());
  EXPECT_EQ(dm.pTableErgometrias.State(), TDataSetState::dsBrowse);
}

TEST_F(AnamneseTest, ResponsavelBibliotecasENumero) {
  janela.ModoAquisicao = true;
  janela.show();
  // Opening the popup fills the list, and activated(0) then acts as the user's choice of its first
  // row, which copies the name, CRM and ID into the exam.
  janela.pLookupResponsavel->showPopup();
  janela.pLookupResponsavel->hidePopup();
  ASSERT_EQ(janela.pLookupResponsavel->count(), 1);
  janela.pLookupResponsavel->activated(0);
  EXPECT_EQ(dm.pTableExames.FieldByName("RESPONSAVEL").AsString(), "Dr. Luz");
  EXPECT_EQ(dm.pTableExames.FieldByName("CRM").AsString(), "123");
  EXPECT_EQ(dm.pTableExames.FieldByName("ID_RESPONSAVEL").AsInteger(), 7);
  EXPECT_TRUE(janela.AnamneseAlterada);

  // These buttons are found by their captions, ampersand included, so renaming one on the form
  // breaks the test.
  for (QPushButton* b : janela.findChildren<QPushButton*>())
    if (b->text() == "&Títulos" || b->text() == "&Risco Familiar") b->click();
  // The order in which the buttons were clicked is not part of the check.
  bibliotecas.paginas.sort();
  EXPECT_EQ(bibliotecas.paginas, QStringList({"1:Títulos do relatório", "2:Fatores de risco familiar"}));

  // Entering a phrase lookup filters the phrases to its group.
  janela.pLookupMedicamentos->showPopup();
  janela.pLookupMedicamentos->hidePopup();
  EXPECT_EQ(dm.pTableFrases.Filter(), "SUPERGRUPO = 'Medicamen'");

  Entra(janela.pEditPeso, "70");
  Entra(janela.pEditEstatura, "175");
  const int antigo = ergometria.GetNumeroExame();
  // A number another exam holds is refused: the window stays open on "Número".
  Executa("INSERT INTO EXAMES (NUMEROEXAME, TIPOEXAME, NUMEROPACIENTE) VALUES (?, 'ERGOMETRIA', 1)", {antigo + 50});
  // Starts from another page, so that the refusal has to bring the page with the number back to
  // the front.
  janela.pPageControl->setCurrentIndex(1);
  janela.pEditNumero->setText(QString::number(antigo + 50));
  respostas.Limpa();
  janela.done(1);
  EXPECT_TRUE(janela.isVisible());
  EXPECT_FALSE(respostas.Perguntas().isEmpty());
  EXPECT_EQ(janela.pPageControl->currentIndex(), 0);
  EXPECT_EQ(ergometria.GetNumeroExame(), antigo);
  janela.pEditNumero->setText(QString::number(antigo + 100));
  janela.done(1);
  EXPECT_FALSE(janela.isVisible());
  EXPECT_EQ(ergometria.GetNumeroExame(), antigo + 100);
}

}  // namespace

namespace {

TEST_F(AnamneseTest, AssinaturaDoResponsavelAte400x100) {
  // The editor works on the current record, so the cursor is put on the row inserted by SetUp.
  dm.pTableResponsaveis.First();
  TpFrmAlteracaoResponsavel editor;
  editor.show();
  EXPECT_EQ(dm.pTableResponsaveis.State(), TDataSetState::dsEdit);
  const QString pasta = TestEnv::NovaPasta();
  struct Caso {
    int largura, altura;
    bool fica;
  };
  // 400x100 is the largest size accepted; one pixel more in either direction is refused. All three
  // cases run in the same editor, so a refused picture is also seen to leave the field empty
  // although the first case had filled it.
  for (const Caso& caso : {Caso{400, 100, true}, Caso{401, 100, false}, Caso{400, 101, false}}) {
    SCOPED_TRACE(caso.largura * 1000 + caso.altura);
    QImage figura(caso.largura, caso.altura, QImage::Format_RGB32);
    figura.fill(Qt::black);
    const QString arquivo = pasta + QString("/a%1x%2.bmp").arg(caso.largura).arg(caso.altura);
    ASSERT_TRUE(figura.save(arquivo));
    respostas.Limpa();
    RespostaTeste escolha;
    escolha.texto = arquivo;
    // Queued before the click, because the file dialog asks for its answer while click() is still
    // running.
    respostas.Responde(escolha);
    editor.pBotaoAlterarAssinatura->click();
    ASSERT_FALSE(respostas.Perguntas().isEmpty());
    EXPECT_EQ(respostas.Perguntas()[0].tipo, PerguntaDialogo::Tipo::AbrirArquivo);
    EXPECT_EQ(dm.pTableResponsaveis.FieldByName("ASSINATURA").IsNull(), !caso.fica);
    if (!caso.fica) {
      // The first question is the file dialog, the second the message about the size.
      ASSERT_EQ(respostas.Perguntas().size(), 2);
      EXPECT_EQ(respostas.Perguntas()[1].texto, "O tamanho máximo permitido da imagem é de 400x100 pixels");
      EXPECT_EQ(respostas.Perguntas()[1].titulo, "Tolvex");
      EXPECT_TRUE(editor.pDBImageAssinatura->Imagem().isNull());
    }
  }
  editor.pBotaoCancelar->click();
  EXPECT_EQ(dm.pTableResponsaveis.State(), TDataSetState::dsBrowse);
}

}  // namespace
