#include "Impressoras.h"

#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include "Canvas.h"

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
  TTrabalhoPdf(const QString& arquivo, const QString& titulo, bool paisagem, QPoint deslocamento)
      : pdf_(arquivo) {
    pdf_.setTitle(titulo);
    pdf_.setResolution(300);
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

TInfoImpressora TBackendImpressaoSistema::Info(bool paisagem) const {
  TInfoImpressora info;
  info.Nome = Padrao();
  if (info.Nome.isEmpty()) return info;
  QPrinter impressora(QPrinterInfo::printerInfo(info.Nome), QPrinter::HighResolution);
  impressora.setPageSize(QPageSize(QPageSize::A4));
  impressora.setPageOrientation(paisagem ? QPageLayout::Landscape : QPageLayout::Portrait);
  info.ResolucaoX = impressora.logicalDpiX();
  info.ResolucaoY = impressora.logicalDpiY();
  info.Deslocamento = impressora.pageRect(QPrinter::DevicePixel).topLeft().toPoint() -
                      impressora.paperRect(QPrinter::DevicePixel).topLeft().toPoint();
  return info;
}

std::unique_ptr<TTrabalhoImpressao> TBackendImpressaoSistema::Inicia(const QString& titulo, bool paisagem) {
  const QString nome = Padrao();
  if (nome.isEmpty()) return nullptr;
  auto trabalho = std::make_unique<TTrabalhoQPrinter>(QPrinterInfo::printerInfo(nome), titulo, paisagem);
  if (!trabalho->Iniciado()) return nullptr;
  return trabalho;
}

TBackendImpressaoPdf::TBackendImpressaoPdf(QString pasta, QPoint deslocamento)
    : pasta_(std::move(pasta)), deslocamento_(deslocamento) {}

QStringList TBackendImpressaoPdf::Lista() const { return {Padrao()}; }

QString TBackendImpressaoPdf::Padrao() const { return "PDF de teste"; }

TInfoImpressora TBackendImpressaoPdf::Info(bool) const { return {Padrao(), 300, 300, deslocamento_}; }

std::unique_ptr<TTrabalhoImpressao> TBackendImpressaoPdf::Inicia(const QString& titulo, bool paisagem) {
  const QString arquivo = QDir(pasta_).filePath(QString("trabalho-%1.pdf").arg(arquivos_.size() + 1));
  auto trabalho = std::make_unique<TTrabalhoPdf>(arquivo, titulo, paisagem, deslocamento_);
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
  trabalho_ = backend_->Inicia(Titulo, paisagem_);
  if (!trabalho_) return false;
  const TInfoImpressora info = backend_->Info(paisagem_);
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
