#include "EntradaVoran.h"

#include <sched.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QScreen>
#include <QTimer>
#include <memory>
#include <vector>

#include "ConsoleConfiguracao.h"
#include "FrmCentralDeImpressao.h"
#include "ImpressaoOnLine.h"
#include "PaginacaoRegistros.h"
#include "BibliotecasRelatorio.h"
#include "frmRelatorio.h"
#include "CommonFolders.h"
#include "DataModuleTolvex.h"
#include "EnvioDicomConsole.h"
#include "JanelasEsteira.h"
#include "JanelasTracado.h"
#include "LaudoConsole.h"
#include "NavegacaoRevisao.h"
#include "Dialogs.h"
#include "EntradaPrograma.h"
#include "Impressoras.h"
#include "ServicosJanelas.h"
#include "TDBEdit.h"
#include "ImpressaoRevisaoCentral.h"
#include "ServicosRevisao.h"
#include "SinaisTermino.h"
#include "TrabalhoSaida.h"
#include "TInstanciaUnica.h"
#include "TransferenciaExame.h"
#include "frmConfirmacao.h"
#include "frmNota.h"
#include "frmProgresso.h"
#include "frmGraficos.h"
#include "frmImpressao.h"
#include "frmInclinacaoVExVCO2.h"
#include "frmResultados.h"
#include "frmTabela.h"
#include "TRitmo.h"
#include "frmAnamnese.h"
#include "frmDialogoConfigGerais.h"
#include "frmPaciente.h"
#include "frmModuleServerConfig.h"
#include "frmParametrosRampa.h"
#include "frmRecuperacao.h"
#include "PrioridadeProcesso.h"
#include "ProtocoloRampaConsole.h"
#include "frmSobreTolvex.h"
#include "main.h"

namespace {
// Keeps the GUI thread (and the threads it starts) on the first processor while the program runs.
class TAfinidadeProcessador {
 public:
  TAfinidadeProcessador() {
    anterior_ok_ = sched_getaffinity(0, sizeof anterior_, &anterior_) == 0;
    cpu_set_t primeiro;
    CPU_ZERO(&primeiro);
    CPU_SET(0, &primeiro);
    sched_setaffinity(0, sizeof primeiro, &primeiro);
  }
  ~TAfinidadeProcessador() {
    if (anterior_ok_) sched_setaffinity(0, sizeof anterior_, &anterior_);
  }

