#pragma once

#include <QDialog>
#include <array>
#include <memory>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class TCanalPanel;
class TPanel;

// Adjusts on one averaged beat the isoelectric and J points (offsets from the
// R peak) and the J-to-Y rule the acquisition measures ST with.
class TpFrmAjusteFiduciais : public QDialog {
 public:
  explicit TpFrmAjusteFiduciais(QWidget* pai = nullptr);
  ~TpFrmAjusteFiduciais() override;

  int PosicaoISP = 0, PosicaoPTJ = 0, PosicaoPTY = 0;
  int FrequenciaCardiaca = 0;
  int PicoR = 0;
  // Sample indices of the isoelectric, R, J and Y points, inside the beat.
  std::array<int, 4> Pontos{};

  void CarregaMedia(const int16_t* amostras, int n);
  void SetDistanciaJY(int modo);
  int GetDistanciaJY() const { return modoJY_; }

  QScrollArea* pScrollBoxFiduciais;
  TPanel* pPanelFiduciais;
  QComboBox* pComboBoxZoom;
  QLabel *pPanelPosicaoISP, *pPanelPosicaoPTJ, *pPanelPosicaoPTY;
  QButtonGroup* pRadioGroupPosPTY;
  QPushButton *pBotaoDefault, *pBotaoOk, *pBotaoCancelar;
  QLineEdit* pEditNavegacaoGrafico;
  std::unique_ptr<TCanalPanel> Tracado;
  enum { CursorISP, CursorR, CursorJ, CursorY };
  int CursorAtual = CursorISP;

  void MostraMedia(int zoom);
  void RegraJY(int modo);
  void Padrao();
  // Dragging or the arrows: the isoelectric or J cursor to a pixel column.
  void MoveCursor(int cursor, int x);
  int CursorMaisPerto(int x, int y) const;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

 private:
  int Limita(int i) const;
  void PosicionaPontos();
  void PosicionaY();
  void AtualizaPaineis();

  std::vector<int16_t> media_;
  int modoJY_ = 2;
  bool arrastando_ = false;
};
