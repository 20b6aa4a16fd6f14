// Blocks of the "Graficos" tab sheet: the exercise-test graphs and the metabolic graphs.
#include "frmRelatorio.h"
#include "TabelaGraficosMetabolicos.h"

namespace {

// Makes a page-sized block with its frame and title bar, and returns it for the caller to fill.
// The frame runs from 4 to 500 across and the bar from 5 to 499, so the bar stays one unit inside
// the frame. The bar's name drops the first six characters of `nome`, so names passed here must
// begin with "pPanel".
TBloco* RelatorioGraficosBloco(TpFrmRelatorio& rel, const QString& nome, const QString& titulo) {
  TBloco* b = rel.NovoBloco("Graficos", nome, 504, 505);
  auto* moldura = b->Adiciona<TFormaBloco>(nome + "Moldura", 4, 4, 496, 497);
  moldura->Brush.Style = bsClear;
  // The title bar: "pPanelGraficos" has "pPanelTituloGraficos".
  auto* barra = b->Adiciona<TBloco>("pPanelTitulo" + nome.mid(6), 5, 5, 494, 21);
  barra->Color = CorBarraDeTitulo;
  barra->Caption = titulo;
  barra->Font.Height = 14;
  barra->Font.Bold = true;
  return b;
}

// Adds a box with neither outline nor fill, which only marks a place. It is returned so that a
// caller wanting a visible outline can switch the pen on, as the four exercise graphs do.
TFormaBloco* RelatorioGraficosCaixa(TBloco* b, const QString& nome, int left, int top, int w, int h) {
  auto* caixa = b->Adiciona<TFormaBloco>(nome, left, top, w, h);
  caixa->Pen.Style = psClear;
  caixa->Brush.Style = bsClear;
  return caixa;
}

// The marker key and the reference keys in three rows from `topo` along the block's bottom: a marker
// per row with its name, the "L.A." and "Máximo" tags beside the row of their marker (moved there per
// job), a reference key per row to the right. Names shrink to their width.
void RelatorioGraficosChaves(TBloco* b, const QString& sufixo, const QStringList& referencias, int topo) {
  // One key: a 10-unit shape, set one unit down to centre it in its 12-unit row, with the text
  // starting 3 units after it.
  const auto chave = [b](const QString& forma, const QString& rotulo, int x, int y, int largura, const QString& texto) {
    b->Adiciona<TFormaBloco>(forma, x, y + 1, 10, 10)->Pen.Style = psClear;
    b->Rotulo(rotulo, x + 13, y, largura, 12, texto, 9)->Ajuste = atEncolhe;
  };
  // With `topo` at 463 the rows start at 463, 475 and 487, and the last ends at 499, just inside
  // the frame's bottom at 501. A fourth row would cross it.
  for (int i = 1; i <= 3; ++i)
    chave(QString("pShapeGraficosMarcador%1%2").arg(sufixo).arg(i), QString("pLabelMarcador%1%2").arg(sufixo).arg(i),
          14, topo + (i - 1) * 12, 150, QString("Marcador %1").arg(i));
  // Both tags fit between the marker names, which end at 177, and the reference keys, which start
  // at 262.
  b->Rotulo(QString("pLabelMarcador%1LA").arg(sufixo), 180, topo, 24, 12, "L.A.", 9);
  b->Rotulo(QString("pLabelMarcador%1Maximo").arg(sufixo), 206, topo, 44, 12, "Máximo", 9);
  int y = topo;
  for (const QString& ref : referencias) {
    // The three parts are read unchecked, so each entry needs both bars. A caption may be empty:
    // split keeps empty parts, so "a|b|" still gives three.
    const QStringList partes = ref.split('|');  // shape name | label name | caption
    chave(partes[0], partes[1], 262, y, 120, partes[2]);
    y += 12;
  }
}

}  // namespace

