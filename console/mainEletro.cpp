// The ECG module of the main window: start-up, monitoring, live traces and acquisition events.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <chrono>

#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "Canvas.h"
#include "EsperaEventos.h"
#include "ExecutorProcessos.h"
#include "FabricaEletro.h"
#include "IndicadoresEletro.h"
#include "LayoutFluxo.h"
#include "MedidasTela.h"
#include "TEletroBluetooth.h"
#include "TEletroSkyvane.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "VaComm.h"
#include "frmProgresso.h"
#include "ServicosJanelas.h"
#include "TCanalECG.h"
#include "TCanalPanel.h"
#include "TColagem.h"
#include "TConfiguracaoEletro.h"
#include "TEletroUSB.h"
#include "TipoEletroExame.h"
#include "TPanel.h"
#include "TParserAnalisador.h"
#include "TRitmo.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"

namespace {
// Codes received by TrataMensagemEletro, beside EventoEletrodos, EventoST and EventoMedias. With
// 250 the value is handed to RegistroConcluido, with 254 it is the heart rate in beats per minute,
// and with 251 it is not used.
constexpr int CodigoEventoRegistro = 250;
constexpr int CodigoEventoRitmo = 251;
constexpr int CodigoEventoFC = 254;

// Whole minutes of a clock that does not jump when the system time is set, used for the inactivity
// check when MinutoAtual is not supplied. Seconds are cut off, so readings at 59 s and 61 s differ
// by one minute although two seconds passed.
int MinutoMonotonico() {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::minutes>(std::chrono::steady_clock::now().time_since_epoch()).count());
}
}  // namespace

