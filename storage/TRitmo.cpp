/*
 * Carries rhythm strips from a running test into a temporary file and from there into table rows.
 * The acquisition thread fills one buffer sample by sample, swaps it out when a strip is complete,
 * adds the measurements and publishes a copy through a ring of slots; the GUI thread drains the
 * ring into fixed-size records behind a 4-byte header. A reader object then fetches record k from
 * the file or the table, and saving copies them into new rows. The field order in Serializa, the
 * reading code and the record size functions form one format and must change together.
 */
#include "TRitmo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EDatabaseError.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "frmProgresso.h"

TRitmoOnLine* pRitmoOnLine = nullptr;
TRitmoOffLine* pRitmoOffLine = nullptr;

namespace {

const QString UnidadeRitmo = "TRitmo";
// Blobs one table read brings at most: the parts asked for, of as many records as fit.
constexpr int BlobsPorLeitura = 64;

// Writes one value at p and returns the position just after it, so chained calls pack fields
// without padding.
template <class T>
char* Poe(char* p, T valor) {
  qToLittleEndian(valor, p);
  return p + sizeof(T);
}

template <class T>
const char* Tira(const char* p, T& valor) {
  valor = qFromLittleEndian<T>(p);
  return p + sizeof(T);
}

template <class T, std::size_t N>
char* PoeVetor(char* p, const std::array<T, N>& valores) {
  for (T v : valores) p = Poe(p, v);
  return p;
}

template <class T, std::size_t N>
const char* TiraVetor(const char* p, std::array<T, N>& valores) {
  for (T& v : valores) p = Tira(p, v);
  return p;
}

char* PoeCanais(char* p, const std::array<std::vector<int16_t>, CanaisRitmo>& canais) {
  for (const auto& canal : canais) {
    qToLittleEndian<int16_t>(canal.data(), static_cast<qsizetype>(canal.size()), p);
    p += canal.size() * sizeof(int16_t);
  }
  return p;
}

// Takes as many samples as each vector already holds, since no length is stored; the channels have
// to be sized beforehand as the writer's were.
const char* TiraCanais(const char* p, std::array<std::vector<int16_t>, CanaisRitmo>& canais) {
  for (auto& canal : canais) {
    qFromLittleEndian<int16_t>(p, static_cast<qsizetype>(canal.size()), canal.data());
    p += canal.size() * sizeof(int16_t);
  }
  return p;
}

bool EscreveTudo(int fd, const char* dados, std::size_t n, off_t posicao) {
  // pwrite may take fewer bytes than asked, so the rest follows at the advanced position; 0 counts
  // as failure, or the loop could spin.
  while (n > 0) {
    const ssize_t escritos = pwrite(fd, dados, n, posicao);
    if (escritos <= 0) return false;
    dados += escritos;
    n -= static_cast<std::size_t>(escritos);
    posicao += escritos;
  }
  return true;
}

bool LeTudo(int fd, char* dados, std::size_t n, off_t posicao) {
  while (n > 0) {
    const ssize_t lidos = pread(fd, dados, n, posicao);
    if (lidos <= 0) return false;
    dados += lidos;
    n -= static_cast<std::size_t>(lidos);
    posicao += lidos;
  }
  return true;
}


void TamanhosAtuais(int& s, int& m) {
  const TValoresProporcionaisAAmostragem* valores = TValoresProporcionaisAAmostragem::PegaInstancia();
  s = valores->PegaAmostrasRegistro();
  m = valores->PegaAmostrasMedia();
}

}  // namespace

void TFaixaRitmo::Aloca(int s, int m) {
  for (auto& canal : Amostras) canal.assign(static_cast<std::size_t>(s), 0);
  for (auto& canal : Medias) canal.assign(static_cast<std::size_t>(m), 0);
}

