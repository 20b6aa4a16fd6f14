// The console's gas analysis: analyzer set-up, buttons, events, results and their rows.
#include <QApplication>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>

#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EDatabaseError.h"
#include "EsperaEventos.h"
#include "Numbers.h"
#include "ProtocoloTeem.h"
#include "ProtocoloVO2000.h"
#include "TErgometria.h"
#include "TGrafico.h"
#include "dvlGraph.h"
#include "TMetaSoft.h"
#include "TMetalyzerII.h"
#include "TPaciente.h"
#include "TPanel.h"
#include "TpFrmCalArAmbienteMetalyzer.h"
#include "ServicosJanelas.h"
#include "TpFrmCalMetasoft.h"
#include "VaComm.h"
#include "WindowMessages.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"

namespace {
// The buttons that the analyzer's state switches together; loops over this list keep them in step.
constexpr const char* MainGasBotoes[] = {"pBotaoDisparaAnalisador", "pBotaoAutoCal"};

// Shows the wait cursor for as long as the object lives. Qt keeps override cursors on a stack, so
// each one set needs its own restore, and the destructor gives it on early returns and exceptions
// too.
class MainGasCursorEspera {
 public:
  MainGasCursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~MainGasCursorEspera() { QApplication::restoreOverrideCursor(); }
};

// Marks a button action or ambient fetch as waiting; a second press meanwhile is ignored.
class MainGasEspera {
 public:
  // Holds a reference to the flag, not a copy, so the flag has to outlive this object. The
  // destructor releases it on every way out of the calling method.
  explicit MainGasEspera(bool& esperando) : esperando_(esperando) { esperando_ = true; }
  ~MainGasEspera() { esperando_ = false; }

 private:
  bool& esperando_;
};

// The analyzer's device is there: its port open and not gone away.
bool MainGasNaPorta(const TVaComm& porta) { return porta.Active() && !porta.LinhaPerdida(); }
}  // namespace

// ---------------------------------------------------------------- controls

void TpJanelaMonitorECG::CriaControlesGas() {
  // Comes first because the controls, ports and timers made below are kept in it or reach it
  // through their callbacks.
  gas_ = std::make_unique<TGasConsole>();
  // The analyzer's light and buttons and the oximeter's light, at the end of the console's controls;
  // the values show on the metabolic screen.
  QWidget* controles = Controle("pBotaoRegistroPressao")->parentWidget();
  auto* linha = new QWidget(controles);
  linha->setObjectName("pPanelAnalisador");
  auto* layout = new QHBoxLayout(linha);
  layout->setContentsMargins(0, 0, 0, 0);
  // Makes one status light: a label that fills its background, registered by name so that
  // PintaPainel can colour it later.
  const auto luz = [&](const char* nome) {
    auto* p = new QLabel(linha);
    p->setAutoFillBackground(true);
    p->setMinimumWidth(40);
    Registra(nome, p);
    layout->addWidget(p);
  };
  luz("pShapeAnalisador");
  NovoAviso(linha, "pLabelAnalisadorPerdido", "Analisador de gases desconectado");
  NovoBotao(linha, "pBotaoDisparaAnalisador", "Inicia");
  NovoBotao(linha, "pBotaoAutoCal", "AutoCal");
  luz("pShapeOximetro");
  controles->layout()->addWidget(linha);
  // The buttons stay off until PreparaAnalisador, which runs when pre-exercise begins or when
  // exercise follows rest directly.
  for (const char* b : MainGasBotoes) Habilita(b, false);
  Liga("pBotaoDisparaAnalisador", [this] { pBotaoDisparaAnalisadorClick(); });
  Liga("pBotaoAutoCal", [this] { pBotaoAutoCalClick(); });
  AplicaLegendasGas(config_.TipoAnalisador);

  TGasConsole& g = *gas_;
  // Ports and timers get the window as parent, so Qt deletes them with it. Nothing is opened or
  // started here: ConfiguraAnalisador opens the port and PreparaAnalisador starts the reply timer.
  g.pComAnalisador = new TVaComm(this);
  g.pComAnalisador->OnRxChar = [this](TVaComm*, int) { dm_.Protege(this, [this] { pComAnalisadorRxBuf(); }); };
  g.pTimerTimeoutAnalisador = new QTimer(this);
  g.pTimerTimeoutAnalisador->setInterval(100);
  connect(g.pTimerTimeoutAnalisador, &QTimer::timeout, this,
          [this] { dm_.Protege(this, [this] { pTimerTimeoutAnalisadorTimer(); }); });
  g.pTimerPortaAnalisador = new QTimer(this);
  g.pTimerPortaAnalisador->setInterval(1000);
  connect(g.pTimerPortaAnalisador, &QTimer::timeout, this,
          [this] { dm_.Protege(this, [this] { VerificaPortaAnalisador(); }); });
  g.pComOximetro = new TVaComm(this);
  g.pComOximetro->OnRxChar = [this](TVaComm*, int) { dm_.Protege(this, [this] { pComOximetroRxBuf(); }); };
  g.pTimerTimeoutOximetro = new QTimer(this);
  g.pTimerTimeoutOximetro->setInterval(100);
  connect(g.pTimerTimeoutOximetro, &QTimer::timeout, this,
          [this] { dm_.Protege(this, [this] { pTimerTimeoutOximetroTimer(); }); });
}