// Controls of the ECG: monitoring toggles, filters, indicators of the module
// kind (saturation, electrodes, battery, reception), pressure and Borg entries.
void TpJanelaMonitorECG::CriaControlesEletro() {
  // Builds a label, registers it under its name so that Controle finds it later, and appends it to
  // the parent's layout, which must therefore exist already. The automatic background fill is
  // needed because PintaPainel colours the Window role, which a child label does not paint by
  // itself.
  const auto painel = [this](QWidget* pai, const QString& nome, const QString& texto) {
    auto* l = new QLabel(texto, pai);
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    Registra(nome, l);
    pai->layout()->addWidget(l);
    return l;
  };
  const auto barra = [this](QWidget* pai, const QString& nome) {
    auto* b = new QProgressBar(pai);
    b->setRange(0, 100);
    b->setValue(0);
    Registra(nome, b);
    pai->layout()->addWidget(b);
    return b;
  };
  painel(barraFCSuperior_, "pLabelFCBarraSuperior", "");
  painel(barraDetalhes_, "pPanelHR", "");
  auto* eletrodos = new QWidget(barraDetalhes_);
  new QHBoxLayout(eletrodos);
  eletrodos->layout()->setContentsMargins(0, 0, 0, 0);
  Registra("pPanelEletrodos", eletrodos);
  barraDetalhes_->layout()->addWidget(eletrodos);
  for (const char* nome : PaineisEletrodos::Nomes) painel(eletrodos, nome, QString(nome).mid(5));
  painel(barraDetalhes_, "pLabelSatBarraSuperior", "SAT");
  painel(barraDetalhes_, "pPanelSaturacao", "");
  painel(barraFCSuperior_, "pPanelSaturacaoSup", "");
  painel(barraDetalhes_, "pPanelSaturacaoGraf", "");
  painel(barraDetalhes_, "pLabelSatGraf", "SAT");
  painel(barraDetalhes_, "pLabelBatBarraSuperior", "Bat");
  painel(barraDetalhes_, "pLabelBatGraf", "Bat");
  // The names are compared through a QString because two const char pointers would compare
  // addresses, not text. The same form is used in the other loops over names here.
  for (const char* nome : {"pDSProgressBatteryLevel", "pDSProgressBatteryLevelSup", "pDSProgressBatteryLevelGraf"})
    barra(nome == QString("pDSProgressBatteryLevelSup") ? barraFCSuperior_ : barraDetalhes_, nome);
  for (const char* nome : {"pPanelBlue", "pPanelBlueBarraSup", "pPanelBlueGraficos"})
    painel(barraDetalhes_, nome, "Blue")->hide();
  // Each heart-rate bar with the label of the exam's predicted maximum after it.
  const struct {
    const char* barra;
    const char* rotulo;
  } barrasFC[] = {{"pDSProgressFCMAX", "pLabelFCMAX"},
                  {"pDSProgressFCMAXBarraSup", "pLabelFCMAX2"},
                  {"pDSProgressFCMAXGraficos", "pLabelFCMAX3"}};
  for (const auto& b : barrasFC) {
    QWidget* pai = b.barra == QString("pDSProgressFCMAXBarraSup") ? barraFCSuperior_ : barraDetalhes_;
    // Replaces the 0 to 100 range that the helper gives. The maximum matters beyond the drawing:
    // MostraFrequenciaCardiaca reads it back from the main bar to decide whether the rate has
    // reached the maximum.
    barra(pai, b.barra)->setRange(0, 220);
    painel(pai, b.rotulo, "");
  }
  // Kind 0 stands for no module, so the saturation and electrode indicators start hidden.
  // CriaCanais calls this again with the kind that was really connected.
  MostraIndicadoresDoTipo(0);
  // Heart rates of three digits, so that the bars beside them stay put when a rate shows or is blanked.
  for (const char* nome : {"pLabelFC", "pLabelFCBarraSuperior", "pPanelHR", "pLabelFCMAX", "pLabelFCMAX2", "pLabelFCMAX3"})
    ReservaLargura(Controle(nome), "300");

  for (const char* nome : {"pSpeedButtonMonitorBarraSup", "pSpeedButtonMonitorGraficos"})
    NovoBotao(nome == QString("pSpeedButtonMonitorGraficos") ? barraDetalhes_ : barraFCSuperior_, nome,
              "Monitorização")
        ->setCheckable(true);
  Liga("pSpeedButtonMonitorBarraSup", [this] { pSpeedButtonMonitorBarraSupClick(); });
  Liga("pSpeedButtonMonitorGraficos", [this] { pSpeedButtonMonitorGraficosClick(); });
  Controle("pSpeedButtonMonitorGraficos")->hide();
  const struct {
    const char* nome;
    const char* legenda;
    bool muscular;
    QWidget* pai;
  } filtros[] = {{"pCheckBoxFilMusc", "Filtro &Musc.", true, barraDetalhes_},
                 {"pCheckBoxFilMuscBarraSup", "Muscular", true, barraFCSuperior_},
                 {"pCheckBoxFilMuscGraficos", "Musc.", true, barraDetalhes_},
                 {"pCheckBoxFiltroRede", "Filtro &Rede", false, barraDetalhes_},
                 {"pCheckBoxFilRedeBarraSup", "60Hz", false, barraFCSuperior_},
                 {"pCheckBoxFilRedeGraficos", "Rede", false, barraDetalhes_}};
  for (const auto& f : filtros) {
    auto* c = new QCheckBox(QString::fromUtf8(f.legenda), f.pai);
    c->setFocusPolicy(Qt::NoFocus);
    Registra(f.nome, c);
    f.pai->layout()->addWidget(c);
    const QString nome = f.nome;
    const bool muscular = f.muscular;
    // The clicked signal comes from the user and not from setChecked, so the boxes that
    // EspalhaFiltro sets do not lead back into CliqueFiltro. The name and the filter kind are
    // captured by copy because the loop variable is gone when the click arrives.
    connect(c, &QCheckBox::clicked, this, [this, nome, muscular] {
      dm_.Protege(this, [&] { CliqueFiltro(nome, muscular); });
    });
    if (nome.endsWith("Graficos")) c->hide();
  }
  for (const char* nome : {"pMenuItemFiltroMuscular", "pMenuItemFiltroRede"}) {
    auto* item = new QAction(nome == QString("pMenuItemFiltroMuscular") ? "Acionar Filtro Muscular"
                                                                       : "Acionar Filtro de Rede",
                             this);
    item->setCheckable(true);
    Registra(nome, item);
    const QString n = nome;
    // As with the boxes, triggered is not emitted by setChecked, so spreading a filter state to
    // this menu item does not count as another click.
    connect(item, &QAction::triggered, this,
            [this, n] { dm_.Protege(this, [&] { CliqueFiltro(n, n == "pMenuItemFiltroMuscular"); }); });
  }
  QWidget* controles = Controle("pBotaoRegistroPressao")->parentWidget();
  // The bar that holds the pressure button must be laid out by a TLayoutFluxo: the cast is not
  // checked, and the insertions below depend on its indexOf and InsereWidget.
  auto* fluxo = static_cast<TLayoutFluxo*>(controles->layout());
  // Each control placed after the one it belongs with; arrow buttons as narrow as their sign.
  const auto depois = [&](const char* vizinho, QWidget* w) {
    fluxo->InsereWidget(fluxo->indexOf(Controle(vizinho)) + 1, w);
  };
  NovoAviso(controles, "pLabelEletroSemDados", "O eletrocardiógrafo não está enviando dados.");
  depois("pSpeedButtonBase", NovoBotao(controles, "pBotao1mV", "1mV"));
  Controle("pBotao1mV")->setToolTip("Emitir pulso de calibração");
  Controle("pSpeedButtonBase")->setToolTip("Zerar a linha de base");
  Controle("pSpeedButtonCongelar")->setToolTip("Congelar o traçado");
  // Pressures, double product and Borg each in a box with its caption after the pressure button:
  // a box stays whole on one row of the bar, and a value box keeps the width of its longest value,
  // so that nothing moves when a value appears.
  QWidget* anterior = Controle("pBotaoRegistroPressao");
  // Inserts a box right after the last one made and then becomes the reference for the next, so
  // the boxes follow the pressure button in the order of the calls: PAS, PAD, DP, Borg.
  const auto caixa = [&](const char* nome, const char* titulo, const char* dica) {
    auto* g = new QGroupBox(QString::fromUtf8(titulo), controles);
    g->setObjectName(nome);
    g->setToolTip(QString::fromUtf8(dica));
    auto* linha = new QHBoxLayout(g);
    linha->setContentsMargins(3, 0, 3, 2);
    linha->setSpacing(2);
    fluxo->InsereWidget(fluxo->indexOf(anterior) + 1, g);
    anterior = g;
    return g;
  };
  const auto seta = [&](QGroupBox* g, const char* nome) {
    QPushButton* b = NovoBotao(g, nome, QString(nome).endsWith("Anterior") ? "<" : ">");
    // The limit is the width of the sign in the button's own font plus 16 pixels, so it follows
    // the font size.
    b->setMaximumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 16);
  };
  for (const char* nome : {"PAS", "PAD"}) {
    QGroupBox* g = caixa(nome == QString("PAS") ? "pGroupBoxPAS" : "pGroupBoxPAD", nome,
                         nome == QString("PAS") ? "Pressão arterial sistólica (mmHg)"
                                                : "Pressão arterial diastólica (mmHg)");
    seta(g, qPrintable(QString("pBotao%1Anterior").arg(nome)));
    // The entry already exists under this name. It is moved from the bar into its box, between the
    // two arrows, and stays registered, so code that looks it up by name goes on working.
    QWidget* edicao = Controle(QString("pEdit%1").arg(nome));
    edicao->setParent(g);
    g->layout()->addWidget(edicao);
    ReservaLargura(edicao, "300");
    seta(g, qPrintable(QString("pBotao%1Proxima").arg(nome)));
  }
  QGroupBox* dp = caixa("pGroupBoxDP", "DP", "Duplo produto (PAS x FC)");
  ReservaLargura(painel(dp, "pPanelDP", ""), "999999");
  QGroupBox* borg = caixa("pGroupBoxBorg", "Borg", "Escala de Borg");
  seta(borg, "pBotaoBorgAnterior");
  ReservaLargura(painel(borg, "pPanelBorg", "7"), "20");
  seta(borg, "pBotaoBorgProxima");
  for (const char* nome : {"pEditPAS", "pEditPAD"}) {
    auto* e = qobject_cast<QLineEdit*>(Controle(nome));
    // The window sees the events of the entry before the entry does, which is what lets
    // FiltroEntradasPressao take a key or notice that the focus left.
    e->installEventFilter(this);
    new TColagem(
        e, [this, e](const TTextoColado& colado) { dm_.Protege(this, [&] { ColaPressao(e, colado); }); });
    const bool pas = nome == QString("pEditPAS");
    // The textChanged signal also fires when code sets the text, so the change handlers run for
    // arrow buttons and pasted values as well as for typing.
    connect(e, &QLineEdit::textChanged, this,
            [this, pas] { dm_.Protege(this, [&] { pas ? pEditPASChange() : pEditPADChange(); }); });
  }
  Liga("pBotaoRegistroCurto", [this] { pBotaoRegistroCurtoClick(); });
  Liga("pBotaoRegistroLongo", [this] { pBotaoRegistroLongoClick(); });
  Liga("pBotaoRegistroDeRepouso", [this] { pBotaoRegistroDeRepousoClick(); });
  Liga("pBotaoRegistroPressao", [this] { pBotaoRegistroPressaoClick(); });
  Liga("pBotaoPASAnterior", [this] { pBotaoPASAnteriorClick(); });
  Liga("pBotaoPASProxima", [this] { pBotaoPASProximaClick(); });
  Liga("pBotaoPADAnterior", [this] { pBotaoPADAnteriorClick(); });
  Liga("pBotaoPADProxima", [this] { pBotaoPADProximaClick(); });
  Liga("pBotaoBorgAnterior", [this] { pBotaoBorgAnteriorClick(); });
  Liga("pBotaoBorgProxima", [this] { pBotaoBorgProximaClick(); });
  Liga("pSpeedButtonBase", [this] { pSpeedButtonBaseClick(); });
  Liga("pSpeedButtonCongelar", [this] { pSpeedButtonCongelarClick(); });
  Liga("pBotao1mV", [this] { pBotao1mVClick(); });

  // Created stopped. IniciaMonitorizacao starts it and ParaMonitorizacao stops it, so the checks
  // of pWatchdogTimer run every two seconds while monitoring is on.
  pWatchdog = new QTimer(this);
  pWatchdog->setInterval(2000);
  connect(pWatchdog, &QTimer::timeout, this, [this] { dm_.Protege(this, [this] { pWatchdogTimer(); }); });
}

// The colour goes to the "Color" property, to the palette and, for a progress bar, to a style
// sheet, since the palette alone does not decide the colour of the filled part. clBtnFace restores
// the default look. A null legenda leaves the text alone, while a pointer to an empty string
// clears it; an unknown name is ignored.
void TpJanelaMonitorECG::PintaPainel(const QString& nome, TColor cor, const QString* legenda) {
  QWidget* w = Controle(nome);
  if (!w) return;
  w->setProperty("Color", static_cast<uint>(cor));
  QPalette p = w->palette();
  p.setColor(QPalette::Window, cor == clBtnFace ? QApplication::palette().color(QPalette::Button) : ParaQColor(cor));
  w->setPalette(p);
  if (auto* b = qobject_cast<QProgressBar*>(w)) {
    b->setStyleSheet(cor == clBtnFace ? QString()
                                      : QString("QProgressBar::chunk { background-color: %1; }").arg(ParaQColor(cor).name()));
  }
  if (legenda)
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(*legenda);
}

