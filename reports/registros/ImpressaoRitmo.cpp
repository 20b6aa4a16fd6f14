/*
 * Prints the rhythm of an exam, compressed or at 25 mm/s, and the records cut from it, on blocks
 * of the report page. CriaBlocosRitmo has to run first, because the print methods find the blocks
 * and their controls by name. Each print method sets the headers, then for each line or strip
 * fills the labels, prints the block and draws the trace over it; at the end it forces a new page.
 * An empty range or dataset returns before the headers are touched.
 */
#include "ImpressaoRitmo.h"

#include "TClientDataSet.h"
#include "TField.h"
#include "TRitmo.h"
#include "frmRelatorio.h"

void CriaBlocosRitmo(TpFrmRelatorio& relatorio, TDataSource* pacientes, TDataSource* registrosRitmo) {
  TBloco* c = relatorio.NovoBloco("Ritmo", "pPanelCabecalhoRitmo", 504, 30);
  c->Rotulo("pLabelNascRitmo", 41, 2, 30, 10, "Nasc.:", 8);
  c->TextoBD("pDBTextNascRitmo", 72, 2, 60, 10, pacientes, "DATANASCIMENTO", 8);
  c->Rotulo("pLabelVelRitmo", 380, 2, 22, 10, "Vel.:", 8);
  c->Rotulo("pLabelVelocidadeRitmo", 404, 2, 60, 10, "", 8);
  auto* titulo = c->Adiciona<TBloco>("pPanelTituloRitmo", 41, 14, 441, 14);
  titulo->Color = CorBarraDeTitulo;
  titulo->Font.Height = 9;
  titulo->Font.Bold = true;

  TBloco* r = relatorio.NovoBloco("Ritmo", "pPanelRitmo", 504, 49);
  // The frame is four separate one-pixel shapes, not one rectangle, so that ImprimeRitmoComprimido
  // can hide the top or bottom edge of a line while the sides stay.
  auto linha = [](TBloco* b, const QString& nome, int x, int y, int w, int h) {
    auto* f = b->Adiciona<TFormaBloco>(nome, x, y, w, h);
    f->Brush.Style = bsClear;
    return f;
  };
  linha(r, "pShapeRitmoTopo", 41, 0, 441, 1);
  linha(r, "pShapeRitmoBotton", 41, 48, 441, 1);
  linha(r, "pShapeRitmoEsquerda", 41, 0, 1, 49);
  linha(r, "pShapeRitmoDireita", 481, 0, 1, 49);
  // The three labels start empty at the same place; ImprimeRitmoComprimido sets their text and
  // position for each line.
  r->Rotulo("pLabelBlocoRitmo", 43, 2, 0, 8, "", 6);
  r->Rotulo("pLabelBlocoRitmo2", 43, 2, 0, 8, "", 6);
  r->Rotulo("pLabelBlocoRitmo3", 43, 2, 0, 8, "", 6);

  TBloco* g = relatorio.NovoBloco("Ritmo", "pPanelRegistroRitmo", 504, 98);
  auto* quadro = g->Adiciona<TFormaBloco>("pShapeRegistroRitmo", 41, 1, 441, 96);
  quadro->Pen.Width = 2;
  quadro->Brush.Style = bsClear;
  g->Rotulo("pLabeDadosRegistroRitmo", 45, 3, 0, 9, "", 7);
  g->TextoBD("pDBTextNotaRegistroRitmo", 250, 3, 228, 9, registrosRitmo, "NOTA", 7);
}

std::unique_ptr<TRitmoOffLine> AbreRitmoImpressao(const TRitmoOnLine* gravador, int linhasRitmo) {
  // A null recorder and one without strips both fall through to the database rows.
  if (gravador && gravador->NumeroRegistros > 0)
    return std::make_unique<TRitmoOffLine>(gravador->GetHandle(), gravador->NumeroRegistros);
  return std::make_unique<TRitmoOffLine>(linhasRitmo);
}

ImpressaoRitmo::ImpressaoRitmo(TpFrmRelatorio& relatorio) : relatorio_(relatorio) {}

// The captions belong to the shared header block, so they have to be set before the first block of
// a section is printed. With no page footer set, the print methods print pPanelCopyright
// themselves.
void ImpressaoRitmo::Cabecalhos(const QString& titulo, const QString& velocidade) {
  relatorio_.Cabecalho1 = relatorio_.Bloco("pPanelDadosBasicos");
  relatorio_.Cabecalho2 = relatorio_.Bloco("pPanelCabecalhoRitmo");
  relatorio_.Rodape = nullptr;
  TBloco* c = relatorio_.Cabecalho2;
  if (auto* v = dynamic_cast<TRotuloBloco*>(c->Controle("pLabelVelocidadeRitmo"))) v->Caption = velocidade;
  if (auto* t = dynamic_cast<TBloco*>(c->Controle("pPanelTituloRitmo"))) t->Caption = titulo;
}

