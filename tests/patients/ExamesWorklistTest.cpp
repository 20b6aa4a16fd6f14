/*
 * Drives the exam worklist window against local DICOM peers and a test database, then checks the
 * grid, the status labels, the messages and the stored rows. The fixture opens the in-progress
 * list and builds the window with its hooks replaced by counters and recorders. From there a test
 * either points the configuration at a peer and calls FormShow or ConsultaWorklist, or writes a
 * grid row by hand and calls a click handler. The in-progress list is opened before a test inserts
 * its rows, so the tests close and reopen it. Modal windows block the calling code, so
 * CondutorModal has to exist before the call that opens one.
 */
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "BasePacientes.h"
#include "DvlDcm.h"
#include "PeersDicom.h"
#include "RegrasWorklist.h"
#include "TestRede.h"
#include "frmAguardeWorklist.h"
#include "frmExamesWorklist.h"
#include "frmMensagemErro.h"
#include "frmPaciente.h"

namespace {

// Answers every modal window that opens while it lives: the patient window
// with a result, the database error form after reading its text.
class CondutorModal {
 public:
  // A modal window runs its own event loop inside the call that opened it, so the test cannot act
  // until that call returns. A timer still fires in that loop, which is why the answers come from
  // here.
  explicit CondutorModal(int resultadoPaciente) : resultado_(resultadoPaciente) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* aberta = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!aberta) return;
      if (auto* erro = dynamic_cast<TpFrmMensagemErro*>(aberta)) {
        // The text is taken before done(), because the form may be gone once the call that opened
        // it returns.
        Erros << erro->pMemoMensagem->toPlainText();
        erro->done(0);
      } else if (dynamic_cast<TpFrmPaciente*>(aberta)) {
        ++Pacientes;
        // The given number becomes the dialog's result, so a test picks which button the user
        // seems to have pressed.
        aberta->done(resultado_);
      }
    });
    timer_.start();
  }
  QStringList Erros;
  int Pacientes = 0;

 private:
  int resultado_;
  QTimer timer_;
};

// A worklist peer, made afresh for each showing or search.
class ParWorklist {
 public:
  // Peers are held as unique_ptr<ParWorklist>; without a virtual destructor the derived peer's
  // server or listener would not be released properly.
  virtual ~ParWorklist() = default;
  virtual int Porta() const = 0;
  // It holds a call of the window unanswered.
  virtual bool Segura() { return false; }
  // Ends the call it holds: the link drops.
  virtual void Solta() {}
};

class ParResponde : public ParWorklist {
 public:
  // ISO_IR 192 is UTF-8. The default item has UID 1.2.3 and accession number ACC1, which the
  // expected row of the peer table relies on.
  ParResponde() { servidor_.Adiciona(ItemWorklistTeste{}, "ISO_IR 192"); }
  int Porta() const override { return servidor_.Porta(); }

 private:
  ServidorWorklist servidor_;
};

// Segura() stays false here: a refusal comes back at once, so there is no held call for the probe
// to end.
class ParRecusa : public ParWorklist {
 public:
  int Porta() const override { return servidor_.Porta(); }

 private:
  ServidorWorklist servidor_{{"-q", "--refuse"}};
};

// Answers the echo; a query puts it to sleep for good.
class ParSemRespostaAConsulta : public ParWorklist {
 public:
  int Porta() const override { return servidor_.Porta(); }
  // True only after the query has arrived, so the probe does not cut the link during the echo,
  // which this peer does answer.
  bool Segura() override { return servidor_.ConsultaRecebida(); }
  void Solta() override { servidor_.Para(); }

 private:
  // The sleep of 3600 seconds far outlasts the test, so the held query ends through Solta() and
  // not by a late answer.
  ServidorWorklist servidor_{{"-v", "-s", "--sleep-before", "3600"}};
};

// Holds the window one step earlier than the sleeping server: the connection stays pending on a
// listener that says nothing, so even the echo gets no reply.
class ParSemRespostaAoEco : public ParWorklist {
 public:
  int Porta() const override { return ouvinte_.Porta(); }
  bool Segura() override { return ouvinte_.ConexaoPendente(); }
  void Solta() override { ouvinte_.Fecha(); }