// Shown by module kind: saturation and electrodes from R2 on, battery for the wireless ones.
void TpJanelaMonitorECG::MostraIndicadoresDoTipo(int tipo) {
  // The kinds are those TipoDoEletro returns. Kind 2 shows saturation and electrodes without the
  // battery; kinds 3 and 4 pass the first test too.
  const bool saturacao = tipo >= 2, bateria = TipoEletroSemFio(tipo);
  for (const char* nome : {"pPanelSaturacao", "pPanelSaturacaoSup", "pPanelSaturacaoGraf", "pLabelSatBarraSuperior",
                           "pLabelSatGraf", "pPanelEletrodos"})
    Controle(nome)->setVisible(saturacao);
  for (const char* nome : {"pDSProgressBatteryLevel", "pDSProgressBatteryLevelSup", "pDSProgressBatteryLevelGraf",
                           "pLabelBatBarraSuperior", "pLabelBatGraf"})
    Controle(nome)->setVisible(bateria);
  // The electrode panels start green and keep that until MostraEletrodos receives a first status
  // word.
  if (saturacao)
    for (const char* nome : PaineisEletrodos::Nomes) PintaPainel(nome, clGreen);
}

// Stopped: never started, paused or stopped. A thread that ended on a read error is not:
// the watchdog reconnects it.
bool TpJanelaMonitorECG::AquisicaoSuspensa() const {
  return !eletro_ || !eletro_->AquisicaoRodando() || eletro_->Pausado();
}

// Tells the kind from the class of the live object, not from the settings: 0 is no module and 2 is
// whatever matches none of the tests. Skyvane is tested before Bluetooth so that it gives 4 even
// where it also passes as a TEletroBluetooth.
int TpJanelaMonitorECG::TipoDoEletro() const {
  if (!eletro_) return 0;
  if (dynamic_cast<TEletroUSB*>(eletro_.get())) return 1;
  if (dynamic_cast<TEletroSkyvane*>(eletro_.get())) return 4;  // a wireless module behind its receiver
  if (dynamic_cast<TEletroBluetooth*>(eletro_.get())) return 3;
  return 2;
}

// The connection logic lives in TConexaoEletro and reaches the module, the progress window and the
// port list through these functions. They hold plain pointers to this window and to progresso, so
// the connection object must be gone before either of them is. Cria and Conecta report through the
// module's error code.
TConexaoEletro::Ganchos TpJanelaMonitorECG::GanchosConexao(TpFrmProgresso* progresso) {
  TConexaoEletro::Ganchos g;
  g.Cria = [this](int tipo, const QString& porta) {
    // The old module is destroyed before the new one is built. A plain assignment would build
    // first, with the old object still holding its port.
    eletro_.reset();
    // FabricaEletro, when set, takes the place of the built-in choice of class. It must return a
    // module, since its error code is read straight away.
    eletro_ = FabricaEletro ? FabricaEletro(tipo, porta)
                            : CriaEletroDoTipo(tipo, porta, TConfiguracaoEletro::DasConfiguracoes(config_));
    return eletro_->CodigoErro();
  };
  // Connects in a fixed order: settings, handshake, command, module information, calibration. A
  // failed handshake or information read ends it with the error code; the code after the command
  // is not looked at, and the one after calibration is the result.
  g.Conecta = [this] {
    eletro_->SetIntervaloLeitura(config_.IntervaloTimerEletro);
    eletro_->SetJanelaNotificada(this);
    config_.Amplitude1mV = eletro_->Amplitude1mV();
    // Runs one step after a pause and returns the module's error code. The pause blocks the GUI
    // thread, so the progress window is not repainted meanwhile.
    const auto passo = [this](auto acao) {
      QThread::msleep(static_cast<unsigned long>(PausaConexaoEletroMs));
      acao();
      return eletro_->CodigoErro();
    };
    // The handshake reads only what came after it started: a wireless module released in error
    // was told to stop, and what it sent until then is no answer.
    const auto sincroniza = [this] {
      if (TipoEletroSemFio(TipoDoEletro())) eletro_->DescartaEntrada();
      eletro_->Sincroniza();
    };
    if (passo(sincroniza) != ErroEletroOk) return eletro_->CodigoErro();
    passo([this] { eletro_->Comando(ComandoAposSincronia); });
    if (auto* p = pFrmProgresso) p->MostrarProgresso(20, {});
    if (passo([this] { eletro_->LeInformacoes(); }) != ErroEletroOk) return eletro_->CodigoErro();
    if (auto* p = pFrmProgresso) p->MostrarProgresso(30, {});
    return passo([this] { eletro_->Calibra(); });
  };
  g.Libera = [this] { eletro_.reset(); };
  g.Progresso = [progresso](int porcento) {
    if (progresso) progresso->MostrarProgresso(porcento, {});
  };
  // Between attempts the wait is twice the step pause and lets events through, so the windows stay
  // responsive here, unlike during the steps.
  g.EsperaNovaTentativa = [this] { EsperaProcessandoEventos(PausaConexaoEletroMs * 2); };
  g.ListaPortasCOM = [this] {
    QStringList lista;
    ListaPortasCOM(lista);
    return lista;
  };
  return g;
}

// Prepares a connection that leaves alone the ports of the other devices. The configured serial
// port is listed in any case, the analyser's only if that kind uses a serial port, the oximeter's
// only if it is in use. ReconectandoEletro is copied here, so it has to be set before this call.
TConexaoEletro TpJanelaMonitorECG::NovaConexao(TpFrmProgresso* progresso) {
  TConexaoEletro c(GanchosConexao(progresso));
  c.ReconectandoEletro = ReconectandoEletro;
  c.PortasOcupadas = {config_.PortaSerial};
  if (AnalisadorNaPortaSerial(config_.TipoAnalisador)) c.PortasOcupadas << config_.PortaAnalisador;
  if (config_.UtilizarOximetro) c.PortasOcupadas << config_.PortaOximetro;
  return c;
}

// Tries the given kind and port. The connection object is local, so its finding about a wireless
// module is copied to the window before it goes; the same holds in ProcuraEletro.
int TpJanelaMonitorECG::ConectaEletro(int tipo, QString& porta) {
  TConexaoEletro c = NovaConexao(pFrmProgresso);
  const int erro = c.ConectaEletro(tipo, porta);
  EletroSemFio = c.EletroSemFio;
  return erro;
}

int TpJanelaMonitorECG::ProcuraEletro(int& tipo, QString& porta) {
  TConexaoEletro c = NovaConexao(pFrmProgresso);
  const int erro = c.ProcuraEletro(tipo, porta);
  EletroSemFio = c.EletroSemFio;
  return erro;
}

// The colon gives the form IniciaEletro uses for its own port: "COM3" becomes "COM3:", and a name
// such as "ttyUSB0" is skipped. Entries are added to whatever the list already holds.
void TpJanelaMonitorECG::ListaPortasCOM(QStringList& lista) const {
  for (const QString& p : PortasPresentes())
    if (p.startsWith("com", Qt::CaseInsensitive)) lista << p + ":";
}

