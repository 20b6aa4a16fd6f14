// VO 2000 keypad and display, formula menus, factory restore, JPEG quality, report
// items, colour buttons, monitor calibration and the keys the settings dialog previews.
#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include "DVLCalibradorMonitor.h"
#include "Dialogs.h"
#include "TAmostraCor.h"
#include "TDBEdit.h"
#include "frmDialogoConfigGerais.h"

namespace {
// Builds and wires part of the settings dialog: a hexadecimal keypad that talks to the analyser
// through Console, two formula menus, colour buttons, the JPEG quality bar and the factory
// restore. CriaControlesAcoes has to run before LigaAcoes and VinculosAcoes, because both use the
// widgets and menus it creates. User actions mostly end in ConfiguracaoAlterada, which marks the
// dialog as changed so that OK copies its controls to the settings. Keys take a separate path: an
// application-wide filter hands them to FormKeyPress, which may refuse them or forward them to the
// analyser.
const QStringList FormulasFCMaxAcoes = {
    "220 - Idade",
    "205,8 - 0,685 * Idade (Geral - Inbar 1994)",
    "211 - 0,8 * Idade (Homens e mulheres sedent. Esteira - Tanaka 2001)",
    "207 - 0,7 * Idade (Homens e mulheres ativos. Esteira - Tanaka 2001)",
    "208 - 0,7 * Idade (Homens e mulheres geral. Esteira - Tanaka 2001)",
    "207 - 0.7 * Idade (Homens e mulheres treinados resist. aeróbia. Esteira - Tanaka 2001)",
    "208,75 - 0,73 * Idade (Geral. Esteira - Robergs e Landwehr 2002)",
    "202 - 0,72 * Idade (Geral. Cicloergômetro - Jones 1985)",
    "200 - 0,687 * Idade (Geral. Cicloergômetro - Ricard 1990)"};

// As in the list above, an item's position is the number that EscolheFormula keeps as the choice.
// Reordering or inserting items would make an existing choice point at another formula; appending
// at the end does not.
const QStringList FormulasVO2MaxAcoes = {"Jones-Campbell", "ALMEIDA A., et al"};

// The widget passed as pai owns the button, so callers never delete it. They still have to add it
// to a layout themselves.
QPushButton* BotaoAcoes(const QString& texto, const QString& nome, QWidget* pai) {
  auto* b = new QPushButton(texto, pai);
  b->setObjectName(nome);
  return b;
}

// Every item is made checkable so that PopupFormula can tick the current choice. The actions keep
// the order of the list, and LigaAcoes relies on this when it turns an action's position into a
// formula number.
QMenu* MenuAcoes(const char* nome, const QStringList& itens, QWidget* pai) {
  auto* menu = new QMenu(pai);
  menu->setObjectName(nome);
  for (const QString& item : itens) menu->addAction(item)->setCheckable(true);
  return menu;
}

// Sees every key typed into the dialog before the control it goes to (the dialog
// previews keys); refused keys stop here.
class TPreviaTeclasConfig : public QObject {
 public:
  // The dialog is also the QObject parent, so the filter is destroyed with it and the reference it
  // holds does not outlive the dialog.
  explicit TPreviaTeclasConfig(TpFrmDialogoConfigGerais& dialogo) : QObject(&dialogo), dialogo_(dialogo) {}

 protected:
  // Returning true stops the key before the control receives it; returning false lets it go on.
  // The filter sees events of the whole application, so anything but a key press, or a key while
  // the dialog is hidden, is let through at once.
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    if (evento->type() != QEvent::KeyPress || !dialogo_.isVisible()) return false;
    // A key goes first to the focused control, then up its parents: only that first turn.
    QWidget* foco = dialogo_.focusWidget();
    // An unhandled key is offered to the control, then to its parent and so on, and the filter is
    // called at each step. Without this test one typed digit could reach the analyser several
    // times. When no control has the focus, the dialog itself counts as the first receiver.
    if (objeto != (foco ? static_cast<QObject*>(foco) : &dialogo_)) return false;
    return dialogo_.FormKeyPress(objeto, static_cast<QKeyEvent*>(evento)->text());
  }

