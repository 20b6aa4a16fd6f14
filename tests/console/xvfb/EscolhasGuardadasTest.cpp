/*
 * Runs the whole console against a scratch database and checks that what a user types or picks in
 * the exam's windows reaches the stored columns. A fixture starts the program through
 * EntradaVoran, and a callback opens the exam, drives each modal window with X mouse and key
 * events, saves, and then closes the console. Each case records the value read back by SQL, and
 * the comparisons run only after the program has ended. The list tests share one routine, fed by a
 * table that pairs each combo box with the command that opens its window and the column that holds
 * its key.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>
#include <functional>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "Espera.h"
#include "JanelasX.h"
#include "RespostaModal.h"
#include "ServicosJanelas.h"
#include "TDBLookupComboBox.h"
#include "TSQLConnection.h"
#include "frmAnamnese.h"
#include "frmResultados.h"
#include "main.h"

namespace {

// The column of exam 7 as the database keeps it.
QVariant ValorNoExame7(const QString& tabela, const QString& coluna) {
  // Table and column names cannot be bound as parameters, so they are joined into the text;
  // callers pass fixed names only.
  const QList<QVariantList> linhas = pDataModuleTolvex->pDatabaseTolvex->Consulta(
      "SELECT " + coluna + " FROM " + tabela + " WHERE NUMEROEXAME = 7");
  return linhas.size() == 1 ? linhas[0].value(0) : QVariant("?");
}

// Two rows in each list the exam's windows pick from; the lists read again.
void GravaListas() {
  TpDataModuleTolvex& dm = *pDataModuleTolvex;
  TSQLConnection& base = *dm.pDatabaseTolvex;
  // Five groups with two phrases each, ten rows: for example group "G RespPA", mnemonic "m um",
  // phrase "RespPA um".
  for (const char* grupo : {"Indicação", "Avaliação", "Medicamen", "RiscoFam", "RespPA"})
    for (const char* n : {"um", "dois"})
      base.ExecSQL("INSERT INTO FRASES (GRUPO, MNEMONICO, SUPERGRUPO, FRASE) VALUES (?, ?, ?, ?)",
                   {QString("G ") + grupo, QString("m ") + n, QString(grupo), QString(grupo) + " " + n});
  base.ExecSQL("INSERT INTO CONVENIOS (NOME) VALUES ('Plano A')");
  base.ExecSQL("INSERT INTO CONVENIOS (NOME) VALUES ('Plano B')");
  base.ExecSQL("INSERT INTO SOLICITANTES (NOME) VALUES ('Dr. Solicita A')");
  base.ExecSQL("INSERT INTO SOLICITANTES (NOME) VALUES ('Dr. Solicita B')");
  base.ExecSQL("INSERT INTO RESPONSAVEIS (NOME, CRM, ID) VALUES ('Dra. Responde A', '111', 1)");
  base.ExecSQL("INSERT INTO RESPONSAVEIS (NOME, CRM, ID) VALUES ('Dr. Responde B', '222', 2)");
  base.ExecSQL("INSERT INTO TITULOSDORELATORIO (TITULO) VALUES ('Outro título')");
  for (TClientDataSet* t : {&dm.pTableFrases, &dm.pTableConvenios, &dm.pTableSolicitantes,
                            &dm.pTableResponsaveis, &dm.pTableTitulosDoRelatorio}) {
    // The tables may already be open with the old rows; closing and opening them makes the combo
    // boxes see the ones just inserted.
    t->Close();
    t->Open();
  }
}

// The console with exam 7 open for review, under a window manager; the console's questions and the
// windows' notices answered from a queue.
class EscolhasGuardadas : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no case goes on without a real
    // X server and a window manager.
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
    BaseExameEmRevisao(1);
    // Stands in for the exam-opening window: it returns 10 at once and shows nothing. The hook
    // table is global, so TearDown puts it back for the next test.
    JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
  }
  void TearDown() override { JanelasConsole() = {}; }

  // Runs `corpo` inside the program's start callback, while the data module and the console window
  // exist. Anything to be checked later has to be copied out by `corpo`, since the console is
  // closed before EntradaVoran returns.
  void Roda(const std::function<void(TpJanelaMonitorECG&)>& corpo) {
    OpcoesEntradaVoran opcoes;
    opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
      GravaListas();
      janela.Acao("pMenuItemAbrir")->trigger();
      corpo(janela);
      // Queued before close(), because the question is asked during that call. An ASSERT that
      // fails inside a window's step leaves only that step, so control still gets here and the
      // program ends.
      respostas.Responde(IDYES);  // exit
      janela.close();
    };
    EXPECT_EQ(EntradaVoran(opcoes), 0);
  }

  // The window that `acao` opens, served by `passo`; then the exam saved.
  static void NaJanelaESalva(TpJanelaMonitorECG& janela, const char* acao,
                             const std::function<void(QWidget*)>& passo) {
    // The script must be in place before the trigger: the step runs while the command still has
    // its window open. One step is expected to run; zero means the window never came up.
    RoteiroModal roteiro({passo});
    janela.Acao(acao)->trigger();
    EXPECT_EQ(roteiro.Executados(), 1) << acao;
    // Saving comes after the window has closed, and only when the console offers it. With nothing
    // to save the column keeps its old value, which the caller's comparison then shows.
    if (janela.Habilitado("pMenuItemSalvar")) janela.Acao("pMenuItemSalvar")->trigger();
  }

  GerenteDeJanelas gerente;
  PastasNovas pastas;
  RespondedorFila respostas;
};

// Up on the screen with the keyboard.
void AtivaParaOTeclado(QWidget* janela) {
  Assentada(janela);
  DaOTeclado(janela);
}

void FechaPeloOK(QDialog* janela, QPushButton* ok) {
  CliqueNoControle(ok);
  EsperaAte([&] { return !janela->isVisible(); }, 15000);
  EXPECT_FALSE(janela->isVisible()) << "OK did not close the window";
  // The last resort after 15 s: without it the modal window would stay open and block the
  // remaining cases. The qualified call goes straight to QDialog, past any override in the
  // window's class.
  if (janela->isVisible()) janela->QDialog::done(QDialog::Rejected);
}

enum class Pela { Enter, TabEOK, OKClicado, AltO };

const char* NomePela(Pela p) {
  switch (p) {
    case Pela::Enter:
      return "Enter, then OK clicked";
    case Pela::TabEOK:
      return "Tab, then OK clicked";
    case Pela::OKClicado:
      return "OK clicked";
    case Pela::AltO:
      return "Alt+O";
  }
  return "";
}

enum class Escolha { Clique, Teclas };

}  // namespace

// A spirometry value typed in the anamnesis, MVV or FEV1, is stored however it is confirmed: Enter,
// Tab then OK, OK clicked or Alt+O with the focus still in the field.
TEST_F(EscolhasGuardadas, MVVEFEV1DigitadosSaoGuardados) {
  struct Caso {
    const char* coluna;
    Pela pela;
    double valor;
  };
  QList<Caso> casos;
  // Each case gets its own number, so a value left by the case before cannot pass for the new one.
  // MVV takes 150 to 153; the count goes on to 154 to 157 for FEV1, which divided by 40 gives
  // 3.85, 3.875, 3.9 and 3.925. The closest two differ by 0.025, far above the 1e-3 tolerance.
  double valor = 150;
  for (const char* coluna : {"MVV", "FEV1"})
    for (const Pela p : {Pela::Enter, Pela::TabEOK, Pela::OKClicado, Pela::AltO}) {
      casos << Caso{coluna, p, QString(coluna) == "MVV" ? valor : valor / 40};
      valor += 1;
    }
  QList<QVariant> guardados;
  Roda([&](TpJanelaMonitorECG& janela) {
    for (const Caso& c : casos) {
      NaJanelaESalva(janela, "pMenuItemAnamneseIndicacao", [&](QWidget* w) {
        auto* a = dynamic_cast<TpFrmAnamnese*>(w);
        ASSERT_NE(a, nullptr);
        AtivaParaOTeclado(a);
        QLineEdit* edit = QString(c.coluna) == "MVV" ? a->pEditMVV : a->pEditFEV1;
        // Three decimals hold every value exactly, and the point becomes a comma: 3.875 is typed
        // as "3,875".
        DigitaNoCampo(edit, QString::number(c.valor, 'f', 3).replace('.', ','));
        switch (c.pela) {
          case Pela::Enter:
            TeclasDoTeclado({"Return"});
            // Waits for the dataset field to take the value from Enter alone, before the click on
            // OK could confirm it as well.
            EsperaAte(
                [&] {
                  return std::abs(pDataModuleTolvex->pTableErgometrias.FieldByName(c.coluna).AsFloat() -
                                  c.valor) < 1e-3;
                },
                10000);
            FechaPeloOK(a, a->pBotaoOk);
            break;
          case Pela::TabEOK:
            TeclasDoTeclado({"Tab"});
            // The key goes through the X server and arrives later; waiting for the focus to leave
            // keeps the OK click from overtaking the Tab.
            EsperaAte([&] { return !edit->hasFocus(); }, 10000);
            FechaPeloOK(a, a->pBotaoOk);
            break;
          case Pela::OKClicado:
            FechaPeloOK(a, a->pBotaoOk);
            break;
          case Pela::AltO:
            TeclasDoTeclado({"alt+o"});
            // Alt+O is itself the confirmation, so no click follows. A window still open is
            // rejected to let the run go on, and the stored value tells the result.
            EsperaAte([&] { return !a->isVisible(); }, 15000);
            if (a->isVisible()) a->QDialog::done(QDialog::Rejected);
            break;
        }
      });
      guardados << ValorNoExame7("ERGOMETRIAS", c.coluna);
    }
  });
  // Also guards the loop below: if the start callback never ran, `guardados` would be empty and
  // indexing it would go out of range.
  ASSERT_EQ(guardados.size(), casos.size());
  for (qsizetype i = 0; i < casos.size(); ++i) {
    SCOPED_TRACE(std::string(casos[i].coluna) + ", " + NomePela(casos[i].pela));
    EXPECT_NEAR(guardados[i].toDouble(), casos[i].valor, 1e-3) << guardados[i].toString().toStdString();
  }
}

namespace {

// One row of the table that Confere walks. The combo box exists only once its window is open, so
// `lista` is a function that finds it in that window; `tabela` and `coluna` say where its key is
// stored.
struct Lista {
  const char* nome;
  const char* acao;  // the console's command that opens the window
  std::function<TDBLookupComboBox*(QWidget*)> lista;
  const char *tabela, *coluna;
};

// Binds a member pointer now and applies it to the window later. The cast result is used directly,
// so the row's `acao` must be the command that opens this window type.
std::function<TDBLookupComboBox*(QWidget*)> NaAnamnese(TDBLookupComboBox* TpFrmAnamnese::*membro) {
  return [membro](QWidget* w) { return dynamic_cast<TpFrmAnamnese*>(w)->*membro; };
}

std::function<TDBLookupComboBox*(QWidget*)> NosResultados(TDBLookupComboBox* TpFrmCalculos::*membro) {
  return [membro](QWidget* w) { return dynamic_cast<TpFrmCalculos*>(w)->*membro; };
}

const char* const Anamnese = "pMenuItemAnamneseIndicacao";
const char* const Resultados = "pMenuItemCalculos";

// Each list, a row picked with the mouse (a click opens the list, a click picks) or with the keys
// (Alt+Down, the arrows, Enter), then OK: the exam stores the row's key.
class ListasDeConsulta : public EscolhasGuardadas {
 protected:
  // Opens each window twice per list, first for a click and then for the keys, all in one run of
  // the console: four lists make eight openings. The second pass starts from the row the first one
  // saved.
  void Confere(const QList<Lista>& listas) {
    struct Resultado {
      std::string caso;
      QString escolhida, guardada;
    };
    QList<Resultado> resultadosVistos;
    Roda([&](TpJanelaMonitorECG& janela) {
      for (const Lista& l : listas)
        for (const Escolha e : {Escolha::Clique, Escolha::Teclas}) {
          Resultado res;
          res.caso = std::string(l.nome) + (e == Escolha::Clique ? ", by click" : ", by keys");
          NaJanelaESalva(janela, l.acao, [&](QWidget* w) {
            auto* dialogo = qobject_cast<QDialog*>(w);
            TDBLookupComboBox* lista = l.lista(w);
            ASSERT_NE(lista, nullptr);
            auto* paginas = dialogo->findChild<QTabWidget*>();
            // A list on a hidden page can take neither click nor focus, so its page is brought
            // forward first. A window without tabs gives a null `paginas` and skips the loop.
            for (int i = 0; paginas && i < paginas->count(); ++i)
              if (paginas->widget(i)->isAncestorOf(lista)) paginas->setCurrentIndex(i);
            AtivaParaOTeclado(dialogo);
            QAbstractItemView* itens = lista->view();
            // The list opened: by a click, or by Alt+Down with the focus come to it as by Tab.
            if (e == Escolha::Clique) {
              CliqueNoControle(lista);
            } else {
              lista->setFocus(Qt::TabFocusReason);
              EsperaAte([&] { return lista->hasFocus(); }, 10000);
              TeclasDoTeclado({"alt+Down"});
            }
            // When this fails only the step is left; `res` is still recorded with an empty choice,
            // so the count checked at the end holds.
            ASSERT_TRUE(EsperaAte([&] { return itens->isVisible(); }, 10000)) << "the list did not open";
            // A row other than the one the field holds: the last for a click, the next one (a key
            // away) for the keys.
            const QString atual = lista->Campo()->AsString();
            int alvo = -1;
            if (e == Escolha::Teclas) {
              // With two rows, row 0 leads to 1, row 1 back to 0, and no selection (-1) to 0. A
              // single row already selected gives -1, which the assertion below stops.
              const int linha = lista->currentIndex();
              alvo = linha + 1 < lista->count() ? linha + 1 : linha - 1;
            } else {
              // Searches from the bottom for a key that differs from the field's. With keys A and
              // B, a field holding B gives row 0 and any other value gives row 1. If no row
              // differs, `alvo` stays -1.
              for (int linha = lista->count() - 1; linha >= 0 && alvo < 0; --linha)
                if (lista->itemData(linha).toString() != atual) alvo = linha;
            }
            ASSERT_GE(alvo, 0);
            // Takes the row's key, not the text on display, because the key is what the exam's
            // column stores.
            res.escolhida = lista->itemData(alvo).toString();
            if (e == Escolha::Clique) {
              const QModelIndex indice = itens->model()->index(alvo, lista->modelColumn());
              // Scrolling comes before measuring: the rectangle is in viewport coordinates, and a
              // row out of view would put the click outside the list.
              itens->scrollTo(indice);
              const QRect item = itens->visualRect(indice);
              CliqueNoControle(itens->viewport(), item.center());
            } else {
              // One arrow at a time, each waited for, so the next direction is chosen from the row
              // actually reached. The number of steps is capped at the row count, so keys without
              // effect cannot loop for ever.
              for (int passos = 0; passos < lista->count() && itens->currentIndex().row() != alvo; ++passos) {
                const int antes = itens->currentIndex().row();
                TeclasDoTeclado({antes < alvo ? "Down" : "Up"});
                EsperaAte([&] { return itens->currentIndex().row() != antes; }, 5000);
              }
              TeclasDoTeclado({"Return"});
            }
            // An open popup takes the mouse, so OK is clicked only after the list has gone.
            EsperaAte([&] { return !itens->isVisible(); }, 10000);
            // The two windows spell their OK button differently, pBotaoOk and pBotaoOK, hence the
            // choice by window type.
            QPushButton* ok = dynamic_cast<TpFrmAnamnese*>(w) ? dynamic_cast<TpFrmAnamnese*>(w)->pBotaoOk
                                                              : dynamic_cast<TpFrmCalculos*>(w)->pBotaoOK;
            FechaPeloOK(dialogo, ok);
          });
          // Read after the exam was saved, and from the database rather than the combo box, so a
          // choice that only shows on screen does not count.
          res.guardada = ValorNoExame7(l.tabela, l.coluna).toString();
          resultadosVistos << res;
        }
    });
    ASSERT_EQ(resultadosVistos.size(), 2 * listas.size());
    for (const Resultado& res : resultadosVistos)
      EXPECT_EQ(res.guardada.toStdString(), res.escolhida.toStdString()) << res.caso;
  }
};

}  // namespace

// The lists of the anamnesis' patient and exam data: mask, health plan, physicians.
TEST_F(ListasDeConsulta, DadosDaAnamnese) {
  // The mask is kept in ERGOMETRIAS, the other three in EXAMES. GravaListas inserts no masks, so
  // that list depends on rows it already has.
  Confere({
      {"Máscara", Anamnese, NaAnamnese(&TpFrmAnamnese::pLookupMascara), "ERGOMETRIAS", "MASCARA"},
      {"Convênio", Anamnese, NaAnamnese(&TpFrmAnamnese::pLookupConvenio), "EXAMES", "CONVENIO"},
      {"Responsável", Anamnese, NaAnamnese(&TpFrmAnamnese::pLookupResponsavel), "EXAMES", "RESPONSAVEL"},
      {"Solicitante", Anamnese, NaAnamnese(&TpFrmAnamnese::pLookupSolicitante), "EXAMES", "SOLICITANTE"},
  });
}

// The anamnesis' indication and title lists.
TEST_F(ListasDeConsulta, IndicacaoETituloDaAnamnese) {
  // GravaListas adds a single title, yet the two passes need a row to move to and another to move
  // back to, so the list must hold at least one more.
  Confere({
      {"Indicação clínica", Anamnese, NaAnamnese(&TpFrmAnamnese::pLookupIndicacao), "ERGOMETRIAS",
       "INDICACAOCLINICA"},
      {"Título do exame", Anamnese, NaAnamnese(&TpFrmAnamnese::pLookupTitulo), "ERGOMETRIAS",
       "TITULODORELATORIO"},
  });
}

// The phrase lists of the anamnesis' history page.
TEST_F(ListasDeConsulta, AntecedentesDaAnamnese) {
  Confere({
      {"Avaliação clínica inicial", Anamnese, NaAnamnese(&TpFrmAnamnese::pLookupAvaliacao), "ERGOMETRIAS",
       "AVALIACAOINICIAL"},
      {"Medicamentos em uso", Anamnese, NaAnamnese(&TpFrmAnamnese::pLookupMedicamentos), "ERGOMETRIAS",
       "MEDICAMENTOS"},
      {"Fatores de risco familiares", Anamnese, NaAnamnese(&TpFrmAnamnese::pLookupRiscoFamiliar),
       "ERGOMETRIAS", "FATORESFAMILIARES"},
  });
}

// The blood-pressure response lists of the results window.
TEST_F(ListasDeConsulta, RespostaDaPressaoNosResultados) {
  // Each list is compared with its own column, so a systolic choice stored under the diastolic one
  // would not pass.
  Confere({
      {"Resposta da PA sistólica", Resultados, NosResultados(&TpFrmCalculos::pDBLookupComboBoxRespPAS),
       "ERGOMETRIAS", "RESPOSTAPAS"},
      {"Resposta da PA diastólica", Resultados, NosResultados(&TpFrmCalculos::pDBLookupComboBoxRespPAD),
       "ERGOMETRIAS", "RESPOSTAPAD"},
  });
}
