#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTime>
#include <QToolButton>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "CommonFolders.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "Espera.h"
#include "FrmCentralDeImpressao.h"
#include "ImpressaoOnLine.h"
#include "Impressoras.h"
#include "JanelasX.h"
#include "PeersDicom.h"
#include "RespostaModal.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "TPaciente.h"
#include "TSQLConnection.h"
#include "TestEnv.h"
#include "TrabalhoSaida.h"
#include "frmExamesWorklist.h"
#include "frmImpressao.h"
#include "frmImpressaoRegistros.h"
#include "frmImpressaoRitmo.h"
#include "frmRegistros.h"
#include "frmRitmo.h"
#include "main.h"

namespace {

constexpr int RegistrosPorExame = 6;
constexpr int FaixasPorExame = 36;

// Samples of every lead: flat in exam 7, a square wave in exam 8.
QByteArray Amostras(int exame, int quantas) {
  QByteArray b(2 * quantas, '\0');
  if (exame == 8)
    for (int i = 0; i < quantas; ++i) {
      const qint16 v = (i / 150) % 2 ? 400 : -400;
      std::memcpy(b.data() + 2 * i, &v, 2);
    }
  return b;
}

// Exam 7 of "Ana Souza" (study 1.2.3) and exam 8 of "Bruno Lima" (study 1.2.4), both in progress on the
// worklist, 12 leads; each with short records marked to print (heart rates 101.. and 201..) and strips
// of rhythm.
QString BaseDoisExames() {
  const QString base = BaseExameEmRevisao(0);
  ConexaoBase c(base);
  c.ExecSQL("INSERT INTO PACIENTES (NOME, DATANASCIMENTO, NUMERO, SEXO, REGISTROCLINICO) "
            "VALUES ('Bruno Lima', ?, 2, 'Masculino', 'R2')",
            {QDate(1975, 3, 2)});
  c.ExecSQL("INSERT INTO EXAMES (NUMEROEXAME, TIPOEXAME, NUMEROPACIENTE, DATA, HORA) VALUES (8, 'ERGOMETRIA', 2, ?, ?)",
            {QDate(2020, 6, 16), QTime(10, 0)});
  c.ExecSQL("INSERT INTO ERGOMETRIAS (NUMEROEXAME, PESO, ESTATURA, NUMERODERIVACOES, TITULODORELATORIO, ELETRO) "
            "VALUES (8, 80, 180, 12, 'Teste', 'SERIAL')");
  c.ExecSQL("INSERT INTO DICOMDATA (NUMEROEXAME, DCM_STATUSEXAME, DCM_STUDYINSTANCEUID, DCM_ACCESSIONNUMBER) "
            "VALUES (8, 0, '1.2.4', 'ACC2')");
  QStringList colunas, marcas;
  for (int canal = 1; canal <= 13; ++canal) {
    colunas << QString("RITMO_%1").arg(canal);
    marcas << "?";
  }
  for (const int exame : {7, 8}) {
    for (int r = 1; r <= RegistrosPorExame; ++r)
      c.ExecSQL("INSERT INTO REGISTROS (NUMEROEXAME, NUMEROREGISTRO, TIPOREGISTRO, FC, IMPRIME, VELOCIDADE, "
                "COMPRIMENTOMEDIAS, AMOSTRAS, MEDIAS) VALUES (?, ?, 0, ?, 1, 25, 480, ?, ?)",
                {exame, r, (exame - 6) * 100 + r, Amostras(exame, 13 * 4400), Amostras(exame, 13 * 480)});
    QVariantList faixa;
    for (int canal = 1; canal <= 13; ++canal) faixa << Amostras(exame, 4400);
    for (int k = 1; k <= FaixasPorExame; ++k)
      c.ExecSQL(QString("INSERT INTO RITMO (NUMEROEXAME, NUMEROAMOSTRA, FC, %1) VALUES (?, ?, 80, %2)")
                    .arg(colunas.join(", "), marcas.join(", ")),
                QVariantList{exame, k} + faixa);
  }
  c.Close();
  return base;
}

// Puts the exam under the cursors as the patient window does when it opens it.
bool LocalizaExame(int exame) {
  const bool ana = exame == 7;
  return pPaciente->Localiza(ana ? "Ana Souza" : "Bruno Lima", ana ? "15/06/1980" : "02/03/1975") &&
         pDataModuleTolvex->pTableExames.Locate("NUMEROEXAME", exame);
}

enum class Caminho { Registros, Ritmo, Imprimir, EnviarDicom, EnviarTodos };
enum class Acao { Nada, SairDaJanela, FecharEAbrir, SairSim, SegundoImprimir, Sinal, RegistroOnLine };

const char* NomeAcao(Acao a) {
  switch (a) {
    case Acao::Nada:
      return "nothing";
    case Acao::SairDaJanela:
      return "the window's Sair";
    case Acao::FecharEAbrir:
      return "Fechar, then Abrir of exam 8";
    case Acao::SairSim:
      return "Sair, Sim";
    case Acao::SegundoImprimir:
      return "a second Imprimir";
    case Acao::Sinal:
      return "SIGTERM";
    case Acao::RegistroOnLine:
      return "a record finished for on-line printing";
  }
  return "";
}

// The windows that had a release of the mouse's button, as the program got them (taken or refused).
class Soltos : public QObject {
 public:
  Soltos() { qApp->installEventFilter(this); }
  ~Soltos() override { qApp->removeEventFilter(this); }
  bool Viu(const QWidget* janela) const {
    for (const QPointer<QWidget>& w : janelas_)
      if (w && w->window() == janela) return true;
    return false;
  }
  bool ViuMenu() const {
    for (const QPointer<QWidget>& w : janelas_)
      if (qobject_cast<QMenu*>(w)) return true;
    return false;
  }

