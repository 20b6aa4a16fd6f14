#include <QApplication>
#include <QScreen>

#include "ControleServicos.h"
#include "EntradaPrograma.h"
#include "ExecutorProcessos.h"
#include "SinaisTermino.h"
#include "Unit1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Dravolen Instaler DataBase");
  return ExecutaEntrada(QApplication::applicationName(), [] {
    TControleServicosSystemd servicos;
    TExecutorQProcess executor;
    Zokrin::TpFrmPrincipal janela(servicos, executor);
    janela.LinhaDeComando = QApplication::arguments().mid(1);
    // A termination signal ends the tool as its own end does; a setup program being waited for
    // gets it first, and the tool ends once that one has (its end then runs as always).
    TSinaisTermino sinais([&janela, &executor] {
      if (!executor.RepassaTermino()) janela.Encerra(Zokrin::CodigoSaida);
    });
    janela.adjustSize();
    janela.move(QGuiApplication::primaryScreen()->availableGeometry().center() - janela.rect().center());
    janela.show();
    return QApplication::exec();
  });
}