// Replaces the present module by a newly connected one. On success SemEletro is false and the
// console's state has been pushed to the module; on failure there is no module, SemEletro is true
// and the monitor buttons are up. It does not start the acquisition: that is left to
// IniciaMonitorizacao.
void TpJanelaMonitorECG::IniciaEletro() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto progresso = std::make_unique<TpFrmProgresso>();
  pFrmProgresso = progresso.get();
  progresso->MostrarProgresso(0, "Inciando o eletrocardiógrafo...");
  progresso->show();
  // Lets the progress window appear before the connection steps begin to block the thread.
  QCoreApplication::processEvents();
  QString porta = "COM" + QString::number(config_.PortaEletro) + ":";
  // Requests still waiting are dropped while the module they were made to exists; the next line
  // destroys it. They are reported further down.
  if (registroPendente_) DescartaRegistrosSolicitados();
  eletro_.reset();
  int tipoGravado = 0;
  TConexaoEletro c = NovaConexao(progresso.get());
  const int erro = c.Inicia(config_.VersaoEletro, config_.VersaoEletroAtual, porta, tipoGravado);
  EletroSemFio = c.EletroSemFio;
  // Cleared before the window is destroyed, because Conecta tests this pointer before showing
  // progress.
  pFrmProgresso = nullptr;
  progresso.reset();
  QApplication::restoreOverrideCursor();
  // Messages wait until the progress window and the wait cursor are gone, so that the user can
  // answer them normally.
  AvisaRegistrosNaoGravados();
  if (erro != ErroEletroOk) {
    MostraMensagem(TEletro::MensagemErro(erro), "Atenção!", MB_OK, IconeDialogo::Nenhum, 0, this);
    eletro_.reset();
    SemEletro = true;
    for (const char* nome : BotoesMonitor)
      if (auto* b = qobject_cast<QPushButton*>(Controle(nome))) b->setChecked(false);
    return;
  }
  // The port of a Bluetooth module is stored for the next start. "COM3:" has five characters,
  // while a text of four, such as "COM:", has no room for a number and is left out.
  if (dynamic_cast<TEletroBluetooth*>(eletro_.get()) && porta.size() > 4) {
    config_.PortaEletro = NumeroDaPortaEletro(porta);
    if (config_.ArquivoRegistro) config_.ArquivoRegistro->WriteInteger("Geral", "Porta Eletro", config_.PortaEletro);
  }
  config_.VersaoEletroAtual = tipoGravado;
  if (config_.ArquivoRegistro) config_.ArquivoRegistro->WriteInteger("Geral", "Versao Eletro Atual", tipoGravado);
  eletro_->SetModoJY(config_.TempoAposY_MedidaST);
  eletro_->SetCanalRitmo(config_.NumeroCanalRitmo);
  eletro_->Comando(ComandoSinalNormal);
  if (config_.Simulador != 0) eletro_->Comando(ComandoSimulador);
  eletro_->DefinePrioridadeTracado(config_.PrioridadeTracado);
  SemEletro = false;
  // The kind goes into the settings before the state is pushed, because AplicaVelocidadeTela,
  // called from there, takes its discard scale from the settings.
  AjustaEletroConectado();
  EmpurraEstadoParaEletro();
  AtualizaMedidasST();
}

// The sweep in force with the display scale of the screen calibration.
void TpJanelaMonitorECG::AplicaVelocidadeTela() {
  // The sweep is 50 or 25 mm/s. The settings are changed first, since the scale then handed to the
  // module is read back from them; without a module only the settings change.
  const int velocidade = Velocidade50 ? 50 : 25;
  config_.AlteraVelocidadeTela(static_cast<float>(velocidade));
  if (eletro_) eletro_->SetVelocidadeEscala(velocidade, config_.PegaEscalaDeDescarte());
}

// The console's state in a module just started: what the screen shows is what the module does.
void TpJanelaMonitorECG::EmpurraEstadoParaEletro() {
  if (!eletro_) return;
  eletro_->SetDerivacoesRegistro(config_.NumeroDerivacoes, config_.NumeroCanalRitmo);
  eletro_->SetCanalRitmo(config_.NumeroCanalRitmo);
  // The gains are kept in the window, not in the module, so a reconnected module gets back the
  // gains of its thirteen channels. The filters and the baseline are likewise taken from the boxes
  // and the button on screen.
  for (int c = 0; c < 13; ++c) eletro_->SetGanho(c, GanhosCanais[static_cast<std::size_t>(c)]);
  if (auto* rede = qobject_cast<QCheckBox*>(Controle("pCheckBoxFiltroRede"))) eletro_->SetFiltroRede(rede->isChecked());
  if (auto* musc = qobject_cast<QCheckBox*>(Controle("pCheckBoxFilMusc")))
    eletro_->SetFiltroMuscular(musc->isChecked());
  AplicaVelocidadeTela();
  if (auto* base = qobject_cast<QPushButton*>(Controle("pSpeedButtonBase")))
    eletro_->Comando(base->isChecked() ? ComandoBaseLigada : ComandoBaseDesligada);
  if (config_.BeepBatimento)
    eletro_->LigaBeep();
  else
    eletro_->DesligaBeep();
  eletro_->SetRitmoOnLine(pRitmoOnLine);
  PublicaEstadoEletro();
}

void TpJanelaMonitorECG::AjustaEletroConectado() {
  if (!eletro_) return;
  const int tipo = TipoDoEletro();
  // The settings treat both wireless kinds alike, so 4 is passed as 3. The scales follow at once,
  // because the traces draw with values that depend on the kind.
  config_.AjustaTipoEletro(tipo == 4 ? 3 : tipo);
  AplicaEscalas();
}

// The acquisition constants of the module that recorded the open exam.
void TpJanelaMonitorECG::AjustaEletroDoExame() {
  // The kind comes from the exam's ELETRO text if it has one, otherwise from the size of a stored
  // record, and is then written to the exam. Without an active exam, or without text and records,
  // the present settings stay.
  TClientDataSet& erg = dm_.pTableErgometrias;
  TClientDataSet& registros = dm_.pTableRegistros;
  if (!erg.Active()) return;
  TField& eletro = erg.FieldByName("ELETRO");
  if (!eletro.IsNull()) {
    const int tipo = TipoEletroDoTexto(eletro.AsString());
    // A text that names no known kind gives 0 and leaves the kind in force; the scales are applied
    // either way.
    if (tipo != 0) config_.AjustaTipoEletro(tipo);
    AplicaEscalas();
    return;
  }
  if (!registros.Active() || registros.RecordCount() == 0) return;
  const auto* v = TValoresProporcionaisAAmostragem::PegaInstancia();
  // The size in bytes of one channel's record at a proportional factor of 1, with two bytes for a
  // sample. For example, 6000 samples at factor 2 give 2 * 6000 / 2 = 6000 bytes. The stored size
  // is compared with this to find the kind.
  const int bytesCanal300 = 2 * v->PegaAmostrasRegistro() / v->PegaFatorProporcional();
  const qsizetype bytes = registros.FieldByName("AMOSTRAS").AsBytes().size();
  const TipoEletroPorTamanho t = TipoEletroDasAmostras(bytes, bytesCanal300);
  config_.AjustaTipoEletro(t.Tipo);
  AplicaEscalas();
  // A record without samples tells no module: the kind is only a default to show the exam with.
  if (bytes == 0) return;
  // Worked out on opening a stored exam, the module kind is stored at once: it is no user's change.
  const bool aoAbrir = modo_ == MODO_REVISAO && !erg.UpdatesPending();
  // A row already being edited is left in that state; calling Edit is needed only from browsing.
  // An error here ends the method, though the scales above are already in force.
  if (erg.State() != TDataSetState::dsEdit && erg.State() != TDataSetState::dsInsert) {
    try {
      erg.Edit();
    } catch (const std::exception& e) {
      dm_.MostraErroBD(e, &erg, "main.cpp", 15092);
      return;
    }
  }
  try {
    eletro.SetAsString(t.Texto);
    erg.Post();
    // Sent to the database at once, with no error tolerated.
    if (aoAbrir) erg.ApplyUpdates(0);
  } catch (const std::exception& e) {
    // Cancelling drops the whole set of pending changes. That costs the user nothing here, because
    // aoAbrir is true only if none were pending before this edit.
    if (aoAbrir) erg.CancelUpdates();
    dm_.MostraErroBD(e, &erg, "main.cpp", 15104);
  }
}

