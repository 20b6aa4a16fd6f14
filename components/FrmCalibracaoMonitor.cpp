#include "FrmCalibracaoMonitor.h"

#include <QComboBox>
#include <QDebug>
#include <QFont>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <cmath>

#include "Dialogs.h"

namespace {
int ArredondaPixel(double valor) { return static_cast<int>(std::trunc(valor + 0.5)); }

bool PxPorCmSensato(double valor) {
  return std::isfinite(valor) && valor >= TpFrmCalibracaoMonitor::PxPorCmMinimo &&
         valor <= TpFrmCalibracaoMonitor::PxPorCmMaximo;
}

// Pixels per cm of one axis from the reported size, or 96 dpi when the report is not a real screen.
double PxPorCmAutomatico(float pixels, float& milimetros, bool avisa, const char* eixo) {
  const double valor = milimetros > 0 ? pixels / (milimetros * 0.1) : 0.0;
  if (PxPorCmSensato(valor)) return valor;
  if (avisa)
    qWarning("Calibração do monitor: tamanho físico %s de %.1f mm para %.0f px ignorado; usados 96 dpi", eixo,
             static_cast<double>(milimetros), static_cast<double>(pixels));
  milimetros = static_cast<float>(pixels * 10.0 / TpFrmCalibracaoMonitor::PxPorCmPadrao);
  return TpFrmCalibracaoMonitor::PxPorCmPadrao;
}
}  // namespace

TpFrmCalibracaoMonitor::TpFrmCalibracaoMonitor(std::shared_ptr<TTelaMonitor> tela)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      tela_(std::move(tela)) {
  setWindowTitle("Calibração Monitor");
  pImagemFigura = new QLabel(this);
  pPanelPrincipal = new QWidget(this);

  auto* titulo = new QLabel("Calibração Manual do Monitor de Vídeo", pPanelPrincipal);
  QFont fonteTitulo = titulo->font();
  fonteTitulo.setBold(true);
  titulo->setFont(fonteTitulo);
  titulo->setWordWrap(true);
  auto* instrucoes = new QLabel(
      "\n • Para calibrar o monitor manualmente é necessário uma régua com precisão de milímetros;"
      "\n • Para definir a largura, efetue a medida na horizontal da figura ao lado;"
      "\n • Para definir a altura, efetue a medida na vertical da figura ao lado;"
      "\n • Efetuar as medidas com base na linha amarela da figura;",
      pPanelPrincipal);
  instrucoes->setWordWrap(true);

  pComboBoxTipoCalibracao = new QComboBox(pPanelPrincipal);
  pComboBoxTipoCalibracao->addItems({"Automática", "Manual"});
  auto* validador = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this);
  pLabelLargura = new QLabel("Informe a Largura (mm):", pPanelPrincipal);
  pEditLargura = new QLineEdit(pPanelPrincipal);
  pLabelAltura = new QLabel("Informe a Altura (mm):", pPanelPrincipal);
  pEditAltura = new QLineEdit(pPanelPrincipal);
  for (QLineEdit* edit : {pEditLargura, pEditAltura}) {
    edit->setMaxLength(4);
    edit->setValidator(validador);
  }
  pBotaoAplicar = new QPushButton("Aplicar", pPanelPrincipal);
  pBotaoOK = new QPushButton("OK", pPanelPrincipal);
  pBotaoCancelar = new QPushButton("Cancelar", pPanelPrincipal);

  auto* coluna = new QVBoxLayout(pPanelPrincipal);
  coluna->addWidget(titulo);
  coluna->addWidget(instrucoes);
  coluna->addStretch();
  coluna->addWidget(new QLabel("Tipo de Calibração:", pPanelPrincipal));
  coluna->addWidget(pComboBoxTipoCalibracao);
  coluna->addWidget(pLabelLargura);
  coluna->addWidget(pEditLargura);
  coluna->addWidget(pLabelAltura);
  coluna->addWidget(pEditAltura);
  coluna->addWidget(pBotaoAplicar, 0, Qt::AlignHCenter);
  coluna->addStretch();
  auto* botoes = new QHBoxLayout;
  botoes->addWidget(pBotaoOK);
  botoes->addWidget(pBotaoCancelar);
  coluna->addLayout(botoes);

  connect(pComboBoxTipoCalibracao, &QComboBox::currentIndexChanged, this,
          [this] { AtualizaControlesManuais(); });
  connect(pBotaoAplicar, &QPushButton::clicked, this, [this] { pBotaoAplicarClick(); });
  connect(pBotaoOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(pBotaoCancelar, &QPushButton::clicked, this, &QDialog::reject);
  AtualizaControlesManuais();
}

