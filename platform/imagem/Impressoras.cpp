#include "Impressoras.h"

#include <cups/cups.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPrinter>
#include <QPrinterInfo>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "Canvas.h"
#include "Dialogs.h"
#include "TrabalhoSaida.h"

namespace {

// A4 in the orientation given, at the printer's own resolution.
std::unique_ptr<QPrinter> NovaQPrinter(const QString& impressora, bool paisagem) {
  auto qprinter = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(impressora), QPrinter::HighResolution);
  qprinter->setPageSize(QPageSize(QPageSize::A4));
  qprinter->setPageOrientation(paisagem ? QPageLayout::Landscape : QPageLayout::Portrait);
  return qprinter;
}

// A page drawn on the GUI thread, kept for the document's thread to paint: it has the size and resolution
// of the printer's page.
class TPaginaGravada : public QPicture {
 public:
  struct Medidas {
    int largura = 0, altura = 0, larguraMm = 0, alturaMm = 0, pppX = 0, pppY = 0;
  };
  explicit TPaginaGravada(const Medidas& medidas) : medidas_(medidas) {}

 protected:
  int metric(PaintDeviceMetric metrica) const override {
    switch (metrica) {
      case PdmWidth:
        return medidas_.largura;
      case PdmHeight:
        return medidas_.altura;
      case PdmWidthMM:
        return medidas_.larguraMm;
      case PdmHeightMM:
        return medidas_.alturaMm;
      case PdmDpiX:
      case PdmPhysicalDpiX:
        return medidas_.pppX;
      case PdmDpiY:
      case PdmPhysicalDpiY:
        return medidas_.pppY;
      default:
        return QPicture::metric(metrica);
    }
  }

 private:
  Medidas medidas_;
};

// A job whose pages are drawn on the GUI thread into recordings that a thread of the job's own paints on
// the printer's device, where the document is also finished: the fonts that thread resolves and writes
// into the document are its own, never the screen's, and the GUI thread does not wait on the document's
// writing. The device's painter begins here, before that thread starts, and is that thread's from then
// on. At most two pages wait for the thread.
class TTrabalhoEmFio : public TTrabalhoImpressao {
 public:
  QPainter* Pintor() final {
    if (!comecado_) {
      comecado_ = true;
      QPaintDevice& dispositivo = Dispositivo();
      medidas_ = {dispositivo.width(),    dispositivo.height(),      dispositivo.widthMM(),
                  dispositivo.heightMM(), dispositivo.logicalDpiX(), dispositivo.logicalDpiY()};
      // The scale that playing a recording gives it, from the screen's resolution to the device's.
      const QPicture tela;
      escala_ =
          QPointF(double(tela.logicalDpiX()) / medidas_.pppX, double(tela.logicalDpiY()) / medidas_.pppY);
      ok_ = Comeca(dispositivo, pintor_);
      if (ok_) {
        fio_ = std::thread([this] { Pinta(); });
        NovaGravacao();
      }
    }
    return ok_ ? &gravador_ : nullptr;
  }
  bool NovaPagina() final {
    if (!Pintor()) return false;
    Grava();
    NovaGravacao();
    return !falhou_;
  }
  bool Termina() final {
    if (!comecado_) return Vazio();
    if (!ok_) return false;
    Grava();
    const std::lock_guard trava(mutex_);
    fim_ = true;
    mudou_.notify_all();
    return true;
  }
  bool Entrega() final {
    if (!comecado_) return true;
    Espera();
    return !falhou_ && Envia();
  }

 protected:
  // The printer's device; its painter begun on it, false when it could not begin.
  virtual QPaintDevice& Dispositivo() = 0;
  virtual bool Comeca(QPaintDevice& dispositivo, QPainter& pintor) = 0;
  // On the job's thread: the device's next page; the document finished by the painter's end.
  virtual bool PaginaNova(QPainter& pintor) = 0;
  virtual bool Conclui(QPainter& pintor) = 0;
  // A job ended before its first page; false when it could not be.
  virtual bool Vazio() { return true; }
  // The finished document handed to the printer, on whatever thread ends the job (a printer's engine
  // hands it over as the painter ends).
  virtual bool Envia() { return true; }
  // The job's thread over; each job ends so before its device goes.
  void Espera() {
    if (!fio_.joinable()) return;
    {
      const std::lock_guard trava(mutex_);
      fim_ = true;
      mudou_.notify_all();
    }
    fio_.join();
  }

