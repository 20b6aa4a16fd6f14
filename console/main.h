#pragma once

#include <QHash>
#include <QPoint>
#include <QMainWindow>
#include <QString>
#include <QVariant>
#include <QStringList>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "AplicacaoConfiguracoes.h"
#include "ConexaoEletro.h"
#include "CronometroExame.h"
#include "EstagiosProtocolo.h"
#include "ImpressaoOnLine.h"
#include "ModosConsole.h"
#include "MudancasEmSerie.h"
#include "ServicosConsole.h"
#include "GasConsole.h"
#include "ServicosJanelas.h"
#include "TAtomico.h"
#include "TEscalasTracado.h"
#include "ValoresGas.h"
#include "Types.h"

class QAction;
class QLabel;
class IExecutorProcessos;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolBar;
class QWidget;
class TClientDataSet;
struct TTextoColado;
class TDvlTimer;
class TdvlGraph;
class TGrafico;
class TPaintBox;
class ICursorDados;
class TEletro;
class TCanalPanel;
class TErgometria;
class TEsteira;
class TPaciente;
struct AmostraMetaSoft;
struct TRegistroEletro;
struct RegistroCopyData;
class TpDataModuleTolvex;
class TpFrmDialogoConfigGerais;
class TpFrmProgresso;

// The main monitor window of the console. Rules without widgets live in the
// units beside it (modes, menus); this class holds the widgets, the owned
// devices and the life cycle of the window.
class TpJanelaMonitorECG : public QMainWindow {
  Q_OBJECT
 public:
  TpJanelaMonitorECG(TpDataModuleTolvex& dm, TpFrmDialogoConfigGerais& config, QWidget* parent = nullptr);
  ~TpJanelaMonitorECG() override;

  // Window life cycle.
  void FormActivate();
  bool FormCloseQuery();
  // A termination signal: the window closes as "Sair" would, without a question; an exam in
  // progress is saved as "Salvar" would (rhythm included). A close refused (the save failed) brings
  // the questions back and shows why.
  void EncerraPorSinal();
  void FormClose();

  // Modes and exams.
  void MudaModo(int modo);
  int ModoDoExame() const { return modo_; }
  int FechaExame();
  void SalvaExame();
  // Enables the save button and menu item (a review window changed the exam).
  void HabilitaSalvar();
  // Enables them when the exam's tables hold a change of the user's, not only the defaults a stored
  // exam is shown with (see GuardaPadroesDoExame); without comDicom DICOMDATA is not looked at.
  void HabilitaSalvarComPendencias(bool comDicom = true);
  void AtualizaPreEsforcoEMaximos();

  // Review windows of the open exam, entered with a navigation code (100 records,
  // 200 report editor, 400 rhythm); the console refreshes its record controls
  // and Save after them, and after the tables and results windows.
  void NavegaRevisao(int codigo);
  void RegistrosCortadosDoRitmo();
  void pMenuItemTabelasClick();
  void pMenuItemCalculosClick();
  void pMenuItemConfigurarBaseDeDadosClick();

  // Exams.
  void pMenuItemNovoClick();
  void pMenuItemAbrirClick();
  void AtualizaResponsavel();
  int ResultadoSelecaoPaciente = 0;

  // DICOM worklist: the window and its follow-up; the send of one exam of "Enviar Todos".
  void pToolbarButtonWorklistClick();
  bool EnviaExameDaWorklist();
  // The worklist windows, created on the first entry to idle and kept with the window.
  void CriaJanelasWorklist();
  // Presses the monitoring button when it is up and a module is connected.
  void PressionaMonitor();