// The call order is the record format. After 26 * s + 26 * m bytes of samples come 298 bytes: four
// float arrays (208), Fase to Elevacao (16), Sensibilidades (52), Minutos to FC (16), two filter
// bytes and CanalRitmo (4). Sequencia is not written. The caller provides room for the whole
// record.
void TFaixaRitmo::Serializa(char* p) const {
  p = PoeCanais(p, Amostras);
  p = PoeCanais(p, Medias);
  p = PoeVetor(p, AmplitudeR);
  p = PoeVetor(p, NivelPTJ);
  p = PoeVetor(p, NivelST);
  p = PoeVetor(p, InclinacaoST);
  p = Poe(p, Fase);
  p = Poe(p, Estagio);
  p = Poe(p, Velocidade);
  p = Poe(p, Elevacao);
  p = PoeVetor(p, Sensibilidades);
  p = Poe(p, Minutos);
  p = Poe(p, Segundos);
  p = Poe(p, SegundosTotal);
  p = Poe(p, FC);
  p = Poe(p, Filtro60Hz);
  p = Poe(p, FiltroMuscular);
  Poe(p, CanalRitmo);
}

void TFaixaRitmo::Desserializa(const char* p) {
  p = TiraCanais(p, Amostras);
  DesserializaMedidas(TiraCanais(p, Medias));
}

// Mirrors the tail of Serializa and touches no sample vector, so LeDoArquivo can use it on an
// unsized strip.
void TFaixaRitmo::DesserializaMedidas(const char* p) {
  p = TiraVetor(p, AmplitudeR);
  p = TiraVetor(p, NivelPTJ);
  p = TiraVetor(p, NivelST);
  p = TiraVetor(p, InclinacaoST);
  p = Tira(p, Fase);
  p = Tira(p, Estagio);
  p = Tira(p, Velocidade);
  p = Tira(p, Elevacao);
  p = TiraVetor(p, Sensibilidades);
  p = Tira(p, Minutos);
  p = Tira(p, Segundos);
  p = Tira(p, SegundosTotal);
  p = Tira(p, FC);
  p = Tira(p, Filtro60Hz);
  p = Tira(p, FiltroMuscular);
  Tira(p, CanalRitmo);
}

TRitmoOnLine::TRitmoOnLine(const QString& pasta) : pasta_(pasta) { Reinicia(); }

TRitmoOnLine::~TRitmoOnLine() { ApagaArquivo(); }

void TRitmoOnLine::Aloca() {
  int s = 0, m = 0;
  TamanhosAtuais(s, m);
  if (s == s_ && m == m_) return;  // the acquisition thread may be writing the members
  s_ = s;
  m_ = m;
  tamanhoRegistro_ = TamanhoRegistroRitmo(s_, m_);
  for (auto& canal : AmostrasEnchendo) canal.assign(static_cast<std::size_t>(s_), 0);
  for (auto& canal : AmostrasCompletas) canal.assign(static_cast<std::size_t>(s_), 0);
  for (auto& canal : Medias) canal.assign(static_cast<std::size_t>(m_), 0);
  for (TFaixaRitmo& faixa : fila_) faixa.Aloca(s_, m_);
  registro_.resize(tamanhoRegistro_);
}

void TRitmoOnLine::Reinicia() {
  std::lock_guard trava(trava_);
  // Deletes by the old name, so it has to come before nomeArquivo_ is computed again.
  ApagaArquivoSemTrava();
  const QString privada = PastaPrivada(pasta_);
  nomeArquivo_ = privada.isEmpty() ? QString() : privada + "RITQZN.TMP";
  // A file still there is the rhythm of an exam lost with its program (a crash, a kill).
  if (!nomeArquivo_.isEmpty() && QFile::exists(nomeArquivo_)) {
    qWarning("Ritmo: arquivo temporário de um exame perdido removido: %s (%lld bytes)", qPrintable(nomeArquivo_),
             static_cast<long long>(QFileInfo(nomeArquivo_).size()));
    QFile::remove(nomeArquivo_);
  }
  Aloca();
  IndiceAmostra = 0;
  ArquivoAberto = false;
  GravacaoPedida = false;
  FaixaAtiva = false;
  NumeroRegistros = 0;
  // A strip completed before this point keeps the older generation number, and PublicaFaixa drops
  // it when the acquisition thread gets there.
  ++geracao_;
  publicadas_ = 0;
  consumidas_ = 0;
  sobrecargas_ = 0;
  totalFaixas_ = 0;
  extras_.clear();
}

