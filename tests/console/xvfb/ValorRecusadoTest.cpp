#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlField>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <optional>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "../PassosExame.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "Espera.h"
#include "Impressoras.h"
#include "JanelasX.h"
#include "ModosConsole.h"
#include "ServicosConsoleConfig.h"
#include "ServicosJanelas.h"
#include "TColagem.h"
#include "TDBComboBox.h"
#include "TDBEdit.h"
#include "TSQLConnection.h"
#include "TestEnv.h"
#include "frmAnamnese.h"
#include "frmDialogoConfigGerais.h"
#include "frmEdicaoTabela.h"
#include "frmFormulaVO2.h"
#include "frmImpressao.h"
#include "frmParametrosRampa.h"
#include "frmRecuperacao.h"
#include "frmRegistros.h"
#include "frmResultados.h"
#include "frmTabela.h"
#include "main.h"

namespace {

// Exam 7 under review with one ECG record (FC 101) and one gas sample (FC 100, VO2 1.5); marker 1
// placed at 1:30.
QString BaseComValores() {
  const QString base = BaseExameEmRevisao(1);
  ConexaoBase c(base);
  c.ExecSQL(
      "INSERT INTO AMOSTRASGAS (NUMEROEXAME, NUMEROAMOSTRA, ESTAGIO, VE, VO2, VCO2, FC) "
      "VALUES (7, 1, 'Repouso', 30, 1.5, 1.2, 100)");
  c.ExecSQL("UPDATE REGISTROS SET NIVELPTJRITMO = 0.1 WHERE NUMEROEXAME = 7");
  c.ExecSQL(
      "UPDATE ERGOMETRIAS SET VO2RELMARCADOR1 = 20, FCMARCADOR2 = 120, POSICAOMARCADOR1 = 3, "
      "TEMPOMARCADOR1 = '00:01:30', PSMAX = 170, PSPREESF = 120, PDMAX = 85, PDPREESF = 80 "
      "WHERE NUMEROEXAME = 7");
  c.Close();
  return base;
}

QString Consulta(const QString& sql) {
  const QList<QVariantList> linhas = pDataModuleTolvex->pDatabaseTolvex->Consulta(sql);
  if (linhas.size() != 1) return "?";
  QStringList valores;
  for (const QVariant& v : linhas[0])
    valores << (v.isNull()                       ? "NULL"
                : v.typeId() == QMetaType::QTime ? v.toTime().toString("H:mm:ss")
                                                 : v.toString());
  return valores.join(" | ");
}

// Runs `passo` once on the first modal window of type D that comes up, from that window's own loop.
template <class D>
class NaJanela {
 public:
  explicit NaJanela(std::function<void(D*)> passo) : passo_(std::move(passo)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* janela = dynamic_cast<D*>(QApplication::activeModalWidget());
      if (!janela || !janela->isVisible()) return;
      timer_.stop();
      passo_(janela);
    });
    timer_.start(10);
  }

 private:
  std::function<void(D*)> passo_;
  QTimer timer_;
};

// Every other modal window that comes up (the database error window among them) is named and closed.
class OutrasJanelas {
 public:
  OutrasJanelas() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* janela = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!janela || !janela->isVisible() || janela == fechando_ || qobject_cast<QMessageBox*>(janela) ||
          dynamic_cast<TpFrmCalculos*>(janela) || dynamic_cast<TpFrmTabela*>(janela) ||
          dynamic_cast<TpFrmEdicaoTabela*>(janela) || dynamic_cast<TpFrmAnamnese*>(janela) ||
          dynamic_cast<TpFrmProtocoloRampa*>(janela) || dynamic_cast<TpFrmRecuperacao*>(janela) ||
          dynamic_cast<TpFrmRegistros*>(janela))
        return;
      Vistas << janela->windowTitle();
      fechando_ = janela;
      QTimer::singleShot(0, janela, [janela] { janela->QDialog::done(QDialog::Rejected); });
    });
    timer_.start(20);
  }
  QStringList Vistas;

 private:
  QTimer timer_;
  QPointer<QDialog> fechando_;
};

enum class Fim { OKPeloMouse, OKPeloAtalho, Cancela, Esc };

const char* NomeFim(Fim fim) {
  switch (fim) {
    case Fim::OKPeloMouse:
      return "OK clicked";
    case Fim::OKPeloAtalho:
      return "Alt+O";
    case Fim::Cancela:
      return "Cancel clicked";
    case Fim::Esc:
      return "Esc";
  }
  return "";
}

struct Edicao {
  TDBEdit* outro;  // another value typed first
  QString outroTexto;
  TDBEdit* recusado;  // then a value its field refuses, left by Tab
  QString recusadoTexto;
  QPushButton* ok;
  QPushButton* cancela;
};

struct Visto {
  int mensagensAoSair = 0;  // when the refused value was left
  bool esc = false;         // the first Esc dropped the refused text, the window staying
  bool fechou = false;
};

// What a user does in the window: the two values typed, the refused one left with Tab, then the end.
Visto Edita(QDialog* janela, const Edicao& e, Fim fim, RespostaPeloMouse& mouse) {
  Visto v;
  Assentada(janela);
  DigitaNoCampo(e.outro, e.outroTexto);
  DigitaNoCampo(e.recusado, e.recusadoTexto);
  const auto antes = mouse.Mensagens.size();
  TeclasDoTeclado({"Tab"});
  EsperaAte(
      [&] {
        return mouse.Mensagens.size() > antes && !CaixaAberta() && e.recusado->hasFocus() &&
               janela->isActiveWindow();
      },
      20000);
  v.mensagensAoSair = static_cast<int>(mouse.Mensagens.size() - antes);
  switch (fim) {
    case Fim::OKPeloMouse:
      CliqueNoControle(e.ok);
      break;
    case Fim::OKPeloAtalho:
      TeclasDoTeclado({"alt+o"});
      break;
    case Fim::Cancela:
      CliqueNoControle(e.cancela);
      break;
    case Fim::Esc:
      TeclasDoTeclado({"Escape"});
      v.esc =
          EsperaAte([&] { return !e.recusado->Pendente() && !CaixaAberta(); }, 10000) && janela->isVisible();
      TeclasDoTeclado({"Escape"});
      break;
  }
  v.fechou = EsperaAte([&] { return !janela->isVisible() && !CaixaAberta(); }, 15000);
  if (janela->isVisible()) janela->QDialog::done(QDialog::Rejected);
  return v;
}

enum class Ok { TabECliqueNoOK, AltO };

const char* NomeOk(Ok modo) {
  switch (modo) {
    case Ok::TabECliqueNoOK:
      return "Tab, then OK clicked";
    case Ok::AltO:
      return "Alt+O";
  }
  return "";
}

// OK pressed from the keyboard, or clicked after the field was left with Tab.
void PressionaOK(QPushButton* ok, Ok modo) {
  switch (modo) {
    case Ok::TabECliqueNoOK:
      CliqueNoControle(ok);
      break;
    case Ok::AltO:
      TeclasDoTeclado({"alt+o"});
      break;
  }
}

// What `entra` puts in the field, then OK pressed as `modo` says. An OK refused (the window still up once
// its message is answered) is pressed once more the same way, then the window is cancelled.
void EntraEConfirma(QDialog* janela, QLineEdit* campo, const std::function<void()>& entra, Ok modo, QPushButton* ok,
                    QPushButton* cancela, RespostaPeloMouse& mouse) {
  Assentada(janela);
  entra();
  if (modo == Ok::TabECliqueNoOK) {
    const auto antes = mouse.Mensagens.size();
    TeclasDoTeclado({"Tab"});
    EsperaAte(
        [&] {
          return !CaixaAberta() && janela->isActiveWindow() && (mouse.Mensagens.size() > antes || !campo->hasFocus());
        },
        20000);
  }
  const auto recusado = [&] {
    const auto antes = mouse.Mensagens.size();
    PressionaOK(ok, modo);
    EsperaAte(
        [&] {
          return (!janela->isVisible() || (mouse.Mensagens.size() > antes && janela->isActiveWindow())) &&
                 !CaixaAberta();
        },
        15000);
    return janela->isVisible();
  };
  if (recusado() && recusado() && cancela) {
    CliqueNoControle(cancela);
    EsperaAte([&] { return !janela->isVisible() && !CaixaAberta(); }, 15000);
  }
  if (janela->isVisible()) janela->QDialog::done(QDialog::Rejected);
}

// The value typed in the field, then OK pressed as `modo` says (see EntraEConfirma).
void DigitaEConfirma(QDialog* janela, QLineEdit* campo, const QString& texto, Ok modo, QPushButton* ok,
                     QPushButton* cancela, RespostaPeloMouse& mouse) {
  EntraEConfirma(janela, campo, [&] { DigitaNoCampo(campo, texto); }, modo, ok, cancela, mouse);
}

enum class Colagem { CtrlV, Menu, BotaoDoMeio };

const char* NomeColagem(Colagem meio) {
  switch (meio) {
    case Colagem::CtrlV:
      return "Ctrl+V";
    case Colagem::Menu:
      return "the context menu's paste";
    case Colagem::BotaoDoMeio:
      return "a middle click";
  }
  return "";
}

