#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "SimModuloSemFio.h"

class TBackendImpressaoPdf;
class TdvlGraph;

// Fresh data, settings and temporary folders for one start of the program,
// with the treadmill's COM1 linked to nothing; the previous ones come back at the end.
struct PastasNovas {
  PastasNovas();
  ~PastasNovas();
  QString raiz;
  QList<QByteArray> antigos;
};

// Stands in for the patient and anamnesis windows: "Novo" stores a new patient of that name
// (born 20/05/1970, male) and starts an exercise test; the anamnesis enters the weight and 170 cm.
void SubstituiJanelasPaciente(const QString& nome, double peso);

// A new database and settings for an exam without treadmill control, analyzer or automatic records,
// the patient windows standing in for that patient.
void GravaBaseExameSimples(const QString& paciente, double peso);

// A new database, named by DBC.INI, holding patient "Ana Souza" (R1) with exam 7 in progress on the
// worklist study "1.2.3" (accession "ACC1"); its path.
QString BaseComExameWorklistEmAndamento();

// That database with exam 7 of 12 leads (its report title and module set) and records 1..n (heart
// rates 101, 102...); its path.
QString BaseExameEmRevisao(int registros);

// The wireless module on COM<porta> (0: behind its receiver) at 10x real time, with a firmware
// that asks for no update.
SimModuloSemFio::Config ModuloSemFioConsole(int porta);

// A new database and settings for a cardiopulmonary exam: one long treadmill stage (protocol 50, 5 km/h
// at 2 %) under manual control, the gas analyzer of that type on COM<porta>, oxygen uptake per
// kilogram on the graphs or not; the database's path.
QString GravaBaseAnalisador(int tipoAnalisador, int portaAnalisador, bool mlPorKg);

// The X of every point a graph drew to, not-a-number and infinite ones included.
QList<double> XDesenhados(TdvlGraph* g);

// The settings dialog sends to a DICOM archive on this machine (AE "ARQUIVO") at that port.
void EnviaDicomAoArquivoLocal(int porta);

// The number of pages of a PDF file (0 when it cannot be read).
int PaginasPdf(const QString& arquivo);

// The report prints only the exam data page.
void ImprimeSoDadosDoExame();

// The report editor's window as the settings keep it: maximized, or normal at that place and size.
void GravaJanelaDoLaudo(bool maximizado, const QRect& normal);

// At the end of a test: the console's services it registered forgotten, the system's printers back.
struct FimServicosEImpressora {
  FimServicosEImpressora() = default;
  FimServicosEImpressora(const FimServicosEImpressora&) = delete;
  FimServicosEImpressora& operator=(const FimServicosEImpressora&) = delete;
  ~FimServicosEImpressora();
};

// Prints the open exam's "Tabela de Dados Metabólicos" on the PDF printer installed and reads it back:
// the lines of its samples (those holding a time mm:ss), white space folded; none when nothing printed.
QStringList LinhasImpressasTabelaMetabolica(const TBackendImpressaoPdf& pdf);

// A database with the protocol "Rapido" (stages of 3 s) active, the treadmill of model 3 on COM3 under
// automatic control and no analyzer. With falhaNaGravacao every insert into ERGOMETRIAS fails.
QString PreparaBaseEConfiguracao(bool falhaNaGravacao = false);

// The simulated USB bus in a short folder: a socket path longer than a Unix address allows leaves
// the receiver's latch channel unconnected.
struct BarramentoUsbCurto {
  BarramentoUsbCurto();
  ~BarramentoUsbCurto();
  QByteArray antigo;
  QTemporaryDir pasta;
};
