#include "TFiltroFaixa.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "DataModuleTolvex.h"
#include "TColagem.h"
#include "TEntradaNumerica.h"

TFiltroFaixa::TFiltroFaixa(QLineEdit* edit, int minimo, int maximo, bool aceitaAbaixo)
    : QObject(edit), edit_(edit), minimo_(minimo), maximo_(maximo), aceitaAbaixo_(aceitaAbaixo) {
  edit->installEventFilter(this);
  // Pasted text is judged whole, as the text the field would then hold.
  new TColagem(edit, [this](const TTextoColado& colado) {
    if (!pDataModuleTolvex) return;
    pDataModuleTolvex->Protege(edit_, [&] {
      pDataModuleTolvex->VerificaFaixaTexto(edit_, colado, minimo_, maximo_, aceitaAbaixo_);
    });
  });
}

bool TFiltroFaixa::eventFilter(QObject* alvo, QEvent* evento) {
  if (alvo != edit_ || evento->type() != QEvent::KeyPress || !pDataModuleTolvex) return false;
  const auto* pressionada = static_cast<QKeyEvent*>(evento);
  if (TeclaDaJanelaOuDaEdicao(*pressionada)) return false;
  const QString texto = pressionada->text();
  if (texto.size() != 1) return false;
  QChar tecla = texto.front();
  // A failure inside the check ends the key press, as the handler's exception would.
  bool consumida = true;
  pDataModuleTolvex->Protege(edit_, [&] {
    pDataModuleTolvex->VerificaFaixa(edit_, tecla, minimo_, maximo_, aceitaAbaixo_);
    consumida = tecla.isNull();
  });
  return consumida;
}
