/*
 * Builds the console's main window and routes what reaches it: menus, toolbar buttons, keys,
 * window messages and close requests. Controls, handlers and availability tests are stored under
 * the control's name, and Executa and Habilita look them up by it. The constructor creates the
 * controls, the first activation loads the settings and opens the devices, and MudaModo then moves
 * the window between idle, exam, review and finished. A mode change first resets or loads data,
 * then applies the enabled states and the lead layout, since both depend on that data.
 */
#include "main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>
#include <utility>

#include "Canvas.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "DvlTimer.h"
#include "GeometriaTelas.h"
#include "LayoutFluxo.h"
#include "MenusConsole.h"
#include "PrioridadeProcesso.h"
#include "TCanalECG.h"
#include "TCanalPanel.h"
#include "TMediasEletro.h"
#include "TGrafico.h"
#include "TPanel.h"
#include "TeclasConsole.h"
#include "TipoEletroExame.h"
#include "TEletro.h"
#include "TErgometria.h"
#include "TEsteira.h"
#include "TExame.h"
#include "TPaciente.h"
#include "TRitmo.h"
#include "TrabalhoSaida.h"
#include "ServicosJanelas.h"
#include "WindowMessages.h"
#include "frmControles.h"
#include "frmDialogoConfigGerais.h"
#include "frmExamesWorklist.h"
#include "frmSobreTolvex.h"

// Set by the constructor and cleared by the destructor if it still points at the window being
// destroyed.
TpJanelaMonitorECG* pJanelaMonitorECG = nullptr;

namespace {
constexpr const char* LegendaJanela = "Tolvex Voran Windows";
// How often a close on a termination signal looks again whether the modal loops have returned.
constexpr int IntervaloEncerramentoMs = 10;
}  // namespace

// What the exam store reads of the console.
class TpJanelaMonitorECG::TServicosDaJanela : public TServicosConsole {
 public:
  explicit TServicosDaJanela(TpJanelaMonitorECG& janela) : janela_(janela) {}
  void FechaExame() override { janela_.FechaExame(); }
  int ModoDoExame() const override { return janela_.ModoDoExame(); }
  // Empty while there is no module; otherwise the serial number is combined with the module's
  // type.
  QString NumeroDeSerieEletro() const override {
    return janela_.Eletro() ? TextoEletroDoExame(janela_.Eletro()->GetNroDeSerie(), janela_.TipoDoEletro()) : QString();
  }
  QString PastaTemporaria() const override { return janela_.PastaTemporaria; }

 private:
  // The window owns this object through servicos_, so the reference stays valid for as long as the
  // object lives.
  TpJanelaMonitorECG& janela_;
};

// dm and config are kept by reference and must outlive the window: the destructor still closes the
// database through dm_.
TpJanelaMonitorECG::TpJanelaMonitorECG(TpDataModuleTolvex& dm, TpFrmDialogoConfigGerais& config, QWidget* parent)
    : QMainWindow(parent), dm_(dm), config_(config), servicos_(std::make_unique<TServicosDaJanela>(*this)) {
  setObjectName("pJanelaMonitorECG");
  pJanelaMonitorECG = this;
  PastaTemporaria = QDir::tempPath() + "/";
  timerCronometro_ = new TDvlTimer(this, 1000, [this](TDvlTimer*) { OnTimerCronometro(); });
  timerRampaVelocidade_ = new TDvlTimer(this, 1000, [this](TDvlTimer*) { OnTimerRampaVelocidade(); });
  timerRampaInclinacao_ = new TDvlTimer(this, 1000, [this](TDvlTimer*) { OnTimerRampaInclinacao(); });
  ListaManobras = {"Deitado", "Em Pé", "Apnéia Insp.", "Apnéia Exp.", "Hiperpnéia"};
  IndiceManobra = 1;
  pServicosConsole = servicos_.get();

  // The menus come first because CriaBarraFerramentas copies the availability tests that CriaMenus
  // puts in disponiveis_; built the other way round, the toolbar buttons would find no tests to
  // copy.
  CriaMenus();
  CriaBarraFerramentas();
  CriaPaineis();
  CriaControlesGas();
  CriaAvisoEsteira();
  // Installed on the application rather than on this window, so eventFilter also sees events meant
  // for the controls inside it and for other windows.
  qApp->installEventFilter(this);
  // The exam's controls act whatever prints or sends meanwhile.
  TTrabalhoSaida::ExameEmCurso = [this] { return modo_ == MODO_EXAME; };
  setWindowTitle(LegendaJanela);

  // FormCreate: the exam and patient accessors.
  ergometria_ = std::make_unique<TErgometria>();
  paciente_ = std::make_unique<TPaciente>();
  pErgometria = ergometria_.get();
  pPaciente = paciente_.get();
}

TpJanelaMonitorECG::~TpJanelaMonitorECG() {
  // Taken off before anything is destroyed, because eventFilter reads controls and members that
  // are about to go.
  qApp->removeEventFilter(this);
  TTrabalhoSaida::ExameEmCurso = {};
  // Timers first (waiting for a callback in flight), then the devices, then the data.
  for (TDvlTimer* t : {timerCronometro_, timerRampaVelocidade_, timerRampaInclinacao_}) t->Desabilitar();
  timerTela_->stop();
  timerRespostaEsteira_->stop();
  gas_->pTimerTimeoutAnalisador->stop();
  gas_->pTimerPortaAnalisador->stop();
  gas_->pTimerTimeoutOximetro->stop();
  canaisECG_.clear();
  // The shared graph references may still point at this window's exam cursor; they are cleared
  // only in that case, so that a cursor set by someone else is left alone.
  if (ReferenciasGrafico().Exame == cursorErgometrias_.get()) ReferenciasGrafico().Exame = nullptr;
  if (eletro_) {
    // The stop command needs the module object, so it goes out just before the object is
    // destroyed.
    eletro_->Comando(ComandoParar);
    eletro_.reset();
  }
  delete esteira_;
  esteira_ = nullptr;
  gas_.reset();
  // The globals are cleared before the objects they point at are destroyed, and only if they still
  // point at this window's own.
  if (pErgometria == ergometria_.get()) pErgometria = nullptr;
  if (pPaciente == paciente_.get()) pPaciente = nullptr;
  ergometria_.reset();
  paciente_.reset();
  delete pRitmoOnLine;
  pRitmoOnLine = nullptr;
  // The database closes last, once nothing that could still write to it runs.
  dm_.FechaBaseDeDados();
  if (pServicosConsole == servicos_.get()) pServicosConsole = nullptr;
  if (pJanelaMonitorECG == this) pJanelaMonitorECG = nullptr;
}

// ---------------------------------------------------------------- controls

void TpJanelaMonitorECG::Registra(const QString& nome, QObject* controle) {
  // The name serves twice: findChild looks for the object name, while Acao, Controle and
  // Habilitado look in controles_.
  controle->setObjectName(nome);
  controles_.insert(nome, controle);
}

// Null for an unknown name and also for a name registered as a widget. Many callers use the result
// without a test, so renaming a menu item or button means changing its name in those calls too.
QAction* TpJanelaMonitorECG::Acao(const QString& nome) const {
  return qobject_cast<QAction*>(controles_.value(nome));
}

QWidget* TpJanelaMonitorECG::Controle(const QString& nome) const {
  return qobject_cast<QWidget*>(controles_.value(nome));
}

// A name that is neither a registered action nor a registered widget reads as disabled.
bool TpJanelaMonitorECG::Habilitado(const QString& nome) const {
  if (QAction* a = Acao(nome)) return a->isEnabled();
  if (QWidget* w = Controle(nome)) return w->isEnabled();
  return false;
}

// Ties a command name to its handler. Without a test nothing is stored in disponiveis_, and
// Executa and Habilita then take the command as available.
void TpJanelaMonitorECG::Liga(const QString& nome, std::function<void()> manipulador,
                              std::function<bool()> disponivel) {
  manipuladores_.insert(nome, std::move(manipulador));
  if (disponivel) disponiveis_.insert(nome, std::move(disponivel));
}

// Runs a command by name, from whatever menu, button or key it came. An unknown name or a failing
// availability test ends it silently. The control's enabled state is not looked at here, so a
// caller that depends on it has to check it first, as FormKeyDown does through EstadoTeclas.
void TpJanelaMonitorECG::Executa(const QString& nome) {
  const auto m = manipuladores_.constFind(nome);
  if (m == manipuladores_.cend()) return;
  const auto d = disponiveis_.constFind(nome);
  if (d != disponiveis_.cend() && !(*d)()) return;
  dm_.Protege(this, *m);
}

