#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QPushButton>
#include <QTextDocument>
#include <functional>
#include <optional>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "../PassosExame.h"
#include "DBRichEditDVL.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "Espera.h"
#include "JanelasX.h"
#include "ModosConsole.h"
#include "RespostaModal.h"
#include "RtfLeitor.h"
#include "ServicosJanelas.h"
#include "TSQLConnection.h"
#include "frmAnamnese.h"
#include "frmLaudo20.h"
#include "frmResultados.h"
#include "main.h"

namespace {

// The report as the database keeps it, as plain text.
QString LaudoGuardado(int numeroExame) {
  const QList<QVariantList> linhas = pDataModuleTolvex->pDatabaseTolvex->Consulta(
      "SELECT LAUDO FROM ERGOMETRIAS WHERE NUMEROEXAME = ?", {numeroExame});
  if (linhas.size() != 1) return "?";
  QTextDocument documento;
  const QByteArray bytes = linhas[0].value(0).toByteArray();
  if (!bytes.isEmpty() && !LeRTF(bytes, &documento)) return "?";
  return documento.toPlainText().trimmed();
}

QString TextoDoEditor() { return pFrmLaudo->pDBRichEditLaudo->toPlainText().trimmed(); }

enum class ModoDeDeixar { Esc, Cancelar, OKSemMudar };

const char* NomeModoDeDeixar(ModoDeDeixar fim) {
  switch (fim) {
    case ModoDeDeixar::Esc:
      return "Esc";
    case ModoDeDeixar::Cancelar:
      return "Cancelar clicked";
    case ModoDeDeixar::OKSemMudar:
      return "OK clicked, nothing changed";
  }
  return "";
}

// The window left as a user leaves it: Esc to the window, or a click on its button.
void DeixaSemMudar(QDialog* janela, ModoDeDeixar fim, QPushButton* ok, QPushButton* cancela) {
  Assentada(janela);
  DaOTeclado(janela);
  switch (fim) {
    case ModoDeDeixar::Esc:
      TeclasDoTeclado({"Escape"});
      break;
    case ModoDeDeixar::Cancelar:
      CliqueNoControle(cancela);
      break;
    case ModoDeDeixar::OKSemMudar:
      CliqueNoControle(ok);
      break;
  }
  EsperaAte([&] { return !janela->isVisible(); }, 15000);
  if (janela->isVisible()) janela->QDialog::done(QDialog::Rejected);
}

enum class JanelaDoExame { Anamnese, Resultados };

struct CasoDoLaudo {
  JanelaDoExame janela;
  ModoDeDeixar fim;
};

// Words typed into the report editor (normal, beside the dialogs) before each window of the exam is
// opened from the console's menu and left without a change; what the editor then shows, per window.
struct VistoNoEditor {
  std::string caso;
  QString esperado, editor;
};

QList<VistoNoEditor> DigitaEAbre(TpJanelaMonitorECG& janela, const QList<CasoDoLaudo>& casos,
                                 QString& digitado) {
  QList<VistoNoEditor> vistos;
  for (qsizetype i = 0; i < casos.size(); ++i) {
    const CasoDoLaudo& c = casos[i];
    VistoNoEditor v;
    v.caso = std::string(c.janela == JanelaDoExame::Anamnese ? "anamnesis, " : "results, ") +
             NomeModoDeDeixar(c.fim);
    FocaPeloMouse(pFrmLaudo->pDBRichEditLaudo);
    pFrmLaudo->pDBRichEditLaudo->moveCursor(QTextCursor::End);
    const QString palavra = QString(" palavra%1").arg(i + 1);
    DigitaNoTeclado(palavra);
    digitado += palavra;
    EXPECT_TRUE(EsperaAte([&] { return TextoDoEditor() == digitado.trimmed(); }, 30000)) << v.caso;
    v.esperado = digitado.trimmed();
    RoteiroModal roteiro({[&](QWidget* w) {
      if (auto* a = dynamic_cast<TpFrmAnamnese*>(w))
        DeixaSemMudar(a, c.fim, a->pBotaoOk, a->pBotaoCancelar);
      else if (auto* r = dynamic_cast<TpFrmCalculos*>(w))
        DeixaSemMudar(r, c.fim, r->pBotaoOK, r->pBotaoCancela);
    }});
    janela.Acao(c.janela == JanelaDoExame::Anamnese ? "pMenuItemAnamneseIndicacao" : "pMenuItemCalculos")
        ->trigger();
    EXPECT_EQ(roteiro.Executados(), 1) << v.caso;
    v.editor = TextoDoEditor();
    vistos << v;
  }
  return vistos;
}

QList<CasoDoLaudo> CasosDoLaudo(const QList<JanelaDoExame>& janelas) {
  QList<CasoDoLaudo> casos;
  for (const JanelaDoExame j : janelas)
    for (const ModoDeDeixar f : {ModoDeDeixar::Esc, ModoDeDeixar::Cancelar, ModoDeDeixar::OKSemMudar})
      casos << CasoDoLaudo{j, f};
  return casos;
}

void ConfereEditor(const QList<VistoNoEditor>& vistos, qsizetype casos) {
  ASSERT_EQ(vistos.size(), casos);
  for (const VistoNoEditor& v : vistos) EXPECT_EQ(v.editor.toStdString(), v.esperado.toStdString()) << v.caso;
}

}  // namespace