void TpJanelaMonitorECG::AplicaLegendasGas(int tipo) {
  const LegendasGas l = LegendasGasDoTipo(tipo);
  TextoControle("pLabelGraficosFeO2", l.O2);
  TextoControle("pLabelGraficosFeCO2", l.CO2);
  // The gas graph's captions take the width of their new text.
  for (const char* nome : {"pLabelGraficosFeO2", "pLabelGraficosFeCO2"}) Controle(nome)->adjustSize();
  // The labels are placed after adjustSize, so their positions can follow the new widths. The
  // central graph is left out of this loop.
  for (int i = 0; i < GraficoCentral; ++i) PosicionaRotulosEixos(i, false);
  qobject_cast<QGroupBox*>(Controle("GroupBoxFeO2"))->setTitle(l.CaixaO2);
  qobject_cast<QGroupBox*>(Controle("GroupBoxFeCO2"))->setTitle(l.CaixaCO2);
  // The report page follows: graph legends, table heads and their units.
  if (const auto& rotulo = JanelasConsole().RotuloRelatorio) {
    for (const char* nome : {"pLabelGraficoFeO2", "LabelTitFeO2"}) rotulo(nome, l.O2);
    for (const char* nome : {"pLabelGraficoFeCO2", "LabelTitFeCO2"}) rotulo(nome, l.CO2);
    for (const char* nome : {"LabelUnidadeFeO2", "LabelUnidadeFeCO2"}) rotulo(nome, l.Unidade);
  }
}

// The live condition for gas events: an exam past phase 10. Results, and the change to measuring,
// are ignored by TrataEventoAnalisador when it is false.
bool TpJanelaMonitorECG::AoVivoGas() const { return modo_ == MODO_EXAME && Fase > 10; }

// Drivers report by a posted message instead of a direct call, so the controls are changed from
// the window's message handling even when the driver runs on another thread.
void TpJanelaMonitorECG::PostaEventoAnalisador(int codigo) { PostaMensagem(this, WM_EVENTO_ANALISADOR, codigo, 0); }

// ---------------------------------------------------------------- set-up

void TpJanelaMonitorECG::LigaParserAnalisador() {
  TGasConsole& g = *gas_;
  const int tipo = g.Tipo;
  // Types 2 and 3 share one protocol class and types 0 and 1 the other; the constructor argument
  // tells the two variants of each apart.
  if (tipo == 2 || tipo == 3)
    g.Parser = std::make_unique<ProtocoloVO2000>(tipo == 3);
  else
    g.Parser = std::make_unique<ProtocoloTeem>(tipo == 1);
  g.Parser->Estado = 0;
  // The callback below keeps a plain pointer to the parser. It is stored in that same parser, so
  // it does not outlive what it points to.
  TParserAnalisador* parser = g.Parser.get();
  g.Parser->Envia = [&g](char comando) { g.pComAnalisador->WriteBuf(&comando, 1); };
  // A result is timed at the start of its frame or data line.
  auto inicioAmostra = std::make_shared<long long>(-1);
  g.Parser->MarcaAmostra = [inicioAmostra] { *inicioAmostra = InstanteGasMs(); };
  g.Parser->PostaEvento = [this, parser, inicioAmostra](int evento) {
    if (evento == EV_ANALISADOR_RESULTADO) {
      ResultadoGas r;
      r.VO2 = parser->VO2;
      r.VCO2 = parser->VCO2;
      r.VE = parser->VE;
      r.FR = parser->FR;
      // Stored before the event is posted, so the result is already there when
      // ProcessaResultadoGas comes to take it.
      gas_->GuardaResultado(r, *inicioAmostra >= 0 ? *inicioAmostra : InstanteGasMs());
    }
    PostaEventoAnalisador(evento);
  };
}

void TpJanelaMonitorECG::EnviaTeclaVO2000(char byte) {
  TGasConsole& g = *gas_;
  // Only types 2 and 3 take key bytes, and only on an open port; in other cases the key is
  // dropped.
  if ((g.Tipo == 2 || g.Tipo == 3) && g.pComAnalisador->Active()) g.pComAnalisador->WriteBuf(&byte, 1);
}

