#include "Impressoras.h"

#include <QDir>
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
    ok_ = pintor_.begin(&impressora_);
  }
  bool Iniciado() const { return ok_; }
  QPainter* Pintor() override { return &pintor_; }
  bool NovaPagina() override { return impressora_.newPage(); }
  bool Termina() override { return pintor_.end(); }

 private:
  QPrinter impressora_;
  QPainter pintor_;
  bool ok_ = false;
};

class TTrabalhoPdf : public TTrabalhoImpressao {
 public:
  TTrabalhoPdf(const QString& arquivo, const QString& titulo, bool paisagem, int resolucao, QPoint deslocamento)
      : pdf_(arquivo) {
    pdf_.setTitle(titulo);
    pdf_.setResolution(resolucao);
    pdf_.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                   paisagem ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    ok_ = pintor_.begin(&pdf_);
    // The printable area's corner is the origin, as on a printer.
    if (ok_) pintor_.translate(deslocamento);
    deslocamento_ = deslocamento;
  }
  bool Iniciado() const { return ok_; }
  QPainter* Pintor() override { return &pintor_; }
  bool NovaPagina() override {
    if (!pdf_.newPage()) return false;
    pintor_.resetTransform();
    pintor_.translate(deslocamento_);
    return true;
  }
  bool Termina() override { return pintor_.end(); }

 private:
  QPdfWriter pdf_;
  QPainter pintor_;
  QPoint deslocamento_;
  bool ok_ = false;
};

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

QString TImpressora::Atual() const {
  if (!escolhida_.isEmpty() && backend_->Lista().contains(escolhida_)) return escolhida_;
  return backend_->Padrao();
}

bool TImpressora::Configura(QWidget* pai) {
  QString nome = Atual();
  if (!EscolheImpressora(nome, pai)) return false;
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

bool TImpressora::BeginDoc() {
  if (trabalho_) return true;
  const QString impressora = Atual();
  trabalho_ = backend_->Inicia(impressora, Titulo, paisagem_);
  if (!trabalho_) return false;
  const TInfoImpressora info = backend_->Info(impressora, paisagem_);
  canvas_ = std::make_unique<TCanvas>(trabalho_->Pintor(), info.ResolucaoY > 0 ? info.ResolucaoY : 300, true);
  return true;
}

void TImpressora::NewPage() {
  if (trabalho_) trabalho_->NovaPagina();
}

bool TImpressora::EndDoc() {
  if (!trabalho_) return false;
  canvas_.reset();
  const bool ok = trabalho_->Termina();
  trabalho_.reset();
  return ok;
}

void TImpressora::Encerra() {
  if (trabalho_) EndDoc();
}