// The text put on the clipboard and the selection, then pasted into the field as a user does: the field's
// text selected and Ctrl+V or the context menu's paste (a right click, then a click on its item), or a
// middle click (where the field is empty: it pastes at the pointer).
void Cola(QLineEdit* campo, const QString& texto, Colagem meio, RespostaPeloMouse& mouse) {
  FocaPeloMouse(campo);
  QClipboard* area = QGuiApplication::clipboard();
  area->setText(texto);
  area->setText(texto, QClipboard::Selection);
  const QString antes = campo->text();
  const auto mensagens = mouse.Mensagens.size();
  if (meio != Colagem::BotaoDoMeio) TeclasDoTeclado({"ctrl+a"});
  switch (meio) {
    case Colagem::CtrlV:
      TeclasDoTeclado({"ctrl+v"});
      break;
    case Colagem::Menu: {
      CliqueNoControle(campo, campo->rect().center(), 3);
      QMenu* menu = nullptr;
      EsperaAte([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) && menu->isVisible(); },
                10000);
      QAction* colar = menu ? TColagem::AcaoColar(*menu) : nullptr;
      ASSERT_NE(colar, nullptr);
      CliqueDoMouse(menu->mapToGlobal(menu->actionGeometry(colar).center()));
      break;
    }
    case Colagem::BotaoDoMeio:
      CliqueNoControle(campo, campo->rect().center(), 2);
      break;
  }
  EsperaAte(
      [&] {
        return !QApplication::activePopupWidget() && !CaixaAberta() &&
               (mouse.Mensagens.size() > mensagens || campo->text() != antes);
      },
      20000);
}

// A table's row as the database has it, its BLOBs left out.
struct Linha {
  QString tabela, onde;
  QStringList colunas;
  QVariantList valores;
};

Linha LeLinha(const QString& tabela, const QString& onde) {
  TSQLConnection& base = *pDataModuleTolvex->pDatabaseTolvex;
  const QSqlRecord registro = base.Banco().record(tabela);
  Linha l{tabela, onde, {}, {}};
  for (int i = 0; i < registro.count(); ++i)
    if (registro.field(i).metaType().id() != QMetaType::QByteArray) l.colunas << registro.fieldName(i);
  const QList<QVariantList> linhas = base.Consulta("SELECT " + l.colunas.join(", ") + " FROM " + tabela + " WHERE " + onde);
  if (linhas.size() == 1) l.valores = linhas[0];
  return l;
}

void RestauraLinha(const Linha& l) {
  QStringList atribuicoes;
  for (const QString& c : l.colunas) atribuicoes << c + " = ?";
  pDataModuleTolvex->pDatabaseTolvex->ExecSQL(
      "UPDATE " + l.tabela + " SET " + atribuicoes.join(", ") + " WHERE " + l.onde, l.valores);
}

// The columns whose values differ, with both values.
QStringList Diferencas(const Linha& a, const Linha& b) {
  QStringList d;
  for (qsizetype i = 0; i < a.colunas.size(); ++i) {
    const QVariant va = a.valores.value(i), vb = b.valores.value(i);
    if (va.isNull() != vb.isNull() || va.toString() != vb.toString())
      d << a.tabela + "." + a.colunas[i] + ": " + (va.isNull() ? "NULL" : va.toString()) + " / " +
               (vb.isNull() ? "NULL" : vb.toString());
  }
  return d;
}
// The fields a user types or chooses in, in the window's order: edits (a spin box's or an editable list's
// counts as its box), lists, spin boxes, check boxes and radio buttons.
QList<QWidget*> CamposDe(const QDialog* janela) {
  QList<QWidget*> campos;
  for (QWidget* w : janela->findChildren<QWidget*>()) {
    if (const auto* edit = qobject_cast<QLineEdit*>(w)) {
      if (!edit->isReadOnly() && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()) &&
          !qobject_cast<QComboBox*>(w->parentWidget()))
        campos << w;
    } else if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
               qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
      campos << w;
    }
  }
  return campos;
}

// Brings forward the tab pages the widget sits in, as a user does.
void MostraPagina(QWidget* campo) {
  for (QWidget* w = campo; w && !w->isWindow(); w = w->parentWidget()) {
    const QWidget* pilha = w->parentWidget();
    if (auto* abas = pilha ? qobject_cast<QTabWidget*>(pilha->parentWidget()) : nullptr;
        abas && abas->indexOf(w) >= 0)
      abas->setCurrentWidget(w);
  }
}

// A control by its name, or by its text, class and the titled box it sits in.
QString NomeDe(const QWidget* w) {
  if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_")) return w->objectName();
  if (const auto* botao = qobject_cast<const QAbstractButton*>(w)) return botao->text();
  QString nome = w->metaObject()->className();
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (const auto* caixa = qobject_cast<const QGroupBox*>(p); caixa && !caixa->title().isEmpty())
      return nome + " in \"" + caixa->title() + "\"";
  return nome;
}

// Return keys the program took in, counted by their releases: a Return pressed on the X server's keyboard
// has been handled once its release is counted.
class SoltasDeReturn : public QObject {
 public:
  SoltasDeReturn() { qApp->installEventFilter(this); }
  int Contadas = 0;

 protected:
  bool eventFilter(QObject* alvo, QEvent* evento) override {
    if (evento->type() == QEvent::KeyRelease && qobject_cast<QWindow*>(alvo)) {
      const auto* tecla = static_cast<QKeyEvent*>(evento);
      if (tecla->key() == Qt::Key_Return && !tecla->isAutoRepeat()) ++Contadas;
    }
    return false;
  }
};

// What Return in one field pressed.
struct EnterNoCampo {
  QString campo;
  QStringList pressionados;  // the window's buttons, in order
  bool fechou = false;       // the window closed
};

// Return on the X server's keyboard in each field of the window from the `desde`-th on, the field focused as
// Tab focuses it. Stops after a Return that closed the
// window or pressed a button; gives the next field's index, or -1 once every field had its Return.
int EnterEmCadaCampo(QDialog* janela, int desde, QList<EnterNoCampo>& vistos) {
  Assentada(janela);
  const QList<QWidget*> campos = CamposDe(janela);
  QStringList pressionados;
  QObject contexto;
  for (QAbstractButton* botao : janela->findChildren<QAbstractButton*>())
    QObject::connect(botao, &QAbstractButton::clicked, &contexto,
                     [&pressionados, botao] { pressionados << NomeDe(botao); });
  SoltasDeReturn soltas;
  for (qsizetype i = desde; i < campos.size(); ++i) {
    QWidget* campo = campos[i];
    MostraPagina(campo);
    if (!campo->isVisible() || !campo->isEnabled() || !(campo->focusPolicy() & Qt::TabFocus)) continue;
    campo->setFocus(Qt::TabFocusReason);
    EsperaAte([&] { return !CaixaAberta() && janela->isActiveWindow() && campo->hasFocus(); }, 10000);
    pressionados.clear();
    const int antes = soltas.Contadas;
    TeclasDoTeclado({"Return"});
    EsperaAte([&] { return soltas.Contadas > antes && !CaixaAberta(); }, 15000);
    QApplication::processEvents();
    EnterNoCampo visto{NomeDe(campo), pressionados, !janela->isVisible()};
    vistos << visto;
    if (visto.fechou || !visto.pressionados.isEmpty()) return static_cast<int>(i + 1);
  }
  return -1;
}


// The console with exam 7 open for review, under a window manager. In each case the window's messages
// come in real boxes that the mouse answers; the console's own questions are answered from a queue.
class ValorRecusado : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
    base = BaseComValores();
    JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
    fila.emplace();
  }

  // Runs the program, `corpo` with the exam open, and ends it.
  void Roda(const std::function<void(TpJanelaMonitorECG&)>& corpo) {
    OpcoesEntradaVoran opcoes;
    opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
      janela.Acao("pMenuItemAbrir")->trigger();
      corpo(janela);
      fila->Responde(IDYES);
      janela.close();
    };
    EXPECT_EQ(EntradaVoran(opcoes), 0);
  }

  struct Saida {
    QStringList mensagens, outras;  // said in message boxes; other windows that came up
    bool emEdicao = true;           // the exam's row left in edit
    bool salvar = false;            // Save offered: taken, the exam opened again
  };
  // The window that `abre` opens, with real message boxes.
  Saida Executa(TpJanelaMonitorECG& janela, const std::function<void()>& abre) {
    Saida c;
    fila.reset();
    mouse.Mensagens.clear();
    {
      OutrasJanelas outras;
      abre();
      c.outras = outras.Vistas;
    }
    for (const MensagemNaTela& m : mouse.Mensagens) c.mensagens << m.Titulo + ": " + m.Texto;
    const TDataSetState estado = pDataModuleTolvex->pTableErgometrias.State();
    c.emEdicao = estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert;
    c.salvar = janela.Habilitado("pMenuItemSalvar");
    fila.emplace();
    if (c.salvar) Reabre(janela);
    return c;
  }

  // The exam's rows that the windows below store into.
  static QList<Linha> LinhasDoExame() {
    return {LeLinha("ERGOMETRIAS", "NUMEROEXAME = 7"), LeLinha("AMOSTRASGAS", "NUMEROEXAME = 7 AND NUMEROAMOSTRA = 1"),
            LeLinha("REGISTROSPRESSAO", "NUMEROEXAME = 7 AND NUMEROREGISTRO = 1")};
  }

  // Runs `abre` (the window comes up and `DigitaEConfirma` acts in it) with the exam as `inicio` has it,
  // and puts the exam back. What was said and what the exam's rows then hold.
  struct Guardado {
    QStringList ditas;  // each message once
    QList<Linha> linhas;
  };
  Guardado ExecutaNoExame(TpJanelaMonitorECG& janela, const QList<Linha>& inicio, const std::function<void()>& abre) {
    Guardado g;
    const Saida saida = Executa(janela, abre);
    g.ditas = saida.mensagens;
    g.ditas.removeDuplicates();
    EXPECT_TRUE(saida.outras.isEmpty()) << saida.outras.join(" / ").toStdString();
    g.linhas = LinhasDoExame();
    for (const Linha& l : inicio) RestauraLinha(l);
    Reabre(janela);
    return g;
  }

  // Closed (saving what is pending) and opened again.
  void Reabre(TpJanelaMonitorECG& janela) {
    if (janela.Habilitado("pMenuItemSalvar")) fila->Responde(IDYES);
    janela.Acao("pMenuItemFechar")->trigger();
    janela.Acao("pMenuItemAbrir")->trigger();
    ASSERT_EQ(janela.ModoDoExame(), MODO_REVISAO);
  }

  GerenteDeJanelas gerente;
  PastasNovas pastas;
  QString base;
  std::optional<RespondedorFila> fila;
  RespostaPeloMouse mouse;
};

}  // namespace

