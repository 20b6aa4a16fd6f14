#include "frmDialogoConfigGerais.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <cmath>

#include "Dialogs.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "frmModuleServerConfig.h"

TpFrmDialogoConfigGerais* pFrmDialogoConfigGerais = nullptr;

namespace {
const char* const NomesCanais13[13] = {"DI", "DII", "DIII", "aVR", "aVL", "aVF", "V1",
                                       "V2", "V3",  "V4",   "V5",  "V6",  "CM5"};
const char* const NomesCanais3[3] = {"CM5", "D2M", "V2M"};
const char* const NomesMarcadores[3] = {"Limiar Anaeróbio", "Ponto de Comp. Resp.", "Esforço Máximo"};

struct Analisador {
  const char* nome;
  int mascara;
};
const Analisador Analisadores[8] = {{"TEEM100", 0},        {"KB1-C", 0},           {"VO-2000", 0},
                                    {"VO-2000 com FR", 0}, {"Metalyzer II", 56},   {"Metasoft BxB", 42},
                                    {"Metasoft MxC", 28},  {"Metasoft Studio", 11}};

int CorPadraoCanalTela(int canal) {
  if (canal <= 2) return 16777215;
  if (canal <= 5) return 65535;
  if (canal <= 8 || canal == 12) return 65280;
  return 16776960;
}

TChaveConfiguracao SoLeitura(TChaveConfiguracao chave) {
  chave.Salva = false;
  return chave;
}

// A COM port number, or -1 for none (what the port boxes give when the system has no port).
TChaveConfiguracao ChavePorta(const QString& secao, const QString& chave, int padrao, TAtomico<int>* campo) {
  return ChaveFaixa(secao, chave, padrao, campo, -1, 256);
}

// A treadmill maximum in thousandths; no bound while no model has given it.
int LimiteMilesimos(float maximo) {
  return maximo > 0 ? static_cast<int>(std::lround(static_cast<double>(maximo) * 1000.0)) : INT_MAX;
}

// Trunc toward zero of a formula rounded half up, never below 0.
int FCMaxArredondada(double valor) { return std::max(0, static_cast<int>(std::trunc(valor + 0.5))); }
}  // namespace

TpFrmDialogoConfigGerais::TpFrmDialogoConfigGerais(QWidget* owner, const QString& chave,
                                                   std::shared_ptr<TTelaMonitor> tela)
    : QDialog(owner) {
  setWindowTitle("Configurações Gerais");
  Chave_ = chave;
  ArquivoRegistro = std::make_unique<TSettingsStore>(chave);
  CalibradorMonitor = new TDVLCalibradorMonitor(this, std::move(tela));
  if (TValoresProporcionaisAAmostragem::Existe())
    TValoresProporcionaisAAmostragem::PegaInstancia()->AlteraTaxaDeAmostragem(TaxaDeAmostragemBase());
  else
    TValoresProporcionaisAAmostragem::CriaInstancia(TaxaDeAmostragemBase());
  CalibradorMonitor->AlteraTaxaDeAmostragem(TaxaDeAmostragemBase());
  // Scales valid from the start, so no reader divides by a zero scale before the load.
  AtualizaCalibracaoMonitor();
  for (const Analisador& a : Analisadores)
    ListaAnalisadores << QString(a.nome).leftJustified(58, ' ') + "=" + QString::number(a.mascara);
  CriaPaginas();
  CriaControlesAcoes();
  CriaVinculos();
  VinculosAcoes();
  LigaEventos();
  LigaAcoes();
  LigaProtocolos();
  LigaUsuario();
  LigaDicom();
  pComboBoxTipoAnalisador->addItems(ListaAnalisadores);
}

TpFrmDialogoConfigGerais::~TpFrmDialogoConfigGerais() {
  if (pFrmDialogoConfigGerais == this) pFrmDialogoConfigGerais = nullptr;
}

