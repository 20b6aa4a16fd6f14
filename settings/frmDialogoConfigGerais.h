#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "DVLCalibradorMonitor.h"
#include "ServicosBaseDeDados.h"
#include "ServicosConsoleConfig.h"
#include "SettingsStore.h"
#include "TAtomico.h"
#include "TChaveConfiguracao.h"
#include "TVinculoConfiguracao.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QStackedWidget;
class QTabWidget;
class TAmostraCor;
class TDBEdit;
class TDBGrid;
class TDBImage;
class TDBLookupComboBox;
class TDataSource;
class TComboBoxSeriais;
class TRadioGroup;

// The one settings object of the program and, later, the dialog that edits it.
// Every setting is a plain public field named after its registry key; fields that
// the acquisition thread or timer callbacks read are TAtomico. Texts, lists and the
// dialog's working copies belong to the GUI thread.
class TpFrmDialogoConfigGerais : public QDialog {
  Q_OBJECT
 public:
  explicit TpFrmDialogoConfigGerais(QWidget* owner = nullptr,
                                    const QString& chave = TSettingsStore::ChavePrincipal,
                                    std::shared_ptr<TTelaMonitor> tela = TelaDoSistema());
  ~TpFrmDialogoConfigGerais() override;

  // Store: every key the loader and saver own, in the saver's order.
  std::vector<TChaveConfiguracao> Chaves();
  // Keys read and written directly through ArquivoRegistro by other code (window
  // geometry, exam counter, default print sections).
  static const QList<TChaveDireta>& ChavesDiretas();
  void CarregaConfiguracoes();
  // The fixed recovery speed and grade against the treadmill maximums just given to
  // VelocidadeMaximaEsteira and InclinacaoMaximaEsteira; a value above them becomes the default.
  void ConfereRecuperacaoNoModelo();
  void SalvaConfiguracoes();
  void VerificaAlteracoes();
  void LePosicao();
  void GravaPosicao();

  // Module sample scale, sampling rate and screen scales.
  void AjustaTipoEletro(int tipo);
  void AtualizaCalibracaoMonitor();
  float CalculaEscalaDeDescarte(float velocidade) const;  // velocidade in mm/s, > 0
  void AlteraVelocidadeTela(float velocidade);
  float PegaEscalaDeDescarte() const { return EscalaDeDescarte; }
  float PegaTaxaAmplitudeVideo_Amostra() const { return TaxaAmplitudeVideo_Amostra; }
  float PegaPxPorCm_Altura() const { return PxPorCm_Altura; }
  float PegaPxPorCm_Largura() const { return PxPorCm_Largura; }

  int CalculaFCMaxPrevista(int idade) const;
  // Default mask of an analyzer type from section MascarasDefault; -1 on any failure.
  int PegaMascaraDefault(int tipoAnalisador) const;
  void CarregaEspacoMorto(int idMascara);

  // Dialog working copies.
  int CanalGraficoEscolhido[3] = {};
  int NumeroDerivacoesEscolhido = 0;
  // Copies of the calibration component's scales.
  TAtomico<float> TaxaAmplitudeVideo_Amostra, EscalaDeDescarte, LinhaDeBase, PxPorCm_Altura, PxPorCm_Largura;
  int FormulaVO2MaxEscolhida = 0, FormulaFCMaxEscolhida = 0;
  // Eight entries "name padded to 58=default mask", one per analyzer type.
  QStringList ListaAnalisadores;
  int PosH = 0, PosV = 0;

  // Colours (0x00BBGGRR).
  TAtomico<int> CanalTela[13], CanalPapel[13];
  TAtomico<int> CorDoFundoDoEletro, BarraTitulo, FonteBarraTitulo, BarraTituloBloco, FonteBarraTituloBloco;
  TAtomico<int> FundoGraficoFC, FundoGraficoST, FundoGraficoPA, GridMaiorFC, GridMaiorST, GridMaiorPA;
  TAtomico<int> GridMenorFC, GridMenorST, GridMenorPA, TracoTelaFC, TracoTelaST, TracoTelaPA;
  TAtomico<int> TracoPapelFC, TracoPapelST, TracoPapelPA, TracoPapelDP;
  TAtomico<int> MinorGrid, MajorGrid, PrimeiraLinha, SegundaLinha, TerceiraLinha, QuartaLinha;
  TAtomico<int> CorTelaMarcador1, CorImpressaoMarcador1, CorTelaMarcador2, CorImpressaoMarcador2;
  TAtomico<int> CorTelaMarcador3, CorImpressaoMarcador3, CorTelaMVV, CorImpressaoMVV;
  TAtomico<int> CorTelaFCMaxPrev, CorImpressaoFCMaxPrev, CorTelaCV, CorImpressaoCV, CorTelaCI, CorImpressaoCI;
  TAtomico<int> CorFonteBarraFCSubMax, CorBarraFCSubMax, CorFonteBarraFCMax, CorBarraFCMax;