 protected:
  bool eventFilter(QObject* alvo, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonRelease)
      if (auto* w = qobject_cast<QWidget*>(alvo)) janelas_.append(w);
    return false;
  }

 private:
  QList<QPointer<QWidget>> janelas_;
};

// The print's progress label as the mark of the window system's order: once it has had a click, every
// input sent before has reached the program (taken, refused, or dropped under a modal window).
void EsperaEntrega() {
  TpFrmCentralDeImpressao* central = pFrmCentralDeImpressao;
  Soltos soltos;
  CliqueNoControle(central->pLabelRelatorio);
  EXPECT_TRUE(EsperaAte([&] { return soltos.Viu(central); }, 20000)) << "the mark click did not come back";
}

// A real click of the X server's mouse on the control, when it is on screen.
void Clica(QWidget* controle) {
  if (controle && controle->isVisible()) CliqueNoControle(controle);
  EsperaEntrega();
}

// "Sair" of the console's menu with the X server's mouse: its menu opened from the menu bar, then the item.
void SairPeloMenu(TpJanelaMonitorECG& janela) {
  QAction* sair = janela.Acao("pMenuItemSair");
  QMenuBar* barra = janela.menuBar();
  QAction* arquivo = nullptr;
  for (QAction* a : barra->actions())
    if (a->menu() && a->menu()->actions().contains(sair)) arquivo = a;
  ASSERT_NE(arquivo, nullptr);
  // A modal window over the console drops its input: only the mark tells when it has gone by.
  if (QApplication::activeModalWidget()) {
    CliqueNoControle(barra, barra->actionGeometry(arquivo).center());
    EsperaEntrega();
    return;
  }
  Soltos soltos;
  CliqueNoControle(barra, barra->actionGeometry(arquivo).center());
  ASSERT_TRUE(EsperaAte([&] { return soltos.Viu(&janela) || soltos.ViuMenu(); }, 20000));
  if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
    CliqueNoControle(menu, menu->actionGeometry(sair).center());
    EsperaAte([&] { return !menu->isVisible(); }, 20000);
  }
}

struct Janelas {
  QPointer<TpFrmRegistros> registros;
  QPointer<TpFrmRitmo> ritmo;
  QPointer<TpFrmExamesWorklist> worklist;
};

// The window's own exit: the viewer's and the rhythm window's "Sair", Esc on the worklist window.
void SaiDaJanela(Caminho caminho, const Janelas& j) {
  switch (caminho) {
    case Caminho::Registros:
      Clica(j.registros ? j.registros->pToolbarButtonSair : nullptr);
      break;
    case Caminho::Ritmo:
      Clica(j.ritmo ? j.ritmo->pToolbarButtonSair1D : nullptr);
      break;
    case Caminho::EnviarTodos:
      // Esc goes to the window that has the keyboard: the worklist window is clicked first.
      if (j.worklist && j.worklist->isVisible()) {
        CliqueNoControle(j.worklist->pLabelNomePaciente);
        TeclasDoTeclado({"Escape"});
      }
      EsperaEntrega();
      break;
    case Caminho::Imprimir:
    case Caminho::EnviarDicom:
      break;
  }
}

