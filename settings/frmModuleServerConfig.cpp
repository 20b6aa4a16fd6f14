/*
 * Builds a small fixed-size dialog with a modality text field and a worklist check box. Its
 * buttons only close it as accepted or rejected, and the entered values stay in the public widgets
 * for other code to read. A global pointer refers to the shared instance.
 */
#include "frmModuleServerConfig.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TpFrmModuleServerConfig* pFrmModuleServerConfig = nullptr;

TpFrmModuleServerConfig::TpFrmModuleServerConfig(QWidget* owner) : QDialog(owner) {
  setObjectName("pFrmModuleServerConfig");
  auto* v = new QVBoxLayout(this);
  auto* campos = new QFormLayout;
  pDcmModality = new QLineEdit(this);
  pDcmModality->setObjectName("pDcmModality");
  campos->addRow("Modality", pDcmModality);
  v->addLayout(campos);
  auto* worklist = new QGroupBox("Configurações de Worklist", this);
  pCheckBoxAssociarWorklist = new QCheckBox("Associar Exame Sem Worklist Para Envio", worklist);
  pCheckBoxAssociarWorklist->setObjectName("pCheckBoxAssociarWorklist");
  (new QVBoxLayout(worklist))->addWidget(pCheckBoxAssociarWorklist);
  v->addWidget(worklist);
  auto* botoes = new QHBoxLayout;
  Button1 = new QPushButton("OK", this);
  Button1->setObjectName("Button1");
  Button2 = new QPushButton("Cancelar", this);
  Button2->setObjectName("Button2");
  botoes->addStretch();
  botoes->addWidget(Button1);
  botoes->addWidget(Button2);
  v->addLayout(botoes);
  // Has to follow the filling of the layouts, because sizeHint is computed from their contents.
  setFixedSize(sizeHint());
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TpFrmModuleServerConfig::~TpFrmModuleServerConfig() {
  // The comparison keeps the global pointer intact when some other instance is destroyed.
  if (pFrmModuleServerConfig == this) pFrmModuleServerConfig = nullptr;
}
