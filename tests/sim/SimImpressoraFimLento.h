#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "Impressoras.h"

// A PDF printer whose hand-over of a finished document first runs AoTerminar: the printer taking its
// time over the document.
class SimImpressoraFimLento : public TBackendImpressao {
 public:
  SimImpressoraFimLento(const QString& pasta, std::function<void()> aoTerminar);
  QStringList Lista() const override;
  QString Padrao() const override;
  TInfoImpressora Info(const QString& impressora, bool paisagem) const override;
  ImpressoraDisponivel Descricao(const QString& impressora) const override;
  bool AceitaTrabalhos(const QString& impressora) const override;
  std::unique_ptr<TTrabalhoImpressao> Inicia(const QString& impressora, const QString& titulo,
                                             bool paisagem) override;
  // The documents finished so far.
  int Trabalhos() const;

 private:
  TBackendImpressaoPdf pdf_;
  std::function<void()> aoTerminar_;
};
