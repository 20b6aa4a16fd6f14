#include "TCanalECG.h"

#include <algorithm>

#include "TPanel.h"

TCanalECG::TCanalECG(const QString& nome, int canal, TPanel* painel, int linhaDeBase, TColor cor,
                     const TEscalasTracado& escalas)
    : canal_(canal),
      linhaDeBase_(linhaDeBase),
      ultimoY_(linhaDeBase),
      nome_(nome),
      cor_(cor),
      corCaneta_(cor),
      painel_(painel),
      escalas_(escalas) {
  MedePainel();
  ZeraPontos();
}

void TCanalECG::MedePainel() {
  if (!painel_) return;
  const int larguraAnterior = larguraConteudo_;
  moldura_ = painel_->LarguraMoldura();
  larguraConteudo_ = std::max(0, painel_->width() - 2 * moldura_);
  alturaConteudo_ = std::max(0, painel_->height() - 2 * moldura_);
  if (larguraConteudo_ > pontos_.size()) {
    const int antigos = static_cast<int>(pontos_.size());
    pontos_.resize(larguraConteudo_);
    std::fill(pontos_.begin() + antigos, pontos_.end(), QPoint(moldura_, linhaDeBase_));
    corrida_.reserve(larguraConteudo_);
  }
  // The sweep drawn for another width does not belong to this one: the trace starts again from the
  // left of the emptied panel.
  if (larguraConteudo_ != larguraAnterior) {
    ZeraPontos();
    completou_ = false;
    posicaoBarra_ = distanciaBarra_;
  }
}

void TCanalECG::ZeraPontos() {
  posicao_ = 0;
  std::fill(pontos_.begin(), pontos_.end(), QPoint(moldura_, linhaDeBase_));
}

void TCanalECG::AlteraLinhaDeBase(int y) {
  linhaDeBase_ = y;
  std::fill(pontos_.begin(), pontos_.begin() + larguraConteudo_, QPoint(moldura_, y));
  posicaoBarra_ = distanciaBarra_;
  posicao_ = 0;
}

void TCanalECG::LigaBarraApagadora(int distancia) {
  barraLigada_ = true;
  distanciaBarra_ = distancia;
  posicaoBarra_ = distancia + posicao_;
}

int TCanalECG::AdicionaAmostra(const std::int32_t* linha) {
  if (estado_ != Rodando || !painel_ || larguraConteudo_ < 1 || alturaConteudo_ < 1) return 0;
  const float upp = escalas_.TaxaAmplitudeVideo_Amostra;
  const int v = upp > 0 ? static_cast<int>(linha[canal_] / upp) : 0;
  ultimoY_ = std::clamp(linhaDeBase_ - v, 0, alturaConteudo_ - 1);
  pontos_[posicao_] = QPoint(posicao_ + moldura_, ultimoY_ + moldura_);

  QRect barra;
  painel_->DesenhaSemBlit([&](TCanvas& c) {
    if (barraLigada_) {
      const int coluna = ((posicaoBarra_ % larguraConteudo_) + larguraConteudo_) % larguraConteudo_;
      barra = QRect(coluna + moldura_, moldura_, 1, alturaConteudo_);
      c.Brush = TBrush{painel_->Color, bsSolid};
      c.FillRect(barra);
      posicaoBarra_ = (coluna + 1) % larguraConteudo_;
    }
    if (posicao_ > 0) {
      Segmento(c, posicao_ - 1, posicao_);
    } else {
      c.MoveTo(moldura_, ultimoY_ + moldura_);
    }
  });
  if (!barra.isNull()) painel_->update(barra);
  if (posicao_ > 0) {
    const QPoint& a = pontos_[posicao_ - 1];
    const QPoint& b = pontos_[posicao_];
    painel_->update(QRect(a, b).normalized().adjusted(0, 0, 1, 1));
  }
  posicao_ = (posicao_ + 1) % larguraConteudo_;
  if (posicao_ != 0) return 0;
  completou_ = true;
  return 1;
}

void TCanalECG::Segmento(TCanvas& c, int de, int ate) const {
  const TPen antes = c.Pen;
  c.Pen = TPen{corCaneta_, 1, psSolid, pmCopy};
  c.MoveTo(pontos_[de].x(), pontos_[de].y());
  c.LineTo(pontos_[ate].x(), pontos_[ate].y());
  c.Pen = antes;
}

void TCanalECG::Repinta() {
  if (!painel_) return;
  MedePainel();
  if (larguraConteudo_ < 1 || alturaConteudo_ < 1) return;
  posicaoBarra_ = (posicao_ + distanciaBarra_) % larguraConteudo_;
  TCanvas* c = painel_->Canvas();
  const TPen antes = c->Pen;
  c->Pen = TPen{corCaneta_, 1, psSolid, pmCopy};
  const auto linha = [&](int de, int ate) {
    if (ate - de < 1) return;
    corrida_.resize(ate - de + 1);
    std::copy(pontos_.cbegin() + de, pontos_.cbegin() + ate + 1, corrida_.begin());
    c->MoveTo(corrida_.front().x(), corrida_.front().y());
    c->Polyline(corrida_);
  };
  linha(0, posicao_ - 1);
  if (completou_) linha(posicaoBarra_, larguraConteudo_ - 1);
  c->Pen = antes;
  if (barraLigada_) {
    const int fim = std::min(posicao_ + distanciaBarra_ + 2, larguraConteudo_);
    c->Brush = TBrush{painel_->Color, bsSolid};
    c->FillRect(QRect(posicao_ + moldura_, moldura_, fim - posicao_, alturaConteudo_));
  }
}

void TCanalECG::AlteraCor(TColor cor) {
  cor_ = cor;
  corCaneta_ = cor;
  Repinta();
}

void TCanalECG::UsaCorDeFundo() {
  if (!painel_) return;
  corCaneta_ = painel_->Color;
  Repinta();
}

void TCanalECG::RestauraCaneta() {
  corCaneta_ = cor_;
  Repinta();
}

void TCanalECG::ApagaBarra() {
  if (!barraLigada_ || !painel_ || larguraConteudo_ < 1) return;
  TCanvas* c = painel_->Canvas();
  c->Brush = TBrush{painel_->Color, bsSolid};
  c->FillRect(QRect(moldura_, moldura_, larguraConteudo_, alturaConteudo_));
}

void TCanalECG::AlteraPainel(TPanel* painel) {
  painel_ = painel;
  MedePainel();
  ZeraPontos();
}
