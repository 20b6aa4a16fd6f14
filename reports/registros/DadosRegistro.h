#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

constexpr int CanaisImpressao = 13;

// Sample scale of the acquisition in force and the device's vertical resolution.
struct EscalaTracado {
  double PixelsPorCmY = 0;
  double UnidadesPorMv = 384.0;
  int MaiorValorValido = 32767;
  std::int16_t ValorSemDados = 32767;
};

// Phase name of a phase code; "" for an unknown code.
QString NomeDaFase(int fase);
// "mm:ss" with a leading "0" below 10.
QString FormataTempo(int minutos, int segundos);
// A printed channel name: exactly 4 characters, padded with blanks, then cut.
QString NomeCanalImpressao(const QString& nome);
// Names of channels 0 to 12 for an exam of n leads, from the 13 names of the
// 13-lead set, the name of the 1-lead set and the three of the 3-lead set
// (a 3-lead exam keeps its leads in channels 0, 1 and 6).
std::array<QString, CanaisImpressao> NomesCanaisImpressao(int n, const QStringList& nomes13,
                                                          const QString& nome1, const QStringList& nomes3);

// Baseline offset from the band's top for a trace of n samples at gain mm/mV:
// the middle of the trace's range on the band's middle, or, when it does not
// fit, the smaller excursion kept inside. No-data samples are left out; a trace
// without data is centred.
int CalculaLinhaDeBase(const std::int16_t* amostras, int n, int ganho, int esquerda, int topo, int direita,
                       int base, const EscalaTracado& escala);

// A record's blocks read from a BLOB into `blocos` blocks of `tamanho` samples;
// what the BLOB does not fill holds the no-data value.
std::vector<std::int16_t> LeBlocos(const QByteArray& blob, int blocos, int tamanho, std::int16_t semDados);
// Up to 13 colours of 4 bytes from a BLOB; the rest 0.
std::array<std::uint32_t, CanaisImpressao> LeCores(const QByteArray& blob);
// 13 signed bytes; the rest 0.
std::array<int, CanaisImpressao> LeSensibilidades(const QByteArray& blob);

// Record values that index or divide, brought into range.
int CanalRitmoValido(int canalRitmo, int numeroDerivacoes);
int ComprimentoMediasValido(int comprimento, int m);
int CanalCurtoValido(int canal);
// The lead a rhythm row shows: channel 12 with 13 leads, else the rhythm channel.
int DerivacaoDoRitmo(int numeroDerivacoes, int canalRitmo);

// "name" + separator + sensitivity + "mm/mV".
QString RotuloDerivacao(const QString& nome, int sensibilidade, const QString& separador = " ");

// Measurement code of a value array (0 AmpR, 1 STY, 2 STJ, 3 InclST): its BLOB
// column, its rhythm-lead column and its title; none for another code.
struct ColunasMedida {
  const char* Blob;
  const char* Ritmo;
  const char* Titulo;
};
std::optional<ColunasMedida> Medida(int codigo);

// One value array as printed: entries by channel (NaN: not measured), the title when the code is known.
struct ArrayMedida {
  std::array<float, CanaisImpressao> Valores{};
  std::optional<QString> Titulo;
};
// blob: the code's BLOB; ritmo: its rhythm-lead column, put into entry 12 for a
// 12-lead exam (NaN when NULL); a channel past the BLOB's end is not measured; in mm
// (unidadeAmplitude != 0) every entry but a slope's is × 10.
ArrayMedida MontaMedida(int codigo, const QByteArray& blob, float ritmo, int numeroDerivacoes,
                        int unidadeAmplitude);
// "mm" or "mV", then "  mV/s  mm/mV" when a code is the slope, else "  mm/mV".
QString TextoUnidades(int unidadeAmplitude, int codigoA, int codigoB);
// The 3-lead unit of one array: " mV/s", " mm" or " mV".
QString UnidadeTresDerivacoes(int codigo, int unidadeAmplitude);
// "#,##0.00"; empty for a value not measured (NaN).
QString FormataMedida(float valor);

// Filter texts of the record data line and of the resting-ECG header.
QString TextoFiltrosRegistro(bool rede, bool muscular);
QString TextoFiltrosRepouso(bool rede, bool muscular);
