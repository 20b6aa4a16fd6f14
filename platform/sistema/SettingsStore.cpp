/*
 * Keeps sections of named string values in an INI-like text file under the user's configuration
 * folder. Reads and writes first go through Sincroniza, which parses the file again only when its
 * bytes differ from lido_, so changes made by another process are noticed. Writers alter a copy of
 * secoes_ and pass it to Grava, which replaces the file and only then adopts the copy; a failed
 * write thus leaves memory as it was. Escapa protects characters that would break the line format,
 * and Desescapa undoes it.
 */
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <stdexcept>

namespace {

// Characters escaped besides '\' and control characters, by where the text goes.
enum class Campo { Secao, Nome, Valor };

// ']' matters only in a section and '=' only in a name, because the first unescaped one ends that
// part. A leading '[' or ';' in a name would turn its line into a header or a comment.
QString Escapa(const QString& texto, Campo campo) {
  QString saida;
  saida.reserve(texto.size());
  for (qsizetype i = 0; i < texto.size(); ++i) {
    const QChar c = texto[i];
    const bool inicio = i == 0;
    if (c == '\\') {
      saida += "\\\\";
    } else if (c == '\n') {
      saida += "\\n";
    } else if (c == '\r') {
      saida += "\\r";
    } else if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
      // Codes here are at most 0x7F, so two digits always suffice: a tab becomes \x09.
      saida += QString("\\x%1").arg(c.unicode(), 2, 16, QChar('0'));
    } else if ((campo == Campo::Secao && c == ']') || (campo == Campo::Nome && c == '=') ||
               (campo == Campo::Nome && inicio && (c == '[' || c == ';'))) {
      saida += '\\';
      saida += c;
    } else {
      saida += c;
    }
  }
  return saida;
}

QString Desescapa(QStringView texto) {
  QString saida;
  saida.reserve(texto.size());
  for (qsizetype i = 0; i < texto.size(); ++i) {
    const QChar c = texto[i];
    // A lone backslash at the end of the text has nothing to escape and is kept.
    if (c != '\\' || i + 1 == texto.size()) {
      saida += c;
      continue;
    }
    const QChar s = texto[++i];
    if (s == 'n') {
      saida += '\n';
    } else if (s == 'r') {
      saida += '\r';
    } else if (s == 'x' && i + 2 < texto.size()) {
      bool ok = false;
      // When the two characters are not a hexadecimal number, just the 'x' is kept and they are
      // read as ordinary text.
      const int codigo = texto.mid(i + 1, 2).toInt(&ok, 16);
      if (ok) {
        saida += QChar(codigo);
        i += 2;
      } else {
        saida += s;
      }
    } else {
      saida += s;
    }
  }
  return saida;
}

// Position of the first c in linha not escaped by '\', or -1.
qsizetype PrimeiroNaoEscapado(QStringView linha, QChar c, qsizetype de) {
  // Each backslash hides the character after it: in "a\=b=c" the '=' at 2 is skipped and the
  // result for '=' is 4.
  for (qsizetype i = de; i < linha.size(); ++i) {
    if (linha[i] == '\\')
      ++i;
    else if (linha[i] == c)
      return i;
  }
  return -1;
}

bool IguaisChave(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
// The two NomeDe overloads let one Acha serve both sections and name/value pairs; for a pair the
// non-template one is chosen.
template <typename S>
const QString& NomeDe(const S& secao) {
  return secao.nome;
}
const QString& NomeDe(const std::pair<QString, QString>& valor) { return valor.first; }

// Finds by name without regard to case (T is a section or a name/value pair).
template <typename T>
T* Acha(QList<T>& lista, const QString& nome) {
  for (T& item : lista)
    if (IguaisChave(NomeDe(item), nome)) return &item;
  return nullptr;
}
template <typename T>
const T* Acha(const QList<T>& lista, const QString& nome) {
  for (const T& item : lista)
    if (IguaisChave(NomeDe(item), nome)) return &item;
  return nullptr;
}

QString NomeDaChave(const QString& secao, const QString& nome) {
  return QString("a chave \"%1\\%2\"").arg(secao, nome);
}

QString ArquivoDaChave(const QString& chave) {
  // The name becomes both a folder and a file name ("AB" gives AB/AB.ini), so separators and dot
  // names would lead elsewhere.
  if (chave.isEmpty() || chave == "." || chave == ".." || chave.contains('/') || chave.contains('\\'))
    throw std::invalid_argument("Nome de chave de configuração inválido: " + chave.toStdString());
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return base + "/Dravolen/" + chave + "/" + chave + ".ini";
}

void GravaAtomico(const QString& arquivo, const QByteArray& conteudo, const QString& oQue) {
  const auto falha = [&](const QString& motivo) {
    return std::runtime_error(
        QString("Falha ao gravar %1 em \"%2\": %3").arg(oQue, arquivo, motivo).toStdString());
  };
  if (!QDir().mkpath(QFileInfo(arquivo).absolutePath())) throw falha("não foi possível criar a pasta");
  QSaveFile saida(arquivo);
  if (!saida.open(QIODevice::WriteOnly)) throw falha(saida.errorString());
  if (saida.write(conteudo) != conteudo.size() || !saida.commit()) throw falha(saida.errorString());
}

}  // namespace

