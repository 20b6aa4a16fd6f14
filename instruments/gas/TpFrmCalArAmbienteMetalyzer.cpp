/*
 * Builds the ambient-air dialog and runs its check: the button starts a measurement, each pair of
 * fractions is plotted, judged and shown, and a verdict ends the measurement. The verdict is not
 * acted on inside AdicionaMedida but posted as WM_FIM_CALIBRACAO, which event() picks up and hands
 * to TrataFimCalibracao. The buttons switch only when the analyzer accepts the start or the stop,
 * so they follow its real state.
 */
#include "TpFrmCalArAmbienteMetalyzer.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "DVLTrend.h"
#include "Dialogs.h"
#include "Numbers.h"
#include "TMetalyzerII.h"
#include "WindowMessages.h"

// A QPointer turns null by itself when the dialog is destroyed, so the destructor has nothing to
// clear.
QPointer<TpFrmCalArAmbienteMetalyzer> pFrmCalArAmbienteMetalyzer;

namespace {
const QString TituloMetalyzer = QStringLiteral("Metalyzer II");

TDVLTrend* NovoTrendArAmbiente(QWidget* pai, TColor cor, const char* nome) {
  auto* trend = new TDVLTrend(pai);
  trend->setObjectName(nome);
  trend->SetStyle(tsScatter);
  trend->SetDivisions(10);
  trend->SetGridStyle(gsYGrid);
  trend->SetColor(cor);
  return trend;
}

// Only the field is returned; the box, its layout and the unit label are owned through Qt's parent
// chain and go away with the dialog.
QLineEdit* NovoValorArAmbiente(QWidget* pai, QHBoxLayout* linha, const QString& grupo, const QString& unidade,
                               const char* nome) {
  auto* caixa = new QGroupBox(grupo, pai);
  auto* layout = new QHBoxLayout(caixa);
  auto* edit = new QLineEdit(caixa);
  edit->setObjectName(nome);
  edit->setReadOnly(true);
  layout->addWidget(edit);
  layout->addWidget(new QLabel(unidade, caixa));
  linha->addWidget(caixa);
  return edit;
}
}  // namespace

TpFrmCalArAmbienteMetalyzer::TpFrmCalArAmbienteMetalyzer(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint) {
  setWindowTitle(QStringLiteral("Metalyzer II - Calibração do Ar Ambiente"));
  resize(514, 231);
  auto* layout = new QVBoxLayout(this);
  auto* grupo = new QGroupBox(QStringLiteral("Progressão das medidas das frações de O2 e CO2"), this);
  auto* strips = new QHBoxLayout(grupo);
  pTrendO2 = NovoTrendArAmbiente(grupo, clBlue, "pTrendO2");
  pTrendCO2 = NovoTrendArAmbiente(grupo, clRed, "pTrendCO2");
  strips->addWidget(pTrendO2, 1);
  strips->addWidget(pTrendCO2, 1);
  auto* legenda = new QVBoxLayout;
  auto* legendaO2 = new QLabel(QStringLiteral("O2"), grupo);
  legendaO2->setStyleSheet(QStringLiteral("color: blue"));
  auto* legendaCO2 = new QLabel(QStringLiteral("CO2"), grupo);
  legendaCO2->setStyleSheet(QStringLiteral("color: red"));
  legenda->addWidget(legendaO2);
  legenda->addWidget(legendaCO2);
  strips->addLayout(legenda);
  layout->addWidget(grupo, 1);

  auto* valores = new QHBoxLayout;
  pEditTa =
      NovoValorArAmbiente(this, valores, QStringLiteral("Temp. Ambiente"), QStringLiteral("°C"), "pEditTa");
  pEditPa =
      NovoValorArAmbiente(this, valores, QStringLiteral("Pressão Bar."), QStringLiteral("mmHg"), "pEditPa");
  pEditO2 = NovoValorArAmbiente(this, valores, QStringLiteral("% O2"), QStringLiteral("%"), "pEditO2");
  pEditCO2 = NovoValorArAmbiente(this, valores, QStringLiteral("% CO2"), QStringLiteral("%"), "pEditCO2");
  layout->addLayout(valores);

  auto* botoes = new QHBoxLayout;
  pBotaoIniciaPara = new QPushButton(QStringLiteral("&Iniciar"), this);
  pBotaoIniciaPara->setObjectName("pBotaoIniciaPara");
  pBotaoOk = new QPushButton(QStringLiteral("&Ok"), this);
  pBotaoOk->setObjectName("pBotaoOk");
  botoes->addStretch();
  botoes->addWidget(pBotaoIniciaPara);
  botoes->addWidget(pBotaoOk);
  layout->addLayout(botoes);
  connect(pBotaoIniciaPara, &QPushButton::clicked, this, [this] { pBotaoIniciaParaClick(); });
  connect(pBotaoOk, &QPushButton::clicked, this, &QDialog::accept);
  pBotaoIniciaPara->setFocus();
  // Clears the trends, so it must come after both have been created.
  FormCreate();
  pFrmCalArAmbienteMetalyzer = this;
}

