#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <functional>
#include <optional>

#include "CommonFolders.h"
#include "Dialogs.h"
#include "RespostaModal.h"
#include "SinaisTermino.h"
#include "TDBEdit.h"
#include "TestEnv.h"

TEST(RespondedorFila, AnswersInOrderAndRecordsEveryQuestion) {
  RespondedorFila respondedor;
  respondedor.Responde(IDNO);
  respondedor.Responde(IDRETRY);

  EXPECT_EQ(MostraMensagem("Deseja salvá-lo?", "Atenção!", MB_YESNO, IconeDialogo::Pergunta, IDNO), IDNO);
  EXPECT_EQ(MostraMensagem("Não gravado", "Atenção!"), IDOK) << "a notice leaves the questions' answers";
  EXPECT_EQ(MostraMensagem("Falha;\nrepetir?", "Erro", MB_RETRYCANCEL, IconeDialogo::Erro), IDRETRY);
  EXPECT_EQ(MostraMensagem("Pronto", "Aviso"), IDOK) << "an empty queue answers OK";

  ASSERT_EQ(respondedor.Perguntas().size(), 4);
  const PerguntaDialogo& primeira = respondedor.Perguntas()[0];
  EXPECT_EQ(primeira.tipo, PerguntaDialogo::Tipo::Mensagem);
  EXPECT_EQ(primeira.texto, "Deseja salvá-lo?");
  EXPECT_EQ(primeira.titulo, "Atenção!");
  EXPECT_EQ(primeira.botoes, MB_YESNO);
  EXPECT_EQ(primeira.icone, IconeDialogo::Pergunta);
  EXPECT_EQ(primeira.padrao, IDNO);
  EXPECT_EQ(respondedor.Textos(), QStringList({"Deseja salvá-lo?", "Não gravado", "Falha;\nrepetir?", "Pronto"}));
  EXPECT_EQ(respondedor.Perguntas()[3].titulo, "Aviso");
  // The notices it answered itself, for a test to tell the foreseen ones.
  ASSERT_EQ(respondedor.Avisos().size(), 2);
  EXPECT_EQ(respondedor.Avisos()[0].texto, "Não gravado");
  EXPECT_EQ(respondedor.Avisos()[1].titulo, "Aviso");
  respondedor.Responde(IDOK);
  EXPECT_EQ(MostraMensagem("Gravado", "Aviso"), IDOK);
  EXPECT_EQ(respondedor.Avisos().size(), 2) << "a notice that takes its queued OK is foreseen";

  respondedor.Limpa();
  EXPECT_TRUE(respondedor.Perguntas().isEmpty());
  EXPECT_TRUE(respondedor.Avisos().isEmpty());
}

