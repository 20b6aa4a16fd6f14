/*
 * Chooses the layout of an exam record and holds two sets of tables for it: the blocks, which
 * place labels, frames and data fields, and the layout definitions, which say what text each label
 * gets and which samples go in which frame. The two sets are joined only by element names, so a
 * name in a definition has to be spelled as in its block. Small helpers build the elements, one
 * function builds each block or definition, and the finished tables are made once, on first use,
 * and then only read. Channels 0 to 11 are the leads and 12 is the rhythm.
 */
#include "LayoutsRegistro.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>
#include <map>
#include <stdexcept>

// The tests run in order of precedence. Three leads win over any record type, and the landscape
// page wins over the averages setting: 13 leads with type 1, long type 1 and averages on still
// gives LongoPaisagem. A record type other than 0 or 1 ends as Repouso. The one-lead layouts are
// not returned here; LayoutUmaDerivacao gives them.
LayoutRegistro EscolheLayout(int numeroDerivacoes, int tipoRegistro, int tipoRegistroLongo,
                             bool impressaoMedias) {
  if (numeroDerivacoes == 3)
    return impressaoMedias ? LayoutRegistro::TresDerivacoes : LayoutRegistro::TresDerivacoesSemMedias;
  if (tipoRegistro == 1) {
    if (tipoRegistroLongo == 1) return LayoutRegistro::LongoPaisagem;
    return impressaoMedias ? LayoutRegistro::Longo : LayoutRegistro::LongoSemMedias;
  }
  if (tipoRegistro == 0) return impressaoMedias ? LayoutRegistro::Curto : LayoutRegistro::CurtoSemMedias;
  return LayoutRegistro::Repouso;
}

LayoutRegistro LayoutUmaDerivacao(bool impressaoMedias) {
  return impressaoMedias ? LayoutRegistro::UmaDerivacao : LayoutRegistro::UmaDerivacaoSemMedias;
}

// Searches in order, so the first element wins if a name occurs twice; null when the block has no
// such element. The pointer leads into Elementos and is good only while that vector is unchanged.
const ElementoBloco* BlocoRegistro::Elemento(const QString& nome) const {
  for (const ElementoBloco& e : Elementos)
    if (e.Nome == nome) return &e;
  return nullptr;
}

