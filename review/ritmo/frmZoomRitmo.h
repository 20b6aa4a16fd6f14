#pragma once

#include <QDialog>
#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QToolButton;
class TCanalMedidasRitmo;
class TDBEdit;
class TDataSource;
class TPaintBox;
class TPanel;
class TpFrmRitmo;

// The rhythm window's highlighted section alone at 25 mm/s, with zoom,
// cursor differences and the two R-R intervals of the cardiac vagal index.
// Its navigation, note and record buttons click the rhythm window's.
class TpFrmZoomRitmo : public QDialog {
 public:
  TpFrmZoomRitmo(TpFrmRitmo* ritmo, QWidget* pai = nullptr);
  ~TpFrmZoomRitmo() override;

  std::vector<int16_t> Amostras;
  std::unique_ptr<TCanalMedidasRitmo> Tracado;
  int NivelZoom = 0;

  QToolButton *pToolbarButtonPagAnterior, *pToolbarButtonAnterior, *pToolbarButtonEsquerda, *pToolbarButtonDireita,
      *pToolbarButtonProximo, *pToolbarButtonProxPagina, *pToolbarButtonNota, *pToolbarButtonRegistroRitmo,
      *pToolbarButtonRegistro1D, *pToolbarButtonZoomMais, *pToolbarButtonZoomMenos, *pToolbarButtonCursor,
      *pToolbarButtonSair;
  QLabel *pPanelCrono, *pLabelMedidaDeltaX, *pLabelMedidaDeltaY;
  std::array<QLabel*, 5> pStatusBarRitmo{};
  TPanel* pPanelTracado;
  TPaintBox* pPaintBoxRitmo;
  QCheckBox *pCheckBoxMedirRRB, *pCheckBoxMedirRRC;
  TDBEdit *pDBEditRRB, *pDBEditRRC, *pDBEditIVC;

  void CarregaTrecho();
  void FimDoZoom();
  void MostraMedidas();
  void GravaIntervaloRR();
  void ProximoCursor();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void CopiaCabecalho();
  void HabilitaNavegacao(bool habilitada);

  TpFrmRitmo* ritmo_;
  TDataSource* fonte_;
  bool mostrada_ = false;
};