// Records what was asked before the availability test can turn it down, so the request survives.
// If printing is asked for while no print window is registered, the item stays disabled but
// pedidos_ holds true, and AplicaDisponibilidade enables it once the window is there.
void TpJanelaMonitorECG::Habilita(const QString& nome, bool ligado) {
  pedidos_.insert(nome, ligado);
  const auto d = disponiveis_.constFind(nome);
  if (d != disponiveis_.cend() && !(*d)()) ligado = false;
  // The name is tried as an action, then as a registered widget, then as a child of the controls
  // window if that exists. When none matches, just the request remains.
  if (QAction* a = Acao(nome))
    a->setEnabled(ligado);
  else if (QWidget* w = Controle(nome))
    w->setEnabled(ligado);
  else if (QWidget* b = pFrmControles ? pFrmControles->findChild<QWidget*>(nome) : nullptr)
    b->setEnabled(ligado);
}

void TpJanelaMonitorECG::AplicaDisponibilidade() {
  // Replays the last request of every command that has a test. A command nobody asked about yet is
  // asked for with its present state, which then becomes its recorded request.
  for (const QString& nome : disponiveis_.keys()) Habilita(nome, pedidos_.value(nome, Habilitado(nome)));
}

void TpJanelaMonitorECG::AplicaHabilitacao(const QList<EstadoControle>& estados) {
  // Going through Habilita keeps a command without its window disabled, even where the mode would
  // allow it.
  for (const EstadoControle& e : estados) Habilita(e.Nome, e.Ligado);
}

void TpJanelaMonitorECG::CriaMenus() {
  // The tests below hold this reference and read the registry each time they run, so a window
  // registered after the menus were built still counts.
  const TJanelasConsole& j = JanelasConsole();
  // A std::function rather than a plain lambda, because the builder calls itself for the items of
  // a submenu.
  std::function<void(QMenu*, const QList<ItemMenuConsole>&)> monta = [&](QMenu* menu,
                                                                           const QList<ItemMenuConsole>& itens) {
    for (const ItemMenuConsole& item : itens) {
      if (item.Legenda == "-") {
        QAction* s = menu->addSeparator();
        s->setEnabled(!item.Desligado);
        continue;
      }
      // A submenu is registered by its menuAction, the entry that opens it, so disabling that name
      // closes off the whole submenu.
      if (!item.Itens.isEmpty()) {
        QMenu* sub = menu->addMenu(item.Legenda);
        Registra(item.Nome, sub->menuAction());
        sub->menuAction()->setEnabled(!item.Desligado);
        monta(sub, item.Itens);
        continue;
      }
      QAction* a = menu->addAction(item.Legenda);
      Registra(item.Nome, a);
      // Asked through Habilita: a hidden item reads as disabled, whatever it will be when shown.
      Habilita(item.Nome, !item.Desligado);
      a->setVisible(!item.Oculto);
      // The connection outlives this loop, so the handler needs its own copy of the name.
      const QString nome = item.Nome;
      connect(a, &QAction::triggered, this, [this, nome, a](bool marcado) {
        // These handlers flip their item's check themselves: undo the flip the menu made.
        if (nome == "pMenuItemGraficosMet" || nome == "pMenuItemMarcadores") a->setChecked(!marcado);
        Executa(nome);
      });
    }
  };
  for (const ItemMenuConsole& topo : MenuPrincipalConsole()) {
    QMenu* menu = menuBar()->addMenu(topo.Legenda);
    Registra(topo.Nome, menu->menuAction());
    menu->menuAction()->setEnabled(!topo.Desligado);
    monta(menu, topo.Itens);
  }
  // Qt flips a checkable item before it emits triggered, so a handler that asks isChecked() reads
  // the new state.
  for (const char* marcavel : {"pMenuItemBarradeFerramentas", "pMenuItemBarradeDetalhes", "pMenuItemTendencias",
                               "pMenuItemMedidas", "pMenuItemMedias", "pMenuItemGraficosMet", "pMenuItemMarcadores"})
    Acao(marcavel)->setCheckable(true);

  // Commands of this window.
  Liga("pMenuItemNovo", [this] { pMenuItemNovoClick(); }, [&j] { return bool(j.NovoPaciente); });
  Liga("pMenuItemAbrir", [this] { pMenuItemAbrirClick(); }, [&j] { return bool(j.AbrirExame); });
  Liga("pMenuItemSair", [this] { pMenuItemSairClick(); });
  Liga("pMenuItemSobre", [this] { pMenuItemSobreClick(); });
  Liga("pMenuItemFechar", [this] { FechaExame(); });
  Liga("pMenuItemSalvar", [this] { SalvaExame(); });
  Liga("pMenuItemConfigurarImpressao", [this] { pMenuItemConfigurarImpressaoClick(); });
  Liga("pMenuItemImprimir", [this] { pMenuItemImprimirClick(); }, [&j] { return bool(j.Imprimir); });
  Liga("pMenuItemVelocidade", [this] { pMenuItemVelocidadeClick(); });
  Liga("pMenuItemAnamneseIndicacao", [this] { pMenuItemAnamneseIndicacaoClick(); },
       [&j] { return bool(j.Anamnese); });
  Liga("pMenuItemBarradeFerramentas", [this] {
    SaiDaTelaMetabolica();
    barra_->setVisible(Acao("pMenuItemBarradeFerramentas")->isChecked());
    config_.MostrarBarraDeFerramentas = barra_->isVisible();
  });
  Liga("pMenuItemBarradeDetalhes", [this] {
    SaiDaTelaMetabolica();
    // The upper strip stands in for the details bar: one is shown when the other is hidden. Both
    // carry a speed label, so the speed stays readable either way.
    const bool ver = Acao("pMenuItemBarradeDetalhes")->isChecked();
    barraDetalhes_->setVisible(ver);
    barraFCSuperior_->setVisible(!ver);
    config_.MostrarBarraDeDetalhes = ver;
  });

  // Commands of the windows other subsystems register.
  const auto janela = [this](const QString& nome, std::function<void(QWidget*)> TJanelasConsole::*campo) {
    // The member pointer is followed when the command runs or is tested, not while the menu is
    // built, so the window's function may be registered later.
    Liga(nome, [this, campo] {
      if (JanelasConsole().*campo) (JanelasConsole().*campo)(this);
    }, [campo] { return bool(JanelasConsole().*campo); });
  };
  Liga("pMenuItemTabelas", [this] { pMenuItemTabelasClick(); }, [&j] { return bool(j.Tabelas); });
  Liga("pMenuItemCalculos", [this] { pMenuItemCalculosClick(); }, [&j] { return bool(j.Calculos); });
  janela("pMenuItemGraficos", &TJanelasConsole::GraficosResultado);
  Liga("pMenuItemRegistros", [this] { NavegaRevisao(100); }, [&j] { return bool(j.NavegaRevisao); });
  Liga("pMenuItemRitmo", [this] { NavegaRevisao(400); }, [&j] { return bool(j.NavegaRevisao); });
  // The report command needs two registrations, the review navigation that leads to it and the
  // report itself.
  Liga("pMenuItemEmissaoLaudo", [this] { NavegaRevisao(200); },
       [&j] { return j.NavegaRevisao && j.Laudo; });
  janela("pMenuItemInclinacaoVExVCO2", &TJanelasConsole::InclinacaoVExVCO2);
  janela("pMenuItemExportarExame", &TJanelasConsole::ExportarExame);
  janela("pMenuItemImportarExame", &TJanelasConsole::ImportarExame);
  janela("pMenuItemWorklist", &TJanelasConsole::Worklist);
  janela("pMenuItemEnviarDicom", &TJanelasConsole::EnviarDicom);
  Liga("pMenuItemConfigurarBase", [this] { pMenuItemConfigurarBaseDeDadosClick(); });
  janela("pMenuItemKelvanor300", &TJanelasConsole::Kelvanor300);
  Liga("pBotaoControles", [this] { pBotaoControlesClick(); }, [&j] { return bool(j.Controles); });
  for (const EntradaConfiguracao& e : EntradasConfiguracao()) {
    const QString pagina = e.Pagina;
    Liga(e.Item, [this, pagina] { AplicaConfiguracoes(pagina); }, [] { return bool(JanelasConsole().Configuracoes); });
  }
  // Commands whose handlers come with their own units stay disabled until then.
  // Side views: the menu items run the button's handler and invert its down state.
  const struct {
    const char* item;
    const char* botao;
    int vista;
  } vistas[] = {{"pMenuItemTendencias", "pToolbarButtonTendencias", 0},
                {"pMenuItemMedias", "pToolbarButtonMedias", 1},
                {"pMenuItemMedidas", "pToolbarButtonMedidas", 2}};
  // The menu item and the toolbar button toggle the same view, but the menu item leaves the
  // metabolic screen first. Index and name are copied because the handlers outlive the loop.
  for (const auto& v : vistas) {
    const int vista = v.vista;
    const QString botao = v.botao;
    Liga(v.item, [this, vista] {
      SaiDaTelaMetabolica();
      MostraVistaLateral(vista);
    });
    Liga(botao, [this, vista] { MostraVistaLateral(vista); });
  }
  // A name that has no handler yet gets a test that always fails. A later Liga for it has to bring
  // its own test, because Liga without one leaves this test in place and the command would stay
  // disabled.
  for (const char* semManipulador : {"pMenuItemGraficosMet", "pMenuItemMarcadores"})
    if (!manipuladores_.contains(semManipulador)) disponiveis_.insert(semManipulador, [] { return false; });
  AplicaDisponibilidade();
}

