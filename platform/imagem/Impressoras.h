#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "Dialogs.h"

class QPainter;
class QPrinter;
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
// origin at the printable area's corner. Its first page starts when the painter is first asked for:
// a job ended before that outputs nothing.
class TTrabalhoImpressao {
 public:
  virtual ~TTrabalhoImpressao() = default;
  // The painter of the page being drawn; none when the first page could not start.
  virtual QPainter* Pintor() = 0;
  virtual bool NovaPagina() = 0;
  // Ends the drawing, on the thread that drew; false when the document could not be completed.
  virtual bool Termina() = 0;
  // Then waits for the document to be written and hands it to the printer, what may take long at a job's
  // end. It touches nothing the drawing's thread uses (painter, fonts), so it may run on a thread of its
  // own; false when it failed.
  virtual bool Entrega() = 0;
};

// Where jobs go: the system's printers, or a test folder.
class TBackendImpressao {
 public:
  virtual ~TBackendImpressao() = default;
  virtual QStringList Lista() const = 0;
  virtual QString Padrao() const = 0;  // empty when no printer is installed
  // The information and jobs of one of the printers of Lista.
  virtual TInfoImpressora Info(const QString& impressora, bool paisagem) const = 0;
  // What the set-up dialog tells of one of the printers of Lista.
  virtual ImpressoraDisponivel Descricao(const QString& impressora) const = 0;
  // Whether the queue of one of the printers of Lista takes jobs now.
  virtual bool AceitaTrabalhos(const QString& impressora) const = 0;
  // Starts a job; none when it cannot start.
  virtual std::unique_ptr<TTrabalhoImpressao> Inicia(const QString& impressora, const QString& titulo,
                                                     bool paisagem) = 0;
};

// What the set-up dialog says of a queue: whether it takes jobs and whether it prints them. aceita:
// the queue takes jobs; estadoIpp: 3 idle, 4 printing, 5 stopped (its jobs wait until it is enabled).
QString EstadoFilaImpressao(bool aceita, int estadoIpp);

// The CUPS printers through QPrinter: title as document name, A4,
// printable-area offsets, the printer's own resolution. The document is written to a file of its own,
// then handed to CUPS with the options Qt would give it. A job fails as QPrinter reports it (the
// painter does not begin or end, a page does not start, or the printer is left in error) or when CUPS
// does not take the document.
class TBackendImpressaoSistema : public TBackendImpressao {
 public:
  TBackendImpressaoSistema();
  ~TBackendImpressaoSistema() override;
  QStringList Lista() const override;
  QString Padrao() const override;
  TInfoImpressora Info(const QString& impressora, bool paisagem) const override;
  // The state as CUPS tells it: a queue that rejects jobs, or holds them, is not "Pronta".
  ImpressoraDisponivel Descricao(const QString& impressora) const override;
  // As CUPS tells it; a printer CUPS does not name takes jobs as Qt reaches it.
  bool AceitaTrabalhos(const QString& impressora) const override;
  std::unique_ptr<TTrabalhoImpressao> Inicia(const QString& impressora, const QString& titulo,
                                             bool paisagem) override;

 private:
  // The printer made to read the information of Info, kept for the job that follows on the same
  // printer and orientation: a job reads the printer once.
  mutable std::unique_ptr<QPrinter> lida_;
  mutable QString nomeLida_;
  mutable bool paisagemLida_ = false;
};

// One printer of the PDF backend: its jobs go to its folder at its resolution, drawn from the
// printable area's corner at that offset.
struct TImpressoraPdf {
  QString Nome;
  QString Pasta;
  int Resolucao = 300;
  QPoint Deslocamento;
  // The queue's state as the set-up shows it (EstadoFilaImpressao) and AceitaTrabalhos tells it. A job
  // started on a queue that does not take jobs is written all the same, as Qt hands it to CUPS.
  bool Aceita = true;
  int EstadoIpp = 3;
};

// The requests a backend answered, by kind.
struct TPedidosImpressora {
  int Lista = 0, Padrao = 0, Info = 0, Descricao = 0, Aceita = 0, Inicia = 0;
};

