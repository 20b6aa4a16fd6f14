/*
 * Edits the anamnesis of the current exam on two tabs, exam data and history. Many controls are
 * bound straight to table fields, while weight, height, spirometry and ambient values use plain
 * edits that code copies to and from the fields. FormShow puts the exam and ergometry tables in
 * edit and fills those edits; the Confirma and Sai methods store typed values and recompute what
 * depends on them. On OK, FechaComOk checks the entries and then saves or cancels through
 * pErgometria, as AnamneseAlterada tells; MVVALTERADO decides whether MVV and FEV1 still follow
 * the prediction.
 */
#include "frmAnamnese.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "CalculosAnamnese.h"
#include "CentraJanela.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EDatabaseError.h"
#include "Numbers.h"
#include "ServicosBibliotecas.h"
#include "TDBComboBox.h"
#include "TDBEdit.h"
#include "TDBLookupComboBox.h"
#include "TDBMemo.h"
#include "TDataSource.h"
#include "TEntradaNumerica.h"
#include "TErgometria.h"
#include "TPaciente.h"
#include "TRitmo.h"
#include "frmDialogoConfigGerais.h"

QPointer<TpFrmAnamnese> pFrmAnamnese;

namespace {

const QString UnidadeAnamnese = "frmAnamnese";

// pDataModuleTolvex must be set before this window is built, because the constructor already goes
// through here.
TpDataModuleTolvex& DMAnamnese() { return *pDataModuleTolvex; }
// Looks the field up by name at each call. FormShow puts the ergometry table in edit before the
// computations write through this reference.
TField& Ergo(const char* campo) { return DMAnamnese().pTableErgometrias.FieldByName(campo); }
QString SexoPaciente() { return DMAnamnese().pTablePacientes.FieldByName("SEXO").AsString(); }

void AvisoAnamnese(const QString& texto) { MostraMensagem(texto, "Atenção!", MB_OK); }

// The limits in these texts are written again in PesoValido and EstaturaValida, so a change must
// be made in both places.
const char* const MensagemPeso = "O Peso deve ter um valor entre 5 e 500 kg.";
const char* const MensagemEstatura = "A Estatura deve ter um valor entre 50 e 300 cm.";

// Both ends are accepted: 5 and 500 pass, 4.9 does not. A weight of zero fails, and so does a
// height of zero below.
bool PesoValido(double peso) { return peso >= 5 && peso <= 500; }
bool EstaturaValida(double estatura) { return estatura >= 50 && estatura <= 300; }

}  // namespace

TpFrmAnamnese::TpFrmAnamnese(QWidget* dono) : QDialog(dono) {
  // Being a QPointer, it turns null by itself when the window is destroyed.
  pFrmAnamnese = this;
  setWindowTitle("Anamnese");
  resize(982, 502);
  TpDataModuleTolvex& dm = DMAnamnese();
  pDataSourcePacientes = new TDataSource(&dm.pTablePacientes, this);
  pDataSourceExames = new TDataSource(&dm.pTableExames, this);
  pDataSourceErgometrias = new TDataSource(&dm.pTableErgometrias, this);
  pDataSourceFrases = new TDataSource(&dm.pTableFrases, this);
  pDataSourceResponsaveis = new TDataSource(&dm.pTableResponsaveis, this);
  pDataSourceSolicitantes = new TDataSource(&dm.pTableSolicitantes, this);
  pDataSourceConvenios = new TDataSource(&dm.pTableConvenios, this);
  pDataSourceTitulos = new TDataSource(&dm.pTableTitulosDoRelatorio, this);
  pDataSourceMascaras = new TDataSource(&dm.pTableMascaras, this);
  // Only these three tables belong to the exam being shown; the other six sources just feed lookup
  // lists in this window.
  for (TDataSource* fonte : {pDataSourcePacientes, pDataSourceExames, pDataSourceErgometrias})
    fonte->AutoEdit = true;

  auto* principal = new QVBoxLayout(this);
  pPageControl = new QTabWidget;
  principal->addWidget(pPageControl);
  pTabSheetDados = new QWidget;
  pTabSheetAntecedentes = new QWidget;
  pPageControl->addTab(pTabSheetDados, "Dados do exame");
  pPageControl->addTab(pTabSheetAntecedentes, "Antecedentes");
  // The two pages and the data sources must exist by now, as both methods lay out the pages and
  // bind controls to the sources.
  MontaDados();
  MontaAntecedentes();
  pBotaoOk = new QPushButton("&OK");
  pBotaoCancelar = new QPushButton("&Cancelar");
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  botoes->addWidget(pBotaoOk);
  botoes->addWidget(pBotaoCancelar);
  principal->addLayout(botoes);
  // Both buttons go through done, which takes 1 as OK and any other value as a cancel, including
  // the 0 that QDialog::reject passes.
  connect(pBotaoOk, &QPushButton::clicked, this, [this] { done(1); });
  connect(pBotaoCancelar, &QPushButton::clicked, this, [this] { done(2); });
  CentraNaJanelaPrincipal(this);
}