// What the user does at that moment of the print, through the window system.
void Perturba(Acao acao, Caminho caminho, const Janelas& j, TpJanelaMonitorECG& janela, RespondedorFila& respostas) {
  TpFrmCentralDeImpressao* central = pFrmCentralDeImpressao;
  ASSERT_TRUE(EsperaAte([&] { return NoTopoDaPilha(central); }, 30000)) << "the print's progress is not on top";
  switch (acao) {
    case Acao::Nada:
    case Acao::Sinal:
      return;
    case Acao::SairDaJanela:
      SaiDaJanela(caminho, j);
      return;
    case Acao::RegistroOnLine:
      // What the console does when a long record is complete with on-line printing on.
      JanelasConsole().ImprimeRegistroOnLine(&janela, static_cast<int>(SecaoOnLine::Atual), "Registro Voran - Ana Souza",
                                             1);
      return;
    case Acao::FecharEAbrir:
      SaiDaJanela(caminho, j);
      JanelasConsole().AbrirExame = [](QWidget*, bool) { return LocalizaExame(8) ? 10 : 0; };
      Clica(qobject_cast<QWidget*>(janela.findChild<QToolButton*>("pToolbarButtonFechar")));
      Clica(qobject_cast<QWidget*>(janela.findChild<QToolButton*>("pToolbarButtonAbrir")));
      return;
    case Acao::SairSim:
      SaiDaJanela(caminho, j);
      for (int i = 0; i < 3; ++i) respostas.Responde(IDYES);
      SairPeloMenu(janela);
      return;
    case Acao::SegundoImprimir:
      switch (caminho) {
        case Caminho::Registros:
          Clica(j.registros ? j.registros->pToolbarButtonImprimir : nullptr);
          break;
        case Caminho::Ritmo:
          Clica(j.ritmo ? j.ritmo->pToolbarButtonImprime1D : nullptr);
          break;
        case Caminho::Imprimir:
          Clica(janela.findChild<QToolButton*>("pToolbarButtonImprimir"));
          break;
        case Caminho::EnviarDicom:
          Clica(janela.findChild<QToolButton*>("pToolbarButtonEnviar"));
          break;
        case Caminho::EnviarTodos:
          Clica(j.worklist ? j.worklist->pButtonEnviarTodos : nullptr);
          break;
      }
      return;
  }
}

// Counts the points where a job lets events through; at the one asked for, acts.
class Gatilho {
 public:
  Gatilho(int alvo, std::function<void()> acao) : alvo_(alvo), acao_(std::move(acao)) {
    TTrabalhoSaida::AoDeixarEventos = [this] {
      if (++contados_ == alvo_ && acao_) acao_();
    };
  }
  ~Gatilho() { TTrabalhoSaida::AoDeixarEventos = {}; }
  int Contados() const { return contados_; }

 private:
  int alvo_;
  std::function<void()> acao_;
  int contados_ = 0;
};

// The operation's own window, the first time it comes up: it is kept, and the operation runs on it.
template <typename D>
std::unique_ptr<RespostaModal> PrimeiraVez(QPointer<D>& janela, std::function<void(D*)> opera) {
  auto feito = std::make_shared<bool>(false);
  return std::make_unique<RespostaModal>([](QWidget* w) { return dynamic_cast<D*>(w) != nullptr; },
                                         [&janela, feito, opera](QWidget* w) {
                                           if (std::exchange(*feito, true)) return;
                                           janela = dynamic_cast<D*>(w);
                                           opera(janela);
                                         });
}

// A print dialog, answered the same every time it comes up.
template <typename D>
std::unique_ptr<RespostaModal> SempreQueVier(std::function<void(D*)> responde) {
  return std::make_unique<RespostaModal>([](QWidget* w) { return dynamic_cast<D*>(w) != nullptr; },
                                         [responde](QWidget* w) { responde(dynamic_cast<D*>(w)); });
}