// Takes down whatever analyzer was in use and builds the configured one: a serial parser for types
// 0 to 3, Metalyzer for 4, MetaSoft above that. It returns false only when the MetaSoft connection
// fails. The other kinds show their own message on a failure and still return true.
bool TpJanelaMonitorECG::ConfiguraAnalisador() {
  TGasConsole& g = *gas_;
  if (g.MetaSoft) {
    g.MetaSoft->Desconecta();
    g.MetaSoft.reset();
  }
  if (g.Metalyzer) {
    g.Metalyzer->Fecha();
    g.Metalyzer.reset();
  }
  // The port is closed before the parser is discarded, so no bytes of the former device reach the
  // new parser.
  g.pComAnalisador->Close();
  g.pTimerPortaAnalisador->stop();
  MostraAnalisadorPerdido(false);
  g.Parser.reset();
  const int tipo = config_.TipoAnalisador;
  // The type in use is kept apart from the configuration. The other gas methods read this copy, so
  // it always matches the driver that was built here.
  g.Tipo = tipo;
  g.EstadoSemParser = 0;
  // Only a serial analyzer can be said disconnected; the notice keeps no room for the others.
  GuardaLugar(Controle("pLabelAnalisadorPerdido"), tipo <= 3);
  Habilita("pMenuItemVO2000", tipo == 2 || tipo == 3);
  AplicaLegendasGas(tipo);
  if (tipo <= 3) {
    LigaParserAnalisador();
    TVaComm& porta = *g.pComAnalisador;
    porta.SetPortNum(config_.PortaAnalisador);
    // Types 2 and 3 talk at 9600 baud, types 0 and 1 at 2400; all use 8 data bits, no parity and 1
    // stop bit.
    porta.SetBaudrate(tipo >= 2 ? 9600 : 2400);
    porta.SetDatabits(8);
    porta.SetParity(TParidade::Nenhuma);
    porta.SetStopbits(1);
    porta.SetReadBufSize(80);
    if (porta.Open()) {
      porta.SetDTR(true);
      porta.SetRTS(true);
    } else {
      MostraMensagem("Porta Serial não disponível!", "Analisador", MB_OK, IconeDialogo::Aviso, 0, this);
    }
    // Started even if the port did not open: VerificaPortaAnalisador then tries again each second,
    // and the analyzer can be connected later.
    g.pTimerPortaAnalisador->start();
    return true;
  }
  if (tipo == 4) {
    g.Metalyzer = std::make_unique<TMetalyzerII>();
    // The clamp keeps the cast within the six intervals, 0 to 5, accepted here; a configured 7
    // becomes 5.
    g.Metalyzer->Intervalo = static_cast<TIntervaloMLZII>(std::clamp(static_cast<int>(config_.IntervaloAnalisador), 0, 5));
    g.Metalyzer->OnDataReady = [this](TAnalisador*, float& vebtps, float&, float& vo2, float& vco2, float& feo2,
                                      float& feco2, float& fr) { MetalyzerDataReady(vebtps, vo2, vco2, feo2, feco2, fr); };
    g.Metalyzer->OnCalDataReady = [this](TCortex*, float& fo2, float& fco2) { MetalyzerCalDataReady(fo2, fco2); };
    g.Metalyzer->Porta = config_.PortaAnalisador;
    // The two messages separate a port that did not open from a device that opened but was not
    // identified.
    if (!g.Metalyzer->Abre()) {
      if (!g.Metalyzer->TemBit(TAnalisador::BitPortaAberta))
        MostraMensagem("A porta serial do analisador não pode ser inicializada.", "Metalyzer II", MB_OK,
                       IconeDialogo::Aviso, 0, this);
      else if (!g.Metalyzer->TemBit(TAnalisador::BitIdentificado))
        MostraMensagem("O analizador não foi reconhecido.", "Metalyzer II", MB_OK, IconeDialogo::Aviso, 0, this);
    }
    return true;
  }
  g.MetaSoft = std::make_unique<TMetaSoft>(nullptr);
  TMetaSoft& m = *g.MetaSoft;
  m.OnRegistro = [this](const RegistroCopyData& registro) { dm_.Protege(this, [&] { TrataCopyData(registro); }); };
  m.OnDataReady = [this](TMetaSoft*, AmostraMetaSoft amostra) { MetaSoftDataReady(amostra); };
  m.OnCalDone = [this](TMetaSoft*, int resultado, int) { MetaSoftCalDone(resultado); };
  m.OnTimeToSendData = [this](TMetaSoft*) { dm_.Protege(this, [this] { MetaSoftTimeToSendData(); }); };
  // The interval and the mixing chamber mode, used for type 6 alone, are set before the connection
  // is made.
  AplicaIntervaloAnalisador();
  m.SetMixingChamber(tipo == 6);
  return m.Conecta();
}

// Lets a changed interval reach the driver in use without rebuilding it. The limits differ: a
// configured 7 becomes 5 for the Metalyzer and stays 7 for MetaSoft.
void TpJanelaMonitorECG::AplicaIntervaloAnalisador() {
  TGasConsole& g = *gas_;
  const int intervalo = config_.IntervaloAnalisador;
  if (g.Metalyzer) g.Metalyzer->Intervalo = static_cast<TIntervaloMLZII>(std::clamp(intervalo, 0, 5));
  if (g.MetaSoft) g.MetaSoft->SetIntervalo(static_cast<TIntervaloMetaSoft>(std::clamp(intervalo, 0, 9)));
}

void TpJanelaMonitorECG::SubstituiAnalisador() {
  if (!ConfiguraAnalisador())
    MostraMensagem("Não foi possível encontrar o sistema Cortex MetaSoft.\nVerifique se o mesmo encontra-se carregado.",
                   "MetaSoft", MB_OK, IconeDialogo::Aviso, 0, this);
  // Posted whether or not the new analyzer connected, so the light, the button text and the gas
  // clock return to the stopped state in both cases.
  PostaEventoAnalisador(EV_ANALISADOR_PARADO);
}

void TpJanelaMonitorECG::ReabreOximetroAposConfiguracao() {
  if (modo_ == MODO_EXAME && Fase > 10) AbreOximetro(true);
}

// Readies the analyzer for the exam's exercise part. Types 0 and 1 keep both buttons off and put
// the parser in state 100, the same pair TrataEventoAnalisador restores on a stop; the others
// enable the buttons and begin at state 0.
void TpJanelaMonitorECG::PreparaAnalisador() {
  TGasConsole& g = *gas_;
  const int tipo = g.Tipo;
  const bool botoes = tipo >= 2;
  for (const char* b : MainGasBotoes) Habilita(b, botoes);
  if (g.Parser) {
    g.Parser->Estado = tipo <= 1 ? 100 : 0;
    g.pTimerTimeoutAnalisador->start();
  } else {
    // Only the serial parsers count a reply time-out, so the timer has no work without one.
    g.pTimerTimeoutAnalisador->stop();
  }
  g.NumeroAmostraGas = 0;
  AbreOximetro(true);
}