void TpFrmAnamnese::MontaDados() {
  auto* layout = new QHBoxLayout(pTabSheetDados);
  const auto leitura = [](TDataSource* fonte, const char* campo) {
    auto* e = new TDBEdit;
    e->DefineCampo(fonte, campo);
    e->setReadOnly(true);
    return e;
  };
  // A size of 0 sets no length limit. textEdited fires for typing but not for setText, so filling
  // the edits from the fields does not mark the anamnesis as changed.
  const auto numero = [this](int tamanho) {
    auto* e = new QLineEdit;
    if (tamanho > 0) e->setMaxLength(tamanho);
    connect(e, &QLineEdit::textEdited, this, &TpFrmAnamnese::MudaAnamnese);
    return e;
  };

  auto* grupoPaciente = new QGroupBox("Dados do paciente");
  auto* paciente = new QFormLayout(grupoPaciente);
  paciente->addRow("Nome", leitura(pDataSourcePacientes, "NOME"));
  paciente->addRow("Data de nasc.", leitura(pDataSourcePacientes, "DATANASCIMENTO"));
  paciente->addRow("Sexo", leitura(pDataSourcePacientes, "SEXO"));
  paciente->addRow("Prontuário", leitura(pDataSourcePacientes, "REGISTROCLINICO"));
  pDBEditIdade = leitura(pDataSourceErgometrias, "IDADE");
  pDBEditFCMax = leitura(pDataSourceErgometrias, "FCMAXPREV");
  pDBEditIMC = leitura(pDataSourceErgometrias, "IMC");
  paciente->addRow("Idade (anos)", pDBEditIdade);
  paciente->addRow("FC máx. (bpm)", pDBEditFCMax);
  paciente->addRow("I.M.C. (kg/m²)", pDBEditIMC);
  pEditPeso = numero(5);
  pEditEstatura = numero(5);
  paciente->addRow("Peso (Kg)", pEditPeso);
  paciente->addRow("Estatura (cm)", pEditEstatura);
  pDBComboBoxCondicionamento = new TDBComboBox;
  // CalculaVO2Previsto hands the text of this field to its formula, so rewording an item can
  // change the predicted VO2.
  pDBComboBoxCondicionamento->addItems({"Sedentário", "Ativo", "Atleta"});
  pDBComboBoxCondicionamento->DefineCampo(pDataSourceErgometrias, "CONDICIONAMENTO");
  connect(pDBComboBoxCondicionamento, &TDBComboBox::Alterado, this, &TpFrmAnamnese::MudaAnamnese);
  paciente->addRow("Condicionamento", pDBComboBoxCondicionamento);
  pEditCV = numero(0);
  pEditCI = numero(0);
  paciente->addRow("CV (litros)", pEditCV);
  paciente->addRow("CI (litros)", pEditCI);
  pLookupMascara = new TDBLookupComboBox;
  pLookupMascara->DefineLista(pDataSourceMascaras, "ID", "NOME;ID");
  pLookupMascara->DefineCampo(pDataSourceErgometrias, "MASCARA");
  auto* botaoMascara = new QPushButton("...");
  auto* mascara = new QHBoxLayout;
  mascara->addWidget(pLookupMascara);
  mascara->addWidget(botaoMascara);
  paciente->addRow("Máscara", mascara);
  auto* grupoMVV = new QGroupBox;
  auto* mvv = new QFormLayout(grupoMVV);
  pEditMVV = numero(0);
  pEditFEV1 = numero(0);
  mvv->addRow("MVV (l/min)", pEditMVV);
  mvv->addRow("FEV1 (l/min)", pEditFEV1);
  pBotaoCalcular = new QPushButton("Calcular");
  pBotaoCalcular->setToolTip("Calcular MVV e FEV1");
  mvv->addRow(pBotaoCalcular);
  paciente->addRow(grupoMVV);
  layout->addWidget(grupoPaciente);

  auto* grupoExame = new QGroupBox("Dados do exame ");
  auto* exame = new QFormLayout(grupoExame);
  pEditNumero = new QLineEdit;
  // Nine digits keep the number within an int: 999999999 is below 2147483647.
  pEditNumero->setMaxLength(9);
  exame->addRow("Número", pEditNumero);
  exame->addRow("Data", leitura(pDataSourceExames, "DATA"));
  pEditHora = new QLineEdit;
  pEditHora->setReadOnly(true);
  exame->addRow("Hora", pEditHora);
  // Binds a lookup and a free edit to the same exam field, so the user can pick a listed name or
  // type one that is not listed. The lookup is handed back through the reference, which fills the
  // member pointer, and the free edit is the return value.
  const auto listaLivre = [&](const char* rotulo, TDataSource* lista, const char* chave, const char* campo,
                              TDBLookupComboBox*& consulta) {
    consulta = new TDBLookupComboBox;
    consulta->DefineLista(lista, chave, chave);
    consulta->DefineCampo(pDataSourceExames, campo);
    auto* livre = new TDBEdit;
    livre->DefineCampo(pDataSourceExames, campo);
    connect(livre, &TDBEdit::textEdited, this, &TpFrmAnamnese::MudaAnamnese);
    auto* linha = new QHBoxLayout;
    linha->addWidget(consulta);
    linha->addWidget(livre);
    exame->addRow(rotulo, linha);
    return livre;
  };
  listaLivre("Convênio", pDataSourceConvenios, "NOME", "CONVENIO", pLookupConvenio);
  pDBEditResponsavel = listaLivre("Responsável", pDataSourceResponsaveis, "NOME", "RESPONSAVEL", pLookupResponsavel);
  pDBEditCRM = new TDBEdit;
  pDBEditCRM->DefineCampo(pDataSourceExames, "CRM");
  exame->addRow("CRM", pDBEditCRM);
  listaLivre("Solicitante", pDataSourceSolicitantes, "NOME", "SOLICITANTE", pLookupSolicitante);
  pEditTemperatura = numero(0);
  pEditUmidade = numero(0);
  pEditPressao = numero(0);
  exame->addRow("Temperatura (o C)", pEditTemperatura);
  exame->addRow("Umidade (%)", pEditUmidade);
  exame->addRow("Pressão (mmHg)", pEditPressao);

  // The same pair of controls as listaLivre, but bound to the ergometry table. It returns the row
  // instead of the edit, so that the library button can be added to it further down.
  const auto frase = [&](const char* titulo, TDataSource* lista, const char* chave, const char* campo,
                         TDBLookupComboBox*& consulta) {
    auto* grupo = new QGroupBox(titulo);
    auto* linha = new QHBoxLayout(grupo);
    consulta = new TDBLookupComboBox;
    consulta->DefineLista(lista, chave, chave);
    consulta->DefineCampo(pDataSourceErgometrias, campo);
    auto* livre = new TDBEdit;
    livre->DefineCampo(pDataSourceErgometrias, campo);
    connect(livre, &TDBEdit::textEdited, this, &TpFrmAnamnese::MudaAnamnese);
    linha->addWidget(consulta);
    linha->addWidget(livre);
    exame->addRow(grupo);
    return linha;
  };
  auto* indicacao = frase("Indicação clínica", pDataSourceFrases, "FRASE", "INDICACAOCLINICA", pLookupIndicacao);
  auto* titulo = frase("Título do exame", pDataSourceTitulos, "TITULO", "TITULODORELATORIO", pLookupTitulo);
  layout->addWidget(grupoExame);

  // Libraries.
  struct Biblioteca {
    const char* botao;
    TServicosBibliotecas::Tipo tipo;
    const char* pagina;
  };
  // The mask button already stands beside its lookup, so the loop connects it but does not place
  // it again. The new buttons have no parent widget until their row belongs to a laid-out page.
  const QList<std::pair<QPushButton*, Biblioteca>> bibliotecas = {
      {new QPushButton, {"Con&vênios", TServicosBibliotecas::Tipo::UmaLinha, "Convênios"}},
      {new QPushButton, {"&Solicitantes", TServicosBibliotecas::Tipo::UmaLinha, "Solicitantes"}},
      {new QPushButton, {"&Responsáveis", TServicosBibliotecas::Tipo::UmaLinha, "Responsáveis"}},
      {new QPushButton, {"&Títulos", TServicosBibliotecas::Tipo::UmaLinha, "Títulos do relatório"}},
      {botaoMascara, {"...", TServicosBibliotecas::Tipo::UmaLinha, "Máscaras"}},
      {new QPushButton, {"&Indicações", TServicosBibliotecas::Tipo::DuasLinhas, "Indicações"}},
  };
  auto* botoesExame = new QHBoxLayout;
  for (const auto& [botao, b] : bibliotecas) {
    botao->setText(b.botao);
    // Type and page are copied into the handler because the list they come from is gone when the
    // button is clicked.
    connect(botao, &QPushButton::clicked, this, [tipo = b.tipo, pagina = QString(b.pagina)] {
      if (pServicosBibliotecas) pServicosBibliotecas->AbreBiblioteca(tipo, pagina);
    });
    if (botao == botaoMascara) continue;
    // The row is chosen by comparing the page caption, so a caption changed in the list above must
    // be changed here too.
    if (QString(b.pagina) == "Indicações")
      indicacao->addWidget(botao);
    else if (QString(b.pagina) == "Títulos do relatório")
      titulo->addWidget(botao);
    else
      botoesExame->addWidget(botao);
  }
  // Adding the row to the form gives the buttons collected in it their parent widget.
  exame->addRow(botoesExame);

  // Handlers.
  auto* peso = new TEntradaNumerica(pEditPeso);
  // Weight, height, MVV and FEV1 each get two handlers: the Confirma method stores the typed value
  // at once, and the Sai method handles leaving the edit, when a value may have been typed but not
  // yet stored.
  peso->AoConfirmar = [this] { ConfirmaPeso(); };
  peso->AoSair = [this] { SaiPeso(); };
  auto* estatura = new TEntradaNumerica(pEditEstatura);
  estatura->AoConfirmar = [this] { ConfirmaEstatura(); };
  estatura->AoSair = [this] { SaiEstatura(); };
  auto* entradaMVV = new TEntradaNumerica(pEditMVV);
  entradaMVV->AoConfirmar = [this] { ConfirmaMVV(true); };
  entradaMVV->AoSair = [this] { SaiMVV(true); };
  auto* entradaFEV1 = new TEntradaNumerica(pEditFEV1);
  entradaFEV1->AoConfirmar = [this] { ConfirmaMVV(false); };
  entradaFEV1->AoSair = [this] { SaiMVV(false); };
  // No handlers here: what is typed in these four stays in the edit until FechaComOk reads it.
  for (QLineEdit* e : {pEditCV, pEditCI, pEditTemperatura, pEditUmidade}) new TEntradaNumerica(e);
  auto* pressao = new TEntradaNumerica(pEditPressao);
  pressao->AoConfirmar = [this] {
    // The old text is kept before the conversion, because StrToInt throws on a text that is not a
    // whole number and the field then keeps its value.
    DMAnamnese().TextoAnteriorEdit = Ergo("PRESSAO").AsString();
    Ergo("PRESSAO").SetAsInteger(StrToInt(pEditPressao->text().trimmed()));
  };
  auto* numeroExame = new TEntradaNumerica(pEditNumero);
  // Digits and backspace only, so neither a sign nor a decimal separator can be typed.
  numeroExame->AceitaTecla = [](QChar c) { return c.isDigit() || c == '\b'; };
  connect(pBotaoCalcular, &QPushButton::clicked, this, [this] {
    DMAnamnese().Protege(this, [this] {
      CalculaMVVPrevista();
      // Back to 0, the values count as predicted again, and a later change of height recomputes
      // them. CalculaMVVPrevista has just replaced whatever was typed.
      Ergo("MVVALTERADO").SetAsInteger(0);
      AnamneseAlterada = true;
    });
  });
  connect(pLookupResponsavel, &TDBLookupComboBox::Escolhido, this, [this] {
    DMAnamnese().Protege(this, [this] {
      TpDataModuleTolvex& dm = DMAnamnese();
      // The registration and the id are read from the current row of the responsibles table, so
      // this relies on the lookup having moved that table to the chosen name.
      dm.pTableExames.FieldByName("CRM").SetValue(dm.pTableResponsaveis.FieldByName("CRM").Value());
      dm.pTableExames.FieldByName("ID_RESPONSAVEL").SetValue(dm.pTableResponsaveis.FieldByName("ID").Value());
      AnamneseAlterada = true;
    });
  });
  connect(pLookupMascara, &TDBLookupComboBox::Escolhido, this, [this] {
    DMAnamnese().Protege(this, [this] {
      const TClientDataSet& m = DMAnamnese().pTableMascaras;
      // The whole mask is copied from the current row into the anamnesis, not just its id. The two
      // flags are read differently: -1 gives false for SISTEMA but true for FOI_DELETADA.
      strmascara mascara;
      mascara.ID = m.FieldByName("ID").AsInteger();
      mascara.NOME = m.FieldByName("NOME").AsString();
      mascara.ESPACO_MORTO = static_cast<float>(m.FieldByName("ESPACO_MORTO").AsFloat());
      mascara.ORDEM = m.FieldByName("ORDEM").AsInteger();
      mascara.ANALISADOR = m.FieldByName("ANALISADOR").AsInteger();
      mascara.SISTEMA = m.FieldByName("SISTEMA").AsInteger() > 0;
      mascara.FOI_DELETADA = m.FieldByName("FOI_DELETADA").AsInteger() != 0;
      pErgometria->Anamnese->SetMascara(mascara);
      AnamneseAlterada = true;
    });
  });
  // A choice from a list is not typing, so the textEdited signal of the free edits does not report
  // it and the change is marked here.
  for (TDBLookupComboBox* l : {pLookupConvenio, pLookupSolicitante, pLookupResponsavel, pLookupIndicacao,
                               pLookupTitulo, pLookupMascara})
    connect(l, &TDBLookupComboBox::Escolhido, this, &TpFrmAnamnese::MudaAnamnese);
  for (TDBLookupComboBox* l : {pLookupIndicacao, pLookupTitulo})
    connect(l, &TDBLookupComboBox::Entrando, this, [] {
      // The phrases table is shared with the lookups of the history tab, each of which leaves its
      // own filter on it. The filter is therefore set again at each entry, not once when the
      // window is built.
      DMAnamnese().pTableFrases.SetFilter("SUPERGRUPO = 'Indicação'");
      DMAnamnese().pTableFrases.SetFiltered(true);
    });
}

