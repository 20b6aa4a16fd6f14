#pragma once

#include <vector>

#include "TEletroAssinado.h"

// The wireless module over a serial link (Bluetooth): numbered, checksummed
// blocks of samples, asked for again when missing or damaged, and status
// reports with the electrodes, the battery and pause requests.
class TEletroBluetooth : public TEletroAssinado {
 public:
  // nome: the port as the console names it ("\\.\COM12"); empty: no link.
  explicit TEletroBluetooth(const TConfiguracaoEletro& config, const QString& nome = {});
  TEletroBluetooth(const TConfiguracaoEletro& config, std::unique_ptr<TCommEletro> link);
  ~TEletroBluetooth() override;

  void Comando(int codigo) override;
  void Calibra() override;
  void Sincroniza() override;
  void LeInformacoes() override;

  // Block number of the number bytes A, B and C; the bytes of a resend request for n.
  static int NumeroDoBloco(std::uint8_t a, std::uint8_t b, std::uint8_t c);
  static std::array<std::uint8_t, 3> BytesDoPedido(int n);
  static constexpr int BlocoInicial = 0x3FFC0;

  // Read by the console's watchdog on the GUI thread; it clears RelatoSaturacao by an exchange.
  std::atomic<int> CargaBateria{0}, BateriaHoras{0}, BateriaMinutos{0}, AmostrasEntreStatus{0};
  std::atomic<std::uint8_t> ProblemaBateria{0}, RelatoSaturacao{0};

  // Thread state, for a stopped object.
  int TamanhoBloco() const { return tamanhoBloco_; }
  std::array<std::uint8_t, 3> NumeroBloco() const { return numeroBloco_; }

 protected:
  void ProcessaPacotes() override;
  // Release: the stop of command 20 whether or not the object is in error (failures ignored;
  // nothing is sent on a link that never opened), then the thread ends.
  void ParaAoLiberar();

 private:
  // Command 20: 'P', the thread ends (nothing once terminated).
  void ParaModulo();
  void EscreveEEspera(char c, int ms);
  void EnviaPedidoReenvio();
  // The block number is complete: accepted (true) or dropped.
  bool DecideBloco();
  // All bytes of a block are in: checked, then stored.
  void FimDoBloco(const std::uint8_t* bytes);
  int BytesDoBloco() const;

  std::atomic<int> modoParser_{0};
  int estado_ = 10;
  std::uint8_t byteL_ = 0, byteH_ = 0;
  int statusBaixo_ = 0;
  int tamanhoDados_ = 0;  // N
  int recebidos_ = 0;     // bytes of the current block buffered
  int indiceNumero_ = 0;
  int pular_ = 0;  // bytes left of a dropped block
  std::array<std::uint8_t, 3> numeroBloco_{};
  int blocoAtual_ = 0, ultimoBom_ = 0, tamanhoBloco_ = 0;
  std::uint16_t checksumEsperado_ = 0;
  int amostrasDesdeStatus_ = 0;
  int ocioso_ = 0, polls_ = 0;
  bool retransmissao_ = false, moduloPausado_ = false, reenvioPendente_ = false;
  bool ressincronizando_ = false, dadosRecebidos_ = false, reiniciando_ = false;
  // A block's bytes until its checksum is known: N plus the rest of the sample in progress.
  std::vector<std::uint8_t> bloco_;
};