void ImpressaoRitmo::Caneta() {
  if (TCanvas* c = relatorio_.CanvasPagina())
    c->Pen.Width = relatorio_.ModoImagemAtivo ? 2 : EspessuraTracado;
}

// Works on a copy, so Escala keeps its own vertical resolution and the page's is read afresh at
// each call.
EscalaTracado ImpressaoRitmo::EscalaPagina() const {
  EscalaTracado e = Escala;
  e.PixelsPorCmY = relatorio_.PixelsPorCmY;
  return e;
}

void ImpressaoRitmo::ImprimeRitmoComprimido(const LeitorFaixaRitmo& leitor, int faixas, bool inteiro,
                                            int bandeiraInicio, int bandeiraFim) {
  // Sample positions count over the whole rhythm: 3 strips of 4400 samples give the range 0 to
  // 13200. Each printed line takes 2 * S of them, 8800 here.
  const int total = faixas * S;
  const FaixaAmostras faixa =
      inteiro ? FaixaAmostras{0, total} : TrechoDasBandeiras(bandeiraInicio, bandeiraFim, total);
  const int linhas = LinhasRitmoComprimido(faixa.Fim - faixa.Inicio, S);
  if (linhas < 1) return;
  Cabecalhos(QString::fromUtf8(inteiro ? "Traçado de Ritmo" : "Trecho do Traçado de Ritmo"), "12,5 mm/s");
  TBloco* bloco = relatorio_.Bloco("pPanelRitmo");
  relatorio_.AlturaPainel(bloco);
  TControleBloco* topo = bloco->Controle("pShapeRitmoTopo");
  TControleBloco* base = bloco->Controle("pShapeRitmoBotton");
  std::array<TRotuloBloco*, 3> rotulos{};
  const char* nomes[] = {"pLabelBlocoRitmo", "pLabelBlocoRitmo2", "pLabelBlocoRitmo3"};
  for (std::size_t j = 0; j < 3; ++j) rotulos[j] = dynamic_cast<TRotuloBloco*>(bloco->Controle(nomes[j]));
  const int x1 = rotulos[0]->Left;
  // -300 is no channel index, so the first line has no earlier channel to match. The loop does not
  // move p itself; LeTrechoRitmo has to carry the read position from line to line.
  int ultimaFase = -300, ultimoCanal = -300, p = faixa.Inicio;
  std::vector<std::int16_t> buffer;
  PosicaoRotulosRitmo pos;
  pos.X1 = x1;
  pos.DireitaSeparador = topo->Left + topo->Width;
  pos.ResolucaoX = relatorio_.ResolucaoX;
  pos.Taxa = Taxa;
  const TFont fonte = rotulos[0]->Font;
  // Measures with the label's own font on the page canvas, so label positions fit the printed
  // text. Without a canvas the width is 0. The canvas keeps this font afterwards.
  pos.Largura = [this, fonte](const QString& t) {
    TCanvas* c = relatorio_.CanvasPagina();
    if (!c) return 0;
    c->Font = fonte;
    return c->TextWidth(t);
  };
  for (int i = 0; i < linhas; ++i) {
    // With 4 lines the progress runs 25, 50, 75, 100. Cancelling leaves the loop, but the page
    // already begun is still closed after it.
    if (Cancelado((i * 100 + 100) / linhas)) break;
    const PlanoLinhaRitmo plano = PlanoLinha(i, linhas);
    // The edges have to be shown or hidden before the block is printed, and a new page has to
    // start before its first line.
    topo->Visible = plano.SeparadorTopo;
    base->Visible = plano.SeparadorBase;
    if (plano.NovaPagina) relatorio_.ForcaNovaPagina();
    const TrechoRitmoLido trecho =
        LeTrechoRitmo(leitor, S, p, faixa.Fim, 2 * S, buffer, Escala.ValorSemDados);
    const RotulosLinhaRitmo r = MontaRotulosLinha(trecho, ultimaFase, ultimoCanal, Nomes, pos);
    for (std::size_t j = 0; j < 3; ++j) {
      rotulos[j]->Caption = r.Texto[j];
      // An empty label goes back to the starting position, so no offset from an earlier line stays
      // behind.
      rotulos[j]->Left = r.Texto[j].isEmpty() ? x1 : r.X[j];
    }
    relatorio_.ImprimePainel(bloco);
    Caneta();
    // The baseline is half the frame height plus one label height, which keeps the trace below the
    // text: with the unscaled sizes, 48 / 2 + 8 = 32. The buffer has to hold 2 * S samples, on a
    // short last line too.
    relatorio_.DesenhaTracado(topo->Left, topo->Top, topo->Left + topo->Width, base->Top,
                              (base->Top - topo->Top) / 2 + rotulos[0]->Height, buffer.data(), 2 * S, clBlack,
                              12.5f, 5);
    if (plano.Rodape) relatorio_.ImprimePainel(relatorio_.pPanelCopyright);
  }
  relatorio_.ForcaNovaPagina();
}