 private:
  TpFrmDialogoConfigGerais& dialogo_;
};
}  // namespace

// Needs the pages and the heart rate bars to exist already, since it adds to their layouts. The
// widgets made here get their signals later, in LigaAcoes.
void TpFrmDialogoConfigGerais::CriaControlesAcoes() {
  CriaPaginaVO2000();
  PopupMenuFCMax = MenuAcoes("PopupMenuFCMax", FormulasFCMaxAcoes, this);
  PopupMenuVO2Max = MenuAcoes("PopupMenuVO2Max", FormulasVO2MaxAcoes, this);

  auto* impressao = qobject_cast<QGridLayout*>(pTabSheetImpressao->layout());
  // The row count is read once, before anything is added, so the three groups below share one new
  // row under the existing content, in columns 0, 1 and 2.
  const int linha = impressao->rowCount();
  auto* titulos = new QGroupBox("Cores das barras de título", pTabSheetImpressao);
  auto* lt = new QGridLayout(titulos);
  pButtonCorFundoTitulosRelatorios = BotaoAcoes("Cor do Fundo", "pButtonCorFundoTitulosRelatorios", titulos);
  pButtonCorFonteTitulosRelatorios = BotaoAcoes("Cor da Fonte", "pButtonCorFonteTitulosRelatorios", titulos);
  pButtonCorFundoTitulosOutros = BotaoAcoes("Cor do Fundo", "pButtonCorFundoTitulosOutros", titulos);
  pButtonCorFonteTitulosOutros = BotaoAcoes("Cor da Fonte", "pButtonCorFonteTitulosOutros", titulos);
  lt->addWidget(new QLabel("Título", titulos), 0, 0);
  lt->addWidget(pButtonCorFundoTitulosRelatorios, 0, 1);
  lt->addWidget(pButtonCorFonteTitulosRelatorios, 0, 2);
  lt->addWidget(new QLabel("Subtítulo", titulos), 1, 0);
  lt->addWidget(pButtonCorFundoTitulosOutros, 1, 1);
  lt->addWidget(pButtonCorFonteTitulosOutros, 1, 2);
  impressao->addWidget(titulos, linha, 0);
  auto* jpg = new QGroupBox("Qualidade ao exportar imagens JPG", pTabSheetImpressao);
  auto* lj = new QHBoxLayout(jpg);
  pTrackBarQualidade = new QSlider(Qt::Horizontal, jpg);
  pTrackBarQualidade->setObjectName("pTrackBarQualidade");
  pTrackBarQualidade->setRange(0, 100);
  pLabelQualidadeJPG = new QLabel(jpg);
  pLabelQualidadeJPG->setObjectName("pLabelQualidadeJPG");
  lj->addWidget(pTrackBarQualidade);
  lj->addWidget(pLabelQualidadeJPG);
  impressao->addWidget(jpg, linha, 1);
  auto* itens = new QGroupBox("Itens do relatório", pTabSheetImpressao);
  auto* li = new QHBoxLayout(itens);
  pBotaoImpressaoDefault = BotaoAcoes("Opções padrão de impressão", "pBotaoImpressaoDefault", itens);
  li->addWidget(pBotaoImpressaoDefault);
  impressao->addWidget(itens, linha, 2);

  // The four colour buttons go into whatever layout holds the bars, reached through the parent of
  // one of them. That parent must have a layout by now, because lb is used without a test.
  QWidget* barras = pDSProgressFCSubMax->parentWidget();
  auto* lb = barras->layout();
  pBotaoCorFonteBarraFCSubmax = BotaoAcoes("Cor da Fonte", "pBotaoCorFonteBarraFCSubmax", barras);
  pBotaoCorBarraFCSubMax = BotaoAcoes("Cor da Barra", "pBotaoCorBarraFCSubMax", barras);
  pBoatoCorFonteBarraFCMax = BotaoAcoes("Cor da Fonte", "pBoatoCorFonteBarraFCMax", barras);
  pBoatoCorBarraFCMax = BotaoAcoes("Cor da Barra", "pBoatoCorBarraFCMax", barras);
  for (QWidget* b : std::initializer_list<QWidget*>{pBotaoCorFonteBarraFCSubmax, pBotaoCorBarraFCSubMax,
                                                    pBoatoCorFonteBarraFCMax, pBoatoCorBarraFCMax})
    lb->addWidget(b);

  // Sized as the clinic heading of the printed reports.
  pDBTextClinicaNome = new QLabel(pTabSheetUsuario);
  // This label and the address label below stay hidden and serve as rulers: CabeNaClinica takes
  // the font and the fixed width of 460 from them. Changing either one changes how much text the
  // two clinic fields accept.
  pDBTextClinicaNome->setObjectName("pDBTextClinicaNome");
  QFont negrito = pDBTextClinicaNome->font();
  negrito.setBold(true);
  negrito.setPointSize(14);
  pDBTextClinicaNome->setFont(negrito);
  pDBTextClinicaNome->setFixedWidth(460);
  pDBTextClinicaNome->hide();
  pDBTextClinicaEndereco = new QLabel(pTabSheetUsuario);
  pDBTextClinicaEndereco->setObjectName("pDBTextClinicaEndereco");
  pDBTextClinicaEndereco->setFixedWidth(460);
  pDBTextClinicaEndereco->hide();
}