// Clicks the window's button that starts the operation, then (still open) its exit.
template <typename D, typename B>
std::function<void(D*)> OperaESai(B* D::*inicia, std::function<void(D*)> sai) {
  return [inicia, sai](D* janela) {
    const QPointer<D> viva(janela);
    (janela->*inicia)->click();
    if (viva && viva->isVisible()) sai(viva);
  };
}

// The operation asked for, from the console; its windows answered as a user does (a print dialog as
// often as it comes up).
void Executa(Caminho caminho, TpJanelaMonitorECG& janela, Janelas& j) {
  std::vector<std::unique_ptr<RespostaModal>> respostas;
  switch (caminho) {
    case Caminho::Registros:
      respostas.push_back(PrimeiraVez<TpFrmRegistros>(
          j.registros, OperaESai<TpFrmRegistros>(&TpFrmRegistros::pToolbarButtonImprimir,
                                                 [](TpFrmRegistros* r) { r->pToolbarButtonSair->click(); })));
      respostas.push_back(SempreQueVier<TpFrmImpressaoRegistros>([](TpFrmImpressaoRegistros* d) {
        d->pRadioTodos->click();
        d->pBotaoOK->click();
      }));
      janela.Acao("pMenuItemRegistros")->trigger();
      break;
    case Caminho::Ritmo:
      respostas.push_back(PrimeiraVez<TpFrmRitmo>(
          j.ritmo, OperaESai<TpFrmRitmo>(&TpFrmRitmo::pToolbarButtonImprime1D,
                                         [](TpFrmRitmo* r) { r->pToolbarButtonSair1D->click(); })));
      respostas.push_back(SempreQueVier<TpFrmImpressaoRitmo>([](TpFrmImpressaoRitmo* d) {
        d->pCheckBoxRitmo->setChecked(true);
        d->pBotaoImprimir->click();
      }));
      janela.Acao("pMenuItemRitmo")->trigger();
      break;
    case Caminho::Imprimir:
      respostas.push_back(SempreQueVier<TpFrmImpressao>([](TpFrmImpressao* d) { d->pBotaoImprimir->click(); }));
      janela.Acao("pMenuItemImprimir")->trigger();
      break;
    case Caminho::EnviarDicom:
      janela.Acao("pMenuItemEnviarDicom")->trigger();
      break;
    case Caminho::EnviarTodos:
      respostas.push_back(PrimeiraVez<TpFrmExamesWorklist>(
          j.worklist, OperaESai<TpFrmExamesWorklist>(&TpFrmExamesWorklist::pButtonEnviarTodos,
                                                     [](TpFrmExamesWorklist* w) { w->reject(); })));
      janela.Acao("pMenuItemWorklist")->trigger();
      break;
  }
}

// Each page of the PDF files as a small grey image (its header, text and traces).
QList<QByteArray> PaginasImpressas(const QStringList& arquivos) {
  QList<QByteArray> paginas;
  for (const QString& arquivo : arquivos) {
    const QString pasta = TestEnv::NovaPasta();
    QProcess p;
    p.start("pdftoppm", {"-r", "20", "-gray", arquivo, pasta + "/p"});
    p.waitForFinished(60000);
    QStringList imagens = QDir(pasta).entryList({"p*.pgm"}, QDir::Files, QDir::Name);
    for (const QString& imagem : imagens) {
      QFile f(pasta + "/" + imagem);
      f.open(QIODevice::ReadOnly);
      paginas << f.readAll();
    }
  }
  return paginas;
}

// What an object sent tells of whom it is and what it shows: patient, study, instance, its image.
QStringList ObjetoEnviado(const QString& arquivo) {
  QStringList o;
  for (const char* tag : {"0010,0010", "0010,0020", "0020,000d", "0020,0013", "0008,0050"})
    o << ValorDicom(arquivo, tag);
  const QString imagem = TestEnv::NovaPasta() + "/o.pgm";
  QProcess::execute("dcmj2pnm", {"+Sxv", "120", "+op", arquivo, imagem});
  QFile f(imagem);
  f.open(QIODevice::ReadOnly);
  o << QString::fromLatin1(f.readAll().toBase64());
  return o;
}

