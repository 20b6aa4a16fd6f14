/*
 * Turns the stored values of a record into what the layouts print: texts, sample buffers, colours,
 * gains and channel numbers. The functions keep no state, so they can be called in any order. The
 * BLOB readers copy bytes as they are stored and fill what is missing, while the Valido functions
 * clamp numbers before they serve as an index or a length. A measurement that was not taken
 * travels as NaN from MontaMedida to FormataMedida, which prints it empty.
 */
#include "DadosRegistro.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "Numbers.h"

QString NomeDaFase(int fase) {
  switch (fase) {
    case 5:
      return "Rep.";
    case 10:
      return QString::fromUtf8("Pré-Esf.");
    case 20:
      return "Trei.";
    case 30:
      return "Esf.";
    case 40:
      return "Rec.";
    default:
      return QString();
  }
}

// Seconds are not carried into minutes; 5 and 7 give "05:07", and a number of three digits keeps
// them all.
QString FormataTempo(int minutos, int segundos) {
  auto dois = [](int v) { return (v < 10 ? QStringLiteral("0") : QString()) + QString::number(v); };
  return dois(minutos) + ":" + dois(segundos);
}

// "V1" becomes "V1" and two blanks.
QString NomeCanalImpressao(const QString& nome) { return (nome + "    ").left(4); }

std::array<QString, CanaisImpressao> NomesCanaisImpressao(int n, const QStringList& nomes13,
                                                          const QString& nome1, const QStringList& nomes3) {
  std::array<QString, CanaisImpressao> nomes;
  // QStringList::value gives an empty string past the end, so a short list is allowed and its
  // missing names become four blanks below.
  for (int c = 0; c < CanaisImpressao; ++c) nomes[static_cast<std::size_t>(c)] = nomes13.value(c);
  if (n == 1) nomes[0] = nome1;
  if (n == 3) {
    nomes[0] = nomes3.value(0);
    nomes[1] = nomes3.value(1);
    nomes[6] = nomes3.value(2);
  }
  for (QString& nome : nomes) nome = NomeCanalImpressao(nome);
  return nomes;
}

int CalculaLinhaDeBase(const std::int16_t* amostras, int n, int ganho, int esquerda, int topo, int direita,
                       int base, const EscalaTracado& escala) {
  (void)esquerda;
  (void)direita;
  int lo = 0, hi = 0;
  bool temLo = false, temHi = false;
  for (int i = 0; i < n; ++i) {
    const int a = amostras[i];
    // No-data samples must be skipped here, or their marker value would be taken for a peak.
    if (a == escala.ValorSemDados) continue;
    if (!temLo || a < lo) lo = a;
    temLo = true;
    // Values above MaiorValorValido are kept out of the maximum, so they cannot push the baseline
    // down.
    if (a <= escala.MaiorValorValido && (!temHi || a > hi)) {
      hi = a;
      temHi = true;
    }
  }
  const double porUnidade = escala.UnidadesPorMv > 0 ? escala.PixelsPorCmY / escala.UnidadesPorMv : 0.0;
  // At 10 mm/mV one mV is one cm, hence PixelsPorCmY above; the gain then multiplies in whole
  // steps of 10, so 20 gives k = 2.
  const int k = ganho / 10;
  const int d = static_cast<int>(Trunc(hi * porUnidade)) * k;
  const int e = static_cast<int>(Trunc(lo * porUnidade)) * k;
  // In a band from 0 to 100 with d = 60 and e = -20, the range of 80 fits and the result is 140 /
  // 2 = 70: the trace runs from 10 to 90, with equal margins.
  if (d - e < base - topo) return (base + topo + d + e) / 2 - topo;
  // For d = 150 and e = -20 in the same band the baseline is 80, which puts the lowest point on
  // the bottom edge. Otherwise d itself is returned, which puts the highest point on the top edge.
  if (std::abs(e) < std::abs(d)) return base + e - topo;
  return d;
}

// Negative sizes count as 0, and bytes beyond the last block are ignored. For 2 blocks of 4
// samples, a BLOB of 10 bytes supplies 5 samples and the other 3 hold semDados.
std::vector<std::int16_t> LeBlocos(const QByteArray& blob, int blocos, int tamanho, std::int16_t semDados) {
  const std::size_t total =
      static_cast<std::size_t>(std::max(blocos, 0)) * static_cast<std::size_t>(std::max(tamanho, 0));
  std::vector<std::int16_t> buffer(total, semDados);
  const std::size_t amostras = std::min(total, static_cast<std::size_t>(blob.size()) / 2);
  if (amostras > 0) std::memcpy(buffer.data(), blob.constData(), amostras * 2);
  return buffer;
}

