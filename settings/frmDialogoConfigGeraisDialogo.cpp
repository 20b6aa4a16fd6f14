// Show, OK, Cancel and the handlers of the settings dialog's pages.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

#include "ComboBoxSeriais.h"
#include "Dialogs.h"
#include "EDatabaseError.h"
#include "RegrasConfiguracao.h"
#include "TAmostraCor.h"
#include "TClientDataSet.h"
#include "TRadioGroup.h"
#include "frmDialogoConfigGerais.h"

namespace {
// Runs the settings dialog from showing to closing: it fills the controls from the settings,
// reacts to edits, checks the entries and copies them back on OK. Showing goes through FormShow to
// MostraControles, while both OK and Cancel end in done and FormClose, which reloads the controls
// unless the result is Accepted. Mostrando_ is above zero while code fills controls, so that the
// signals this causes are not taken for edits; DialogoAlterado records real edits and decides
// whether OK has anything to check and copy. Some choices, such as the number of leads and the
// graph channels, live in working copies between edit and OK.
const QString TituloAtencaoDialogo = "Atenção!";

void AvisoDialogo(const QString& texto) { MostraMensagem(texto, TituloAtencaoDialogo, MB_OK); }

// Replaces item i of a list keeping its selection.
void TrocaItemDialogo(QComboBox* lista, int i, const QString& texto) {
  // An index past the end is ignored, so callers may loop over all twelve lead names even if a
  // list is shorter.
  if (i < lista->count()) lista->setItemText(i, texto);
}
}  // namespace