void TpJanelaMonitorECG::ReiniciaAnalisador(int modo) {
  TGasConsole& g = *gas_;
  // Has to come before the flags are cleared: the button stops the analyzer only while
  // RelogioGasAtivo is true, and after the reset the same call would start a measurement.
  if (modo == MODO_FINALIZADO && RelogioGasAtivo && g.Tipo >= 2) {
    MainGasCursorEspera cursor;
    pBotaoDisparaAnalisadorClick();
  }
  // Analyzer reset.
  Cronometro.LigaRelogioGas(false);
  Cronometro.ZeraRelogioGas();
  RelogioGasAtivo = false;
  g.AnalisadorEmReset = false;
  // -1 disarms the pending reply time-outs, so a request left open cannot turn into a failure
  // after the reset.
  if (g.Parser) g.Parser->Timeout = -1;
  if (g.Oximetro) g.Oximetro->Timeout = -1;
  if (modo != MODO_EXAME)
    for (const char* b : MainGasBotoes) Habilita(b, false);
  // Parser restart.
  if (g.Parser) g.Parser->Estado = 0;
  g.EstadoSemParser = 0;
  g.pTimerTimeoutAnalisador->stop();
  PostaEventoAnalisador(EV_ANALISADOR_PARADO);
  AbreOximetro(false);
}

// ---------------------------------------------------------------- port, time-out, driver events

void TpJanelaMonitorECG::pComAnalisadorRxBuf() {
  // The port is emptied even without a parser, so old bytes do not wait for the next one.
  const QByteArray bytes = gas_->pComAnalisador->ReadAll();
  if (gas_->Parser) gas_->Parser->Recebe(bytes);
}

// The reply time-out counts only while the analyzer is on its port: a device that went away is said by
// its notice, and however long it was away its results are read on when it is back.
void TpJanelaMonitorECG::pTimerTimeoutAnalisadorTimer() {
  if (gas_->Parser && MainGasNaPorta(*gas_->pComAnalisador)) gas_->Parser->Tick();
}

// A serial analyzer whose device went away (unplugged, switched off) is said on the console, and its
// port is opened again at each check until the device is back; its samples are then read again, from
// the next whole frame: what the loss cut is dropped.
void TpJanelaMonitorECG::VerificaPortaAnalisador() {
  TVaComm& porta = *gas_->pComAnalisador;
  if (!gas_->Parser || MainGasNaPorta(porta)) return;
  MostraAnalisadorPerdido(true);
  // A lost device can leave the port still marked active, so it is closed before each new attempt
  // to open it.
  porta.Close();
  if (!porta.Open()) return;
  porta.SetDTR(true);
  porta.SetRTS(true);
  gas_->Parser->Retoma();
  MostraAnalisadorPerdido(false);
}

void TpJanelaMonitorECG::MostraAnalisadorPerdido(bool perdido) {
  Controle("pLabelAnalisadorPerdido")->setVisible(perdido);
}

void TpJanelaMonitorECG::MetalyzerDataReady(float VEBTPS, float VO2STPD, float VCO2STPD, float FeO2, float FeCO2,
                                            float FreqResp) {
  ResultadoGas r;
  r.VE = VEBTPS;
  r.VO2 = VO2STPD;
  r.VCO2 = VCO2STPD;
  r.FR = FreqResp;
  r.FEO2 = FeO2;
  r.FECO2 = FeCO2;
  // Timed at arrival, unlike the serial parsers, whose results carry the start of their frame. As
  // there, storing comes before posting.
  gas_->GuardaResultado(r, InstanteGasMs());
  PostaEventoAnalisador(EV_ANALISADOR_RESULTADO);
}

void TpJanelaMonitorECG::MetalyzerCalDataReady(float FO2, float FCO2) {
  // Measurements are used only while the ambient air calibration dialog exists; at other times
  // they are dropped.
  if (pFrmCalArAmbienteMetalyzer) pFrmCalArAmbienteMetalyzer->AdicionaMedida(FO2, FCO2);
}

// May run on the averaging timer's thread: values by value, then a post.
void TpJanelaMonitorECG::MetaSoftDataReady(const AmostraMetaSoft& a) {
  ResultadoGas r;
  r.VE = a.VEBTPS;
  r.VO2 = a.VO2STPD;
  r.VCO2 = a.VCO2STPD;
  r.FR = a.FreqResp;
  r.VT = a.VT;
  const int tipo = gas_->Tipo;
  // Type 6 fills the two fields with FEO2 and FECO2, the other types with PetO2 and PetCO2. What
  // they mean therefore depends on the type, and AplicaLegendasGas sets the captions to match.
  r.FEO2 = tipo == 6 ? a.FEO2 : a.PetO2;
  r.FECO2 = tipo == 6 ? a.FECO2 : a.PetCO2;
  gas_->GuardaResultado(r, InstanteGasMs());
  PostaEventoAnalisador(EV_ANALISADOR_RESULTADO);
}

void TpJanelaMonitorECG::MetaSoftCalDone(int iResultado) {
  if (pFrmCalMetasoft) pFrmCalMetasoft->ResultadoCalibracao(iResultado);
}

void TpJanelaMonitorECG::TrataCopyData(const RegistroCopyData& registro) {
  if (gas_->MetaSoft) gas_->MetaSoft->TrataResposta(registro);
}

// ---------------------------------------------------------------- the analyzer program's patient and workload

