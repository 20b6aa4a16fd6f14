// The pages of the settings dialog and the table that binds their controls to the settings.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ComboBoxSeriais.h"
#include "RegrasConfiguracao.h"
#include "TAmostraCor.h"
#include "TRadioGroup.h"
#include "frmDialogoConfigGerais.h"

namespace {
// Sets the object name and hands back the same pointer with its concrete type, so a control can be
// created, named and assigned in one expression. The names matter beyond debugging: several
// entries in CriaVinculos copy objectName() as their identifier, so a control has to be named
// before that table is built.
template <class W>
W* NomeiaPaginas(W* w, const char* nome) {
  w->setObjectName(nome);
  return w;
}

// The position of each text in itens is what the bindings store and compare, so new items belong
// at the end; inserting one in the middle would change the meaning of saved indexes. A list built
// with items starts on the first one, while one built from an empty list has current index -1.
QComboBox* ListaPaginas(const char* nome, const QStringList& itens, QWidget* pai) {
  auto* c = NomeiaPaginas(new QComboBox(pai), nome);
  c->addItems(itens);
  return c;
}

QCheckBox* CaixaPaginas(const char* nome, const QString& texto, QWidget* pai) {
  return NomeiaPaginas(new QCheckBox(texto, pai), nome);
}

// Takes a QString instead of a literal because the names are often composed at run time, with a
// number or a server suffix.
QLineEdit* EditPaginas(const QString& nome, QWidget* pai) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(nome);
  return e;
}

TAmostraCor* AmostraPaginas(const QString& nome, QWidget* pai, const QString& texto = {}) {
  auto* a = new TAmostraCor(texto, pai);
  a->setObjectName(nome);
  return a;
}

// Gives the texts "1" to n, so the text is the index plus one: EspessurasPaginas(5) has "1" at
// index 0 and "5" at index 4. The bindings of these thickness lists pass an extra 1 for that
// reason. With n below 1 the list is empty.
QStringList EspessurasPaginas(int n) {
  QStringList itens;
  for (int i = 1; i <= n; ++i) itens << QString::number(i);
  return itens;
}

// Order matters twice: the lists are saved by index, and the short record takes the first 12 names
// with mid(0, 12), which leaves out CM5. A name added before CM5 would shift both.
const QStringList NomesCanaisPaginas = {"DI", "DII", "DIII", "aVR", "aVL", "aVF", "V1",
                                        "V2", "V3", "V4",  "V5",  "V6",  "CM5"};

// One row of a fitness table, held as display text; nothing here parses the limits. The array has
// room for six classes, and a table with five leaves the last one as an empty string.
struct LinhaAptidao {
  const char* sexo;
  const char* idade;
  const char* classes[6];
};

// Five classes per row, so the sixth text is empty and TabelaDeAptidao must be called with classes
// equal to 5 to keep it off the screen.
const LinhaAptidao TabelaAHA[] = {
    {"Mulheres", "20-29", {"< 24", "24-30", "31-37", "38-48", "> 49", ""}},
    {"Mulheres", "30-39", {"< 20", "20-27", "28-33", "34-44", "> 45", ""}},
    {"Mulheres", "40-49", {"< 17", "17-23", "24-30", "31-41", "> 42", ""}},
    {"Mulheres", "50-59", {"< 15", "15-20", "21-27", "28-37", "> 38", ""}},
    {"Mulheres", "60-69", {"< 13", "13-17", "18-23", "24-34", "> 35", ""}},
    {"Homens", "20-29", {"< 25", "25-33", "34-42", "43-52", "> 53", ""}},
    {"Homens", "30-39", {"< 23", "23-30", "31-38", "39-48", "> 49", ""}},
    {"Homens", "40-49", {"< 20", "20-26", "27-35", "36-44", "> 45", ""}},
    {"Homens", "50-59", {"< 18", "18-24", "25-33", "34-42", "> 43", ""}},
    {"Homens", "60-69", {"< 16", "16-22", "23-30", "31-40", "> 41", ""}},
};

// All six classes are filled here, the sixth being shown under the extra "Superior" heading. The
// decimal commas are plain text.
const LinhaAptidao TabelaCooper[] = {
    {"Mulheres", "13-19", {"< 25,0", "25,1-30,9", "31,0-34,9", "35,0-38,9", "39,0-41,9", "> 42,0"}},
    {"Mulheres", "20-29", {"< 23,6", "23,7-28,9", "29,0-32,9", "33,0-36,9", "37,0-40,9", "> 41,0"}},
    {"Mulheres", "30-39", {"< 22,8", "22,9-26,9", "27,0-31,3", "31,4-35,6", "35,7-40,0", "> 40,1"}},
    {"Mulheres", "40-49", {"< 21,0", "21,1-24,4", "24,5-28,9", "29,0-32,8", "32,9-36,9", "> 37,0"}},
    {"Mulheres", "50-59", {"< 20,2", "20,3-22,7", "22,8-26,9", "27,0-31,4", "31,5-35,7", "> 35,8"}},
    {"Mulheres", "> 60", {"< 17,5", "17,6-20,1", "20,2-24,4", "24,5-30,2", "30,3-31,4", "> 31,5"}},
    {"Homens", "13-19", {"< 35,0", "35,1-38,3", "38,4-45,1", "45,2-50,9", "51,0-55,9", "> 56,0"}},
    {"Homens", "20-29", {"< 33,0", "33,1-36,4", "36,5-42,4", "42,5-46,4", "46,5-52,4", "> 52,5"}},
    {"Homens", "30-39", {"< 31,5", "31,6-35,4", "35,5-40,9", "41,0-44,9", "45,0-49,4", "> 49,5"}},
    {"Homens", "40-49", {"< 30,2", "30,3-33,5", "33,6-38,9", "39,0-43,7", "43,8-48,0", "> 48,1"}},
    {"Homens", "50-59", {"< 26,1", "26,2-30,9", "31,0-35,7", "35,8-40,9", "41,0-45,3", "> 45,4"}},
    {"Homens", "> 60", {"< 20,5", "20,6-26,0", "26,1-32,2", "32,3-36,4", "36,5-44,2", "> 44,3"}},
};

// The array is taken by reference so that N comes from its real length: adding a row to a table
// constant adds a row on screen with no count to update. The caller chooses classes, which must
// not exceed 6, the size of the array in LinhaAptidao.
template <size_t N>
QTableWidget* TabelaDeAptidao(const char* nome, const LinhaAptidao (&linhas)[N], int classes, QWidget* pai) {
  QStringList titulos = {"Sexo", "Idade", "Muito Fraca", "Fraca", "Regular", "Boa", "Excelente"};
  // Keeps the headings in step with the cells: 5 classes give 7 columns and 6 give 8, counting sex
  // and age. The column count below is taken from this list, so it has to be complete first.
  if (classes == 6) titulos << "Superior";
  auto* t = NomeiaPaginas(new QTableWidget(static_cast<int>(N), titulos.size(), pai), nome);
  t->setHorizontalHeaderLabels(titulos);
  t->verticalHeader()->hide();
  // The tables are reference material; without this a double click would let the user type over a
  // cell.
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int r = 0; r < static_cast<int>(N); ++r) {
    t->setItem(r, 0, new QTableWidgetItem(linhas[r].sexo));
    t->setItem(r, 1, new QTableWidgetItem(linhas[r].idade));
    // Columns 0 and 1 hold sex and age, so class c lands in column 2 + c; with 5 classes the last
    // one goes to column 6. The table takes ownership of the items.
    for (int c = 0; c < classes; ++c) t->setItem(r, 2 + c, new QTableWidgetItem(linhas[r].classes[c]));
  }
  return t;
}
}  // namespace