void TpFrmAnamnese::MontaAntecedentes() {
  auto* layout = new QHBoxLayout(pTabSheetAntecedentes);
  // The answers default to "Sim" and "Não"; a question with other answers passes its own list, as
  // "Precordialgia" does with three.
  const auto simNao = [this](QFormLayout* f, const char* rotulo, const char* campo, QStringList itens = {"Sim", "Não"}) {
    auto* c = new TDBComboBox;
    c->addItems(itens);
    c->DefineCampo(pDataSourceErgometrias, campo);
    connect(c, &TDBComboBox::Alterado, this, &TpFrmAnamnese::MudaAnamnese);
    f->addRow(rotulo, c);
  };
  // Joins a lookup, a library button and a memo for one ergometry field. The lookup lists the
  // MNEMONICO but its key is the FRASE, so choosing a short code stores the full phrase, which the
  // memo on the same field can show and edit. Both controls go back through the references.
  const auto fraseMemo = [this](QVBoxLayout* v, const char* rotulo, const char* grupoFrases, const char* campo,
                                const char* botao, const char* pagina, TDBLookupComboBox*& consulta, TDBMemo*& memo) {
    v->addWidget(new QLabel(rotulo));
    consulta = new TDBLookupComboBox;
    consulta->DefineLista(pDataSourceFrases, "FRASE", "MNEMONICO");
    consulta->DefineCampo(pDataSourceErgometrias, campo);
    // For "RiscoFam" the filter reads SUPERGRUPO = 'RiscoFam'. The handler keeps its own copy,
    // since this local text ends with the call.
    const QString filtro = QString("SUPERGRUPO = '%1'").arg(grupoFrases);
    connect(consulta, &TDBLookupComboBox::Entrando, this, [filtro] {
      DMAnamnese().pTableFrases.SetFilter(filtro);
      DMAnamnese().pTableFrases.SetFiltered(true);
    });
    connect(consulta, &TDBLookupComboBox::Escolhido, this, &TpFrmAnamnese::MudaAnamnese);
    memo = new TDBMemo;
    memo->MaxLength = 160;
    memo->DefineCampo(pDataSourceErgometrias, campo);
    auto* b = new QPushButton(botao);
    connect(b, &QPushButton::clicked, this, [pagina = QString(pagina)] {
      if (pServicosBibliotecas) pServicosBibliotecas->AbreBiblioteca(TServicosBibliotecas::Tipo::DuasLinhas, pagina);
    });
    auto* linha = new QHBoxLayout;
    linha->addWidget(consulta);
    linha->addWidget(b);
    v->addLayout(linha);
    v->addWidget(memo);
  };
  auto* cardiacos = new QGroupBox("Antecedentes cardíacos e cardiovasculares");
  auto* vc = new QVBoxLayout(cardiacos);
  auto* fc = new QFormLayout;
  simNao(fc, "Assintomático", "ASSINTOMATICO");
  simNao(fc, "Revasc. mioc.", "REVASCULARIZACAO");
  simNao(fc, "Infarto Mioc.", "INFARTO");
  simNao(fc, "Valvopatia", "VALVOPATIA");
  simNao(fc, "Precordialgia", "PRECORDIALGIA", {"Nenhuma", "Atípica", "Típica"});
  simNao(fc, "Cinecor.", "CINECORONARIOGRAFIA");
  vc->addLayout(fc);
  fraseMemo(vc, "Avaliação clínica inicial", "Avaliação", "AVALIACAOINICIAL", "&Avaliação", "Avaliações iniciais",
            pLookupAvaliacao, pDBMemoAvaliacao);
  fraseMemo(vc, "Medicamentos em uso", "Medicamen", "MEDICAMENTOS", "&Medicamentos", "Medicamentos",
            pLookupMedicamentos, pDBMemoMedicamentos);
  layout->addWidget(cardiacos);
  auto* pessoais = new QGroupBox("Fatores de risco pessoais");
  auto* fp = new QFormLayout(pessoais);
  simNao(fp, "Diabetes", "DIABETES");
  simNao(fp, "Hipertensão", "HIPERTENSAO");
  simNao(fp, "Obesidade", "OBESIDADE");
  simNao(fp, "Tabagismo", "TABAGISMO");
  simNao(fp, "Dislipidemia", "DISLIPDEMIA");
  simNao(fp, "Estresse", "ESTRESSE");
  layout->addWidget(pessoais);
  auto* familiares = new QGroupBox("Fatores de risco familiares");
  auto* vf = new QVBoxLayout(familiares);
  fraseMemo(vf, "", "RiscoFam", "FATORESFAMILIARES", "&Risco Familiar", "Fatores de risco familiar",
            pLookupRiscoFamiliar, pDBMemoRiscoFamiliar);
  layout->addWidget(familiares);
  for (TDBMemo* m : {pDBMemoAvaliacao, pDBMemoMedicamentos, pDBMemoRiscoFamiliar})
    connect(m, &QPlainTextEdit::textChanged, this, [this, m] {
      // textChanged also fires when the memo is filled from its field. Only a change made while
      // the memo has the focus is taken as the user's.
      if (m->hasFocus()) MudaAnamnese();
    });
}

