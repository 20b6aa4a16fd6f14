/*
 * Builds a fixed-size dialog with four pages, each a grid over a dataset of the data module with
 * its own edit and delete buttons, and exports the gas samples to a text file. The page index, 0
 * to 3, ties the parts together: it selects the dataset, the buttons, the editor's mode and the
 * wording of the messages. Pages 2 and 3 show different columns of the same gas dataset, so their
 * buttons change together. AtualizaBotoes sets the buttons when the window is shown and again
 * after a delete.
 */
#include "frmTabela.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "CentraJanela.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "ExportacaoGas.h"
#include "RecalculoAmostras.h"
#include "TDBEdit.h"
#include "TDBGrid.h"
#include "TDataSource.h"
#include "frmDialogoConfigGerais.h"
#include "frmEdicaoTabela.h"
#include "frmProgresso.h"

namespace {

// One grid column; campo is the dataset field, and the two texts are UTF-8.
struct ColunaTabela {
  const char* campo;
  const char* titulo;
  const char* unidade;
  int largura;
};

void AdicionaColunasTabela(TDBGrid* grade, std::initializer_list<ColunaTabela> colunas) {
  for (const ColunaTabela& c : colunas) {
    const QString titulo = QString::fromUtf8(c.titulo);
    const QString unidade = QString::fromUtf8(c.unidade);
    // The unit goes on a second heading line, as in Tempo over mm:ss. An empty unit adds no line
    // break, so the heading gets no blank second line.
    grade->AdicionaColuna(c.campo, unidade.isEmpty() ? titulo : titulo + "\n" + unidade, c.largura);
  }
}

}  // namespace