  // Phases, chronometer and stages.
  void MudaFase(int fase);
  void pBotaoFaseClick();
  void pBotaoPararRecuperacaoClick();
  void pBotaoNotaClick();
  void pBotaoControlesClick();
  void AjustaRampaEmCurso();
  void MudaRampaEmCurso();
  void pBotaoIniciaParaCronoClick();
  void pBotaoZeraCronoClick();
  void pBotaoEstagioAnteriorClick();
  void pBotaoProximoEstagioClick();
  void OnTimerCronometro();
  void TrataTickCronometro(int segundos, unsigned geracao);
  int VerificaEstagio();
  void AvancaEstagio();
  void SelecionaProtocoloAtivo();
  void AtualizaLinhasEsteira(bool linha1, bool linha2, bool zeraDistancia, bool limpaLinha1 = false,
                             bool limpaLinha2 = false);
  // Stops both ramps and clears their values; PausaRampa only stops the timers.
  void ParaRampa();
  void PausaRampa();
  // The controls form's "&Ajustar rampa" and "&Mudar rampa".
  void HabilitaBotoesRampa(bool habilitados);
  // Treadmill entries, ramp ticks (timer thread) and the restart of a lost treadmill.
  void pEditVelocidadeExit();
  void pEditInclinacaoExit();
  void OnTimerRampaVelocidade();
  void OnTimerRampaInclinacao();
  void ReiniciarEsteira();
  // The notice of a treadmill that stopped answering, shown or cleared (the check's timer handler).
  void VerificaRespostaEsteira();
  void PreparaRampa(int faseAnterior);
  void IniciaRampa();
  TParametrosRampa ParametrosRampa;  // the running ramp protocol's final values and steps
  int PausaReinicioEsteiraMs = 2000;  // before a lost port is reopened
  bool CronometroRodando() const;
  QString TextoCronometroAtual() const;

  TCronometroExame Cronometro;
  int IndiceEstagio = 0, FimDoEstagio = 0, TempoFimEsforco = 0, ContadorTendencia = 0, IntervaloRegistroRampa = 0;
  float VelocidadeTreino = 0, InclinacaoTreino = 0;
  // Stepped by the ramp ticks on the timer thread while the GUI thread reads them.
  TAtomico<float> VelocidadeRampa = 0, InclinacaoRampa = 0, CargaAtual = 0;
  float Distancia = 0;
  QString EstadoEsteira;
  bool EsforcoIniciado = false, LimitacaoAtiva = false, VelRepousoAtiva = false;
  bool GravaRR = false;
  bool RegistroCurtoPendente = false;
  QString TextoNota;
  std::unique_ptr<QByteArray> StreamFC, StreamST;
  int FCAtual = 0;

  // Settings dialog on one of its pages; the console, its devices and the open exam follow it.
  void AplicaConfiguracoes(const QString& pagina);

  // Lead layout, channel names (mainNomesCanais.cpp) and gain labels (mainCanais.cpp).
  void AlteraNumeroDerivacoes(int n);
  void AtualizaNomesCanais();
  void AtualizaRotulosCanais();
  // The text colour of a label of the window.
  static void CorDoTexto(QLabel* rotulo, const QColor& cor);
  int LayoutDerivacoesAtual = -1;
  // Channel dialog of a lead button (its "Tag" is the channel; 12 is the rhythm strip), mainBotoesCanais.cpp.
  void pBotaoConfiguraCanal0Click(QObject* botao);

