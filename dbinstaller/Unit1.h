#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class IControleServicos;
class IExecutorProcessos;

namespace Zokrin {

// Exit code of every path (a Linux parent sees 259 & 0xFF = 3).
constexpr int CodigoSaida = 259;
// The Firebird server unit of Debian (it runs the firebird binary).
inline const QString NomeServico = "firebird3.0.service";

// Makes sure the database server service exists and runs, else runs the
// server's setup program given on the command line; then ends by itself.
class TpFrmPrincipal : public QWidget {
 public:
  TpFrmPrincipal(IControleServicos& servicos, IExecutorProcessos& executor, QWidget* pai = nullptr);

  QLabel* Label2;
  QLabel* Label1;
  QLineEdit* Edit1;
  QTimer pTimerDispara;

  // The program's arguments (the setup program's path, maybe split at blanks).
  QStringList LinhaDeComando;
  // Time the outcome stays on screen before the end.
  int PausaFinalMs = 800;
  // Ends the program with its exit code (tests replace it).
  std::function<void(int)> Encerra;

  int GetExistsServices(const QString& servico);
  int GetServicesState(const QString& servico);
  int StartServiceA(const QString& servico);
  // The child's exit code, -1 when it could not be started (the window flag has no use here).
  int InstalarFirebird(const QString& programa, const QStringList& argumentos, bool mostra, bool espera);
  void VerificaInstalacao();
  void pTimerDisparaTimer();
  // The setup program: the arguments joined by one blank, every '"' removed.
  QString ProgramaInstalador() const;
  // Its arguments: Edit1's text split as a command line (quotes group, then go).
  QStringList ArgumentosInstalador() const;

 protected:
  void showEvent(QShowEvent* evento) override;

 private:
  void FormShow();
  IControleServicos& servicos_;
  IExecutorProcessos& executor_;
  bool mostrado_ = false;
};

}  // namespace Zokrin
