#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <atomic>
#include <deque>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "PastaPrivada.h"

constexpr int CanaisRitmo = 13;

// Parts of a strip record that TRitmoOffLine::LeRegistro reads besides the
// measurements: bit c (0 to 12) the strip of channel c, ParteCanalRitmo the strip of
// the record's own rhythm channel, ParteMedias the 13 averaged beats.
constexpr uint32_t ParteCanalRitmo = 1u << CanaisRitmo;
constexpr uint32_t ParteMedias = 1u << (CanaisRitmo + 1);
constexpr uint32_t RegistroInteiro = (1u << (CanaisRitmo + 2)) - 1;

// Bytes of one strip record of the temporary rhythm file for s samples per
// strip and m samples per averaged beat.
constexpr int TamanhoRegistroRitmo(int s, int m) { return 26 * s + 26 * m + 298; }
// Where the measurements start in such a record, after the strips and the averaged beats.
constexpr int InicioMedidasRitmo(int s, int m) { return 26 * s + 26 * m; }

// One strip and the measurements taken when it completed.
struct TFaixaRitmo {
  std::array<std::vector<int16_t>, CanaisRitmo> Amostras;
  std::array<std::vector<int16_t>, CanaisRitmo> Medias;
  std::array<float, CanaisRitmo> AmplitudeR{}, NivelPTJ{}, NivelST{}, InclinacaoST{};
  int32_t Fase = 0, Estagio = 0;
  float Velocidade = 0, Elevacao = 0;
  std::array<int32_t, CanaisRitmo> Sensibilidades{};
  int32_t Minutos = 0, Segundos = 0, SegundosTotal = 0, FC = 0;
  uint8_t Filtro60Hz = 0, FiltroMuscular = 0;
  int32_t CanalRitmo = 0;
  uint64_t Sequencia = 0;  // order of completion since the last reset

  void Aloca(int s, int m);
  // Little-endian strip record into destino (R bytes) and back.
  void Serializa(char* destino) const;
  void Desserializa(const char* origem);
  // The measurements alone, from their start in a record.
  void DesserializaMedidas(const char* origem);
};

// Records the rhythm of a running test into "RITQZN.TMP" of a private folder.
// AdicionaAmostra and the measurement members (then PublicaFaixa) belong to
// the acquisition thread; every other operation to the GUI thread. Completed
// strips pass to the GUI thread through a ring of preallocated records, so a
// slow GUI delays strips but never tears or overwrites them; when the ring is
// full a strip takes a fresh slot after it (only a failed allocation drops a
// strip, counted and logged).
class TRitmoOnLine {
 public:
  static constexpr int CapacidadeFila = 8;

  // pasta: the temporary folder, ending with a separator. The file goes into
  // its subfolder "voran-<uid>" (mode 0700).
  explicit TRitmoOnLine(const QString& pasta);
  ~TRitmoOnLine();
  TRitmoOnLine(const TRitmoOnLine&) = delete;
  TRitmoOnLine& operator=(const TRitmoOnLine&) = delete;

  // Back to a fresh recorder (file deleted, nothing pending). Safe while the
  // acquisition thread runs; buffers are resized only when the sampling rate
  // changed, which happens with acquisition stopped.
  void Reinicia();

  std::array<std::vector<int16_t>, CanaisRitmo> AmostrasEnchendo;
  std::array<std::vector<int16_t>, CanaisRitmo> AmostrasCompletas;
  int32_t IndiceAmostra = 0;
  bool ArquivoAberto = false;
  std::atomic<bool> GravacaoPedida{false};

  // Measurements of the completed strip, written by the acquisition thread
  // after AdicionaAmostra returned true and before PublicaFaixa.
  int32_t FC = 0, CanalRitmo = 0;
  std::array<int32_t, CanaisRitmo> Sensibilidades{};
  int32_t Minutos = 0, Segundos = 0, SegundosTotal = 0, Fase = 0, Estagio = 0;
  std::array<std::vector<int16_t>, CanaisRitmo> Medias;
  std::array<float, CanaisRitmo> AmplitudeR{}, NivelPTJ{}, NivelST{}, InclinacaoST{};
  float Velocidade = 0, Elevacao = 0;
  uint8_t Filtro60Hz = 0, FiltroMuscular = 0;

