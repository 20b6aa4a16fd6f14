#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "CommonFolders.h"
#include "../storage/AmbienteBase.h"
#include "AmbienteConsole.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaLimitada.h"
#include "EntradaVoran.h"
#include "ServicosJanelas.h"
#include "TSQLConnection.h"
#include "frmResolucaoDeConflitoDePaciente.h"
#include "main.h"

namespace {

RespostaTeste TransferenciaConsoleArquivo(const QString& caminho) {
  RespostaTeste r;
  r.texto = caminho;
  return r;
}

// Answers the patient conflict dialog when it shows (a new name renames, an
// empty one links), wherever the import parents it.
class TransferenciaConsoleConflito {
 public:
  TransferenciaConsoleConflito(const QString& novoNome, QString& proposto) {
    QObject::connect(&timer_, &QTimer::timeout, [this, novoNome, &proposto] {
      for (QWidget* w : QApplication::allWidgets()) {
        auto* d = dynamic_cast<TfrmResolucaoDeConflitoDePaciente*>(w);
        if (!d || !d->isVisible() || respondido_) continue;
        respondido_ = true;
        proposto = d->EditNovoNomePaciente->text();
        if (!novoNome.isEmpty()) {
          d->pRadioButtonAlteraNomeDoPaciente->click();
          d->EditNovoNomePaciente->setText(novoNome);
        }
        d->Ok->click();
        return;
      }
    });
    timer_.start(5);
  }
  bool Respondido() const { return respondido_; }

 private:
  QTimer timer_;
  bool respondido_ = false;
};

// Windows kept on top of every other (the progress form) that are showing over a question:
// over the window given, or over any question the dialog layer asks.
QStringList TransferenciaConsoleCobrindo(const QWidget* pergunta = nullptr) {
  QStringList nomes;
  for (const QWidget* w : QApplication::topLevelWidgets()) {
    if (w == pergunta || !w->isVisible() || !(w->windowFlags() & Qt::WindowStaysOnTopHint)) continue;
    if (!pergunta || w->frameGeometry().intersects(pergunta->frameGeometry()))
      nomes << QString(w->metaObject()->className()) + " " + w->windowTitle();
  }
  return nomes;
}

}  // namespace

// The rhythm question of an export, the patient conflict of an import and every message of both
// come up with nothing kept on top over them: the progress form steps aside while they are open.
TEST(TransferenciaConsole, PerguntasNuncaSobOProgresso) {
  PastasNovas pastas;
  const QString base = BaseComExameWorklistEmAndamento();
  {
    ConexaoBase c(base);
    for (int k = 1; k <= 2; ++k)
      c.ExecSQL("INSERT INTO RITMO (NUMEROEXAME, NUMEROAMOSTRA, FC) VALUES (7, ?, 80)", {k});
    c.Close();
  }
  const QString arquivo = pastas.raiz + "/Ana Souza.tcp";
  QStringList perguntas, cobertas;
  bool transferindo = false;
  InstalaRespondedor([&](const PerguntaDialogo& p) {
    RespostaTeste r;
    if (p.tipo == PerguntaDialogo::Tipo::AbrirArquivo || p.tipo == PerguntaDialogo::Tipo::SalvarArquivo) {
      r.texto = arquivo;
      return r;
    }
    r.botao = IDYES;
    if (!transferindo) return r;
    perguntas << p.texto;
    for (const QString& janela : TransferenciaConsoleCobrindo()) cobertas << p.texto + " <- " + janela;
    return r;
  });
  QStringList conflitoCoberto;
  bool conflito = false;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
    janela.Acao("pMenuItemAbrir")->trigger();
    transferindo = true;
    janela.Acao("pMenuItemExportarExame")->trigger();
    transferindo = false;
    janela.Acao("pMenuItemFechar")->trigger();
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* d = dynamic_cast<TfrmResolucaoDeConflitoDePaciente*>(w);
        if (!d || !d->isVisible()) continue;
        conflito = true;
        conflitoCoberto = TransferenciaConsoleCobrindo(d);
        d->Ok->click();
        return;
      }
    });
    vigia.start(5);
    transferindo = true;
    janela.Acao("pMenuItemImportarExame")->trigger();
    transferindo = false;
    vigia.stop();
    janela.Acao("pMenuItemSair")->trigger();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  InstalaRespondedor(nullptr);
  JanelasConsole() = {};
  EXPECT_TRUE(perguntas.contains(QString::fromUtf8("Deseja exportar o Ritmo também?"))) << perguntas.join('|').toStdString();
  EXPECT_TRUE(perguntas.contains("Importacao realizada com sucesso.")) << perguntas.join('|').toStdString();
  EXPECT_TRUE(conflito);
  EXPECT_TRUE(cobertas.isEmpty()) << cobertas.join('|').toStdString();
  EXPECT_TRUE(conflitoCoberto.isEmpty()) << conflitoCoberto.join('|').toStdString();
}

