#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "../../fuzz/EntradaFuzzEletro.h"

namespace {
// Every input of a fuzzer's corpus through its target's steps: nothing crashes and no input gives more
// samples than it has whole samples' bytes.
void ReproduzCorpus(const char* pasta, bool (*executa)(const std::uint8_t*, std::size_t)) {
  const QStringList arquivos = QDir(pasta).entryList(QDir::Files, QDir::Name);
  ASSERT_GE(arquivos.size(), 4);
  for (const QString& nome : arquivos) {
    SCOPED_TRACE(nome.toStdString());
    QFile f(QString(pasta) + "/" + nome);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray dados = f.readAll();
    ASSERT_GE(dados.size(), 3);
    EXPECT_TRUE(executa(reinterpret_cast<const std::uint8_t*>(dados.constData()),
                        static_cast<std::size_t>(dados.size())));
  }
}
}  // namespace

TEST(CorpusFuzz, SegundoModuloUSB) { ReproduzCorpus(VORAN_CORPUS_R2, FuzzEletro::ExecutaR2); }

TEST(CorpusFuzz, ModulosSemFio) { ReproduzCorpus(VORAN_CORPUS_SEM_FIO, FuzzEletro::ExecutaSemFio); }