void TpJanelaMonitorECG::CriaBarraFerramentas() {
  barra_ = addToolBar("pToolbarBarraFerramentas");
  barra_->setObjectName("pToolbarBarraFerramentas");
  barra_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  barra_->setMovable(false);
  for (const BotaoBarraConsole& b : BarraFerramentasConsole()) {
    QAction* a = barra_->addAction(b.Legenda);
    a->setToolTip(b.Dica);
    a->setStatusTip(b.Dica);
    Registra(b.Nome, a);
    Habilita(b.Nome, !b.Desligado);
    // A button tied to a menu item runs the item's command and copies its availability test under
    // the button's own name, so a missing window disables both. A button without an item has its
    // own handler and can stay down.
    if (!b.Item.isEmpty()) {
      const QString item = b.Item;
      if (disponiveis_.contains(item)) disponiveis_.insert(b.Nome, disponiveis_.value(item));
      connect(a, &QAction::triggered, this, [this, item] { Executa(item); });
    } else {
      // A click flips the button by itself; for the side views MarcaVistasLaterais then sets it to
      // match what is really shown.
      a->setCheckable(true);
      const QString nome = b.Nome;
      connect(a, &QAction::triggered, this, [this, nome] { Executa(nome); });
    }
    if (b.SeparadorDepois) barra_->addSeparator();
  }
  AplicaDisponibilidade();
}

// The parent must already have a layout, as the button is added to it here. The click goes through
// Executa, so the handler can be attached later with Liga under the same name.
QPushButton* TpJanelaMonitorECG::NovoBotao(QWidget* pai, const QString& nome, const QString& legenda) {
  auto* b = new QPushButton(legenda, pai);
  // Without focus of its own, a clicked button leaves the keyboard where it was, for example in a
  // pressure field.
  b->setFocusPolicy(Qt::NoFocus);
  Registra(nome, b);
  pai->layout()->addWidget(b);
  connect(b, &QPushButton::clicked, this, [this, nome] { Executa(nome); });
  return b;
}

// A device's red notice, last in its box and hidden until its fault. Its room is kept while hidden, so
// that the controls around it never move (nor the window lay itself out again) when it shows.
QLabel* TpJanelaMonitorECG::NovoAviso(QWidget* pai, const QString& nome, const QString& texto) {
  auto* aviso = new QLabel(texto, pai);
  Registra(nome, aviso);
  CorDoTexto(aviso, Qt::red);
  GuardaLugar(aviso, true);
  aviso->hide();
  pai->layout()->addWidget(aviso);
  return aviso;
}

void TpJanelaMonitorECG::GuardaLugar(QWidget* controle, bool guarda) {
  // By default a Qt layout gives the space of a hidden widget to its neighbours; this flag of the
  // size policy prevents it.
  QSizePolicy politica = controle->sizePolicy();
  politica.setRetainSizeWhenHidden(guarda);
  controle->setSizePolicy(politica);
}

// Room for the longest text the control shows, kept while it shows a shorter one or none.
void TpJanelaMonitorECG::ReservaLargura(QWidget* controle, const QString& maior) {
  // Taking the maximum lets the call be repeated for several texts: after "Manobra" and "Estágio"
  // in CriaFases the label is wide enough for the longer one. The 12 pixels leave room around the
  // text.
  controle->setMinimumWidth(std::max(controle->minimumWidth(), controle->fontMetrics().horizontalAdvance(maior) + 12));
}

