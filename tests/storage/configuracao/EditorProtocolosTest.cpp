#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QUuid>

#include "../AmbienteBase.h"
#include "TestEnv.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "TClientDataSet.h"
#include "TDBEdit.h"
#include "TDBGrid.h"
#include "../../settings/dialogo/TelaDialogoTeste.h"
#include "frmDialogoConfigGerais.h"

namespace {

class EditorProtocolos : public ::testing::Test {
 protected:
  void SetUp() override {
    UsaTaxa(300);
    GravaDBCLocal(NovaBaseVoran());
    ASSERT_TRUE(dm.IniciaBaseDeDados());
    dlg = std::make_unique<TpFrmDialogoConfigGerais>(
        nullptr, "Teste " + QUuid::createUuid().toString(QUuid::Id128), std::make_shared<TelaDialogoTeste>());
    dlg->BaseDeDados = &dm;
    dlg->CarregaConfiguracoes();
    dlg->show();
    dlg->pPageControlConfig->setCurrentWidget(dlg->pTabSheetProtocolos);
    QApplication::processEvents();
  }
  void TearDown() override { dlg.reset(); }
  void Clica(QPushButton* b) {
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // Moves the protocol table to a protocol as the name grid does.
  void VaiPara(const QString& nome) { ASSERT_TRUE(dm.pTableProtocolos.Locate("NOME", nome)); }
  int Numero(const QString& nome) {
    const auto l = dm.pDatabaseTolvex->Consulta("SELECT NUMERO FROM PROTOCOLOS WHERE NOME = ?", {nome});
    return l.isEmpty() ? -1 : l.first().value(0).toInt();
  }

  RespondedorFila respostas;
  TpDataModuleTolvex dm;
  std::unique_ptr<TpFrmDialogoConfigGerais> dlg;
};

TEST_F(EditorProtocolos, TipoVazioRecebeOsDeFabricaNaCarga) {
  EXPECT_EQ(dlg->ProtocoloAtivoEsteira, Numero("Bruce"));
  EXPECT_EQ(dlg->pEditProtocoloDefault->text(), "Bruce");
  EXPECT_EQ(dlg->pGroupBoxTabelaNomesProtocolos->title(), "Protocolos Disponíveis (Esteira Rolante)");
  EXPECT_TRUE(dm.pTableProtocolos.Filtered());
  EXPECT_EQ(dm.pTableProtocolos.RecordCount(), 7);
  EXPECT_EQ(dlg->pDBGridProtocoloEsteira->TituloColuna(1), "Velocidade (mph)");
  EXPECT_FALSE(dlg->pDBGridNomesProtocolosBicicleta->isVisible());
}

TEST_F(EditorProtocolos, TitulosDaVelocidadeSeguemAUnidade) {
  for (const char* nome : {"Ellestad", "Rampa"}) {
    VaiPara(nome);
    dm.pTableProtocolos.Edit();
    dm.pTableProtocolos.FieldByName("TIPO_VELOCIDADE").SetAsString("km/h");
    dm.pTableProtocolos.Post();
  }
  VaiPara("Ellestad");
  EXPECT_EQ(dlg->pDBGridProtocoloEsteira->TituloColuna(1), "Velocidade (km/h)");
  EXPECT_TRUE(dlg->pDBGridProtocoloEsteira->isVisible());
  VaiPara("Rampa");
  EXPECT_EQ(dlg->pDBGridProtocoloEsteiraRampa->TituloColuna(0), "Vel Ini (km/h)");
  EXPECT_TRUE(dlg->pDBGridProtocoloEsteiraRampa->isVisible());
  EXPECT_FALSE(dlg->pBotaoAdicionaEstagio->isEnabled());  // a ramp has its one row
}

TEST_F(EditorProtocolos, ApagarOAtivoEscolheOutroENenhumNoFim) {
  dm.ConfirmaExclusao = false;
  VaiPara("Bruce");
  Clica(dlg->pBotaoApagaProtocolo);
  ASSERT_EQ(respostas.Textos().size(), 1);
  const QString novo = dm.pTableProtocolos.FieldByName("NOME").AsString();
  EXPECT_EQ(respostas.Textos()[0], "O novo Protocolo Ativo é " + novo + ".");
  EXPECT_EQ(dlg->ProtocoloAtivoEsteira, Numero(novo));
  EXPECT_EQ(dlg->pEditProtocoloDefault->text(), novo);
  EXPECT_TRUE(dlg->DialogoAlterado);
  // A protocol that is not active goes without a word.
  respostas.Limpa();
  VaiPara(novo == "Ellestad" ? "Naughton" : "Ellestad");
  Clica(dlg->pBotaoApagaProtocolo);
  EXPECT_TRUE(respostas.Textos().isEmpty());
  EXPECT_EQ(dlg->ProtocoloAtivoEsteira, Numero(novo));
  while (dm.pTableProtocolos.RecordCount() > 1) {
    dm.pTableProtocolos.First();
    dm.pTableProtocolos.Delete();
  }
  respostas.Limpa();
  Clica(dlg->pBotaoApagaProtocolo);
  EXPECT_EQ(respostas.Textos(), QStringList{"Não há nenhum Protocolo Ativo no momento!"});
  EXPECT_EQ(dlg->ProtocoloAtivoEsteira, -1);
  EXPECT_TRUE(dlg->pEditProtocoloDefault->text().isEmpty());
  // Only adding and the factory set are left.
  for (QPushButton* b : {dlg->pBotaoApagaProtocolo, dlg->pBotaoDefineProtocoloDefault, dlg->pBotaoAdicionaEstagio,
                         dlg->pBotaoApagaEstagio})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_TRUE(dlg->pBotaoAdicionaProtocolo->isEnabled());
  EXPECT_TRUE(dlg->pBotaoDefaultProtocolos->isEnabled());
  EXPECT_FALSE(dlg->pDBGridProtocoloEsteira->Editavel());
}

TEST_F(EditorProtocolos, UnicoEstagioDoAtivoFica) {
  VaiPara("Rampa");
  ASSERT_EQ(dm.pTableEstagios.RecordCount(), 1);
  Clica(dlg->pBotaoApagaEstagio);
  EXPECT_TRUE(respostas.Textos().isEmpty());  // not active: its only stage goes
  EXPECT_EQ(dm.pTableEstagios.RecordCount(), 0);
  VaiPara("Bruce");
  while (dm.pTableEstagios.RecordCount() > 1) dm.pTableEstagios.Delete();
  Clica(dlg->pBotaoApagaEstagio);
  EXPECT_EQ(respostas.Textos(), QStringList{"Este é o protocolo padrão.\nEle deve possuir pelo menos um estágio"});
  EXPECT_EQ(dm.pTableEstagios.RecordCount(), 1);
}

TEST_F(EditorProtocolos, RampaRecusadaSemControleOuNoEsforco) {
  VaiPara("Rampa");
  dlg->pComboBoxControlaEsteira->setCurrentIndex(1);
  Clica(dlg->pBotaoDefineProtocoloDefault);
  EXPECT_EQ(respostas.Textos(), QStringList{"O protocolo de rampa só pode ser escolhido\npara ergômetro tipo esteira "
                                            "com controle automático."});
  dlg->pComboBoxControlaEsteira->setCurrentIndex(0);
  dlg->PermiteRampaAtiva = false;
  respostas.Limpa();
  VaiPara("Rampa");
  Clica(dlg->pBotaoDefineProtocoloDefault);
  EXPECT_EQ(respostas.Textos(), QStringList{"Não se pode escolher um protocolo do tipo\nrampa quando se está na fase "
                                            "de esforço."});
  EXPECT_EQ(dlg->ProtocoloAtivoEsteira, Numero("Bruce"));
  respostas.Limpa();
  VaiPara("Balke");
  Clica(dlg->pBotaoDefineProtocoloDefault);
  EXPECT_TRUE(respostas.Textos().isEmpty());
  EXPECT_EQ(dlg->ProtocoloAtivoEsteira, Numero("Balke"));
  EXPECT_EQ(dlg->pEditProtocoloDefault->text(), "Balke");
  // With a ramp active the control cannot be switched off.
  dlg->PermiteRampaAtiva = true;
  VaiPara("Rampa");
  Clica(dlg->pBotaoDefineProtocoloDefault);
  respostas.Limpa();
  dlg->pPageControlConfig->setCurrentWidget(dlg->pTabSheetErgometros);
  dlg->pComboBoxControlaEsteira->setFocus();
  QTest::keyClick(dlg->pComboBoxControlaEsteira, Qt::Key_Down);
  EXPECT_EQ(respostas.Textos(),
            QStringList{"Esta alteração não pode ser feita com\no protocolo de rampa como protocolo ativo."});
  EXPECT_EQ(dlg->pComboBoxControlaEsteira->currentIndex(), 0);
}

TEST_F(EditorProtocolos, RestaurarEsteiraMantemBicicleta) {
  dm.RestauraProtocolosDeFabrica(1);
  const auto ciclos = dm.pDatabaseTolvex->Consulta(
      "SELECT NOME, NUMERO FROM PROTOCOLOS WHERE ERGOMETRO = 'Bicicleta' ORDER BY NUMERO");
  VaiPara("Bruce");
  dm.pTableProtocolos.Edit();
  dm.pTableProtocolos.FieldByName("NOME").SetAsString("Bruce velho");
  dm.pTableProtocolos.Post();
  respostas.Responde(IDYES);
  Clica(dlg->pBotaoDefaultProtocolos);
  ASSERT_EQ(respostas.Textos(),
            QStringList{"Deseja realmente restaurar a configuração de fábrica\npara os protocolos de Esteira?"});
  EXPECT_EQ(respostas.Perguntas()[0].padrao, IDNO);
  EXPECT_EQ(dm.pDatabaseTolvex->Consulta(
                "SELECT NOME, NUMERO FROM PROTOCOLOS WHERE ERGOMETRO = 'Bicicleta' ORDER BY NUMERO"),
            ciclos);
  int maiorCiclo = 0;
  for (const QVariantList& l : ciclos) maiorCiclo = std::max(maiorCiclo, l.value(1).toInt());
  EXPECT_EQ(dlg->ProtocoloAtivoEsteira, Numero("Bruce"));
  EXPECT_EQ(Numero("Bruce"), maiorCiclo + 1);
  EXPECT_EQ(dlg->pEditProtocoloDefault->text(), "Bruce");
  EXPECT_EQ(dm.pTableProtocolos.RecordCount(), 7);
  EXPECT_TRUE(dlg->DialogoAlterado);
}

TEST_F(EditorProtocolos, CancelarTiraOsFiltros) {
  QTest::mouseClick(dlg->pBotaoCancelar, Qt::LeftButton);
  EXPECT_FALSE(dm.pTableProtocolos.Filtered());
  EXPECT_FALSE(dm.pTableProtocolosDefault.Filtered());
}

// The grids driven by keyboard and mouse in the active dialog.
class GradesProtocolos : public EditorProtocolos {
 protected:
  void SetUp() override {
    EditorProtocolos::SetUp();
    QApplication::setActiveWindow(dlg.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
  }
  // Lets the grid open its editor and the views write what was confirmed.
  static void Processa() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
  template <class W>
  W* Editor(TDBGrid* grade) {
    Processa();
    auto* w = qobject_cast<W*>(QApplication::focusWidget());
    EXPECT_TRUE(w && grade->isAncestorOf(w)) << grade->objectName().toStdString();
    return w;
  }
  // Types into the cells from the current one on, Tab between them, Enter at the end.
  void Digita(TDBGrid* grade, const QStringList& textos) {
    for (int i = 0; i < textos.size(); ++i) {
      QLineEdit* e = Editor<QLineEdit>(grade);
      ASSERT_NE(e, nullptr);
      e->selectAll();
      QTest::keyClicks(e, textos[i]);
      QTest::keyClick(e, i + 1 < textos.size() ? Qt::Key_Tab : Qt::Key_Return);
    }
    Processa();
  }
  void ClicaCelula(TDBGrid* grade, int linha, int coluna) {
    const QModelIndex celula = grade->model()->index(linha, coluna);
    grade->scrollTo(celula);
    const QRect r = grade->visualRect(celula);
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, r.center());

    Processa();
  }
  QVariantList Linha(const QString& sql) { return dm.pDatabaseTolvex->Consulta(sql).value(0); }
};

TEST_F(GradesProtocolos, NovoProtocoloNomeadoNaGradeComSeusEstagios) {
  TDBGrid* nomes = dlg->pDBGridNomesProtocolosEsteira;
  Clica(dlg->pBotaoAdicionaProtocolo);
  QLineEdit* nome = Editor<QLineEdit>(nomes);
  ASSERT_NE(nome, nullptr);
  EXPECT_EQ(nomes->currentIndex().column(), 0);
  QTest::keyClicks(nome, "Meu protocolo");
  QTest::keyClick(nome, Qt::Key_Tab);
  // The coded columns change only through their lists.
  QComboBox* tipo = Editor<QComboBox>(nomes);
  ASSERT_NE(tipo, nullptr);
  EXPECT_EQ(tipo->currentText(), "Estágios");
  QTest::keyClicks(tipo, "Rampa");
  EXPECT_EQ(tipo->currentText(), "Estágios");
  QTest::keyClick(tipo, Qt::Key_Tab);
  QComboBox* unidade = Editor<QComboBox>(nomes);
  ASSERT_NE(unidade, nullptr);
  EXPECT_EQ(unidade->currentText(), "mph");
  QTest::keyClick(unidade, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(unidade->view()->isVisible());
  QTest::keyClick(unidade->view(), Qt::Key_Down);
  QTest::keyClick(unidade->view(), Qt::Key_Return);
  EXPECT_EQ(unidade->currentText(), "km/h");
  QTest::keyClick(unidade, Qt::Key_Return);
  Processa();
  // The offscreen platform activates the closed pop-up's window late: the dialog is the user's window again.
  QApplication::setActiveWindow(dlg.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
  EXPECT_EQ(dm.pTableProtocolos.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(Linha("SELECT ERGOMETRO, TIPO, TIPO_VELOCIDADE FROM PROTOCOLOS WHERE NOME = 'Meu protocolo'"),
            (QVariantList{"Esteira", "Estágios", "km/h"}));
  EXPECT_EQ(dlg->pDBGridProtocoloEsteira->TituloColuna(1), "Velocidade (km/h)");

  TDBGrid* estagios = dlg->pDBGridProtocoloEsteira;
  Clica(dlg->pBotaoAdicionaEstagio);
  Digita(estagios, {"02:00", "3.5", "10"});
  EXPECT_EQ(dm.pTableEstagios.State(), TDataSetState::dsBrowse);
  const int numero = Numero("Meu protocolo");
  EXPECT_EQ(Linha("SELECT NUMEROESTAGIO, TEMPO, VELOCIDADE, ELEVACAO FROM ESTAGIOS WHERE NUMEROPROTOCOLO = " +
                  QString::number(numero)),
            (QVariantList{1, "02:00", 3.5, 10.0}));
  // A stage that does not end later is refused and keeps the grid.
  Clica(dlg->pBotaoAdicionaEstagio);
  Digita(estagios, {"01:00", "4", "12"});
  EXPECT_EQ(respostas.Textos(), QStringList{"Campo 'Tempo' deve ter valor maior que o registro anterior!"});
  EXPECT_EQ(dm.pTableEstagios.State(), TDataSetState::dsInsert);
  respostas.Limpa();
  QTest::mouseClick(dlg->pEditProtocoloDefault, Qt::LeftButton);
  Processa();
  EXPECT_EQ(respostas.Textos(), QStringList{"Campo 'Tempo' deve ter valor maior que o registro anterior!"});
  EXPECT_TRUE(estagios->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == estagios);
  ClicaCelula(estagios, 1, 0);
  Digita(estagios, {"04:00"});
  EXPECT_EQ(dm.pTableEstagios.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(dm.pTableEstagios.RecordCount(), 2);
}

TEST_F(GradesProtocolos, EstagioVazioSaiSemPalavraENomeEmBrancoVoltaAGrade) {
  VaiPara("Bruce");
  const int antes = dm.pTableEstagios.RecordCount();
  Clica(dlg->pBotaoAdicionaEstagio);
  ASSERT_NE(Editor<QLineEdit>(dlg->pDBGridProtocoloEsteira), nullptr);
  ClicaCelula(dlg->pDBGridNomesProtocolosEsteira, dm.pTableProtocolos.RecNo() - 1, 0);
  EXPECT_TRUE(respostas.Textos().isEmpty()) << respostas.Textos().join("|").toStdString();
  EXPECT_EQ(dm.pTableEstagios.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(dm.pTableEstagios.RecordCount(), antes);

  // A protocol left without a name stays in the grid.
  TDBGrid* nomes = dlg->pDBGridNomesProtocolosEsteira;
  Clica(dlg->pBotaoAdicionaProtocolo);
  ASSERT_NE(Editor<QLineEdit>(nomes), nullptr);
  QTest::mouseClick(dlg->pEditProtocoloDefault, Qt::LeftButton);
  Processa();
  EXPECT_EQ(respostas.Textos(), QStringList{"O nome do protocolo não pode ficar em branco!"});
  EXPECT_TRUE(nomes->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == nomes);
  EXPECT_EQ(dm.pTableProtocolos.State(), TDataSetState::dsInsert);
  // Going to the delete button posts nothing: the button asks and drops the new row.
  respostas.Limpa();
  respostas.Responde(IDYES);
  Clica(dlg->pBotaoApagaProtocolo);
  EXPECT_EQ(respostas.Textos().value(0), "Deseja deletar este protocolo e todos os seus estágios?");
  EXPECT_EQ(dm.pTableProtocolos.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(dm.pTableProtocolos.RecordCount(), 7);
}

TEST_F(GradesProtocolos, EnterEBaixoNaGradeDeEstagios) {
  VaiPara("Bruce");
  TDBGrid* estagios = dlg->pDBGridProtocoloEsteira;
  const int linhas = dm.pTableEstagios.RecordCount();
  ClicaCelula(estagios, 0, 1);
  ASSERT_NE(Editor<QLineEdit>(estagios), nullptr);
  // Enter on an unchanged row and Down past the last row change nothing.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  Processa();
  EXPECT_EQ(dm.pTableEstagios.State(), TDataSetState::dsBrowse);
  for (int i = 0; i < linhas + 2; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    Processa();
  }
  EXPECT_EQ(dm.pTableEstagios.RecNo(), linhas);
  EXPECT_EQ(estagios->model()->rowCount(), linhas);
  EXPECT_TRUE(respostas.Textos().isEmpty());
  // A speed typed and left with Down is posted with one decimal.
  ClicaCelula(estagios, 1, 1);
  QLineEdit* velocidade = Editor<QLineEdit>(estagios);
  ASSERT_NE(velocidade, nullptr);
  velocidade->selectAll();
  QTest::keyClicks(velocidade, "2,64");
  QTest::keyClick(velocidade, Qt::Key_Down);
  Processa();
  EXPECT_EQ(dm.pTableEstagios.RecNo(), 3);
  EXPECT_EQ(dm.pTableEstagios.State(), TDataSetState::dsBrowse);
  EXPECT_TRUE(estagios->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == estagios);
  EXPECT_EQ(Linha("SELECT VELOCIDADE FROM ESTAGIOS WHERE NUMEROESTAGIO = 2 AND NUMEROPROTOCOLO = " +
                  QString::number(Numero("Bruce"))),
            QVariantList{2.6});
  EXPECT_EQ(estagios->model()->index(1, 1).data().toString(), "2,6");
}

TEST_F(GradesProtocolos, EdicaoPendenteCaiAntesDeApagarOEstagio) {
  VaiPara("Bruce");
  TDBGrid* estagios = dlg->pDBGridProtocoloEsteira;
  const int linhas = dm.pTableEstagios.RecordCount();
  ClicaCelula(estagios, linhas - 1, 1);
  QLineEdit* velocidade = Editor<QLineEdit>(estagios);
  ASSERT_NE(velocidade, nullptr);
  velocidade->selectAll();
  QTest::keyClicks(velocidade, "9");
  Clica(dlg->pBotaoApagaEstagio);
  Processa();
  EXPECT_TRUE(respostas.Textos().isEmpty());
  EXPECT_EQ(dm.pTableEstagios.RecordCount(), linhas - 1);
  EXPECT_EQ(Linha("SELECT COUNT(*) FROM ESTAGIOS WHERE NUMEROPROTOCOLO = " + QString::number(Numero("Bruce")) +
                  " AND VELOCIDADE = 9"),
            QVariantList{0});
  // A new protocol is named from its first column, whatever column was current.
  ClicaCelula(dlg->pDBGridNomesProtocolosEsteira, dm.pTableProtocolos.RecNo() - 1, 2);
  Clica(dlg->pBotaoAdicionaProtocolo);
  ASSERT_NE(Editor<QLineEdit>(dlg->pDBGridNomesProtocolosEsteira), nullptr);
  EXPECT_EQ(dlg->pDBGridNomesProtocolosEsteira->currentIndex().column(), 0);
}

TEST_F(GradesProtocolos, CicloergometroRecebeSoProtocolosDeBicicleta) {
  dlg->pPageControlConfig->setCurrentWidget(dlg->pTabSheetErgometros);
  dlg->pComboBoxErgometro->setFocus();
  QTest::keyClick(dlg->pComboBoxErgometro, Qt::Key_Down);
  ASSERT_EQ(dlg->pComboBoxErgometro->currentIndex(), 1);
  dlg->pPageControlConfig->setCurrentWidget(dlg->pTabSheetProtocolos);
  Processa();
  EXPECT_EQ(dlg->ProtocoloAtivoBicicleta, Numero("Astrand"));
  const int esteira = dlg->ProtocoloAtivoEsteira;
  Clica(dlg->pBotaoAdicionaProtocolo);
  Digita(dlg->pDBGridNomesProtocolosBicicleta, {"Ciclo novo"});
  EXPECT_EQ(Linha("SELECT ERGOMETRO FROM PROTOCOLOS WHERE NOME = 'Ciclo novo'"), QVariantList{"Bicicleta"});
  TDBGrid* cargas = dlg->pDBGridProtocoloBicicleta;
  Clica(dlg->pBotaoAdicionaEstagio);
  Digita(cargas, {"01:00", "150"});
  EXPECT_EQ(dm.pTableEstagios.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(cargas->model()->index(0, 1).data().toString(), "150");
  EXPECT_EQ(Linha("SELECT VELOCIDADE, ELEVACAO FROM ESTAGIOS WHERE NUMEROPROTOCOLO = " +
                  QString::number(Numero("Ciclo novo"))),
            (QVariantList{150.0, 0.0}));
  Clica(dlg->pBotaoDefineProtocoloDefault);
  EXPECT_EQ(dlg->ProtocoloAtivoBicicleta, Numero("Ciclo novo"));
  EXPECT_EQ(dlg->ProtocoloAtivoEsteira, esteira);
  // Back on the treadmill the cycle protocol is not listed.
  dlg->pPageControlConfig->setCurrentWidget(dlg->pTabSheetErgometros);
  dlg->pComboBoxErgometro->setFocus();
  QTest::keyClick(dlg->pComboBoxErgometro, Qt::Key_Up);
  EXPECT_FALSE(dm.pTableProtocolos.Locate("NOME", "Ciclo novo"));
  EXPECT_EQ(dlg->ProtocoloAtivoEsteira, esteira);
}

class Clinica : public EditorProtocolos {
 protected:
  void NovaClinica(const QString& nome) {
    Clica(dlg->pBotaoInserir);
    dm.pTableUsuarios.FieldByName("NOME").SetAsString(nome);
    dm.pTableUsuarios.Post();
  }
  QString Bitmap(int largura, int altura) {
    QImage imagem(largura, altura, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    const QString caminho = TestEnv::NovaPasta() + "/logo.bmp";
    EXPECT_TRUE(imagem.save(caminho, "BMP"));
    return caminho;
  }
};

TEST_F(Clinica, TabelaVaziaComecaNaLinhaUmENomeEmBrancoPara) {
  EXPECT_EQ(dm.pTableUsuarios.State(), TDataSetState::dsInsert);
  EXPECT_EQ(dm.pTableUsuarios.FieldByName("NUMERO").AsInteger(), 1);
  EXPECT_EQ(dlg->UsuarioAtivo, 1);
  EXPECT_EQ(dlg->pGroupBoxLogotipo->title(), "   Logotipo   (0 x 0 pontos) ");
  QTest::mouseClick(dlg->pBotaoOk, Qt::LeftButton);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_FALSE(respostas.Textos().isEmpty());
  dlg->pDBEditNome->setFocus();
  QTest::keyClicks(dlg->pDBEditNome, "Clinica Central");
  QTest::mouseClick(dlg->pBotaoOk, Qt::LeftButton);
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(dm.pDatabaseTolvex->Consulta("SELECT NUMERO, NOME FROM USUARIOS").value(0),
            (QVariantList{1, "Clinica Central"}));
}

TEST_F(Clinica, NovoUsuarioDepoisDoMaiorNumero) {
  dm.pTableUsuarios.FieldByName("NOME").SetAsString("Um");
  dm.pTableUsuarios.Post();
  NovaClinica("Dois");
  NovaClinica("Tres");
  ASSERT_TRUE(dm.pTableUsuarios.Locate("NUMERO", 2));
  respostas.Responde(IDOK);
  Clica(dlg->pBotaoDeletar);
  EXPECT_EQ(respostas.Textos(), QStringList{"Você deseja realmente descadastrar este usuário?"});
  EXPECT_EQ(dm.pTableUsuarios.RecordCount(), 2);
  Clica(dlg->pBotaoInserir);
  EXPECT_EQ(dm.pTableUsuarios.FieldByName("NUMERO").AsInteger(), 4);
  // Deleting a new row does nothing after the question.
  respostas.Responde(IDOK);
  Clica(dlg->pBotaoDeletar);
  EXPECT_EQ(dm.pTableUsuarios.State(), TDataSetState::dsInsert);
}

TEST_F(Clinica, LogotipoIdaEVolta) {
  dm.pTableUsuarios.FieldByName("NOME").SetAsString("Um");
  RespostaTeste arquivo;
  arquivo.texto = Bitmap(120, 48);
  respostas.Responde(arquivo);
  Clica(dlg->pBotaoAlterarLogotipoClinica);
  EXPECT_EQ(respostas.Perguntas()[0].titulo, "Abrir Arquivo Logotipo");
  EXPECT_EQ(dlg->pGroupBoxLogotipo->title(), "   Logotipo   (120 x 48 pontos) ");
  // A file that is no picture leaves the logo as it was.
  const QString ruim = TestEnv::NovaPasta() + "/ruim.bmp";
  QFile f(ruim);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("nada");
  f.close();
  arquivo.texto = ruim;
  respostas.Limpa();
  respostas.Responde(arquivo);
  Clica(dlg->pBotaoAlterarLogotipoClinica);
  EXPECT_EQ(respostas.Perguntas().size(), 2);
  EXPECT_EQ(dlg->pGroupBoxLogotipo->title(), "   Logotipo   (120 x 48 pontos) ");
  QTest::mouseClick(dlg->pBotaoOk, Qt::LeftButton);
  ASSERT_FALSE(dlg->isVisible());
  const QByteArray gravado =
      dm.pDatabaseTolvex->Consulta("SELECT LOGOTIPO FROM USUARIOS").value(0).value(0).toByteArray();
  EXPECT_TRUE(gravado.startsWith("BM"));
  const QImage lido = QImage::fromData(gravado);
  EXPECT_EQ(lido.size(), QSize(120, 48));
}
}  // namespace
