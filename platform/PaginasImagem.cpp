#include "PaginasImagem.h"

#include <QDir>
#include <QFile>
#include <QDataStream>
#include <cstring>

#include "PastaPrivada.h"

TPaginasImagem::TPaginasImagem(QString pastaTemporaria) : pastaBase_(std::move(pastaTemporaria)) {}

TPaginasImagem::~TPaginasImagem() { Limpa(); }

bool TPaginasImagem::GaranteTemporaria() {
  if (pasta_ && pasta_->isValid()) return true;
  const QString base = pastaBase_.isEmpty() ? QDir::tempPath() : pastaBase_;
  const QString privada = PastaPrivada(base.endsWith('/') ? base : base + "/");
  if (privada.isEmpty()) return false;
  pasta_ = std::make_unique<QTemporaryDir>(privada + "paginas-XXXXXX");
  return pasta_->isValid();
}

QString TPaginasImagem::Arquivo(int indice) const {
  if (indice < 0 || indice >= MaximoPaginas || !guardadas_[static_cast<std::size_t>(indice)] || !pasta_)
    return {};
  return pasta_->filePath(QString("pagina-%1.img").arg(indice + 1, 3, 10, QChar('0')));
}

bool TPaginasImagem::Guarda() {
  if (!atual_) return true;
  const int indice = indiceAtual_;
  QImage pagina = std::move(*atual_);
  atual_.reset();
  indiceAtual_ = -1;
  if (!GaranteTemporaria()) return false;
  guardadas_[static_cast<std::size_t>(indice)] = true;
  const QString arquivo = Arquivo(indice);
  QFile saida(arquivo);
  if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    guardadas_[static_cast<std::size_t>(indice)] = false;
    return false;
  }
  saida.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  // Width and height, then the 32-bit rows deflated at the fastest level.
  QDataStream cabecalho(&saida);
  cabecalho << qint32(pagina.width()) << qint32(pagina.height());
  const QByteArray compactada = qCompress(pagina.constBits(), pagina.sizeInBytes(), 1);
  if (saida.write(compactada) != compactada.size() || !saida.flush()) {
    saida.remove();
    guardadas_[static_cast<std::size_t>(indice)] = false;
    return false;
  }
  return true;
}

QImage* TPaginasImagem::Abre(int indice, QSize tamanho) {
  if (indice < 0 || indice >= MaximoPaginas) return nullptr;
  // The page being drawn keeps its bitmap when its size stays.
  if (indice == indiceAtual_ && atual_ && atual_->size() == tamanho) return &*atual_;
  if (indice == indiceAtual_) {
    atual_.reset();
    indiceAtual_ = -1;
  }
  Guarda();
  if (guardadas_[static_cast<std::size_t>(indice)]) {
    QFile::remove(Arquivo(indice));
    guardadas_[static_cast<std::size_t>(indice)] = false;
  }
  atual_.emplace(tamanho, QImage::Format_RGB32);
  atual_->setDotsPerMeterX(11811);  // 300 dpi
  atual_->setDotsPerMeterY(11811);
  atual_->fill(Qt::white);
  indiceAtual_ = indice;
  return &*atual_;
}

bool TPaginasImagem::Ocupada(int indice) const {
  if (indice < 0 || indice >= MaximoPaginas) return false;
  return indice == indiceAtual_ || guardadas_[static_cast<std::size_t>(indice)];
}

QImage TPaginasImagem::Pagina(int indice) const {
  if (indice == indiceAtual_ && atual_) return *atual_;
  const QString arquivo = Arquivo(indice);
  if (arquivo.isEmpty()) return {};
  QFile entrada(arquivo);
  if (!entrada.open(QIODevice::ReadOnly)) return {};
  QDataStream cabecalho(&entrada);
  qint32 largura = 0, altura = 0;
  cabecalho >> largura >> altura;
  const QByteArray bits = qUncompress(entrada.readAll());
  if (largura <= 0 || altura <= 0 || bits.size() != qsizetype(largura) * altura * 4) return {};
  QImage pagina(largura, altura, QImage::Format_RGB32);
  std::memcpy(pagina.bits(), bits.constData(), static_cast<std::size_t>(bits.size()));
  pagina.setDotsPerMeterX(11811);
  pagina.setDotsPerMeterY(11811);
  return pagina;
}

void TPaginasImagem::Limpa() {
  atual_.reset();
  indiceAtual_ = -1;
  guardadas_.fill(false);
  pasta_.reset();  // removes the folder and its files
}