// Builds the window from top to bottom: upper strip, details bar, side panel with the screens, and
// the row of controls. Handlers are attached towards the end, once the controls they refer to
// exist.
void TpJanelaMonitorECG::CriaPaineis() {
  auto* centro = new QWidget(this);
  centro->setObjectName("pPanelBorda");
  auto* vertical = new QVBoxLayout(centro);
  vertical->setContentsMargins(0, 0, 0, 0);
  vertical->setSpacing(0);

  barraFCSuperior_ = new QWidget(centro);
  barraFCSuperior_->setObjectName("pPanelBarraSuperior");
  new QHBoxLayout(barraFCSuperior_);
  auto* velocidadeSup = new QLabel(RotuloVelocidade(false), barraFCSuperior_);
  Registra("pLabelVelocidadeBarraSup", velocidadeSup);
  barraFCSuperior_->layout()->addWidget(velocidadeSup);
  vertical->addWidget(barraFCSuperior_);

  barraDetalhes_ = new QWidget(centro);
  barraDetalhes_->setObjectName("pPanelBarraDeDetalhes");
  // Wraps like the control bar: the indicators of a wireless module never widen the window.
  auto* detalhes = new TLayoutFluxo(barraDetalhes_);
  auto* registros = new QLabel("0", barraDetalhes_);
  Registra("pPanelNumRegistros", registros);
  detalhes->addWidget(registros);
  auto* fc = new QLabel(barraDetalhes_);
  Registra("pLabelFC", fc);
  detalhes->addWidget(fc);
  auto* velocidade = new QLabel(RotuloVelocidade(false), barraDetalhes_);
  Registra("pLabelVelocidade", velocidade);
  detalhes->addWidget(velocidade);
  vertical->addWidget(barraDetalhes_);

  auto* meio = new QWidget(centro);
  auto* horizontal = new QHBoxLayout(meio);
  horizontal->setContentsMargins(0, 0, 0, 0);
  paginaEsquerda_ = new QStackedWidget(meio);
  paginaEsquerda_->setObjectName("pPageControlEsquerda");
  // Other methods select these pages by index, so their order matters: FormActivate uses 0 for the
  // trends, 1 for the averages, 2 for the measures and 3 for the averages with three leads.
  for (const char* pagina : {"pTabSheetTendencias", "pTabSheetMedias", "pTabSheetMedidas", "pTabSheetMedias3"}) {
    auto* p = new QWidget(paginaEsquerda_);
    p->setObjectName(pagina);
    paginaEsquerda_->addWidget(p);
  }
  CriaTendencias(paginaEsquerda_->widget(0));
  telas_ = new QStackedWidget(meio);
  telas_->setObjectName("pPageControlTelas");
  // The monitor screen: the side panel beside the traces (the metabolic screen has the whole width).
  auto* paginaMonitor = new QWidget(telas_);
  auto* ladoALado = new QHBoxLayout(paginaMonitor);
  ladoALado->setContentsMargins(0, 0, 0, 0);
  ladoALado->addWidget(paginaEsquerda_);
  auto* monitor = new QWidget(paginaMonitor);
  monitor->setObjectName("pPanelFrameCentral");
  ladoALado->addWidget(monitor, 1);
  auto* grade = new QGridLayout(monitor);
  grade->setContentsMargins(0, 0, 0, 0);
  painelEsquerdo_ = new TPanel(monitor);
  painelEsquerdo_->setObjectName("pPanelEsquerdoCanais");
  painelDireito_ = new TPanel(monitor);
  painelDireito_->setObjectName("pPanelDireitoCanais");
  painelRitmo_ = new TPanel(monitor);
  painelRitmo_->setObjectName("pPanelInferiorRitmo");
  for (TPanel* p : {painelEsquerdo_, painelDireito_, painelRitmo_}) p->Color = clBlack;
  // Button columns 0 and 2 keep their natural width while the trace columns 1 and 3 share the
  // rest. The rhythm trace spans columns 1 to 3, and the row stretches of 5 and 1 give it about a
  // sixth of the height.
  grade->addWidget(CriaBotoesCanais(monitor, "pPanelEsquerdoBotoes", 0, 6), 0, 0);
  grade->addWidget(painelEsquerdo_, 0, 1);
  grade->addWidget(CriaBotoesCanais(monitor, "pPanelCentralBotoes", 6, 6), 0, 2);
  grade->addWidget(painelDireito_, 0, 3);
  grade->addWidget(CriaBotoesCanais(monitor, "pPanelRitmoBotoes", 12, 1), 1, 0);
  grade->addWidget(painelRitmo_, 1, 1, 1, 3);
  grade->setColumnStretch(1, 1);
  grade->setColumnStretch(3, 1);
  grade->setRowStretch(0, 5);
  grade->setRowStretch(1, 1);
  telas_->addWidget(paginaMonitor);
  CriaGraficosMetabolicos();
  CriaPaineisMedias();
  CriaBalde();
  timerTela_ = new QTimer(this);
  // 1000 / 16 makes about 62 ticks a second. Nothing starts the timer here.
  timerTela_->setInterval(16);
  connect(timerTela_, &QTimer::timeout, this, [this] {
    dm_.Protege(this, [this] {
      DesenhaAmostra();
      // FormActivate creates the rhythm recorder, so a tick before that just draws.
      if (pRitmoOnLine) pRitmoOnLine->GravaRegistro();
    });
  });
  horizontal->addWidget(telas_, 1);
  vertical->addWidget(meio, 1);

  auto* controles = new QWidget(centro);
  controles->setObjectName("pPanelControleGeral");
  new TLayoutFluxo(controles);
  // Creates paginaFases_, which is added to this row below, after the stopwatch.
  CriaFases();
  auto* cronometro = new QGroupBox("Cronômetro", controles);
  cronometro->setObjectName("pGroupBoxCronometro");
  new QVBoxLayout(cronometro);
  auto* crono = new QLabel("00:00", cronometro);
  Registra("pPanelCrono", crono);
  cronometro->layout()->addWidget(crono);
  NovoBotao(cronometro, "pBotaoIniciaParaCrono", "Iniciar (F1)")->setToolTip("Iniciar/Parar o cronônetro");
  NovoBotao(cronometro, "pBotaoZeraCrono", "Zerar (F4)")->setToolTip("Zerar o cronômetro");
  controles->layout()->addWidget(cronometro);
  controles->layout()->addWidget(paginaFases_);
  NovoBotao(controles, "pBotaoFase", "Fase (F5)");
  NovoBotao(controles, "pBotaoRegistroPressao", "Pressão (F6)");
  for (const char* nome : {"pEditPAS", "pEditPAD"}) {
    auto* e = new QLineEdit(controles);
    // Room for a pressure of three digits.
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance("0000") + 16);
    Registra(nome, e);
    controles->layout()->addWidget(e);
  }
  NovoBotao(controles, "pBotaoRegistroDeRepouso", "Rep. (F7)");
  NovoBotao(controles, "pBotaoRegistroCurto", "Curto (F8)");
  NovoBotao(controles, "pBotaoRegistroLongo", "Longo (F9)");
  NovoBotao(controles, "pBotaoNota", "Nota")->setToolTip("Efetuar um comentário sobre o traçado");
  NovoBotao(controles, "pBotaoControles", "Controles")->setToolTip("Exibir o painel de controles/ Finalizar o teste");
  for (const char* nome : {"pSpeedButtonMonitor", "pSpeedButtonCongelar", "pSpeedButtonBase"}) {
    QPushButton* b = NovoBotao(controles, nome,
                               QString(nome) == "pSpeedButtonMonitor"    ? "Monitor"
                               : QString(nome) == "pSpeedButtonCongelar" ? "Congelar"
                                                                         : "Base");
    b->setCheckable(true);
  }
  auto* automatico = new QCheckBox("Registro automático", controles);
  automatico->setChecked(true);
  Registra("pCheckBoxRegistroAutomatico", automatico);
  controles->layout()->addWidget(automatico);
  auto* online = new QCheckBox("Impressão on-line", controles);
  Registra("pCheckBoxImpressaoOnLine", online);
  controles->layout()->addWidget(online);
  vertical->addWidget(controles);
  setCentralWidget(centro);
  statusBar()->hide();

  Liga("pBotaoIniciaParaCrono", [this] { pBotaoIniciaParaCronoClick(); });
  Liga("pBotaoZeraCrono", [this] { pBotaoZeraCronoClick(); });
  Liga("pBotaoFase", [this] { pBotaoFaseClick(); });
  Liga("pBotaoEstagioAnterior", [this] { pBotaoEstagioAnteriorClick(); });
  Liga("pBotaoProximoEstagio", [this] { pBotaoProximoEstagioClick(); });
  Liga("pBotaoPararRecuperacao", [this] { pBotaoPararRecuperacaoClick(); });
  Liga("pBotaoNota", [this] { pBotaoNotaClick(); }, [] { return bool(JanelasConsole().Nota); });
  Liga("pBotaoComandosEsteira", [this] {
    if (JanelasConsole().ComandosEsteira) JanelasConsole().ComandosEsteira(this);
  }, [] { return bool(JanelasConsole().ComandosEsteira); });
  Liga("pSpeedButtonMonitor", [this] { pSpeedButtonMonitorClick(); });
  CriaControlesEletro();
  CriaRotulosCanalFC();
  LigaBotoesCanais();
  // Buttons whose actions come with their own units.
  QStringList semManipulador = {"pBotaoRegistroPressao", "pBotaoRegistroDeRepouso", "pBotaoRegistroCurto",
                                 "pBotaoRegistroLongo", "pSpeedButtonCongelar", "pSpeedButtonBase"};
  // Checked after the calls above, so a button that received a handler in one of them keeps it. As
  // in CriaMenus, a later Liga must bring a test of its own to lift this one.
  for (const QString& nome : semManipulador)
    if (!manipuladores_.contains(nome)) disponiveis_.insert(nome, [] { return false; });
  AplicaDisponibilidade();
  // Recorded as a request, so the button stays disabled through later calls of
  // AplicaDisponibilidade, even with its window registered, until something asks for it to be
  // enabled.
  Habilita("pBotaoControles", false);
}

// The pages are added in the order protocol, treadmill, pre-exercise, which gives them the indexes
// 0, 1 and 2 in paginaFases_.
void TpJanelaMonitorECG::CriaFases() {
  paginaFases_ = new QStackedWidget(this);
  paginaFases_->setObjectName("pNotebookFases");

  auto* repouso = new QGroupBox("Protocolo", paginaFases_);
  Registra("pGroupBoxProtocolo", repouso);
  new QHBoxLayout(repouso);
  auto* manobra = new QLabel("Manobra", repouso);
  Registra("pLabelManobraEstagio", manobra);
  // Both captions are reserved at the start, so changing from one to the other does not shift the
  // fields beside the label.
  for (const char* legenda : {"Manobra", "Estágio"}) ReservaLargura(manobra, QString::fromUtf8(legenda));
  repouso->layout()->addWidget(manobra);
  for (const char* nome : {"pEditNomeProtocolo", "pEditFase", "pEditManobraEstagio"}) {
    auto* e = new QLineEdit(repouso);
    e->setReadOnly(true);
    Registra(nome, e);
    repouso->layout()->addWidget(e);
  }
  NovoBotao(repouso, "pBotaoEstagioAnterior", "<");
  NovoBotao(repouso, "pBotaoProximoEstagio", ">");
  paginaFases_->addWidget(repouso);

  auto* esteira = new QWidget(paginaFases_);
  new QVBoxLayout(esteira);
  for (const char* nome : {"pLinhaControlaEsteira1", "pLinhaControlaEsteira2"}) {
    auto* l = new QLabel(esteira);
    Registra(nome, l);
    esteira->layout()->addWidget(l);
  }
  NovoBotao(esteira, "pBotaoComandosEsteira", "Comandos");
  paginaFases_->addWidget(esteira);

  auto* treino = new QGroupBox("Pré-esforço", paginaFases_);
  Registra("pGroupBoxTreino", treino);
  new QHBoxLayout(treino);
  const auto rotulo = [&](const char* nome, const QString& texto) {
    auto* l = new QLabel(texto, treino);
    Registra(nome, l);
    treino->layout()->addWidget(l);
  };
  rotulo("pLabelVelocidadeTreino", "Velocidade");
  auto* v = new QLineEdit(treino);
  Registra("pEditVelocidade", v);
  treino->layout()->addWidget(v);
  rotulo("pUnidadeVelocidadeTreino", "mph");
  rotulo("pLabelInclinacaoTreino", "Inclinação");
  auto* g = new QLineEdit(treino);
  Registra("pEditInclinacao", g);
  treino->layout()->addWidget(g);
  rotulo("pUnidadeInclinacaoTreino", "%");
  NovoBotao(treino, "pBotaoPararRecuperacao", "Parar");
  paginaFases_->addWidget(treino);
}

