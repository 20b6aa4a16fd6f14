// The printed data and result sections: titles, computed labels, the report
// text with the signature, the records table and the conditioning programme.
#include <QTextEdit>
#include <cmath>

#include "BlocosSecoes.h"
#include "CalculadoraResultados.h"
#include "ComposicaoRelatorio.h"
#include "DBRichEditDVL.h"
#include "DataModuleTolvex.h"
#include "FrmCentralDeImpressao.h"
#include "RegrasSecoesImpressas.h"
#include "frmDialogoConfigGerais.h"
#include "frmRelatorio.h"

namespace {

// Top-level blocks whose children the section operations look up by name.
const QStringList& CentralBlocosProcurados() {
  // The order matters: a name present in two of these blocks resolves to the one listed first.
  static const QStringList blocos = {"pPanelCabecalho", "pPanelDados", "pPanelAnamnese", "pPanelIndiceVagalCardiaco",
                                     "pPanelResumoResultados", "pPanelResPrevXAval", "pPanelComportamentoPressao",
                                     "pPanelCalculos", "pPanelValoresMarcadores", "pPanelCalorimetria",
                                     "pPanelCabecalhoTabelaRegistros", "pPanelCabecalhoTabelaRegistrosPressao",
                                     "pPanelCabecalhoTabelaDadosMetabolicos",
                                     "pPanelCabecalhoTabelaDadosMetabolicosCont", "pPanelLaudoCabecalho",
                                     "pPanelCabecalhoCondFisico", "pPanelGraficos", "pPanelGraficosMetabolicos",
                                     "pPanelGraficosMetabolicosCont", "pPanelGraficoMetabolicoGrande",
                                     "pPanelRegistrosRitmo", "pPanelCabecalhoRitmo"};
  return blocos;
}

// Asks the block itself first, then descends depth-first into nested blocks in child order, so a
// control near the top wins over a deeper one of the same name. A null block simply yields
// nullptr, which lets callers pass the result of a block lookup straight in.
TControleBloco* CentralProcuraEm(TBloco* bloco, const QString& nome) {
  if (!bloco) return nullptr;
  if (TControleBloco* c = bloco->Controle(nome)) return c;
  for (const auto& filho : bloco->Controles)
    if (auto* b = dynamic_cast<TBloco*>(filho.get()))
      if (TControleBloco* c = CentralProcuraEm(b, nome)) return c;
  return nullptr;
}

// Returns the first match over the listed blocks, or nullptr. A control in a block absent from
// that list is not found, so a new top-level block has to be added there before its children can
// be reached.
TControleBloco* CentralProcura(const TpFrmRelatorio& r, const QString& nome) {
  for (const QString& b : CentralBlocosProcurados())
    if (TControleBloco* c = CentralProcuraEm(r.Bloco(b), nome)) return c;
  return nullptr;
}

// Does nothing when the block is null, the name is unknown or the control is not a label, so a
// layout may omit a label without breaking the print.
void CentralDefineTexto(TBloco* bloco, const QString& nome, const QString& texto) {
  if (auto* r = dynamic_cast<TRotuloBloco*>(bloco ? bloco->Controle(nome) : nullptr)) r->Caption = texto;
}

// A closed or empty table, a missing field and a null all read as 0, so callers cannot tell them
// from a stored 0. The label rules rely on this: they treat 0 as not known and print an empty
// text.
float CentralValor(TClientDataSet& ds, const char* campo) {
  if (!ds.Active() || ds.RecordCount() == 0) return 0;
  const TField* f = ds.FindField(campo);
  return f && !f->IsNull() ? static_cast<float>(f->AsFloat()) : 0.0f;
}

// Same fallbacks as CentralValor, with an empty string in place of 0.
QString CentralTexto(TClientDataSet& ds, const char* campo) {
  if (!ds.Active() || ds.RecordCount() == 0) return {};
  const TField* f = ds.FindField(campo);
  return f ? f->AsString() : QString();
}

}  // namespace

