#include "SimImpressoraFimLento.h"

#include <utility>

namespace {

class TrabalhoFimLento : public TTrabalhoImpressao {
 public:
  TrabalhoFimLento(std::unique_ptr<TTrabalhoImpressao> pdf, const std::function<void()>& aoTerminar)
      : pdf_(std::move(pdf)), aoTerminar_(aoTerminar) {}
  QPainter* Pintor() override { return pdf_->Pintor(); }
  bool NovaPagina() override { return pdf_->NovaPagina(); }
  bool Termina() override { return pdf_->Termina(); }
  bool Entrega() override {
    if (aoTerminar_) aoTerminar_();
    return pdf_->Entrega();
  }

 private:
  std::unique_ptr<TTrabalhoImpressao> pdf_;
  std::function<void()> aoTerminar_;
};

}  // namespace

SimImpressoraFimLento::SimImpressoraFimLento(const QString& pasta, std::function<void()> aoTerminar)
    : pdf_(pasta), aoTerminar_(std::move(aoTerminar)) {}

QStringList SimImpressoraFimLento::Lista() const { return pdf_.Lista(); }

QString SimImpressoraFimLento::Padrao() const { return pdf_.Padrao(); }

TInfoImpressora SimImpressoraFimLento::Info(const QString& impressora, bool paisagem) const {
  return pdf_.Info(impressora, paisagem);
}

ImpressoraDisponivel SimImpressoraFimLento::Descricao(const QString& impressora) const {
  return pdf_.Descricao(impressora);
}

bool SimImpressoraFimLento::AceitaTrabalhos(const QString& impressora) const {
  return pdf_.AceitaTrabalhos(impressora);
}

std::unique_ptr<TTrabalhoImpressao> SimImpressoraFimLento::Inicia(const QString& impressora, const QString& titulo,
                                                                  bool paisagem) {
  std::unique_ptr<TTrabalhoImpressao> trabalho = pdf_.Inicia(impressora, titulo, paisagem);
  if (!trabalho) return nullptr;
  return std::make_unique<TrabalhoFimLento>(std::move(trabalho), aoTerminar_);
}

int SimImpressoraFimLento::Trabalhos() const { return static_cast<int>(pdf_.Arquivos().size()); }