  TAtomico<int> CursorMedidas, CursorMedidasRitmo, MetodoImpressaoTrechoRitmo;
  TAtomico<int> TipoAnalisador, PortaAnalisador, TipoOximetro, PortaOximetro, CanalGrafico[3], Potencia;
  int Idioma = 0;
  TAtomico<bool> Usar_ml_por_kg_por_min;
  TAtomico<int> EspessuraTracoFC, EspessuraTracoST, EspessuraTracoPA, EspessuraTracoPapel;

  // The open settings key; other code reads and writes its own keys through it.
  std::unique_ptr<TSettingsStore> ArquivoRegistro;

  TAtomico<int> PrioridadeAplicacao, PrioridadeTracado, IntervaloTimerEletro, EspessuraBarraApagadora;
  TAtomico<int> EspessuraTracado, EspessuraDaGrade, NumeroCanalRitmo, NumeroCanalFCMedia;
  TAtomico<int> RegistroCurtoCanal[3], Medida[2];
  TAtomico<int> ProtocoloAtivoBicicleta, ProtocoloAtivoEsteira, UsuarioAtivo, TabelaAtiva;
  TAtomico<int> NumeroDerivacoes, TipoErgometro, Modelo, PortaSerial;
  TAtomico<int> TipoRegistroAutomatico;  // 0 short, 1 long ("RegistroAutomaticoCurto" inverted)
  TAtomico<int> IncrementoDaPressao, UnidadeVelocidade, UnidadeAmplitude;
  TAtomico<int> VersaoEletro, VersaoEletroAtual, PortaEletro, FrequenciaRede;

  // Sample scale of the acquisition module in force (AjustaTipoEletro).
  TAtomico<float> Amplitude1mV;
  TAtomico<int> ValorMaximoAmostra, ValorAmostraVazia;
  // Limits of the treadmill model, set by the console; not stored.
  TAtomico<float> VelocidadeMaximaEsteira, InclinacaoMaximaEsteira;

  TAtomico<bool> AlteracoesPendentes;  // settings changed in memory since the last load or save
  bool DialogoAlterado = false;

  TAtomico<bool> ImpressaoOnLine, ControleAutomatico, FiltroRede, FiltroMuscular;
  TAtomico<bool> SecaoTendenciasVisivel, SecaoMedidasVisivel, SecaoMediasVisivel;
  TAtomico<bool> MostrarBarraDeDetalhes, MostrarBarraDeFerramentas, TelaGraficosVisivel;
  TAtomico<bool> RegistroAutomaticoAtivo, RegistroAutomaticoPressaoAtivo, RegistroColorido, RegistroComGrade;
  TAtomico<bool> PararECGAoMinimizar, PararInativo, UtilizarTreinamento, BeepBatimento, ImpressaoMedias;
  TAtomico<bool> ExameEmAndamento;  // written by the console
  TAtomico<bool> PosAutomaticoCampoMedidas, ConfirmarMudancaFase, ImprimePressaoNoECG;
  TAtomico<bool> LubrificacaoAutomatica, UtilizarOximetro, AssociarWorklist;

  QString ServidorWorklist, ServidorEnvio, PortaServidorWorklist, PortaServidorEnvio;
  QString LocalAEWorklist, LocalAEEnvio, CalledAEWorklist, CalledAEEnvio;
  TAtomico<int> TempoAposY_MedidaST, TipoRegistroLongo;
  TAtomico<bool> PermiteRampaAtiva{true};  // written by the console

