/*
 * Supplies printers whose jobs go wrong in known ways, paired with the warning expected for each.
 * Falhas is the table a test walks through; Impressora() calls the entry's folder function anew,
 * so each call gets its own folder.
 */
#include "ImpressorasFalhas.h"

#include <QDir>
#include <QFile>

#include "TestEnv.h"

namespace ImpressorasFalhas {

QString PastaQueNaoComeca() {
  const QString arquivo = QDir(TestEnv::NovaPasta()).filePath("nao-e-pasta");
  QFile f(arquivo);
  // Opening for writing is what creates the file; no path below a plain file can be opened.
  f.open(QIODevice::WriteOnly);
  return arquivo;
}

QString PastaQueNaoTermina(int primeiro) {
  const QString pasta = TestEnv::NovaPasta();
  // Covers ten job numbers: primeiro 1 links trabalho-1.pdf to trabalho-10.pdf, and later numbers
  // have no link.
  for (int n = primeiro; n < primeiro + 10; ++n)
    QFile::link("/dev/full", QDir(pasta).filePath(QString("trabalho-%1.pdf").arg(n)));
  return pasta;
}

TImpressoraPdf Falha::Impressora(QPoint deslocamento) const {
  TImpressoraPdf impressora{"Laser Recepção", pasta(), 300, deslocamento};
  impressora.Aceita = aceita;
  return impressora;
}

const Falha Falhas[3] = {
    {"cannot start", [] { return PastaQueNaoComeca(); },
     "Não foi possível iniciar a impressão na impressora \"Laser Recepção\". Nada foi impresso."},
    {"cannot finish", [] { return PastaQueNaoTermina(); },
     "A impressão na impressora \"Laser Recepção\" não foi concluída: o documento pode não ter sido "
     "impresso, ou ter sido impresso só em parte."},
    {"rejects jobs", [] { return TestEnv::NovaPasta(); },
     "A impressora \"Laser Recepção\" não aceita impressões. Nada foi impresso.", false},
};

}  // namespace ImpressorasFalhas
