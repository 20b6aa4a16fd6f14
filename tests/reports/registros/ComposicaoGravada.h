/*
 * Implements the page composer by recording calls instead of painting, so a test can inspect
 * texts, traces and call order afterwards. Printing a block selects it, and element rectangles are
 * looked up in the selected block, so a rectangle can be asked for only after its panel was
 * printed.
 */
#pragma once

#include <QMap>
#include <QStringList>
#include <cmath>
#include <ostream>
#include <stdexcept>

#include "ImpressaoRegistro.h"

// Test failure messages find this by argument-dependent lookup and show the text of the QString.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The composer seam on plain data: elements sit where the block tables put
// them, scaled to a 2480-pixel page width; every drawing call is kept.
struct TracadoGravado {
  QRect Quadro;
  int Base = 0;
  std::vector<std::int16_t> Amostras;
  std::uint32_t Cor = 0;
  float Velocidade = 0;
  int Ganho = 0;
};

class ComposicaoGravada : public ComposicaoRegistro {
 public:
  // Reading a name through [] inserts an empty text if it was never set, so an empty result does
  // not prove that the label was written.
  QMap<QString, QString> Textos;
  QMap<QString, bool> Visiveis;
  QStringList Chamadas;  // "painel X", "grade X", "tile WxH", "pagina", "progresso N"
  std::vector<TracadoGravado> Tracados;
  std::array<QString, CanaisImpressao> Nomes;
  std::vector<LinhaPressao> Pressao;
  int CancelaEm = -1;
  bool Imagem = true;
  int Caneta = 0;
  QSize Tile{236, 236};
  EscalaTracado EscalaPagina{118.11, 384.0, 32767, 32767};

  ComposicaoGravada() {
    const char* n[] = {"DI", "DII", "DIII", "aVR", "aVL", "aVF", "V1", "V2", "V3", "V4", "V5", "V6", "CM5"};
    for (int c = 0; c < CanaisImpressao; ++c) Nomes[static_cast<std::size_t>(c)] = NomeCanalImpressao(n[c]);
  }

  // True asks the caller to cancel. The value is recorded first, so a cancelled run still lists
  // the poll that stopped it.
  bool AtualizaProgresso(int p) override {
    Chamadas << "progresso " + QString::number(p);
    return p == CancelaEm;
  }
  void ProcessaEventos() override {}
  void DefineTexto(const QString& r, const QString& t) override { Textos[r] = t; }
  QString Texto(const QString& r) const override { return Textos.value(r); }
  void DefineVisivel(const QString& r, bool v) override { Visiveis[r] = v; }
  const std::array<QString, CanaisImpressao>& NomesCanais() const override { return Nomes; }
  std::vector<LinhaPressao> LinhasPressao() override { return Pressao; }
  // The footer strip is listed too but does not replace ultimo_, so rectangles asked for
  // afterwards still refer to the record block.
  void ImprimePainel(const QString& bloco) override {
    Chamadas << "painel " + bloco;
    try {
      BlocoDeRegistro(bloco);
      ultimo_ = bloco;
    } catch (const std::out_of_range&) {
      // the footer strip belongs to the composer
    }
  }
  // Blocks 504 wide scale to 2480 pixels, others to 3508. Positions round to nearest, but the
  // width scales W - 1 and adds one: W = 101 at 2480 / 504 gives 493 pixels, where rounding the
  // whole would give 497. An element the block lacks gives a null rectangle.
  QRect Retangulo(const QString& elemento) const override {
    const BlocoRegistro& b = BlocoDeRegistro(ultimo_);
    const ElementoBloco* e = b.Elemento(elemento);
    if (!e) return {};
    const double s = (b.Largura == 504 ? 2480.0 : 3508.0) / b.Largura;
    auto arredonda = [](double v) { return static_cast<int>(std::trunc(v + 0.5)); };
    return QRect(arredonda(e->X * s), arredonda(e->Y * s), static_cast<int>(std::trunc((e->W - 1) * s + 1)),
                 arredonda(e->H * s));
  }
  bool ModoImagemAtivo() const override { return Imagem; }
  void LarguraCaneta(int l) override { Caneta = l; }
  void DesenhaGrade(const QRect& r) override {
    Chamadas << "grade " + QString::number(r.x()) + "," + QString::number(r.y()) + " " +
                    QString::number(Tile.width());
  }
  QSize TileGrade() override { return Tile; }
  void RedimensionaGrade(int w, int h) override { Tile = QSize(w, h); }
  void DesenhaTracado(const QRect& r, int base, const std::int16_t* a, int n, std::uint32_t cor, float v,
                      int g) override {
    // The samples are copied, so the record stays valid if the caller reuses its buffer.
    Tracados.push_back({r, base, std::vector<std::int16_t>(a, a + n), cor, v, g});
  }
  void ForcaNovaPagina() override { Chamadas << "pagina"; }
  EscalaTracado Escala() const override { return EscalaPagina; }

 private:
  QString ultimo_;
};
