#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "CanalCopyData.h"
#include "DvlTimer.h"
#include "RegistrosMetaSoft.h"

enum class TIntervaloMetaSoft {
  _10seg,
  _20seg,
  _30seg,
  _40seg,
  _50seg,
  _60seg,
  _BxB,
  _3Breath,
  _6Breath,
  _9Breath,
  _Invalido
};

// The link to the analyzer maker's program (window class "TfrmMS2Main"): commands, the
// patient, the ergometer and the workload go out as records; status replies, breath
// records, ambient values and the calibration result come back. Breath records are
// averaged over the interval. GUI thread, but the averaging timer, which fires
// OnDataReady on its own thread with the values by value.
class TMetaSoft : public QObject {
 public:
  enum BitsLink : std::uint32_t {
    BitConectado = 1u << 0,
    BitTeste = 1u << 1,
    BitRepouso = 1u << 2,
    BitEsforco = 1u << 3,
    BitCalibrando = 1u << 4,
    BitStatus1 = 1u << 5,
    BitStatus2 = 1u << 7,
  };
  using EventoCalibracao = std::function<void(TMetaSoft* sender, int iResultado, int codigoErro)>;
  using EventoDados = std::function<void(TMetaSoft* sender, AmostraMetaSoft amostra)>;
  using Evento = std::function<void(TMetaSoft* sender)>;

  static constexpr const char* NomeJanela = "TfrmMS2Main";

  explicit TMetaSoft(QObject* dono);
  ~TMetaSoft() override;

  QString NomeDoPrograma = QStringLiteral("Dravolen Voran");
  QString Versao = QStringLiteral("1.0.0");
  TIntervaloMetaSoft Intervalo() const { return intervalo_; }
  void SetIntervalo(TIntervaloMetaSoft n);
  bool MixingChamber() const { return mixingChamber_; }
  void SetMixingChamber(bool b);
  EventoCalibracao OnCalDone;
  EventoDados OnDataReady;
  Evento OnTimeToSendData;
  // Where the peer's records go (the owner's WM_COPYDATA handler); TrataResposta when empty.
  std::function<void(const RegistroCopyData&)> OnRegistro;

  // Limits (ms): a send; a reply wait (every wait ends within it); the ambient request's send.
  int LimiteEnvio = 10000;
  int LimiteResposta = 10000;
  int LimiteEnvioPedido = 40000;

  bool Conecta();
  bool Desconecta();
  bool IniciaRepouso();
  bool IniciaEsforco();
  bool Termina();
  bool IniciaCalibracao();
  bool HabilitaTeste();
  bool SetFaseEsforco(std::uint8_t estagio);
  bool EnviaDadosEsteira(float velocidade, float inclinacao, int fc, int pas, int pad);
  bool EnviaDadosBicicleta(int carga, int cadencia, int fc, int pas, int pad);
  bool EnviaTipoErgometro(int esteira, int primeira);
  bool EnviaPaciente(const PacienteMetaSoft& paciente);
  bool EnviaNomeDoPrograma();
  bool RegistraJanela();
  bool EnviaPedido(std::uint32_t codigo);
  void TrataResposta(const RegistroCopyData& registro);

  std::uint32_t Flags() const { return flags_; }
  bool CalibracaoOk() const { return calibracaoOk_; }
  bool PacienteEnviado() const { return pacienteEnviado_; }
  std::int32_t Pressao() const { return pressao_; }
  float Temperatura() const { return temperatura_; }
  bool AmbienteRecebido() const { return ambienteRecebido_; }
  void SetAmbienteRecebido(bool recebido) { ambienteRecebido_ = recebido; }

  // Timer handlers, also fired directly by tests.
  void TemporizadorMediaTimer();
  void TemporizadorEnvioTimer();
  TDvlTimer& TemporizadorMedia() { return temporizadorMedia_; }
  QTimer& TemporizadorEnvio() { return temporizadorEnvio_; }

 private:
  // Reply and abort flags, shared with a wait in progress so that it ends safely even
  // when the link is freed meanwhile.
  struct Sinais {
    bool resposta = false;
    bool abortar = false;
  };

  bool EnviaMensagem(std::uint32_t codigo, const QByteArray& dados);
  bool IniciaMedida(std::int16_t comando, std::uint32_t limpa, std::uint32_t liga);
  void ParaTemporizadores();
  void AcumulaAmostra(const AmostraMetaSoft& amostra);
  void AplicaIntervalo(TIntervaloMetaSoft n);

  TCanalCopyData canal_;
  std::shared_ptr<Sinais> sinais_ = std::make_shared<Sinais>();
  std::uint32_t flags_ = 0;
  bool calibracaoOk_ = false, pacienteEnviado_ = false;
  int resultadosCalibracao_ = 0;  // 811 records received
  std::int16_t ergometro_[2] = {0, 1};
  std::uint8_t flagsNome_[3] = {1, 0, 0};
  std::int32_t pressao_ = 0;
  float temperatura_ = 0;
  bool ambienteRecebido_ = false;
  TIntervaloMetaSoft intervalo_ = TIntervaloMetaSoft::_20seg;
  bool mixingChamber_ = false;

  std::mutex somasMutex_;  // the sums and their count
  AmostraMetaSoft somas_;
  int contagem_ = 0;

  TDvlTimer temporizadorMedia_;
  QTimer temporizadorEnvio_;
};
