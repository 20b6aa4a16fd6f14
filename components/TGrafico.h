#pragma once

#include <array>
#include <limits>
#include <memory>
#include <vector>

#include "CursorDados.h"
#include "Types.h"

class QLabel;
class TdvlGraph;
class TAxis;

// One series of an axis: a dataset column and the label that names it on the form
// (the label's text colour is the series colour).
class TVariavel {
 public:
  QLabel* Legenda = nullptr;
  TCampoCursor Campo;
  float UltimoValor = 0;

  // NaN when the column is null: not measured.
  float Valor() const {
    return Campo.IsNull() ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(Campo.AsFloat());
  }
  TColor Cor() const;
};

// The series and saved scales of one axis of the graph control.
class TEixo {
 public:
  float Origem = 0;
  float Escala = 0;
  float EscalaPadrao = 0;
  int Decimais = 0;
  std::vector<std::unique_ptr<TVariavel>> Variaveis;

  TVariavel* Add();
  int Count() const { return static_cast<int>(Variaveis.size()); }
  TVariavel* Item(int i) const { return Variaveis[static_cast<std::size_t>(i)].get(); }
};

// What the plot objects read of the current exam (its ERGOMETRIAS row) and of the
// colour settings of section Marcadores. Owners keep it up to date.
struct TReferenciasGrafico {
  ICursorDados* Exame = nullptr;
  TColor CorFCMaxPrev = 255;
  TColor CorMVV = 16711935;
  TColor CorCV = 255;
  TColor CorCI = 16711680;
};
TReferenciasGrafico& ReferenciasGrafico();

// Rounds a scale up to the next multiple of 10^-decimais, keeping a value that lies
// less than a hundredth of a step above a multiple on that multiple.
float Arredonda(double x, int decimais);

// Plot object: draws a dataset's series on one graph control, grows its scales, draws
// the exam's reference lines, and keeps nine marcadores and the VE x VCO2 line.
class TGrafico {
 public:
  static constexpr int NumMarcadores = 9;

  explicit TGrafico(TdvlGraph* grafico);
  ~TGrafico();
  TGrafico(const TGrafico&) = delete;
  TGrafico& operator=(const TGrafico&) = delete;

  std::unique_ptr<TEixo> EixoX, EixoY, EixoY2;
  TdvlGraph* Grafico;
  bool PrimeiroPonto = true;
  bool MarcadoresNuncaPosicionados = true;
  bool MarcadoresMostrados = false;
  std::array<bool, NumMarcadores> Desenhado{};
  int MarcadorAtual = 0;
  std::array<float, NumMarcadores> ValorMarcador{};
  std::array<TColor, NumMarcadores> CorMarcador;
  std::array<int, NumMarcadores> RegistroMarcador;

  void Atualiza(bool soPressao);
  void ReiniciaEscalas();
  void EscalaAutomatica();
  bool AjustaEscala(bool soPressao);
  void DesenhaReferencias();
  void PlotaPonto(bool soPressao);
  void PlotaPontoMetabolico(bool soPressao);
  void AdicionaPonto(bool soPressao);
  void PlotaTodos(bool soPressao);
  void PlotaTodosMetabolicos(bool soPressao);
  void PlotaAteRegistro(int registro);
  void DesenhaTodos(bool soPressao);
  void DesenhaTodosMetabolicos(bool soPressao);
  void DesenhaAteRegistro(bool soPressao, int registro);

  // Marcadores; "current" is MarcadorAtual.
  float PegaValorMarcador() const { return ValorMarcador[Atual()]; }
  int PegaRegistroMarcador() const { return RegistroMarcador[Atual()]; }
  TColor PegaCorMarcador() const { return CorMarcador[Atual()]; }
  void AlteraCorMarcador(TColor cor);
  void DesenhaMarcador(bool exclusivo);
  void ApagaMarcador();
  void RedesenhaMarcador();
  void MostraMarcadores(bool mostra);
  void MostraMarcadoresMetabolicos(bool mostra);
  void MostraMarcadores5e6(bool mostra);
  void MostraMarcador8(bool mostra);
  void MostraRetaVExVCO2(bool mostra);
  void PosicionaMarcadorPorValor(float x);
  void PosicionaMarcadorNoRegistro(int registro);
  int MarcadorMaisProximo(int x, int y);
  int MarcadorMaisProximoMetabolico(int x, int y);
  int DistanciaMarcadorMaisProximo(int x, int y);
  int DistanciaMarcadorMaisProximoMetabolico(int x, int y);
  int RegistroDoMaximo();
  void PosicionaMarcadoresIniciais();
  void PosicionaMarcadoresIniciaisMetabolicos();
  // Places the slope window's marcadores (3 to 6 and 8) where the analysis starts.
  void CalculaLimitesMetabolicos();
  void DesenhaRetaVExVCO2();
  void ApagaRetaVExVCO2();
  void RedesenhaReta();

  // The dataset of the graph: that of the X variable.
  ICursorDados* Dados() const;

 private:
  bool AjustaEscalasDeTodos(bool soPressao);
  enum class Par { Nenhum, FCxTempo, VExTempo, VCxVE };
  int Atual() const { return MarcadorAtual >= 0 && MarcadorAtual < NumMarcadores ? MarcadorAtual : 0; }
  TVariavel* VarX() const;
  TVariavel* PrimeiraY() const;
  Par ParDeReferencia() const;
  double Referencia(const char* campo) const;
  void AplicaReferencias(double& mX, double& mY, bool& mudouX, bool& mudouY) const;
  void NovaEscala(TAxis& eixo, double maximo, int indice);
  void LinhasDeReferencia();
  void PontosDeReferencia();
  void BarraPressao();
  void Ponto(float x, float y);
  void Percorre(bool soPressao, bool metabolico, int ate);
  void RedesenhaGrupo(std::initializer_list<int> grupo);
  void LinhaMarcador(int s);
  void LinhaReta();
  int MaisProximo(std::initializer_list<int> grupo, int x, int y);
  int Distancia(std::initializer_list<int> grupo, int x, int y);
  void Mostra(std::initializer_list<int> grupo, bool mostra);
  void PoeNoRegistro(int slot, int registro);
  float XNoRegistro(int registro) const;

  // Axes whose next value sets their scale afresh (after EscalaAutomatica).
  std::array<bool, 3> automatica_{};
};
