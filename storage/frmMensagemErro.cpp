/*
 * Shows a database error report in a modal form, prints it on request and appends it to the log.
 * AbreArquivoLog comes first, since Registra writes nothing while the log is closed. Closing
 * passes through done(), which logs the memo's text, unless registrada_ says that Mostra has
 * already logged it.
 */
#include "frmMensagemErro.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>
#include <stdexcept>
#include <utility>

#include "Dialogs.h"
#include "Impressoras.h"

TpFrmMensagemErro::TpFrmMensagemErro(QWidget* pai) : QDialog(pai) {
  setWindowTitle("Erro na Base de Dados");
  setFont(QFont("MS Sans Serif", 10));
  pMemoMensagem = new QPlainTextEdit(this);
  pMemoMensagem->setReadOnly(true);
  pBotaoSair = new QPushButton("&Sair", this);
  pBotaoImprimir = new QPushButton("&Imprimir mensagem", this);
  pBotaoImprimir->setEnabled(TImpressora::Instancia().TemImpressora());
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  botoes->addWidget(pBotaoImprimir);
  botoes->addWidget(pBotaoSair);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pMemoMensagem);
  layout->addLayout(botoes);
  resize(460, 260);
  connect(pBotaoSair, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  connect(pBotaoImprimir, &QPushButton::clicked, this, [this] { pBotaoImprimirClick(); });
}

// Whatever the file held before is lost on opening.
void TpFrmMensagemErro::AbreArquivoLog(const QString& caminho) {
  arquivoLog_.setFileName(caminho);
  if (!arquivoLog_.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error("Não foi possível criar o arquivo " + caminho.toStdString() + ": " +
                             arquivoLog_.errorString().toStdString());
}

void TpFrmMensagemErro::Mostra(const QStringList& linhas) {
  pMemoMensagem->setPlainText(linhas.join('\n'));
  if (!DialogosEncerrados()) {
    const TJanelasAfastadas afastadas(QApplication::activeWindow());
    exec();
    return;
  }
  // Ending on a termination signal: the report goes to the log now and shows should the program
  // not end after all.
  Registra();
  // The form may be destroyed before this runs, hence the QPointer. The lines are copied and set
  // again because another report may have filled the memo meanwhile. registrada_ is set here, just
  // before exec(), so that the done() of this showing is the one that uses it up.
  MostraAoRetomar([janela = QPointer<TpFrmMensagemErro>(this), linhas] {
    if (!janela) return;
    janela->pMemoMensagem->setPlainText(linhas.join('\n'));
    janela->registrada_ = true;
    const TJanelasAfastadas afastadas(QApplication::activeWindow());
    janela->exec();
  });
}

void TpFrmMensagemErro::done(int resultado) {
  // Reading the flag also clears it, so it spares one report and the next is logged as usual.
  if (!std::exchange(registrada_, false)) Registra();
  QDialog::done(resultado);
}

void TpFrmMensagemErro::Registra() {
  const QString texto = pMemoMensagem->toPlainText();
  if (!texto.isEmpty() && arquivoLog_.isOpen()) {
    QByteArray dados;
    // Each line gets its own ending, the last included: "a\nb" is written as "a\r\nb\r\n", so the
    // next report starts on a new line.
    for (const QString& linha : texto.split('\n')) dados += linha.toUtf8() + "\r\n";
    arquivoLog_.write(dados);
    arquivoLog_.flush();
  }
}

void TpFrmMensagemErro::pBotaoImprimirClick() {
  // A job of its own on the program's printer, beside any report job that may be running.
  TImpressora& impressoras = TImpressora::Instancia();
  const std::unique_ptr<TTrabalhoImpressao> trabalho =
      impressoras.NovoTrabalho("Tolvex Voran - Mensagem de erro", false);
  if (!trabalho) {
    MostraMensagem(impressoras.Falha(), "Atenção!", MB_OK, IconeDialogo::Aviso, 0, this);
    return;
  }
  // Without a painter nothing is drawn, but the job is still ended below, where a failure is
  // reported.
  if (QPainter* pintor = trabalho->Pintor()) {
    QFont fonte = pintor->font();
    fonte.setPointSize(12);
    pintor->setFont(fonte);
    const QStringList linhas = pMemoMensagem->toPlainText().split('\n');
    for (int i = 0; i < linhas.size(); ++i) {
      const int altura = pintor->fontMetrics().boundingRect(linhas[i]).height();
      // The y value is the text's baseline, so counting from i + 1 keeps the first line on the
      // page: with a height of 20 the lines fall at 30, 60 and 90.
      pintor->drawText(100, (altura + 10) * (i + 1), linhas[i]);
    }
  }
  if (!impressoras.Termina(*trabalho))
    MostraMensagem(impressoras.Falha(), "Atenção!", MB_OK, IconeDialogo::Aviso, 0, this);
}