// Most connections use clicked, activated or textEdited, which Qt sends only for user actions, so
// filling the controls does not trigger them. Those on textChanged and currentChanged also fire
// when code changes the control and therefore need the Mostrando_ test in their handlers.
void TpFrmDialogoConfigGerais::LigaEventos() {
  connect(pBotaoOk, &QPushButton::clicked, this, &TpFrmDialogoConfigGerais::pBotaoOkClick);
  connect(pBotaoCancelar, &QPushButton::clicked, this, &TpFrmDialogoConfigGerais::pBotaoCancelarClick);
  // Shared by the controls whose change needs nothing beyond marking the dialog. Some of them get
  // a second connection further down for their extra effect.
  const auto alterado = [this] { ConfiguracaoAlterada(); };
  for (QCheckBox* c : {bCheckBoxImprimePressaoNoECG, pCheckBoxAmpRVisivel, pCheckBoxApagaArquivos,
                       pCheckBoxFiltroMuscular, pCheckBoxFiltroRede, pCheckBoxImpressaoMedias,
                       pCheckBoxImpressaoOnLine, pCheckBoxInclSTVisivel, pCheckBoxMostraBarraDetalhes,
                       pCheckBoxMostraBarraFerramentas, pCheckBoxMostraGraficos, pCheckBoxNivelPTJVisivel,
                       pCheckBoxNivelSTVisivel, pCheckBoxPararECGAoMinimizar, pCheckBoxPararInativo,
                       pCheckBoxPedirConfirmAntesDeMudarFase, pCheckBoxRegistroAutomaticoPressao,
                       pCheckBoxRegistroColorido, pCheckBoxRegistroComGrade, pCheckBoxTreinamento})
    connect(c, &QCheckBox::clicked, this, alterado);
  for (QComboBox* c :
       {pComboBoxDerivacao[0], pComboBoxDerivacao[1], pComboBoxDerivacao[2], pComboBoxEspessura,
        pComboBoxEspessuraDaGrade, pComboBoxEspessuraRegistro, pComboBoxIntervaloAnalisador, pComboBoxMarcadorLA,
        pComboBoxMarcadorMaximo, static_cast<QComboBox*>(pComboBoxPortaEsteira),
        static_cast<QComboBox*>(pComboBoxPortaSerialAnalisador),
        static_cast<QComboBox*>(pComboBoxPortaSerialOximetro), pComboBoxPotencia, pComboBoxTempoAposY,
        pComboBoxTipoDeImagemDicom, pComboBoxTipoOximetro, pComboBoxTipoRegistroLongo, pComboBoxUnidadeAmplitude,
        pComboBoxUnidadeVelocidade, pComboBoxVO2VCO2, pComboBoxVelocidadeImpressaoTrechoRitmo,
        pComboBoxModeloEsteira, pComboBoxVersaoDoEletro, pComboBoxMascara, pComboBoxIdioma})
    connect(c, &QComboBox::activated, this, alterado);
  for (QLineEdit* e : {pEditServidorWorklist, pEditPortaServidorWorklist, pEditLocalAEWorklist,
                       pEditCalledAEWorklist, pEditServidorEnvio, pEditPortaServidorEnvio, pEditLocalAEEnvio,
                       pEditCalledAEEnvio, pMaskEditIncrementoPressao})
    connect(e, &QLineEdit::textEdited, this, alterado);
  connect(pRadioGroupFrequenciaDaRede, &TRadioGroup::Clicked, this, alterado);
  connect(pRadioGroupRegistroAutomatico, &TRadioGroup::Clicked, this, alterado);
  connect(pNotebookTabelaAptidao, &QStackedWidget::currentChanged, this, [this] {
    if (!Mostrando_) ConfiguracaoAlterada();
  });

  // Kept in their controls: they take effect at once and Cancel leaves them.
  connect(pCheckBoxApagaArquivos, &QCheckBox::clicked, this, [this](bool marcado) { ApagaArquivosEnvio = marcado; });
  connect(pComboBoxTipoDeImagemDicom, &QComboBox::activated, this, [this](int i) { Encapsulamento = i; });

  // These two buttons only turn the page of the table; the currentChanged connection above marks
  // the dialog, and only if the page really changes.
  connect(pBotaoCooper, &QPushButton::clicked, this, [this] { pNotebookTabelaAptidao->setCurrentIndex(1); });
  connect(pBotaoAHA, &QPushButton::clicked, this, [this] { pNotebookTabelaAptidao->setCurrentIndex(0); });
  connect(pCheckBoxUsarOximetro, &QCheckBox::clicked, this, [this](bool marcado) {
    pComboBoxTipoOximetro->setEnabled(marcado);
    pComboBoxPortaSerialOximetro->setEnabled(marcado);
    ConfiguracaoAlterada();
  });
  for (QCheckBox* c : {pCheckBoxTendenciasVisivel, pCheckBoxMedidasVisivel, pCheckBoxMediasVisivel})
    connect(c, &QCheckBox::clicked, this, [this, c] { SecaoDaTelaClick(c); });
  connect(pCheckBoxPosAutomaticoCampo, &QCheckBox::clicked, this, [this](bool marcado) {
    pLabelTempoPosY->setEnabled(marcado);
    pComboBoxTempoAposY->setEnabled(marcado);
    ConfiguracaoAlterada();
  });
  connect(pCheckBoxRegistroAutomaticoAtivo, &QCheckBox::clicked, this, [this](bool marcado) {
    pRadioGroupRegistroAutomatico->setEnabled(marcado);
    ConfiguracaoAlterada();
  });
  connect(pRadioGroupNroCanais, &TRadioGroup::Clicked, this, &TpFrmDialogoConfigGerais::pRadioGroupNroCanaisClick);
  connect(pComboBoxErgometro, &QComboBox::activated, this, &TpFrmDialogoConfigGerais::pComboBoxErgometroChange);
  connect(pComboBoxControlaEsteira, &QComboBox::activated, this,
          &TpFrmDialogoConfigGerais::pComboBoxControlaEsteiraChange);
  // Only the lubrication list is adjusted here; the change itself is already recorded by the
  // general loop over the combo boxes above.
  connect(pComboBoxModeloEsteira, &QComboBox::activated, this,
          [this](int modelo) { pComboBoxLubAutomatica->setEnabled(modelo == 9); });
  connect(pComboBoxLubAutomatica, &QComboBox::activated, this,
          &TpFrmDialogoConfigGerais::pComboBoxControlaEsteiraChange);
  connect(pComboBoxTipoAnalisador, &QComboBox::activated, this,
          &TpFrmDialogoConfigGerais::pComboBoxTipoAnalisadorChange);
  for (QComboBox* c : pComboBoxCanalGraficos)
    connect(c, &QComboBox::activated, this, &TpFrmDialogoConfigGerais::pComboBoxCanalGraficosChange);
  for (int i = 0; i < 13; ++i) {
    QLineEdit* e = pEditNomeCanal_12_13Der[i];
    // The tag is the lead's position plus one in the short record lists: V1, at i = 6, gets 7. The
    // thirteenth lead gets 0, which tells NomeCanalChange that those lists have no item for it.
    const int tag = i < 12 ? i + 1 : 0;
    connect(e, &QLineEdit::textChanged, this, [this, e, tag] { NomeCanalChange(e, tag); });
  }
  for (QLineEdit* e : {pEditNomeCanal_3Der[0], pEditNomeCanal_3Der[1], pEditNomeCanal_3Der[2], pEditNome1Derivacao})
    connect(e, &QLineEdit::textChanged, this, [this, e] { NomeCanalChange(e, 0); });
  // Expects a pointer to the first edit and at least as many edits as names. Each setText that
  // changes a text raises textChanged, so the lists showing the names follow through
  // NomeCanalChange. For the single lead the address of one pointer serves as an array of length
  // one.
  const auto padroes = [](QLineEdit* const* edits, const QStringList& nomes) {
    for (int i = 0; i < nomes.size(); ++i) edits[i]->setText(nomes[i]);
  };
  connect(pButtonDefaultNomesCanais_12_13Der, &QPushButton::clicked, this, [this, padroes] {
    padroes(pEditNomeCanal_12_13Der,
            {"DI", "DII", "DIII", "aVR", "aVL", "aVF", "V1", "V2", "V3", "V4", "V5", "V6", "CM5"});
    ConfiguracaoAlterada();
  });
  connect(pButtonDefaultNomesCanais_3Der, &QPushButton::clicked, this, [this, padroes] {
    padroes(pEditNomeCanal_3Der, {"CM5", "D2M", "V2M"});
    ConfiguracaoAlterada();
  });
  connect(pButtonDefaultNomesCanais_1Der, &QPushButton::clicked, this, [this, padroes] {
    padroes(&pEditNome1Derivacao, {"CM5"});
    ConfiguracaoAlterada();
  });
  for (int t = 0; t < 3; ++t)
    connect(pEditNomeMarcador[t], &QLineEdit::textChanged, this, [this, t] { NomeMarcadorChange(t); });
  // Finds the colour samples that exist at this moment; one created later would not react to
  // clicks. A click on a sample changes its fill, while the font colour is reached through the
  // separate buttons.
  for (TAmostraCor* a : findChildren<TAmostraCor*>())
    connect(a, &TAmostraCor::Clicked, this, [this, a] { EscolheCorDe(a, false); });
}