std::vector<TChaveConfiguracao> TpFrmDialogoConfigGerais::Chaves() {
  const QString G = "Geral", C = "Cores", M = "Marcadores", R = "Registro", P = "Protocolo", D = "Dicom";
  std::vector<TChaveConfiguracao> t;
  t.push_back(SoLeitura(ChaveInteira(G, "Simulador", 0, &Simulador)));
  t.push_back(ChaveFaixa(G, "QualidadeJPG", 75, &QualidadeJPG, 1, 100));
  t.push_back(SoLeitura(ChaveFaixa(G, "NomeImagem", 0, &NomeImagem, 0, 3)));
  for (int i = 0; i < 13; ++i)
    t.push_back(ChaveTexto(G, QString("Nome Canal %1 13 Derivacoes").arg(i + 1), NomesCanais13[i],
                           &NomeCanal13Derivacoes[i]));
  for (int i = 0; i < 3; ++i)
    t.push_back(ChaveTexto(G, QString("Nome Canal %1 3 Derivacoes").arg(i + 1), NomesCanais3[i],
                           &NomeCanal3Derivacoes[i]));
  t.push_back(ChaveTexto(G, "Nome 1 Derivacao", "CM5", &Nome1Derivacao));
  t.push_back(ChaveFaixa(G, "NumeroCanalFCMedia", 1, &NumeroCanalFCMedia, 0, 12));
  for (int i = 0; i < 3; ++i)
    t.push_back(ChaveTexto(G, QString("Nome Marcador %1").arg(i + 1), NomesMarcadores[i], &NomeMarcador[i]));
  t.push_back(ChaveFaixa(G, "Marcador Maximo", 2, &MarcadorMaximo, 0, 2));
  t.push_back(ChaveFaixa(G, "Marcador LA", 0, &MarcadorLA, 0, 2));
  t.push_back(ChaveFaixa(G, "Tipo Analisador", 7, &TipoAnalisador, 0, 7));
  t.push_back(ChaveFaixa(G, "Intervalo Analisador", 1, &IntervaloAnalisador, 0, 9));
  t.push_back(ChavePorta(G, "Porta Analisador", 4, &PortaAnalisador));
  t.push_back(ChaveBooleana(G, "Utilizar Oximetro", false, &UtilizarOximetro));
  t.push_back(ChaveFaixa(G, "Tipo Oximetro", 0, &TipoOximetro, 0, 2));
  t.push_back(ChavePorta(G, "Porta Oximetro", 5, &PortaOximetro));
  t.push_back(ChaveFaixa(G, "Potencia", 1, &Potencia, 0, 1));
  t.push_back(ChaveBooleana(G, "Usar_ml_por_kg_por_min", true, &Usar_ml_por_kg_por_min));
  for (int i = 0; i < 3; ++i)
    t.push_back(ChaveFaixa(G, QString("Canal Grafico %1").arg(i + 1), -1, &CanalGrafico[i], -1, 12));
  t.push_back(ChaveFaixa(G, "Versao Eletro", 0, &VersaoEletro, 0, 4));
  t.push_back(ChaveInteira(G, "Versao Eletro Atual", 0, &VersaoEletroAtual));
  t.push_back(ChavePorta(G, "Porta Eletro", 1, &PortaEletro));
  t.push_back(ChaveCor(C, "Minor Grid", 12632256, &MinorGrid));
  t.push_back(ChaveCor(C, "Major Grid", 0, &MajorGrid));
  t.push_back(ChaveCor(C, "Primeira Linha", 0, &PrimeiraLinha));
  t.push_back(ChaveCor(C, "Segunda Linha", 16711680, &SegundaLinha));
  t.push_back(ChaveCor(C, "Terceira Linha", 255, &TerceiraLinha));
  t.push_back(ChaveCor(C, "Quarta Linha", 65280, &QuartaLinha));
  t.push_back(ChaveCor(M, "Cor Tela Marcador1", 16711680, &CorTelaMarcador1));
  t.push_back(ChaveCor(M, "Cor Impressao Marcador1", 16711680, &CorImpressaoMarcador1));
  t.push_back(ChaveCor(M, "Cor Tela Marcador2", 65280, &CorTelaMarcador2));
  t.push_back(ChaveCor(M, "Cor Impressao Marcador2", 65280, &CorImpressaoMarcador2));
  t.push_back(ChaveCor(M, "Cor Tela Marcador3", 255, &CorTelaMarcador3));
  t.push_back(ChaveCor(M, "Cor Impressao Marcador3", 255, &CorImpressaoMarcador3));
  t.push_back(ChaveCor(M, "Cor Tela MVV", 16711935, &CorTelaMVV));
  t.push_back(ChaveCor(M, "Cor Impressao MVV", 16711935, &CorImpressaoMVV));
  t.push_back(ChaveCor(M, "Cor Tela FCMaxPrev", 255, &CorTelaFCMaxPrev));
  t.push_back(ChaveCor(M, "Cor Impressao FCMaxPrev", 255, &CorImpressaoFCMaxPrev));
  t.push_back(ChaveCor(M, "Cor Tela CV", 255, &CorTelaCV));
  t.push_back(ChaveCor(M, "Cor Impressao CV", 255, &CorImpressaoCV));
  t.push_back(ChaveCor(M, "Cor Tela CI", 16711680, &CorTelaCI));
  t.push_back(ChaveCor(M, "Cor Impressao CI", 16711680, &CorImpressaoCI));
  t.push_back(ChaveInteira(G, "PrioridadeAplicacao", 3, &PrioridadeAplicacao));
  t.push_back(ChaveInteira(G, "PrioridadeTracado", 7, &PrioridadeTracado));
  t.push_back(ChaveFaixa(G, "IntervaloTimerEletro", 20, &IntervaloTimerEletro, 1, 1000));
  t.push_back(ChaveFaixa(G, "EspessuraBarraApagadora", 10, &EspessuraBarraApagadora, 1, 100));
  t.push_back(ChaveFaixa(G, "EspessuraTracado", 1, &EspessuraTracado, 1, 20));
  t.push_back(ChaveFaixa(G, "EspessuraDaGrade", 2, &EspessuraDaGrade, 1, 20));
  t.push_back(ChaveBooleana(G, "BeepBatimento", false, &BeepBatimento));
  t.push_back(ChaveInteira(G, "FrequenciaRede", 60, &FrequenciaRede));
  t.push_back(ChaveBooleana(G, "FiltroRede", true, &FiltroRede));
  t.push_back(ChaveBooleana(G, "FiltroMuscular", true, &FiltroMuscular));
  t.push_back(ChaveBooleana(G, "RegistroColorido", true, &RegistroColorido));
  t.push_back(ChaveBooleana(G, "RegistroComGrade", true, &RegistroComGrade));
  t.push_back(ChaveBooleana(G, "PararECGAoMinimizar", false, &PararECGAoMinimizar));
  t.push_back(ChaveBooleana(G, "PararInativo", true, &PararInativo));
  t.push_back(ChaveBooleana(G, "ConfirmarMudancaFase", true, &ConfirmarMudancaFase));
  t.push_back(ChaveBooleana(G, "MostrarBarraDeDetalhes", true, &MostrarBarraDeDetalhes));
  t.push_back(ChaveBooleana(G, "MostrarBarraDeFerramentas", true, &MostrarBarraDeFerramentas));
  t.push_back(ChaveBooleana(G, "TelaGraficosVisivel", true, &TelaGraficosVisivel));
  t.push_back(ChaveBooleana(G, "SecaoMedidasVisivel", true, &SecaoMedidasVisivel));
  t.push_back(ChaveBooleana(G, "SecaoMediasVisivel", false, &SecaoMediasVisivel));
  t.push_back(ChaveBooleana(G, "SecaoTendenciasVisivel", false, &SecaoTendenciasVisivel));
  TChaveConfiguracao derivacoes = ChaveInteira(G, "NumeroDerivacoes", 13, &NumeroDerivacoes);
  derivacoes.Permitidos = {1, 3, 12, 13};
  t.push_back(derivacoes);
  t.push_back(ChaveFaixa(G, "IncrementoDaPressao", 5, &IncrementoDaPressao, 0, 99));
  t.push_back(ChaveBooleana(R, "RegistroAutomaticoAtivo", true, &RegistroAutomaticoAtivo));
  t.push_back(ChaveBooleana(R, "RegistroAutomaticoPressaoAtivo", true, &RegistroAutomaticoPressaoAtivo));
  t.push_back(ChaveBooleana(R, "RegistroAutomaticoCurto", true,
                            TAcessorInteiro{[this] { return TipoRegistroAutomatico == 0 ? 1 : 0; },
                                            [this](int curto) { TipoRegistroAutomatico = curto ? 0 : 1; }}));
  t.push_back(ChaveBooleana(R, "ImpressaoOnLine", true, &ImpressaoOnLine));
  t.push_back(ChaveFaixa(R, "NumeroCanalRitmo", 1, &NumeroCanalRitmo, 0, 12));
  const int curtos[3] = {1, 5, 8};
  for (int i = 0; i < 3; ++i)
    t.push_back(
        ChaveFaixa(R, QString("RegistroCurtoCanal%1").arg(i), curtos[i], &RegistroCurtoCanal[i], 0, 12));
  t.push_back(ChaveFaixa("MedidasEmTela", "Medida0", 0, &Medida[0], 0, 3));
  t.push_back(ChaveFaixa("MedidasEmTela", "Medida1", 1, &Medida[1], 0, 3));
  t.push_back(ChaveBooleana("Medidas", "PosAutomaticoCampoMedidas", true, &PosAutomaticoCampoMedidas));
  t.push_back(ChaveFaixa("Medidas", "TempoAposY_MedidaST", 2, &TempoAposY_MedidaST, 0, 2));
  t.push_back(ChaveCor(C, "CorDoFundoDoEletro", 0, &CorDoFundoDoEletro));
  t.push_back(ChaveCor(C, "FundoGraficoFC", 0, &FundoGraficoFC));
  t.push_back(ChaveCor(C, "FundoGraficoST", 0, &FundoGraficoST));
  t.push_back(ChaveCor(C, "FundoGraficoPA", 0, &FundoGraficoPA));
  t.push_back(ChaveCor(C, "GridMaiorFC", 12632256, &GridMaiorFC));
  t.push_back(ChaveCor(C, "GridMaiorST", 12632256, &GridMaiorST));
  t.push_back(ChaveCor(C, "GridMaiorPA", 12632256, &GridMaiorPA));
  t.push_back(ChaveCor(C, "GridMenorFC", 8421504, &GridMenorFC));
  t.push_back(ChaveCor(C, "GridMenorST", 8421504, &GridMenorST));
  t.push_back(ChaveCor(C, "GridMenorPA", 8421504, &GridMenorPA));
  t.push_back(ChaveCor(C, "TracoTelaFC", 65535, &TracoTelaFC));
  t.push_back(ChaveCor(C, "TracoTelaST", 255, &TracoTelaST));
  t.push_back(ChaveCor(C, "TracoTelaPA", 16776960, &TracoTelaPA));
  t.push_back(ChaveCor(C, "TracoPapelFC", 255, &TracoPapelFC));
  t.push_back(ChaveCor(C, "TracoPapelST", 32768, &TracoPapelST));
  t.push_back(ChaveCor(C, "TracoPapelPA", 16711680, &TracoPapelPA));
  t.push_back(ChaveCor(C, "TracoPapelDP", 16711935, &TracoPapelDP));
  t.push_back(ChaveFaixa(G, "EspessuraTracoFC", 2, &EspessuraTracoFC, 1, 20));
  t.push_back(ChaveFaixa(G, "EspessuraTracoST", 2, &EspessuraTracoST, 1, 20));
  t.push_back(ChaveFaixa(G, "EspessuraTracoPA", 2, &EspessuraTracoPA, 1, 20));
  t.push_back(ChaveFaixa(G, "EspessuraTracoPapel", 10, &EspessuraTracoPapel, 1, 20));
  t.push_back(ChaveBooleana(R, "ImpressaoMedias", true, &ImpressaoMedias));
  t.push_back(ChaveBooleana(R, "ImprimePressaoNoECG", true, &ImprimePressaoNoECG));
  t.push_back(ChaveFaixa(R, "TipoRegistroLongo", 0, &TipoRegistroLongo, 0, 1));
  for (int i = 0; i < 13; ++i) {
    t.push_back(ChaveCor(C, QString("CanalTela%1").arg(i), CorPadraoCanalTela(i), &CanalTela[i]));
    t.push_back(ChaveCor(C, QString("CanalPapel%1").arg(i), 0, &CanalPapel[i]));
  }
  t.push_back(ChaveCor(C, "BarraTitulo", 12632256, &BarraTitulo));
  t.push_back(ChaveCor(C, "FonteBarraTitulo", 0, &FonteBarraTitulo));
  t.push_back(ChaveCor(C, "BarraTituloBloco", 12632256, &BarraTituloBloco));
  t.push_back(ChaveCor(C, "FonteBarraTituloBloco", 0, &FonteBarraTituloBloco));
  t.push_back(ChaveFaixa("Ergometro", "TipoErgometro", 0, &TipoErgometro, 0, 1));
  // A treadmill port that is not a port number is one that cannot be opened, never COM1.
  TChaveConfiguracao portaEsteira = ChavePorta("Ergometro", "PortaSerial", 1, &PortaSerial);
  portaEsteira.Invalido = "0";
  t.push_back(portaEsteira);
  t.push_back(ChaveFaixa("Ergometro", "Modelo", 9, &Modelo, 0, 10));
  t.push_back(ChaveBooleana("Ergometro", "ControleAutomatico", true, &ControleAutomatico));
  t.push_back(ChaveBooleana("Ergometro", "LubrificacaoAutomatica", false, &LubrificacaoAutomatica));
  t.push_back(ChaveBooleana(P, "UtilizarTreinamento", false, &UtilizarTreinamento));
  t.push_back(ChaveBooleana(P, "RecuperacaoFixa", true, &RecuperacaoFixa));
  t.push_back(ChaveFaixaMilesimos(P, "VelocRecuperacao", 3000, &VelocRecuperacao, 0,
                                  LimiteMilesimos(VelocidadeMaximaEsteira)));
  t.push_back(ChaveFaixaMilesimos(P, "InclRecuperacao", 0, &InclRecuperacao, 0,
                                  LimiteMilesimos(InclinacaoMaximaEsteira)));
  t.push_back(ChaveFaixaMilesimos(P, "PercVelocRecuperacao", 40000, &PercVelocRecuperacao, 0, 100000));
  t.push_back(ChaveFaixaMilesimos(P, "PercInclRecuperacao", 0, &PercInclRecuperacao, 0, 100000));
  t.push_back(ChaveFaixaMilesimos(P, "CargaRecuperacao", 0, &CargaRecuperacao, 0, 1000000));
  t.push_back(ChaveFaixaMilesimos(P, "PercCargaRecuperacao", 0, &PercCargaRecuperacao, 0, 100000));
  t.push_back(ChaveFaixa(P, "TempoEntreRegistrosRecuperacao", 2, &TempoEntreRegistrosRecuperacao, 1, 9));
  t.push_back(ChaveInteira(P, "ProtocoloAtivoEsteira", -1, &ProtocoloAtivoEsteira));
  t.push_back(ChaveInteira(P, "ProtocoloAtivoBicicleta", -1, &ProtocoloAtivoBicicleta));
  t.push_back(ChaveInteira("Usuario", "UsuarioAtivo", 1, &UsuarioAtivo));
  t.push_back(ChaveFaixa("Aptidao", "TabelaAtiva", 0, &TabelaAtiva, 0, 1));
  t.push_back(ChaveFaixa("Unidades", "UnidadeVelocidade", 0, &UnidadeVelocidade, 0, 1));
  t.push_back(ChaveFaixa("Unidades", "UnidadeAmplitude", 0, &UnidadeAmplitude, 0, 1));
  t.push_back(ChaveCor("ProgressoFC", "CorFonteBarraFCSubMax", 0, &CorFonteBarraFCSubMax));
  t.push_back(ChaveCor("ProgressoFC", "CorBarraFCSubMax", 65280, &CorBarraFCSubMax));
  t.push_back(ChaveCor("ProgressoFC", "CorFonteBarraFCMax", 16777215, &CorFonteBarraFCMax));
  t.push_back(ChaveCor("ProgressoFC", "CorBarraFCMax", 255, &CorBarraFCMax));
  t.push_back(ChaveFaixa(G, "CursorMedidas", 0, &CursorMedidas, 0, 5));
  t.push_back(ChaveFaixa(G, "CursorMedidasRitmo", 0, &CursorMedidasRitmo, 0, 5));
  t.push_back(ChaveFaixa(G, "MetodoImpressaoTrechoRitmo", 0, &MetodoImpressaoTrechoRitmo, 0, 1));
  t.push_back(SoLeitura(ChaveInteira(G, "GravarRR", 0, &GravarRR)));
  t.push_back(ChaveFaixa(G, "FormulaFCMax", 0, &FormulaFCMax, 0, 8));
  t.push_back(ChaveInteira(G, "FormulaVO2MaxPrevisto", 0, &FormulaVO2MaxPrevisto));
  t.push_back(SoLeitura(ChaveMilesimos(G, "TermoVO2MaxAAConstante", 53394, &TermoVO2MaxAAConstante)));
  t.push_back(SoLeitura(ChaveMilesimos(G, "TermoVO2MaxAASexo", -8140, &TermoVO2MaxAASexo)));
  t.push_back(SoLeitura(ChaveMilesimos(G, "TermoVO2MaxAAIdade", -253, &TermoVO2MaxAAIdade)));
  t.push_back(SoLeitura(ChaveMilesimos(G, "TermoVO2MaxAAIMC", -424, &TermoVO2MaxAAIMC)));
  t.push_back(
      SoLeitura(ChaveMilesimos(G, "TermoVO2MaxAAAtividadeFisica", 6781, &TermoVO2MaxAAAtividadeFisica)));
  t.push_back(ChaveFaixa(
      G, "TipoCalibracao", Automatica,
      TAcessorInteiro{[this] { return static_cast<int>(CalibradorMonitor->PegaTipoCalibracao()); },
                      [this](int tipo) {
                        CalibradorMonitor->AlteraTipoCalibracao(static_cast<TEnumTipoCalibracao>(tipo));
                      }},
      Automatica, Manual));
  t.push_back(
      ChaveInteira(G, "CalibracaoMonitorLargura", 0,
                   TAcessorInteiro{[this] { return CalibradorMonitor->PegaCalibracaoLargura(); },
                                   [this](int mm) { CalibradorMonitor->AlteraCalibracaoLargura(mm); }}));
  t.push_back(
      ChaveInteira(G, "CalibracaoMonitorAltura", 0,
                   TAcessorInteiro{[this] { return CalibradorMonitor->PegaCalibracaoAltura(); },
                                   [this](int mm) { CalibradorMonitor->AlteraCalibracaoAltura(mm); }}));
  t.push_back(ChaveFaixa(P, "FormulaVO2Rampa", 0, &FormulaVO2Rampa, 0, 3));
  t.push_back(ChaveMilesimos(P, "FatorCorrecaoRampa1", 1000, &FatorCorrecaoRampa1));
  t.push_back(ChaveMilesimos(P, "FatorCorrecaoRampa2", 0, &FatorCorrecaoRampa2));
  t.push_back(ChaveTexto(D, "ServidorWorklist", "", &ServidorWorklist));
  t.push_back(ChaveTexto(D, "ServidorEnvio", "", &ServidorEnvio));
  t.push_back(ChaveTexto(D, "PortaServidorWorklist", "", &PortaServidorWorklist));
  t.push_back(ChaveTexto(D, "PortaServidorEnvio", "", &PortaServidorEnvio));
  t.push_back(ChaveTexto(D, "LocalAEWorklist", "", &LocalAEWorklist));
  t.push_back(ChaveTexto(D, "LocalAEEnvio", "", &LocalAEEnvio));
  t.push_back(ChaveTexto(D, "CalledAEWorklist", "", &CalledAEWorklist));
  t.push_back(ChaveTexto(D, "CalledAEEnvio", "", &CalledAEEnvio));
  t.push_back(ChaveBooleana(D, "ApagaArquivosEnvio", true, &ApagaArquivosEnvio));
  t.push_back(ChaveFaixa(D, "Encapsulamento", 0, &Encapsulamento, 0, 1));
  t.push_back(ChaveBooleana(D, "AssociarWorklist", true, &AssociarWorklist));
  t.emplace_back(D, "DCM_MODALITY", TTipoChave::Texto8, "ECG", &DCM_MODALITY);
  return t;
}