int StatusDicom(const QString& base, int exame) {
  ConexaoBase c(base);
  const int status =
      c.Consulta("SELECT DCM_STATUSEXAME FROM DICOMDATA WHERE NUMEROEXAME = ?", {exame}).value(0).value(0).toInt();
  c.Close();
  return status;
}

// What came out of one run.
struct Saida {
  QList<QByteArray> paginas;     // the printer's pages, in order
  int trabalhos = 0;             // printer jobs started
  bool trabalhosInteiros = true;  // every job file is a whole PDF
  QList<QStringList> objetos;    // objects stored by the archive, in order
  int status7 = 0, status8 = 0;  // DICOM state of each exam
  QStringList mensagens;         // what the program said
  QString registroErros;         // the database error log
  QList<QByteArray> seguinte;    // the next print's pages
  int exameAberto = 0;           // the exam open after the operation
  int pontos = 0;                // points where the job let events through
  int codigo = -1;               // Voran's exit code
};

Saida LeSaida(const QString& base, const QString& pastaImpressora, const ServidorArmazenamento& scp) {
  Saida s;
  QStringList arquivos;
  for (const QString& a : QDir(pastaImpressora).entryList({"*.pdf"}, QDir::Files, QDir::Name))
    arquivos << pastaImpressora + "/" + a;
  s.trabalhos = static_cast<int>(arquivos.size());
  for (const QString& a : arquivos) s.trabalhosInteiros = s.trabalhosInteiros && PaginasPdf(a) > 0;
  s.paginas = PaginasImpressas(arquivos);
  for (const QString& o : scp.Recebidos()) s.objetos << ObjetoEnviado(o);
  s.status7 = StatusDicom(base, 7);
  s.status8 = StatusDicom(base, 8);
  QFile log(PastaDadosVoran() + "/VORANFB.LOG");
  if (log.open(QIODevice::ReadOnly)) s.registroErros = QString::fromUtf8(log.readAll());
  return s;
}

// The send server, and exam 7 opened in the console (the worklist's send opens each exam itself).
void Inicia(Caminho caminho, TpJanelaMonitorECG& janela, int porta) {
  EnviaDicomAoArquivoLocal(porta);
  if (caminho != Caminho::EnviarTodos) janela.Acao("pMenuItemAbrir")->trigger();
}

// Folders, database, settings and printer of one run.
struct Bancada {
  Bancada() {
    base = BaseDoisExames();
    TSettingsStore registro(TSettingsStore::ChavePrincipal);
    ImprimeSoDadosDoExame();
    registro.WriteBool("Impressao", "Registros", true);
    pastaImpressora = TestEnv::NovaPasta();
    TImpressora::Instancia().InstalaBackend(std::make_unique<TBackendImpressaoPdf>(pastaImpressora));
    JanelasConsole().AbrirExame = [](QWidget*, bool) { return LocalizaExame(7) ? 10 : 0; };
  }
  PastasNovas pastas;
  FimServicosEImpressora fim;
  QString base, pastaImpressora;
};