void TpFrmDialogoConfigGerais::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  // A spontaneous show comes from the window system, for instance when a minimised window is
  // restored. Reloading the controls then would throw away edits in progress.
  if (evento->spontaneous()) return;
  FormShow();
  FormActivate();
}

// QDialog sends both accept and reject through done, so this is the one place where closing is
// handled, including the Escape key. FormClose runs first, while the dialog is still open.
void TpFrmDialogoConfigGerais::done(int resultado) {
  FormClose(resultado);
  QDialog::done(resultado);
}

// Edits count only while Mostrando_ is zero, so handlers can call this without testing it
// themselves.
void TpFrmDialogoConfigGerais::ConfiguracaoAlterada() {
  if (!Mostrando_) DialogoAlterado = true;
}

void TpFrmDialogoConfigGerais::FormShow() {
  if (Console) {
    const QRect principal = Console->GeometriaJanelaPrincipal();
    // Centred on the main window, and never past the edges of the screen.
    QRect caixa(principal.left() + principal.width() / 2 - width() / 2,
                principal.top() + principal.height() / 2 - height() / 2, frameGeometry().width(),
                frameGeometry().height());
    if (const QScreen* tela = screen()) {
      const QRect area = tela->availableGeometry();
      // The left edge is limited to the screen area. With a main window at 1500, 600 wide, and a
      // dialog 800 wide, the centre gives 1500 + 300 - 400 = 1400; on an area from 0 to 1919 the
      // limit is 1919 + 1 - 800 = 1120. The inner max keeps the upper limit from falling below the
      // lower one when the dialog is wider than the screen, which std::clamp does not allow.
      caixa.moveLeft(std::clamp(caixa.left(), area.left(), std::max(area.left(), area.right() + 1 - caixa.width())));
      caixa.moveTop(std::clamp(caixa.top(), area.top(), std::max(area.top(), area.bottom() + 1 - caixa.height())));
    }
    move(caixa.topLeft());
  }
  MostraControles();
  // Cleared after the controls are filled, so the dialog starts as unchanged whatever the filling
  // did.
  DialogoAlterado = false;
  AtualizaProtocolos();
  MostraUsuario();
  pPageControlConfig->setTabVisible(pPageControlConfig->indexOf(pTabSheetVO2000),
                                    TipoAnalisador == 2 || TipoAnalisador == 3);
  if (Console) Console->AjustaControlesDialogo();
}

// Focus goes to the tab bar first, and on the fitness page moves on to the button of the table
// being shown.
void TpFrmDialogoConfigGerais::FormActivate() {
  pPageControlConfig->tabBar()->setFocus();
  if (pPageControlConfig->currentWidget() == pTabSheetAptidao)
    (pNotebookTabelaAptidao->currentIndex() == 1 ? pBotaoCooper : pBotaoAHA)->setFocus();
}

// Loads all controls from the settings; used when showing the dialog and again by FormClose to
// undo edits. Lists are filled first because a binding can only select an item that exists, and
// the enabled states come after the bindings because they depend on the values just shown.
void TpFrmDialogoConfigGerais::MostraControles() {
  // A counter rather than a flag, so nested sections can each raise and lower it without ending
  // the outer one early.
  ++Mostrando_;
  CarregaIntervalosEMascaras(TipoAnalisador);
  MostraNomesCanaisRegistroCurto();
  MostraNomesMarcadores();
  for (const TVinculoConfiguracao& v : Vinculos_) v.ParaControle();
  pCheckBoxApagaArquivos->setChecked(ApagaArquivosEnvio);
  pComboBoxTipoDeImagemDicom->setCurrentIndex(Encapsulamento);
  // The lead lists of the short record can be changed only with 12 or more leads.
  const bool varios = NumeroDerivacoesEscolhido >= 12;
  for (QComboBox* c : pComboBoxDerivacao) c->setEnabled(varios);
  // With false the graph channels keep the choice held in CanalGraficoEscolhido instead of going
  // back to the defaults for this number of leads.
  AjustaCanaisGraficos(NumeroDerivacoesEscolhido, false);
  AjustaErgometroMostrado();
  pRadioGroupRegistroAutomatico->setEnabled(pCheckBoxRegistroAutomaticoAtivo->isChecked());
  pLabelTempoPosY->setEnabled(pCheckBoxPosAutomaticoCampo->isChecked());
  pComboBoxTempoAposY->setEnabled(pCheckBoxPosAutomaticoCampo->isChecked());
  pComboBoxTipoOximetro->setEnabled(pCheckBoxUsarOximetro->isChecked());
  pComboBoxPortaSerialOximetro->setEnabled(pCheckBoxUsarOximetro->isChecked());
  MostraAnalisador();
  --Mostrando_;
}