// The exam under review goes out through "&Exportar Exame" (the unsaved question
// answered No) and comes back twice through "&Importar Exame" on the same
// database: the stored patient clashes, so the conflict dialog renames it once
// and links it the second time. After an import Abrir is on and the worklist off.
TEST(TransferenciaConsole, ExportaEImportaPeloMenuComConflitoDePaciente) {
  PastasNovas pastas;
  const QString base = BaseComExameWorklistEmAndamento();
  {
    ConexaoBase c(base);
    // The patient stored by hand has taken number 1 of the sequence.
    c.ExecSQL("ALTER SEQUENCE NUMERO_PROXIMO_PACIENTE RESTART WITH 1");
    for (int r = 1; r <= 2; ++r)
      c.ExecSQL("INSERT INTO REGISTROS (NUMEROEXAME, NUMEROREGISTRO, TIPOREGISTRO, FC) VALUES (7, ?, 0, ?)",
                {r, 110 + r});
    c.Close();
  }
  const QString arquivo = pastas.raiz + "/Ana Souza.tcp";
  RespondedorFila respostas;
  JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
  QList<PerguntaDialogo> exportacao;
  QStringList importacao1, importacao2;
  QString proposto1, proposto2;
  bool abrir = false, worklist = true;
  int modoImportacao = -1, conflitos = 0;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.Acao("pMenuItemAbrir")->trigger();
    TClientDataSet& e = pDataModuleTolvex->pTableErgometrias;
    e.Edit();
    e.FieldByName("PESO").SetAsFloat(71);
    e.Post();
    janela.HabilitaSalvar();
    respostas.Limpa();
    respostas.Responde(IDNO);
    respostas.Responde(TransferenciaConsoleArquivo(arquivo));
    janela.Acao("pMenuItemExportarExame")->trigger();
    exportacao = respostas.Perguntas();
    respostas.Responde(IDNO);
    janela.Acao("pMenuItemFechar")->trigger();
    modoImportacao = janela.ModoDoExame();

    respostas.Limpa();
    respostas.Responde(TransferenciaConsoleArquivo(arquivo));
    {
      TransferenciaConsoleConflito conflito("Ana Souza Importada", proposto1);
      janela.Acao("pMenuItemImportarExame")->trigger();
      conflitos += conflito.Respondido();
    }
    importacao1 = respostas.Textos();
    abrir = janela.Habilitado("pMenuItemAbrir") && janela.Habilitado("pToolbarButtonAbrir");
    worklist = janela.Habilitado("pMenuItemWorklist") || janela.Habilitado("pToolbarButtonWorklist");

    respostas.Limpa();
    respostas.Responde(TransferenciaConsoleArquivo(arquivo));
    {
      TransferenciaConsoleConflito conflito({}, proposto2);
      janela.Acao("pMenuItemImportarExame")->trigger();
      conflitos += conflito.Respondido();
    }
    importacao2 = respostas.Textos();
    respostas.Responde(IDYES);
    janela.Acao("pMenuItemSair")->trigger();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);

  // Export: the question, the save dialog on the patient's name in the data folder, then where the
  // file was written.
  ASSERT_EQ(exportacao.size(), 3);
  EXPECT_EQ(exportacao[2].texto, "Exame exportado para " + arquivo + ".");
  EXPECT_EQ(exportacao[2].icone, IconeDialogo::Informacao);
  EXPECT_EQ(exportacao[0].texto, "O Exame atual não foi salvo!\nDeseja salvá-lo?");
  EXPECT_EQ(exportacao[1].tipo, PerguntaDialogo::Tipo::SalvarArquivo);
  EXPECT_EQ(exportacao[1].titulo, "Exportando Prova do Tolvex Voran");
  EXPECT_EQ(exportacao[1].pasta, PastaDadosVoran() + "/Ana Souza");
  QFile f(arquivo);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().startsWith(QByteArray("V\0o\0r\0a\0n\0;\0002\0.\0003\0;\0\n\0", 22)));
  EXPECT_EQ(modoImportacao, 0);

  // Import: the open dialog, the conflict dialog, then success.
  EXPECT_EQ(importacao1, (QStringList{"Provas do Tolvex Voran (*.tcp)|*.tcp", "Importacao realizada com sucesso."}));
  EXPECT_EQ(importacao2, importacao1);
  EXPECT_EQ(conflitos, 2);
  EXPECT_EQ(proposto1, "Ana Souza");
  EXPECT_EQ(proposto2, "Ana Souza");
  EXPECT_TRUE(abrir);
  EXPECT_FALSE(worklist);

  ConexaoBase c(base);
  // "No" exported without saving first.
  EXPECT_DOUBLE_EQ(c.Consulta("SELECT PESO FROM ERGOMETRIAS WHERE NUMEROEXAME = 7")[0][0].toDouble(), 70.0);
  const auto pacientes = c.Consulta("SELECT NUMERO, NOME FROM PACIENTES ORDER BY NUMERO");
  ASSERT_EQ(pacientes.size(), 2);
  EXPECT_EQ(pacientes[1][1].toString(), "Ana Souza Importada");
  const int novo = pacientes[1][0].toInt();
  const auto exames = c.Consulta("SELECT NUMEROEXAME, NUMEROPACIENTE FROM EXAMES ORDER BY NUMEROPACIENTE, NUMEROEXAME");
  ASSERT_EQ(exames.size(), 3);
  QList<int> donos;
  for (const auto& l : exames) donos << l[1].toInt();
  EXPECT_EQ(donos, (QList<int>{1, 1, novo}));
  EXPECT_EQ(c.Consulta("SELECT COUNT(*) FROM EXAMES WHERE NUMEROEXAME = 7 AND NUMEROPACIENTE = 1")[0][0].toInt(), 1);
  // Each imported exam carries its two records under its own number.
  for (const auto& l : exames)
    EXPECT_EQ(c.Consulta("SELECT COUNT(*) FROM REGISTROS WHERE NUMEROEXAME = ?", {l[0]})[0][0].toInt(), 2);
  c.Close();
}