const QList<TChaveDireta>& TpFrmDialogoConfigGerais::ChavesDiretas() {
  using enum TTipoChave;
  static const QList<TChaveDireta> chaves = {
      {"Laudo", "WindowState", Inteiro, 1},
      {"Laudo", "Top", Inteiro, 200},
      {"Laudo", "Left", Inteiro, 8},
      {"Laudo", "Width", Inteiro, 1010},
      {"Laudo", "Height", Inteiro, 250},
      {"Geral", "PosH", Inteiro, -3},
      {"Geral", "PosV", Inteiro, -3},
      {"Geral", "ExameNumeroSequencial", Inteiro, 1},
      {"Impressao", "Dados", Booleano, 1},
      {"Impressao", "Anamnese", Booleano, 1},
      {"Impressao", "ResumoResultados", Booleano, 1},
      {"Impressao", "ResPrevAval", Booleano, 1},
      {"Impressao", "ComportamentoPressao", Booleano, 0},
      {"Impressao", "Calculos", Booleano, 0},
      {"Impressao", "ValoresMarcadores", Booleano, 0},
      {"Impressao", "Calorimetria", Booleano, 0},
      {"Impressao", "IndiceVagalCardiaco", Booleano, 0},
      {"Impressao", "TabelaDadosMetabolicos", Booleano, 1},
      {"Impressao", "Registros", Booleano, 0},
      {"Impressao", "TabelaRegistros", Booleano, 1},
      {"Impressao", "TabelaPressao", Booleano, 0},
      {"Impressao", "Laudo", Booleano, 1},
      {"Impressao", "Graficos", Booleano, 1},
      {"Impressao", "GraficosMetabolicos", Booleano, 1},
      {"Impressao", "GraficoMetabolicoGrande", Booleano, 1},
      {"Impressao", "MarcadoresNosGraficos", Booleano, 0},
      {"Impressao", "ProgramaCondFisico", Booleano, 0},
      {"Impressao", "TodoRitmo", Booleano, 0},
      {"Impressao", "TrechoRitmo", Booleano, 0},
      {"Impressao", "RegistrosRitmo", Booleano, 0},
      {"Impressao", "ExameCompleto", Booleano, 0},
  };
  return chaves;
}

