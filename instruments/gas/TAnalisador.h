#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class TVaComm;

// A gas analyzer on a serial port: opens and closes it and keeps the state bits.
class TAnalisador {
 public:
  enum BitsEstado : std::uint32_t {
    BitPortaAberta = 1u << 0,
    BitIdentificado = 1u << 1,
    BitArAmbiente = 1u << 3,
    BitMedindo = 1u << 4,
    BitAutoTeste = 1u << 5,
    BitFalhaFluxo = 1u << 6,
  };
  using EventoDados = std::function<void(TAnalisador* sender, float& VEBTPS, float& VESTPD, float& VO2STPD,
                                         float& VCO2STPD, float& FeO2, float& FeCO2, float& FreqResp)>;

  TAnalisador();
  virtual ~TAnalisador();  // closes an open port without sending anything
  TAnalisador(const TAnalisador&) = delete;
  TAnalisador& operator=(const TAnalisador&) = delete;

  int Porta = 1;
  EventoDados OnDataReady;

  std::uint32_t Estado() const { return estado_; }
  bool TemBit(std::uint32_t bit) const { return (estado_ & bit) != 0; }
  TVaComm& PortaSerial() { return *porta_; }

  virtual bool Abre();
  virtual bool Fecha();
  virtual bool Inicia();
  virtual bool Termina();

 protected:
  std::uint32_t estado_ = 0;
  std::unique_ptr<TVaComm> porta_;
};
