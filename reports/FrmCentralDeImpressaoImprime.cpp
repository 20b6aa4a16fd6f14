// The print job: sections in their fixed order, page headers, orientation and
// the record loops.
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <utility>

#include "BlocosSecoes.h"
#include "ComposicaoRelatorio.h"
#include "ImpressaoRitmo.h"
#include "TRitmo.h"
#include "TrabalhoSaida.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "FrmCentralDeImpressao.h"
#include "Impressoras.h"
#include "TDataSource.h"
#include "PaginacaoRegistros.h"
#include "PaginasGraficos.h"
#include "RegrasSecoesImpressas.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "frmDialogoConfigGerais.h"
#include "frmRelatorio.h"

namespace {

// Every miss gives 0: a closed or empty table, an unknown field or a null. Callers cannot tell
// these from a stored 0, so a record whose IMPRIME is null counts as not marked for printing.
int ImprimeInteiro(TClientDataSet& ds, const char* campo) {
  if (!ds.Active() || ds.RecordCount() == 0) return 0;
  const TField* f = ds.FindField(campo);
  return f && !f->IsNull() ? f->AsInteger() : 0;
}

// Tells the pagination how much room a record takes. A layout outside these four counts as not
// being half a page.
bool ImprimeMeiaPagina(LayoutRegistro l) {
  return l == LayoutRegistro::Curto || l == LayoutRegistro::CurtoSemMedias || l == LayoutRegistro::TresDerivacoes ||
         l == LayoutRegistro::TresDerivacoesSemMedias;
}

// Averages are printed by default while the settings dialog does not exist.
bool ImprimeMedias() { return !pFrmDialogoConfigGerais || pFrmDialogoConfigGerais->ImpressaoMedias; }

}  // namespace

TBloco* TpFrmCentralDeImpressao::Bloco(const char* nome) const { return Relatorio().Bloco(nome); }

// The page limit counts in image mode alone; a printer job is not stopped by it.
bool TpFrmCentralDeImpressao::PaginasEsgotadas() const {
  return Relatorio().ModoImagemAtivo && Relatorio().LimitePaginasExcedido;
}

// Each mode has its own reason to stop: the page limit for images, a recorded failure for the
// printer.
bool TpFrmCentralDeImpressao::Interrompido() const {
  return PaginasEsgotadas() || (!Relatorio().ModoImagemAtivo && !Relatorio().FalhaImpressao.isEmpty());
}

// The progress goes first, so the bar moves even when the pages have run out. True means stop,
// whether it came from the progress call or from an interrupted job.
bool TpFrmCentralDeImpressao::Poll(int porcento) { return AtualizaProgresso(porcento) || Interrompido(); }

void TpFrmCentralDeImpressao::Cabecalhos(const char* c1, const char* c2) {
  TpFrmRelatorio& r = Relatorio();
  r.Cabecalho1 = c1 ? r.Bloco(c1) : nullptr;
  r.Cabecalho2 = c2 ? r.Bloco(c2) : nullptr;
  r.Rodape = nullptr;
}

void TpFrmCentralDeImpressao::Secao(const QString& titulo) { pLabelRelatorio->setText(titulo); }

void TpFrmCentralDeImpressao::Rodape() { Relatorio().ImprimePainel(Relatorio().pPanelCopyright); }

// Both conditions matter: orientacao starts as Retrato before any document exists, so testing it
// alone would leave the first portrait record without a document. After a landscape record the
// open document is closed first, then the orientation changes and a new document starts under the
// job's title.
void TpFrmCentralDeImpressao::InicioRetrato(EstadoJob& job) {
  if (job.documentoIniciado && job.orientacao == Orientacao::Retrato) return;
  TpFrmRelatorio& r = Relatorio();
  r.FinalizaDocumento();
  AjustaOrientacao(false);
  r.IniciaDocumento(job.titulo);
  job.documentoIniciado = true;
  job.orientacao = Orientacao::Retrato;
}

// True means cancelled. A number the cursor cannot find returns false, so that record is skipped
// and the job goes on.
bool TpFrmCentralDeImpressao::ImprimeRegistroNoLayout(int layout, int numero) {
  if (!registros_->Locate("NUMEROREGISTRO", numero)) return false;
  const RegistroImpressao reg = LeRegistroImpressao(*registros_, NumeroDerivacoesImpressao);
  const OpcoesRegistro o = pFrmDialogoConfigGerais ? OpcoesDoRegistro(*pFrmDialogoConfigGerais) : OpcoesRegistro{};
  // Without a sampling instance the record is laid out with 2200 * 2 = 4400 and 240 * 2 = 480
  // samples; an existing instance replaces both.
  int s = 2200 * 2, m = 240 * 2;
  if (TValoresProporcionaisAAmostragem::Existe()) {
    s = TValoresProporcionaisAAmostragem::PegaInstancia()->PegaAmostrasRegistro();
    m = TValoresProporcionaisAAmostragem::PegaInstancia()->PegaAmostrasMedia();
  }
  // ImprimeRegistro answers true to go on, while the methods here answer true to stop, hence the
  // negation.
  return !ImprimeRegistro(static_cast<LayoutRegistro>(layout), reg, o, s, m, *composicao_);
}