// The monitor screen back, unless the 1-lead layout keeps the metabolic screen.
void TpJanelaMonitorECG::SaiDaTelaMetabolica() {
  // pMenuItemGraficosMetClick flips the screen, so it may be called only while the item is
  // checked; otherwise this would open the metabolic screen instead of leaving it.
  if (Acao("pMenuItemGraficosMet")->isChecked() && config_.NumeroDerivacoes != 1) pMenuItemGraficosMetClick();
}

// Side panel: shown on the view's page, or hidden when it already shows it.
void TpJanelaMonitorECG::MostraVistaLateral(int vista) {
  const int pagina = PaginaDaVista(vista, config_.NumeroDerivacoes);
  // isHidden() tells whether the panel itself was hidden. isVisible() would also be false while
  // the metabolic screen covers the monitor page, and the view would then be taken as closed.
  if (!paginaEsquerda_->isHidden() && paginaEsquerda_->currentIndex() == pagina) {
    paginaEsquerda_->hide();
  } else {
    paginaEsquerda_->show();
    paginaEsquerda_->setCurrentIndex(pagina);
  }
  // Needed after both branches: the click has already flipped the button or item, which may not
  // match the panel.
  MarcaVistasLaterais();
}

// The view's menu item ticked and its toolbar button down exactly while the side panel shows its page.
void TpJanelaMonitorECG::MarcaVistasLaterais() {
  const struct {
    const char* item;
    const char* botao;
  } vistas[] = {{"pMenuItemTendencias", "pToolbarButtonTendencias"},
                {"pMenuItemMedias", "pToolbarButtonMedias"},
                {"pMenuItemMedidas", "pToolbarButtonMedidas"}};
  // The position in the table is also the view number given to PaginaDaVista, so the order must
  // stay trends, averages, measures, as in CriaMenus.
  for (int i = 0; i < 3; ++i) {
    const bool mostra =
        !paginaEsquerda_->isHidden() && paginaEsquerda_->currentIndex() == PaginaDaVista(i, config_.NumeroDerivacoes);
    Acao(vistas[i].item)->setChecked(mostra);
    Acao(vistas[i].botao)->setChecked(mostra);
  }
}

// The window laid out for n leads (1, 3, 12 or 13).
void TpJanelaMonitorECG::AlteraNumeroDerivacoes(int n) {
  // Lets EntraModo call this at every mode change at no cost. Work that must happen without a
  // change of lead count therefore cannot be placed here.
  if (n == LayoutDerivacoesAtual) return;
  // -1 means no layout was applied yet: the first call keeps the rhythm and heart-rate channels
  // from the settings, and later changes replace both with the new layout's default.
  if (LayoutDerivacoesAtual != -1) {
    config_.NumeroCanalRitmo = CanalRitmoDoLayout(n);
    config_.NumeroCanalFCMedia = CanalRitmoDoLayout(n);
  }
  // The module has to record the same leads that the window shows, so it is told after the rhythm
  // channel above is settled.
  if (eletro_) {
    eletro_->SetCanalRitmo(config_.NumeroCanalRitmo);
    eletro_->SetDerivacoesRegistro(n, config_.NumeroCanalRitmo);
  }
  const int pagina = PaginaLateralAposLayout(n, paginaEsquerda_->currentIndex(), !paginaEsquerda_->isHidden());
  // A negative page leaves the side panel as it is.
  if (pagina >= 0 && pagina != paginaEsquerda_->currentIndex()) paginaEsquerda_->setCurrentIndex(pagina);
  const bool variasDerivacoes = n != 1;
  // Trends and averages are offered for any layout but the one with a single lead.
  for (const char* nome : {"pToolbarButtonTendencias", "pMenuItemTendencias", "pToolbarButtonMedias", "pMenuItemMedias"})
    Habilita(nome, variasDerivacoes);
  // Measures need a connected module and 12 or 13 leads; with 1 or 3 they stay disabled.
  for (const char* nome : {"pToolbarButtonMedidas", "pMenuItemMedidas"})
    Habilita(nome, !SemEletro && (n == 12 || n == 13));
  // Index 12, the thirteenth channel, shows the rhythm lead and must follow the new choice. The
  // channels are created in FormActivate, hence the test for an empty list.
  if (!canaisECG_.empty()) canaisECG_[12]->AlteraCanal(config_.NumeroCanalRitmo);
  DistribuiCanais();
  // With three leads the third button configures channel 6 and the others of the column go.
  const bool tres = n == 3;
  Controle("pBotaoConfiguraCanal2")->setProperty("Tag", tres ? 6 : 2);
  for (const char* painel : {"pPanelAVR", "pPanelAVL", "pPanelAVF"})
    findChild<QWidget*>(painel)->setVisible(!tres);
  findChild<QWidget*>("pPanelCentralBotoes")->setVisible(!tres);
  LayoutDerivacoesAtual = n;
  MarcaVistasLaterais();
  if (!mediasECG_.empty()) CriaRenderizadoresMedias();
  AtualizaRotulosCanais();
  AtualizaFaixasGraficos();
}

// ---------------------------------------------------------------- life cycle

void TpJanelaMonitorECG::FormActivate() {
  // The start-up runs once. The flag is set before anything else because the steps below can open
  // message boxes, and the window is activated again when one of them closes.
  if (ativacaoFeita_) return;
  ativacaoFeita_ = true;
  JanelaIniciada = true;
  // The windows of other units (the treadmill's, the report editor) were registered after the
  // window was built: their commands take the state asked of them.
  AplicaDisponibilidade();

  // Everything below reads config_, so loading comes first; the position is read separately and
  // used at once.
  config_.CarregaConfiguracoes();
  config_.LePosicao();
  // Moving before maximizing makes the saved position the window's normal geometry, the one it
  // returns to and the one FormClose stores.
  move(config_.PosH, config_.PosV);
  setWindowState(windowState() | Qt::WindowMaximized);

  if (!pRitmoOnLine) pRitmoOnLine = new TRitmoOnLine(PastaTemporaria);
  Fase = 0;

  // Turns on the minimize handling in changeEvent; AoMinimizarAplicacao looks at the setting again
  // each time.
  if (config_.PararECGAoMinimizar) minimizacaoInstalada_ = true;
  DefineNiceDaThread(NiceDaPrioridade(config_.PrioridadeAplicacao));

  PintaAreasEletro();
  const bool ferramentas = config_.MostrarBarraDeFerramentas, detalhes = config_.MostrarBarraDeDetalhes;
  barra_->setVisible(ferramentas);
  Acao("pMenuItemBarradeFerramentas")->setChecked(ferramentas);
  barraDetalhes_->setVisible(detalhes);
  Acao("pMenuItemBarradeDetalhes")->setChecked(detalhes);
  barraFCSuperior_->setVisible(!detalhes);
  // With a single lead the two bars keep the state from the settings, because their menu items are
  // disabled.
  const bool variasDerivacoes = config_.NumeroDerivacoes != 1;
  Acao("pMenuItemBarradeFerramentas")->setEnabled(variasDerivacoes);
  Acao("pMenuItemBarradeDetalhes")->setEnabled(variasDerivacoes);

  // The panel shows one page at a time, so the first setting that is on wins: with both trends and
  // averages set, the trends are shown. With none set the panel starts hidden.
  if (config_.SecaoTendenciasVisivel) {
    paginaEsquerda_->setCurrentIndex(0);
  } else if (config_.SecaoMedidasVisivel) {
    paginaEsquerda_->setCurrentIndex(2);
  } else if (config_.SecaoMediasVisivel) {
    paginaEsquerda_->setCurrentIndex(config_.NumeroDerivacoes == 3 ? 3 : 1);
  } else {
    paginaEsquerda_->hide();
  }
  MarcaVistasLaterais();

  // Keeps the user away from controls whose devices are still being opened; the window is enabled
  // again just before the first mode change.
  setEnabled(false);
  AbreEsteira();
  SoltaSegurasEsteira();
  IniciaEletro();
  CriaCanais(!SemEletro);
  AtualizaNomesCanais();
  // The metabolic screen shows exactly when the setting says so.
  Acao("pMenuItemGraficosMet")->setChecked(!config_.TelaGraficosVisivel);
  // The click handler flips the check, so it was set to the opposite just above: a setting of true
  // starts from unchecked and ends checked with the screen shown.
  pMenuItemGraficosMetClick();
  AplicaCoresTendencias();
  AtualizaNomesMarcadores();

  ValorPAS = 120;
  ValorPAD = 80;
  ValorBorg = 7;
  qobject_cast<QLineEdit*>(Controle("pEditPAS"))->setText(QString::number(ValorPAS));
  qobject_cast<QLineEdit*>(Controle("pEditPAD"))->setText(QString::number(ValorPAD));

  // A failed analyzer set-up is reported but does not stop the start: the remaining steps still
  // run.
  if (!ConfiguraAnalisador())
    MostraMensagem("Não foi possível encontrar o Metasoft.\nVerifique se o mesmo está carregado.", "Atenção!",
                   MB_OK, IconeDialogo::Aviso, 0, this);
  AbreOximetro(false);

  Cronometro.Zera();
  FimDoEstagio = 0;
  ContadorTendencia = 0;
  setEnabled(true);
  // Being the first mode change, this also makes EntraModo store the lead count, rhythm channel
  // and averages printing just loaded, and lays the window out for the first time.
  MudaModo(MODO_OCIOSO);
  SelecionaProtocoloAtivo();
  GravaRR = config_.GravarRR != 0;
  // Cleared last, so that nothing the start-up itself touched counts as a change waiting to be
  // saved.
  config_.AlteracoesPendentes = false;
}