// An imported exam keeps the physician its file carries: the file's key belongs to the exporting
// database, where here another physician has it, so opening and closing the exam keeps the texts.
TEST(TransferenciaConsole, ExameImportadoMantemOResponsavelDoArquivo) {
  PastasNovas pastas;
  const QString base = BaseComExameWorklistEmAndamento();
  const auto sql = [&](const QString& comando) {
    ConexaoBase c(base);
    c.ExecSQL(comando);
    c.Close();
  };
  sql("INSERT INTO RESPONSAVEIS (ID, NOME, CRM) VALUES (5, 'Dra Origem', '123')");
  sql("UPDATE EXAMES SET ID_RESPONSAVEL = 5, RESPONSAVEL = 'Dra Origem', CRM = '123' WHERE NUMEROEXAME = 7");
  const QString arquivo = pastas.raiz + "/Ana Souza.tcp";
  // File dialogs get the exam file, questions Yes; the questions are kept.
  QStringList perguntas;
  InstalaRespondedor([&](const PerguntaDialogo& p) {
    RespostaTeste r;
    if (p.tipo == PerguntaDialogo::Tipo::AbrirArquivo || p.tipo == PerguntaDialogo::Tipo::SalvarArquivo) {
      r.texto = arquivo;
    } else {
      perguntas << p.texto;
      r.botao = IDYES;
    }
    return r;
  });
  int abrir = 7, anamneses = 0;
  // Each start registers the real windows: the stand-ins come after it.
  const auto substitui = [&] {
    JanelasConsole().AbrirExame = [&](QWidget*, bool) {
      pDataModuleTolvex->pTableExames.Locate("NUMEROEXAME", abrir);
      return 10;
    };
    JanelasConsole().Anamnese = [&](QWidget*, bool) { ++anamneses; };
  };
  OpcoesEntradaVoran exporta;
  exporta.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    substitui();
    janela.Acao("pMenuItemAbrir")->trigger();
    janela.Acao("pMenuItemExportarExame")->trigger();
    janela.Acao("pMenuItemFechar")->trigger();
    janela.Acao("pMenuItemSair")->trigger();
  };
  EXPECT_EQ(EntradaVoranLimitada(exporta), 0);
  ASSERT_TRUE(QFile::exists(arquivo));
  // The importing database: its key 5 is another physician's.
  sql("UPDATE RESPONSAVEIS SET NOME = 'Dr Local', CRM = '999' WHERE ID = 5");
  QStringList aoFechar;
  int modo = -1;
  OpcoesEntradaVoran importa;
  importa.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    substitui();
    QString proposto;
    {
      TransferenciaConsoleConflito conflito({}, proposto);
      janela.Acao("pMenuItemImportarExame")->trigger();
    }
    abrir = pDataModuleTolvex->pDatabaseTolvex->Consulta("SELECT NUMEROEXAME FROM EXAMES WHERE NUMEROEXAME <> 7")[0][0].toInt();
    anamneses = 0;
    janela.Acao("pMenuItemAbrir")->trigger();
    perguntas.clear();
    janela.Acao("pMenuItemFechar")->trigger();
    modo = janela.ModoDoExame();
    aoFechar = perguntas;
    janela.Acao("pMenuItemSair")->trigger();
  };
  EXPECT_EQ(EntradaVoranLimitada(importa), 0);
  InstalaRespondedor(nullptr);
  JanelasConsole() = {};
  EXPECT_NE(abrir, 7);
  EXPECT_EQ(modo, 0);
  EXPECT_EQ(aoFechar, QStringList{});
  EXPECT_EQ(anamneses, 1) << "the physician is picked from the texts the exam keeps";
  ConexaoBase c(base);
  const auto exame = c.Consulta("SELECT RESPONSAVEL, CRM, ID_RESPONSAVEL FROM EXAMES WHERE NUMEROEXAME = ?", {abrir});
  c.Close();
  ASSERT_EQ(exame.size(), 1);
  EXPECT_EQ(exame[0][0].toString(), "Dra Origem");
  EXPECT_EQ(exame[0][1].toString(), "123");
  EXPECT_TRUE(exame[0][2].isNull());
}