// A record of loop A or B: its layout, the document made right, the record.
bool TpFrmCentralDeImpressao::ImprimeRegistroAtual(EstadoJob& job, TPaginacaoRegistros& paginacao, int numero) {
  TpFrmRelatorio& r = Relatorio();
  // The cursor has to stand on the record before its TIPOREGISTRO is read for the layout.
  if (!registros_->Locate("NUMEROREGISTRO", numero)) return false;
  const int tipoLongo = pFrmDialogoConfigGerais ? static_cast<int>(pFrmDialogoConfigGerais->TipoRegistroLongo) : 0;
  const LayoutRegistro layout = EscolheLayout(NumeroDerivacoesImpressao,
                                              ImprimeInteiro(*registros_, "TIPOREGISTRO"), tipoLongo,
                                              ImprimeMedias());
  const bool meia = ImprimeMeiaPagina(layout);
  // The footer and page break asked for here finish the page of the records before this one, so
  // they come before a change of orientation that would close that document.
  const TAcoesPagina antes = paginacao.Antes(meia);
  if (antes.Rodape) Rodape();
  if (antes.NovaPagina) r.ForcaNovaPagina();
  if (layout == LayoutRegistro::LongoPaisagem) {
    r.Cabecalho1 = r.Bloco("pPanelDadosBasicosPaisagem");
    // A landscape record opens a document only when none is open in landscape. The sequence
    // portrait, landscape, landscape, portrait thus makes three documents, with the two landscape
    // records sharing one.
    if (!job.documentoIniciado || job.orientacao == Orientacao::Retrato) {
      r.FinalizaDocumento();
      AjustaOrientacao(true);
      r.IniciaDocumento("Registro Longo Paisagem");
      job.documentoIniciado = true;
      job.orientacao = Orientacao::Paisagem;
    }
  } else {
    r.Cabecalho1 = r.Bloco("pPanelDadosBasicos");
    InicioRetrato(job);
  }
  // On a cancel the pagination's closing step is passed over, so no footer or page break follows.
  if (ImprimeRegistroNoLayout(static_cast<int>(layout), numero)) return true;
  const TAcoesPagina depois = paginacao.Depois(meia);
  if (depois.Rodape) Rodape();
  if (depois.NovaPagina) r.ForcaNovaPagina();
  // The footer or the page break just made may have met the page limit or a printer failure, so
  // this is asked again before the next record.
  return Interrompido();
}

// The first flag set wins, in the order current, on-line batch, pair, all; with none set the list
// is empty. Apart from the current record, a branch only places the cursor, and the shared loop at
// the end collects from there to the last row.
std::vector<int> TpFrmCentralDeImpressao::EscolheRegistros(const TSecoesDaImpressao& s, int registrosOnLine) const {
  std::vector<int> numeros;
  // The current record is the table's: one still being written is not stored yet.
  if (s.RegAtual) {
    const TClientDataSet& tabela = dm_.pTableRegistros;
    if (tabela.Active() && tabela.State() == TDataSetState::dsBrowse && tabela.RecordCount() > 0)
      numeros.push_back(tabela.FieldByName("NUMEROREGISTRO").AsInteger());
    return numeros;
  }
  const std::unique_ptr<TClientDataSet> cursor = CursorDoExame(dm_.pTableRegistros);
  TClientDataSet& reg = *cursor;
  if (!reg.Active() || reg.RecordCount() == 0) return numeros;
  if (s.RegOnLine1) {
    reg.Last();
    // With records 1 to 10 and registrosOnLine 3, the cursor goes from 10 back by 2 to 8, and the
    // list becomes 8, 9, 10.
    reg.MoveBy(-(registrosOnLine - 1));
  } else if (s.RegOnLinePar) {
    reg.Last();
    // One step back from the last row gives the pair: with records 1 to 5 the list is 4, 5.
    reg.Prior();
  } else if (s.RegTodos) {
    reg.First();
  } else {
    return numeros;
  }
  for (; !reg.Eof(); reg.Next()) numeros.push_back(ImprimeInteiro(reg, "NUMEROREGISTRO"));
  return numeros;
}