// The window colour of the settings goes to the ECG areas only (traces with their lead buttons,
// averaged beats, the graphs page's strips); every other control keeps the system palette.
void TpJanelaMonitorECG::PintaAreasEletro() {
  const auto cor = static_cast<TColor>(static_cast<int>(config_.CorDoFundoDoEletro));
  for (const char* nome : {"pPanelFrameCentral", "pTabSheetMedias", "pTabSheetMedidas", "pTabSheetMedias3",
                           "pPanelECGGraficos"}) {
    // Each named area must already exist when this runs, since the result is used directly.
    auto* area = findChild<QWidget*>(nome);
    QPalette p = area->palette();
    p.setColor(QPalette::Window, ParaQColor(cor));
    area->setPalette(p);
    area->setAutoFillBackground(true);
    for (QWidget* filho : area->findChildren<QWidget*>())
      if (auto* caixa = dynamic_cast<TPanel*>(filho)) {
        // The panels carry a colour of their own, so setting the area's palette is not enough.
        // This also replaces the black that CriaPaineis gave to the trace panels.
        caixa->Color = cor;
        caixa->update();
      }
  }
}

// Decides whether the window may close; false keeps it open. The question comes first, then
// closing the exam, and only then is the module stopped, so a refusal leaves monitoring untouched
// by this method. With semPerguntas_ set the question is skipped.
bool TpJanelaMonitorECG::FormCloseQuery() {
  if (!semPerguntas_ && MostraMensagem("Deseja realmente sair do Voran?", "Atenção!", MB_YESNO,
                                       IconeDialogo::Pergunta, IDNO, this) != IDYES)
    return false;
  // When idle there is no exam to close. Otherwise a Cancel from FechaExame cancels the whole
  // close.
  if (modo_ != MODO_OCIOSO && FechaExame() == IDCANCEL) return false;
  if (eletro_) eletro_->Comando(ComandoParar);
  // Handles events that were already queued, such as messages from the module, while everything
  // they refer to still exists.
  QCoreApplication::processEvents();
  // On a termination signal nobody can be asked, so pending settings are saved right away, and the
  // cleared flag leaves VerificaAlteracoes nothing pending.
  if (semPerguntas_ && config_.AlteracoesPendentes) {
    config_.SalvaConfiguracoes();
    config_.AlteracoesPendentes = false;
  }
  config_.VerificaAlteracoes();
  return true;
}

void TpJanelaMonitorECG::FormClose() {
  JanelaIniciada = false;
  // While maximized or minimized, geometry() does not give the position the window returns to;
  // normalGeometry() does, and that is what the next start moves to.
  const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
  config_.PosH = normal.left();
  config_.PosV = normal.top();
  config_.GravaPosicao();
}

void TpJanelaMonitorECG::closeEvent(QCloseEvent* e) {
  // Stays false unless FormCloseQuery runs through and agrees, so a check cut short keeps the
  // window open.
  bool fecha = false;
  // Marks the time in which FormCloseQuery may have a box open; EncerraPorSinal then leaves a note
  // in sinalNoFechamento_ instead of calling close() inside a close.
  emFechamento_ = true;
  dm_.Protege(this, [&] { fecha = FormCloseQuery(); });
  emFechamento_ = false;
  // Reads the note and clears it in one step, so a signal is acted on once. If the window closes
  // anyway, the note has no further use.
  const bool sinal = std::exchange(sinalNoFechamento_, false);
  if (!fecha) {
    e->ignore();
    // A signal that came while this close was asking closes the window once it has returned.
    if (sinal) QTimer::singleShot(0, this, [this] { EncerraPorSinal(); });
    return;
  }
  dm_.Protege(this, [&] { FormClose(); });
  e->accept();
  emit Fechada();
}

void TpJanelaMonitorECG::pMenuItemSairClick() { close(); }

// Works towards a close without questions and comes back to itself while something is in the way:
// a job through QuandoLivre, open modal loops through a short timer, and a close already in
// progress through closeEvent. It may therefore run many times for one signal.
void TpJanelaMonitorECG::EncerraPorSinal() {
  // A print or a send running stops first.
  if (TTrabalhoSaida::EmAndamento()) {
    TTrabalhoSaida::Interrompe();
    TTrabalhoSaida::QuandoLivre([this] { EncerraPorSinal(); });
    return;
  }
  // Every modal window open at that moment ends first (and any that opens later); the close runs
  // once their loops have returned to the program's own. Questions are answered Yes from here on;
  // one closed by the signal counts as Yes where that keeps data.
  semPerguntas_ = true;
  EncerraDialogos();
  // The program's own event loop counts as level 1, so a dialog run from it with exec() makes 2.
  // The second test catches a modal window that is still active without a loop of its own.
  if (QThread::currentThread()->loopLevel() > 1 ||
      (QApplication::activeModalWidget() && QApplication::activeModalWidget() != this)) {
    QTimer::singleShot(IntervaloEncerramentoMs, this, [this] { EncerraPorSinal(); });
    return;
  }
  // Inside the window's own close (the question just closed has not returned yet), a close now
  // would be refused: that close closes again when it returns.
  if (emFechamento_) {
    sinalNoFechamento_ = true;
    return;
  }
  // close() returns true once closeEvent has accepted, and then nothing needs to be restored.
  if (close()) return;
  // Refused (a save that failed): the questions and dialogs come back, and what stopped the close,
  // passed over while they were ended, is shown.
  semPerguntas_ = false;
  TTrabalhoSaida::Retoma();
  RetomaDialogos(true);
}

bool TpJanelaMonitorECG::event(QEvent* e) {
  // Messages posted to the window arrive as one custom event type and are unpacked for
  // TrataMensagem; true tells Qt the event is dealt with.
  if (e->type() == MensagemJanela::TipoEvento()) {
    const auto* m = static_cast<MensagemJanela*>(e);
    dm_.Protege(this, [&] { TrataMensagem(m->Msg, m->WParam, m->LParam); });
    return true;
  }
  // The devices are opened on the first activation rather than in the constructor, so the window
  // is already on screen when start-up messages appear.
  if (e->type() == QEvent::WindowActivate && !ativacaoFeita_) {
    dm_.Protege(this, [this] { FormActivate(); });
  }
  return QMainWindow::event(e);
}

bool TpJanelaMonitorECG::eventFilter(QObject* alvo, QEvent* e) {
  // Returning true swallows the event, and the first filter to do so ends the search. The filters
  // for input fields, graphs and averages therefore come before the general key handling.
  if (FiltroEntradasPressao(alvo, e) || FiltroEntradasEsteira(alvo, e)) return true;
  if (FiltroGraficos(alvo, e)) return true;
  if (FiltroMedias(alvo, e)) return true;
  // The speed labels answer a click as the speed menu item does.
  if (e->type() == QEvent::MouseButtonRelease &&
      (alvo == Controle("pLabelVelocidade") || alvo == Controle("pLabelVelocidadeBarraSup"))) {
    Executa("pMenuItemVelocidade");
    return true;
  }
  // During a live exam the job's progress window stands for the console: the exam's keys act from it, and
  // the keyboard it is given goes back to the console (its "Cancelar" still answers the mouse and Esc).
  const bool exame = modo_ == MODO_EXAME;
  // Returns false so that the progress window still processes its own activation after the
  // keyboard has moved on.
  if (e->type() == QEvent::WindowActivate && exame && alvo == TTrabalhoSaida::Janela()) {
    activateWindow();
    return false;
  }
  // Everything below handles keys; other events pass through unchanged.
  if (e->type() != QEvent::KeyPress) return false;
  auto* w = qobject_cast<QWidget*>(alvo);
  // Keys typed in other windows, such as an open dialog, are left alone. The job's progress window
  // is the exception, and only during an exam.
  if (!w || (w->window() != this && !(exame && w->window() == TTrabalhoSaida::Janela()))) return false;
  const auto* tecla = static_cast<QKeyEvent*>(e);
  // Starts as false, so a key whose handling does not finish still reaches the control it was
  // typed in.
  bool tomada = false;
  dm_.Protege(this, [&] { tomada = FormKeyDown(tecla->key(), tecla->modifiers()); });
  return tomada;
}