bool TpJanelaMonitorECG::SelecionaPacienteMetaSoft() {
  TMetaSoft* m = gas_->MetaSoft.get();
  if (!m) return false;
  MainGasCursorEspera cursor;
  if (!(m->Flags() & TMetaSoft::BitConectado)) return false;
  const int tipo = gas_->Tipo;
  // The code sent is the reverse of the configuration's: a treadmill, 0 here, goes out as 1, and
  // the other ergometer as 0.
  bool ok = m->EnviaTipoErgometro(config_.TipoErgometro == 0 ? 1 : 0, 1);
  // The order depends on the type: type 7 has its test enabled after the patient was sent, the
  // others before.
  if (ok && tipo != 7) ok = m->HabilitaTeste();
  if (!ok) {
    MostraMensagem("Erro na seleção do paciente.", "Metasoft", MB_OK, IconeDialogo::Erro, 0, this);
    return false;
  }
  const QString nome = paciente_->GetNome();
  const int branco = nome.indexOf(' ');
  if (branco < 0) return ok;
  PacienteMetaSoft p;
  p.Nome = nome.left(branco);
  // The split is at the first blank, which belongs to neither part: "A B C" gives Nome "A" and
  // Sobrenome "B C".
  p.Sobrenome = nome.mid(branco + 1);
  p.Prontuario = paciente_->GetRegistroClinico();
  p.Nascimento = ParaQDateTime(paciente_->GetDataNascimento()).date();
  p.Masculino = paciente_->GetSexo() == "Masculino";
  p.Altura = ergometria_->Anamnese->GetEstatura();
  p.Peso = ergometria_->Anamnese->GetPeso();
  p.Atividade = RegistrosMetaSoft::CodigoAtividade(ergometria_->Anamnese->GetCondicionamento());
  p.OrdemMascara = ergometria_->Anamnese->Mascara.ORDEM;
  ok = m->EnviaPaciente(p);
  if (ok && tipo == 7) {
    ok = m->HabilitaTeste();
    if (!ok) MostraMensagem("Erro na seleção do paciente.", "Metasoft", MB_OK, IconeDialogo::Erro, 0, this);
  }
  return ok;
}

void TpJanelaMonitorECG::MetaSoftTimeToSendData() {
  TMetaSoft* m = gas_->MetaSoft.get();
  if (!m) return;
  float velocidade = 0, inclinacao = 0;
  PegaVelocidadeInclinacao(velocidade, inclinacao);
  // Both pressures stay 0 while the exam has no pressure record; otherwise they come from the row
  // on which the table stands.
  int pas = 0, pad = 0;
  TClientDataSet& pressao = dm_.pTableRegistrosPressao;
  if (pressao.Active() && !pressao.IsEmpty()) {
    pas = pressao.FieldByName("PAS").AsInteger();
    pad = pressao.FieldByName("PAD").AsInteger();
  }
  // On a bicycle the first value from PegaVelocidadeInclinacao is sent as the load, without its
  // decimals: 62.7 goes out as 62.
  if (config_.TipoErgometro != 0)
    m->EnviaDadosBicicleta(static_cast<int>(velocidade), 70, FCAtual, pas, pad);
  else
    m->EnviaDadosEsteira(velocidade, inclinacao, FCAtual, pas, pad);
}

// The console's phase entries and clock pass through here: 1 when exercise starts, 2 on recovery,
// 3 when the clock stops. Without MetaSoft it does nothing, so callers need not ask which analyzer
// is in use.
void TpJanelaMonitorECG::FaseEsforcoMetaSoft(int fase) {
  if (gas_->MetaSoft) gas_->MetaSoft->SetFaseEsforco(static_cast<std::uint8_t>(fase));
}

void TpJanelaMonitorECG::IniciaEsforcoMetaSoft() {
  TMetaSoft* m = gas_->MetaSoft.get();
  if (!m || (Fase != 20 && Fase != 30)) return;
  // Effort is started only from a test or rest state of the program; a clock started before the
  // analyzer was leaves it alone.
  if (!(m->Flags() & (TMetaSoft::BitTeste | TMetaSoft::BitRepouso))) return;
  {
    MainGasCursorEspera cursor;
    m->IniciaEsforco();
  }
  // The driver can be replaced while the call above waits, so the pointer is compared with the one
  // in use before it is used again. Pre-exercise is sent as 0, exercise as 1.
  if (gas_->MetaSoft.get() == m) m->SetFaseEsforco(Fase == 20 ? 0 : 1);
}

// ---------------------------------------------------------------- buttons