void TRitmoOnLine::GravaCabecalho(int32_t numeroExame) {
  std::lock_guard trava(trava_);
  if (fd_ < 0 && !nomeArquivo_.isEmpty()) {
    const QByteArray nome = QFile::encodeName(nomeArquivo_);
    // O_EXCL fails on an existing name, so the name is removed first; the descriptor then belongs
    // to a file created by this very call, readable and writable by its owner alone.
    unlink(nome.constData());
    fd_ = open(nome.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  }
  char cabecalho[4];
  qToLittleEndian(numeroExame, cabecalho);
  // A descriptor still open from an earlier recording is reused: cutting the file to its 4 header
  // bytes drops the old records, in step with NumeroRegistros = 0 below.
  ArquivoAberto = fd_ >= 0 && EscreveTudo(fd_, cabecalho, sizeof cabecalho, 0) && ftruncate(fd_, 4) == 0;
  IndiceAmostra = 0;
  GravacaoPedida = false;
  FaixaAtiva = false;
  NumeroRegistros = 0;
  consumidas_ = publicadas_.load();
}

// With s_ = 500, the first 499 accepted samples of a strip return false and the 500th returns
// true, the moment to fill the measurements.
bool TRitmoOnLine::AdicionaAmostra(const int16_t* const* amostras, int indice) {
  std::lock_guard trava(trava_);
  if (!FaixaAtiva.load(std::memory_order_relaxed)) return false;
  for (int c = 0; c < CanaisRitmo; ++c) AmostrasEnchendo[c][IndiceAmostra] = amostras[c][indice];
  if (++IndiceAmostra < s_) return false;
  IndiceAmostra = 0;
  std::swap(AmostrasEnchendo, AmostrasCompletas);
  geracaoFaixa_ = geracao_;
  // A stop request takes effect here and not in mid-strip, so a strip once begun is completed;
  // with the request still standing the next sample opens the next strip.
  FaixaAtiva = GravacaoPedida.load();
  return true;
}

// std::copy writes into existing elements, so faixa must already be sized with the current s_ and
// m_; Aloca does it for the ring, PublicaFaixa for an extra slot.
void TRitmoOnLine::CopiaFaixa(TFaixaRitmo& faixa, uint64_t sequencia) const {
  for (int c = 0; c < CanaisRitmo; ++c) {
    std::copy(AmostrasCompletas[c].begin(), AmostrasCompletas[c].end(), faixa.Amostras[c].begin());
    std::copy(Medias[c].begin(), Medias[c].end(), faixa.Medias[c].begin());
  }
  faixa.AmplitudeR = AmplitudeR;
  faixa.NivelPTJ = NivelPTJ;
  faixa.NivelST = NivelST;
  faixa.InclinacaoST = InclinacaoST;
  faixa.Fase = Fase;
  faixa.Estagio = Estagio;
  faixa.Velocidade = Velocidade;
  faixa.Elevacao = Elevacao;
  faixa.Sensibilidades = Sensibilidades;
  faixa.Minutos = Minutos;
  faixa.Segundos = Segundos;
  faixa.SegundosTotal = SegundosTotal;
  faixa.FC = FC;
  faixa.Filtro60Hz = Filtro60Hz;
  faixa.FiltroMuscular = FiltroMuscular;
  faixa.CanalRitmo = CanalRitmo;
  faixa.Sequencia = sequencia;
}

void TRitmoOnLine::PublicaFaixa() {
  std::lock_guard trava(trava_);
  if (geracaoFaixa_ != geracao_) return;  // completed before a reset
  // The slot is this count's remainder by 8: strip 10 goes to slot 2. With 11 published and 3
  // consumed, 8 strips wait and the ring is full. While extras_ holds a strip, newer ones follow
  // it there even if the ring has room again, which keeps the order.
  const uint64_t sequencia = publicadas_.load(std::memory_order_relaxed);
  // A full ring (or strips already waiting beyond it): the strip takes a fresh slot after them.
  if (!extras_.empty() || sequencia - consumidas_.load(std::memory_order_acquire) >= CapacidadeFila) {
    try {
      TFaixaRitmo& faixa = extras_.emplace_back();
      faixa.Aloca(s_, m_);
      CopiaFaixa(faixa, totalFaixas_++);
    } catch (const std::bad_alloc&) {
      if (!extras_.empty() && extras_.back().Amostras[0].empty()) extras_.pop_back();
      const uint64_t perdidas = sobrecargas_.fetch_add(1, std::memory_order_relaxed) + 1;
      qWarning("Ritmo: faixa descartada, sem memória (%llu perdidas)", static_cast<unsigned long long>(perdidas));
    }
    return;
  }
  CopiaFaixa(fila_[sequencia % CapacidadeFila], totalFaixas_++);
  // Stored after the copy and with release order, so the GUI thread, loading it with acquire, sees
  // the slot completely filled.
  publicadas_.store(sequencia + 1, std::memory_order_release);
}

void TRitmoOnLine::IniciaGravacao() {
  if (!ArquivoAberto) return;
  FaixaAtiva = true;
  GravacaoPedida = true;
}

void TRitmoOnLine::PararGravacao() { GravacaoPedida = false; }

bool TRitmoOnLine::GravaFaixa(const TFaixaRitmo& faixa) {
  if (!ArquivoAberto) return false;
  faixa.Serializa(registro_.data());
  // Records have a fixed size, so the position follows from the count: with 500 samples per strip
  // and 100 per beat a record has 15898 bytes, and record 2 starts at 4 + 31796 = 31800.
  const off_t posicao = 4 + static_cast<off_t>(NumeroRegistros) * tamanhoRegistro_;
  // A write that returns 0 does not set errno; clearing it beforehand lets the message tell that
  // case from a system error.
  errno = 0;
  if (EscreveTudo(fd_, registro_.constData(), static_cast<std::size_t>(tamanhoRegistro_), posicao)) {
    ++NumeroRegistros;
    erroGravacao_.clear();
    return true;
  }
  erroGravacao_ = errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QString("escrita incompleta");
  // Cuts off the partial record. NumeroRegistros was not advanced, so the next strip goes to this
  // same position.
  if (ftruncate(fd_, posicao) != 0)
    qWarning("Ritmo: registro incompleto não removido de %s", qPrintable(nomeArquivo_));
  return false;
}

bool TRitmoOnLine::GravaRegistro() {
  bool ok = true;
  uint64_t consumidas = consumidas_.load(std::memory_order_relaxed);
  while (consumidas != publicadas_.load(std::memory_order_acquire)) {
    // The write stands left of &&, so a failed strip does not keep the later ones from being
    // written.
    ok = GravaFaixa(fila_[consumidas % CapacidadeFila]) && ok;
    // Gives the slot back to the acquisition thread, hence after the write and not before.
    consumidas_.store(++consumidas, std::memory_order_release);
  }
  // Taken out under the lock but written outside it, so the acquisition thread does not wait for
  // the disk. These strips are newer than those drained above.
  std::deque<TFaixaRitmo> extras;
  {
    std::lock_guard trava(trava_);
    extras.swap(extras_);
  }
  for (const TFaixaRitmo& faixa : extras) ok = GravaFaixa(faixa) && ok;
  return ok;
}

void TRitmoOnLine::ApagaArquivo() {
  std::lock_guard trava(trava_);
  ApagaArquivoSemTrava();
}

// For callers that hold trava_ already, since locking a std::mutex twice from one thread is
// undefined. Clearing fd_ keeps a second call from closing the descriptor again.
void TRitmoOnLine::ApagaArquivoSemTrava() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  ArquivoAberto = false;
  if (!nomeArquivo_.isEmpty()) QFile::remove(nomeArquivo_);
}