void TpFrmAnamnese::MudaAnamnese() { AnamneseAlterada = true; }

// ---------------------------------------------------------------- computations

void TpFrmAnamnese::CalculaIMC() {
  // Reads weight and height back from the fields, not from the edits, so callers must store what
  // was typed first.
  Ergo("IMC").SetAsFloat(CalculosAnamnese::CalculaIMC(static_cast<float>(Ergo("PESO").AsFloat()),
                                                      static_cast<float>(Ergo("ESTATURA").AsFloat())));
}

// Overwrites MVV and FEV1 without asking whether they were typed. Callers therefore test
// MVVALTERADO for 0 first, except the "Calcular" button, whose purpose is to replace typed values.
void TpFrmAnamnese::CalculaMVVPrevista() {
  const auto previstos = CalculosAnamnese::CalculaMVVPrevista(
      Ergo("IDADE").AsInteger(), static_cast<float>(Ergo("ESTATURA").AsFloat()), SexoPaciente());
  if (previstos) {
    Ergo("MVV").SetAsFloat(previstos->MVV);
    Ergo("FEV1").SetAsFloat(previstos->FEV1);
  } else {
    // Both are emptied when there is no prediction, so that values computed for an earlier height
    // do not remain.
    Ergo("MVV").Clear();
    Ergo("FEV1").Clear();
  }
  MostraEspirometria();
}