void ImpressaoRitmo::ImprimeTrechoRitmoNormal(const LeitorFaixaRitmo& leitor, int faixas, int bandeiraInicio,
                                              int bandeiraFim) {
  const FaixaAmostras faixa = TrechoDasBandeiras(bandeiraInicio, bandeiraFim, faixas * S);
  const int blocos = BlocosTrechoNormal(faixa.Inicio, faixa.Fim, S);
  if (blocos < 1) return;
  Cabecalhos(QString::fromUtf8("Trecho do Traçado de Ritmo"), "25 mm/s");
  TBloco* bloco = relatorio_.Bloco("pPanelRegistroRitmo");
  auto* dados = dynamic_cast<TRotuloBloco*>(bloco->Controle("pLabeDadosRegistroRitmo"));
  TControleBloco* nota = bloco->Controle("pDBTextNotaRegistroRitmo");
  // The note field shows the current row of the records dataset, which has nothing to do with an
  // excerpt taken straight from the rhythm.
  nota->Visible = false;
  int p = faixa.Inicio;
  std::vector<std::int16_t> buffer;
  for (int i = 0; i < blocos; ++i) {
    if (Cancelado((i + 1) * 100 / blocos)) break;
    const TrechoRitmoLido trecho = LeTrechoRitmo(leitor, S, p, faixa.Fim, S, buffer, Escala.ValorSemDados);
    dados->Caption = TextoBlocoTrecho(trecho, Nomes);
    relatorio_.ImprimePainel(bloco);
    const TControleBloco* q = bloco->Controle("pShapeRegistroRitmo");
    // The frame is read after the block is printed, and the grid is drawn before the trace so that
    // the trace lies on top.
    const int direita = q->Left + q->Width, fundo = q->Top + q->Height;
    relatorio_.DesenhaGrade(q->Left, q->Top, direita, fundo);
    Caneta();
    // The sensitivity 10 goes into both the baseline and the trace; the two have to agree.
    const int linhaBase =
        CalculaLinhaDeBase(buffer.data(), S, 10, q->Left, q->Top, direita, fundo, EscalaPagina());
    relatorio_.DesenhaTracado(q->Left, q->Top, direita, fundo, linhaBase, buffer.data(), S, clBlack, 25.0f,
                              10);
  }
  // The same block prints the cut records, whose note must show again. A cancelled loop also gets
  // here.
  nota->Visible = true;
  relatorio_.ImprimePainel(relatorio_.pPanelCopyright);
  relatorio_.ForcaNovaPagina();
  Cancelado(100);
}

void ImpressaoRitmo::ImprimeRegistrosRitmo(TClientDataSet& registrosRitmo) {
  const int linhas = registrosRitmo.RecordCount();
  if (linhas < 1) return;
  Cabecalhos(QString::fromUtf8("Trecho do Traçado de Ritmo"), "25 mm/s");
  TBloco* bloco = relatorio_.Bloco("pPanelRegistroRitmo");
  auto* dados = dynamic_cast<TRotuloBloco*>(bloco->Controle("pLabeDadosRegistroRitmo"));
  int indice = 0;
  // The note field is bound to the dataset, so each block has to be printed while its row is
  // current. The loop leaves the cursor at the end.
  for (registrosRitmo.First(); !registrosRitmo.Eof(); registrosRitmo.Next(), ++indice) {
    Cancelado(indice * 100 / linhas);
    auto campo = [&](const char* nome) { return registrosRitmo.FieldByName(nome).AsInteger(); };
    const int sensibilidade = campo("SENSIBILIDADE");
    // CanalRitmoValido gets the count 13 because its result indexes Nomes, which has channels 0 to
    // 12.
    dados->Caption = TextoRegistroRitmo(
        campo("FASE"), campo("MINUTOS"), campo("SEGUNDOS"),
        Nomes[static_cast<std::size_t>(CanalRitmoValido(campo("CANALRITMO"), 13))], sensibilidade,
        campo("FC"), campo("FILTROMUSCULAR") != 0, campo("FILTRO60HZ") != 0);
    const std::vector<std::int16_t> amostras =
        LeBlocos(registrosRitmo.FieldByName("AMOSTRA").AsBytes(), 1, S, Escala.ValorSemDados);
    relatorio_.ImprimePainel(bloco);
    const TControleBloco* q = bloco->Controle("pShapeRegistroRitmo");
    const int direita = q->Left + q->Width, fundo = q->Top + q->Height;
    relatorio_.DesenhaGrade(q->Left, q->Top, direita, fundo);
    Caneta();
    // Here the sensitivity comes from the row, not a fixed 10, and is the same for baseline, trace
    // and text.
    const int linhaBase = CalculaLinhaDeBase(amostras.data(), S, sensibilidade, q->Left, q->Top, direita,
                                             fundo, EscalaPagina());
    relatorio_.DesenhaTracado(q->Left, q->Top, direita, fundo, linhaBase, amostras.data(), S, clBlack, 25.0f,
                              sensibilidade);
  }
  relatorio_.ImprimePainel(relatorio_.pPanelCopyright);
  relatorio_.ForcaNovaPagina();
  Cancelado(100);
}