 private:
  OuvinteMudo ouvinte_;
};

class ParPortaFechada : public ParWorklist {
 public:
  int Porta() const override { return porta_; }

 private:
  // Picked once per object, so Porta() gives the same number at each call. Nothing is opened on it
  // here, so the connection is expected to fail without being held.
  int porta_ = TestRede::PortaLivre();
};

struct LinhaParWorklist {
  const char* Nome;
  // A factory and not a ready peer: the probe destroys a peer after its held call, and the showing
  // and the search each need a new one.
  std::function<std::unique_ptr<ParWorklist>()> Cria;
  bool Online;  // after the showing and after "Pesquisar"
  // Two for a peer that holds calls, one at the showing and one at the search; zero for one that
  // answers, refuses or has no listener.
  int Seguras;  // calls the peer holds in both
};

}  // namespace

class ExamesWorklistTest : public BasePacientes {
 protected:
  // The base class goes first, because the window and the in-progress list are built on its dm and
  // config.
  void SetUp() override {
    BasePacientes::SetUp();
    dvlDcmDefineTempos({5, 5, 5});
    dm.pClientDataSetAndamento.Open();
    w = std::make_unique<TpFrmExamesWorklist>(dm, config);
    // The hooks read the fixture's members when called, so a test can change eletro after the
    // window is built.
    w->EletroConectado = [this] { return eletro; };
    w->PressionaMonitor = [this] { ++monitor; };
    w->EnviaExameDaWorklist = [this] {
      // The labels are read at the moment of sending, so the record shows which exam the window
      // had loaded then, as number/patient number/name/birth date.
      enviados << w->pLabelNumeroExame->text() + "/" + w->pLabelNumeroPaciente->text() + "/" +
                      w->pLabelNomePaciente->text() + "/" + w->pLabelDataNascimento->text();
      return true;
    };
    // Without this the search would be limited to a start date, while the test items are dated
    // 15/06/2020.
    w->pCheckBoxSearchStartDate->setChecked(false);
  }
  // The window is destroyed before the base class tears down the dm and config it was given. The
  // empty times keep this test's values from reaching the next one.
  void TearDown() override {
    w.reset();
    dvlDcmDefineTempos({});
    BasePacientes::TearDown();
  }
  // Call it before FormShow or a search. The stored settings and the edits of the settings window
  // get the same values, so the two cannot disagree, and the called AE has to be the test server's
  // own.
  void ConfiguraWorklist(int porta) {
    config.ServidorWorklist = "127.0.0.1";
    config.PortaServidorWorklist = QString::number(porta);
    config.LocalAEWorklist = "VORAN";
    config.CalledAEWorklist = ServidorWorklist::AE();
    config.pEditServidorWorklist->setText(config.ServidorWorklist);
    config.pEditPortaServidorWorklist->setText(config.PortaServidorWorklist);
    config.pEditLocalAEWorklist->setText(config.LocalAEWorklist);
    config.pEditCalledAEWorklist->setText(config.CalledAEWorklist);
  }
  void InsereDicom(int exame, const QString& uid, int status) {
    // The bound values follow the column list, not the parameter list: exam, status, uid. In these
    // tests a uid of "Exame sem Worklist" marks an exam not yet tied to a worklist item.
    Executa("INSERT INTO DICOMDATA (NUMEROEXAME, DCM_STATUSEXAME, DCM_STUDYINSTANCEUID, DCM_ACCESSIONNUMBER) "
            "VALUES (?, ?, ?, 'A')",
            {exame, status, uid});
  }
  // One grid row as the query would leave it.
  void LinhaNaGrade(const QString& nomeDicom, const QString& nascimento, const QString& uid) {
    w->pStringGridWorklist->setRowCount(1);
    // Column 3 is the Study Instance UID, 8 the accession number, 13 the name as DICOM writes it
    // and 14 the exam state. Handlers take their data from these positions, so the order must
    // match the grid's.
    const QString celulas[15] = {ConverteNome(nomeDicom), "M", nascimento, uid, "REG9", "ECG", "15/06/2020",
                                 "09:30:00", "ACC9", "1.75", "72.5", "Souza^Ana", "Proc", nomeDicom, "0"};
    // The table takes ownership of the items and deletes those they replace.
    for (int c = 0; c < 15; ++c) w->pStringGridWorklist->setItem(0, c, new QTableWidgetItem(celulas[c]));
    w->pStringGridWorklist->setCurrentCell(0, 0);
  }
  // Swaps the first two name parts: "Silva^Joao" gives "Joao Silva". Further parts are dropped,
  // and value() turns a missing one into an empty string.
  static QString ConverteNome(const QString& n) {
    const QStringList c = n.split('^');
    return c.value(1) + " " + c.value(0);
  }
  QStringList Celulas(int linha) {
    QStringList r;
    // item() returns null for a cell that was never set, so the row must hold an item in all 15
    // columns, even when it is blank.
    for (int c = 0; c < 15; ++c) r << w->pStringGridWorklist->item(linha, c)->text();
    return r;
  }
  QVariantList Linha(const QString& sql, int exame) {
    // With no matching row value(0) gives an empty list, so a comparison fails instead of reading
    // out of range.
    return dm.pDatabaseTolvex->Consulta(sql, {exame}).value(0);
  }