// A value typed, then a slip its field refuses ("1,,6" in a decimal field, "1:60" in a marker's time),
// left with Tab, then OK by mouse or by Alt+O, "Cancela" or Esc, in the results window and in the data
// tables' row editor on its gas page and on an ECG record: the slip is said once, in a real message box
// answered by the mouse, nothing else is said and no database error comes; OK keeps the other value
// (Save offered, and it stores it) and drops the slip; Cancel and Esc keep what was stored.
TEST_F(ValorRecusado, DitoUmaVezEOQueMaisFoiDigitadoFica) {
  enum class Janela { ResultadosDecimal, ResultadosTempo, EditorGas, EditorECG };
  const struct {
    Janela janela;
    const char* nome;
    const char* recusa;          // the message of the slip
    const char* consulta;        // the other value and the slipped one, stored
    const char *antes, *depois;  // as they were; after OK
  } janelas[] = {
      {Janela::ResultadosDecimal, "results window, marker VO2", "1,,6 não é um valor válido!",
       "SELECT FCMARCADOR2, VO2RELMARCADOR1 FROM ERGOMETRIAS WHERE NUMEROEXAME = 7", "120 | 20", "150 | 20"},
      {Janela::ResultadosTempo, "results window, marker time", "1:60 não é um tempo válido!",
       "SELECT FCMARCADOR2, TEMPOMARCADOR1 FROM ERGOMETRIAS WHERE NUMEROEXAME = 7", "120 | 0:01:30",
       "150 | 0:01:30"},
      {Janela::EditorGas, "row editor, gas sample", "1,,6 não é um valor válido!",
       "SELECT FC, VO2 FROM AMOSTRASGAS WHERE NUMEROEXAME = 7", "100 | 1.5", "110 | 1.5"},
      {Janela::EditorECG, "row editor, ECG record", "1,,6 não é um valor válido!",
       "SELECT FC, NIVELPTJRITMO FROM REGISTROS WHERE NUMEROEXAME = 7", "101 | 0.1", "110 | 0.1"},
  };
  const Fim fins[] = {Fim::OKPeloMouse, Fim::OKPeloAtalho, Fim::Cancela, Fim::Esc};
  struct Resultado {
    std::string caso;
    Saida saida;
    Visto visto;
    QString guardado;
  };
  QList<Resultado> resultados;
  Roda([&](TpJanelaMonitorECG& janela) {
    for (const auto& j : janelas)
      for (const Fim fim : fins) {
        Resultado r;
        r.caso = std::string(j.nome) + ", " + NomeFim(fim);
        const int pagina = j.janela == Janela::EditorGas ? 2 : 0;
        r.saida = Executa(janela, [&] {
          NaJanela<TpFrmCalculos> noResultados([&](TpFrmCalculos* c) {
            c->pPageControl->setCurrentIndex(3);  // "Marcadores"
            const bool tempo = j.janela == Janela::ResultadosTempo;
            r.visto =
                Edita(c,
                      {c->Edit("FCMARCADOR2"), "150", c->Edit(tempo ? "TEMPOMARCADOR1" : "VO2RELMARCADOR1"),
                       tempo ? "1:60" : "1,,6", c->pBotaoOK, c->pBotaoCancela},
                      fim, mouse);
          });
          NaJanela<TpFrmEdicaoTabela> noEditor([&](TpFrmEdicaoTabela* ed) {
            r.visto =
                Edita(ed,
                      {ed->Edit(pagina, "FC"), "110", ed->Edit(pagina, pagina == 2 ? "VO2" : "NIVELPTJRITMO"),
                       "1,,6", ed->pBotaoOK, ed->pBotaoCancelar},
                      fim, mouse);
          });
          NaJanela<TpFrmTabela> naTabela([&](TpFrmTabela* t) {
            t->pPageControl->setCurrentIndex(pagina);
            t->pBotaoEditar[static_cast<std::size_t>(pagina)]->click();
            t->pBotaoOK->click();
          });
          const bool calculos = j.janela == Janela::ResultadosDecimal || j.janela == Janela::ResultadosTempo;
          janela.Acao(calculos ? "pMenuItemCalculos" : "pMenuItemTabelas")->trigger();
        });
        r.guardado = Consulta(j.consulta);
        resultados << r;
        // The next case starts from the exam as it was.
        TSQLConnection& base = *pDataModuleTolvex->pDatabaseTolvex;
        base.ExecSQL(
            "UPDATE ERGOMETRIAS SET FCMARCADOR2 = 120, VO2RELMARCADOR1 = 20, TEMPOMARCADOR1 = '00:01:30' "
            "WHERE NUMEROEXAME = 7");
        base.ExecSQL("UPDATE AMOSTRASGAS SET FC = 100, VO2 = 1.5 WHERE NUMEROEXAME = 7");
        base.ExecSQL("UPDATE REGISTROS SET FC = 101, NIVELPTJRITMO = 0.1 WHERE NUMEROEXAME = 7");
        Reabre(janela);
      }
  });
  ASSERT_EQ(resultados.size(), 16);
  for (int i = 0; i < resultados.size(); ++i) {
    const Resultado& r = resultados[i];
    const auto& j = janelas[i / 4];
    const Fim fim = fins[i % 4];
    const bool ok = fim == Fim::OKPeloMouse || fim == Fim::OKPeloAtalho;
    SCOPED_TRACE(r.caso);
    EXPECT_EQ(r.visto.mensagensAoSair, 1);
    const QStringList& mensagens = r.saida.mensagens;
    EXPECT_EQ(mensagens.size(), 1) << mensagens.join(" / ").toStdString();
    EXPECT_TRUE(mensagens.value(0).startsWith("Voran: " + QString::fromUtf8(j.recusa)))
        << mensagens.join(" / ").toStdString();
    EXPECT_TRUE(r.saida.outras.isEmpty()) << r.saida.outras.join(" / ").toStdString();
    EXPECT_EQ(r.visto.esc, fim == Fim::Esc);
    EXPECT_TRUE(r.visto.fechou);
    EXPECT_EQ(r.saida.salvar, ok);
    EXPECT_EQ(r.guardado.toStdString(), ok ? j.depois : j.antes);
  }
}

