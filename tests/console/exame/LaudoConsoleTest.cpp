#include <gtest/gtest.h>

#include <QAction>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "DBRichEditDVL.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "Impressoras.h"
#include "ModosConsole.h"
#include "Numbers.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "TErgometria.h"
#include "TPaciente.h"
#include "TSQLConnection.h"
#include "frmLaudo20.h"
#include "main.h"

namespace {

// The patient and anamnesis windows stand-ins: a new patient and exam with weight and height,
// and the exam the patient table stands on opened for review.
void RegistraPacienteLaudo() {
  SubstituiJanelasPaciente("Paciente do Laudo", 70);
  JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
}

QString LaudoDoExame(int exame) {
  const QByteArray rtf = pDataModuleTolvex->pDatabaseTolvex
                             ->Consulta("SELECT LAUDO FROM ERGOMETRIAS WHERE NUMEROEXAME = ?", {exame})
                             .value(0)
                             .value(0)
                             .toByteArray();
  return QString::fromLatin1(rtf);
}

}  // namespace

// The console closes the editor, posting its text, before it asks to save the exam; in review
// the editor closed with changes enables the save commands. The editor's geometry is read at
// the first activation and written at the end.
TEST(LaudoConsole, FecharOExamePostaOLaudoEGeometriaNoRegistro) {
  PastasNovas pastas;
  GravaDBCLocal(NovaBaseVoran());
  {
    TSettingsStore registro(TSettingsStore::ChavePrincipal);
    registro.WriteInteger("Laudo", "WindowState", 0);
    registro.WriteInteger("Laudo", "Left", 20);
    registro.WriteInteger("Laudo", "Top", 100);
    registro.WriteInteger("Laudo", "Width", 900);
    registro.WriteInteger("Laudo", "Height", 400);
  }
  RespondedorFila respostas;
  QRect restaurada;
  bool visivel = false, fechadoAoFecharExame = false, salvarAntes = true, salvarDepois = false;
  int exame = 0, modoRevisao = -1;
  QString gravadoAoFechar, gravadoNaRevisao;
  QStringList perguntas;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    RegistraPacienteLaudo();
    restaurada = pFrmLaudo->geometry();
    janela.Acao("pMenuItemNovo")->trigger();
    exame = pErgometria->GetNumeroExame();
    janela.Acao("pMenuItemEmissaoLaudo")->trigger();
    visivel = pFrmLaudo->isVisible();
    QTest::keyClicks(pFrmLaudo->pDBRichEditLaudo, "Teste normal");
    respostas.Responde(IDYES);  // save the exam
    janela.Acao("pMenuItemFechar")->trigger();
    fechadoAoFecharExame = !pFrmLaudo->isVisible();
    gravadoAoFechar = LaudoDoExame(exame);

    // In review: the editor closed with changes enables the save commands.
    janela.Acao("pMenuItemAbrir")->trigger();
    modoRevisao = janela.ModoDoExame();
    salvarAntes = janela.Habilitado("pMenuItemSalvar");
    janela.Acao("pMenuItemEmissaoLaudo")->trigger();
    pFrmLaudo->pDBRichEditLaudo->moveCursor(QTextCursor::End);
    QTest::keyClicks(pFrmLaudo->pDBRichEditLaudo, " revisto");
    pFrmLaudo->pToolbarButtonSair->click();
    salvarDepois = janela.Habilitado("pMenuItemSalvar");
    janela.Acao("pMenuItemSalvar")->trigger();
    gravadoNaRevisao = LaudoDoExame(exame);
    pFrmLaudo->showNormal();
    pFrmLaudo->setGeometry(30, 120, 800, 300);
    perguntas = respostas.Textos();
    janela.Acao("pMenuItemFechar")->trigger();
    respostas.Responde(IDYES);  // exit
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_EQ(restaurada, QRect(20, 100, 900, 400));
  EXPECT_TRUE(visivel);
  EXPECT_TRUE(fechadoAoFecharExame);
  EXPECT_TRUE(gravadoAoFechar.contains("Teste normal")) << gravadoAoFechar.toStdString();
  EXPECT_EQ(modoRevisao, 20);
  EXPECT_FALSE(salvarAntes);
  EXPECT_TRUE(salvarDepois);
  EXPECT_TRUE(gravadoNaRevisao.contains("Teste normal revisto")) << gravadoNaRevisao.toStdString();
  EXPECT_TRUE(perguntas.contains("O exame atual não foi salvo!\nDeseja salvá-lo?"));
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  EXPECT_EQ(registro.ReadInteger("Laudo", "WindowState", -1), 0);
  EXPECT_EQ(registro.ReadInteger("Laudo", "Width", -1), 800);
  EXPECT_EQ(registro.ReadInteger("Laudo", "Height", -1), 300);
  EXPECT_EQ(registro.ReadInteger("Laudo", "Top", -1), 120);
}