  std::atomic<bool> FaixaAtiva{false};
  int32_t NumeroRegistros = 0;

  QString NomeArquivo() const { return nomeArquivo_; }
  int TamanhoRegistro() const { return tamanhoRegistro_; }

  void GravaCabecalho(int32_t numeroExame);
  bool AdicionaAmostra(const int16_t* const* amostras, int indice);
  // Hands the completed strip and its measurements to the GUI thread.
  void PublicaFaixa();
  void IniciaGravacao();
  void PararGravacao();
  // Writes every strip handed over since the last call, in order. False when
  // a write failed (that strip is lost, the file keeps its earlier records).
  bool GravaRegistro();
  // The system's reason of the last failed strip write; empty once a strip is written again.
  QString ErroGravacao() const { return erroGravacao_; }
  int GetHandle() const { return fd_ > 0 ? fd_ : 0; }
  void ApagaArquivo();

  // Strips dropped because no slot could be allocated.
  uint64_t Sobrecargas() const { return sobrecargas_.load(std::memory_order_relaxed); }

 private:
  void Aloca();
  void ApagaArquivoSemTrava();
  void CopiaFaixa(TFaixaRitmo& faixa, uint64_t sequencia) const;
  bool GravaFaixa(const TFaixaRitmo& faixa);

  QString pasta_;
  QString nomeArquivo_;
  int fd_ = -1;
  int s_ = 0, m_ = 0, tamanhoRegistro_ = 0;
  std::mutex trava_;
  uint64_t geracao_ = 0, geracaoFaixa_ = 0;
  std::array<TFaixaRitmo, CapacidadeFila> fila_;
  std::atomic<uint64_t> publicadas_{0};
  std::atomic<uint64_t> consumidas_{0};
  std::atomic<uint64_t> sobrecargas_{0};
  std::deque<TFaixaRitmo> extras_;  // strips beyond a full ring, oldest first (under trava_)
  uint64_t totalFaixas_ = 0;        // under trava_
  QByteArray registro_;
  QString erroGravacao_;
};

// Reads strip records from the recorder's file or from the current exam's
// RITMO rows, and copies them into RITMO.
class TRitmoOffLine {
 public:
  // Reader of the recorder's file (the handle stays the recorder's).
  TRitmoOffLine(int handle, int32_t numeroRegistros);
  // Reader of the current exam's RITMO rows.
  explicit TRitmoOffLine(int32_t numeroRegistros);

  bool RegistroValido = false;
  int32_t NumeroExame = 0, FC = 0, CanalRitmo = 0;
  std::array<int32_t, CanaisRitmo> Sensibilidades{};
  int32_t Minutos = 0, Segundos = 0, SegundosTotal = 0, Fase = 0;
  int32_t NumeroRegistros = 0;
  int32_t Estagio = 0;
  std::array<std::vector<int16_t>, CanaisRitmo> Medias;
  std::array<float, CanaisRitmo> AmplitudeR{}, NivelPTJ{}, NivelST{}, InclinacaoST{};
  float Velocidade = 0, Elevacao = 0;
  uint8_t Filtro60Hz = 0, FiltroMuscular = 0;
  std::array<std::vector<int16_t>, CanaisRitmo> AmostrasCompletas;
  // Bit c: AmostrasCompletas[c] holds the strip of channel c of the record read last.
  uint32_t CanaisLidos = 0;

  // Reads record k: the measurements and the parts asked for; the strips and
  // averaged beats not asked for keep what they held. Reading the table, the same
  // parts of the records that follow are read along in one query (the rhythm
  // windows read strips in order): up to record ultimo when given, else as many as
  // one read brings.
  bool LeRegistro(int k, uint32_t partes = RegistroInteiro, int ultimo = -1);
  void SalvaRitmo();
  void ApagaRitmo();

 private:
  void Aloca();
  void Libera();
  bool LeDoArquivo(int k, uint32_t partes);
  bool LeDaTabela(int k, uint32_t partes, int ultimo);

  int fd_ = -1;
  bool leitorDeTabela_ = false;
  int s_ = 0, m_ = 0;
  QByteArray registro_;
};

extern TRitmoOnLine* pRitmoOnLine;
extern TRitmoOffLine* pRitmoOffLine;