void TpFrmDialogoConfigGerais::CarregaChave(const TChaveConfiguracao& chave) {
  if (!ArquivoRegistro->ValorExiste(chave.Secao, chave.Chave)) {
    chave.DefineDoTexto(chave.Padrao);
    return;
  }
  AceitaOuSubstitui(chave, ArquivoRegistro->ReadString(chave.Secao, chave.Chave));
}

// A text that is not a valid value of the key gives way to the key's replacement, with a
// warning line that names the key and the text.
void TpFrmDialogoConfigGerais::AceitaOuSubstitui(const TChaveConfiguracao& chave, const QString& texto) {
  const auto leitura = chave.DefineDoTexto(texto);
  if (leitura == TChaveConfiguracao::Leitura::Aceita) return;
  const QString substituto = chave.Invalido.isEmpty() ? chave.Padrao : chave.Invalido;
  qWarning().noquote() << QString("Configuração %1\\%2 = \"%3\" %4; usado o valor %5")
                              .arg(chave.Secao, chave.Chave, texto,
                                   QString(leitura == TChaveConfiguracao::Leitura::ForaDaFaixa
                                               ? "fora da faixa"
                                               : "não numérica"),
                                   substituto);
  chave.DefineDoTexto(substituto);
}

void TpFrmDialogoConfigGerais::ConfereRecuperacaoNoModelo() {
  for (const TChaveConfiguracao& chave : Chaves())
    if (chave.Chave == "VelocRecuperacao" || chave.Chave == "InclRecuperacao")
      AceitaOuSubstitui(chave, chave.TextoDoCampo());
}

