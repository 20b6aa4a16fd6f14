#include "Impressoras.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include "Canvas.h"
#include "Dialogs.h"

namespace {

class TTrabalhoQPrinter : public TTrabalhoImpressao {
 public:
  TTrabalhoQPrinter(const QPrinterInfo& info, const QString& titulo, bool paisagem)
      : impressora_(info, QPrinter::HighResolution) {
    impressora_.setDocName(titulo);
    impressora_.setPageSize(QPageSize(QPageSize::A4));
    impressora_.setPageOrientation(paisagem ? QPageLayout::Landscape : QPageLayout::Portrait);
    ok_ = pintor_.begin(&impressora_) && impressora_.printerState() != QPrinter::Error;
  }
  bool Iniciado() const { return ok_; }
  QPainter* Pintor() override { return &pintor_; }
  bool NovaPagina() override {
    return impressora_.newPage() && impressora_.printerState() != QPrinter::Error;
  }
  bool Termina() override { return pintor_.end() && impressora_.printerState() != QPrinter::Error; }

 private:
  QPrinter impressora_;
  QPainter pintor_;
  bool ok_ = false;
};

// The PDF goes through a file of its own, so that a write that fails is seen.
class TTrabalhoPdf : public TTrabalhoImpressao {
 public:
  TTrabalhoPdf(const QString& arquivo, const QString& titulo, bool paisagem, int resolucao,
               QPoint deslocamento)
      : arquivo_(arquivo), pdf_(&arquivo_), deslocamento_(deslocamento) {
    pdf_.setTitle(titulo);
    pdf_.setResolution(resolucao);
    pdf_.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                   paisagem ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    ok_ = arquivo_.open(QIODevice::WriteOnly | QIODevice::Truncate) && pintor_.begin(&pdf_);
    // The printable area's corner is the origin, as on a printer.
    if (ok_) pintor_.translate(deslocamento);
  }
  bool Iniciado() const { return ok_; }
  QPainter* Pintor() override { return &pintor_; }
  bool NovaPagina() override {
    if (!pdf_.newPage() || !Gravado()) return false;
    pintor_.resetTransform();
    pintor_.translate(deslocamento_);
    return true;
  }
  bool Termina() override {
    const bool ok = pintor_.end() && Gravado();
    arquivo_.close();
    return ok;
  }

 private:
  bool Gravado() { return arquivo_.flush() && arquivo_.error() == QFileDevice::NoError; }

  QFile arquivo_;
  QPdfWriter pdf_;
  QPainter pintor_;
  QPoint deslocamento_;
  bool ok_ = false;
};

QString EstadoImpressora(QPrinter::PrinterState estado) {
  switch (estado) {
    case QPrinter::Idle:
      return QStringLiteral("Pronta");
    case QPrinter::Active:
      return QStringLiteral("Imprimindo");
    case QPrinter::Aborted:
      return QStringLiteral("Interrompida");
    case QPrinter::Error:
      break;
  }
  return QStringLiteral("Com erro");
}

QString NaoConcluida(const QString& impressora) {
  return QString(
             "A impressão na impressora \"%1\" não foi concluída: o documento pode não ter sido impresso, "
             "ou ter sido impresso só em parte.")
      .arg(impressora);
}

}  // namespace

QStringList TBackendImpressaoSistema::Lista() const { return QPrinterInfo::availablePrinterNames(); }

QString TBackendImpressaoSistema::Padrao() const {
  const QPrinterInfo padrao = QPrinterInfo::defaultPrinter();
  if (!padrao.isNull()) return padrao.printerName();
  const QStringList nomes = Lista();
  return nomes.isEmpty() ? QString() : nomes.first();
}