void TpFrmAnamnese::CalculaVO2Previsto() {
  const TpFrmDialogoConfigGerais& c = *pFrmDialogoConfigGerais;
  // The terms are filled by position, so their order must follow the members of TermosVO2Max.
  const CalculosAnamnese::TermosVO2Max termos{c.FormulaVO2MaxPrevisto != 0, c.TermoVO2MaxAASexo,
                                              c.TermoVO2MaxAAConstante,   c.TermoVO2MaxAAIdade,
                                              c.TermoVO2MaxAAIMC,         c.TermoVO2MaxAAAtividadeFisica};
  const int idade = Ergo("IDADE").AsInteger();
  // The formula reads IMC from the field, so CalculaIMC has to run before this method, as
  // FechaComOk does.
  const auto vo2 = CalculosAnamnese::CalculaVO2MaxPrevisto(
      idade, SexoPaciente(), Ergo("CONDICIONAMENTO").AsString(), static_cast<float>(Ergo("IMC").AsFloat()),
      Ergo("ERGOMETRO").AsString(), termos);
  // The threshold value is computed from the maximum, so without the maximum both are emptied.
  if (!vo2) {
    Ergo("VO2MAXRELPREV").Clear();
    Ergo("VO2LARELPREV").Clear();
    return;
  }
  Ergo("VO2MAXRELPREV").SetAsFloat(*vo2);
  Ergo("VO2LARELPREV").SetAsFloat(CalculosAnamnese::CalculaVO2LAPrevisto(*vo2, idade, SexoPaciente()));
}