// Takes the names from the settings, not from the edits, so unsaved names disappear when this
// runs. NomeCanalChange is the counterpart that shows names while they are being typed.
void TpFrmDialogoConfigGerais::MostraNomesCanaisRegistroCurto() {
  for (QComboBox* c : pComboBoxDerivacao) {
    const int selecionado = c->currentIndex();
    for (int i = 0; i < 12; ++i) TrocaItemDialogo(c, i, NomeCanal13Derivacoes[i]);
    c->setCurrentIndex(selecionado);
  }
}

// The marker names appear in two lists and as group titles, and all three are refreshed here from
// the settings. Their position identifies the marker, so the selected index is kept while the text
// changes.
void TpFrmDialogoConfigGerais::MostraNomesMarcadores() {
  for (QComboBox* c : {pComboBoxMarcadorMaximo, pComboBoxMarcadorLA}) {
    const int selecionado = c->currentIndex();
    for (int i = 0; i < 3; ++i) TrocaItemDialogo(c, i, NomeMarcador[i]);
    c->setCurrentIndex(selecionado);
  }
  for (int i = 0; i < 3; ++i) pGroupBoxMarcador[i]->setTitle(NomeMarcador[i]);
}

// Works from the saved TipoErgometro and also tells the database which ergometer is in use. When
// FormClose reloads the controls, this takes the database back from an ergometer that was only
// tried out.
void TpFrmDialogoConfigGerais::AjustaErgometroMostrado() {
  pComboBoxLubAutomatica->setEnabled(Modelo == 9);
  if (TipoErgometro == 1) {
    if (pComboBoxErgometro->isEnabled())
      for (QWidget* w : std::initializer_list<QWidget*>{pComboBoxModeloEsteira, pComboBoxControlaEsteira,
                                                        pComboBoxPortaEsteira, pComboBoxLubAutomatica})
        w->setEnabled(false);
    if (BaseDeDados) BaseDeDados->DefineErgometro("Bicicleta");
    return;
  }
  pComboBoxControlaEsteira->setEnabled(true);
  // Index 0 is the choice that needs a treadmill model and port; VerificaEntradas counts the
  // treadmill port only under the same condition.
  const bool controle = pComboBoxControlaEsteira->currentIndex() == 0;
  pComboBoxModeloEsteira->setEnabled(controle);
  pComboBoxPortaEsteira->setEnabled(controle);
  if (BaseDeDados) BaseDeDados->DefineErgometro("Esteira");
}

// The type decides which controls apply: mask and interval from 4 upwards, serial port up to 4, so
// type 4 has all of them. Types 2 and 3 also show the keypad page. The lists must already be
// loaded for this type, or the mask and the interval could not be selected.
void TpFrmDialogoConfigGerais::MostraAnalisador() {
  const int tipo = TipoAnalisador;
  SelecionaMascara(IdMascaraDefault);
  pComboBoxIntervaloAnalisador->setCurrentIndex(IntervaloAnalisador);
  const bool vo2000 = tipo == 2 || tipo == 3;
  pPageControlConfig->setTabVisible(pPageControlConfig->indexOf(pTabSheetVO2000), vo2000);
  pComboBoxMascara->setEnabled(tipo > 3);
  pComboBoxIntervaloAnalisador->setEnabled(tipo > 3);
  pComboBoxPortaSerialAnalisador->setEnabled(tipo < 5);
}

// Rebuilds both lists, which loses their selection, so callers select the interval and the mask
// afterwards. Types 5 and 7 get four extra entries at positions 6 to 9; for other types the last
// valid interval position is 5.
void TpFrmDialogoConfigGerais::CarregaIntervalosEMascaras(int tipo) {
  pComboBoxIntervaloAnalisador->clear();
  pComboBoxIntervaloAnalisador->addItems(
      {"10 segundos", "20 segundos", "30 segundos", "40 segundos", "50 segundos", "60 segundos"});
  if (tipo == 5 || tipo == 7)
    pComboBoxIntervaloAnalisador->addItems(
        {"Respiração-a-Respiração", "Cada 3 respirações", "Cada 6 respirações", "Cada 9 respirações"});
  pComboBoxMascara->clear();
  if (tipo < 4) {
    pComboBoxMascara->setEnabled(false);
    return;
  }
  if (BaseDeDados) pComboBoxMascara->addItems(BaseDeDados->ItensMascaras(tipo));
  // Filling an empty combo box selects its first item, so the selection is cleared to keep an
  // arbitrary mask from appearing chosen.
  pComboBoxMascara->setCurrentIndex(-1);
  pComboBoxMascara->setEnabled(true);
}

