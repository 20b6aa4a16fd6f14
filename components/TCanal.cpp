#include "TCanal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "TPanel.h"

int DizimaTracado(std::span<const std::int16_t> amostras, float amostrasPorPixel, int maxColunas,
                  std::int16_t* colunas) {
  const int total = static_cast<int>(amostras.size());
  if (total <= 0 || maxColunas <= 0 || !(amostrasPorPixel > 0) || !std::isfinite(amostrasPorPixel)) return 0;
  const float quociente = static_cast<float>(total) / amostrasPorPixel;
  if (quociente < 1) return 0;
  const int n = quociente >= static_cast<float>(std::numeric_limits<int>::max())
                    ? std::numeric_limits<int>::max()
                    : static_cast<int>(quociente);
  const int pontos = std::min(n, maxColunas);
  const double usado = std::trunc(static_cast<double>(static_cast<float>(n) * amostrasPorPixel));
  const int resto = usado >= total ? 0 : total - static_cast<int>(usado);
  const auto limite = [total](float p) {
    return p >= static_cast<float>(total) ? total : static_cast<int>(p);
  };
  const auto maior = [&](int& i, int ate, std::int16_t g) {
    for (; i < ate; ++i)
      if (std::abs(amostras[i]) > std::abs(g)) g = amostras[i];
    return g;
  };

  float p = 0;
  int i = 0;
  for (int j = 0; j < pontos; ++j) {
    p += amostrasPorPixel;
    const int fim = limite(p);
    i = std::min(i, total - 1);
    const std::int16_t g = amostras[i++];
    colunas[j] = maior(i, fim, g);
    i = fim;
  }
  if (resto > 0) {
    i = std::clamp(i - static_cast<int>(amostrasPorPixel), 0, total - 1);
    const std::int16_t g = amostras[i++];
    const int fim = std::min(static_cast<long long>(limite(p)) + resto, static_cast<long long>(total));
    colunas[pontos - 1] = maior(i, static_cast<int>(fim), g);
  }
  return pontos;
}

TCanal::TCanal(const TAreaTracado& area, int linhaDeBase, const TEscalasTracado& escalas)
    : linhaDeBase_(linhaDeBase), escalas_(escalas) {
  AplicaArea(area);
  TCanal::AlocaPontos();
  AlteraGanho(1);
  AlteraVelocidade(25);
}

TCanal::~TCanal() = default;

void TCanal::AplicaArea(const TAreaTracado& area) {
  area_ = area;
  if (area_.Right == area_.Left) area_.Right = area_.Left + 1;
  esquerda_ = area_.Left;
  topo_ = area_.Top;
  base_ = area_.Bottom;
  largura_ = std::max(1, area_.Right - area_.Left);
}

void TCanal::AlocaPontos() {
  pontos_.fill(QPoint(esquerda_, linhaDeBase_), largura_);
  colunas_.resize(largura_);
  corrida_.reserve(largura_);
  numPontos_ = std::min(numPontos_, largura_);
}

void TCanal::AlteraArea(const TAreaTracado& area) {
  AplicaArea(area);
  AlocaPontos();
}

void TCanal::AlteraCor(TColor cor) {
  if (!apagado_) corDesenho_ = cor;
  corTracado_ = cor;
}

void TCanal::AlteraVelocidade(int mmPorSegundo) {
  velocidade_ = mmPorSegundo;
  AmostrasPorPixel = mmPorSegundo == 12 ? static_cast<float>(escalas_.TaxaDeAmostragem * 0.02)
                                        : escalas_.EscalaDeDescarte(static_cast<float>(mmPorSegundo));
}

void TCanal::AlteraSensibilidade(float fator) {
  if (!(fator > 0)) return;
  divisorVertical_ = static_cast<float>(fator * 0.04);
  unidadesPorPixel_ = escalas_.TaxaAmplitudeVideo_Amostra / divisorVertical_;
}

void TCanal::AlteraGanho(int divisor) {
  if (divisor <= 0) return;
  divisorVertical_ = static_cast<float>(divisor);
  unidadesPorPixel_ = escalas_.TaxaAmplitudeVideo_Amostra / divisorVertical_;
}

void TCanal::AlteraEscalas(const TEscalasTracado& escalas) {
  escalas_ = escalas;
  unidadesPorPixel_ = escalas_.TaxaAmplitudeVideo_Amostra / divisorVertical_;
  AlteraVelocidade(velocidade_);
}

int TCanal::AlturaDe(int valor) const {
  const int y =
      unidadesPorPixel_ > 0 ? linhaDeBase_ - static_cast<int>(valor / unidadesPorPixel_) : linhaDeBase_;
  return std::clamp(y, topo_, std::max(topo_, base_));
}

int TCanal::AlturaNaColuna(int x) const {
  const int c = x - primeiraColuna_;
  if (c < 0 || c >= numPontos_) return linhaDeBase_;
  return pontos_[c].y();
}