namespace {

// The index is the channel number, and the text becomes part of element names such as
// "pLabelDIISM". Blocks and definitions both build those names from this list, so they stay in
// step when it changes; names written out in full, such as "pLabelDIICurto", do not follow.
const std::array<QString, 12> LayoutsRegistroDerivacoes = {"DI", "DII", "DIII", "AVR", "AVL", "AVF",
                                                           "V1", "V2",  "V3",   "V4",  "V5",  "V6"};

// Width, height, type and alignment keep the defaults of ElementoBloco; what needs a width uses
// LayoutsRegistroCampo.
ElementoBloco LayoutsRegistroRotulo(const QString& nome, int x, int y, int fonte = 7,
                                    const QString& texto = {}) {
  ElementoBloco e;
  e.Nome = nome;
  e.X = x;
  e.Y = y;
  e.Fonte = fonte;
  e.Texto = texto;
  return e;
}

// A label with a fixed width, needed wherever text is centred or set to the right, since the
// alignment works within that width.
ElementoBloco LayoutsRegistroCampo(const QString& nome, int x, int y, int w, int fonte, AlinhamentoElemento a,
                                   bool negrito = false) {
  ElementoBloco e = LayoutsRegistroRotulo(nome, x, y, fonte);
  e.W = w;
  e.Alinhamento = a;
  e.Negrito = negrito;
  return e;
}

ElementoBloco LayoutsRegistroForma(const QString& nome, int x, int y, int w, int h,
                                   TipoElemento tipo = TipoElemento::Forma) {
  ElementoBloco e;
  e.Nome = nome;
  e.Tipo = tipo;
  e.X = x;
  e.Y = y;
  e.W = w;
  e.H = h;
  return e;
}

// mid(6) drops the leading "pPanel", so "pPanelRegistroLongo" gives
// "pLabelSemAmostrasRegistroLongo". Block names have to begin with those six letters.
// LayoutsRegistroNova calls the same two functions, which is why the definition finds the labels
// the block made.
QString LayoutsRegistroNomeAviso(const QString& bloco) { return "pLabelSemAmostras" + bloco.mid(6); }
QString LayoutsRegistroNomeIncompleto(const QString& bloco) { return "pLabelIncompleto" + bloco.mid(6); }

// The framed note line of a block. Its right end holds the label that says a record was cut short,
// apart from every trace; the note (60 characters at most) takes the rest.
void LayoutsRegistroNota(BlocoRegistro& b, int x, int y, int w, int h = 12, int wTexto = 0, int hTexto = 0) {
  constexpr int LarguraIncompleto = 140;
  // The whole block name goes into the frame and field names, "pPanel" included:
  // "pShapeNotapPanelRegistroLongo". That keeps them apart between blocks.
  b.Elementos.push_back(LayoutsRegistroForma("pShapeNota" + b.Nome, x, y, w, h));
  // A text width or height of 0 means it is derived from the frame. For x 41 and w 446 the text is
  // 446 - 4 - 140 - 4 = 298 wide and runs from 43 to 341; the label starts at 41 + 446 - 2 - 140 =
  // 345, so 4 units stay free between them.
  ElementoBloco t = LayoutsRegistroForma("pDBTextNota" + b.Nome, x + 2, y + 2,
                                         (wTexto ? wTexto : w - 4) - LarguraIncompleto - 4, hTexto ? hTexto : h - 4,
                                         TipoElemento::TextoDados);
  t.Texto = "NOTA";
  b.Elementos.push_back(t);
  b.Elementos.push_back(LayoutsRegistroCampo(LayoutsRegistroNomeIncompleto(b.Nome), x + w - 2 - LarguraIncompleto,
                                             y + 2, LarguraIncompleto, 7, AlinhaDireita));
}

// The label that says a record has no samples, centred in a frame between its label rows.
void LayoutsRegistroAviso(BlocoRegistro& b, int x, int y, int w) {
  // Callers pass the inside of the first trace frame, 2 units in from each side: a frame at 41
  // with width 168 gives x 43 and w 164.
  b.Elementos.push_back(LayoutsRegistroCampo(LayoutsRegistroNomeAviso(b.Nome), x, y, w, 8, AlinhaCentro));
}

// One builder serves the portrait and landscape lines; just the suffix, the width and the eleven
// positions differ. x[k] belongs to the k-th element of the list, so the array and the list have
// to keep the same order. The units caption and its value may share an x, because they are stacked
// at y 0 and 5.
BlocoRegistro LayoutsRegistroLinhaDados(const QString& sufixo, int largura, const std::array<int, 11>& x) {
  BlocoRegistro b{"pPanelDadosRegistro" + sufixo, largura, 12, {}};
  b.Elementos = {LayoutsRegistroRotulo("pLabelFase" + sufixo, x[0], 4, 8),
                 LayoutsRegistroCampo("pDBTextTempo" + sufixo, x[1], 4, 25, 8, AlinhaCentro),
                 LayoutsRegistroCampo("pDBTextEstagio" + sufixo, x[2], 4, 63, 8, AlinhaCentro),
                 LayoutsRegistroRotulo("pLabelVelocidade" + sufixo, x[3], 4, 8),
                 LayoutsRegistroRotulo("pLabelFiltros" + sufixo, x[4], 4, 8),
                 LayoutsRegistroRotulo("pLabelLabelUnidades" + sufixo, x[5], 0, 7, "Unidades:"),
                 LayoutsRegistroRotulo("pLabelUnidades" + sufixo, x[6], 5),
                 LayoutsRegistroCampo("pLabelPASPAD" + sufixo, x[7], 0, 45, 11, AlinhaDireita, true),
                 LayoutsRegistroRotulo("pLabelUnidadePASPAD" + sufixo, x[8], 4),
                 LayoutsRegistroCampo("pLabelFcPasPad" + sufixo, x[9], 0, 27, 11, AlinhaDireita, true),
                 LayoutsRegistroRotulo("pLabelBpm" + sufixo, x[10], 4, 7, "bpm")};
  // Elements 1 and 2, time and stage, become data fields bound to TEMPO and ESTAGIONOME. They are
  // picked by index, so an element inserted before them would shift the binding to the wrong ones.
  b.Elementos[1].Tipo = b.Elementos[2].Tipo = TipoElemento::TextoDados;
  b.Elementos[1].Texto = "TEMPO";
  b.Elementos[2].Texto = "ESTAGIONOME";
  return b;
}

// Label tops of the six strips in a frame, about a sixth of the frame height apart. Shared by the
// portrait long blocks with and without beats.
const std::array<int, 6> LayoutsRegistroYLongo = {2, 85, 167, 249, 332, 414};

// Two column pairs, each a wide strip frame with a narrow beat frame beside it, stand above the
// rhythm row. Strips end at 491, the rhythm row fills 492 to 587, and the 12 units of the note
// line from 588 complete the height of 600.
BlocoRegistro LayoutsRegistroBlocoLongo() {
  BlocoRegistro b{"pPanelRegistroLongo", 504, 600, {}};
  auto& e = b.Elementos;
  e.push_back(LayoutsRegistroForma("pShapeCanais0a5", 41, 0, 168, 491));
  e.push_back(LayoutsRegistroForma("pShapeMedias0a5", 211, 0, 48, 491));
  e.push_back(LayoutsRegistroForma("pShapeCanais6a11", 269, 0, 168, 491));
  e.push_back(LayoutsRegistroForma("pShapeMedias6a11", 439, 0, 48, 491));
  e.push_back(LayoutsRegistroForma("pShapeCM5", 41, 492, 345, 95));
  e.push_back(LayoutsRegistroForma("pShapeSTY", 388, 492, 99, 95));
  for (int c = 0; c < 12; ++c) {
    // Channels 0 to 5 go down the left pair and 6 to 11 down the right. Channel 8, V3, gets row 8
    // % 6 = 2, so y 167 and x 272.
    const int y = LayoutsRegistroYLongo[static_cast<std::size_t>(c % 6)];
    e.push_back(LayoutsRegistroRotulo("pLabel" + LayoutsRegistroDerivacoes[static_cast<std::size_t>(c)],
                                      c < 6 ? 44 : 272, y));
    // The two value labels share the width of the beat frame: 213 to 235 and 235 to 257 inside a
    // frame from 211 to 259. They are numbered by channel, not named by lead, as the definition
    // expects.
    e.push_back(
        LayoutsRegistroCampo("pLabelST" + QString::number(c), c < 6 ? 213 : 441, y, 22, 7, AlinhaDireita));
    e.push_back(
        LayoutsRegistroCampo("pLabelAmplR" + QString::number(c), c < 6 ? 235 : 463, y, 22, 7, AlinhaDireita));
  }
  e.push_back(LayoutsRegistroRotulo("pLabelCM5", 44, 495));
  e.push_back(LayoutsRegistroRotulo("pLabelTituloSTY", 392, 495));
  e.push_back(LayoutsRegistroRotulo("pLabelTituloAmpR", 460, 495));
  // The rhythm's values are channel 12. They stand under their titles, while the leads have their
  // values at the top of each strip row.
  e.push_back(LayoutsRegistroCampo("pLabelST12", 393, 504, 22, 7, AlinhaDireita));
  e.push_back(LayoutsRegistroCampo("pLabelAmplR12", 461, 504, 22, 7, AlinhaDireita));
  LayoutsRegistroAviso(b, 43, 39, 164);
  LayoutsRegistroNota(b, 41, 588, 446);
  return b;
}

// The long layouts without beats: two frames of six strips and the rhythm row.
BlocoRegistro LayoutsRegistroBlocoSemMedias(const QString& sufixo, int largura, int altura, QRect q0,
                                            QRect q1, QRect ritmo, const std::array<int, 6>& y, int x0,
                                            int x1, QPoint rotuloRitmo) {
  BlocoRegistro b{
      sufixo == "SM" ? "pPanelRegistroLongoSM" : "pPanelRegistroLongo" + sufixo, largura, altura, {}};
  auto& e = b.Elementos;
  e.push_back(LayoutsRegistroForma("pShapeCanais0a5" + sufixo, q0.x(), q0.y(), q0.width(), q0.height()));
  e.push_back(LayoutsRegistroForma("pShapeCanais6a11" + sufixo, q1.x(), q1.y(), q1.width(), q1.height()));
  e.push_back(
      LayoutsRegistroForma("pShapeCM5" + sufixo, ritmo.x(), ritmo.y(), ritmo.width(), ritmo.height()));
  for (int c = 0; c < 12; ++c)
    e.push_back(
        LayoutsRegistroRotulo("pLabel" + LayoutsRegistroDerivacoes[static_cast<std::size_t>(c)] + sufixo,
                              c < 6 ? x0 : x1, y[static_cast<std::size_t>(c % 6)]));
  e.push_back(LayoutsRegistroRotulo("pLabelCM5" + sufixo, rotuloRitmo.x(), rotuloRitmo.y()));
  // Puts the warning halfway between the first two label rows, less half its height: rows 2 and 85
  // give 43 - 4 = 39, and the landscape rows 2 and 59 give 30 - 4 = 26.
  LayoutsRegistroAviso(b, q0.x() + 2, (y[0] + y[1]) / 2 - 4, q0.width() - 4);
  // QRect::bottom() is y + height - 1, so the 2 leaves a single free unit under the frame. A
  // rhythm row at 492 with height 95 has bottom 586 and puts the note at 588; in landscape 344 and
  // 67 give 412, and its 12 units end exactly at the block height of 424.
  LayoutsRegistroNota(b, ritmo.x(), ritmo.bottom() + 2, ritmo.width());
  return b;
}

// From left to right: a grid of averaged beats, four stacked strips, and a right column with the
// enlarged rhythm beat above a table of values. The beat grid and the table use the same order of
// leads, three to a row.
BlocoRegistro LayoutsRegistroBlocoCurto() {
  BlocoRegistro b{"pPanelRegistroCurto", 504, 300, {}};
  auto& e = b.Elementos;
  e.push_back(LayoutsRegistroForma("pShapeMediasCurto", 41, 0, 144, 287));
  e.push_back(LayoutsRegistroForma("pShapeCurto", 186, 0, 204, 287));
  e.push_back(LayoutsRegistroForma("pShapeCM5Curto", 391, 0, 96, 144));
  e.push_back(LayoutsRegistroForma("pShapeTabelaCurto", 391, 144, 96, 143));
  const std::array<int, 4> yLinha = {2, 74, 146, 218};
  const std::array<int, 3> xColuna = {44, 92, 140};
  const std::array<int, 4> yCabeca = {148, 184, 220, 256};
  const std::array<int, 4> yA = {159, 195, 232, 267};
  const std::array<int, 4> yB = {168, 204, 241, 276};
  const std::array<int, 3> xTabela = {416, 440, 464};
  for (int c = 0; c < 12; ++c) {
    const QString n = LayoutsRegistroDerivacoes[static_cast<std::size_t>(c)];
    // Row c / 3 and column c % 3 place a lead in both grids. Channel 7, V2, is row 2 and column 1:
    // its beat label is at 92, 146, and in the table its name is at 440, 220 with the values at y
    // 232 and 241.
    const auto linha = static_cast<std::size_t>(c / 3), coluna = static_cast<std::size_t>(c % 3);
    e.push_back(LayoutsRegistroRotulo("pLabel" + n + "CurtoMed", xColuna[coluna], yLinha[linha]));
    e.push_back(LayoutsRegistroCampo("pLabel" + n + "CurtoMedida", xTabela[coluna], yCabeca[linha], 20, 8,
                                     AlinhaCentro));
    e.push_back(LayoutsRegistroCampo("pLabelSTY" + n, xTabela[coluna], yA[linha], 18, 7, AlinhaDireita));
    e.push_back(LayoutsRegistroCampo("pLabelAmpR" + n, xTabela[coluna], yB[linha], 18, 7, AlinhaDireita));
  }
  // The lead in these names is only part of the identifier. The definition gives the first three
  // the channels CanalCurto0 to CanalCurto2, so the printed text need not be DII, AVF or V3.
  const std::array<QString, 4> faixas = {"pLabelDIICurto", "pLabelAVFCurto", "pLabelV3Curto",
                                         "pLabelCM5Curto"};
  for (std::size_t k = 0; k < 4; ++k) {
    e.push_back(LayoutsRegistroRotulo(faixas[k], 189, yLinha[k]));
    e.push_back(LayoutsRegistroRotulo("pLabel" + QString::number(k + 1) + "Medida1Curto", 394, yA[k]));
    e.push_back(LayoutsRegistroRotulo("pLabel" + QString::number(k + 1) + "Medida2Curto", 394, yB[k]));
  }
  e.push_back(LayoutsRegistroRotulo("pLabelCM5CurtoMed", 393, 2));
  // The speed is a fixed text, because this beat is the one trace of the layout marked Ampliado
  // and does not go by the speed of the record line.
  e.push_back(LayoutsRegistroRotulo("pLabel50mmCurto", 411, 11, 7, "50mm/s"));
  // Here the AmpR value stands above the STY value, the reverse of the table, where STY is the
  // upper row.
  e.push_back(LayoutsRegistroCampo("pLabelAmpRCM5Med", 465, 2, 18, 7, AlinhaDireita));
  e.push_back(LayoutsRegistroCampo("pLabelSTYCM5Med", 465, 10, 18, 7, AlinhaDireita));
  LayoutsRegistroAviso(b, 188, 34, 200);
  LayoutsRegistroNota(b, 41, 288, 446);
  return b;
}

// One outer frame carries the grid, and four boxes within it split the width between groups of
// three leads. The three lead rows leave the lowest quarter to the rhythm, whose label is at y
// 218.
BlocoRegistro LayoutsRegistroBlocoCurtoSM() {
  BlocoRegistro b{"pPanelRegistroCurtoSM", 504, 300, {}};
  auto& e = b.Elementos;
  e.push_back(LayoutsRegistroForma("pShapeRegistroCurtoSM", 40, 0, 439, 287));
  const std::array<QString, 4> caixas = {"pPaintBoxCanais0a2CurtoSM", "pPaintBoxCanais3a5CurtoSM",
                                         "pPaintBoxCanais6a8CurtoSM", "pPaintBoxCanais9a11CurtoSM"};
  const std::array<int, 4> x = {40, 150, 260, 370};
  const std::array<QSize, 4> tamanho = {QSize(107, 285), QSize(107, 286), QSize(107, 285), QSize(108, 285)};
  for (std::size_t k = 0; k < 4; ++k)
    e.push_back(LayoutsRegistroForma(caixas[k], x[k], 1, tamanho[k].width(), tamanho[k].height(),
                                     TipoElemento::Caixa));
  const std::array<int, 4> xRotulo = {44, 153, 263, 371};
  const std::array<int, 3> y = {2, 74, 154};
  // The group c / 3 chooses the box and c % 3 the row. Channel 10, V5, falls in the last box at
  // 371, 74; labels of that box use font 8, the others 7.
  for (int c = 0; c < 12; ++c)
    e.push_back(LayoutsRegistroRotulo(
        "pLabel" + LayoutsRegistroDerivacoes[static_cast<std::size_t>(c)] + "CurtoSM",
        xRotulo[static_cast<std::size_t>(c / 3)], y[static_cast<std::size_t>(c % 3)], c >= 9 ? 8 : 7));
  e.push_back(LayoutsRegistroRotulo("pLabelCM5CurtoSM", 45, 218));
  LayoutsRegistroAviso(b, 42, 34, 435);
  LayoutsRegistroNota(b, 40, 288, 439);
  return b;
}

BlocoRegistro LayoutsRegistroCabecalhoRepouso() {
  BlocoRegistro b{"pPanelCabecalhoRepouso", 504, 60, {}};
  ElementoBloco titulo = LayoutsRegistroCampo("pLabelTituloRepouso", 41, 21, 439, 16, AlinhaCentro);
  // LayoutsRegistroCampo sets no height, so the title's is given here.
  titulo.H = 23;
  titulo.Texto = "ECG de Repouso";
  ElementoBloco fc = LayoutsRegistroCampo("pLabelFCTituloRep", 33, 47, 25, 11, AlinhaDireita, true);
  fc.Texto = "FC";
  b.Elementos = {titulo,
                 fc,
                 LayoutsRegistroCampo("pLabelFCRep", 57, 47, 25, 11, AlinhaDireita, true),
                 LayoutsRegistroRotulo("pLabelBpmRep", 84, 51, 7, "bpm"),
                 LayoutsRegistroRotulo("pLabelFiltrosRep", 177, 51, 8),
                 LayoutsRegistroRotulo("pLabelLabelUnidadesRepouso", 316, 51, 8, "Unidades:"),
                 LayoutsRegistroRotulo("pLabelUnidadesRepouso", 354, 51, 8),
                 LayoutsRegistroRotulo("pLabelVelRep", 444, 51, 8)};
  return b;
}

BlocoRegistro LayoutsRegistroBlocoRepouso() {
  BlocoRegistro b{"pPanelRegistroRepouso", 504, 552, {}};
  auto& e = b.Elementos;
  const std::array<int, 3> x = {41, 189, 336};
  const std::array<int, 3> xRotulo = {44, 191, 338};
  // Twelve frames in four rows of three. Rows are 100 apart and frames 96 high, which leaves a gap
  // of 4. Frame names count from 1 while channels count from 0: channel 7, V2, is "pShape8rep" at
  // 189, 200.
  for (int n = 0; n < 12; ++n) {
    const auto col = static_cast<std::size_t>(n % 3);
    const int y = 100 * (n / 3);
    e.push_back(LayoutsRegistroForma("pShape" + QString::number(n + 1) + "rep", x[col], y, 144, 96));
    e.push_back(LayoutsRegistroRotulo(
        "pLabel" + LayoutsRegistroDerivacoes[static_cast<std::size_t>(n)] + "Rep", xRotulo[col], y + 2));
  }
  e.push_back(LayoutsRegistroForma("pShape13rep", 41, 400, 439, 95));
  e.push_back(LayoutsRegistroRotulo("pLabelRitmoRep", 44, 402));
  LayoutsRegistroAviso(b, 43, 40, 140);
  // A taller note than in the other blocks, so the text size is given explicitly: of the width
  // 431, 287 remain for the text after the space for the cut-short label. The frame ends at 498 +
  // 54 = 552, the block height.
  LayoutsRegistroNota(b, 41, 498, 439, 54, 431, 40);
  return b;
}

BlocoRegistro LayoutsRegistroBloco3D() {
  BlocoRegistro b{"pPanelRegistro3D", 504, 300, {}};
  auto& e = b.Elementos;
  const std::array<QString, 3> sufixo = {"CM5", "D2M", "V2M"};
  for (std::size_t k = 0; k < 3; ++k) {
    // Rows are 96 apart and 95 high, so a single unit separates the frames; three rows end at 287
    // and the note follows at 288.
    const int y = 96 * static_cast<int>(k);
    e.push_back(LayoutsRegistroForma("pShape3D" + sufixo[k], 41, y, 276, 95));
    e.push_back(LayoutsRegistroForma("pShape3D" + sufixo[k] + "Med", 318, y, 72, 95));
  }
  e.push_back(LayoutsRegistroForma("pShapeValores3D", 391, 0, 96, 287));
  const std::array<int, 3> yNome = {9, 103, 200}, yA = {31, 125, 222}, yB = {42, 136, 233},
                           yS = {53, 147, 244};
  for (std::size_t k = 0; k < 3; ++k) {
    // Two numberings meet here: the lead name label counts from 0 ("pLabel0_3Der"), while the
    // captions of measures and sensitivity count from 1 ("pLabel3D1Medida1"). LayoutsRegistroTres
    // builds the same names and has to keep both.
    const QString n = QString::number(k + 1);
    e.push_back(LayoutsRegistroRotulo("pLabel" + QString::number(k) + "_3Der", 398, yNome[k], 8));
    e.push_back(LayoutsRegistroRotulo("pLabel3D" + n + "Medida1", 414, yA[k]));
    e.push_back(LayoutsRegistroRotulo("pLabel3D" + n + "Medida2", 414, yB[k]));
    e.push_back(LayoutsRegistroRotulo("pLabelSens3D" + n, 414, yS[k], 7, "Sens.:"));
    e.push_back(LayoutsRegistroCampo("pLabel3DMedida1" + sufixo[k], 442, yA[k], 42, 7, AlinhaEsquerda));
    e.push_back(LayoutsRegistroCampo("pLabel3DMedida2" + sufixo[k], 442, yB[k], 42, 7, AlinhaEsquerda));
    e.push_back(LayoutsRegistroRotulo("pLabelSens" + sufixo[k], 442, yS[k]));
  }
  LayoutsRegistroAviso(b, 43, 40, 272);
  LayoutsRegistroNota(b, 41, 288, 446);
  return b;
}

// The same three rows without beats or values, so each strip takes the full width and carries its
// lead label inside the frame.
BlocoRegistro LayoutsRegistroBloco3DSM() {
  BlocoRegistro b{"pPanelRegistro3DSM", 504, 300, {}};
  const std::array<QString, 3> sufixo = {"CM5", "D2M", "V2M"};
  for (std::size_t k = 0; k < 3; ++k) {
    const int y = 96 * static_cast<int>(k);
    b.Elementos.push_back(LayoutsRegistroForma("pShape3D" + sufixo[k] + "SM", 41, y, 445, 95));
    b.Elementos.push_back(LayoutsRegistroRotulo("pLabel3D" + sufixo[k] + "SM", 45, y + 3));
  }
  LayoutsRegistroAviso(b, 43, 40, 441);
  LayoutsRegistroNota(b, 41, 288, 445);
  return b;
}

// A single row of 95 with the note at 96, 108 high in all. The beat frame also holds the two
// measure titles with their values below them.
BlocoRegistro LayoutsRegistroBloco1Der() {
  BlocoRegistro b{"pPanelRegistro1Der", 504, 108, {}};
  b.Elementos = {LayoutsRegistroForma("pShapeCM51Der", 41, 0, 345, 95),
                 LayoutsRegistroForma("pShapeSTY1Der", 388, 0, 99, 95),
                 LayoutsRegistroRotulo("pLabelCM51Der", 44, 3),
                 LayoutsRegistroRotulo("pLabelMedida11Der", 392, 3),
                 LayoutsRegistroRotulo("pLabelValorMedida11Der", 393, 12),
                 LayoutsRegistroRotulo("pLabelMedida21Der", 460, 3),
                 LayoutsRegistroRotulo("pLabelValorMedida21Der", 461, 12)};
  LayoutsRegistroAviso(b, 43, 40, 341);
  LayoutsRegistroNota(b, 41, 96, 446);
  return b;
}

BlocoRegistro LayoutsRegistroBloco1DerSM() {
  BlocoRegistro b{"pPanelRegistro1DerSM", 504, 108, {}};
  b.Elementos = {LayoutsRegistroForma("pShapeCM5SM1Der", 41, 0, 439, 95),
                 LayoutsRegistroRotulo("pLabelCM5SM1Der", 44, 3)};
  LayoutsRegistroAviso(b, 43, 40, 435);
  LayoutsRegistroNota(b, 41, 96, 439);
  return b;
}

// Every block that BlocoDeRegistro can return has to be in this list. Names must be unique, since
// emplace ignores a later block whose name is already in the map.
std::map<QString, BlocoRegistro> LayoutsRegistroCriaBlocos() {
  std::vector<BlocoRegistro> todos = {
      LayoutsRegistroLinhaDados("", 504, {41, 82, 117, 189, 229, 303, 303, 368, 416, 440, 469}),
      LayoutsRegistroLinhaDados("Paisagem", 712, {57, 137, 198, 277, 344, 440, 440, 527, 575, 617, 644}),
      LayoutsRegistroBlocoLongo(),
      LayoutsRegistroBlocoSemMedias("SM", 504, 600, QRect(41, 1, 217, 490), QRect(263, 1, 217, 490),
                                    QRect(41, 492, 439, 95), LayoutsRegistroYLongo, 44, 266, QPoint(44, 495)),
      LayoutsRegistroBlocoSemMedias("Paisagem", 712, 424, QRect(57, 1, 300, 342), QRect(362, 1, 300, 342),
                                    QRect(57, 344, 605, 67), {2, 59, 116, 173, 230, 287}, 60, 365,
                                    QPoint(60, 347)),
      LayoutsRegistroBlocoCurto(),
      LayoutsRegistroBlocoCurtoSM(),
      LayoutsRegistroCabecalhoRepouso(),
      LayoutsRegistroBlocoRepouso(),
      LayoutsRegistroBloco3D(),
      LayoutsRegistroBloco3DSM(),
      LayoutsRegistroBloco1Der(),
      LayoutsRegistroBloco1DerSM()};
  todos[0].Nome = "pPanelDadosRegistro";
  std::map<QString, BlocoRegistro> blocos;
  // The key is copied before the block is moved, because a pair builds its first member before its
  // second; b.Nome is therefore still intact when it is read.
  for (BlocoRegistro& b : todos) blocos.emplace(b.Nome, std::move(b));
  return blocos;
}

// Starting point of the definitions. The two warning names are derived from the block name by the
// functions the block builders use; whatever a layout does not set stays at the default of
// DefinicaoLayout.
DefinicaoLayout LayoutsRegistroNova(LayoutRegistro layout, const QString& bloco) {
  DefinicaoLayout d;
  d.Layout = layout;
  d.Bloco = bloco;
  d.AvisoSemAmostras = LayoutsRegistroNomeAviso(bloco);
  d.AvisoIncompleto = LayoutsRegistroNomeIncompleto(bloco);
  return d;
}

// Lead labels of channels 0 to 11 named "pLabel" + lead + sufixo.
void LayoutsRegistroRotulosDerivacao(DefinicaoLayout& d, const QString& sufixo,
                                     TextoRotulo texto = TextoRotulo::Derivacao) {
  // Appends to the list, so a layout that assigns Rotulos directly has to do it before this call.
  // The suffix must be the one its block used for the lead labels.
  for (int c = 0; c < 12; ++c)
    d.Rotulos.push_back(
        {"pLabel" + LayoutsRegistroDerivacoes[static_cast<std::size_t>(c)] + sufixo, texto, c});
}

// One trace of the table.
TracadoLayout LayoutsRegistroTracado(bool media, int bloco, const QString& quadro,
                                     RegraBase base = RegraBase::Calculada, int posicao = 0, int cor = -1) {
  // Callers pass cor 12 for rhythm traces and leave -1 for the leads. Coluna, Ampliado and
  // DireitaDe are not parameters; a layout that needs them sets them on the trace just added.
  TracadoLayout t;
  t.Media = media;
  t.Bloco = bloco;
  t.Quadro = quadro;
  t.Base = base;
  t.Posicao = posicao;
  t.Cor = cor;
  return t;
}

// Twelve strips, six stacked in each of two frames; the rhythm row.
void LayoutsRegistroDozeFaixas(DefinicaoLayout& d, const QString& q0, const QString& q1,
                               const QString& ritmo) {
  // The position within the frame is c % 6, so channel 7 is second from the top in q1. The rhythm
  // has a frame to itself and gets a calculated baseline rather than a sixth of the height.
  for (int c = 0; c < 12; ++c)
    d.Tracados.push_back(LayoutsRegistroTracado(false, c, c < 6 ? q0 : q1, RegraBase::Sextos, c % 6));
  d.Tracados.push_back(LayoutsRegistroTracado(false, CanalDoRitmo, ritmo, RegraBase::Calculada, 0, 12));
}

DefinicaoLayout LayoutsRegistroLongo() {
  DefinicaoLayout d = LayoutsRegistroNova(LayoutRegistro::Longo, "pPanelRegistroLongo");
  d.Medias = true;
  d.TextoUnidades = Unidades::Medidas;
  d.Grade = {"pShapeCanais0a5",  "pShapeMedias0a5", "pShapeCanais6a11",
             "pShapeMedias6a11", "pShapeCM5",       "pShapeSTY"};
  LayoutsRegistroRotulosDerivacao(d, "", TextoRotulo::DerivacaoDupla);
  d.Rotulos.push_back({"pLabelCM5", TextoRotulo::Derivacao, CanalDoRitmo});
  // Runs through 12, unlike the lead loops, because the rhythm also has a pair of values; the
  // block creates "pLabelST12" and "pLabelAmplR12" outside its own loop.
  for (int c = 0; c <= 12; ++c) {
    d.Rotulos.push_back({"pLabelST" + QString::number(c), TextoRotulo::ValorA, c});
    d.Rotulos.push_back({"pLabelAmplR" + QString::number(c), TextoRotulo::ValorB, c});
  }
  d.TituloA = "pLabelTituloSTY";
  d.TituloB = "pLabelTituloAmpR";
  LayoutsRegistroDozeFaixas(d, "pShapeCanais0a5", "pShapeCanais6a11", "pShapeCM5");
  // The beats use the same position rule as the strips, which keeps each averaged beat level with
  // the strip of its channel.
  for (int c = 0; c < 12; ++c)
    d.Tracados.push_back(LayoutsRegistroTracado(true, c, c < 6 ? "pShapeMedias0a5" : "pShapeMedias6a11",
                                                RegraBase::Sextos, c % 6));
  d.Tracados.push_back(LayoutsRegistroTracado(true, CanalDoRitmo, "pShapeSTY", RegraBase::Calculada, 0, 12));
  // The tall layouts, long and rest, name a footer block; the short, three-lead and one-lead ones
  // leave Rodape at its default.
  d.Rodape = "pPanelCopyright";
  return d;
}

DefinicaoLayout LayoutsRegistroSemMedias(LayoutRegistro l, const QString& sufixo) {
  // Has to give the same name as LayoutsRegistroBlocoSemMedias does for this suffix, or the block
  // lookup fails.
  const QString bloco = sufixo == "SM" ? "pPanelRegistroLongoSM" : "pPanelRegistroLongo" + sufixo;
  DefinicaoLayout d = LayoutsRegistroNova(l, bloco);
  // The landscape page needs its own wider data line and, further down, its own footer; everything
  // else differs from portrait only by the suffix in the names.
  if (sufixo == "Paisagem") d.Dados = LinhaDados::Paisagem;
  d.Grade = {"pShapeCanais0a5" + sufixo, "pShapeCanais6a11" + sufixo, "pShapeCM5" + sufixo};
  LayoutsRegistroRotulosDerivacao(d, sufixo);
  d.Rotulos.push_back({"pLabelCM5" + sufixo, TextoRotulo::Derivacao, CanalDoRitmo});
  LayoutsRegistroDozeFaixas(d, "pShapeCanais0a5" + sufixo, "pShapeCanais6a11" + sufixo, "pShapeCM5" + sufixo);
  d.Rodape = sufixo == "Paisagem" ? "pPanelCopyrightPaisagem" : "pPanelCopyright";
  return d;
}

DefinicaoLayout LayoutsRegistroCurto() {
  DefinicaoLayout d = LayoutsRegistroNova(LayoutRegistro::Curto, "pPanelRegistroCurto");
  d.Medias = true;
  d.TextoUnidades = Unidades::Medidas;
  // The frame of the value table is left out, so no grid is asked for behind its numbers. The
  // enlarged beat has a separate entry because its grid is treated apart from the normal one.
  d.Grade = {"pShapeMediasCurto", "pShapeCurto"};
  d.GradeAmpliada = "pShapeCM5Curto";
  // This assignment replaces the whole list, so it has to come before the calls that append. The
  // channels are symbolic, which leaves the choice of the three strips open until printing.
  d.Rotulos = {{"pLabelDIICurto", TextoRotulo::Derivacao, CanalCurto0},
               {"pLabelAVFCurto", TextoRotulo::Derivacao, CanalCurto1},
               {"pLabelV3Curto", TextoRotulo::Derivacao, CanalCurto2}};
  LayoutsRegistroRotulosDerivacao(d, "CurtoMed");
  LayoutsRegistroRotulosDerivacao(d, "CurtoMedida", TextoRotulo::Nome);
  d.Rotulos.push_back({"pLabelCM5Curto", TextoRotulo::Derivacao, CanalDoRitmo});
  d.Rotulos.push_back({"pLabelCM5CurtoMed", TextoRotulo::DerivacaoAmpliada, CanalDoRitmo});
  for (int c = 0; c < 12; ++c) {
    const QString n = LayoutsRegistroDerivacoes[static_cast<std::size_t>(c)];
    d.Rotulos.push_back({"pLabelSTY" + n, TextoRotulo::ValorA, c});
    d.Rotulos.push_back({"pLabelAmpR" + n, TextoRotulo::ValorB, c});
  }
  d.Rotulos.push_back({"pLabelSTYCM5Med", TextoRotulo::ValorA, 12});
  d.Rotulos.push_back({"pLabelAmpRCM5Med", TextoRotulo::ValorB, 12});
  d.TituloA = "pLabel1Medida1Curto";
  d.TituloB = "pLabel1Medida2Curto";
  // The titles of the first table row are the originals; rows 2 to 4 repeat them beside their own
  // values.
  for (int k = 2; k <= 4; ++k) {
    d.CopiasTituloA.push_back("pLabel" + QString::number(k) + "Medida1Curto");
    d.CopiasTituloB.push_back("pLabel" + QString::number(k) + "Medida2Curto");
  }
  const std::array<int, 4> faixas = {CanalCurto0, CanalCurto1, CanalCurto2, CanalDoRitmo};
  // The four strips share one frame, position k from the top. The rhythm comes last and is the
  // only one given colour 12.
  for (int k = 0; k < 4; ++k)
    d.Tracados.push_back(LayoutsRegistroTracado(false, faixas[static_cast<std::size_t>(k)], "pShapeCurto",
                                                RegraBase::Oitavos, k, k == 3 ? 12 : -1));
  for (int c = 0; c < 12; ++c) {
    // Position is the row and Coluna the column, the same split the block uses for the labels:
    // channel 7 goes to row 2, column 1. Coluna is set through back(), so it must follow its push
    // directly.
    d.Tracados.push_back(LayoutsRegistroTracado(true, c, "pShapeMediasCurto", RegraBase::Oitavos, c / 3));
    d.Tracados.back().Coluna = c % 3;
  }
  d.Tracados.push_back(
      LayoutsRegistroTracado(true, CanalDoRitmo, "pShapeCM5Curto", RegraBase::Calculada, 0, 12));
  d.Tracados.back().Ampliado = true;
  return d;
}

DefinicaoLayout LayoutsRegistroCurtoSM() {
  DefinicaoLayout d = LayoutsRegistroNova(LayoutRegistro::CurtoSemMedias, "pPanelRegistroCurtoSM");
  d.Grade = {"pShapeRegistroCurtoSM"};
  LayoutsRegistroRotulosDerivacao(d, "CurtoSM");
  d.Rotulos.push_back({"pLabelCM5CurtoSM", TextoRotulo::Derivacao, CanalDoRitmo});
  const std::array<QString, 4> caixas = {"pPaintBoxCanais0a2CurtoSM", "pPaintBoxCanais3a5CurtoSM",
                                         "pPaintBoxCanais6a8CurtoSM", "pPaintBoxCanais9a11CurtoSM"};
  // Each lead is drawn in its box, though the grid belongs to the outer frame alone. Positions 0
  // to 2 of the box are the lead rows.
  for (int c = 0; c < 12; ++c)
    d.Tracados.push_back(
        LayoutsRegistroTracado(false, c, caixas[static_cast<std::size_t>(c / 3)], RegraBase::Oitavos, c % 3));
  // The rhythm crosses all the boxes, so its frame is the outer one, at position 3 below the
  // leads. DireitaDe ties its right end to the last box, which ends at 370 + 108 = 478, not to the
  // frame's 479.
  d.Tracados.push_back(
      LayoutsRegistroTracado(false, CanalDoRitmo, "pShapeRegistroCurtoSM", RegraBase::Oitavos, 3, 12));
  d.Tracados.back().DireitaDe = caixas[3];
  return d;
}

DefinicaoLayout LayoutsRegistroRepouso() {
  DefinicaoLayout d = LayoutsRegistroNova(LayoutRegistro::Repouso, "pPanelRegistroRepouso");
  d.Dados = LinhaDados::Repouso;
  for (int n = 1; n <= 13; ++n) d.Grade.push_back("pShape" + QString::number(n) + "rep");
  LayoutsRegistroRotulosDerivacao(d, "Rep");
  // The rest layout uses CanalRitmoGravado for both label and trace, where the other twelve-lead
  // layouts use CanalDoRitmo; the two must stay the same here so that the name matches the curve.
  d.Rotulos.push_back({"pLabelRitmoRep", TextoRotulo::Derivacao, CanalRitmoGravado});
  for (int c = 0; c < 12; ++c)
    d.Tracados.push_back(
        LayoutsRegistroTracado(false, c, "pShape" + QString::number(c + 1) + "rep", RegraBase::Metade));
  d.Tracados.push_back(
      LayoutsRegistroTracado(false, CanalRitmoGravado, "pShape13rep", RegraBase::Calculada, 0, 12));
  d.Rodape = "pPanelCopyright";
  return d;
}

DefinicaoLayout LayoutsRegistroTres(bool medias) {
  DefinicaoLayout d =
      LayoutsRegistroNova(medias ? LayoutRegistro::TresDerivacoes : LayoutRegistro::TresDerivacoesSemMedias,
                          medias ? "pPanelRegistro3D" : "pPanelRegistro3DSM");
  d.Derivacoes = 3;
  d.Medias = medias;
  // With beats the general units label is hidden, and the measures use the label kinds
  // ValorAUnidade and ValorBUnidade in its place.
  d.TextoUnidades = medias ? Unidades::Ocultas : Unidades::MmPorMv;
  const std::array<QString, 3> sufixo = {"CM5", "D2M", "V2M"};
  // Channels for names and values, not for samples: the third row is labelled as channel 6 but its
  // trace below reads block 2, because the traces count the three leads from 0.
  const std::array<int, 3> canal = {0, 1, 6};
  for (std::size_t k = 0; k < 3; ++k) {
    const int c = canal[k];
    if (medias) {
      d.Grade.push_back("pShape3D" + sufixo[k]);
      d.Grade.push_back("pShape3D" + sufixo[k] + "Med");
      d.Rotulos.push_back({"pLabel" + QString::number(k) + "_3Der", TextoRotulo::Nome, c});
      d.Rotulos.push_back({"pLabel3DMedida1" + sufixo[k], TextoRotulo::ValorAUnidade, c});
      d.Rotulos.push_back({"pLabel3DMedida2" + sufixo[k], TextoRotulo::ValorBUnidade, c});
      d.Rotulos.push_back({"pLabelSens" + sufixo[k], TextoRotulo::Sensibilidade, c});
    } else {
      d.Grade.push_back("pShape3D" + sufixo[k] + "SM");
      d.Rotulos.push_back({"pLabel3D" + sufixo[k] + "SM", TextoRotulo::Derivacao, c});
    }
  }
  if (medias) {
    d.TituloA = "pLabel3D1Medida1";
    d.TituloB = "pLabel3D1Medida2";
    d.CopiasTituloA = {"pLabel3D2Medida1", "pLabel3D3Medida1"};
    d.CopiasTituloB = {"pLabel3D2Medida2", "pLabel3D3Medida2"};
  }
  // Adds the strips first and then, with averages, the beats. For the first lead the frame is
  // "pShape3DCM5" for the strip, "pShape3DCM5Med" for the beat and "pShape3DCM5SM" in the layout
  // without averages.
  for (int media = 0; media <= (medias ? 1 : 0); ++media)
    for (std::size_t k = 0; k < 3; ++k)
      d.Tracados.push_back(LayoutsRegistroTracado(
          media == 1, static_cast<int>(k), "pShape3D" + sufixo[k] + (medias ? (media ? "Med" : "") : "SM")));
  return d;
}

DefinicaoLayout LayoutsRegistroUma(bool medias) {
  DefinicaoLayout d =
      LayoutsRegistroNova(medias ? LayoutRegistro::UmaDerivacao : LayoutRegistro::UmaDerivacaoSemMedias,
                          medias ? "pPanelRegistro1Der" : "pPanelRegistro1DerSM");
  d.Derivacoes = 1;
  d.Medias = medias;
  d.TextoUnidades = medias ? Unidades::Medidas : Unidades::MmPorMv;
  // One local trace serves twice. Tracados stores copies, so changing t for the beat leaves the
  // strip already in the list as it was. Block, baseline rule and colour keep the defaults of
  // TracadoLayout in both.
  TracadoLayout t;
  t.Quadro = medias ? "pShapeCM51Der" : "pShapeCM5SM1Der";
  d.Grade = {t.Quadro};
  d.Rotulos = {{medias ? "pLabelCM51Der" : "pLabelCM5SM1Der", TextoRotulo::Derivacao, 0}};
  d.Tracados = {t};
  if (medias) {
    d.Grade.push_back("pShapeSTY1Der");
    d.Rotulos.push_back({"pLabelValorMedida11Der", TextoRotulo::ValorA, 0});
    d.Rotulos.push_back({"pLabelValorMedida21Der", TextoRotulo::ValorB, 0});
    d.TituloA = "pLabelMedida11Der";
    d.TituloB = "pLabelMedida21Der";
    t.Media = true;
    t.Quadro = "pShapeSTY1Der";
    d.Tracados.push_back(t);
  }
  return d;
}

// Built at the first call and kept until the program ends, so references into the map stay valid.
// C++ makes this first construction happen once even when threads meet here.
const std::map<QString, BlocoRegistro>& LayoutsRegistroBlocos() {
  static const std::map<QString, BlocoRegistro> blocos = LayoutsRegistroCriaBlocos();
  return blocos;
}

}  // namespace