// Acts on the version check of the connected module: nothing, a notice to call support, or an
// offer to update now. Both the notice and an accepted offer set "AtualizaFW" to 1 in the settings
// file; a declined offer leaves it as it was.
void TpJanelaMonitorECG::VerificaFirmware() {
  if (!eletro_) return;
  switch (VerificaVersaoFirmware(eletro_->GetFWVersion())) {
    case AcaoFirmware::Nenhuma:
      return;
    case AcaoFirmware::AvisoSuporte:
      if (config_.ArquivoRegistro) config_.ArquivoRegistro->WriteInteger("Sistema", "AtualizaFW", 1);
      MostraMensagem("Foi verificado que sua versão de Firmware do DVW-100 está desatualizada.\n"
                     "A atualização do firmware evita instabilidades e melhora a performance durante os exames.\n"
                     "Por favor, entre em contato com o Suporte da Dravolen para a atualização.",
                     "Atenção", MB_OK, IconeDialogo::Nenhum, 0, this);
      return;
    case AcaoFirmware::PerguntaAtualizacao:
      break;
  }
  if (MostraMensagem("Foi verificado que sua versão de Firmware do DVW-100 está desatualizada.\n"
                     "A atualização do firmware evita instabilidades e melhora a performance durante os exames.\n"
                     "Deseja atualizar agora?",
                     "Atenção!", MB_YESNO, IconeDialogo::Pergunta, 0, this) != IDYES)
    return;
  if (config_.ArquivoRegistro) config_.ArquivoRegistro->WriteInteger("Sistema", "AtualizaFW", 1);
  // The updater is started only once the window has agreed to close. If the closing is refused,
  // the console goes on and nothing is started.
  if (!close()) return;
  TExecutorQProcess padrao;
  // Processos, when set, runs the program in place of the default executor, which lives until the
  // end of this method.
  IExecutorProcessos& executor = Processos ? *Processos : padrao;
  const QString programa = QDir(QCoreApplication::applicationDirPath()).filePath("Firmware Update DVW-100.exe");
  if (executor.Executa(programa, {}, false) != 0)
    MostraMensagem("Não foi possível executar o programa de atualização de firmware.", "Atenção", MB_OK,
                   IconeDialogo::Nenhum, 0, this);
}

// One tick of the checks on a running acquisition, in this order: reconnect a wireless module that
// failed, show or clear the silence notice, refresh battery, saturation and reception, then stop
// on inactivity. A paused or stopped acquisition is left alone.
void TpJanelaMonitorECG::pWatchdogTimer() {
  if (AquisicaoSuspensa()) return;
  auto* semFio = dynamic_cast<TEletroBluetooth*>(eletro_.get());
  if (semFio && eletro_->CodigoErro() == ErroLeituraDados) {
    // Set before IniciaEletro, because NovaConexao copies it into the connection, and cleared as
    // soon as the attempt is over. Monitoring resumes only if a module came back without error.
    ReconectandoEletro = true;
    ParaMonitorizacao();
    IniciaEletro();
    ReconectandoEletro = false;
    if (eletro_ && eletro_->CodigoErro() == ErroEletroOk) IniciaMonitorizacao();
    // The reconnection destroyed the object semFio points to, so the rest of the tick must not run
    // with it.
    return;
  }
  MostraEletroSemAmostras(eletro_->SemAmostras());
  // Back from a silence: the requests it refused are said.
  if (!eletro_->SemAmostras()) AvisaRegistrosNaoGravados();
  if (semFio) {
    const int carga = semFio->CargaBateria;
    const QString dica = DicaBateria(semFio->BateriaHoras, semFio->BateriaMinutos);
    for (const char* nome : {"pDSProgressBatteryLevel", "pDSProgressBatteryLevelSup", "pDSProgressBatteryLevelGraf"}) {
      auto* b = qobject_cast<QProgressBar*>(Controle(nome));
      // The bar is held to 0 to 100, while the colour is chosen from the charge as reported.
      b->setValue(std::clamp(carga, 0, 100));
      PintaPainel(nome, CorBateria(carga));
      // After a stop by a button other than the graphs one, only the graphs bar still gets the
      // battery hint.
      if (!dicasBateriaDesligadas_ || nome == QString("pDSProgressBatteryLevelGraf")) b->setToolTip(dica);
    }
    if (semFio->ProblemaBateria && !AvisoBateriaDado) {
      // Marked before the message opens: timers go on firing while a message box is open, and a
      // later tick would show the warning again.
      AvisoBateriaDado = true;
      MostraMensagem("A bateria pode estar com problemas.", "Alerta", MB_OK, IconeDialogo::Nenhum, 0, this);
    }
    // Reads and clears the report in one atomic step, so one that arrives in between is kept for
    // the next tick. The counter counts ticks with saturation: three reports within the same two
    // seconds add one.
    const bool saturou = semFio->RelatoSaturacao.exchange(0) != 0;
    if (saturou) ++ContadorSaturacao;
    const QString legenda = saturou ? QString::number(ContadorSaturacao) : QString();
    for (const char* nome : {"pPanelSaturacao", "pPanelSaturacaoSup", "pPanelSaturacaoGraf"})
      PintaPainel(nome, saturou ? clRed : clGreen, &legenda);
    const TColor recepcao = CorRecepcao(semFio->AmostrasEntreStatus);
    for (const char* nome : {"pPanelBlue", "pPanelBlueBarraSup", "pPanelBlueGraficos"}) PintaPainel(nome, recepcao);
  }
  if (!config_.PararInativo) return;
  const int agora = MinutoAtual ? MinutoAtual() : MinutoMonotonico();
  // While the console is in use the stamp moves along with the clock. Once it is idle the stamp
  // stands still, and its distance from the present minute is the idle time that gets checked.
  if (!ConsoleOcioso) {
    eletro_->CarimboAtividade = agora;
  } else if (InatividadeExpirada(eletro_->CarimboAtividade, agora)) {
    // Stopped before the message, so that the module does not keep running until somebody answers
    // it.
    ParaMonitorizacao();
    MostraMensagem("O eletrocardiógrafo foi suspenso por inatividade.", "Alerta", MB_OK, IconeDialogo::Nenhum, 0,
                   this);
  }
}

// One status word gives the colours of the electrode panels and of the saturation panels. No
// caption is passed, so a saturation count on screen keeps its number.
void TpJanelaMonitorECG::MostraEletrodos(int palavra) {
  const PaineisEletrodos p = CoresEletrodos(palavra);
  for (int i = 0; i < PaineisEletrodos::N; ++i)
    PintaPainel(PaineisEletrodos::Nomes[static_cast<std::size_t>(i)], p.Cores[static_cast<std::size_t>(i)]);
  for (const char* nome : {"pPanelSaturacao", "pPanelSaturacaoSup", "pPanelSaturacaoGraf"}) PintaPainel(nome, p.Saturacao);
}

void TpJanelaMonitorECG::MostraFrequenciaCardiaca(int bpm) {
  // In review the screen belongs to a stored exam, and a live rate must not replace what it shows.
  // When idle, the numbers are shown but the bars are left alone.
  if (modo_ == MODO_REVISAO) return;
  FrequenciaCardiaca = FCAtual = bpm;
  for (const char* nome : {"pLabelFC", "pLabelFCBarraSuperior", "pPanelHR"}) TextoControle(nome, QString::number(bpm));
  if (modo_ == MODO_OCIOSO) return;
  auto* principal = qobject_cast<QProgressBar*>(Controle("pDSProgressFCMAX"));
  // One comparison, against the main bar's maximum, colours the three bars alike. The value is
  // capped for the bar alone: with a maximum of 220 and a rate of 230, the bar stands at 220 and
  // the labels read 230.
  const bool maxima = FCMaxima(bpm, principal->maximum());
  for (const char* nome : {"pDSProgressFCMAX", "pDSProgressFCMAXBarraSup", "pDSProgressFCMAXGraficos"}) {
    auto* b = qobject_cast<QProgressBar*>(Controle(nome));
    b->setValue(std::min(bpm, b->maximum()));
    PintaPainel(nome, static_cast<TColor>(static_cast<int>(maxima ? config_.CorBarraFCMax : config_.CorBarraFCSubMax)));
  }
}