// A handle of 0 stands for no file, as GetHandle returns it; RegistroValido then stays false and
// LeRegistro refuses every k.
TRitmoOffLine::TRitmoOffLine(int handle, int32_t numeroRegistros) : NumeroRegistros(numeroRegistros) {
  if (NumeroRegistros <= 0) return;
  Aloca();
  fd_ = handle;
  RegistroValido = handle > 0;
}

TRitmoOffLine::TRitmoOffLine(int32_t numeroRegistros)
    : NumeroRegistros(numeroRegistros), leitorDeTabela_(true) {
  if (NumeroRegistros <= 0) return;
  Aloca();
  RegistroValido = true;
}

// The file reader derives record positions from registro_.size(), so the sampling rate must still
// be the one the file was recorded with.
void TRitmoOffLine::Aloca() {
  TamanhosAtuais(s_, m_);
  for (auto& canal : AmostrasCompletas) canal.assign(static_cast<std::size_t>(s_), 0);
  for (auto& canal : Medias) canal.assign(static_cast<std::size_t>(m_), 0);
  registro_.resize(TamanhoRegistroRitmo(s_, m_));
}

void TRitmoOffLine::Libera() {
  for (auto& canal : AmostrasCompletas) canal = {};
  for (auto& canal : Medias) canal = {};
  registro_ = {};
  fd_ = -1;
  RegistroValido = false;
  NumeroRegistros = 0;
}