// Serves the current, pair and all sections, which differ only in the numbers already held in
// job.registros. True stops the job; an empty table returns false before a heading is set or a
// page is forced.
bool TpFrmCentralDeImpressao::LoopRegistrosA(EstadoJob& job) {
  const TSecoesDaImpressao& s = job.secoes;
  TpFrmRelatorio& r = Relatorio();
  TClientDataSet& reg = *registros_;
  if (!reg.Active() || reg.RecordCount() == 0) return false;
  Secao("Registros");
  Cabecalhos("pPanelDadosBasicos", nullptr);
  r.ForcaNovaPagina();
  TPaginacaoRegistros paginacao;
  bool parar = false;
  for (std::size_t i = 0; i < job.registros.size() && !parar; ++i) {
    // The numbers may have been fixed well before this job began, so one that is no longer found
    // is passed over.
    if (!reg.Locate("NUMEROREGISTRO", job.registros[i])) continue;
    // A record with IMPRIME 0 is left out on the printer, unless it was asked for as the current
    // record. In image mode it is shown too, except during an export, which follows the printer's
    // rule.
    const bool imprime = ImprimeInteiro(reg, "IMPRIME") != 0 || s.RegAtual || (r.ModoImagemAtivo && !Exportacao);
    if (imprime) parar = ImprimeRegistroAtual(job, paginacao, job.registros[i]);
  }
  if (!parar) {
    // Closes the last page, which may be only partly filled; the mode decides whether a page break
    // is wanted after it. A stopped job skips this.
    const TAcoesPagina fim = paginacao.Fim(r.ModoImagemAtivo);
    if (fim.Rodape) Rodape();
    if (fim.NovaPagina) r.ForcaNovaPagina();
  }
  return parar;
}

// Prints the marked records from the job's own copy of the selection, so marks changed while the
// job runs do not alter it.
bool TpFrmCentralDeImpressao::LoopRegistrosB(EstadoJob& job) {
  TpFrmRelatorio& r = Relatorio();
  TClientDataSet& reg = *registros_;
  if (!reg.Active() || reg.RecordCount() == 0) return false;
  Secao("Registros");
  Cabecalhos("pPanelDadosBasicos", nullptr);
  r.ForcaNovaPagina();
  TPaginacaoRegistros paginacao;
  bool parar = false;
  // ImprimeRegistroAtual moves this same cursor with Locate, but to the number of the row the loop
  // stands on, so Next() goes on from the right place. Code that leaves the cursor elsewhere would
  // break this walk.
  for (reg.First(); !reg.Eof() && !parar; reg.Next())
    if (job.selecao.Valor(ImprimeInteiro(reg, "NUMEROREGISTRO") - 1) != 0)
      parar = ImprimeRegistroAtual(job, paginacao, ImprimeInteiro(reg, "NUMEROREGISTRO"));
  if (!parar) {
    const TAcoesPagina fim = paginacao.Fim(r.ModoImagemAtivo);
    if (fim.Rodape) Rodape();
    if (fim.NovaPagina) r.ForcaNovaPagina();
  }
  return parar;
}

// Unlike the two loops above, the batch uses one layout for all its records and neither opens
// documents nor changes orientation. A portrait document must therefore be ready before the call.
bool TpFrmCentralDeImpressao::LoteUmaDerivacao(const EstadoJob& job, bool selecionados) {
  TpFrmRelatorio& r = Relatorio();
  TClientDataSet& reg = *registros_;
  Secao("Registros");
  if (!reg.Active() || reg.RecordCount() == 0) return false;
  Cabecalhos("pPanelDadosBasicos", nullptr);
  r.ForcaNovaPagina();
  // The numbers are gathered before printing starts, because printing a record moves the same
  // cursor. For the on-line batch they are the ones fixed for the job; for the selected records
  // the list is rebuilt from the job's selection.
  std::vector<int> numeros = job.registros;
  if (selecionados) {
    numeros.clear();
    for (reg.First(); !reg.Eof(); reg.Next())
      if (job.selecao.Valor(ImprimeInteiro(reg, "NUMEROREGISTRO")) == 1)
        numeros.push_back(ImprimeInteiro(reg, "NUMEROREGISTRO"));
  }
  const int layout = static_cast<int>(LayoutUmaDerivacao(ImprimeMedias()));
  TLoteUmaDerivacao lote;
  bool parar = false;
  for (std::size_t i = 0; i < numeros.size() && !parar; ++i) {
    parar = ImprimeRegistroNoLayout(layout, numeros[i]);
    if (parar) break;
    const TAcoesPagina a = lote.Depois();
    if (a.Rodape) Rodape();
    if (a.NovaPagina) r.ForcaNovaPagina();
    // Checked after the footer and page break, since these too can use up the pages or meet a
    // printer failure.
    parar = Interrompido();
  }
  if (!parar) {
    const TAcoesPagina a = lote.Fim();
    if (a.Rodape) Rodape();
    if (a.NovaPagina) r.ForcaNovaPagina();
  }
  return parar;
}