// The sixteen keys fill a grid of four by four. For example, i = 13 is the key D: row 13 / 4 = 3,
// column 13 % 4 = 1, object name pBotaoTecladoD.
void TpFrmDialogoConfigGerais::CriaPaginaVO2000() {
  QWidget* p = pTabSheetVO2000;
  auto* l = new QHBoxLayout(p);
  auto* teclado = new QGroupBox("Teclado", p);
  auto* lt = new QGridLayout(teclado);
  const QString teclas = "0123456789ABCDEF";
  for (int i = 0; i < 16; ++i) {
    const QChar c = teclas[i];
    pBotaoTeclado[i] = BotaoAcoes(QString(c), QString("pBotaoTeclado") + c, teclado);
    // Holds the character code of the key, not its numeric value: the key 7 stores 55, the code of
    // '7'. LigaAcoes sends this number as the byte.
    pBotaoTeclado[i]->setProperty("Tag", c.unicode());
    lt->addWidget(pBotaoTeclado[i], i / 4, i % 4);
  }
  l->addWidget(teclado);
  auto* display = new QGroupBox("Display", p);
  auto* ld = new QVBoxLayout(display);
  pMemoExpressao = new QPlainTextEdit(display);
  pMemoExpressao->setObjectName("pMemoExpressao");
  // The text is written only by AtualizaBotaoDisplay; the user can read it but not type into it.
  pMemoExpressao->setReadOnly(true);
  pMemoExpressao->setFont(QFont("Monospace"));
  pBotaoDisplay = BotaoAcoes("Visualizar Display", "pBotaoDisplay", display);
  ld->addWidget(pMemoExpressao);
  ld->addWidget(pBotaoDisplay);
  l->addWidget(display);
}

