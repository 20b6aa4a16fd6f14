#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;
class TEsteira;
class TpFrmDialogoConfigGerais;

// Maintenance of the Kelvanor 300 treadmill: hours of use, a low silicone reservoir,
// and the commands that report a filled reservoir and ask for lubrication.
class TpFrmK300 : public QDialog {
  Q_OBJECT
 public:
  TpFrmK300(TpFrmDialogoConfigGerais& config, QWidget* dono = nullptr);

  QLabel *pLabelAvisarHoras1, *pLabelHoras, *pLabelAvisarHoras2, *pLabelMensagem1;
  QPushButton *pBotaoIgnorar, *pBotaoLubrificar, *pBotaoReservatorioCheio;
  bool ReservatorioBaixo = false;
  // The console's driver in force (it may be replaced).
  std::function<TEsteira*()> Esteira;

  void FormShow();
  void pBotaoLubrificarClick();
  void pBotaoReservatorioCheioClick();
  void pBotaoIgnorarClick();
  // Every answer of the Kelvanor 300 (the driver's OnResposta).
  void TrataResposta(TEsteira* sender, const std::uint8_t* bytes, int quantidade);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  // The treadmill the maintenance commands go to, or null after the message.
  TEsteira* EsteiraK300();
  TpFrmDialogoConfigGerais& config_;
};

extern TpFrmK300* pFrmK300;