TEST(RespondedorFila, AnswersFileColourAndPrintDialogs) {
  RespondedorFila respondedor;
  RespostaTeste arquivo;
  arquivo.texto = "/tmp/prova.tcp";
  respondedor.Responde(arquivo);
  RespostaTeste cor;
  cor.cor = clLime;
  respondedor.Responde(cor);
  RespostaTeste cancelada;
  cancelada.aceito = false;
  cancelada.cor = clRed;
  respondedor.Responde(cancelada);
  respondedor.Responde(cancelada);
  RespostaTeste segunda;
  segunda.texto = "Jato Ergometria";
  respondedor.Responde(segunda);

  EXPECT_EQ(EscolheArquivoParaSalvar("Exportando", "Provas (*.tcp)|*.tcp", "/home/x/Maria", nullptr, "tcp"),
            "/tmp/prova.tcp");
  TColor escolhida = clBlue;
  EXPECT_TRUE(EscolheCor(escolhida));
  EXPECT_EQ(escolhida, clLime);
  EXPECT_FALSE(EscolheCor(escolhida));
  EXPECT_EQ(escolhida, clLime) << "a cancelled colour dialog leaves the colour alone";
  QString impressora = "Laser Recepção";
  EXPECT_FALSE(EscolheImpressora(impressora, {}));
  EXPECT_EQ(impressora, "Laser Recepção") << "a cancelled print dialog keeps the printer";
  EXPECT_TRUE(EscolheImpressora(impressora, {}));
  EXPECT_EQ(impressora, "Jato Ergometria") << "the printer answered is the one chosen";

  // Empty queue: file and folder dialogs cancel; colour accepts the preset; printing accepts.
  EXPECT_EQ(EscolheArquivoParaAbrir("Abrir", "Base (FDB)|*.FDB"), QString());
  EXPECT_EQ(EscolhePasta("Pasta", "/srv"), QString());
  EXPECT_TRUE(EscolheCor(escolhida));
  EXPECT_EQ(escolhida, clLime);
  EXPECT_TRUE(EscolheImpressora(impressora, {}));
  EXPECT_EQ(impressora, "Jato Ergometria") << "accepted without a printer named: the preset stays";

  const auto& p = respondedor.Perguntas();
  ASSERT_EQ(p.size(), 9);
  EXPECT_EQ(p[0].tipo, PerguntaDialogo::Tipo::SalvarArquivo);
  EXPECT_EQ(p[0].titulo, "Exportando");
  EXPECT_EQ(p[0].texto, "Provas (*.tcp)|*.tcp");
  EXPECT_EQ(p[0].pasta, "/home/x/Maria");
  EXPECT_EQ(p[1].tipo, PerguntaDialogo::Tipo::Cor);
  EXPECT_EQ(p[1].cor, clBlue) << "the colour dialog is preset with the current colour";
  EXPECT_EQ(p[3].tipo, PerguntaDialogo::Tipo::Impressora);
  EXPECT_EQ(p[3].texto, "Laser Recepção") << "the print dialog is preset with the current printer";
  EXPECT_EQ(p[4].texto, "Laser Recepção");
  EXPECT_EQ(p[5].tipo, PerguntaDialogo::Tipo::AbrirArquivo);
  EXPECT_EQ(p[6].tipo, PerguntaDialogo::Tipo::Pasta);
  EXPECT_EQ(p[6].pasta, "/srv");
}