// Builds the frame of the dialog, then the empty tabs, then their contents. The controls are kept
// in members, which CriaVinculos later ties to the settings, so this has to finish before that
// method runs. Qt's parent ownership frees the widgets together with the dialog.
void TpFrmDialogoConfigGerais::CriaPaginas() {
  auto* layout = new QVBoxLayout(this);
  pPageControlConfig = NomeiaPaginas(new QTabWidget(this), "pPageControlConfig");
  layout->addWidget(pPageControlConfig);
  auto* painel = new QHBoxLayout;
  // The stretch comes before the buttons and so pushes them to the right edge.
  painel->addStretch();
  pBotaoOk = NomeiaPaginas(new QPushButton("OK", this), "pBotaoOk");
  pBotaoCancelar = NomeiaPaginas(new QPushButton("Cancelar", this), "pBotaoCancelar");
  painel->addWidget(pBotaoOk);
  painel->addWidget(pBotaoCancelar);
  layout->addLayout(painel);

  // Creates an empty named page and appends it as a tab. Tabs appear in the order of the calls
  // below, so moving a call moves the tab and changes its index.
  const auto pagina = [this](const char* nome, const QString& titulo) {
    auto* p = NomeiaPaginas(new QWidget(pPageControlConfig), nome);
    pPageControlConfig->addTab(p, titulo);
    return p;
  };
  pTabSheetUsuario = pagina("pTabSheetUsuario", "Usuário");
  pTabSheetErgometros = pagina("pTabSheetErgometros", "Ergômetro");
  pTabSheetProtocolos = pagina("pTabSheetProtocolos", "Protocolos");
  pTabSheetAptidao = pagina("pTabSheetAptidao", "Aptidão cardiorespiratória");
  pTabSheetAmbiente = pagina("pTabSheetAmbiente", "Ambiente");
  pTabSheetAmbienteCont = pagina("pTabSheetAmbienteCont", "Ambiente Cont.");
  pTabSheetNomesCanais = pagina("pTabSheetNomesCanais", "Nomes dos Canais");
  pTabSheetVO2000 = pagina("pTabSheetVO2000", "VO 2000");
  pTabSheetMarcadores = pagina("pTabSheetMarcadores", "Marcadores");
  pTabSheetImpressao = pagina("pTabSheetImpressao", "Impressão");
  pTabSheetConfigDicom = pagina("pTabSheetConfigDicom", "DICOM");
  // The page pointers above must be set before these calls, since the builders use them as parents
  // and install layouts on them.
  CriaPaginaUsuario();
  CriaPaginaErgometro();
  CriaPaginaProtocolos();
  CriaPaginaAptidao();
  CriaPaginaAmbiente();
  CriaPaginaAmbienteCont();
  CriaPaginaNomesCanais();
  CriaPaginaMarcadores();
  CriaPaginaImpressao();
  CriaPaginaDicom();
}

// Fills two tabs, the ergometer one and, in its second half, the protocols one. Each gets its
// layout here, and a Qt widget accepts a single layout, so further controls for either page have
// to go into the existing one.
void TpFrmDialogoConfigGerais::CriaPaginaErgometro() {
  QWidget* p = pTabSheetErgometros;
  auto* f = new QGridLayout(p);
  // Index 1, the cycle ergometer, is the value CriaVinculos compares with TipoErgometro to show
  // automatic control as "Não".
  pComboBoxErgometro = ListaPaginas("pComboBoxErgometro", {"Esteira Rolante", "Cicloergômetro"}, p);
  // "Sim" is index 0 and "Não" index 1, the reverse of the usual false and true. The bindings
  // therefore test for index 0 when storing, and the same holds for the lubrication list below.
  pComboBoxControlaEsteira = ListaPaginas("pComboBoxControlaEsteira", {"Sim", "Não"}, p);
  pComboBoxLubAutomatica = ListaPaginas("pComboBoxLubAutomatica", {"Sim", "Não"}, p);
  // The index is saved as Modelo, and CriaVinculos treats index 9, the tenth item, as the model
  // with automatic lubrication. Reordering this list would break both.
  pComboBoxModeloEsteira = ListaPaginas("pComboBoxModeloEsteira",
                                        {"KT - 10 km/h", "KT - 12 km/h", "KT - 16 km/h", "KT - ATL", "KT - SATL",
                                         "EG700X", "Trackmaster", "Kelvanor", "RT300 Pro", "Kelvanor 300",
                                         "Kip KR320"},
                                        p);
  pComboBoxPortaEsteira = NomeiaPaginas(new TComboBoxSeriais(p), "pComboBoxPortaEsteira");
  pBotaoRestaurarConfiguracoes =
      NomeiaPaginas(new QPushButton("Restaurar configurações de fábrica", p), "pBotaoRestaurarConfiguracoes");
  // The pairs hold QWidget pointers so that plain combo boxes and the serial port list can share
  // one loop. Their order is the order on screen.
  const std::pair<QString, QWidget*> linhas[] = {{"Ergômetro", pComboBoxErgometro},
                                                 {"Controle automático", pComboBoxControlaEsteira},
                                                 {"Modelo", pComboBoxModeloEsteira},
                                                 {"Porta serial", pComboBoxPortaEsteira},
                                                 {"Lubrificação automática", pComboBoxLubAutomatica}};
  int r = 0;
  // Label and control share row r, which is why the increment sits in the second call. After the
  // five pairs r is 5, the free row where the restore button spans both columns.
  for (const auto& [rotulo, controle] : linhas) {
    f->addWidget(new QLabel(rotulo, p), r, 0);
    f->addWidget(controle, r++, 1);
  }
  f->addWidget(pBotaoRestaurarConfiguracoes, r, 0, 1, 2);

  QWidget* q = pTabSheetProtocolos;
  auto* g = new QVBoxLayout(q);
  pCheckBoxTreinamento = CaixaPaginas("pCheckBoxTreinamento", "&Utilizar fase pré-esforço", q);
  pBotaoConfiguraRecuperacao =
      NomeiaPaginas(new QPushButton("Con&figurar  recuperação", q), "pBotaoConfiguraRecuperacao");
  pBotaoFCMax = NomeiaPaginas(new QPushButton("FC Máxima", q), "pBotaoFCMax");
  pBotaoFormulaPredicaoVO2 = NomeiaPaginas(new QPushButton("VO2 Máximo", q), "pBotaoFormulaPredicaoVO2");
  // The list type is spelled out because the check box and the push buttons are different pointer
  // types, from which a bare brace list could not deduce a common one.
  for (QWidget* w : std::initializer_list<QWidget*>{pCheckBoxTreinamento, pBotaoConfiguraRecuperacao,
                                                    pBotaoFCMax, pBotaoFormulaPredicaoVO2})
    g->addWidget(w);
  g->addStretch();
}

// Shows one of two reference tables at a time through a stacked widget. The index of the visible
// page is itself a setting, TabelaAtiva, so the order in which the pages are added is part of the
// saved format: 0 is AHA and 1 is Cooper.
void TpFrmDialogoConfigGerais::CriaPaginaAptidao() {
  QWidget* p = pTabSheetAptidao;
  auto* l = new QVBoxLayout(p);
  auto* botoes = new QHBoxLayout;
  pBotaoCooper = NomeiaPaginas(new QPushButton("Coop&er", p), "pBotaoCooper");
  pBotaoAHA = NomeiaPaginas(new QPushButton("&AHA", p), "pBotaoAHA");
  botoes->addWidget(pBotaoAHA);
  botoes->addWidget(pBotaoCooper);
  botoes->addStretch();
  l->addLayout(botoes);
  pNotebookTabelaAptidao = NomeiaPaginas(new QStackedWidget(p), "pNotebookTabelaAptidao");
  // Wraps a table in a page with its title. The table arrives with the stack as its parent and
  // moves to the new page when added to that page's layout, so the stack ends up with one page per
  // call.
  const auto pagina = [this](const char* titulo, QTableWidget* tabela) {
    auto* w = new QWidget(pNotebookTabelaAptidao);
    auto* v = new QVBoxLayout(w);
    v->addWidget(new QLabel(titulo, w));
    v->addWidget(tabela);
    pNotebookTabelaAptidao->addWidget(w);
  };
  // The number of classes has to match the data: 5 hides the empty sixth text of this table, while
  // the next one shows all 6.
  pagina("Tabela da AHA", TabelaDeAptidao("pTabelaAHA", TabelaAHA, 5, pNotebookTabelaAptidao));
  pagina("Tabela de Cooper", TabelaDeAptidao("pTabelaCooper", TabelaCooper, 6, pNotebookTabelaAptidao));
  l->addWidget(pNotebookTabelaAptidao);
}