// In the results window, Esc or the window manager's close (Alt+F4) with the focus in a marker's time,
// stage or heart rate, or in a pressure (fields that check ranges), nothing typed: the window closes as
// "Cancela" does, without a word. An emptied pressure is taken as not measured: nothing is said, OK
// stores it empty; "Cancela" clicked with the field emptied closes and keeps it.
TEST_F(ValorRecusado, EscEFecharEmQualquerCampoEPressaoApagada) {
  enum class Acao { Esc, Fechar, ApagaEOK, ApagaECancela };
  const char* const nomes[] = {"Esc", "Alt+F4", "emptied, Tab and OK", "emptied and Cancela"};
  const struct {
    const char* coluna;
    int pagina;
    Acao acao;
  } casos[] = {
      {"TEMPOMARCADOR1", 3, Acao::Esc},
      {"TEMPOMARCADOR1", 3, Acao::Fechar},
      {"ESTAGIOMARCADOR1", 3, Acao::Esc},
      {"ESTAGIOMARCADOR1", 3, Acao::Fechar},
      {"FCMARCADOR1", 3, Acao::Esc},
      {"FCMARCADOR1", 3, Acao::Fechar},
      {"PSMAX", 1, Acao::Esc},
      {"PSMAX", 1, Acao::Fechar},
      {"PSPREESF", 1, Acao::Esc},
      {"PSPREESF", 1, Acao::ApagaEOK},
      {"PDMAX", 1, Acao::ApagaECancela},
  };
  struct Resultado {
    std::string caso;
    Saida saida;
    bool fechou = false;
    QString guardado;
  };
  QList<Resultado> resultados;
  Roda([&](TpJanelaMonitorECG& janela) {
    for (const auto& c : casos) {
      Resultado r;
      r.caso = std::string(c.coluna) + ", " + nomes[static_cast<int>(c.acao)];
      r.saida = Executa(janela, [&] {
        NaJanela<TpFrmCalculos> noResultados([&](TpFrmCalculos* calc) {
          calc->pPageControl->setCurrentIndex(c.pagina);
          Assentada(calc);
          TDBEdit* edit = calc->Edit(c.coluna);
          switch (c.acao) {
            case Acao::Esc:
            case Acao::Fechar:
              FocaPeloMouse(edit);
              TeclasDoTeclado({c.acao == Acao::Esc ? "Escape" : "alt+F4"});
              break;
            case Acao::ApagaEOK:
              DigitaNoCampo(edit, {});
              TeclasDoTeclado({"Tab"});
              EsperaAte([&] { return !edit->hasFocus() && !CaixaAberta(); }, 10000);
              CliqueNoControle(calc->pBotaoOK);
              break;
            case Acao::ApagaECancela:
              DigitaNoCampo(edit, {});
              CliqueNoControle(calc->pBotaoCancela);
              break;
          }
          r.fechou = EsperaAte([&] { return !calc->isVisible() && !CaixaAberta(); }, 15000);
          if (calc->isVisible()) calc->QDialog::done(QDialog::Rejected);
        });
        janela.Acao("pMenuItemCalculos")->trigger();
      });
      r.guardado = Consulta("SELECT PSPREESF, PDMAX FROM ERGOMETRIAS WHERE NUMEROEXAME = 7");
      resultados << r;
      if (r.saida.salvar) {  // the next case starts from the exam as it was
        pDataModuleTolvex->pDatabaseTolvex->ExecSQL(
            "UPDATE ERGOMETRIAS SET PSPREESF = 120 WHERE NUMEROEXAME = 7");
        Reabre(janela);
      }
    }
  });
  ASSERT_EQ(resultados.size(), static_cast<qsizetype>(std::size(casos)));
  for (int i = 0; i < resultados.size(); ++i) {
    const Resultado& r = resultados[i];
    SCOPED_TRACE(r.caso);
    const bool ok = casos[i].acao == Acao::ApagaEOK;
    EXPECT_TRUE(r.saida.mensagens.isEmpty()) << r.saida.mensagens.join(" / ").toStdString();
    EXPECT_TRUE(r.saida.outras.isEmpty()) << r.saida.outras.join(" / ").toStdString();
    EXPECT_TRUE(r.fechou);
    EXPECT_FALSE(r.saida.emEdicao);
    EXPECT_EQ(r.saida.salvar, ok);
    EXPECT_EQ(r.guardado.toStdString(), ok ? "NULL | 85" : "120 | 85");
  }
}

// A value typed in a field that stores or derives something when left, then OK: after Tab and a click,
// or by Alt+O with the focus still in the field (these fields take Enter themselves: it never reaches
// OK). The exam's rows hold the same either way, the values derived from the field included, and a
// value out of range is refused either way or in neither.
TEST_F(ValorRecusado, OKPeloTecladoComoCliqueNasJanelasDoExame) {
  {
    ConexaoBase c(base);
    c.ExecSQL(
        "UPDATE ERGOMETRIAS SET PESO = 70, ESTATURA = 175, VO2RELMAXAVAL = 30, FCMAXAVAL = 150 "
        "WHERE NUMEROEXAME = 7");
    c.ExecSQL("UPDATE AMOSTRASGAS SET BORG = 12 WHERE NUMEROEXAME = 7");
    c.ExecSQL(
        "INSERT INTO REGISTROSPRESSAO (NUMEROEXAME, NUMEROREGISTRO, FASE, ESTAGIO, ESTAGIONOME, TEMPO, "
        "SEGUNDOSTOTAL, PAS, PAD, DP, FC) VALUES (7, 1, 1, 1, 'Repouso', '00:00:30', 30, 120, 80, 12000, 100)");
    c.Close();
  }
  enum class Janela { Anamnese, Editor, Resultados };
  const struct {
    const char* nome;
    Janela janela;
    int pagina;  // of the row editor
    const char* coluna;
    const char* texto;
  } casos[] = {
      {"anamnesis, weight", Janela::Anamnese, 0, "PESO", "80"},
      {"anamnesis, height", Janela::Anamnese, 0, "ESTATURA", "160"},
      {"row editor, gas VO2", Janela::Editor, 2, "VO2", "1,8"},
      {"row editor, pressure PAS", Janela::Editor, 1, "PAS", "150"},
      {"row editor, Borg out of range", Janela::Editor, 3, "BORG", "5"},
      {"results, VO2 max", Janela::Resultados, 0, "VO2RELMAXAVAL", "40"},
      {"results, HR max", Janela::Resultados, 0, "FCMAXAVAL", "170"},
  };
  struct Resultado {
    std::string caso;
    Guardado guardado;
  };
  QList<QList<Resultado>> resultados;
  QList<Linha> inicio;
  Roda([&](TpJanelaMonitorECG& janela) {
    // The row editor on a page of the data tables, `passo` run in it.
    const auto editor = [&](int pagina, const std::function<void(TpFrmEdicaoTabela*)>& passo) {
      NaJanela<TpFrmEdicaoTabela> noEditor(passo);
      NaJanela<TpFrmTabela> naTabela([&](TpFrmTabela* t) {
        t->pPageControl->setCurrentIndex(pagina);
        t->pBotaoEditar[static_cast<std::size_t>(pagina)]->click();
        t->pBotaoOK->click();
      });
      janela.Acao("pMenuItemTabelas")->trigger();
    };
    // The gas sample as the row editor leaves it once VCO2, the field after VO2, was left.
    Executa(janela, [&] {
      editor(2, [&](TpFrmEdicaoTabela* ed) {
        Assentada(ed);
        ASSERT_TRUE(FocaPeloMouse(ed->Edit(2, "VCO2"))) << QuemTemOTeclado().toStdString();
        CliqueNoControle(ed->pBotaoOK);
        EsperaAte([&] { return !ed->isVisible(); }, 15000);
      });
    });
    inicio = LinhasDoExame();
    const Linha& gas = inicio[1];
    for (const char* derivada : {"VEVCO2", "VCO2REL"})
      ASSERT_FALSE(gas.valores.value(gas.colunas.indexOf(derivada)).isNull())
          << derivada << " not stored when VCO2 was left";
    for (const auto& c : casos) {
      QList<Resultado> porModo;
      for (const Ok modo : {Ok::TabECliqueNoOK, Ok::AltO}) {
        Resultado r;
        r.caso = std::string(c.nome) + ", " + NomeOk(modo);
        r.guardado = ExecutaNoExame(janela, inicio, [&] {
          switch (c.janela) {
            case Janela::Anamnese: {
              NaJanela<TpFrmAnamnese> naAnamnese([&](TpFrmAnamnese* a) {
                DigitaEConfirma(a, QString(c.coluna) == "PESO" ? a->pEditPeso : a->pEditEstatura, c.texto, modo,
                                a->pBotaoOk, a->pBotaoCancelar, mouse);
              });
              janela.Acao("pMenuItemAnamneseIndicacao")->trigger();
              break;
            }
            case Janela::Editor:
              editor(c.pagina, [&](TpFrmEdicaoTabela* ed) {
                DigitaEConfirma(ed, ed->Edit(c.pagina, c.coluna), c.texto, modo, ed->pBotaoOK, ed->pBotaoCancelar,
                                mouse);
              });
              break;
            case Janela::Resultados: {
              NaJanela<TpFrmCalculos> noResultados([&](TpFrmCalculos* calc) {
                calc->pPageControl->setCurrentIndex(c.pagina);
                DigitaEConfirma(calc, calc->Edit(c.coluna), c.texto, modo, calc->pBotaoOK, calc->pBotaoCancela,
                                mouse);
              });
              janela.Acao("pMenuItemCalculos")->trigger();
              break;
            }
          }
        });
        porModo << r;
      }
      resultados << porModo;
    }
  });
  ASSERT_EQ(resultados.size(), static_cast<qsizetype>(std::size(casos)));
  for (qsizetype i = 0; i < resultados.size(); ++i) {
    const QList<Resultado>& porModo = resultados[i];
    const Guardado& clique = porModo[0].guardado;
    SCOPED_TRACE(casos[i].nome);
    // The click stored the typed value (and what follows from it), or refused it.
    QStringList mudou;
    for (qsizetype t = 0; t < inicio.size(); ++t) mudou << Diferencas(inicio[t], clique.linhas.value(t));
    const bool foraDeFaixa = QString(casos[i].coluna) == "BORG";
    EXPECT_EQ(mudou.isEmpty(), foraDeFaixa) << mudou.join("\n").toStdString();
    EXPECT_EQ(clique.ditas.isEmpty(), !foraDeFaixa) << clique.ditas.join(" / ").toStdString();
    for (qsizetype m = 1; m < porModo.size(); ++m) {
      SCOPED_TRACE(porModo[m].caso);
      const Guardado& g = porModo[m].guardado;
      EXPECT_EQ(g.ditas, clique.ditas);
      QStringList difere;
      for (qsizetype t = 0; t < clique.linhas.size(); ++t)
        difere << Diferencas(clique.linhas[t], g.linhas.value(t));
      EXPECT_TRUE(difere.isEmpty()) << difere.join("\n").toStdString();
    }
  }
}