TInfoImpressora TBackendImpressaoSistema::Info(const QString& impressora, bool paisagem) const {
  TInfoImpressora info;
  info.Nome = impressora;
  if (info.Nome.isEmpty()) return info;
  QPrinter qprinter(QPrinterInfo::printerInfo(info.Nome), QPrinter::HighResolution);
  qprinter.setPageSize(QPageSize(QPageSize::A4));
  qprinter.setPageOrientation(paisagem ? QPageLayout::Landscape : QPageLayout::Portrait);
  info.ResolucaoX = qprinter.logicalDpiX();
  info.ResolucaoY = qprinter.logicalDpiY();
  info.Deslocamento = qprinter.pageRect(QPrinter::DevicePixel).topLeft().toPoint() -
                      qprinter.paperRect(QPrinter::DevicePixel).topLeft().toPoint();
  return info;
}

ImpressoraDisponivel TBackendImpressaoSistema::Descricao(const QString& impressora) const {
  const QPrinterInfo info = QPrinterInfo::printerInfo(impressora);
  const QString tipo = info.makeAndModel().isEmpty() ? info.description() : info.makeAndModel();
  return {impressora, tipo, info.location(), EstadoImpressora(info.state())};
}

std::unique_ptr<TTrabalhoImpressao> TBackendImpressaoSistema::Inicia(const QString& impressora,
                                                                     const QString& titulo, bool paisagem) {
  if (impressora.isEmpty()) return nullptr;
  auto trabalho = std::make_unique<TTrabalhoQPrinter>(QPrinterInfo::printerInfo(impressora), titulo, paisagem);
  if (!trabalho->Iniciado()) return nullptr;
  return trabalho;
}

TBackendImpressaoPdf::TBackendImpressaoPdf(QString pasta, QPoint deslocamento)
    : TBackendImpressaoPdf(QList<TImpressoraPdf>{{"PDF de teste", std::move(pasta), 300, deslocamento}}) {}

TBackendImpressaoPdf::TBackendImpressaoPdf(QList<TImpressoraPdf> impressoras)
    : impressoras_(std::move(impressoras)) {}

const TImpressoraPdf* TBackendImpressaoPdf::Procura(const QString& nome) const {
  for (const TImpressoraPdf& impressora : impressoras_)
    if (impressora.Nome == nome) return &impressora;
  return nullptr;
}

QStringList TBackendImpressaoPdf::Lista() const {
  QStringList nomes;
  for (const TImpressoraPdf& impressora : impressoras_) nomes << impressora.Nome;
  return nomes;
}

QString TBackendImpressaoPdf::Padrao() const { return impressoras_.isEmpty() ? QString() : impressoras_.first().Nome; }

TInfoImpressora TBackendImpressaoPdf::Info(const QString& impressora, bool) const {
  const TImpressoraPdf* pdf = Procura(impressora);
  if (!pdf) return {};
  return {pdf->Nome, pdf->Resolucao, pdf->Resolucao, pdf->Deslocamento};
}

ImpressoraDisponivel TBackendImpressaoPdf::Descricao(const QString& impressora) const {
  const TImpressoraPdf* pdf = Procura(impressora);
  if (!pdf) return {impressora, {}, {}, {}};
  return {pdf->Nome, QString("PDF, %1 ppp").arg(pdf->Resolucao), pdf->Pasta,
          EstadoImpressora(QPrinter::Idle)};
}

void TBackendImpressaoPdf::Remove(const QString& impressora) {
  impressoras_.removeIf([&](const TImpressoraPdf& pdf) { return pdf.Nome == impressora; });
}

void TBackendImpressaoPdf::TornaPadrao(const QString& impressora) {
  for (qsizetype i = 0; i < impressoras_.size(); ++i)
    if (impressoras_[i].Nome == impressora) impressoras_.move(i, 0);
}

