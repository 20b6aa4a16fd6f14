#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class TpDataModuleFirebird;
class TpDataModuleParadox;

namespace Conversor {

// The converter's window: one question, then the transport with its gauge.
class TpFrmPrincipal : public QWidget {
 public:
  TpFrmPrincipal(TpDataModuleParadox& paradox, TpDataModuleFirebird& firebird, QWidget* pai = nullptr);

  QLabel* pLabel;
  QProgressBar* pProgressBar;
  QLabel* pLabelErro;
  QPushButton* ButtonTransporta;
  QPushButton* ButtonCancelar;

  // Bytes free to the user on the volume of a folder (tests inject it).
  std::function<quint64(const QString& pasta)> EspacoLivre;

  void MostrarProgresso(int posicao, const QString& texto);
  bool TransportarBaseDeDados();
  void ButtonTransportaClick();
  void ButtonCancelarClick();
  // A termination signal: a running transport stops (its clean-up runs), then the program ends.
  void Interrompe();
  // Centres the window on the primary screen's available area.
  void Centra();

 protected:
  void closeEvent(QCloseEvent* evento) override;
  // A label whose text grows (two lines, a long step) makes the window tall enough for it.
  bool event(QEvent* evento) override;

 private:
  // Free space on the target's volume is below the legacy size (a server database is not checked).
  bool FaltaEspacoNoDestino();
  void MostraGauge(bool falha);
  TpDataModuleParadox& paradox_;
  TpDataModuleFirebird& firebird_;
  void Encerra();
  bool transportando_ = false;
  bool interrompido_ = false;
  bool interrupcaoLancada_ = false;
  QElapsedTimer ultimaPintura_;
};

}  // namespace Conversor