// With no open row the classification gets a VO2max of 0.
int TpFrmCentralDeImpressao::ClasseCondicionamentoDoExame() const {
  const TClientDataSet& ergo = dm_.pTableErgometrias;
  return ClasseCondicionamento(ergo.Active() && ergo.RecordCount() > 0 ? ergo.FieldByName("VO2RELMAXAVAL").AsFloat() : 0);
}

// Sets up the job, runs the sections and closes the document, or queues the request when another
// job is running. The result is not a sign of printed pages: a queued, cancelled or printer-failed
// job also returns true. False comes from a missing printer or from the image page limit.
bool TpFrmCentralDeImpressao::Imprime(const QString& titulo, bool mostraProgresso, bool restauraRetrato) {
  // The job reads the printer once, whatever its orientation set-ups and documents ask.
  const std::optional<std::vector<int>> pedidos = std::exchange(RegistrosPedidos, std::nullopt);
  // One job at a time: one asked for while another runs takes what it prints now and prints after it.
  if (TTrabalhoSaida::EmAndamento())
    return Adia({titulo, mostraProgresso, restauraRetrato, SecoesDaImpressao, SelecaoRegistros, NumeroSelecao,
                 pedidos ? *pedidos : EscolheRegistros(SecoesDaImpressao, RegistrosOnLine), ExameAberto()});
  // It needs a name: as a temporary it would end on this very line instead of lasting for the
  // whole job.
  const TImpressora::LeituraUnica leitura;
  TpFrmRelatorio& r = Relatorio();
  // Printer mode without a printer has no page geometry to lay anything out on.
  if (!r.ModoImagemAtivo && !r.VerificaImpressoras()) return false;
  // Until the pages are out the user's input reaches only the progress window (and a live exam's controls).
  auto trabalho = std::make_unique<TTrabalhoSaida>(mostraProgresso ? this : nullptr);
  // The rows the exam writes meanwhile are read through the job's own cursors.
  registros_ = CursorDoExame(dm_.pTableRegistros);
  registrosPressao_ = CursorDoExame(dm_.pTableRegistrosPressao);
  amostrasGas_ = CursorDoExame(dm_.pTableAmostrasGas);
  // Remembers which table each data source belongs to, so the guard below can put it back.
  const std::array<std::pair<TDataSource*, TClientDataSet*>, 3> fontesDoExame = {
      {{fontes_->Registros.get(), &dm_.pTableRegistros},
       {fontes_->RegistrosPressao.get(), &dm_.pTableRegistrosPressao},
       {fontes_->AmostrasGas.get(), &dm_.pTableAmostrasGas}}};
  fontes_->Registros->SetDataSet(registros_.get());
  fontes_->RegistrosPressao->SetDataSet(registrosPressao_.get());
  fontes_->AmostrasGas->SetDataSet(amostrasGas_.get());
  // Runs on every way out. The sources go back to the exam's tables before the cursors are
  // destroyed; in the other order they would point at deleted data sets for a moment.
  const auto devolve = qScopeGuard([&] {
    for (const auto& [fonte, tabela] : fontesDoExame) fonte->SetDataSet(tabela);
    registros_.reset();
    registrosPressao_.reset();
    amostrasGas_.reset();
  });
  // Interrompido() reads the limit and failure values, so a failure left from the last printer job
  // would stop this one at its first poll.
  r.NumeroDePaginasImagem = 0;
  r.LimitePaginasExcedido = false;
  r.FalhaImpressao.clear();
  graficos_->GraficosFalhos.clear();
  // Makes the real orientation match the Retrato with which EstadoJob starts.
  AjustaOrientacao(false);
  Cancelado = false;
  EstadoJob job;
  job.titulo = titulo;
  // Settled before any page is drawn, so records stored by a running exam after this point are not
  // added to the job.
  job.registros = pedidos ? *pedidos : EscolheRegistros(SecoesDaImpressao, RegistrosOnLine);

  TClientDataSet& ergo = dm_.pTableErgometrias;
  if (auto* t = dynamic_cast<TRotuloBloco*>(r.pPanelCabecalho->Controle("pLabelTituloRelatorio"))) {
    const TField* f = ergo.Active() && ergo.RecordCount() > 0 ? ergo.FindField("TITULODORELATORIO") : nullptr;
    // A resting exam has a fixed title; otherwise the stored one is used, or an empty caption when
    // there is no row or field.
    t->Caption = dm_.ExameDeRepouso ? QString("ECG de Repouso") : (f ? f->AsString() : QString());
  }
  if (TBloco* b = r.Bloco("pPanelComportamentoPressao")) {
    TControleBloco* pas = b->Controle("pLabelRespostaPAS");
    TControleBloco* pad = b->Controle("pLabelRespostaPAD");
    // Takes the longer of the two captions plus a gap of 5. Captions ending at 90 and 100 give 105
    // as the common left edge of both answers.
    const int esquerda = std::max(pas->Left + pas->Width, pad->Left + pad->Width) + 5;
    // Each answer keeps its right edge: it reaches the margin.
    for (const char* nome : {"pDBTextRespostaPAS", "pDBTextRespostaPAD"}) {
      TControleBloco* resposta = b->Controle(nome);
      // The width must change first, as it needs the old Left. An answer at 120 with width 300
      // becomes 315 wide at 105, so its right edge stays at 420. A later job finds Left already at
      // 105 and changes nothing.
      resposta->Width += resposta->Left - esquerda;
      resposta->Left = esquerda;
    }
  }
  CarregaNomesCanais(ImprimeInteiro(ergo, "NUMERODERIVACOES"));
  AjustaTitulosMarcadores();

  // Being a copy, it can lose ProgramaCondFisico below without changing what the user chose.
  job.secoes = SecoesDaImpressao;
  job.selecao = SelecaoRegistros;
  // No programme is chosen from a VO2max that was not measured.
  if (ClasseCondicionamentoDoExame() < 0) job.secoes.ProgramaCondFisico = false;
  const TSecoesDaImpressao& s = job.secoes;
  // A job with nothing to print sends no page.
  const bool algumaSecao = s.AlgumaSecaoDeRelatorio() || s.RegOnLine1 || s.RegSelecionados1 ||
                           s.RegistrosRitmo || s.TrechoRitmo || s.TodoRitmo;
  if (s.AlgumaSecaoDeRelatorio() ||
      (algumaSecao && !(s.RegTodos || s.RegOnLinePar || s.RegAtual || s.RegMarcados))) {
    // A job with only record loops does not open its document here: the first record does, in the
    // orientation its layout needs, so a landscape record is not preceded by an empty portrait
    // document. RegOnLine1 alone opens it here, but together with RegTodos it waits for the loop.
    r.IniciaDocumento(titulo);
    job.documentoIniciado = true;
  }
  MostraProgresso = mostraProgresso;
  if (MostraProgresso) {
    // During an exam the keyboard stays with the exam's controls.
    setAttribute(Qt::WA_ShowWithoutActivating, TTrabalhoSaida::ExameAoVivo());
    pLabelRelatorio->setText("Preparando a Impressão");
    show();
    // Paints the window at once, since the layout work starts without first going back to the
    // event loop.
    repaint();
  }
  AplicaCoresTitulos();
  // The result is not needed: finished or stopped, the job goes through the same closing steps.
  if (!Poll(0)) ImprimeSecoes(job);

  const bool esgotou = PaginasEsgotadas();
  r.FinalizaDocumento();
  // Waits until the document is closed, as the orientation is changed between documents.
  if (restauraRetrato && job.orientacao == Orientacao::Paisagem) AjustaOrientacao(false);
  if (MostraProgresso) hide();
  // Ends the hold on the user's input before the notices below, which the user has to answer.
  trabalho.reset();
  if (QWidget* principal = QApplication::activeWindow()) principal->raise();
  // A job the printer did not take, or did not finish, is not lost without a word.
  if (!r.ModoImagemAtivo && !r.FalhaImpressao.isEmpty()) {
    if (AvisoFalha)
      AvisoFalha(r.FalhaImpressao);
    else
      MostraMensagem(r.FalhaImpressao, "Atenção!", MB_OK, IconeDialogo::Aviso);
  }
  if (esgotou)
    MostraMensagem(QString("O relatório precisa de mais de %1 páginas: foram geradas somente as primeiras %1.")
                       .arg(TPaginasImagem::MaximoPaginas),
                   "Atenção!", MB_OK, IconeDialogo::Aviso);
  // Failed graphs are gathered during the job and told once here; they do not change the result.
  if (!graficos_->GraficosFalhos.isEmpty())
    MostraMensagem("Não foi possível imprimir os gráficos: " + graficos_->GraficosFalhos.join(", ") + ".", "Atenção!",
                   MB_OK, IconeDialogo::Aviso);
  // Only the page limit counts here, so a cancelled job still returns true.
  return !esgotou;
}