std::unique_ptr<TTrabalhoImpressao> TBackendImpressaoPdf::Inicia(const QString& impressora, const QString& titulo,
                                                                 bool paisagem) {
  const TImpressoraPdf* pdf = Procura(impressora);
  if (!pdf) return nullptr;
  const QString arquivo = QDir(pdf->Pasta).filePath(QString("trabalho-%1.pdf").arg(arquivos_.size() + 1));
  auto trabalho = std::make_unique<TTrabalhoPdf>(arquivo, titulo, paisagem, pdf->Resolucao, pdf->Deslocamento);
  if (!trabalho->Iniciado()) return nullptr;
  arquivos_.append(arquivo);
  return trabalho;
}

TImpressora::TImpressora() : backend_(std::make_unique<TBackendImpressaoSistema>()) {}

TImpressora& TImpressora::Instancia() {
  static TImpressora impressora;
  return impressora;
}

void TImpressora::InstalaBackend(std::unique_ptr<TBackendImpressao> backend) {
  Encerra();
  backend_ = backend ? std::move(backend) : std::make_unique<TBackendImpressaoSistema>();
  escolhida_.clear();
}

QString TImpressora::Atual() const { return escolhida_.isEmpty() ? backend_->Padrao() : escolhida_; }

TInfoImpressora TImpressora::Info() const {
  if (!Instalada()) return {};
  return backend_->Info(Atual(), paisagem_);
}

bool TImpressora::Configura(QWidget* pai) {
  QString nome = Atual();
  QList<ImpressoraDisponivel> impressoras;
  for (const QString& impressora : backend_->Lista()) impressoras << backend_->Descricao(impressora);
  if (!EscolheImpressora(nome, impressoras, pai)) return false;
  // No printer named, or one not installed, leaves the choice as it was.
  if (!backend_->Lista().contains(nome)) return false;
  escolhida_ = nome;
  return true;
}

void TImpressora::AlteraPaisagem(bool paisagem) {
  if (paisagem == paisagem_) return;
  const bool emCurso = Imprimindo();
  if (emCurso) EndDoc();
  paisagem_ = paisagem;
  if (emCurso) BeginDoc();
}

std::unique_ptr<TTrabalhoImpressao> TImpressora::NovoTrabalho(const QString& titulo, bool paisagem) {
  const QString impressora = Atual();
  if (impressora.isEmpty()) {
    falha_ = QStringLiteral("Não há impressora instalada.");
    return nullptr;
  }
  if (!Instalada()) {
    falha_ = QString(
                 "A impressora \"%1\", escolhida em Configurar Impressão, não está mais instalada. "
                 "Nada foi impresso.")
                 .arg(impressora);
    return nullptr;
  }
  std::unique_ptr<TTrabalhoImpressao> trabalho = backend_->Inicia(impressora, titulo, paisagem);
  if (!trabalho)
    falha_ = QString("Não foi possível iniciar a impressão na impressora \"%1\". Nada foi impresso.")
                 .arg(impressora);
  return trabalho;
}

bool TImpressora::Termina(TTrabalhoImpressao& trabalho) {
  if (trabalho.Termina()) return true;
  falha_ = NaoConcluida(Atual());
  return false;
}

bool TImpressora::BeginDoc() {
  if (trabalho_) return true;
  trabalho_ = NovoTrabalho(Titulo, paisagem_);
  if (!trabalho_) return false;
  impressoraTrabalho_ = Atual();
  const TInfoImpressora info = backend_->Info(impressoraTrabalho_, paisagem_);
  canvas_ = std::make_unique<TCanvas>(trabalho_->Pintor(), info.ResolucaoY > 0 ? info.ResolucaoY : 300, true);
  return true;
}

bool TImpressora::NewPage() {
  if (!trabalho_) return false;
  if (trabalho_->NovaPagina()) return true;
  falha_ = NaoConcluida(impressoraTrabalho_);
  return false;
}

bool TImpressora::EndDoc() {
  if (!trabalho_) return false;
  canvas_.reset();
  const bool ok = trabalho_->Termina();
  if (!ok) falha_ = NaoConcluida(impressoraTrabalho_);
  trabalho_.reset();
  return ok;
}

void TImpressora::Encerra() {
  if (trabalho_) EndDoc();
}