void TpJanelaMonitorECG::pBotaoDisparaAnalisadorClick() {
  TGasConsole& g = *gas_;
  if (g.Esperando) return;
  MainGasEspera espera(g.Esperando);
  const int tipo = g.Tipo;
  TMetaSoft* metaSoft = g.MetaSoft.get();
  TMetalyzerII* metalyzer = g.Metalyzer.get();
  // A driver replaced during a wait is not touched again.
  const auto vivo = [&] { return g.MetaSoft.get() == metaSoft && g.Metalyzer.get() == metalyzer; };
  const auto resultado = [&](bool ok, int sucesso) {
    PostaEventoAnalisador(ok ? sucesso : EV_ANALISADOR_FALHA);
    // Events run here while the guard still stands, so a press that was queued during the wait is
    // ignored.
    QCoreApplication::processEvents();
  };
  // Both flags off means idle, and the code after this block starts a measurement. Reset is told
  // from stop by the gas clock being off.
  if (RelogioGasAtivo || g.AnalisadorEmReset) {
    const bool reset = !RelogioGasAtivo;
    if (metaSoft) {
      bool ok;
      if (reset) {
        metaSoft->Desconecta();
        ok = vivo() && metaSoft->Conecta();
      } else {
        ok = metaSoft->Termina();
      }
      resultado(ok, EV_ANALISADOR_PARADO);
    } else if (metalyzer) {
      resultado(metalyzer->Termina(), EV_ANALISADOR_PARADO);
    } else if (g.Parser && tipo >= 2) {
      // No event is posted here for these parsers; they announce the outcome themselves through
      // PostaEvento. Types 0 and 1 have no stop command, so for them only the reset case acts.
      g.Parser->ComandoTermina();
    } else if (reset) {
      PostaEventoAnalisador(EV_ANALISADOR_PARADO);
    }
    return;
  }
  if (g.Parser) {
    g.Parser->ComandoInicia();
    return;
  }
  if (metalyzer) {
    if (!metalyzer->Calibrado()) {
      const int r = MostraMensagem("O Metalyzer II não foi calibrado.\nDeseja executar o procedimento de calibração?",
                                   "Metalyzer II", MB_YESNOCANCEL, IconeDialogo::Aviso, 0, this);
      // Cancel gives up, No starts without calibrating, and Yes calibrates first. The driver is
      // compared again because the dialog lets other events run.
      if (r == IDCANCEL) return;
      if (r == IDYES) pBotaoAutoCalClick();
      if (!vivo()) return;
    }
    resultado(metalyzer->Inicia(), EV_ANALISADOR_MEDINDO);
    return;
  }
  if (!metaSoft) return;
  if (!metaSoft->PacienteEnviado()) SelecionaPacienteMetaSoft();
  if (!vivo()) return;
  // Asked again after the attempt above, as only the driver knows whether the patient really went
  // through.
  if (!metaSoft->PacienteEnviado()) {
    PostaEventoAnalisador(EV_ANALISADOR_FALHA);
    MostraMensagem("Erro durante a inicialização do Sistema Metasoft.", "Metasoft", MB_OK, IconeDialogo::Nenhum, 0,
                   this);
    return;
  }
  // Type 7 goes through calibration on each start and cannot go on without it. The others only
  // offer it, but once accepted it has to succeed.
  if (tipo == 7) {
    pBotaoAutoCalClick();
    if (!vivo() || !metaSoft->CalibracaoOk()) return;
  } else if (!metaSoft->CalibracaoOk()) {
    const int r = MostraMensagem("O analisador não foi calibrado.\nDeseja executar o procedimento de calibração?",
                                 "Metasoft", MB_YESNOCANCEL, IconeDialogo::Aviso, 0, this);
    if (r == IDCANCEL) return;
    if (r == IDYES) {
      pBotaoAutoCalClick();
      if (!vivo() || !metaSoft->CalibracaoOk()) return;
    }
  }
  bool ok;
  // With the clock running the program goes straight to effort, phase 1. Otherwise it goes to
  // rest, phase 0, which for type 7 needs no command of its own.
  if (CronometroRodando()) {
    ok = metaSoft->IniciaEsforco();
    if (ok) metaSoft->SetFaseEsforco(1);
  } else {
    ok = tipo == 7 || metaSoft->IniciaRepouso();
    if (ok) metaSoft->SetFaseEsforco(0);
  }
  resultado(ok, EV_ANALISADOR_MEDINDO);
}

// Does not test Esperando: pBotaoDisparaAnalisadorClick calls it while holding that flag, and a
// test here would refuse its own request.
void TpJanelaMonitorECG::pBotaoAutoCalClick() {
  TGasConsole& g = *gas_;
  const int tipo = g.Tipo;
  if (TMetaSoft* m = g.MetaSoft.get()) {
    if (!m->PacienteEnviado()) SelecionaPacienteMetaSoft();
    if (g.MetaSoft.get() != m) return;
    if (!m->PacienteEnviado()) {
      MostraMensagem(tipo == 7 ? "Erro durante a inicialização do Sistema MetaStudio."
                               : "Erro durante a inicialização do Sistema Metasoft.",
                     "Metasoft", MB_OK, IconeDialogo::Nenhum, 0, this);
      return;
    }
    // The dialog is built before calibration begins, so it is there when the result arrives. It is
    // shown only if the driver is still the one that was asked.
    TpFrmCalMetasoft dialogo(this);
    m->IniciaCalibracao();
    if (tipo == 7) {
      dialogo.pLabelMensagem->setText("Inicie o processo de ajuste de sensores no MetaSoft Studio.");
      dialogo.pBotaoCancelar->setText("&Ok");
    }
    if (g.MetaSoft.get() == m) dialogo.exec();
    QCoreApplication::processEvents();
    return;
  }
  if (TMetalyzerII* mz = g.Metalyzer.get()) {
    {
      TpFrmCalArAmbienteMetalyzer dialogo(this);
      // The dialog works on a plain pointer to the driver. The inner block destroys the dialog
      // before the code goes on to compare and use the driver.
      dialogo.Metalyzer = mz;
      dialogo.exec();
    }
    if (g.Metalyzer.get() != mz) return;
    TClientDataSet& erg = dm_.pTableErgometrias;
    try {
      if (erg.State() == TDataSetState::dsBrowse) erg.Edit();
      // Only empty fields are filled, so pressure and temperature already entered for the exam are
      // kept.
      if (erg.FieldByName("PRESSAO").IsNull())
        erg.FieldByName("PRESSAO").SetAsInteger(static_cast<int>(mz->PressaoBarometrica()));
      if (erg.FieldByName("TEMPERATURA").IsNull()) erg.FieldByName("TEMPERATURA").SetAsFloat(mz->Temperatura());
      erg.Post();
    } catch (const EDatabaseError& erro) {
      dm_.MostraErroBD(erro, &erg, "main", 3215);
    }
    return;
  }
  if (g.Parser) g.Parser->ComandoCalibra();
}

// ---------------------------------------------------------------- events