// Creates the controls first and places them all at the end, in a grid of four columns. Controls
// inside a group box go into that group's own layout, and the group then takes one place in the
// grid.
void TpFrmDialogoConfigGerais::CriaPaginaAmbiente() {
  QWidget* p = pTabSheetAmbiente;
  auto* g = new QGridLayout(p);
  pCheckBoxFiltroRede = CaixaPaginas("pCheckBoxFiltroRede", "Filtro de rede", p);
  pCheckBoxFiltroMuscular = CaixaPaginas("pCheckBoxFiltroMuscular", "Filtro muscular", p);
  pBotaoCalibrarMonitor = NomeiaPaginas(new QPushButton("Calibrar", p), "pBotaoCalibrarMonitor");
  // The item order has to agree with IndiceDasDerivacoes, which turns the stored number of leads
  // into the index to select.
  pRadioGroupNroCanais = NomeiaPaginas(
      new TRadioGroup("Número de canais", {"13 canais", "12 canais", "3 canais", "1 canal"}, p),
      "pRadioGroupNroCanais");
  auto* curto = new QGroupBox("Derivações do registro curto", p);
  auto* lc = new QVBoxLayout(curto);
  for (int i = 0; i < 3; ++i) {
    pComboBoxDerivacao[i] = new QComboBox(curto);
    // Object names count from 1 while the array counts from 0, so pComboBoxDerivacao[0] is named
    // pComboBoxDerivacao1.
    pComboBoxDerivacao[i]->setObjectName(QString("pComboBoxDerivacao%1").arg(i + 1));
    // Takes the first 12 names and so leaves out CM5, which the lists of the metabolic graphs do
    // offer.
    pComboBoxDerivacao[i]->addItems(NomesCanaisPaginas.mid(0, 12));
    lc->addWidget(pComboBoxDerivacao[i]);
  }
  auto* medidas = new QGroupBox("Medidas na tela", p);
  auto* lm = new QVBoxLayout(medidas);
  // The four boxes stand for the measurement codes 0 to 3 in this order; the Medida0 binding
  // repeats it in both of its arrays.
  pCheckBoxAmpRVisivel = CaixaPaginas("pCheckBoxAmpRVisivel", "Amplitude de R", medidas);
  pCheckBoxNivelSTVisivel = CaixaPaginas("pCheckBoxNivelSTVisivel", "Nível do ponto Y", medidas);
  pCheckBoxNivelPTJVisivel = CaixaPaginas("pCheckBoxNivelPTJVisivel", "Nível do ponto J", medidas);
  pCheckBoxInclSTVisivel = CaixaPaginas("pCheckBoxInclSTVisivel", "Inclinação de ST", medidas);
  for (QCheckBox* c :
       {pCheckBoxAmpRVisivel, pCheckBoxNivelSTVisivel, pCheckBoxNivelPTJVisivel, pCheckBoxInclSTVisivel})
    lm->addWidget(c);
  pGroupBoxTela = NomeiaPaginas(new QGroupBox("Aspecto da tela de monitorização", p), "pGroupBoxTela");
  auto* lt = new QVBoxLayout(pGroupBoxTela);
  // These two boxes have the page as parent, unlike the four below, because they go straight into
  // the page grid under the group box and not inside it.
  pCheckBoxMostraBarraDetalhes = CaixaPaginas("pCheckBoxMostraBarraDetalhes", "Barra de detalhes", p);
  pCheckBoxMostraBarraFerramentas =
      CaixaPaginas("pCheckBoxMostraBarraFerramentas", "Barra de ferramentas", p);
  pCheckBoxMostraGraficos =
      CaixaPaginas("pCheckBoxMostraGraficos", "Tela de Gráficos Metabólicos visível", pGroupBoxTela);
  pCheckBoxTendenciasVisivel = CaixaPaginas("pCheckBoxTendenciasVisivel", "Tendências", pGroupBoxTela);
  pCheckBoxMedidasVisivel = CaixaPaginas("pCheckBoxMedidasVisivel", "Medidas", pGroupBoxTela);
  pCheckBoxMediasVisivel = CaixaPaginas("pCheckBoxMediasVisivel", "Médias", pGroupBoxTela);
  for (QCheckBox* c : {pCheckBoxMostraGraficos, pCheckBoxTendenciasVisivel, pCheckBoxMedidasVisivel,
                       pCheckBoxMediasVisivel})
    lt->addWidget(c);
  pMaskEditIncrementoPressao = EditPaginas("pMaskEditIncrementoPressao", p);
  pMaskEditIncrementoPressao->setMaxLength(2);
  // Accepts up to two digits or spaces, the empty text included, so the field can hold something
  // that is not a number. The binding passes it through IncrementoDoTexto instead of converting it
  // directly. The edit owns the validator.
  pMaskEditIncrementoPressao->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9 ]{0,2}"), pMaskEditIncrementoPressao));
  pComboBoxUnidadeVelocidade = ListaPaginas("pComboBoxUnidadeVelocidade", {"mph", "km/h"}, p);
  pComboBoxUnidadeAmplitude = ListaPaginas("pComboBoxUnidadeAmplitude", {"mV", "mm"}, p);
  pCheckBoxPosAutomaticoCampo =
      CaixaPaginas("pCheckBoxPosAutomaticoCampo", "Posicionamento automático do ponto Y", p);
  pLabelTempoPosY = NomeiaPaginas(new QLabel("Tempo após J", p), "pLabelTempoPosY");
  // Saved by position as TempoAposY_MedidaST, so the three choices must keep their order.
  pComboBoxTempoAposY = ListaPaginas("pComboBoxTempoAposY", {"R-R/16", "R-R/8", "80 ms"}, p);
  pCheckBoxRegistroAutomaticoAtivo =
      CaixaPaginas("pCheckBoxRegistroAutomaticoAtivo", "Registro automático", p);
  pRadioGroupRegistroAutomatico = NomeiaPaginas(new TRadioGroup("Tipo", {"Curto", "Longo"}, p),
                                                "pRadioGroupRegistroAutomatico");
  pCheckBoxRegistroAutomaticoPressao =
      CaixaPaginas("pCheckBoxRegistroAutomaticoPressao", "Registro automático na medida de pressão", p);
  pCheckBoxPedirConfirmAntesDeMudarFase =
      CaixaPaginas("pCheckBoxPedirConfirmAntesDeMudarFase", "Pedir confirmação antes de mudar de fase", p);
  // The binding derives the frequency from the index as 60 - 10 * index, so 60 Hz has to stay
  // first and a third option would need another formula.
  pRadioGroupFrequenciaDaRede = NomeiaPaginas(
      new TRadioGroup("Frequência da rede", {"60 Hz", "50 Hz"}, p), "pRadioGroupFrequenciaDaRede");

  g->addWidget(pCheckBoxFiltroRede, 0, 0);
  g->addWidget(pCheckBoxFiltroMuscular, 1, 0);
  g->addWidget(pBotaoCalibrarMonitor, 2, 0);
  // The last two numbers are row and column spans: this group covers rows 3 to 5 of column 0,
  // which leaves row 6 as the first free one for the automatic records.
  g->addWidget(pRadioGroupNroCanais, 3, 0, 3, 1);
  g->addWidget(curto, 0, 1, 3, 1);
  g->addWidget(medidas, 3, 1, 3, 1);
  g->addWidget(pGroupBoxTela, 0, 2, 3, 1);
  g->addWidget(pCheckBoxMostraBarraDetalhes, 3, 2);
  g->addWidget(pCheckBoxMostraBarraFerramentas, 4, 2);
  g->addWidget(new QLabel("Incremento da pressão", p), 5, 2);
  g->addWidget(pMaskEditIncrementoPressao, 5, 3);
  g->addWidget(pComboBoxUnidadeVelocidade, 0, 3);
  g->addWidget(pComboBoxUnidadeAmplitude, 1, 3);
  g->addWidget(pCheckBoxPosAutomaticoCampo, 2, 3);
  g->addWidget(pLabelTempoPosY, 3, 3);
  g->addWidget(pComboBoxTempoAposY, 4, 3);
  // The automatic records and the mains below the rest, so that the page fits a 1024-pixel screen.
  g->addWidget(pCheckBoxRegistroAutomaticoAtivo, 6, 0, 1, 2);
  g->addWidget(pCheckBoxRegistroAutomaticoPressao, 7, 0, 1, 2);
  g->addWidget(pCheckBoxPedirConfirmAntesDeMudarFase, 8, 0, 1, 2);
  // Spans rows 6 to 8, beside the three check boxes that take one row each.
  g->addWidget(pRadioGroupRegistroAutomatico, 6, 2, 3, 1);
  g->addWidget(pRadioGroupFrequenciaDaRede, 6, 3, 3, 1);
}

