#include "ImpressorasFalhas.h"

#include <QDir>
#include <QFile>

#include "TestEnv.h"

namespace ImpressorasFalhas {

QString PastaQueNaoComeca() {
  const QString arquivo = QDir(TestEnv::NovaPasta()).filePath("nao-e-pasta");
  QFile f(arquivo);
  f.open(QIODevice::WriteOnly);
  return arquivo;
}

QString PastaQueNaoTermina(int primeiro) {
  const QString pasta = TestEnv::NovaPasta();
  for (int n = primeiro; n < primeiro + 10; ++n)
    QFile::link("/dev/full", QDir(pasta).filePath(QString("trabalho-%1.pdf").arg(n)));
  return pasta;
}

}  // namespace ImpressorasFalhas