void TpJanelaMonitorECG::TrataEventoAnalisador(int codigo) {
  TGasConsole& g = *gas_;
  const bool vivo = AoVivoGas();
  const int tipo = g.Tipo;
  // The state is kept in the parser when there is one and in EstadoSemParser for the other
  // drivers; this hides the difference from the cases below.
  const auto estado = [&g](int e) {
    if (g.Parser)
      g.Parser->Estado = e;
    else
      g.EstadoSemParser = e;
  };
  const auto timeoutOff = [&g] {
    if (g.Parser) g.Parser->Timeout = -1;
  };
  auto* dispara = qobject_cast<QPushButton*>(Controle("pBotaoDisparaAnalisador"));
  switch (codigo) {
    case EV_ANALISADOR_PARADO:
      PintaPainel("pShapeAnalisador", clBtnFace);
      dispara->setText("Inicia");
      // For types 0 and 1 in a live exam the buttons stay off and the parser goes back to state
      // 100, just as PreparaAnalisador left them.
      if (vivo && tipo <= 1) {
        for (const char* b : MainGasBotoes) Habilita(b, false);
        estado(100);
      } else {
        for (const char* b : MainGasBotoes) Habilita(b, vivo);
        estado(0);
      }
      timeoutOff();
      RelogioGasAtivo = false;
      Cronometro.LigaRelogioGas(false);
      g.AnalisadorEmReset = false;
      break;
    case EV_ANALISADOR_RESULTADO:
      if (vivo) ProcessaResultadoGas();
      break;
    case EV_ANALISADOR_MEDINDO:
      if (!vivo) break;
      PintaPainel("pShapeAnalisador", clLime);
      // The text changes only for types whose measurement the button can stop.
      if (tipo > 1) dispara->setText("Termina");
      Habilita("pBotaoAutoCal", false);
      RelogioGasAtivo = true;
      Cronometro.LigaRelogioGas(true);
      g.AnalisadorEmReset = false;
      // Each new measurement begins its calorimetry from nothing, so values from before a stop are
      // not mixed in.
      g.Calorimetria.Reinicia();
      break;
    case EV_ANALISADOR_FALHA:
      if (vivo) {
        PintaPainel("pShapeAnalisador", clRed);
        estado(0);
        Habilita("pBotaoDisparaAnalisador", true);
        dispara->setText("Reset");
        timeoutOff();
        RelogioGasAtivo = false;
        Cronometro.LigaRelogioGas(false);
        // Turns the next press of the button, now labelled Reset, into a reset; the stopped and
        // measuring events clear it again.
        g.AnalisadorEmReset = true;
      }
      // Outside the live test on purpose of order: the Metalyzer's reason is shown even when the
      // exam is not in its live part. Self-test is checked before the flow sensor, so one message
      // appears at most.
      if (tipo == 4 && g.Metalyzer) {
        if (g.Metalyzer->TemBit(TAnalisador::BitAutoTeste))
          MostraMensagem("O analisador está executando o procedimento de auto-teste.", "Metalyzer II", MB_OK,
                         IconeDialogo::Aviso, 0, this);
        else if (g.Metalyzer->TemBit(TAnalisador::BitFalhaFluxo))
          MostraMensagem("O analisador acusa falta ou problemas com o sensor de fluxo!", "Metalyzer II", MB_OK,
                         IconeDialogo::Erro, 0, this);
      }
      break;
    case EV_ANALISADOR_BOTOES_OFF:
    case EV_ANALISADOR_BOTOES_ON:
      if (vivo)
        for (const char* b : MainGasBotoes) Habilita(b, codigo == EV_ANALISADOR_BOTOES_ON);
      break;
    case EV_ANALISADOR_DISPLAY: {
      // The cast gives null for the other protocol and when there is no parser, and the event is
      // then ignored.
      auto* vo2000 = dynamic_cast<ProtocoloVO2000*>(g.Parser.get());
      if (!vo2000) break;
      const auto linhas = LinhasDisplayVO2000(vo2000->TextoStatus);
      for (int i = 0; i < 4; ++i) config_.LinhasDisplayVO2000[i] = linhas[i];
      // The four lines are stored in any case; the drawing is refreshed only while its tab is the
      // one on view.
      if (config_.isVisible() && config_.pPageControlConfig->currentWidget() == config_.pTabSheetVO2000)
        config_.AtualizaBotaoDisplay();
      break;
    }
    default:
      break;
  }
}

// ---------------------------------------------------------------- a result

void TpJanelaMonitorECG::BuscaAmbienteMetaSoft() {
  TGasConsole& g = *gas_;
  TMetaSoft* m = g.MetaSoft.get();
  if (!m) return;
  // Cleared before the request, so an answer left from earlier does not end the wait at once.
  m->SetAmbienteRecebido(false);
  if (!m->EnviaPedido(809)) return;
  MainGasEspera espera(g.Esperando);
  // The wait ends on the answer, on the driver being replaced, or at the limit. The driver is
  // compared before it is asked, so a replaced one is not touched.
  const bool chegou =
      EsperaProcessandoEventos(g.LimiteAmbiente, [&] { return g.MetaSoft.get() != m || m->AmbienteRecebido(); });
  if (!chegou || g.MetaSoft.get() != m || !m->AmbienteRecebido()) return;
  TClientDataSet& erg = dm_.pTableErgometrias;
  if (erg.State() == TDataSetState::dsBrowse) erg.Edit();
  // Converted and rounded to a whole number by adding 0.5 and truncating: 1013 gives 759.81, then
  // 760.31, stored as 760. A value already entered is kept.
  if (erg.FieldByName("PRESSAO").IsNull())
    erg.FieldByName("PRESSAO").SetAsInteger(static_cast<int>(std::trunc(m->Pressao() * 0.7500617 + 0.5)));
  if (erg.FieldByName("TEMPERATURA").IsNull()) erg.FieldByName("TEMPERATURA").SetAsFloat(m->Temperatura());
  erg.Post();
}

