/*
 * Holds the session with the analyzer's program: connects the channel, sends requests and turns
 * breath records into samples. EnviaMensagem sends a record and processes events until
 * TrataResposta marks the reply in sinais_ or the wait is aborted or runs out. Breath records take
 * the same way in and reach AcumulaAmostra, which passes them on singly, averages them by count or
 * leaves the average to temporizadorMedia_. flags_ keeps the session state; measuring, calibration
 * and test commands are refused until Conecta has succeeded.
 */
#include "TMetaSoft.h"

#include <QPointer>

#include "EsperaEventos.h"

TMetaSoft::TMetaSoft(QObject* dono) : QObject(dono), canal_(this), temporizadorMedia_(this) {
  // A handler in OnRegistro replaces TrataResposta: unless it passes the records on, resposta
  // stays false and requests end without an answer.
  canal_.OnRegistro = [this](const RegistroCopyData& registro) {
    if (OnRegistro)
      OnRegistro(registro);
    else
      TrataResposta(registro);
  };
  // A peer that went away will not answer: the wait in progress ends.
  canal_.OnDesconexao = [this] { sinais_->abortar = true; };
  // The same length AplicaIntervalo computes for the interval of value 1.
  temporizadorMedia_.AjustarFiIntervalo(20000);
  temporizadorMedia_.OnTimer = [this](TDvlTimer*) { TemporizadorMediaTimer(); };
  temporizadorEnvio_.setInterval(5000);
  connect(&temporizadorEnvio_, &QTimer::timeout, this, [this] { TemporizadorEnvioTimer(); });
}

TMetaSoft::~TMetaSoft() {
  Desconecta();
  temporizadorMedia_.Desabilitar();
}

bool TMetaSoft::EnviaMensagem(std::uint32_t codigo, const QByteArray& dados) {
  // The local pointer keeps the signals alive for the wait even if an event destroys this object.
  const std::shared_ptr<Sinais> sinais = sinais_;
  // Both signals are cleared before the send, because a reply may arrive while Envia is still
  // running.
  sinais->resposta = false;
  sinais->abortar = false;
  if (!canal_.Envia(codigo, dados, LimiteEnvio)) return false;
  const QPointer<TMetaSoft> vivo(this);
  EsperaProcessandoEventos(LimiteResposta, [sinais] { return sinais->resposta || sinais->abortar; });
  // The object may have been deleted during the wait; from here on no member may be touched unless
  // vivo still holds.
  if (!vivo) return false;
  return sinais->resposta;
}

bool TMetaSoft::Conecta() {
  if (flags_ & BitConectado) return false;
  if (!canal_.Conecta(QString::fromLatin1(NomeJanela))) return false;
  // Both requests run before BitConectado is set, which is why neither tests it. If one fails, the
  // channel is closed again.
  if (!RegistraJanela() || !EnviaNomeDoPrograma()) {
    canal_.Desconecta();
    return false;
  }
  flags_ = BitConectado;
  return true;
}

bool TMetaSoft::Desconecta() {
  // Ends a wait in progress, so that its EnviaMensagem returns false instead of running to its
  // limit.
  sinais_->abortar = true;
  ParaTemporizadores();
  canal_.Desconecta();
  flags_ = 0;
  calibracaoOk_ = false;
  pacienteEnviado_ = false;
  return true;
}

void TMetaSoft::ParaTemporizadores() {
  temporizadorMedia_.Desabilitar();
  temporizadorEnvio_.stop();
}