  std::unique_ptr<TpFrmExamesWorklist> w;
  bool eletro = true;
  int monitor = 0;
  QStringList enviados;
};

// An item's state comes from matching its UID with DICOMDATA. Item a keeps the default 1.2.3 and
// so meets exam 10, b meets exam 11, and c with 1.2.5 meets none.
TEST_F(ExamesWorklistTest, ListaComEstadosOrdemEFiltros) {
  InserePaciente(1, "Ana", QDate(1970, 1, 1));
  InsereExame(1, 10);
  InsereExame(1, 11);
  InsereDicom(10, "1.2.3", 0);  // in progress
  InsereDicom(11, "1.2.4", 2);  // sent: done
  dm.pClientDataSetAndamento.Close();
  dm.pClientDataSetAndamento.Open();
  ServidorWorklist wl;
  ItemWorklistTeste a, b, c;
  a.nome = "Silva^João";
  b.nome = "Rui^Álvaro";
  b.uid = "1.2.4";
  b.accession = "ACC2";
  // The empty third part is the middle name and the fourth the prefix, which the grid puts first:
  // "Dra Ana Costa".
  c.nome = "Costa^Ana^^Dra";
  c.uid = "1.2.5";
  c.accession = "ACC3";
  for (const auto& i : {a, b, c}) wl.Adiciona(i, "ISO_IR 192");
  ConfiguraWorklist(wl.Porta());

  w->FormShow();
  EXPECT_TRUE(w->ServidorOnline);
  // isHidden() is used because FormShow is called without showing the window; isVisible() would be
  // false for both labels.
  EXPECT_FALSE(w->pLabelOnline->isHidden());
  EXPECT_TRUE(w->pLabelOffline->isHidden());
  ASSERT_EQ(w->pStringGridWorklist->rowCount(), 3);
  // The rows are ordered by displayed name with Á sorted as A: Álvaro, Dra Ana, João. By character
  // code Á would come last. Column 14 holds the number of the exam done, here 11.
  EXPECT_EQ(Celulas(0), QStringList({"Álvaro Rui", "M", "15/06/1980", "1.2.4", "REG1", "ECG", "15/06/2020",
                                     "09:30:00", "ACC2", "1.75", "72.5", "Souza^Ana", "Teste ergométrico",
                                     "Rui^Álvaro", "11"}));
  EXPECT_EQ(Celulas(1)[0], "Dra Ana Costa");
  EXPECT_EQ(Celulas(1)[14], "0");
  EXPECT_EQ(Celulas(2)[0], "João Silva");
  EXPECT_EQ(Celulas(2)[14], "");  // in progress
  // The three colour checks look at different columns on purpose, since the colour covers the row
  // and not one cell.
  EXPECT_EQ(w->pStringGridWorklist->item(0, 0)->background().color(), CorWorklistRealizado);
  EXPECT_EQ(w->pStringGridWorklist->item(1, 3)->background().color(), CorWorklistPendente);
  EXPECT_EQ(w->pStringGridWorklist->item(2, 8)->background().color(), CorWorklistEmAndamento);

  // Filters: the name anywhere, the accession number as typed (sent to the server too).
  w->pEditSearchName->setText("ost");
  w->ConsultaWorklist();
  // "ost" is inside "Costa" and in neither of the other names, so a match at the start of the name
  // alone would find nothing.
  ASSERT_EQ(w->pStringGridWorklist->rowCount(), 1);
  EXPECT_EQ(Celulas(0)[3], "1.2.5");
  w->pEditSearchName->clear();
  w->pEditSearchAccessionNumber->setText("acc2");
  w->ConsultaWorklist();
  EXPECT_EQ(w->pStringGridWorklist->rowCount(), 1);
  // "acc2" does not match "ACC2", as case counts. An empty result still leaves one blank row, so
  // the row count of 1 cannot tell it from a match and the cells are compared.
  EXPECT_EQ(Celulas(0), QStringList(15, QString()));
  // The start date goes to the server when checked.
  w->pEditSearchAccessionNumber->clear();
  w->pCheckBoxSearchStartDate->setChecked(true);
  w->pEditSearchStartDate->setDate(QDate(2020, 6, 15));
  w->ConsultaWorklist();
  EXPECT_EQ(w->pStringGridWorklist->rowCount(), 3);
  // One day after the items' date, so the list comes back empty.
  w->pEditSearchStartDate->setDate(QDate(2020, 6, 16));
  w->ConsultaWorklist();
  EXPECT_EQ(Celulas(0)[3], "");
}

