/*
 * Turns open and close requests from one thread into file operations on another. A request stores
 * a path, empty for closing, and bumps a generation counter; Atualiza compares counters, closes
 * the old stream and opens the new one.
 */
#include "TLogRR.h"

#include <QDir>
#include <QFile>

TLogRR::~TLogRR() { Fecha(); }

QString TLogRR::NomeArquivo(const QString& nomePaciente) {
  QString nome = nomePaciente;
  for (QChar& c : nome)
    if (c == '/' || c == '\\' || c.unicode() < 32) c = '_';
  while (nome.contains(QStringLiteral(".."))) nome.replace(QStringLiteral(".."), QStringLiteral("_"));
  return QStringLiteral("Intervalos R-R - ") + nome + QStringLiteral(".txt");
}

void TLogRR::PedeAbertura(const QString& pasta, const QString& nomePaciente) {
  std::lock_guard<std::mutex> trava(mutex_);
  pedido_ = QDir(pasta).filePath(NomeArquivo(nomePaciente));
  geracaoPedida_.fetch_add(1);
}

void TLogRR::PedeFechamento() {
  std::lock_guard<std::mutex> trava(mutex_);
  pedido_.clear();
  geracaoPedida_.fetch_add(1);
}

void TLogRR::Atualiza() {
  const unsigned g = geracaoPedida_.load();
  if (g == geracaoAtual_) return;
  QString caminho;
  {
    std::lock_guard<std::mutex> trava(mutex_);
    caminho = pedido_;
    // Read again under the lock so the generation matches the path just copied; a request landing
    // after the first load is not served twice.
    geracaoAtual_ = geracaoPedida_.load();
  }
  Fecha();
  if (caminho.isEmpty()) return;
  arquivo_ = std::fopen(QFile::encodeName(caminho).constData(), "wb");
  falhou_ = arquivo_ == nullptr;
}

void TLogRR::Escreve(int intervaloMs, int fase) {
  if (!arquivo_) return;
  if (std::fprintf(arquivo_, "%d;%d;\n", intervaloMs, fase) < 0 || std::fflush(arquivo_) != 0) {
    // With the stream closed, later beats return at once until a new request.
    falhou_ = true;
    Fecha();
  }
}

void TLogRR::Fecha() {
  if (arquivo_) std::fclose(arquivo_);
  arquivo_ = nullptr;
}
