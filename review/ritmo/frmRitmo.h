#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "PaginadorRitmo.h"
#include "RelogioDestaque.h"

class QLabel;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;
class QWidget;
class TCanalRitmo;
class TPanel;
class TRegistrosRitmo;
class TRitmoOffLine;

// A strip as drawn: the channels read so far and the header values the window shows.
struct FaixaDesenhada {
  std::array<std::vector<int16_t>, 13> Amostras;
  uint32_t Canais = 0;  // bit c: Amostras[c] holds the strip of channel c
  RelogioFaixa Relogio;
  int FC = 0, CanalRitmo = 0;
  std::array<int32_t, 13> Sensibilidades{};
  bool FiltroRede = false, FiltroMuscular = false;
};

// The full-disclosure rhythm of the exam, one lead over 13 rows (page 0) or
// every lead over one row each (page 1), with a highlighted strip length that
// is cut into records, flags for printing, a note and the rhythm deletion.
class TpFrmRitmo : public QDialog {
 public:
  explicit TpFrmRitmo(QWidget* pai = nullptr);
  ~TpFrmRitmo() override;

  int CodigoDeNavegacao = 99;
  QString Nota;
  std::array<QString, 13> NomesDosCanais;
  int PaginaInicial = 0;

  // Layout and highlight; null while the window is not shown.
  std::unique_ptr<PaginadorRitmo> Paginador;
  std::array<std::unique_ptr<TCanalRitmo>, PaginadorRitmo::Total> Segmentos;
  long long PosicaoBandeiraInicio = -1, PosicaoBandeiraFim = -1;
  bool BandeiraInicio = false, BandeiraFim = false;
  int Derivacoes = 1;

  QTabWidget* pNotebookRitmo;
  // Page 0.
  QToolButton *pToolbarButtonZoom, *pToolbarButtonPagAnterior1D, *pToolbarButtonAnterior1D,
      *pToolbarButtonEsquerda1D, *pToolbarButtonDireita1D, *pToolbarButtonProximo1D, *pToolbarButtonProxPagina1D,
      *pToolbarButtonSelecao, *pToolbarButtonNota1D, *pToolbarButtonRegistro1D, *pToolbarButtonRegistroRitmo,
      *pToolbarButtonImprime1D, *pToolbarButtonApagaRitmo, *pToolbarButton13Derivacoes, *pToolbarButtonSair1D;
  // Page 1.
  QToolButton *pToolbarButtonPagAnterior, *pToolbarButtonAnterior, *pToolbarButtonEsquerda, *pToolbarButtonDireita,
      *pToolbarButtonProximo, *pToolbarButtonProxPagina, *pToolbarButtonNota, *pToolbarButtonRegistroCurto,
      *pToolbarButtonRegistroLongo, *pToolbarButton1Derivacao, *pToolbarButtonTelaRegistro, *pToolbarButtonSair;
  QLabel *pPanelCrono1D, *pPanelCrono13D;
  TPanel *pPanelTracado1D, *pPanelTracado;
  QWidget *pStatusBarRitmo1D, *pStatusBarRitmo;
  std::array<QLabel*, 5> pStatusBarRitmo1DPaineis{};
  std::array<QLabel*, 4> pStatusBarRitmoPaineis{};
  QLabel *pImageBandeiraInicio, *pImageBandeiraFim;
  std::array<QLabel*, 13> pLabelCanal{};
  QMenu* pPopupMenuRitmo1D;

  // Records cut from the highlight (tipo 0 short, 1 long).
  void EfetuaRegistroDoRitmo(int tipo);
  void pToolbarButtonRegistroRitmoClick();
  void pMenuItemApagarRitmoClick();
  void pToolbarButtonNotaClick();
  // The rhythm print dialog, or the no-printer message.
  void pToolbarButtonImprime1DClick();
  // The zoom window over the highlight, modal.
  void AbreZoom();
  void MudaPagina(int pagina);
  // Flags from a click at (x, y) of the 1-lead panel while "Seleção" is down.
  void pPaintBoxRitmo1DMouseUp(int x, int y);
  void DesenhaPagina();
  void RedesenhaPagina();

  // The strip a segment shows with at least the channels of partes (a TRitmoOffLine::LeRegistro
  // mask of strips); cached, null when it cannot be read. ultimo: as in LeRegistro.
  const FaixaDesenhada* LeFaixa(int registro, uint32_t partes, int ultimo = -1);

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

 private:
  void FormShow();
  void FormHide();
  void CriaSegmentos();
  TPanel* PainelAtivo() const;
  int CanalDaLinha(int linha) const;
  void DesenhaJuncoes(TPanel* painel, bool apagando);
  void AtualizaCabecalho();
  void HabilitaNavegacao();
  void PosicionaBandeiras();
  void PosicionaRotulos();
  void LeBandeiras();
  void Navega(void (PaginadorRitmo::*passo)());
  std::vector<struct TrechoFaixa> TrechosDoDestaque() const;

  bool mostrada_ = false;
  std::map<int, FaixaDesenhada> faixas_;
};

extern TpFrmRitmo* pFrmRitmo;
