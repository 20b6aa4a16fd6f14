#pragma once

#include <array>

// Where one display segment of the rhythm window stands: which strip it shows,
// from which sample, over which pixels, and its part of the highlight.
struct SegmentoRitmo {
  int IndiceRegistro = 0;
  int InicioNoRegistro = 0;
  int Esquerda = 0, Direita = 0;
  int LinhaDeBase = 0;
  int AmostrasDesenhadas = 0;
  bool Visivel = false;
  bool Destacado = false;
  int InicioDestaque = 0;
  int TamanhoDestaque = 0;

  int Largura() const { return Direita - Esquerda; }
};

// Layout of the rhythm pages and the moves of the page and of the highlight
// (one strip length of samples laid over at most three segments). Page 0
// shows one lead over 13 rows; page 1 shows row 0 repeated on one row per
// lead. No widgets: the window draws what this leaves in Segmentos.
class PaginadorRitmo {
 public:
  static constexpr int Linhas = 13;
  static constexpr int PorLinha = 4;
  static constexpr int Total = Linhas * PorLinha;

  // s: samples per strip; p: samples per pixel; strips: strips in the rhythm.
  PaginadorRitmo(int s, double p, int strips);

  // Panel size and page (0 one lead, 1 n leads); keeps the page start.
  void DefinePainel(int largura, int altura, int pagina, int derivacoes);

  std::array<SegmentoRitmo, Total> Segmentos;
  std::array<int, 3> SegmentoDestaque{0, 0, 0};
  int RegistroAtual = 0;
  int UltimoSegmentoVisivel = 0;
  bool PaginaNoInicio = true, PaginaNoFim = true, DestaqueNoInicio = true, DestaqueNoFim = true;

  int PixelsPorRegistro() const { return pixelsPorRegistro_; }
  int Pagina() const { return pagina_; }
  int Registros() const { return registros_; }
  int AmostrasPorRegistro() const { return s_; }
  int Ponto() const { return ponto_; }
  int PrimeiroRegistro() const { return Segmentos[0].IndiceRegistro; }
  int InicioPrimeiro() const { return Segmentos[0].InicioNoRegistro; }

  // Lays the page out from its start and the highlight from segment 0.
  void Inicia(int registro, int inicio);
  // Lays the page out from (registro, inicio) keeping no highlight.
  void CalculaPagina(int registro, int inicio);
  void AtualizaLimites();

  void PaginaAnterior();
  void ProximaPagina();
  void Proximo();
  void Anterior();
  void DeslocaDireita();
  void DeslocaEsquerda();
  // Another page shown: starts where the highlight starts.
  void TrocaPagina(int pagina, int derivacoes, int largura, int altura);

  // Absolute rhythm position (strip * S + sample) of a segment's first sample.
  long long PosicaoInicial(int i) const;
  // Where the highlight starts and ends (absolute, end exclusive).
  long long InicioDoDestaque() const;
  long long FimDoDestaque() const;
  // Position under a click on page 0; -1 when no segment is visible.
  long long PosicaoNoClique(int x, int y) const;
  // Row and pixel of a flag on page 0 (false when outside the page).
  bool LocalDaBandeira(long long posicao, int& linha, int& x) const;

  // Highlight laid forward from segment i at offset a, or backward from
  // segment i ending at e (the rest over the segments before).
  void DestacaParaFrente(int i, int a);
  void DestacaParaTras(int i, int e);

 private:
  int SegmentosAtivos() const { return pagina_ == 0 ? Total : PorLinha; }
  int ProximoVisivel(int i) const;
  int AnteriorVisivel(int i) const;
  int Baseline(int linha) const;
  void CalculaLinha(int linha, int registro, int inicio);
  void CopiaLinhas();
  void PosicionaEm(double pos, bool paraTras);
  double Posicao() const;
  int SegmentoQueContem(long long posicao, bool fim) const;
  void RolaUmaLinha();
  void VoltaUmaLinha();

  int s_;
  double p_;
  int ponto_;
  int registros_;
  int pixelsPorRegistro_;
  int largura_ = 0, altura_ = 0, pagina_ = 0, derivacoes_ = 1;
};