// Translates a key into commands. The window's present state is collected in EstadoTeclas,
// RoteiaTecla decides from it without touching the window, and the loop carries out the actions in
// the order given. The result tells eventFilter whether to swallow the key.
bool TpJanelaMonitorECG::FormKeyDown(int tecla, Qt::KeyboardModifiers modificadores) {
  // For the recording keys being enabled is not enough: EntraModo hides the long and resting
  // buttons with 1 or 3 leads, and a hidden button's key must do nothing.
  const auto visivelHabilitado = [this](const char* nome) { return Habilitado(nome) && Controle(nome)->isVisible(); };
  EstadoTeclas e;
  e.NumeroDerivacoes = config_.NumeroDerivacoes;
  e.TelaMetabolicaVisivel = Acao("pMenuItemGraficosMet")->isChecked();
  e.TelaMetabolicaHabilitada = Habilitado("pMenuItemGraficosMet");
  e.MarcadoresHabilitados = Habilitado("pMenuItemMarcadores");
  e.Fase = Habilitado("pBotaoFase");
  e.Pressao = Habilitado("pBotaoRegistroPressao");
  e.RegistroRepouso = visivelHabilitado("pBotaoRegistroDeRepouso");
  e.RegistroCurto = visivelHabilitado("pBotaoRegistroCurto");
  e.RegistroLongo = visivelHabilitado("pBotaoRegistroLongo");
  e.Congelar = Habilitado("pSpeedButtonCongelar");
  const RotaTecla rota = RoteiaTecla(tecla, modificadores, QGuiApplication::mouseButtons(), e);
  for (AcaoTecla acao : rota.Acoes) {
    switch (acao) {
      case AcaoTecla::Tendencias:
        Executa("pToolbarButtonTendencias");
        break;
      case AcaoTecla::Medidas:
        Executa("pToolbarButtonMedidas");
        break;
      case AcaoTecla::Medias:
        Executa("pToolbarButtonMedias");
        break;
      case AcaoTecla::BarraFerramentas:
        // trigger() flips the item's check before the handler reads it. Executa alone would run
        // the handler with the old state, and the bar would not change.
        Acao("pMenuItemBarradeFerramentas")->trigger();
        break;
      case AcaoTecla::BarraDetalhes:
        Acao("pMenuItemBarradeDetalhes")->trigger();
        break;
      case AcaoTecla::TelaMetabolica:
        Executa("pMenuItemGraficosMet");
        break;
      case AcaoTecla::Marcadores:
        Executa("pMenuItemMarcadores");
        break;
      case AcaoTecla::IniciaParaCrono:
        pBotaoIniciaParaCronoClick();
        break;
      case AcaoTecla::ZeraCrono:
        pBotaoZeraCronoClick();
        break;
      case AcaoTecla::Fase:
        Executa("pBotaoFase");
        break;
      case AcaoTecla::Pressao:
        Executa("pBotaoRegistroPressao");
        break;
      case AcaoTecla::RegistroRepouso:
        Executa("pBotaoRegistroDeRepouso");
        break;
      case AcaoTecla::RegistroCurto:
        Executa("pBotaoRegistroCurto");
        break;
      case AcaoTecla::RegistroLongo:
        Executa("pBotaoRegistroLongo");
        break;
      case AcaoTecla::Congelar:
        // A mouse click turns this checkable button by itself, but a key does not, so it is
        // toggled first. toggle() does not emit clicked, which keeps the command from running
        // twice.
        if (auto* b = qobject_cast<QPushButton*>(Controle("pSpeedButtonCongelar"))) b->toggle();
        Executa("pSpeedButtonCongelar");
        break;
      case AcaoTecla::SaiTelaMetabolica:
        SaiDaTelaMetabolica();
        break;
    }
  }
  // Can be true with no action carried out, as it comes from the routing and not from the
  // commands.
  return rota.DaTabela;
}

// Passes each message to the subsystem it belongs to, narrowing the pointer-sized parameters to
// the types the handlers take. An unknown message is ignored.
void TpJanelaMonitorECG::TrataMensagem(unsigned msg, std::intptr_t wparam, std::intptr_t lparam) {
  switch (msg) {
    case WM_TICK_CRONOMETRO:
      TrataTickCronometro(static_cast<int>(wparam), static_cast<unsigned>(lparam));
      break;
    case WM_EVENTO_ELETRO:
      TrataMensagemEletro(static_cast<int>(wparam), static_cast<int>(lparam));
      break;
    case WM_EVENTO_ANALISADOR:
      TrataEventoAnalisador(static_cast<int>(wparam));
      break;
    case WM_EVENTO_OXIMETRO:
      TrataEventoOximetro(static_cast<int>(wparam));
      break;
    default:
      break;
  }
}

void TpJanelaMonitorECG::changeEvent(QEvent* e) {
  if (e->type() == QEvent::WindowStateChange && minimizacaoInstalada_) {
    const auto* mudanca = static_cast<QWindowStateChangeEvent*>(e);
    // Both states are compared so that just the passage into or out of minimized counts; going
    // from maximized to normal does nothing here.
    const bool antes = mudanca->oldState() & Qt::WindowMinimized, agora = windowState() & Qt::WindowMinimized;
    if (!antes && agora) dm_.Protege(this, [this] { AoMinimizarAplicacao(); });
    if (antes && !agora) dm_.Protege(this, [this] { AoRestaurarAplicacao(); });
  }
  QMainWindow::changeEvent(e);
}

void TpJanelaMonitorECG::AoMinimizarAplicacao() {
  // The setting may have been turned off since the start, so it is read again; without a module
  // there is nothing to stop.
  if (!eletro_ || !config_.PararECGAoMinimizar) return;
  // A paused module stays paused on restore.
  ECGParadoAoMinimizar = AquisicaoSuspensa();
  if (!ECGParadoAoMinimizar) ParaMonitorizacao();
}

void TpJanelaMonitorECG::AoRestaurarAplicacao() {
  if (!ECGParadoAoMinimizar) IniciaMonitorizacao();
}

// ---------------------------------------------------------------- modes

ContextoModo TpJanelaMonitorECG::Contexto() const {
  // Gathers the facts from which HabilitacaoPorModo derives the enabled controls. It is a
  // snapshot: after tables are opened or closed it has to be taken again.
  ContextoModo c;
  c.Eletro = !SemEletro;
  // With no printer function registered the answer is no printer; the first half also prevents
  // calling an empty function.
  c.Impressora = JanelasConsole().ExisteImpressora && JanelasConsole().ExisteImpressora();
  c.PacientesExistem = dm_.pTablePacientes.Active() && dm_.pTablePacientes.RecordCount() > 0;
  c.Repouso = ExameDeRepouso;
  c.IndiceManobra = IndiceManobra;
  c.NumeroDerivacoes = config_.NumeroDerivacoes;
  c.TipoAnalisador = config_.TipoAnalisador;
  c.UtilizarOximetro = config_.UtilizarOximetro;
  // When idle no exam is open, so these flags keep their defaults. Each table is checked for being
  // active before its records are counted.
  if (modo_ != MODO_OCIOSO) {
    c.Registros = dm_.pTableRegistros.Active() && dm_.pTableRegistros.RecordCount() > 0;
    c.RitmoGravado = dm_.pTableRitmo.Active() && dm_.pTableRitmo.RecordCount() > 0;
    c.RitmoNoGravador = pRitmoOnLine && pRitmoOnLine->NumeroRegistros > 0;
    c.AmostrasGas = dm_.pTableAmostrasGas.Active() && dm_.pTableAmostrasGas.RecordCount() > 0;
    // The text compared here must stay the same as ExameSemWorklist in UIDExame.cpp: an exam that
    // carries it has no worklist entry yet and cannot be sent.
    const TClientDataSet& dicom = dm_.pTableDICOMData;
    c.DicomEnviavel = dicom.Active() && dicom.RecordCount() > 0 &&
                      dicom.FieldByName("DCM_STUDYINSTANCEUID").AsString() != "Exame sem Worklist";
  }
  return c;
}