// Call it once, after all controls exist: a second call would connect each signal again and
// install a second key filter, so every action would happen twice.
void TpFrmDialogoConfigGerais::LigaAcoes() {
  for (QPushButton* b : pBotaoTeclado)
    connect(b, &QPushButton::clicked, this,
            [this, b] { EnviaAnalisador(static_cast<char>(b->property("Tag").toInt())); });
  connect(pBotaoDisplay, &QPushButton::clicked, this, &TpFrmDialogoConfigGerais::pBotaoDisplayClick);
  connect(pPageControlConfig, &QTabWidget::currentChanged, this,
          &TpFrmDialogoConfigGerais::pPageControlConfigChange);
  // Installed on the application rather than on the dialog, because a key event is delivered to
  // the focused child control and a filter on the dialog alone would miss those the child
  // consumes.
  qApp->installEventFilter(new TPreviaTeclasConfig(*this));

  connect(pBotaoFCMax, &QPushButton::clicked, this, &TpFrmDialogoConfigGerais::pBotaoFCMaxClick);
  connect(pBotaoConfiguraRecuperacao, &QPushButton::clicked, this, [this] {
    if (Console) Console->ConfiguraRecuperacao();
  });
  connect(pBotaoFormulaPredicaoVO2, &QPushButton::clicked, this,
          &TpFrmDialogoConfigGerais::pBotaoFormulaPredicaoVO2Click);
  // Each lambda captures its own copy of i, which is the position of the action and therefore the
  // number of the formula.
  for (int i = 0; i < PopupMenuFCMax->actions().size(); ++i)
    connect(PopupMenuFCMax->actions()[i], &QAction::triggered, this, [this, i] { MenuFCMaxClick(i); });
  for (int i = 0; i < PopupMenuVO2Max->actions().size(); ++i)
    connect(PopupMenuVO2Max->actions()[i], &QAction::triggered, this, [this, i] { FormulaVO2MaxClick(i); });

  connect(pBotaoRestaurarConfiguracoes, &QPushButton::clicked, this,
          &TpFrmDialogoConfigGerais::pBotaoRestaurarConfiguracoesClick);
  connect(pTrackBarQualidade, &QSlider::valueChanged, this,
          &TpFrmDialogoConfigGerais::pTrackBarQualidadeChange);
  connect(pBotaoImpressaoDefault, &QPushButton::clicked, this, [this] {
    if (Console) Console->OpcoesPadraoImpressao();
  });
  connect(pBotaoCalibrarMonitor, &QPushButton::clicked, this,
          &TpFrmDialogoConfigGerais::pBotaoCalibrarMonitorClick);

  // One row per colour button: the sample it changes, whether it sets the font colour or the fill,
  // and whether picking the same colour again counts as no change. The title bar samples mark the
  // dialog as changed after any accepted choice, the heart rate bars only after a different
  // colour.
  const struct {
    QPushButton* Botao;
    TAmostraCor* Amostra;
    bool Fonte, SoSeDiferente;
  } cores[] = {{pButtonCorFundoTitulosRelatorios, pPanelBarraCabecalho, false, false},
               {pButtonCorFonteTitulosRelatorios, pPanelBarraCabecalho, true, false},
               {pButtonCorFundoTitulosOutros, pPanelBarraBloco, false, false},
               {pButtonCorFonteTitulosOutros, pPanelBarraBloco, true, false},
               {pBotaoCorFonteBarraFCSubmax, pDSProgressFCSubMax, true, true},
               {pBotaoCorBarraFCSubMax, pDSProgressFCSubMax, false, true},
               {pBoatoCorFonteBarraFCMax, pDSProgressFCMax, true, true},
               {pBoatoCorBarraFCMax, pDSProgressFCMax, false, true}};
  // The row is captured by value because the array is local and is gone when a button is clicked.
  for (const auto& c : cores)
    connect(c.Botao, &QPushButton::clicked, this,
            [this, c] { EscolheCorDe(c.Amostra, c.Fonte, c.SoSeDiferente); });
}

void TpFrmDialogoConfigGerais::VinculosAcoes() {
  // Stored at every move of the bar, so the control only follows the setting.
  Vinculos_.push_back({pTrackBarQualidade->objectName(), "QualidadeJPG",
                       [this] {
                         // Moving the bar here raises valueChanged, which pTrackBarQualidadeChange
                         // ignores while Mostrando_ is set. The label is therefore written
                         // separately below, which also covers a value equal to the current one,
                         // for which Qt sends no signal.
                         pTrackBarQualidade->setValue(QualidadeJPG);
                         pLabelQualidadeJPG->setText(QString::number(QualidadeJPG) + "%");
                       },
                       [] {}});
}