// The report title takes its configured colours unconditionally. The block bars are changed only
// where the configuration differs from one reference bar, pPanelTituloDadosDoAvaliado; without
// that bar they are left alone.
void TpFrmCentralDeImpressao::AplicaCoresTitulos() {
  const TpFrmDialogoConfigGerais* c = pFrmDialogoConfigGerais;
  if (!c) return;
  TpFrmRelatorio& r = Relatorio();
  if (auto* titulo = dynamic_cast<TRotuloBloco*>(CentralProcura(r, "pLabelTituloRelatorio"))) {
    titulo->Transparente = false;
    titulo->Color = static_cast<TColor>(static_cast<int>(c->BarraTitulo));
    titulo->Font.Color = static_cast<TColor>(static_cast<int>(c->FonteBarraTitulo));
  }
  auto* referencia = dynamic_cast<TBloco*>(CentralProcura(r, "pPanelTituloDadosDoAvaliado"));
  if (!referencia) return;
  const TColor fundo = static_cast<TColor>(static_cast<int>(c->BarraTituloBloco));
  const TColor fonte = static_cast<TColor>(static_cast<int>(c->FonteBarraTituloBloco));
  // Both decisions are taken before the loop, so recolouring the reference bar itself, should the
  // list contain it, cannot change the outcome for the bars after it.
  const bool mudaFundo = fundo != referencia->Color;
  const bool mudaFonte = fonte != referencia->Font.Color;
  for (const QString& nome : BarrasDeTitulo()) {
    auto* barra = dynamic_cast<TBloco*>(CentralProcura(r, nome));
    if (!barra) continue;
    if (mudaFundo) barra->Color = fundo;
    if (mudaFonte) barra->Font.Color = fonte;
  }
}

// Without a configuration dialog the names stay empty and both indices -1, so no marker is tagged.
// With names A, B, C, maximum 2 and L.A. 1, the titles become "A:", "B (L.A.):" and "C (Máximo):".
void TpFrmCentralDeImpressao::AjustaTitulosMarcadores() {
  const TpFrmDialogoConfigGerais* c = pFrmDialogoConfigGerais;
  std::array<QString, 3> nomes;
  int maximo = -1, la = -1;
  if (c) {
    for (std::size_t i = 0; i < 3; ++i) nomes[i] = c->NomeMarcador[i];
    maximo = c->MarcadorMaximo;
    la = c->MarcadorLA;
  }
  const TTitulosMarcadores t = CalculaTitulosMarcadores(nomes, maximo, la);
  TpFrmRelatorio& r = Relatorio();
  // Control names count from 1, the arrays from 0, hence the n - 1 below.
  for (int n = 1; n <= 3; ++n) {
    CentralDefineTexto(r.Bloco("pPanelValoresMarcadores"), QString("pLabelValoresMarcador%1").arg(n),
                       t.Titulos[static_cast<std::size_t>(n - 1)]);
    // Fills pLabelMarcador1, pLabelMarcadorCont1 and pLabelMarcadorGrande1, and likewise for 2 and
    // 3, with the bare name; the suffixes and the colon belong only to the titles above.
    for (const char* sufixo : {"", "Cont", "Grande"})
      if (auto* l = dynamic_cast<TRotuloBloco*>(CentralProcura(r, QString("pLabelMarcador%1%2").arg(sufixo).arg(n))))
        l->Caption = nomes[static_cast<std::size_t>(n - 1)];
  }
  // Moves a tag label to the height of its marker's name label. For marker 1, tag "LA" and suffix
  // "Cont", pLabelMarcadorContLA takes the Top of pLabelMarcadorCont2. A negative marker leaves
  // the tags where they are.
  const auto etiqueta = [&](int marcador, const char* tag) {
    if (marcador < 0) return;
    for (const char* sufixo : {"", "Cont", "Grande"}) {
      TControleBloco* alvo = CentralProcura(r, QString("pLabelMarcador%1%2").arg(sufixo).arg(marcador + 1));
      TControleBloco* marca = CentralProcura(r, QString("pLabelMarcador%1%2").arg(sufixo, tag));
      if (alvo && marca) marca->Top = alvo->Top;
    }
  };
  etiqueta(t.Maximo, "Maximo");
  etiqueta(t.LA, "LA");
}

void TpFrmCentralDeImpressao::PreparaResumoResultados() {
  TClientDataSet& e = dm_.pTableErgometrias;
  // The fallback 1 selects kilometres, since TextoDistanciaPercorrida uses miles only for 0.
  const int unidade = pFrmDialogoConfigGerais ? static_cast<int>(pFrmDialogoConfigGerais->UnidadeVelocidade) : 1;
  TBloco* b = Relatorio().Bloco("pPanelResumoResultados");
  CentralDefineTexto(b, "pLabelDistanciaPercorrida",
                     TextoDistanciaPercorrida(CentralValor(e, "DISTANCIAPERCORRIDA"), unidade));
  CentralDefineTexto(b, "pLabelAptidao",
                     TextoAptidao(CentralTexto(e, "APTIDAOCARDIORESPIRATORIA"), CentralTexto(e, "TABELA")));
}