 private:
  void NovaGravacao() {
    gravada_ = std::make_unique<TPaginaGravada>(medidas_);
    gravador_.begin(gravada_.get());
  }
  void Grava() {
    gravador_.end();
    std::unique_lock trava(mutex_);
    mudou_.wait(trava, [this] { return paginas_.size() < 2; });
    paginas_.push_back(std::move(gravada_));
    mudou_.notify_all();
  }
  // The job's thread: each page as it comes, then the document's end.
  void Pinta() {
    for (bool primeira = true;; primeira = false) {
      std::unique_ptr<TPaginaGravada> pagina;
      {
        std::unique_lock trava(mutex_);
        mudou_.wait(trava, [this] { return !paginas_.empty() || fim_; });
        if (paginas_.empty()) break;
        pagina = std::move(paginas_.front());
        paginas_.pop_front();
        mudou_.notify_all();
      }
      if (falhou_ || (!primeira && !PaginaNova(pintor_))) {
        falhou_ = true;
        continue;
      }
      pintor_.save();
      pintor_.scale(escala_.x(), escala_.y());
      pagina->play(&pintor_);
      pintor_.restore();
    }
    if (!Conclui(pintor_)) falhou_ = true;
  }

  QPainter pintor_;  // the device's, on the job's thread
  std::unique_ptr<TPaginaGravada> gravada_;
  QPainter gravador_;  // the page's recording, on the GUI thread
  TPaginaGravada::Medidas medidas_;
  QPointF escala_;
  bool comecado_ = false, ok_ = false;
  std::atomic<bool> falhou_{false};
  std::mutex mutex_;
  std::condition_variable mudou_;
  std::deque<std::unique_ptr<TPaginaGravada>> paginas_;
  bool fim_ = false;
  std::thread fio_;
};

// Qt's engine hands the document to the printer when its painter ends, on the job's thread.
class TTrabalhoQPrinter : public TTrabalhoEmFio {
 public:
  TTrabalhoQPrinter(std::unique_ptr<QPrinter> impressora, const QString& titulo)
      : impressora_(std::move(impressora)) {
    impressora_->setDocName(titulo);
  }
  ~TTrabalhoQPrinter() override { Espera(); }
  TTrabalhoQPrinter(const TTrabalhoQPrinter&) = delete;
  TTrabalhoQPrinter& operator=(const TTrabalhoQPrinter&) = delete;
  bool Iniciado() const { return impressora_->isValid(); }

 protected:
  QPaintDevice& Dispositivo() override { return *impressora_; }
  // The painter begins with the first page: QPrinter prints a page for a painter begun and ended.
  bool Comeca(QPaintDevice& dispositivo, QPainter& pintor) override {
    return pintor.begin(&dispositivo) && impressora_->printerState() != QPrinter::Error;
  }
  bool PaginaNova(QPainter&) override {
    return impressora_->newPage() && impressora_->printerState() != QPrinter::Error;
  }
  bool Conclui(QPainter& pintor) override {
    return pintor.end() && impressora_->printerState() != QPrinter::Error;
  }

 private:
  std::unique_ptr<QPrinter> impressora_;
};

// The PDF goes through a file of its own, so that a write that fails is seen.
class TTrabalhoPdf : public TTrabalhoEmFio {
 public:
  TTrabalhoPdf(const QString& arquivo, const QString& titulo, bool paisagem, int resolucao,
               QPoint deslocamento)
      : arquivo_(arquivo), pdf_(&arquivo_), deslocamento_(deslocamento) {
    pdf_.setTitle(titulo);
    pdf_.setResolution(resolucao);
    pdf_.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                   paisagem ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    aberto_ = arquivo_.open(QIODevice::WriteOnly | QIODevice::Truncate);
  }
  ~TTrabalhoPdf() override { Espera(); }
  TTrabalhoPdf(const TTrabalhoPdf&) = delete;
  TTrabalhoPdf& operator=(const TTrabalhoPdf&) = delete;
  bool Iniciado() const { return aberto_; }