// Report text typed in the editor survives every way out of it that passes a dialog (the dialogs
// step the editor aside and back as they do for the user): it is stored, or the save question
// comes and its Yes stores it. A stored exam is reviewed; a new one is still running, or finished
// where only a finished exam offers the command.
TEST(LaudoConsole, TextoDigitadoSobreviveAosDialogos) {
  enum class Caminho { Sair, Fechar, Aviso, Exportar, Imprimir };
  const struct {
    const char* nome;
    Caminho caminho;
  } caminhos[] = {{"Sair", Caminho::Sair},
                  {"Fechar", Caminho::Fechar},
                  {"aviso do console", Caminho::Aviso},
                  {"Exportar Exame cancelado", Caminho::Exportar},
                  {"Imprimir sem impressora", Caminho::Imprimir}};
  for (const auto& c : caminhos)
    for (const bool novo : {false, true}) {
      SCOPED_TRACE(std::string(c.nome) + (novo ? ", exame novo" : ", exame gravado"));
      PastasNovas pastas;
      const QString base = NovaBaseVoran();
      GravaDBCLocal(base);
      // A workstation without a printer.
      TImpressora::Instancia().InstalaBackend(std::make_unique<TBackendImpressaoPdf>(QList<TImpressoraPdf>{}));
      const auto semBackend = qScopeGuard([] { TImpressora::Instancia().InstalaBackend(nullptr); });
      RespondedorFila respostas;
      int exame = 0;
      QStringList perguntas;
      OpcoesEntradaVoran opcoes;
      opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
        RegistraPacienteLaudo();
        janela.Acao("pMenuItemNovo")->trigger();
        exame = pErgometria->GetNumeroExame();
        if (!novo) {
          respostas.Responde(IDYES);  // save the exam
          janela.Acao("pMenuItemFechar")->trigger();
          janela.Acao("pMenuItemAbrir")->trigger();
        } else if (c.caminho == Caminho::Exportar) {
          janela.MudaModo(MODO_FINALIZADO);
        }
        janela.Acao("pMenuItemEmissaoLaudo")->trigger();
        QTest::keyClicks(pFrmLaudo->pDBRichEditLaudo, "Laudo digitado");
        respostas.Limpa();
        switch (c.caminho) {
          case Caminho::Sair:
            respostas.Responde(IDYES);  // exit
            respostas.Responde(IDYES);  // save
            janela.Acao("pMenuItemSair")->trigger();
            perguntas = respostas.Textos();
            return;
          case Caminho::Fechar:
            break;
          case Caminho::Aviso:
            MostraMensagem("A bateria pode estar com problemas.", "Alerta", MB_OK, IconeDialogo::Nenhum, 0,
                           &janela);
            break;
          case Caminho::Exportar:
            if (novo) respostas.Responde(IDNO);                // not saved before the export
            janela.Acao("pMenuItemExportarExame")->trigger();  // its file dialog cancelled
            break;
          case Caminho::Imprimir:
            janela.Acao("pMenuItemImprimir")->trigger();
            break;
        }
        if (c.caminho != Caminho::Fechar) pFrmLaudo->pToolbarButtonSair->click();
        respostas.Responde(IDYES);  // save
        janela.Acao("pMenuItemFechar")->trigger();
        perguntas = respostas.Textos();
        respostas.Responde(IDYES);  // exit
        janela.close();
      };
      EXPECT_EQ(EntradaVoran(opcoes), 0);
      JanelasConsole() = {};
      const QString pergunta =
          novo ? "O exame atual não foi salvo!\nDeseja salvá-lo?"
               : "As alterações feitas para o exame atual não foram salvas!\nDeseja salvá-las?";
      EXPECT_TRUE(perguntas.contains(pergunta)) << perguntas.join('|').toStdString();
      ConexaoBase conexao(base);
      const QByteArray laudo =
          conexao.Consulta("SELECT LAUDO FROM ERGOMETRIAS WHERE NUMEROEXAME = ?", {exame})
              .value(0)
              .value(0)
              .toByteArray();
      conexao.Close();
      EXPECT_TRUE(laudo.contains("Laudo digitado")) << laudo.toStdString();
    }
}