// Reads the exam's raw values and lets CalculaRotulosPrevAval derive the labels. Each label is
// assigned even when its result is empty, so no text of a previously printed exam remains.
void TpFrmCentralDeImpressao::PreparaResPrevAval() {
  TClientDataSet& e = dm_.pTableErgometrias;
  TValoresPrevAval v;
  v.FCMAXAVAL = CentralValor(e, "FCMAXAVAL");
  v.FCMAXPREV = CentralValor(e, "FCMAXPREV");
  v.VO2RELMAXAVAL = CentralValor(e, "VO2RELMAXAVAL");
  v.VO2MAXRELPREV = CentralValor(e, "VO2MAXRELPREV");
  v.PESO = CentralValor(e, "PESO");
  v.VEMAXAVAL = CentralValor(e, "VEMAXAVAL");
  v.MVV = CentralValor(e, "MVV");
  const TRotulosPrevAval r = CalculaRotulosPrevAval(v);
  TBloco* b = Relatorio().Bloco("pPanelResPrevXAval");
  CentralDefineTexto(b, "pLabelPulsoMaxAval", r.PulsoMaxAval);
  CentralDefineTexto(b, "pLabelPulsoMaxPrev", r.PulsoMaxPrev);
  CentralDefineTexto(b, "pLabelPorcPulsoMax", r.PorcPulsoMax);
  CentralDefineTexto(b, "pLabelPorcFCMax", r.PorcFCMax);
  CentralDefineTexto(b, "pLabelPorcVO2Max", r.PorcVO2Max);
  CentralDefineTexto(b, "pLabelPorcVEMax", r.PorcVEMax);
}

void TpFrmCentralDeImpressao::PreparaValoresMarcadores() {
  TClientDataSet& e = dm_.pTableErgometrias;
  TBloco* b = Relatorio().Bloco("pPanelValoresMarcadores");
  for (int n = 1; n <= 3; ++n) {
    // The field names are kept in named byte arrays because CentralValor takes a plain pointer,
    // which must stay valid during the calls below.
    const QByteArray fc = QString("FCMARCADOR%1").arg(n).toLatin1(), vo2 = QString("VO2ABSMARCADOR%1").arg(n).toLatin1();
    const TRotulosMarcador m = CalculaRotulosMarcador(CentralValor(e, fc.constData()), CentralValor(e, "FCMAXAVAL"),
                                                      CentralValor(e, vo2.constData()),
                                                      CentralValor(e, "VO2ABSMAXAVAL"));
    CentralDefineTexto(b, QString("pLabelPorcFCMarcador%1").arg(n), m.PorcFC);
    CentralDefineTexto(b, QString("pLabelPorcVO2Marcador%1").arg(n), m.PorcVO2);
    // The time is taken as its display text, as the unit is derived from how it is shown; a closed
    // or empty table passes an empty text instead.
    const TField* tempo =
        e.Active() && e.RecordCount() > 0 ? e.FindField(QString("TEMPOMARCADOR%1").arg(n)) : nullptr;
    CentralDefineTexto(b, QString("pLabelUnidadeTempoMarcador%1").arg(n),
                       "(" + UnidadeTempoMarcador(tempo ? tempo->DisplayText() : QString()) + ")");
  }
}

void TpFrmCentralDeImpressao::MostraInclinacaoVExVCO2(bool visivel) {
  TBloco* b = Relatorio().Bloco("pPanelCalculos");
  for (const char* nome : {"pLabelInclinacaoVExVCO2", "pLabelCorrelacaoVExVCO2"})
    if (TControleBloco* c = b ? b->Controle(nome) : nullptr) c->Visible = visivel;
}

