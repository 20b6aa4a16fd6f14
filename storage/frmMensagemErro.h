#pragma once

#include <QDialog>
#include <QFile>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

// The database error form: shows one report and, when closed, appends it to
// the log file of this run (UTF-8, CRLF line ends, no byte-order mark).
class TpFrmMensagemErro : public QDialog {
 public:
  explicit TpFrmMensagemErro(QWidget* pai = nullptr);

  QPlainTextEdit* pMemoMensagem;
  QPushButton* pBotaoSair;
  QPushButton* pBotaoImprimir;

  // Creates (truncates) the log and keeps it open. Throws std::runtime_error.
  void AbreArquivoLog(const QString& caminho);
  // Fills the memo and shows the form modally; while the dialogs are ended (EncerraDialogos) the
  // report is logged at once and kept to show when they come back.
  void Mostra(const QStringList& linhas);
  void done(int resultado) override;

 private:
  void pBotaoImprimirClick();
  void Registra();  // appends the memo's report to the log
  QFile arquivoLog_;
  bool registrada_ = false;  // the report shown is in the log already
};