// The request waits inside the callback, which owns it. The window may be destroyed before its
// turn; the QPointer is null by then and the request is dropped. True means accepted, not printed.
bool TpFrmCentralDeImpressao::Adia(PedidoAdiado pedido) {
  TTrabalhoSaida::QuandoLivre([centro = QPointer<TpFrmCentralDeImpressao>(this), pedido = std::move(pedido)] {
    if (centro) centro->ImprimeAdiado(pedido);
  });
  return true;
}

void TpFrmCentralDeImpressao::ImprimeAdiado(const PedidoAdiado& pedido) {
  // The tables hold another exam by then: its pages are not the ones asked for.
  if (ExameAberto() != pedido.exame) {
    MostraMensagem("A impressão pedida durante outra impressão não foi feita: o exame foi fechado.",
                   "Atenção!", MB_OK, IconeDialogo::Aviso);
    return;
  }
  // The window's public fields are the input of Imprime, so the choices stored with the request
  // are put back in them first.
  LimpaSelecao();
  SecoesDaImpressao = pedido.secoes;
  SelecaoRegistros = pedido.selecao;
  NumeroSelecao = pedido.numeroSelecao;
  // Even an empty list is set, which keeps Imprime from choosing again. If 4 and 5 were asked for
  // and record 6 was stored meanwhile, still only 4 and 5 are printed.
  RegistrosPedidos = pedido.registros;
  // Should yet another job be running by now, this call queues the request again with the same
  // numbers.
  Imprime(pedido.titulo, pedido.mostraProgresso, pedido.restauraRetrato);
}