void TCanal::DesenhaPontos(TPanel* controle, TColor cor, int de, int ate) {
  if (ate - de < 1) return;
  corrida_.resize(ate - de + 1);
  std::copy(pontos_.cbegin() + de, pontos_.cbegin() + ate + 1, corrida_.begin());
  TCanvas* c = controle->Canvas();
  const TPen antes = c->Pen;
  c->Pen = TPen{cor, 1, psSolid, pmCopy};
  c->MoveTo(corrida_.front().x(), corrida_.front().y());
  c->Polyline(corrida_);
  c->Pen = antes;
}

void TCanal::Desenha(TPanel* controle, const std::int16_t* amostras, int total, bool alinhadaEsquerda,
                     bool destaque, int inicioDestaque, int tamanhoDestaque, bool apagaAntes) {
  if (!controle) return;
  if (apagaAntes && numPontos_ > 1) DesenhaPontos(controle, controle->Color, 0, numPontos_ - 1);
  CalculaPontos(amostras, total, alinhadaEsquerda);
  Redesenha(controle, destaque, inicioDestaque, tamanhoDestaque);
}

void TCanal::CalculaPontos(const std::int16_t* amostras, int total, bool alinhadaEsquerda) {
  amostras_ = amostras;
  AmostrasDesenhadas = total;
  const int n = amostras && total > 0 ? DizimaTracado({amostras, static_cast<std::size_t>(total)},
                                                      AmostrasPorPixel, largura_, colunas_.data())
                                      : 0;
  numPontos_ = n;
  primeiraColuna_ = alinhadaEsquerda ? esquerda_ : esquerda_ + (largura_ - n) / 2;
  for (int j = 0; j < n; ++j) pontos_[j] = QPoint(primeiraColuna_ + j, AlturaDe(colunas_[j]));
  if (apagado_) corDesenho_ = corTracado_;
  apagado_ = false;
}

void TCanal::Redesenha(TPanel* controle, bool destaque, int inicioDestaque, int tamanhoDestaque) {
  if (!controle) return;
  const int n = numPontos_;
  if (!destaque || !(AmostrasPorPixel > 0)) {
    DesenhaPontos(controle, corDesenho_, 0, n - 1);
  } else {
    const int s = n > 0 ? std::clamp(static_cast<int>(inicioDestaque / AmostrasPorPixel), 0, n - 1) : 0;
    int l = std::clamp(static_cast<int>(tamanhoDestaque / AmostrasPorPixel), 0, n);
    if (s + l > n) l = n - s;
    if (s == 0) {
      if (l > 1) DesenhaPontos(controle, corDestaque_, 0, l - 1);
      DesenhaPontos(controle, corDesenho_, std::max(0, l - 1), n - 1);
    } else {
      DesenhaPontos(controle, corDesenho_, 0, s);
      DesenhaPontos(controle, corDestaque_, s, n - 1);
    }
  }
  RecolocaCursores();
}

void TCanal::RecolocaCursores() {
  for (int k = 0; k < cursores_.Count(); ++k) {
    TCursorCanal* cursor = cursores_.PegaCursor(k);
    cursor->mostrado_ = false;
    cursor->PosicionaPorPixel(cursor->PixelX, cursor->PixelY);
  }
}

void TCanal::Apaga(TPanel* controle) {
  if (!controle) return;
  if (!apagado_) corTracado_ = corDesenho_;
  corDesenho_ = controle->Color;
  apagado_ = true;
  Redesenha(controle, false, 0, 0);
  for (int k = 0; k < cursores_.Count(); ++k) cursores_.PegaCursor(k)->Esconde();
}

void TCanal::Reexibe(TPanel* controle) {
  if (!controle) return;
  corDesenho_ = corTracado_;
  apagado_ = false;
  Redesenha(controle, false, 0, 0);
  for (int k = 0; k < cursores_.Count(); ++k) cursores_.PegaCursor(k)->Mostra();
}

int TCanal::CentralizaTracado(const std::int16_t* amostras, int total, int decimos, int topo,
                              int base) const {
  const int limite = escalas_.ValorMaximoAmostra;
  int maximo = -limite, minimo = limite;
  for (int i = 0; amostras && i < total; ++i) {
    maximo = std::max<int>(maximo, amostras[i]);
    minimo = std::min<int>(minimo, amostras[i]);
  }
  const float upp = unidadesPorPixel_ > 0 ? unidadesPorPixel_ : 1;
  const int k = decimos / 10;
  const int pmax = static_cast<int>(maximo / upp) * k;
  const int pmin = static_cast<int>(minimo / upp) * k;
  if (pmax - pmin < base - topo) return (base + topo + pmin + pmax) / 2 - topo;
  if (std::abs(pmin) < std::abs(pmax)) return base + pmin - topo;
  return pmax;
}

int TCanal::AdicionaCursor(TCanvasWidget* hospedeiro) {
  TCursorCanal* cursor = cursores_.Adiciona();
  cursor->Canal = this;
  cursor->Hospedeiro = hospedeiro;
  CursorAtual = cursores_.Count() - 1;
  return CursorAtual;
}

void TCanal::DesmarcaCursores() {
  for (int k = 0; k < cursores_.Count(); ++k) cursores_.PegaCursor(k)->DesligaCirculo();
}

void TCanal::DestacaCursorAtual() {
  DesmarcaCursores();
  if (TCursorCanal* atual = cursores_.PegaCursor(CursorAtual)) atual->LigaCirculo();
}