// A Greek name comes into the grid as written; an item whose set cannot be converted is not listed
// and its accession number is named.
TEST_F(ExamesWorklistTest, ConjuntoNaoConvertidoRecusaOItem) {
  ServidorWorklist wl;
  ItemWorklistTeste grego, estranho;
  grego.nome = "Παπαδόπουλος^Αλέξανδρος";
  // Plain letters replace the default "Teste ergométrico", because é does not exist in the Greek
  // set ISO_IR 126.
  grego.procedimento = "Ergometria";
  estranho.nome = "Müller^Jürgen";
  estranho.uid = "1.2.4";
  estranho.accession = "ACC2";
  wl.Adiciona(grego, "ISO_IR 126");
  wl.Adiciona(estranho, "ISO_IR 999");
  ConfiguraWorklist(wl.Porta());
  w->FormShow();
  ASSERT_EQ(w->pStringGridWorklist->rowCount(), 1);
  EXPECT_EQ(Celulas(0)[0], "Αλέξανδρος Παπαδόπουλος");
  // Column 13 keeps the name with its carets; column 0 has the rearranged one.
  EXPECT_EQ(Celulas(0)[13], grego.nome);
  EXPECT_EQ(
      respostas.Textos(),
      QStringList{"O item do worklist com Accession Number \"ACC2\" usa um conjunto de caracteres que não "
                  "pode ser convertido.\nO item não foi listado."});
}