int TpFrmDialogoConfigGerais::LeInteiro(const QString& secao, const QString& chave, int padrao) const {
  if (!ArquivoRegistro->ValorExiste(secao, chave)) return padrao;
  bool ok = false;
  const int valor = ArquivoRegistro->ReadString(secao, chave).trimmed().toInt(&ok);
  return ok ? valor : padrao;
}

void TpFrmDialogoConfigGerais::GravaChave(const TChaveConfiguracao& chave) {
  ArquivoRegistro->WriteString(chave.Secao, chave.Chave, chave.TextoDoCampo());
}

void TpFrmDialogoConfigGerais::CarregaConfiguracoes() {
  if (LeInteiro("Geral", "Versao Eletro Atual", 0) == 0)
    ArquivoRegistro->WriteInteger("Geral", "Versao Eletro", 0);
  Idioma = 0;
  for (const TChaveConfiguracao& chave : Chaves()) CarregaChave(chave);
  if (pFrmModuleServerConfig) pFrmModuleServerConfig->pCheckBoxAssociarWorklist->setChecked(AssociarWorklist);

  IdMascaraDefault = PegaMascaraDefault(TipoAnalisador);
  CarregaEspacoMorto(IdMascaraDefault);
  for (int i = 0; i < 3; ++i) CanalGraficoEscolhido[i] = CanalGrafico[i];
  AjustaTipoEletro(VersaoEletro);
  if (BaseDeDados) BaseDeDados->DefineContadorExames(LeInteiro("Geral", "ExameNumeroSequencial", 1));
  NumeroDerivacoesEscolhido = NumeroDerivacoes;
  if (NumeroDerivacoes == 13 && NumeroCanalRitmo != 12) {
    NumeroCanalRitmo = 12;
    NumeroCanalFCMedia = 12;
  }
  if (BaseDeDados) {
    BaseDeDados->DefineErgometro(TipoErgometro == 1 ? "Bicicleta" : "Esteira");
    if (TipoErgometro != 0)
      ProtocoloAtivoBicicleta = BaseDeDados->DefineProtocoloAtivo(1, ProtocoloAtivoBicicleta);
    else
      ProtocoloAtivoEsteira = BaseDeDados->DefineProtocoloAtivo(0, ProtocoloAtivoEsteira);
    BaseDeDados->DefineProtocolosAtivos(ProtocoloAtivoEsteira, ProtocoloAtivoBicicleta);
    BaseDeDados->DefineNumeroDerivacoes(NumeroDerivacoes);
  }
  AlteracoesPendentes = false;

  if ((CanalGrafico[0] == -1 || CanalGrafico[1] == -1 || CanalGrafico[2] == -1) && NumeroDerivacoes != 1) {
    const int n = NumeroDerivacoes;
    const int padrao[3] = {n == 3 ? 0 : 1, n == 3 ? 1 : 7, n == 3 ? 6 : (n == 12 ? 10 : 12)};
    for (int i = 0; i < 3; ++i) CanalGrafico[i] = CanalGraficoEscolhido[i] = padrao[i];
  }

  CalibradorMonitor->AlteraTaxaDeAmostragem(
      TValoresProporcionaisAAmostragem::PegaInstancia()->PegaTaxaDeAmostragem());
  if (CalibradorMonitor->PegaTipoCalibracao() == Manual && CalibradorMonitor->PegaCalibracaoLargura() > 0 &&
      CalibradorMonitor->PegaCalibracaoAltura() > 0)
    CalibradorMonitor->AplicaCalibracaoManual();
  AtualizaCalibracaoMonitor();
  MostraControles();
}