void TpFrmCalibracaoMonitor::CalculaEscalas() {
  TaxaAmplitudeVideo_Amostra = Amplitude1mV / PxPorCm_Altura;
  EscalaDeDescarte = static_cast<float>(TaxaDeAmostragem / (PxPorCm_Largura * 2.5));
}

void TpFrmCalibracaoMonitor::CalculaCalibracaoAutomatica() {
  const TMedidasTela medidas = tela_->Medidas();
  AlturaPx = static_cast<float>(medidas.AlturaPx);
  LarguraPx = static_cast<float>(medidas.LarguraPx);
  AlturaMm = static_cast<float>(medidas.AlturaMm);
  LarguraMm = static_cast<float>(medidas.LarguraMm);
  areaDeTrabalho_ = medidas.AreaDeTrabalho;
  // The fallback is logged once per screen report, not at every recomputation.
  const QSizeF relato(medidas.LarguraMm, medidas.AlturaMm);
  const bool avisa = relato != ultimoRelato_;
  ultimoRelato_ = relato;
  PxPorCm_Altura = static_cast<float>(PxPorCmAutomatico(AlturaPx, AlturaMm, avisa, "vertical"));
  PxPorCm_Largura = static_cast<float>(PxPorCmAutomatico(LarguraPx, LarguraMm, avisa, "horizontal"));
  CalculaEscalas();
  LinhaDeBase = PxPorCm_Altura;
}

void TpFrmCalibracaoMonitor::AjustaLayoutCalibracao() {
  int larguraForm = width();
  int alturaForm = height();
  int figuraAltura, figuraTopo;
  if (AlturaPx >= 768) {
    alturaForm = static_cast<int>(0.6 * AlturaPx);
    figuraAltura = alturaForm;
    figuraTopo = static_cast<int>((0.6 * AlturaPx - figuraAltura) * 0.5);
  } else {
    larguraForm = areaDeTrabalho_.width();
    alturaForm = areaDeTrabalho_.height();
    figuraAltura = alturaForm;
    figuraTopo = 0;
  }
  int figuraLargura, figuraEsquerda, larguraPainel;
  if (LarguraPx >= 1024) {
    if (larguraForm != areaDeTrabalho_.width()) larguraForm = static_cast<int>(0.8 * LarguraPx);
    figuraLargura = static_cast<int>(0.6 * LarguraPx);
    figuraEsquerda = static_cast<int>((0.6 * LarguraPx - figuraLargura) * 0.5);
    larguraPainel = static_cast<int>(0.2 * LarguraPx);
  } else {
    larguraForm = areaDeTrabalho_.width();
    figuraLargura = static_cast<int>(0.68 * larguraForm);
    figuraEsquerda = static_cast<int>((0.68 * larguraForm - figuraLargura) * 0.5);
    larguraPainel = static_cast<int>(0.32 * larguraForm);
  }
  setFixedSize(larguraForm, alturaForm);
  pImagemFigura->setGeometry(figuraEsquerda, figuraTopo, figuraLargura, figuraAltura);
  pPanelPrincipal->setGeometry(larguraForm - larguraPainel, 0, larguraPainel, alturaForm);
  AlturaRetanguloPx = static_cast<int>(figuraAltura * 0.94);
  LarguraRetanguloPx = static_cast<int>(figuraLargura * 0.94);
}