// Lays out a second page of environment settings: a left column of five rows, and a right column
// where the gas analyser spans rows 0 to 2 and the oximeter rows 3 and 4. A new row on the left
// needs the spans on the right adjusted as well.
void TpFrmDialogoConfigGerais::CriaPaginaAmbienteCont() {
  QWidget* p = pTabSheetAmbienteCont;
  auto* g = new QGridLayout(p);
  auto* canais = new QGroupBox("Canais da Tela de Gráf. Metabólicos", p);
  auto* lc = new QVBoxLayout(canais);
  for (int i = 0; i < 3; ++i) {
    pComboBoxCanalGraficos[i] = new QComboBox(canais);
    pComboBoxCanalGraficos[i]->setObjectName(QString("pComboBoxCanalGraficos%1").arg(i + 1));
    // Offers all 13 names, CM5 included. The choice is not read from these lists when saving: the
    // bindings go through CanalGraficoEscolhido, so a new selection has to reach that array.
    pComboBoxCanalGraficos[i]->addItems(NomesCanaisPaginas);
    lc->addWidget(pComboBoxCanalGraficos[i]);
  }
  pComboBoxPotencia = ListaPaginas("pComboBoxPotencia", {"Absoluta (W)", "Relativa (W/kg)"}, p);
  pComboBoxIdioma = ListaPaginas("pComboBoxIdioma", {"Português"}, p);
  // The list is in no layout, so once the dialog is shown it would otherwise appear in the corner
  // of the page. It still has to exist, because a binding uses its name and index.
  pComboBoxIdioma->hide();
  pComboBoxVersaoDoEletro =
      ListaPaginas("pComboBoxVersaoDoEletro", {"Automático", "USB", "USB R2", "Bluetooth", "Skyvane"}, p);
  pCheckBoxPararECGAoMinimizar = CaixaPaginas("pCheckBoxPararECGAoMinimizar", "Parar ECG ao minimizar", p);
  pCheckBoxPararInativo = CaixaPaginas("pCheckBoxPararInativo", "Parar quando inativo", p);
  auto* gas = new QGroupBox("Analisador de gases", p);
  auto* lg = new QGridLayout(gas);
  // These three lists start empty, with current index -1, until items are added. The mask binding
  // checks for that index before it reads the text.
  pComboBoxTipoAnalisador = ListaPaginas("pComboBoxTipoAnalisador", {}, gas);
  pComboBoxMascara = ListaPaginas("pComboBoxMascara", {}, gas);
  pComboBoxIntervaloAnalisador = ListaPaginas("pComboBoxIntervaloAnalisador", {}, gas);
  // The second item, index 1, is the one per kilogram; the binding passes the same 1 for
  // Usar_ml_por_kg_por_min.
  pComboBoxVO2VCO2 = ListaPaginas("pComboBoxVO2VCO2", {"Absoluta (ml)", "Relativa  (ml/kg)"}, gas);
  pComboBoxPortaSerialAnalisador = NomeiaPaginas(new TComboBoxSeriais(gas), "pComboBoxPortaSerialAnalisador");
  // Same scheme as on the ergometer page: one row per pair, with the row number advancing after
  // the control is placed.
  const std::pair<QString, QWidget*> linhas[] = {{"Modelo", pComboBoxTipoAnalisador},
                                                 {"Tipo de mascara default", pComboBoxMascara},
                                                 {"Intervalo entre amostras", pComboBoxIntervaloAnalisador},
                                                 {"VO2 e VCO2", pComboBoxVO2VCO2},
                                                 {"Porta serial", pComboBoxPortaSerialAnalisador}};
  int r = 0;
  for (const auto& [rotulo, controle] : linhas) {
    lg->addWidget(new QLabel(rotulo, gas), r, 0);
    lg->addWidget(controle, r++, 1);
  }
  auto* oxi = new QGroupBox("Oxímetro", p);
  auto* lo = new QVBoxLayout(oxi);
  pCheckBoxUsarOximetro = CaixaPaginas("pCheckBoxUsarOximetro", "Utilizar oxímetro", oxi);
  // Saved by position as TipoOximetro, so new types go at the end.
  pComboBoxTipoOximetro = ListaPaginas("pComboBoxTipoOximetro", {"OxiScan", "3700", "3800"}, oxi);
  pComboBoxPortaSerialOximetro = NomeiaPaginas(new TComboBoxSeriais(oxi), "pComboBoxPortaSerialOximetro");
  lo->addWidget(pCheckBoxUsarOximetro);
  lo->addWidget(pComboBoxTipoOximetro);
  lo->addWidget(pComboBoxPortaSerialOximetro);

  g->addWidget(canais, 0, 0);
  g->addWidget(pComboBoxPotencia, 1, 0);
  g->addWidget(pComboBoxVersaoDoEletro, 2, 0);
  g->addWidget(pCheckBoxPararECGAoMinimizar, 3, 0);
  g->addWidget(pCheckBoxPararInativo, 4, 0);
  g->addWidget(gas, 0, 1, 3, 1);
  g->addWidget(oxi, 3, 1, 2, 1);
}

// Three groups of name edits, each closed by its own default button. A local lambda builds a group
// of any size, so the 13, 3 and 1 edits differ in arguments alone.
void TpFrmDialogoConfigGerais::CriaPaginaNomesCanais() {
  QWidget* p = pTabSheetNomesCanais;
  auto* g = new QHBoxLayout(p);
  // The caller's array must have room for n pointers. padrao is a reference to a pointer so that
  // the member itself receives the new button, and formato must contain %1 for the number of the
  // edit.
  const auto grupo = [p, g](const QString& titulo, QLineEdit** edits, int n, const QString& formato,
                            QPushButton*& padrao, const char* nomePadrao) {
    auto* box = new QGroupBox(titulo, p);
    auto* l = new QVBoxLayout(box);
    for (int i = 0; i < n; ++i) {
      // Numbers start at 1: in the first group i = 0 gives pEditNomeCanal1_12_13Der and i = 12
      // gives pEditNomeCanal13_12_13Der.
      edits[i] = EditPaginas(formato.arg(i + 1), box);
      l->addWidget(edits[i]);
    }
    padrao = NomeiaPaginas(new QPushButton("Default", box), nomePadrao);
    l->addWidget(padrao);
    g->addWidget(box);
  };
  grupo("Nomes dos Canais (12 e 13 Derivações)", pEditNomeCanal_12_13Der, 13, "pEditNomeCanal%1_12_13Der",
        pButtonDefaultNomesCanais_12_13Der, "pButtonDefaultNomesCanais_12_13Der");
  grupo("Nomes dos Canais (3 Derivações)", pEditNomeCanal_3Der, 3, "pEditNomeCanal%1_3Der",
        pButtonDefaultNomesCanais_3Der, "pButtonDefaultNomesCanais_3Der");
  // The single edit is passed by address and treated as an array of one. With n = 1 the format
  // yields pEditNome1Derivacao, the member's own name.
  grupo("Nome do Canal de 1 Derivação", &pEditNome1Derivacao, 1, "pEditNome%1Derivacao",
        pButtonDefaultNomesCanais_1Der, "pButtonDefaultNomesCanais_1Der");
}