// Compares the text after the last '=' of each item with the number as a whole, so 3 matches an
// item ending in "=3" but not one ending in "=13". If nothing matches, no mask stays selected.
void TpFrmDialogoConfigGerais::SelecionaMascara(int id) {
  pComboBoxMascara->setCurrentIndex(-1);
  const QString alvo = QString::number(id);
  for (int i = 0; i < pComboBoxMascara->count(); ++i)
    if (pComboBoxMascara->itemText(i).section('=', -1) == alvo) {
      pComboBoxMascara->setCurrentIndex(i);
      return;
    }
}

// Uses the type shown in the list, not the saved one, so the page adapts before OK.
void TpFrmDialogoConfigGerais::pComboBoxTipoAnalisadorChange() {
  ConfiguracaoAlterada();
  const int tipo = pComboBoxTipoAnalisador->currentIndex();
  const bool vo2000 = tipo == 2 || tipo == 3;
  pPageControlConfig->setTabVisible(pPageControlConfig->indexOf(pTabSheetVO2000), vo2000);
  if (tipo < 4) {
    pComboBoxMascara->setEnabled(false);
    pComboBoxIntervaloAnalisador->setEnabled(false);
  } else {
    CarregaIntervalosEMascaras(tipo);
    // Must follow the reload above, which replaces the masks of the earlier type. The interval
    // then goes to position 1, 20 seconds, an entry every type has.
    SelecionaMascara(PegaMascaraDefault(tipo));
    pComboBoxIntervaloAnalisador->setCurrentIndex(1);
    pComboBoxMascara->setEnabled(true);
    pComboBoxIntervaloAnalisador->setEnabled(true);
  }
  pComboBoxPortaSerialAnalisador->setEnabled(tipo < 5);
}

// Adapts the three graph channel lists to n leads. With padroes set it also replaces the chosen
// channels by the defaults for n; otherwise it shows the current choice again.
void TpFrmDialogoConfigGerais::AjustaCanaisGraficos(int n, bool padroes) {
  // A single lead leaves nothing to choose, so the lists and the screen group are disabled and the
  // graphs box is ticked. This returns before padroes is looked at, so the chosen channels stay as
  // they were.
  if (n == 1) {
    for (QComboBox* c : pComboBoxCanalGraficos) c->setEnabled(false);
    pGroupBoxTela->setEnabled(false);
    pCheckBoxMostraGraficos->setChecked(true);
    return;
  }
  pGroupBoxTela->setEnabled(true);
  for (QComboBox* c : pComboBoxCanalGraficos) {
    if (n == 3) {
      // The three leads borrow positions 0, 1 and 6 of the longer list, and the lists are locked
      // because every lead is in use. Going back to 12 or 13 leads rewrites all twelve names,
      // which removes the borrowed ones.
      const int itens[3] = {0, 1, 6};
      for (int i = 0; i < 3; ++i) TrocaItemDialogo(c, itens[i], NomeCanal3DoEdit(i));
      c->setEnabled(false);
      continue;
    }
    for (int i = 0; i < 12; ++i) TrocaItemDialogo(c, i, pEditNomeCanal_12_13Der[i]->text());
    c->setEnabled(true);
    // Position 12 exists only with 13 leads: it is removed for 12 and renamed or added otherwise.
    // Testing the count first keeps repeated calls from adding it twice.
    if (n == 12) {
      if (c->count() > 12) c->removeItem(12);
    } else if (c->count() > 12) {
      c->setItemText(12, pEditNomeCanal_12_13Der[12]->text());
    } else {
      c->addItem(pEditNomeCanal_12_13Der[12]->text());
    }
  }
  if (padroes) {
    ConfiguracaoAlterada();
    // The defaults are positions 0, 1, 6 for 3 leads, 1, 7, 10 for 12 and 1, 7, 12 for 13. Three
    // different positions are needed in each case, as pComboBoxCanalGraficosChange refuses
    // duplicates.
    const int escolha[3] = {n == 3 ? 0 : 1, n == 3 ? 1 : 7, n == 3 ? 6 : (n == 12 ? 10 : 12)};
    for (int i = 0; i < 3; ++i) CanalGraficoEscolhido[i] = escolha[i];
  }
  // Selecting by code does not raise activated, so pComboBoxCanalGraficosChange is not called from
  // here.
  for (int i = 0; i < 3; ++i) pComboBoxCanalGraficos[i]->setCurrentIndex(CanalGraficoEscolhido[i]);
}

// Reads the edit field, so the graph lists show a new name before it is saved.
QString TpFrmDialogoConfigGerais::NomeCanal3DoEdit(int i) const { return pEditNomeCanal_3Der[i]->text(); }

