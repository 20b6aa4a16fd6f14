/*
 * Shows the treadmill's hours of use and a reservoir warning, and sends maintenance commands to
 * the driver. The driver is fetched through the Esteira function at each use and not stored.
 * Commands go out from the button handlers after EsteiraK300 has checked the configuration; their
 * outcome comes later, through TrataResposta. That method also updates ReservatorioBaixo and the
 * hours, and opens the form by itself when the reservoir is low. FormShow turns this state into
 * texts.
 */
#include "frmK300.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include "Dialogs.h"
#include "TEsteira.h"
#include "frmDialogoConfigGerais.h"

TpFrmK300* pFrmK300 = nullptr;

TpFrmK300::TpFrmK300(TpFrmDialogoConfigGerais& config, QWidget* dono) : QDialog(dono), config_(config) {
  setObjectName("pFrmK300");
  setWindowTitle(QString::fromUtf8("Configurações da K300"));
  auto* grade = new QGridLayout(this);
  const auto rotulo = [this](const char* nome, const QString& texto) {
    auto* l = new QLabel(texto, this);
    l->setObjectName(nome);
    return l;
  };
  pLabelAvisarHoras1 = rotulo("pLabelAvisarHoras1", "Tempo total de uso da esteira:");
  pLabelHoras = rotulo("pLabelHoras", "0");
  pLabelAvisarHoras2 = rotulo("pLabelAvisarHoras2", "hora(s).");
  pLabelMensagem1 = rotulo("pLabelMensagem1", {});
  pLabelMensagem1->setWordWrap(true);
  grade->addWidget(pLabelAvisarHoras1, 0, 0);
  grade->addWidget(pLabelHoras, 0, 1);
  grade->addWidget(pLabelAvisarHoras2, 0, 2);
  grade->addWidget(new QLabel(QString::fromUtf8("Atenção"), this), 1, 0, 1, 3);
  grade->addWidget(pLabelMensagem1, 2, 0, 1, 3);
  const auto botao = [this](const char* nome, const QString& legenda) {
    auto* b = new QPushButton(legenda, this);
    b->setObjectName(nome);
    return b;
  };
  pBotaoIgnorar = botao("pBotaoIgnorar", "Ignorar");
  pBotaoLubrificar = botao("pBotaoLubrificar", "Lubrificar Agora");
  pBotaoReservatorioCheio = botao("pBotaoReservatorioCheio", QString::fromUtf8("Avisar Reservatório Cheio"));
  pBotaoLubrificar->hide();
  grade->addWidget(pBotaoLubrificar, 3, 0);
  grade->addWidget(pBotaoReservatorioCheio, 3, 1);
  grade->addWidget(pBotaoIgnorar, 3, 2);
  connect(pBotaoIgnorar, &QPushButton::clicked, this, [this] { pBotaoIgnorarClick(); });
  connect(pBotaoLubrificar, &QPushButton::clicked, this, [this] { pBotaoLubrificarClick(); });
  connect(pBotaoReservatorioCheio, &QPushButton::clicked, this, [this] { pBotaoReservatorioCheioClick(); });
}

void TpFrmK300::FormShow() {
  TEsteira* esteira = Esteira ? Esteira() : nullptr;
  // The hours are hidden unless a driver exists and is enabled, so the initial "0" is not taken
  // for a reading.
  const bool horas = esteira && esteira->Habilitada();
  for (QLabel* l : {pLabelAvisarHoras1, pLabelHoras, pLabelAvisarHoras2}) l->setVisible(horas);
  if (ReservatorioBaixo) {
    pLabelMensagem1->setText(QString::fromUtf8(
        " • É provável que o reservatório de silicone de sua esteira esteja"
        "   com nível baixo. Queira por favor verificar o nível do reservatório"
        "   e completá-lo. Após completar o reservatório, por favor apertar o"
        "   botão \"Reservatório Cheio\"."));
    // The caption depends on the warning, but the button closes the form in both cases.
    pBotaoIgnorar->setText("Ignorar");
  } else {
    pLabelMensagem1->setText(QString::fromUtf8(
        " • Para lubrificar a esteira manualmente, clique o botão \"Lubrificar Agora\". "
        "  Faça isso apenas se a esteira estiver precisando ser lubrificada."));
    pBotaoIgnorar->setText("Fechar");
  }
}

