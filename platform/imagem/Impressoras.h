#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <memory>

class QPainter;
class QWidget;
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
  // The information and jobs of one of the printers of Lista.
  virtual TInfoImpressora Info(const QString& impressora, bool paisagem) const = 0;
  // Starts a job; none when it cannot start.
  virtual std::unique_ptr<TTrabalhoImpressao> Inicia(const QString& impressora, const QString& titulo,
                                                     bool paisagem) = 0;
};

// The CUPS printers through QPrinter: title as document name, A4,
// printable-area offsets, the printer's own resolution.
class TBackendImpressaoSistema : public TBackendImpressao {
 public:
  QStringList Lista() const override;
  QString Padrao() const override;
  TInfoImpressora Info(const QString& impressora, bool paisagem) const override;
  std::unique_ptr<TTrabalhoImpressao> Inicia(const QString& impressora, const QString& titulo,
                                             bool paisagem) override;
};

// One printer of the PDF backend: its jobs go to its folder at its resolution, drawn from the
// printable area's corner at that offset.
struct TImpressoraPdf {
  QString Nome;
  QString Pasta;
  int Resolucao = 300;
  QPoint Deslocamento;
};

// Every job becomes its own A4 PDF in its printer's folder ("trabalho-N.pdf", N counting the
// backend's jobs from 1), titled with the job title. The first printer is the default; none, no
// printer installed. For tests.
class TBackendImpressaoPdf : public TBackendImpressao {
 public:
  // One printer, "PDF de teste", at 300 dpi.
  explicit TBackendImpressaoPdf(QString pasta, QPoint deslocamento = {});
  explicit TBackendImpressaoPdf(QList<TImpressoraPdf> impressoras);
  QStringList Lista() const override;
  QString Padrao() const override;
  TInfoImpressora Info(const QString& impressora, bool paisagem) const override;
  std::unique_ptr<TTrabalhoImpressao> Inicia(const QString& impressora, const QString& titulo,
                                             bool paisagem) override;
  QStringList Arquivos() const { return arquivos_; }  // files of the jobs started, in order

 private:
  const TImpressoraPdf* Procura(const QString& nome) const;

  QList<TImpressoraPdf> impressoras_;
  QStringList arquivos_;
};

// The program's printer object: installed printers, the current one, orientation, job
// title, begin and end of a document, new page, its canvas. An orientation change while
// a job runs ends that job and starts another with the same title.
class TImpressora {
 public:
  static TImpressora& Instancia();
  // Replaces the backend (tests install a PDF one); ends a running job first and forgets the
  // printer chosen.
  void InstalaBackend(std::unique_ptr<TBackendImpressao> backend);
  TBackendImpressao& Backend() { return *backend_; }

  QStringList Impressoras() const { return backend_->Lista(); }
  bool TemImpressora() const { return !backend_->Padrao().isEmpty(); }
  // Where jobs go: the printer chosen in the set-up while it is installed, else the default.
  QString Atual() const;
  TInfoImpressora Info() const { return backend_->Info(Atual(), paisagem_); }
  // The printer set-up dialog over pai, preset with the current printer; the printer chosen
  // there takes every later job. False when cancelled.
  bool Configura(QWidget* pai);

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
  QString escolhida_;
  bool paisagem_ = false;
};