// Walks the sections in a fixed order, whatever order they were chosen in. True leaves at once and
// drops the remaining sections; Imprime still closes the document.
bool TpFrmCentralDeImpressao::ImprimeSecoes(EstadoJob& job) {
  TpFrmRelatorio& r = Relatorio();
  const TSecoesDaImpressao& s = job.secoes;

  Cabecalhos("pPanelCabecalho", nullptr);
  r.ForcaNovaPagina();
  TBloco* cab = r.pPanelCabecalho;
  TControleBloco* logo = cab->Controle("pDBImageLogotipo");
  TControleBloco* barra = cab->Controle("pLabelTituloCabecalho");
  for (const char* nome : {"pDBTextClinicaNome", "pDBTextClinicaEndereco", "pDBTextClinicaTelefone"}) {
    TControleBloco* t = cab->Controle(nome);
    if (!t || !barra) continue;
    // A picture of width 0 means there is no logo, and the clinic lines take the whole bar. With a
    // bar 700 wide and a logo at 0 of width 100, they start at 100 and are 600 wide. The values
    // come from the logo and bar, so repeated jobs do not add up.
    if (logo && logo->Figura().width() != 0) {
      t->Left = logo->Left + logo->Width;
      t->Width = barra->Width - logo->Width;
    } else {
      t->Left = barra->Left;
      t->Width = barra->Width;
    }
  }

  // A block section: its heading, the polls around it, the block itself.
  const auto bloco = [&](const QString& titulo, int pollAntes, const char* nome) {
    Secao(titulo);
    if (Poll(pollAntes)) return true;
    r.ImprimePainel(r.Bloco(nome));
    return Poll(100);
  };
  // Result sections set both headers again, because an earlier section may have left different
  // ones.
  const auto resultados = [&] { Cabecalhos("pPanelCabecalho", "pPanelDadosBasicos"); };

  if (s.Dados) {
    Poll(30);
    Secao("Dados");
    Poll(50);
    r.ImprimePainel(r.Bloco("pPanelDados"));
    if (Poll(100)) return true;
  } else {
    // Without the data section, the basic data goes into the second header so that the pages still
    // carry it.
    r.Cabecalho2 = r.Bloco("pPanelDadosBasicos");
  }
  if (s.Anamnese && bloco("Anamnese", 50, "pPanelAnamnese")) return true;
  if (s.IndiceVagalCardiaco && bloco("Indice Vagal Cardíaco", 30, "pPanelIndiceVagalCardiaco")) return true;
  if (s.ResumoResultados) {
    resultados();
    // The values must be filled in before the block is printed just below.
    PreparaResumoResultados();
    if (bloco("Resumo dos Resultados", 50, "pPanelResumoResultados")) return true;
  }
  if (s.ResPrevAval) {
    resultados();
    PreparaResPrevAval();
    if (bloco("Resultados Previstos X Avaliados", 50, "pPanelResPrevXAval")) return true;
  }
  if (s.ComportamentoPressao) {
    resultados();
    if (bloco("Comportamento da Pressão", 50, "pPanelComportamentoPressao")) return true;
  }
  if (s.Calculos) {
    resultados();
    if (bloco("Cálculos", 50, "pPanelCalculos")) return true;
  }
  if (s.ValoresMarcadores) {
    resultados();
    PreparaValoresMarcadores();
    if (bloco("Valores dos Marcadores", 50, "pPanelValoresMarcadores")) return true;
  }
  if (s.Calorimetria) {
    resultados();
    if (bloco("Calorimetria", 50, "pPanelCalorimetria")) return true;
  }
  if (s.TabelaRegistros) {
    resultados();
    Secao("Tabela de Registros");
    ImprimeTabelaRegistros(r.Bloco("pPanelCabecalhoTabelaRegistros"), r.Bloco("pPanelLinhaTabelaRegistros"),
                           r.Bloco("pPanelFechoTabelaRegistros"));
    if (Poll(100)) return true;
  }
  if (s.TabelaPressao) {
    resultados();
    Secao("Tabela de Registros de Pressão");
    // A closed table prints nothing, yet the section still reports its progress and the job goes
    // on.
    if (registrosPressao_->Active())
      r.ImprimeTabela(r.Bloco("pPanelCabecalhoTabelaRegistrosPressao"), r.Bloco("pPanelLinhaTabelaRegistroPressao"),
                      r.Bloco("pPanelFechoTabelaRegistroPressao"), *registrosPressao_);
    if (Poll(100)) return true;
  }
  if (s.TabelaDadosMetabolicos) {
    resultados();
    Secao("Tabela de Dados Metabólicos");
    if (amostrasGas_->Active()) {
      r.ImprimeTabela(r.Bloco("pPanelCabecalhoTabelaDadosMetabolicos"), r.Bloco("pPanelLinhaTabelaDadosMetabolicos"),
                      nullptr, *amostrasGas_);
      // Goes through the same rows a second time, for the continuation blocks.
      r.ImprimeTabela(r.Bloco("pPanelCabecalhoTabelaDadosMetabolicosCont"),
                      r.Bloco("pPanelLinhaTabelaDadosMetabolicosCont"), nullptr, *amostrasGas_);
    }
    if (Poll(100)) return true;
  }
  if (s.Laudo) {
    resultados();
    Secao("Laudo");
    TBloco* ass = r.Bloco("pPanelAssinatura");
    TClientDataSet& exames = dm_.pTableExames;
    const bool exame = exames.Active() && exames.RecordCount() > 0;
    const QString crm = exame ? exames.FieldByName("CRM").AsString() : QString();
    if (auto* nome = dynamic_cast<TRotuloBloco*>(ass->Controle("pLabelNomeResponsavel")))
      nome->Caption = exame ? exames.FieldByName("RESPONSAVEL").AsString() : QString();
    // Without a number the label stays empty instead of showing a bare "CRM: ".
    if (auto* l = dynamic_cast<TRotuloBloco*>(ass->Controle("pLabelCRMResponsavel")))
      l->Caption = crm.isEmpty() ? crm : "CRM: " + crm;
    Poll(10);
    r.ForcaNovaPagina();
    ImprimeLaudo();
    if (Poll(100)) return true;
  }
  graficos_->GraficosConsole = GraficosConsole;
  graficos_->MarcadoresNosGraficos = s.MarcadoresNosGraficos;
  // Takes the page routine as a member pointer, so the three graph sections share headings, polls
  // and page break. A routine that returns false stops the whole job, not just its section.
  const auto grafico = [&](const QString& titulo, bool (TPaginasGraficos::*imprime)(const TDadosGraficosExame&)) {
    resultados();
    Secao(titulo);
    if (Poll(10)) return true;
    if (!((*graficos_).*imprime)(TDadosGraficosExame::DoExame())) return true;
    r.ForcaNovaPagina();
    return Poll(100);
  };
  if (s.Graficos && grafico("Gráficos", &TPaginasGraficos::ImprimeGraficos)) return true;
  if (s.GraficosMetabolicos && grafico("Gráficos Metabólicos", &TPaginasGraficos::ImprimeGraficosMetabolicos))
    return true;
  if (s.GraficoMetabolicoGrande &&
      grafico("Gráfico Metabólico Central", &TPaginasGraficos::ImprimeGraficoMetabolicoGrande))
    return true;
  // Imprime turned this flag off for a negative class, so the class passed below is one that can
  // be printed.
  if (s.ProgramaCondFisico) {
    Cabecalhos("pPanelCabecalho", "pPanelDados");
    Secao("Programa de Condicionamento");
    if (Poll(10)) return true;
    ImprimeCondicionamento(ClasseCondicionamentoDoExame());
    r.ForcaNovaPagina();
    if (Poll(100)) return true;
  }
  // One pass serves all three flags, as job.registros holds a single list. The poll runs only when
  // the loop was not stopped.
  if ((s.RegTodos || s.RegOnLinePar || s.RegAtual) && (LoopRegistrosA(job) || Poll(100))) return true;
  if (s.RegMarcados && (LoopRegistrosB(job) || Poll(100))) return true;
  // The record loops may have ended in landscape, and the sections below do not choose an
  // orientation themselves.
  if ((s.RegOnLine1 || s.RegSelecionados1 || s.RegistrosRitmo || s.TrechoRitmo || s.TodoRitmo) &&
      job.orientacao == Orientacao::Paisagem)
    InicioRetrato(job);
  if (s.RegOnLine1 && (LoteUmaDerivacao(job, false) || Poll(100))) return true;
  if (s.RegSelecionados1 && (LoteUmaDerivacao(job, true) || Poll(100))) return true;
  return SecoesRitmo(job);
}