void TpFrmDialogoConfigGerais::pComboBoxCanalGraficosChange() {
  const int a = pComboBoxCanalGraficos[0]->currentIndex(), b = pComboBoxCanalGraficos[1]->currentIndex(),
            c = pComboBoxCanalGraficos[2]->currentIndex();
  // A duplicate is undone by showing CanalGraficoEscolhido again, which still holds the last
  // accepted set. It is updated only below, after this test, so it stays free of duplicates made
  // by the user.
  if (a == b || a == c || b == c) {
    AvisoDialogo(
        "Não se pode ter dois canais iguais na\nTela de Gráficos Metabólicos.\n\nPor favor, selecione outra "
        "derivação.");
    for (int i = 0; i < 3; ++i) pComboBoxCanalGraficos[i]->setCurrentIndex(CanalGraficoEscolhido[i]);
    return;
  }
  ConfiguracaoAlterada();
  CanalGraficoEscolhido[0] = a;
  CanalGraficoEscolhido[1] = b;
  CanalGraficoEscolhido[2] = c;
}

// The working copy is set first, because later name edits pass it to AjustaCanaisGraficos.
// Changing the number of leads resets the graph channels to their defaults, since the old
// positions may not exist any more.
void TpFrmDialogoConfigGerais::pRadioGroupNroCanaisClick() {
  const int n = DerivacoesDoIndice(pRadioGroupNroCanais->ItemIndex());
  NumeroDerivacoesEscolhido = n;
  ConfiguracaoAlterada();
  for (QComboBox* c : pComboBoxDerivacao) c->setEnabled(n >= 12);
  AjustaCanaisGraficos(n, true);
}

// Passes a typed lead name on to the lists that show it. The lead selections are noted at the
// start and put back after the item is renamed, so a new name does not change which lead is
// chosen.
void TpFrmDialogoConfigGerais::NomeCanalChange(QLineEdit* edit, int tag) {
  if (Mostrando_) return;
  int selecionados[3];
  for (int i = 0; i < 3; ++i) selecionados[i] = pComboBoxDerivacao[i]->currentIndex();
  if (edit->text().size() > 4) {
    AvisoDialogo("O Nome de um Canal deve ter \nno máximo 4 caracteres.");
    // This setText raises textChanged and runs the method again with the shortened text, which
    // passes the length test and so gives no second warning. For example, "aVRxy" becomes "aVRx".
    edit->setText(edit->text().left(4));
  }
  if (tag >= 1 && tag <= 12)
    for (int i = 0; i < 3; ++i) {
      TrocaItemDialogo(pComboBoxDerivacao[i], tag - 1, edit->text());
      pComboBoxDerivacao[i]->setCurrentIndex(selecionados[i]);
    }
  AjustaCanaisGraficos(NumeroDerivacoesEscolhido, false);
  ConfiguracaoAlterada();
}

// Works like NomeCanalChange, for marker names of up to 25 characters. While the controls are
// being filled it does nothing, as MostraNomesMarcadores sets the names then.
void TpFrmDialogoConfigGerais::NomeMarcadorChange(int t) {
  if (Mostrando_) return;
  QLineEdit* edit = pEditNomeMarcador[t];
  const int maximo = pComboBoxMarcadorMaximo->currentIndex(), la = pComboBoxMarcadorLA->currentIndex();
  if (edit->text().size() > 25) {
    AvisoDialogo("O Nome de um Marcador deve ter \nno máximo 25 caracteres.");
    edit->setText(edit->text().left(25));
  }
  TrocaItemDialogo(pComboBoxMarcadorMaximo, t, edit->text());
  TrocaItemDialogo(pComboBoxMarcadorLA, t, edit->text());
  pComboBoxMarcadorMaximo->setCurrentIndex(maximo);
  pComboBoxMarcadorLA->setCurrentIndex(la);
  pGroupBoxMarcador[t]->setTitle(edit->text());
  ConfiguracaoAlterada();
}

// Keeps at most one of the three screen sections ticked; clearing the ticked one leaves none.
// setChecked does not raise clicked, so unticking the others does not call this method again.
void TpFrmDialogoConfigGerais::SecaoDaTelaClick(QCheckBox* marcada) {
  if (marcada->isChecked())
    for (QCheckBox* c : {pCheckBoxTendenciasVisivel, pCheckBoxMedidasVisivel, pCheckBoxMediasVisivel})
      if (c != marcada) c->setChecked(false);
  ConfiguracaoAlterada();
}

// The picker starts from the current colour and writes the choice into cor. A cancelled picker
// leaves the sample and the changed mark alone, and so does an equal colour when soSeDiferente is
// set.
void TpFrmDialogoConfigGerais::EscolheCorDe(TAmostraCor* amostra, bool fonte, bool soSeDiferente) {
  const TColor atual = fonte ? amostra->CorFonte() : amostra->Cor();
  TColor cor = atual;
  if (!EscolheCor(cor, this) || (soSeDiferente && cor == atual)) return;
  fonte ? amostra->DefineCorFonte(cor) : amostra->DefineCor(cor);
  ConfiguracaoAlterada();
}