void TpFrmRelatorio::CriaAbaGraficos() {
  TBloco* g = RelatorioGraficosBloco(*this, "pPanelGraficos", "Gráficos");
  RelatorioGraficosCaixa(g, "pShapeGraficoFC", 56, 50, 200, 188)->Pen.Style = psSolid;
  RelatorioGraficosCaixa(g, "pShapeGraficoPA", 272, 50, 200, 188)->Pen.Style = psSolid;
  RelatorioGraficosCaixa(g, "pShapeGraficoST", 56, 272, 200, 200)->Pen.Style = psSolid;
  RelatorioGraficosCaixa(g, "pShapeGraficoDP", 272, 272, 200, 200)->Pen.Style = psSolid;

  TBloco* m1 = RelatorioGraficosBloco(*this, "pPanelGraficosMetabolicos", "Gráficos Metabólicos");
  TBloco* m2 = RelatorioGraficosBloco(*this, "pPanelGraficosMetabolicosCont", "Gráficos Metabólicos - Cont.");
  // The first nine graphs fill a 3 by 3 grid on the first block and the other six take two rows on
  // the second. The table must hold at least 15 entries.
  for (int n = 0; n < 15; ++n) {
    const TGraficoMetabolicoImpresso& t = TabelaGraficosMetabolicos()[static_cast<std::size_t>(n)];
    TBloco* b = n < 9 ? m1 : m2;
    const int i = n < 9 ? n : n - 9;
    // Graph 13 is cell 4 of the second block, column 1 and row 1, so left is 14 + 164 = 178 and
    // top is 48 + 142 = 190. The lowest row of a full grid starts at 332; its box ends at 450 and
    // its X label at 460, clear of the keys at 463.
    const int left = 14 + (i % 3) * 164, top = 48 + (i / 3) * 142;
    RelatorioGraficosCaixa(b, t.Caixa, left, top, 147, 118);
    b->Rotulo(t.RotuloX, left, top + 118, 147, 10, "t", 8, taCentro);
    // The legends share the width above the frame: the Y axis's from the left, the second's at the right.
    const auto legendas = t.RotulosY.size() + t.RotulosY2.size();
    // Rounded down, and the divisor means an entry needs at least one legend. Three legends get 49
    // units each.
    const int largura = 147 / static_cast<int>(legendas);
    int x = left;
    for (const QString& y : t.RotulosY) {
      b->Rotulo(y, x, top - 11, largura, 10, QString(), 8)->Ajuste = atEncolhe;
      x += largura;
    }
    // Counted back from the box's right edge, so any units lost in rounding fall between the two
    // groups. With three Y legends and one second-axis legend the width is 36: the Y group ends at
    // left + 108 and the other starts at left + 111.
    x = left + 147 - largura * static_cast<int>(t.RotulosY2.size());
    for (const QString& y2 : t.RotulosY2) {
      b->Rotulo(y2, x, top - 11, largura, 10, QString(), 8, taDireita)->Ajuste = atEncolhe;
      x += largura;
    }
  }
  // An empty suffix gives names such as "pShapeGraficosMarcador1"; "Cont" and "Grande" below keep
  // the names of the other blocks distinct.
  RelatorioGraficosChaves(m1, QString(),
                          {"pShapeGraficosMarcadorMVV|pLabelMarcadorMVV|MVV",
                           "pShapeGraficosMarcadorFCMaxPrev|pLabelMarcadorFCMaxPrev|FC Máxima Prevista"},
                          463);
  RelatorioGraficosChaves(m2, "Cont",
                          {"pShapeGraficosMarcadorContMVV|pLabelMarcadorContMVV|MVV",
                           "pShapeGraficosMarcadorContCV|pLabelMarcadorContCV|CV",
                           "pShapeGraficosMarcadorContCI|pLabelMarcadorContCI|CI"},
                          463);

  TBloco* grande = RelatorioGraficosBloco(*this, "pPanelGraficoMetabolicoGrande", "Gráfico Metabólico Central");
  RelatorioGraficosCaixa(grande, "pPaintBoxGraficoMetabolicoGrande", 37, 42, 430, 406);
  grande->Rotulo("pLabelGraficoGrandeX", 37, 449, 430, 12, QString(), 10, taCentro);
  // The Y1 legends start at 37, 97 and 157 and the last ends at 215; the two Y2 legends run from
  // 347 to 465. They share the row above the box without meeting.
  for (int i = 1; i <= 3; ++i)
    grande->Rotulo(QString("pLabelGraficoY1_%1").arg(i), 37 + (i - 1) * 60, 28, 58, 12, {}, 10)->Ajuste = atEncolhe;
  for (int i = 1; i <= 2; ++i)
    grande->Rotulo(QString("pLabelGraficoY2_%1").arg(i), 347 + (i - 1) * 60, 28, 58, 12, {}, 10, taDireita)->Ajuste =
        atEncolhe;
  // The captions are empty here, but the shapes and labels still exist under their own names.
  RelatorioGraficosChaves(grande, "Grande",
                          {"pShapeGraficosMarcadorGrandeVariavel1|pLabelMarcadorGrandeVariavel1|",
                           "pShapeGraficosMarcadorGrandeVariavel2|pLabelMarcadorGrandeVariavel2|",
                           "pShapeGraficosMarcadorGrandeVariavel3|pLabelMarcadorGrandeVariavel3|"},
                          463);
}
