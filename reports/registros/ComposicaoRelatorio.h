#pragma once

#include <functional>
#include <map>

#include "ImpressaoRegistro.h"

class TpFrmRelatorio;
class TDataSource;
class TControleBloco;

// Puts the record blocks on the report page form's "Registros" tab sheet; their
// data-aware texts show the current row of registros.
void CriaBlocosRegistros(TpFrmRelatorio& relatorio, TDataSource* registros);

// A layout's calls on the report page form. The print centre supplies progress,
// events, channel names and blood-pressure rows.
class ComposicaoRelatorio : public ComposicaoRegistro {
 public:
  explicit ComposicaoRelatorio(TpFrmRelatorio& relatorio);

  std::function<bool(int)> Progresso;  // none: never cancelled
  std::function<void()> Eventos;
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

 private:
  TControleBloco* Controle(const QString& nome) const;

  TpFrmRelatorio& relatorio_;
  std::map<QString, TControleBloco*> controles_;
};