  QString Nome1Derivacao, NomeCanal13Derivacoes[13], NomeCanal3Derivacoes[3], NomeMarcador[3];
  TAtomico<int> MarcadorMaximo, MarcadorLA, QualidadeJPG, NomeImagem, GravarRR, IntervaloAnalisador;
  TAtomico<int> IdMascaraDefault;
  TAtomico<float> EspacoMorto;  // litres
  TAtomico<int> FormulaFCMax, FormulaVO2MaxPrevisto, Simulador;

  TDVLCalibradorMonitor* CalibradorMonitor;  // owned

  TAtomico<int> FormulaVO2Rampa;
  TAtomico<float> TermoVO2MaxAAConstante, TermoVO2MaxAASexo, TermoVO2MaxAAIdade, TermoVO2MaxAAIMC;
  TAtomico<float> TermoVO2MaxAAAtividadeFisica, FatorCorrecaoRampa1, FatorCorrecaoRampa2;
  QByteArray DCM_MODALITY;

  // Recovery set-up, edited by the recovery form.
  TAtomico<bool> RecuperacaoFixa;
  TAtomico<float> VelocRecuperacao, InclRecuperacao, PercVelocRecuperacao, PercInclRecuperacao;
  TAtomico<float> CargaRecuperacao, PercCargaRecuperacao;
  TAtomico<int> TempoEntreRegistrosRecuperacao;

  // DICOM sending choices, edited on the DICOM page.
  TAtomico<bool> ApagaArquivosEnvio;
  TAtomico<int> Encapsulamento;  // 0 JPEG, 1 PDF

  QString LinhasDisplayVO2000[4];  // display of the VO 2000 analyzer, written by the console

  TServicosBaseDeDados* BaseDeDados = nullptr;  // not owned
  TServicosConsoleConfig* Console = nullptr;     // not owned

  // ---- The dialog.
  void FormShow();
  void FormActivate();
  void pBotaoOkClick();
  void pBotaoCancelarClick();
  void FormClose(int resultado);
  void ConfiguracaoAlterada();
  // Every bound control from its setting, with the states that depend on them;
  // DialogoAlterado is left as it is.
  void MostraControles();
  const std::vector<TVinculoConfiguracao>& Vinculos() const { return Vinculos_; }
  void AjustaCanaisGraficos(int n, bool padroes);
  void CarregaIntervalosEMascaras(int tipo);
  void SelecionaMascara(int id);
  int ResultadoModal() const { return ResultadoModal_; }