// The names come in the sort order of the map, not in the order the blocks are built.
std::vector<QString> NomesBlocosRegistro() {
  std::vector<QString> nomes;
  for (const auto& [nome, bloco] : LayoutsRegistroBlocos()) nomes.push_back(nome);
  return nomes;
}

// An unknown name throws std::out_of_range with the name in the message, so a misspelt block shows
// up at once. The reference stays valid for the rest of the program.
const BlocoRegistro& BlocoDeRegistro(const QString& nome) {
  const auto& blocos = LayoutsRegistroBlocos();
  const auto i = blocos.find(nome);
  if (i == blocos.end()) throw std::out_of_range("bloco de registro desconhecido: " + nome.toStdString());
  return i->second;
}

const DefinicaoLayout& DefinicaoDoLayout(LayoutRegistro layout) {
  // The enum value is used directly as the index, so the entries have to stand in the order of
  // LayoutRegistro. A new layout needs its definition at the matching place and a larger array
  // size; a swapped pair would compile and print the wrong layout.
  static const std::array<DefinicaoLayout, 10> definicoes = {
      LayoutsRegistroLongo(),
      LayoutsRegistroSemMedias(LayoutRegistro::LongoSemMedias, "SM"),
      LayoutsRegistroSemMedias(LayoutRegistro::LongoPaisagem, "Paisagem"),
      LayoutsRegistroCurto(),
      LayoutsRegistroCurtoSM(),
      LayoutsRegistroRepouso(),
      LayoutsRegistroTres(true),
      LayoutsRegistroTres(false),
      LayoutsRegistroUma(true),
      LayoutsRegistroUma(false)};
  return definicoes[static_cast<std::size_t>(layout)];
}