bool TRitmoOffLine::LeRegistro(int k, uint32_t partes, int ultimo) {
  // Cleared first, so after a failed read no channel passes for valid.
  CanaisLidos = 0;
  if (!RegistroValido || k < 0 || k >= NumeroRegistros) return false;
  return leitorDeTabela_ ? LeDaTabela(k, partes, ultimo) : LeDoArquivo(k, partes);
}

bool TRitmoOffLine::LeDoArquivo(int k, uint32_t partes) {
  char cabecalho[4];
  const off_t posicao = 4 + static_cast<off_t>(k) * registro_.size();
  if (!LeTudo(fd_, cabecalho, sizeof cabecalho, 0) ||
      !LeTudo(fd_, registro_.data(), static_cast<std::size_t>(registro_.size()), posicao))
    return false;
  NumeroExame = qFromLittleEndian<int32_t>(cabecalho);
  TFaixaRitmo faixa;
  faixa.DesserializaMedidas(registro_.constData() + InicioMedidasRitmo(s_, m_));
  AmplitudeR = faixa.AmplitudeR;
  NivelPTJ = faixa.NivelPTJ;
  NivelST = faixa.NivelST;
  InclinacaoST = faixa.InclinacaoST;
  Fase = faixa.Fase;
  Estagio = faixa.Estagio;
  Velocidade = faixa.Velocidade;
  Elevacao = faixa.Elevacao;
  Sensibilidades = faixa.Sensibilidades;
  Minutos = faixa.Minutos;
  Segundos = faixa.Segundos;
  SegundosTotal = faixa.SegundosTotal;
  FC = faixa.FC;
  Filtro60Hz = faixa.Filtro60Hz;
  FiltroMuscular = faixa.FiltroMuscular;
  CanalRitmo = faixa.CanalRitmo;
  // Only the parts asked for are decoded.
  if (partes & ParteCanalRitmo) partes |= 1u << std::clamp(CanalRitmo, 0, CanaisRitmo - 1);
  // Strip c starts at 2 * s_ * c and beat c at 26 * s_ + 2 * m_ * c. With s_ = 500 and m_ = 100,
  // channel 2 has its strip at byte 2000 and its beat at 13400.
  for (int c = 0; c < CanaisRitmo; ++c) {
    if (partes & (1u << c))
      qFromLittleEndian<int16_t>(registro_.constData() + 2 * s_ * c, s_, AmostrasCompletas[c].data());
    if (partes & ParteMedias)
      qFromLittleEndian<int16_t>(registro_.constData() + 26 * s_ + 2 * m_ * c, m_, Medias[c].data());
  }
  // Drops the two flag bits and keeps bits 0 to 12: a request for the rhythm channel alone with
  // CanalRitmo = 1 gives 2.
  CanaisLidos = partes & ((1u << CanaisRitmo) - 1);
  return true;
}