// A strip the recorder could not write is said once, with the reason, until strips are written again.
void TpJanelaMonitorECG::AvisaGravacaoRitmo(bool gravou) {
  // The last outcome is remembered, so in the run fail, fail, written, fail the message comes at
  // the first and the last failure. The new state is stored before the message opens, which keeps
  // a failure that arrives meanwhile quiet. A failure needs pRitmoOnLine, which the caller has
  // tested.
  const bool avisado = ritmoSemGravacao_;
  ritmoSemGravacao_ = !gravou;
  if (gravou || avisado) return;
  MostraMensagem("O ritmo deixou de ser gravado em\n" + pRitmoOnLine->NomeArquivo() + "\n\n" +
                     pRitmoOnLine->ErroGravacao(),
                 "Atenção!", MB_OK, IconeDialogo::Aviso, 0, this);
}

void TpJanelaMonitorECG::MostraEletroSemAmostras(bool semAmostras) {
  QWidget* aviso = Controle("pLabelEletroSemDados");
  // Goes on only when the state changes: a hidden notice with samples arriving, or a shown one
  // without, returns here. isHidden tells the label's own state, while isVisible would also be
  // false when the window around it is not shown.
  if (aviso->isHidden() != semAmostras) return;
  aviso->setVisible(semAmostras);
  if (!semAmostras) return;
  // No heart rate is measured until samples come back: none is shown, stored or drawn.
  FrequenciaCardiaca = FCAtual = 0;
  for (const char* nome : {"pLabelFC", "pLabelFCBarraSuperior", "pPanelHR"}) TextoControle(nome, {});
  for (const char* nome : {"pDSProgressFCMAX", "pDSProgressFCMAXBarraSup", "pDSProgressFCMAXGraficos"})
    qobject_cast<QProgressBar*>(Controle(nome))->setValue(0);
}

TEscalasTracado TpJanelaMonitorECG::EscalasTracado() const {
  TEscalasTracado e;
  // Asked first so that the constants are not requested before they exist; until then the sampling
  // rate keeps the default of the structure.
  if (TValoresProporcionaisAAmostragem::Existe())
    e.TaxaDeAmostragem = TValoresProporcionaisAAmostragem::PegaInstancia()->PegaTaxaDeAmostragem();
  e.PxPorCm_Largura = config_.PegaPxPorCm_Largura();
  e.TaxaAmplitudeVideo_Amostra = config_.PegaTaxaAmplitudeVideo_Amostra();
  e.ValorMaximoAmostra = config_.ValorMaximoAmostra;
  return e;
}

// Every renderer takes the scales in force (module kind, calibration).
void TpJanelaMonitorECG::AplicaEscalas() {
  const TEscalasTracado e = EscalasTracado();
  for (auto& canal : canaisECG_) canal->AlteraEscalas(e);
  for (auto& media : mediasECG_) media->AlteraEscalas(e);
  if (mediaDobrada_) mediaDobrada_->AlteraEscalas(e);
}

// Without a module this only disables the ECG controls. With one, it makes the traces the first
// time and reuses them after a reconnection, then applies scales, layout and filters and starts
// the monitoring.
void TpJanelaMonitorECG::CriaCanais(bool comEletro) {
  for (const char* nome : ControlesDoECG) Habilita(nome, comEletro);
  if (!comEletro) return;
  if (canaisECG_.empty()) {
    for (int c = 0; c < 13; ++c)
      canaisECG_.push_back(std::make_unique<TCanalECG>(config_.NomeCanal13Derivacoes[c], c, painelRitmo_, 0,
                                                       static_cast<TColor>(static_cast<int>(config_.CanalTela[c])),
                                                       EscalasTracado()));
    // Trace 12 is the rhythm strip: it is built as channel 12 and then pointed at the chosen
    // rhythm channel.
    canaisECG_[12]->AlteraCanal(config_.NumeroCanalRitmo);
    // In the twelve-lead layout these are the first trace of the left panel, the first of the
    // right one and the rhythm strip, so one erasing bar runs on each panel.
    for (int c : {0, 6, 12}) canaisECG_[c]->LigaBarraApagadora(config_.EspessuraBarraApagadora);
  }
  AplicaEscalas();
  DistribuiCanais();
  CriaRenderizadoresMedias();
  // The main box of each filter takes the stored setting, and the two calls below read it and
  // spread it to the other controls and the module. They are needed because setChecked does not
  // run the click handler.
  for (const char* nome : {"pCheckBoxFilMusc", "pCheckBoxFiltroRede"})
    qobject_cast<QCheckBox*>(Controle(nome))
        ->setChecked(nome == QString("pCheckBoxFilMusc") ? config_.FiltroMuscular : config_.FiltroRede);
  AplicaFiltroMuscular();
  AplicaFiltroRede();
  const int tipo = TipoDoEletro();
  MostraIndicadoresDoTipo(tipo);
  if (TipoEletroSemFio(tipo)) VerificaFirmware();
  AtualizaRotulosCanais();
  if (eletro_) IniciaMonitorizacao();
}

// Live traces on their panels for the lead layout: 0..5 left, 6..11 right (3 leads: 0, 1 and 6 left), 12 below.
void TpJanelaMonitorECG::DistribuiCanais() {
  if (canaisECG_.empty()) return;
  const bool tres = config_.NumeroDerivacoes == 3;
  // The baseline is a fraction of the panel's height, so the layout has to be applied again when
  // the height changes.
  const auto coloca = [](TCanalECG& canal, TPanel* painel, int numerador, int denominador) {
    canal.AlteraPainel(painel);
    canal.AlteraLinhaDeBase(painel->height() * numerador / denominador);
  };
  if (tres) {
    const int ordem[] = {0, 1, 6};
    // Each lead sits in the middle of its third: on a panel 600 pixels high, at 100, 300 and 500.
    for (int i = 0; i < 3; ++i) coloca(*canaisECG_[ordem[i]], painelEsquerdo_, 2 * i + 1, 6);
  } else {
    // Each lead sits in the middle of its sixth: on 600 pixels the first is at 50 and the second
    // at 150. Channel 7 has c % 6 = 1, so it lands at 150 on the right panel, level with channel
    // 1.
    for (int c = 0; c < 12; ++c) coloca(*canaisECG_[c], c < 6 ? painelEsquerdo_ : painelDireito_, 2 * (c % 6) + 1, 12);
  }
  coloca(*canaisECG_[12], painelRitmo_, 2, 3);
  painelDireito_->setVisible(!tres);
}

// Starts the acquisition, connecting first if there is no module. In that case CriaCanais calls
// this method again once the connection has succeeded, and that second call does the start; after
// a failed connection it only disables the controls.
void TpJanelaMonitorECG::IniciaMonitorizacao() {
  if (SemEletro) {
    IniciaEletro();
    // A value that matches no layout, so that the next layout change is not taken for the one
    // already in place.
    LayoutDerivacoesAtual = -1;
    CriaCanais(!SemEletro);
    if (modo_ == MODO_OCIOSO) {
      // The mode is cleared first so that MudaModo sees a change and not the mode it is already
      // in.
      modo_ = -1;
      MudaModo(MODO_OCIOSO);
    }
    return;
  }
  for (auto& canal : canaisECG_) canal->RestauraCaneta();
  // Empties the ring of samples left from before the start.
  DesenhaAmostra();
  DefineBotoesMonitor(true, "Parar ECG");
  for (const char* nome : ControlesDaMonitorizacao) Habilita(nome, true);
  TextoControle("pLabelFC", "0");
  if (modo_ == MODO_EXAME)
    for (const char* nome : {"pBotaoRegistroCurto", "pBotaoRegistroLongo", "pBotaoRegistroDeRepouso", "pBotaoNota"})
      Habilita(nome, true);
  // The button takes the module's own state, not the other way round as in
  // EmpurraEstadoParaEletro.
  qobject_cast<QPushButton*>(Controle("pSpeedButtonBase"))->setChecked(eletro_->ModoBase());
  eletro_->LeInformacoes();
  // A module that does not answer is not started: the buttons go up, and neither the start command
  // nor the two timers follow.
  if (eletro_->CodigoErro() != ErroEletroOk) {
    DefineBotoesMonitor(false, {});
    return;
  }
  eletro_->Comando(ComandoIniciar);
  // Stamped before the watchdog starts; otherwise the minutes spent stopped would count as
  // inactivity at its first tick.
  eletro_->CarimboAtividade = MinutoAtual ? MinutoAtual() : MinutoMonotonico();
  pWatchdog->start();
  timerTela_->start();
}

