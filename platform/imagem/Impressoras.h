#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <memory>

class QPainter;
class TCanvas;

// What a printer's information context tells: its name, resolution and the
// offset of the printable area from the paper's corner (device pixels).
struct TInfoImpressora {
  QString Nome;
  int ResolucaoX = 0, ResolucaoY = 0;
  QPoint Deslocamento;
};

// One print job: pages drawn through a painter at the printer's resolution,
// origin at the printable area's corner.
class TTrabalhoImpressao {
 public:
  virtual ~TTrabalhoImpressao() = default;
  virtual QPainter* Pintor() = 0;
  virtual bool NovaPagina() = 0;
  // Ends the job; false when the document could not be completed.
  virtual bool Termina() = 0;
};

// Where jobs go: the system's printers, or a test folder.
class TBackendImpressao {
 public:
  virtual ~TBackendImpressao() = default;
  virtual QStringList Lista() const = 0;
  virtual QString Padrao() const = 0;  // empty when no printer is installed
  virtual TInfoImpressora Info(bool paisagem) const = 0;
  // Starts a job on the default printer; none when it cannot start.
  virtual std::unique_ptr<TTrabalhoImpressao> Inicia(const QString& titulo, bool paisagem) = 0;
};

// The default CUPS printer through QPrinter: title as document name, A4,
// printable-area offsets, the printer's own resolution.
class TBackendImpressaoSistema : public TBackendImpressao {
 public:
  QStringList Lista() const override;
  QString Padrao() const override;
  TInfoImpressora Info(bool paisagem) const override;
  std::unique_ptr<TTrabalhoImpressao> Inicia(const QString& titulo, bool paisagem) override;
};

// Every job becomes its own A4 PDF at 300 dpi in a folder ("trabalho-N.pdf", from 1),
// titled with the job title. For tests.
class TBackendImpressaoPdf : public TBackendImpressao {
 public:
  explicit TBackendImpressaoPdf(QString pasta, QPoint deslocamento = {});
  QStringList Lista() const override;
  QString Padrao() const override;
  TInfoImpressora Info(bool paisagem) const override;
  std::unique_ptr<TTrabalhoImpressao> Inicia(const QString& titulo, bool paisagem) override;
  QStringList Arquivos() const { return arquivos_; }  // files of the jobs started, in order

 private:
  QString pasta_;
  QPoint deslocamento_;
  QStringList arquivos_;
};

// The program's printer object: installed printers, orientation, job title,
// begin and end of a document, new page, its canvas. An orientation change while
// a job runs ends that job and starts another with the same title.
class TImpressora {
 public:
  static TImpressora& Instancia();
  // Replaces the backend (tests install a PDF one); ends a running job first.
  void InstalaBackend(std::unique_ptr<TBackendImpressao> backend);
  TBackendImpressao& Backend() { return *backend_; }

  QStringList Impressoras() const { return backend_->Lista(); }
  bool TemImpressora() const { return !backend_->Padrao().isEmpty(); }
  TInfoImpressora Info() const { return backend_->Info(paisagem_); }

  QString Titulo;
  bool Paisagem() const { return paisagem_; }
  void AlteraPaisagem(bool paisagem);

  bool Imprimindo() const { return trabalho_ != nullptr; }
  bool BeginDoc();
  void NewPage();
  bool EndDoc();
  // The canvas of the running job's page; none outside a job.
  TCanvas* Canvas() const { return canvas_.get(); }

 private:
  TImpressora();
  void Encerra();

  std::unique_ptr<TBackendImpressao> backend_;
  std::unique_ptr<TTrabalhoImpressao> trabalho_;
  std::unique_ptr<TCanvas> canvas_;
  bool paisagem_ = false;
};