// One run of the program: exam 7 opened, the operation, the action at the point asked for (0: none),
// then the exam data page printed again and "Sair".
Saida Roda(Caminho caminho, Acao acao, int ponto, ServidorArmazenamento& scp) {
  Bancada b;
  RespondedorFila respostas;
  Saida s;
  OpcoesEntradaVoran opcoes;
  opcoes.PausaFinalEnvioMs = 0;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    Inicia(caminho, janela, scp.Porta());
    Janelas j;
    {
      Gatilho gatilho(ponto, [&] { Perturba(acao, caminho, j, janela, respostas); });
      Executa(caminho, janela, j);
      s.pontos = gatilho.Contados();
    }
    QCoreApplication::processEvents();  // the event loop's turn after the operation: what waited for it runs
    s.exameAberto = janela.ModoDoExame() == 20 ? pDataModuleTolvex->pTableExames.FieldByName("NUMEROEXAME").AsInteger() : 0;
    // The next print: the exam data page of exam 7, in a job of its own.
    if (s.exameAberto != 7) {
      if (janela.ModoDoExame() != 0) janela.Acao("pMenuItemFechar")->trigger();
      JanelasConsole().AbrirExame = [](QWidget*, bool) { return LocalizaExame(7) ? 10 : 0; };
      janela.Acao("pMenuItemAbrir")->trigger();
    }
    const int antes = static_cast<int>(QDir(b.pastaImpressora).entryList({"*.pdf"}, QDir::Files).size());
    TpFrmCentralDeImpressao& central = *pFrmCentralDeImpressao;
    central.LimpaSelecao();
    central.SecoesDaImpressao.Dados = true;
    central.Imprime("Seguinte", false, true);
    const QStringList depois = QDir(b.pastaImpressora).entryList({"*.pdf"}, QDir::Files, QDir::Name);
    QStringList novos;
    for (qsizetype i = antes; i < depois.size(); ++i) novos << b.pastaImpressora + "/" + depois[i];
    s.seguinte = PaginasImpressas(novos);
    for (int i = 0; i < 3; ++i) respostas.Responde(IDYES);
    janela.Acao("pMenuItemSair")->trigger();
  };
  s.codigo = EntradaVoran(opcoes);
  TImpressora::Instancia().InstalaBackend(nullptr);
  const Saida lida = LeSaida(b.base, b.pastaImpressora, scp);
  const QList<QByteArray> seguinte = s.seguinte;
  const int pontos = s.pontos, exame = s.exameAberto, codigo = s.codigo;
  s = lida;
  s.seguinte = seguinte;
  s.pontos = pontos;
  s.exameAberto = exame;
  s.codigo = codigo;
  s.mensagens = respostas.Textos();
  // The next print's pages are no part of the operation's.
  s.paginas = s.paginas.mid(0, s.paginas.size() - s.seguinte.size());
  --s.trabalhos;
  return s;
}

// The same run in a child process on these folders, which gets SIGTERM at that point: its exit code,
// and what came out.
Saida RodaNoFilho(Caminho caminho, int ponto, ServidorArmazenamento& scp, bool& terminou) {
  Bancada b;
  const QString resultado = TestEnv::NovaPasta() + "/saida.txt";
  QProcess filho;
  QProcessEnvironment ambiente = TestEnv::AmbienteDoFilho();
  ambiente.insert("VORAN_IMPRESSAO_FILHO",
                  QString("%1 %2 %3").arg(static_cast<int>(caminho)).arg(ponto).arg(scp.Porta()));
  ambiente.insert("VORAN_IMPRESSAO_PASTA", b.pastaImpressora);
  ambiente.insert("VORAN_IMPRESSAO_RESULTADO", resultado);
  filho.setProcessEnvironment(ambiente);
  filho.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ImpressaoPerturbada.Filho"});
  terminou = filho.waitForFinished(120000);
  if (!terminou) {
    filho.kill();
    filho.waitForFinished(10000);
    ADD_FAILURE() << "the child did not end; it printed:\n"
                  << filho.readAllStandardOutput().right(4000).toStdString()
                  << filho.readAllStandardError().right(4000).toStdString();
  }
  Saida s = LeSaida(b.base, b.pastaImpressora, scp);
  QFile f(resultado);
  if (f.open(QIODevice::ReadOnly)) s.mensagens = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  s.codigo = terminou && filho.exitStatus() == QProcess::NormalExit ? filho.exitCode() : -1;
  const QByteArray erros = filho.readAllStandardError();
  if (erros.contains("exception")) s.mensagens << QString::fromUtf8(erros);
  return s;
}

const QStringList MensagensTecnicas = {"operação não permitida", "Erro na Base de Dados", "exception", "Exception"};

void VerificaSemMensagemTecnica(const Saida& s) {
  for (const QString& m : s.mensagens)
    for (const QString& t : MensagensTecnicas) EXPECT_FALSE(m.contains(t)) << m.toStdString();
  EXPECT_TRUE(s.registroErros.trimmed().isEmpty()) << s.registroErros.toStdString();
}