// Column 0 of the grid holds the marker names, the choice of markers and the progress bar colours.
// The colour groups fill the columns to its right, placed by a running counter instead of by fixed
// positions.
void TpFrmDialogoConfigGerais::CriaPaginaMarcadores() {
  QWidget* p = pTabSheetMarcadores;
  auto* g = new QGridLayout(p);
  auto* nomes = new QGroupBox("Nomes dos Marcadores", p);
  auto* ln = new QVBoxLayout(nomes);
  for (int i = 0; i < 3; ++i) {
    pEditNomeMarcador[i] = EditPaginas(QString("pEditNomeMarcador%1").arg(i + 1), nomes);
    ln->addWidget(pEditNomeMarcador[i]);
  }
  g->addWidget(nomes, 0, 0);
  auto* marcadores = new QGroupBox("Marcadores", p);
  auto* lm = new QGridLayout(marcadores);
  // Both lists share these items and save the index, so "Marcador 1" is stored as 0.
  const QStringList itens = {"Marcador 1", "Marcador 2", "Marcador 3"};
  pComboBoxMarcadorMaximo = ListaPaginas("pComboBoxMarcadorMaximo", itens, marcadores);
  pComboBoxMarcadorLA = ListaPaginas("pComboBoxMarcadorLA", itens, marcadores);
  lm->addWidget(new QLabel("Esforço máximo", marcadores), 0, 0);
  lm->addWidget(pComboBoxMarcadorMaximo, 0, 1);
  lm->addWidget(new QLabel("Limiar Anaeróbio", marcadores), 1, 0);
  lm->addWidget(pComboBoxMarcadorLA, 1, 1);
  g->addWidget(marcadores, 1, 0);

  // Counts the colour groups already placed. Each call of cores uses it for the position and then
  // advances it, so the order of the calls decides the layout.
  int linha = 0;
  // Captures by reference, linha included, which is fine because it is called just within this
  // method. The two sample pointers are also references, so the members are set directly, and the
  // suffix gives both samples matching names.
  const auto cores = [&](QGroupBox* box, TAmostraCor*& tela, TAmostraCor*& impressao, const QString& sufixo) {
    auto* l = new QGridLayout(box);
    tela = AmostraPaginas("pShapeCorTela" + sufixo, box);
    impressao = AmostraPaginas("pShapeCorImpressao" + sufixo, box);
    l->addWidget(new QLabel("Cor na Tela", box), 0, 0);
    l->addWidget(tela, 0, 1);
    l->addWidget(new QLabel("Cor na Impressão", box), 1, 0);
    l->addWidget(impressao, 1, 1);
    // Four groups per column, starting at column 1. The MVV group is number 3 and goes to row 3,
    // column 1; the next one, number 4, starts again at row 0 in column 2.
    g->addWidget(box, linha % 4, 1 + linha / 4);
    ++linha;
  };
  for (int i = 0; i < 3; ++i) {
    pGroupBoxMarcador[i] = new QGroupBox(p);
    pGroupBoxMarcador[i]->setObjectName(QString("pGroupBoxMarcador%1").arg(i + 1));
    cores(pGroupBoxMarcador[i], pShapeCorTelaMarcador[i], pShapeCorImpressaoMarcador[i],
          QString("Marcador%1").arg(i + 1));
  }
  cores(new QGroupBox("MVV", p), pShapeCorTelaMVV, pShapeCorImpressaoMVV, "MVV");
  cores(new QGroupBox("FC Máxima Prevista", p), pShapeCorTelaFCMaxPrev, pShapeCorImpressaoFCMaxPrev,
        "FCMaxPrev");
  cores(new QGroupBox("CV", p), pShapeCorTelaCV, pShapeCorImpressaoCV, "CV");
  cores(new QGroupBox("CI", p), pShapeCorTelaCI, pShapeCorImpressaoCI, "CI");
  auto* barras = new QGroupBox("Barra de Progresso da FC", p);
  auto* lb = new QVBoxLayout(barras);
  // Each bar sample carries a caption because it stands for two colours, the bar and its text, and
  // CriaVinculos gives it a binding for each.
  pDSProgressFCSubMax = AmostraPaginas("pDSProgressFCSubMax", barras, "FC < FCMax");
  pDSProgressFCMax = AmostraPaginas("pDSProgressFCMax", barras, "FC >= FCMax");
  lb->addWidget(pDSProgressFCSubMax);
  lb->addWidget(pDSProgressFCMax);
  g->addWidget(barras, 2, 0);
}

// Creates the print controls and then drops them into the grid from one ordered array, so the
// position on screen follows from the place in that array.
void TpFrmDialogoConfigGerais::CriaPaginaImpressao() {
  QWidget* p = pTabSheetImpressao;
  auto* g = new QGridLayout(p);
  pPanelBarraCabecalho = AmostraPaginas("pPanelBarraCabecalho", p, "Título");
  pPanelBarraBloco = AmostraPaginas("pPanelBarraBloco", p, "Subtítulo");
  pShapeFC = AmostraPaginas("pShapeFC", p);
  pShapePas = AmostraPaginas("pShapePas", p);
  pShapeST = AmostraPaginas("pShapeST", p);
  pShapeDP = AmostraPaginas("pShapeDP", p);
  // The curve thickness offers 20 values, while the recording and grid lists below offer 5.
  pComboBoxEspessura = ListaPaginas("pComboBoxEspessura", EspessurasPaginas(20), p);
  pCheckBoxRegistroComGrade = CaixaPaginas("pCheckBoxRegistroComGrade", "Registro com grade", p);
  pCheckBoxRegistroColorido = CaixaPaginas("pCheckBoxRegistroColorido", "Registro colorido", p);
  pCheckBoxImpressaoMedias = CaixaPaginas("pCheckBoxImpressaoMedias", "Imprimir médias", p);
  pCheckBoxImpressaoOnLine = CaixaPaginas("pCheckBoxImpressaoOnLine", "Impressão on-line", p);
  bCheckBoxImprimePressaoNoECG = CaixaPaginas("bCheckBoxImprimePressaoNoECG", "Imprimir pressão no ECG", p);
  pComboBoxTipoRegistroLongo = ListaPaginas("pComboBoxTipoRegistroLongo", {"Retrato", "Paisagem"}, p);
  pComboBoxEspessuraRegistro = ListaPaginas("pComboBoxEspessuraRegistro", EspessurasPaginas(5), p);
  pComboBoxVelocidadeImpressaoTrechoRitmo =
      ListaPaginas("pComboBoxVelocidadeImpressaoTrechoRitmo", {"Comprimido", "Normal"}, p);
  pComboBoxEspessuraDaGrade = ListaPaginas("pComboBoxEspessuraDaGrade", EspessurasPaginas(5), p);
  pPanelCorMinorGrid = AmostraPaginas("pPanelCorMinorGrid", p, "Grid Menor");
  pPanelCorMajorGrid = AmostraPaginas("pPanelCorMajorGrid", p, "Grid Maior");
  const char* tracos[4] = {"Primeiro Traço", "Segundo Traço", "Terceiro Traço", "Quarto Traço"};
  // The four samples must be created before the array below, which copies their pointers.
  for (int i = 0; i < 4; ++i)
    pPanelCorTraco[i] = AmostraPaginas(QString("pPanelCorTraco%1").arg(i + 1), p, tracos[i]);
  // To add a control, put it in this array; everything after it shifts by one cell. The 22 entries
  // fill two columns of eight and a third of six.
  QWidget* itens[] = {pPanelBarraCabecalho,
                      pPanelBarraBloco,
                      pShapeFC,
                      pShapePas,
                      pShapeST,
                      pShapeDP,
                      pComboBoxEspessura,
                      pCheckBoxRegistroComGrade,
                      pCheckBoxRegistroColorido,
                      pCheckBoxImpressaoMedias,
                      pCheckBoxImpressaoOnLine,
                      bCheckBoxImprimePressaoNoECG,
                      pComboBoxTipoRegistroLongo,
                      pComboBoxEspessuraRegistro,
                      pComboBoxVelocidadeImpressaoTrechoRitmo,
                      pComboBoxEspessuraDaGrade,
                      pPanelCorMinorGrid,
                      pPanelCorMajorGrid,
                      pPanelCorTraco[0],
                      pPanelCorTraco[1],
                      pPanelCorTraco[2],
                      pPanelCorTraco[3]};
  int i = 0;
  for (QWidget* w : itens) {
    // Fills downwards, eight rows to a column: entry 9 goes to row 1, column 1, and the last one,
    // 21, to row 5, column 2.
    g->addWidget(w, i % 8, i / 8);
    ++i;
  }
}