void TpFrmDialogoConfigGerais::SalvaConfiguracoes() {
  if (BaseDeDados)
    if (const auto usuario = BaseDeDados->NumeroUsuarioAtual()) UsuarioAtivo = *usuario;
  for (const TChaveConfiguracao& chave : Chaves()) {
    if (!chave.Salva) continue;
    GravaChave(chave);
    // Only the current analyzer's default mask, right after its interval.
    if (chave.Chave == "Intervalo Analisador" && TipoAnalisador >= 0 &&
        TipoAnalisador < ListaAnalisadores.size())
      ArquivoRegistro->WriteInteger("MascarasDefault",
                                    ListaAnalisadores[TipoAnalisador].section('=', 0, 0).trimmed(),
                                    IdMascaraDefault);
  }
  AlteracoesPendentes = false;
}

void TpFrmDialogoConfigGerais::VerificaAlteracoes() {
  if (AlteracoesPendentes &&
      MostraMensagem("As configurações foram alteradas.\n\nDeseja salvar as alterações?", "Atenção", MB_YESNO,
                     IconeDialogo::Nenhum, IDNO) == IDYES)
    SalvaConfiguracoes();
  AlteracoesPendentes = false;
}

void TpFrmDialogoConfigGerais::LePosicao() {
  PosH = LeInteiro("Geral", "PosH", -3);
  PosV = LeInteiro("Geral", "PosV", -3);
}