// An empty dica keeps the present hint, which a failed start uses to put the buttons up without
// changing their text.
void TpJanelaMonitorECG::DefineBotoesMonitor(bool baixo, const QString& dica) {
  for (const char* nome : BotoesMonitor) {
    auto* b = qobject_cast<QPushButton*>(Controle(nome));
    if (!b) continue;
    b->setChecked(baixo);
    if (!dica.isEmpty()) b->setToolTip(dica);
  }
}

// Stops the acquisition and returns the screen to its resting look; the module stays connected, so
// a later start needs no new handshake. Does nothing if there is no module or it is already
// stopped.
void TpJanelaMonitorECG::ParaMonitorizacao() {
  if (SemEletro || AquisicaoSuspensa()) return;
  // A record in progress is concluded while the module still runs. Requests that remain are
  // discarded after the pause and reported at the very end, when the screen is already in order.
  ConcluiRegistroPendente();
  pWatchdog->stop();
  // A stopped module sends nothing by intent, so the silence notice goes. The watchdog is stopped
  // first and cannot bring it back.
  MostraEletroSemAmostras(false);
  eletro_->Comando(ComandoPausar);
  timerTela_->stop();
  // Draws the samples still in the ring after the screen timer has stopped, so the trace ends
  // where the acquisition did.
  DesenhaAmostra();
  DescartaRegistrosSolicitados();
  DefineBotoesMonitor(false, "Iniciar ECG");
  for (const char* nome : ControlesDaMonitorizacao) Habilita(nome, false);
  if (modo_ == MODO_EXAME)
    for (const char* nome : {"pBotaoRegistroCurto", "pBotaoRegistroLongo", "pBotaoRegistroDeRepouso", "pBotaoNota"})
      Habilita(nome, false);
  for (const char* nome : {"pDSProgressBatteryLevel", "pDSProgressBatteryLevelSup", "pDSProgressFCMAX",
                           "pDSProgressFCMAXBarraSup", "pDSProgressFCMAXGraficos"})
    qobject_cast<QProgressBar*>(Controle(nome))->setValue(0);
  for (const char* nome : {"pDSProgressFCMAX", "pDSProgressFCMAXBarraSup", "pDSProgressFCMAXGraficos"})
    PintaPainel(nome, static_cast<TColor>(static_cast<int>(config_.CorBarraFCSubMax)));
  for (const char* nome : {"pLabelFC", "pLabelFCBarraSuperior", "pPanelHR"}) TextoControle(nome, {});
  for (auto& canal : canaisECG_) {
    // The bar and the stored points are cleared so that the next start does not join its trace to
    // the old one.
    canal->ApagaBarra();
    canal->ZeraPontos();
  }
  const int tipo = TipoDoEletro();
  if (tipo >= 2) {
    // The address of an empty text clears the saturation count; passing no caption would leave the
    // number standing.
    const QString vazio;
    for (const char* nome : {"pPanelSaturacao", "pPanelSaturacaoSup", "pPanelSaturacaoGraf"})
      PintaPainel(nome, clBtnFace, &vazio);
    for (const char* nome : PaineisEletrodos::Nomes) PintaPainel(nome, clGreen);
  }
  if (TipoEletroSemFio(tipo)) {
    for (const char* nome : {"pPanelBlue", "pPanelBlueBarraSup", "pPanelBlueGraficos"}) PintaPainel(nome, clBtnFace);
    for (const char* nome : {"pDSProgressBatteryLevel", "pDSProgressBatteryLevelSup", "pDSProgressBatteryLevelGraf"}) {
      auto* b = qobject_cast<QProgressBar*>(Controle(nome));
      b->setValue(0);
      PintaPainel(nome, clBtnFace);
      b->setToolTip({});
    }
  }
  // Once the acquisition has stopped, the requests it did not store are said.
  AvisaRegistrosNaoGravados();
}

void TpJanelaMonitorECG::pSpeedButtonMonitorClick() { CliqueMonitor("pSpeedButtonMonitor"); }
void TpJanelaMonitorECG::pSpeedButtonMonitorBarraSupClick() { CliqueMonitor("pSpeedButtonMonitorBarraSup"); }
void TpJanelaMonitorECG::pSpeedButtonMonitorGraficosClick() { CliqueMonitor("pSpeedButtonMonitorGraficos"); }

void TpJanelaMonitorECG::CliqueMonitor(const QString& nome) {
  auto* b = qobject_cast<QPushButton*>(Controle(nome));
  // The button has already changed state when its click arrives, so checked means a request to
  // start. If the user declines to stop, the check is put back.
  if (b->isChecked()) {
    IniciaMonitorizacao();
  } else if (MostraMensagem("Deseja realmente suspender a aquisição?", "Atenção!", MB_YESNO, IconeDialogo::Pergunta,
                            0, this) != IDYES) {
    b->setChecked(true);
  } else {
    ParaMonitorizacao();
    // Remembered by the window: from now on the watchdog renews the battery hint on the graphs bar
    // alone, and the hints of the other two are cleared here.
    if (nome != "pSpeedButtonMonitorGraficos") dicasBateriaDesligadas_ = true;
    if (dicasBateriaDesligadas_)
      for (const char* bateria : {"pDSProgressBatteryLevel", "pDSProgressBatteryLevelSup"})
        Controle(bateria)->setToolTip({});
  }
  // Read after the action, not before: a failed start has put the button up again, and that final
  // state is what the other monitor buttons must copy.
  const bool baixo = b->isChecked();
  for (const char* outro : BotoesMonitor)
    if (auto* o = qobject_cast<QPushButton*>(Controle(outro))) o->setChecked(baixo);
}

// The five controls of a filter, the setting and the module end in one state.
void TpJanelaMonitorECG::EspalhaFiltro(bool muscular, bool ligado, bool marcaAlteracao) {
  static const char* const muscularNomes[] = {"pCheckBoxFilMusc", "pCheckBoxFilMuscBarraSup",
                                              "pCheckBoxFilMuscGraficos"};
  static const char* const redeNomes[] = {"pCheckBoxFiltroRede", "pCheckBoxFilRedeBarraSup",
                                          "pCheckBoxFilRedeGraficos"};
  for (const char* nome : muscular ? muscularNomes : redeNomes) {
    auto* c = qobject_cast<QCheckBox*>(Controle(nome));
    // Keeps the box silent while it is set. The blocker lives for one turn of the loop, so the box
    // sends signals again right after.
    const QSignalBlocker bloqueio(c);
    c->setChecked(ligado);
  }
  if (QAction* item = Acao(muscular ? "pMenuItemFiltroMuscular" : "pMenuItemFiltroRede")) item->setChecked(ligado);
  if (muscular)
    config_.FiltroMuscular = ligado;
  else
    config_.FiltroRede = ligado;
  if (eletro_) {
    if (muscular)
      eletro_->SetFiltroMuscular(ligado);
    else
      eletro_->SetFiltroRede(ligado);
  }
  // Set for a click by the user. AplicaFiltroMuscular and AplicaFiltroRede pass false, because
  // they put an already known state in force.
  if (marcaAlteracao) config_.AlteracoesPendentes = true;
}