bool TMetaSoft::IniciaMedida(std::int16_t comando, std::uint32_t limpa, std::uint32_t liga) {
  if (!(flags_ & BitConectado)) return false;
  // The timers stop before the command is sent, so a refused command leaves them stopped.
  ParaTemporizadores();
  if (!EnviaMensagem(MS_COMANDO, RegistrosMetaSoft::Comando(comando))) return false;
  // The bits change only after the reply: IniciaEsforco drops BitRepouso and sets BitEsforco in
  // one step.
  flags_ = (flags_ & ~limpa) | liga;
  temporizadorEnvio_.start();
  {
    std::lock_guard trava(somasMutex_);
    // A zero count is enough to restart the average, as AcumulaAmostra clears the sums at the next
    // record.
    contagem_ = 0;
  }
  // The timer serves only time averages; with a mixing chamber, or from _BxB on, AcumulaAmostra
  // decides when to report.
  if (!mixingChamber_ && intervalo_ < TIntervaloMetaSoft::_BxB) temporizadorMedia_.Habilitar();
  return true;
}

bool TMetaSoft::IniciaRepouso() { return IniciaMedida(MS_CMD_REPOUSO, 0, BitRepouso); }

bool TMetaSoft::IniciaEsforco() { return IniciaMedida(MS_CMD_ESFORCO, BitRepouso, BitEsforco); }

bool TMetaSoft::Termina() {
  if (!(flags_ & BitConectado)) return false;
  ParaTemporizadores();
  if (!(flags_ & (BitRepouso | BitEsforco))) return false;
  if (!EnviaMensagem(MS_COMANDO, RegistrosMetaSoft::Comando(MS_CMD_PARA))) return false;
  flags_ &= ~(BitRepouso | BitEsforco);
  // Calibration and patient data count for one measurement and must be given again for the next.
  calibracaoOk_ = false;
  pacienteEnviado_ = false;
  return true;
}

bool TMetaSoft::IniciaCalibracao() {
  if (!(flags_ & BitConectado)) return false;
  // TrataResposta can run inside EnviaMensagem, so a count, not a flag, shows whether a result
  // came during the call.
  const int resultadosAntes = resultadosCalibracao_;
  if (!EnviaMensagem(MS_COMANDO, RegistrosMetaSoft::Comando(MS_CMD_CALIBRA))) return false;
  // A result that came with the reply has already ended the calibration.
  if (resultadosCalibracao_ == resultadosAntes) flags_ |= BitCalibrando;
  return true;
}

bool TMetaSoft::HabilitaTeste() {
  if (!(flags_ & BitConectado)) return false;
  if (!EnviaMensagem(MS_HABILITA_TESTE, RegistrosMetaSoft::Comando(1))) return false;
  flags_ |= BitTeste;
  return true;
}

bool TMetaSoft::SetFaseEsforco(std::uint8_t estagio) {
  if (!(flags_ & (BitRepouso | BitEsforco))) return false;
  return EnviaMensagem(MS_FASE_ESFORCO, RegistrosMetaSoft::FaseEsforco(estagio));
}

bool TMetaSoft::EnviaDadosEsteira(float velocidade, float inclinacao, int fc, int pas, int pad) {
  if (!(flags_ & (BitRepouso | BitEsforco))) return false;
  return EnviaMensagem(MS_DADOS_ESTEIRA,
                       RegistrosMetaSoft::DadosEsteira(velocidade, inclinacao, fc, pas, pad));
}

bool TMetaSoft::EnviaDadosBicicleta(int carga, int cadencia, int fc, int pas, int pad) {
  if (!(flags_ & (BitRepouso | BitEsforco))) return false;
  return EnviaMensagem(MS_DADOS_BICICLETA, RegistrosMetaSoft::DadosBicicleta(carga, cadencia, fc, pas, pad));
}

bool TMetaSoft::EnviaTipoErgometro(int esteira, int primeira) {
  // The record carries primeira before esteira, the reverse of the parameters.
  ergometro_[0] = static_cast<std::int16_t>(primeira);
  ergometro_[1] = static_cast<std::int16_t>(esteira);
  return EnviaMensagem(MS_TIPO_ERGOMETRO, RegistrosMetaSoft::TipoErgometro(ergometro_[0], ergometro_[1]));
}

bool TMetaSoft::EnviaPaciente(const PacienteMetaSoft& paciente) {
  pacienteEnviado_ = EnviaMensagem(MS_PACIENTE, RegistrosMetaSoft::Paciente(paciente));
  return pacienteEnviado_;
}