  QTabWidget* pPageControlConfig;
  QWidget *pTabSheetUsuario, *pTabSheetErgometros, *pTabSheetProtocolos, *pTabSheetAptidao, *pTabSheetAmbiente;
  QWidget *pTabSheetAmbienteCont, *pTabSheetNomesCanais, *pTabSheetVO2000, *pTabSheetMarcadores;
  QWidget *pTabSheetImpressao, *pTabSheetConfigDicom;
  QPushButton *pBotaoOk, *pBotaoCancelar;
  // Ergômetro, Protocolos, Aptidão.
  QComboBox *pComboBoxErgometro, *pComboBoxControlaEsteira, *pComboBoxLubAutomatica, *pComboBoxModeloEsteira;
  TComboBoxSeriais* pComboBoxPortaEsteira;
  QPushButton* pBotaoRestaurarConfiguracoes;
  QCheckBox* pCheckBoxTreinamento;
  QPushButton *pBotaoConfiguraRecuperacao, *pBotaoFCMax, *pBotaoFormulaPredicaoVO2, *pBotaoCooper, *pBotaoAHA;
  QStackedWidget* pNotebookTabelaAptidao;
  // Clinic page.
  TDBLookupComboBox* pDBLookupComboBoxNomeClinica;
  TDBEdit *pDBEditNome, *pDBEditEnderecoClinica, *pDBEditTelefoneClinica;
  QGroupBox* pGroupBoxLogotipo;
  TDBImage* pDBImageClinicaLogotipo;
  QPushButton *pBotaoInserir, *pBotaoDeletar, *pBotaoAlterarLogotipoClinica;
  QLabel* pLabelDimIdeais;
  void AtualizaTituloLogotipo();
  void pBotaoInserirClick();
  void pBotaoDeletarClick();
  void pDBImageClinicaLogotipoDblClick();
  void ExcluiLogotipo();
  // Protocol and stage editor.
  QGroupBox* pGroupBoxTabelaNomesProtocolos;
  TDBGrid *pDBGridNomesProtocolosEsteira, *pDBGridNomesProtocolosBicicleta, *pDBGridProtocoloEsteira;
  TDBGrid *pDBGridProtocoloEsteiraRampa, *pDBGridProtocoloBicicleta, *pDBGridProtocoloBicicletaRampa;
  QLineEdit* pEditProtocoloDefault;
  QPushButton *pBotaoAdicionaProtocolo, *pBotaoApagaProtocolo, *pBotaoAdicionaEstagio, *pBotaoApagaEstagio;
  QPushButton *pBotaoDefineProtocoloDefault, *pBotaoDefaultProtocolos;
  void AtualizaProtocolos();
  void RemoveFiltrosProtocolos();
  // Moves the protocol table to the active protocol of the type shown; true when it is a ramp.
  bool ProtocoloAtivoERampa();
  void DefineProtocoloAtivo(int numero);
  void AtualizaBotoesProtocolo();
  void pBotaoAdicionaProtocoloClick();
  void pBotaoApagaProtocoloClick();
  void pBotaoAdicionaEstagioClick();
  void pBotaoApagaEstagioClick();
  void pBotaoDefineProtocoloDefaultClick();
  void pBotaoDefaultProtocolosClick();
  // Ambiente.
  QCheckBox *pCheckBoxFiltroRede, *pCheckBoxFiltroMuscular;
  QPushButton* pBotaoCalibrarMonitor;
  TRadioGroup* pRadioGroupNroCanais;
  QComboBox* pComboBoxDerivacao[3];
  QCheckBox *pCheckBoxAmpRVisivel, *pCheckBoxNivelSTVisivel, *pCheckBoxNivelPTJVisivel, *pCheckBoxInclSTVisivel;
  QGroupBox* pGroupBoxTela;
  QCheckBox *pCheckBoxMostraBarraDetalhes, *pCheckBoxMostraBarraFerramentas, *pCheckBoxMostraGraficos;
  QCheckBox *pCheckBoxTendenciasVisivel, *pCheckBoxMedidasVisivel, *pCheckBoxMediasVisivel;
  QLineEdit* pMaskEditIncrementoPressao;
  QComboBox *pComboBoxUnidadeVelocidade, *pComboBoxUnidadeAmplitude, *pComboBoxTempoAposY;
  QCheckBox* pCheckBoxPosAutomaticoCampo;
  QLabel* pLabelTempoPosY;
  QCheckBox *pCheckBoxRegistroAutomaticoAtivo, *pCheckBoxRegistroAutomaticoPressao;
  QCheckBox* pCheckBoxPedirConfirmAntesDeMudarFase;
  TRadioGroup *pRadioGroupRegistroAutomatico, *pRadioGroupFrequenciaDaRede;
  // Ambiente Cont.
  QComboBox* pComboBoxCanalGraficos[3];
  QComboBox *pComboBoxPotencia, *pComboBoxIdioma, *pComboBoxVersaoDoEletro;
  QCheckBox *pCheckBoxPararECGAoMinimizar, *pCheckBoxPararInativo;
  QComboBox *pComboBoxTipoAnalisador, *pComboBoxMascara, *pComboBoxIntervaloAnalisador, *pComboBoxVO2VCO2;
  TComboBoxSeriais *pComboBoxPortaSerialAnalisador, *pComboBoxPortaSerialOximetro;
  QCheckBox* pCheckBoxUsarOximetro;
  QComboBox* pComboBoxTipoOximetro;
  // Nomes dos Canais.
  QLineEdit *pEditNomeCanal_12_13Der[13], *pEditNomeCanal_3Der[3], *pEditNome1Derivacao;
  QPushButton *pButtonDefaultNomesCanais_12_13Der, *pButtonDefaultNomesCanais_3Der,
      *pButtonDefaultNomesCanais_1Der;
  // Marcadores.
  QLineEdit* pEditNomeMarcador[3];
  QGroupBox* pGroupBoxMarcador[3];
  QComboBox *pComboBoxMarcadorMaximo, *pComboBoxMarcadorLA;
  TAmostraCor *pShapeCorTelaMarcador[3], *pShapeCorImpressaoMarcador[3];
  TAmostraCor *pShapeCorTelaMVV, *pShapeCorImpressaoMVV, *pShapeCorTelaFCMaxPrev, *pShapeCorImpressaoFCMaxPrev;
  TAmostraCor *pShapeCorTelaCV, *pShapeCorImpressaoCV, *pShapeCorTelaCI, *pShapeCorImpressaoCI;
  TAmostraCor *pDSProgressFCSubMax, *pDSProgressFCMax;
  // Impressão.
  TAmostraCor *pPanelBarraCabecalho, *pPanelBarraBloco, *pShapeFC, *pShapePas, *pShapeST, *pShapeDP;
  QComboBox *pComboBoxEspessura, *pComboBoxTipoRegistroLongo, *pComboBoxEspessuraRegistro;
  QComboBox *pComboBoxVelocidadeImpressaoTrechoRitmo, *pComboBoxEspessuraDaGrade;
  QCheckBox *pCheckBoxRegistroComGrade, *pCheckBoxRegistroColorido, *pCheckBoxImpressaoMedias;
  QCheckBox *pCheckBoxImpressaoOnLine, *bCheckBoxImprimePressaoNoECG;
  TAmostraCor *pPanelCorMinorGrid, *pPanelCorMajorGrid, *pPanelCorTraco[4];
  // DICOM.
  QLineEdit *pEditServidorWorklist, *pEditPortaServidorWorklist, *pEditLocalAEWorklist, *pEditCalledAEWorklist;
  QLineEdit *pEditServidorEnvio, *pEditPortaServidorEnvio, *pEditLocalAEEnvio, *pEditCalledAEEnvio;
  QCheckBox* pCheckBoxApagaArquivos;
  QComboBox* pComboBoxTipoDeImagemDicom;
  QPushButton *pButtonTestarWorklist, *pButtonTestarEnvio;
  QLabel *pLabelOnWorklist, *pLabelOffWorklist, *pLabelOnEnvio, *pLabelOffEnvio;
  void pButtonTestarWorklistClick();
  void pButtonTestarEnvioClick();
  // Shift+F11: the DICOM modality dialog.
  void MostraModalidadeDicom();
  // The current texts of the DICOM page's edits of one server (the echo tests and the send read them).
  struct TServidorDicomEditado {
    QString Servidor, Porta, LocalAE, CalledAE;
  };
  TServidorDicomEditado ServidorDicomEditado(bool envio) const;