// One cell of the table of an operation: undisturbed first (the reference and the count of points where
// it lets events through), then the action at the first of those points and again half way.
void Celula(Caminho caminho, Acao acao) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  GerenteDeJanelas gerente;
  ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
  const bool envio = caminho == Caminho::EnviarDicom || caminho == Caminho::EnviarTodos;
  ServidorArmazenamento scpReferencia;
  const Saida ref = Roda(caminho, Acao::Nada, 0, scpReferencia);
  ASSERT_EQ(ref.codigo, 0);
  ASSERT_GE(ref.pontos, 2) << "the operation let no events through";
  if (envio) {
    ASSERT_FALSE(ref.objetos.isEmpty());
  } else {
    ASSERT_FALSE(ref.paginas.isEmpty());
  }
  ASSERT_EQ(ref.seguinte.size(), 1);
  for (const int ponto : {1, ref.pontos / 2}) {
    SCOPED_TRACE(std::string(NomeAcao(acao)) + " at point " + std::to_string(ponto) + " of " +
                 std::to_string(ref.pontos));
    ServidorArmazenamento scp;
    bool terminou = true;
    const Saida s = acao == Acao::Sinal ? RodaNoFilho(caminho, ponto, scp, terminou) : Roda(caminho, acao, ponto, scp);
    EXPECT_TRUE(terminou) << "Voran did not end";
    EXPECT_EQ(s.codigo, 0);
    VerificaSemMensagemTecnica(s);
    EXPECT_TRUE(s.trabalhosInteiros) << "a job was left open";
    EXPECT_TRUE(s.status8 == 0 || s.status8 == ref.status8) << "exam 8 marked sent";
    if (acao == Acao::Sinal) {
      // Stopped: what came out is the beginning of the undisturbed output (the page being drawn closed
      // as it stood), and nothing is marked sent that was not sent whole.
      EXPECT_LE(s.paginas.size(), ref.paginas.size());
      EXPECT_TRUE(s.paginas.isEmpty() || s.paginas.mid(0, s.paginas.size() - 1) == ref.paginas.mid(0, s.paginas.size() - 1))
          << "pages of another exam or out of order";
      EXPECT_LE(s.objetos.size(), ref.objetos.size());
      EXPECT_TRUE(s.objetos == ref.objetos.mid(0, s.objetos.size())) << "objects of another exam or out of order";
      if (s.status7 == 2) {
        EXPECT_TRUE(s.objetos == ref.objetos) << "exam 7 marked sent without all its objects";
      }
      continue;
    }
    EXPECT_TRUE(s.paginas == ref.paginas) << s.paginas.size() << " pages against " << ref.paginas.size();
    EXPECT_EQ(s.trabalhos, ref.trabalhos);
    EXPECT_TRUE(s.objetos == ref.objetos) << s.objetos.size() << " objects against " << ref.objetos.size();
    EXPECT_EQ(s.status7, ref.status7);
    EXPECT_EQ(s.status8, ref.status8);
    EXPECT_EQ(s.exameAberto, ref.exameAberto) << "another exam open after the operation";
    EXPECT_EQ(s.mensagens, ref.mensagens);
    EXPECT_TRUE(s.seguinte == ref.seguinte) << "the next print differs from a fresh one";
  }
}

}  // namespace

// The child of the SIGTERM cells: the operation asked for on the parent's folders, SIGTERM at the point
// asked for; what the program said is written for the parent.
TEST(ImpressaoPerturbada, Filho) {
  const QStringList pedido = qEnvironmentVariable("VORAN_IMPRESSAO_FILHO").split(' ');
  if (pedido.size() != 3) GTEST_SKIP() << "run by the tables of disturbed prints";
  const auto caminho = static_cast<Caminho>(pedido[0].toInt());
  TImpressora::Instancia().InstalaBackend(
      std::make_unique<TBackendImpressaoPdf>(qEnvironmentVariable("VORAN_IMPRESSAO_PASTA")));
  JanelasConsole().AbrirExame = [](QWidget*, bool) { return LocalizaExame(7) ? 10 : 0; };
  RespondedorFila respostas;
  OpcoesEntradaVoran opcoes;
  opcoes.PausaFinalEnvioMs = 0;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    Inicia(caminho, janela, pedido[2].toInt());
    Janelas j;
    Gatilho gatilho(pedido[1].toInt(), [] { raise(SIGTERM); });
    Executa(caminho, janela, j);
  };
  const int codigo = EntradaVoran(opcoes);
  TImpressora::Instancia().InstalaBackend(nullptr);
  QFile f(qEnvironmentVariable("VORAN_IMPRESSAO_RESULTADO"));
  f.open(QIODevice::WriteOnly);
  f.write(respostas.Textos().join("\n").toUtf8());
  f.close();
  std::quick_exit(codigo);
}