bool TRitmoOffLine::LeDaTabela(int k, uint32_t partes, int ultimo) {
  TClientDataSet& tabela = pDataModuleTolvex->pTableRitmo;
  try {
    tabela.First();
    tabela.MoveBy(k);
    auto inteiro = [&](const QString& nome) { return tabela.FieldByName(nome).AsInteger(); };
    auto real = [&](const QString& nome) { return static_cast<float>(tabela.FieldByName(nome).AsFloat()); };
    NumeroExame = inteiro("NUMEROEXAME");
    FC = inteiro("FC");
    FiltroMuscular = inteiro("FILTROMUSCULAR") != 0 ? 1 : 0;
    Filtro60Hz = inteiro("FILTRO60HZ") != 0 ? 1 : 0;
    CanalRitmo = inteiro("CANALRITMO");
    Minutos = inteiro("MINUTOS");
    Segundos = inteiro("SEGUNDOS");
    SegundosTotal = inteiro("SEGUNDOSTOTAL");
    Fase = inteiro("FASE");
    Estagio = inteiro("NUMEROESTAGIO");
    Velocidade = real("VELOCIDADE");
    Elevacao = real("ELEVACAO");
    for (int c = 0; c < CanaisRitmo; ++c) {
      const QString n = QString::number(c + 1);
      Sensibilidades[c] = inteiro("SENSIBILIDADE_" + n);
      AmplitudeR[c] = real("AMPR_" + n);
      NivelPTJ[c] = real("PTJ_" + n);
      NivelST[c] = real("NIVELST_" + n);
      InclinacaoST[c] = real("INCLST_" + n);
    }
    // The stored number is used as a shift and an index, so a value outside 0 to 12 is brought to
    // the nearest end.
    if (partes & ParteCanalRitmo) partes |= 1u << std::clamp(CanalRitmo, 0, CanaisRitmo - 1);
    QStringList blobs;
    for (int c = 0; c < CanaisRitmo; ++c) {
      if (partes & (1u << c)) blobs << "RITMO_" + QString::number(c + 1);
      if (partes & ParteMedias) blobs << "MEDIA_" + QString::number(c + 1);
    }
    // With k = 4 and ultimo = 9 six rows are asked for. Without ultimo it is 64 divided by the
    // blobs per row: one strip gives 64 rows, a whole record with 26 blobs gives 2.
    if (!blobs.isEmpty())
      tabela.CarregaBlobs(blobs, ultimo >= k ? ultimo - k + 1
                                              : std::max(1, BlobsPorLeitura / static_cast<int>(blobs.size())));
    for (int c = 0; c < CanaisRitmo; ++c) {
      const QString n = QString::number(c + 1);
      const bool ritmo = partes & (1u << c), media = partes & ParteMedias;
      const QByteArray amostras = ritmo ? tabela.FieldByName("RITMO_" + n).AsBytes() : QByteArray();
      const QByteArray batimento = media ? tabela.FieldByName("MEDIA_" + n).AsBytes() : QByteArray();
      // The conversions below read s_ and m_ samples whatever the blob holds, so a shorter one is
      // refused; the surplus of a longer one is ignored.
      if ((ritmo && amostras.size() < 2 * s_) || (media && batimento.size() < 2 * m_))
        throw EDatabaseError(QString("Ritmo incompleto no canal %1").arg(c + 1));
      if (ritmo) qFromLittleEndian<int16_t>(amostras.constData(), s_, AmostrasCompletas[c].data());
      if (media) qFromLittleEndian<int16_t>(batimento.constData(), m_, Medias[c].data());
    }
    CanaisLidos = partes & ((1u << CanaisRitmo) - 1);
  } catch (const std::exception& erro) {
    MostraMensagem(QString::fromUtf8(erro.what()), "Voran");
    return false;
  }
  return true;
}