// The predicted values the formulas could not give for this patient are empty: the user is told.
void TpFrmAnamnese::AvisaPrevistosEmBranco() {
  QStringList faltam;
  if (Ergo("VO2MAXRELPREV").IsNull()) faltam << "VO2 máximo e VO2 no limiar anaeróbio";
  // Empty MVV counts as a missing prediction only while MVVALTERADO is 0; after that the values
  // are the user's own.
  if (Ergo("MVVALTERADO").AsInteger() == 0 && Ergo("MVV").IsNull()) faltam << "MVV e FEV1";
  if (faltam.isEmpty()) return;
  // With both groups missing, the joined text reads "de VO2 máximo e VO2 no limiar anaeróbio nem
  // de MVV e FEV1".
  AvisoAnamnese(QString("Para este paciente (%1 anos, %2 cm) as fórmulas não dão valores previstos de %3.\n"
                        "Esses valores previstos ficam em branco.")
                    .arg(Ergo("IDADE").AsInteger())
                    .arg(FormatFloat("#0.##", Ergo("ESTATURA").AsFloat()))
                    .arg(faltam.join(" nem de ")));
}

// ---------------------------------------------------------------- entries

void TpFrmAnamnese::MostraPesoEEstatura() {
  // SaiPeso and SaiEstatura compare the edits with this same format. With another one here, an
  // untouched edit would look changed. A stored 70.126 shows two decimals, compares equal and so
  // keeps its third decimal.
  pEditPeso->setText(FormatFloat("#0.##", Ergo("PESO").AsFloat()));
  pEditEstatura->setText(FormatFloat("#0.##", Ergo("ESTATURA").AsFloat()));
}

void TpFrmAnamnese::MostraEspirometria() {
  // MVVDigitado detects typing by comparing the edits with DisplayText, so the edits must be
  // filled with exactly that text.
  pEditMVV->setText(Ergo("MVV").DisplayText());
  pEditFEV1->setText(Ergo("FEV1").DisplayText());
}

void TpFrmAnamnese::ConfirmaPeso() {
  DMAnamnese().TextoAnteriorEdit = FormatFloat("#0.##", Ergo("PESO").AsFloat());
  // StrToFloat throws on a text that is not a number, before the field is touched. A number out of
  // range is stored all the same; IMC then keeps its old value and FechaComOk refuses the weight.
  Ergo("PESO").SetAsFloat(StrToFloat(pEditPeso->text()));
  if (PesoValido(Ergo("PESO").AsFloat()))
    CalculaIMC();
  else
    AvisoAnamnese(MensagemPeso);
}

void TpFrmAnamnese::SaiPeso() {
  // Stores only when the text differs from the field as shown, which avoids writing back a rounded
  // value when the user merely passes through.
  if (pEditPeso->text() != FormatFloat("#0.##", Ergo("PESO").AsFloat())) {
    DMAnamnese().TextoAnteriorEdit = FormatFloat("#0.##", Ergo("PESO").AsFloat());
    Ergo("PESO").SetAsFloat(StrToFloat(pEditPeso->text()));
  }
  // The check also runs for an untouched edit, so leaving it with a stored weight of 0 brings the
  // warning and returns the focus.
  if (PesoValido(Ergo("PESO").AsFloat())) return CalculaIMC();
  AvisoAnamnese(MensagemPeso);
  pEditPeso->setFocus();
}

void TpFrmAnamnese::ConfirmaEstatura() {
  DMAnamnese().TextoAnteriorEdit = FormatFloat("#0.##", Ergo("ESTATURA").AsFloat());
  Ergo("ESTATURA").SetAsFloat(StrToFloat(pEditEstatura->text()));
  // Returning here leaves IMC, MVV and FEV1 as computed for the previous height.
  if (!EstaturaValida(Ergo("ESTATURA").AsFloat())) return AvisoAnamnese(MensagemEstatura);
  CalculaIMC();
  if (Ergo("MVVALTERADO").AsInteger() == 0) CalculaMVVPrevista();
}

void TpFrmAnamnese::SaiEstatura() {
  if (pEditEstatura->text() != FormatFloat("#0.##", Ergo("ESTATURA").AsFloat())) {
    DMAnamnese().TextoAnteriorEdit = FormatFloat("#0.##", Ergo("ESTATURA").AsFloat());
    Ergo("ESTATURA").SetAsFloat(StrToFloat(pEditEstatura->text()));
  }
  // Height enters both IMC and the predicted spirometry, while weight enters only IMC. That is why
  // SaiPeso has no MVV step.
  if (EstaturaValida(Ergo("ESTATURA").AsFloat())) {
    CalculaIMC();
    if (Ergo("MVVALTERADO").AsInteger() == 0) CalculaMVVPrevista();
    return;
  }
  AvisoAnamnese(MensagemEstatura);
  pEditEstatura->setFocus();
}

// Serves both edits: true stores MVV, false stores FEV1.
void TpFrmAnamnese::ConfirmaMVV(bool mvv) {
  QLineEdit* edit = mvv ? pEditMVV : pEditFEV1;
  TField& campo = Ergo(mvv ? "MVV" : "FEV1");
  DMAnamnese().TextoAnteriorEdit = campo.DisplayText();
  // Converted before any field is written, so a text that is not a number changes neither value.
  const double valor = StrToFloat(edit->text());
  campo.SetAsFloat(valor);
  // The first value typed also sets its partner: MVV 150 gives FEV1 4 (0.026666667 is 1/37.5), and
  // FEV1 4 gives MVV 150. Once MVVALTERADO is 1 each is stored alone, so a measured partner is not
  // overwritten. The flag must be set after this test.
  if (Ergo("MVVALTERADO").AsInteger() == 0)
    Ergo(mvv ? "FEV1" : "MVV").SetAsFloat(mvv ? valor * 0.026666667 : valor * 37.5);
  Ergo("MVVALTERADO").SetAsInteger(1);
  AnamneseAlterada = true;
  MostraEspirometria();
}

bool TpFrmAnamnese::MVVDigitado(bool mvv) {
  return (mvv ? pEditMVV : pEditFEV1)->text() != Ergo(mvv ? "MVV" : "FEV1").DisplayText();
}