 protected:
  QPaintDevice& Dispositivo() override { return pdf_; }
  // The printable area's corner is the origin, as on a printer.
  bool Comeca(QPaintDevice& dispositivo, QPainter& pintor) override {
    if (!pintor.begin(&dispositivo)) return false;
    pintor.translate(deslocamento_);
    return true;
  }
  bool PaginaNova(QPainter& pintor) override {
    if (!pdf_.newPage() || !Gravado()) return false;
    pintor.resetTransform();
    pintor.translate(deslocamento_);
    return true;
  }
  bool Conclui(QPainter& pintor) override { return pintor.end(); }
  bool Vazio() override {
    arquivo_.remove();  // no page: nothing reaches the printer
    return true;
  }
  bool Envia() override {
    const bool ok = Gravado();
    arquivo_.close();
    return ok && arquivo_.error() == QFileDevice::NoError;
  }

 private:
  bool Gravado() { return arquivo_.flush() && arquivo_.error() == QFileDevice::NoError; }

  QFile arquivo_;
  QPdfWriter pdf_;
  QPoint deslocamento_;
  bool aberto_ = false;
};

// The IPP state of Qt's reading: idle, printing, or stopped.
int EstadoIppDoQt(QPrinter::PrinterState estado) {
  switch (estado) {
    case QPrinter::Idle:
      return 3;
    case QPrinter::Active:
      return 4;
    case QPrinter::Aborted:
    case QPrinter::Error:
      break;
  }
  return 5;
}

// A CUPS queue as CUPS tells it: whether it takes jobs, and its IPP state (estadoIpp when CUPS does
// not tell).
struct FilaCups {
  bool aceita = true;
  int estadoIpp = 3;
};

FilaCups LeFilaCups(const QString& impressora, int estadoIpp) {
  FilaCups lida{true, estadoIpp};
  if (cups_dest_t* fila = cupsGetNamedDest(CUPS_HTTP_DEFAULT, impressora.toUtf8().constData(), nullptr)) {
    if (const char* a = cupsGetOption("printer-is-accepting-jobs", fila->num_options, fila->options))
      lida.aceita = qstrcmp(a, "true") == 0 || qstrcmp(a, "1") == 0;
    if (const char* e = cupsGetOption("printer-state", fila->num_options, fila->options)) lida.estadoIpp = atoi(e);
    cupsFreeDests(1, fila);
  }
  return lida;
}

// Waits for a print's document to be finished and handed to the printer (that may take a quarter of a
// second) on a thread of its own, while this one lets events through as the running job allows: a live
// exam's controls act meanwhile, what the job refuses stays refused.
bool EntregaDeixandoEventos(TTrabalhoImpressao& trabalho) {
  QAbstractEventDispatcher* despachante = QAbstractEventDispatcher::instance();
  if (!despachante) return trabalho.Entrega();
  std::atomic<bool> pronto{false};
  bool ok = false;
  const std::jthread fim([&] {
    ok = trabalho.Entrega();
    pronto = true;
    despachante->wakeUp();
  });
  while (!pronto)
    QCoreApplication::processEvents(TTrabalhoSaida::EventosPermitidos(QEventLoop::AllEvents) |
                                    QEventLoop::WaitForMoreEvents);
  return ok;
}

QString NaoConcluida(const QString& impressora) {
  return QString(
             "A impressão na impressora \"%1\" não foi concluída: o documento pode não ter sido impresso, "
             "ou ter sido impresso só em parte.")
      .arg(impressora);
}

}  // namespace

QString EstadoFilaImpressao(bool aceita, int estadoIpp) {
  if (!aceita) return QStringLiteral("Não aceita impressões");
  if (estadoIpp == 5) return QStringLiteral("Pausada: as impressões esperam na fila");
  if (estadoIpp == 4) return QStringLiteral("Imprimindo");
  return QStringLiteral("Pronta");
}