// Builds two identical server groups, worklist and sending, side by side. Each fills a
// TTesteServidorDicom, the same structure TestaServidorDicom receives, so a test reads and updates
// the controls of its own group.
void TpFrmDialogoConfigGerais::CriaPaginaDicom() {
  QWidget* p = pTabSheetConfigDicom;
  auto* g = new QGridLayout(p);
  // The suffix ends the object name of every edit, label and button in the group, for example
  // pEditServidorWorklist and pEditServidorEnvio. The structure is passed by reference because it
  // is the member that must be filled.
  const auto servidor = [&](const QString& titulo, const QString& sufixo, TTesteServidorDicom& teste,
                            int coluna) {
    auto* box = new QGroupBox(titulo, p);
    auto* l = new QGridLayout(box);
    teste.servidor = EditPaginas("pEditServidor" + sufixo, box);
    teste.porta = EditPaginas("pEditPortaServidor" + sufixo, box);
    teste.local = EditPaginas("pEditLocalAE" + sufixo, box);
    teste.chamado = EditPaginas("pEditCalledAE" + sufixo, box);
    const std::pair<QString, QLineEdit*> linhas[] = {{"Servidor", teste.servidor},
                                                     {"Porta", teste.porta},
                                                     {"Local Application Entity", teste.local},
                                                     {"Called Application Entity", teste.chamado}};
    int r = 0;
    for (const auto& [rotulo, edit] : linhas) {
      l->addWidget(new QLabel(rotulo, box), r, 0);
      l->addWidget(edit, r++, 1);
    }
    teste.botao = new QPushButton("Testar", box);
    teste.botao->setObjectName("pButtonTestar" + sufixo);
    teste.online = new QLabel("Online", box);
    teste.online->setObjectName("pLabelOn" + sufixo);
    teste.online->setStyleSheet("color: green");
    teste.offline = new QLabel("Offline", box);
    teste.offline->setObjectName("pLabelOff" + sufixo);
    teste.offline->setStyleSheet("color: red");
    // An explicit hide keeps both labels invisible when the dialog is shown, so no state is
    // claimed before a test. From then on a completed test shows exactly one of them.
    teste.online->hide();
    teste.offline->hide();
    auto* resultado = new QHBoxLayout;
    resultado->addWidget(teste.botao);
    resultado->addWidget(teste.online);
    resultado->addWidget(teste.offline);
    resultado->addStretch();
    // After the four pairs r is 4, so the button and the labels take the row below the edits,
    // across both columns.
    l->addLayout(resultado, r, 0, 1, 2);
    g->addWidget(box, 0, coluna);
  };
  servidor(" Servidor Worklist ", "Worklist", TesteWorklist_, 0);
  servidor("Servidor de Envio", "Envio", TesteEnvio_, 1);
  // Second names for the same widgets, not copies: LigaDicom and CriaVinculos use these members,
  // and the tests use the structures. They have to be assigned after the two calls above, which
  // create the widgets, and a control replaced in one place must be replaced in the other.
  pEditServidorWorklist = TesteWorklist_.servidor;
  pEditPortaServidorWorklist = TesteWorklist_.porta;
  pEditLocalAEWorklist = TesteWorklist_.local;
  pEditCalledAEWorklist = TesteWorklist_.chamado;
  pButtonTestarWorklist = TesteWorklist_.botao;
  pLabelOnWorklist = TesteWorklist_.online;
  pLabelOffWorklist = TesteWorklist_.offline;
  pEditServidorEnvio = TesteEnvio_.servidor;
  pEditPortaServidorEnvio = TesteEnvio_.porta;
  pEditLocalAEEnvio = TesteEnvio_.local;
  pEditCalledAEEnvio = TesteEnvio_.chamado;
  pButtonTestarEnvio = TesteEnvio_.botao;
  pLabelOnEnvio = TesteEnvio_.online;
  pLabelOffEnvio = TesteEnvio_.offline;
  pCheckBoxApagaArquivos = CaixaPaginas("pCheckBoxApagaArquivos", "Apagar arquivos após o envio", p);
  pComboBoxTipoDeImagemDicom = ListaPaginas("pComboBoxTipoDeImagemDicom", {"JPEG", "PDF"}, p);
  g->addWidget(pCheckBoxApagaArquivos, 1, 0);
  g->addWidget(pComboBoxTipoDeImagemDicom, 1, 1);
}