// A value typed is stored as Enter stores it; left untouched, the shown values are kept as typed ones.
void TpFrmAnamnese::SaiMVV(bool mvv) {
  if (MVVDigitado(mvv)) return ConfirmaMVV(mvv);
  // Merely passing through the edit ends the automatic prediction: a later change of height no
  // longer touches MVV and FEV1 until "Calcular" is pressed.
  Ergo("MVVALTERADO").SetAsInteger(1);
  AnamneseAlterada = true;
}

// ---------------------------------------------------------------- show and close

void TpFrmAnamnese::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  FormShow();
}

void TpFrmAnamnese::FormShow() {
  TpDataModuleTolvex& dm = DMAnamnese();
  // What another window holds in edit (the report editor's text) is posted first: this window's
  // Cancel then undoes only its own changes.
  for (const auto& [tabela, linha] : {std::pair{&dm.pTableExames, 265}, std::pair{&dm.pTableErgometrias, 278}}) {
    // A table that cannot enter edit ends the filling here: the error is shown and the plain edits
    // are not filled.
    try {
      tabela->CheckBrowseMode();
      tabela->Edit();
    } catch (const EDatabaseError& erro) {
      dm.MostraErroBD(erro, tabela, UnidadeAnamnese, linha);
      return;
    }
  }
  dm.Protege(this, [&] {
    pEditNumero->setText(QString::number(pErgometria->GetNumeroExame()));
    // Date zero marks an exam not yet dated. The order matters: the age is counted on the exam's
    // date, and the predicted maximum heart rate comes from the age. An exam that already has a
    // date keeps its stored age.
    if (pErgometria->GetData() == 0) {
      pErgometria->SetData(Date());
      // Completed calendar years on the exam's date.
      const int idade = IdadeEmAnos(pPaciente->GetDataNascimento(), pErgometria->GetData());
      pErgometria->Anamnese->SetIdade(idade);
      pErgometria->Previstos->SetFCMaxPrev(pFrmDialogoConfigGerais->CalculaFCMaxPrevista(idade));
    }
    // Taking off the whole days leaves the time as a fraction of a day: 0.5 is noon, and 14:30 is
    // about 0.604.
    if (pErgometria->GetHora() == 0) pErgometria->SetHora(Now() - std::trunc(Now()));
    pEditHora->setText(FormatDateTime("hh:nn", pErgometria->GetHora()));
    // The computations come before the Mostra calls so that the edits show fresh values.
    // MostraEspirometria is still needed below, because the prediction is skipped for typed
    // values.
    CalculaIMC();
    if (Ergo("MVVALTERADO").AsInteger() == 0) CalculaMVVPrevista();
    MostraPesoEEstatura();
    MostraEspirometria();
    for (const auto& [edit, campo] : {std::pair{pEditCV, "CV"}, std::pair{pEditCI, "CI"}}) {
      // Null and negative both show as blank. FechaComOk stores -1 for a blank edit, so an empty
      // volume comes back empty, while a real 0 is shown.
      const double valor = Ergo(campo).IsNull() ? -1 : Ergo(campo).AsFloat();
      edit->setText(valor >= 0 ? FloatToStrF(valor, TFloatFormat::ffFixed, 5, 1) : QString());
    }
    pEditTemperatura->setText(Ergo("TEMPERATURA").IsNull() ? QString() : FormatFloat("#0.#", Ergo("TEMPERATURA").AsFloat()));
    pEditUmidade->setText(Ergo("UMIDADE").IsNull() ? QString() : FormatFloat("#0.#", Ergo("UMIDADE").AsFloat()));
    pEditPressao->setText(Ergo("PRESSAO").AsString());
    // Renumbering: a live or idle console, and nothing recorded for the exam yet
    // (nor a strip in the rhythm recorder, which renumbering re-creates).
    bool semRegistros = !pRitmoOnLine || pRitmoOnLine->NumeroRegistros == 0;
    // A closed table counts as empty; a single row in any of the open ones is enough to lock the
    // number.
    for (TClientDataSet* t : {&dm.pTableRegistros, &dm.pTableRegistrosPressao, &dm.pTableRegRitmo,
                              &dm.pTableAmostrasGas, &dm.pTableRitmo})
      semRegistros = semRegistros && (!t->Active() || t->IsEmpty());
    const bool renumera = ModoAquisicao && semRegistros;
    pEditNumero->setReadOnly(!renumera);
    if (renumera && dm.pTableMascaras.Active()) {
      const int analisador = pFrmDialogoConfigGerais->TipoAnalisador;
      // For analyser 2 the filter reads "FOI_DELETADA=0 AND ANALISADOR=2". It is set before
      // Locate, so the default mask is searched among the masks offered for that analyser.
      dm.pTableMascaras.SetFilter(QString("FOI_DELETADA=0 AND ANALISADOR=%1").arg(analisador));
      dm.pTableMascaras.SetFiltered(true);
      dm.pTableMascaras.Locate("ID", pFrmDialogoConfigGerais->PegaMascaraDefault(analisador));
    }
  });
  // What was computed while filling does not count as a change by the user, so OK without any edit
  // cancels instead of saving.
  AnamneseAlterada = false;
}