// Each kind of peer at the showing and at "Pesquisar": "Online" only with the server's list; a call the
// peer holds keeps the windows painting with the wait window up (the probe below runs from the event
// loop and drops the link once it saw that), and a failed query lists nothing, as no server.
TEST_F(ExamesWorklistTest, StatusVerdadeiroParaCadaPar) {
  dvlDcmDefineTempos({30, 30, 30});  // never reached: the held calls end when the probe drops them
  const LinhaParWorklist linhas[] = {
      {"responde", [] { return std::make_unique<ParResponde>(); }, true, 0},
      {"recusa", [] { return std::make_unique<ParRecusa>(); }, false, 0},
      {"nao responde a consulta", [] { return std::make_unique<ParSemRespostaAConsulta>(); }, false, 2},
      {"nao responde ao eco", [] { return std::make_unique<ParSemRespostaAoEco>(); }, false, 2},
      {"porta fechada", [] { return std::make_unique<ParPortaFechada>(); }, false, 0},
  };
  TpFrmAguardeWorklist aguarde;
  // The window under test reaches the wait window through this global pointer.
  pFrmAguardeWorklist = &aguarde;
  for (const LinhaParWorklist& linha : linhas) {
    SCOPED_TRACE(linha.Nome);
    // Declared before the timer, so the timer is destroyed first and its lambda cannot run on a
    // peer that is gone.
    std::unique_ptr<ParWorklist> par;
    int seguras = 0, comAguarde = 0;
    QTimer sonda;
    sonda.setInterval(2);
    QObject::connect(&sonda, &QTimer::timeout, [&] {
      // The peer is null from the moment the probe drops it until novoPar makes the next, so a
      // held call is counted once.
      if (!par || !par->Segura()) return;
      ++seguras;
      // Counted apart from seguras: the two are equal at the end only if the wait window was up in
      // each held call.
      if (aguarde.isVisible()) ++comAguarde;
      par->Solta();
      par.reset();
    });
    sonda.start();
    const auto novoPar = [&] {
      // The new peer is made before the assignment destroys the old one, and it brings its own
      // port, so the settings are written again.
      par = linha.Cria();
      ConfiguraWorklist(par->Porta());
    };
    const QStringList item = {"João Silva", "M", "15/06/1980", "1.2.3", "REG1", "ECG", "15/06/2020", "09:30:00", "ACC1"};
    // A failed query leaves the same blank row as an empty list; only the first nine columns are
    // compared.
    const QStringList esperado = linha.Online ? item : QStringList(9, QString());

    novoPar();
    // The showing starts with the wait window already up and must take it down. Before the click
    // below it is hidden, so the search has to raise it itself.
    aguarde.show();
    w->FormShow();
    EXPECT_FALSE(aguarde.isVisible());
    EXPECT_EQ(!w->pLabelOnline->isHidden(), linha.Online);
    EXPECT_EQ(w->pLabelOffline->isHidden(), linha.Online);
    EXPECT_EQ(w->pStringGridWorklist->rowCount(), 1);
    EXPECT_EQ(Celulas(0).mid(0, 9), esperado);

    novoPar();
    w->pButtonAtualizarWorklist->click();
    EXPECT_FALSE(aguarde.isVisible());
    EXPECT_EQ(!w->pLabelOnline->isHidden(), linha.Online);
    EXPECT_EQ(w->pLabelOffline->isHidden(), linha.Online);
    EXPECT_EQ(w->pStringGridWorklist->rowCount(), 1);
    EXPECT_EQ(Celulas(0).mid(0, 9), esperado);

    EXPECT_EQ(seguras, linha.Seguras);
    EXPECT_EQ(comAguarde, seguras);
  }
  // A peer that fails is reported by the "Offline" label alone, with no message box.
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
}

// Two items left out: one message at the showing and one at "Pesquisar", each naming both.
TEST_F(ExamesWorklistTest, UmaMensagemPorConsultaComOsItensDeixados) {
  ServidorWorklist wl;
  ItemWorklistTeste bom, estranho, outro;
  estranho.uid = "1.2.4";
  estranho.accession = "ACC2";
  outro.uid = "1.2.5";
  outro.accession = "ACC3";
  wl.Adiciona(bom, "ISO_IR 192");
  wl.Adiciona(estranho, "ISO_IR 999");
  wl.Adiciona(outro, "ISO_IR 998");
  ConfiguraWorklist(wl.Porta());
  w->FormShow();
  EXPECT_EQ(Celulas(0)[3], "1.2.3");
  // The second message must name the same two items once each, so the list of items left out has
  // to start empty at each query.
  w->pButtonAtualizarWorklist->click();
  EXPECT_EQ(Celulas(0)[3], "1.2.3");
  const QString mensagem =
      "Os itens do worklist com Accession Number \"ACC2\", \"ACC3\" usam um conjunto de caracteres que não pode "
      "ser convertido.\nOs itens não foram listados.";
  EXPECT_EQ(respostas.Textos(), QStringList(2, mensagem));
}