// Builds the table that links controls to settings. A written-out entry has an identifier, the
// settings key, a function that shows the stored value and one that stores the shown value; the
// Vinculo helpers make entries for the common cases. The controls must already exist. Entries are
// appended without clearing the table, so a second call would duplicate them. Keys follow several
// styles, some with spaces, and changing one would cut it off from values saved under the old key.
void TpFrmDialogoConfigGerais::CriaVinculos() {
  auto& v = Vinculos_;
  // Ergômetro and Protocolos.
  v.push_back(VinculoIndice(pComboBoxErgometro, "TipoErgometro", TipoErgometro));
  v.push_back(VinculoIndice(pComboBoxModeloEsteira, "Modelo", Modelo));
  // Written out because the setting applies to one model: it shows a choice just when Modelo is 9.
  v.push_back({pComboBoxLubAutomatica->objectName(), "LubrificacaoAutomatica",
               [this] {
                 // With Modelo 9, true selects "Sim" (0) and false "Não" (1). Other models get -1,
                 // an empty selection, which the storing function recognises and leaves alone.
                 pComboBoxLubAutomatica->setCurrentIndex(Modelo == 9 ? (LubrificacaoAutomatica ? 0 : 1) : -1);
               },
               [this] {
                 // A disabled or untouched list keeps the stored choice.
                 if (pComboBoxLubAutomatica->isEnabled() && pComboBoxLubAutomatica->currentIndex() >= 0)
                   LubrificacaoAutomatica = pComboBoxLubAutomatica->currentIndex() == 0;
               }});
  v.push_back({pComboBoxControlaEsteira->objectName(), "ControleAutomatico",
               [this] { pComboBoxControlaEsteira->setCurrentIndex(TipoErgometro == 1 || !ControleAutomatico); },
               [this] { ControleAutomatico = pComboBoxControlaEsteira->currentIndex() == 0; }});
  v.push_back(VinculoPorta(pComboBoxPortaEsteira, "PortaSerial", PortaSerial));
  v.push_back(VinculoMarcado(pCheckBoxTreinamento, "UtilizarTreinamento", UtilizarTreinamento));
  // Aptidão and Ambiente.
  v.push_back({pNotebookTabelaAptidao->objectName(), "TabelaAtiva",
               [this] { pNotebookTabelaAptidao->setCurrentIndex(TabelaAtiva); },
               [this] { TabelaAtiva = pNotebookTabelaAptidao->currentIndex(); }});
  v.push_back(VinculoMarcado(pCheckBoxFiltroRede, "FiltroRede", FiltroRede));
  v.push_back(VinculoMarcado(pCheckBoxFiltroMuscular, "FiltroMuscular", FiltroMuscular));
  // Storing uses NumeroDerivacoesEscolhido and not the index of the radio group, so a new
  // selection must be written to that member to be kept. Showing sets it first, which makes an
  // untouched page store back the value it loaded.
  v.push_back({pRadioGroupNroCanais->objectName(), "NumeroDerivacoes",
               [this] {
                 NumeroDerivacoesEscolhido = NumeroDerivacoes;
                 pRadioGroupNroCanais->SetItemIndex(IndiceDasDerivacoes(NumeroDerivacoes));
               },
               [this] { NumeroDerivacoes = NumeroDerivacoesEscolhido; }});
  // These keys count from 0, RegistroCurtoCanal0 to RegistroCurtoCanal2, although the controls are
  // named from 1. Renumbering them to match would lose the saved choices.
  for (int i = 0; i < 3; ++i)
    v.push_back(
        VinculoIndice(pComboBoxDerivacao[i], QString("RegistroCurtoCanal%1").arg(i), RegistroCurtoCanal[i]));
  // One entry serves four check boxes and two settings: Medida[0] and Medida[1] hold the codes of
  // the measurements on screen. It is identified by the first box and the first key.
  v.push_back({pCheckBoxAmpRVisivel->objectName(), "Medida0",
               [this] {
                 QCheckBox* caixas[4] = {pCheckBoxAmpRVisivel, pCheckBoxNivelSTVisivel, pCheckBoxNivelPTJVisivel,
                                         pCheckBoxInclSTVisivel};
                 // Cleared first, since boxes ticked earlier would otherwise stay on beside the
                 // two stored ones.
                 for (QCheckBox* c : caixas) c->setChecked(false);
                 // A code is a position in caixas: codes 0 and 2 tick the R amplitude and the J
                 // level. Codes outside 0 to 3 tick nothing, and two equal codes tick a single
                 // box.
                 for (const int codigo : {static_cast<int>(Medida[0]), static_cast<int>(Medida[1])})
                   if (codigo >= 0 && codigo < 4) caixas[codigo]->setChecked(true);
               },
               [this] {
                 // Must list the boxes in the same order as caixas above, or the codes would be
                 // stored for the wrong measurements.
                 const bool marcadas[4] = {pCheckBoxAmpRVisivel->isChecked(), pCheckBoxNivelSTVisivel->isChecked(),
                                           pCheckBoxNivelPTJVisivel->isChecked(),
                                           pCheckBoxInclSTVisivel->isChecked()};
                 // MedidasEscolhidas may return no pair for the boxes ticked; both stored codes
                 // then stay as they were, so they change together or not at all.
                 if (const auto medidas = MedidasEscolhidas(marcadas)) {
                   Medida[0] = medidas->first;
                   Medida[1] = medidas->second;
                 }
               }});
  v.push_back(
      VinculoMarcado(pCheckBoxMostraBarraDetalhes, "MostrarBarraDeDetalhes", MostrarBarraDeDetalhes));
  v.push_back(VinculoMarcado(pCheckBoxMostraBarraFerramentas, "MostrarBarraDeFerramentas",
                             MostrarBarraDeFerramentas));
  v.push_back(
      VinculoMarcado(pCheckBoxTendenciasVisivel, "SecaoTendenciasVisivel", SecaoTendenciasVisivel));
  v.push_back(VinculoMarcado(pCheckBoxMedidasVisivel, "SecaoMedidasVisivel", SecaoMedidasVisivel));
  v.push_back(VinculoMarcado(pCheckBoxMediasVisivel, "SecaoMediasVisivel", SecaoMediasVisivel));
  v.push_back(VinculoMarcado(pCheckBoxMostraGraficos, "TelaGraficosVisivel", TelaGraficosVisivel));
  // The field can be empty or contain spaces, so the conversion is left to IncrementoDoTexto,
  // while showing the value needs a plain number text.
  v.push_back({pMaskEditIncrementoPressao->objectName(), "IncrementoDaPressao",
               [this] { pMaskEditIncrementoPressao->setText(QString::number(IncrementoDaPressao)); },
               [this] { IncrementoDaPressao = IncrementoDoTexto(pMaskEditIncrementoPressao->text()); }});
  v.push_back(VinculoIndice(pComboBoxUnidadeVelocidade, "UnidadeVelocidade", UnidadeVelocidade));
  v.push_back(VinculoIndice(pComboBoxUnidadeAmplitude, "UnidadeAmplitude", UnidadeAmplitude));
  v.push_back(
      VinculoMarcado(pCheckBoxPosAutomaticoCampo, "PosAutomaticoCampoMedidas", PosAutomaticoCampoMedidas));
  v.push_back(VinculoIndice(pComboBoxTempoAposY, "TempoAposY_MedidaST", TempoAposY_MedidaST));
  v.push_back(
      VinculoMarcado(pCheckBoxRegistroAutomaticoAtivo, "RegistroAutomaticoAtivo", RegistroAutomaticoAtivo));
  v.push_back(VinculoRadio(pRadioGroupRegistroAutomatico, "RegistroAutomaticoCurto", TipoRegistroAutomatico));
  v.push_back(VinculoMarcado(pCheckBoxRegistroAutomaticoPressao, "RegistroAutomaticoPressaoAtivo",
                             RegistroAutomaticoPressaoAtivo));
  v.push_back(
      VinculoMarcado(pCheckBoxPedirConfirmAntesDeMudarFase, "ConfirmarMudancaFase", ConfirmarMudancaFase));
  v.push_back({pRadioGroupFrequenciaDaRede->objectName(), "FrequenciaRede",
               [this] { pRadioGroupFrequenciaDaRede->SetItemIndex(FrequenciaRede == 60 ? 0 : 1); },
               [this] { FrequenciaRede = 60 - 10 * pRadioGroupFrequenciaDaRede->ItemIndex(); }});
  // Ambiente Cont.
  for (int i = 0; i < 3; ++i)
    v.push_back({pComboBoxCanalGraficos[i]->objectName(), QString("Canal Grafico %1").arg(i + 1),
                 [this, i] { CanalGraficoEscolhido[i] = CanalGrafico[i]; },
                 [this, i] { CanalGrafico[i] = CanalGraficoEscolhido[i]; }});
  v.push_back(VinculoIndice(pComboBoxPotencia, "Potencia", Potencia));
  v.push_back({pComboBoxIdioma->objectName(), "Idioma", [this] { pComboBoxIdioma->setCurrentIndex(Idioma); },
               [this] { Idioma = pComboBoxIdioma->currentIndex(); }});
  v.push_back(VinculoIndice(pComboBoxVersaoDoEletro, "Versao Eletro", VersaoEletro));
  v.push_back(VinculoMarcado(pCheckBoxPararECGAoMinimizar, "PararECGAoMinimizar", PararECGAoMinimizar));
  v.push_back(VinculoMarcado(pCheckBoxPararInativo, "PararInativo", PararInativo));
  v.push_back(VinculoIndice(pComboBoxTipoAnalisador, "Tipo Analisador", TipoAnalisador));
  // Nothing is shown from here: the first function is deliberately empty, so selecting the current
  // mask in the list is not this entry's work. Storing is, and it has to recover the mask's number
  // from the item text.
  v.push_back({pComboBoxMascara->objectName(), "IdMascaraDefault", [] {},
               [this] {
                 // With no mask selected the stored default stays.
                 if (pComboBoxMascara->currentIndex() < 0) return;
                 bool ok = false;
                 // Reads the number after the last equals sign, so a text such as "A = 12" gives
                 // 12; a text without that sign is read whole. If it is not a number, the method
                 // returns before touching IdMascaraDefault.
                 const int id = pComboBoxMascara->currentText().section('=', -1).trimmed().toInt(&ok);
                 if (!ok) return;
                 IdMascaraDefault = id;
                 // Keeps the dead space in step with the mask just stored, using the same number.
                 CarregaEspacoMorto(id);
               }});
  v.push_back(VinculoIndice(pComboBoxIntervaloAnalisador, "Intervalo Analisador", IntervaloAnalisador));
  v.push_back(VinculoIndiceBooleano(pComboBoxVO2VCO2, "Usar_ml_por_kg_por_min", Usar_ml_por_kg_por_min, 1));
  v.push_back(VinculoPorta(pComboBoxPortaSerialAnalisador, "Porta Analisador", PortaAnalisador));
  v.push_back(VinculoMarcado(pCheckBoxUsarOximetro, "Utilizar Oximetro", UtilizarOximetro));
  v.push_back(VinculoIndice(pComboBoxTipoOximetro, "Tipo Oximetro", TipoOximetro));
  v.push_back(VinculoPorta(pComboBoxPortaSerialOximetro, "Porta Oximetro", PortaOximetro));
  // Impressão.
  v.push_back(VinculoCor(pPanelBarraCabecalho, "BarraTitulo", BarraTitulo));
  // The same sample has two entries, one for its background and one for its text, told apart by
  // their keys. The subtitle sample below works the same way.
  v.push_back(VinculoCorFonte(pPanelBarraCabecalho, "FonteBarraTitulo", FonteBarraTitulo));
  v.push_back(VinculoCor(pPanelBarraBloco, "BarraTituloBloco", BarraTituloBloco));
  v.push_back(VinculoCorFonte(pPanelBarraBloco, "FonteBarraTituloBloco", FonteBarraTituloBloco));
  v.push_back(VinculoCor(pShapeFC, "TracoPapelFC", TracoPapelFC));
  v.push_back(VinculoCor(pShapePas, "TracoPapelPA", TracoPapelPA));
  v.push_back(VinculoCor(pShapeST, "TracoPapelST", TracoPapelST));
  v.push_back(VinculoCor(pShapeDP, "TracoPapelDP", TracoPapelDP));
  // The final 1 accounts for the list starting at "1": the thickness is the index plus one. The
  // other two thickness lists on this page need it too.
  v.push_back(VinculoIndice(pComboBoxEspessura, "EspessuraTracoPapel", EspessuraTracoPapel, 1));
  v.push_back(VinculoMarcado(pCheckBoxRegistroComGrade, "RegistroComGrade", RegistroComGrade));
  v.push_back(VinculoMarcado(pCheckBoxRegistroColorido, "RegistroColorido", RegistroColorido));
  v.push_back(VinculoMarcado(pCheckBoxImpressaoMedias, "ImpressaoMedias", ImpressaoMedias));
  v.push_back(VinculoMarcado(pCheckBoxImpressaoOnLine, "ImpressaoOnLine", ImpressaoOnLine));
  v.push_back(VinculoMarcado(bCheckBoxImprimePressaoNoECG, "ImprimePressaoNoECG", ImprimePressaoNoECG));
  v.push_back(VinculoIndice(pComboBoxTipoRegistroLongo, "TipoRegistroLongo", TipoRegistroLongo));
  v.push_back(VinculoIndice(pComboBoxEspessuraRegistro, "EspessuraTracado", EspessuraTracado, 1));
  v.push_back(VinculoIndice(pComboBoxVelocidadeImpressaoTrechoRitmo, "MetodoImpressaoTrechoRitmo",
                            MetodoImpressaoTrechoRitmo));
  v.push_back(VinculoIndice(pComboBoxEspessuraDaGrade, "EspessuraDaGrade", EspessuraDaGrade, 1));
  v.push_back(VinculoCor(pPanelCorMinorGrid, "Minor Grid", MinorGrid));
  v.push_back(VinculoCor(pPanelCorMajorGrid, "Major Grid", MajorGrid));
  // The four line colours are separate members, so an array of their addresses lets one loop bind
  // them. Its order must match that of chavesLinhas and of the samples in pPanelCorTraco.
  TAtomico<int>* linhas[4] = {&PrimeiraLinha, &SegundaLinha, &TerceiraLinha, &QuartaLinha};
  const char* chavesLinhas[4] = {"Primeira Linha", "Segunda Linha", "Terceira Linha", "Quarta Linha"};
  for (int i = 0; i < 4; ++i) v.push_back(VinculoCor(pPanelCorTraco[i], chavesLinhas[i], *linhas[i]));
  // DICOM, Nomes dos Canais and Marcadores.
  v.push_back(VinculoTexto(pEditServidorWorklist, "ServidorWorklist", ServidorWorklist));
  v.push_back(VinculoTexto(pEditPortaServidorWorklist, "PortaServidorWorklist", PortaServidorWorklist));
  v.push_back(VinculoTexto(pEditLocalAEWorklist, "LocalAEWorklist", LocalAEWorklist));
  v.push_back(VinculoTexto(pEditCalledAEWorklist, "CalledAEWorklist", CalledAEWorklist));
  v.push_back(VinculoTexto(pEditServidorEnvio, "ServidorEnvio", ServidorEnvio));
  v.push_back(VinculoTexto(pEditPortaServidorEnvio, "PortaServidorEnvio", PortaServidorEnvio));
  v.push_back(VinculoTexto(pEditLocalAEEnvio, "LocalAEEnvio", LocalAEEnvio));
  v.push_back(VinculoTexto(pEditCalledAEEnvio, "CalledAEEnvio", CalledAEEnvio));
  // The keys count from 1, so i = 0 gives "Nome Canal 1 13 Derivacoes". The space after %1
  // matters: QString::arg reads up to two digits, and without it the marker would be taken as %11.
  for (int i = 0; i < 13; ++i)
    v.push_back(VinculoTexto(pEditNomeCanal_12_13Der[i], QString("Nome Canal %1 13 Derivacoes").arg(i + 1),
                             NomeCanal13Derivacoes[i]));
  for (int i = 0; i < 3; ++i)
    v.push_back(VinculoTexto(pEditNomeCanal_3Der[i], QString("Nome Canal %1 3 Derivacoes").arg(i + 1),
                             NomeCanal3Derivacoes[i]));
  v.push_back(VinculoTexto(pEditNome1Derivacao, "Nome 1 Derivacao", Nome1Derivacao));
  for (int i = 0; i < 3; ++i)
    v.push_back(VinculoTexto(pEditNomeMarcador[i], QString("Nome Marcador %1").arg(i + 1), NomeMarcador[i]));
  // Both are stored as positions in the marker list, so 0 means the first marker.
  v.push_back(VinculoIndice(pComboBoxMarcadorMaximo, "Marcador Maximo", MarcadorMaximo));
  v.push_back(VinculoIndice(pComboBoxMarcadorLA, "Marcador LA", MarcadorLA));
  // Here the number follows the word directly, as in "Cor Tela Marcador1", while the name keys
  // above have a space before it. Each pass binds the screen and the print colour of one marker.
  for (int i = 0; i < 3; ++i) {
    TAtomico<int>* tela[3] = {&CorTelaMarcador1, &CorTelaMarcador2, &CorTelaMarcador3};
    TAtomico<int>* impressao[3] = {&CorImpressaoMarcador1, &CorImpressaoMarcador2, &CorImpressaoMarcador3};
    v.push_back(VinculoCor(pShapeCorTelaMarcador[i], QString("Cor Tela Marcador%1").arg(i + 1), *tela[i]));
    v.push_back(VinculoCor(pShapeCorImpressaoMarcador[i], QString("Cor Impressao Marcador%1").arg(i + 1),
                           *impressao[i]));
  }
  v.push_back(VinculoCor(pShapeCorTelaMVV, "Cor Tela MVV", CorTelaMVV));
  v.push_back(VinculoCor(pShapeCorImpressaoMVV, "Cor Impressao MVV", CorImpressaoMVV));
  v.push_back(VinculoCor(pShapeCorTelaFCMaxPrev, "Cor Tela FCMaxPrev", CorTelaFCMaxPrev));
  v.push_back(VinculoCor(pShapeCorImpressaoFCMaxPrev, "Cor Impressao FCMaxPrev", CorImpressaoFCMaxPrev));
  v.push_back(VinculoCor(pShapeCorTelaCV, "Cor Tela CV", CorTelaCV));
  v.push_back(VinculoCor(pShapeCorImpressaoCV, "Cor Impressao CV", CorImpressaoCV));
  v.push_back(VinculoCor(pShapeCorTelaCI, "Cor Tela CI", CorTelaCI));
  v.push_back(VinculoCor(pShapeCorImpressaoCI, "Cor Impressao CI", CorImpressaoCI));
  // The text colour and the bar colour of a sample are separate settings with separate keys, and
  // the pair below repeats this for the other range.
  v.push_back(VinculoCorFonte(pDSProgressFCSubMax, "CorFonteBarraFCSubMax", CorFonteBarraFCSubMax));
  v.push_back(VinculoCor(pDSProgressFCSubMax, "CorBarraFCSubMax", CorBarraFCSubMax));
  v.push_back(VinculoCorFonte(pDSProgressFCMax, "CorFonteBarraFCMax", CorFonteBarraFCMax));
  v.push_back(VinculoCor(pDSProgressFCMax, "CorBarraFCMax", CorBarraFCMax));
  // The last two entries have no control behind them: the identifier is the name of a member that
  // holds the choice while the dialog is open. Showing copies the stored formula into it and
  // storing copies it back, so code that changes the formula in the dialog should write to the
  // member and leave the setting to this entry.
  v.push_back({"FormulaFCMaxEscolhida", "FormulaFCMax", [this] { FormulaFCMaxEscolhida = FormulaFCMax; },
               [this] { FormulaFCMax = FormulaFCMaxEscolhida; }});
  v.push_back({"FormulaVO2MaxEscolhida", "FormulaVO2MaxPrevisto",
               [this] { FormulaVO2MaxEscolhida = FormulaVO2MaxPrevisto; },
               [this] { FormulaVO2MaxPrevisto = FormulaVO2MaxEscolhida; }});
}
