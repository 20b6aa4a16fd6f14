#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "ExecutorProcessos.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimModuloSemFio.h"
#include "TEletro.h"
#include "main.h"

namespace {
// The wireless module on its Bluetooth port (COM5) reporting that firmware text.
SimModuloSemFio::Config FirmwareModulo(const QString& versao) {
  GravaDBCLocal(NovaBaseVoran());
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  registro.WriteInteger("Geral", "Tipo Analisador", 0);
  registro.WriteInteger("Geral", "Versao Eletro", 3);
  registro.WriteInteger("Geral", "Porta Eletro", 5);
  SimModuloSemFio::Config c;
  c.Porta = 5;
  c.Versao = versao;
  return c;
}

// Answers every box, Yes to the firmware update, and at the exit question takes the
// next answer of saidas (Yes once they are used up); records each question.
struct FirmwareRespostas {
  explicit FirmwareRespostas(QList<int> saidas) : saidas_(std::move(saidas)) {
    InstalaRespondedor([this](const PerguntaDialogo& p) {
      Perguntas << p;
      RespostaTeste r;
      if (p.texto.endsWith("Deseja atualizar agora?")) r.botao = IDYES;
      if (p.texto == "Deseja realmente sair do Voran?") r.botao = saidas_.isEmpty() ? IDYES : saidas_.takeFirst();
      return r;
    });
  }
  int Conta(const QString& comeco) const {
    int n = 0;
    for (const PerguntaDialogo& p : Perguntas) n += p.texto.startsWith(comeco);
    return n;
  }
  QList<PerguntaDialogo> Perguntas;

 private:
  RespondedorFila restaura_;  // puts the previous responder back at the end
  QList<int> saidas_;
};

struct FirmwareExecutor : IExecutorProcessos {
  int Executa(const QString& programa, const QStringList&, bool espera) override {
    Programas << programa;
    Esperou = Esperou || espera;
    return 0;
  }
  QStringList Programas;
  bool Esperou = false;
};

const QString FirmwareAviso = "Foi verificado que sua versão de Firmware do DVW-100 está desatualizada.";
}  // namespace

// An old firmware ("V1.2") asks the user to call support under "Atenção" and marks the
// update; an idle module stopped for inactivity says so under "Alerta".
TEST(FirmwareConsole, FirmwareAntigoPedeOSuporte) {
  PastasNovas pastas;
  SimModuloSemFio modulo(FirmwareModulo("V1.2"));
  ASSERT_TRUE(modulo.Valido());
  modulo.TocaEcg({});
  FirmwareRespostas respostas({});
  bool semEletro = true;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    semEletro = janela.SemEletro;
    if (!semEletro) {
      int minuto = 600;
      janela.MinutoAtual = [&] { return minuto; };
      janela.ConsoleOcioso = true;
      janela.Eletro()->CarimboAtividade = 600;
      minuto = 611;
      janela.pWatchdog->stop();
      janela.pWatchdogTimer();
    }
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  ASSERT_FALSE(semEletro);
  EXPECT_EQ(TSettingsStore(TSettingsStore::ChavePrincipal).ReadInteger("Sistema", "AtualizaFW", 0), 1);
  ASSERT_EQ(respostas.Conta(FirmwareAviso), 1);
  bool suporte = false, inatividade = false;
  for (const PerguntaDialogo& p : respostas.Perguntas) {
    if (p.texto.startsWith(FirmwareAviso)) {
      suporte = p.titulo == "Atenção" && p.botoes == MB_OK && p.texto.contains("entre em contato com o Suporte");
    }
    if (p.texto == "O eletrocardiógrafo foi suspenso por inatividade.") inatividade = p.titulo == "Alerta";
  }
  EXPECT_TRUE(suporte);
  EXPECT_TRUE(inatividade);
}

// A firmware that asks ("V01.18"): Yes to the update marks it, but the updater starts only
// once the exit was confirmed, from the program's folder, without waiting for it.
TEST(FirmwareConsole, AtualizadorSoDepoisDaSaidaConfirmada) {
  PastasNovas pastas;
  SimModuloSemFio modulo(FirmwareModulo("V01.18"));
  ASSERT_TRUE(modulo.Valido());
  modulo.TocaEcg({});
  FirmwareRespostas respostas({IDNO, IDNO});
  FirmwareExecutor executor;
  bool semEletro = true, abertaAposNao = false;
  int atualizaNaPartida = -1;
  QStringList programasAposNao;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    semEletro = janela.SemEletro;
    atualizaNaPartida = TSettingsStore(TSettingsStore::ChavePrincipal).ReadInteger("Sistema", "AtualizaFW", 0);
    janela.Processos = &executor;
    janela.VerificaFirmware();  // No at the exit again
    abertaAposNao = janela.isVisible();
    programasAposNao = executor.Programas;
    janela.VerificaFirmware();  // the exit confirmed
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  ASSERT_FALSE(semEletro);
  // At start-up the exit was refused: no updater, nor a failed attempt to start one.
  EXPECT_EQ(atualizaNaPartida, 1);
  EXPECT_EQ(respostas.Conta("Não foi possível executar o programa de atualização"), 0);
  EXPECT_TRUE(abertaAposNao);
  EXPECT_TRUE(programasAposNao.isEmpty());
  EXPECT_EQ(respostas.Conta(FirmwareAviso), 3);
  EXPECT_EQ(executor.Programas,
            QStringList{QDir(QCoreApplication::applicationDirPath()).filePath("Firmware Update DVW-100.exe")});
  EXPECT_FALSE(executor.Esperou);
}