  // VO 2000 page: keypad, display and its button.
  QPushButton* pBotaoTeclado[16];  // "0".."9", "A".."F"; Tag = the character's code
  QPlainTextEdit* pMemoExpressao;
  QPushButton* pBotaoDisplay;
  void AtualizaBotaoDisplay();
  void pBotaoDisplayClick();
  void pPageControlConfigChange();
  // A key typed anywhere in the shown dialog, before its control sees it; true when
  // the key is refused (a clinic edit full to its label's width).
  bool FormKeyPress(QObject* destino, const QString& tecla);
  // Formula menus of the Protocolos page.
  QMenu *PopupMenuFCMax, *PopupMenuVO2Max;
  void pBotaoFCMaxClick();
  void pBotaoFormulaPredicaoVO2Click();
  void MenuFCMaxClick(int indice);
  void FormulaVO2MaxClick(int indice);
  // Factory restore; the backup key is the old program's key unless a test moves it.
  QString ChaveBackup = TSettingsStore::ChaveAntiga;
  void pBotaoRestaurarConfiguracoesClick();
  // Impressão page: JPEG quality, report items, title-bar colour buttons.
  QSlider* pTrackBarQualidade;
  QLabel* pLabelQualidadeJPG;
  QPushButton* pBotaoImpressaoDefault;
  QPushButton *pButtonCorFundoTitulosRelatorios, *pButtonCorFonteTitulosRelatorios;
  QPushButton *pButtonCorFundoTitulosOutros, *pButtonCorFonteTitulosOutros;
  void pTrackBarQualidadeChange(int posicao);
  // Marcadores page: font and bar colours of the heart-rate bars.
  QPushButton *pBotaoCorFonteBarraFCSubmax, *pBotaoCorBarraFCSubMax, *pBoatoCorFonteBarraFCMax,
      *pBoatoCorBarraFCMax;
  // Hidden labels whose width bounds the clinic name and address.
  QLabel *pDBTextClinicaNome, *pDBTextClinicaEndereco;
  void pBotaoCalibrarMonitorClick();