// Modal boxes let events in: a change asked for while one runs follows it, in the order asked.
void TpJanelaMonitorECG::MudaModo(int modo) {
  // A call made while EntraModo is still running returns at once with modo_ unchanged; the new
  // mode is entered when the running change ends. Code after such a nested call must not count on
  // the new mode.
  mudancasModo_.Executa(modo, [this](int m) { EntraModo(m); });
}

// Enters a mode in three stages: common resets, the branch of that mode, then the controls and
// layout, which depend on what the branch opened, closed or restored.
void TpJanelaMonitorECG::EntraModo(int modo) {
  // Remembers the user's settings once, before any exam can alter them; the idle branch puts them
  // back.
  if (primeiraMudancaModo_) {
    primeiraMudancaModo_ = false;
    NumeroDerivacoesSalvo = config_.NumeroDerivacoes;
    numeroCanalRitmoSalvo_ = config_.NumeroCanalRitmo;
    impressaoMediasSalvo_ = config_.ImpressaoMedias;
  }
  // Set before the helpers are called, because Contexto and DefineLegenda read modo_ and must see
  // the new mode.
  modo_ = modo;
  config_.ExameEmAndamento = modo == MODO_EXAME;
  ReiniciaAnalisador(modo);
  // A finished exam keeps its data for display; entering any other mode starts from clean values.
  if (modo != MODO_FINALIZADO) ReiniciaDadosDoExame();
  if (JanelasConsole().ModoAlterado) JanelasConsole().ModoAlterado(modo);

  if (modo == MODO_OCIOSO) {
    dm_.FechaTabelasDoExame();
    padroesDoExame_.clear();
    if (esteira_) esteira_->Reinicia();
    ParaRampa();
    ParametrosRampa = {};
    qobject_cast<QLineEdit*>(Controle("pEditFase"))->clear();
    // The lead count goes back at every return to idle, while the rhythm channel and the averages
    // printing go back only after a resting exam, in the block below.
    config_.NumeroDerivacoes = NumeroDerivacoesSalvo;
    if (ExameDeRepouso) {
      ExameDeRepouso = false;
      dm_.ExameDeRepouso = false;
      dm_.NumeroDerivacoes = NumeroDerivacoesSalvo;
      config_.NumeroCanalRitmo = numeroCanalRitmoSalvo_;
      config_.ImpressaoMedias = impressaoMediasSalvo_;
    }
    // The same starting values as in FormActivate, so the last patient's pressure does not carry
    // over to the next exam.
    ValorPAS = 120;
    ValorPAD = 80;
    qobject_cast<QLineEdit*>(Controle("pEditPAS"))->setText("120");
    qobject_cast<QLineEdit*>(Controle("pEditPAD"))->setText("80");
    Habilita("pMenuItemAcessoDicom", true);
    if (!pFrmExamesWorklist) CriaJanelasWorklist();
    ConsoleOcioso = true;
    AjustaEletroConectado();
    TextoNota.clear();
    // The closed exam's predicted maximum heart rate goes with it.
    for (const char* nome : {"pLabelFCMAX", "pLabelFCMAX2", "pLabelFCMAX3"}) TextoControle(nome, {});
    MudaFase(0);
  } else if (modo == MODO_EXAME) {
    EntraModoExame();
  } else if (modo == MODO_REVISAO) {
    EntraModoRevisao();
  } else if (modo == MODO_FINALIZADO) {
    EntraModoFinalizado();
  }

  PreparaGraficosDoModo(modo);
  // Taken after the branches, so it sees the tables as they are now: after the idle branch, for
  // example, they have been closed.
  const ContextoModo contexto = Contexto();
  // The general states go first and the exceptions after them, because the last request for a
  // control is the one that holds.
  AplicaHabilitacao(HabilitacaoPorModo(modo, contexto));
  AplicaHabilitacaoConfiguracao();
  HabilitaControlesPressao(modo == MODO_EXAME);
  // Must follow AplicaHabilitacao, which could enable the button again; a resting exam does not
  // use the phase command.
  if (modo == MODO_EXAME && ExameDeRepouso) Habilita("pBotaoFase", false);
  DefineLegenda();
  const int derivacoes = config_.NumeroDerivacoes;
  // The branches may have changed the lead count, as the idle one does when it restores it, so the
  // layout is applied after them.
  AlteraNumeroDerivacoes(derivacoes);
  ContadorTendencia = 0;
  // No double product is measured before the exam's first pressure.
  if (modo != MODO_FINALIZADO) {
    DuploProduto = 0;
    TextoControle("pPanelDP", "");
  }
  // Hiding the two buttons with 1 or 3 leads also silences their keys, since FormKeyDown asks for
  // visible buttons. The short record button remains, with a caption and hint for that lead count.
  const bool poucas = derivacoes == 1 || derivacoes == 3;
  Controle("pBotaoRegistroLongo")->setVisible(!poucas);
  Controle("pBotaoRegistroDeRepouso")->setVisible(!poucas);
  qobject_cast<QPushButton*>(Controle("pBotaoRegistroCurto"))->setText(LegendaRegistroCurto(derivacoes));
  Controle("pBotaoRegistroCurto")->setToolTip(DicaRegistroCurto(derivacoes));
  AtualizaNomesCanais();
}

// Returns early when idle, before the patient's name is read. A records table that is not open
// counts as 0.
void TpJanelaMonitorECG::DefineLegenda() {
  auto* registros = qobject_cast<QLabel*>(Controle("pPanelNumRegistros"));
  if (modo_ == MODO_OCIOSO) {
    setWindowTitle(LegendaJanela);
    registros->setText("0");
    return;
  }
  setWindowTitle(QString(LegendaJanela) + " - " + paciente_->GetNome());
  registros->setText(QString::number(dm_.pTableRegistros.Active() ? dm_.pTableRegistros.RecordCount() : 0));
}


// ---------------------------------------------------------------- menu commands

void TpJanelaMonitorECG::pMenuItemSobreClick() { MostraSobre(); }

void TpJanelaMonitorECG::MostraSobre() {
  TpFrmSobreTolvex sobre;
  // Centres the box on this window: with the window at x = 100 and 1024 wide, the 624-wide box
  // goes to 100 + 512 - 312 = 300.
  sobre.move(x() + width() / 2 - sobre.width() / 2, y() + height() / 2 - sobre.height() / 2);
  // The firmware is passed empty, so that label stays hidden; without a module both labels do.
  sobre.MostraEletro(eletro_ ? eletro_->GetNroDeSerie() : QString(), {});
  sobre.exec();
}

void TpJanelaMonitorECG::pMenuItemConfigurarImpressaoClick() {
  const TJanelasConsole& j = JanelasConsole();
  // An unregistered printer function counts as no printer, the same rule that Contexto applies.
  if (!(j.ExisteImpressora && j.ExisteImpressora())) {
    MostraMensagem("Não há impressora instalada.", "Atenção!", MB_OK, IconeDialogo::Aviso, 0, this);
    return;
  }
  if (j.ConfiguraImpressora) j.ConfiguraImpressora(this);
  // Runs after the configuration window has returned, so it works with the choice just made there.
  dm_.CriaDCImpressora();
}

void TpJanelaMonitorECG::pMenuItemImprimirClick() {
  const TJanelasConsole& j = JanelasConsole();
  if (!(j.ExisteImpressora && j.ExisteImpressora())) {
    MostraMensagem("Não há impressora instalada.", "Atenção!", MB_OK, IconeDialogo::Aviso, 0, this);
    return;
  }
  // The current mode goes along, so the print window can tell a running exam from one in review.
  if (j.Imprimir) j.Imprimir(this, modo_);
}

void TpJanelaMonitorECG::pMenuItemAnamneseIndicacaoClick() {
  if (JanelasConsole().Anamnese) JanelasConsole().Anamnese(this, false);
}

void TpJanelaMonitorECG::pMenuItemVelocidadeClick() {
  // Reached from the menu and also from a click on either speed label, which works at any time, so
  // the module is checked here.
  if (SemEletro || !eletro_) return;
  // Flipped first, because the screen, the menu caption and both labels below take their speed
  // from this flag.
  Velocidade50 = !Velocidade50;
  AplicaVelocidadeTela();
  Acao("pMenuItemVelocidade")->setText(LegendaVelocidade(Velocidade50));
  for (const char* rotulo : {"pLabelVelocidade", "pLabelVelocidadeBarraSup"})
    qobject_cast<QLabel*>(Controle(rotulo))->setText(RotuloVelocidade(Velocidade50));
}