void TpFrmDialogoConfigGerais::pComboBoxErgometroChange() {
  if (pComboBoxErgometro->currentIndex() == 1) {
    // The bicycle forces the choice without treadmill control and locks the treadmill controls.
    // Setting the index by code does not run pComboBoxControlaEsteiraChange, so its ramp check
    // does not interfere.
    pComboBoxControlaEsteira->setCurrentIndex(1);
    for (QWidget* w : std::initializer_list<QWidget*>{pComboBoxModeloEsteira, pComboBoxControlaEsteira,
                                                      pComboBoxPortaEsteira, pComboBoxLubAutomatica})
      w->setEnabled(false);
    if (BaseDeDados) BaseDeDados->DefineErgometro("Bicicleta");
    AtualizaProtocolos();
    ConfiguracaoAlterada();
    DefineProtocoloAtivo(ProtocoloAtivoBicicleta);
    return;
  }
  // The database learns the ergometer before the protocols are refreshed, and only then is the
  // active protocol for it set. The bicycle branch keeps the same order.
  if (BaseDeDados) BaseDeDados->DefineErgometro("Esteira");
  AtualizaProtocolos();
  ConfiguracaoAlterada();
  DefineProtocoloAtivo(ProtocoloAtivoEsteira);
  const bool controle = pComboBoxControlaEsteira->currentIndex() == 0;
  pComboBoxModeloEsteira->setEnabled(controle);
  pComboBoxPortaEsteira->setEnabled(controle);
  pComboBoxControlaEsteira->setEnabled(true);
  pComboBoxLubAutomatica->setEnabled(pComboBoxModeloEsteira->currentIndex() == 9);
  // A ramp protocol requires treadmill control. Coming back from the bicycle, whose branch left
  // control at index 1, a ramp as active protocol therefore switches control on again and unlocks
  // the model and port.
  if (!controle && ProtocoloAtivoERampa()) {
    pComboBoxControlaEsteira->setCurrentIndex(0);
    pComboBoxModeloEsteira->setEnabled(true);
    pComboBoxPortaEsteira->setEnabled(true);
  }
}

void TpFrmDialogoConfigGerais::pComboBoxControlaEsteiraChange() {
  if (pComboBoxControlaEsteira->currentIndex() == 0) {
    pComboBoxModeloEsteira->setEnabled(true);
    pComboBoxPortaEsteira->setEnabled(true);
    ConfiguracaoAlterada();
    return;
  }
  // The other half of the ramp rule: control cannot be turned off while a ramp is the active
  // protocol, so the list goes back to index 0 with the model and port still enabled.
  if (ProtocoloAtivoERampa()) {
    AvisoDialogo("Esta alteração não pode ser feita com\no protocolo de rampa como protocolo ativo.");
    pComboBoxControlaEsteira->setCurrentIndex(0);
    return;
  }
  pComboBoxModeloEsteira->setEnabled(false);
  pComboBoxPortaEsteira->setEnabled(false);
  ConfiguracaoAlterada();
}

// Stops at the first problem, tells the user and returns false, so OK keeps the dialog open. It
// only reads the entries; nothing is copied to the settings here.
bool TpFrmDialogoConfigGerais::VerificaEntradas() {
  const bool marcadas[4] = {pCheckBoxAmpRVisivel->isChecked(), pCheckBoxNivelSTVisivel->isChecked(),
                            pCheckBoxNivelPTJVisivel->isChecked(), pCheckBoxInclSTVisivel->isChecked()};
  if (!MedidasEscolhidas(marcadas)) {
    AvisoDialogo(
        "Um número incorreto de medidas foi selecionado \npara compor a tela de exame. \n\nPor favor, "
        "selecione duas medidas.");
    pPageControlConfig->setCurrentWidget(pTabSheetAmbiente);
    return false;
  }
  TUsoPortas uso;
  // A port takes part in the conflict check only if its device uses one: analyser types below 5, a
  // ticked oximeter, and a treadmill that is both selected and controlled. A bicycle therefore
  // never conflicts through the treadmill port still shown in its list.
  uso.analisador = pComboBoxTipoAnalisador->currentIndex() < 5;
  uso.oximetro = pCheckBoxUsarOximetro->isChecked();
  uso.esteira = pComboBoxErgometro->currentIndex() == 0 && pComboBoxControlaEsteira->currentIndex() == 0;
  uso.portaEsteira = PortaEfetiva(pComboBoxPortaEsteira->GetSelectedPort(), PortaSerial);
  uso.portaAnalisador = PortaEfetiva(pComboBoxPortaSerialAnalisador->GetSelectedPort(), PortaAnalisador);
  uso.portaOximetro = PortaEfetiva(pComboBoxPortaSerialOximetro->GetSelectedPort(), PortaOximetro);
  if (HaConflitoDePortas(uso)) {
    AvisoDialogo(
        "Está havendo um conflito entre as portas seriais do Analisador e/ou da Esteira e/ou do Oxímetro.\nOs "
        "dispositivos devem usar portas seriais diferentes.");
    return false;
  }
  if (pComboBoxMarcadorMaximo->currentIndex() == pComboBoxMarcadorLA->currentIndex()) {
    AvisoDialogo("O Marcador de Máximo não pode ser o mesmo que o de Limiar Anaeróbio.");
    pPageControlConfig->setCurrentWidget(pTabSheetMarcadores);
    return false;
  }
  return true;
}

