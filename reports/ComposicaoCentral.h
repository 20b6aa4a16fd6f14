#pragma once

#include <functional>
#include <map>

#include "ImpressaoRegistro.h"

class TBloco;
class TControleBloco;
class TDataSource;
class TpFrmRelatorio;

// The record layouts drawn through the page composer: their blocks become
// report blocks (tab sheet "Registros") on first use, their labels and frames
// are looked up in the block painted last, then in every record block.
class TComposicaoCentral : public ComposicaoRegistro {
 public:
  TComposicaoCentral(TpFrmRelatorio& relatorio, TDataSource* registros);

  std::function<bool(int)> Progresso;
  std::function<std::vector<LinhaPressao>()> Pressao;
  std::array<QString, CanaisImpressao> Nomes;

  bool AtualizaProgresso(int percentual) override;
  void ProcessaEventos() override;
  void DefineTexto(const QString& rotulo, const QString& texto) override;
  QString Texto(const QString& rotulo) const override;
  void DefineVisivel(const QString& rotulo, bool visivel) override;
  const std::array<QString, CanaisImpressao>& NomesCanais() const override { return Nomes; }
  std::vector<LinhaPressao> LinhasPressao() override;
  void ImprimePainel(const QString& bloco) override;
  QRect Retangulo(const QString& elemento) const override;
  bool ModoImagemAtivo() const override;
  void LarguraCaneta(int largura) override;
  void DesenhaGrade(const QRect& r) override;
  QSize TileGrade() override;
  void RedimensionaGrade(int largura, int altura) override;
  void DesenhaTracado(const QRect& r, int linhaDeBase, const std::int16_t* amostras, int n, std::uint32_t cor,
                      float velocidade, int ganho) override;
  void ForcaNovaPagina() override;
  EscalaTracado Escala() const override;

  // The report block of a record block, created on first use.
  TBloco* Bloco(const QString& nome);

 private:
  TControleBloco* Controle(const QString& nome) const;
  TpFrmRelatorio& rel_;
  TDataSource* registros_;
  std::map<QString, TBloco*> blocos_;
  int larguraCaneta_ = 1;
};
