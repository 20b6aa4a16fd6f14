#pragma once

#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <stdexcept>

// Every sample count that depends on the sampling rate, for one rate.
struct TValoresAmostragem {
  int TaxaDeAmostragem;       // samples per second
  int FatorProporcional;      // rate / 300
  int AmostrasRegistro;       // samples per lead of a record strip
  int AmostrasMedia;          // samples per lead of an averaged beat
  int FatorDecaimento;        // QRS threshold decay per sample, in 1/131072
  int TamanhoBufferAmostras;  // bytes for the samples BLOB of one record
  int TamanhoBufferMedias;    // bytes for the averaged-beats BLOB of one record
};

class TImpossivelCriarDuplicata : public std::runtime_error {
 public:
  TImpossivelCriarDuplicata();
  QString Mensagem() const { return QString::fromUtf8(what()); }
};

class TObjetoNaoInstanciado : public std::runtime_error {
 public:
  TObjetoNaoInstanciado();
  QString Mensagem() const { return QString::fromUtf8(what()); }
};

// The rate used when the settings object is built.
int TaxaDeAmostragemBase();

// The one process-wide set of sampling-rate constants. Written on the GUI thread,
// read from any thread: the values of one rate form an immutable snapshot that is
// swapped in one atomic store, so PegaValores never mixes two rates. Snapshots are
// kept for the life of the process, so a reference to one stays valid.
class TValoresProporcionaisAAmostragem {
 public:
  static TValoresProporcionaisAAmostragem* CriaInstancia(int taxa);
  static TValoresProporcionaisAAmostragem* PegaInstancia();
  static bool Existe();

  // Rates below 300 give no samples per strip and are refused (std::invalid_argument).
  void AlteraTaxaDeAmostragem(int taxa);

  const TValoresAmostragem& PegaValores() const { return *atual_.load(std::memory_order_acquire); }
  int PegaTaxaDeAmostragem() const { return PegaValores().TaxaDeAmostragem; }
  int PegaFatorProporcional() const { return PegaValores().FatorProporcional; }
  int PegaAmostrasRegistro() const { return PegaValores().AmostrasRegistro; }
  int PegaAmostrasMedia() const { return PegaValores().AmostrasMedia; }
  int PegaFatorDecaimento() const { return PegaValores().FatorDecaimento; }
  int PegaTamanhoBufferAmostras() const { return PegaValores().TamanhoBufferAmostras; }
  int PegaTamanhoBufferMedias() const { return PegaValores().TamanhoBufferMedias; }

  static TValoresAmostragem CalculaValores(int taxa);

 private:
  explicit TValoresProporcionaisAAmostragem(int taxa);
  TValoresProporcionaisAAmostragem(const TValoresProporcionaisAAmostragem&) = delete;
  TValoresProporcionaisAAmostragem& operator=(const TValoresProporcionaisAAmostragem&) = delete;

  std::map<int, std::unique_ptr<const TValoresAmostragem>> porTaxa_;  // GUI thread only
  std::atomic<const TValoresAmostragem*> atual_{nullptr};
  static std::atomic<TValoresProporcionaisAAmostragem*> instancia_;
};
