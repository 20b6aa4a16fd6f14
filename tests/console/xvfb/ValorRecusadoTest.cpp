#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSqlField>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <optional>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "Espera.h"
#include "JanelasX.h"
#include "ModosConsole.h"
#include "ServicosJanelas.h"
#include "TDBEdit.h"
#include "ServicosConsoleConfig.h"
#include "TSQLConnection.h"
#include "frmAnamnese.h"
#include "frmDialogoConfigGerais.h"
#include "frmEdicaoTabela.h"
#include "frmParametrosRampa.h"
#include "frmRecuperacao.h"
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

bool CaixaAberta() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMessageBox*>(w) && w->isVisible()) return true;
  return false;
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
          dynamic_cast<TpFrmProtocoloRampa*>(janela) || dynamic_cast<TpFrmRecuperacao*>(janela))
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

// The value typed in the field and OK pressed as `modo` says. An OK refused (the window still up once
// its message is answered) is pressed once more the same way, then the window is cancelled.
void DigitaEConfirma(QDialog* janela, QLineEdit* campo, const QString& texto, Ok modo, QPushButton* ok,
              QPushButton* cancela, RespostaPeloMouse& mouse) {
  Assentada(janela);
  DigitaNoCampo(campo, texto);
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
        FocaPeloMouse(ed->Edit(2, "VCO2"));
        CliqueNoControle(ed->pBotaoOK);
        EsperaAte([&] { return !ed->isVisible(); }, 15000);
      });
    });
    inicio = LinhasDoExame();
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