void TRitmoOffLine::SalvaRitmo() {
  TClientDataSet& tabela = pDataModuleTolvex->pTableRitmo;
  auto progresso = std::make_unique<TpFrmProgresso>();
  pFrmProgresso = progresso.get();
  progresso->MostrarProgresso(0, "Salvando Ritmo...");
  progresso->show();
  progresso->pProgressBar->setMaximum(NumeroRegistros);
  try {
    const int numeroExame = pDataModuleTolvex->pTableExames.FieldByName("NUMEROEXAME").AsInteger();
    int proximaAmostra = 1;
    for (tabela.First(); !tabela.Eof(); tabela.Next())
      proximaAmostra = std::max(proximaAmostra, tabela.FieldByName("NUMEROAMOSTRA").AsInteger() + 1);
    for (int k = 0; k < NumeroRegistros; ++k) {
      // An unreadable record is skipped without using up a number: proximaAmostra advances with
      // the rows written.
      if (!LeRegistro(k)) continue;
      progresso->MostrarProgresso(k, {});
      tabela.Append();
      auto inteiro = [&](const QString& nome, int valor) { tabela.FieldByName(nome).SetAsInteger(valor); };
      auto real = [&](const QString& nome, float valor) { tabela.FieldByName(nome).SetAsFloat(valor); };
      inteiro("NUMEROEXAME", numeroExame);
      inteiro("NUMEROAMOSTRA", proximaAmostra++);
      inteiro("FC", FC);
      inteiro("FILTROMUSCULAR", FiltroMuscular != 0 ? 1 : 0);
      inteiro("FILTRO60HZ", Filtro60Hz != 0 ? 1 : 0);
      inteiro("CANALRITMO", CanalRitmo);
      inteiro("MINUTOS", Minutos);
      inteiro("SEGUNDOS", Segundos);
      inteiro("SEGUNDOSTOTAL", SegundosTotal);
      inteiro("FASE", Fase);
      inteiro("NUMEROESTAGIO", Estagio);
      real("VELOCIDADE", Velocidade);
      real("ELEVACAO", Elevacao);
      for (int c = 0; c < CanaisRitmo; ++c) {
        const QString n = QString::number(c + 1);
        inteiro("SENSIBILIDADE_" + n, Sensibilidades[c]);
        real("AMPR_" + n, AmplitudeR[c]);
        real("PTJ_" + n, NivelPTJ[c]);
        real("NIVELST_" + n, NivelST[c]);
        real("INCLST_" + n, InclinacaoST[c]);
        QByteArray ritmo(2 * s_, Qt::Uninitialized);
        qToLittleEndian<int16_t>(AmostrasCompletas[c].data(), s_, ritmo.data());
        tabela.FieldByName("RITMO_" + n).SetAsBytes(ritmo);
        QByteArray media(2 * m_, Qt::Uninitialized);
        qToLittleEndian<int16_t>(Medias[c].data(), m_, media.data());
        tabela.FieldByName("MEDIA_" + n).SetAsBytes(media);
      }
      tabela.Post();
    }
  } catch (const EDatabaseError& erro) {
    // Drops the half-filled row of the failed step; the rows posted before it stay.
    if (tabela.State() != TDataSetState::dsBrowse && tabela.Active()) tabela.Cancel();
    pDataModuleTolvex->MostraErroBD(erro, &tabela, UnidadeRitmo, __LINE__);
  }
  pFrmProgresso = nullptr;
}

// Reading from a file, this frees the reader and leaves the file alone; reading the table, it
// deletes the rows first.
void TRitmoOffLine::ApagaRitmo() {
  if (leitorDeTabela_) {
    TClientDataSet& tabela = pDataModuleTolvex->pTableRitmo;
    auto progresso = std::make_unique<TpFrmProgresso>();
    pFrmProgresso = progresso.get();
    progresso->MostrarProgresso(0, "Deletando Ritmo...");
    progresso->show();
    try {
      // Read before the loop, so the percentage refers to the starting count: the 5th of 20 rows
      // gives 25. An empty table skips the loop and with it the division.
      const int total = tabela.RecordCount();
      int apagadas = 0;
      while (!tabela.IsEmpty()) {
        tabela.First();
        tabela.Delete();
        progresso->MostrarProgresso(++apagadas * 100 / total, {});
      }
    } catch (const EDatabaseError& erro) {
      pDataModuleTolvex->MostraErroBD(erro, &tabela, UnidadeRitmo, __LINE__);
      pFrmProgresso = nullptr;
      return;
    }
    pFrmProgresso = nullptr;
  }
  if (NumeroRegistros >= 1) Libera();
}