// The reverse of the binding loop in MostraControles. A binding may do nothing here, as the one
// for the JPEG quality, which is stored while its bar moves.
void TpFrmDialogoConfigGerais::CopiaControles() {
  for (const TVinculoConfiguracao& v : Vinculos_) v.ParaConfiguracao();
}

// Runs after CopiaControles because it works from the settings rather than the controls: the lead
// count decides on the measures box, and the name lists are rebuilt from the saved names.
// Mostrando_ is raised so these changes do not mark the dialog again.
void TpFrmDialogoConfigGerais::AposCopia() {
  ++Mostrando_;
  if (NumeroDerivacoes == 3 || NumeroDerivacoes == 1) {
    if (pCheckBoxMedidasVisivel->isChecked()) {
      pCheckBoxMedidasVisivel->setChecked(false);
      pCheckBoxMediasVisivel->setChecked(true);
    }
    pCheckBoxMedidasVisivel->setEnabled(false);
  } else {
    pCheckBoxMedidasVisivel->setEnabled(true);
  }
  MostraNomesCanaisRegistroCurto();
  MostraNomesMarcadores();
  --Mostrando_;
}

// Pending table rows are posted first, then the user data, and only then are the settings checked
// and copied. A failure in the first two steps returns at once with the result at 0, which leaves
// the dialog open.
void TpFrmDialogoConfigGerais::pBotaoOkClick() {
  if (BaseDeDados) {
    TClientDataSet* tabelas[2] = {&BaseDeDados->TabelaProtocolos(), &BaseDeDados->TabelaEstagios()};
    for (TClientDataSet* ds : tabelas)
      if (ds->Active() && ds->State() != TDataSetState::dsBrowse) {
        try {
          ds->Post();
        } catch (const EAbort&) {
          // An abort ends the attempt without a message from here, while a database error below is
          // shown through MostraErroBD.
          ResultadoModal_ = 0;
          return;
        } catch (const EDatabaseError& erro) {
          BaseDeDados->MostraErroBD(erro, ds, "frmDialogoConfigGerais", __LINE__);
          ResultadoModal_ = 0;
          return;
        }
      }
  }
  if (!GravaUsuario()) {
    ResultadoModal_ = 0;
    return;
  }
  // Without edits there is nothing to check or copy, so the dialog is accepted straight away.
  if (!DialogoAlterado) {
    ResultadoModal_ = QDialog::Accepted;
  } else if (VerificaEntradas()) {
    ResultadoModal_ = QDialog::Accepted;
    AlteracoesPendentes = true;
    DialogoAlterado = false;
    CopiaControles();
    AposCopia();
  } else {
    ResultadoModal_ = 0;
  }
  if (BaseDeDados) {
    BaseDeDados->DefineNumeroDerivacoes(NumeroDerivacoes);
    BaseDeDados->DefineProtocolosAtivos(ProtocoloAtivoEsteira, ProtocoloAtivoBicicleta);
    BaseDeDados->DefineErgometro(TipoErgometro == 1 ? "Bicicleta" : "Esteira");
  }
  if (Console) Console->MostraMenuKelvanor300(Console->ModeloEsteira() == 9);
  // accept comes last because it leads through done to FormClose, which closes the work on the
  // tables and clears the changed mark.
  if (ResultadoModal_ == QDialog::Accepted) accept();
}

void TpFrmDialogoConfigGerais::pBotaoCancelarClick() { reject(); }

// Runs for every way of closing. If the result is not Accepted, MostraControles puts the saved
// settings back into the controls, so the next use does not start from discarded edits. The mark
// is cleared at the end, after everything that might set it.
void TpFrmDialogoConfigGerais::FormClose(int resultado) {
  RemoveFiltrosProtocolos();
  ResultadoModal_ = resultado;
  if (resultado != QDialog::Accepted) MostraControles();
  CancelaTabelas();
  DialogoAlterado = false;
}

// Returns the server fields as they stand in the edits, so a connection can use values not yet
// confirmed with OK. Both lists follow the order server, port, local AE, called AE; they fill the
// structure by position, so that order must match its declaration.
TpFrmDialogoConfigGerais::TServidorDicomEditado TpFrmDialogoConfigGerais::ServidorDicomEditado(bool envio) const {
  if (envio)
    return {pEditServidorEnvio->text(), pEditPortaServidorEnvio->text(), pEditLocalAEEnvio->text(),
            pEditCalledAEEnvio->text()};
  return {pEditServidorWorklist->text(), pEditPortaServidorWorklist->text(), pEditLocalAEWorklist->text(),
          pEditCalledAEWorklist->text()};
}