TSettingsStore::TSettingsStore(const QString& chave) : chave_(chave), arquivo_(ArquivoDaChave(chave)) {
  Recarrega();
}

// Refreshes the cached state even from const readers. Pointers taken from secoes_ before a call
// may dangle after it.
void TSettingsStore::Sincroniza() const {
  QFile arquivo(arquivo_);
  QByteArray bruto;
  if (arquivo.exists()) {
    // With ilegivel_ set the store looks empty, so reads give their defaults, while Grava and
    // CopiaPara throw.
    ilegivel_ = !arquivo.open(QIODevice::ReadOnly);
    if (ilegivel_) {
      secoes_.clear();
      lido_.clear();
      return;
    }
    bruto = arquivo.readAll();
  } else {
    ilegivel_ = false;
  }
  // A file that has disappeared leaves bruto empty: if something had been read before, the
  // comparison fails and the sections are cleared below.
  if (bruto == lido_) return;
  lido_ = bruto;
  secoes_.clear();
  const QString texto = QString::fromUtf8(bruto);
  Secao* atual = nullptr;
  for (QStringView linha : QStringView(texto).split('\n')) {
    if (linha.endsWith('\r')) linha.chop(1);
    if (linha.isEmpty() || linha.startsWith(';')) continue;
    if (linha.startsWith('[')) {
      const qsizetype fim = PrimeiroNaoEscapado(linha, ']', 1);
      // A header that never closes is ignored, so the values after it go to the section before.
      if (fim < 0) continue;
      const QString nome = Desescapa(linha.mid(1, fim - 1));
      // A repeated header continues the earlier section instead of adding a second one.
      atual = Acha(secoes_, nome);
      // Growing the list may move its items, so atual is taken anew from the result.
      if (!atual) atual = &secoes_.emplace_back(Secao{nome, {}});
      continue;
    }
    const qsizetype igual = PrimeiroNaoEscapado(linha, '=', 0);
    // Values above the first header belong to no section and are skipped.
    if (!atual || igual < 0) continue;
    const QString nome = Desescapa(linha.left(igual));
    // The first of repeated names counts; later ones are dropped.
    if (!Acha(atual->valores, nome)) atual->valores.append({nome, Desescapa(linha.mid(igual + 1))});
  }
}

void TSettingsStore::Recarrega() {
  // With lido_ empty, a file that has any bytes differs from it and is parsed in full.
  lido_.clear();
  secoes_.clear();
  Sincroniza();
}

// Builds the text from parsed data alone, so comments and malformed lines of a hand-edited file do
// not survive the next write.
QByteArray TSettingsStore::Texto(const QString& chave, const QList<Secao>& secoes) {
  QString texto = "; Software\\Dravolen\\" + chave + "\n";
  for (const Secao& s : secoes) {
    texto += "\n[" + Escapa(s.nome, Campo::Secao) + "]\n";
    for (const auto& [nome, valor] : s.valores)
      texto += Escapa(nome, Campo::Nome) + "=" + Escapa(valor, Campo::Valor) + "\n";
  }
  return texto.toUtf8();
}

void TSettingsStore::Grava(const QList<Secao>& secoes, const QString& oQue) {
  // secoes_ is empty when the file could not be read, and writing it out would discard what the
  // file holds.
  if (ilegivel_)
    throw std::runtime_error(
        QString("Falha ao gravar %1: \"%2\" não pode ser lido").arg(oQue, arquivo_).toStdString());
  const QByteArray texto = Texto(chave_, secoes);
  GravaAtomico(arquivo_, texto, oQue);
  secoes_ = secoes;
  // Remembering the bytes just written spares the next Sincroniza a new parse.
  lido_ = texto;
}