TpFrmTabela::TpFrmTabela(TpDataModuleTolvex& dm)
    : QDialog(nullptr), dm_(dm) {
  setObjectName("pFrmTabela");
  setWindowTitle("Dados do Exame");
  setFixedSize(1007, 404);
  pPageControl = new QTabWidget;
  auto* raiz = new QVBoxLayout(this);
  raiz->addWidget(pPageControl);

  // Read once here, so the headings of the FEO2 and FECO2 columns hold for the life of the window:
  // PetO2 and PetCO2 in mmHg when the analyser gives expired pressures, FeO2 and FeCO2 in %
  // otherwise. The dataset fields are the same in both cases.
  const bool pet = PressoesExpiradas();
  const char* tituloFeO2 = pet ? "PetO2" : "FeO2";
  const char* tituloFeCO2 = pet ? "PetCO2" : "FeCO2";
  const char* unidadeFe = pet ? "mmHg" : "%";
  // The gas table comes twice because its columns are spread over two pages.
  TClientDataSet* dataSets[4] = {&dm.pTableRegistros, &dm.pTableRegistrosPressao, &dm.pTableAmostrasGas,
                                 &dm.pTableAmostrasGas};
  TDBGrid* grades[4];
  const char* paginas[4] = {"Registros do ECG", "Registros da Pressão", "Dados Metabólicos",
                            "Dados Metabólicos Cont."};
  for (int i = 0; i < 4; ++i) {
    auto* pagina = new QWidget;
    auto* coluna = new QVBoxLayout(pagina);
    grades[i] = new TDBGrid;
    grades[i]->setSelectionBehavior(QAbstractItemView::SelectRows);
    grades[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each grid gets its own data source with the dialog as parent, even where two of them share a
    // dataset.
    grades[i]->DefineFonte(new TDataSource(dataSets[i], this));
    coluna->addWidget(grades[i]);
    auto* botoes = new QHBoxLayout;
    // Pages 0 and 1 hold records and the other two hold samples, which decides the wording of the
    // buttons.
    const bool registro = i < 2;
    pBotaoEditar[i] = new QPushButton(registro ? "&Editar o registro selecionado" : "&Editar a amostra selecionada");
    pBotaoDeletar[i] =
        new QPushButton(registro ? "&Deletar o registro selecionado" : "&Deletar a amostra selecionada");
    botoes->addWidget(pBotaoEditar[i]);
    botoes->addWidget(pBotaoDeletar[i]);
    // Only page 2 carries the export button, hence a single pointer to it rather than an array.
    if (i == 2) {
      pBotaoExportarDados = new QPushButton("E&xportar os dados");
      botoes->addWidget(pBotaoExportarDados);
      connect(pBotaoExportarDados, &QPushButton::clicked, this, [this] {
        dm_.Protege(this, [this] { pBotaoExportarDadosClick(); });
      });
    }
    botoes->addStretch();
    coluna->addLayout(botoes);
    pPageControl->addTab(pagina, paginas[i]);
    // i is captured by value, since the loop variable is gone by the time a button is clicked.
    connect(pBotaoEditar[i], &QPushButton::clicked, this, [this, i] { Edita(i); });
    // A double click obeys the state of the button, so an empty grid doesn't open the editor.
    connect(grades[i], &TDBGrid::DuploClique, this, [this, i] {
      if (pBotaoEditar[i]->isEnabled()) Edita(i);
    });
    connect(pBotaoDeletar[i], &QPushButton::clicked, this, [this, i] { Deleta(i); });
  }
  pDBGridTabelaRegistros = grades[0];
  pDBGridTabelaPressao = grades[1];
  pDBGridTabelaDadosMetabolicos = grades[2];
  pDBGridTabelaDadosMetabolicosCont = grades[3];
  AdicionaColunasTabela(grades[0], {{"ESTAGIONOME", "Estágio", "", 150},
                                    {"TEMPO", "Tempo", "mm:ss", 70},
                                    {"FC", "FC", "bpm", 60},
                                    {"NIVELPTJRITMO", "STJ", "mV", 70},
                                    {"NIVELSTRITMO", "STY", "mV", 70},
                                    {"INCLSTRITMO", "IncST", "mV/s", 70},
                                    {"AMPLRRITMO", "AmpR", "mV", 70}});
  AdicionaColunasTabela(grades[1], {{"ESTAGIONOME", "Estágio", "", 150},
                                    {"TEMPO", "Tempo", "mm:ss", 70},
                                    {"PAS", "PAS", "mmHg", 60},
                                    {"PAD", "PAD", "mmHg", 60},
                                    {"DP", "DP", "mmHg.bpm", 80},
                                    {"FC", "FC", "bpm", 60}});
  AdicionaColunasTabela(grades[2], {{"ESTAGIO", "Estágio", "", 157},
                                    {"TEMPOMINUTOS", "Tempo", "mm:ss", 52},
                                    {"FC", "FC", "bpm", 41},
                                    {"VE", "VE BTPS", "l/min", 70},
                                    {"VO2", "VO2", "l/min", 49},
                                    {"VCO2", "VCO2", "l/min", 49},
                                    {"VO2REL", "VO2 Rel", "ml/kg.min", 62},
                                    {"VCO2REL", "VCO2 Rel", "ml/kg.min", -1},
                                    {"SPO2", "SpO2", "%", 51},
                                    {"QR", "R", "", 44},
                                    {"VEVO2", "VE/VO2", "", 58},
                                    {"VEVCO2", "VE/VCO2", "", 68},
                                    {"VO2HR", "VO2/FC", "ml/b", 67},
                                    {"FEO2", tituloFeO2, unidadeFe, 53},
                                    {"FECO2", tituloFeCO2, unidadeFe, 55}});
  AdicionaColunasTabela(grades[3], {{"ESTAGIO", "Estágio", "", 140},
                                    {"TEMPOMINUTOS", "Tempo", "mm:ss", 55},
                                    {"FC", "FC", "bpm", 43},
                                    {"PAS", "PAS", "mmHg", 60},
                                    {"PAD", "PAD", "mmHg", 60},
                                    {"BORG", "Borg", "", 45},
                                    {"POTENCIA", "Potência", "W", 75},
                                    {"POTENCIAREL", "Pot. Rel.", "W/kg", 75},
                                    {"CALCHO", "Cal Carb", "kcal", 67},
                                    {"CALFAT", "Cal Gord", "kcal", 70},
                                    {"CALTOT", "Cal Tot", "kcal", 66}});

  pBotaoOK = new QPushButton("&OK");
  auto* fundo = new QHBoxLayout;
  fundo->addStretch();
  fundo->addWidget(pBotaoOK);
  raiz->addLayout(fundo);
  connect(pBotaoOK, &QPushButton::clicked, this, [this] { done(1); });
}

// False without a configuration dialog, so the window then shows fractions in %.
bool TpFrmTabela::PressoesExpiradas() const {
  return pFrmDialogoConfigGerais &&
         RecalculoAmostras::AnalisadorComPressoesExpiradas(pFrmDialogoConfigGerais->TipoAnalisador);
}

void TpFrmTabela::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Skipping them leaves the window where the user moved it.
  if (!evento->spontaneous()) FormShow();
}