void TpFrmCalibracaoMonitor::DesenhaFiguraCalibracao() {
  const int w = pImagemFigura->width();
  const int h = pImagemFigura->height();
  if (w <= 0 || h <= 0) return;
  const QColor fundo(156, 90, 60);
  QImage figura(w, h, QImage::Format_RGB32);
  figura.fill(fundo);
  QPainter pintor(&figura);
  pintor.setBrush(fundo);
  pintor.setPen(QPen(Qt::yellow, 1));
  pintor.drawRect(QRect(QPoint(ArredondaPixel(0.03 * w), ArredondaPixel(0.03 * h)),
                        QPoint(ArredondaPixel(0.97 * w) - 1, ArredondaPixel(0.97 * h) - 1)));
  const int c = ArredondaPixel(0.1 * w);
  const int d = ArredondaPixel(0.75 * h);
  pintor.setPen(QPen(Qt::black, 1));
  pintor.drawRect(QRect(QPoint(c, d), QPoint(c + 250 - 1, d + 60 - 1)));
  QFont fonte("Arial");
  fonte.setPointSize(11);
  fonte.setFixedPitch(true);
  pintor.setFont(fonte);
  const int x = static_cast<int>(1.1 * c);
  pintor.drawText(
      QRect(x, static_cast<int>(1.02 * d), w, h), Qt::AlignLeft | Qt::AlignTop,
      QString("Resolução (px): %1 x %2").arg(static_cast<int>(LarguraPx)).arg(static_cast<int>(AlturaPx)));
  pintor.drawText(QRect(x, static_cast<int>(1.02 * d + 20), w, h), Qt::AlignLeft | Qt::AlignTop,
                  QString("Tamanho Monitor (mm): %1 x %2")
                      .arg(static_cast<int>(LarguraMm))
                      .arg(static_cast<int>(AlturaMm)));
  pintor.end();
  pImagemFigura->setPixmap(QPixmap::fromImage(figura));
  pImagemFigura->setVisible(true);
  pImagemFigura->setEnabled(true);
}

void TpFrmCalibracaoMonitor::AtualizaControlesManuais() {
  TipoCalibracao = pComboBoxTipoCalibracao->currentIndex() == Manual ? Manual : Automatica;
  const bool manual = TipoCalibracao == Manual;
  for (QWidget* controle :
       std::initializer_list<QWidget*>{pLabelLargura, pEditLargura, pLabelAltura, pEditAltura})
    controle->setEnabled(manual);
}

void TpFrmCalibracaoMonitor::pBotaoAplicarClick() {
  if (pComboBoxTipoCalibracao->currentIndex() != Manual) {
    CalculaCalibracaoAutomatica();
    AjustaLayoutCalibracao();
    pEditLargura->clear();
    pEditAltura->clear();
    DesenhaFiguraCalibracao();
    return;
  }
  const auto valoresIncorretos = [] {
    MostraMensagem("Valores incorretos.", "Calibração Monitor", MB_OK, IconeDialogo::Aviso);
  };
  if (pEditLargura->text().isEmpty() || pEditAltura->text().isEmpty()) return valoresIncorretos();
  AjustaLayoutCalibracao();
  const int larguraMedida = pEditLargura->text().toInt();
  const int alturaMedida = pEditAltura->text().toInt();
  // Refuse a measurement that cannot be a real screen (0 mm would make the scales infinite).
  const double pxPorCmLargura = larguraMedida > 0 ? LarguraRetanguloPx / (larguraMedida * 0.1) : 0.0;
  const double pxPorCmAltura = alturaMedida > 0 ? AlturaRetanguloPx / (alturaMedida * 0.1) : 0.0;
  if (!PxPorCmSensato(pxPorCmLargura) || !PxPorCmSensato(pxPorCmAltura)) return valoresIncorretos();
  LarguraMm = static_cast<float>(larguraMedida * static_cast<double>(LarguraPx) / LarguraRetanguloPx);
  AlturaMm = static_cast<float>(alturaMedida * static_cast<double>(AlturaPx) / AlturaRetanguloPx);
  PxPorCm_Largura = static_cast<float>(pxPorCmLargura);
  PxPorCm_Altura = static_cast<float>(pxPorCmAltura);
  CalculaEscalas();
  LinhaDeBase = PxPorCm_Largura;
  DesenhaFiguraCalibracao();
}

void TpFrmCalibracaoMonitor::showEvent(QShowEvent* evento) {
  pComboBoxTipoCalibracao->setCurrentIndex(TipoCalibracao);
  AtualizaControlesManuais();
  AjustaLayoutCalibracao();
  if (areaDeTrabalho_.isValid()) move(areaDeTrabalho_.center() - rect().center());
  DesenhaFiguraCalibracao();
  QDialog::showEvent(evento);
}
