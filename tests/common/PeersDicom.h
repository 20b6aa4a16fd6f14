#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// DCMTK's own peers on free loopback ports for the DICOM tests; each stops
// in its destructor.

// One scheduled procedure written as a worklist file.
struct ItemWorklistTeste {
  QString nome = "Silva^João";
  QString sexo = "M";
  QString nascimento = "19800615";
  QString uid = "1.2.3";
  QString registro = "REG1";
  QString modalidade = "ECG";
  QString data = "20200615";
  QString hora = "093000";
  QString accession = "ACC1";
  QString estatura = "1.75";
  QString peso = "72.5";
  QString solicitante = "Souza^Ana";
  QString procedimento = "Teste ergométrico";
};

// wlmscpfs answering for the called AE title AE() from its data-file folder.
class ServidorWorklist {
 public:
  // opcoes: wlmscpfs's own options in place of "-q" (e.g. {"--refuse"}).
  explicit ServidorWorklist(const QStringList& opcoes = {"-q"});
  ~ServidorWorklist();
  // A query came in (the server logs it when it runs with "-v").
  bool ConsultaRecebida();
  void Para();
  // Writes the item as a .wl file encoded in the character set ("" default, "ISO_IR 100", "ISO_IR 101",
  // "ISO_IR 126" or "ISO_IR 192"; any other set declared with Latin-1 bytes); the server reads the
  // folder on each query.
  void Adiciona(const ItemWorklistTeste& item, const QString& conjunto);
  int Porta() const { return porta_; }
  static QString AE() { return "WLAE"; }

 private:
  QString pasta_;
  int porta_ = 0;
  int arquivos_ = 0;
  QProcess servidor_;
  QByteArray saida_;
};

// storescp accepting every transfer syntax, storing into Pasta().
class ServidorArmazenamento {
 public:
  ServidorArmazenamento();
  ~ServidorArmazenamento();
  int Porta() const { return porta_; }
  QString Pasta() const { return pasta_; }
  QStringList Recebidos() const;  // paths of the objects received
  void Para();

 private:
  QString pasta_;
  int porta_ = 0;
  QProcess servidor_;
};

// A listener that takes connections into its backlog and never answers.
class OuvinteMudo {
 public:
  OuvinteMudo();
  ~OuvinteMudo();
  int Porta() const { return porta_; }
  // A connection waits in the backlog.
  bool ConexaoPendente() const;
  // Stops listening: the connections waiting are reset.
  void Fecha();

 private:
  int soquete_ = -1;
  int porta_ = 0;
};

// The value of one attribute ("0010,0010") of a DICOM file as dcmdump prints
// it (the bytes between the brackets, UTF-8); empty when absent.
QString ValorDicom(const QString& arquivo, const QString& tag);