void TpFrmK300::showEvent(QShowEvent* e) {
  // Texts and visibility are set before the base class handles the event.
  FormShow();
  QDialog::showEvent(e);
}

TEsteira* TpFrmK300::EsteiraK300() {
  TEsteira* esteira = Esteira ? Esteira() : nullptr;
  // The settings must name ergometer type 0 and the driver itself must be set to the Kelvanor 300,
  // so that the commands do not go to another model. Callers need only test for null, since the
  // user has already been told.
  if (config_.TipoErgometro == 0 && esteira && esteira->ModeloConfigurado() == ESTEIRA_KELVANOR_300)
    return esteira;
  MostraMensagem(QString::fromUtf8("Esteira não conectada ou não configurada corretamente."), "Tolvex Voran", MB_OK,
                 IconeDialogo::Erro, 0, this);
  return nullptr;
}

void TpFrmK300::pBotaoReservatorioCheioClick() {
  // Any reply other than Yes sends nothing and leaves the form as it was.
  if (MostraMensagem(QString::fromUtf8("Uma vez avisado que o reservatório de silicone está cheio, a esteira\n"
                                       "só avisará novamente quando o reservatório de silicone estiver próximo\n"
                                       "do fim.\n\n"
                                       "Tem certeza que o reservatório de silicone está cheio?"),
                     QString::fromUtf8("Atenção!"), MB_YESNO, IconeDialogo::Aviso, 0, this) != IDYES)
    return;
  pBotaoIgnorar->setText("Fechar");
  // This only sends the notice; the success or failure message is shown when the 0x6C answer
  // reaches TrataResposta.
  if (TEsteira* esteira = EsteiraK300()) esteira->AvisaReservatorioCheio();
}

void TpFrmK300::pBotaoLubrificarClick() {
  pBotaoIgnorar->setText("Fechar");
  if (TEsteira* esteira = EsteiraK300()) esteira->Lubrifica();
}

void TpFrmK300::pBotaoIgnorarClick() { close(); }

// Opens message boxes and changes widgets, so it has to be called on the GUI thread.
void TpFrmK300::TrataResposta(TEsteira*, const std::uint8_t* bytes, int quantidade) {
  // Bytes up to index 4 are read below, so shorter answers are dropped.
  if (quantidade < 5) return;
  // The answer to the full-reservoir notice: 0x06 in the second byte means accepted, any other
  // value refused.
  if (bytes[0] == 0x6C) {
    if (bytes[1] == 0x06)
      MostraMensagem(QString::fromUtf8("Informação enviada com sucesso à esteira."), "Tolvex Voran", MB_OK,
                     IconeDialogo::Informacao, 0, this);
    else
      MostraMensagem(QString::fromUtf8("Não foi possível informar que o reservatório de silicone está cheio."),
                     "Tolvex Voran", MB_OK, IconeDialogo::Erro, 0, this);
    return;
  }
  if (bytes[0] != 0x54 || bytes[1] != 0x06) return;
  // Bit 0x10 of the third byte is the low-level flag: 0x12 sets it, 0x02 does not. With automatic
  // lubrication off in the settings, the flag is ignored and no warning opens.
  ReservatorioBaixo = (bytes[2] & 0x10) && config_.LubrificacaoAutomatica;
  // The counter is 16 bits, high byte first, in units of two hours: 0x01 0x2C is 300, shown as
  // 600.
  pLabelHoras->setText(QString::number((bytes[3] * 256 + bytes[4]) * 2));
  if (ReservatorioBaixo) {
    // Called explicitly because show() sends no show event to a form that is already visible, and
    // its text would stay as it was.
    FormShow();
    show();
  }
}