// The same in the ramp set-up (also used to adjust a running ramp: what it hands back is what the
// treadmill runs) and the recovery set-up (a speed beyond the treadmill's maximum, a percentage beyond
// 100, refused; what it keeps is the settings' recovery).
TEST_F(ValorRecusado, OKPeloTecladoComoCliqueNaRampaENaRecuperacao) {
  enum class Campo { VelocidadeFinal, Duracao, Velocidade };
  const struct {
    const char* nome;
    Campo campo;
    bool emCurso;  // the ramp running; the recovery fixed
    const char* texto;
  } casos[] = {
      {"ramp, final speed", Campo::VelocidadeFinal, false, "8"},
      {"ramp, duration", Campo::Duracao, false, "08:00"},
      {"running ramp, final speed", Campo::VelocidadeFinal, true, "8"},
      {"running ramp, duration", Campo::Duracao, true, "08:00"},
      {"fixed recovery, speed out of range", Campo::Velocidade, true, "30"},
      {"recovery by the last stage, percentage out of range", Campo::Velocidade, false, "150"},
  };
  struct Resultado {
    std::string caso;
    QStringList ditas;
    QString guardado;
  };
  QList<QList<Resultado>> resultados;
  QString recuperacaoAntes;
  Roda([&](TpJanelaMonitorECG&) {
    TpFrmDialogoConfigGerais& config = *pFrmDialogoConfigGerais;
    config.TipoErgometro = 0;
    config.UnidadeVelocidade = 1;
    config.VelocidadeMaximaEsteira = 18;
    config.InclinacaoMaximaEsteira = 25;
    const auto recuperacao = [&config] {
      return QString("%1 | %2 | %3 | %4 | %5")
          .arg(static_cast<float>(config.VelocRecuperacao))
          .arg(static_cast<float>(config.InclRecuperacao))
          .arg(static_cast<float>(config.PercVelocRecuperacao))
          .arg(static_cast<float>(config.PercInclRecuperacao))
          .arg(static_cast<int>(config.TempoEntreRegistrosRecuperacao));
    };
    config.VelocRecuperacao = 3;
    config.PercVelocRecuperacao = 50;
    recuperacaoAntes = recuperacao();
    for (const auto& c : casos) {
      QList<Resultado> porModo;
      for (const Ok modo : {Ok::TabECliqueNoOK, Ok::AltO}) {
        Resultado r;
        r.caso = std::string(c.nome) + ", " + NomeOk(modo);
        mouse.Mensagens.clear();
        fila.reset();  // real message boxes
        if (c.campo == Campo::Velocidade) {
          config.RecuperacaoFixa = c.emCurso;
          NaJanela<TpFrmRecuperacao> naRecuperacao([&](TpFrmRecuperacao* f) {
            DigitaEConfirma(f, f->pEditVelocidade, c.texto, modo, f->pBotaoOk, f->pBotaoCancelar, mouse);
          });
          config.Console->ConfiguraRecuperacao();
          r.guardado = recuperacao();
          config.VelocRecuperacao = 3;
          config.PercVelocRecuperacao = 50;
        } else {
          TParametrosRampa p;
          p.VelocidadeInicial = 3;
          p.InclinacaoInicial = 0;
          p.VelocidadeFinal = 6;
          p.RampaEmCurso = c.emCurso;
          // The ramp as the user set it up (final speed 6, 10 minutes), then the change.
          NaJanela<TpFrmProtocoloRampa> naRampa([&](TpFrmProtocoloRampa* f) {
            Assentada(f);
            for (const auto& [edit, texto] : {std::pair{f->pEditVelocidadeFinal, "6"}, {f->pEditDuracao, "10:00"}}) {
              DigitaNoCampo(edit, texto);
              TeclasDoTeclado({"Tab"});
              EsperaAte([&] { return !edit->hasFocus() && !CaixaAberta(); }, 10000);
            }
            DigitaEConfirma(f, c.campo == Campo::Duracao ? f->pEditDuracao : f->pEditVelocidadeFinal, c.texto, modo,
                            f->pBotaoOk, nullptr, mouse);
          });
          const int resultado = JanelasConsole().ProtocoloRampa(nullptr, p);
          r.guardado = QString("%1 | %2 -> %3, %4 x %5 s | %6 -> %7, %8 x %9 s")
                           .arg(resultado)
                           .arg(p.VelocidadeInicial)
                           .arg(p.VelocidadeFinal)
                           .arg(p.PassosVelocidade)
                           .arg(p.SegundosPorPassoVelocidade)
                           .arg(p.InclinacaoInicial)
                           .arg(p.InclinacaoFinal)
                           .arg(p.PassosInclinacao)
                           .arg(p.SegundosPorPassoInclinacao);
        }
        fila.emplace();
        for (const MensagemNaTela& m : mouse.Mensagens) r.ditas << m.Titulo + ": " + m.Texto;
        r.ditas.removeDuplicates();
        porModo << r;
      }
      resultados << porModo;
    }
  });
  ASSERT_EQ(resultados.size(), static_cast<qsizetype>(std::size(casos)));
  for (qsizetype i = 0; i < resultados.size(); ++i) {
    const QList<Resultado>& porModo = resultados[i];
    const Resultado& clique = porModo[0];
    SCOPED_TRACE(clique.caso);
    const bool recuperacao = casos[i].campo == Campo::Velocidade;
    if (recuperacao) {
      EXPECT_EQ(clique.guardado, recuperacaoAntes);
      EXPECT_EQ(clique.ditas.size(), 1) << clique.ditas.join(" / ").toStdString();
    } else if (casos[i].campo == Campo::VelocidadeFinal) {
      EXPECT_TRUE(clique.guardado.contains("-> 8, ")) << clique.guardado.toStdString();
    }
    for (qsizetype m = 1; m < porModo.size(); ++m) {
      SCOPED_TRACE(porModo[m].caso);
      EXPECT_EQ(porModo[m].ditas, clique.ditas);
      EXPECT_EQ(porModo[m].guardado, clique.guardado);
    }
  }
}

