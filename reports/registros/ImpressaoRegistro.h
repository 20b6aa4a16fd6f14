#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <vector>

#include "DadosRegistro.h"
#include "LayoutsRegistro.h"

class TClientDataSet;
class TpFrmDialogoConfigGerais;

// The current REGISTROS row as a layout reads it.
struct RegistroImpressao {
  int NumeroDerivacoes = 13;  // of the exam
  int TipoRegistro = 1;
  int Velocidade = 25;  // as stored, 0 when NULL; drawn and named by VelocidadeDoRegistro
  int CanalRitmo = 0;
  int Fase = 0, Estagio = 0, FC = 0;  // FC 0: not measured (NULL)
  QVariant Tempo;
  bool Filtro60Hz = false, FiltroMuscular = false;
  int ComprimentoMedias = 0;
  QByteArray Sensibilidade, Cores, Amostras, Medias;
  std::array<QByteArray, 4> Medidas;    // AMPLR, NIVELST, NIVELPTJ, INCLST (measurement codes 0 to 3)
  std::array<float, 4> MedidasRitmo{};  // their rhythm-lead columns; NaN when NULL
};
RegistroImpressao LeRegistroImpressao(TClientDataSet& registros, int numeroDerivacoes);

// The settings a layout reads.
struct OpcoesRegistro {
  bool Colorido = true, ComGrade = true, ImprimePressao = true;
  int EspessuraTracado = 1;
  int Medida0 = 0, Medida1 = 1;
  int UnidadeAmplitude = 0;
  std::array<int, 3> CanaisCurto = {1, 5, 8};
};
OpcoesRegistro OpcoesDoRegistro(const TpFrmDialogoConfigGerais& config);

// A blood-pressure row, for the record data line; a pressure not measured is a null value.
struct LinhaPressao {
  int Fase = 0, Estagio = 0;
  QVariant Tempo;
  QVariant PAS, PAD;
};

// What a layout needs of the print centre and the page composer. Rectangles are
// an element's bounds in the block painted last (after scaling).
class ComposicaoRegistro {
 public:
  virtual ~ComposicaoRegistro() = default;
  // Moves the progress bar, lets pending events run; true when cancelled.
  virtual bool AtualizaProgresso(int percentual) = 0;
  virtual void ProcessaEventos() = 0;
  virtual void DefineTexto(const QString& rotulo, const QString& texto) = 0;
  virtual QString Texto(const QString& rotulo) const = 0;
  virtual void DefineVisivel(const QString& rotulo, bool visivel) = 0;
  // Names of channels 0 to 12 as printed.
  virtual const std::array<QString, CanaisImpressao>& NomesCanais() const = 0;
  virtual std::vector<LinhaPressao> LinhasPressao() = 0;
  virtual void ImprimePainel(const QString& bloco) = 0;
  virtual QRect Retangulo(const QString& elemento) const = 0;
  virtual bool ModoImagemAtivo() const = 0;
  virtual void LarguraCaneta(int largura) = 0;
  virtual void DesenhaGrade(const QRect& r) = 0;
  virtual QSize TileGrade() = 0;
  virtual void RedimensionaGrade(int largura, int altura) = 0;
  virtual void DesenhaTracado(const QRect& r, int linhaDeBase, const std::int16_t* amostras, int n,
                              std::uint32_t cor, float velocidade, int ganho) = 0;
  virtual void ForcaNovaPagina() = 0;
  // Sample scale and vertical resolution of the page being drawn.
  virtual EscalaTracado Escala() const = 0;
};

// The heart rate; empty when not measured (0).
QString TextoFCRegistro(int fc);

// Fills the record data line (or its landscape twin) from the record.
void PreencheDadosRegistro(ComposicaoRegistro& c, const RegistroImpressao& r, const OpcoesRegistro& o,
                           bool paisagem);

// Prints the record in the layout at the page cursor. False when cancelled.
// s and m are the strip and averaged-beat lengths.
bool ImprimeRegistro(LayoutRegistro layout, const RegistroImpressao& r, const OpcoesRegistro& o, int s, int m,
                     ComposicaoRegistro& c);
