/*
 * Lets the user tick the sections of an exam report, then either prints them or stores the ticks
 * as defaults. ExecutaImprimir and ExecutaSalvar set the mode and run the dialog; showing it loads
 * the stored ticks and, for printing, turns off sections whose data is absent. The table in
 * CaixasImpressao ties each box to its member, caption, settings key and default. The full-exam
 * box and the others act on each other through their toggled signals, with PermiteRecarga holding
 * back reloads. On printing, CopiaSecoes hands the ticks to central_, which runs the job.
 */
#include "frmImpressao.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "CentraJanela.h"
#include "DataModuleTolvex.h"
#include "FrmCentralDeImpressao.h"
#include "SettingsStore.h"
#include "TRitmo.h"
#include "TrabalhoSaida.h"
#include "frmDialogoConfigGerais.h"
#include "frmResultados.h"

TpFrmImpressao* pFrmImpressao = nullptr;

namespace {

constexpr const char* SecaoImpressao = "Impressao";

// One box of the group, top to bottom.
struct CaixaImpressao {
  // Tells the constructor which member receives the new box, and lets the loading and saving loops
  // reach it by key.
  QCheckBox* TpFrmImpressao::*campo;
  const char* nome;
  const char* legenda;
  const char* chave;
  // The tick used when the settings hold no value for the key.
  bool padrao;
};

// The order is that of the boxes on screen. The full-exam entry must stay last, since
// ImpressaoCaixaDaChave falls back on back(). The array size has to follow any added or removed
// entry.
const std::array<CaixaImpressao, 23>& CaixasImpressao() {
  using F = TpFrmImpressao;
  static const std::array<CaixaImpressao, 23> caixas{{
      {&F::pCheckBoxDados, "pCheckBoxDados", "Dados do exame", "Dados", true},
      {&F::pCheckBoxAnamnese, "pCheckBoxAnamnese", "Anamnese", "Anamnese", true},
      {&F::pCheckBoxIndiceVagalCardiaco, "pCheckBoxIndiceVagalCardiaco", "Índice vagal cardíaco",
       "IndiceVagalCardiaco", false},
      {&F::pCheckBoxResumoResultados, "pCheckBoxResumoResultados", "Resumo dos resultados", "ResumoResultados", true},
      {&F::pCheckBoxResPrevistosXAvaliados, "pCheckBoxResPrevistosXAvaliados", "Resultados avaliados  X  previstos",
       "ResPrevAval", true},
      {&F::pCheckBoxComportamentoPressao, "pCheckBoxComportamentoPressao", "Comportamento da pressão",
       "ComportamentoPressao", false},
      {&F::pCheckBoxCalculos, "pCheckBoxCalculos", "Cálculos", "Calculos", false},
      {&F::pCheckBoxValoresMarcadores, "pCheckBoxValoresMarcadores", "Valores dos marcadores", "ValoresMarcadores",
       false},
      {&F::pCheckBoxCalorimetria, "pCheckBoxCalorimetria", "Calorimetria", "Calorimetria", false},
      {&F::pCheckBoxTabelaRegistros, "pCheckBoxTabelaRegistros", "Tabela de registros", "TabelaRegistros", true},
      {&F::pCheckBoxTabelaPressao, "pCheckBoxTabelaPressao", "Tabela de registros de pressão", "TabelaPressao", false},
      {&F::pCheckBoxTabelaDadosMetabolicos, "pCheckBoxTabelaDadosMetabolicos", "Tabela de dados metabólicos",
       "TabelaDadosMetabolicos", true},
      {&F::pCheckBoxLaudo, "pCheckBoxLaudo", "Laudo", "Laudo", true},
      {&F::pCheckBoxGraficos, "pCheckBoxGraficos", "Gráficos", "Graficos", true},
      {&F::pCheckBoxGraficosMetabolicos, "pCheckBoxGraficosMetabolicos", "Gráficos metabólicos", "GraficosMetabolicos",
       true},
      {&F::pCheckBoxGraficoMetabolicoGrande, "pCheckBoxGraficoMetabolicoGrande", "Gráfico metabólico central",
       "GraficoMetabolicoGrande", true},
      {&F::pCheckBoxMarcadoresNosGraficos, "pCheckBoxMarcadoresNosGraficos", "Marcadores nos gráficos metabólicos",
       "MarcadoresNosGraficos", false},
      {&F::pCheckBoxCondicionamento, "pCheckBoxCondicionamento", "Programa de condicionamento físico",
       "ProgramaCondFisico", false},
      {&F::pCheckBoxRegistros, "pCheckBoxRegistros", "Registros", "Registros", false},
      {&F::pCheckBoxRegistrosRitmo, "pCheckBoxRegistrosRitmo", "Registros do ritmo", "RegistrosRitmo", false},
      {&F::pCheckBoxTodaDerivacaoRitmo, "pCheckBoxTodaDerivacaoRitmo", "Traçado do ritmo completo", "TodoRitmo",
       false},
      {&F::pCheckBoxTrechoDerivacaoRitmo, "pCheckBoxTrechoDerivacaoRitmo", "Trecho do ritmo", "TrechoRitmo", false},
      {&F::pCheckBoxExameCompleto, "pCheckBoxExameCompleto", "Exame completo", "ExameCompleto", false},
  }};
  return caixas;
}

const CaixaImpressao& ImpressaoCaixaDaChave(const char* chave) {
  for (const CaixaImpressao& c : CaixasImpressao())
    if (qstrcmp(c.chave, chave) == 0) return c;
  // A key that is not in the table gives the full-exam box, so a misspelt key in a list below
  // would read or write that box without any error.
  return CaixasImpressao().back();
}

// A closed dataset counts as empty, and its RecordCount is not asked.
bool ImpressaoSemLinhas(const TClientDataSet& ds) { return !ds.Active() || ds.RecordCount() == 0; }

bool ImpressaoNulo(TClientDataSet& ds, const char* campo) {
  // The row test comes first, so the field is looked up only when there is a row to read.
  return ImpressaoSemLinhas(ds) || ds.FieldByName(campo).IsNull();
}

// Absent rows and null fields both give padrao, so callers pick a value the field would not hold
// when set, such as -1 for a position.
int ImpressaoInteiro(TClientDataSet& ds, const char* campo, int padrao) {
  return ImpressaoNulo(ds, campo) ? padrao : ds.FieldByName(campo).AsInteger();
}

void ImpressaoDesliga(QCheckBox* caixa) {
  // Disabled before it is unticked: pCheckBoxClick ignores disabled boxes, so turning off a
  // section without data does not clear the full-exam tick. In the reverse order it would.
  caixa->setEnabled(false);
  caixa->setChecked(false);
}

}  // namespace