// ConfiguraWorklist is not called, so there is no server to ask. That counts as offline, with a
// blank row and no message.
TEST_F(ExamesWorklistTest, ServidorSemConfiguracaoDeixaUmaLinhaVaziaEOffline) {
  w->FormShow();
  EXPECT_FALSE(w->ServidorOnline);
  EXPECT_FALSE(w->pLabelOffline->isHidden());
  EXPECT_TRUE(w->pLabelOnline->isHidden());
  EXPECT_EQ(w->pStringGridWorklist->rowCount(), 1);
  EXPECT_EQ(Celulas(0), QStringList(15, QString()));
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
}

TEST_F(ExamesWorklistTest, NovoExamePeloDuploClique) {
  InserePaciente(1, "Ana", QDate(1970, 1, 1));
  InsereExame(1, 10);
  InsereExame(1, 11);
  InsereDicom(10, "1.2.3", 0);
  InsereDicom(11, "1.2.4", 2);
  dm.pClientDataSetAndamento.Close();
  dm.pClientDataSetAndamento.Open();
  // A row other than the first is chosen, so that a search which moves the cursor shows up in the
  // RecNo check below.
  dm.pClientDataSetAndamento.Last();
  const int linhaEscolhida = dm.pClientDataSetAndamento.RecNo();
  const struct {
    bool eletro;
    QString uid;
    QString mensagem;
  } casos[] = {
      {false, "1.2.9", "Não é possível iniciar novo exame. Eletro Ausente."},
      {true, "1.2.3",
       "Não é possível editar um exame a partir do worklist. Use a lista de exames em andamento"},
      {true, "1.2.4", "Exame já foi realizado"},
      {true, "1.2.9/../x", "O Study Instance UID deste item do Worklist não é válido."},
      {true, "", "O Study Instance UID deste item do Worklist não é válido."},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.uid.toStdString());
    respostas.Limpa();
    eletro = caso.eletro;
    LinhaNaGrade("Silva^Joao", "15/06/1980", caso.uid);
    // No patient window should open here. If one did, it would be closed and counted instead of
    // blocking the test.
    CondutorModal condutor(9);
    w->pStringGridWorklistDblClick();
    EXPECT_EQ(respostas.Textos(), QStringList{caso.mensagem});
    EXPECT_EQ(condutor.Pacientes, 0);
    EXPECT_TRUE(w->pFrmPaciente.isNull());
  }
  // One press for each of the five refused cases, so the monitor is pressed even when the
  // double-click ends in a refusal.
  EXPECT_EQ(monitor, 5);
  EXPECT_EQ(respostas.Perguntas().value(0).titulo, "Alerta");
  // The search on the in-progress list leaves the user's row alone.
  EXPECT_EQ(dm.pClientDataSetAndamento.RecNo(), linhaEscolhida);

  // The results of the patient window for new exam, resting ECG and "Ok"; the worklist window must
  // pass each on unchanged.
  for (const int resultado : {9, 11, 1}) {
    SCOPED_TRACE(resultado);
    respostas.Limpa();
    LinhaNaGrade("Silva^Joao", "15/06/1980", "1.2.9");
    CondutorModal condutor(resultado);
    // Cleared so that the result of the previous round cannot pass for this one's.
    w->setResult(0);
    w->pStringGridWorklistDblClick();
    EXPECT_TRUE(respostas.Textos().isEmpty());
    EXPECT_EQ(condutor.Pacientes, 1);
    ASSERT_FALSE(w->pFrmPaciente.isNull());
    EXPECT_EQ(w->ResultadoPaciente, resultado);
    EXPECT_EQ(w->result(), resultado);
  }
  // The patient window left by the double-click goes at the next showing.
  w->FormShow();
  EXPECT_TRUE(w->pFrmPaciente.isNull());
}