// Prints the report text over as many pages as it needs, then the signature. Each pass measures
// the text left from posicao, sizes the box, prints header and box, and puts the text in it; a
// true from Poll abandons the rest. The blocks and pPaintBoxLaudo are dereferenced untested, so
// the layout must contain them.
void TpFrmCentralDeImpressao::ImprimeLaudo() {
  TpFrmRelatorio& r = Relatorio();
  TBloco* cab = r.Bloco("pPanelLaudoCabecalho");
  TBloco* laudo = r.Bloco("pPanelLaudo");
  TBloco* aux = r.Bloco("pPanelLaudoAux");
  TBloco* fecho = r.Bloco("pPanelFechoLaudo");
  TBloco* ass = r.Bloco("pPanelAssinatura");
  const int hMin = r.AlturaPainel(aux), hCab = r.AlturaPainel(cab), hAss = r.AlturaPainel(ass),
            hFecho = r.AlturaPainel(fecho);
  r.AlturaPainel(laudo);
  TControleBloco* caixa = laudo->Controle("pPaintBoxLaudo");
  // What the block needs beyond its text area, plus 2 units of slack. With a block of 100 and a
  // box of 90 this is 12, so a text 300 high asks for a block of 312.
  const int hBorda = laudo->Height - caixa->Height + 2;
  // The lines are as long as the editor's: each line of the editor is a line of the page.
  const int largura = static_cast<int>(static_cast<float>(LarguraLinhaLaudoTwips()) * r.ResolucaoX / 1440.0f);
  const int tamanho = r.TamanhoTexto(*DBRichEdit1->document());
  // Converts a character position into percent for Poll: with 4000 characters, position 1000 gives
  // 25. An empty text gives 0 and avoids dividing by zero.
  const double porCaractere = tamanho > 0 ? 100.0 / tamanho : 0.0;
  // The box and every child in it take the new height.
  const auto altura = [laudo](int h) {
    // Adding the same difference to block and children keeps the margin behind hBorda constant.
    // Growing the block from 100 to 312 takes the box from 90 to 302.
    const int delta = h - laudo->Height;
    laudo->Height += delta;
    for (const auto& c : laudo->Controles) c->Height += delta;
  };
  int posicao = 0;
  if (Poll(0)) return;
  for (;;) {
    const int hTexto = r.AlturaRichText(DBRichEdit1, caixa->Left, caixa->Left + largura, posicao) + hBorda;
    // A page is started unless header, smallest box, signature and closing strip would all fit, so
    // the header is not left at the foot of a page with no useful room below it.
    if (r.EspacoRestante() < hCab + hMin + hAss + hFecho) r.NovaPagina();
    // If everything left fits, the box is the text plus the signature's height; otherwise it fills
    // the page down to the closing strip. With 1000 free, header 50, signature 100 and strip 20, a
    // text of 400 gives 500, while one of 900 gives 930.
    int h = r.EspacoRestante() > hCab + hTexto + hAss + hFecho ? hTexto + hAss : r.EspacoRestante() - hCab - hFecho;
    altura(std::max(h, hMin));
    r.ImprimePainel(cab);
    r.ImprimePainel(laudo);
    // Returns the position where the next page must resume, or -1 once the text is finished; the
    // next pass measures and prints from there.
    posicao = r.ImprimeRichText(DBRichEdit1, caixa->Left, caixa->Top, caixa->Left + largura,
                                caixa->Top + caixa->Height);
    if (posicao == -1) break;
    r.ImprimePainel(fecho);
    r.NovaPagina();
    composicao_->ProcessaEventos();  // a cancel clicked meanwhile is seen before the next page
    if (Poll(static_cast<int>(posicao * porCaractere))) return;
  }
  // The text is finished but the signature no longer fits: this page is closed and a header with a
  // box of minimum height is printed on the next one to carry it.
  if (r.EspacoRestante() < hAss) {
    r.ImprimePainel(fecho);
    r.NovaPagina();
    r.ImprimePainel(cab);
    altura(hMin);
    r.ImprimePainel(laudo);
  }
  auto* assinatura = dynamic_cast<TFiguraBloco*>(ass->Controle("pImageAssinatura"));
  TClientDataSet& exames = dm_.pTableExames;
  // A signature image needs a responsible person's id and at least a CRM or a name in the exam.
  const bool temResponsavel = CentralValor(exames, "ID_RESPONSAVEL") != 0 &&
                              (!CentralTexto(exames, "CRM").isEmpty() || !CentralTexto(exames, "RESPONSAVEL").isEmpty());
  TClientDataSet& resp = dm_.pTableResponsaveis;
  if (assinatura) {
    // Cleared first so that an image from an earlier print is not reused when this exam has none.
    // The image comes from the row pTableResponsaveis stands on; no lookup is made here.
    assinatura->Imagem = QImage();
    if (temResponsavel && resp.Active() && resp.RecordCount() > 0)
      assinatura->Imagem = QImage::fromData(resp.FieldByName("ASSINATURA").AsBytes());
  }
  r.ImprimePainel(ass);
  Poll(100);
}