bool TMetaSoft::EnviaNomeDoPrograma() {
  return EnviaMensagem(MS_NOME_PROGRAMA, RegistrosMetaSoft::NomeDoPrograma(NomeDoPrograma, flagsNome_));
}

bool TMetaSoft::RegistraJanela() {
  return EnviaMensagem(MS_REGISTRA_JANELA, RegistrosMetaSoft::Janela(TCanalCopyData::IdentificadorLocal()));
}

// True means sent, not answered: this does not wait, and an answer arrives later through the
// channel.
bool TMetaSoft::EnviaPedido(std::uint32_t codigo) { return canal_.Envia(codigo, {}, LimiteEnvioPedido); }

void TMetaSoft::TrataResposta(const RegistroCopyData& r) {
  const QByteArray& d = r.Dados;
  switch (r.Codigo) {
    case MS_STATUS: {
      // Six bytes cover the status word at offset 4.
      if (d.size() < 6) return;
      switch (RegistrosMetaSoft::LeI16(d, 4)) {
        case 0:
          sinais_->resposta = true;
          flags_ &= ~(BitStatus1 | BitStatus2);
          break;
        case 1:
          sinais_->resposta = true;
          flags_ = (flags_ & ~BitStatus2) | BitStatus1;
          break;
        case 2:
          // Status 2 does not count as a reply, so a waiting request goes on until status 0 or 1,
          // an abort or its limit.
          flags_ = (flags_ & ~BitStatus1) | BitStatus2;
          break;
        default:
          break;
      }
      break;
    }
    case MS_VO2:
      if (d.size() < 8 || !OnDataReady) return;
      {
        AmostraMetaSoft a;
        // In hundredths here, unlike the thousandths of the breath record: 150 gives 1.5. The
        // other fields of the sample stay 0.
        a.VO2STPD = static_cast<float>(RegistrosMetaSoft::LeI32(d, 4) * 0.01);
        OnDataReady(this, a);
      }
      break;
    case MS_AMOSTRA:
      if (const auto amostra = RegistrosMetaSoft::Amostra(d)) AcumulaAmostra(*amostra);
      break;
    case MS_AMBIENTE:
      if (d.size() < 12) return;
      pressao_ = RegistrosMetaSoft::LeI32(d, 4);
      // Tenths of a degree: 225 gives 22.5.
      temperatura_ = static_cast<float>(RegistrosMetaSoft::LeI32(d, 8) * 0.1);
      ambienteRecebido_ = true;
      break;
    case MS_FIM_CALIBRACAO: {
      if (d.size() < 6) return;
      // Counted before OnCalDone runs, so the handler and a waiting IniciaCalibracao both see the
      // calibration as ended.
      ++resultadosCalibracao_;
      flags_ &= ~BitCalibrando;
      const int resultado = RegistrosMetaSoft::LeI16(d, 0);
      // The error code is a 32-bit value split in two words, low word first. The unsigned casts
      // stop a low word of 0x8000 or more from filling the high half: 0x8000 and 0x0001 give
      // 0x00018000.
      const int erro = static_cast<int>(
          static_cast<std::uint16_t>(RegistrosMetaSoft::LeI16(d, 2)) |
          (static_cast<std::uint32_t>(static_cast<std::uint16_t>(RegistrosMetaSoft::LeI16(d, 4))) << 16));
      calibracaoOk_ = resultado == 0;
      if (OnCalDone) OnCalDone(this, resultado, erro);
      break;
    }
    default:
      break;
  }
}