TEST(RespondedorFila, NestedRespondersRestoreTheOuterOne) {
  RespondedorFila externo;
  externo.Responde(IDCANCEL);
  {
    RespondedorFila interno;
    interno.Responde(IDYES);
    EXPECT_EQ(MostraMensagem("a", "t", MB_YESNO), IDYES);
    EXPECT_EQ(externo.Perguntas().size(), 0);
  }
  EXPECT_EQ(MostraMensagem("b", "t", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(externo.Textos(), QStringList({"b"}));
}

TEST(Dialogs, FilterPairsBecomeQtFilters) {
  const struct {
    const char* entrada;
    const char* esperado;
  } casos[] = {
      {"Base de Dados Tolvex (FDB)|*.FDB", "Base de Dados Tolvex (FDB) (*.FDB)"},
      {"Provas do Tolvex Voran (*.tcp)|*.tcp", "Provas do Tolvex Voran (*.tcp) (*.tcp)"},
      {"Imagens|*.bmp;*.jpg|Todos|*.*", "Imagens (*.bmp *.jpg);;Todos (*)"},
      {"Texto (*.txt);;Todos (*)", "Texto (*.txt);;Todos (*)"},
      {"", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(FiltroQt(c.entrada), QString::fromUtf8(c.esperado)) << c.entrada;
}

namespace {
// What the real message box showed, read while it is open.
struct CaixaVista {
  QString titulo;
  QString texto;
  QMessageBox::Icon icone = QMessageBox::NoIcon;
  QStringList botoes;
  QString padrao;
};

// Records the modal message box and presses the key on it (again, until it has closed).
int MostraEPressiona(Qt::Key tecla, CaixaVista& vista, const std::function<int()>& mostra) {
  const auto resposta = RespondeA<QMessageBox>([&](QMessageBox* caixa) {
    vista.titulo = caixa->windowTitle();
    vista.texto = caixa->text();
    vista.icone = caixa->icon();
    vista.botoes.clear();
    for (QAbstractButton* b : caixa->buttons()) vista.botoes << b->text();
    vista.padrao = caixa->defaultButton() ? caixa->defaultButton()->text() : QString();
    QTest::keyClick(caixa, tecla);
  });
  return mostra();
}
}  // namespace

// With the program's button rules on (Qt's automatic defaults off), the box's default is the one asked.
TEST(Dialogs, RealMessageBoxMapsButtonsDefaultAndCaption) {
  InstalaRespondedor(nullptr);
  BotoesTomamOFoco();
  const struct {
    TipoBotoes botoes;
    IconeDialogo icone;
    QMessageBox::Icon iconeQt;
    int padrao;
    Qt::Key tecla;
    QStringList esperados;
    QString padraoEsperado;
    int resultado;
  } casos[] = {
      {MB_OK, IconeDialogo::Informacao, QMessageBox::Information, 0, Qt::Key_Return, {"OK"}, "OK", IDOK},
      {MB_OK, IconeDialogo::Nenhum, QMessageBox::NoIcon, 0, Qt::Key_Escape, {"OK"}, "OK", IDOK},
      {MB_YESNO,
       IconeDialogo::Pergunta,
       QMessageBox::Question,
       IDNO,
       Qt::Key_Return,
       {"&Sim", "&Não"},
       "&Não",
       IDNO},
      {MB_YESNO,
       IconeDialogo::Aviso,
       QMessageBox::Warning,
       0,
       Qt::Key_Return,
       {"&Sim", "&Não"},
       "&Sim",
       IDYES},
      {MB_OKCANCEL,
       IconeDialogo::Erro,
       QMessageBox::Critical,
       0,
       Qt::Key_Escape,
       {"OK", "Cancelar"},
       "OK",
       IDCANCEL},
      {MB_YESNOCANCEL,
       IconeDialogo::Pergunta,
       QMessageBox::Question,
       IDCANCEL,
       Qt::Key_Return,
       {"&Sim", "&Não", "Cancelar"},
       "Cancelar",
       IDCANCEL},
      {MB_ABORTRETRYIGNORE,
       IconeDialogo::Erro,
       QMessageBox::Critical,
       IDIGNORE,
       Qt::Key_Return,
       {"&Anular", "&Repetir", "&Ignorar"},
       "&Ignorar",
       IDIGNORE},
      {MB_RETRYCANCEL,
       IconeDialogo::Aviso,
       QMessageBox::Warning,
       0,
       Qt::Key_Return,
       {"&Repetir", "Cancelar"},
       "&Repetir",
       IDRETRY},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(::testing::Message() << "botoes " << c.botoes << " padrao " << c.padrao);
    CaixaVista vista;
    const int resultado = MostraEPressiona(c.tecla, vista, [&] {
      return MostraMensagem("Linha 1\n<b>Linha 2</b>", "Atenção", c.botoes, c.icone, c.padrao);
    });
    EXPECT_EQ(resultado, c.resultado);
    EXPECT_EQ(vista.titulo, "Atenção");
    EXPECT_EQ(vista.texto, "Linha 1\n<b>Linha 2</b>");
    EXPECT_EQ(vista.icone, c.iconeQt);
    QStringList botoes = vista.botoes;
    QStringList esperados = c.esperados;
    botoes.sort();
    esperados.sort();
    EXPECT_EQ(botoes, esperados);
    EXPECT_EQ(vista.padrao, c.padraoEsperado);
  }
}

TEST(Dialogs, RealSaveDialogUsesTheFilterAndAppendsTheDefaultExtension) {
  InstalaRespondedor(nullptr);
  const QString pasta = TestEnv::NovaPasta();
  QString titulo;
  QStringList filtros;
  QString escolhido;
  {
    const auto resposta = RespondeA<QFileDialog>([&](QFileDialog* d) {
      titulo = d->windowTitle();
      filtros = d->nameFilters();
      d->selectFile(pasta + "/Maria");
      static_cast<QDialog*>(d)->accept();
    });
    escolhido = EscolheArquivoParaSalvar("Exportando Prova do Tolvex Voran", "Provas do Tolvex Voran (*.tcp)|*.tcp",
                                         pasta, nullptr, "tcp");
  }
  EXPECT_EQ(titulo, "Exportando Prova do Tolvex Voran");
  EXPECT_EQ(filtros, QStringList({"Provas do Tolvex Voran (*.tcp) (*.tcp)"}));
  EXPECT_EQ(escolhido, pasta + "/Maria.tcp");

  const auto cancela = RespondeA<QFileDialog>([](QFileDialog* d) { d->reject(); });
  EXPECT_EQ(EscolheArquivoParaAbrir("Abrir", "", pasta), QString());
}

TEST(Dialogs, RealColourDialogKeepsTheSystemColourLayout) {
  InstalaRespondedor(nullptr);
  QColor inicial;
  TColor cor = RGB(10, 20, 30);
  bool aceito = false;
  {
    const auto resposta = RespondeA<QColorDialog>([&](QColorDialog* d) {
      if (!inicial.isValid()) inicial = d->currentColor();
      d->setCurrentColor(QColor(200, 100, 50));
      d->accept();
    });
    aceito = EscolheCor(cor);
  }
  EXPECT_TRUE(aceito);
  EXPECT_EQ(inicial, QColor(10, 20, 30));
  EXPECT_EQ(cor, 0x003264C8u) << "0x00BBGGRR";

  const auto cancela = RespondeA<QColorDialog>([](QColorDialog* d) { d->reject(); });
  EXPECT_FALSE(EscolheCor(cor));
  EXPECT_EQ(cor, 0x003264C8u);
}

// The printer set-up is a dialog of its own over the window given: it chooses the printer and nothing
// else, and describes the printer its list shows.
TEST(Dialogs, RealPrinterSetUpIsADialogOverItsWindow) {
  InstalaRespondedor(nullptr);
  QWidget dono;
  dono.show();
  const QList<ImpressoraDisponivel> impressoras{{"Laser Recepção", "HP LaserJet 400", "Recepção", "Pronta"},
                                                {"Jato Ergometria", "Epson L3250", "Sala 2", "Com erro"}};
  QWidget* pai = nullptr;
  QString impressora = "Jato Ergometria";
  bool aceito = false;
  {
    const auto resposta = RespondeA<QDialog>([&](QDialog* d) {
      pai = d->parentWidget();
      d->findChild<QComboBox*>("pComboBoxImpressora")->setCurrentIndex(0);
      d->accept();
    });
    aceito = EscolheImpressora(impressora, impressoras, &dono);
  }
  EXPECT_TRUE(aceito);
  EXPECT_EQ(pai, &dono);
  EXPECT_EQ(impressora.toStdString(), "Laser Recepção");

  const auto cancela = RespondeA<QDialog>([](QDialog* d) { d->reject(); });
  EXPECT_FALSE(EscolheImpressora(impressora, impressoras, &dono));
  EXPECT_EQ(impressora.toStdString(), "Laser Recepção");
}

// Enter in the printer set-up's list is its OK, with the program's button rules on.
TEST(Dialogs, RealPrinterSetUpTakesEnterAsOK) {
  InstalaRespondedor(nullptr);
  BotoesTomamOFoco();
  QWidget dono;
  dono.show();
  const QList<ImpressoraDisponivel> impressoras{{"Laser Recepção", "HP LaserJet 400", "Recepção", "Pronta"},
                                                {"Jato Ergometria", "Epson L3250", "Sala 2", "Com erro"}};
  QString impressora = "Laser Recepção";
  const auto resposta = RespondeA<QDialog>([](QDialog* d) {
    auto* lista = d->findChild<QComboBox*>("pComboBoxImpressora");
    lista->setCurrentIndex(1);
    lista->setFocus();
    QTest::keyClick(lista, Qt::Key_Return);
  });
  EXPECT_TRUE(EscolheImpressora(impressora, impressoras, &dono));
  EXPECT_EQ(impressora.toStdString(), "Jato Ergometria");
}

// File dialogs start in the data folder: with no folder, or a proposed name without a folder of its
// own; a full path is kept.
TEST(Dialogs, FileDialogsStartInTheDataFolder) {
  RespondedorFila respondedor;
  const QString dados = PastaDadosVoran();
  EscolheArquivoParaAbrir("Importando", "Provas (*.tcp)|*.tcp");
  EscolheArquivoParaSalvar("Exportando", "Provas (*.tcp)|*.tcp", "Ana Souza", nullptr, "tcp");
  EscolheArquivoParaSalvar("Exportando", "Provas (*.tcp)|*.tcp", "/srv/x/Ana.tcp", nullptr, "tcp");
  const auto& p = respondedor.Perguntas();
  ASSERT_EQ(p.size(), 3);
  EXPECT_EQ(p[0].pasta, dados);
  EXPECT_EQ(p[1].pasta, dados + "/Ana Souza");
  EXPECT_EQ(p[2].pasta, "/srv/x/Ana.tcp");

  // The real dialog opens there.
  InstalaRespondedor(nullptr);
  QString inicio;
  {
    const auto resposta = RespondeA<QFileDialog>([&](QFileDialog* d) {
      inicio = d->directory().absolutePath();
      d->reject();
    });
    EscolheArquivoParaAbrir("Importando", "Provas (*.tcp)|*.tcp");
  }
  EXPECT_EQ(inicio, QDir(dados).absolutePath());
}

// Qt's own file, colour and font dialogs speak Portuguese, whatever the system's language.
TEST(Dialogs, QtDialogsInPortuguese) {
  ASSERT_TRUE(InstalaTraducaoQt());
  InstalaRespondedor(nullptr);
  const auto textos = [](QWidget* d) {
    QStringList t;
    for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) t << b->text();
    for (QLabel* l : d->findChildren<QLabel*>()) t << l->text();
    return t;
  };
  QStringList arquivo, cor, fonte;
  {
    const auto resposta = RespondeA<QFileDialog>([&](QFileDialog* d) {
      arquivo = textos(d);
      d->reject();
    });
    EscolheArquivoParaAbrir("Abrir", "Provas (*.tcp)|*.tcp", TestEnv::NovaPasta());
  }
  {
    const auto resposta = RespondeA<QColorDialog>([&](QColorDialog* d) {
      cor = textos(d);
      d->reject();
    });
    TColor c = clRed;
    EscolheCor(c);
  }
  {
    const auto resposta = RespondeA<QDialog>([&](QDialog* d) {
      fonte = textos(d);
      d->reject();
    });
    QFont f;
    TColor c = clBlack;
    EscolheFonte(f, c);
  }
  EXPECT_TRUE(arquivo.contains("Cancelar")) << arquivo.join(" | ").toStdString();
  EXPECT_FALSE(arquivo.contains("Cancel")) << arquivo.join(" | ").toStdString();
  EXPECT_TRUE(cor.contains("Cancelar")) << cor.join(" | ").toStdString();
  EXPECT_FALSE(cor.contains("&Basic colors")) << cor.join(" | ").toStdString();
  EXPECT_FALSE(fonte.contains("&Font")) << fonte.join(" | ").toStdString();
  EXPECT_FALSE(fonte.contains("&Size")) << fonte.join(" | ").toStdString();
}

namespace {

// A dialog that refuses Escape and cancel (a new exam's anamnesis leaves through OK only).
class DialogoSemCancelar : public QDialog {
 public:
  void reject() override {}
};

}  // namespace

// A termination signal ends every modal dialog open (one that refuses to be cancelled, and the message
// over it) and each one opened afterwards; messages and file dialogs are not asked meanwhile, and the
// message's answer is Escape's. Once the handler goes, dialogs are shown again.
TEST(Dialogs, SinalDeTerminoEncerraTodoDialogoModal) {
  InstalaRespondedor(nullptr);
  const VigiaModais vigia(std::chrono::seconds(20));
  std::optional<TSinaisTermino> sinais(std::in_place, [] {});
  DialogoSemCancelar dialogo;
  int resposta = 0;
  QTimer sinalNaMensagem;
  QObject::connect(&sinalNaMensagem, &QTimer::timeout, [&sinalNaMensagem] {
    if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      sinalNaMensagem.stop();
      raise(SIGTERM);
    }
  });
  QTimer::singleShot(0, &dialogo, [&] {
    sinalNaMensagem.start(10);
    resposta = MostraMensagem("Deseja cancelar?", "Atenção", MB_YESNO, IconeDialogo::Pergunta);
  });
  EXPECT_EQ(dialogo.exec(), QDialog::Rejected);
  EXPECT_EQ(resposta, IDNO);
  EXPECT_TRUE(DialogosEncerrados());

  DialogoSemCancelar depois;
  EXPECT_EQ(depois.exec(), QDialog::Rejected);
  const struct {
    TipoBotoes botoes;
    int resposta;
  } escapes[] = {{MB_OK, IDOK},           {MB_OKCANCEL, IDCANCEL},    {MB_YESNO, IDNO},
                 {MB_YESNOCANCEL, IDCANCEL}, {MB_ABORTRETRYIGNORE, IDABORT}, {MB_RETRYCANCEL, IDCANCEL}};
  for (const auto& e : escapes) EXPECT_EQ(MostraMensagem("Sem resposta", "Atenção", e.botoes), e.resposta) << e.botoes;
  EXPECT_EQ(EscolheArquivoParaAbrir("Abrir", "Todos (*)"), "");

  sinais.reset();
  EXPECT_FALSE(DialogosEncerrados());
  QDialog outro;
  QTimer::singleShot(0, &outro, [&outro] { outro.accept(); });
  EXPECT_EQ(outro.exec(), QDialog::Accepted);
}

// While the dialogs are ended, the notices passed over are kept (a message with only OK, and a window
// of the program's own handed to MostraAoRetomar): they show once the dialogs come back because the
// program did not end, and go unseen when it does. Questions are not kept.
TEST(Dialogs, AvisosRetidosNoEncerramentoMostradosAoRetomar) {
  for (const bool mostra : {true, false}) {
    SCOPED_TRACE(mostra ? "retoma" : "encerra");
    RespondedorFila respostas;
    EncerraDialogos();
    EXPECT_EQ(MostraMensagem("Falha na gravação", "Erro", MB_OK, IconeDialogo::Erro), IDOK);
    EXPECT_EQ(MostraMensagem("Deseja sair?", "Atenção", MB_YESNO, IconeDialogo::Pergunta), IDNO);
    int janelaPropria = 0;
    MostraAoRetomar([&janelaPropria] { ++janelaPropria; });
    EXPECT_TRUE(respostas.Perguntas().isEmpty());
    RetomaDialogos(mostra);
    EXPECT_FALSE(DialogosEncerrados());
    EXPECT_EQ(respostas.Textos(), mostra ? QStringList{"Falha na gravação"} : QStringList{});
    if (mostra) {
      EXPECT_EQ(respostas.Perguntas()[0].icone, IconeDialogo::Erro);
    }
    EXPECT_EQ(janelaPropria, mostra ? 1 : 0);
    MostraAoRetomar([&janelaPropria] { ++janelaPropria; });
    RetomaDialogos(true);
    EXPECT_EQ(janelaPropria, mostra ? 1 : 0) << "nothing is kept while the dialogs are asked";
  }
}

namespace {

// A window kept on top that places itself every time it shows, as the progress forms do.
class JanelaNoTopo : public QWidget {
 public:
  JanelaNoTopo() : QWidget(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint), texto(new QLineEdit(this)) {}
  QLineEdit* texto;

 protected:
  void showEvent(QShowEvent* evento) override {
    QWidget::showEvent(evento);
    move(40, 40);
  }
};

}  // namespace

// Every dialog of the layer, answered by a test responder as by the user, steps a window kept on top
// aside while it is asked (not the one it is asked over) and brings it back as it was: where it
// stood, with what was typed in it.
TEST(Dialogs, JanelaNoTopoAfastadaEDevolvidaComoEstava) {
  const struct {
    const char* nome;
    std::function<void(QWidget*)> pergunta;
  } dialogos[] = {
      {"mensagem",
       [](QWidget* pai) {
         MostraMensagem("Deseja sair?", "Atenção!", MB_YESNO, IconeDialogo::Pergunta, 0, pai);
       }},
      {"abrir", [](QWidget* pai) { EscolheArquivoParaAbrir("Abrir", "Todos (*)", {}, pai); }},
      {"salvar", [](QWidget* pai) { EscolheArquivoParaSalvar("Salvar", "Todos (*)", {}, pai); }},
      {"pasta", [](QWidget* pai) { EscolhePasta("Pasta", {}, pai); }},
      {"cor",
       [](QWidget* pai) {
         TColor cor = clRed;
         EscolheCor(cor, pai);
       }},
      {"impressora",
       [](QWidget* pai) {
         QString impressora;
         EscolheImpressora(impressora, {}, pai);
       }},
      {"fonte",
       [](QWidget* pai) {
         QFont fonte;
         TColor cor = clBlack;
         EscolheFonte(fonte, cor, pai);
       }},
  };
  QWidget principal;
  principal.show();
  JanelaNoTopo noTopo;
  noTopo.show();
  noTopo.move(300, 200);
  const QPoint onde = noTopo.pos();
  noTopo.texto->setText("digitado");
  bool visivelNaPergunta = false;
  InstalaRespondedor([&](const PerguntaDialogo&) {
    visivelNaPergunta = noTopo.isVisible();
    return RespostaTeste{};
  });
  for (const auto& d : dialogos) {
    SCOPED_TRACE(d.nome);
    d.pergunta(&principal);
    EXPECT_FALSE(visivelNaPergunta);
    EXPECT_TRUE(noTopo.isVisible());
    EXPECT_EQ(noTopo.pos(), onde);
    EXPECT_EQ(noTopo.texto->text(), "digitado");
    d.pergunta(noTopo.texto);
    EXPECT_TRUE(visivelNaPergunta) << "a question over the window itself leaves it in place";
  }
  InstalaRespondedor(nullptr);
}

// A notice that waits on nobody: it is up when the call returns, the window under it takes input
// meanwhile, and its OK closes it for good.
TEST(Dialogs, AvisoSemEsperaDeixaAJanelaUsavel) {
  InstalaRespondedor(nullptr);
  QWidget janela;
  auto* botao = new QPushButton("Registro", &janela);
  int cliques = 0;
  QObject::connect(botao, &QPushButton::clicked, [&] { ++cliques; });
  janela.show();
  MostraAviso("A impressora não imprimiu.", "Atenção!", IconeDialogo::Aviso, &janela);
  QPointer<QMessageBox> aviso;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* caixa = qobject_cast<QMessageBox*>(w); caixa && caixa->isVisible()) aviso = caixa;
  ASSERT_TRUE(aviso);
  EXPECT_EQ(aviso->text().toStdString(), "A impressora não imprimiu.");
  EXPECT_EQ(aviso->windowTitle().toStdString(), "Atenção!");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  QTest::mouseClick(botao, Qt::LeftButton);
  EXPECT_EQ(cliques, 1);
  aviso->button(QMessageBox::Ok)->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(aviso);
}