void TpJanelaMonitorECG::AplicaFiltroMuscular() {
  EspalhaFiltro(true, qobject_cast<QCheckBox*>(Controle("pCheckBoxFilMusc"))->isChecked(), false);
}
void TpJanelaMonitorECG::AplicaFiltroRede() {
  EspalhaFiltro(false, qobject_cast<QCheckBox*>(Controle("pCheckBoxFiltroRede"))->isChecked(), false);
}
void TpJanelaMonitorECG::CliqueFiltro(const QString& nome, bool muscular) {
  bool ligado = false;
  // The name may be that of a menu item or of a box; if no action has it, the box is read. Either
  // one already holds its new state at this point.
  if (QAction* item = Acao(nome))
    ligado = item->isChecked();
  else
    ligado = qobject_cast<QCheckBox*>(Controle(nome))->isChecked();
  EspalhaFiltro(muscular, ligado, true);
}

// The display samples the acquisition thread left in its ring, drawn on the GUI thread.
void TpJanelaMonitorECG::DesenhaAmostra() {
  if (!eletro_ || canaisECG_.empty()) return;
  TSinalEletro::AmostraTela amostra;
  const bool tres = config_.NumeroDerivacoes == 3;
  // Empties the ring at each call, since several samples may have arrived since the last one. With
  // no traces yet, the method returns above and the samples stay in the ring.
  while (eletro_->PegaAmostraTela(amostra)) {
    if (tres) {
      // In the three-lead layout the third lead is trace 6, the same set that DistribuiCanais
      // places on the left panel.
      for (int c : {0, 1, 6}) canaisECG_[c]->AdicionaAmostra(amostra.data());
    } else {
      for (int c = 0; c < 12; ++c) canaisECG_[c]->AdicionaAmostra(amostra.data());
    }
    // The rhythm strip takes a sample only when RitmoRecebeLinha says so, from the sweep and the
    // alternation state, whereas the other traces in the layout take each one.
    if (RitmoRecebeLinha(Velocidade50, alternaRitmo_)) canaisECG_[12]->AdicionaAmostra(amostra.data());
  }
}

// Hands the module's events to the methods that show them. Codes it does not know are ignored.
void TpJanelaMonitorECG::TrataMensagemEletro(int codigo, int valor) {
  switch (codigo) {
    case EventoEletrodos:
      MostraEletrodos(valor);
      break;
    case CodigoEventoRegistro:
      RegistroConcluido(valor);
      break;
    case CodigoEventoRitmo: {
      if (!pRitmoOnLine) break;
      // An empty queue says nothing of the disk: only a strip written ends a run of failures.
      const int32_t gravadas = pRitmoOnLine->NumeroRegistros;
      const bool semFalha = pRitmoOnLine->GravaRegistro();
      // There are three outcomes: a failure is reported, a success that raised the count ends the
      // run of failures, and a success with the count unchanged leaves the state as it is.
      if (!semFalha || pRitmoOnLine->NumeroRegistros != gravadas) AvisaGravacaoRitmo(semFalha);
      // Once the strip is no longer active, its button and menu item can be used to ask for
      // another one.
      if (!pRitmoOnLine->FaixaAtiva) {
        Habilita("pToolbarButtonRitmo", true);
        Habilita("pMenuItemRitmo", true);
      }
      break;
    }
    case CodigoEventoFC:
      MostraFrequenciaCardiaca(valor);
      break;
    case EventoST:
      AtualizaMedidasST();
      break;
    case EventoMedias:
      DesenhaMedias();
      break;
    default:
      break;
  }
}

// Exit and keys of the pressure entries.
bool TpJanelaMonitorECG::FiltroEntradasPressao(QObject* alvo, QEvent* e) {
  // Returning true keeps the event from the entry. Objects other than the two pressure entries are
  // passed on untouched.
  const bool pas = alvo == Controle("pEditPAS");
  if (!pas && alvo != Controle("pEditPAD")) return false;
  const QString nome = pas ? "pEditPAS" : "pEditPAD";
  // Leaving the entry runs the exit handler, but the event itself still goes on, because the entry
  // needs it for its own focus handling.
  if (e->type() == QEvent::FocusOut) {
    dm_.Protege(this, [&] { pEditPASExit(nome); });
    return false;
  }
  // A typing is an unbroken run of digits and editing keys into one entry: a click, the focus coming in
  // or any other key than a modifier ends it.
  if (e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonPress) EntradaDigitada = nullptr;
  if (e->type() != QEvent::KeyPress) return false;
  auto* entrada = qobject_cast<QLineEdit*>(alvo);
  auto* tecla = static_cast<QKeyEvent*>(e);
  const int k = tecla->key();
  const bool modificador =
      k == Qt::Key_Shift || k == Qt::Key_Control || k == Qt::Key_Alt || k == Qt::Key_AltGr || k == Qt::Key_Meta;
  const bool apaga = k == Qt::Key_Backspace || k == Qt::Key_Delete;
  const bool edicao = apaga || k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down ||
                      k == Qt::Key_Home || k == Qt::Key_End || tecla->matches(QKeySequence::SelectAll);
  if (edicao) {
    // At the first editing key of a typing the text is saved as it was before; later keys of the
    // same run leave that copy alone.
    if (EntradaDigitada != entrada) {
      EntradaDigitada = entrada;
      TextoAntesDaDigitacao = entrada->text();
    }
    if (!apaga) return false;
    // The entry takes the key here, so that its change handler sees the change as part of the typing.
    Digitando = true;
    // Calling event directly does not pass through the event filters, so this does not come back
    // here. Digitando is up just for the call, and returning true stops the key from being handled
    // a second time.
    static_cast<QObject*>(entrada)->event(tecla);
    Digitando = false;
    return true;
  }
  // A key that gives no digit ends the typing, except a modifier, which may be held before the
  // next key.
  if (!modificador && (tecla->text().isEmpty() || !tecla->text()[0].isDigit())) EntradaDigitada = nullptr;
  // Keys without text and control characters go on to the entry, so Tab and Enter keep their usual
  // effect.
  if (tecla->text().isEmpty() || (!tecla->text()[0].isPrint() && tecla->text()[0] != QChar('\b'))) return false;
  bool tomada = false;
  // What is left are printable characters, checked against the range 0 to 300. A true answer means
  // the key has been dealt with and must not reach the entry.
  dm_.Protege(this, [&] { tomada = ValidaTeclaNumerica(entrada, tecla->text()[0], 0, 300); });
  return tomada;
}

void TpJanelaMonitorECG::pSpeedButtonBaseClick() {
  if (!eletro_) return;
  eletro_->Comando(qobject_cast<QPushButton*>(Controle("pSpeedButtonBase"))->isChecked() ? ComandoBaseLigada
                                                                                         : ComandoBaseDesligada);
}

// Freezing stops the plotting of traces 0..11; the rhythm strip and acquisition go on.
void TpJanelaMonitorECG::pSpeedButtonCongelarClick() {
  auto* b = qobject_cast<QPushButton*>(Controle("pSpeedButtonCongelar"));
  const bool congela = b->isChecked();
  // Freezing also releases the baseline button. The handler is called by hand because setChecked
  // does not emit clicked, and the module would otherwise keep the baseline mode on.
  if (congela && qobject_cast<QPushButton*>(Controle("pSpeedButtonBase"))->isChecked()) {
    qobject_cast<QPushButton*>(Controle("pSpeedButtonBase"))->setChecked(false);
    pSpeedButtonBaseClick();
  }
  b->setText(congela ? "Descongelar" : "Congelar");
  // The size is tested because there are no traces until a module has connected; the button then
  // changes only its text.
  for (std::size_t c = 0; c < canaisECG_.size() && c < 12; ++c) {
    if (congela)
      canaisECG_[c]->Para();
    else
      canaisECG_[c]->Inicia();
  }
}

void TpJanelaMonitorECG::pBotao1mVClick() {
  if (eletro_) eletro_->DisparaPulsoCalibracao();
}