// Whatever the user does while a print or a send runs (its window's "Sair", the console's "Fechar" and
// "Abrir" of another exam, "Sair" and "Sim", a second "Imprimir", SIGTERM), at the first point where it
// lets events through and half way: the output is the undisturbed one, for the exam asked, or it stops
// (SIGTERM) short of it with nothing more; only that exam is marked sent; no technical message, no job
// left open; the next print is a fresh one; and the program still ends. Each cell is a test of its own,
// so that the X server's test parts share them out.
class ImpressaoPerturbadaCelula : public testing::TestWithParam<std::tuple<Caminho, Acao>> {};

TEST_P(ImpressaoPerturbadaCelula, SaidaInteiraOuInterrompida) {
  Celula(std::get<0>(GetParam()), std::get<1>(GetParam()));
}

static std::string NomeDaCelula(const testing::TestParamInfo<std::tuple<Caminho, Acao>>& info) {
  static const char* const caminhos[] = {"Registros", "Ritmo", "Imprimir", "EnviarDicom", "EnviarTodos"};
  static const char* const acoes[] = {"Nada", "SairDaJanela", "FecharEAbrir", "SairSim",
                                      "SegundoImprimir", "Sinal", "RegistroOnLine"};
  return std::string(caminhos[static_cast<int>(std::get<0>(info.param))]) + "_" +
         acoes[static_cast<int>(std::get<1>(info.param))];
}

// The records of the viewer and the whole rhythm of the rhythm window.
INSTANTIATE_TEST_SUITE_P(JanelaPropria, ImpressaoPerturbadaCelula,
                         testing::Combine(testing::Values(Caminho::Registros, Caminho::Ritmo),
                                          testing::Values(Acao::SairDaJanela, Acao::FecharEAbrir, Acao::SairSim,
                                                          Acao::SegundoImprimir, Acao::Sinal)),
                         NomeDaCelula);

// The console is the window of its own print and send: its "Sair" is the program's.
INSTANTIATE_TEST_SUITE_P(Console, ImpressaoPerturbadaCelula,
                         testing::Combine(testing::Values(Caminho::Imprimir, Caminho::EnviarDicom),
                                          testing::Values(Acao::FecharEAbrir, Acao::SairSim, Acao::SegundoImprimir,
                                                          Acao::Sinal)),
                         NomeDaCelula);

// The worklist window is modal toward the console: the console's "Fechar", "Abrir" and "Sair" cannot
// be reached while it is open.
INSTANTIATE_TEST_SUITE_P(Worklist, ImpressaoPerturbadaCelula,
                         testing::Combine(testing::Values(Caminho::EnviarTodos),
                                          testing::Values(Acao::SairDaJanela, Acao::SegundoImprimir, Acao::Sinal)),
                         NomeDaCelula);

// A record finished for on-line printing while the console's "Imprimir" runs: the report comes out
// whole, in its own job, and the record follows in a job of its own.
TEST(ImpressaoPerturbada, RegistroOnLineEsperaAImpressao) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  GerenteDeJanelas gerente;
  ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
  ServidorArmazenamento scpReferencia;
  const Saida ref = Roda(Caminho::Imprimir, Acao::Nada, 0, scpReferencia);
  ASSERT_GE(ref.pontos, 2);
  for (const int ponto : {1, ref.pontos / 2}) {
    SCOPED_TRACE("at point " + std::to_string(ponto) + " of " + std::to_string(ref.pontos));
    ServidorArmazenamento scp;
    const Saida s = Roda(Caminho::Imprimir, Acao::RegistroOnLine, ponto, scp);
    EXPECT_EQ(s.codigo, 0);
    VerificaSemMensagemTecnica(s);
    EXPECT_TRUE(s.trabalhosInteiros) << "a job was left open";
    EXPECT_EQ(s.trabalhos, ref.trabalhos + 1);
    EXPECT_TRUE(s.paginas.mid(0, ref.paginas.size()) == ref.paginas) << "the report was cut or mixed";
    EXPECT_EQ(s.paginas.size(), ref.paginas.size() + 1) << "the record's page";
    EXPECT_TRUE(s.seguinte == ref.seguinte) << "the next print differs from a fresh one";
  }
}