namespace {
void SomaAmostraMetaSoft(AmostraMetaSoft& s, const AmostraMetaSoft& a) {
  s.VEBTPS += a.VEBTPS;
  s.VO2STPD += a.VO2STPD;
  s.VCO2STPD += a.VCO2STPD;
  s.FEO2 += a.FEO2;
  s.FECO2 += a.FECO2;
  s.PetO2 += a.PetO2;
  s.PetCO2 += a.PetCO2;
  s.VT += a.VT;
  s.FreqResp += a.FreqResp;
}

// n must be above zero; both callers make sure of at least one record.
AmostraMetaSoft MediaAmostraMetaSoft(const AmostraMetaSoft& s, int n) {
  const float f = static_cast<float>(n);
  // The values follow the declaration order of AmostraMetaSoft; reordering its fields would swap
  // quantities without a compile error.
  return {s.VEBTPS / f, s.VO2STPD / f, s.VCO2STPD / f, s.FEO2 / f,    s.FECO2 / f,
          s.PetO2 / f,  s.PetCO2 / f,  s.VT / f,       s.FreqResp / f};
}
}  // namespace

void TMetaSoft::AcumulaAmostra(const AmostraMetaSoft& amostra) {
  // Tested before the mixing chamber, so breath by breath reports every record in either mode.
  if (intervalo_ == TIntervaloMetaSoft::_BxB) {
    if (OnDataReady) OnDataReady(this, amostra);
    return;
  }
  // The number of records that closes an average; 0 leaves that to the timer. With a mixing
  // chamber, the interval of value 2 closes after 3 records.
  int alvo = 0;
  if (mixingChamber_)
    alvo = static_cast<int>(intervalo_) + 1;
  else if (intervalo_ == TIntervaloMetaSoft::_3Breath)
    alvo = 3;
  else if (intervalo_ == TIntervaloMetaSoft::_6Breath)
    alvo = 6;
  else if (intervalo_ == TIntervaloMetaSoft::_9Breath)
    alvo = 9;
  AmostraMetaSoft media;
  {
    std::lock_guard trava(somasMutex_);
    if (contagem_ == 0) somas_ = {};
    ++contagem_;
    SomaAmostraMetaSoft(somas_, amostra);
    if (alvo == 0 || contagem_ != alvo) return;
    media = MediaAmostraMetaSoft(somas_, contagem_);
    contagem_ = 0;
  }
  // Called after the lock is released, so the handler may call SetIntervalo, which takes the same
  // lock.
  if (OnDataReady) OnDataReady(this, media);
}

void TMetaSoft::TemporizadorMediaTimer() {
  AmostraMetaSoft media;
  {
    std::lock_guard trava(somasMutex_);
    // An interval without records reports nothing: a zero result would be taken as a breath.
    if (contagem_ == 0) return;
    media = MediaAmostraMetaSoft(somas_, contagem_);
    // The next average starts afresh, so a record counts in one interval only.
    contagem_ = 0;
  }
  if (OnDataReady) OnDataReady(this, media);
}

void TMetaSoft::TemporizadorEnvioTimer() {
  if (OnTimeToSendData) OnTimeToSendData(this);
}

// The value n stands for (n + 1) * 10 seconds: 2 gives 30000 ms. The count is reset so that
// records gathered under the old setting do not enter the new average.
void TMetaSoft::AplicaIntervalo(TIntervaloMetaSoft n) {
  temporizadorMedia_.Desabilitar();
  if (!mixingChamber_ && n < TIntervaloMetaSoft::_BxB)
    temporizadorMedia_.AjustarFiIntervalo((static_cast<int>(n) + 1) * 10000);
  {
    std::lock_guard trava(somasMutex_);
    contagem_ = 0;
  }
  intervalo_ = n;
}

void TMetaSoft::SetIntervalo(TIntervaloMetaSoft n) {
  // Setting the same interval again keeps the average in progress.
  if (n != intervalo_) AplicaIntervalo(n);
}

void TMetaSoft::SetMixingChamber(bool b) {
  if (b == mixingChamber_) return;
  mixingChamber_ = b;
  // Goes straight to AplicaIntervalo, because SetIntervalo would ignore an unchanged interval.
  // mixingChamber_ must already hold the new value, as it decides whether the timer is adjusted.
  AplicaIntervalo(intervalo_);
}
