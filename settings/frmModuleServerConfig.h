#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The hidden DICOM modality dialog: the modality of the objects sent and the
// worklist association of exams. Lives for the whole run; the settings dialog
// shows it on Shift+F11.
class TpFrmModuleServerConfig : public QDialog {
  Q_OBJECT
 public:
  explicit TpFrmModuleServerConfig(QWidget* owner = nullptr);
  ~TpFrmModuleServerConfig() override;

  QLineEdit* pDcmModality;
  QCheckBox* pCheckBoxAssociarWorklist;
  QPushButton *Button1, *Button2;
};

// The one modality dialog, set by the program entry when it creates it.
extern TpFrmModuleServerConfig* pFrmModuleServerConfig;