TBackendImpressaoSistema::TBackendImpressaoSistema() = default;
TBackendImpressaoSistema::~TBackendImpressaoSistema() = default;

QStringList TBackendImpressaoSistema::Lista() const { return QPrinterInfo::availablePrinterNames(); }

QString TBackendImpressaoSistema::Padrao() const {
  const QString padrao = QPrinterInfo::defaultPrinterName();
  if (!padrao.isEmpty()) return padrao;
  const QStringList nomes = Lista();
  return nomes.isEmpty() ? QString() : nomes.first();
}

TInfoImpressora TBackendImpressaoSistema::Info(const QString& impressora, bool paisagem) const {
  TInfoImpressora info;
  info.Nome = impressora;
  if (info.Nome.isEmpty()) return info;
  lida_ = NovaQPrinter(impressora, paisagem);
  nomeLida_ = impressora;
  paisagemLida_ = paisagem;
  info.ResolucaoX = lida_->logicalDpiX();
  info.ResolucaoY = lida_->logicalDpiY();
  info.Deslocamento = lida_->pageRect(QPrinter::DevicePixel).topLeft().toPoint() -
                      lida_->paperRect(QPrinter::DevicePixel).topLeft().toPoint();
  return info;
}

ImpressoraDisponivel TBackendImpressaoSistema::Descricao(const QString& impressora) const {
  const QPrinterInfo info = QPrinterInfo::printerInfo(impressora);
  const QString tipo = info.makeAndModel().isEmpty() ? info.description() : info.makeAndModel();
  const FilaCups fila = LeFilaCups(impressora, EstadoIppDoQt(info.state()));
  return {impressora, tipo, info.location(), EstadoFilaImpressao(fila.aceita, fila.estadoIpp)};
}

bool TBackendImpressaoSistema::AceitaTrabalhos(const QString& impressora) const {
  return LeFilaCups(impressora, 3).aceita;
}

std::unique_ptr<TTrabalhoImpressao> TBackendImpressaoSistema::Inicia(const QString& impressora,
                                                                     const QString& titulo, bool paisagem) {
  if (impressora.isEmpty()) return nullptr;
  std::unique_ptr<QPrinter> qprinter = lida_ && nomeLida_ == impressora && paisagemLida_ == paisagem
                                           ? std::move(lida_)
                                           : NovaQPrinter(impressora, paisagem);
  lida_.reset();
  auto trabalho = std::make_unique<TTrabalhoQPrinter>(std::move(qprinter), titulo);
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
  ++pedidos_.Lista;
  QStringList nomes;
  for (const TImpressoraPdf& impressora : impressoras_) nomes << impressora.Nome;
  return nomes;
}

QString TBackendImpressaoPdf::Padrao() const {
  ++pedidos_.Padrao;
  return impressoras_.isEmpty() ? QString() : impressoras_.first().Nome;
}

TInfoImpressora TBackendImpressaoPdf::Info(const QString& impressora, bool) const {
  ++pedidos_.Info;
  const TImpressoraPdf* pdf = Procura(impressora);
  if (!pdf) return {};
  return {pdf->Nome, pdf->Resolucao, pdf->Resolucao, pdf->Deslocamento};
}

ImpressoraDisponivel TBackendImpressaoPdf::Descricao(const QString& impressora) const {
  ++pedidos_.Descricao;
  const TImpressoraPdf* pdf = Procura(impressora);
  if (!pdf) return {impressora, {}, {}, {}};
  return {pdf->Nome, QString("PDF, %1 ppp").arg(pdf->Resolucao), pdf->Pasta,
          EstadoFilaImpressao(pdf->Aceita, pdf->EstadoIpp)};
}