void TpJanelaMonitorECG::ProcessaResultadoGas() {
  TGasConsole& g = *gas_;
  ResultadoGas r;
  long long instante = 0;
  // Takes the stored result; an event that finds none pending ends here.
  if (!g.PegaResultado(r, instante)) return;
  const int tipo = g.Tipo;
  TClientDataSet& erg = dm_.pTableErgometrias;
  const float peso = erg.Active() ? static_cast<float>(erg.FieldByName("PESO").AsFloat()) : 0.0f;
  // What the ECG measures now; NaN (stored empty) when it measures nothing, as in a silence.
  const float fc = ValorMedido(FCAtual), st = NivelSTDoCanalRitmo();
  CalculaDerivadosGas(tipo, r, fc, peso, config_.EspacoMorto);
  ++g.NumeroAmostraGas;
  const int borg = BorgDoPainel(TextoDe("pPanelBorg"));
  const float spo2 = SpO2DoPainel(TextoDe("pPanelSpO2"));

  LinhaNutricao nutricao;
  CaloriasMinuto calorias;
  // If the table has no row for this respiratory quotient, the calories keep their default values
  // and the sample still goes on.
  if (LocalizaNutricao(dm_.pTableNutricao, r.RQ, nutricao)) calorias = CalculaCalorias(nutricao, r.VO2);
  g.Atual = r;
  g.CaloriasAtuais = calorias;
  const bool primeira = g.PrimeiraAmostraGas;
  // Cleared before the ambient request below, whose wait processes events: another result handled
  // meanwhile must not start a second request.
  g.PrimeiraAmostraGas = false;
  g.Calorimetria.Adiciona(nutricao, calorias, r.VO2, instante);
  if (primeira && (tipo == 5 || tipo == 6)) {
    try {
      BuscaAmbienteMetaSoft();
    } catch (const EDatabaseError& erro) {
      dm_.MostraErroBD(erro, &erg, "main", 3512);
      return;
    }
  }

  const TextosPaineisGas t = FormataPaineisGas(r, config_.Usar_ml_por_kg_por_min, ValoresGas.Potencia);
  const std::pair<const char*, const QString*> paineis[] = {
      {"pPanelVE", &t.VE},           {"pPanelVEVO2", &t.VEVO2},   {"pPanelVEVCO2", &t.VEVCO2},
      {"pPanelFEO2", &t.FEO2},       {"pPanelFECO2", &t.FECO2},   {"pPanelVC", &t.VC},
      {"pPanelVO2Graficos", &t.VO2}, {"pPanelVCO2Graficos", &t.VCO2}, {"pPanelQR", &t.QR},
      {"pPanelVO2FC", &t.VO2FC},     {"pPanelVO2XW", &t.VO2XW},   {"pPanelFR", &t.FR}};
  for (const auto& [nome, texto] : paineis) TextoControle(nome, *texto);

  // With the clock stopped the panels above still follow the analyzer, but no row is stored and no
  // graph point is added.
  if (!CronometroRodando()) return;
  g.VO2Minimo.Adiciona(r.VO2);

  ContextoAmostraGas x;
  x.NumeroExame = dm_.pTableExames.FieldByName("NUMEROEXAME").AsInteger();
  x.NumeroAmostra = g.NumeroAmostraGas;
  x.FC = fc;
  x.Borg = borg;
  x.SpO2 = spo2;
  x.PAS = UltimaPAS;
  x.PAD = UltimaPAD;
  x.Potencia = ValoresGas.Potencia;
  x.PotenciaRel = ValoresGas.PotenciaRel;
  // The same ST level in two scales, 10 mm to 1 mV: 0.15 mV is stored as 1.5 mm.
  x.STmm = st * 10.0f;
  x.STmV = st;
  x.DP = ValorMedido(DuploProduto);
  float velocidade = 0, inclinacao = 0;
  PegaVelocidadeInclinacao(velocidade, inclinacao);
  x.Estagio = TextoDoEstagio(CodigoDoEstagio(), velocidade, inclinacao);
  x.MinutosCrono = Cronometro.Minutos();
  x.SegundosCrono = Cronometro.SegundosDoMinuto();
  x.MinutosGas = Cronometro.MinutosGas();
  x.SegundosGas = Cronometro.SegundosGas();
  TClientDataSet& amostras = dm_.pTableAmostrasGas;
  try {
    AnexaAmostraGas(amostras, r, calorias, x);
    amostras.Post();
  } catch (const EDatabaseError& erro) {
    // Cancels the row left half made by the failed post, so the table is back in browse state for
    // the next sample.
    if (amostras.State() != TDataSetState::dsBrowse) amostras.Cancel();
    dm_.MostraErroBD(erro, &amostras, "main", 3601);
    return;
  }
  // Done after the post, so the graphs gain a point only for a stored sample. Unlike the loop in
  // AplicaLegendasGas, this one includes the central graph.
  for (int i = 0; i <= GraficoCentral; ++i) Grafico(i)->AdicionaPonto(false);
  // A pressure reading goes with one sample only; -1 marks that there is none for the next. After
  // a failed post this line is not reached, and the reading waits for the following sample.
  UltimaPAS = UltimaPAD = -1;
  Habilita("pMenuItemMarcadores", true);
  Habilita("pSpeedButtonMarcadores", true);
}
