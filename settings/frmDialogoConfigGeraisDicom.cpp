// The DICOM page's server tests and the hidden modality dialog of the settings dialog.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

#include "DvlDcm.h"
#include "Numbers.h"
#include "TDataSource.h"
#include "frmDialogoConfigGerais.h"
#include "frmModuleServerConfig.h"

// Connects the two server test buttons and the Shift+F11 shortcut, so both buttons must exist
// before it runs. Each button hands its own group of edits and labels to a shared echo test, which
// shows either the online or the offline label. The shortcut opens a modal dialog whose values go
// straight into the settings when accepted.
void TpFrmDialogoConfigGerais::LigaDicom() {
  connect(pButtonTestarWorklist, &QPushButton::clicked, this, &TpFrmDialogoConfigGerais::pButtonTestarWorklistClick);
  connect(pButtonTestarEnvio, &QPushButton::clicked, this, &TpFrmDialogoConfigGerais::pButtonTestarEnvioClick);
  // Shift alone with F11: a Ctrl or Alt pressed with them makes another key sequence.
  auto* modalidade = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F11), this);
  connect(modalidade, &QShortcut::activated, this, &TpFrmDialogoConfigGerais::MostraModalidadeDicom);
}

void TpFrmDialogoConfigGerais::pButtonTestarWorklistClick() { TestaServidorDicom(TesteWorklist_); }

void TpFrmDialogoConfigGerais::pButtonTestarEnvioClick() { TestaServidorDicom(TesteEnvio_); }

// The edits' texts, not the stored settings: an unsaved change can be tested.
void TpFrmDialogoConfigGerais::TestaServidorDicom(const TTesteServidorDicom& teste) {
  // Starts as a failure, so an empty server or port shows Offline without any network call.
  int resultado = 1;
  if (!teste.servidor->text().isEmpty() && !teste.porta->text().isEmpty()) {
    int porta = 0;
    try {
      porta = StrToInt(teste.porta->text());
    } catch (const EConvertError& erro) {
      // The early return leaves both labels as the previous test set them.
      TDataSource::MostraErro(teste.botao, erro);
      return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    resultado = dvlDcmEchoServer(teste.servidor->text(), porta, teste.local->text(), teste.chamado->text());
    QApplication::restoreOverrideCursor();
  }
  teste.online->setVisible(resultado == 0);
  teste.offline->setVisible(resultado != 0);
}

void TpFrmDialogoConfigGerais::MostraModalidadeDicom() {
  TpFrmModuleServerConfig* dialogo = pFrmModuleServerConfig;
  if (!dialogo) return;
  dialogo->move(x() + dialogo->width() / 2, y() + dialogo->height() / 2);
  dialogo->pCheckBoxAssociarWorklist->setChecked(AssociarWorklist);
  dialogo->pDcmModality->setText(QString::fromLatin1(DCM_MODALITY));
  if (dialogo->exec() != QDialog::Accepted) return;
  // Reached on acceptance alone; a cancelled dialog leaves both settings untouched.
  AssociarWorklist = dialogo->pCheckBoxAssociarWorklist->isChecked();
  // Characters outside Latin-1 do not survive this conversion.
  DCM_MODALITY = dialogo->pDcmModality->text().toLatin1();
  ConfiguracaoAlterada();
}