// Text pasted from the clipboard or the selection (Ctrl+V, the context menu's paste, a middle click) in
// the row editor's pressure, gas and continued gas pages and in the records window's heart rate, then
// Tab and OK: judged as typed text. A number out of the field's range, a sign, or a number beyond what
// the program computes with is refused with the field's message and the row stays as it was; a valid
// value is stored, with what follows from it.
TEST_F(ValorRecusado, TextoColadoJulgadoComoDigitado) {
  {
    ConexaoBase c(base);
    c.ExecSQL(
        "INSERT INTO REGISTROSPRESSAO (NUMEROEXAME, NUMEROREGISTRO, FASE, ESTAGIO, ESTAGIONOME, TEMPO, "
        "SEGUNDOSTOTAL, PAD, FC) VALUES (7, 1, 1, 1, 'Repouso', '00:00:30', 30, 80, 100)");
    c.ExecSQL("UPDATE AMOSTRASGAS SET BORG = 12 WHERE NUMEROEXAME = 7");
    c.Close();
  }
  enum class Janela { Editor, Registros };
  const QString faixaPressao = QString::fromUtf8("Valor fora de faixa: O valor digitado deve estar entre 0 e 300.");
  const struct {
    const char* nome;
    Janela janela;
    int pagina;  // of the row editor
    const char* coluna;
    const char* texto;
    Colagem meio;
    QString mensagem;  // said once; none for a value taken
    const char* guardado;  // the row's columns after OK (query below)
  } casos[] = {
      {"row editor, PAS 999", Janela::Editor, 1, "PAS", "999", Colagem::BotaoDoMeio, faixaPressao, "NULL | NULL"},
      {"row editor, PAS -5", Janela::Editor, 1, "PAS", "-5", Colagem::Menu, faixaPressao, "NULL | NULL"},
      {"row editor, PAS 150", Janela::Editor, 1, "PAS", "150", Colagem::CtrlV, {}, "150 | 15000"},
      {"row editor, Borg 50", Janela::Editor, 3, "BORG", "50", Colagem::CtrlV,
       QString::fromUtf8("Valor fora de faixa: O valor digitado deve estar entre 7 e 20."), "12 | NULL"},
      {"row editor, VO2 1e300", Janela::Editor, 2, "VO2", "1e300", Colagem::CtrlV,
       QString::fromUtf8("Voran: 1e300 não é um valor válido!"), "1.5 | NULL"},
      {"row editor, VO2 1e300", Janela::Editor, 2, "VO2", "1e300", Colagem::Menu,
       QString::fromUtf8("Voran: 1e300 não é um valor válido!"), "1.5 | NULL"},
      {"records window, FC 999", Janela::Registros, 0, "FC", "999", Colagem::Menu,
       QString::fromUtf8("Valor fora de faixa: O valor digitado deve estar entre 0 e 240."), "101"},
      {"records window, FC 110", Janela::Registros, 0, "FC", "110", Colagem::CtrlV, {}, "110"},
  };
  const auto consulta = [](Janela janela, int pagina) {
    if (janela == Janela::Registros) return Consulta("SELECT FC FROM REGISTROS WHERE NUMEROEXAME = 7 AND NUMEROREGISTRO = 1");
    if (pagina == 1)
      return Consulta("SELECT PAS, DP FROM REGISTROSPRESSAO WHERE NUMEROEXAME = 7 AND NUMEROREGISTRO = 1");
    return Consulta(pagina == 2 ? "SELECT VO2, VO2REL FROM AMOSTRASGAS WHERE NUMEROEXAME = 7"
                                : "SELECT BORG, POTENCIA FROM AMOSTRASGAS WHERE NUMEROEXAME = 7");
  };
  struct Resultado {
    std::string caso;
    Saida saida;
    QString guardado;
  };
  QList<Resultado> resultados;
  Roda([&](TpJanelaMonitorECG& janela) {
    const QList<Linha> inicio = LinhasDoExame() << LeLinha("REGISTROS", "NUMEROEXAME = 7 AND NUMEROREGISTRO = 1");
    for (const auto& c : casos) {
      Resultado r;
      r.caso = std::string(c.nome) + ", " + NomeColagem(c.meio);
      r.saida = Executa(janela, [&] {
        if (c.janela == Janela::Registros) {
          NaJanela<TpFrmRegistros> nosRegistros([&](TpFrmRegistros* reg) {
            Assentada(reg);
            Cola(reg->pDBEditFC, c.texto, c.meio, mouse);
            TeclasDoTeclado({"Tab"});
            EsperaAte([&] { return !CaixaAberta() && !reg->pDBEditFC->hasFocus(); }, 15000);
            reg->pToolbarButtonSair->click();
          });
          janela.Acao("pMenuItemRegistros")->trigger();
          return;
        }
        NaJanela<TpFrmEdicaoTabela> noEditor([&](TpFrmEdicaoTabela* ed) {
          TDBEdit* campo = ed->Edit(c.pagina, c.coluna);
          EntraEConfirma(ed, campo, [&] { Cola(campo, c.texto, c.meio, mouse); }, Ok::TabECliqueNoOK, ed->pBotaoOK,
                         ed->pBotaoCancelar, mouse);
        });
        NaJanela<TpFrmTabela> naTabela([&](TpFrmTabela* t) {
          t->pPageControl->setCurrentIndex(c.pagina);
          t->pBotaoEditar[static_cast<std::size_t>(c.pagina)]->click();
          t->pBotaoOK->click();
        });
        janela.Acao("pMenuItemTabelas")->trigger();
      });
      r.guardado = consulta(c.janela, c.pagina);
      resultados << r;
      // The next case starts from the exam as it was.
      for (const Linha& l : inicio) RestauraLinha(l);
      Reabre(janela);
    }
  });
  ASSERT_EQ(resultados.size(), static_cast<qsizetype>(std::size(casos)));
  for (qsizetype i = 0; i < resultados.size(); ++i) {
    const Resultado& r = resultados[i];
    const auto& c = casos[i];
    SCOPED_TRACE(r.caso);
    QStringList ditas = r.saida.mensagens;
    ditas.removeDuplicates();
    // The records of this exam hold no samples: the records window says so as it opens.
    ditas.removeAll("Voran: Registro sem amostras");
    EXPECT_EQ(ditas, c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem}) << ditas.join(" / ").toStdString();
    EXPECT_TRUE(r.saida.outras.isEmpty()) << r.saida.outras.join(" / ").toStdString();
    EXPECT_EQ(r.guardado.toStdString(), c.guardado);
  }
}

// Text pasted with Ctrl+V from the clipboard, each time into the emptied field, in the row editor's VO2,
// the anamnesis' MVV and the results window's maximal power, then Tab and OK: each paste is judged once,
// whole. A line break, tab or control character inside, or more than the field holds (the form's 5
// characters in VO2 and the power; the MVV's edit has no limit of its own), is no number: "<text> não é
// um valor válido!" once and the field left empty, digits never joined nor cut. A copied cell's trailing
// line break is dropped. The last value pasted is stored.
TEST_F(ValorRecusado, ColagemJulgadaInteiraNoLimiteDoCampo) {
  enum class Janela { Editor, Anamnese, Resultados };
  const QString longo(20000, '1');
  const QString invalido = QString::fromUtf8(" não é um valor válido!");
  const struct {
    const char* nome;
    QString colado;
    const char* aceito;  // the field's text; none: refused with its message
  } colagens[] = {
      {"20,000 digits", longo, nullptr},
      {"1 line break 5", "1\n5", nullptr},
      {"1 tab 5", "1\t5", nullptr},
      {"control bytes",
       QString::fromLatin1("1\x01\x1b"
                           "5"),
       nullptr},
      {"150 line break", "150\n", "150"},
      {"150", "150", "150"},
  };
  const struct {
    const char* nome;
    Janela janela;
    const char* coluna;
    int limite;
    const char* consulta;
  } campos[] = {
      {"row editor, VO2", Janela::Editor, "VO2", 5, "SELECT VO2 FROM AMOSTRASGAS WHERE NUMEROEXAME = 7"},
      {"anamnesis, MVV", Janela::Anamnese, "MVV", 32767, "SELECT MVV FROM ERGOMETRIAS WHERE NUMEROEXAME = 7"},
      {"results, maximal power", Janela::Resultados, "POTMAXAVAL", 5,
       "SELECT POTMAXAVAL FROM ERGOMETRIAS WHERE NUMEROEXAME = 7"},
  };
  struct Colada {
    std::string caso;
    QStringList mensagens;
    QString texto;
    int limite = 0;
  };
  struct Resultado {
    QList<Colada> coladas;
    Saida saida;
    QString guardado;
  };
  QList<Resultado> resultados;
  Roda([&](TpJanelaMonitorECG& janela) {
    const QList<Linha> inicio = LinhasDoExame();
    for (const auto& c : campos) {
      Resultado r;
      const auto cola = [&](QDialog* d, QLineEdit* campo, QPushButton* ok, QPushButton* cancela) {
        EntraEConfirma(
            d, campo,
            [&] {
              MostraPagina(campo);
              for (const auto& p : colagens) {
                FocaPeloMouse(campo);
                TeclasDoTeclado({"ctrl+a", "Delete"});
                EsperaAte([&] { return campo->text().isEmpty(); }, 10000);
                const auto antes = mouse.Mensagens.size();
                Cola(campo, p.colado, Colagem::CtrlV, mouse);
                Colada colada{std::string(c.nome) + ", " + p.nome, {}, campo->text(), campo->maxLength()};
                for (auto i = antes; i < mouse.Mensagens.size(); ++i)
                  colada.mensagens << mouse.Mensagens[i].Titulo + ": " + mouse.Mensagens[i].Texto;
                r.coladas << colada;
              }
            },
            Ok::TabECliqueNoOK, ok, cancela, mouse);
      };
      r.saida = Executa(janela, [&] {
        switch (c.janela) {
          case Janela::Editor: {
            NaJanela<TpFrmEdicaoTabela> noEditor([&](TpFrmEdicaoTabela* ed) {
              cola(ed, ed->Edit(2, c.coluna), ed->pBotaoOK, ed->pBotaoCancelar);
            });
            NaJanela<TpFrmTabela> naTabela([&](TpFrmTabela* t) {
              t->pPageControl->setCurrentIndex(2);
              t->pBotaoEditar[2]->click();
              t->pBotaoOK->click();
            });
            janela.Acao("pMenuItemTabelas")->trigger();
            break;
          }
          case Janela::Anamnese: {
            NaJanela<TpFrmAnamnese> naAnamnese(
                [&](TpFrmAnamnese* a) { cola(a, a->pEditMVV, a->pBotaoOk, a->pBotaoCancelar); });
            janela.Acao("pMenuItemAnamneseIndicacao")->trigger();
            break;
          }
          case Janela::Resultados: {
            NaJanela<TpFrmCalculos> noResultados([&](TpFrmCalculos* calc) {
              cola(calc, calc->Edit(c.coluna), calc->pBotaoOK, calc->pBotaoCancela);
            });
            janela.Acao("pMenuItemCalculos")->trigger();
            break;
          }
        }
      });
      r.guardado = Consulta(c.consulta);
      resultados << r;
      for (const Linha& l : inicio) RestauraLinha(l);
      Reabre(janela);
    }
  });
  ASSERT_EQ(resultados.size(), static_cast<qsizetype>(std::size(campos)));
  for (qsizetype i = 0; i < resultados.size(); ++i) {
    const Resultado& r = resultados[i];
    const auto& campo = campos[i];
    SCOPED_TRACE(campo.nome);
    ASSERT_EQ(r.coladas.size(), static_cast<qsizetype>(std::size(colagens)));
    for (qsizetype k = 0; k < r.coladas.size(); ++k) {
      const Colada& colada = r.coladas[k];
      const auto& p = colagens[k];
      SCOPED_TRACE(colada.caso);
      EXPECT_EQ(colada.limite, campo.limite);
      // The digits alone are a text the MVV's edit holds.
      const bool cabe = p.colado == longo && longo.size() <= campo.limite;
      if (p.aceito || cabe) {
        EXPECT_EQ(colada.texto, cabe ? longo : QString(p.aceito));
        EXPECT_TRUE(colada.mensagens.isEmpty()) << colada.mensagens.join(" / ").toStdString();
      } else {
        const QString mostrado =
            p.colado.size() > campo.limite ? p.colado.left(campo.limite) + "…" : p.colado;
        EXPECT_EQ(colada.texto, "");
        EXPECT_EQ(colada.mensagens, QStringList{"Voran: " + mostrado + invalido});
      }
    }
    EXPECT_TRUE(r.saida.outras.isEmpty()) << r.saida.outras.join(" / ").toStdString();
    EXPECT_EQ(r.guardado, "150");
  }
}

