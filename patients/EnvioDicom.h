#pragma once

#include <QString>

#include "DvlDcm.h"
#include "ExportaPDF.h"

class TpDataModuleTolvex;
class TpFrmDialogoConfigGerais;

// What the report send asks of the console and of the print side.
class TLadoEnvioDicom {
 public:
  virtual ~TLadoEnvioDicom() = default;
  // The print-selection dialog reloads its boxes from the settings; true when
  // any of its 23 boxes is checked.
  virtual bool SelecaoDeImpressao() = 0;
  virtual bool SalvarHabilitado() const = 0;
  virtual void Salvar() = 0;
  virtual bool FecharHabilitado() const = 0;
  virtual void Fechar() = 0;
  // The print driver receives the console's plot objects.
  virtual void EntregaGraficosConsole() = 0;
  virtual void CalculaIndicesDerivados() = 0;
  // Clears the previous choice, switches to page images, copies the dialog's
  // sections and prints under the title; false when the print stopped (page
  // limit or cancel). The pages stay readable until VoltaModoImpressora.
  virtual bool ImprimePaginas(const QString& titulo, TPaginasExportacao& paginas) = 0;
  // The last ImprimePaginas was stopped by a cancel (the user's, or the program's end).
  virtual bool ImpressaoCancelada() const = 0;
  // Portrait and printer mode again; the main window repaints.
  virtual void VoltaModoImpressora() = 0;
};

// The send of the exam under review: the report pages as JPEG or PDF DICOM
// objects stored on the send server; a successful send marks the exam sent (2).
class TEnvioDicom {
 public:
  TEnvioDicom(TpDataModuleTolvex& dm, TpFrmDialogoConfigGerais& config, TLadoEnvioDicom& lado);
  // True when the objects were stored (status 2).
  bool Executa();
  // Values of the objects, from the open exam.
  TValoresDcm ValoresDoExame() const;
  int PausaFinalMs = 400;

 private:
  bool EnviaJpeg(const TPaginasExportacao& paginas, const TValoresDcm& v, const QString& base);
  bool EnviaPdf(const TPaginasExportacao& paginas, const TValoresDcm& v, const QString& base);
  bool Envia(const QStringList& arquivos);
  int porta_ = 0;  // the send server's port, read before any page is rendered
  TpDataModuleTolvex& dm_;
  TpFrmDialogoConfigGerais& config_;
  TLadoEnvioDicom& lado_;
  class TpFrmProgresso* progresso_ = nullptr;
};