 private:
  cpu_set_t anterior_{};
  bool anterior_ok_ = false;
};
int Executa(const OpcoesEntradaVoran& opcoes) {
  QApplication::setApplicationDisplayName("Voran");
  const bool sairAoFechar = QApplication::quitOnLastWindowClosed();
  QApplication::setQuitOnLastWindowClosed(false);
  struct Restaura {
    bool valor;
    ~Restaura() { QApplication::setQuitOnLastWindowClosed(valor); }
  } restaura{sairAoFechar};
  // The report editor and the progress forms are kept on top; no modal window opens under them.
  const TModaisAcimaDoTopo modaisAcimaDoTopo;
  // Every window's buttons take the keys by one rule (mnemonic and Enter), whatever fields it has.
  BotoesTomamOFoco();

  // Without a private folder there is no safe place for the lock: the program runs unguarded.
  const QString privada = PastaPrivada(PastaTemporaria() + "/");
  TInstanciaUnica instancia(privada);
  if (!privada.isEmpty() && !instancia.Adquire(opcoes.EsperaInstanciaMs)) return 0;

  // SIGTERM, SIGINT and SIGHUP close the main window through its own close path; before it
  // exists they end the dialogs of the start (those that open later too) and it ends with 0.
  TpJanelaMonitorECG* janelaPrincipal = nullptr;
  bool terminar = false;
  TSinaisTermino sinais([&janelaPrincipal, &terminar] {
    if (janelaPrincipal) return janelaPrincipal->EncerraPorSinal();
    terminar = true;
  });

  TpDataModuleTolvex dm;
  TpFrmDialogoConfigGerais config;
  pFrmDialogoConfigGerais = &config;
  config.BaseDeDados = &dm;
  dm.GravaExameNumeroSequencial = [&config](int numero) {
    if (config.ArquivoRegistro) config.ArquivoRegistro->WriteInteger("Geral", "ExameNumeroSequencial", numero);
  };
  // A signal may end the start inside a wait, before its handler has run.
  if (!dm.IniciaBaseDeDados()) return TSinaisTermino::Pedido() ? 0 : CodigoSaidaSemBase;

  const QScreen* tela = QGuiApplication::primaryScreen();
  if (tela && tela->geometry().width() < 1024)
    MostraMensagem("O Voran foi feito para ser executado na resolução mínima de 1024x768 e High Color.\n"
                   "Favor alterar as configurações de vídeo.",
                   "Voran", MB_OK);

  // The splash stays up while the forms of the run are created.
  auto splash = std::make_unique<TpFrmSplashTolvex>();
  pFrmSplashTolvex = splash.get();  // a progress form shown meanwhile sits on it
  splash->show();
  splash->repaint();

  // The review dialogs the console uses; the note, ramp and recovery dialogs live for the whole run.
  TpFrmNota nota;
  TpFrmProtocoloRampa rampa;
  TpFrmRecuperacao recuperacao;
  TJanelasConsole& janelas = JanelasConsole();
  // A stand-in registered before the start (a test's) is kept.
  if (!janelas.ProtocoloRampa)
    janelas.ProtocoloRampa = [&rampa](QWidget*, TParametrosRampa& p) { return MostraProtocoloRampa(rampa, p); };
  janelas.ConfirmaMudancaFase = [](QWidget* dono) {
    TpFrmConfirmacao confirmacao(dono);
    return confirmacao.exec() == QDialog::Accepted;
  };
  // Modal as exec() shows it, without a loop of its own: a job whose event point opened it goes on.
  janelas.Nota = [&nota](QWidget*, const QString& texto, std::function<void(const QString&)> confirmada) {
    if (nota.isVisible()) return;
    nota.pEditNota->setText(texto);
    QObject::connect(
        &nota, &QDialog::finished, &nota,
        [&nota, confirmada = std::move(confirmada)](int resultado) {
          if (resultado == QDialog::Accepted) confirmada(nota.pEditNota->text());
        },
        Qt::SingleShotConnection);
    nota.setWindowModality(Qt::ApplicationModal);
    nota.show();
  };
  janelas.Calculos = [&dm](QWidget*) {
    TpFrmCalculos calculos(dm);
    calculos.pPageControl->setCurrentIndex(0);
    calculos.exec();
  };
  janelas.Tabelas = [&dm](QWidget*) {
    TpFrmTabela tabela(dm);
    tabela.pPageControl->setCurrentIndex(0);
    tabela.exec();
  };
  janelas.GraficosResultado = [&dm](QWidget*) {
    TpFrmGraficos graficos(dm);
    graficos.MontaGraficos();
    graficos.exec();
  };
  janelas.InclinacaoVExVCO2 = [&dm](QWidget* dono) {
    auto* principal = dynamic_cast<TpJanelaMonitorECG*>(dono);
    TpFrmInclinacaoVExVCO2 inclinacao(dm, principal ? principal->ModoDoExame() : 0);
    if (principal) inclinacao.HabilitaGravar = [principal] { principal->HabilitaSalvar(); };
    inclinacao.exec();
  };
  // The hidden recomputation of the results: no window is shown.
  janelas.CalculaIndicesDerivados = [&dm] {
    TpFrmCalculos calculos(dm);
    calculos.CalculaIndicesDerivados(true);
  };
  RegistraJanelasTracado(janelas);
  janelas.NavegaRevisao = [](QWidget* dono, int codigo) { NavegaRevisao(dono, codigo); };
  ServicosRevisao().Laudo = [](QWidget* dono) {
    if (JanelasConsole().Laudo) JanelasConsole().Laudo(dono);
  };
  // The patient window decides what the console does next (its modal result).
  // A stand-in registered before the start (a test's) is kept.
  if (!janelas.NovoPaciente)
    janelas.NovoPaciente = [](QWidget* dono, bool permiteNovoExame) {
      TpFrmPaciente paciente(dono);
      paciente.PermiteNovoExame = permiteNovoExame;
      return paciente.NovoPaciente();
    };
  if (!janelas.AbrirExame)
    janelas.AbrirExame = [](QWidget* dono, bool permiteNovoExame) {
      TpFrmPaciente paciente(dono);
      paciente.PermiteNovoExame = permiteNovoExame;
      return paciente.AbrirExame();
    };
  // The anamnesis opens on the exam data with the weight focused; a new exam leaves through OK only
  // (or a termination signal that OK's checks refuse, and then no exam is kept).
  if (!janelas.Anamnese)
    janelas.Anamnese = [](QWidget* dono, bool novoExame) {
      TpFrmAnamnese anamnese;
      auto* principal = qobject_cast<TpJanelaMonitorECG*>(dono);
      const int modo = principal ? principal->ModoDoExame() : 0;
      anamnese.ModoAquisicao = modo == 0 || modo == 10;
      anamnese.pPageControl->setCurrentWidget(anamnese.pTabSheetDados);
      anamnese.pBotaoCancelar->setEnabled(!novoExame);
      anamnese.pEditPeso->setFocus();
      const bool confirmada = anamnese.exec() == QDialog::Accepted;
      if (!principal) return;
      if (confirmada)
        principal->AnamneseConfirmada(anamnese.AnamneseAlterada);
      else if (novoExame)
        principal->AnamneseRecusada();
    };
  // The phrase and list libraries, for the anamnesis and the results window.
  TBibliotecasRelatorio bibliotecas;
  // The report page form lives until the program ends; its page images go with it.
  TpFrmRelatorio relatorio;
  pFrmRelatorio = &relatorio;
  // The print centre and the print-selection dialog live for the whole run.
  TpFrmCentralDeImpressao central(dm);
  pFrmCentralDeImpressao = &central;
  // The review windows print and export pictures through the same centre.
  TImpressaoRevisaoCentral impressaoRevisao(central);
  ServicosRevisao().Impressao = &impressaoRevisao;
  TpFrmImpressao impressao(dm, central);
  pFrmImpressao = &impressao;
  janelas.ExisteImpressora = [&central] { return central.ExisteImpressora(); };
  janelas.ConfiguraImpressora = [](QWidget* dono) { TImpressora::Instancia().Configura(dono); };
  janelas.RotuloRelatorio = [&relatorio](const QString& nome, const QString& texto) {
    if (TRotuloBloco* rotulo = relatorio.Rotulo(nome)) rotulo->Caption = texto;
  };
  janelas.ModoAlterado = [&impressao](int modo) {
    impressao.ResultadosDisponiveis = modo == 20 || modo == 30;
  };
  janelas.Imprimir = [&impressao, &central](QWidget* dono, int) {
    // The metabolic pages print the console's own plot objects.
    if (auto* principal = qobject_cast<TpJanelaMonitorECG*>(dono))
      for (std::size_t i = 0; i < central.GraficosConsole.size(); ++i)
        central.GraficosConsole[i] = principal->Grafico(static_cast<int>(i));
    impressao.ExecutaImprimir();
  };
  static_assert(TImpressaoOnLine::RegistrosPorLote == TLoteUmaDerivacao::PorPagina);
  janelas.ImprimeRegistroOnLine = [&central](QWidget* dono, int secao, const QString& titulo, int registros) {
    TSecoesDaImpressao secoes;
    switch (static_cast<SecaoOnLine>(secao)) {
      case SecaoOnLine::Atual:
        secoes.RegAtual = true;
        break;
      case SecaoOnLine::Par:
        secoes.RegOnLinePar = true;
        break;
      case SecaoOnLine::LoteUmaDerivacao:
        secoes.RegOnLine1 = true;
        break;
      case SecaoOnLine::Nenhuma:
        return;
    }
    // The records of this exam finished by now, whatever the tables hold when the print runs.
    std::vector<int> pedidos = central.EscolheRegistros(secoes, registros);
    const int exame = central.ExameAberto();
    const auto imprime = [centro = QPointer<TpFrmCentralDeImpressao>(&central), dono = QPointer<QWidget>(dono),
                          secoes, titulo, registros, exame, pedidos = std::move(pedidos)] {
      // Another exam open by then has none of them.
      if (!centro || centro->ExameAberto() != exame) return;
      TpFrmCentralDeImpressao& central = *centro;
      central.LimpaSelecao();
      central.SecoesDaImpressao = secoes;
      central.RegistrosOnLine = registros;
      central.RegistrosPedidos = pedidos;
      // A failure during the exam is the console's to say: once, and without taking its controls.
      const QPointer<TpJanelaMonitorECG> principal = qobject_cast<TpJanelaMonitorECG*>(dono.data());
      if (principal)
        central.AvisoFalha = [principal](const QString& falha) {
          if (principal) principal->AvisaFalhaImpressaoOnLine(falha);
        };
      central.Imprime(titulo, false, true);
      central.AvisoFalha = {};
    };
    // A record finished while another job prints waits for that job's end.
    TTrabalhoSaida::QuandoLivre(imprime);
  };
  struct DesregistraImpressao {
    TJanelasConsole& j;
    ~DesregistraImpressao() {
      j.ExisteImpressora = {};
      j.ConfiguraImpressora = {};
      j.RotuloRelatorio = {};
      j.ModoAlterado = {};
      j.Imprimir = {};
      j.ImprimeRegistroOnLine = {};
      pFrmImpressao = nullptr;
      pFrmCentralDeImpressao = nullptr;
    }
  } desregistraImpressao{janelas};
  // Exam file transfers of the console's menu.
  janelas.ExportarExame = [&dm](QWidget* dono) {
    if (auto* janela = qobject_cast<TpJanelaMonitorECG*>(dono)) ExportaExameDoConsole(*janela, dm);
  };
  janelas.ImportarExame = [&dm](QWidget* dono) {
    if (auto* janela = qobject_cast<TpJanelaMonitorECG*>(dono)) ImportaExameDoConsole(*janela, dm);
  };
  // The DICOM worklist window, created by the main window on first use.
  janelas.Worklist = [](QWidget* dono) {
    if (auto* janela = qobject_cast<TpJanelaMonitorECG*>(dono)) janela->pToolbarButtonWorklistClick();
  };
  // The DICOM send of the exam under review; a stand-in registered before the start is kept.
  if (!janelas.EnviarDicom)
    janelas.EnviarDicom = [&dm, &config, &impressao, &central, &opcoes](QWidget* dono) {
      auto* janela = qobject_cast<TpJanelaMonitorECG*>(dono);
      if (!janela) return;
      TEnvioDicomConsole lado(*janela, impressao, central);
      TEnvioDicom envio(dm, config, lado);
      envio.PausaFinalMs = opcoes.PausaFinalEnvioMs;
      envio.Executa();
    };
  // The settings dialog on the page of the menu item; a stand-in registered before the start is kept.
  if (!janelas.Configuracoes)
    janelas.Configuracoes = [&config](QWidget*, const QString& pagina) {
      if (auto* folha = config.pPageControlConfig->findChild<QWidget*>(pagina))
        config.pPageControlConfig->setCurrentWidget(folha);
      config.exec();
    };
  struct Desregistra {
    TJanelasConsole& j;
    ~Desregistra() {
      j.Configuracoes = {};
      j.ConfirmaMudancaFase = {};
      j.ProtocoloRampa = {};
      j.NovoPaciente = {};
      j.AbrirExame = {};
      j.Anamnese = {};
      j.Nota = {};
      j.Calculos = {};
      j.Tabelas = {};
      j.GraficosResultado = {};
      j.InclinacaoVExVCO2 = {};
      j.CalculaIndicesDerivados = {};
      j.NavegaRevisao = {};
      ServicosRevisao() = {};
      j.ExportarExame = {};
      j.ImportarExame = {};
      j.Worklist = {};
      j.EnviarDicom = {};
    }
  } desregistra{janelas};
  // The hidden DICOM modality dialog, the last of the dialogs; it lives for the whole run.
  TpFrmModuleServerConfig modalidadeDicom;
  pFrmModuleServerConfig = &modalidadeDicom;

  TpJanelaMonitorECG janela(dm, config);
  TJanelasEsteira janelasEsteira(janela, config);
  TLaudoConsole laudo(janela, config.ArquivoRegistro.get());
  ServicosRevisao().RegistrosMudaram = [&janela] { janela.RegistrosCortadosDoRitmo(); };
  TConsoleConfiguracao servicosConfiguracao(janela);
  servicosConfiguracao.ImpressaoPadrao = [&impressao] { impressao.ExecutaSalvar(); };
  servicosConfiguracao.Recuperacao = [&recuperacao] { recuperacao.exec(); };
  config.Console = &servicosConfiguracao;
  struct DesligaConsole {
    TpFrmDialogoConfigGerais& c;
    ~DesligaConsole() { c.Console = nullptr; }
  } desligaConsole{config};
  instancia.AoRestaurar = [&janela] {
    janela.setWindowState((janela.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    janela.show();
    janela.raise();
    janela.activateWindow();
  };
  QObject::connect(&janela, &TpJanelaMonitorECG::Fechada, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  janelaPrincipal = &janela;
  struct Solta {
    TpJanelaMonitorECG*& janela;
    ~Solta() { janela = nullptr; }
  } solta{janelaPrincipal};

  TAfinidadeProcessador afinidade;
  // The first activation sets the priority of the settings; the caller gets its own back.
  struct RestauraPrioridade {
    int nice = NiceDaThread();
    ~RestauraPrioridade() {
      if (NiceDaThread() != nice) DefineNiceDaThread(nice);
    }
  } restauraPrioridade;
  if (terminar) return 0;
  janela.show();
  QTimer::singleShot(0, &janela, [&] {
    dm.Protege(&janela, [&] { janela.FormActivate(); });
    laudo.RestauraGeometria();
    splash.reset();
    if (opcoes.AoIniciar) opcoes.AoIniciar(janela);
  });
  QApplication::exec();
  dm.Protege(&janela, [&] { laudo.GravaGeometria(); });
  return 0;
}

}  // namespace

int EntradaVoran(const OpcoesEntradaVoran& opcoes) {
  return ExecutaEntrada("Voran", [&opcoes] { return Executa(opcoes); });
}