// Comes last, so its result is that of the whole walk. Missing rhythm data returns false: the
// sections are left out, but the job is not counted as stopped.
bool TpFrmCentralDeImpressao::SecoesRitmo(const EstadoJob& job) {
  const TSecoesDaImpressao& s = job.secoes;
  TClientDataSet& ergo = dm_.pTableErgometrias;
  ImpressaoRitmo& ritmo = *ritmo_;
  if (TValoresProporcionaisAAmostragem::Existe()) {
    ritmo.Taxa = TValoresProporcionaisAAmostragem::PegaInstancia()->PegaTaxaDeAmostragem();
    ritmo.S = TValoresProporcionaisAAmostragem::PegaInstancia()->PegaAmostrasRegistro();
  }
  if (const TpFrmDialogoConfigGerais* c = pFrmDialogoConfigGerais) {
    ritmo.EspessuraTracado = c->EspessuraTracado;
    // A zero or negative amplitude is ignored and the scale keeps the value it had.
    if (c->Amplitude1mV > 0) ritmo.Escala.UnidadesPorMv = c->Amplitude1mV;
    ritmo.Escala.MaiorValorValido = c->ValorMaximoAmostra;
    // Narrowed to 16 bits by way of int, so a setting beyond that range wraps: 32768 becomes
    // -32768.
    ritmo.Escala.ValorSemDados = static_cast<std::int16_t>(static_cast<int>(c->ValorAmostraVazia));
  }
  if (s.RegistrosRitmo) {
    Secao("Registros do Ritmo");
    if (dm_.pTableRegRitmo.Active()) ritmo.ImprimeRegistrosRitmo(dm_.pTableRegRitmo);
    if (Poll(100)) return true;
  }
  if (!s.TrechoRitmo && !s.TodoRitmo) return false;
  const int linhas = dm_.pTableRitmo.Active() ? dm_.pTableRitmo.RecordCount() : 0;
  const std::unique_ptr<TRitmoOffLine> gravado = AbreRitmoImpressao(pRitmoOnLine, linhas);
  if (!gravado) return false;
  // The reader is built on gravado, which stays in scope for both sections below.
  const LeitorFaixaRitmo leitor = LeitorDeRitmo(*gravado);
  const int faixas = gravado->NumeroRegistros;
  // Both limits are 0 when the exam has no row or the fields are null.
  const int inicio = ImprimeInteiro(ergo, "BANDEIRAINICIO"), fim = ImprimeInteiro(ergo, "BANDEIRAFIM");
  if (s.TrechoRitmo) {
    Secao("Trecho do Traçado de Ritmo");
    // Only method 1 gives the normal strip; another value, or no settings dialog, gives the
    // compressed one.
    if (pFrmDialogoConfigGerais && pFrmDialogoConfigGerais->MetodoImpressaoTrechoRitmo == 1)
      ritmo.ImprimeTrechoRitmoNormal(leitor, faixas, inicio, fim);
    else
      ritmo.ImprimeRitmoComprimido(leitor, faixas, false, inicio, fim);
    if (Poll(100)) return true;
  }
  if (s.TodoRitmo) {
    Secao("Traçado de Ritmo");
    // The flag is true here and false for the excerpt; both calls pass the same limits.
    ritmo.ImprimeRitmoComprimido(leitor, faixas, true, inicio, fim);
    if (Poll(100)) return true;
  }
  return false;
}