TpFrmCalArAmbienteMetalyzer::~TpFrmCalArAmbienteMetalyzer() = default;

void TpFrmCalArAmbienteMetalyzer::FormCreate() {
  verificacao_.Reinicia();
  pTrendO2->Clear();
  pTrendCO2->Clear();
}

void TpFrmCalArAmbienteMetalyzer::pBotaoIniciaParaClick() {
  if (Metalyzer == nullptr) return;
  // One button both starts and stops; the analyzer's own bit decides which, not the caption.
  if (Metalyzer->TemBit(TAnalisador::BitArAmbiente)) {
    // Stopped by the user: no verdict, so the analyzer is not taken as calibrated.
    if (Metalyzer->TerminaCalibracao(false)) {
      // Reached only when the stop was accepted; otherwise the button keeps its stop caption and
      // can be pressed again.
      pBotaoOk->setEnabled(true);
      pBotaoIniciaPara->setText(QStringLiteral("&Iniciar"));
    }
    return;
  }
  // The old run is wiped before the start, so its points and history cannot mix with the new
  // one's. This happens even when the start is then refused.
  pTrendO2->Clear();
  pTrendCO2->Clear();
  verificacao_.Reinicia();
  if (Metalyzer->IniciaCalibracao()) {
    // Ok stays disabled while measuring, so that button cannot close the dialog in the middle of a
    // run.
    pBotaoOk->setEnabled(false);
    pBotaoIniciaPara->setText(QStringLiteral("&Parar"));
  } else if (Metalyzer->TemBit(TAnalisador::BitAutoTeste)) {
    MostraMensagem(QStringLiteral("O analisador está executando o procedimento de auto-teste."),
                   TituloMetalyzer, MB_OK, IconeDialogo::Aviso, 0, this);
  } else if (Metalyzer->TemBit(TAnalisador::BitFalhaFluxo)) {
    MostraMensagem(QStringLiteral("O analisador acusa falta ou problemas com o sensor de fluxo!"),
                   TituloMetalyzer, MB_OK, IconeDialogo::Erro, 0, this);
  }
}

void TpFrmCalArAmbienteMetalyzer::AdicionaMedida(float fo2, float fco2) {
  pTrendO2->Add(VerificacaoArAmbiente::PontoO2(fo2));
  pTrendCO2->Add(VerificacaoArAmbiente::PontoCO2(fco2));
  const VerificacaoArAmbiente::Veredito veredito = verificacao_.Adiciona(fo2, fco2);
  if (Metalyzer) {
    // Temperature and pressure do not come with the fractions: these are the last values the
    // analyzer object stored, 0 if none has arrived yet.
    pEditTa->setText(FormatFloat("#0.0", Metalyzer->Temperatura()));
    pEditPa->setText(FormatFloat("###0", Metalyzer->PressaoBarometrica()));
  }
  pEditO2->setText(FormatFloat("##0.00", fo2));
  pEditCO2->setText(FormatFloat("##0.00", fco2));
  // Adiciona gives one verdict per run, so this is posted once even though later frames are still
  // plotted. The last argument carries the result: 1 approved, 0 failed.
  if (veredito != VerificacaoArAmbiente::Nenhum)
    PostaMensagem(this, WM_FIM_CALIBRACAO, 0, veredito == VerificacaoArAmbiente::Aprovado ? 1 : 0);
}

void TpFrmCalArAmbienteMetalyzer::TrataFimCalibracao(bool aprovada) {
  // The measurement is ended before either message is shown. The message appears even if there is
  // no analyzer or it refuses to stop; then the buttons stay as they are.
  if (Metalyzer && Metalyzer->TerminaCalibracao(aprovada)) {
    pBotaoOk->setEnabled(true);
    pBotaoIniciaPara->setText(QStringLiteral("&Iniciar"));
  }
  if (aprovada) {
    MostraMensagem(QStringLiteral("Calibração concluída."), QCoreApplication::applicationName(), MB_OK,
                   IconeDialogo::Nenhum, 0, this);
    return;
  }
  // The text quotes the last pair, not the means that were judged, so it can show a nominal 20.93
  // % when the spread was what failed.
  MostraMensagem(
      QStringLiteral("Os parâmetros medidos estão fora do limite.\nÉ aconselhavel a execução de uma "
                     "calibração com gás.\n%O2 = ") +
          FormatFloat("#0.00", verificacao_.UltimoFO2()) + QStringLiteral(" %CO2 = ") +
          FormatFloat("#0.00", verificacao_.UltimoFCO2()),
      TituloMetalyzer, MB_OK, IconeDialogo::Aviso, 0, this);
}

bool TpFrmCalArAmbienteMetalyzer::event(QEvent* evento) {
  if (evento->type() == MensagemJanela::TipoEvento()) {
    // The cast relies on the type test above. Msg is tested as well, and other window messages
    // fall through to QDialog.
    const auto* mensagem = static_cast<MensagemJanela*>(evento);
    if (mensagem->Msg == WM_FIM_CALIBRACAO) {
      TrataFimCalibracao(mensagem->LParam == 1);
      return true;
    }
  }
  return QDialog::event(evento);
}