// The console's blood-pressure entry during an exam: a pressure pasted (Ctrl+V, the context menu's paste,
// a middle click into the emptied entry) is judged as typed, once, whole. Out of range, with a sign, or
// with a line break, tab or control character inside: "O valor digitado deve estar entre 0 e 300.", once,
// and the entry keeps its value (digits never joined); a pressure in range is taken, a copied cell's
// trailing line break dropped, and the pressure record (F6) stores it.
TEST(ValorRecusadoNoExame, PressaoColadaJulgadaComoDigitada) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  GerenteDeJanelas gerente;
  ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
  PastasNovas pastas;
  GravaBaseExameSimples("Paciente Colagem", 70);
  // The entry shows 120 at the start; emptied, it shows 0 once left (for the message box among others).
  const struct {
    const char* texto;
    Colagem meio;
    bool aceito;
    const char* mostrado;  // and taken as the pressure
  } casos[] = {
      {"999", Colagem::CtrlV, false, "120"},
      {"-5", Colagem::Menu, false, "120"},
      {"20,000 digits", Colagem::CtrlV, false, "120"},
      {"1\n5", Colagem::CtrlV, false, "120"},
      {"1\t5", Colagem::CtrlV, false, "120"},
      {"1\x01\x1b"
       "5",
       Colagem::CtrlV, false, "120"},
      {"150\n", Colagem::CtrlV, true, "150"},
      {"999", Colagem::BotaoDoMeio, false, "0"},
      {"150", Colagem::CtrlV, true, "150"},
      {"150", Colagem::BotaoDoMeio, true, "150"},
  };
  struct Resultado {
    std::string caso;
    QStringList mensagens;
    QString mostrado;
    int valor = 0;
    int gravado = -1;
  };
  QList<Resultado> resultados;
  std::optional<RespondedorFila> respostas;
  respostas.emplace();
  RespostaPeloMouse mouse;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    ComecaExame(janela);
    respostas.reset();  // real message boxes, answered by the mouse
    auto* entrada = qobject_cast<QLineEdit*>(janela.Controle("pEditPAS"));
    for (const auto& c : casos) {
      Resultado r;
      r.caso = std::string(c.texto) + ", " + NomeColagem(c.meio);
      mouse.Mensagens.clear();
      if (c.meio == Colagem::BotaoDoMeio) {
        FocaPeloMouse(entrada);
        TeclasDoTeclado({"ctrl+a", "Delete"});
        EsperaAte([&] { return entrada->text().isEmpty(); }, 10000);
      }
      Cola(entrada, QString(c.texto) == "20,000 digits" ? QString(20000, '1') : QString::fromLatin1(c.texto),
           c.meio, mouse);
      for (const MensagemNaTela& m : mouse.Mensagens) r.mensagens << m.Titulo + ": " + m.Texto;
      r.mostrado = entrada->text();
      r.valor = janela.ValorPAS;
      TeclasDoTeclado({"F6"});
      TClientDataSet& pressoes = pDataModuleTolvex->pTableRegistrosPressao;
      EsperaAte([&] { return pressoes.RecordCount() == static_cast<int>(resultados.size()) + 1; }, 10000);
      pressoes.Last();
      r.gravado = pressoes.FieldByName("PAS").AsInteger();
      resultados << r;
    }
    respostas.emplace();
    DescartaExameESai(janela, *respostas);
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  ASSERT_EQ(resultados.size(), static_cast<qsizetype>(std::size(casos)));
  for (qsizetype i = 0; i < resultados.size(); ++i) {
    const Resultado& r = resultados[i];
    SCOPED_TRACE(r.caso);
    const QString esperado = casos[i].mostrado;
    EXPECT_EQ(r.mensagens, casos[i].aceito ? QStringList() : QStringList{QString::fromUtf8(
                                                                 "Valor fora de faixa: O valor digitado deve estar entre 0 e 300.")});
    EXPECT_EQ(r.mostrado, esperado);
    EXPECT_EQ(r.valor, esperado.toInt());
    EXPECT_EQ(r.gravado, esperado.toInt());
  }
}

namespace {

using PassoNaJanela = std::function<void(QDialog*)>;
// Opens a window from the console and runs the step in it.
using AbreJanela = std::function<void(TpJanelaMonitorECG&, const PassoNaJanela&)>;

// The window of type D that the console's menu item opens.
template <class D = QDialog>
AbreJanela PeloMenu(const char* acao) {
  return [acao](TpJanelaMonitorECG& janela, const PassoNaJanela& passo) {
    NaJanela<D> naJanela(passo);
    janela.Acao(acao)->trigger();
  };
}

// The data tables' row editor on the page.
AbreJanela EditorDeLinha(int pagina) {
  return [pagina](TpJanelaMonitorECG& janela, const PassoNaJanela& passo) {
    NaJanela<TpFrmEdicaoTabela> noEditor(passo);
    NaJanela<TpFrmTabela> naTabela([&](TpFrmTabela* t) {
      t->pPageControl->setCurrentIndex(pagina);
      t->pBotaoEditar[static_cast<std::size_t>(pagina)]->click();
      t->pBotaoOK->click();
    });
    janela.Acao("pMenuItemTabelas")->trigger();
  };
}

// The ramp set-up, or its VO2 formula (by a click on "Fórmula").
AbreJanela Rampa(bool formula) {
  return [formula](TpJanelaMonitorECG&, const PassoNaJanela& passo) {
    TParametrosRampa p;
    p.VelocidadeInicial = 3;
    p.VelocidadeFinal = 6;
    bool formulaVista = false;
    NaJanela<TpFrmConfigurarVO2Rampa> naFormula([&](TpFrmConfigurarVO2Rampa* f) {
      passo(f);
      formulaVista = true;
    });
    NaJanela<TpFrmProtocoloRampa> naRampa([&](TpFrmProtocoloRampa* r) {
      if (!formula) return passo(r);
      Assentada(r);
      CliqueNoControle(r->pBotaoFormula);
      EsperaAte([&] { return formulaVista; }, 60000);
      r->QDialog::done(QDialog::Rejected);
    });
    JanelasConsole().ProtocoloRampa(nullptr, p);
  };
}

// "Outra" chosen by a click in the VO2 formula: its correction terms are shown.
void FormulaOutra(QDialog* d) {
  auto* f = static_cast<TpFrmConfigurarVO2Rampa*>(d);
  Assentada(f);
  CliqueNoControle(f->pRadioGroupFormula->button(3));
  EsperaAte([&] { return f->pEditCorrecaoVO2Termo1->isVisible(); }, 10000);
}

struct JanelaComCampos {
  const char* nome;
  AbreJanela abre;
  const char* padrao;  // the button the window names as its default
};

// The windows with fields that the console opens on an exam in review.
const std::vector<JanelaComCampos>& JanelasComCampos() {
  static const std::vector<JanelaComCampos> janelas = {
      {"Resultados", PeloMenu<TpFrmCalculos>("pMenuItemCalculos"), nullptr},
      {"Anamnese", PeloMenu<TpFrmAnamnese>("pMenuItemAnamneseIndicacao"), nullptr},
      {"EditorRegistroECG", EditorDeLinha(0), nullptr},
      {"EditorPressao", EditorDeLinha(1), nullptr},
      {"EditorAmostraGas", EditorDeLinha(2), nullptr},
      {"EditorBorg", EditorDeLinha(3), nullptr},
      {"SecoesDaImpressao", PeloMenu<TpFrmImpressao>("pMenuItemImprimir"), nullptr},
      {"Configuracoes", PeloMenu<TpFrmDialogoConfigGerais>("pMenuItemUsuario"), nullptr},
      {"Rampa", Rampa(false), nullptr},
      {"FormulaVO2DaRampa", Rampa(true), nullptr},
      {"Recuperacao",
       [](TpJanelaMonitorECG&, const PassoNaJanela& passo) {
         NaJanela<TpFrmRecuperacao> naRecuperacao(passo);
         pFrmDialogoConfigGerais->Console->ConfiguraRecuperacao();
       },
       nullptr},
      {"ConfigurarImpressao", PeloMenu("pMenuItemConfigurarImpressao"), "OK"},
  };
  return janelas;
}

// The exam also has a pressure row and a Borg value, for the row editor's pages; a PDF printer is
// installed, for the print windows.
class ExameComPressao : public ValorRecusado {
 protected:
  void SetUp() override {
    ValorRecusado::SetUp();
    ConexaoBase c(base);
    c.ExecSQL("UPDATE AMOSTRASGAS SET BORG = 12 WHERE NUMEROEXAME = 7");
    c.ExecSQL(
        "INSERT INTO REGISTROSPRESSAO (NUMEROEXAME, NUMEROREGISTRO, FASE, ESTAGIO, ESTAGIONOME, TEMPO, "
        "SEGUNDOSTOTAL, PAS, PAD, DP, FC) VALUES (7, 1, 1, 1, 'Repouso', '00:00:30', 30, 120, 80, 12000, "
        "100)");
    c.Close();
    TImpressora::Instancia().InstalaBackend(std::make_unique<TBackendImpressaoPdf>(
        QList<TImpressoraPdf>{{"Laser Recepção", TestEnv::NovaPasta(), 300, QPoint()}}));
  }
  FimServicosEImpressora fim;
};

class EnterNosCampos : public ExameComPressao, public ::testing::WithParamInterface<std::size_t> {};
class ReturnEOK : public ExameComPressao, public ::testing::WithParamInterface<std::size_t> {};

// An item of the list chosen from the keyboard, as a user does.
void Escolhe(QComboBox* lista, int item) {
  lista->setFocus(Qt::TabFocusReason);
  EsperaAte([&] { return lista->hasFocus(); }, 5000);
  QStringList teclas{"Home"};
  for (int i = 0; i < item; ++i) teclas << "Down";
  TeclasDoTeclado(teclas);
  EsperaAte([&] { return lista->currentIndex() == item; }, 5000);
}

}  // namespace