// The single way to the analyser for the keypad, the typed keys and the display request. Without a
// Console the byte is silently dropped.
void TpFrmDialogoConfigGerais::EnviaAnalisador(char byte) {
  if (Console) Console->EnviaAnalisador(byte);
}

// Copies LinhasDisplayVO2000 over the first four lines of the memo and keeps any lines after them.
// The memo is first padded to four lines, as an empty one splits into a single empty string. The
// button ends up enabled only if all four display lines are empty.
void TpFrmDialogoConfigGerais::AtualizaBotaoDisplay() {
  QStringList linhas = pMemoExpressao->toPlainText().split('\n');
  while (linhas.size() < 4) linhas << QString();
  bool vazio = true;
  for (int i = 0; i < 4; ++i) {
    linhas[i] = LinhasDisplayVO2000[i];
    vazio = vazio && LinhasDisplayVO2000[i].isEmpty();
  }
  pMemoExpressao->setPlainText(linhas.join('\n'));
  pBotaoDisplay->setEnabled(vazio);
}

// The button is disabled after the request so that it is not repeated; AtualizaBotaoDisplay
// decides again when it next runs.
void TpFrmDialogoConfigGerais::pBotaoDisplayClick() {
  EnviaAnalisador('E');
  pBotaoDisplay->setEnabled(false);
}

// A page chosen in the shown dialog; the page set before showing it asks nothing.
void TpFrmDialogoConfigGerais::pPageControlConfigChange() {
  if (!isVisible() || pPageControlConfig->currentWidget() != pTabSheetVO2000) return;
  AtualizaBotaoDisplay();
  // AtualizaBotaoDisplay has just enabled the button only for an empty display, so opening the
  // page sends a request only when there is nothing to show.
  if (pBotaoDisplay->isEnabled()) pBotaoDisplayClick();
}

// Returns true to refuse the key. Keys that produce no text, such as the arrows, have an empty
// string and leave at the first test.
bool TpFrmDialogoConfigGerais::FormKeyPress(QObject* destino, const QString& tecla) {
  if (tecla.size() != 1) return false;
  if (destino == pDBEditNome || destino == pDBEditEnderecoClinica) {
    const QLabel* medida = destino == pDBEditNome ? pDBTextClinicaNome : pDBTextClinicaEndereco;
    // Backspace is exempt because the check appends the key to the text, while backspace shortens
    // it; otherwise a full field could not be corrected with it.
    if (tecla[0] != '\b' && !CabeNaClinica(static_cast<QLineEdit*>(destino), medida, tecla)) return true;
  }
  if (pPageControlConfig->currentWidget() != pTabSheetVO2000) return false;
  const QChar c = tecla[0].toUpper();
  // Lower case letters are raised first, so 'b' is sent as 'B', while 'g' is not sent. The key is
  // still let through afterwards, so the focused control receives it too.
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) EnviaAnalisador(static_cast<char>(c.unicode()));
  return false;
}

// Measures the text in pixels with the font of the hidden label, not that of the edit field, so
// the limit depends on the letters used: many narrow ones fit where fewer wide ones do not.
bool TpFrmDialogoConfigGerais::CabeNaClinica(const QLineEdit* edit, const QLabel* medida,
                                             const QString& tecla) const {
  return QFontMetrics(medida->font()).horizontalAdvance(edit->text() + tecla) <= medida->width();
}

// Ticks the current choice each time, so the menu matches the working copy even if that changed
// elsewhere. The menu is moved by its own size, which places its lower right corner at the cursor.
// popup returns at once; the choice arrives later through the triggered signal.
void TpFrmDialogoConfigGerais::PopupFormula(QMenu* menu, int escolhida) {
  const QList<QAction*> itens = menu->actions();
  for (int i = 0; i < itens.size(); ++i) itens[i]->setChecked(i == escolhida);
  menu->popup(QCursor::pos() - QPoint(menu->sizeHint().width(), menu->sizeHint().height()));
}

