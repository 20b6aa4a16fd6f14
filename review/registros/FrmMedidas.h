#pragma once

#include <QDialog>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "TClientDataSet.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class TCanalMedidas;
class TPaintBox;

// Checks or redoes, on one stored record and one lead, the J-point level, the
// ST level and slope, the R amplitude and the heart rate, and writes the
// changed values back into the record.
class TpFrmMedidas : public QDialog {
 public:
  explicit TpFrmMedidas(QWidget* pai = nullptr);
  ~TpFrmMedidas() override;

  TClientDataSet pCursorRegistros{"pCursorMedidas"};
  std::unique_ptr<TCanalMedidas> CanalTracado, CanalMedia;
  std::vector<int16_t> AmostrasRegistro, AmostrasMedias, MediaExibida;
  int CampoAtual = 0, DerivacaoAtual = 1, RegistroMedido = 0, IndiceRegistroMostrado = 0, FCRegistro = 0;
  int Derivacoes = 1, ComprimentoMedias = 0, ModoPontoY = 2, NivelZoom = 0;
  std::optional<double> ValorNaEntrada;  // empty: not measured
  bool MedidasAlteradas = false;
  // The record (position) shown first; 0: the records table's current row.
  int PosicaoInicial = 0;

  QToolButton *pToolbarButtonSair, *pToolbarButtonZoomMais, *pToolbarButtonZoomMenos, *pToolbarButtonPosCampo,
      *pToolbarButtonCursor;
  QAction *pMenuItemMaisZoom, *pMenuItemMenosZoom, *pMenuItemPosAutomatico, *pMenuItemmV, *pMenuItemmm;
  std::array<QAction*, 3> pMenuItemTempoAposJ{};
  QComboBox *pComboBoxDerivacoes, *pComboBoxRegistroNumero;
  QLabel *pLabelMedidaDeltaX, *pLabelMedidaDeltaY, *pLabelEscala;
  // Scale labels: amplitudes top to bottom, times left to right; unit labels.
  std::array<QLabel*, 5> pLabelAmplitude{}, pLabelTempo{}, pLabelAmplitudeM{};
  std::array<QLabel*, 3> pLabelTempoM{};
  QLabel *pLabelMv, *pLabelMvM;
  std::array<QLineEdit*, 5> Campos{};
  std::array<QLabel*, 5> Titulos{};
  QStackedWidget* pPageControlAjuda;
  TPaintBox *pPaintBoxCanal, *pPaintBoxMedia;

  void MostraRegistro();
  void EscolheCampo(int campo);
  void MostraMedidas();
  void CompletaMedida();
  void FimDoZoom();
  // Scale labels, unit labels, field captions and the scale text.
  void AtualizaEscalas();
  void MaisZoom(bool iniciar);
  void MenosZoom();
  void ProximoCursor();
  void EscolheModoPontoY(int modo);
  void EscolheUnidade(bool mm);
  // Asks to save changed values; false for Cancel.
  bool PerguntaSalvar();
  bool GravaMedidas();
  void EscolheRegistro(int indice);
  void EscolheDerivacao(int indice);
  // A refused text gets the field's value at entry back and its message, at once or, when a menu
  // took the focus, once that menu is closed. Whether the text was taken.
  bool SaiDoCampo(int campo, bool paraMenu = false);
  bool EmMilimetros() const;

 protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  void done(int r) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

 private:
  void CarregaAmostrasDoRegistro();
  void DefineDeslocamento();
  TCanalMedidas& CanalAtivo() const;
  int Canal() const;

  // The focused field's text judged as leaving the field judges it, its value then the field's value at
  // entry; false when it was refused.
  bool JulgaCampoEmFoco();
  void GuardaValorNaEntrada(int campo);

  bool aberta_ = false;
  std::optional<int> fcAnterior_;
  // The field's text of a value (empty when not measured).
  QString TextoDoCampo(int campo, std::optional<double> valor) const;
};