// The report editor open beside a stored exam under review, text typed in it: the anamnesis and the
// results window, each left by Esc, by its cancel button or by OK with nothing changed, keep the
// editor's text; closed and saved, the exam stores the report as typed.
TEST(LaudoAoLadoDasJanelasDoExame, TextoDigitadoFicaNaRevisao) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  GerenteDeJanelas gerente;
  ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
  PastasNovas pastas;
  FimServicosEImpressora fim;
  BaseExameEmRevisao(1);
  GravaJanelaDoLaudo(false, QRect(10, 790, 1000, 190));
  JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
  const QList<CasoDoLaudo> casos = CasosDoLaudo({JanelaDoExame::Anamnese, JanelaDoExame::Resultados});
  QList<VistoNoEditor> vistos;
  QString digitado, guardado;
  std::optional<RespondedorFila> respostas(std::in_place);
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.Acao("pMenuItemAbrir")->trigger();
    janela.Acao("pMenuItemEmissaoLaudo")->trigger();
    respostas.reset();
    vistos = DigitaEAbre(janela, casos, digitado);
    respostas.emplace();
    pFrmLaudo->close();
    janela.Acao("pMenuItemSalvar")->trigger();
    guardado = LaudoGuardado(7);
    respostas->Responde(IDYES);  // exit
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  respostas.reset();
  JanelasConsole() = {};
  ConfereEditor(vistos, casos.size());
  EXPECT_EQ(guardado.toStdString(), digitado.trimmed().toStdString());
}

// The same in a live exam: the anamnesis from the console's menu, the report editor open beside it;
// the exam saved at its end stores the report as typed.
TEST(LaudoAoLadoDasJanelasDoExame, TextoDigitadoFicaNoExame) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  GerenteDeJanelas gerente;
  ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
  PastasNovas pastas;
  FimServicosEImpressora fim;
  GravaBaseExameSimples("Paciente Laudo", 75);
  GravaJanelaDoLaudo(false, QRect(10, 790, 1000, 190));
  JanelasConsole().Anamnese = {};  // the real anamnesis; the new exam's one is answered below
  SimModuloUSB modulo(ModuloRapido());
  const QList<CasoDoLaudo> casos = CasosDoLaudo({JanelaDoExame::Anamnese});
  QList<VistoNoEditor> vistos;
  QString digitado, guardado;
  int numero = 0;
  RespondedorFila respostas;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    ComecaExameComAnamnese(janela, 75);
    ASSERT_EQ(janela.ModoDoExame(), MODO_EXAME);
    numero = pDataModuleTolvex->pTableExames.FieldByName("NUMEROEXAME").AsInteger();
    janela.Acao("pMenuItemEmissaoLaudo")->trigger();
    ASSERT_TRUE(EsperaAte([] { return pFrmLaudo && pFrmLaudo->isVisible(); }, 10000));
    vistos = DigitaEAbre(janela, casos, digitado);
    pFrmLaudo->close();
    SalvaExame(janela, respostas);
    guardado = LaudoGuardado(numero);
    respostas.Responde(IDYES);  // exit
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  ConfereEditor(vistos, casos.size());
  EXPECT_EQ(guardado.toStdString(), digitado.trimmed().toStdString());
}