// Exam 20 belongs to Ana while the grid row names Joao Silva. Associating them changes the patient
// in EXAMES, the DICOM data and the age-based values in ERGOMETRIAS, all together or not at all.
TEST_F(ExamesWorklistTest, AssociaExameEmUmaTransacao) {
  InserePaciente(1, "Ana", QDate(1970, 1, 1));
  InserePaciente(2, "Joao Silva", QDate(1980, 6, 15));
  Executa("INSERT INTO EXAMES (NUMEROEXAME, TIPOEXAME, NUMEROPACIENTE, DATA) VALUES (20, 'ERGOMETRIA', 1, ?)",
          {QDate(2020, 6, 15)});
  Executa("INSERT INTO ERGOMETRIAS (NUMEROEXAME, IDADE, FCMAXPREV) VALUES (20, 50, 170)");
  InsereDicom(20, "Exame sem Worklist", 0);
  Recarrega();
  dm.pClientDataSetAndamento.Close();
  dm.pClientDataSetAndamento.Open();
  // One joined row covers the three tables, so a partial change in one of them makes the
  // comparison fail.
  const auto estado = [this] {
    return Linha("SELECT E.NUMEROPACIENTE, D.DCM_STUDYINSTANCEUID, D.DCM_ACCESSIONNUMBER, D.DCM_PATIENTNAME, "
                 "D.DCM_PROCEDIMENTO, G.IDADE, G.FCMAXPREV FROM EXAMES E JOIN DICOMDATA D ON D.NUMEROEXAME = "
                 "E.NUMEROEXAME JOIN ERGOMETRIAS G ON G.NUMEROEXAME = E.NUMEROEXAME WHERE E.NUMEROEXAME = ?",
                 20);
  };
  const QVariantList antes = estado();

  // A failure in the last step undoes the first ones.
  Executa("CREATE EXCEPTION EX_TESTE 'falha forçada'");
  // ERGOMETRIAS is updated last, so raising the error there leaves earlier changes to be undone.
  Executa("CREATE TRIGGER TG_TESTE FOR ERGOMETRIAS BEFORE UPDATE AS BEGIN EXCEPTION EX_TESTE; END");
  LinhaNaGrade("Silva^Joao", "15/06/1980", "1.2.9");
  {
    CondutorModal condutor(PacienteAceito);
    respostas.Responde(IDYES);
    w->pButtonAssociarWorklistClick();
    EXPECT_EQ(condutor.Pacientes, 1);
    ASSERT_EQ(condutor.Erros.size(), 1);
    EXPECT_TRUE(condutor.Erros[0].contains("Frmexamesworklist"));
  }
  EXPECT_EQ(respostas.Textos(), QStringList{"Deseja realmente associar Ana com Joao Silva?"});
  EXPECT_EQ(estado(), antes);

  Executa("DROP TRIGGER TG_TESTE");
  respostas.Limpa();
  LinhaNaGrade("Silva^Joao", "15/06/1980", "1.2.9");
  {
    CondutorModal condutor(PacienteAceito);
    respostas.Responde(IDYES);
    w->pButtonAssociarWorklistClick();
    EXPECT_TRUE(condutor.Erros.isEmpty());
  }
  // Born 15/06/1980 and examined 15/06/2020, the patient is 40 on that very day, and 220 - 40
  // gives 180. Ana's row had 50 and 170.
  EXPECT_EQ(estado(), QVariantList({2, "1.2.9", "ACC9", "Silva^Joao", "Proc", 40, 180}));

  // Now it carries a worklist UID: a second association is refused.
  respostas.Limpa();
  LinhaNaGrade("Silva^Joao", "15/06/1980", "1.2.8");
  w->pButtonAssociarWorklistClick();
  EXPECT_EQ(respostas.Textos(), QStringList{"Este exame não pode ser associado a um novo Worklist."});
}