 protected:
  void showEvent(QShowEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;
  void done(int resultado) override;

 private:
  void CarregaChave(const TChaveConfiguracao& chave);
  void AceitaOuSubstitui(const TChaveConfiguracao& chave, const QString& texto);
  // An integer key read by its own code: missing or not a number gives the default.
  int LeInteiro(const QString& secao, const QString& chave, int padrao) const;
  void GravaChave(const TChaveConfiguracao& chave);

  void CriaPaginas();
  void CriaPaginaErgometro();
  void CriaPaginaAptidao();
  void CriaPaginaAmbiente();
  void CriaPaginaAmbienteCont();
  void CriaPaginaNomesCanais();
  void CriaPaginaMarcadores();
  void CriaPaginaImpressao();
  void CriaPaginaDicom();
  void CriaVinculos();
  void LigaEventos();
  bool VerificaEntradas();
  void CopiaControles();
  void AposCopia();
  void MostraNomesMarcadores();
  void MostraNomesCanaisRegistroCurto();
  void AjustaErgometroMostrado();
  void MostraAnalisador();
  void EscolheCorDe(TAmostraCor* amostra, bool fonte, bool soSeDiferente = false);
  void CriaPaginaVO2000();
  void CriaControlesAcoes();
  void LigaAcoes();
  void VinculosAcoes();
  // A byte for the VO 2000 through the console's analyzer port.
  void EnviaAnalisador(char byte);
  void PopupFormula(QMenu* menu, int escolhida);
  void EscolheFormula(QMenu* menu, int& escolhida, int indice);
  // False when the typed character would make the clinic edit's text wider than its label.
  bool CabeNaClinica(const QLineEdit* edit, const QLabel* medida, const QString& tecla) const;
  QString Chave_;
  void SecaoDaTelaClick(QCheckBox* marcada);
  void pRadioGroupNroCanaisClick();
  void pComboBoxErgometroChange();
  void pComboBoxControlaEsteiraChange();
  void pComboBoxTipoAnalisadorChange();
  void pComboBoxCanalGraficosChange();
  void NomeCanalChange(QLineEdit* edit, int tag);
  void NomeMarcadorChange(int t);
  QString NomeCanal3DoEdit(int i) const;
  void CriaPaginaUsuario();
  void LigaUsuario();
  // FormShow's steps for the clinic page; OK's post of the clinic row (false: the
  // rule refused it and the dialog stays open).
  void MostraUsuario();
  bool GravaUsuario();
  void CancelaTabelas();
  TDataSource* FonteUsuarios_ = nullptr;
  void CriaPaginaProtocolos();
  void LigaProtocolos();
  // The grids, titles and active-protocol name for the current protocol row.
  void MostraProtocoloAtual(bool nomeAtivo);
  int TipoErgometroMostrado() const;
  TAtomico<int>& ProtocoloAtivoDoTipo();
  TDataSource *FonteProtocolos_ = nullptr, *FonteEstagios_ = nullptr;
  // Leaving a grid posts its row (a new stage row left empty is dropped); Enter posts.
  void pDBGridNomesProtocolosExit(TDBGrid* grade, QWidget* novoFoco);
  void pDBGridProtocoloExit(TDBGrid* grade, QWidget* novoFoco);
  void PostaComEnter(TDataSource* fonte);

  // The edits, button and result labels of one DICOM server's echo test.
  struct TTesteServidorDicom {
    QLineEdit *servidor = nullptr, *porta = nullptr, *local = nullptr, *chamado = nullptr;
    QPushButton* botao = nullptr;
    QLabel *online = nullptr, *offline = nullptr;
  };
  TTesteServidorDicom TesteWorklist_, TesteEnvio_;
  void TestaServidorDicom(const TTesteServidorDicom& teste);
  void LigaDicom();

  std::vector<TVinculoConfiguracao> Vinculos_;
  int ResultadoModal_ = 0;
  int Mostrando_ = 0;  // > 0 while controls are filled from the settings
};

// The one settings object, set by the program entry when it creates it.
extern TpFrmDialogoConfigGerais* pFrmDialogoConfigGerais;