void TpFrmDialogoConfigGerais::GravaPosicao() {
  ArquivoRegistro->WriteInteger("Geral", "PosH", PosH);
  ArquivoRegistro->WriteInteger("Geral", "PosV", PosV);
}

void TpFrmDialogoConfigGerais::AjustaTipoEletro(int tipo) {
  const bool dezesseisBits = tipo == 2 || tipo == 3;
  Amplitude1mV = dezesseisBits ? 384.0f : 200.0f;
  ValorMaximoAmostra = dezesseisBits ? 32767 : 2047;
  ValorAmostraVazia = dezesseisBits ? 32767 : 10000;
  TValoresProporcionaisAAmostragem::PegaInstancia()->AlteraTaxaDeAmostragem(tipo == 5 ? 300 : 600);
  AtualizaCalibracaoMonitor();
}

void TpFrmDialogoConfigGerais::AtualizaCalibracaoMonitor() {
  CalibradorMonitor->AlteraTaxaDeAmostragem(
      TValoresProporcionaisAAmostragem::PegaInstancia()->PegaTaxaDeAmostragem());
  CalibradorMonitor->AlteraAmplitude1mV(static_cast<int>(Amplitude1mV));
  TaxaAmplitudeVideo_Amostra = CalibradorMonitor->PegaTaxaAmplitudeVideo_Amostra();
  EscalaDeDescarte = CalibradorMonitor->PegaEscalaDeDescarte();
  LinhaDeBase = CalibradorMonitor->PegaLinhaDeBase();
  PxPorCm_Altura = CalibradorMonitor->PegaPxPorCm_Altura();
  PxPorCm_Largura = CalibradorMonitor->PegaPxPorCm_Largura();
}