TEST_F(ExamesWorklistTest, AssociacaoRecusaUIDInvalidoESemEscolha) {
  InserePaciente(1, "Ana", QDate(1970, 1, 1));
  InsereExame(1, 20);
  InsereDicom(20, "Exame sem Worklist", 0);
  dm.pClientDataSetAndamento.Close();
  dm.pClientDataSetAndamento.Open();
  CondutorModal condutor(PacienteAceito);
  // A UID holds digits and dots only, so this text is refused before the patient window opens and
  // before a write.
  LinhaNaGrade("Silva^Joao", "15/06/1980", "1.2.9; DROP");
  w->pButtonAssociarWorklistClick();
  // A blanked row counts as no choice, even though it is still the current row.
  w->LimpaLinha(0);
  w->pButtonAssociarWorklistClick();
  EXPECT_EQ(respostas.Textos(), QStringList({"O Study Instance UID deste item do Worklist não é válido.",
                                             "É necessário escolher algum exame do Worklist para associar."}));
  EXPECT_EQ(condutor.Pacientes, 0);
  EXPECT_EQ(Linha("SELECT DCM_STUDYINSTANCEUID FROM DICOMDATA WHERE NUMEROEXAME = ?", 20).value(0),
            "Exame sem Worklist");
}

TEST_F(ExamesWorklistTest, RetirarExameApagaOsDadosDicom) {
  InserePaciente(1, "Ana", QDate(1970, 1, 1));
  InsereExame(1, 20);
  InsereDicom(20, "1.2.3", 1);
  dm.pClientDataSetAndamento.Close();
  dm.pClientDataSetAndamento.Open();
  respostas.Responde(IDNO);
  w->pButtonDesmarcarExameClick();
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM DICOMDATA"), 1);
  respostas.Responde(IDYES);
  w->pButtonDesmarcarExameClick();
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM DICOMDATA"), 0);
  EXPECT_TRUE(dm.pClientDataSetAndamento.IsEmpty());
  ASSERT_EQ(respostas.Perguntas().size(), 2);
  EXPECT_EQ(respostas.Perguntas()[0].texto,
            "Deseja realmente retirar Ana da lista de exames pendentes? Após essa ação, o exame não poderá ser mais "
            "enviado para o servidor Dicom.");
  // "No" is the default button, so pressing Enter by reflex does not delete the DICOM data.
  EXPECT_EQ(respostas.Perguntas()[0].padrao, IDNO);
}

// Exam 20 has a worklist UID and is sent; exam 21 has none, so it is skipped and reported in one
// message after the round.
TEST_F(ExamesWorklistTest, EnviarTodos) {
  InserePaciente(1, "Ana", QDate(1970, 1, 1));
  InsereExame(1, 20);
  InsereExame(1, 21);
  InsereDicom(20, "1.2.3", 1);
  InsereDicom(21, "Exame sem Worklist", 0);
  dm.pClientDataSetAndamento.Close();
  dm.pClientDataSetAndamento.Open();

  // Without the send server's address nothing is tried.
  w->pButtonEnviarTodosClick();
  EXPECT_EQ(respostas.Textos(), QStringList{"Não foi possível acessar o Servidor de Envio."});
  EXPECT_TRUE(enviados.isEmpty());

  ServidorArmazenamento scp;
  config.pEditServidorEnvio->setText("127.0.0.1");
  config.pEditPortaServidorEnvio->setText(QString::number(scp.Porta()));
  config.pEditLocalAEEnvio->setText("VORAN");
  config.pEditCalledAEEnvio->setText("ARQUIVO");
  respostas.Limpa();
  bool enviandoDurante = false;
  // Replaces the fixture's hook to read EnviandoTodos in the middle of a send; the flag must be
  // true there and false again after the round.
  w->EnviaExameDaWorklist = [&] {
    enviandoDurante = w->EnviandoTodos;
    enviados << w->pLabelNumeroExame->text() + "/" + w->pLabelNomePaciente->text();
    return true;
  };
  w->pButtonEnviarTodosClick();
  EXPECT_EQ(enviados, QStringList{"20/Ana"});
  EXPECT_TRUE(enviandoDurante);
  EXPECT_FALSE(w->EnviandoTodos);
  EXPECT_EQ(respostas.Textos(),
            QStringList{"Existem exames não enviados por não estarem associados a um item do Worklist."});
  // The round must leave the exam table with this filter, not one narrowed to the last exam sent.
  EXPECT_EQ(dm.pTableExames.Filter(), "TipoExame = 'ERGOMETRIA'");
}
