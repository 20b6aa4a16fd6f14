#pragma once

#include <QString>
#include <vector>

// The ten printed record layouts as data: each names its block, the frames it
// draws into, the labels it fills and the sample blocks it reads. One
// procedure (ImpressaoRegistro) prints any of them.
enum class LayoutRegistro {
  Longo,
  LongoSemMedias,
  LongoPaisagem,
  Curto,
  CurtoSemMedias,
  Repouso,
  TresDerivacoes,
  TresDerivacoesSemMedias,
  UmaDerivacao,
  UmaDerivacaoSemMedias
};

// Layout of a record outside the 1-lead batches: the exam's lead count, the
// record's type (0 short, 1 long, other resting) and the printing settings.
LayoutRegistro EscolheLayout(int numeroDerivacoes, int tipoRegistro, int tipoRegistroLongo,
                             bool impressaoMedias);
LayoutRegistro LayoutUmaDerivacao(bool impressaoMedias);

// Design of a block, in block pixels (24 per cm).
enum class TipoElemento { Rotulo, TextoDados, Forma, Caixa };
enum AlinhamentoElemento { AlinhaEsquerda, AlinhaDireita, AlinhaCentro };
struct ElementoBloco {
  QString Nome;
  TipoElemento Tipo = TipoElemento::Rotulo;
  int X = 0, Y = 0, W = 0, H = 0;  // W = 0: as wide as its text
  int Fonte = 7;                   // font height in block pixels
  bool Negrito = false;
  AlinhamentoElemento Alinhamento = AlinhaEsquerda;
  QString Texto;  // caption of a label, field of a data-aware text
};
struct BlocoRegistro {
  QString Nome;
  int Largura = 504, Altura = 0;
  std::vector<ElementoBloco> Elementos;
  const ElementoBloco* Elemento(const QString& nome) const;
};
// The record blocks, the two data lines and the resting-ECG header.
const BlocoRegistro& BlocoDeRegistro(const QString& nome);
std::vector<QString> NomesBlocosRegistro();

// Which lead a trace or label takes.
enum CanalEspecial {
  CanalDoRitmo = -1,       // the rhythm-row lead r
  CanalRitmoGravado = -2,  // the record's rhythm channel as stored (clamped)
  CanalCurto0 = -3,        // the short layout's chosen strips
  CanalCurto1 = -4,
  CanalCurto2 = -5
};

// Baseline of a trace in its frame, H the frame's height.
enum class RegraBase {
  Sextos,    // ((2 i + 1) H) / 12
  Oitavos,   // ((2 i + 1) H) / 8
  Metade,    // H / 2
  Calculada  // centred on the trace's range
};

struct TracadoLayout {
  bool Media = false;  // averaged beat (else strip)
  int Bloco = 0;       // block of the buffer, or a CanalEspecial
  QString Quadro;      // frame element
  QString DireitaDe;   // when set, the right edge comes from this element
  int Coluna = -1;     // 0..2: a third of the frame (the short layout's beats)
  int Posicao = 0;     // i of the stacked baselines
  RegraBase Base = RegraBase::Calculada;
  int Cor = -1;           // colour entry; -1: the block's channel
  bool Ampliado = false;  // 50 mm/s at twice the lead's sensitivity
};

// A gain in a label is the one its trace is drawn at: 10 mm/mV, the enlarged
// beat's twice the lead's sensitivity. Values are blank for a record without samples.
enum class TextoRotulo {
  Derivacao,          // name + " " + gain + "mm/mV"
  DerivacaoDupla,     // name + "  " + gain + "mm/mV"
  DerivacaoAmpliada,  // name + " " + the enlarged beat's gain + "mm/mV"
  Nome,               // the name alone
  ValorA,             // "#,##0.00" of array A
  ValorB,
  ValorAUnidade,  // with the 3-lead unit
  ValorBUnidade,
  Sensibilidade  // gain + "mm/mV"
};
struct RotuloLayout {
  QString Nome;
  TextoRotulo Texto;
  int Canal;  // channel, or a CanalEspecial
};

enum class LinhaDados { Registro, Paisagem, Repouso };
enum class Unidades { MmPorMv, Medidas, Ocultas };

struct DefinicaoLayout {
  LayoutRegistro Layout;
  QString Bloco;
  LinhaDados Dados = LinhaDados::Registro;
  int Derivacoes = 13;  // strip blocks read (and beat blocks when beats are drawn)
  bool Medias = false;  // beats and values
  Unidades TextoUnidades = Unidades::MmPorMv;
  std::vector<QString> Grade;  // frames of the grid, in order
  QString GradeAmpliada;       // frame drawn on a grid of doubled tiles
  std::vector<RotuloLayout> Rotulos;
  QString TituloA, TituloB;  // first title labels of the arrays
  std::vector<QString> CopiasTituloA, CopiasTituloB;
  std::vector<TracadoLayout> Tracados;
  QString Rodape;            // footer strip and page break; empty: half-page record
  QString AvisoSemAmostras;  // label that says the record has no samples
  QString AvisoIncompleto;   // label that says the record was cut short
};

const DefinicaoLayout& DefinicaoDoLayout(LayoutRegistro layout);