// Every job becomes its own A4 PDF in its printer's folder ("trabalho-N.pdf", N counting the
// backend's jobs from 1), titled with the job title; a job ended before its first page leaves no file. The first printer is the default; none, no
// printer installed. A job that cannot open its file does not start; one whose file cannot be
// written (a link to /dev/full) does not finish. It counts the requests it answers, as a print
// server would see them. For tests.
class TBackendImpressaoPdf : public TBackendImpressao {
 public:
  // One printer, "PDF de teste", at 300 dpi.
  explicit TBackendImpressaoPdf(QString pasta, QPoint deslocamento = {});
  explicit TBackendImpressaoPdf(QList<TImpressoraPdf> impressoras);
  QStringList Lista() const override;
  QString Padrao() const override;
  TInfoImpressora Info(const QString& impressora, bool paisagem) const override;
  // Type "PDF, <resolution> ppp", its folder as location, ready.
  ImpressoraDisponivel Descricao(const QString& impressora) const override;
  bool AceitaTrabalhos(const QString& impressora) const override;
  std::unique_ptr<TTrabalhoImpressao> Inicia(const QString& impressora, const QString& titulo,
                                             bool paisagem) override;
  QStringList Arquivos() const { return arquivos_; }  // files of the jobs started, in order
  TPedidosImpressora Pedidos() const { return pedidos_; }
  // The system's printers changing while the program runs: a printer taken out, another made the
  // default.
  void Remove(const QString& impressora);
  void TornaPadrao(const QString& impressora);

 private:
  const TImpressoraPdf* Procura(const QString& nome) const;

  QList<TImpressoraPdf> impressoras_;
  QStringList arquivos_;
  mutable TPedidosImpressora pedidos_;
};

// The program's printer object: installed printers, the current one, orientation, job
// title, begin and end of a document, new page, its canvas. An orientation change while
// a job runs ends that job and starts another with the same title.
class TImpressora {
 public:
  static TImpressora& Instancia();
  // While one lives (a print job), the printers are read once: the list, the default, whether the
  // current printer takes jobs and its information (once per orientation) are asked of the backend the first time
  // and then answered from what it told. Nested ones share the outermost's reading.
  class LeituraUnica {
   public:
    LeituraUnica();
    ~LeituraUnica();
    LeituraUnica(const LeituraUnica&) = delete;
    LeituraUnica& operator=(const LeituraUnica&) = delete;
  };
  // Replaces the backend (tests install a PDF one); ends a running job first and forgets the
  // printer chosen.
  void InstalaBackend(std::unique_ptr<TBackendImpressao> backend);
  TBackendImpressao& Backend() { return *backend_; }

  QStringList Impressoras() const { return Lista(); }
  bool TemImpressora() const { return !Padrao().isEmpty(); }
  // Where jobs go: the printer chosen in the set-up, else the system's default at the time. A
  // chosen printer that was taken out stays the one named: its jobs fail, nothing goes elsewhere.
  QString Atual() const;
  bool Instalada() const { return Lista().contains(Atual()); }
  // The current printer's information, read now (within a LeituraUnica, once); empty when it is not
  // installed.
  TInfoImpressora Info() const;
  // The printer set-up dialog over pai, preset with the current printer; the printer chosen
  // there takes every later job. False when cancelled.
  bool Configura(QWidget* pai);

  QString Titulo;
  bool Paisagem() const { return paisagem_; }
  void AlteraPaisagem(bool paisagem);

  bool Imprimindo() const { return trabalho_ != nullptr; }
  // Each is false when the job failed; Falha() then says why. Within a job (TTrabalhoSaida) EndDoc, the
  // drawing over, lets events through, as the job allows, until the document is written and handed to the
  // printer.
  bool BeginDoc();
  bool NewPage();
  bool EndDoc();
  // The canvas of the running job's page; none outside a job. The job's first page starts when its
  // canvas is first asked for: a job that never asks outputs nothing.
  TCanvas* Canvas();

  // A job of its own on the current printer, beside the document's; none when it cannot start.
  std::unique_ptr<TTrabalhoImpressao> NovoTrabalho(const QString& titulo, bool paisagem);
  // Ends a job of NovoTrabalho (finished and handed over); false when it could not be finished.
  bool Termina(TTrabalhoImpressao& trabalho);
  // The last failure, as told to the user: the printer missing or not taking jobs, the job not started
  // or not finished.
  QString Falha() const { return falha_; }

 private:
  TImpressora();
  void Encerra();
  QStringList Lista() const;
  QString Padrao() const;
  bool AceitaTrabalhos() const;
  void EsqueceLeitura();

  std::unique_ptr<TBackendImpressao> backend_;
  std::unique_ptr<TTrabalhoImpressao> trabalho_;
  std::unique_ptr<TCanvas> canvas_;
  QString escolhida_;
  QString impressoraTrabalho_;  // the printer of the running job
  int pppTrabalho_ = 300;       // and its resolution
  QString falha_;
  bool paisagem_ = false;
  // What the backend told within the running LeituraUnica.
  int leituras_ = 0;
  mutable std::optional<QStringList> lista_;
  mutable std::optional<QString> padrao_;
  mutable std::optional<bool> aceita_;
  mutable std::optional<TInfoImpressora> info_[2];  // portrait, landscape
};
