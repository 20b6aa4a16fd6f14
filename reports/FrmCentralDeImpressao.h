#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "CadenciaProgresso.h"
#include "SecoesDaImpressao.h"
#include "SelecaoRegistros.h"

class QLabel;
class QProgressBar;
class QPushButton;
class TBloco;
class TClientDataSet;
class ComposicaoRelatorio;
class ImpressaoRitmo;
class TDBRichEditDVL;
class TDataSource;
class TFontesSecoes;
class TGrafico;
class TPaginacaoRegistros;
class TPaginasGraficos;
class TPanel;
class TdvlGraph;
class TpDataModuleTolvex;
class TpFrmRelatorio;

// The print centre: the progress dialog of a print job and the driver that
// walks the sections of the current exam onto the page composer.
class TpFrmCentralDeImpressao : public QDialog {
 public:
  explicit TpFrmCentralDeImpressao(TpDataModuleTolvex& dm, QWidget* pai = nullptr);
  ~TpFrmCentralDeImpressao() override;

  bool Cancelado = false;
  int NumeroDerivacoesImpressao = 0;
  std::array<QString, 13> NomesCanais;
  // The page image of the last ModoImagem; null outside image mode.
  QImage* UltimaPagina = nullptr;
  TSecoesDaImpressao SecoesDaImpressao;
  std::array<TGrafico*, 16> GraficosConsole{};
  TSelecaoRegistros SelecaoRegistros;
  int NumeroSelecao = 0;
  bool MostraProgresso = true;
  bool Exportacao = false;
  int RegistrosOnLine = 0;
  // The records (NUMEROREGISTRO) the current, pair, all and on-line batch sections print, fixed when
  // the print was asked; unset: chosen as the job starts. Taken by the next job.
  std::optional<std::vector<int>> RegistrosPedidos;
  // The pace of the progress bar and of the events let through along the rhythm's lines.
  TCadenciaProgresso CadenciaProgresso;
  // Who tells that the printer did not take or finish a job; none: a notice the user answers.
  std::function<void(const QString& falha)> AvisoFalha;

  bool ExisteImpressora();
  void LimpaSelecao();
  QImage* ModoImagem();
  void ModoImpressora();
  // 1 JPEG, 2 BMP, 3 GIF; false when nothing was saved.
  bool SalvaImagem(const QString& arquivo, int formato);
  bool AtualizaProgresso(int porcento);
  void AjustaOrientacao(bool paisagem);
  void CarregaRegistrosMarcados();
  void CarregaNomesCanais(int numeroDerivacoes);
  // False when the job could not finish: it needed more page images than the
  // composer's slots (the pages so far stay, the user is told).
  bool Imprime(const QString& titulo, bool mostraProgresso, bool restauraRetrato);
  // The records those sections of s print, as the records stored now stand (last registrosOnLine for
  // the on-line batch); the records table is not moved.
  std::vector<int> EscolheRegistros(const TSecoesDaImpressao& s, int registrosOnLine) const;
  // The exam the tables hold now (NUMEROEXAME); 0 when none is open.
  int ExameAberto() const;

  // Printed data and result sections.
  void AplicaCoresTitulos();
  void AjustaTitulosMarcadores();
  void PreparaResumoResultados();
  void PreparaResPrevAval();
  void PreparaValoresMarcadores();
  void ImprimeLaudo();
  void ImprimeCondicionamento(int classe);
  // The conditioning class of the current exam; -1 when its VO2max was not measured.
  int ClasseCondicionamentoDoExame() const;
  void ImprimeTabelaRegistros(TBloco* cabecalho, TBloco* linha, TBloco* fecho);
  // The two VE x VCO2 captions of the calculations block.
  void MostraInclinacaoVExVCO2(bool visivel);

  void FormShow();
  void pBotaoCancelarClick();

  TPanel* pPanelCentralDeImpressao;
  QLabel* pLabelRelatorio;
  QProgressBar* pProgressBar;
  QPushButton* pBotaoCancelar;
  // The report page form and its text; the graph pages and their six graph controls.
  TpFrmRelatorio& Relatorio() const { return *relatorio_; }
  TDBRichEditDVL* DBRichEdit1;
  TPaginasGraficos& Graficos() const { return *graficos_; }
  TdvlGraph* pSLGgraphFC;
  TdvlGraph* pSLGgraphST;
  TdvlGraph* pSLGgraphPA;
  TdvlGraph* pSLGgraphDP;
  TdvlGraph* pSLGgraphMetabolico;
  TdvlGraph* pGraficoMetabolicoGrande;

 protected:
  void showEvent(QShowEvent* e) override;
  void reject() override;

 private:
  enum class Orientacao { Retrato, Paisagem };
  struct EstadoJob {
    QString titulo;
    bool documentoIniciado = false;
    Orientacao orientacao = Orientacao::Retrato;
    std::vector<int> registros;
    // The sections and the record selection as the job started: a print asked meanwhile sets its own.
    TSecoesDaImpressao secoes;
    TSelecaoRegistros selecao;
  };
  // A print asked while another job runs, as it was asked: it prints once that job has ended.
  struct PedidoAdiado {
    QString titulo;
    bool mostraProgresso = true;
    bool restauraRetrato = true;
    TSecoesDaImpressao secoes;
    TSelecaoRegistros selecao;
    int numeroSelecao = 0;
    std::vector<int> registros;
    int exame = 0;
  };
  bool Adia(PedidoAdiado pedido);
  void ImprimeAdiado(const PedidoAdiado& pedido);
  // Each returns true when the job must stop.
  bool Poll(int porcento);
  bool ImprimeSecoes(EstadoJob& job);
  bool LoopRegistrosA(EstadoJob& job);
  bool LoopRegistrosB(EstadoJob& job);
  bool LoteUmaDerivacao(const EstadoJob& job, bool selecionados);
  bool SecoesRitmo(const EstadoJob& job);
  void InicioRetrato(EstadoJob& job);
  // Prints record numero in the layout its type chooses; true when cancelled.
  bool ImprimeRegistroAtual(EstadoJob& job, TPaginacaoRegistros& paginacao, int numero);
  bool ImprimeRegistroNoLayout(int layout, int numero);
  void Cabecalhos(const char* c1, const char* c2);
  void Secao(const QString& titulo);
  void Rodape();
  TBloco* Bloco(const char* nome) const;
  bool PaginasEsgotadas() const;
  // The stored rows of the open exam in that table, through a cursor of their own (inactive when the
  // table is closed): a row the exam is still writing is neither seen, posted nor moved.
  std::unique_ptr<TClientDataSet> CursorDoExame(TClientDataSet& tabela) const;
  // The page images ran out or the printer failed: nothing more of the job can come out.
  bool Interrompido() const;

  TpDataModuleTolvex& dm_;
  TpFrmRelatorio* relatorio_ = nullptr;
  std::unique_ptr<TpFrmRelatorio> relatorioProprio_;
  std::unique_ptr<TFontesSecoes> fontes_;
  std::unique_ptr<TPaginasGraficos> graficos_;
  std::unique_ptr<ComposicaoRelatorio> composicao_;
  std::unique_ptr<ImpressaoRitmo> ritmo_;
  std::unique_ptr<TDataSource> fonteRegistrosRitmo_;
  std::unique_ptr<TDataSource> fonteLaudo_;
  // The job's own cursors over the tables a live exam writes; the record and table blocks read them.
  std::unique_ptr<TClientDataSet> registros_, registrosPressao_, amostrasGas_;
};

extern TpFrmCentralDeImpressao* pFrmCentralDeImpressao;
