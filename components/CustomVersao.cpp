#include "CustomVersao.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

const QString kBloco = "041604E4";

const QStringList& NomesVersao() {
  static const QStringList nomes = {"CompanyName",    "FileDescription", "FileVersion",      "InternalName",
                                    "LegalCopyright", "LegalTradeMarks", "OriginalFilename", "ProductName",
                                    "ProductVersion", "Comments"};
  return nomes;
}

QString ProgramaEmExecucao() { return QCoreApplication::applicationFilePath(); }

}  // namespace

const TTabelaVersao& TabelaVersaoPrograma() {
  static const TTabelaVersao tabela = {{kBloco,
                                        {{"CompanyName", "Dravolen"},
                                         {"FileDescription", "Voran"},
                                         {"FileVersion", VORAN_VERSION_TEXT},
                                         {"InternalName", "Voran"},
                                         {"OriginalFilename", "Voran"},
                                         {"ProductName", "Voran"},
                                         {"ProductVersion", VORAN_VERSION_TEXT}}}};
  return tabela;
}

TCustomVersao::TCustomVersao(QWidget* owner) : TCustomVersao(owner, TabelaVersaoPrograma()) {}

TCustomVersao::TCustomVersao(QWidget* owner, TTabelaVersao tabela)
    : QLabel(owner), tabela_(std::move(tabela)) {
  const QString versao = PegaVersao();
  setText(versao.isEmpty() ? QString::fromUtf8("Versão não encontrada.") : versao);
}

QString TCustomVersao::PegaVersao() const {
  return VerificaPropriedadeArquivo(ProgramaEmExecucao(), "FileVersion");
}

QString TCustomVersao::VerificaPropriedadeArquivo(const QString& arquivo, const QString& nome) const {
  if (!NomesVersao().contains(nome, Qt::CaseSensitive)) return "?????";
  const QString alvo = QFileInfo(arquivo).canonicalFilePath();
  if (alvo.isEmpty() || alvo != QFileInfo(ProgramaEmExecucao()).canonicalFilePath()) return QString();
  for (const TBlocoVersao& bloco : tabela_)
    if (bloco.Bloco == kBloco) return bloco.Textos.value(nome);
  return QString();
}