void TpFrmTabela::FormShow() {
  CentraNaJanelaPrincipal(this);
  for (int i = 0; i < 4; ++i) AtualizaBotoes(i);
  pBotaoExportarDados->setEnabled(true);
}

// Enables edit and delete only when the page's dataset is open and has rows. A call for page 2 or
// 3 covers both: passing 3 gives the range 2 to 3, while passing 1 touches page 1 alone.
void TpFrmTabela::AtualizaBotoes(int pagina) {
  TClientDataSet* ds = pagina == 0   ? &dm_.pTableRegistros
                       : pagina == 1 ? &dm_.pTableRegistrosPressao
                                     : &dm_.pTableAmostrasGas;
  const bool linhas = ds->Active() && !ds->IsEmpty();
  const int primeira = pagina < 2 ? pagina : 2;
  const int ultima = pagina < 2 ? pagina : 3;
  for (int i = primeira; i <= ultima; ++i) {
    pBotaoEditar[i]->setEnabled(linhas);
    pBotaoDeletar[i]->setEnabled(linhas);
  }
}

void TpFrmTabela::Edita(int pagina) {
  if (!pBotaoEditar[pagina]->isEnabled()) return;
  TpFrmEdicaoTabela edicao(dm_);
  // The editor's mode is 10, 20, 30 or 40 for pages 0 to 3.
  edicao.TipoEdicao = (pagina + 1) * 10;
  // Only page 2 shows FEO2 and FECO2, so only its editor needs the captions of the expired
  // pressures.
  if (pagina == 2 && PressoesExpiradas()) {
    edicao.StaticTextTitFeO2->setText("PetO2");
    edicao.StaticTextTitFeCO2->setText("PetCO2");
    edicao.StaticTextUnidadeFeO2->setText("mmHg");
    edicao.StaticTextUnidadeFeCO2->setText("mmHg");
  }
  edicao.exec();
}

void TpFrmTabela::Deleta(int pagina) {
  // One number per page, handed to MostraErroBD along with the error.
  static constexpr int Linhas[4] = {127, 152, 178, 219};
  TClientDataSet* ds = pagina == 0   ? &dm_.pTableRegistros
                       : pagina == 1 ? &dm_.pTableRegistrosPressao
                                     : &dm_.pTableAmostrasGas;
  const QString pergunta = pagina < 2 ? "Deseja realmente excluir o registro selecionado?"
                                      : "Deseja realmente excluir a amostra selecionada?";
  // An answer other than Yes leaves the row in place.
  if (MostraMensagem(pergunta, "Voran", MB_YESNO, IconeDialogo::Pergunta, 0, this) != IDYES) return;
  try {
    // Removes the dataset's current row. A failure is reported and ends the method, so the buttons
    // are left as they were.
    ds->Delete();
  } catch (const std::exception& erro) {
    dm_.MostraErroBD(erro, ds, "frmTabela", Linhas[pagina]);
    return;
  }
  // The last row may be gone: once the only gas sample is deleted, the buttons of pages 2 and 3
  // are both disabled.
  AtualizaBotoes(pagina);
}

void TpFrmTabela::pBotaoExportarDadosClick() {
  // Without an open patient table the suggested file name is built from an empty name.
  const QString nome = dm_.pTablePacientes.Active() ? dm_.pTablePacientes.FieldByName("NOME").AsString() : QString();
  const QString arquivo = EscolheArquivoParaSalvar("Exportar dados do Tolvex Voran", "Dados do Tolvex Voran(*.txt)|*.txt",
                                                   NomeArquivoExportacao(nome), this, "txt");
  // An empty path means no file was chosen, so nothing is written and no progress window appears.
  if (arquivo.isEmpty()) return;
  // Lives until the method ends, so the callback below may hold it by reference while the export
  // runs.
  TpFrmProgresso progresso(this);
  progresso.show();
  progresso.MostrarProgresso(0, "Exportando...");
  QString erro;
  const bool ok = ExportaAmostrasGas(arquivo, dm_.pTableAmostrasGas,
                                     [&progresso](int percentual) { progresso.MostrarProgresso(percentual, {}); }, erro);
  // Closed before a failure is reported, so the progress window doesn't stay beside the message.
  progresso.close();
  if (!ok)
    MostraMensagem("Não foi possível gravar o arquivo " + arquivo + ".\n" + erro, "Voran", MB_OK, IconeDialogo::Erro,
                   0, this);
}