void TpFrmDialogoConfigGerais::pBotaoFCMaxClick() { PopupFormula(PopupMenuFCMax, FormulaFCMaxEscolhida); }

void TpFrmDialogoConfigGerais::pBotaoFormulaPredicaoVO2Click() {
  PopupFormula(PopupMenuVO2Max, FormulaVO2MaxEscolhida);
}

void TpFrmDialogoConfigGerais::MenuFCMaxClick(int indice) {
  EscolheFormula(PopupMenuFCMax, FormulaFCMaxEscolhida, indice);
}

void TpFrmDialogoConfigGerais::FormulaVO2MaxClick(int indice) {
  EscolheFormula(PopupMenuVO2Max, FormulaVO2MaxEscolhida, indice);
}

// The item of the working copy changes nothing; another one becomes the working copy.
void TpFrmDialogoConfigGerais::EscolheFormula(QMenu* menu, int& escolhida, int indice) {
  const QList<QAction*> itens = menu->actions();
  // With choice 2 and a click on item 5, item 2 loses its tick, escolhida becomes 5 and the dialog
  // is marked as changed. The range test allows for a stored choice that matches no item.
  if (indice != escolhida) {
    if (escolhida >= 0 && escolhida < itens.size()) itens[escolhida]->setChecked(false);
    escolhida = indice;
    ConfiguracaoAlterada();
  }
  // Clicking a checkable action flips its tick, so choosing the current formula again would clear
  // it; this line puts the tick back.
  itens[indice]->setChecked(true);
}

// The default answer is No, and anything but Yes leaves without touching the settings. After that
// the order matters: keep the exam counter, save to the backup key, empty the main key, write the
// counter back.
void TpFrmDialogoConfigGerais::pBotaoRestaurarConfiguracoesClick() {
  if (MostraMensagem(
          "Todas as alterações feitas na configuração\ndo Tolvex, desde a instalação, serão perdidas.\n"
          "Você deseja mesmo restaurar as configurações de fábrica do Tolvex?",
          "Atenção", MB_YESNO, IconeDialogo::Pergunta, IDNO, this) != IDYES)
    return;
  // Read before the sections are erased, so that exam numbering continues after the restore. If
  // the value is absent, counting starts from 1.
  const int exames = ArquivoRegistro->ReadInteger("Geral", "ExameNumeroSequencial", 1);
  // The store object is kept (other code holds it); it is pointed at another key.
  *ArquivoRegistro = TSettingsStore(ChaveBackup);
  SalvaConfiguracoes();
  *ArquivoRegistro = TSettingsStore(Chave_);
  // The store has to point at the main key again by now; otherwise this loop would erase the
  // backup just written.
  for (const QString& secao : ArquivoRegistro->Secoes()) ArquivoRegistro->EraseSection(secao);
  ArquivoRegistro->WriteInteger("Geral", "ExameNumeroSequencial", exames);
  // Later writes of this run go to the backup; the next start loads the defaults.
  *ArquivoRegistro = TSettingsStore(ChaveBackup);
  MostraMensagem("Você deve reiniciar o Tolvex para que as novas configurações tenham efeito.", "Atenção",
                 MB_OK, IconeDialogo::Aviso, 0, this);
  // Pressing OK after the restore then accepts the dialog without copying its controls to the
  // settings.
  DialogoAlterado = false;
}

// Stores the new quality immediately instead of waiting for OK. The guard keeps a change made
// while the controls are being filled from counting as an edit.
void TpFrmDialogoConfigGerais::pTrackBarQualidadeChange(int posicao) {
  if (Mostrando_) return;
  QualidadeJPG = posicao;
  pLabelQualidadeJPG->setText(QString::number(posicao) + "%");
  ConfiguracaoAlterada();
}

void TpFrmDialogoConfigGerais::pBotaoCalibrarMonitorClick() {
  CalibradorMonitor->IniciaCalibracao();
  DialogoAlterado = true;
}