std::array<std::uint32_t, CanaisImpressao> LeCores(const QByteArray& blob) {
  std::array<std::uint32_t, CanaisImpressao> v{};
  // The copy stops at the smaller of the two sizes, so a BLOB longer than 52 bytes cannot write
  // past the array.
  std::memcpy(v.data(), blob.constData(),
              std::min<std::size_t>(sizeof v, static_cast<std::size_t>(blob.size())));
  return v;
}

std::array<int, CanaisImpressao> LeSensibilidades(const QByteArray& blob) {
  std::array<int, CanaisImpressao> v{};
  // The cast makes the sign independent of the platform's char: byte 0xF6 reads as -10 everywhere.
  for (int c = 0; c < CanaisImpressao && c < blob.size(); ++c)
    v[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(blob[c]);
  return v;
}

// Channel 12 exists for 13 leads alone; a stored 12 in a 12-lead exam becomes 11.
int CanalRitmoValido(int canalRitmo, int numeroDerivacoes) {
  return std::clamp(canalRitmo, 0, numeroDerivacoes == 13 ? 12 : 11);
}

// The upper bound is raised to at least 0 because std::clamp requires it not to lie below the
// lower one.
int ComprimentoMediasValido(int comprimento, int m) { return std::clamp(comprimento, 0, std::max(m, 0)); }

int CanalCurtoValido(int canal) { return std::clamp(canal, 0, 11); }

int DerivacaoDoRitmo(int numeroDerivacoes, int canalRitmo) {
  return numeroDerivacoes == 13 ? 12 : CanalRitmoValido(canalRitmo, numeroDerivacoes);
}

QString RotuloDerivacao(const QString& nome, int sensibilidade, const QString& separador) {
  return nome + separador + QString::number(sensibilidade) + "mm/mV";
}

// The row order is the code itself, and LeRegistroImpressao stores the BLOBs under the same index.
std::optional<ColunasMedida> Medida(int codigo) {
  static constexpr ColunasMedida colunas[] = {{"AMPLR", "AMPLRRITMO", "AmpR"},
                                              {"NIVELST", "NIVELSTRITMO", "STY"},
                                              {"NIVELPTJ", "NIVELPTJRITMO", "STJ"},
                                              {"INCLST", "INCLSTRITMO", "InclST"}};
  if (codigo < 0 || codigo > 3) return std::nullopt;
  return colunas[codigo];
}

ArrayMedida MontaMedida(int codigo, const QByteArray& blob, float ritmo, int numeroDerivacoes,
                        int unidadeAmplitude) {
  ArrayMedida a;
  const auto m = Medida(codigo);
  if (!m) return a;
  a.Titulo = QString::fromLatin1(m->Titulo);
  // A channel the blob does not reach was not measured.
  a.Valores.fill(std::numeric_limits<float>::quiet_NaN());
  // Whole floats alone are counted, so a BLOB cut inside a value leaves that channel NaN.
  const auto lidos = std::min<std::size_t>(CanaisImpressao, static_cast<std::size_t>(blob.size()) / sizeof(float));
  std::memcpy(a.Valores.data(), blob.constData(), lidos * sizeof(float));
  // Done after the copy, so the rhythm column replaces whatever the BLOB had in entry 12.
  if (numeroDerivacoes == 12) a.Valores[12] = ritmo;
  // At 10 mm/mV a level of 0.15 mV becomes 1.5 mm; code 3 is a slope in mV/s and keeps its unit.
  // NaN stays NaN.
  if (unidadeAmplitude != 0 && codigo != 3)
    for (float& v : a.Valores) v *= 10.0f;
  return a;
}

QString TextoUnidades(int unidadeAmplitude, int codigoA, int codigoB) {
  return QString(unidadeAmplitude != 0 ? "mm" : "mV") +
         (codigoA == 3 || codigoB == 3 ? "  mV/s  mm/mV" : "  mm/mV");
}

QString UnidadeTresDerivacoes(int codigo, int unidadeAmplitude) {
  if (codigo == 3) return " mV/s";
  return unidadeAmplitude != 0 ? " mm" : " mV";
}

QString FormataMedida(float valor) { return std::isnan(valor) ? QString() : FormatFloat("#,##0.00", valor); }

QString TextoFiltrosRegistro(bool rede, bool muscular) {
  return QString(rede ? "Base Rede" : "") + (muscular ? "  32Hz" : "");
}

QString TextoFiltrosRepouso(bool rede, bool muscular) {
  return QString(rede ? "Base Rede" : "") + (muscular ? "  Musc." : "");
}