bool TBackendImpressaoPdf::AceitaTrabalhos(const QString& impressora) const {
  ++pedidos_.Aceita;
  const TImpressoraPdf* pdf = Procura(impressora);
  return pdf && pdf->Aceita;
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
  ++pedidos_.Inicia;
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

TImpressora::LeituraUnica::LeituraUnica() { ++Instancia().leituras_; }

TImpressora::LeituraUnica::~LeituraUnica() {
  TImpressora& impressora = Instancia();
  if (--impressora.leituras_ == 0) impressora.EsqueceLeitura();
}

void TImpressora::EsqueceLeitura() {
  lista_.reset();
  padrao_.reset();
  aceita_.reset();
  for (auto& info : info_) info.reset();
}

QStringList TImpressora::Lista() const {
  if (leituras_ == 0) return backend_->Lista();
  if (!lista_) lista_ = backend_->Lista();
  return *lista_;
}

QString TImpressora::Padrao() const {
  if (leituras_ == 0) return backend_->Padrao();
  if (!padrao_) padrao_ = backend_->Padrao();
  return *padrao_;
}

bool TImpressora::AceitaTrabalhos() const {
  if (leituras_ == 0) return backend_->AceitaTrabalhos(Atual());
  if (!aceita_) aceita_ = backend_->AceitaTrabalhos(Atual());
  return *aceita_;
}

void TImpressora::InstalaBackend(std::unique_ptr<TBackendImpressao> backend) {
  Encerra();
  backend_ = backend ? std::move(backend) : std::make_unique<TBackendImpressaoSistema>();
  escolhida_.clear();
  EsqueceLeitura();
}

QString TImpressora::Atual() const { return escolhida_.isEmpty() ? Padrao() : escolhida_; }

TInfoImpressora TImpressora::Info() const {
  if (!Instalada()) return {};
  if (leituras_ == 0) return backend_->Info(Atual(), paisagem_);
  std::optional<TInfoImpressora>& lida = info_[paisagem_ ? 1 : 0];
  if (!lida) lida = backend_->Info(Atual(), paisagem_);
  return *lida;
}

bool TImpressora::Configura(QWidget* pai) {
  QString nome = Atual();
  QList<ImpressoraDisponivel> impressoras;
  for (const QString& impressora : backend_->Lista()) impressoras << backend_->Descricao(impressora);
  if (!EscolheImpressora(nome, impressoras, pai)) return false;
  // No printer named, or one not installed, leaves the choice as it was.
  if (!backend_->Lista().contains(nome)) return false;
  escolhida_ = nome;
  EsqueceLeitura();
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
  // CUPS would take the job from Qt and drop it: it is not started.
  if (!AceitaTrabalhos()) {
    falha_ = QString("A impressora \"%1\" não aceita impressões. Nada foi impresso.").arg(impressora);
    return nullptr;
  }
  std::unique_ptr<TTrabalhoImpressao> trabalho = backend_->Inicia(impressora, titulo, paisagem);
  if (!trabalho)
    falha_ = QString("Não foi possível iniciar a impressão na impressora \"%1\". Nada foi impresso.")
                 .arg(impressora);
  return trabalho;
}

bool TImpressora::Termina(TTrabalhoImpressao& trabalho) {
  if (trabalho.Termina() && trabalho.Entrega()) return true;
  falha_ = NaoConcluida(Atual());
  return false;
}

bool TImpressora::BeginDoc() {
  if (trabalho_) return true;
  trabalho_ = NovoTrabalho(Titulo, paisagem_);
  if (!trabalho_) return false;
  impressoraTrabalho_ = Atual();
  const TInfoImpressora info = Info();
  pppTrabalho_ = info.ResolucaoY > 0 ? info.ResolucaoY : 300;
  return true;
}

TCanvas* TImpressora::Canvas() {
  if (trabalho_ && !canvas_)
    if (QPainter* pintor = trabalho_->Pintor()) canvas_ = std::make_unique<TCanvas>(pintor, pppTrabalho_, true);
  return canvas_.get();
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
  // The last page goes to the job's thread; the events run while it finishes the document and hands it over.
  bool ok = trabalho_->Termina();
  if (ok) ok = TTrabalhoSaida::EmAndamento() ? EntregaDeixandoEventos(*trabalho_) : trabalho_->Entrega();
  if (!ok) falha_ = NaoConcluida(impressoraTrabalho_);
  trabalho_.reset();
  return ok;
}

void TImpressora::Encerra() {
  if (trabalho_) EndDoc();
}
