#pragma once

#include <QString>
#include <atomic>
#include <cstdio>
#include <mutex>

// R-R interval log "Intervalos R-R - <patient>.txt". The GUI thread asks for
// it to be opened or closed; the acquisition thread owns the stream, opens and
// closes it at its next turn and writes one line per beat.
class TLogRR {
 public:
  ~TLogRR();
  // GUI thread.
  void PedeAbertura(const QString& pasta, const QString& nomePaciente);
  void PedeFechamento();
  // Acquisition thread.
  void Atualiza();
  void Escreve(int intervaloMs, int fase);
  bool Aberto() const { return arquivo_ != nullptr; }
  bool Falhou() const { return falhou_; }

  static QString NomeArquivo(const QString& nomePaciente);

 private:
  void Fecha();

  std::mutex mutex_;
  QString pedido_;
  std::atomic<unsigned> geracaoPedida_{0};
  unsigned geracaoAtual_ = 0;
  std::FILE* arquivo_ = nullptr;
  std::atomic<bool> falhou_{false};
};