float TpFrmDialogoConfigGerais::CalculaEscalaDeDescarte(float velocidade) const {
  if (!(velocidade > 0)) throw std::invalid_argument("velocidade de tela deve ser positiva");
  const double taxa = TValoresProporcionaisAAmostragem::PegaInstancia()->PegaTaxaDeAmostragem();
  return static_cast<float>(taxa / (velocidade * 0.04) / (PxPorCm_Largura * 2.5));
}

void TpFrmDialogoConfigGerais::AlteraVelocidadeTela(float velocidade) {
  AtualizaCalibracaoMonitor();
  EscalaDeDescarte = CalculaEscalaDeDescarte(velocidade);
}

int TpFrmDialogoConfigGerais::CalculaFCMaxPrevista(int idade) const {
  switch (static_cast<int>(FormulaFCMax)) {
    case 1:
      return FCMaxArredondada(205.8 - 0.685 * idade);
    case 2:
      return FCMaxArredondada(211 - 0.8 * idade);
    case 3:
    case 5:
      return FCMaxArredondada(207 - 0.7 * idade);
    case 4:
      return FCMaxArredondada(208 - 0.7 * idade);
    case 6:
      return FCMaxArredondada(208.75 - 0.73 * idade);
    case 7:
      return FCMaxArredondada(202 - 0.72 * idade);
    case 8:
      return FCMaxArredondada(200 - 0.687 * idade);
    default:
      return std::max(0, 220 - idade);
  }
}

int TpFrmDialogoConfigGerais::PegaMascaraDefault(int tipoAnalisador) const {
  if (tipoAnalisador < 0 || tipoAnalisador >= ListaAnalisadores.size()) return -1;
  const QString entrada = ListaAnalisadores[tipoAnalisador];
  bool ok = false;
  const int padrao = entrada.section('=', 1).trimmed().toInt(&ok);
  if (!ok) return -1;
  const QString chave = entrada.section('=', 0, 0).trimmed();
  if (!ArquivoRegistro->ValorExiste("MascarasDefault", chave)) return padrao;
  const int valor = ArquivoRegistro->ReadString("MascarasDefault", chave).trimmed().toInt(&ok);
  return ok ? valor : -1;
}

void TpFrmDialogoConfigGerais::CarregaEspacoMorto(int idMascara) {
  EspacoMorto = 0.0f;
  if (idMascara <= 0 || !BaseDeDados) return;
  if (const auto mililitros = BaseDeDados->EspacoMortoDaMascara(idMascara))
    EspacoMorto = static_cast<float>((*mililitros + 45) * 0.001);
}