// Returns true when the window may close and false when the user must correct something. Typed
// spirometry is stored first, then the entries are checked, and only after the checks pass is the
// exam saved or cancelled and, last, renumbered.
bool TpFrmAnamnese::FechaComOk() {
  TpDataModuleTolvex& dm = DMAnamnese();
  // A blank edit gives -1, the mark for a volume not given; a text that is not a number throws.
  const auto litros = [&](QLineEdit* edit) {
    dm.TextoAnteriorEdit.clear();
    return edit->text().trimmed().isEmpty() ? -1.0 : StrToFloat(edit->text());
  };
  // OK pressed with the focus still in a spirometry edit stores what was typed there.
  for (const bool mvv : {true, false})
    if (MVVDigitado(mvv)) ConfirmaMVV(mvv);
  double cv = 0, ci = 0;
  // CV and CI are converted in separate blocks so that the error is reported for the edit that
  // caused it.
  try {
    cv = litros(pEditCV);
  } catch (const std::exception& erro) {
    dm.AppException(pEditCV, erro);
    return false;
  }
  try {
    ci = litros(pEditCI);
  } catch (const std::exception& erro) {
    dm.AppException(pEditCI, erro);
    return false;
  }
  // The page is changed before the focus, since an edit on the hidden page could not take it
  // visibly. The false result lets each check end the method in one statement.
  const auto recusa = [&](const char* texto, QLineEdit* foco) {
    AvisoAnamnese(texto);
    pPageControl->setCurrentWidget(pTabSheetDados);
    foco->setFocus();
    return false;
  };
  // Tests the stored fields, not the edits, so weight and height must have been stored by their
  // Confirma or Sai methods by now.
  if (!PesoValido(Ergo("PESO").AsFloat())) return recusa(MensagemPeso, pEditPeso);
  if (!EstaturaValida(Ergo("ESTATURA").AsFloat())) return recusa(MensagemEstatura, pEditEstatura);
  // Compared only when both were given, as -1 means blank. Equal values pass; CI 3 with CV 2.5 is
  // refused.
  if (cv >= 0 && ci >= 0 && ci > cv) return recusa("CI não pode ser maior que CV.", pEditCV);
  // Ambient values: empty or a number, the pressure a whole one.
  const struct {
    QLineEdit* edit;
    const char* mensagem;
    bool inteiro;
  } ambiente[] = {{pEditTemperatura, "A Temperatura deve ter um valor numérico.", false},
                  {pEditUmidade, "A Umidade deve ter um valor numérico.", false},
                  {pEditPressao, "A Pressão deve ter um valor numérico inteiro.", true}};
  for (const auto& a : ambiente) {
    const QString texto = a.edit->text().trimmed();
    double real = 0;
    int inteiro = 0;
    // The Try forms report failure without throwing. Passing here means the conversions done while
    // saving do not throw; a pressure of 760.5 is refused because that edit takes whole numbers.
    if (!texto.isEmpty() && !(a.inteiro ? TryStrToInt(texto, inteiro) : TryStrToFloat(texto, real)))
      return recusa(a.mensagem, a.edit);
  }
  if (AnamneseAlterada) {
    // IMC is refreshed before CalculaVO2Previsto reads it, and all computed fields are set before
    // Grava.
    CalculaIMC();
    if (Ergo("MVVALTERADO").AsInteger() == 0) CalculaMVVPrevista();
    pErgometria->Anamnese->SetCV(static_cast<float>(cv));
    pErgometria->Anamnese->SetCI(static_cast<float>(ci));
    // A blank edit stores null, which FormShow shows as blank again, so a missing value is not
    // confused with 0.
    Ergo("TEMPERATURA").SetValue(pEditTemperatura->text().trimmed().isEmpty() ? QVariant() : QVariant(StrToFloat(pEditTemperatura->text())));
    Ergo("UMIDADE").SetValue(pEditUmidade->text().trimmed().isEmpty() ? QVariant() : QVariant(StrToFloat(pEditUmidade->text())));
    if (!pEditPressao->text().trimmed().isEmpty()) Ergo("PRESSAO").SetAsInteger(StrToInt(pEditPressao->text().trimmed()));
    CalculaVO2Previsto();
    pErgometria->Grava();
    // The notice waits for the user, so it comes after the save.
    AvisaPrevistosEmBranco();
  } else {
    pErgometria->Cancela();
  }
  // An empty or unreadable number falls back to the current one, so no renumbering is tried.
  const int numero = StrToIntDef(pEditNumero->text().trimmed(), pErgometria->GetNumeroExame());
  if (numero != pErgometria->GetNumeroExame()) {
    if (pPageControl->currentWidget() != pTabSheetDados) pPageControl->setCurrentWidget(pTabSheetDados);
    pEditNumero->setFocus();
    if (!pErgometria->AlteraNumeroExame(numero)) return false;  // refused: stays on "Número"
  }
  return true;
}

void TpFrmAnamnese::done(int resultado) {
  if (resultado == 1) {
    // Stays false unless FechaComOk runs to its end and accepts, so an exception on the way leaves
    // the window open.
    bool fecha = false;
    DMAnamnese().Protege(this, [&] { fecha = FechaComOk(); });
    if (!fecha) return;
    return QDialog::done(1);
  }
  if (!pBotaoCancelar->isEnabled()) {
    // A new exam leaves through OK only. Ended by a termination signal, it is kept as OK would keep
    // it, with the weight and height as typed; what OK refuses ends without it.
    if (!DialogosEncerrados()) return;
    bool fecha = false;
    DMAnamnese().Protege(this, [&] {
      // Nobody can press Enter or leave the edits at this point, and FechaComOk checks the fields,
      // so typed weight and height are stored first.
      SaiPeso();
      SaiEstatura();
      fecha = FechaComOk();
    });
    if (fecha) QDialog::done(1);
    return;
  }
  // Here Cancelar is enabled, so the edits made since FormShow are dropped through pErgometria,
  // and the received result goes on to the caller.
  DMAnamnese().Protege(this, [] { pErgometria->Cancela(); });
  AnamneseAlterada = false;
  QDialog::done(resultado);
}