// Measures header, table and closing strip together before printing any of them, so that they move
// to a new page as a whole. A class other than 1 or 2 prints the lowest table, as
// TabelaCondicionamento decides.
void TpFrmCentralDeImpressao::ImprimeCondicionamento(int classe) {
  TpFrmRelatorio& r = Relatorio();
  const TTabelaCondicionamento& t = TabelaCondicionamento(classe);
  TBloco* cab = r.Bloco("pPanelCabecalhoCondFisico");
  TBloco* tabela = r.Bloco(t.Bloco);
  TBloco* fecho = r.Bloco("pPanelFechoCondFisico");
  CentralDefineTexto(cab, "pLabelCapacidadeRespiratoria", QString::fromUtf8(t.Capacidade));
  if (r.EspacoRestante() < r.AlturaPainel(cab) + r.AlturaPainel(tabela) + r.AlturaPainel(fecho)) r.ForcaNovaPagina();
  r.ImprimePainel(cab);
  r.ImprimePainel(tabela);
  r.ImprimePainel(fecho);
}

// Reuses the single linha block for every record, refilling its labels before each print. fecho
// may be null and then counts as height 0. A closed table prints the header alone, and so does an
// empty one, as the closing strip is printed only from within the loop.
void TpFrmCentralDeImpressao::ImprimeTabelaRegistros(TBloco* cabecalho, TBloco* linha, TBloco* fecho) {
  TpFrmRelatorio& r = Relatorio();
  const int unidade = pFrmDialogoConfigGerais ? static_cast<int>(pFrmDialogoConfigGerais->UnidadeAmplitude) : 0;
  for (const char* nome : {"pLabelTabRegistrosmV1", "pLabelTabRegistrosmV2", "pLabelTabRegistrosmV3"})
    CentralDefineTexto(cabecalho, nome, UnidadeTabelaRegistros(unidade));
  TClientDataSet& ds = *registros_;
  const int hc = r.AlturaPainel(cabecalho), hl = r.AlturaPainel(linha), hf = fecho ? r.AlturaPainel(fecho) : 0;
  // Keeps the header together with at least one row and the closing strip.
  if (r.EspacoRestante() < hc + hl + hf) r.ForcaNovaPagina();
  r.ImprimePainel(cabecalho);
  if (!ds.Active()) return;
  ds.First();
  // Counts the rows still to print; reaching 0 tells the loop that the last row is out and the
  // table can be closed.
  int n = ds.RecordCount();
  bool paginaNova = false;
  // A value not measured leaves its cell empty.
  const auto valor = [&](const char* campo) {
    const TField& f = ds.FieldByName(campo);
    return f.IsNull() ? QString() : TextoValorTabelaRegistros(f.AsFloat(), unidade);
  };
  while (!ds.Eof()) {
    // The closing strip's height stays reserved below each row, so it still fits when the page or
    // table ends. With rows of 20 and a strip of 10, more than 30 must be free.
    if (hl + hf < r.EspacoRestante()) {
      CentralDefineTexto(linha, "pLabelTabelaRegistrosPTJ", valor("NIVELPTJRITMO"));
      CentralDefineTexto(linha, "pLabelTabelaRegistrosSTY", valor("NIVELSTRITMO"));
      CentralDefineTexto(linha, "pLabelTabelaRegistrosAmpR", valor("AMPLRRITMO"));
      r.ImprimePainel(linha);
      ds.Next();
      --n;
    } else if (paginaNova) {
      // Not even a fresh page holds the row: it runs past the limit.
      r.ImprimePainel(linha);
      ds.Next();
      --n;
    } else {
      if (fecho) r.ImprimePainel(fecho);
      r.ForcaNovaPagina();
      r.ImprimePainel(cabecalho);
      // Remembers that the page was just opened for this row. If the row still does not fit, the
      // branch above prints it anyway; without the flag the loop would open pages forever.
      paginaNova = true;
      // Retries the same record, as ds.Next() has not run, and skips the reset of paginaNova
      // below.
      continue;
    }
    paginaNova = false;
    if (n == 0 && fecho) r.ImprimePainel(fecho);
  }
}