bool TSettingsStore::SecaoExiste(const QString& secao) const {
  Sincroniza();
  return Acha(secoes_, secao) != nullptr;
}

bool TSettingsStore::ValorExiste(const QString& secao, const QString& nome) const {
  Sincroniza();
  const Secao* s = Acha(secoes_, secao);
  return s && Acha(s->valores, nome);
}

QString TSettingsStore::ReadString(const QString& secao, const QString& nome, const QString& padrao) const {
  Sincroniza();
  const Secao* s = Acha(secoes_, secao);
  const auto* v = s ? Acha(s->valores, nome) : nullptr;
  return v ? v->second : padrao;
}

int TSettingsStore::ReadInteger(const QString& secao, const QString& nome, int padrao) const {
  bool ok = false;
  // Blanks are trimmed only for numbers; ReadString returns them as stored.
  const int valor = ReadString(secao, nome).trimmed().toInt(&ok, 10);
  return ok ? valor : padrao;
}

bool TSettingsStore::ReadBool(const QString& secao, const QString& nome, bool padrao) const {
  // Any non-zero number is true; text such as "true" is not a number and gives padrao.
  return ReadInteger(secao, nome, padrao ? 1 : 0) != 0;
}

void TSettingsStore::WriteString(const QString& secao, const QString& nome, const QString& valor) {
  Sincroniza();
  QList<Secao> novas = secoes_;
  Secao* s = Acha(novas, secao);
  if (!s) s = &novas.emplace_back(Secao{secao, {}});
  if (auto* v = Acha(s->valores, nome)) {
    // An identical value leaves the file untouched. The comparison respects case, unlike the one
    // for names.
    if (v->second == valor) return;
    v->second = valor;
  } else {
    s->valores.append({nome, valor});
  }
  Grava(novas, NomeDaChave(secao, nome));
}

void TSettingsStore::WriteInteger(const QString& secao, const QString& nome, int valor) {
  WriteString(secao, nome, QString::number(valor));
}

void TSettingsStore::WriteBool(const QString& secao, const QString& nome, bool valor) {
  WriteString(secao, nome, valor ? "1" : "0");
}

void TSettingsStore::DeleteKey(const QString& secao, const QString& nome) {
  Sincroniza();
  QList<Secao> novas = secoes_;
  Secao* s = Acha(novas, secao);
  if (!s) return;
  const auto antes = s->valores.size();
  // The section remains even when its last value goes, so SecaoExiste still answers true.
  s->valores.removeIf([&](const auto& v) { return IguaisChave(v.first, nome); });
  if (s->valores.size() == antes) return;
  Grava(novas, NomeDaChave(secao, nome));
}

void TSettingsStore::EraseSection(const QString& secao) {
  Sincroniza();
  QList<Secao> novas = secoes_;
  const auto antes = novas.size();
  novas.removeIf([&](const Secao& s) { return IguaisChave(s.nome, secao); });
  // Nothing matched, so the file is not rewritten.
  if (novas.size() == antes) return;
  Grava(novas, QString("a seção \"%1\"").arg(secao));
}

QStringList TSettingsStore::Secoes() const {
  Sincroniza();
  QStringList nomes;
  for (const Secao& s : secoes_) nomes << s.nome;
  return nomes;
}

QStringList TSettingsStore::Valores(const QString& secao) const {
  Sincroniza();
  QStringList nomes;
  if (const Secao* s = Acha(secoes_, secao))
    for (const auto& v : s->valores) nomes << v.first;
  return nomes;
}

// Replaces the whole destination file rather than merging into it; copying a key onto itself does
// nothing.
void TSettingsStore::CopiaPara(const QString& outraChave) const {
  Sincroniza();
  if (ilegivel_)
    throw std::runtime_error(QString("Falha ao copiar a chave \"%1\": \"%2\" não pode ser lido")
                                 .arg(chave_, arquivo_)
                                 .toStdString());
  const QString destino = ArquivoDaChave(outraChave);
  if (destino == arquivo_) return;
  GravaAtomico(destino, Texto(outraChave, secoes_), QString("a chave \"%1\"").arg(outraChave));
}