TpFrmImpressao::TpFrmImpressao(TpDataModuleTolvex& dm, TpFrmCentralDeImpressao& central, QWidget* pai)
    : QDialog(pai), dm_(dm), central_(central) {
  setObjectName("pFrmImpressao");
  setWindowTitle("Impressão");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
  setFixedSize(422, 647);
  auto* layout = new QVBoxLayout(this);
  GroupBox1 = new QGroupBox("Itens a serem impressos", this);
  GroupBox1->setObjectName("GroupBox1");
  auto* coluna = new QVBoxLayout(GroupBox1);
  for (const CaixaImpressao& c : CaixasImpressao()) {
    auto* caixa = new QCheckBox(c.legenda, GroupBox1);
    caixa->setObjectName(c.nome);
    coluna->addWidget(caixa);
    // Stores the box in the member named by its table row; everything after this loop relies on
    // those pointers.
    this->*c.campo = caixa;
  }
  layout->addWidget(GroupBox1);
  auto* rodape = new QWidget(this);
  rodape->setFixedHeight(42);
  auto* botoes = new QHBoxLayout(rodape);
  pBotaoImprimir = new QPushButton("&Imprimir", rodape);
  pBotaoImprimir->setObjectName("pBotaoImprimir");
  pBotaoCancelar = new QPushButton("&Cancelar", rodape);
  pBotaoCancelar->setObjectName("pBotaoCancelar");
  botoes->addStretch();
  botoes->addWidget(pBotaoImprimir);
  botoes->addWidget(pBotaoCancelar);
  layout->addWidget(rodape);

  // A box's handler runs on every change of its state, by the user or by code.
  for (const CaixaImpressao& c : CaixasImpressao()) {
    QCheckBox* caixa = this->*c.campo;
    // This needs a second loop: the full-exam box is the last one created, so its pointer is set
    // only when the first loop has ended.
    if (caixa == pCheckBoxExameCompleto)
      connect(caixa, &QCheckBox::toggled, this, [this] { pCheckBoxExameCompletoClick(); });
    else
      connect(caixa, &QCheckBox::toggled, this, [this, caixa] { pCheckBoxClick(caixa); });
  }
  connect(pBotaoImprimir, &QPushButton::clicked, this, [this] { pBotaoImprimirClick(); });
  connect(pBotaoCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TSettingsStore* TpFrmImpressao::Registro() const {
  // Shares the store of the general settings dialog when there is one, so both work on the same
  // object. Otherwise a local store is created on first use and kept until the program ends.
  if (pFrmDialogoConfigGerais && pFrmDialogoConfigGerais->ArquivoRegistro)
    return pFrmDialogoConfigGerais->ArquivoRegistro.get();
  static TSettingsStore proprio;
  return &proprio;
}

int TpFrmImpressao::ExecutaImprimir() {
  // Mode and reload permission must be set before exec(), because showing the dialog runs
  // FormShow, which reads both.
  PermiteRecarga = true;
  ModoSalvar = false;
  pBotaoImprimir->setText("Imprimir");
  return exec();
}

int TpFrmImpressao::ExecutaSalvar() {
  PermiteRecarga = true;
  // Turns the dialog into an editor of the stored defaults: HabilitaSecoes is skipped, and the
  // button writes the ticks instead of printing.
  ModoSalvar = true;
  pBotaoImprimir->setText("Salvar");
  return exec();
}

void TpFrmImpressao::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormShow();
}

void TpFrmImpressao::FormShow() {
  CentraNaJanelaPrincipal(this);
  // The previous print left the button disabled.
  pBotaoImprimir->setEnabled(true);
  // The sections are loaded before the full-exam state is compared. Unticking one of them can
  // clear a full-exam tick left from the last show, and the comparison below then sees that
  // change.
  LeConfiguracao();
  const bool completo = Registro()->ReadBool(SecaoImpressao, "ExameCompleto", false);
  // setChecked emits toggled only when the state changes, and that signal runs the handler. If the
  // box is already ticked there is no signal, so the handler is called directly to tick the
  // sections just reloaded.
  if (pCheckBoxExameCompleto->isChecked() != completo)
    pCheckBoxExameCompleto->setChecked(completo);
  else if (completo)
    pCheckBoxExameCompletoClick();
}

void TpFrmImpressao::LeConfiguracao() {
  // Stops the reload when pCheckBoxClick is clearing the full-exam box.
  if (!PermiteRecarga) return;
  const TSettingsStore& registro = *Registro();
  // ExameCompleto is not in this list, since FormShow handles it after the sections.
  for (const char* chave : {"Dados", "Anamnese", "ResumoResultados", "ResPrevAval", "ComportamentoPressao", "Calculos",
                            "ValoresMarcadores", "Calorimetria", "IndiceVagalCardiaco", "TabelaDadosMetabolicos",
                            "Registros", "TabelaRegistros", "TabelaPressao", "Laudo", "Graficos",
                            "GraficosMetabolicos", "GraficoMetabolicoGrande", "MarcadoresNosGraficos",
                            "ProgramaCondFisico", "TodoRitmo", "TrechoRitmo", "RegistrosRitmo"}) {
    const CaixaImpressao& c = ImpressaoCaixaDaChave(chave);
    QCheckBox* caixa = this->*c.campo;
    // Undoes what HabilitaSecoes disabled for an earlier exam. Dados and Anamnese are skipped
    // because nothing here disables them.
    if (caixa != pCheckBoxDados && caixa != pCheckBoxAnamnese) caixa->setEnabled(true);
    caixa->setChecked(registro.ReadBool(SecaoImpressao, c.chave, c.padrao));
  }
  // Stored defaults are not tied to an exam, so in save mode every section stays available
  // whatever data is loaded.
  if (!ModoSalvar) HabilitaSecoes();
}

// Runs after the stored ticks are loaded and mostly takes sections away: a box without data is
// disabled and unticked, the others keep their stored tick.
void TpFrmImpressao::HabilitaSecoes() {
  TClientDataSet& ergo = dm_.pTableErgometrias;
  if (!ResultadosDisponiveis)
    for (QCheckBox* caixa : {pCheckBoxResumoResultados, pCheckBoxResPrevistosXAvaliados, pCheckBoxComportamentoPressao,
                             pCheckBoxCalculos, pCheckBoxValoresMarcadores, pCheckBoxCalorimetria})
      ImpressaoDesliga(caixa);
  if (ImpressaoNulo(ergo, "INDICEVAGALCARDIACO")) ImpressaoDesliga(pCheckBoxIndiceVagalCardiaco);
  const bool semGas = ImpressaoSemLinhas(dm_.pTableAmostrasGas);
  const bool semPressao = ImpressaoSemLinhas(dm_.pTableRegistrosPressao);
  if (semGas) ImpressaoDesliga(pCheckBoxTabelaDadosMetabolicos);
  if (ImpressaoSemLinhas(dm_.pTableRegistros)) {
    ImpressaoDesliga(pCheckBoxRegistros);
    ImpressaoDesliga(pCheckBoxTabelaRegistros);
  }
  if (semPressao) ImpressaoDesliga(pCheckBoxTabelaPressao);
  if (ImpressaoNulo(ergo, "LAUDO")) ImpressaoDesliga(pCheckBoxLaudo);

  // An exam at rest has no graph sections, even if samples are present.
  if (dm_.ExameDeRepouso) {
    for (QCheckBox* caixa :
         {pCheckBoxGraficos, pCheckBoxGraficosMetabolicos, pCheckBoxGraficoMetabolicoGrande, pCheckBoxMarcadoresNosGraficos})
      ImpressaoDesliga(caixa);
  } else {
    // The graphs need only one of the two sources, so they go off when pressure records and
    // AMOSTRASFC are both absent.
    if (semPressao && ImpressaoNulo(ergo, "AMOSTRASFC")) ImpressaoDesliga(pCheckBoxGraficos);
    if (semGas) {
      for (QCheckBox* caixa : {pCheckBoxGraficosMetabolicos, pCheckBoxGraficoMetabolicoGrande, pCheckBoxMarcadoresNosGraficos})
        ImpressaoDesliga(caixa);
    } else {
      pCheckBoxGraficosMetabolicos->setEnabled(true);
      pCheckBoxGraficoMetabolicoGrande->setEnabled(true);
      // Position 0 is a valid marker and a null reads as -1. With the three positions null, 0 and
      // null, the result is true.
      const bool marcador = ImpressaoInteiro(ergo, "POSICAOMARCADOR1", -1) >= 0 ||
                            ImpressaoInteiro(ergo, "POSICAOMARCADOR2", -1) >= 0 ||
                            ImpressaoInteiro(ergo, "POSICAOMARCADOR3", -1) >= 0;
      if (marcador)
        pCheckBoxMarcadoresNosGraficos->setEnabled(true);
      else
        ImpressaoDesliga(pCheckBoxMarcadoresNosGraficos);
    }
  }
  // A negative class means that no conditioning programme can be given.
  if (central_.ClasseCondicionamentoDoExame() < 0)
    ImpressaoDesliga(pCheckBoxCondicionamento);
  else
    pCheckBoxCondicionamento->setEnabled(true);

  // The rhythm may still be in memory, from a recording on line, or already stored in the table;
  // either is enough.
  const bool temRitmo = (pRitmoOnLine && pRitmoOnLine->NumeroRegistros > 0) || !ImpressaoSemLinhas(dm_.pTableRitmo);
  if (temRitmo) {
    // A stretch needs both ends. With BANDEIRAINICIO at 120 and BANDEIRAFIM null, the second reads
    // as -1 and the box goes off, while the complete rhythm stays available.
    if (ImpressaoInteiro(ergo, "BANDEIRAINICIO", -1) != -1 && ImpressaoInteiro(ergo, "BANDEIRAFIM", -1) != -1)
      pCheckBoxTrechoDerivacaoRitmo->setEnabled(true);
    else
      ImpressaoDesliga(pCheckBoxTrechoDerivacaoRitmo);
  } else {
    ImpressaoDesliga(pCheckBoxTodaDerivacaoRitmo);
    ImpressaoDesliga(pCheckBoxTrechoDerivacaoRitmo);
  }
  if (ImpressaoSemLinhas(dm_.pTableRegRitmo)) ImpressaoDesliga(pCheckBoxRegistrosRitmo);
}

void TpFrmImpressao::pCheckBoxExameCompletoClick() {
  if (!pCheckBoxExameCompleto->isChecked()) {
    // Unticked by the user, the box brings back the stored choices. Unticked by pCheckBoxClick,
    // the call returns at once and the current ticks stay.
    LeConfiguracao();
    return;
  }
  // Only enabled boxes are ticked, so sections that HabilitaSecoes turned off stay out of a full
  // exam.
  for (QCheckBox* caixa :
       {pCheckBoxDados, pCheckBoxAnamnese, pCheckBoxResumoResultados, pCheckBoxResPrevistosXAvaliados,
        pCheckBoxComportamentoPressao, pCheckBoxCalculos, pCheckBoxValoresMarcadores, pCheckBoxTabelaDadosMetabolicos,
        pCheckBoxCalorimetria, pCheckBoxLaudo, pCheckBoxRegistros, pCheckBoxTabelaRegistros, pCheckBoxTabelaPressao,
        pCheckBoxGraficos, pCheckBoxGraficosMetabolicos, pCheckBoxGraficoMetabolicoGrande,
        pCheckBoxMarcadoresNosGraficos, pCheckBoxRegistrosRitmo, pCheckBoxTodaDerivacaoRitmo,
        pCheckBoxTrechoDerivacaoRitmo, pCheckBoxCondicionamento, pCheckBoxIndiceVagalCardiaco})
    if (caixa->isEnabled()) caixa->setChecked(true);
}

void TpFrmImpressao::pCheckBoxClick(QCheckBox* caixa) {
  // Acts only when an enabled section is unticked under a full-exam tick; ticking a section
  // changes nothing else.
  if (!caixa->isEnabled() || caixa->isChecked() || !pCheckBoxExameCompleto->isChecked()) return;
  // Without this guard, clearing the full-exam box would reload the stored ticks over the user's
  // choice. With it, unticking Laudo in a full exam clears Laudo and the full-exam box and leaves
  // the other sections ticked.
  PermiteRecarga = false;
  pCheckBoxExameCompleto->setChecked(false);
  PermiteRecarga = true;
}

void TpFrmImpressao::pBotaoImprimirClick() {
  // Save mode writes each box, the full-exam one included, and prints nothing. Print mode stores
  // nothing, so its ticks serve for one job only.
  if (ModoSalvar) {
    TSettingsStore& registro = *Registro();
    for (const char* chave : {"ExameCompleto", "Dados", "Anamnese", "ResumoResultados", "ResPrevAval",
                              "ComportamentoPressao", "Calculos", "ValoresMarcadores", "TabelaDadosMetabolicos",
                              "Calorimetria", "Laudo", "Registros", "TabelaRegistros", "TabelaPressao", "Graficos",
                              "GraficosMetabolicos", "GraficoMetabolicoGrande", "MarcadoresNosGraficos",
                              "RegistrosRitmo", "TodoRitmo", "TrechoRitmo", "ProgramaCondFisico",
                              "IndiceVagalCardiaco"}) {
      const CaixaImpressao& c = ImpressaoCaixaDaChave(chave);
      registro.WriteBool(SecaoImpressao, c.chave, (this->*c.campo)->isChecked());
    }
    accept();
    return;
  }
  // Blocks a second press for the same job; FormShow enables the button again.
  pBotaoImprimir->setEnabled(false);
  hide();
  // Asked while another job prints (a live exam's record on line), it prints once that job has ended.
  TTrabalhoSaida::QuandoLivre([this] { Imprime(); });
  accept();
}

// May run after the dialog has closed, when a waiting job ends. It reads the boxes and datasets at
// that moment, so the dialog object must still exist and the exam must still be loaded.
void TpFrmImpressao::Imprime() {
  // The printed results are those of the exam's current maximum and threshold values.
  TpFrmCalculos(dm_).CalculaIndicesDerivados(true);
  // Must come before CopiaSecoes, which sets RegTodos and RegSelecionados1 but never clears them;
  // a choice left from an earlier job would otherwise be printed again.
  central_.LimpaSelecao();
  CopiaSecoes();
  QString nome;
  // Without a patient row the name stays empty and the job title ends after the dash.
  if (!ImpressaoSemLinhas(dm_.pTablePacientes)) nome = dm_.pTablePacientes.FieldByName("NOME").AsString();
  central_.Imprime("Prova Tolvex Voran - " + nome, true, true);
}

// Writes straight into the central_ flags. RegOnLine1, RegAtual, RegMarcados and RegOnLinePar are
// not touched, as this dialog has no boxes for them.
void TpFrmImpressao::CopiaSecoes() {
  TClientDataSet& ergo = dm_.pTableErgometrias;
  TpFrmCentralDeImpressao& c = central_;
  TSecoesDaImpressao& s = c.SecoesDaImpressao;
  s.Dados = pCheckBoxDados->isChecked();
  s.Anamnese = pCheckBoxAnamnese->isChecked();
  s.ResumoResultados = pCheckBoxResumoResultados->isChecked();
  s.ResPrevAval = pCheckBoxResPrevistosXAvaliados->isChecked();
  s.ComportamentoPressao = pCheckBoxComportamentoPressao->isChecked();
  s.Calculos = pCheckBoxCalculos->isChecked();
  s.ValoresMarcadores = pCheckBoxValoresMarcadores->isChecked();
  s.TabelaDadosMetabolicos = pCheckBoxTabelaDadosMetabolicos->isChecked();
  s.Calorimetria = pCheckBoxCalorimetria->isChecked();
  s.Laudo = pCheckBoxLaudo->isChecked();
  s.IndiceVagalCardiaco = pCheckBoxIndiceVagalCardiaco->isChecked();
  if (pCheckBoxRegistros->isChecked()) {
    // With one lead the records are chosen one by one, otherwise a single flag covers them all. A
    // missing value reads as 0 and takes the second branch.
    if (ImpressaoInteiro(ergo, "NUMERODERIVACOES", 0) == 1) {
      s.RegSelecionados1 = true;
      const int n = ImpressaoSemLinhas(dm_.pTableRegistros) ? 0 : dm_.pTableRegistros.RecordCount();
      c.SelecaoRegistros.Recria(n);
      // Record numbers start at 1 and entry 0 is unused. With 3 records, Recria makes 4 entries
      // and the loop sets 1, 2 and 3.
      for (int i = 1; i <= n; ++i) c.SelecaoRegistros.Define(i, 1);
    } else {
      s.RegTodos = true;
    }
  }
  // Shown only when the exam has a row and the stored value is not 0; this does not depend on a
  // box.
  c.MostraInclinacaoVExVCO2(!ImpressaoSemLinhas(ergo) && ergo.FieldByName("INCLINACAOVEXVCO2").AsFloat() != 0);
  s.TabelaRegistros = pCheckBoxTabelaRegistros->isChecked();
  s.TabelaPressao = pCheckBoxTabelaPressao->isChecked();
  s.Graficos = pCheckBoxGraficos->isChecked();
  s.GraficosMetabolicos = pCheckBoxGraficosMetabolicos->isChecked();
  s.GraficoMetabolicoGrande = pCheckBoxGraficoMetabolicoGrande->isChecked();
  s.MarcadoresNosGraficos = pCheckBoxMarcadoresNosGraficos->isChecked();
  s.ProgramaCondFisico = pCheckBoxCondicionamento->isChecked();
  s.RegistrosRitmo = pCheckBoxRegistrosRitmo->isChecked();
  s.TodoRitmo = pCheckBoxTodaDerivacaoRitmo->isChecked();
  s.TrechoRitmo = pCheckBoxTrechoDerivacaoRitmo->isChecked();
}