// Return in every field of a window the console opens on an exam in review: no button of the window is
// pressed and the window stays, but for the default button the window names (the printer set-up's OK),
// which closes it. What a field's own Enter says is answered by the mouse.
TEST_P(EnterNosCampos, SoPressionaOBotaoQueAJanelaNomeia) {
  const JanelaComCampos& j = JanelasComCampos()[GetParam()];
  bool aberta = false;
  QList<EnterNoCampo> vistos;
  Roda([&](TpJanelaMonitorECG& janela) {
    fila.reset();  // real message boxes, answered by the mouse
    for (int desde = 0; desde >= 0;) {
      bool abriu = false;
      j.abre(janela, [&](QDialog* d) {
        abriu = true;
        desde = EnterEmCadaCampo(d, desde, vistos);
        if (d->isVisible()) d->QDialog::done(QDialog::Rejected);
      });
      aberta = aberta || abriu;
      if (!abriu) break;
    }
    fila.emplace();
    if (janela.Habilitado("pMenuItemSalvar")) Reabre(janela);
  });
  EXPECT_TRUE(aberta);
  EXPECT_FALSE(vistos.isEmpty());
  for (const EnterNoCampo& v : vistos) {
    SCOPED_TRACE(v.campo.toStdString());
    EXPECT_EQ(v.pressionados, j.padrao ? QStringList{j.padrao} : QStringList{});
    EXPECT_EQ(v.fechou, j.padrao != nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Janelas, EnterNosCampos, ::testing::Range<std::size_t>(0, JanelasComCampos().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return std::string(JanelasComCampos()[info.param].nome);
                         });

namespace {

struct CasoReturnEOK {
  const char* nome;
  AbreJanela abre;
  std::function<void(QDialog*)> escolhe;  // chosen by hand first
  std::function<QLineEdit*(QDialog*)> campo;
  const char* texto;  // typed in the field, or nothing
  std::function<QPushButton*(QDialog*)> ok;
  QStringList guardado;  // the exam's columns as OK stores them ("COLUNA=valor")
};

const std::vector<CasoReturnEOK>& CasosReturnEOK() {
  static const std::vector<CasoReturnEOK> casos = {
      {"Resultados",
       PeloMenu<TpFrmCalculos>("pMenuItemCalculos"),
       [](QDialog* d) {
         auto* c = static_cast<TpFrmCalculos*>(d);
         Escolhe(c->pDBComboBoxGrupoFuncional, 2);
         Escolhe(c->pDBComboBoxAptidao, 1);
       },
       [](QDialog* d) { return static_cast<TpFrmCalculos*>(d)->Edit("DURACAODAPROVA"); },
       nullptr,
       [](QDialog* d) { return static_cast<TpFrmCalculos*>(d)->pBotaoOK; },
       {"GRUPOFUNCIONAL=III", "APTIDAOCARDIORESPIRATORIA=fraca"}},
      {"Anamnese",
       PeloMenu<TpFrmAnamnese>("pMenuItemAnamneseIndicacao"),
       {},
       [](QDialog* d) { return static_cast<TpFrmAnamnese*>(d)->pDBEditCRM; },
       "4321",
       [](QDialog* d) { return static_cast<TpFrmAnamnese*>(d)->pBotaoOk; },
       {"MVV=150", "MVVALTERADO=1"}},
      {"FormulaVO2DaRampa",
       Rampa(true),
       FormulaOutra,
       [](QDialog* d) { return static_cast<TpFrmConfigurarVO2Rampa*>(d)->pEditCorrecaoVO2Termo1; },
       nullptr,
       [](QDialog* d) { return static_cast<TpFrmConfigurarVO2Rampa*>(d)->pBotaoOk; },
       {}},
  };
  return casos;
}

}  // namespace

// Values chosen and typed in a window, then OK clicked, with or without a Return in the field before: the
// window stores the same either way. In the results the classes chosen by hand are kept (NYHA "III", fitness
// "fraca"); the anamnesis keeps a measured MVV; the ramp's VO2 formula ("Outra") is accepted.
TEST_P(ReturnEOK, ComoSoOK) {
  const CasoReturnEOK& c = CasosReturnEOK()[GetParam()];
  {
    ConexaoBase conexao(base);
    conexao.ExecSQL(
        "UPDATE ERGOMETRIAS SET VO2RELMAXAVAL = 30, MVV = 150, MVVALTERADO = 1 WHERE NUMEROEXAME = 7");
    conexao.Close();
  }
  struct Visto {
    bool fechou = false;
    QString janela;  // the window's result and, for the formula, its terms
    QList<Linha> linhas;
    QStringList ditas;
  };
  std::array<Visto, 2> vistos;
  SoltasDeReturn soltas;
  Roda([&](TpJanelaMonitorECG& janela) {
    const QList<Linha> inicio = LinhasDoExame() << LeLinha("EXAMES", "NUMEROEXAME = 7");
    for (const bool enter : {true, false}) {
      Visto& v = vistos[enter ? 0 : 1];
      fila.reset();  // real message boxes, answered by the mouse
      mouse.Mensagens.clear();
      c.abre(janela, [&](QDialog* d) {
        Assentada(d);
        if (c.escolhe) c.escolhe(d);
        QLineEdit* campo = c.campo(d);
        MostraPagina(campo);
        if (c.texto)
          DigitaNoCampo(campo, c.texto);
        else
          FocaPeloMouse(campo);
        if (enter) {
          const int antes = soltas.Contadas;
          TeclasDoTeclado({"Return"});
          EsperaAte([&] { return soltas.Contadas > antes && !CaixaAberta(); }, 15000);
        }
        if (d->isVisible()) {
          CliqueNoControle(c.ok(d));
          EsperaAte([&] { return !d->isVisible() && !CaixaAberta(); }, 15000);
        }
        v.fechou = !d->isVisible();
        v.janela = QString::number(d->result());
        if (auto* f = dynamic_cast<TpFrmConfigurarVO2Rampa*>(d))
          v.janela += QString(" %1 %2").arg(f->TermoOutra1).arg(f->TermoOutra2);
        if (d->isVisible()) d->QDialog::done(QDialog::Rejected);
      });
      for (const MensagemNaTela& m : mouse.Mensagens) v.ditas << m.Titulo + ": " + m.Texto;
      fila.emplace();
      if (janela.Habilitado("pMenuItemSalvar")) Reabre(janela);
      v.linhas = LinhasDoExame() << LeLinha("EXAMES", "NUMEROEXAME = 7");
      for (const Linha& l : inicio) RestauraLinha(l);
      Reabre(janela);
    }
  });
  const Visto &enter = vistos[0], &ok = vistos[1];
  EXPECT_TRUE(ok.fechou);
  EXPECT_TRUE(enter.fechou);
  EXPECT_EQ(enter.janela, ok.janela);
  EXPECT_EQ(enter.ditas, ok.ditas);
  QStringList difere;
  for (qsizetype t = 0; t < ok.linhas.size(); ++t) difere << Diferencas(ok.linhas[t], enter.linhas.value(t));
  EXPECT_TRUE(difere.isEmpty()) << difere.join("\n").toStdString();
  const Linha& ergometria = ok.linhas.value(0);
  EXPECT_TRUE(ok.janela.startsWith(QString::number(QDialog::Accepted))) << ok.janela.toStdString();
  for (const QString& g : c.guardado) {
    const QStringList coluna = g.split('=');
    EXPECT_EQ(ergometria.valores.value(ergometria.colunas.indexOf(coluna[0])).toString(), coluna[1])
        << g.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Janelas, ReturnEOK, ::testing::Range<std::size_t>(0, CasosReturnEOK().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return std::string(CasosReturnEOK()[info.param].nome);
                         });