  // ECG module.
  void IniciaEletro();
  int ConectaEletro(int tipo, QString& porta);
  int ProcuraEletro(int& tipo, QString& porta);
  void ListaPortasCOM(QStringList& lista) const;
  void CriaCanais(bool comEletro);
  void VerificaFirmware();
  void pWatchdogTimer();
  void AjustaEletroConectado();
  void AjustaEletroDoExame();
  // The sweep and display scale in force to the module (after a speed change or a calibration).
  void AplicaVelocidadeTela();
  void IniciaMonitorizacao();
  void ParaMonitorizacao();
  void pSpeedButtonMonitorClick();
  void pSpeedButtonMonitorBarraSupClick();
  void pSpeedButtonMonitorGraficosClick();
  void AplicaFiltroMuscular();
  void AplicaFiltroRede();
  // Click of a filter check box or menu item (the control's new state spreads).
  void CliqueFiltro(const QString& nome, bool muscular);
  void TrataMensagemEletro(int codigo, int valor);
  void DesenhaAmostra();
  void MostraEletrodos(int palavra);
  void MostraFrequenciaCardiaca(int bpm);
  // A module that sends no samples is said on the console, its heart rate cleared; the notice goes
  // when samples come back.
  void MostraEletroSemAmostras(bool semAmostras);
  void AvisaGravacaoRitmo(bool gravou);
  int FrequenciaCardiaca = 0;
  bool EletroSemFio = false, ReconectandoEletro = false, AvisoBateriaDado = false;
  int ContadorSaturacao = 0;
  std::array<int, 13> GanhosCanais{10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
  class QTimer* pWatchdog = nullptr;
  // Seams: the module factory (kind, port), a monotonic minute clock, the process
  // starter, the pause between connect steps.
  std::function<std::unique_ptr<TEletro>(int tipo, const QString& porta)> FabricaEletro;
  std::function<int()> MinutoAtual;
  IExecutorProcessos* Processos = nullptr;
  int PausaConexaoEletroMs = 100;

  // Records, pressure and Borg.
  void pBotaoRegistroCurtoClick();
  void pBotaoRegistroLongoClick();
  void pBotaoRegistroDeRepousoClick();
  void EfetuaRegistro(int tipo);
  void RegistroConcluido(int valor);
  int CodigoDoEstagio() const;
  QString TextoDoEstagio(int codigo, float velocidade, float inclinacao) const;
  void PegaVelocidadeInclinacao(float& velocidade, float& inclinacao) const;
  void pBotaoRegistroPressaoClick();
  void AtualizaDuploProduto();
  void pBotaoPASAnteriorClick();
  void pBotaoPASProximaClick();
  void pBotaoPADAnteriorClick();
  void pBotaoPADProximaClick();
  void pEditPASChange();
  void pEditPADChange();
  void pEditPASExit(const QString& nome);
  // True when the key was taken (every key but backspace).
  bool ValidaTeclaNumerica(QLineEdit* edit, QChar tecla, int minimo, int maximo);
  // Text pasted into a pressure entry: the entry's text with it must be a pressure in range.
  void ColaPressao(QLineEdit* edit, const TTextoColado& colado);
  void pBotaoBorgAnteriorClick();
  void pBotaoBorgProximaClick();
  void HabilitaBorg(bool liga);
  void pSpeedButtonBaseClick();
  void pSpeedButtonCongelarClick();
  void pBotao1mVClick();
  // Paint bucket: both buttons, the where-to-apply choice, the colour of a clicked lead.
  void pBotaoBaldeClick(const QString& nome);
  void pPaintBoxEsquerdoMouseDown(int tag, int y);
  void pPanelCorTracadoClick();
  float UltimaPAS = -1, UltimaPAD = -1;
  int DuploProduto = 0;  // 0: none measured
  TImpressaoOnLine ImpressaoOnLine;
  // The printer did not take or finish an on-line print: said once per exam, and again for another
  // printer, in a notice that leaves the exam's controls to the user.
  void AvisaFalhaImpressaoOnLine(const QString& falha);

  // Averaged beats and ST measures (mainMedias.cpp).
  void AtualizaMedidasST();
  void DesenhaMedias();
  void pPanelMedias1Resize();
  void pPanelMedias2Resize();
  void pPanelMediaCM5Resize();
  void pPanelMediaDobradaResize();
  void pPanelMedias3CanaisResize();
  void pPanelMedia1DerivacaoResize();
  // A click on an averaged-beat box (its object name) at height y: the fiducial-point window.
  void CliqueMedia(const QString& caixa, int y);
  // The graphs-page beat lent to the graphs page (true) or back at its home.
  void EmprestaMediaGraficos(bool graficos);
  TCanalPanel* Media(int canal) const;
  class TCanalECG* CanalDaFaixa(int canal) const;  // live trace of a channel (12: the rhythm strip)
  TCanalPanel* MediaDobrada() const { return mediaDobrada_.get(); }

  // Gas analyzer and oximeter (units mainGas.cpp, mainOximetro.cpp).
  // The analyzer set-up by type; false only when the analyzer program was not found
  // (each caller tells that its own way).
  bool ConfiguraAnalisador();
  void PreparaAnalisador();
  void ReiniciaAnalisador(int modo);
  void SubstituiAnalisador();
  void ReabreOximetroAposConfiguracao();
  void AplicaIntervaloAnalisador();
  void pComAnalisadorRxBuf();
  void pTimerTimeoutAnalisadorTimer();
  void VerificaPortaAnalisador();
  void MostraAnalisadorPerdido(bool perdido);
  void pBotaoDisparaAnalisadorClick();
  void pBotaoAutoCalClick();
  void TrataEventoAnalisador(int codigo);
  void TrataCopyData(const RegistroCopyData& registro);
  void MetalyzerDataReady(float VEBTPS, float VO2STPD, float VCO2STPD, float FeO2, float FeCO2, float FreqResp);
  void MetalyzerCalDataReady(float FO2, float FCO2);
  void MetaSoftDataReady(const AmostraMetaSoft& amostra);
  void MetaSoftCalDone(int iResultado);
  bool SelecionaPacienteMetaSoft();
  void MetaSoftTimeToSendData();
  void AbreOximetro(bool abre);
  void pComOximetroRxBuf();
  void pTimerTimeoutOximetroTimer();
  void TrataEventoOximetro(int codigo);
  TGasConsole& Gas() { return *gas_; }
  // A keypad byte of the settings dialog; sent only to a VO 2000 in force on an open port.
  void EnviaTeclaVO2000(char byte);
  void AplicaHabilitacaoConfiguracao();
  bool RelogioGasAtivo = false;

  // Trend graphs, exercise power and unit-dependent axes (mainGraficos.cpp).
  void AplicaCoresTendencias();
  void RedesenhaTendencias();
  void AdicionaPontoTendencia(bool primeiro);
  // The module's current ST level (mV) of the rhythm lead; NaoMedido without a module, averaged beats
  // or samples (a silence).
  float NivelSTDoCanalRitmo() const;
  void AdicionaPressaoTendencia(bool limpa);
  void CalculaPotencia(float velocidadeOuCarga, float inclinacao);
  // The power display for the speed and grade (or load) in force.
  void AtualizaPotenciaEmVigor();
  void AplicaFCMaximaPrevista();
  // After the anamnesis window's OK: save, heart-rate bars and, when its data changed, the gas graphs.
  void AnamneseConfirmada(bool dadosAlterados);
  // The anamnesis of a new exam ended without its OK (a termination signal): the exam is not kept.
  void AnamneseRecusada();
  void AtualizaCargaBicicleta();
  void AjustaEixoST();
  void AjustaEixoPotencia();
  void AjustaRotulosVE(bool atualizaPaineis);
  TdvlGraph *pSLGgraphST = nullptr, *pSLGgraphFC = nullptr, *pSLGgraphPA = nullptr;

  // Metabolic graphs (mainMetabolico.cpp): sixteen plot objects, the central one last.
  static constexpr int GraficoCentral = 15;
  void pMenuItemGraficosMetClick();
  void pPaintBoxCanal1GraficosPaint();
  void pPaintBoxCanal2GraficosPaint();
  void pPaintBoxCanal3GraficosPaint();
  void pSLGgraphGraficosMouseDown(int tag, Qt::MouseButton botao);
  void PosicionaRotulosEixos(int indice, bool largo);
  // The metabolic graphs sized to the room of their panels: the small ones, the large one.
  void AjustaGraficosPequenos();
  void AjustaGraficoCentral();
  void AjustaTendencias();
  void AjustaUnidadeVO2();
  void GravaPressaoNaAmostra();
  void pShapeMarcador1MouseDown(int tag);
  TGrafico* Grafico(int indice) const { return graficos_[static_cast<std::size_t>(indice)].get(); }
  ICursorDados* CursorAmostrasGas() const { return cursorAmostrasGas_.get(); }
  int EsquerdaAreaCentral = 0, DireitaAreaCentral = 0;

  // Gas-graph markers and the values at a marker (mainMarcadores.cpp).
  void MostraValoresAmostraGas(int registro);
  void AtualizaQuadrosMarcadores();
  void AtualizaNomesMarcadores();
  void CopiaMarcadorParaMaxAval();
  void CopiaMarcadorParaLAAval();
  // Stores marker n; true when it is the maximum or threshold marker. The derived results follow
  // unless recalcula is false (the caller then recomputes them once for all it stored).
  bool GravaPosicaoMarcador(int n, bool recalcula = true);
  void RecalculaIndicesDerivados();
  void AtualizaMarcadoresGas();
  void pPaintBoxGCMouseDown(Qt::MouseButton botao, int x, int y);
  bool pPaintBoxGCDragOver(int x, int y);
  void pPaintBoxGCEndDrag();
  void pMenuItemMarcadoresClick();
  void pSLGgraphCentroPaint();
  void pMenuItemInclinacaoVExVCO2Click();
  TValoresGas ValoresGas;

  // Menu handlers that other code and tests run directly.
  void pMenuItemSobreClick();
  void pMenuItemSairClick();
  void pMenuItemConfigurarImpressaoClick();
  void pMenuItemImprimirClick();
  void pMenuItemAnamneseIndicacaoClick();
  void pMenuItemVelocidadeClick();

  // Named controls (menu items, toolbar buttons, panel buttons, entries).
  QAction* Acao(const QString& nome) const;
  QWidget* Controle(const QString& nome) const;
  bool Habilitado(const QString& nome) const;

  // State read by the exam store and the tests.
  bool SemEletro = true;
  bool JanelaIniciada = false;
  bool ConsoleOcioso = false;
  bool ExameDeRepouso = false;
  bool Velocidade50 = false;
  int Fase = 0;
  int IndiceManobra = 1;
  int NumeroDerivacoesSalvo = 0;
  QString PastaTemporaria;
  QStringList ListaManobras;
  int ValorPAS = 120, ValorPAD = 80, ValorBorg = 7;

  TEletro* Eletro() const { return eletro_.get(); }
  TEsteira* Esteira() const { return esteira_; }
  TDvlTimer* TimerCronometro() const { return timerCronometro_; }
  TDvlTimer* TimerRampaVelocidade() const { return timerRampaVelocidade_; }
  TDvlTimer* TimerRampaInclinacao() const { return timerRampaInclinacao_; }

 signals:
  // The window closed for good (the program's loop ends).
  void Fechada();

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  class TServicosDaJanela;
  friend class TServicosEsteiraJanela;

  void CriaMenus();
  void CriaBarraFerramentas();
  void CriaPaineis();
  void CriaTendencias(QWidget* pagina);
  QWidget* CriaBotoesCanais(QWidget* pai, const QString& nome, int primeiro, int quantos);
  void CriaRotulosCanalFC();
  void AtualizaNomeCanalFC();
  // A gain label and its units label (if any): the channel's gain, readable on the window's colour.
  void MostraGanho(QLabel* ganho, QLabel* unidade, int canal);
  void CriaGraficosMetabolicos();
  QWidget* CriaBotaoFaixaGraficos(QWidget* pai, int k);
  void AtualizaFaixasGraficos();
  void LigaArrasteMarcadores();
  void RedesenhaGrafico(TGrafico& g);
  void MarcadorAtualDeTodos(int m);
  bool FiltroGraficos(QObject* alvo, QEvent* e);
  void PreparaGraficosDoModo(int modo);
  void AplicaConfiguracoesGraficos(const TInstantaneoConfiguracao& antes, const TInstantaneoConfiguracao& depois);
  QPushButton* NovoBotao(QWidget* pai, const QString& nome, const QString& legenda);
  QLabel* NovoAviso(QWidget* pai, const QString& nome, const QString& texto);
  static void GuardaLugar(QWidget* controle, bool guarda);
  static void ReservaLargura(QWidget* controle, const QString& maior);
  void Registra(const QString& nome, QObject* controle);
  void Liga(const QString& nome, std::function<void()> manipulador, std::function<bool()> disponivel = {});
  void Executa(const QString& nome);
  void Habilita(const QString& nome, bool ligado);
  // Each command whose handler may come later takes the state last asked of it, or stays disabled
  // while its handler is missing.
  void AplicaDisponibilidade();
  void AplicaHabilitacao(const QList<EstadoControle>& estados);
  ContextoModo Contexto() const;
  void AbreEsteira();
  void CriaEsteira();
  void AbreEsteiraConfigurada();
  void CriaAvisoEsteira();
  bool FiltroEntradasEsteira(QObject* alvo, QEvent* e);
  void AtualizaPainelRampa();
  void AplicaProtocoloConfigurado(const TInstantaneoConfiguracao& antes, const TInstantaneoConfiguracao& depois);
  void AplicaDispositivos(const TInstantaneoConfiguracao& antes, const TInstantaneoConfiguracao& depois);
  void AplicaEsteiraConfigurada(const TInstantaneoConfiguracao& antes, const TInstantaneoConfiguracao& depois);
  bool GravaNoExame(const std::function<void(TClientDataSet&)>& grava);
  bool GravaNomeDerivacaoNoExame();
  bool GravaNomesCanaisNoExame();
  void AplicaControlesConfigurados();
  // The defaults a stored exam was opened with (report title, module kind, physician) are pending
  // for display only: the rows that hold them are kept as shown, and only a change past them is the user's.
  void GuardaPadroesDoExame();
  bool AlteradaNaRevisao(TClientDataSet& tabela) const;
  void AtualizaControlesRegistros();
  void RedesenhaGraficosGas();
  void MostraSobre();
  void TrataMensagem(unsigned msg, std::intptr_t wparam, std::intptr_t lparam);
  void AoMinimizarAplicacao();
  void AoRestaurarAplicacao();
  void DefineLegenda();
  void MostraVistaLateral(int vista);
  void MarcaVistasLaterais();
  // The form's key handler: the table's keys are taken before the focused control.
  bool FormKeyDown(int tecla, Qt::KeyboardModifiers modificadores);
  void CriaFases();
  void MostraPaginaFase(int pagina);
  void TextoControle(const QString& nome, const QString& texto);
  QString TextoDe(const QString& nome) const;
  void CarregaEstagios();
  bool ProtocoloRampa() const;
  bool EstagioEmMph() const;
  bool EsteiraAutomatica() const;
  bool ExibeMph() const;
  void EntraFase(int fase);
  void ReexprimeVelocidadeTreino();
  void RetomaEstagio();
  // The power of a stage: the cycle's load, or the belt's speed and grade.
  void CalculaPotenciaEstagio(const EstagioProtocolo& e);
  void EntraEsforco(int faseAnterior);
  void IniciaParaCrono(bool comandaEstagio);
  void AvisaFalhaRR();
  void EntraRecuperacao();
  void ComandaEstagio();
  void SoltaSegurasEsteira();
  void HabilitaAvancarEstagio(bool habilitado);
  void FixaProtocoloPadrao();
  bool ImpressaoOnLineConfigurada() const;
  void LimitaTreinoAoModelo();
  void AutomaticoRegistro();
  void RegistroDoTipoAutomatico();
  void HabilitaControlesPressao(bool liga);
  void PublicaEstadoEletro();
  void EntraModo(int modo);
  // Everything that belongs to one exam back as before the run's first exam; run when an exam
  // starts, is opened for review or is closed.
  void ReiniciaDadosDoExame();
  void EntraModoExame();
  void EntraModoRevisao();
  void EntraModoFinalizado();
  void NovoExame(int resultado);
  // The anamnesis of a new exam; false when it ended without its OK and the exam was let go.
  bool AnamneseDoNovoExame();
  void AbandonaNovoExame();
  void DescartaExame();
  bool GravaRitmoEAplica();

  void DistribuiCanais();
  void CriaControlesEletro();
  void CriaPaineisMedias();
  void CriaBalde();
  bool FiltroMedias(QObject* alvo, QEvent* e);
  void CriaRenderizadoresMedias();
  void DesenhaMedia(TCanalPanel& r, int canal, int deslocamento, bool centraliza);
  void AbreAjusteFiduciais(int canal, const QString& nomeDerivacao);
  void PintaCanal(int canal);
  void LigaBotoesCanais();
  void MudaCanalRitmo(int canal);
  void CriaControlesGas();
  void ProcessaResultadoGas();
  bool AoVivoGas() const;
  void PostaEventoAnalisador(int codigo);
  void LigaParserAnalisador();
  void AplicaLegendasGas(int tipo);
  void BuscaAmbienteMetaSoft();
  // The exercise phase code of the analyzer program (types 5 to 7; nothing otherwise).
  void FaseEsforcoMetaSoft(int fase);
  // Clock start: the program's running test or rest measurement switches to exercise.
  void IniciaEsforcoMetaSoft();
  TConexaoEletro::Ganchos GanchosConexao(TpFrmProgresso* progresso);
  TConexaoEletro NovaConexao(TpFrmProgresso* progresso);
  void EmpurraEstadoParaEletro();
  int TipoDoEletro() const;
  bool AquisicaoSuspensa() const;
  void MostraIndicadoresDoTipo(int tipo);
  void PintaPainel(const QString& nome, TColor cor, const QString* legenda = nullptr);
  void PintaAreasEletro();
  void SaiDaTelaMetabolica();
  TEscalasTracado EscalasTracado() const;
  void AplicaEscalas();
  void DefineBotoesMonitor(bool baixo, const QString& dica);
  void CliqueMonitor(const QString& nome);
  void EspalhaFiltro(bool muscular, bool ligado, bool marcaAlteracao);
  void CliqueRegistro(int tipo);
  void CancelaRegistroPendente();
  void DescartaRegistrosSolicitados();
  void AvisaRegistrosNaoGravados();
  void ConcluiRegistroPendente();
  void AplicaTravasProtocolo();
  void CompletaRegistro(std::unique_ptr<TRegistroEletro> r, int valor);
  void ReabilitaBotoesRegistro();
  void ImprimeRegistroOnLine(bool longo);
  // At the end of an exam, the records on-line printing still holds back.
  void ImprimeRegistrosOnLinePendentes();
  void MudaPressao(const QString& edit, int valor);
  void MudancaPressao(const QString& nome, int& valor);
  bool FiltroEntradasPressao(QObject* alvo, QEvent* e);
  // The pressure entry being typed in and its text before this typing (an unbroken run of digits
  // and editing keys into it); a refused digit gives that text back.
  QLineEdit* EntradaDigitada = nullptr;
  QString TextoAntesDaDigitacao;
  bool Digitando = false;
  static constexpr const char* BotoesMonitor[] = {"pSpeedButtonMonitor", "pSpeedButtonMonitorBarraSup",
                                                  "pSpeedButtonMonitorGraficos"};
  static constexpr const char* ControlesDaMonitorizacao[] = {
      "pSpeedButtonBase",    "pSpeedButtonCongelar",     "pBotao1mV", "pCheckBoxFiltroRede", "pCheckBoxFilMusc",
      "pCheckBoxFilRedeBarraSup", "pCheckBoxFilMuscBarraSup"};
  static constexpr const char* ControlesDoECG[] = {
      "pMenuItemFiltroMuscular", "pMenuItemFiltroRede", "pMenuItemVelocidade", "pMenuItemTendencias",
      "pMenuItemMedidas", "pMenuItemMedias", "pCheckBoxFiltroRede", "pCheckBoxFilMusc", "pCheckBoxFilRedeBarraSup",
      "pCheckBoxFilMuscBarraSup", "pCheckBoxFilRedeGraficos", "pCheckBoxFilMuscGraficos", "pLabelVelocidade",
      "pLabelVelocidadeBarraSup", "pBotaoBalde", "pBotaoBaldeGraficos", "pPanelCorTracado", "pPanelCorTracadoGraficos",
      "pBotaoControles", "pPanelECGGraficos",
      "pCheckBoxRegistroAutomatico", "pCheckBoxImpressaoOnLine", "pSpeedButtonBase", "pBotao1mV",
      "pSpeedButtonCongelar", "pToolbarButtonTendencias", "pToolbarButtonMedias", "pToolbarButtonMedidas"};
  std::vector<std::unique_ptr<TCanalPanel>> mediasECG_;
  std::unique_ptr<TCanalPanel> mediaDobrada_;
  std::unique_ptr<struct TMediasEletro> medias_;  // the last snapshot of events 252 and 253
  struct CasaMedia {
    class TPanel* Painel = nullptr;
    int Left = 0, Top = 0, Right = 0, Bottom = 0, LinhaDeBase = 0;
  } casaMediaGraficos_;
  int ondeAplicarCor_ = -1;  // where-to-apply choice while the bucket is down
  bool registroPendente_ = false;
  bool ritmoSemGravacao_ = false;  // a strip write failed and the user was told
  // A record in exercise fixes the protocol; a record in exercise or recovery, a stage advance, a
  // ramp or recovery fix the default protocol.
  bool protocoloFixo_ = false, protocoloPadraoFixo_ = false;
  std::deque<int> registrosAdiados_;  // records asked for while one was pending
  int registrosNaoGravados_ = 0;      // requests not stored and not said yet
  bool avisoRegistrosRetido_ = false;  // while the exam ends
  bool dicasBateriaDesligadas_ = false;

  QList<EstagioProtocolo> estagios_;
  std::vector<std::unique_ptr<class TCanalECG>> canaisECG_;
  class TPanel* painelEsquerdo_ = nullptr;
  class TPanel* painelDireito_ = nullptr;
  class TPanel* painelRitmo_ = nullptr;
  class QTimer* timerTela_ = nullptr;
  class QTimer* timerRespostaEsteira_ = nullptr;
  bool alternaRitmo_ = false;  // the rhythm strip's toggle at 50 mm/s, cleared at start
  QString nomeProtocolo_, tipoProtocolo_, tipoVelocidade_;
  bool protocoloEncontrado_ = false;
  bool fimEstagioFeito_ = false;
  bool avisoRR_ = false;
  TMudancasEmSerie mudancasFase_;
  bool ritmoCopiado_ = false;  // the strips are pending in RITMO after a failed apply
  bool anamneseRecusada_ = false;  // see AnamneseRecusada
  QHash<const TClientDataSet*, QVariantList> padroesDoExame_;  // see GuardaPadroesDoExame
  bool semPerguntas_ = false;  // closing on a termination signal: every question answered Yes
  bool emFechamento_ = false;       // inside closeEvent
  bool sinalNoFechamento_ = false;  // a termination signal came during that close
  QStackedWidget* paginaFases_ = nullptr;

  TpDataModuleTolvex& dm_;
  TpFrmDialogoConfigGerais& config_;
  std::unique_ptr<TServicosDaJanela> servicos_;
  std::unique_ptr<TErgometria> ergometria_;
  std::unique_ptr<TPaciente> paciente_;
  std::unique_ptr<TEletro> eletro_;
  std::unique_ptr<TGasConsole> gas_;
  TEsteira* esteira_ = nullptr;  // owned by the window
  TDvlTimer* timerCronometro_ = nullptr;
  TDvlTimer* timerRampaVelocidade_ = nullptr;
  TDvlTimer* timerRampaInclinacao_ = nullptr;

  QHash<QString, QObject*> controles_;
  QHash<QString, std::function<void()>> manipuladores_;
  QHash<QString, std::function<bool()>> disponiveis_;
  QHash<QString, bool> pedidos_;  // the enabled state last asked of each control
  QToolBar* barra_ = nullptr;
  QWidget* barraDetalhes_ = nullptr;
  QWidget* barraFCSuperior_ = nullptr;
  QStackedWidget* paginaEsquerda_ = nullptr;
  QStackedWidget* telas_ = nullptr;

  std::vector<std::unique_ptr<TGrafico>> graficos_;
  std::unique_ptr<ICursorDados> cursorAmostrasGas_;
  // The exam's row as the plot objects read their reference lines.
  std::unique_ptr<ICursorDados> cursorErgometrias_;
  TPaintBox* pPaintBoxGC_ = nullptr;
  QPoint pressaoGC_;
  bool pressaoNoMarcador_ = false, arrasteIniciado_ = false, marcadorMoveu_ = false;
  int ultimoXArraste_ = -1;
  struct PontoTendencia {
    float Tempo = 0;
    int FC = 0;
    float ST = 0;
  } anteriorRedesenho_, anteriorPonto_;

  int modo_ = -1;
  TMudancasEmSerie mudancasModo_;
  bool primeiraMudancaModo_ = true;
  bool ativacaoFeita_ = false;
  bool ECGParadoAoMinimizar = false;
  bool minimizacaoInstalada_ = false;
  int numeroCanalRitmoSalvo_ = 1;
  bool impressaoMediasSalvo_ = false;
};

extern TpJanelaMonitorECG* pJanelaMonitorECG;
